// A window takes a person's clicks and typing again once a popup shown over
// it has ended, whatever the popup: a panel installed as a popup (ended by
// its button discarding it, by RemovePopup or by hiding it), a confirmation,
// a message box, a generic popup with an input field, a file dialog, a wait
// message; over a panel that is itself a popup (a settings dialog) or over
// the plain main window. Clicks and keys go through the window system as real
// input does (QTest on the QWindow), so a window that Qt still counts as
// blocked by a modal window never sees them; the nested popups are raised by
// a click on a button and answered late by keys.
#include "popups.h"
#include "ui_fixture.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <tuple>

namespace {
enum class Nested { PanelDiscarded, PanelRemoved, PanelHidden, Confirm, Message, Generic, File, Wait };

const char *nestedName(Nested n)
{
    switch (n) {
    case Nested::PanelDiscarded: return "PanelDiscardedByItsButton";
    case Nested::PanelRemoved: return "PanelRemoved";
    case Nested::PanelHidden: return "PanelHidden";
    case Nested::Confirm: return "Confirmation";
    case Nested::Message: return "MessageBox";
    case Nested::Generic: return "GenericPopup";
    case Nested::File: return "FileDialog";
    case Nested::Wait: return "WaitMessage";
    }
    return "?";
}

void PrintTo(Nested n, std::ostream *os)
{
    *os << nestedName(n);
}

// Clicks the middle of a widget through its window, as the mouse does.
void clickOn(QWidget *w)
{
    QWindow *win = w->window()->windowHandle();
    ASSERT_TRUE(win);
    QTest::mouseClick(win, Qt::LeftButton, Qt::NoModifier, w->mapTo(w->window(), w->rect().center()));
    PumpFor(0.02);
}

// Clicks into a field, types over its text and presses Enter.
void typeInto(QWidget *field, const char *text)
{
    clickOn(field);
    QWindow *win = field->window()->windowHandle();
    QTest::keyClick(win, Qt::Key_A, Qt::ControlModifier);
    for (const char *c = text; *c; ++c)
        QTest::keyClick(win, *c);
    QTest::keyClick(win, Qt::Key_Return);
    PumpFor(0.02);
}

// Once a dialog is up and has been open for a while, types `typed` into it
// and presses `key` there, through its window. A dialog still open after
// 10 s is closed, so a fault cannot hang the test.
void answerLater(Qt::Key key, const char *typed = "")
{
    auto *poll = new QTimer;
    auto ticks = std::make_shared<int>(0);
    auto seen = std::make_shared<int>(0);
    std::string text = typed;
    QObject::connect(poll, &QTimer::timeout, [poll, ticks, seen, key, text] {
        auto *dlg = qobject_cast<QDialog *>(QApplication::activeModalWidget());
        bool done = false;
        if (dlg && ++*seen == 6) {
            QWindow *win = dlg->windowHandle();
            for (char c : text)
                QTest::keyClick(win, c);
            QTest::keyClick(win, key);
        } else if (dlg && *seen > 6) {
            ADD_FAILURE() << "the dialog did not take the keys";
            dlg->reject();
            done = true;
        } else if (!dlg && *seen >= 6) {
            done = true;
        } else if (++*ticks > 200) {
            ADD_FAILURE() << "no dialog came up";
            done = true;
        }
        if (done) {
            poll->stop();
            poll->deleteLater();
        }
    });
    poll->start(50);
}

Nested current = Nested::PanelDiscarded;
int mainPanel = 0;
int nestedPanel = 0;

int endNested(int panel, int, int event, void *, int, int)
{
    if (event != EVENT_COMMIT)
        return 0;
    if (current == Nested::PanelDiscarded)
        DiscardPanel(panel);  // as the password panel's Cancel and OK do
    else if (current == Nested::PanelRemoved)
        RemovePopup(0);
    else
        HidePanel(panel);
    return 0;
}

// The button of the window below: raises the nested popup of the case.
int raiseNested(int, int, int event, void *, int, int)
{
    if (event != EVENT_COMMIT)
        return 0;
    char text[16] = {};
    char path[MAX_PATHNAME_LEN] = {};
    switch (current) {
    case Nested::PanelDiscarded:
    case Nested::PanelRemoved:
    case Nested::PanelHidden:
        nestedPanel = LoadPanel(0, "testpanel.uir", POPUP);
        InstallCtrlCallback(nestedPanel, POPUP_OK, endNested, nullptr);
        InstallPopup(nestedPanel);
        break;
    case Nested::Confirm:
        answerLater(Qt::Key_Escape);
        EXPECT_EQ(ConfirmPopup("Reset Pen", "Reset pens to factory settings?"), 0);
        break;
    case Nested::Message:
        answerLater(Qt::Key_Return);
        MessagePopup("Settings", "High point calibration set.");
        break;
    case Nested::Generic:
        answerLater(Qt::Key_Return, "abc");
        EXPECT_EQ(GenericMessagePopup("Search History", "Search for:", "Search", "Cancel", nullptr, text, 10, 0,
                                      VAL_GENERIC_POPUP_INPUT_STRING, 1, 2),
                  1);
        EXPECT_STREQ(text, "abc");
        break;
    case Nested::File:
        answerLater(Qt::Key_Escape);
        EXPECT_EQ(FileSelectPopup("", "*.txt", "*.txt", "Save Plot Data", VAL_SAVE_BUTTON, 0, 1, 1, 1, path),
                  VAL_NO_FILE_SELECTED);
        break;
    case Nested::Wait: {
        // A wait message (a child of the main panel) during a service step.
        int wait = LoadPanel(mainPanel, "testpanel.uir", CHILD);
        InstallPopup(wait);
        PumpFor(0.3);
        HidePanel(wait);
        break;
    }
    }
    return 0;
}
} // namespace

