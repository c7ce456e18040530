// Strip chart: points per screen and scrolling, clearing, labels at plot
// numbers, y scaling, trace colours, and plotting from another thread.
#include <gtest/gtest.h>

#include "stripchart.h"
#include "panels.h"
#include "pump.h"

#include <qcustomplot.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>

#include <array>
#include <memory>
#include <string>
#include <thread>

namespace {
// A chart as the main panel has it: 3 traces, 601 points per screen.
std::unique_ptr<StripChartWidget> makeChart(int pps = 601)
{
    auto chart = std::make_unique<StripChartWidget>(nullptr, 3);
    chart->resize(600, 300);
    EXPECT_EQ(SetStripChartAttribute(chart.get(), ATTR_POINTS_PER_SCREEN, pps), 0);
    return chart;
}

// One plot tick: reading, low and high setpoint, single precision.
void plotTick(StripChartWidget *c, float reading, float low = 10, float high = 30)
{
    const float v[3] = {reading, low, high};
    ASSERT_EQ(PlotStripChart(c, v, 3, 0, 0, VAL_FLOAT), 0);
}

std::vector<double> tickPositions(StripChartWidget *c)
{
    c->replotNow();
    auto ticks = c->customPlot()->xAxis->tickVector();
    return {ticks.begin(), ticks.end()};
}
} // namespace

TEST(StripChart, ScreenFillsThenScrollsByOnePointPerPlot)
{
    auto chart = makeChart();
    struct Case {
        int total;     // points plotted since the clear
        double xMin;   // expected screen
    } cases[] = {{1, 0}, {600, 0}, {601, 0}, {602, 1}, {700, 99}, {36000, 35399}};
    int plotted = 0;
    for (const Case &k : cases) {
        SCOPED_TRACE(k.total);
        for (; plotted < k.total; ++plotted)
            plotTick(chart.get(), float(plotted));
        EXPECT_EQ(chart->plotCount(), k.total);
        chart->replotNow();
        EXPECT_DOUBLE_EQ(chart->customPlot()->xAxis->range().lower, k.xMin);
        EXPECT_DOUBLE_EQ(chart->customPlot()->xAxis->range().upper, k.xMin + 600);
        // Each trace holds the points on screen (and one to its left); the
        // reading trace has the values at their plot numbers.
        auto data = chart->traceData(1);
        ASSERT_FALSE(data.empty());
        EXPECT_LE(data.size(), 602u);
        EXPECT_LE(data.front().first, k.xMin);
        EXPECT_EQ(data.back(), std::make_pair(double(k.total - 1), double(k.total - 1)));
        EXPECT_EQ(chart->traceData(3).back().second, 30.0);
    }
}

TEST(StripChart, ClearRemovesAllPointsAndRestartsAtZero)
{
    auto chart = makeChart();
    for (int i = 0; i < 700; ++i)
        plotTick(chart.get(), 20);
    ASSERT_EQ(ClearStripChart(chart.get()), 0);
    EXPECT_EQ(chart->plotCount(), 0);
    for (int t = 1; t <= 3; ++t)
        EXPECT_TRUE(chart->traceData(t).empty());
    plotTick(chart.get(), 21);
    EXPECT_EQ(chart->traceData(1), (std::vector<std::pair<double, double>>{{0.0, 21.0}}));
    chart->replotNow();
    EXPECT_DOUBLE_EQ(chart->customPlot()->xAxis->range().lower, 0);
    EXPECT_DOUBLE_EQ(chart->customPlot()->xAxis->range().upper, 600);
}

