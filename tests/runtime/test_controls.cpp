/*
 * Drives the controls of a loaded test panel through the C-style calls and checks both what those
 * calls read back and what the Qt widgets behind them show. The tests work on the fixture's panel
 * handle, find a widget with ControlWidget and read callback events from the recorder behind
 * rec(). Changes made by the program must leave that recorder empty, while simulated events and
 * real key events must fill it. Tests about painting, timers, animation or a second thread run the
 * event loop with PumpFor or PumpUntil before they look at the result.
 */
#include "stripchart.h"
#include "ui_fixture.h"

#include <cmath>

#include "animation.h"
#include "interface.h"
#include "paint_counter.h"
#include "password.h"
#include "popups.h"
#include "popup_script.h"
#include "ui_widgets.h"

#include <QMenuBar>
#include <QAbstractButton>
#include <QComboBox>
#include <QCoreApplication>
#include <QDoubleSpinBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QShortcut>

#include <cstring>
#include <thread>
#include <vector>

// The pointer given to GetCtrlVal has to fit the control's data type: a double for PANEL_NUM, an
// int for PANEL_INT, the check box and the ring, and a char buffer for the texts.
TEST_F(UiTest, ValuesRoundTripInTheirDataTypes)
{
    double d = 0;
    SetCtrlVal(panel, PANEL_NUM, 22.3889);
    GetCtrlVal(panel, PANEL_NUM, &d);
    // Rounding is for display only: 22.3889 comes back whole although the spin box shows one
    // decimal.
    EXPECT_DOUBLE_EQ(d, 22.3889);
    auto *num = qobject_cast<QDoubleSpinBox *>(ControlWidget(panel, PANEL_NUM));
    EXPECT_EQ(num->text(), "22.4");  // shown at the control's precision
    SetCtrlVal(panel, PANEL_NUM, 500.0);  // beyond the maximum: coerced
    GetCtrlVal(panel, PANEL_NUM, &d);
    EXPECT_DOUBLE_EQ(d, 100.0);
    // A value that is no number, or beyond every range, takes no undefined
    // conversion to the whole value the control keeps beside it (the
    // undefined-behaviour build checks the cast).
    SetCtrlVal(panel, PANEL_NUM, std::nan(""));
    SetCtrlVal(panel, PANEL_NUM, -HUGE_VAL);
    GetCtrlVal(panel, PANEL_NUM, &d);
    // Which finite value results is left open; the check is only that neither the NaN nor the
    // negative infinity is stored.
    EXPECT_TRUE(std::isfinite(d));

    int i = 0;
    GetCtrlVal(panel, PANEL_INT, &i);
    // Nothing has set PANEL_INT yet, so 120 is the value it was loaded with.
    EXPECT_EQ(i, 120);
    SetCtrlVal(panel, PANEL_INT, -5);
    GetCtrlVal(panel, PANEL_INT, &i);
    EXPECT_EQ(i, -5);

    // Texts are Windows-1252 at the API.
    char s[64] = {};
    // The literal is split because C is a hex digit: written as one piece, the escape would take
    // it in. Byte B0 is the degree sign in Windows-1252, and the label must hold it as the Unicode
    // character.
    SetCtrlVal(panel, PANEL_MSG, "23.5 \xB0" "C");
    GetCtrlVal(panel, PANEL_MSG, s);
    EXPECT_STREQ(s, "23.5 \xB0" "C");
    EXPECT_EQ(qobject_cast<QLabel *>(ControlWidget(panel, PANEL_MSG))->text(), QString::fromUtf8("23.5 °C"));
    GetCtrlVal(panel, PANEL_STR, s);
    EXPECT_STREQ(s, "%");
    SetCtrlVal(panel, PANEL_STR, "a string longer than nineteen");
    GetCtrlVal(panel, PANEL_STR, s);
    // The control's own entry limit cuts the text, not the 64-byte buffer: 19 characters remain of
    // the longer string.
    EXPECT_STREQ(s, "a string longer tha");
    char small[5];
    GetCtrlValString(panel, PANEL_STR, small, sizeof small);
    // With a size of 5 the call copies four characters and keeps the last byte for the terminating
    // zero.
    EXPECT_STREQ(small, "a st");

    SetCtrlVal(panel, PANEL_LED, 1);
    EXPECT_TRUE(qobject_cast<KorvoLed *>(ControlWidget(panel, PANEL_LED))->isOn());
    GetCtrlVal(panel, PANEL_CHECK, &i);
    EXPECT_EQ(i, 1);

    // Rings: the value is the item's value; an unknown value changes nothing.
    GetCtrlVal(panel, PANEL_RING, &i);
    EXPECT_EQ(i, 60);
    // 7 is an item's value, not its position; the item that carries it sits at index 2, which both
    // the API and the combo box must report.
    EXPECT_EQ(SetCtrlVal(panel, PANEL_RING, 7), 0);
    int index = -1;
    GetCtrlIndex(panel, PANEL_RING, &index);
    EXPECT_EQ(index, 2);
    EXPECT_EQ(qobject_cast<QComboBox *>(ControlWidget(panel, PANEL_RING))->currentIndex(), 2);
    // No item has the value 5, so the call fails with a negative result and the ring stays on 7.
    EXPECT_LT(SetCtrlVal(panel, PANEL_RING, 5), 0);
    GetCtrlVal(panel, PANEL_RING, &i);
    EXPECT_EQ(i, 7);

    EXPECT_EQ(SetCtrlVal(panel, 999, 1), UIE_INVALID_CONTROL);
    EXPECT_EQ(SetCtrlVal(999, PANEL_INT, 1), UIE_INVALID_PANEL);
    EXPECT_TRUE(rec().events.empty()) << "a value set by the program raised a callback";
}

