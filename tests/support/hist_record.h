// The event history's lines as the program writes them, caught through the
// history's observer (from whichever thread writes) for a test to read.
#pragma once

#include "histbuf.h"

#include <mutex>
#include <string>
#include <utility>
#include <vector>

class HistRecord {
public:
    using Line = std::pair<int, std::string>;  // the kind and the line

    void start()
    {
        SetHistObserver([this](int kind, const std::string &line) {
            std::lock_guard<std::mutex> g(mutex_);
            lines_.emplace_back(kind, line);
        });
    }
    void stop() { SetHistObserver(nullptr); }

    std::vector<Line> lines() const
    {
        std::lock_guard<std::mutex> g(mutex_);
        return lines_;
    }
    void clear()
    {
        std::lock_guard<std::mutex> g(mutex_);
        lines_.clear();
    }
    // Each line ends with its text (the stamp comes first), so a line is
    // matched by its ending.
    static bool endsWith(const std::string &line, const std::string &text)
    {
        return line.size() >= text.size() && line.compare(line.size() - text.size(), text.size(), text) == 0;
    }
    // The lines of that kind that end with the text.
    int count(int kind, const std::string &text) const
    {
        int n = 0;
        for (const auto &[k, line] : lines())
            n += (k == kind && endsWith(line, text));
        return n;
    }

private:
    mutable std::mutex mutex_;
    std::vector<Line> lines_;
};