TEST(StripChart, PlotReadsInterleavedValuesAndRejectsBadCalls)
{
    auto chart = makeChart();
    // Start at index 1 and skip one element after each value.
    const double values[] = {-1, 1, -1, 2, -1, 3, -1, 4, -1, 5, -1, 6};
    ASSERT_EQ(PlotStripChart(chart.get(), values, 6, 1, 1, VAL_DOUBLE), 0);
    EXPECT_EQ(chart->plotCount(), 2);
    EXPECT_EQ(chart->traceData(1), (std::vector<std::pair<double, double>>{{0, 1}, {1, 4}}));
    EXPECT_EQ(chart->traceData(3), (std::vector<std::pair<double, double>>{{0, 3}, {1, 6}}));
    const short shorts[] = {7, 8, 9};
    ASSERT_EQ(PlotStripChart(chart.get(), shorts, 3, 0, 0, VAL_SHORT_INTEGER), 0);
    EXPECT_EQ(chart->traceData(2).back(), std::make_pair(2.0, 8.0));

    struct Bad {
        const void *array;
        int n, start, skip, type;
    } bad[] = {
        {values, 4, 0, 0, VAL_DOUBLE},   // not one value per trace
        {values, -3, 0, 0, VAL_DOUBLE},
        {values, 3, -1, 0, VAL_DOUBLE},
        {values, 3, 0, -1, VAL_DOUBLE},
        {values, 3, 0, 0, VAL_STRING},
        {nullptr, 3, 0, 0, VAL_DOUBLE},
    };
    for (const Bad &b : bad) {
        SCOPED_TRACE(b.n);
        EXPECT_LT(PlotStripChart(chart.get(), b.array, b.n, b.start, b.skip, b.type), 0);
    }
    EXPECT_LT(PlotStripChart(static_cast<StripChartWidget *>(nullptr), values, 3, 0, 0, VAL_DOUBLE), 0);
    EXPECT_EQ(chart->plotCount(), 3);
}

TEST(StripChart, AxisLabelsStandAtPlotNumbersAndScrollIntoView)
{
    auto chart = makeChart();
    // The one-hour label set: "0m", then 10s..50s and the minute, every 100 plots.
    ASSERT_EQ(InsertAxisItem(chart.get(), VAL_BOTTOM_XAXIS, -1, "0m", 0), 0);
    for (int m = 1; m <= 60; ++m) {
        for (int s = 10; s <= 50; s += 10)
            InsertAxisItem(chart.get(), VAL_BOTTOM_XAXIS, -1, (std::to_string(s) + "s").c_str(),
                           600.0 * (m - 1) + 10 * s);
        InsertAxisItem(chart.get(), VAL_BOTTOM_XAXIS, -1, (std::to_string(m) + "m").c_str(), 600.0 * m);
    }
    auto items = chart->axisItems(VAL_BOTTOM_XAXIS);
    ASSERT_EQ(items.size(), 361);
    EXPECT_EQ(items.value(600), "1m");
    EXPECT_EQ(items.value(36000), "60m");

    plotTick(chart.get(), 20);
    EXPECT_EQ(tickPositions(chart.get()), (std::vector<double>{0, 100, 200, 300, 400, 500, 600}));
    for (int i = 1; i < 750; ++i)
        plotTick(chart.get(), 20);
    // Screen [149, 749]: the labels from 200 to 700 have scrolled in.
    EXPECT_EQ(tickPositions(chart.get()), (std::vector<double>{200, 300, 400, 500, 600, 700}));
    auto labels = chart->customPlot()->xAxis->tickVectorLabels();
    EXPECT_EQ(labels.front(), "20s");
    EXPECT_EQ(labels[4], "1m");

    // Deleting a range, then everything; bad indexes change nothing.
    EXPECT_EQ(DeleteAxisItem(chart.get(), VAL_BOTTOM_XAXIS, 1, 5), 0);
    EXPECT_EQ(chart->axisItems(VAL_BOTTOM_XAXIS).size(), 356);
    EXPECT_FALSE(chart->axisItems(VAL_BOTTOM_XAXIS).contains(100));
    EXPECT_LT(DeleteAxisItem(chart.get(), VAL_BOTTOM_XAXIS, 356, 1), 0);
    EXPECT_LT(DeleteAxisItem(chart.get(), VAL_BOTTOM_XAXIS, 350, 10), 0);
    EXPECT_LT(InsertAxisItem(chart.get(), VAL_BOTTOM_XAXIS, 400, "x", 5), 0);
    EXPECT_EQ(DeleteAxisItem(chart.get(), VAL_BOTTOM_XAXIS, 0, -1), 0);
    EXPECT_TRUE(chart->axisItems(VAL_BOTTOM_XAXIS).isEmpty());
    EXPECT_EQ(DeleteAxisItem(chart.get(), VAL_BOTTOM_XAXIS, 0, -1), 0);  // already empty: fine

    // Without labels the x divisions apply: 6 divisions of a 600-plot screen.
    ClearStripChart(chart.get());
    SetStripChartAttribute(chart.get(), ATTR_XDIVISIONS, 6);
    EXPECT_EQ(tickPositions(chart.get()), (std::vector<double>{0, 100, 200, 300, 400, 500, 600}));
}

