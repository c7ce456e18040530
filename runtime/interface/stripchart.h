// Strip charts: a control that plots one point per trace per call and
// scrolls once a screen is full, drawn with QCustomPlot.
//
// The x value of a point is its plot number since the chart was last
// cleared (the first point is at 0). The screen shows the last "points per
// screen" plot numbers: [0, pps - 1] until it is full, then it scrolls by
// one with every point. Points that scroll out are dropped. Custom axis
// labels stand at absolute x values (plot numbers), so they scroll into
// view with the points; while an axis has custom labels they replace its
// numeric labels.
//
// The calls exist in two forms: addressed by (panel, control), for the
// programs, and addressed by the widget, for the layer and for tests. Both
// may be called from any thread: off the interface thread the call is
// checked, copied and posted to the interface thread without waiting, and
// calls from one thread take effect in the order they were made. Redraws
// are coalesced: at most one every 50 ms, the first one on the next turn of
// the event loop.
#pragma once

#include "uiconst.h"

#include <QColor>
#include <QSize>
#include <QMap>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <atomic>
#include <functional>
#include <vector>

class QCustomPlot;
class QCPGraph;
class QCPLayer;
class QPainter;

// Axes.
enum {
    VAL_BOTTOM_XAXIS = 0,
    VAL_LEFT_YAXIS = 1,
};

// Axis scaling modes.
enum {
    VAL_MANUAL = 0,
    VAL_AUTOSCALE = 1,
};

// Chart and trace attributes (SetCtrlAttribute / SetTraceAttribute).
enum {
    ATTR_POINTS_PER_SCREEN = 500,  // int >= 2
    ATTR_XDIVISIONS = 501,         // int >= 1 (used while the x axis has no custom labels)
    ATTR_YDIVISIONS = 502,         // int >= 1 (likewise for y)
    ATTR_XNAME = 503,              // const char * (Windows-1252)
    ATTR_YNAME = 504,              // const char *
    ATTR_NUM_TRACES = 505,         // int 1..16; changing it clears the chart
    ATTR_GRID_COLOR = 506,         // int RGB
    ATTR_PLOT_BGCOLOR = 507,       // int RGB
    ATTR_XGRID_VISIBLE = 508,      // int
    ATTR_YGRID_VISIBLE = 509,      // int
    ATTR_TRACE_COLOR = 520,        // int RGB (trace attribute)
    ATTR_TRACE_VISIBLE = 521,      // int (trace attribute)
    ATTR_TRACE_THICKNESS = 522,    // int pixels (trace attribute)
};

// New points redraw a chart at most once in this many milliseconds; points
// plotted from other threads reach it within as long.
constexpr int StripChartPointsWaitMs = 1000;

class StripChartWidget : public QWidget {
    Q_OBJECT
    // Set from the panel definitions.
    Q_PROPERTY(int numTraces READ numTraces WRITE setNumTraces)
    Q_PROPERTY(int pointsPerScreen READ pointsPerScreen WRITE setPointsPerScreen)
    Q_PROPERTY(int xDivisions READ xDivisions WRITE setXDivisions)
    Q_PROPERTY(int yDivisions READ yDivisions WRITE setYDivisions)
    Q_PROPERTY(QString xName READ xName WRITE setXName)
    Q_PROPERTY(QString yName READ yName WRITE setYName)
    Q_PROPERTY(double yMin READ yMin WRITE setYMin)
    Q_PROPERTY(double yMax READ yMax WRITE setYMax)
    Q_PROPERTY(QColor trace1Color READ trace1Color WRITE setTrace1Color)
    Q_PROPERTY(QColor trace2Color READ trace2Color WRITE setTrace2Color)
    Q_PROPERTY(QColor trace3Color READ trace3Color WRITE setTrace3Color)
    Q_PROPERTY(QColor plotBackground READ plotBackground WRITE setPlotBackground)
    Q_PROPERTY(QColor gridColor READ gridColor WRITE setGridColor)

public:
    explicit StripChartWidget(QWidget *parent = nullptr, int traces = 3);
    ~StripChartWidget() override;

