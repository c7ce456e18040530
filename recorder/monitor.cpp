// Monitoring run control: the GO button in its three roles (FIND, GO, STOP),
// the end of a run, the looks of the main panel and the link LED.
#include "monitor.h"
#include "program_state.h"

#include "../ui/recorder_main_ids.h"
#include "../ui/recorder_settings_ids.h"
#include "alarms.h"
#include "asynctimer.h"
#include "chartlog.h"
#include "charts.h"
#include "command_names.h"
#include "comms.h"
#include "controls.h"
#include "cycle.h"
#include "device_record.h"
#include "dialogs.h"
#include "edition.h"
#include "histbuf.h"
#include "identify.h"
#include "interface.h"
#include "panels.h"
#include "run_end.h"
#include "serial.h"
#include "sound.h"
#include "stripchart.h"

#include <atomic>
#include <cstdio>
#include <ctime>

namespace {

// Colours of the GO button's label by look, and of the link LED.
constexpr int FIND_LABEL_COLOR = 0x0080C0;
constexpr int GO_LABEL_COLOR = 0x008000;
constexpr int STOP_LABEL_COLOR = 0xFF0000;
constexpr int LED_GREEN = 0x00FF00;
constexpr int LED_RED = 0xFF0000;
constexpr int LED_YELLOW = 0xFFFF00;

constexpr int CR = 13;

// Counts the starts and ends of runs: an end decided by a timer carries the
// serial of its run and is dropped when another end or start came first.
std::atomic<unsigned> runSerial{0};
// An end decided and not yet carried out (a further decision is dropped).
std::atomic<bool> endPending{false};
std::atomic<bool> closing{false};

int commLedPhase = 0;

// The three further command buttons and the two chart print buttons.
constexpr int kUserButtons[] = {PANEL_SETTINGS, PANEL_ABOUTBTN, PANEL_QUIT, PANEL_PRINT1,
                                PANEL_PRINT2};

void dimUserButtons(int dimmed)
{
    for (int control : kUserButtons)
        SetCtrlAttribute(mainPanel, control, ATTR_DIMMED, dimmed);
}

void dimServicePages(int dimmed)
{
    if (chartTab > 0)
        SetPanelAttribute(chartTab, ATTR_DIMMED, dimmed);
    if (scaleTab > 0)
        SetPanelAttribute(scaleTab, ATTR_DIMMED, dimmed);
}

void setGoButton(const char *label, int color, int key)
{
    SetCtrlAttribute(mainPanel, PANEL_GO, ATTR_LABEL_TEXT, label);
    SetCtrlAttribute(mainPanel, PANEL_GO, ATTR_LABEL_COLOR, color);
    SetCtrlAttribute(mainPanel, PANEL_GO, ATTR_SHORTCUT_KEY, VAL_MENUKEY_MODIFIER | key);
}

// The end of a run decided by a timer, on the interface thread.
void carryOutEnd(int mode, unsigned serial)
{
    endPending = false;
    if (closing || serial != runSerial.load() || comMgr.state.load() != STATE_MONITORING)
        return;
    StopRunTimers(false);
    comMgr.state = STATE_IDLE;
    PollUnitCleanup(mode);
    ClearRunAlarms();
    MyMessageBox("Warning", "Real-time monitoring has ended!", 1, HIST_WARN);
    CloseRunLog();
}

} // namespace

