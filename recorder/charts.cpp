// The two strip charts of the main window: chart times and their x-axis
// labels, y scaling, the unit texts and printing a chart.
#include "charts.h"

#include "../ui/recorder_main_ids.h"
#include "alarms.h"
#include "asynctimer.h"
#include "controls.h"
#include "device_record.h"
#include "dialogs.h"
#include "edition.h"
#include "histbuf.h"
#include "identify.h"
#include "interface.h"
#include "panels.h"
#include "popups.h"
#include "printing.h"
#include "stripchart.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

// The control that ChartTime writes its description to; while this is 0 nothing is written.
int chartTimeTextCtrl = 0;

namespace {

// A frame lasts (points per screen - 1) plot intervals: 600 x 0.1 s is the one minute of the first
// row, and 9000 x 9.6 s is 86400 s, one day. The long rows are rounded: 9982 x 60.6 s is about
// 604909 s against the 604800 of a week. Changing an interval or a point count means changing the
// label positions in labelsOf too, because they count the same points.
const ChartTimeRow kChartTimes[] = {
    {CHART_1_HOUR, "10 Seconds/Div (1 Min/Frame)", 6, 601, 0.1, nullptr,
     "Total Chart time: 1 Hour", 600, 60, true},
    {CHART_10_HOURS, "1 Minute/Div (10 Min/Frame)", 10, 6001, 0.1, nullptr,
     "Total Chart time: 10 Hours", 6000, 60, true},
    {CHART_24_HOURS, "10 Minutes/Div (1 Hour/Frame)", 6, 9001, 0.4, "24 Hrs",
     "Total Chart time: 24 Hours", 9000, 24, false},
    {CHART_1_DAY, "1 Hour/Div (24 Hour/Frame)", 24, 9001, 9.6, "1 Day",
     "Total Chart time: 1 Day", 9000, 1, false},
    {CHART_7_DAYS, "1 Day/Div (7 Days/Frame)", 7, 9983, 60.6, "7 Day",
     "Total Chart time: 7 Days", 9982, 1, false},
    {CHART_32_DAYS, "1 Day/Div (32 Days/Frame)", 32, 9921, 278.7, "32 Day",
     "Total Chart time: 32 Days", 9920, 1, false},
};

const int kCharts[2] = {PANEL_CHART1, PANEL_CHART2};

// The control's widget may be the chart itself or a container with the chart inside it. Null when
// neither holds, so callers test the result before use.
StripChartWidget *chartWidget(int control)
{
    QWidget *w = ControlWidget(mainPanel, control);
    if (!w)
        return nullptr;
    auto *chart = qobject_cast<StripChartWidget *>(w);
    return chart ? chart : w->findChild<StripChartWidget *>();
}

// While a run goes on (the settings dialog applying a new chart time or
// unit), the plot timer is held for the clearing and the reset of the counts:
// it is disabled, a tick already under way is waited for, and the plots it
// has handed over are drawn first, so that no tick falls between the clear
// and the reset. Afterwards the timer is left as it was found, enabled or
// not. Outside a run the timer is disabled and only a last tick of the run
// that just ended is waited for.
class PlotTimerHold {
public:
    PlotTimerHold()
    {
        int enabled = 0;
        // On this return wasEnabled_ is still false, so the destructor leaves the timer alone.
        if (plotTimer <= 0 || GetAsyncTimerAttribute(plotTimer, ASYNC_ATTR_ENABLED, &enabled) != 0)
            return;
        timer_ = plotTimer;
        wasEnabled_ = enabled != 0;
        if (wasEnabled_)
            SetAsyncTimerAttribute(timer_, ASYNC_ATTR_ENABLED, 0);
        // Waiting comes after disabling; the other way round, a new tick could start once the wait
        // was over.
        WaitForAsyncTimerTick(timer_);
        // Events processed here may run other callbacks that change comMgr, so values read before
        // the hold can be out of date after it.
        if (wasEnabled_ && OnInterfaceThread())
            ProcessSystemEvents();
    }
    ~PlotTimerHold()
    {
        if (wasEnabled_)
            SetAsyncTimerAttribute(timer_, ASYNC_ATTR_ENABLED, 1);
    }
    // A copy would enable the timer again at its own end, while the other hold still relied on it
    // being stopped.
    PlotTimerHold(const PlotTimerHold &) = delete;
    PlotTimerHold &operator=(const PlotTimerHold &) = delete;

private:
    int timer_ = 0;
    bool wasEnabled_ = false;
};

// The format must take exactly one int. Text beyond 15 characters would be cut; the labels made
// here, such as "600m", stay far below that.
std::string fmt(const char *format, int n)
{
    char text[16];
    std::snprintf(text, sizeof text, format, n);
    return text;
}

// The x-axis labels of a chart time, in the order they are made.
std::vector<std::pair<double, std::string>> labelsOf(std::uint16_t code)
{
    std::vector<std::pair<double, std::string>> out;
    switch (code) {
    case CHART_1_HOUR:
        out.emplace_back(0, "0m");
        // At 0.1 s a point, a minute is 600 points and ten seconds are 100. For m = 2, k = 3 the
        // label "30s" lands at (6 + 3) * 100 = 900, which is 90 s from the start.
        for (int m = 1; m <= 60; ++m) {
            for (int k = 1; k <= 5; ++k)
                out.emplace_back(((m - 1) * 6 + k) * 100.0, fmt("%ds", k * 10));
            out.emplace_back(m * 600.0, fmt("%dm", m));
        }
        break;
    case CHART_10_HOURS:
        out.emplace_back(0, "0m");
        for (int m = 1; m <= 600; ++m)
            out.emplace_back(600.0 * m, fmt("%dm", m));
        break;
    case CHART_24_HOURS:
        out.emplace_back(0, "0h");
        // At 0.4 s a point, an hour is 9000 points and ten minutes are 1500: h = 2, k = 1 puts
        // "10m" at 10500.
        for (int h = 1; h <= 24; ++h) {
            for (int k = 1; k <= 5; ++k)
                out.emplace_back(((h - 1) * 6 + k) * 1500.0, fmt("%dm", k * 10));
            out.emplace_back(h * 9000.0, fmt("%dh", h));
        }
        break;
    case CHART_1_DAY:
        out.emplace_back(0, "0h");
        // 3600 s / 9.6 s gives 375 points an hour. The loop ends at 23 because hour 24, at point
        // 9000, is labelled "1d".
        for (int h = 1; h <= 23; ++h)
            out.emplace_back(375.0 * h, fmt("%dh", h));
        out.emplace_back(9000, fmt("%dd", 1));
        break;
    case CHART_7_DAYS:
        out.emplace_back(0, "0d");
        // 86400 / 60.6 is about 1425.7 points a day, rounded to 1426 so that day 7 falls on 9982,
        // the last point of a 9983-point frame counted from 0.
        for (int d = 1; d <= 7; ++d)
            out.emplace_back(1426.0 * d, fmt("%dd", d));
        break;
    case CHART_32_DAYS:
        out.emplace_back(0, "0d");
        // 86400 / 278.7 is about 310 points a day; only even days get a label, and day 32 falls on
        // 9920.
        for (int d = 2; d <= 32; d += 2)
            out.emplace_back(310.0 * d, fmt("%dd", d));
        break;
    default:
        break;
    }
    return out;
}

void resetCounts()
{
    comMgr.plotCount = 0;
    comMgr.frameCount = 0;
}

} // namespace

