// The strip charts on a real panel: chart times with their axis layout,
// labels and plot intervals, y scaling, unit texts, the readout and ring
// callbacks, and printing a chart to PDF.
#include "data/chart_fixture.h"

#include "controls.h"
#include "interface.h"
#include "printing.h"

#include <QEvent>
#include <QWidget>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <thread>

namespace {

// The expected layout of one chart time. Label positions are x values counted in plots, not in
// seconds: at 0.1 s per plot the label "10s" stands at 100.
struct RowCase {
    std::uint16_t code;
    const char *xName;
    int xDivisions;
    // One more than plotsPerFrame, since a frame has a point on both of its edges.
    int pointsPerScreen;
    double interval;
    const char *total;  // null: the panel's text stays
    const char *settingsText;
    int plotsPerFrame;
    int frames;
    bool wraps;
    double totalSeconds;  // the chart time the row stands for
    size_t labelCount;
    double lastLabel;
    std::map<double, std::string> someLabels;
    // Positions on a division that must stay without a label, where only some divisions are
    // labelled.
    std::vector<double> noLabelAt;
};

// The numbers of a row depend on each other. For 24 hours, 9000 plots at 0.4 s make a frame of one
// hour, and 24 frames reach 216000. A label each 1500 plots, or 10 minutes, gives 216000 / 1500 +
// 1 = 145 labels. For 32 days a day is 310 plots and only every second day has a label, so 16 + 1
// = 17.
const RowCase kRows[] = {
    {CHART_1_HOUR, "10 Seconds/Div (1 Min/Frame)", 6, 601, 0.1, nullptr, "Total Chart time: 1 Hour",
     600, 60, true, 3600, 361, 36000,
     {{0, "0m"}, {100, "10s"}, {500, "50s"}, {600, "1m"}, {700, "10s"}, {35900, "50s"}, {36000, "60m"}},
     {}},
    {CHART_10_HOURS, "1 Minute/Div (10 Min/Frame)", 10, 6001, 0.1, nullptr,
     "Total Chart time: 10 Hours", 6000, 60, true, 36000, 601, 360000,
     {{0, "0m"}, {600, "1m"}, {6000, "10m"}, {360000, "600m"}}, {100}},
    {CHART_24_HOURS, "10 Minutes/Div (1 Hour/Frame)", 6, 9001, 0.4, "24 Hrs",
     "Total Chart time: 24 Hours", 9000, 24, false, 86400, 145, 216000,
     {{0, "0h"}, {1500, "10m"}, {7500, "50m"}, {9000, "1h"}, {10500, "10m"}, {216000, "24h"}}, {}},
    {CHART_1_DAY, "1 Hour/Div (24 Hour/Frame)", 24, 9001, 9.6, "1 Day", "Total Chart time: 1 Day",
     9000, 1, false, 86400, 25, 9000, {{0, "0h"}, {375, "1h"}, {8625, "23h"}, {9000, "1d"}}, {}},
    {CHART_7_DAYS, "1 Day/Div (7 Days/Frame)", 7, 9983, 60.6, "7 Day", "Total Chart time: 7 Days",
     9982, 1, false, 7 * 86400, 8, 9982, {{0, "0d"}, {1426, "1d"}, {9982, "7d"}}, {}},
    {CHART_32_DAYS, "1 Day/Div (32 Days/Frame)", 32, 9921, 278.7, "32 Day",
     "Total Chart time: 32 Days", 9920, 1, false, 32 * 86400, 17, 9920,
     {{0, "0d"}, {620, "2d"}, {1240, "4d"}, {9920, "32d"}}, {310, 930}},
};

// Only for attributes that hold text: the value is copied into the buffer, so a number attribute
// must go through chartInt instead.
std::string chartText(StripChartWidget *c, int attribute)
{
    char buffer[256] = {};
    GetStripChartAttribute(c, attribute, buffer);
    return buffer;
}

int chartInt(StripChartWidget *c, int attribute)
{
    int v = 0;
    GetStripChartAttribute(c, attribute, &v);
    return v;
}

} // namespace

using Charts = ChartPanelTest;

TEST_F(Charts, TestPanelResolvesEveryConstant)
{
    std::string missing;
    RegisterPanelIds("chartpanel.uir", ChartPanelIds, int(std::size(ChartPanelIds)));
    // The names that were not found are printed with the failure.
    EXPECT_EQ(CheckPanelIds("chartpanel.uir", &missing), 0) << missing;
}

