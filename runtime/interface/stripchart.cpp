#include "stripchart.h"

#include "interface.h"

#include <qcustomplot.h>

#include <QPicture>
#include <QPointer>
#include <QVBoxLayout>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <deque>
#include <functional>
#include <mutex>
#include <set>
#include <utility>

namespace {
constexpr int kMaxTraces = 16;
// Redraws are coalesced: a change of the chart's layout shows within 50 ms
// (scheduleReplot's default gap),
// new points within a second. The charts take points up to ten times a
// second, but a recorder's readings change at most once a second, and each
// redraw of a full screen costs about a millisecond.
constexpr int kDataReplotGapMs = StripChartPointsWaitMs;
// New points that come this close to their redraw are drawn at once: the
// points of other threads arrive in a batch about when the redraw is due,
// and a timer for the few milliseconds left would wake the thread again.
constexpr int kDataReplotSlackMs = 100;

qint64 nowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

QColor fromRgb(int rgb)
{
    return QColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

int toRgb(const QColor &c)
{
    return (c.red() << 16) | (c.green() << 8) | c.blue();
}

// Axis and label texts come in Windows-1252: Latin-1 but for 0x80..0x9F.
const char16_t kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

QString fromCp1252(const char *s)
{
    QString out;
    for (; s && *s; ++s) {
        auto c = static_cast<unsigned char>(*s);
        out += (c >= 0x80 && c < 0xA0) ? QChar(kCp1252High[c - 0x80]) : QChar(c);
    }
    return out;
}

std::string toCp1252(const QString &s)
{
    std::string out;
    for (QChar ch : s) {
        const char16_t u = ch.unicode();
        char c = u < 0x100 ? char(u) : '?';
        for (int i = 0; i < 32 && u >= 0x100; ++i)
            if (kCp1252High[i] == u)
                c = char(0x80 + i);
        out += c;
    }
    return out;
}

const QColor kDefaultTraceColors[] = {Qt::red, Qt::darkGreen, Qt::blue, Qt::darkYellow,
                                      Qt::darkCyan, Qt::darkMagenta, Qt::black, Qt::gray};

QCPAxis *axisOf(QCustomPlot *plot, int axis)
{
    return axis == VAL_BOTTOM_XAXIS ? plot->xAxis : plot->yAxis;
}

// An axis keeps its tick labels as cached pixmaps, but only 16 of them: the
// 32 day labels of a frame would be laid out and drawn as text again at every
// redraw. QCustomPlot has no setting for it; these two names reach the
// protected members that hold the cache (a pointer to a protected member
// taken through a derived class is plain C++, no object of it is made).
constexpr int kCachedTickLabels = 128;

struct AxisPainterOf : QCPAxis {
    static QCPAxisPainterPrivate *of(QCPAxis *axis) { return axis->*(&AxisPainterOf::mAxisPainter); }
};

struct LabelCacheOf : QCPAxisPainterPrivate {
    static void grow(QCPAxisPainterPrivate *painter, int labels)
    {
        (painter->*(&LabelCacheOf::mLabelCache)).setMaxCost(labels);
    }
};

void cacheMoreTickLabels(QCPAxis *axis)
{
    if (QCPAxisPainterPrivate *painter = AxisPainterOf::of(axis))
        LabelCacheOf::grow(painter, kCachedTickLabels);
}

// The bottom axis scrolls with the points and is drawn again at every
// redraw, but its name stays where it is: laying its text out each time cost
// more than the ticks and tick labels together. The name is drawn once as
// text, where the axis painter puts it, and from then on copied from a
// pixmap of that drawing, until its text, font, colour or place change.
// (Drawn for export, with caching off, it is always drawn as text.)
class ScrollingAxis : public QCPAxis {
public:
    explicit ScrollingAxis(QCPAxisRect *rect) : QCPAxis(rect, atBottom) {}

protected:
    void draw(QCPPainter *painter) override
    {
        const double ratio = mParentPlot->bufferDevicePixelRatio();
        const bool hit = !mLabel.isEmpty() && !painter->modes().testFlag(QCPPainter::pmNoCaching) &&
                         !cachedPixmap_.isNull() && mLabel == cachedName_ && getLabelFont() == cachedFont_ &&
                         getLabelColor() == cachedColor_ && ratio == cachedRatio_ &&
                         mAxisRect->rect() == cachedRect_;
        if (!hit) {
            // Drawn as text; its place is what the painter reports.
            QCPAxis::draw(painter);
            cachedPixmap_ = QPixmap();
            if (!mLabel.isEmpty() && !painter->modes().testFlag(QCPPainter::pmNoCaching))
                cacheName(ratio);
            return;
        }
        const QString name = std::exchange(mLabel, QString());
        QCPAxis::draw(painter);
        mLabel = name;
        const QRect ticks = AxisPainterOf::of(this)->tickLabelsSelectionBox();
        if (ticks == cachedTicks_) {
            painter->drawPixmap(cachedBox_.topLeft(), cachedPixmap_);
            return;
        }
        // The tick labels moved (none on screen, say): the name keeps its
        // distance below them, drawn as text, and is taken again next time.
        const QRect box = cachedBox_.translated(0, ticks.bottom() - cachedTicks_.bottom());
        painter->setFont(cachedFont_);
        painter->setPen(QPen(cachedColor_));
        painter->drawText(box, Qt::TextDontClip | Qt::AlignHCenter, name);
        cachedPixmap_ = QPixmap();
    }

private:
    void cacheName(double ratio)
    {
        const QString &name = mLabel;
        cachedName_ = name;
        cachedFont_ = getLabelFont();
        cachedColor_ = getLabelColor();
        cachedTicks_ = AxisPainterOf::of(this)->tickLabelsSelectionBox();
        cachedRatio_ = ratio;
        cachedRect_ = mAxisRect->rect();
        // The painter keeps the box as inverted corners, which normalized()
        // takes in by a pixel on each side; the text was drawn in the
        // axis rect's width from the box's top.
        const QRect box = AxisPainterOf::of(this)->labelSelectionBox().normalized();
        cachedBox_ = QRect(box.left(), box.top() - 1, box.width(), box.height() + 1);
        // A name wider than its box spills over it: kept as text.
        const QRect text = QFontMetrics(cachedFont_).boundingRect(0, 0, 0, 0, Qt::TextDontClip, name);
        if (cachedBox_.isEmpty() || text.width() > cachedBox_.width() || text.height() > cachedBox_.height())
            return;
        QPixmap pixmap(cachedBox_.size() * ratio);
        pixmap.setDevicePixelRatio(ratio);
        pixmap.fill(Qt::transparent);
        QCPPainter p(&pixmap);
        p.setFont(cachedFont_);
        p.setPen(QPen(cachedColor_));
        p.drawText(QRect(QPoint(0, 0), cachedBox_.size()), Qt::TextDontClip | Qt::AlignHCenter, name);
        p.end();
        cachedPixmap_ = pixmap;
    }

    QString cachedName_;
    QFont cachedFont_;
    QColor cachedColor_;
    QRect cachedTicks_, cachedBox_, cachedRect_;
    double cachedRatio_ = 0;
    QPixmap cachedPixmap_;
};

// A trace drawn with its runs of equal values as single segments. A
// recorder's setpoint traces are flat for a whole frame: drawn point by
// point (or sampled down to a few points per pixel column) such a line is
// thousands of short collinear segments, most of the cost of a redraw. The
// points of a run inside it lie on the line between its first and last
// point, so leaving them out draws the same line (antialiasing may round
// the odd pixel of it differently). The data the trace holds is untouched.
class StripTrace : public QCPGraph {
public:
    using QCPGraph::QCPGraph;

protected:
    void getOptimizedLineData(QVector<QCPGraphData> *lineData, const QCPGraphDataContainer::const_iterator &begin,
                              const QCPGraphDataContainer::const_iterator &end) const override
    {
        if (lineData && runEnds(lineData, begin, end))
            return;
        QCPGraph::getOptimizedLineData(lineData, begin, end);
        if (!lineData || lineData->size() < 3)
            return;
        // Keeps the first and last point of each run; NaN values (gaps)
        // never compare equal, so they stay.
        QCPGraphData *out = lineData->data();
        const int n = int(lineData->size());
        int kept = 1;
        for (int i = 1; i < n; ++i) {
            const double v = (*lineData)[i].value;
            const bool inside = i + 1 < n && v == out[kept - 1].value && v == (*lineData)[i + 1].value;
            if (!inside)
                out[kept++] = (*lineData)[i];
        }
        lineData->resize(kept);
    }

private:
    // A trace of a few runs (a setpoint line: one run a frame, or a few)
    // is drawn from its points as they are, the first and last of each run,
    // without sampling the thousands of points a full frame holds. False
    // (nothing written) when it has more runs than half the axis's pixels.
    bool runEnds(QVector<QCPGraphData> *lineData, const QCPGraphDataContainer::const_iterator &begin,
                 const QCPGraphDataContainer::const_iterator &end) const
    {
        if (end - begin < 3 || !keyAxis())
            return false;
        const int limit = std::max(16, keyAxis()->axisRect()->width() / 2);
        QVector<QCPGraphData> &out = *lineData;
        out.clear();
        out.append(*begin);
        int runs = 1;
        for (auto it = begin + 1; it != end; ++it) {
            const bool last = it + 1 == end;
            if (!last && it->value == (it - 1)->value && it->value == (it + 1)->value)
                continue;  // inside a run
            if (it->value != (it - 1)->value && ++runs > limit) {
                out.clear();
                return false;
            }
            out.append(*it);
        }
        return true;
    }
};

// The plot's paint blends each of its buffers onto the window in turn, over
// a fill with the plot's background: two full passes for what stays (the fill
// and the still layers' buffer) at every redraw of the layer that moves,
// which is all a redraw for new points draws again. The still layers' buffer
// changes only in a whole replot, so after one the background is put under
// it, in place, with the arithmetic of the fill and the blend over it; a
// paint then copies it as an opaque picture and blends the moving layer's
// buffer over it. The pixels are those of the plot's own paint, which is
// used wherever this does not hold (a background that is not one opaque
// colour, a background picture, another viewport, or a change of device
// pixel ratio, which replots). The background is set before a replot, as the
// chart sets everything.
struct PixmapOf : QCPPaintBufferPixmap {
    static QPixmap &of(QCPPaintBufferPixmap *buffer) { return buffer->*(&PixmapOf::mBuffer); }
};

// x * a / 255 on each of a premultiplied pixel's four bytes, rounded as the
// raster engine's blend rounds it.
inline quint32 byteMul(quint32 x, quint32 a)
{
    quint32 t = (x & 0xff00ff) * a;
    t = ((t + ((t >> 8) & 0xff00ff) + 0x800080) >> 8) & 0xff00ff;
    x = ((x >> 8) & 0xff00ff) * a;
    x = (x + ((x >> 8) & 0xff00ff) + 0x800080) & 0xff00ff00;
    return x | t;
}

class ChartPlot : public QCustomPlot {
public:
    explicit ChartPlot(QWidget *parent) : QCustomPlot(parent)
    {
        connect(this, &QCustomPlot::beforeReplot, this, [this] { stillUnder_ = false; });
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        if (!putBackgroundUnderStill())
            return QCustomPlot::paintEvent(event);
        QCPPainter painter(this);
        if (!painter.isActive())
            return;
        for (const QSharedPointer<QCPAbstractPaintBuffer> &buffer : std::as_const(mPaintBuffers))
            buffer->draw(&painter);
    }

private:
    bool putBackgroundUnderStill()
    {
        if (mPaintBuffers.isEmpty() || mBackgroundBrush.style() != Qt::SolidPattern ||
            mBackgroundBrush.color().alpha() != 255 || !mBackgroundPixmap.isNull() || mViewport != rect() ||
            !qFuzzyCompare(mBufferDevicePixelRatio, devicePixelRatioF()))
            return stillUnder_ = false;
        if (stillUnder_)
            return true;
        auto *still = dynamic_cast<QCPPaintBufferPixmap *>(mPaintBuffers.front().data());
        if (!still || still->invalidated())
            return false;
        QPixmap &pixmap = PixmapOf::of(still);
        QImage image = pixmap.toImage();
        if (image.format() != QImage::Format_ARGB32_Premultiplied)
            return false;
        pixmap = QPixmap();  // the image is the buffer's only holder now: no copy
        const quint32 background = mBackgroundBrush.color().rgba();
        for (int y = 0; y < image.height(); ++y) {
            auto *line = reinterpret_cast<quint32 *>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x)
                line[x] += byteMul(background, 255 - qAlpha(line[x]));
        }
        image.reinterpretAsFormat(QImage::Format_RGB32);
        pixmap = QPixmap::fromImage(std::move(image));
        return stillUnder_ = true;
    }

    bool stillUnder_ = false;  // the background is under the still layers' buffer
};

// Puts a ScrollingAxis in place of the plot's bottom axis, as it was set up.
void useScrollingAxis(QCustomPlot *plot)
{
    QCPAxisRect *rect = plot->axisRect();
    QCPAxis *old = plot->xAxis;
    const QString layer = old->layer() ? old->layer()->name() : QStringLiteral("axes");
    const QString gridLayer = old->grid()->layer() ? old->grid()->layer()->name() : QStringLiteral("grid");
    rect->removeAxis(old);
    QCPAxis *axis = rect->addAxis(QCPAxis::atBottom, new ScrollingAxis(rect));
    axis->setLayer(layer);
    axis->grid()->setLayer(gridLayer);
    plot->xAxis = axis;
}
} // namespace

