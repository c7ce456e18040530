// The dialog services on the real panels of zelkfosk.ui: message box, wait
// message, about box, service password, help and the history menu.
#include <gtest/gtest.h>

#include "../../ui/history_ids.h"
#include "program_state.h"
#include "../../ui/recorder_ids.h"
#include "controls.h"
#include "device_record.h"
#include "dialogs.h"
#include "edition.h"
#include "histbuf.h"
#include "interface.h"
#include "panels.h"
#include "popup_script.h"
#include "pump.h"
#include "paint_counter.h"
#include "shown_panel.h"
#include "registry.h"
#include "utility.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace {

// The variable must be set before the tests run, because a std::string cannot be built from the
// null that getenv returns for a missing one.
std::string sourceUiDir()
{
    return std::string(std::getenv("KORVO_TEST_SOURCE_DIR")) + "/ui";
}

// The handle is read from a dynamic property of the widget. A null widget gives 0, and so does a
// widget without the property, because an invalid QVariant converts to 0.
int handleOf(QWidget *panelWindow)
{
    return panelWindow ? panelWindow->property("korvoPanelHandle").toInt() : 0;
}

// Types into a line edit as the user does, key by key.
void typeInto(QLineEdit *edit, const std::string &text)
{
    edit->setFocus();
    // Old text goes first, so that it neither mixes with the new entry nor uses up part of the
    // field's length limit.
    edit->clear();
    for (char ch : text) {
        QString s(QChar::fromLatin1(ch));
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, s);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, s);
        // sendEvent delivers at once, so the text is complete when the function returns. The key
        // code is 0 and the character travels as the event's text, which is what the line edit
        // inserts.
        QCoreApplication::sendEvent(edit, &press);
        QCoreApplication::sendEvent(edit, &release);
    }
}

// Each test starts from a reset recorder with the Fosk edition current, and gathers history lines
// and popups in the two members below.
class Dialogs : public ::testing::Test {
protected:
    void SetUp() override
    {
        // This comes before any panel is loaded. It also undoes the change of tests that point the
        // variable at their own ui directory.
        setenv("KORVO_UI_DIR", sourceUiDir().c_str(), 1);
        ResetRecorderState();
        UseEdition(FoskEdition());
        SetHistObserver([this](int kind, const std::string &line) { lines.emplace_back(kind, line); });
    }
    // The observer holds a pointer to this fixture, so it has to be removed before the fixture is
    // destroyed.
    void TearDown() override { SetHistObserver(nullptr); }

    // Level and text of each history line reported since the last clear, in order of arrival.
    std::vector<std::pair<int, std::string>> lines;
    PopupScript popups;
};

TEST_F(Dialogs, MessageBoxBeepsLogsOnlyWhenAskedAndShowsThePopup)
{
    struct Case {
        unsigned char log;
        int level;
    };
    // The first row passes a level together with log 0, to show that the flag alone decides
    // whether a line is written.
    const Case cases[] = {{0, HIST_WARN}, {1, HIST_INFO}, {1, HIST_WARN}, {1, HIST_ERR}, {1, HIST_STAT}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "log " << int(c.log) << " level " << c.level);
        lines.clear();
        popups.clear();
        // The beep count is compared with its value before the call, since it is a running total
        // that the loop does not reset.
        int beeps = BeepCount();
        MyMessageBox("Warning", "Real-time monitoring has ended!", c.log, c.level);
        EXPECT_EQ(BeepCount(), beeps + 1);
        auto seen = popups.seen();
        // An ASSERT is used because the lines below index the first entry.
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].kind, "message");
        EXPECT_EQ(seen[0].title, "Warning");
        EXPECT_EQ(seen[0].text, "Real-time monitoring has ended!");
        if (c.log) {
            ASSERT_EQ(lines.size(), 1u);
            EXPECT_EQ(lines[0].first, c.level);
            // Only the message is searched for, so the logged line may carry more around it.
            EXPECT_NE(lines[0].second.find("Real-time monitoring has ended!"), std::string::npos);
        } else {
            EXPECT_TRUE(lines.empty());
        }
    }
}

