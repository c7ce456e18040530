// The frame of a recorder program: start-up, the splash, the interface
// timer (splash countdown, receive watchdog, open-sensor stop, alarm beep,
// blinking marks) and shut-down.
#include "startup.h"
#include "program_state.h"

#include "callbacks.h"

#include "../ui/history_ids.h"
#include "../ui/recorder_ids.h"
#include "../ui/recorder_main_ids.h"
#include "../ui/recorder_settings_ids.h"
#include "alarms.h"
#include "animation.h"
#include "asynctimer.h"
#include "chartlog.h"
#include "charts.h"
#include "comms.h"
#include "controls.h"
#include "cycle.h"
#include "device_record.h"
#include "dialogs.h"
#include "edition.h"
#include "histbuf.h"
#include "identify.h"
#include "interface.h"
#include "locks.h"
#include "monitor.h"
#include "panels.h"
#include "run_end.h"
#include "serial.h"
#include "services.h"
#include "signals.h"
#include "sound.h"
#include "stripchart.h"
#include "utility.h"

#include <cstdint>
#include <cstdio>

namespace {

constexpr int FACE_LIGHT = 0xE0E0E0;  // GO button face while it blinks
constexpr int FACE_GREY = 0xC0C0C0;
constexpr unsigned ALARM_TONE_HZ = 2500;
constexpr double SPLASH_FRAME_SECONDS = 0.0625;
constexpr double PLOT_SECONDS = 0.1;     // until the chart time sets its own
constexpr double REQUEST_SECONDS = 1.0;
constexpr int HISTORY_TOP = 35, HISTORY_LEFT = 35;

// AppTimer's own state, kept for the program's life.
std::int8_t splashCountdown = 10;
std::uint8_t blinkPhase = 0;
std::uint8_t beepPhase = 0;

bool panelsShown = false;
bool quitting = false;


// A control's value as an int, whatever its data type (0 when it cannot be
// read, as for a panel that did not load).
int intValue(int panel, int control)
{
    if (panel <= 0)
        return 0;
    int dataType = 0;
    if (GetCtrlAttribute(panel, control, ATTR_DATA_TYPE, &dataType) < 0)
        return 0;
    switch (dataType) {
    case VAL_CHAR: {
        char v = 0;
        return GetCtrlVal(panel, control, &v) < 0 ? 0 : v;
    }
    case VAL_SHORT_INTEGER: {
        short v = 0;
        return GetCtrlVal(panel, control, &v) < 0 ? 0 : v;
    }
    case VAL_FLOAT: {
        float v = 0;
        return GetCtrlVal(panel, control, &v) < 0 ? 0 : TruncToInt(v);
    }
    case VAL_DOUBLE: {
        double v = 0;
        return GetCtrlVal(panel, control, &v) < 0 ? 0 : TruncToInt(v);
    }
    case VAL_STRING:
        return 0;
    default: {
        int v = 0;
        return GetCtrlVal(panel, control, &v) < 0 ? 0 : v;
    }
    }
}

} // namespace

// The settings dialog's controls hold the program's default settings.
namespace core {
void copySettingDefaults(void)
{
    comMgr.comPort = intValue(genTab, GENTAB_COM);
    comMgr.sound = intValue(genTab, GENTAB_SOUND);
    comMgr.showHistory = intValue(genTab, GENTAB_HISTORY);
    comMgr.maximize = intValue(genTab, GENTAB_MAXIMIZE);
    comMgr.logToFile = intValue(genTab, GENTAB_LOGTOFILE);

    comMgr.chartTime = ChartTimeFrom32(static_cast<std::uint32_t>(intValue(chartTab, CHARTTAB_TIME)));
    comMgr.autoScale = intValue(chartTab, CHARTTAB_AUTOSCALE);
    comMgr.chartOption = intValue(chartTab, CHARTTAB_OPTION1);
    comMgr.chartOption2 = intValue(chartTab, CHARTTAB_OPTION2);
    comMgr.pen1Color = intValue(chartTab, CHARTTAB_PEN1);
    comMgr.pen2Color = intValue(chartTab, CHARTTAB_PEN2);

    comMgr.upperPenTop = intValue(scaleTab, SCALETAB_UPPERTOP);
    comMgr.upperPenBottom = intValue(scaleTab, SCALETAB_UPPERBOTTOM);
    comMgr.lowerPenTop = intValue(scaleTab, SCALETAB_LOWERTOP);
    comMgr.lowerPenBottom = intValue(scaleTab, SCALETAB_LOWERBOTTOM);
    comMgr.cal33 = intValue(scaleTab, SCALETAB_CAL33);
    comMgr.cal75 = intValue(scaleTab, SCALETAB_CAL75);
}
} // namespace core

