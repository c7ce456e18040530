// The fuzz targets' own reading of a number that a unit sent, written from
// the protocol's words and not from the parsers under test: blanks (space,
// tab) around at most, an optional sign, decimal digits with at most one
// decimal point and at least one digit, nothing else; finite. The targets
// decide with it whether a reply is usable, and compare the parsers' values
// with its value.
#pragma once

#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

namespace reference {

inline std::optional<double> Number(std::string_view text, bool point = true)
{
    std::size_t from = 0, to = text.size();
    while (from < to && (text[from] == ' ' || text[from] == '\t'))
        ++from;
    while (to > from && (text[to - 1] == ' ' || text[to - 1] == '\t'))
        --to;
    const std::string s(text.substr(from, to - from));
    std::size_t k = 0;
    if (k < s.size() && (s[k] == '+' || s[k] == '-'))
        ++k;
    int digits = 0, points = 0;
    for (; k < s.size(); ++k) {
        if (s[k] >= '0' && s[k] <= '9')
            ++digits;
        else if (s[k] == '.' && point && points == 0)
            ++points;
        else
            return std::nullopt;
    }
    if (digits == 0)
        return std::nullopt;
    const double v = std::strtod(s.c_str(), nullptr);
    if (!std::isfinite(v))
        return std::nullopt;
    return v;
}

// A register's byte: a whole number from 0 to 255.
inline std::optional<int> Byte(std::string_view text)
{
    const std::optional<double> v = Number(text, false);
    if (!v || *v < 0 || *v > 255)
        return std::nullopt;
    return static_cast<int>(*v);
}

// A reading that goes into a float.
inline bool FitsFloat(double v)
{
    return std::isfinite(v) && std::fabs(v) <= 3.4028234663852886e38;
}

} // namespace reference