TEST(StripChart, AxisNamesKeepWindows1252Text)
{
    auto chart = makeChart();
    ASSERT_EQ(SetStripChartAttribute(chart.get(), ATTR_YNAME, "Temperature (\xB0" "C)"), 0);
    ASSERT_EQ(SetStripChartAttribute(chart.get(), ATTR_XNAME, "10 Seconds/Div (1 Min/Frame)"), 0);
    EXPECT_EQ(chart->yName(), QString::fromUtf8("Temperature (°C)"));
    char buf[256];
    ASSERT_EQ(GetStripChartAttribute(chart.get(), ATTR_YNAME, buf), 0);
    EXPECT_STREQ(buf, "Temperature (\xB0" "C)");
    ASSERT_EQ(GetStripChartAttribute(chart.get(), ATTR_XNAME, buf), 0);
    EXPECT_STREQ(buf, "10 Seconds/Div (1 Min/Frame)");
    int pps = 0;
    ASSERT_EQ(GetStripChartAttribute(chart.get(), ATTR_POINTS_PER_SCREEN, &pps), 0);
    EXPECT_EQ(pps, 601);
    EXPECT_LT(SetStripChartAttribute(chart.get(), ATTR_POINTS_PER_SCREEN, 1), 0);
    EXPECT_LT(SetStripChartAttribute(chart.get(), ATTR_YNAME, 5), 0);  // wrong value type
    EXPECT_LT(SetStripChartAttribute(chart.get(), 9999, 1), 0);
}

TEST(StripChart, ManualYScalingHoldsAndOutOfRangeValuesStillPlot)
{
    auto chart = makeChart();
    ASSERT_EQ(SetAxisScalingMode(chart.get(), VAL_LEFT_YAXIS, VAL_MANUAL, -15, 55), 0);
    plotTick(chart.get(), 80, 10, 30);
    chart->replotNow();
    EXPECT_DOUBLE_EQ(chart->customPlot()->yAxis->range().lower, -15);
    EXPECT_DOUBLE_EQ(chart->customPlot()->yAxis->range().upper, 55);
    EXPECT_EQ(chart->traceData(1).back().second, 80);

    // Autoscale follows what is on screen.
    ASSERT_EQ(SetAxisScalingMode(chart.get(), VAL_LEFT_YAXIS, VAL_AUTOSCALE, 0, 0), 0);
    chart->replotNow();
    EXPECT_LE(chart->customPlot()->yAxis->range().lower, 10);
    EXPECT_GE(chart->customPlot()->yAxis->range().upper, 80);

    for (auto [axis, mode, lo, hi] : {std::array<double, 4>{VAL_LEFT_YAXIS, VAL_MANUAL, 5, 5},
                                      {VAL_LEFT_YAXIS, VAL_MANUAL, 10, 0},
                                      {VAL_LEFT_YAXIS, 7, 0, 100},
                                      {VAL_BOTTOM_XAXIS, VAL_MANUAL, 0, 100}}) {
        SCOPED_TRACE(testing::Message() << axis << " " << mode << " " << lo << " " << hi);
        EXPECT_LT(SetAxisScalingMode(chart.get(), int(axis), int(mode), lo, hi), 0);
    }
}

TEST(StripChart, TraceColoursReachTheDrawing)
{
    auto chart = makeChart(11);
    ASSERT_EQ(SetAxisScalingMode(chart.get(), VAL_LEFT_YAXIS, VAL_MANUAL, 0, 100), 0);
    ASSERT_EQ(SetTraceAttribute(chart.get(), 1, ATTR_TRACE_COLOR, 0x0080C0), 0);
    ASSERT_EQ(SetTraceAttribute(chart.get(), 2, ATTR_TRACE_COLOR, 0xFF00FF), 0);
    ASSERT_EQ(SetTraceAttribute(chart.get(), 3, ATTR_TRACE_VISIBLE, 0), 0);
    SetTraceAttribute(chart.get(), 3, ATTR_TRACE_COLOR, 0x00FF00);
    SetTraceAttribute(chart.get(), 1, ATTR_TRACE_THICKNESS, 3);
    SetTraceAttribute(chart.get(), 2, ATTR_TRACE_THICKNESS, 3);
    EXPECT_EQ(chart->traceColor(1), QColor(0x00, 0x80, 0xC0));
    for (int t : {0, 4})
        EXPECT_LT(SetTraceAttribute(chart.get(), t, ATTR_TRACE_COLOR, 0), 0);
    EXPECT_LT(SetTraceAttribute(chart.get(), 1, 9999, 0), 0);

    for (int i = 0; i < 11; ++i)
        plotTick(chart.get(), 25, 50, 75);
    QImage image(600, 300, QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter p(&image);
        RenderStripChart(chart.get(), p, image.rect());
    }
    auto count = [&](QRgb rgb) {
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                n += (image.pixel(x, y) & 0xFFFFFF) == (rgb & 0xFFFFFF);
        return n;
    };
    EXPECT_GT(count(qRgb(0x00, 0x80, 0xC0)), 200);  // a 3-pixel line across the plot
    EXPECT_GT(count(qRgb(0xFF, 0x00, 0xFF)), 200);
    EXPECT_EQ(count(qRgb(0x00, 0xFF, 0x00)), 0);     // the hidden trace
}

