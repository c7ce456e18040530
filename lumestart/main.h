// lumestart: starts the configurator's set-up program from the root of the
// current drive, waits for it and explains a failed start.
#pragma once

// Handle of the launcher's one panel.
extern int mainPanel;

// The program: start the run-time, load and show the panel, run the
// interface until Cancel; 0, or -1 when the run-time or panel is missing.
int LumestartMain(int argc, char *argv[]);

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