// A readout, a text and a lamp are painted at once when what they show
// changes (the program may block right after), and not again for a value
// that shows the same, then or at the window's next paint.
TEST_F(UiTest, ValuesRepaintOnlyWhenWhatTheyShowChanges)
{
    // The panel is shown and the loop run first, so that the paints of its first appearance are
    // over before any counting starts.
    DisplayPanel(panel);
    PumpFor(0.1);
    // Counts the paint events one widget gets while set() runs and for 0.05 s after it. The pump
    // is what lets a late repaint show up, so a result of 0 covers the window's next paint as well
    // as the immediate one.
    auto paintsOf = [&](int control, auto set) {
        PaintCounter count;
        ControlWidget(panel, control)->installEventFilter(&count);
        set();
        PumpFor(0.05);
        ControlWidget(panel, control)->removeEventFilter(&count);
        return count.paints;
    };
    // A change needs at least one paint and may cause more, so these checks use a lower bound; the
    // checks for an unchanged look demand exactly 0.
    EXPECT_GE(paintsOf(PANEL_NUM, [&] { SetCtrlVal(panel, PANEL_NUM, 31.0); }), 1);
    EXPECT_EQ(paintsOf(PANEL_NUM, [&] { SetCtrlVal(panel, PANEL_NUM, 31.04); }), 0);  // shows 31.0
    EXPECT_GE(paintsOf(PANEL_MSG, [&] { SetCtrlVal(panel, PANEL_MSG, "ON"); }), 1);
    EXPECT_EQ(paintsOf(PANEL_MSG, [&] { SetCtrlVal(panel, PANEL_MSG, "ON"); }), 0);
    EXPECT_GE(paintsOf(PANEL_LED, [&] { SetCtrlVal(panel, PANEL_LED, 1); }), 1);
    EXPECT_EQ(paintsOf(PANEL_LED, [&] { SetCtrlVal(panel, PANEL_LED, 1); }), 0);
    EXPECT_GE(paintsOf(PANEL_LED, [&] { SetCtrlVal(panel, PANEL_LED, 0); }), 1);
}

