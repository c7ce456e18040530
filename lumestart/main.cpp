// The launcher's one module: its panel, its two buttons and the start of the
// set-up program.
#include "main.h"

#include "controls.h"
#include "interface.h"
#include "launch.h"
#include "lumestart_ids.h"
#include "panels.h"
#include "popups.h"

#include <array>
#include <cstdio>

// Runs a small launcher window from start-up to exit. LumestartMain registers the panel
// description, loads the panel into mainPanel and stays in the event loop, from which the
// callbacks start the set-up program or quit. StartSetup uses mainPanel too, so it must run only
// after the panel has loaded. It returns only when the launched program has ended or failed to
// start.
int mainPanel = 0;

namespace {

// No drive letter, so Windows resolves the path against the current drive.
const char *const setupPath = "\\lumetra\\setup.exe";

struct LaunchError {
    int code;
    const char *reason;  // trailing blanks belong to the texts
};

// Looked up by code, not by index, because the codes have gaps (-5 and -8 are absent). The array
// size must match the entries: a surplus element would hold code 0 and a null reason.
const std::array<LaunchError, 17> launchErrors = {{
    {-1, "System was out of memory, executable file was corrupt, or relocations were invalid."},
    {-2, "A DLL required by the executable cannot be found."},
    {-3, "File was not found. "},
    {-4, "Path was not found."},
    {-6, "Attempt was made to dynamically link to a task, or there was a sharing or "
         "network-protection error."},
    {-7, "Library required separate data segments for each task."},
    {-9, "There was insufficient memory to start the application. "},
    {-11, "Windows version was incorrect. "},
    {-12, "Executable file was invalid. Either it was not a Windows application or there was "
          "an error in the .exe image."},
    {-13, "Application was designed for a different operating system."},
    {-15, "Type of executable file was unknown."},
    {-16, "You made an attempt to load a real-mode application developed for an earlier "
          "version of Windows."},
    {-17, "You made an attempt to load a second instance of an executable file that contains "
          "multiple data segments that were not marked read only. "},
    {-19, "The operating system returned an unknown error code. "},
    {-20, "Attempt was made to load a compressed executable file. You must decompress the "
          "file before you can load it. "},
    {-21, "DLL file was invalid. One of the DLLs required to run this application was "
          "corrupt. "},
    {-22, "Application requires Windows 32-bit extensions."},
}};

// A panel callback has a different signature from a control callback, so MainPanelCB goes in the
// third field and the second stays null.
const NamedCallback launcherCallbacks[] = {
    {"InstallCB", InstallCB},
    {"CancelCB", CancelCB},
    {"MainPanelCB", nullptr, MainPanelCB},
};

} // namespace

const Launcher &LumestartLauncher(void)
{
    // Static, so the returned reference stays valid for the whole run.
    static const Launcher launcher{"lumestart.uir", LumestartIds, launcherCallbacks};
    return launcher;
}

void UseLumestart(const Launcher &launcher)
{
    RegisterPanelIds(launcher.panelFile, launcher.panelIds.data(), int(launcher.panelIds.size()));
    RegisterCallbacks(launcher.callbacks);
}

const char *LaunchErrorReason(int code)
{
    for (const LaunchError &e : launchErrors)
        if (e.code == code)
            return e.reason;
    // Reached for a code in a gap, such as -5.
    return "Unknown system error.";
}

void StartSetup(void)
{
    int handle = 0;
    int code = LaunchExecutableEx(setupPath, LE_SHOWNORMAL, &handle);
    if (code == 0) {
        SetInputMode(mainPanel, VAL_ALL_OBJECTS, 0);
        // Sleeps between the questions until an event comes or the set-up
        // program ends, so the window stays painted without a busy core.
        while (ExecutableHasTerminated(handle) == 0)
            WaitForExecutableOrEvents(handle);
        SetInputMode(mainPanel, VAL_ALL_OBJECTS, 1);
        // Only a start that worked dims the button; after a failed one the user can try again.
        SetCtrlAttribute(mainPanel, PANEL_INSTALL, ATTR_DIMMED, 1);
        // The wait loop needs the handle, so it is retired last.
        RetireExecutableHandle(handle);
        return;
    }
    std::array<char, 300> message{};
    std::snprintf(message.data(), message.size(), "Could not install LUMETRA, %s",
                  LaunchErrorReason(code));
    MessagePopup("Error", message.data());
}

int InstallCB(int, int, int event, void *, int, int)
{
    // Other events on the button are ignored. The callback does not return until StartSetup does.
    if (event == EVENT_COMMIT)
        StartSetup();
    return 0;
}

int CancelCB(int, int, int event, void *, int, int)
{
    if (event == EVENT_COMMIT)
        QuitUserInterface(0);
    return 0;
}

// The window's close box ends the program as Cancel does; while the set-up
// program runs the panel takes no input, so the close box does nothing then.
int MainPanelCB(int, int event, void *, int, int)
{
    if (event == EVENT_CLOSE)
        QuitUserInterface(0);
    return 0;
}

int LumestartMain(const Launcher &launcher, int, char *argv[])
{
    // Checked before the run-time starts, so this exit has nothing to close.
    if (!launcher.panelFile) {
        std::fputs("no program description: the program cannot start\n", stderr);
        return 1;
    }
    if (InitCVIRTEEx(0, argv, 0) == 0)
        return -1;
    UseLumestart(launcher);
    mainPanel = LoadPanel(0, launcher.panelFile, PANEL);
    if (mainPanel < 0) {
        CloseCVIRTE();
        return -1;
    }
    DisplayPanel(mainPanel);
    // Blocks until CancelCB or MainPanelCB calls QuitUserInterface.
    RunUserInterface();
    DiscardPanel(mainPanel);
    CloseCVIRTE();
    return 0;
}
