// The settings dialog: loaded at each opening, what OK applies and logs, the
// port change that opens the new port at 115200; and the event log's wording.
#include "lumetra_fixture.h"

#include "settings.h"

#include <array>
#include <filesystem>
#include <termios.h>

namespace {

// Drives the settings dialog as a user would, through commit events on its controls, and checks
// the outcome in the device record, the main panel, the popups and the event log. A test calls
// open() first, which keeps the handle of the new dialog for the other helpers; after OK or Cancel
// it must call open() again before using them. The last test leaves the dialog aside and works on
// the event log's own buttons.
class LumetraSettings : public LumetraTest {
protected:
    void open()
    {
        ASSERT_EQ(press(PANEL_SETTINGS), 0);
        ASSERT_GT(settingsPanel, 0);
        dialog = settingsPanel;
    }
    void ok() { ASSERT_EQ(SimulateUserEvent(dialog, SETTINGS_OK, EVENT_COMMIT, 0, 0), 0); }
    int value(int control) { return ctrlInt(control, dialog); }
    void set(int control, int v) { SetCtrlVal(dialog, control, v); }
    int dialog = 0;
};

TEST_F(LumetraSettings, APortChangeOpensTheNewPortAt115200)
{
    // The second unit is a receiver, so the window title later shows which of the two units
    // answered.
    unitsim::SimUnit other(std::make_unique<unitsim::WirelessUnit>(Kind::Receiver, 900));
    ASSERT_EQ(other.attach(8), 8);
    identify();

    open();
    EXPECT_EQ(value(SETTINGS_COM), COM);
    set(SETTINGS_COM, 8);
    ok();
    EXPECT_EQ(comMgr.comPort, 8);
    EXPECT_EQ(countLines(HIST_INFO, "Global COM port change to: COM8"), 1);
    termios t{};
    ASSERT_TRUE(other.slaveSettings(t));
    EXPECT_EQ(cfgetospeed(&t), speed_t(B115200));
    EXPECT_EQ(settingsPanel, 0);  // discarded

    // The next identification talks to the unit on the new port.
    EXPECT_EQ(FindUnit(), 1);
    // FindUnit sends only the version request. The first unit's empty command list shows that
    // nothing went to the old port.
    EXPECT_EQ(other.commands(), std::vector<std::string>{"vr"});
    EXPECT_TRUE(sim.commands().empty());
    EXPECT_EQ(title(), "LUMETRA Configurator - [Receiver]");
    // The port is closed while its simulated unit still exists; that unit is destroyed at the end
    // of the test.
    CloseCom(8);
}

TEST_F(LumetraSettings, OkWithoutAChangeLogsNothing)
{
    comMgr.sound = 1;
    comMgr.showHistory = 0;
    open();
    EXPECT_EQ(value(SETTINGS_SOUND), 1);
    EXPECT_EQ(value(SETTINGS_HISTORY), 0);
    EXPECT_EQ(value(SETTINGS_TEMPUNIT), 0);
    // Cleared after opening, so that any line found below comes from OK.
    clearHist();
    ok();
    EXPECT_TRUE(histLines().empty());
    EXPECT_EQ(popups.count(), 0u);
    EXPECT_EQ(comMgr.comPort, COM);
}

TEST_F(LumetraSettings, CelsiusSoundAndHistory)
{
    identify();
    unit().setTemperature(72.3);
    // The reading is taken in Fahrenheit first, so OK has a shown value to convert: (72.3 - 32) *
    // 5 / 9 = 22.3889.
    ASSERT_EQ(QueryUnit(), 1);
    comMgr.sound = 1;
    comMgr.showHistory = 1;
    // The literal is split because C and F are hex digits: written as one, the escape would take
    // in the letter after B0.
    EXPECT_EQ(ctrlText(PANEL_TEMP_UNIT), "\xB0" "F");

    open();
    set(SETTINGS_TEMPUNIT, 1);
    set(SETTINGS_SOUND, 0);
    set(SETTINGS_HISTORY, 0);
    ok();
    EXPECT_EQ(ctrlText(PANEL_TEMP_UNIT), "\xB0" "C");
    EXPECT_NEAR(ctrlDouble(PANEL_TEMP), 22.3889, 1e-4);
    EXPECT_EQ(countLines(HIST_INFO, "Global temperature units: Celsius"), 1);
    EXPECT_EQ(countLines(HIST_INFO, "Global sound enable change: DISABLED"), 1);
    EXPECT_EQ(comMgr.sound, 0);
    EXPECT_EQ(comMgr.showHistory, 0);
    // Starting at -1 keeps a failed attribute read from passing as hidden, which is 0.
    int visible = -1;
    GetPanelAttribute(historyHandle, ATTR_VISIBLE, &visible);
    EXPECT_EQ(visible, 0);

    // The way back is logged in other words, so each count is 1 again without clearing the log.
    open();
    set(SETTINGS_TEMPUNIT, 0);
    set(SETTINGS_SOUND, 1);
    ok();
    EXPECT_EQ(ctrlText(PANEL_TEMP_UNIT), "\xB0" "F");
    EXPECT_EQ(countLines(HIST_INFO, "Global temperature units: Fahrenheit"), 1);
    EXPECT_EQ(countLines(HIST_INFO, "Global sound enable change: ENABLED"), 1);
}

TEST_F(LumetraSettings, CancelAppliesNothing)
{
    open();
    set(SETTINGS_TEMPUNIT, 1);
    SimulateUserEvent(dialog, SETTINGS_CANCEL, EVENT_COMMIT, 0, 0);
    EXPECT_EQ(comMgr.tempUnit, 0);
    EXPECT_EQ(ctrlText(PANEL_TEMP_UNIT), "\xB0" "F");
    // Loaded again at the next opening, with the record's values.
    open();
    EXPECT_EQ(value(SETTINGS_TEMPUNIT), 0);
    SimulateUserEvent(dialog, SETTINGS_CANCEL, EVENT_COMMIT, 0, 0);
}

TEST_F(LumetraSettings, ASavedPortTheSystemDoesNotListFallsBackToCom1)
{
    comMgr.comPort = 31;
    open();
    // The message comes while the dialog opens, before any button is pressed.
    ASSERT_EQ(popups.count(), 1u);
    EXPECT_EQ(popups.seen()[0].title, "Settings");
    EXPECT_EQ(popups.seen()[0].text, "Your original COM port selection was not found, using COM1");
    EXPECT_TRUE(histLines().empty());
    EXPECT_EQ(comMgr.comPort, 31);  // nothing changes until OK
    SimulateUserEvent(dialog, SETTINGS_CANCEL, EVENT_COMMIT, 0, 0);
}

TEST_F(LumetraSettings, HidingTheLogClearsTheSetting)
{
    comMgr.showHistory = 1;
    ShowHistoryPanel();
    // The log's own Hide button changes the same field the dialog loads, so the next opening shows
    // the option off.
    SimulateUserEvent(historyHandle, HISTORY_HIDE, EVENT_COMMIT, 0, 0);
    EXPECT_EQ(comMgr.showHistory, 0);
    open();
    EXPECT_EQ(value(SETTINGS_HISTORY), 0);
    SimulateUserEvent(dialog, SETTINGS_CANCEL, EVENT_COMMIT, 0, 0);
}

// The text lines of a PDF file.
std::string pdfText(const std::string &pdf)
{
    std::string cmd = "pdftotext -layout -nopgbrk '" + pdf + "' -";
    // The pointer closes the pipe with pclose on every return. If popen fails it holds null, the
    // loop is skipped and the text stays empty.
    std::unique_ptr<FILE, int (*)(FILE *)> p(popen(cmd.c_str(), "r"), pclose);
    std::string text;
    std::array<char, 4096> buf;
    size_t n;
    // A read may fill only part of the buffer, so just the n bytes received are appended; 0 ends
    // the loop.
    while (p && (n = fread(buf.data(), 1, buf.size(), p.get())) > 0)
        text.append(buf.data(), n);
    return text;
}

TEST_F(LumetraTest, TheEventLogSpeaksOfLogEvents)
{
    InitHistoryViewer(1, 0);
    SendStat(HIST_INFO, "one line", 0, 0);

    // The answer is queued before the event, since the popup is raised and answered while the
    // event is handled.
    popups.push(2);  // Forget it
    SimulateUserEvent(historyHandle, HISTORY_FIND, EVENT_COMMIT, 0, 0);
    ASSERT_EQ(popups.count(), 1u);
    EXPECT_EQ(popups.seen()[0].title, "Search Log");

    const std::string pdf = std::filesystem::absolute("log.pdf").string();
    setenv("KORVO_PRINT_TO_PDF", pdf.c_str(), 1);
    popups.clear();
    popups.push(1);  // Yes
    SimulateUserEvent(historyHandle, HISTORY_PRINT, EVENT_COMMIT, 0, 0);
    unsetenv("KORVO_PRINT_TO_PDF");
    std::vector<PopupRequest> seen = popups.seen();
    // One answer serves two popups: the question takes it, and the closing message needs none.
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].title, "Print Log");
    EXPECT_EQ(seen[0].text, "Send log events to the default printer?");
    EXPECT_EQ(seen[1].title, "Print Log");
    EXPECT_EQ(seen[1].text, "Log events printed successfully!");
    EXPECT_NE(pdfText(pdf).find("Report: Event Log Printout"), std::string::npos);

    popups.clear();
    // Emptied first, so the one line counted at the end was logged by this erase.
    clearHist();
    popups.push(1);  // Yes
    SimulateUserEvent(historyHandle, HISTORY_ERASE, EVENT_COMMIT, 0, 0);
    ASSERT_EQ(popups.count(), 1u);
    EXPECT_EQ(popups.seen()[0].title, "Event Log");
    EXPECT_EQ(popups.seen()[0].text, "Are you sure you want to delete all log events?");
    EXPECT_EQ(countLines(HIST_WARN, "Log events were erased!"), 1);
}

} // namespace