TEST(StripChart, RedrawsAreCoalesced)
{
    auto chart = makeChart();
    chart->show();
    PumpFor(0.1);
    int before = chart->replotCount();
    for (int i = 0; i < 1000; ++i)
        plotTick(chart.get(), float(i % 50));
    PumpFor(1.2);
    int redraws = chart->replotCount() - before;
    EXPECT_GE(redraws, 1);
    EXPECT_LE(redraws, 2);  // new points redraw at most once a second
}

TEST(StripChartThreads, PointsFromTheTimerThreadArriveInOrder)
{
    auto chart = makeChart();
    StripChartWidget *c = chart.get();
    // As the plot timer does: plots, a clear when the frames wrap, more plots.
    std::thread timer([c] {
        for (int i = 0; i < 3000; ++i) {
            if (i == 1500)
                ClearStripChart(c);
            const float v[3] = {float(i), float(-i), 1.0f};
            PlotStripChart(c, v, 3, 0, 0, VAL_FLOAT);
        }
    });
    ASSERT_TRUE(PumpUntil([&] { return !c->traceData(1).empty() && c->traceData(1).back().second == 2999; }, 10));
    timer.join();
    PumpFor(0.05);
    EXPECT_EQ(c->plotCount(), 1500);
    auto data = c->traceData(1);
    auto low = c->traceData(2);
    ASSERT_EQ(data.size(), 602u);
    for (std::size_t i = 0; i < data.size(); ++i) {
        EXPECT_EQ(data[i].first, 898.0 + double(i));          // x restarted at the clear
        EXPECT_EQ(data[i].second, 1500.0 + 898.0 + double(i));
        EXPECT_EQ(low[i].second, -data[i].second);
    }
}

// The timer thread's points wait for the next redraw and arrive together;
// a call on the interface thread finds the points posted before it already
// plotted, so a clear there is never followed by older points.
TEST(StripChartThreads, TimerThreadPointsArriveTogetherBeforeLaterCalls)
{
    auto chart = makeChart();
    StripChartWidget *c = chart.get();
    chart->show();
    PumpFor(0.1);
    auto plotFromTimer = [c](int n) {
        std::thread([c, n] {
            for (int i = 0; i < n; ++i) {
                const float v[3] = {float(i), 10, 30};
                PlotStripChart(c, v, 3, 0, 0, VAL_FLOAT);
            }
        }).join();
    };
    plotFromTimer(20);
    PumpFor(0.3);
    EXPECT_EQ(c->plotCount(), 0);
    ASSERT_TRUE(PumpUntil([&] { return c->plotCount() == 20; }, 3));

    plotFromTimer(5);
    ASSERT_EQ(ClearStripChart(c), 0);
    EXPECT_EQ(c->plotCount(), 0);
    PumpFor(1.3);
    EXPECT_EQ(c->plotCount(), 0);
    EXPECT_TRUE(c->traceData(1).empty());
}