namespace core {
void stopRun(void)
{
    StopRunTimers(false);
    comMgr.state = STATE_IDLE;
    ::PollUnitCleanup(1);
    ClearRunAlarms();
    ::CloseRunLog();
    // The port stays open and the receive callback installed.
}

void startRun(void)
{
    if (::OpenRunLog() == 0) {
        EnableUser();  // cancelled: no run, no file
        return;
    }
    ClearStripChart(mainPanel, PANEL_CHART1);
    ClearStripChart(mainPanel, PANEL_CHART2);
    // The run starts whether or not the recorder answers the handshake; a
    // silent recorder is stopped by the receive watchdog.
    ::FindUnit();
    if (comMgr.autoScale) {
        ::ScaleChartHum();
        ::ScaleChartTemp();
    }
    ++runSerial;
    comMgr.state = STATE_MONITORING;
    comMgr.rxWatchdog = CurrentEdition().link.watchdogReload;
    DisableUser();
    InstallComCallback(comMgr.comPort, COM_EVENT_CHAR, 0, CR, Event_Char_Detect_Func, nullptr);
    ::OpenRunTempLog();

    type = REQ_TEMPERATURE;
    if (!SendCommand(RequestMnemonic(REQ_TEMPERATURE), 0)) {
        // The port failed under us (the recorder unplugged, say): the next
        // handshake opens it afresh instead of failing on it once more.
        comMgr.reopenPort = 1;
        comMgr.state = STATE_IDLE;
        EnableUser();
        ResetDataToFile();
        return;
    }
    if (SetAsyncTimerAttribute(plotTimer, ASYNC_ATTR_ENABLED, 1) < 0 ||
        SetAsyncTimerAttribute(sendTimer, ASYNC_ATTR_ENABLED, 1) < 0) {
        MyMessageBox("Error", "Monitoring process did not start properly!", 1, HIST_ERR);
        comMgr.state = STATE_IDLE;
        EnableUser();
        ResetDataToFile();
        return;
    }
    sTime = std::time(nullptr);
    SendStat(HIST_STAT, ::RunStartLine().c_str(), 0, 0);
}

int OpenRunLog(void)
{
    return prepareLogFile(1);
}

std::string RunStartLine(void)
{
    char text[128];
    std::snprintf(text, sizeof text, "Monitoring started, at humidity: %d%s Temperature: %.1f \xB0%s",
                  TruncToInt(::GetHumidity()), "%", static_cast<double>(::GetTemp()), ::GetTempUnitStr());
    return text;
}

void CloseRunLog(void)
{
    prepareLogFile(0);
}
} // namespace core

namespace core {
void OpenRunTempLog(void) {}
} // namespace core

void OpenRunTempLog(void) { EditionOr<&EditionFunctions::OpenRunTempLog>()(); }
void startRun(void) { EditionOr<&EditionFunctions::startRun>()(); }
void stopRun(void) { EditionOr<&EditionFunctions::stopRun>()(); }
void CloseRunLog(void) { EditionOr<&EditionFunctions::CloseRunLog>()(); }
int OpenRunLog(void) { return EditionOr<&EditionFunctions::OpenRunLog>()(); }
std::string RunStartLine(void) { return EditionOr<&EditionFunctions::RunStartLine>()(); }

void StopRunTimers(bool plotFirst)
{
    ++runSerial;
    if (plotFirst) {
        SetAsyncTimerAttribute(plotTimer, ASYNC_ATTR_ENABLED, 0);
        SetAsyncTimerAttribute(sendTimer, ASYNC_ATTR_ENABLED, 0);
    } else {
        SetAsyncTimerAttribute(sendTimer, ASYNC_ATTR_ENABLED, 0);
        SetAsyncTimerAttribute(plotTimer, ASYNC_ATTR_ENABLED, 0);
    }
    comMgr.plotCount = 0;
    comMgr.frameCount = 0;
    SetCtrlAttribute(mainPanel, PANEL_WRAP1, ATTR_VISIBLE, 0);
    SetCtrlAttribute(mainPanel, PANEL_WRAP2, ATTR_VISIBLE, 0);
    blinks.clear(BLINK_WRAP | BLINK_RANGE | BLINK_RANGE2);
}

void ClearRunAlarms(void)
{
    StopPCSound();
    comMgr.highAlarm = comMgr.lowAlarm = 0;
    comMgr.highAlarm2 = comMgr.lowAlarm2 = 0;
    CheckAlarms();
    CheckAlarms2();
}

void DropPendingRunEnds(void)
{
    closing = true;
}

