/*
 * Runs the program from load to shutdown. LumetraMain hands the description to the interface
 * services and the link, loads the panels, takes the defaults from them, lays the registry values
 * over these and enters the event loop. The interface timer drives the rest: AppTimer counts down
 * the splash, calls ShowProgramPanels once it is gone, and later paces the live readings.
 * QuitRoutine saves the settings and ends the loop, after which LumetraMain discards the panels,
 * closes the port and shuts the run-time.
 */
#include "startup.h"

#include "../ui/history_ids.h"
#include "../ui/lumetra_ids.h"
#include "comms.h"
#include "controls.h"
#include "device_record.h"
#include "panel_values.h"
#include "histbuf.h"
#include "interface.h"
#include "link_profiles.h"
#include "panels.h"
#include "protocol.h"
#include "serial.h"
#include "services.h"
#include "settings.h"
#include "signals.h"
#include "sound.h"
#include "unit_controls.h"

#include <cstdint>
#include <cstdio>

namespace {

constexpr double SPLASH_FRAME_SECONDS = 0.0625;
constexpr int HISTORY_TOP = 35, HISTORY_LEFT = 35;

// Decremented before the test against zero, so ten ticks bring it from 10 to 0 and the eleventh
// ends the splash.
std::int8_t splashCountdown = 10;
bool panelsShown = false;
bool quitting = false;

HistoryWording logWording()
{
    HistoryWording w;
    w.eraseTitle = "Event Log";
    w.eraseQuestion = "Are you sure you want to delete all log events?";
    w.erasedLine = "Log events were erased!";
    w.searchTitle = "Search Log";
    w.printTitle = "Print Log";
    w.printQuestion = "Send log events to the default printer?";
    w.printHeading = "Report: Event Log Printout";
    w.printedTitle = "Print Log";
    w.printedText = "Log events printed successfully!";
    return w;
}

int MainPanelCB(int panel, int event, void *callbackData, int eventData1, int eventData2);

// The configurator's callbacks by name.
const NamedCallback lumetraCallbacks[] = {
    {"AppTimer", AppTimer},
    {"MainPanelCB", nullptr, MainPanelCB},
    {"RunCB", RunCB},
    {"ProgramCB", ProgramCB},
    {"ReadCB", ReadCB},
    {"IntervalSelect", IntervalSelect},
    {"FreqSelect", FreqSelect},
    {"SIDSelect", SIDSelect},
    {"DIDSelect", DIDSelect},
    {"SettingsCB", SettingsCB},
    {"SettingsOkCB", SettingsOkCB},
    {"AvailableCom", AvailableCom},
};

Program lumetraProgram()
{
    Program p;
    p.programName = "lumetra";
    p.panelFile = "lumetra.uir";
    p.about.notice = "Configuration software for wireless transmitters and receivers";
    p.about.title = "TELMARIS\xAE  LUMETRA Configurator";  // texts are Latin-1 bytes
    p.about.version = VERSION;
    p.about.bandLeft = 220;
    p.about.bandWidth = 260;
    // Each height belongs to the control at the same index in the next array, so both lists must
    // keep the same order and length.
    const int tops[6] = {100, 130, 160, 190, 220, 260};
    const int lines[6] = {ABOUT_NOTICE, ABOUT_TITLE, ABOUT_FIRMWARE, ABOUT_VERSION, ABOUT_COPYRIGHT, ABOUT_OK};
    for (int i = 0; i < 6; ++i) {
        p.about.tops[i] = tops[i];
        p.about.lines[i] = lines[i];
    }
    p.about.panel = ABOUT;
    p.about.hidden[0] = ABOUT_SPARE;
    p.helpFile = nullptr;
    p.startSound = "Get Ready.wav";
    p.brandedStartSound = "Get Ready.wav";
    p.historyWording = logWording();
    p.banner.format = "TELMARIS\xAE  LUMETRA Configurator  _Version %s  -  ";
    p.banner.tagLine = "Wireless transmitters and receivers";
    p.banner.width = 350;
    p.banner.restart = 400;
    // An address and not the handle itself, because the description is built before the wait panel
    // is loaded.
    p.waitPanel = &magicmsg__;
    p.waitText = MAGICMSG_TEXT;
    p.branded = nullptr;
    p.showHistory = &comMgr.showHistory;
    p.firmwareInfo = comMgr.firmwareInfo;
    p.humidity = RecordHumidity;
    p.unitLabels[0] = PANEL_TEMP_UNIT;
    p.unitLabels[1] = PANEL_HUM_UNIT;
    p.quitRoutine = QuitRoutine;
    p.callbacks = lumetraCallbacks;
    p.panelIds = LumetraIds;
    return p;
}

// The main window's close box runs the quit path, as the Quit button does.
int MainPanelCB(int, int event, void *, int, int)
{
    if (event == EVENT_CLOSE)
        QuitRoutine();
    return 0;
}

int loadOrZero(int parent, int id)
{
    const int handle = LoadPanel(parent, "lumetra.uir", id);
    return handle > 0 ? handle : 0;
}

} // namespace