// Changes set from another thread are drawn together in the window's next
// paint: the readout is painted once, after the text set behind it has
// reached its widget too, not once per change.
TEST_F(UiTest, ChangesFromAnotherThreadArePaintedTogether)
{
    DisplayPanel(panel);
    PumpFor(0.1);
    // Installed on the readout but looking at the label: at each paint of the readout it notes the
    // text the label holds at that moment. Returning false lets the paint go on as usual.
    struct SeesText : QObject {
        QLabel *label = nullptr;
        std::vector<QString> seen;
        bool eventFilter(QObject *, QEvent *e) override
        {
            if (e->type() == QEvent::Paint)
                seen.push_back(label->text());
            return false;
        }
    } watch;
    watch.label = qobject_cast<QLabel *>(ControlWidget(panel, PANEL_MSG));
    ASSERT_NE(watch.label, nullptr);
    ControlWidget(panel, PANEL_NUM)->installEventFilter(&watch);
    // The join comes before any pumping, so the interface thread is blocked until both values are
    // set and both changes are waiting when its loop runs again.
    std::thread([&] {
        SetCtrlVal(panel, PANEL_NUM, 42.0);
        SetCtrlVal(panel, PANEL_MSG, "after the readout");
    }).join();
    PumpFor(0.1);
    ControlWidget(panel, PANEL_NUM)->removeEventFilter(&watch);
    // One entry means one paint of the readout. A paint per change would add a second entry, and a
    // paint before the label was updated would record its former text.
    EXPECT_EQ(watch.seen, std::vector<QString>{"after the readout"});
}

TEST_F(UiTest, AttributesReachTheWidgets)
{
    auto *go = qobject_cast<QPushButton *>(ControlWidget(panel, PANEL_GO));
    char label[64];
    // Two underscores mark the shortcut letter at the API, where Qt uses an ampersand, so F__IND
    // is shown as F&IND. A single underscore stays as it is, and a literal ampersand is doubled so
    // that Qt draws it instead of taking it as a marker.
    struct LabelCase {
        const char *label;
        const char *shown;
    } labels[] = {{"F__IND", "F&IND"}, {"__STOP", "&STOP"}, {"Find", "Find"},
                  {"_Version", "_Version"}, {"A&B", "A&&B"}};
    for (const LabelCase &c : labels) {
        SetCtrlAttribute(panel, PANEL_GO, ATTR_LABEL_TEXT, c.label);
        EXPECT_EQ(go->text(), c.shown);
        // Reading the label gives back the text as it was set, not the form converted for Qt.
        GetCtrlAttribute(panel, PANEL_GO, ATTR_LABEL_TEXT, label);
        EXPECT_STREQ(label, c.label);
    }

    // The loop below sets each value and reads it back. The values then stay in force, and the
    // widget checks after the loop depend on them: the button is dimmed and coloured, the message
    // hidden and moved, the numeric set to two decimals.
    struct IntCase {
        int ctrl, attr, value;
    } ints[] = {
        {PANEL_GO, ATTR_DIMMED, 1},          {PANEL_GO, ATTR_LABEL_COLOR, 0x0080C0},
        {PANEL_GO, ATTR_CMD_BUTTON_COLOR, 0xE0E0E0},
        {PANEL_GO, ATTR_SHORTCUT_KEY, VAL_MENUKEY_MODIFIER | 'I'},
        {PANEL_MSG, ATTR_VISIBLE, 0},        {PANEL_MSG, ATTR_TOP, 25},
        {PANEL_MSG, ATTR_ZPLANE_POSITION, 0}, {PANEL_LED, ATTR_ON_COLOR, 0xFFFF00},
        {PANEL_NUM, ATTR_PRECISION, 2},      {PANEL_STR, ATTR_MAX_ENTRY_LENGTH, 6},
    };
    for (const IntCase &c : ints) {
        EXPECT_EQ(SetCtrlAttribute(panel, c.ctrl, c.attr, c.value), 0) << c.attr;
        // Starts at a value no row uses, so a call that reports success without writing its result
        // is caught.
        int got = -12345;
        EXPECT_EQ(GetCtrlAttribute(panel, c.ctrl, c.attr, &got), 0);
        EXPECT_EQ(got, c.value) << c.attr;
    }
    EXPECT_FALSE(go->isEnabled());
    EXPECT_TRUE(go->styleSheet().contains("#0080c0"));
    EXPECT_TRUE(go->styleSheet().contains("#e0e0e0"));
    // The shortcut is a child object of the button, found by its object name. The pointer is used
    // again after the label changes, so that same object must survive the change.
    auto *sc = go->findChild<QShortcut *>("korvoShortcut");
    ASSERT_TRUE(sc);
    EXPECT_EQ(sc->key(), QKeySequence("Ctrl+I"));
    // A new label keeps the shortcut set at run time.
    SetCtrlAttribute(panel, PANEL_GO, ATTR_LABEL_TEXT, "Find");
    EXPECT_EQ(sc->key(), QKeySequence("Ctrl+I"));
    EXPECT_TRUE(ControlWidget(panel, PANEL_MSG)->isHidden());
    // The panel's tops count from below its menu bar.
    EXPECT_EQ(ControlWidget(panel, PANEL_MSG)->y(), 25 + PanelWidget(panel)->findChild<QMenuBar *>()->height());
    // Colours are written as 0xRRGGBB: 0xFFFF00 has full red and green and no blue.
    EXPECT_EQ(qobject_cast<KorvoLed *>(ControlWidget(panel, PANEL_LED))->onColor(), QColor(255, 255, 0));
    EXPECT_EQ(qobject_cast<QDoubleSpinBox *>(ControlWidget(panel, PANEL_NUM))->decimals(), 2);
    EXPECT_EQ(qobject_cast<QLineEdit *>(ControlWidget(panel, PANEL_STR))->maxLength(), 6);

    // Typed attributes: min and max follow the data type.
    SetCtrlAttribute(panel, PANEL_NUM, ATTR_MIN_VALUE, -20.0);
    SetCtrlAttribute(panel, PANEL_INT, ATTR_MAX_VALUE, 50);
    double dmin = 0;
    int imax = 0, type = 0;
    GetCtrlAttribute(panel, PANEL_NUM, ATTR_MIN_VALUE, &dmin);
    GetCtrlAttribute(panel, PANEL_INT, ATTR_MAX_VALUE, &imax);
    GetCtrlAttribute(panel, TABCHART_MIN, ATTR_DATA_TYPE, &type);  // not on this panel
    EXPECT_DOUBLE_EQ(dmin, -20.0);
    EXPECT_EQ(imax, 50);
    EXPECT_EQ(GetCtrlAttribute(panel, PANEL_STR, ATTR_DATA_TYPE, &type), 0);
    EXPECT_EQ(type, VAL_STRING);
    // Two different refusals: 9999 is no attribute at all, while ATTR_ENABLED exists, as the timer
    // test shows, but does not apply to a button.
    EXPECT_EQ(SetCtrlAttribute(panel, PANEL_GO, 9999, 1), UIE_INVALID_ATTRIBUTE);
    EXPECT_EQ(SetCtrlAttribute(panel, PANEL_GO, ATTR_ENABLED, 1), UIE_WRONG_CONTROL_TYPE);
}

