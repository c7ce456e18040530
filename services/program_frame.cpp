// The steps of the start and the quit that every program takes alike.
#include "services.h"

#include "animation.h"
#include "controls.h"
#include "histbuf.h"
#include "interface.h"
#include "panels.h"
#include "sound.h"

#include <algorithm>

// Covers the steps from splash to shutdown: the main and history panels load as a pair or the
// start is abandoned, and at quit the history, tone and timer stop before the interface is told to
// end.
void ShowSplash(int splashPanel, int pictureRing, double frameSeconds, const char *sound)
{
    const int animation = AnimateCtrl_ConvertFromPictRing(splashPanel, pictureRing);
    if (animation > 0) {
        AnimateCtrl_SetAttribute(splashPanel, animation, ATTR_ANIMATE_FRAME_DELAY, frameSeconds);
        AnimateCtrl_SetAttribute(splashPanel, animation, ATTR_ANIMATE_REPEAT, 0);
    }
    DisplayPanel(splashPanel);
    if (sound)
        PlaySoundEx(sound, 1, 0, 0, 1);
}

bool LoadMainAndHistoryPanels(const char *panelFile, int mainId, int historyId, int &main, int &history)
{
    // A negative result is clamped to 0, so -4 for the main panel leaves main at 0 and the history
    // load is skipped.
    main = std::max(LoadPanel(0, panelFile, mainId), 0);
    history = main ? std::max(LoadPanel(0, "history.uir", historyId), 0) : 0;
    if (history)
        return true;
    if (main)
        DiscardPanel(main);
    // Leaves the caller no handle to the discarded panel; history is already 0 here.
    main = 0;
    CloseCVIRTE();
    return false;
}

void EndUserInterface(int mainPanel, int timerControl)
{
    CloseHistory();
    StopPCSound();
    SetCtrlAttribute(mainPanel, timerControl, ATTR_ENABLED, 0);
    QuitUserInterface(0);
}