const Program &LumetraProgram(void)
{
    static const Program lumetra = lumetraProgram();
    return lumetra;
}

void UseLumetra(const Program &program)
{
    UseProgram(program);
    LinkSetup(LumetraLinkProfile(), LinkDevice{&comMgr.comPort, &comMgr.writeTimeout, &comMgr.rxWatchdog});
}

int LumetraMain(const Program &program, int, char **argv)
{
    if (!program.programName || !program.panelFile) {
        std::fputs("no program description: the program cannot start\n", stderr);
        return 1;
    }
    if (!InitCVIRTEEx(0, argv, 0))
        return -1;
    UseLumetra(program);

    // Without its main or history panel the program ends at once, with the
    // run-time closed as at any end.
    if (!LoadMainAndHistoryPanels("lumetra.uir", PANEL, HISTORY, mainPanel, historyHandle))
        return -1;
    // Logout, shutdown and Ctrl+C quit as the close box does, so that the
    // settings and the event log are kept.
    InstallQuitSignals(QuitRoutine);
    magicmsg__ = loadOrZero(mainPanel, MAGICMSG);
    intro = loadOrZero(0, SPLASH);
    // Loaded here only to read the defaults of its controls, and discarded before the registry is
    // read; if it cannot be loaded, CtrlInt gives 0 for them.
    settingsPanel = loadOrZero(0, SETTINGS);

    // The panel definitions hold the defaults.
    comMgr.comPort = CtrlInt(settingsPanel, SETTINGS_COM);
    comMgr.sound = CtrlInt(settingsPanel, SETTINGS_SOUND);
    comMgr.showHistory = CtrlInt(settingsPanel, SETTINGS_HISTORY);
    comMgr.itx = CtrlInt(mainPanel, PANEL_ITX);
    if (settingsPanel)
        DiscardPanel(settingsPanel);
    settingsPanel = 0;

    SetCtrlAttribute(mainPanel, PANEL_TIMER, ATTR_ENABLED, 1);
    // Must follow the defaults: a value that cannot be read from the registry leaves the one set
    // above in place.
    GetStartUpParms();

    if (intro)
        ShowSplash(intro, SPLASH_PICTURE, SPLASH_FRAME_SECONDS,
                   comMgr.sound ? CurrentProgram().startSound : nullptr);
    else
        ShowProgramPanels();

    // The first identification processes events: a quit that came in then
    // has already run its quit steps.
    if (!quitting)
        RunUserInterface();
    if (intro > 0)
        DiscardPanel(intro);
    intro = 0;
    DiscardPanel(mainPanel);
    mainPanel = 0;
    magicmsg__ = 0;  // a child of the main panel, gone with it
    CloseCom(comMgr.comPort);
    RemoveQuitSignals();
    CloseCVIRTE();
    return 0;
}

void ShowProgramPanels(void)
{
    if (panelsShown)
        return;
    // Set before any of the work, so that a call arriving while the identification processes
    // events returns at once.
    panelsShown = true;

    ShowTitleBanner(mainPanel);

    InitHistoryViewer(1, 0);
    SetPanelPos(historyHandle, HISTORY_TOP, HISTORY_LEFT);
    SendStat(HIST_STAT, "Program started!", 0, 0);
    if (comMgr.showHistory)
        DisplayPanel(historyHandle);

    DisplayPanel(mainPanel);

    if (OpenTheComport(comMgr.comPort, LUMETRA_BAUD) != 0) {
        // The program goes on without a unit: the first identification is skipped, and sendCommand
        // in protocol.cpp opens the port again for a later command.
        SetLinkFailed(1);
        return;
    }
    if (FindUnit() && QueryUnit())
        SetLinkFailed(0);
}

int AppTimer(int, int, int event, void *, int, int)
{
    if (event != EVENT_TIMER_TICK)
        return 0;
    if (intro) {
        if (--splashCountdown < 0) {
            DiscardPanel(intro);
            // Cleared before the panels are shown, because the identification in there processes
            // events and another tick would otherwise count down and discard the splash again.
            intro = 0;
            ShowProgramPanels();
        }
        return 0;
    }
    if (!comMgr.running) {
        // Kept at zero while live reading is off, so that the next run starts with a full
        // interval.
        readTicks = 0;
        return 0;
    }
    // With itx at 5 a reading falls on every tenth tick; with itx at 0 the test holds on each
    // tick.
    if (++readTicks >= 2 * comMgr.itx) {
        QueryUnit();
        readTicks = 0;
    }
    return 0;
}

void QuitRoutine(void)
{
    if (quitting)
        return;
    // Set first, so that a second quit arriving during the save does not run these steps twice,
    // and so that LumetraMain can see that it need not enter the event loop.
    quitting = true;
    SaveStartUpParms();
    EndUserInterface(mainPanel, PANEL_TIMER);
}