// ---- through the panel layer ---------------------------------------------------
namespace {
enum { CHARTP = 1, CHARTP_CHART = 2, CHARTP_LED = 3 };
const PanelIdEntry chartIds[] = {
    {CHARTP, 0, "CHARTP"}, {CHARTP_CHART, CHARTP, "CHARTP_CHART"}, {CHARTP_LED, CHARTP, "CHARTP_LED"}};

int loadChartPanel()
{
    QFile f("chartp.ui");
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(R"(<?xml version="1.0" encoding="UTF-8"?>
<ui version="4.0"><class>CHARTP</class>
 <widget class="QWidget" name="CHARTP">
  <property name="geometry"><rect><x>0</x><y>0</y><width>700</width><height>400</height></rect></property>
  <widget class="KorvoStripChart" name="CHARTP_CHART">
   <property name="geometry"><rect><x>10</x><y>10</y><width>600</width><height>300</height></rect></property>
   <property name="pointsPerScreen"><number>601</number></property>
   <property name="trace2Color"><color><red>0</red><green>0</green><blue>255</blue></color></property>
  </widget>
  <widget class="KorvoLed" name="CHARTP_LED"/>
 </widget>
</ui>
)");
    f.close();
    setenv("KORVO_UI_DIR", QDir::currentPath().toLocal8Bit().constData(), 1);
    RegisterPanelIds("chartp", chartIds, 3);
    RegisterStripChartControl();
    return LoadPanel(0, "chartp.uir", CHARTP);
}
} // namespace

TEST(StripChartPanelThreads, CallsAddressedByPanelAndControl)
{
    int panel = loadChartPanel();
    ASSERT_GT(panel, 0);
    auto *chart = qobject_cast<StripChartWidget *>(ControlWidget(panel, CHARTP_CHART));
    ASSERT_NE(chart, nullptr);
    EXPECT_EQ(chart->pointsPerScreen(), 601);  // from the panel definition
    EXPECT_EQ(chart->traceColor(2), QColor(0, 0, 255));

    ASSERT_EQ(SetAxisScalingMode(panel, CHARTP_CHART, VAL_LEFT_YAXIS, VAL_MANUAL, -15, 55), 0);
    ASSERT_EQ(SetTraceAttribute(panel, CHARTP_CHART, 1, ATTR_TRACE_COLOR, 0x0080C0), 0);
    ASSERT_EQ(InsertAxisItem(panel, CHARTP_CHART, VAL_BOTTOM_XAXIS, -1, "0m", 0), 0);
    const float v[3] = {20, 10, 30};
    ASSERT_EQ(PlotStripChart(panel, CHARTP_CHART, v, 3, 0, 0, VAL_FLOAT), 0);
    EXPECT_EQ(chart->plotCount(), 1);
    EXPECT_EQ(chart->yMax(), 55);
    EXPECT_EQ(chart->traceColor(1), QColor(0x00, 0x80, 0xC0));
    EXPECT_EQ(chart->axisItems(VAL_BOTTOM_XAXIS).size(), 1);
    // Errors: not a chart, no such control, bad arguments.
    EXPECT_EQ(PlotStripChart(panel, CHARTP_LED, v, 3, 0, 0, VAL_FLOAT), UIE_WRONG_CONTROL_TYPE);
    EXPECT_LT(ClearStripChart(panel, 99), 0);
    EXPECT_LT(PlotStripChart(panel, CHARTP_CHART, v, 2, 0, 0, VAL_FLOAT), 0);
    EXPECT_LT(DeleteAxisItem(panel, CHARTP_CHART, VAL_BOTTOM_XAXIS, 5, 1), 0);

    // From the timer thread: posted in order, the clear included.
    std::thread timer([panel] {
        DeleteAxisItem(panel, CHARTP_CHART, VAL_BOTTOM_XAXIS, 0, -1);
        ClearStripChart(panel, CHARTP_CHART);
        for (int i = 0; i < 100; ++i) {
            const float w[3] = {float(i), 10, 30};
            PlotStripChart(panel, CHARTP_CHART, w, 3, 0, 0, VAL_FLOAT);
        }
    });
    timer.join();
    ASSERT_TRUE(PumpUntil([&] { return chart->plotCount() == 100; }, 5)) << chart->plotCount();
    auto data = chart->traceData(1);
    ASSERT_EQ(data.size(), 100u);
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(data[i], std::make_pair(double(i), double(i)));
    EXPECT_TRUE(chart->axisItems(VAL_BOTTOM_XAXIS).isEmpty());
    DiscardPanel(panel);
}