TEST_F(Charts, ChartTimeTableRowsAndTheirFrameArithmetic)
{
    for (const RowCase &c : kRows) {
        SCOPED_TRACE(testing::Message() << "code " << c.code);
        const ChartTimeRow *row = FindChartTime(c.code);
        ASSERT_NE(row, nullptr);
        EXPECT_STREQ(row->xAxisName, c.xName);
        EXPECT_EQ(row->xDivisions, c.xDivisions);
        EXPECT_EQ(row->pointsPerScreen, c.pointsPerScreen);
        // The two columns must move together when a row is changed.
        EXPECT_EQ(row->pointsPerScreen, row->plotsPerFrame + 1);
        EXPECT_DOUBLE_EQ(row->plotInterval, c.interval);
        // A null text means that the total on the main panel is left alone, so null and an empty
        // text are not the same here.
        if (c.total)
            EXPECT_STREQ(row->totalText, c.total);
        else
            EXPECT_EQ(row->totalText, nullptr);
        EXPECT_STREQ(row->settingsText, c.settingsText);
        EXPECT_EQ(row->plotsPerFrame, c.plotsPerFrame);
        EXPECT_EQ(row->frames, c.frames);
        EXPECT_EQ(row->wraps, c.wraps);
        // Plots per frame x frames x interval is the chart time (7 and 32
        // days within a few minutes).
        double seconds = row->plotsPerFrame * row->frames * row->plotInterval;
        // Whole plots and rounded intervals do not meet the long times exactly: 9982 x 60.6 s is
        // 109 s over 7 days, and 9920 x 278.7 s is 96 s short of 32 days.
        EXPECT_NEAR(seconds, c.totalSeconds, 200.0);
    }
    // Values outside and between the known codes give null, not the nearest row.
    for (std::uint16_t unknown : {0, 2, 12, 100, 0xFFFF})
        EXPECT_EQ(FindChartTime(unknown), nullptr) << unknown;
}

TEST_F(Charts, ApplyingAChartTimeLaysOutBothChartsLabelsAndPlotInterval)
{
    for (const RowCase &c : kRows) {
        SCOPED_TRACE(testing::Message() << "code " << c.code);
        // Something plotted and counted before.
        for (int ctl : {PANEL_CHART1, PANEL_CHART2}) {
            const double points[6] = {1, 2, 3, 4, 5, 6};
            PlotStripChart(mainPanel, ctl, points, 6, 0, 0, VAL_DOUBLE);
        }
        // Counts other than zero, so the reset is visible in each round.
        comMgr.plotCount = 123;
        comMgr.frameCount = 4;
        // A text that no row contains, which shows whether the total was written or left as it
        // was.
        SetCtrlVal(mainPanel, PANEL_TOTAL, "Panel Total");

        comMgr.chartTime = c.code;
        ApplyChartTime();

        for (int ctl : {PANEL_CHART1, PANEL_CHART2}) {
            StripChartWidget *ch = chart(ctl);
            ASSERT_NE(ch, nullptr);
            EXPECT_EQ(chartInt(ch, ATTR_XDIVISIONS), c.xDivisions);
            EXPECT_EQ(chartInt(ch, ATTR_POINTS_PER_SCREEN), c.pointsPerScreen);
            EXPECT_EQ(chartText(ch, ATTR_XNAME), c.xName);
            EXPECT_EQ(ch->plotCount(), 0) << "chart cleared";
            QMap<double, QString> items = ch->axisItems(VAL_BOTTOM_XAXIS);
            // The exact count catches extra labels that the samples in someLabels would miss.
            EXPECT_EQ(size_t(items.size()), c.labelCount);
            ASSERT_FALSE(items.isEmpty());
            EXPECT_DOUBLE_EQ(items.firstKey(), 0.0);
            EXPECT_DOUBLE_EQ(items.lastKey(), c.lastLabel);
            for (const auto &[x, label] : c.someLabels)
                EXPECT_EQ(items.value(x).toStdString(), label) << "at " << x;
            // In the 32 day row, 310 and 930 are days 1 and 3, which get no label.
            for (double x : c.noLabelAt)
                EXPECT_FALSE(items.contains(x)) << "at " << x;
        }
        // Both charts share one time base, so their labels must be the same throughout.
        EXPECT_EQ(chart(PANEL_CHART1)->axisItems(VAL_BOTTOM_XAXIS),
                  chart(PANEL_CHART2)->axisItems(VAL_BOTTOM_XAXIS));
        EXPECT_EQ(comMgr.plotCount, 0);
        EXPECT_EQ(comMgr.frameCount, 0);
        EXPECT_DOUBLE_EQ(plotInterval(), c.interval);
        EXPECT_EQ(text(mainPanel, PANEL_TOTAL), c.total ? c.total : "Panel Total");
    }
}