// ---- widget ------------------------------------------------------------------

StripChartWidget::StripChartWidget(QWidget *parent, int traces) : QWidget(parent)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    plot_ = new ChartPlot(this);
    layout->addWidget(plot_);
    plot_->setInteractions(QCP::Interactions());
    plot_->setNoAntialiasingOnDrag(true);
    useScrollingAxis(plot_);
    plot_->yAxis->setRange(0, 100);
    plot_->xAxis->grid()->setVisible(true);
    plot_->yAxis->grid()->setVisible(true);
    cacheMoreTickLabels(plot_->xAxis);
    cacheMoreTickLabels(plot_->yAxis);
    // What moves as the chart scrolls - the x grid, the traces and the x
    // axis, in that order - is drawn on a layer with a buffer of its own, so
    // a redraw for new points repaints that layer alone; the background, the
    // y grid and the y axis stay as drawn. (The traces join the layer as
    // they are made, and the x axis is moved behind them then.)
    scrollLayer_ = plot_->layer(QStringLiteral("main"));
    scrollLayer_->setMode(QCPLayer::lmBuffered);
    plot_->xAxis->grid()->setLayer(scrollLayer_);
    // Each buffer is blended onto the widget at every paint, so what stays
    // shares one: the y axis, the legend and the overlay (both empty here)
    // lie below the traces, as a pen writes over the chart paper's printed
    // scale, with the background and the y grid.
    if (QCPLayer *overlay = plot_->layer(QStringLiteral("overlay")))
        overlay->setMode(QCPLayer::lmLogical);
    for (const char *name : {"axes", "legend", "overlay"})
        if (QCPLayer *layer = plot_->layer(QString::fromLatin1(name)))
            plot_->moveLayer(layer, scrollLayer_, QCustomPlot::limBelow);
    replotTimer_.setSingleShot(true);
    connect(&replotTimer_, &QTimer::timeout, this, &StripChartWidget::replotNow);
    setNumTraces(traces);
    applyTicker(VAL_BOTTOM_XAXIS);
    applyTicker(VAL_LEFT_YAXIS);
    applyXRange();
}