TEST_F(UiTest, UserEventsReachTheCallbackProgramSetsDoNot)
{
    int data = 0;
    // The address of data serves as a mark: the recorded commit must carry this same pointer.
    InstallCtrlCallback(panel, PANEL_GO, CtrlCB, &data);
    SetCtrlAttribute(panel, PANEL_GO, ATTR_LABEL_TEXT, "__GO");
    SetCtrlVal(panel, PANEL_CHECK, 0);
    SetCtrlIndex(panel, PANEL_RING, 1);
    InsertListItem(panel, PANEL_LIST, -1, "line", 0);
    SetCtrlVal(panel, PANEL_NUM, 3.0);
    SetCtrlVal(panel, PANEL_STR, "x");
    EXPECT_TRUE(rec().events.empty());

    // No loop runs between this call and the check, so the callback has to be called before
    // SimulateUserEvent returns.
    EXPECT_EQ(SimulateUserEvent(panel, PANEL_GO, EVENT_COMMIT, 0, 0), 0);
    auto commits = rec().of(EVENT_COMMIT);
    ASSERT_EQ(commits.size(), 1u);
    EXPECT_EQ(commits[0].panel, panel);
    EXPECT_EQ(commits[0].ctrl, PANEL_GO);
    EXPECT_EQ(commits[0].data, &data);

    // A commit on a check box clicks it: the value changes as for the user.
    SimulateUserEvent(panel, PANEL_CHECK, EVENT_COMMIT, 0, 0);
    int checked = 0;
    GetCtrlVal(panel, PANEL_CHECK, &checked);
    EXPECT_EQ(checked, 1);

    // Key presses carry the key code; the control gets the key unless the
    // callback swallows it.
    rec().clear();
    SimulateUserEvent(panel, PANEL_NUM, EVENT_KEYPRESS, VAL_ENTER_VKEY, 0);
    auto keys = rec().of(EVENT_KEYPRESS);
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_EQ(keys[0].d1, VAL_ENTER_VKEY);
    EXPECT_EQ(rec().of(EVENT_COMMIT).size(), 1u) << "Enter passed on commits the numeric";
    rec().clear();
    // A callback result other than 0 swallows the key: the numeric never sees Enter and no commit
    // follows. It is set back to 0 below so that later keys pass again.
    rec().ctrlReturn = 1;
    SimulateUserEvent(panel, PANEL_NUM, EVENT_KEYPRESS, VAL_ENTER_VKEY, 0);
    EXPECT_EQ(rec().of(EVENT_COMMIT).size(), 0u);
    rec().ctrlReturn = 0;

    // A real key press on the list box: Down arrow.
    rec().clear();
    // This key takes the way through Qt's event delivery instead of SimulateUserEvent, so Qt's key
    // code has to be translated into the API's own.
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    QCoreApplication::sendEvent(ControlWidget(panel, PANEL_LIST), &down);
    keys = rec().of(EVENT_KEYPRESS);
    ASSERT_EQ(keys.size(), 1u);
    EXPECT_EQ(keys[0].ctrl, PANEL_LIST);
    EXPECT_EQ(keys[0].d1, VAL_DOWN_ARROW_VKEY);

    // Dimmed, or input stopped (not greyed): nothing reaches the callback.
    rec().clear();
    SetCtrlAttribute(panel, PANEL_GO, ATTR_DIMMED, 1);
    EXPECT_EQ(SimulateUserEvent(panel, PANEL_GO, EVENT_COMMIT, 0, 0), UIE_INPUT_BLOCKED);
    SetCtrlAttribute(panel, PANEL_GO, ATTR_DIMMED, 0);
    // Unlike dimming, this leaves the widget enabled in Qt, so the block has to be made by the
    // run-time itself, for simulated events and for real keys alike.
    SetInputMode(panel, VAL_ALL_OBJECTS, 0);
    EXPECT_TRUE(ControlWidget(panel, PANEL_GO)->isEnabled());
    EXPECT_EQ(SimulateUserEvent(panel, PANEL_GO, EVENT_COMMIT, 0, 0), UIE_INPUT_BLOCKED);
    QKeyEvent up(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier);
    QCoreApplication::sendEvent(ControlWidget(panel, PANEL_LIST), &up);
    SetInputMode(panel, VAL_ALL_OBJECTS, 1);
    EXPECT_TRUE(rec().events.empty());
    // Blocking one control leaves the others working: the button refuses the commit while the
    // check box still takes it.
    SetInputMode(panel, PANEL_GO, 0);
    EXPECT_EQ(SimulateUserEvent(panel, PANEL_GO, EVENT_COMMIT, 0, 0), UIE_INPUT_BLOCKED);
    EXPECT_EQ(SimulateUserEvent(panel, PANEL_CHECK, EVENT_COMMIT, 0, 0), 0);
}