TEST_F(Charts, ShortChartTimeKeepsTheTotalTextAndAnUnknownCodeChangesNothing)
{
    // The 24 hour row writes "24 Hrs"; the 1 hour row that follows has no total text, so the older
    // one is expected to stay.
    comMgr.chartTime = CHART_24_HOURS;
    ApplyChartTime();
    comMgr.chartTime = CHART_1_HOUR;
    ApplyChartTime();
    EXPECT_EQ(text(mainPanel, PANEL_TOTAL), "24 Hrs");
    EXPECT_DOUBLE_EQ(plotInterval(), 0.1);
    EXPECT_EQ(chartInt(chart(PANEL_CHART1), ATTR_POINTS_PER_SCREEN), 601);

    // A damaged code is applied to nothing.
    comMgr.chartTime = 99;
    ApplyChartTime();
    EXPECT_EQ(chartInt(chart(PANEL_CHART2), ATTR_POINTS_PER_SCREEN), 601);
    EXPECT_EQ(chartText(chart(PANEL_CHART2), ATTR_XNAME), "10 Seconds/Div (1 Min/Frame)");
    // These are still the 361 labels of the 1 hour row.
    EXPECT_EQ(chart(PANEL_CHART2)->axisItems(VAL_BOTTOM_XAXIS).size(), 361);

    // Relabelling with it clears the charts and their labels and keeps the
    // plot interval.
    SetAxisScalingMode(mainPanel, PANEL_CHART1, VAL_LEFT_YAXIS, VAL_MANUAL, 0, 10);
    // An interval that differs from the 0.1 s in force, so a write by SetAxisLabels would be
    // noticed.
    SetAsyncTimerAttribute(plotTimer, ASYNC_ATTR_INTERVAL, 9.6);
    // The chart time is still 99 here. ApplyChartTime leaves the charts alone with such a code,
    // while a direct call of SetAxisLabels clears them.
    SetAxisLabels();
    EXPECT_TRUE(chart(PANEL_CHART1)->axisItems(VAL_BOTTOM_XAXIS).isEmpty());
    EXPECT_TRUE(chart(PANEL_CHART2)->axisItems(VAL_BOTTOM_XAXIS).isEmpty());
    EXPECT_DOUBLE_EQ(plotInterval(), 9.6);
}

TEST_F(Charts, RelabellingDuringARunHoldsThePlotTimerAndResumesIt)
{
    comMgr.chartTime = CHART_24_HOURS;
    // The timer runs before the layout is applied and has to be running again afterwards, with the
    // new interval.
    SetAsyncTimerAttribute(plotTimer, ASYNC_ATTR_ENABLED, 1);
    ApplyChartTime();
    int enabled = 0;
    GetAsyncTimerAttribute(plotTimer, ASYNC_ATTR_ENABLED, &enabled);
    EXPECT_EQ(enabled, 1);
    EXPECT_DOUBLE_EQ(plotInterval(), 0.4);
    EXPECT_EQ(comMgr.plotCount, 0);
}

// A plot tick that takes its time: it starts, waits, then plots one point
// on the temperature chart and counts itself done.
std::atomic<bool> slowTickStarted{false};
// Atomic because the tick runs on the timer's thread while the test reads these from its own.
std::atomic<int> slowTicksDone{0};
int SlowPlot(int, int, int, void *, int, int)
{
    slowTickStarted = true;
    // Six times the 50 ms interval of the timer, which leaves ample time to call ScaleChartTemp
    // while the tick is still waiting.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const float values[3] = {20.0f, 10.0f, 30.0f};
    PlotStripChart(mainPanel, PANEL_CHART1, values, 3, 0, 0, VAL_FLOAT);
    ++slowTicksDone;
    return 0;
}