StripChartWidget::~StripChartWidget() = default;

void StripChartWidget::setNumTraces(int n)
{
    n = std::clamp(n, 1, kMaxTraces);
    if (n == numTraces())
        return clear();
    while (numTraces() > n) {
        plot_->removeGraph(graphs_.back());
        graphs_.pop_back();
    }
    while (numTraces() < n) {
        auto *g = new StripTrace(plot_->xAxis, plot_->yAxis);
        g->setPen(QPen(kDefaultTraceColors[graphs_.size() % std::size(kDefaultTraceColors)]));
        g->setAdaptiveSampling(true);
        graphs_.push_back(g);
    }
    plot_->xAxis->setLayer(scrollLayer_);  // over the traces
    traceCount_ = n;
    clear();
}

void StripChartWidget::setPointsPerScreen(int n)
{
    pointsPerScreen_ = std::max(2, n);
    applyTicker(VAL_BOTTOM_XAXIS);
    // Keep what still fits on the new screen.
    const double lower = xMin();
    for (QCPGraph *g : graphs_)
        g->data()->removeBefore(lower - 1);
    scheduleReplot();
}

void StripChartWidget::setXDivisions(int n)
{
    xDivisions_ = std::max(1, n);
    applyTicker(VAL_BOTTOM_XAXIS);
    scheduleReplot();
}