    // All members: interface thread only.
    int numTraces() const { return int(graphs_.size()); }
    // The trace count, readable from any thread.
    int traceCount() const { return traceCount_.load(); }
    void setNumTraces(int n);  // 1..16; clears the chart
    int pointsPerScreen() const { return pointsPerScreen_; }
    void setPointsPerScreen(int n);  // >= 2
    int xDivisions() const { return xDivisions_; }
    void setXDivisions(int n);
    int yDivisions() const { return yDivisions_; }
    void setYDivisions(int n);
    QString xName() const;
    void setXName(const QString &name);
    QString yName() const;
    void setYName(const QString &name);

    // Appends points: values holds one value per trace per point, trace 1
    // first (its size must be a multiple of the trace count).
    void plot(const std::vector<double> &values);
    void clear();
    // Points plotted since the last clear: the x value of the next point.
    long long plotCount() const { return plotCount_; }
    // The x range on screen and the points held by a trace (1-based).
    double xMin() const;
    double xMax() const;
    std::vector<std::pair<double, double>> traceData(int trace) const;

    // axis: VAL_BOTTOM_XAXIS or VAL_LEFT_YAXIS. Index -1 appends; DeleteAxisItem
    // count -1 deletes from index to the end. Return 0 or a UIE_ code.
    int insertAxisItem(int axis, int index, const QString &label, double value);
    int deleteAxisItems(int axis, int index, int count);
    QMap<double, QString> axisItems(int axis) const;

    // The y axis only; the x axis follows the points.
    int setYScaling(int mode, double min, double max);
    int yScalingMode() const { return yMode_; }
    double yMin() const;
    double yMax() const;
    void setYMin(double v);
    void setYMax(double v);

    int setTraceColor(int trace, const QColor &c);
    QColor traceColor(int trace) const;
    int setTraceVisible(int trace, bool on);
    bool traceVisible(int trace) const;
    int setTraceThickness(int trace, int pixels);
    QColor trace1Color() const { return traceColor(1); }
    void setTrace1Color(const QColor &c) { setTraceColor(1, c); }
    QColor trace2Color() const { return traceColor(2); }
    void setTrace2Color(const QColor &c) { setTraceColor(2, c); }
    QColor trace3Color() const { return traceColor(3); }
    void setTrace3Color(const QColor &c) { setTraceColor(3, c); }
    QColor plotBackground() const;
    void setPlotBackground(const QColor &c);
    QColor gridColor() const;
    void setGridColor(const QColor &c);
    void setGridVisible(int axis, bool on);

    // Draws what is pending now (printing, tests). replotCount counts redraws.
    // New points alone are drawn as a pen writes on paper that moves by
    // whole steps: the redraw waits until the trace has moved by a whole
    // pixel or a new point lands on another pixel than the last one drawn.
    void replotNow();
    int replotCount() const { return replots_; }
    QCustomPlot *customPlot() const { return plot_; }

private:
    void scheduleReplot(int gapMs = 50);
    void applyXRange();
    void applyTicker(int axis);
    void applyYAutoscale();

    QCustomPlot *plot_ = nullptr;
    std::vector<QCPGraph *> graphs_;
    int pointsPerScreen_ = 100;
    int xDivisions_ = 10;
    int yDivisions_ = 10;
    long long plotCount_ = 0;
    int yMode_ = VAL_MANUAL;
    QMap<double, QString> items_[2];
    std::vector<std::pair<double, QString>> itemOrder_[2];  // in index order
    std::atomic<int> traceCount_{0};
    QCPLayer *scrollLayer_ = nullptr;
    // What the last redraw showed: a redraw for new points that finds the
    // layout, the y range and the size unchanged redraws the scrolling layer.
    bool layoutChanged_ = true;
    double drawnX_[2] = {0, 0}, drawnY_[2] = {0, 0};
    QSize drawnSize_;
    QRect drawnRect_;              // the axis rect of the last redraw
    std::vector<double> drawnLast_;  // each trace's last key drawn, NaN for none
    bool penMoves() const;
    QTimer replotTimer_;
    qint64 lastReplotMs_ = -1000000;
    int replots_ = 0;
};