TEST_F(Dialogs, WaitMessageIsSizedPaintedBeforeReturnAndHidden)
{
    // The main panel is 800 wide, which the centring check at the end of the loop relies on.
    mainPanel = NewPanel(0, "Main", 40, 40, 500, 800);
    DisplayPanel(mainPanel);
    magicmsg__ = LoadPanel(mainPanel, "zelkfosk.uir", MAGICMSG);
    ASSERT_GT(magicmsg__, 0);
    // Lets the events left over from showing the main panel run before paints are counted.
    PumpFor(0.2);

    PaintCounter counter;
    QWidget *panel = PanelWidget(magicmsg__);
    ASSERT_NE(panel, nullptr);
    panel->installEventFilter(&counter);

    // Both widths come to ten pixels a character: "Sending parameters.." has 20 characters and
    // gives 200, "Please wait..." has 14 and gives 140.
    const std::pair<const char *, int> cases[] = {{"Sending parameters..", 200}, {"Please wait...", 140}};
    for (auto [text, width] : cases) {
        SCOPED_TRACE(text);
        // Reset for each text, so a paint from the first message cannot satisfy the check for the
        // second.
        counter.paints = 0;
        DisplayMagicMsg(text);
        // No events processed since the call: what the user sees now is all
        // the exchange that follows will show.
        EXPECT_TRUE(panel->isVisible());
        // The paint must have happened inside DisplayMagicMsg itself. A paint that was merely
        // queued would leave the count at 0 here.
        EXPECT_GT(counter.paints, 0);
        int w = 0;
        GetPanelAttribute(magicmsg__, ATTR_WIDTH, &w);
        EXPECT_EQ(w, width);
        // The width is checked twice, once through the panel attribute and once on the widget, so
        // the two views cannot drift apart.
        EXPECT_EQ(panel->width(), width);
        auto *label = panel->findChild<QLabel *>("MAGICMSG_TEXT");
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->text().toStdString(), text);
        EXPECT_EQ(label->y(), 25);
        EXPECT_EQ(label->x(), (width - label->width()) / 2);
        // Centred in the main window it belongs to.
        EXPECT_EQ(panel->x(), (800 - width) / 2);

        HideMagicMsg();
        EXPECT_FALSE(panel->isVisible());
    }
}

TEST_F(Dialogs, AboutBoxTextsAndLayout)
{
    struct Case {
        int np;
        const char *firmware;
        QString title;
        const char *firmwareLine;
    };
    // The rows vary np, which selects the title with or without the leading name, and the firmware
    // text. An empty firmware text still leaves both spaces around it, hence the two blanks at the
    // end.
    const Case cases[] = {
        {0, "HDQ4400 V2.31", QStringLiteral("TELMARIS\u00AE ZELK-FOSK Access"), "Firmware Info: HDQ4400 V2.31 "},
        {1, "", QStringLiteral("ZELK-FOSK Access"), "Firmware Info:  "},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.firmwareLine);
        np = c.np;
        comMgr.firmwareInfo.fill(0);
        // The copy stops one short of the array size, so the zero written by fill above stays as
        // the terminator for a text of any length.
        std::strncpy(comMgr.firmwareInfo.data(), c.firmware, comMgr.firmwareInfo.size() - 1);
        MenuAbout(0, 0, nullptr, 0);

        QWidget *about = ShownPanel("ABOUT");
        ASSERT_NE(about, nullptr);
        EXPECT_TRUE(about->isModal());
        auto text = [&](const char *name) { return about->findChild<QLabel *>(name)->text(); };
        EXPECT_EQ(text("ABOUT_TITLE"), c.title);
        EXPECT_EQ(text("ABOUT_FIRMWARE").toStdString(), c.firmwareLine);
        EXPECT_EQ(text("ABOUT_VERSION").toStdString(), "Software Version: 1_2_2");
        EXPECT_FALSE(text("ABOUT_NOTICE").isEmpty());
        EXPECT_FALSE(text("ABOUT_COPYRIGHT").isEmpty());
        EXPECT_FALSE(about->findChild<QLabel *>("ABOUT_SPARE")->isVisible());

        const std::pair<const char *, int> tops[] = {{"ABOUT_NOTICE", 100}, {"ABOUT_TITLE", 130},
                                                     {"ABOUT_FIRMWARE", 160}, {"ABOUT_VERSION", 190},
                                                     {"ABOUT_COPYRIGHT", 220}};
        for (auto [name, top] : tops) {
            SCOPED_TRACE(name);
            QLabel *line = about->findChild<QLabel *>(name);
            EXPECT_EQ(line->y(), top);
            // The expected centre is 170 + 167 = 337 in whole numbers. One pixel of tolerance
            // covers the halving of an odd label width.
            EXPECT_LE(std::abs(line->x() + line->width() / 2 - (170 + 335 / 2)), 1);
        }

        // OK closes the box for good.
        int handle = handleOf(about);
        SimulateUserEvent(handle, ABOUT_OK, EVENT_COMMIT, 0, 0);
        EXPECT_EQ(ShownPanel("ABOUT"), nullptr);
    }
    // The about box is a panel of its own, so no popup may have been recorded in either round.
    EXPECT_EQ(popups.count(), 0u);
}