void copySettingDefaults(void)
{
    EditionOr<&EditionFunctions::copySettingDefaults>()();
}

namespace {

int loadOrZero(int parent, const char *file, int id)
{
    int handle = LoadPanel(parent, file, id);
    return handle > 0 ? handle : 0;
}

void startSplash()
{
    const Edition &e = CurrentEdition();
    ShowSplash(intro, SPLASH_PICTURE, SPLASH_FRAME_SECONDS,
               comMgr.sound ? (np ? e.brandedStartSound : e.startSound) : nullptr);
}

// The receive watchdog ran out, or the recorder reported an open sensor.
void watchdogStop()
{
    StopRunTimers(true);
    PollUnitCleanup(0);
    ClearRunAlarms();
    comMgr.reopenPort = 1;
    comMgr.openSensor = 0;
    comMgr.openSensor2 = 0;
    CloseRunLog();
    CloseCom(comMgr.comPort);
    CommLed(COMM_LED_ERROR);
}

void alarmBeep()
{
    const bool active = comMgr.highAlarm || comMgr.lowAlarm || comMgr.highAlarm2 || comMgr.lowAlarm2;
    if (!active)
        StopPCSound();
    else if (comMgr.sound)
        beepPhase ? StartPCSound(ALARM_TONE_HZ) : StopPCSound();
}

void renderBlinks()
{
    if (blinks.test(BLINK_FIND))
        SetCtrlAttribute(mainPanel, PANEL_GO, ATTR_CMD_BUTTON_COLOR, blinkPhase ? FACE_LIGHT : FACE_GREY);
    if (blinks.test(BLINK_WRAP)) {
        SetCtrlAttribute(mainPanel, PANEL_WRAP1, ATTR_VISIBLE, int(blinkPhase));
        SetCtrlAttribute(mainPanel, PANEL_WRAP2, ATTR_VISIBLE, int(blinkPhase));
    }
    const struct {
        std::uint8_t bit;
        int control;
    } marks[] = {{BLINK_RANGE, PANEL_RANGE1}, {BLINK_RANGE2, PANEL_RANGE2}, {BLINK_LOGFULL, PANEL_LOGFULL}};
    for (const auto &m : marks)
        SetCtrlAttribute(mainPanel, m.control, ATTR_VISIBLE, blinks.test(m.bit) ? int(blinkPhase) : 0);
}

// The main window's close box runs the quit path, as the Quit button does.
int MainPanelCB(int, int event, void *, int, int)
{
    if (event == EVENT_CLOSE)
        QuitRoutine();
    return 0;
}

void shutDown()
{
    // The timers go first: after this no timer callback runs, so none can
    // touch the panel or the lock that go next.
    DiscardAsyncTimer(plotTimer);
    DiscardAsyncTimer(sendTimer);
    plotTimer = sendTimer = 0;
    if (intro > 0)
        DiscardPanel(intro);
    intro = 0;
    DiscardPanel(mainPanel);
    mainPanel = 0;
    magicmsg__ = 0;  // a child of the main panel, gone with it
    CmtDiscardLock(lockHandle);
    lockHandle = 0;
    CloseCom(comMgr.comPort);
    RemoveQuitSignals();
    CloseCVIRTE();
}

} // namespace

void RegisterStartupCallbacks(void)
{
    RegisterCallback("GoCB", static_cast<CtrlCallbackPtr>(GoCB));
    RegisterCallback("QuitCB", static_cast<CtrlCallbackPtr>(QuitCB));
    RegisterCallback("AppTimer", static_cast<CtrlCallbackPtr>(AppTimer));
    RegisterCallback("MainPanelCB", static_cast<PanelCallbackPtr>(MainPanelCB));
    // Named by the main panel as well; the same functions whoever registers.
    RegisterCallback("PrintChart", static_cast<CtrlCallbackPtr>(PrintChart));
    RegisterCallback("QuartzReadout", static_cast<CtrlCallbackPtr>(QuartzReadout));
}

