// A small main panel for the chart and chart-log tests: the two strip charts
// with the controls around them, under the main panel's own constants, a
// chart page with the chart-time ring and a wait message.
#pragma once

#include "../../../ui/recorder_ids.h"
#include "../../../ui/recorder_main_ids.h"
#include "panels.h"

// The chart page of the settings dialog, as the tests need it.
enum { CHARTPAGE = 90 };
enum { CHARTPAGE_TIME = 91, CHARTPAGE_TOTAL = 92 };

// Registered by the fixtures that load chartpanel.uir.
inline constexpr PanelIdEntry ChartPanelIds[] = {
    PANEL_ID(PANEL, 0),
    PANEL_ID(PANEL_PRINT1, PANEL), PANEL_ID(PANEL_PRINT2, PANEL),
    PANEL_ID(PANEL_CHART1, PANEL), PANEL_ID(PANEL_CHART2, PANEL),
    PANEL_ID(PANEL_TEMP, PANEL), PANEL_ID(PANEL_HUM, PANEL),
    PANEL_ID(PANEL_TEMP_UNIT, PANEL), PANEL_ID(PANEL_HUM_UNIT, PANEL),
    PANEL_ID(PANEL_TOTAL, PANEL), PANEL_ID(PANEL_INTERVAL, PANEL),
    PANEL_ID(CHARTPAGE, 0),
    PANEL_ID(CHARTPAGE_TIME, CHARTPAGE), PANEL_ID(CHARTPAGE_TOTAL, CHARTPAGE),
    PANEL_ID(MAGICMSG, 0), PANEL_ID(MAGICMSG_TEXT, MAGICMSG)};