TEST_F(Charts, HoldingThePlotTimerWaitsForATickUnderWayAndRestoresTheTimersState)
{
    // The fixture's timer is replaced under the same variable, so the code under test holds the
    // slow one.
    DiscardAsyncTimer(plotTimer);
    slowTickStarted = false;
    slowTicksDone = 0;
    // A tick each 50 ms, without a limit on their number, enabled from the start.
    plotTimer = NewAsyncTimer(0.05, -1, 1, SlowPlot, &comMgr);
    ASSERT_GT(plotTimer, 0);
    // The flag is set before the tick sleeps, so the test goes on while that tick has yet to plot.
    ASSERT_TRUE(PumpUntil([] { return slowTickStarted.load(); }, 2.0));
    ScaleChartTemp();
    // The tick under way had ended and its point was drawn before the clear.
    EXPECT_GE(slowTicksDone.load(), 1);
    // Had the chart been cleared without waiting for the tick, its point would have come
    // afterwards and the count would not be 0.
    EXPECT_EQ(chart(PANEL_CHART1)->plotCount(), 0);
    int enabled = 0;
    GetAsyncTimerAttribute(plotTimer, ASYNC_ATTR_ENABLED, &enabled);
    EXPECT_EQ(enabled, 1);

    // Held while disabled (a run that has just ended), it stays disabled.
    SetAsyncTimerAttribute(plotTimer, ASYNC_ATTR_ENABLED, 0);
    slowTickStarted = false;
    ScaleChartHum();
    GetAsyncTimerAttribute(plotTimer, ASYNC_ATTR_ENABLED, &enabled);
    EXPECT_EQ(enabled, 0);
    // Four intervals of the timer, enough for a tick to show if the hold had switched it on again.
    PumpFor(0.2);
    EXPECT_FALSE(slowTickStarted.load());
}

TEST_F(Charts, TemperatureChartSpansReadingAndSetpointsWith25Margin)
{
    struct Case {
        float temp, lal, hal;
        float min, max;
    };
    // The range runs from the smallest of the three values less 25 to the largest plus 25. In the
    // second row the reading of 80 is above the high setpoint, so the top is 105, while the low
    // setpoint of 10 gives -15 at the bottom.
    const Case cases[] = {
        {20.0f, 10.0f, 30.0f, -15.0f, 55.0f},
        {80.0f, 10.0f, 30.0f, -15.0f, 105.0f},
        {-40.0f, 10.0f, 30.0f, -65.0f, 55.0f},
        {70.0f, 32.0f, 212.0f, 7.0f, 237.0f},  // Fahrenheit: the same margin
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.temp << " " << c.lal << " " << c.hal);
        const double points[3] = {1, 2, 3};
        // Puts a point on the chart and the counters off zero, so each case shows that rescaling
        // starts the chart anew.
        PlotStripChart(mainPanel, PANEL_CHART1, points, 3, 0, 0, VAL_DOUBLE);
        comMgr.plotCount = 7;
        comMgr.frameCount = 1;
        comMgr.temperature = c.temp;
        comMgr.lal = c.lal;
        comMgr.hal = c.hal;
        ScaleChartTemp();
        EXPECT_FLOAT_EQ(comMgr.chartMin, c.min);
        EXPECT_FLOAT_EQ(comMgr.chartMax, c.max);
        StripChartWidget *ch = chart(PANEL_CHART1);
        EXPECT_EQ(ch->yScalingMode(), VAL_MANUAL);
        // The limits kept in comMgr and those on the chart itself must agree.
        EXPECT_DOUBLE_EQ(ch->yMin(), c.min);
        EXPECT_DOUBLE_EQ(ch->yMax(), c.max);
        EXPECT_EQ(ch->plotCount(), 0);
        EXPECT_EQ(comMgr.plotCount, 0);
        EXPECT_EQ(comMgr.frameCount, 0);
    }
}