TEST_F(Dialogs, AboutBoxWithoutItsPanelSaysSoWithoutLogging)
{
    // A panel file that lacks the about panel.
    std::filesystem::create_directories("ui");
    // The stream is a temporary and closes at the end of this statement, so the file is complete
    // before the callback looks for it. It holds only the wait message panel.
    std::ofstream("ui/zelkfosk.ui")
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ui version=\"4.0\"><class>zelkfosk</class>"
           "<widget class=\"QWidget\" name=\"zelkfosk\"><widget class=\"QWidget\" name=\"MAGICMSG\">"
           "<widget class=\"KorvoTextMessage\" name=\"MAGICMSG_TEXT\"/></widget></widget></ui>\n";
    setenv("KORVO_UI_DIR", "ui", 1);
    int beeps = BeepCount();
    // This goes in through the control callback, where the test above used the menu entry.
    VersionCB(0, 0, EVENT_COMMIT, nullptr, 0, 0);
    auto seen = popups.seen();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].title, "About");
    EXPECT_EQ(seen[0].text, "Version Information not Available!");
    EXPECT_EQ(BeepCount(), beeps + 1);
    // The popup beeps like any message box but must leave the history untouched.
    EXPECT_TRUE(lines.empty());
    EXPECT_EQ(ShownPanel("ABOUT"), nullptr);
}

TEST_F(Dialogs, PasswordDialogTakesSixCharactersAndOnlyTheExactPassword)
{
    MenuEnablePassword(0, 0, nullptr, 0);
    QWidget *dialog = ShownPanel("PASSWORD");
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->isModal());
    int handle = handleOf(dialog);
    auto *entry = dialog->findChild<QLineEdit *>("PASSWORD_ENTRY");
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->echoMode(), QLineEdit::Password);

    // Seven keys are typed one after the other, and the field has to ignore the last one.
    typeInto(entry, "bunlapX");
    EXPECT_EQ(entry->text().toStdString(), "bunlap") << "a seventh character was taken";

    // Wrong entries: no answer, the dialog stays.
    for (const char *wrong : {"BUNLAP", "Bunlap", "bunla", "", "unlap"}) {
        SCOPED_TRACE(wrong);
        typeInto(entry, wrong);
        EXPECT_EQ(SimulateUserEvent(handle, PASSWORD_OK, EVENT_COMMIT, 0, 0), 0);
        // Comparing with the same pointer shows that the dialog stayed open and was not closed and
        // opened anew.
        EXPECT_EQ(ShownPanel("PASSWORD"), dialog);
    }
    typeInto(entry, "bunlap");
    SimulateUserEvent(handle, PASSWORD_OK, EVENT_COMMIT, 0, 0);
    EXPECT_EQ(ShownPanel("PASSWORD"), nullptr);

    // Nothing told, nothing logged, nothing left in memory.
    EXPECT_EQ(popups.count(), 0u);
    // The search leaves out the first letter, so it catches "bunlap", "Bunlap" and "unlap" alike.
    for (auto &[kind, line] : lines)
        EXPECT_EQ(line.find("unlap"), std::string::npos) << line;
    // Each character is checked, not just the first, because a text cut short by a leading zero
    // would still hold the rest of the password.
    for (char ch : passwordText)
        EXPECT_EQ(ch, 0);

    // Cancel closes it whatever it holds.
    MenuEnablePassword(0, 0, nullptr, 0);
    dialog = ShownPanel("PASSWORD");
    ASSERT_NE(dialog, nullptr);
    // The correct password is typed before Cancel, so closing cannot depend on the entry being
    // wrong.
    typeInto(dialog->findChild<QLineEdit *>("PASSWORD_ENTRY"), "bunlap");
    SimulateUserEvent(handleOf(dialog), PASSWORD_CANCEL, EVENT_COMMIT, 0, 0);
    EXPECT_EQ(ShownPanel("PASSWORD"), nullptr);
}