class NestedPopup : public UiTest, public ::testing::WithParamInterface<std::tuple<Nested, bool>> {
protected:
    void TearDown() override
    {
        if (below != panel && below > 0)
            DiscardPanel(below);
        UiTest::TearDown();
    }
    int below = 0;
};

TEST_P(NestedPopup, WindowBelowTakesClicksAndTypingAgain)
{
    auto [nested, overPopup] = GetParam();
    current = nested;
    mainPanel = panel;
    DisplayPanel(panel);
    below = panel;
    if (overPopup) {
        // A second panel of the file plays the settings dialog: a popup.
        below = LoadPanel(0, "testpanel.uir", PANEL);
        ASSERT_GT(below, 0);
        ASSERT_EQ(InstallPopup(below), 0);
    }
    PumpFor(0.1);
    QWidget *field = ControlWidget(below, PANEL_INT);
    ASSERT_TRUE(qobject_cast<QSpinBox *>(field));
    InstallCtrlCallback(below, PANEL_GO, raiseNested, nullptr);

    int value = 0;
    typeInto(field, "25");
    GetCtrlVal(below, PANEL_INT, &value);
    ASSERT_EQ(value, 25) << "typing does not reach the window at all";

    clickOn(ControlWidget(below, PANEL_GO));
    if (nestedPanel > 0) {
        QPointer<QWidget> popupWindow = PanelWidget(nestedPanel);
        ASSERT_TRUE(popupWindow && popupWindow->isVisible());
        // Below it the window takes nothing meanwhile.
        typeInto(field, "31");
        GetCtrlVal(below, PANEL_INT, &value);
        EXPECT_EQ(value, 25);
        PumpFor(0.3);
        clickOn(ControlWidget(nestedPanel, POPUP_OK));
        EXPECT_TRUE(!popupWindow || !popupWindow->isVisible());
        if (nested != Nested::PanelDiscarded)
            DiscardPanel(nestedPanel);
        nestedPanel = 0;
    }
    PumpFor(0.1);

    typeInto(field, "37");
    GetCtrlVal(below, PANEL_INT, &value);
    EXPECT_EQ(value, 37) << "typing after the popup does not reach the window below";
    // And a click still reaches a check box there.
    int before = 0, after = 0;
    GetCtrlVal(below, PANEL_CHECK, &before);
    clickOn(ControlWidget(below, PANEL_CHECK));
    GetCtrlVal(below, PANEL_CHECK, &after);
    EXPECT_NE(before, after) << "a click after the popup does not reach the window below";
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, NestedPopup,
    ::testing::Combine(::testing::Values(Nested::PanelDiscarded, Nested::PanelRemoved, Nested::PanelHidden,
                                         Nested::Confirm, Nested::Message, Nested::Generic, Nested::File,
                                         Nested::Wait),
                       ::testing::Bool()),
    [](const ::testing::TestParamInfo<std::tuple<Nested, bool>> &info) {
        return std::string(nestedName(std::get<0>(info.param))) +
               (std::get<1>(info.param) ? "OverAPopup" : "OverTheMainWindow");
    });
