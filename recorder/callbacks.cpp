/*
 * Fans one call out to the five modules' callback registrations, and another to the three shared
 * tables of panel constants.
 */
#include "callbacks.h"

#include "../ui/recorder_ids.h"
#include "../ui/recorder_main_ids.h"
#include "../ui/recorder_settings_ids.h"
#include "panels.h"

void RegisterCoreCallbacks(void)
{
    RegisterStartupCallbacks();
    RegisterSettingsCallbacks();
    RegisterServiceCallbacks();
    RegisterMemoryCallbacks();
    RegisterDialogCallbacks();
}

void RegisterRecorderPanelIds(const char *panelFile)
{
    // The lengths come from the arrays themselves, so an added constant needs no change here.
    RegisterPanelIds(panelFile, RecorderDialogIds, int(std::size(RecorderDialogIds)));
    RegisterPanelIds(panelFile, RecorderMainIds, int(std::size(RecorderMainIds)));
    RegisterPanelIds(panelFile, RecorderSettingsIds, int(std::size(RecorderSettingsIds)));
}