int GoCB(int, int, int event, void *, int, int)
{
    if (event != EVENT_COMMIT)
        return 0;
    switch (comMgr.state.load()) {
    case STATE_MONITORING:
        stopRun();
        break;
    case STATE_NO_UNIT:
        if (FindUnit())
            QueryUnit();
        break;
    case STATE_IDLE:
        startRun();
        break;
    default:
        break;
    }
    return 0;
}

void MonitorEnded(int mode)
{
    const unsigned serial = runSerial.load();
    if (endPending.exchange(true))
        return;
    PostToInterfaceThread([mode, serial] { carryOutEnd(mode, serial); });
}

namespace core {
void PollUnitCleanup(int mode)
{
    switch (mode) {
    case 0:
        // Whatever failed, FIND opens the port afresh: a port whose device
        // went away stays unusable until it is opened again.
        comMgr.reopenPort = 1;
        EnableFind();
        if (comMgr.openSensor || comMgr.openSensor2)
            MyMessageBox("Warning", "Open sensor detected!", 1, HIST_WARN);
        MyMessageBox("Warning", "Could not retrieve some or all of the parameters.\nMonitoring stopped!",
                     1, HIST_WARN);
        comMgr.state = STATE_NO_UNIT;
        break;
    case 1:
        SendStat(HIST_STAT, "Monitoring stopped!", 0, 0);
        EnableUser();
        break;
    default:
        break;
    }
}
} // namespace core

namespace core {
// The run is left as it is: its log keeps what was written so far.
void QuitRun(void) {}
} // namespace core

void QuitRun(void) { EditionOr<&EditionFunctions::QuitRun>()(); }

void PollUnitCleanup(int mode)
{
    EditionOr<&EditionFunctions::PollUnitCleanup>()(mode);
}

void DisableFind(void)
{
    SetCtrlAttribute(mainPanel, PANEL_GO, ATTR_DIMMED, 1);
    dimUserButtons(1);
}

void EnableFind(void)
{
    const Edition &e = CurrentEdition();
    SetCtrlAttribute(mainPanel, PANEL_GO, ATTR_LABEL_TEXT, e.findLabel);
    SetCtrlAttribute(mainPanel, PANEL_GO, ATTR_LABEL_COLOR, FIND_LABEL_COLOR);
    if (e.findShortcutKey)
        SetCtrlAttribute(mainPanel, PANEL_GO, ATTR_SHORTCUT_KEY, VAL_MENUKEY_MODIFIER | e.findShortcutKey);
    dimServicePages(1);
    SetCtrlAttribute(mainPanel, PANEL_GO, ATTR_DIMMED, 0);
    dimUserButtons(0);
    blinks.set(BLINK_FIND);
    StopPCSound();
}

void DisableUser(void)
{
    setGoButton("__STOP", STOP_LABEL_COLOR, 'S');
    dimUserButtons(1);
    // STOP must stay at hand, also after a handshake that dimmed it.
    SetCtrlAttribute(mainPanel, PANEL_GO, ATTR_DIMMED, 0);
}

void EnableUser(void)
{
    setGoButton("__GO", GO_LABEL_COLOR, 'G');
    SetCtrlAttribute(mainPanel, PANEL_GO, ATTR_DIMMED, 0);
    dimUserButtons(0);
    dimServicePages(0);
}

void CommLed(int code)
{
    commLedPhase ^= 1;
    int color = LED_GREEN, on = 1;
    switch (code) {
    case COMM_LED_BLINK: on = commLedPhase == 0; break;
    case COMM_LED_ERROR: color = LED_RED; break;
    case COMM_LED_ON: break;
    case COMM_LED_OFF: on = 0; break;
    case COMM_LED_WAIT: color = LED_YELLOW; break;
    default: return;
    }
    SetCtrlAttribute(mainPanel, PANEL_LINK, ATTR_ON_COLOR, color);
    SetCtrlVal(mainPanel, PANEL_LINK, on);
}

void ResetMonitorState(void)
{
    endPending = false;
    closing = false;
    commLedPhase = 0;
}
