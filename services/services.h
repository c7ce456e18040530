// The interface services that the programs share: the message box that also
// logs, the wait message, the about box, the quit button, the title banner,
// the start sound, the serial-port list, the readout callback, the humidity
// getter and the history-hide hook. They read the program description
// (program.h). Everything here runs on the interface thread, except
// MyMessageBox, which may also be called from the timer thread.
#pragma once

#include "program.h"

// Beeps, logs the text at the level when logFlag is non-zero, then shows it
// under the title in a modal message popup until the user closes it.
void MyMessageBox(const char *title, const char *text, unsigned char logFlag, int level);

// Shows the wait message modally; it is painted before the call returns.
void DisplayMagicMsg(const char *text);
// Hides the wait message, which ends its popup.
void HideMagicMsg(void);
// A message panel sized to its one-line text: charWidth pixels a character
// wide, centred on the screen, with the text in `control` centred in the
// panel's top `height` pixels. Returns the panel's width.
int FitPanelToText(int panel, int control, const char *text, int charWidth, int height);

// The about box.
void DisplayAbout(void);
int VersionCB(int panel, int control, int event, void *callbackData, int eventData1,
              int eventData2);
int AboutCB(int panel, int control, int event, void *callbackData, int eventData1,
            int eventData2);
// The about panel's OK, and a dialog's Cancel that applies nothing: both
// discard their panel.
int OkAbout(int panel, int control, int event, void *callbackData, int eventData1,
            int eventData2);
int Cancel(int panel, int control, int event, void *callbackData, int eventData1,
           int eventData2);

// The Quit button: runs the program's quit routine.
int QuitCB(int panel, int control, int event, void *callbackData, int eventData1, int eventData2);

// Called when the user hides the history panel: it stays hidden at the next start.
void AppHideHistory(void);

// The start sound: plays a wave file of the working directory. The four
// flags count as set when non-zero; no default sound is ever played.
short PlaySoundEx(const char *fileName, short async, short loop, short defaultSound,
                  short interrupt);

// Fills a list control with the serial ports the system knows: label = port
// name, value = port number. Returns the number of items listed, or -1 when
// the port list could not be read (the list keeps its items then).
int DetectSerialPorts(int panel, int control);

// A readout's callback: keeps the program's unit texts in front of the readouts.
int QuartzReadout(int panel, int control, int event, void *callbackData, int eventData1,
                  int eventData2);

// The humidity reading, by the program's getter.
float GetHumidity(void);

// The title banner: made once on the main panel when the program has one,
// then scrolled by MainCallback on idle events every 25 ms. Returns 1 when a
// banner is shown, 0 when the program has none or it could not be made.
int ShowTitleBanner(int mainPanel);
// The main callback: on each idle event moves the banner text one pixel to
// the left, bringing it back at the banner's restart position once it has
// left on the left.
int MainCallback(int panelOrMenuBar, int controlOrMenuItem, int event, void *callbackData,
                 int eventData1, int eventData2);
// The banner's panel, text control, text width and the text's x position
// (0 while there is no banner).
struct BannerState {
    int child, marquee, textLength, offset;
};
BannerState TitleBannerState(void);
// No banner, as at a fresh start (the tests start program after program in
// one process; the banner's panel goes with the main panel).
void ResetTitleBannerState(void);

// The splash at the start: its picture ring made an animation that runs
// through its frames once, the panel shown, then the start sound played
// (sound nullptr: none).
void ShowSplash(int splashPanel, int pictureRing, double frameSeconds, const char *sound);
// The first panels of a start: the main panel from the program's panel file
// and the history panel. Both, or neither: without either the one loaded is
// discarded and the run-time closed, and the program ends at once (false).
bool LoadMainAndHistoryPanels(const char *panelFile, int mainId, int historyId, int &main, int &history);
// The last steps of a quit, after the program has kept its settings: the
// history closed, the PC tone stopped, the interface timer of the main panel
// stopped and the interface told to end.
void EndUserInterface(int mainPanel, int timerControl);