TEST_F(Dialogs, ServicePasswordComesFromTheStoreWhenUsable)
{
    // The password lies in a subkey below the registry key of the edition, so the path is joined
    // from both with a backslash.
    const std::string key = std::string(FoskEdition().registrySubKey) + "\\" + SERVICE_PASSWORD_SUBKEY;
    // The row with nothing stored has to come first, since the loop never deletes the value. Later
    // rows overwrite it, and the empty one after "Qx7" shows that an unusable value brings back
    // the default and not the last good password.
    const std::pair<const char *, const char *> cases[] = {
        {nullptr, "bunlap"},     // nothing stored: the default
        {"Qx7", "Qx7"},          // stored, used as it is
        {"", "bunlap"},          // empty: never a password
        {"toolong7", "bunlap"},  // longer than the field takes: unusable
    };
    for (auto [stored, expected] : cases) {
        SCOPED_TRACE(stored ? stored : "(none)");
        if (stored) {
            ASSERT_EQ(RegWriteString(REGKEY_HKLM, key.c_str(), SERVICE_PASSWORD_VALUE,
                                     reinterpret_cast<const unsigned char *>(stored)),
                      0);
        }
        // The load follows the write, because the row is about what a fresh load makes of the
        // stored value.
        LoadServicePassword();
        EXPECT_EQ(ServicePassword(), expected);
    }

    // The dialog checks against the stored one.
    RegWriteString(REGKEY_HKLM, key.c_str(), SERVICE_PASSWORD_VALUE,
                   reinterpret_cast<const unsigned char *>("Qx7"));
    LoadServicePassword();
    MenuEnablePassword(0, 0, nullptr, 0);
    QWidget *dialog = ShownPanel("PASSWORD");
    ASSERT_NE(dialog, nullptr);
    auto *entry = dialog->findChild<QLineEdit *>("PASSWORD_ENTRY");
    // Once a usable password is stored, the default no longer opens the dialog.
    typeInto(entry, "bunlap");
    SimulateUserEvent(handleOf(dialog), PASSWORD_OK, EVENT_COMMIT, 0, 0);
    EXPECT_EQ(ShownPanel("PASSWORD"), dialog);
    typeInto(entry, "Qx7");
    SimulateUserEvent(handleOf(dialog), PASSWORD_OK, EVENT_COMMIT, 0, 0);
    EXPECT_EQ(ShownPanel("PASSWORD"), nullptr);
}