TEST_F(Charts, HumidityChartIsAlways0To100)
{
    // Three unit values, to show that the range does not depend on the unit.
    for (int unit : {0, 1, 7}) {
        const double points[3] = {1, 2, 3};
        PlotStripChart(mainPanel, PANEL_CHART2, points, 3, 0, 0, VAL_DOUBLE);
        comMgr.humUnit = static_cast<std::uint8_t>(unit);
        // A reading beyond the scale must not stretch it.
        comMgr.humidity = 150.0f;
        comMgr.plotCount = 9;
        ScaleChartHum();
        EXPECT_FLOAT_EQ(comMgr.chartMin2, 0.0f);
        EXPECT_FLOAT_EQ(comMgr.chartMax2, 100.0f);
        StripChartWidget *ch = chart(PANEL_CHART2);
        EXPECT_EQ(ch->yScalingMode(), VAL_MANUAL);
        EXPECT_DOUBLE_EQ(ch->yMin(), 0.0);
        EXPECT_DOUBLE_EQ(ch->yMax(), 100.0);
        EXPECT_EQ(ch->plotCount(), 0);
        EXPECT_EQ(comMgr.plotCount, 0);
    }
}

TEST_F(Charts, UnitTextsAxisNamesAndTheirInfoLines)
{
    struct Case {
        int unit;
        const char *unitText, *axisName, *line;
    };
    // Only 1 means Celsius; 0, 2 and 255 all give Fahrenheit. The texts are split after the degree
    // sign because C and F are hexadecimal digits and would otherwise be read as part of the \xB0
    // escape.
    const Case cases[] = {
        {1, "\xB0" "C", "Temperature (\xB0" "C)", "Global temperature units: Celsius"},
        {0, "\xB0" "F", "Temperature (\xB0" "F)", "Global temperature units: Fahrenheit"},
        {2, "\xB0" "F", "Temperature (\xB0" "F)", "Global temperature units: Fahrenheit"},
        {255, "\xB0" "F", "Temperature (\xB0" "F)", "Global temperature units: Fahrenheit"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.unit);
        lines.clear();
        ChangeUnitsTemp(c.unit);
        EXPECT_EQ(text(mainPanel, PANEL_TEMP_UNIT), c.unitText);
        EXPECT_EQ(chartText(chart(PANEL_CHART1), ATTR_YNAME), c.axisName);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].first, HIST_INFO);
        EXPECT_NE(lines[0].second.find(c.line), std::string::npos) << lines[0].second;
    }
    EXPECT_EQ(chartText(chart(PANEL_CHART2), ATTR_YNAME), "Panel Y2") << "chart 2 untouched";

    for (int unit : {0, 1, 9}) {
        SCOPED_TRACE(unit);
        lines.clear();
        // Set to two decimals first, so that the change to none can be seen.
        SetCtrlAttribute(mainPanel, PANEL_HUM, ATTR_PRECISION, 2);
        ChangeUnitsHum(unit);
        EXPECT_EQ(text(mainPanel, PANEL_HUM_UNIT), "%RH");
        EXPECT_EQ(chartText(chart(PANEL_CHART2), ATTR_YNAME), "Humidity (%RH)");
        int precision = -1;
        GetCtrlAttribute(mainPanel, PANEL_HUM, ATTR_PRECISION, &precision);
        EXPECT_EQ(precision, 0);
        // Other lines may be reported along with this one, so only the matching lines are counted,
        // and there must be exactly one.
        int infos = 0;
        for (const auto &[kind, line] : lines)
            if (line.find("Global humidity units: %RH") != std::string::npos) {
                EXPECT_EQ(kind, HIST_INFO);
                ++infos;
            }
        EXPECT_EQ(infos, 1);
    }
}