int RecorderMain(const Edition &edition, int, char **argv)
{
    if (!edition.programName || !edition.panelFile) {
        std::fputs("no program description: the program cannot start\n", stderr);
        return 1;
    }
    fileName.fill('\0');
    if (!InitCVIRTEEx(0, argv, 0))
        return -1;
    // Strip charts must be known before the main panel loads.
    RegisterStripChartControl();
    UseEdition(edition);
    const char *file = CurrentEdition().panelFile;

    // Without its main or history panel the program ends at once, with the
    // run-time closed as at any end.
    if (!LoadMainAndHistoryPanels(file, PANEL, HISTORY, mainPanel, historyHandle))
        return -1;
    // Logout, shutdown and Ctrl+C quit as the close box does, so that the
    // settings and the event history are kept.
    InstallQuitSignals(QuitRoutine);
    magicmsg__ = loadOrZero(mainPanel, file, MAGICMSG);
    intro = loadOrZero(0, file, SPLASH);
    settingsPanel = loadOrZero(0, file, SETTINGS);
    if (settingsPanel) {
        GetPanelHandleFromTabPage(settingsPanel, SETTINGS_TAB, 0, &genTab);
        GetPanelHandleFromTabPage(settingsPanel, SETTINGS_TAB, 1, &chartTab);
        GetPanelHandleFromTabPage(settingsPanel, SETTINGS_TAB, 2, &scaleTab);
    }

    copySettingDefaults();
    np = intValue(mainPanel, PANEL_BRAND);

    SetCtrlAttribute(mainPanel, PANEL_TIMER, ATTR_ENABLED, 1);
    plotTimer = NewAsyncTimer(PLOT_SECONDS, -1, 0, PlotData, &comMgr);
    sendTimer = NewAsyncTimer(REQUEST_SECONDS, -1, 0, RequestData, &comMgr);
    CmtNewLock(nullptr, 0, &lockHandle);

    GetStartUpParms();
    LoadServicePassword();

    if (intro)
        startSplash();
    else
        ShowProgramPanels();

    // The start-up handshake processes events: a quit that came in then
    // (the close box, say) has already run its quit steps.
    if (!quitting)
        RunUserInterface();
    shutDown();
    return 0;
}

void ShowProgramPanels(void)
{
    if (panelsShown)
        return;
    panelsShown = true;
    EditionOr<&EditionFunctions::ShowProgramPanels>()();
}

namespace core {
bool ShowPanelsAndOpenPort(void)
{
    ShowTitleBanner(mainPanel);  // a program without a banner gets none
    blinks.set(BLINK_FIND);
    if (comMgr.maximize)
        SetPanelAttribute(mainPanel, ATTR_WINDOW_ZOOM, VAL_MAXIMIZE);
    ApplyChartTime();

    InitHistoryViewer(1, 0);
    SetPanelPos(historyHandle, HISTORY_TOP, HISTORY_LEFT);
    SendStat(HIST_STAT, "Program started!", 0, 0);
    if (comMgr.showHistory)
        DisplayPanel(historyHandle);

    SetTraceAttribute(mainPanel, PANEL_CHART1, 1, ATTR_TRACE_COLOR, comMgr.pen1Color);
    SetTraceAttribute(mainPanel, PANEL_CHART2, 1, ATTR_TRACE_COLOR, comMgr.pen2Color);
    DisplayPanel(mainPanel);

    if (OpenTheComport(comMgr.comPort, 9600) != 0) {
        EnableFind();
        comMgr.reopenPort = 1;
        return false;
    }
    return true;
}

void ShowProgramPanels(void)
{
    if (!ShowPanelsAndOpenPort())
        return;
    if (::FindUnit())
        ::QueryUnit();
    ::ScaleChartTemp();
    ::ScaleChartHum();
}
} // namespace core

int AppTimer(int, int, int event, void *, int, int)
{
    if (event != EVENT_TIMER_TICK)
        return 0;
    blinkPhase ^= 1;
    beepPhase ^= 1;

    if (intro) {
        if (--splashCountdown < 0) {
            DiscardPanel(intro);
            intro = 0;
            ShowProgramPanels();
        }
        return 0;
    }

    if (comMgr.state.load() == STATE_MONITORING) {
        const std::uint8_t left = static_cast<std::uint8_t>(comMgr.rxWatchdog.fetch_sub(1) - 1);
        if (left == 0 || comMgr.openSensor || comMgr.openSensor2)
            watchdogStop();
        alarmBeep();
    }

    renderBlinks();
    return 0;
}

void QuitRoutine(void)
{
    if (quitting)
        return;
    quitting = true;
    QuitRun();
    DropPendingRunEnds();
    SaveStartUpParms();
    SystemHelp(CurrentEdition().helpFile, HELP_QUIT, 0, 0);
    EndUserInterface(mainPanel, PANEL_TIMER);
}

void ResetStartupState(void)
{
    splashCountdown = 10;
    blinkPhase = beepPhase = 0;
    panelsShown = false;
    quitting = false;
}

void ResetRecorderState(void)
{
    ResetDeviceRecord();
    ResetHistoryState();
    ResetTitleBannerState();
    ResetAlarmState();
    ResetChartLogState();
    ResetCycleState();
    ResetDialogState();
    ResetIdentifyState();
    ResetMonitorState();
    ResetStartupState();
}