// A redraw for new points draws only what scrolls; what it shows is what a
// whole redraw shows, while the screen fills and once it scrolls under
// custom labels; the x axis name drawn from its cached picture is what its
// text draws.
TEST(StripChart, RedrawOfNewPointsShowsWhatAFullRedrawShows)
{
    auto chart = makeChart(601);
    ASSERT_EQ(SetAxisScalingMode(chart.get(), VAL_LEFT_YAXIS, VAL_MANUAL, 0, 60), 0);
    SetStripChartAttribute(chart.get(), ATTR_YNAME, "Temp");
    SetStripChartAttribute(chart.get(), ATTR_XNAME, "10 Seconds/Div (1 Min/Frame)");
    for (int k = 0; k <= 20; ++k)
        InsertAxisItem(chart.get(), VAL_BOTTOM_XAXIS, -1, (std::to_string(k * 10) + "s").c_str(), k * 100.0);
    chart->show();
    PumpFor(0.1);
    int i = 0;
    for (int upTo : {300, 900, 1450}) {
        SCOPED_TRACE(upTo);
        for (; i < upTo; ++i)
            plotTick(chart.get(), float(20 + (i * 7) % 23));
        chart->replotNow();
        const QImage partial = chart->grab().toImage();
        chart->customPlot()->replot(QCustomPlot::rpImmediateRefresh);
        const QImage full = chart->grab().toImage();
        EXPECT_EQ(partial, full);
        // The x axis name comes from a picture of it; drawn as text it
        // looks the same.
        const QString name = chart->xName();
        chart->setXName(name + "?");
        chart->customPlot()->replot(QCustomPlot::rpImmediateRefresh);
        chart->setXName(name);
        chart->customPlot()->replot(QCustomPlot::rpImmediateRefresh);
        EXPECT_EQ(chart->grab().toImage(), full);
    }
    // The labels did scroll.
    EXPECT_TRUE(chart->customPlot()->xAxis->tickVectorLabels().contains("140s"));
}

// The chart puts its background under the still layers once per replot and
// then copies them; what it shows is what the plot's own paint (a fill and a
// blend of each layer over it) shows, down to the edges of smoothed lines
// and text. A background brush of a pattern takes the plot's own paint.
TEST(StripChart, PaintShowsWhatThePlotsOwnPaintShows)
{
    auto chart = makeChart();
    ASSERT_EQ(SetAxisScalingMode(chart.get(), VAL_LEFT_YAXIS, VAL_MANUAL, 0, 60), 0);
    SetStripChartAttribute(chart.get(), ATTR_YNAME, "Temp");
    SetStripChartAttribute(chart.get(), ATTR_PLOT_BGCOLOR, 0x102030);
    chart->show();
    PumpFor(0.1);
    const QColor paper(200, 210, 230);
    QCustomPlot *plot = chart->customPlot();
    plot->setBackground(QBrush(paper));
    for (int i = 0; i < 700; ++i)
        plotTick(chart.get(), float(30 + 20 * std::sin(i / 17.0)));
    chart->replotNow();
    plot->replot(QCustomPlot::rpImmediateRefresh);
    const QImage copied = chart->grab().toImage();
    QPixmap tile(8, 8);
    tile.fill(paper);
    plot->setBackground(QBrush(tile));
    plot->replot(QCustomPlot::rpImmediateRefresh);
    EXPECT_EQ(chart->grab().toImage(), copied);
    // And after points scroll the chart, on both paints.
    for (int i = 0; i < 20; ++i)
        plotTick(chart.get(), float(30 + 25 * std::cos(i / 3.0)));
    chart->replotNow();
    const QImage ownAfter = chart->grab().toImage();
    plot->setBackground(QBrush(paper));
    plot->replot(QCustomPlot::rpImmediateRefresh);
    EXPECT_EQ(chart->grab().toImage(), ownAfter);
    EXPECT_NE(ownAfter, copied);
}

