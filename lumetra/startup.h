// Start-up with the splash, the interface timer and shut-down of the
// configurator.
#pragma once

struct Program;

// The configurator's description: its texts, files, callbacks and panel ids.
const Program &LumetraProgram(void);
// The whole program for the description that main hands over: 0 after the
// user interface ends, -1 when the run-time, the main panel or the history
// panel cannot be started or loaded. A description without its program name
// or panel file refuses to start: a message on stderr, and 1.
int LumetraMain(const Program &program, int argc, char **argv);
// Hands the interface services and the device link the description, which
// registers its callbacks and panel ids; LumetraMain does it first.
void UseLumetra(const Program &program);
// After the splash: banner, event log, main panel, port, first
// identification and reading.
void ShowProgramPanels(void);
int AppTimer(int panel, int control, int event, void *callbackData, int eventData1, int eventData2);
// The quit sequence; the Quit button and the window's close box run it.
void QuitRoutine(void);