void StripChartWidget::setYDivisions(int n)
{
    yDivisions_ = std::max(1, n);
    applyTicker(VAL_LEFT_YAXIS);
    scheduleReplot();
}

QString StripChartWidget::xName() const { return plot_->xAxis->label(); }

void StripChartWidget::setXName(const QString &name)
{
    plot_->xAxis->setLabel(name);
    scheduleReplot();
}

QString StripChartWidget::yName() const { return plot_->yAxis->label(); }

void StripChartWidget::setYName(const QString &name)
{
    plot_->yAxis->setLabel(name);
    scheduleReplot();
}

void StripChartWidget::plot(const std::vector<double> &values)
{
    const std::size_t traces = graphs_.size();
    if (values.empty() || values.size() % traces != 0)
        return;
    for (std::size_t at = 0; at < values.size(); at += traces) {
        const double x = double(plotCount_++);
        for (std::size_t t = 0; t < traces; ++t)
            graphs_[t]->addData(x, values[at + t]);
    }
    // Drop what has scrolled out, keeping one point so the lines enter the
    // screen from its left edge.
    const double lower = xMin();
    if (lower > 1)
        for (QCPGraph *g : graphs_)
            g->data()->removeBefore(lower - 1);
    scheduleReplot(kDataReplotGapMs);
}

void StripChartWidget::clear()
{
    for (QCPGraph *g : graphs_)
        g->data()->clear();
    plotCount_ = 0;
    scheduleReplot();
}

double StripChartWidget::xMin() const
{
    return double(std::max<long long>(0, plotCount_ - pointsPerScreen_));
}

double StripChartWidget::xMax() const
{
    return xMin() + pointsPerScreen_ - 1;
}

std::vector<std::pair<double, double>> StripChartWidget::traceData(int trace) const
{
    std::vector<std::pair<double, double>> out;
    if (trace < 1 || trace > numTraces())
        return out;
    auto data = graphs_[trace - 1]->data();
    out.reserve(data->size());
    for (auto it = data->constBegin(); it != data->constEnd(); ++it)
        out.emplace_back(it->key, it->value);
    return out;
}

int StripChartWidget::insertAxisItem(int axis, int index, const QString &label, double value)
{
    if (axis != VAL_BOTTOM_XAXIS && axis != VAL_LEFT_YAXIS)
        return UIE_INVALID_VALUE;
    auto &order = itemOrder_[axis];
    if (index < -1 || index > int(order.size()))
        return UIE_INDEX_OUT_OF_RANGE;
    if (!std::isfinite(value))
        return UIE_INVALID_VALUE;
    if (index == -1 || index == int(order.size())) {
        order.emplace_back(value, label);
        items_[axis].insert(value, label);
    } else {
        order.insert(order.begin() + index, {value, label});
        items_[axis].clear();
        for (auto &[v, l] : order)
            items_[axis].insert(v, l);
    }
    applyTicker(axis);
    scheduleReplot();
    return 0;
}

int StripChartWidget::deleteAxisItems(int axis, int index, int count)
{
    if (axis != VAL_BOTTOM_XAXIS && axis != VAL_LEFT_YAXIS)
        return UIE_INVALID_VALUE;
    auto &order = itemOrder_[axis];
    const int size = int(order.size());
    if (count == -1 && index == 0) {
        order.clear();
    } else {
        if (index < 0 || index >= size || count == 0 || count < -1)
            return UIE_INDEX_OUT_OF_RANGE;
        const int end = count == -1 ? size : index + count;
        if (end > size)
            return UIE_INDEX_OUT_OF_RANGE;
        order.erase(order.begin() + index, order.begin() + end);
    }
    items_[axis].clear();
    for (auto &[v, l] : order)
        items_[axis].insert(v, l);
    applyTicker(axis);
    scheduleReplot();
    return 0;
}

QMap<double, QString> StripChartWidget::axisItems(int axis) const
{
    if (axis != VAL_BOTTOM_XAXIS && axis != VAL_LEFT_YAXIS)
        return {};
    return items_[axis];
}

int StripChartWidget::setYScaling(int mode, double min, double max)
{
    if (mode == VAL_MANUAL) {
        if (!std::isfinite(min) || !std::isfinite(max) || !(min < max))
            return UIE_INVALID_VALUE;
        yMode_ = VAL_MANUAL;
        plot_->yAxis->setRange(min, max);
    } else if (mode == VAL_AUTOSCALE) {
        yMode_ = VAL_AUTOSCALE;
    } else {
        return UIE_INVALID_VALUE;
    }
    scheduleReplot();
    return 0;
}

double StripChartWidget::yMin() const { return plot_->yAxis->range().lower; }
double StripChartWidget::yMax() const { return plot_->yAxis->range().upper; }

void StripChartWidget::setYMin(double v)
{
    setYScaling(VAL_MANUAL, v, std::max(yMax(), v + 1));
}

void StripChartWidget::setYMax(double v)
{
    setYScaling(VAL_MANUAL, std::min(yMin(), v - 1), v);
}

