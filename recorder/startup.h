// Start-up, the splash, the interface timer and shut-down of a recorder
// program.
#pragma once

// The whole program for the current edition (UseEdition first).
int RecorderMain(int argc, char **argv);
void ShowProgramPanels(void);
int AppTimer(int panel, int control, int event, void *callbackData, int eventData1,
             int eventData2);
int QuitCB(int panel, int control, int event, void *callbackData, int eventData1, int eventData2);
void QuitRoutine(void);
int MainCallback(int panelOrMenuBar, int controlOrMenuItem, int event, void *callbackData,
                 int eventData1, int eventData2);
short PlaySoundEx(const char *fileName, short async, short loop, short defaultSound,
                  short interrupt);

// The registry settings (read at start, saved at quit).
void GetStartUpParms(void);
void SaveStartUpParms(void);
