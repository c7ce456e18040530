// The steps of the start and the quit that every program takes alike.
#include "services.h"

#include "animation.h"
#include "controls.h"
#include "histbuf.h"
#include "interface.h"
#include "panels.h"
#include "sound.h"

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

void EndUserInterface(int mainPanel, int timerControl)
{
    CloseHistory();
    StopPCSound();
    SetCtrlAttribute(mainPanel, timerControl, ATTR_ENABLED, 0);
    QuitUserInterface(0);
}
