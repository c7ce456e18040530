// Strip charts, chart times and the unit texts.
#pragma once

#include "services.h"

#include <cstdint>

enum ChartTimeCode : std::uint16_t {
    CHART_1_HOUR = 1,
    CHART_10_HOURS = 10,
    CHART_24_HOURS = 60,
    CHART_1_DAY = 24,
    CHART_7_DAYS = 7,
    CHART_32_DAYS = 32,
};

// One row of the chart-time table; null for a code outside the table.
struct ChartTimeRow {
    std::uint16_t code;
    const char *xAxisName;
    int xDivisions;
    int pointsPerScreen;
    double plotInterval;
    const char *totalText;     // main panel; null: left as it is
    const char *settingsText;  // settings page
    int plotsPerFrame;
    int frames;
    bool wraps;                // true: the charts are cleared and the run goes on
};
const ChartTimeRow *FindChartTime(std::uint16_t code);

// The settings page's total-chart-time text, on the page that holds the
// chart-time ring: the settings module sets it to that control's constant
// when it loads the page (0: ChartTime has no text to set).
extern int chartTimeTextCtrl;

// Applies the chart time in comMgr.chartTime to both charts (divisions,
// points per screen, axis names, the total text, labels, plot interval).
void ApplyChartTime(void);
void SetAxisLabels(void);
// Clears a chart and sets its y axis to the range, with the plot timer held
// so that no tick falls between the clear and the reset of the counts.
void ApplyChartScale(int chartCtrl, double min, double max);
// The y-axis name of a chart of the main panel (PANEL_CHART1 or PANEL_CHART2).
void SetChartYName(int chartControl, const char *name);
void ScaleChartTemp(void);
void ScaleChartHum(void);
void ChangeUnitsTemp(int unit);
void ChangeUnitsHum(int unit);
// The margin around a chart's values for a channel's unit code (1: Celsius,
// 25; any other, 35).
float ChartMargin(int unit);
int ChartTime(int panel, int control, int event, void *callbackData, int eventData1,
              int eventData2);
int PrintChart(int panel, int control, int event, void *callbackData, int eventData1,
               int eventData2);
int UnitSelect(int panel, int control, int event, void *callbackData, int eventData1,
               int eventData2);
int UnitSelect2(int panel, int control, int event, void *callbackData, int eventData1,
                int eventData2);
int ModeCB(int panel, int control, int event, void *callbackData, int eventData1, int eventData2);

// The core's own versions, for a program's version to reuse.
namespace core {
void ScaleChartTemp(void);
void ScaleChartHum(void);
void ChangeUnitsTemp(int unit);
void ChangeUnitsHum(int unit);
// A chart scaled to its channel's reading and setpoints, with the margin of
// the channel's unit (ChartMargin) on either side: chart 1 from GetTemp,
// GetLal, GetHal and tempUnit; chart 2 from GetHumidity, GetLal2, GetHal2
// and humUnit.
void ScaleChartToReadings1(void);
void ScaleChartToReadings2(void);
} // namespace core