// A full 32-day frame scrolls a twentieth of a pixel a point. New points
// redraw the chart only when the trace has moved by a whole pixel or a new
// point lands on another pixel than the last one drawn; every redraw that
// happens shows what a whole redraw shows.
TEST(StripChart, NewPointsRedrawWhenThePenMovesByAPixel)
{
    auto chart = makeChart(9921);
    ASSERT_EQ(SetAxisScalingMode(chart.get(), VAL_LEFT_YAXIS, VAL_MANUAL, 0, 60), 0);
    chart->show();
    PumpFor(0.1);
    for (int i = 0; i < 9921 + 50; ++i)
        plotTick(chart.get(), float(20 + (i / 400) % 9));
    chart->replotNow();
    const int width = chart->customPlot()->axisRect()->width();
    ASSERT_GT(width, 100);
    const double pointsPerPixel = 9920.0 / width;
    ASSERT_GT(pointsPerPixel, 10);
    auto redrawn = [&](auto &&plot) {
        const int before = chart->replotCount();
        plot();
        chart->replotNow();
        if (chart->replotCount() == before)
            return false;
        const QImage partial = chart->grab().toImage();
        chart->customPlot()->replot(QCustomPlot::rpImmediateRefresh);
        EXPECT_EQ(partial, chart->grab().toImage()) << "a redraw shows what a whole redraw shows";
        return true;
    };
    // The same reading, a point at a time: the picture stays until the
    // points add up to a pixel of scroll, then it moves.
    const float held = float(20 + ((9921 + 49) / 400) % 9);
    int points = 0;
    while (!redrawn([&] { plotTick(chart.get(), held); }))
        ASSERT_LT(++points, int(pointsPerPixel) + 2);
    EXPECT_GE(points + 1, int(pointsPerPixel) - 1);
    // A reading on another pixel is drawn at once, and so is a setpoint moved.
    EXPECT_TRUE(redrawn([&] { plotTick(chart.get(), held + 5); }));
    EXPECT_FALSE(redrawn([&] { plotTick(chart.get(), held + 5); }));
    EXPECT_TRUE(redrawn([&] { plotTick(chart.get(), held + 5, 14); }));
    // A clear is drawn.
    EXPECT_TRUE(redrawn([&] { ClearStripChart(chart.get()); }));
}

// A trace draws its runs of equal values as single segments. Drawn so, the
// setpoint lines and a reading that holds still cover the same pixels as
// drawn point by point (here: plain graphs of the same points and pens).
// Only their shade differs: point by point, the joints of the many short
// segments leave a line a little lighter in places, drawn as one it is even.
TEST(StripChart, FlatRunsCoverThePixelsDrawnPointByPoint)
{
    struct Case {
        int pps, points;
    } cases[] = {{601, 400}, {9921, 9921}, {9921, 30000}};
    for (const Case &k : cases) {
        SCOPED_TRACE(k.points);
        auto chart = makeChart(k.pps);
        chart->resize(700, 320);
        ASSERT_EQ(SetAxisScalingMode(chart.get(), VAL_LEFT_YAXIS, VAL_MANUAL, 0, 60), 0);
        for (int i = 0; i < k.points; ++i) {
            // Held for a while, then moving, then held again; the
            // setpoints at values that fall between pixel rows.
            const float reading = i < k.points / 3 ? 21.5f : i < k.points / 2 ? float(20 + (i * 7) % 23) : 44;
            plotTick(chart.get(), reading, 12.3f, 37.7f);
        }
        chart->replotNow();
        const QImage runs = chart->grab().toImage();

        QCustomPlot *plot = chart->customPlot();
        const int traces = plot->graphCount();
        for (int t = 0; t < traces; ++t) {
            QCPGraph *g = plot->graph(t);
            auto *copy = new QCPGraph(plot->xAxis, plot->yAxis);
            copy->setLayer(g->layer());
            copy->setPen(g->pen());
            copy->setAdaptiveSampling(true);
            copy->setData(g->data());  // shared, unchanged
            g->setVisible(false);
        }
        plot->xAxis->setLayer(plot->xAxis->layer());  // still over the traces
        plot->replot(QCustomPlot::rpImmediateRefresh);
        const QImage points = chart->grab().toImage();
        for (int t = traces; t < plot->graphCount(); ++t)
            plot->graph(t)->setVisible(false);
        plot->replot(QCustomPlot::rpImmediateRefresh);
        const QImage none = chart->grab().toImage();
        ASSERT_EQ(runs.size(), points.size());
        int differ = 0, elsewhere = 0, worst = 0;
        for (int y = 0; y < runs.height(); ++y)
            for (int x = 0; x < runs.width(); ++x) {
                const QRgb a = runs.pixel(x, y), b = points.pixel(x, y), c = none.pixel(x, y);
                const int d = std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                        std::abs(qBlue(a) - qBlue(b))});
                differ += d != 0;
                elsewhere += (a == c) != (b == c);
                worst = std::max(worst, d);
            }
        EXPECT_GT(differ, 0);  // the comparison does see the two drawings
        EXPECT_EQ(elsewhere, 0);
        EXPECT_LE(worst, 80);
    }
}