TEST_F(Charts, ReadoutEventsBringTheUnitTextsToTheFront)
{
    QWidget *tempUnit = ControlWidget(mainPanel, PANEL_TEMP_UNIT);
    QWidget *humUnit = ControlWidget(mainPanel, PANEL_HUM_UNIT);
    ASSERT_TRUE(tempUnit && humUnit);
    QWidget *parent = tempUnit->parentWidget();
    // Qt keeps sibling widgets in their parent's child list in stacking order, the topmost last.
    // The two unit texts are skipped, so either may lie above the other, and hidden widgets cover
    // nothing.
    auto inFront = [parent](QWidget *w) {
        // Of the sibling widgets, the unit text and the ones after it in
        // stacking order: in front means no readout or chart above it.
        QObjectList kids = parent->children();
        qsizetype at = kids.indexOf(w);
        for (qsizetype i = at + 1; i < kids.size(); ++i)
            if (auto *sibling = qobject_cast<QWidget *>(kids[i]))
                if (sibling != ControlWidget(mainPanel, PANEL_TEMP_UNIT) &&
                    sibling != ControlWidget(mainPanel, PANEL_HUM_UNIT) && sibling->isVisible())
                    return false;
        return true;
    };
    struct Case {
        int event;
        bool raises;
    };
    // Clicks, focus and commit raise the texts; losing the focus, a value change and a key press
    // do not.
    const Case cases[] = {{EVENT_COMMIT, true},       {EVENT_LEFT_CLICK, true},
                          {EVENT_RIGHT_CLICK, true},  {EVENT_GOT_FOCUS, true},
                          {EVENT_LOST_FOCUS, false},  {EVENT_VAL_CHANGED, false},
                          {EVENT_KEYPRESS, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.event);
        // Both go to the back before each event, and the ASSERT below makes sure that something
        // covers the text, or the check afterwards would prove nothing.
        tempUnit->lower();
        humUnit->lower();
        ASSERT_FALSE(inFront(tempUnit));
        // The event comes from the temperature readout, yet both unit texts are expected in front.
        EXPECT_EQ(QuartzReadout(mainPanel, PANEL_TEMP, c.event, nullptr, 0, 0), 0);
        EXPECT_EQ(inFront(tempUnit), c.raises);
        EXPECT_EQ(inFront(humUnit), c.raises);
    }
}

TEST_F(Charts, ChartTimeRingSetsThePageTextByIndex)
{
    RegisterPanelIds("chartpanel.uir", ChartPanelIds, int(std::size(ChartPanelIds)));
    int page = LoadPanel(0, "chartpanel.uir", CHARTPAGE);
    ASSERT_GT(page, 0);
    // Tells the ring callback which control on the page takes the text. It is set back to 0 at the
    // end, before the page is discarded.
    chartTimeTextCtrl = CHARTPAGE_TOTAL;
    const char *const expected[] = {"Total Chart time: 24 Hours", "Total Chart time: 1 Day",
                                    "Total Chart time: 7 Days", "Total Chart time: 32 Days",
                                    nullptr, nullptr};
    // Indexes 0 to 3 have a text of their own; 4 and 5 have none and leave the page's text in
    // place.
    for (int index = 0; index < 6; ++index) {
        SCOPED_TRACE(index);
        SetCtrlVal(page, CHARTPAGE_TOTAL, "Page Total");
        SetCtrlIndex(page, CHARTPAGE_TIME, index);
        // The commit comes first, while the page still shows its own text, so a reaction to it
        // could not be hidden by the value change.
        EXPECT_EQ(ChartTime(page, CHARTPAGE_TIME, EVENT_COMMIT, nullptr, 0, 0), 0);
        EXPECT_EQ(text(page, CHARTPAGE_TOTAL), "Page Total") << "only a value change counts";
        EXPECT_EQ(ChartTime(page, CHARTPAGE_TIME, EVENT_VAL_CHANGED, nullptr, 0, 0), 0);
        EXPECT_EQ(text(page, CHARTPAGE_TOTAL), expected[index] ? expected[index] : "Page Total");
    }
    chartTimeTextCtrl = 0;
    DiscardPanel(page);
}

// ---- Printing -----------------------------------------------------------------