// ---- The calls, addressed by widget ------------------------------------------
// dataType: VAL_CHAR, VAL_SHORT_INTEGER, VAL_INTEGER, VAL_UNSIGNED_INTEGER,
// VAL_FLOAT or VAL_DOUBLE. numberOfPoints values are read from array[startingIndex],
// skipping skipCount elements after each; consecutive values go to traces 1..N
// in turn, so numberOfPoints must be a multiple of the trace count.
int PlotStripChart(StripChartWidget *chart, const void *array, int numberOfPoints, int startingIndex,
                   int skipCount, int dataType);
int ClearStripChart(StripChartWidget *chart);
int InsertAxisItem(StripChartWidget *chart, int axis, int index, const char *label, double value);
int DeleteAxisItem(StripChartWidget *chart, int axis, int index, int count);
int SetAxisScalingMode(StripChartWidget *chart, int axis, int mode, double min, double max);
// ATTR_TRACE_COLOR, ATTR_TRACE_VISIBLE, ATTR_TRACE_THICKNESS (int values).
int SetTraceAttribute(StripChartWidget *chart, int trace, int attribute, int value);
// Chart attributes: int ones and the text ones (ATTR_XNAME, ATTR_YNAME).
int SetStripChartAttribute(StripChartWidget *chart, int attribute, int value);
int SetStripChartAttribute(StripChartWidget *chart, int attribute, const char *value);
// Interface thread only: int attributes into *(int *), names into a char
// buffer of at least 256 bytes.
int GetStripChartAttribute(StripChartWidget *chart, int attribute, void *value);
// VAL_INTEGER or VAL_STRING for a chart attribute, -1 for others (for the
// panel layer's SetCtrlAttribute to read its argument).
int StripChartAttributeType(int attribute);

// Reads the values of a plot call (the layer's own helper); false when the
// arguments are unusable.
bool ReadStripChartValues(const void *array, int numberOfPoints, int startingIndex, int skipCount,
                          int dataType, std::vector<double> &out);

// Draws a chart into target on painter, scaled to fill it (printing).
// Interface thread only.
void RenderStripChart(QWidget *chart, QPainter &painter, const QRect &target);

// The calls' hand-over from other threads (the calls by panel and control
// use it too). PostChartCall queues a call that only plots points
// (points = true) to run by the next redraw, and posts any other call to run
// after the points posted before it; TakePostedPoints (interface thread)
// plots all that wait, as every call made on the interface thread does first.
void PostChartCall(std::function<void()> call, bool points);
void TakePostedPoints(void);

// ---- The calls, addressed by panel and control ------------------------------
// They find the chart through the panel layer; a control that is not a strip
// chart gives UIE_WRONG_CONTROL_TYPE (on the interface thread; from other
// threads the call is posted and returns 0 after its arguments are checked).
int PlotStripChart(int panel, int control, const void *array, int numberOfPoints, int startingIndex,
                   int skipCount, int dataType);
int ClearStripChart(int panel, int control);
int InsertAxisItem(int panel, int control, int axis, int index, const char *label, double value);
int DeleteAxisItem(int panel, int control, int axis, int index, int count);
int SetAxisScalingMode(int panel, int control, int axis, int mode, double min, double max);
int SetTraceAttribute(int panel, int control, int trace, int attribute, int value);

// Makes the panel loader build StripChartWidget for the "KorvoStripChart"
// class of the panel files. Idempotent; to be called before panels load.
void RegisterStripChartControl(void);