int StripChartWidget::setTraceColor(int trace, const QColor &c)
{
    if (trace < 1 || trace > numTraces())
        return UIE_INDEX_OUT_OF_RANGE;
    QPen pen = graphs_[trace - 1]->pen();
    pen.setColor(c);
    graphs_[trace - 1]->setPen(pen);
    scheduleReplot();
    return 0;
}

QColor StripChartWidget::traceColor(int trace) const
{
    if (trace < 1 || trace > numTraces())
        return {};
    return graphs_[trace - 1]->pen().color();
}

int StripChartWidget::setTraceVisible(int trace, bool on)
{
    if (trace < 1 || trace > numTraces())
        return UIE_INDEX_OUT_OF_RANGE;
    graphs_[trace - 1]->setVisible(on);
    scheduleReplot();
    return 0;
}

bool StripChartWidget::traceVisible(int trace) const
{
    return trace >= 1 && trace <= numTraces() && graphs_[trace - 1]->visible();
}

int StripChartWidget::setTraceThickness(int trace, int pixels)
{
    if (trace < 1 || trace > numTraces())
        return UIE_INDEX_OUT_OF_RANGE;
    if (pixels < 0 || pixels > 20)
        return UIE_INVALID_VALUE;
    QPen pen = graphs_[trace - 1]->pen();
    pen.setWidth(pixels);
    graphs_[trace - 1]->setPen(pen);
    scheduleReplot();
    return 0;
}

QColor StripChartWidget::plotBackground() const { return plot_->axisRect()->backgroundBrush().color(); }

void StripChartWidget::setPlotBackground(const QColor &c)
{
    plot_->axisRect()->setBackground(QBrush(c));
    scheduleReplot();
}

QColor StripChartWidget::gridColor() const { return plot_->xAxis->grid()->pen().color(); }

void StripChartWidget::setGridColor(const QColor &c)
{
    for (QCPAxis *a : {plot_->xAxis, plot_->yAxis}) {
        QPen pen = a->grid()->pen();
        pen.setColor(c);
        a->grid()->setPen(pen);
    }
    scheduleReplot();
}

void StripChartWidget::setGridVisible(int axis, bool on)
{
    if (axis != VAL_BOTTOM_XAXIS && axis != VAL_LEFT_YAXIS)
        return;
    axisOf(plot_, axis)->grid()->setVisible(on);
    scheduleReplot();
}

void StripChartWidget::scheduleReplot(int gapMs)
{
    // Anything but new points may change the layout or the static layers.
    if (gapMs != kDataReplotGapMs)
        layoutChanged_ = true;
    qint64 wait = std::max<qint64>(0, lastReplotMs_ + gapMs - nowMs());
    if (gapMs == kDataReplotGapMs && wait <= kDataReplotSlackMs)
        wait = 0;
    if (replotTimer_.isActive() && replotTimer_.remainingTime() <= wait)
        return;
    replotTimer_.start(int(wait));
}

void StripChartWidget::applyXRange()
{
    plot_->xAxis->setRange(xMin(), xMax());
}

void StripChartWidget::applyTicker(int axis)
{
    QCPAxis *a = axisOf(plot_, axis);
    if (!items_[axis].isEmpty()) {
        auto ticker = QSharedPointer<QCPAxisTickerText>::create();
        ticker->setTicks(items_[axis]);
        ticker->setSubTickCount(0);
        a->setTicker(ticker);
    } else if (axis == VAL_BOTTOM_XAXIS) {
        auto ticker = QSharedPointer<QCPAxisTickerFixed>::create();
        ticker->setTickStep(std::max(1.0, double(pointsPerScreen_ - 1) / xDivisions_));
        ticker->setScaleStrategy(QCPAxisTickerFixed::ssNone);
        a->setTicker(ticker);
    } else {
        auto ticker = QSharedPointer<QCPAxisTicker>::create();
        ticker->setTickCount(yDivisions_);
        a->setTicker(ticker);
    }
}

void StripChartWidget::applyYAutoscale()
{
    QCPRange keys(xMin(), xMax());
    QCPRange range;
    bool any = false;
    for (QCPGraph *g : graphs_) {
        if (!g->visible())
            continue;
        bool found = false;
        QCPRange r = g->getValueRange(found, QCP::sdBoth, keys);
        if (!found)
            continue;
        range = any ? QCPRange(std::min(range.lower, r.lower), std::max(range.upper, r.upper)) : r;
        any = true;
    }
    if (!any)
        return;
    if (range.size() <= 0)
        range = QCPRange(range.lower - 1, range.upper + 1);
    plot_->yAxis->setRange(range);
}

bool StripChartWidget::penMoves() const
{
    const QRect r = plot_->axisRect()->rect();
    const double span = drawnX_[1] - drawnX_[0];
    const QCPRange x = plot_->xAxis->range();
    if (r != drawnRect_ || r.width() <= 0 || !(span > 0) || x.size() != span ||
        drawnLast_.size() != graphs_.size())
        return true;
    const double perKey = r.width() / span;
    if (std::abs(x.lower - drawnX_[0]) * perKey >= 1.0)
        return true;  // the paper has moved by a pixel
    // Where the pen wrote a point as it came: at the screen's right end
    // once the screen is full, at its own place while it fills.
    const double yLow = drawnY_[0], ySpan = drawnY_[1] - drawnY_[0];
    if (!(ySpan > 0))
        return true;
    auto pixel = [&](double key, double value) {
        const double lower = std::max(0.0, key - span);
        return QPoint(int(std::lround(r.left() + (key - lower) * perKey)),
                      int(std::lround(r.bottom() - (value - yLow) / ySpan * r.height())));
    };
    for (std::size_t t = 0; t < graphs_.size(); ++t) {
        const QCPGraph *g = graphs_[t];
        const auto &data = *g->data();
        if (data.isEmpty())
            continue;
        if (std::isnan(drawnLast_[t]))
            return true;
        auto last = data.findBegin(drawnLast_[t], false);
        if (last == data.constEnd() || last->key != drawnLast_[t])
            return true;  // the point drawn last is gone: the trace changed
        if (!g->visible())
            continue;
        const QPoint pen = pixel(last->key, last->value);
        for (auto it = last + 1; it != data.constEnd(); ++it)
            if (pixel(it->key, it->value) != pen || std::isnan(it->value))
                return true;
    }
    return false;
}

