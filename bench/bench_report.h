// A table of measured figures beside their goals.
#pragma once

#include <functional>
#include <string>
#include <vector>

// The median of samples, as the table's rows take it.
double Median(std::vector<double> samples);

class BenchReport {
public:
    // Adds a row from samples: median, p99 and max against a goal for the
    // median (goal <= 0: none). `expected` is the number of samples wanted.
    void add(const std::string &name, std::vector<double> samples, const std::string &unit,
             double medianGoal, int expected);
    // A goal for the 99th percentile of a row already added.
    void setP99Goal(const std::string &name, double goal);
    // Adds a row of one measured figure against an upper goal (goal <= 0:
    // none); measured = false shows the figure as missing and not met.
    void addValue(const std::string &name, double value, const std::string &unit, double goal,
                  bool measured = true);
    // A line printed under the table (how a figure was measured, where the
    // time went).
    void addNote(const std::string &text);
    // A floor: what the machine itself takes for what a goal bounds (a bare
    // wake-up, a byte on the wire), shown beside the rows it bounds.
    void addFloor(const std::string &name, double value, const std::string &unit);
    // A goal for a row already added that depends on other rows (a ratio
    // of figures measured in this run); `how` says what it is.
    void setGoal(const std::string &name, double goal, const std::string &how);
    // The figure of a row (its median); false when it has none.
    bool value(const std::string &name, double &out) const;

    // Groups of rows: each prints its name and the machine's load average as
    // it starts, and every row prints a line as it is measured, so a person
    // sees the benchmark working; the table gives each group's load at its
    // start and end.
    void beginGroup(const std::string &name);
    void endGroup();

    void print() const;
    bool allMet() const;

private:
    struct Row {
        std::string name, unit, how;
        double median = 0, p99 = 0, max = 0, goal = 0, p99Goal = 0;
        int samples = 0, expected = 0;
        bool met = true;
        bool single = false;  // one figure: shown in the median column
        bool floor = false;   // a floor, not a goal's figure
        int group = -1;
    };
    struct Group {
        std::string name;
        double loadStart = 0, loadEnd = 0;
    };
    void printRow(const Row &r) const;
    void added();
    std::vector<Row> rows_;
    std::vector<Group> groups_;
    int group_ = -1;
    std::vector<std::string> notes_;
};

// The machine's load average over the last minute.
double LoadAverage();

// Runs a measuring child (a shell command line) and hands each line it
// prints, without its line end, to onLine. True when the child ran and
// exited with 0.
bool RunBenchChild(const std::string &command, const std::function<void(const std::string &line)> &onLine);