namespace {

// Returns what the command wrote to its standard output. If it could not be started the result is
// empty, which the callers notice when they fail to parse it.
std::string run(const std::string &cmd)
{
    std::string out;
    if (FILE *p = popen(cmd.c_str(), "r")) {
        char b[4096];
        size_t n;
        while ((n = fread(b, 1, sizeof b, p)) > 0)
            out.append(b, n);
        pclose(p);
    }
    return out;
}

// Pixels of the printed page (rendered at a low resolution) that are clearly
// red and clearly blue.
std::pair<int, int> redAndBluePixels(const std::string &pdf)
{
    // Without an output name pdftoppm writes the picture to its standard output, here at 30 dots
    // per inch.
    std::string ppm = run("pdftoppm -r 30 '" + pdf + "'");
    int w = 0, h = 0, maxv = 0, used = 0;
    // %n stores how many characters were read but is not counted in the result, so a complete
    // header gives 3. Returning -1 for both colours fails the checks for red and for blue alike.
    if (std::sscanf(ppm.c_str(), "P6 %d %d %d%n", &w, &h, &maxv, &used) != 3 || maxv != 255)
        return {-1, -1};
    // A single white space character separates the header from the pixels.
    size_t at = size_t(used) + 1;
    if (ppm.size() < at + size_t(w) * h * 3)
        return {-1, -1};
    int red = 0, blue = 0;
    for (size_t i = at; i + 2 < ppm.size(); i += 3) {
        auto r = static_cast<unsigned char>(ppm[i]), g = static_cast<unsigned char>(ppm[i + 1]),
             b = static_cast<unsigned char>(ppm[i + 2]);
        // The limits leave out the blended pixels at the edges and the colours of lines and text.
        if (r > 200 && g < 60 && b < 60)
            ++red;
        if (b > 200 && r < 60 && g < 60)
            ++blue;
    }
    return {red, blue};
}

// Records what the wait message showed while it was on the screen.
class ShowSpy : public QObject {
public:
    // Watches the panel's own widget. Qt takes the filter off by itself when this object is
    // destroyed.
    explicit ShowSpy(int panel) : panel_(panel) { PanelWidget(panel)->installEventFilter(this); }
    std::vector<std::string> shown;

protected:
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::Show) {
            char b[128] = {};
            // The text is read at the moment of showing, because the panel is hidden again by the
            // time the button press returns.
            GetCtrlValString(panel_, MAGICMSG_TEXT, b, sizeof b);
            shown.emplace_back(b);
        }
        // False lets the event go on to the panel, so watching does not change how it is shown.
        return false;
    }

private:
    int panel_;
};

// A snapshot of the print settings that printing a chart changes or could change. Comparing one
// taken before with one taken after shows whether they were put back.
struct PrintAttrs {
    int orientation = -99, height = -99, width = -99;
    static PrintAttrs now()
    {
        PrintAttrs a;
        GetPrintAttribute(ATTR_ORIENTATION, &a.orientation);
        GetPrintAttribute(ATTR_PRINT_AREA_HEIGHT, &a.height);
        GetPrintAttribute(ATTR_PRINT_AREA_WIDTH, &a.width);
        return a;
    }
    bool operator==(const PrintAttrs &) const = default;
};

} // namespace

// Adds the wait message, its spy and known printer settings to the chart panel. The output goes to
// a PDF file through an environment variable that each test sets for itself.
class ChartPrint : public ChartPanelTest {
protected:
    void SetUp() override
    {
        ChartPanelTest::SetUp();
        magicmsg__ = LoadPanel(mainPanel, "chartpanel.uir", MAGICMSG);
        ASSERT_GT(magicmsg__, 0);
        spy = std::make_unique<ShowSpy>(magicmsg__);
        comMgr.tempUnit = 1;
        ChangeUnitsTemp(1);
        ChangeUnitsHum(0);
        comMgr.chartTime = CHART_24_HOURS;
        ApplyChartTime();
        // Portrait is set on purpose: the chart is printed in landscape, so a missing restore
        // shows up as a difference from the snapshot.
        SetPrintAttributeEx(ATTR_ORIENTATION, VAL_PORTRAIT);
        SetPrintAttributeEx(ATTR_PRINT_AREA_HEIGHT, VAL_USE_PRINTER_DEFAULT);
        SetPrintAttributeEx(ATTR_PRINT_AREA_WIDTH, VAL_USE_PRINTER_DEFAULT);
        before = PrintAttrs::now();
        // The unit changes above write history lines, which would spoil the tests that expect
        // none.
        lines.clear();
    }
    void TearDown() override
    {
        // Clears the variable even after a failed test, so the next one does not inherit its file.
        unsetenv("KORVO_PRINT_TO_PDF");
        spy.reset();
        ChartPanelTest::TearDown();
    }
    // The user presses a print button.
    int press(int button) { return SimulateUserEvent(mainPanel, button, EVENT_COMMIT, 0, 0); }

    std::unique_ptr<ShowSpy> spy;
    PrintAttrs before;
};

