// The program description, and the services that only read it.
#include "services.h"

#include "../ui/history_ids.h"
#include "controls.h"
#include "panels.h"
#include "sound.h"

namespace {
// A copy: the caller's description may go.
Program current;

const NamedCallback serviceCallbacks[] = {
    {"VersionCB", VersionCB},
    {"AboutCB", AboutCB},
    {"OkAbout", OkAbout},
    {"Cancel", Cancel},
    {"QuitCB", QuitCB},
    {"QuartzReadout", QuartzReadout},
};
} // namespace

void UseProgram(const Program &program)
{
    current = program;
    SetHistoryWording(program.historyWording);
    SetHistoryHideHook(AppHideHistory);
    // The recorders and the configurator all load the history panel.
    RegisterPanelIds("history.uir", HistoryIds, int(std::size(HistoryIds)));
    RegisterCallbacks(serviceCallbacks);
    if (program.panelFile && !program.panelIds.empty())
        RegisterPanelIds(program.panelFile, program.panelIds.data(), int(program.panelIds.size()));
    RegisterCallbacks(program.callbacks);
}

const Program &CurrentProgram(void)
{
    return current;
}

int QuitCB(int, int, int event, void *, int, int)
{
    if (event == EVENT_COMMIT) {
        if (void (*quit)(void) = CurrentProgram().quitRoutine)
            quit();
    }
    return 0;
}

void AppHideHistory(void)
{
    if (int *show = CurrentProgram().showHistory)
        *show = 0;
}

short PlaySoundEx(const char *fileName, short async, short loop, short defaultSound, short interrupt)
{
    // No default sound is ever played here, so that flag changes nothing.
    (void)defaultSound;
    const int asynchronous = (loop || async) ? 1 : 0;
    return static_cast<short>(PlayWaveFile(fileName, asynchronous, loop ? 1 : 0, interrupt ? 1 : 0));
}

int QuartzReadout(int panel, int, int event, void *, int, int)
{
    switch (event) {
    case EVENT_COMMIT:
    case EVENT_LEFT_CLICK:
    case EVENT_RIGHT_CLICK:
    case EVENT_GOT_FOCUS:
        // The unit texts stand over the readouts; keep them drawn in front.
        for (int control : CurrentProgram().unitLabels)
            if (control > 0)
                SetCtrlAttribute(panel, control, ATTR_ZPLANE_POSITION, 0);
        break;
    default:
        break;
    }
    return 0;
}

float GetHumidity(void)
{
    float (*humidity)(void) = CurrentProgram().humidity;
    return humidity ? humidity() : 0.0f;
}