// The row belongs to a static table, so the pointer stays valid and must not be freed. An unknown
// code gives null.
const ChartTimeRow *FindChartTime(std::uint16_t code)
{
    for (const ChartTimeRow &row : kChartTimes)
        if (row.code == code)
            return &row;
    return nullptr;
}

void ApplyChartTime(void)
{
    // An unknown code leaves both charts untouched here, whereas SetAxisLabels called directly
    // would already have cleared them.
    const ChartTimeRow *row = FindChartTime(comMgr.chartTime);
    if (!row)
        return;
    for (int control : kCharts) {
        if (StripChartWidget *chart = chartWidget(control)) {
            SetStripChartAttribute(chart, ATTR_XDIVISIONS, row->xDivisions);
            SetStripChartAttribute(chart, ATTR_POINTS_PER_SCREEN, row->pointsPerScreen);
            SetStripChartAttribute(chart, ATTR_XNAME, row->xAxisName);
        }
    }
    if (row->totalText)
        SetCtrlVal(mainPanel, PANEL_TOTAL, row->totalText);
    SetAxisLabels();
}

void SetAxisLabels(void)
{
    // Lives until the function returns, so the clearing, the reset, the new labels and the new
    // interval all happen with the timer stopped, on the early return as well.
    PlotTimerHold hold;
    for (int control : kCharts) {
        DeleteAxisItem(mainPanel, control, VAL_BOTTOM_XAXIS, 0, -1);
        ClearStripChart(mainPanel, control);
    }
    resetCounts();
    const ChartTimeRow *row = FindChartTime(comMgr.chartTime);
    if (!row)
        return;
    // Index -1 appends, which keeps the labels in the order labelsOf made them.
    for (const auto &[x, text] : labelsOf(row->code))
        for (int control : kCharts)
            InsertAxisItem(mainPanel, control, VAL_BOTTOM_XAXIS, -1, text.c_str(), x);
    if (plotTimer > 0)
        SetAsyncTimerAttribute(plotTimer, ASYNC_ATTR_INTERVAL, row->plotInterval);
}