void StripChartWidget::replotNow()
{
    replotTimer_.stop();
    TakePostedPoints();
    applyXRange();
    if (yMode_ == VAL_AUTOSCALE)
        applyYAutoscale();
    const QCPRange x = plot_->xAxis->range(), y = plot_->yAxis->range();
    if (layoutChanged_ || y != QCPRange(drawnY_[0], drawnY_[1]) || plot_->size() != drawnSize_) {
        plot_->replot(QCustomPlot::rpImmediateRefresh);
        layoutChanged_ = false;
        drawnSize_ = plot_->size();
    } else {
        // New points only. Below a pixel of scroll, with every new point on
        // the pixel of the last one drawn, the picture stays as it is.
        if (!penMoves())
            return;
        // The x ticks follow a scroll, and the layer that moves is drawn
        // again (the whole plot if its buffers are stale).
        if (x != QCPRange(drawnX_[0], drawnX_[1]))
            plot_->axisRect()->update(QCPLayoutElement::upPreparation);
        scrollLayer_->replot();
    }
    drawnRect_ = plot_->axisRect()->rect();
    drawnLast_.assign(graphs_.size(), std::nan(""));
    for (std::size_t t = 0; t < graphs_.size(); ++t)
        if (!graphs_[t]->data()->isEmpty())
            drawnLast_[t] = (graphs_[t]->data()->constEnd() - 1)->key;
    drawnX_[0] = x.lower;
    drawnX_[1] = x.upper;
    drawnY_[0] = y.lower;
    drawnY_[1] = y.upper;
    lastReplotMs_ = nowMs();
    ++replots_;
}

// ---- points from other threads -------------------------------------------------
//
// The plot timer's points (ten a second) are shown once a second, so they
// need not wake the interface thread one by one: they wait in a queue of
// their own, and the first of a batch posts one call, due within a redraw
// gap, that plots the batch. Every other chart call keeps its place: from
// other threads it ends the batch and plots the batches before it first;
// on the interface thread the waiting points are plotted first, up to the
// first call of another thread still on its way.
namespace {
std::mutex waitingMutex;
std::deque<std::pair<unsigned long long, std::function<void()>>> waitingPoints;  // by batch
unsigned long long batch = 0;  // the batch new points join
bool batchPosted = false;      // its call is posted and has not run
// The batches that other threads' chart calls wait behind, oldest first:
// points after them wait for those calls.
std::multiset<unsigned long long> callsWaiting;

// Holds a call's place among the batches until the call has run (or is
// dropped unrun).
struct CallPlace {
    unsigned long long upTo;
    explicit CallPlace(unsigned long long u) : upTo(u) {}
    CallPlace(const CallPlace &) = delete;
    CallPlace &operator=(const CallPlace &) = delete;
    ~CallPlace()
    {
        std::lock_guard<std::mutex> g(waitingMutex);
        auto it = callsWaiting.find(upTo);
        if (it != callsWaiting.end())
            callsWaiting.erase(it);
    }
};
bool plotting = false;         // interface thread: inside plotWaiting

void plotWaiting(unsigned long long upTo)
{
    // A waiting call plots through the chart calls, which would plot the
    // later points first.
    if (plotting)
        return;
    plotting = true;
    struct Done {
        ~Done() { plotting = false; }
    } done;
    for (;;) {
        std::function<void()> call;
        {
            std::lock_guard<std::mutex> g(waitingMutex);
            if (waitingPoints.empty() || waitingPoints.front().first > upTo)
                return;
            call = std::move(waitingPoints.front().second);
            waitingPoints.pop_front();
        }
        call();
    }
}

// The call a batch posts. It lets the points after it post again as soon as
// it starts, and so does a call dropped unrun (the run-time closing).
struct BatchCall {
    unsigned long long which;
    bool released = false;
    explicit BatchCall(unsigned long long w) : which(w) {}
    BatchCall(const BatchCall &) = delete;
    BatchCall &operator=(const BatchCall &) = delete;
    ~BatchCall() { release(); }
    void release()
    {
        if (released)
            return;
        released = true;
        std::lock_guard<std::mutex> g(waitingMutex);
        if (which == batch)
            batchPosted = false;
    }
};
} // namespace

void PostChartCall(std::function<void()> call, bool points)
{
    if (points) {
        unsigned long long which = 0;
        {
            std::lock_guard<std::mutex> g(waitingMutex);
            waitingPoints.emplace_back(batch, std::move(call));
            if (batchPosted)
                return;
            batchPosted = true;
            which = batch;
        }
        PostToInterfaceThreadWithin(kDataReplotGapMs, [call = std::make_shared<BatchCall>(which)] {
            call->release();
            plotWaiting(call->which);
        });
        return;
    }
    unsigned long long upTo = 0;
    {
        std::lock_guard<std::mutex> g(waitingMutex);
        upTo = batch++;
        batchPosted = false;
        callsWaiting.insert(upTo);
    }
    PostToInterfaceThread([place = std::make_shared<CallPlace>(upTo), call = std::move(call)] {
        plotWaiting(place->upTo);
        call();
    });
}

