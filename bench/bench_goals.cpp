// Goals that are ratios of rows measured in one run: absolute figures move
// by a third from run to run on a shared machine, their ratios much less.
//
//   - zelksibo and the configurator with their banner scrolling take at most
//     their own figure with the banner still, plus the banner row;
//   - zelkfosk takes at least ten times less CPU than kst, the live plotter,
//     on the same two channels at 10 Hz, and at least twice less memory.
#include "bench_report.h"

#include <cstdio>
#include <string>

namespace {

std::string figure(double v, const char *unit)
{
    char text[48];
    std::snprintf(text, sizeof text, "%.3f %s", v, unit);
    return text;
}

// A row `name` = measured / bound, at most `limit`; missing when either is.
void ratioRow(BenchReport &report, const std::string &name, const std::string &measuredRow,
              const std::string &boundRow, double boundExtra, double limit, const std::string &how,
              const char *unit)
{
    double measured = 0, bound = 0;
    const bool have = report.value(measuredRow, measured) && report.value(boundRow, bound) &&
                      bound + boundExtra > 0;
    const double ratio = have ? measured / (bound + boundExtra) : 0;
    report.addValue(name, ratio, "", limit, have);
    report.setGoal(name, limit, how);
    if (have)
        report.addNote(name + ": " + figure(measured, unit) + " against " + figure(bound, unit) +
                       (boundExtra > 0 ? " + " + figure(boundExtra, unit) : std::string()));
}

} // namespace

void SetRatioGoals(BenchReport &report)
{
    double bannerMs = 0;
    if (report.value("title banner, interface thread", bannerMs)) {
        const double bannerPercent = bannerMs / 10.0;  // ms/s to % of a core
        ratioRow(report, "zelksibo CPU: banner over still + banner row", "zelksibo CPU, 0.1 s plot, banner",
                 "zelksibo CPU, 0.1 s plot, banner still", bannerPercent, 1.0,
                 "at most its figure with the banner still plus the banner row", "%");
        ratioRow(report, "lumetra CPU: banner over still + banner row", "lumetra CPU, banner scrolling",
                 "lumetra CPU, banner still", bannerPercent, 1.0,
                 "at most its figure with the banner still plus the banner row", "%");
    }
    for (const char *c : {"0.1 s plot", "full 32-day frame"}) {
        const std::string title = c;
        // kst's figure is its own process's, without the logger that feeds
        // it; zelkfosk's likewise without the simulated recorder.
        ratioRow(report, "zelkfosk CPU over kst's, " + title, "zelkfosk CPU without the simulator, " + title,
                 "kst CPU, " + title, 0, 0.1, "at least ten times less than kst", "%");
        ratioRow(report, "zelkfosk VmHWM over kst's, " + title, "zelkfosk VmHWM, " + title,
                 "kst VmHWM, " + title, 0, 0.5, "at least twice less than kst", "MB");
    }
}
