// A main panel with the controls that identification, the monitoring cycle
// and the alarms write to, under the main panel's own constants.
#pragma once

#include "panels.h"

#include "../../../ui/recorder_main_ids.h"

// Registered by the fixtures that load cycpanel.uir.
inline constexpr PanelIdEntry CycPanelIds[] = {
    {PANEL, 0, "PANEL"}, {PANEL_GO, PANEL, "PANEL_GO"},
    {PANEL_CHART1, PANEL, "PANEL_CHART1"}, {PANEL_CHART2, PANEL, "PANEL_CHART2"},
    {PANEL_TEMP, PANEL, "PANEL_TEMP"}, {PANEL_HUM, PANEL, "PANEL_HUM"},
    {PANEL_LINK, PANEL, "PANEL_LINK"},
    {PANEL_ALM_TH, PANEL, "PANEL_ALM_TH"}, {PANEL_ALM_TL, PANEL, "PANEL_ALM_TL"},
    {PANEL_ALM_HH, PANEL, "PANEL_ALM_HH"}, {PANEL_ALM_HL, PANEL, "PANEL_ALM_HL"},
    {PANEL_SP_TL, PANEL, "PANEL_SP_TL"}, {PANEL_SP_TH, PANEL, "PANEL_SP_TH"},
    {PANEL_SP_HL, PANEL, "PANEL_SP_HL"}, {PANEL_SP_HH, PANEL, "PANEL_SP_HH"}};