TEST_F(UiTest, ListBoxItemsAndColourMarkers)
{
    int index = 99, count = -1;
    // index starts at 99, so the call has to write -1 itself to say that nothing is selected in
    // the empty list.
    GetCtrlIndex(panel, PANEL_LIST, &index);
    EXPECT_EQ(index, -1);
    int v = 0;
    EXPECT_EQ(GetCtrlVal(panel, PANEL_LIST, &v), UIE_LIST_EMPTY);

    // The marker is an escape character, fg and six hex digits of colour; the widget shows the
    // text without it, in that colour. The literal is split because f is a hex digit and would be
    // taken into the escape.
    InsertListItem(panel, PANEL_LIST, -1, "\x1b" "fgFFFF00" "WARN first", 0);
    InsertListItem(panel, PANEL_LIST, -1, "\x1b" "fgFF0000" "ERR second", 1);
    InsertListItem(panel, PANEL_LIST, -1, "plain third", 2);
    GetNumListItems(panel, PANEL_LIST, &count);
    EXPECT_EQ(count, 3);
    SetCtrlIndex(panel, PANEL_LIST, 2);

    auto *lw = qobject_cast<QListWidget *>(ControlWidget(panel, PANEL_LIST));
    ASSERT_EQ(lw->count(), 3);
    EXPECT_EQ(lw->item(0)->text(), "WARN first");
    EXPECT_EQ(lw->item(0)->foreground().color(), QColor(255, 255, 0));
    EXPECT_EQ(lw->item(1)->foreground().color(), QColor(255, 0, 0));
    EXPECT_EQ(lw->palette().color(QPalette::Base), QColor(Qt::black));
    EXPECT_EQ(lw->currentRow(), 2);

    char label[64];
    GetLabelFromIndex(panel, PANEL_LIST, 1, label);
    EXPECT_STREQ(label, "\x1b" "fgFF0000" "ERR second");  // the marker is kept
    GetValueFromIndex(panel, PANEL_LIST, 1, &v);
    EXPECT_EQ(v, 1);
    GetIndexFromValue(panel, PANEL_LIST, &index, 2);
    EXPECT_EQ(index, 2);
    EXPECT_LT(GetIndexFromValue(panel, PANEL_LIST, &index, 7), 0);

    // Deleting the first line keeps the selection on the same line.
    DeleteListItem(panel, PANEL_LIST, 0, 1);
    // The selection was on index 2; with one line gone above it, the same line is now at index 1.
    GetCtrlIndex(panel, PANEL_LIST, &index);
    EXPECT_EQ(index, 1);
    EXPECT_EQ(lw->currentRow(), 1);
    EXPECT_EQ(lw->item(0)->text(), "ERR second");
    // Two lines are left at this point, so index 5 is outside the list.
    EXPECT_EQ(DeleteListItem(panel, PANEL_LIST, 5, 1), UIE_INDEX_OUT_OF_RANGE);
    ClearListCtrl(panel, PANEL_LIST);
    GetCtrlIndex(panel, PANEL_LIST, &index);
    EXPECT_EQ(index, -1);
    EXPECT_EQ(lw->count(), 0);
    EXPECT_EQ(InsertListItem(panel, PANEL_GO, -1, "x", 0), UIE_WRONG_CONTROL_TYPE);
}