// Changing the scale costs this chart the curve already drawn, and the plot and frame counts start
// again from 0.
void ApplyChartScale(int chartCtrl, double min, double max)
{
    PlotTimerHold hold;
    ClearStripChart(mainPanel, chartCtrl);
    resetCounts();
    SetAxisScalingMode(mainPanel, chartCtrl, VAL_LEFT_YAXIS, VAL_MANUAL, min, max);
}

float ChartMargin(int unit)
{
    return unit == 1 ? 25.0f : 35.0f;
}

namespace {
// min and max refer to the caller's comMgr fields, so the range is kept there as well as applied.
// With readings 22, 10 and 30 and unit 1 the axis runs from -15 to 55.
void scaleToReadings(int chart, const float (&values)[3], int unit, float &min, float &max)
{
    const float m = ChartMargin(unit);
    max = *std::max_element(values, values + 3) + m;
    min = *std::min_element(values, values + 3) - m;
    ApplyChartScale(chart, min, max);
}
} // namespace

namespace core {
void ScaleChartToReadings1(void)
{
    const float values[3] = {::GetTemp(), ::GetLal(), ::GetHal()};
    scaleToReadings(PANEL_CHART1, values, comMgr.tempUnit, comMgr.chartMin, comMgr.chartMax);
}

void ScaleChartToReadings2(void)
{
    const float values[3] = {::GetHumidity(), ::GetLal2(), ::GetHal2()};
    scaleToReadings(PANEL_CHART2, values, comMgr.humUnit, comMgr.chartMin2, comMgr.chartMax2);
}

void ScaleChartTemp(void)
{
    const float values[3] = {::GetTemp(), ::GetLal(), ::GetHal()};
    // The margin is 25 in either unit, where ScaleChartToReadings1 takes 35 for Fahrenheit. Values
    // of 70, 60 and 80 F give 35 to 105 here and 25 to 115 there.
    comMgr.chartMax = *std::max_element(values, values + 3) + 25.0f;
    comMgr.chartMin = *std::min_element(values, values + 3) - 25.0f;
    ApplyChartScale(PANEL_CHART1, comMgr.chartMin, comMgr.chartMax);
}

void ScaleChartHum(void)
{
    comMgr.chartMin2 = 0.0f;
    comMgr.chartMax2 = 100.0f;
    ApplyChartScale(PANEL_CHART2, 0.0, 100.0);
}

void ChangeUnitsTemp(int unit)
{
    const bool celsius = unit == 1;
    // The literals are split because a hex escape swallows every hex digit after it: C and F would
    // be read as part of the number.
    SetCtrlVal(mainPanel, PANEL_TEMP_UNIT, celsius ? "\xB0" "C" : "\xB0" "F");
    if (StripChartWidget *chart = chartWidget(PANEL_CHART1))
        SetStripChartAttribute(chart, ATTR_YNAME,
                               celsius ? "Temperature (\xB0" "C)" : "Temperature (\xB0" "F)");
    char line[64];
    std::snprintf(line, sizeof line, "Global temperature units: %s",
                  celsius ? "Celsius" : "Fahrenheit");
    SendStat(HIST_INFO, line, 0, 0);
}

// The unit is ignored, as humidity is shown in %RH whatever is passed. The setpoint readouts are
// redrawn through the global names, so a program's own versions run.
void ChangeUnitsHum(int /*unit*/)
{
    ::UpdateLALQuartz2();
    ::UpdateHALQuartz2();
    SetCtrlVal(mainPanel, PANEL_HUM_UNIT, "%RH");
    if (StripChartWidget *chart = chartWidget(PANEL_CHART2))
        SetStripChartAttribute(chart, ATTR_YNAME, "Humidity (%RH)");
    SetCtrlAttribute(mainPanel, PANEL_HUM, ATTR_PRECISION, 0);
    char line[64];
    std::snprintf(line, sizeof line, "Global humidity units: %s", "%RH");
    SendStat(HIST_INFO, line, 0, 0);
}
} // namespace core