void TakePostedPoints(void)
{
    unsigned long long upTo = ~0ULL;
    {
        std::lock_guard<std::mutex> g(waitingMutex);
        if (!callsWaiting.empty())
            upTo = *callsWaiting.begin();
    }
    plotWaiting(upTo);
}

// ---- calls addressed by widget ------------------------------------------------

namespace {
// Runs a call on the chart now on the interface thread, or posts it there
// (points to wait for the next redraw).
template <class F>
int onChart(StripChartWidget *chart, F call, bool points = false)
{
    if (!chart)
        return UIE_INVALID_CONTROL;
    if (OnInterfaceThread()) {
        TakePostedPoints();
        return call(chart);
    }
    QPointer<StripChartWidget> guard(chart);
    auto run = [guard, call = std::move(call)]() mutable {
        if (guard)
            call(guard.data());
    };
    PostChartCall(std::move(run), points);
    return 0;
}

template <class T>
double valueAt(const void *array, std::size_t index)
{
    T v;
    std::memcpy(&v, static_cast<const char *>(array) + index * sizeof(T), sizeof(T));
    return double(v);
}
} // namespace

bool ReadStripChartValues(const void *array, int numberOfPoints, int startingIndex, int skipCount,
                          int dataType, std::vector<double> &out)
{
    out.clear();
    if (numberOfPoints < 0 || startingIndex < 0 || skipCount < 0 || (numberOfPoints > 0 && !array))
        return false;
    double (*read)(const void *, std::size_t) = nullptr;
    switch (dataType) {
    case VAL_CHAR: read = valueAt<char>; break;
    case VAL_SHORT_INTEGER: read = valueAt<short>; break;
    case VAL_INTEGER: read = valueAt<int>; break;
    case VAL_UNSIGNED_INTEGER: read = valueAt<unsigned>; break;
    case VAL_FLOAT: read = valueAt<float>; break;
    case VAL_DOUBLE: read = valueAt<double>; break;
    default: return false;
    }
    out.reserve(std::size_t(numberOfPoints));
    const std::size_t stride = std::size_t(skipCount) + 1;
    for (int i = 0; i < numberOfPoints; ++i)
        out.push_back(read(array, std::size_t(startingIndex) + std::size_t(i) * stride));
    return true;
}

int PlotStripChart(StripChartWidget *chart, const void *array, int numberOfPoints, int startingIndex,
                   int skipCount, int dataType)
{
    std::vector<double> values;
    if (!ReadStripChartValues(array, numberOfPoints, startingIndex, skipCount, dataType, values))
        return UIE_INVALID_VALUE;
    if (!chart)
        return UIE_INVALID_CONTROL;
    if (values.size() % std::size_t(chart->traceCount()) != 0)
        return UIE_INVALID_VALUE;
    if (values.empty())
        return 0;
    return onChart(
        chart,
        [values = std::move(values)](StripChartWidget *c) {
            c->plot(values);
            return 0;
        },
        true);
}

int ClearStripChart(StripChartWidget *chart)
{
    return onChart(chart, [](StripChartWidget *c) {
        c->clear();
        return 0;
    });
}

int InsertAxisItem(StripChartWidget *chart, int axis, int index, const char *label, double value)
{
    if (axis != VAL_BOTTOM_XAXIS && axis != VAL_LEFT_YAXIS)
        return UIE_INVALID_VALUE;
    QString text = label ? fromCp1252(label) : QString::number(value);
    return onChart(chart, [=](StripChartWidget *c) { return c->insertAxisItem(axis, index, text, value); });
}

int DeleteAxisItem(StripChartWidget *chart, int axis, int index, int count)
{
    if (axis != VAL_BOTTOM_XAXIS && axis != VAL_LEFT_YAXIS)
        return UIE_INVALID_VALUE;
    return onChart(chart, [=](StripChartWidget *c) { return c->deleteAxisItems(axis, index, count); });
}

int SetAxisScalingMode(StripChartWidget *chart, int axis, int mode, double min, double max)
{
    // The x axis of a strip chart follows the points.
    if (axis != VAL_LEFT_YAXIS)
        return UIE_INVALID_VALUE;
    if (mode != VAL_MANUAL && mode != VAL_AUTOSCALE)
        return UIE_INVALID_VALUE;
    if (mode == VAL_MANUAL && !(min < max))
        return UIE_INVALID_VALUE;
    return onChart(chart, [=](StripChartWidget *c) { return c->setYScaling(mode, min, max); });
}

int SetTraceAttribute(StripChartWidget *chart, int trace, int attribute, int value)
{
    switch (attribute) {
    case ATTR_TRACE_COLOR:
        return onChart(chart, [=](StripChartWidget *c) { return c->setTraceColor(trace, fromRgb(value)); });
    case ATTR_TRACE_VISIBLE:
        return onChart(chart, [=](StripChartWidget *c) { return c->setTraceVisible(trace, value != 0); });
    case ATTR_TRACE_THICKNESS:
        return onChart(chart, [=](StripChartWidget *c) { return c->setTraceThickness(trace, value); });
    default:
        return UIE_INVALID_ATTRIBUTE;
    }
}