namespace {
// Shared by TickCB and the timer test. The test sets timerPanel before it enables the timer,
// because the first tick uses it.
int depth = 0, maxDepth = 0, ticks = 0, timerPanel = 0;
// depth is the number of calls now running and maxDepth the highest number seen, so a maxDepth
// above 1 would show that a tick had entered a running one.
int TickCB(int, int, int event, void *, int, int)
{
    if (event != EVENT_TIMER_TICK)
        return 0;
    ++ticks;
    maxDepth = std::max(maxDepth, ++depth);
    // Only the first tick holds on. In its 0.4 s the 0.05 s timer falls due several times, and
    // then a simulated tick arrives while this call is still running; none of them may enter the
    // callback again.
    if (ticks == 1) {
        PumpFor(0.4);  // a popup inside the tick: the loop goes on meanwhile
        SimulateUserEvent(timerPanel, PANEL_TIMER, EVENT_TIMER_TICK, 0, 0);
    }
    --depth;
    return 0;
}
} // namespace

TEST_F(UiTest, TimerControlTicksAndIsNeverReentered)
{
    // The panel is loaded anew after TickCB is registered under its name, so that the timer in the
    // new panel calls it. The handle goes back into the fixture's panel, which would otherwise
    // keep naming the discarded one.
    DiscardPanel(panel);
    RegisterCallback("TickCB", TickCB);
    panel = LoadPanel(0, "testpanel.uir", PANEL);
    timerPanel = panel;
    double interval = 0;
    int enabled = 1;
    GetCtrlAttribute(panel, PANEL_TIMER, ATTR_INTERVAL, &interval);
    GetCtrlAttribute(panel, PANEL_TIMER, ATTR_ENABLED, &enabled);
    EXPECT_DOUBLE_EQ(interval, 0.05);
    EXPECT_EQ(enabled, 0);
    // The timer is loaded disabled: 0.2 s would be time for about four ticks, and none may come.
    PumpFor(0.2);
    EXPECT_EQ(ticks, 0);
    SetCtrlAttribute(panel, PANEL_TIMER, ATTR_ENABLED, 1);
    ASSERT_TRUE(PumpUntil([] { return ticks >= 4; }, 10.0));
    EXPECT_EQ(maxDepth, 1);
    // One dropped tick in all, not one for each interval that went by during the long first tick.
    EXPECT_EQ(GetTimerDroppedTicks(panel, PANEL_TIMER), 1);
    SetCtrlAttribute(panel, PANEL_TIMER, ATTR_ENABLED, 0);
    int after = ticks;
    PumpFor(0.2);
    EXPECT_EQ(ticks, after);
}

