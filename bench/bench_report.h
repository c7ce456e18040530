// A table of measured figures beside their goals.
#pragma once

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
    void print() const;
    bool allMet() const;

private:
    struct Row {
        std::string name, unit;
        double median = 0, p99 = 0, max = 0, goal = 0, p99Goal = 0;
        int samples = 0, expected = 0;
        bool met = true;
    };
    std::vector<Row> rows_;
};