void SetChartYName(int chartControl, const char *name)
{
    if (StripChartWidget *chart = chartWidget(chartControl))
        SetStripChartAttribute(chart, ATTR_YNAME, name);
}

void ScaleChartTemp(void) { EditionOr<&EditionFunctions::ScaleChart1>()(); }
void ScaleChartHum(void) { EditionOr<&EditionFunctions::ScaleChart2>()(); }
void ChangeUnitsTemp(int unit) { EditionOr<&EditionFunctions::ChangeUnits1>()(unit); }
void ChangeUnitsHum(int unit) { EditionOr<&EditionFunctions::ChangeUnits2>()(unit); }

int ChartTime(int panel, int control, int event, void * /*callbackData*/, int /*eventData1*/,
              int /*eventData2*/)
{
    if (event != EVENT_VAL_CHANGED)
        return 0;
    static const char *const texts[] = {
        "Total Chart time: 24 Hours",
        "Total Chart time: 1 Day",
        "Total Chart time: 7 Days",
        "Total Chart time: 32 Days",
    };
    // Stays -1 if the query stores nothing, and the range test below then skips the lookup. texts
    // begins at 24 hours, so index 0 matches the third row of kChartTimes, not the first. Only the
    // description changes; comMgr.chartTime is not touched.
    int index = -1;
    GetCtrlIndex(panel, control, &index);
    if (index >= 0 && index < 4 && chartTimeTextCtrl > 0)
        SetCtrlVal(panel, chartTimeTextCtrl, texts[index]);
    return 0;
}

int PrintChart(int panel, int control, int event, void * /*callbackData*/, int /*eventData1*/,
               int /*eventData2*/)
{
    if (event != EVENT_COMMIT)
        return 0;
    int chart = 0;
    if (control == PANEL_PRINT1)
        chart = PANEL_CHART1;
    else if (control == PANEL_PRINT2)
        chart = PANEL_CHART2;
    else
        return 0;
    if (!ConfirmPopup("Print Chart", "Strip chart will be sent to the default printer. Continue?"))
        return 0;

    // Input goes off before events are processed below, or a second click handled there could
    // start another print inside this one.
    SetInputMode(panel, VAL_ALL_OBJECTS, 0);
    DisplayMagicMsg("Printing chart. Please wait...");
    ProcessSystemEvents();

    // The print attributes are shared by the whole application, so the current ones are kept for
    // restoring. The starting values are what gets restored if a query stores nothing.
    int orientation = VAL_PORTRAIT, height = VAL_USE_PRINTER_DEFAULT, width = VAL_USE_PRINTER_DEFAULT;
    GetPrintAttribute(ATTR_ORIENTATION, &orientation);
    GetPrintAttribute(ATTR_PRINT_AREA_HEIGHT, &height);
    GetPrintAttribute(ATTR_PRINT_AREA_WIDTH, &width);
    SetPrintAttributeEx(ATTR_PRINT_AREA_HEIGHT, VAL_USE_ENTIRE_PAPER);
    SetPrintAttributeEx(ATTR_PRINT_AREA_WIDTH, VAL_USE_ENTIRE_PAPER);
    SetPrintAttributeEx(ATTR_ORIENTATION, VAL_LANDSCAPE);

    const int rc = PrintCtrl(panel, chart, nullptr, VAL_FULLPAGE, 1);

    // Runs whether or not printing worked, and before the error box, so that the user meets that
    // message with the wait notice gone and the panel accepting input.
    SetPrintAttributeEx(ATTR_ORIENTATION, orientation);
    SetPrintAttributeEx(ATTR_PRINT_AREA_HEIGHT, height);
    SetPrintAttributeEx(ATTR_PRINT_AREA_WIDTH, width);
    HideMagicMsg();
    SetInputMode(panel, VAL_ALL_OBJECTS, 1);

    // A print dialog the user cancelled is no error to report.
    if (rc < 0 && rc != UIE_PRINT_CANCELLED)
        MyMessageBox("Print Chart", GetUILErrorString(rc), 0, HIST_ERR);
    return 0;
}

int UnitSelect(int, int, int, void *, int, int) { return 0; }
int UnitSelect2(int, int, int, void *, int, int) { return 0; }
int ModeCB(int, int, int, void *, int, int) { return 0; }