TEST_F(UiTest, PasswordControlMasksAndLimits)
{
    int popup = LoadPanel(0, "testpanel.uir", POPUP);
    // The conversion keeps the control's ID, so the ordinary calls still work with it.
    int pass = PasswordCtrl_ConvertFromString(popup, POPUP_PASS);
    ASSERT_EQ(pass, POPUP_PASS);
    PasswordCtrl_SetAttribute(popup, pass, ATTR_PASSWORD_MAX_LENGTH, 6);
    auto *edit = qobject_cast<QLineEdit *>(ControlWidget(popup, pass));
    EXPECT_EQ(edit->echoMode(), QLineEdit::Password);
    InstallPopup(popup);
    // The key code is 0 and only the event's text carries the character, which is what the line
    // edit inserts. Seven characters are sent against a limit of six, so the last one must be
    // dropped.
    for (char ch : std::string("quelimX")) {
        QKeyEvent k(QEvent::KeyPress, 0, Qt::NoModifier, QString(QChar(ch)));
        QCoreApplication::sendEvent(edit, &k);
    }
    char text[12] = {};
    // Masking concerns the display only: the attribute gives the text as typed.
    PasswordCtrl_GetAttribute(popup, pass, ATTR_PASSWORD_VAL, text);
    EXPECT_STREQ(text, "quelim");
    EXPECT_EQ(PasswordCtrl_GetAttribute(popup, POPUP_OK, ATTR_PASSWORD_VAL, text), UIE_WRONG_CONTROL_TYPE);
    DiscardPanel(popup);
}

TEST_F(UiTest, AnimationStopsOnItsLastPicture)
{
    int anim = AnimateCtrl_ConvertFromPictRing(panel, PANEL_PICT);
    ASSERT_EQ(anim, PANEL_PICT);
    AnimateCtrl_SetAttribute(panel, anim, ATTR_ANIMATE_FRAME_DELAY, 0.0625);
    AnimateCtrl_SetAttribute(panel, anim, ATTR_ANIMATE_REPEAT, 0);
    // 0.3 s is more than four frame delays, enough to see that the animation stands still on a
    // hidden panel.
    PumpFor(0.3);
    int frame = -1;
    AnimateCtrl_GetAttribute(panel, anim, ATTR_ANIMATE_FRAME, &frame);
    EXPECT_EQ(frame, 0) << "runs only once the panel is shown";
    DisplayPanel(panel);
    ASSERT_TRUE(PumpUntil([&] {
        AnimateCtrl_GetAttribute(panel, anim, ATTR_ANIMATE_FRAME, &frame);
        return frame == 2;
    }, 5.0));
    // With repeat 0 the pictures run through once. The further wait shows that frame 2 is where it
    // stops and that it does not start over at 0.
    PumpFor(0.3);
    AnimateCtrl_GetAttribute(panel, anim, ATTR_ANIMATE_FRAME, &frame);
    EXPECT_EQ(frame, 2);
    EXPECT_EQ(AnimateCtrl_ConvertFromPictRing(panel, PANEL_GO), UIE_WRONG_CONTROL_TYPE);
}

TEST_F(UiTest, ControlWidgetsForOtherModules)
{
    // The run-time registers the real strip chart for the chart class.
    EXPECT_TRUE(qobject_cast<StripChartWidget *>(ControlWidget(panel, PANEL_CHART)));
    // A control class is tied to its factory by name, and panels loaded from here on use the new
    // factory. That is why a second panel is loaded below.
    RegisterCustomControl("KorvoStripChart", [](QWidget *parent) {
        auto *w = new QLabel(parent);
        w->setObjectName("custom");
        w->setProperty("madeByFactory", true);
        return w;
    });
    int other = LoadPanel(0, "testpanel.uir", PANEL);
    QWidget *chart = ControlWidget(other, PANEL_CHART);
    ASSERT_TRUE(chart);
    EXPECT_TRUE(chart->property("madeByFactory").toBool());
    // The loader names the widget after its control once the factory is done, so the name given in
    // the factory is replaced while its property stays.
    EXPECT_EQ(chart->objectName(), "PANEL_CHART");
    DiscardPanel(other);
    // Puts the real chart back, since the replacement is registered by class name and would
    // otherwise serve panels loaded later.
    RegisterStripChartControl();
    EXPECT_EQ(ControlWidget(panel, 999), nullptr);
}