TEST_F(Dialogs, HelpOpensTheDocumentOnlyWhereThereIsOne)
{
    std::vector<std::string> shown;
    // The viewer records the path instead of opening anything. It refers to a local list, so it is
    // taken out again at the end of the test.
    SetHelpViewer([&](const std::string &path) {
        shown.push_back(path);
        return true;
    });
    // A settings panel with a help button, and another panel with one.
    std::filesystem::create_directories("ui");
    // Both buttons name the same callback, so only the panel they sit on can make the difference
    // between opening the document and doing nothing.
    std::ofstream("ui/helpfixture.ui")
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<ui version=\"4.0\"><class>helpfixture</class>"
           "<widget class=\"QWidget\" name=\"helpfixture\">"
           "<widget class=\"QWidget\" name=\"SETTINGS\"><widget class=\"QPushButton\" name=\"SET_HELP\">"
           "<property name=\"korvoCallback\" stdset=\"0\"><string>CentralHelp</string></property>"
           "</widget></widget>"
           "<widget class=\"QWidget\" name=\"OTHER\"><widget class=\"QPushButton\" name=\"OTHER_HELP\">"
           "<property name=\"korvoCallback\" stdset=\"0\"><string>CentralHelp</string></property>"
           "</widget></widget></widget></ui>\n";
    // Each entry holds a number, the number of the parent and the object name. SET_HELP is 2 under
    // panel 1 and OTHER_HELP is 4 under panel 3; the loads and events below use these numbers.
    static const PanelIdEntry ids[] = {{1, 0, "SETTINGS"}, {2, 1, "SET_HELP"},
                                       {3, 0, "OTHER"}, {4, 3, "OTHER_HELP"}};
    RegisterPanelIds("helpfixture", ids, 4);
    setenv("KORVO_UI_DIR", "ui", 1);
    int settings = LoadPanel(0, "helpfixture.uir", 1);
    int other = LoadPanel(0, "helpfixture.uir", 3);
    ASSERT_GT(settings, 0);
    ASSERT_GT(other, 0);
    DisplayPanel(settings);
    DisplayPanel(other);

    // No help document installed: nothing happens, nothing is said.
    DisplayHelpTopics(0, 0, nullptr, 0);
    SimulateUserEvent(settings, 2, EVENT_COMMIT, 0, 0);
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(popups.count(), 0u);

    // Installed: the menu and the settings panel's button open it; another
    // panel's help button does not.
    std::ofstream("hdq4400_prgmr.html") << "<html><body>Help</body></html>\n";
    DisplayHelpTopics(0, 0, nullptr, 0);
    EXPECT_EQ(shown.size(), 1u);
    SimulateUserEvent(other, 4, EVENT_COMMIT, 0, 0);
    EXPECT_EQ(shown.size(), 1u);
    SimulateUserEvent(settings, 2, EVENT_COMMIT, 0, 0);
    ASSERT_EQ(shown.size(), 2u);
    // Only the file name is compared, so the viewer may be given a path with any directory in
    // front.
    EXPECT_EQ(std::filesystem::path(shown[1]).filename(), "hdq4400_prgmr.html");
    // The lambda refers to the list in this function and must not outlive it.
    SetHelpViewer(nullptr);
}

TEST_F(Dialogs, HistoryMenuShowsThePanelAndHidingItTurnsTheSettingOff)
{
    historyHandle = LoadPanel(0, "history.uir", HISTORY);
    ASSERT_GT(historyHandle, 0);
    // Set to 1 by hand, so that the 0 after hiding is known to come from the Hide button.
    comMgr.showHistory = 1;
    MenuViewHistory(0, 0, nullptr, 0);
    QWidget *history = PanelWidget(historyHandle);
    ASSERT_NE(history, nullptr);
    EXPECT_TRUE(history->isVisible());
    EXPECT_EQ(comMgr.showHistory, 1);

    SimulateUserEvent(historyHandle, HISTORY_HIDE, EVENT_COMMIT, 0, 0);
    EXPECT_FALSE(history->isVisible());
    EXPECT_EQ(comMgr.showHistory, 0);

    // Shown again from the menu; the setting stays as the user left it.
    MenuViewHistory(0, 0, nullptr, 0);
    EXPECT_TRUE(history->isVisible());
    // Only hiding writes the setting. Showing the panel from the menu leaves the 0 in place, so
    // visibility and setting may differ.
    EXPECT_EQ(comMgr.showHistory, 0);
}

TEST_F(Dialogs, ErrorLedBeepsOnlyWhenOnAndLogsByFlag)
{
    struct Case {
        int on;
        const char *text;
        int beeps;
        int level;  // 0: no line
    };
    // The on flag decides the beep and the history level, error for 1 and status for 0. An empty
    // text suppresses the line but not the beep, as the third row shows.
    const Case cases[] = {{1, "Sensor fault", 1, HIST_ERR}, {0, "Sensor fault cleared", 0, HIST_STAT},
                          {1, "", 1, 0}, {0, "", 0, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.on << " '" << c.text << "'");
        lines.clear();
        int beeps = BeepCount();
        SetErrorLed(c.on, c.text);
        // The global flag follows the call even when there is no text to log.
        EXPECT_EQ(isError, c.on);
        EXPECT_EQ(BeepCount(), beeps + c.beeps);
        if (c.level) {
            ASSERT_EQ(lines.size(), 1u);
            EXPECT_EQ(lines[0].first, c.level);
        } else {
            EXPECT_TRUE(lines.empty());
        }
    }
}

} // namespace
