// lumestart: starts the configurator's set-up program from the root of the
// current drive, waits for it and explains a failed start.
#pragma once

#include "panels.h"

#include <span>

// Handle of the launcher's one panel.
extern int mainPanel;

// What the launcher's main hands over: its panel file, that file's ids and
// the callbacks by name.
struct Launcher {
    const char *panelFile = nullptr;  // "lumestart.uir"
    std::span<const PanelIdEntry> panelIds;
    std::span<const NamedCallback> callbacks;
};
// The launcher's own description.
const Launcher &LumestartLauncher(void);
// Registers the description's panel ids and callbacks; LumestartMain does it
// first.
void UseLumestart(const Launcher &launcher);

// The program: start the run-time, register the description, load and show
// the panel, run the interface until Cancel; 0, or -1 when the run-time or
// panel is missing. A description without its panel file refuses to start:
// a message on stderr, and 1.
int LumestartMain(const Launcher &launcher, int argc, char *argv[]);

int InstallCB(int panel, int control, int event, void *callbackData, int eventData1,
              int eventData2);
int CancelCB(int panel, int control, int event, void *callbackData, int eventData1,
             int eventData2);

// The panel's callback: its close box (EVENT_CLOSE) acts as Cancel.
int MainPanelCB(int panel, int event, void *callbackData, int eventData1, int eventData2);

// Launches the set-up program and waits for its end with the panel's input
// off; on a failed start shows why.
void StartSetup(void);

// Reason text of a launch code ("Unknown system error." for codes it lacks).
const char *LaunchErrorReason(int code);
