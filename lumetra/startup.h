// Start-up with the splash, the interface timer and shut-down of the
// configurator.
#pragma once

// The whole program: 0 after the user interface ends, -1 when the run-time,
// the main panel or the history panel cannot be started or loaded.
int LumetraMain(int argc, char **argv);
// Hands the interface services and the device link the configurator's
// description and registers its callbacks; LumetraMain does it first.
void UseLumetra(void);
// After the splash: banner, event log, main panel, port, first
// identification and reading.
void ShowProgramPanels(void);
int AppTimer(int panel, int control, int event, void *callbackData, int eventData1, int eventData2);
// The quit sequence; the Quit button and the window's close box run it.
void QuitRoutine(void);