TEST_F(UiTest, CenterCtrlCentresInABand)
{
    SetCtrlAttribute(panel, PANEL_GO, ATTR_WIDTH, 80);
    SetCtrlAttribute(panel, PANEL_GO, ATTR_HEIGHT, 20);
    // The band is given as top 0, left 220, height 304 and width 260. An 80 by 20 button then
    // lands at left 220 + 90 = 310 and top 142.
    ASSERT_EQ(CenterCtrl(panel, PANEL_GO, 0, 220, 304, 260), 0);
    int top = 0, left = 0, height = 0, width = 0;
    ASSERT_EQ(GetCtrlBoundingRect(panel, PANEL_GO, &top, &left, &height, &width), 0);
    EXPECT_EQ(left, 220 + (260 - 80) / 2);
    EXPECT_EQ(top, (304 - 20) / 2);
    const int below = PanelWidget(panel)->findChild<QMenuBar *>()->height();
    // The API's top counts from below the menu bar and the widget's from the panel's upper edge,
    // so the bar's height is added.
    EXPECT_EQ(ControlWidget(panel, PANEL_GO)->geometry(), QRect(left, top + below, 80, 20));
}

// Calls from a second thread: what the thread sets it reads back at once;
// the widgets follow on the interface thread; popups block only the caller.
class UiThreads : public UiTest {};
TEST_F(UiThreads, CallsFromASecondThread)
{
    // The script holds the answer 1 for the popup that the thread opens, and ConfirmPopup has to
    // return it.
    PopupScript script;
    script.push(1);
    // done is atomic because both threads use it while they run. The other results are plain
    // variables, which is fine only because they are read after the join.
    std::atomic<bool> done{false};
    std::string text;
    int count = -1, confirm = -1, child = 0;
    std::thread t([&] {
        SetCtrlVal(panel, PANEL_MSG, "from the timer thread");
        char buf[64] = {};
        GetCtrlVal(panel, PANEL_MSG, buf);
        text = buf;
        for (int i = 0; i < 300; ++i)
            InsertListItem(panel, PANEL_LIST, -1, "\x1b" "fgFFFFFF" "line", i);
        DeleteListItem(panel, PANEL_LIST, 0, 1);
        GetNumListItems(panel, PANEL_LIST, &count);
        SetCtrlAttribute(panel, PANEL_GO, ATTR_DIMMED, 1);
        SetCtrlVal(panel, PANEL_LED, 1);
        confirm = ConfirmPopup("Print Chart", "Continue?");
        child = LoadPanel(panel, "testpanel.uir", CHILD);
        done = true;
    });
    // The thread's popup needs the interface thread's loop, so this thread must pump until done is
    // set; joining first would leave both waiting for each other.
    ASSERT_TRUE(PumpUntil([&] { return done.load(); }, 20.0));
    t.join();
    // Runs the loop once more, so that changes still waiting reach the widgets before they are
    // checked.
    PumpFor(0.05);
    EXPECT_EQ(text, "from the timer thread");
    // 300 lines inserted and one deleted.
    EXPECT_EQ(count, 299);
    EXPECT_EQ(confirm, 1);
    EXPECT_GT(child, 0);
    EXPECT_EQ(qobject_cast<QLabel *>(ControlWidget(panel, PANEL_MSG))->text(), "from the timer thread");
    auto *lw = qobject_cast<QListWidget *>(ControlWidget(panel, PANEL_LIST));
    EXPECT_EQ(lw->count(), 299);
    EXPECT_FALSE(ControlWidget(panel, PANEL_GO)->isEnabled());
    EXPECT_TRUE(qobject_cast<KorvoLed *>(ControlWidget(panel, PANEL_LED))->isOn());
    EXPECT_TRUE(rec().events.empty());
}
