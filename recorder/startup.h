// Start-up, the splash, the interface timer and shut-down of a recorder
// program.
#pragma once

#include "services.h"

// The whole program for the current edition (UseEdition first).
int RecorderMain(int argc, char **argv);
void ShowProgramPanels(void);
int AppTimer(int panel, int control, int event, void *callbackData, int eventData1,
             int eventData2);
// The quit sequence; the Quit button (QuitCB) runs it.
void QuitRoutine(void);

// The registry settings (read at start, saved at quit).
void GetStartUpParms(void);
void SaveStartUpParms(void);