TEST_F(ChartPrint, PrintsTheButtonsChartLandscapeAndRestoresThePrinter)
{
    // The charts' plot areas in two colours, to tell them apart on paper.
    SetStripChartAttribute(chart(PANEL_CHART1), ATTR_PLOT_BGCOLOR, 0xFF0000);
    SetStripChartAttribute(chart(PANEL_CHART2), ATTR_PLOT_BGCOLOR, 0x0000FF);
    struct Case {
        int button;
        bool red;  // chart 1
    };
    const Case cases[] = {{PANEL_PRINT1, true}, {PANEL_PRINT2, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.button);
        std::string pdf = std::filesystem::absolute("chart" + std::to_string(c.button) + ".pdf");
        setenv("KORVO_PRINT_TO_PDF", pdf.c_str(), 1);
        popups.clear();
        spy->shown.clear();
        popups.push(1);
        EXPECT_EQ(press(c.button), 0);

        auto seen = popups.seen();
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].kind, "confirm");
        EXPECT_EQ(seen[0].title, "Print Chart");
        EXPECT_EQ(seen[0].text, "Strip chart will be sent to the default printer. Continue?");
        EXPECT_EQ(spy->shown, std::vector<std::string>{"Printing chart. Please wait..."});
        EXPECT_FALSE(PanelWidget(magicmsg__)->isVisible()) << "wait message hidden again";

        ASSERT_TRUE(std::filesystem::exists(pdf));
        // Each chart has a colour of its own, so one colour present and the other at zero proves
        // that only the chart of the pressed button is on the page.
        auto [red, blue] = redAndBluePixels(pdf);
        if (c.red) {
            EXPECT_GT(red, 1000);
            EXPECT_EQ(blue, 0);
        } else {
            EXPECT_GT(blue, 1000);
            EXPECT_EQ(red, 0);
        }
        // Landscape: the page is wider than high.
        double w = 0, h = 0;
        std::string info = run("pdfinfo '" + pdf + "'");
        size_t at = info.find("Page size:");
        ASSERT_NE(at, std::string::npos) << info;
        // A blank in the format matches any run of blanks, including the padding that pdfinfo puts
        // before the numbers.
        ASSERT_EQ(std::sscanf(info.c_str() + at, "Page size: %lf x %lf", &w, &h), 2) << info;
        EXPECT_GT(w, h);

        EXPECT_TRUE(PrintAttrs::now() == before);
        EXPECT_TRUE(lines.empty());
        // The panel takes input again: a second press asks again.
        popups.clear();
        EXPECT_EQ(press(c.button), 0);
        EXPECT_EQ(popups.count(), 1u);
    }
}

TEST_F(ChartPrint, NoAtTheQuestionPrintsNothing)
{
    std::string pdf = std::filesystem::absolute("never.pdf");
    setenv("KORVO_PRINT_TO_PDF", pdf.c_str(), 1);
    // Zero answers no, so neither the wait message nor the file may appear.
    popups.push(0);
    EXPECT_EQ(press(PANEL_PRINT1), 0);
    EXPECT_EQ(popups.count(), 1u);
    EXPECT_TRUE(spy->shown.empty());
    EXPECT_FALSE(std::filesystem::exists(pdf));
    EXPECT_TRUE(PrintAttrs::now() == before);
}

TEST_F(ChartPrint, PrintErrorIsShownWithoutAHistoryLine)
{
    // The folder does not exist, so the file cannot be created and the print fails after the
    // question was answered with yes.
    setenv("KORVO_PRINT_TO_PDF", "/nonexistent-folder/chart.pdf", 1);
    popups.push(1);
    // Beeps are compared as a difference, since only those of this press matter.
    int beeps = BeepCount();
    EXPECT_EQ(press(PANEL_PRINT2), 0);
    auto seen = popups.seen();
    // The question comes first and the error message second.
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1].kind, "message");
    EXPECT_EQ(seen[1].title, "Print Chart");
    EXPECT_EQ(seen[1].text, GetUILErrorString(UIE_PRINT_FAILED));
    EXPECT_EQ(BeepCount(), beeps + 1);
    EXPECT_TRUE(lines.empty());
    // The wait message did appear before the failure and must be hidden again all the same.
    EXPECT_EQ(spy->shown.size(), 1u);
    EXPECT_FALSE(PanelWidget(magicmsg__)->isVisible());
    // The printer settings have to be restored on the error path as well.
    EXPECT_TRUE(PrintAttrs::now() == before);
    // Input is back after the error.
    popups.clear();
    EXPECT_EQ(press(PANEL_PRINT1), 0);
    EXPECT_EQ(popups.count(), 1u);
}
