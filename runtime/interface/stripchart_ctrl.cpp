// The strip-chart calls addressed by (panel, control): they find the chart
// through the panel layer and hand over to the calls addressed by widget.
#include "stripchart.h"

#include "interface.h"
#include "panels.h"

#include <string>
#include <utility>

namespace {
StripChartWidget *findChart(int panel, int control, int *error)
{
    QWidget *w = ControlWidget(panel, control);
    if (!w) {
        *error = UIE_INVALID_CONTROL;
        return nullptr;
    }
    auto *chart = qobject_cast<StripChartWidget *>(w);
    if (!chart)
        chart = w->findChild<StripChartWidget *>();
    *error = chart ? 0 : UIE_WRONG_CONTROL_TYPE;
    return chart;
}

// On the interface thread: now, with the real result. Elsewhere: posted
// (the panel layer's widgets live on the interface thread), result 0.
// Points may wait for the chart's next redraw (see the calls by widget).
template <class F>
int onControl(int panel, int control, F call, bool points = false)
{
    if (OnInterfaceThread()) {
        TakePostedPoints();
        int error = 0;
        StripChartWidget *chart = findChart(panel, control, &error);
        return chart ? call(chart) : error;
    }
    auto run = [panel, control, call = std::move(call)]() mutable {
        int error = 0;
        if (StripChartWidget *chart = findChart(panel, control, &error))
            call(chart);
    };
    PostChartCall(std::move(run), points);
    return 0;
}
} // namespace

int PlotStripChart(int panel, int control, const void *array, int numberOfPoints, int startingIndex,
                   int skipCount, int dataType)
{
    std::vector<double> values;
    if (!ReadStripChartValues(array, numberOfPoints, startingIndex, skipCount, dataType, values))
        return UIE_INVALID_VALUE;
    return onControl(
        panel, control,
        [values = std::move(values)](StripChartWidget *c) {
            return PlotStripChart(c, values.data(), int(values.size()), 0, 0, VAL_DOUBLE);
        },
        true);
}

int ClearStripChart(int panel, int control)
{
    return onControl(panel, control, [](StripChartWidget *c) { return ClearStripChart(c); });
}

int InsertAxisItem(int panel, int control, int axis, int index, const char *label, double value)
{
    const bool hasLabel = label != nullptr;
    std::string text = label ? label : "";
    return onControl(panel, control, [=](StripChartWidget *c) {
        return InsertAxisItem(c, axis, index, hasLabel ? text.c_str() : nullptr, value);
    });
}

int DeleteAxisItem(int panel, int control, int axis, int index, int count)
{
    return onControl(panel, control, [=](StripChartWidget *c) { return DeleteAxisItem(c, axis, index, count); });
}

int SetAxisScalingMode(int panel, int control, int axis, int mode, double min, double max)
{
    return onControl(panel, control,
                     [=](StripChartWidget *c) { return SetAxisScalingMode(c, axis, mode, min, max); });
}

int SetTraceAttribute(int panel, int control, int trace, int attribute, int value)
{
    return onControl(panel, control,
                     [=](StripChartWidget *c) { return SetTraceAttribute(c, trace, attribute, value); });
}

// Registering again puts the real chart back in place of a factory that
// someone registered for the class meanwhile.
void RegisterStripChartControl(void)
{
    RegisterCustomControl("KorvoStripChart", [](QWidget *parent) -> QWidget * {
        return new StripChartWidget(parent);
    });
}
