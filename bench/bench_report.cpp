/*
 * Turns samples into table rows, judges each against its goal and prints it twice: once as it is
 * added and again in the closing table. The add functions fill a row and hand it to added(), which
 * stamps it with the open group and prints it. Goals that depend on other rows come later through
 * setGoal and setP99Goal, which find rows by name, so the row must exist first and only the
 * closing table shows the new verdict. RunBenchChild stands apart and feeds a child process's
 * output to a callback line by line.
 */
#include "bench_report.h"

#include <cstdio>
#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>

namespace {
double quantile(const std::vector<double> &sorted, double q)
{
    if (sorted.empty())
        return 0;
    // Takes the nearest rank, with 0.5 added to round, so the input must be sorted. With 10
    // samples the median is 4.5 + 0.5 = index 5, the upper of the two middle ones, and p99 is 8.91
    // + 0.5, cut to index 9.
    size_t i = static_cast<size_t>(q * static_cast<double>(sorted.size() - 1) + 0.5);
    return sorted[std::min(i, sorted.size() - 1)];
}
} // namespace

double Median(std::vector<double> samples)
{
    std::sort(samples.begin(), samples.end());
    return quantile(samples, 0.5);
}

void BenchReport::add(const std::string &name, std::vector<double> samples, const std::string &unit,
                      double medianGoal, int expected)
{
    std::sort(samples.begin(), samples.end());
    Row r;
    r.name = name;
    r.unit = unit;
    r.samples = static_cast<int>(samples.size());
    r.expected = expected;
    r.median = quantile(samples, 0.5);
    r.p99 = quantile(samples, 0.99);
    r.max = samples.empty() ? 0 : samples.back();
    r.goal = medianGoal;
    // The count must match exactly, so a run with failed samples is not met however good its
    // median is.
    r.met = r.samples == expected && (medianGoal <= 0 || r.median < medianGoal);
    rows_.push_back(r);
    added();
}

void BenchReport::setP99Goal(const std::string &name, double goal)
{
    for (Row &r : rows_)
        if (r.name == name) {
            r.p99Goal = goal;
            r.met = r.met && r.p99 < goal;
        }
}

void BenchReport::addValue(const std::string &name, double value, const std::string &unit, double goal,
                           bool measured)
{
    Row r;
    r.name = name;
    r.unit = unit;
    r.single = true;
    r.samples = measured ? 1 : 0;
    r.expected = 1;
    // An unmeasured figure is stored as 0 with no samples; the sample count is what keeps value()
    // from handing that 0 out.
    r.median = r.p99 = r.max = measured ? value : 0;
    r.goal = goal;
    r.met = measured && (goal <= 0 || value < goal);
    rows_.push_back(r);
    added();
}

void BenchReport::addFloor(const std::string &name, double value, const std::string &unit)
{
    Row r;
    r.name = name;
    r.unit = unit;
    r.single = r.floor = true;
    r.samples = r.expected = 1;
    r.median = r.p99 = r.max = value;
    rows_.push_back(r);
    added();
}

// Works on the last row, so it must follow the push_back. The flush lets progress show at once
// even when stdout is a pipe.
void BenchReport::added()
{
    rows_.back().group = group_;
    printRow(rows_.back());
    std::fflush(stdout);
}

void BenchReport::setGoal(const std::string &name, double goal, const std::string &how)
{
    for (Row &r : rows_)
        if (r.name == name) {
            r.goal = goal;
            r.how = how;
            // Judges afresh and accepts a median equal to the goal, unlike add(). The sample check
            // keeps an unmeasured row, whose median is 0, from passing.
            r.met = r.samples == r.expected && r.median <= goal && (r.p99Goal <= 0 || r.p99 < r.p99Goal);
        }
}

bool BenchReport::value(const std::string &name, double &out) const
{
    for (const Row &r : rows_)
        if (r.name == name && r.samples > 0) {
            out = r.median;
            return true;
        }
    return false;
}

void BenchReport::addNote(const std::string &text)
{
    notes_.push_back(text);
}

