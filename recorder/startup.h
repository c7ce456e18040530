// Start-up, the splash, the interface timer and shut-down of a recorder
// program.
#pragma once

#include "services.h"

struct Edition;
// The whole program for the edition that the program's main hands over: it
// makes the edition current (UseEdition) and runs. A description without its
// program name or panel file refuses to start: a message on stderr, and 1.
int RecorderMain(const Edition &edition, int argc, char **argv);
void ShowProgramPanels(void);
// Reads the program's default settings from the settings dialog's controls
// into the device record.
void copySettingDefaults(void);
int AppTimer(int panel, int control, int event, void *callbackData, int eventData1,
             int eventData2);
// The quit sequence; the Quit button (QuitCB) runs it.
void QuitRoutine(void);

// The registry settings (read at start, saved at quit).
void GetStartUpParms(void);
void SaveStartUpParms(void);

// The core's own versions, for a program's version to reuse.
namespace core {
void copySettingDefaults(void);
// The main window's start up to opening the port (the steps every program
// keeps); false when the port did not open (the not-connected look is shown).
bool ShowPanelsAndOpenPort(void);
// Those steps, then the handshake and the charts' scaling.
void ShowProgramPanels(void);
} // namespace core
