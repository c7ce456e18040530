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
    {PANEL, 0, "PANEL"},
    {PANEL_PRINT1, PANEL, "PANEL_PRINT1"}, {PANEL_PRINT2, PANEL, "PANEL_PRINT2"},
    {PANEL_CHART1, PANEL, "PANEL_CHART1"}, {PANEL_CHART2, PANEL, "PANEL_CHART2"},
    {PANEL_TEMP, PANEL, "PANEL_TEMP"}, {PANEL_HUM, PANEL, "PANEL_HUM"},
    {PANEL_TEMP_UNIT, PANEL, "PANEL_TEMP_UNIT"}, {PANEL_HUM_UNIT, PANEL, "PANEL_HUM_UNIT"},
    {PANEL_TOTAL, PANEL, "PANEL_TOTAL"}, {PANEL_INTERVAL, PANEL, "PANEL_INTERVAL"},
    {CHARTPAGE, 0, "CHARTPAGE"},
    {CHARTPAGE_TIME, CHARTPAGE, "CHARTPAGE_TIME"}, {CHARTPAGE_TOTAL, CHARTPAGE, "CHARTPAGE_TOTAL"},
    {MAGICMSG, 0, "MAGICMSG"}, {MAGICMSG_TEXT, MAGICMSG, "MAGICMSG_TEXT"}};
