// The command lines a simulated unit received, each with the arrival time
// of its carriage return.
#pragma once

#include "unitsim.h"

#include <string>
#include <utility>
#include <vector>

inline std::vector<std::pair<std::string, double>> TimedLines(const std::vector<unitsim::RxByte> &bytes)
{
    std::vector<std::pair<std::string, double>> out;
    std::string line;
    for (const unitsim::RxByte &b : bytes) {
        if (b.byte == '\r') {
            out.emplace_back(line, b.time);
            line.clear();
        } else {
            line += static_cast<char>(b.byte);
        }
    }
    return out;
}
