/*
 * Vets a text's characters by hand before converting it, so from_chars never decides what counts
 * as a number. numberText trims the text and returns a view into the caller's own characters, sign
 * included; WireDecimal and WireInteger then take off a plus sign, which from_chars refuses, and
 * convert. WireFloat and WireByte narrow those results, and a failure at any stage comes back as
 * an empty optional.
 */
#include "wire_number.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace {

bool blank(char c) { return c == ' ' || c == '\t'; }
bool digit(char c) { return c >= '0' && c <= '9'; }

// The text without its blanks around, when it has the form of a number;
// `point` tells whether a decimal point is allowed.
std::optional<std::string_view> numberText(std::string_view text, bool point)
{
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    // Only this copy loses its sign; the returned text keeps it for the callers to handle.
    std::string_view body = text;
    if (!body.empty() && (body.front() == '+' || body.front() == '-'))
        body.remove_prefix(1);
    int digits = 0, points = 0;
    for (char c : body) {
        if (digit(c))
            ++digits;
        else if (c == '.' && point && points == 0)
            ++points;
        else
            return std::nullopt;
    }
    // Turns away "", "-" and ".", so callers may read front() of the result without an emptiness
    // check.
    if (digits == 0)
        return std::nullopt;
    return text;
}

} // namespace

std::optional<double> WireDecimal(std::string_view text)
{
    const std::optional<std::string_view> t = numberText(text, true);
    if (!t)
        return std::nullopt;
    std::string_view s = *t;
    bool negative = false;
    if (s.front() == '+' || s.front() == '-') {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    double v = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v, std::chars_format::fixed);
    if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(v))
        return std::nullopt;
    return negative ? -v : v;
}

std::optional<float> WireFloat(std::string_view text)
{
    const std::optional<double> v = WireDecimal(text);
    // Must come before the cast, since converting a double beyond float's range is undefined: a 1
    // followed by 39 zeros ends here.
    if (!v || std::fabs(*v) > static_cast<double>(std::numeric_limits<float>::max()))
        return std::nullopt;
    return static_cast<float>(*v);
}

std::optional<long long> WireInteger(std::string_view text, long long lowest, long long highest)
{
    const std::optional<std::string_view> t = numberText(text, false);
    if (!t)
        return std::nullopt;
    std::string_view s = *t;
    if (s.front() == '+')
        s.remove_prefix(1);  // from_chars takes a minus sign only
    long long v = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v, 10);
    // Too many digits for a long long show up in ec, so v is compared with the bounds only after a
    // full conversion.
    if (ec != std::errc() || end != s.data() + s.size() || v < lowest || v > highest)
        return std::nullopt;
    return v;
}

std::optional<int> WireByte(std::string_view text)
{
    // " 255 " gives 255 and "-0" gives 0, while "256" and "-1" give none; the bounds make the cast
    // to int lossless.
    const std::optional<long long> v = WireInteger(text, 0, 255);
    if (!v)
        return std::nullopt;
    return static_cast<int>(*v);
}