double LoadAverage()
{
    std::ifstream in("/proc/loadavg");
    // Stays -1 when the file cannot be opened.
    double load = -1;
    in >> load;
    return load;
}

void BenchReport::beginGroup(const std::string &name)
{
    groups_.push_back({name, LoadAverage(), 0});
    group_ = int(groups_.size()) - 1;
    std::printf("[%s] starting, load average %.2f\n", name.c_str(), groups_.back().loadStart);
    std::fflush(stdout);
}

void BenchReport::endGroup()
{
    if (group_ < 0)
        return;
    groups_[size_t(group_)].loadEnd = LoadAverage();
    std::printf("[%s] done, load average %.2f\n", groups_[size_t(group_)].name.c_str(),
                groups_[size_t(group_)].loadEnd);
    std::fflush(stdout);
    // Rows added from here until the next beginGroup belong to no group and print under "across
    // groups".
    group_ = -1;
}

void BenchReport::printRow(const Row &r) const
{
    // The first matching case wins, so a row with both a median and a p99 goal shows only the
    // median's.
    char goal[32] = "-";
    if (r.floor)
        std::snprintf(goal, sizeof goal, "floor");
    else if (r.single && r.goal > 0 && !r.how.empty())
        std::snprintf(goal, sizeof goal, "<= %.3g", r.goal);
    else if (r.single && r.goal > 0)
        std::snprintf(goal, sizeof goal, "< %.3g", r.goal);
    else if (r.goal > 0)
        std::snprintf(goal, sizeof goal, "med < %.3g", r.goal);
    else if (r.p99Goal > 0)
        std::snprintf(goal, sizeof goal, "p99 < %.3g", r.p99Goal);
    const char *met = r.floor ? "" : r.met ? "yes" : "NO";
    if (r.single)
        std::printf("%-44s %8.3f %-4s %9s %9s %11s %4d/%-4d  %s\n", r.name.c_str(), r.median, r.unit.c_str(),
                    "-", "-", goal, r.samples, r.expected, met);
    else
        std::printf("%-44s %8.3f %-4s %6.3f %-2s %6.3f %-2s %11s %4d/%-4d  %s\n", r.name.c_str(), r.median,
                    r.unit.c_str(), r.p99, r.unit.c_str(), r.max, r.unit.c_str(), goal, r.samples, r.expected,
                    met);
    if (!r.how.empty())
        std::printf("%-44s   (goal: %s)\n", "", r.how.c_str());
}

void BenchReport::print() const
{
    std::printf("\n%-44s %13s %9s %9s %11s %9s  %s\n", "figure", "median", "p99", "max", "goal", "samples",
                "met");
    // -2 is neither a group index nor the -1 of ungrouped rows, so the first row always gets a
    // heading.
    int group = -2;
    for (const Row &r : rows_) {
        if (r.group != group) {
            group = r.group;
            if (group >= 0) {
                const Group &g = groups_[size_t(group)];
                std::printf("-- %s (load average %.2f at its start, %.2f at its end)\n", g.name.c_str(),
                            g.loadStart, g.loadEnd);
            } else {
                std::printf("-- across groups\n");
            }
        }
        printRow(r);
    }
    for (const std::string &n : notes_)
        std::printf("  %s\n", n.c_str());
}

bool BenchReport::allMet() const
{
    // Floors have no goal to meet and are passed over.
    for (const Row &r : rows_)
        if (!r.floor && !r.met)
            return false;
    return true;
}

bool RunBenchChild(const std::string &command, const std::function<void(const std::string &line)> &onLine)
{
    FILE *p = popen(command.c_str(), "r");
    if (!p)
        return false;
    char buf[1024];
    while (std::fgets(buf, sizeof buf, p)) {
        std::string s(buf);
        while (!s.empty() && (s.back() == '\n' || s.back() == '\r'))
            s.pop_back();
        onLine(s);
    }
    // Waits for the child to end; one killed by a signal counts as failed, though its lines have
    // already gone to onLine.
    const int status = pclose(p);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