int StripChartAttributeType(int attribute)
{
    switch (attribute) {
    case ATTR_POINTS_PER_SCREEN:
    case ATTR_XDIVISIONS:
    case ATTR_YDIVISIONS:
    case ATTR_NUM_TRACES:
    case ATTR_GRID_COLOR:
    case ATTR_PLOT_BGCOLOR:
    case ATTR_XGRID_VISIBLE:
    case ATTR_YGRID_VISIBLE:
        return VAL_INTEGER;
    case ATTR_XNAME:
    case ATTR_YNAME:
        return VAL_STRING;
    default:
        return -1;
    }
}

int SetStripChartAttribute(StripChartWidget *chart, int attribute, int value)
{
    if (StripChartAttributeType(attribute) != VAL_INTEGER)
        return UIE_INVALID_ATTRIBUTE;
    if ((attribute == ATTR_POINTS_PER_SCREEN && value < 2) ||
        ((attribute == ATTR_XDIVISIONS || attribute == ATTR_YDIVISIONS) && value < 1) ||
        (attribute == ATTR_NUM_TRACES && (value < 1 || value > kMaxTraces)))
        return UIE_INVALID_VALUE;
    return onChart(chart, [=](StripChartWidget *c) {
        switch (attribute) {
        case ATTR_POINTS_PER_SCREEN: c->setPointsPerScreen(value); break;
        case ATTR_XDIVISIONS: c->setXDivisions(value); break;
        case ATTR_YDIVISIONS: c->setYDivisions(value); break;
        case ATTR_NUM_TRACES: c->setNumTraces(value); break;
        case ATTR_GRID_COLOR: c->setGridColor(fromRgb(value)); break;
        case ATTR_PLOT_BGCOLOR: c->setPlotBackground(fromRgb(value)); break;
        case ATTR_XGRID_VISIBLE: c->setGridVisible(VAL_BOTTOM_XAXIS, value != 0); break;
        case ATTR_YGRID_VISIBLE: c->setGridVisible(VAL_LEFT_YAXIS, value != 0); break;
        }
        return 0;
    });
}

int SetStripChartAttribute(StripChartWidget *chart, int attribute, const char *value)
{
    if (StripChartAttributeType(attribute) != VAL_STRING)
        return UIE_INVALID_ATTRIBUTE;
    QString text = fromCp1252(value);
    return onChart(chart, [=](StripChartWidget *c) {
        if (attribute == ATTR_XNAME)
            c->setXName(text);
        else
            c->setYName(text);
        return 0;
    });
}

int GetStripChartAttribute(StripChartWidget *chart, int attribute, void *value)
{
    if (!chart)
        return UIE_INVALID_CONTROL;
    if (!value)
        return UIE_INVALID_VALUE;
    auto putInt = [&](int v) {
        *static_cast<int *>(value) = v;
        return 0;
    };
    auto putText = [&](const QString &s) {
        std::string t = toCp1252(s).substr(0, 255);
        std::memcpy(value, t.c_str(), t.size() + 1);
        return 0;
    };
    switch (attribute) {
    case ATTR_POINTS_PER_SCREEN: return putInt(chart->pointsPerScreen());
    case ATTR_XDIVISIONS: return putInt(chart->xDivisions());
    case ATTR_YDIVISIONS: return putInt(chart->yDivisions());
    case ATTR_NUM_TRACES: return putInt(chart->numTraces());
    case ATTR_GRID_COLOR: return putInt(toRgb(chart->gridColor()));
    case ATTR_PLOT_BGCOLOR: return putInt(toRgb(chart->plotBackground()));
    case ATTR_XGRID_VISIBLE: return putInt(chart->customPlot()->xAxis->grid()->visible());
    case ATTR_YGRID_VISIBLE: return putInt(chart->customPlot()->yAxis->grid()->visible());
    case ATTR_XNAME: return putText(chart->xName());
    case ATTR_YNAME: return putText(chart->yName());
    default: return UIE_INVALID_ATTRIBUTE;
    }
}

void RenderStripChart(QWidget *chart, QPainter &painter, const QRect &target)
{
    QCustomPlot *plot = nullptr;
    if (auto *strip = qobject_cast<StripChartWidget *>(chart)) {
        strip->replotNow();
        plot = strip->customPlot();
    } else {
        plot = qobject_cast<QCustomPlot *>(chart);
    }
    if (!plot || target.isEmpty())
        return;
    // Lay the chart out at its on-screen width (fonts keep their size
    // relative to it) with the target's proportions, as vectors, then scale.
    const int w = std::max(plot->width(), 400);
    const int h = std::max(1, int(std::lround(double(w) * target.height() / target.width())));
    QPicture picture;
    {
        QCPPainter p;
        if (!p.begin(&picture))
            return;
        // Drawn for export: no cached pixmaps of the tick labels, so they
        // reach the printer as text.
        p.setMode(QCPPainter::pmVectorized);
        p.setMode(QCPPainter::pmNoCaching);
        plot->toPainter(&p, w, h);
        p.end();
    }
    // A picture plays back scaled by the device's resolution against its
    // own (a printer's is many times the screen's); that is taken back here.
    double dpiX = 1, dpiY = 1;
    if (QPaintDevice *device = painter.device()) {
        dpiX = double(picture.logicalDpiX()) / std::max(1, device->logicalDpiX());
        dpiY = double(picture.logicalDpiY()) / std::max(1, device->logicalDpiY());
    }
    painter.save();
    painter.translate(target.topLeft());
    painter.scale(dpiX * target.width() / w, dpiY * target.height() / h);
    painter.drawPicture(0, 0, picture);
    painter.restore();
}
