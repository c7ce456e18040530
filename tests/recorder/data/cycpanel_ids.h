// A main panel with the controls that identification, the monitoring cycle
// and the alarms write to, under the main panel's own constants.
#pragma once

#include "panels.h"

#include "../../../ui/recorder_main_ids.h"

// Registered by the fixtures that load cycpanel.uir.
inline constexpr PanelIdEntry CycPanelIds[] = {
    PANEL_ID(PANEL, 0), PANEL_ID(PANEL_GO, PANEL),
    PANEL_ID(PANEL_CHART1, PANEL), PANEL_ID(PANEL_CHART2, PANEL),
    PANEL_ID(PANEL_TEMP, PANEL), PANEL_ID(PANEL_HUM, PANEL),
    PANEL_ID(PANEL_LINK, PANEL),
    PANEL_ID(PANEL_ALM_TH, PANEL), PANEL_ID(PANEL_ALM_TL, PANEL),
    PANEL_ID(PANEL_ALM_HH, PANEL), PANEL_ID(PANEL_ALM_HL, PANEL),
    PANEL_ID(PANEL_SP_TL, PANEL), PANEL_ID(PANEL_SP_TH, PANEL),
    PANEL_ID(PANEL_SP_HL, PANEL), PANEL_ID(PANEL_SP_HH, PANEL)};
