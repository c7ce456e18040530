// A table of measured figures beside their goals.
#pragma once

#include <functional>
#include <string>
#include <vector>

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
    void print() const;
    bool allMet() const;

private:
    struct Row {
        std::string name, unit;
        double median = 0, p99 = 0, max = 0, goal = 0, p99Goal = 0;
        int samples = 0, expected = 0;
        bool met = true;
        bool single = false;  // one figure: shown in the median column
    };
    std::vector<Row> rows_;
    std::vector<std::string> notes_;
};

// Runs a measuring child (a shell command line) and hands each line it
// prints, without its line end, to onLine. True when the child ran and
// exited with 0.
bool RunBenchChild(const std::string &command, const std::function<void(const std::string &line)> &onLine);
