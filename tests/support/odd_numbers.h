// One table of value texts for every parser of what the units send: texts
// that are no number, the edges of the fields, and the good forms the units
// use. Each row says by hand what number the text is (none: it is no
// number), so that every parser's table test derives what it must do from
// the row, not from the code under test.
#pragma once

#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

struct OddNumber {
    std::string text;
    std::optional<double> value;  // none: no number, the exchange's failed read
    bool whole = false;           // a whole number, written without a point
};

inline const std::vector<OddNumber> &OddNumbers()
{
    static const std::vector<OddNumber> rows = [] {
        std::vector<OddNumber> r = {
            {"", std::nullopt},
            {" ", std::nullopt},
            {"+", std::nullopt},
            {"-", std::nullopt},
            {".", std::nullopt},
            {"-.", std::nullopt},
            {"1e", std::nullopt},
            {"1e3", std::nullopt},
            {"nan", std::nullopt},
            {"NaN", std::nullopt},
            {"inf", std::nullopt},
            {"-inf", std::nullopt},
            {"infinity", std::nullopt},
            {"1e39", std::nullopt},
            {"1e400", std::nullopt},
            {"0x10", std::nullopt},
            {"1,5", std::nullopt},
            {"\xD9\xA3", std::nullopt},  // ARABIC-INDIC DIGIT THREE
            {std::string("1\0" "2", 3), std::nullopt},
            {"12ab", std::nullopt},
            {"x1", std::nullopt},
            {"--1", std::nullopt},
            {"+-1", std::nullopt},
            {"1.2.3", std::nullopt},
            {"1 2", std::nullopt},
            {"-32768", -32768.0, true},
            {"32767", 32767.0, true},
            {"-32769", -32769.0, true},
            {"32768", 32768.0, true},
            {"0", 0.0, true},
            {"7", 7.0, true},
            {"255", 255.0, true},
            {"256", 256.0, true},
            {"-1", -1.0, true},
            {"00234", 234.0, true},
            {"+0123", 123.0, true},
            {" 12", 12.0, true},
            {"3 ", 3.0, true},
            {"45.5", 45.5},
            {"-3.2", -3.2},
            {" 45.5", 45.5},
            {"100.0", 100.0},
            {"1.", 1.0},
            {".5", 0.5},
        };
        // 300 digits: a finite double, beyond every field but a double's.
        r.push_back({"1" + std::string(299, '0'), 1e299, true});
        // 400 digits: beyond a double.
        r.push_back({"1" + std::string(399, '0'), std::nullopt});
        return r;
    }();
    return rows;
}

// What a row shows in a test's message: the text with odd bytes escaped.
inline std::string Shown(const std::string &text)
{
    std::string out = "\"";
    for (unsigned char c : text) {
        if (c >= 0x20 && c < 0x7F) {
            out += static_cast<char>(c);
        } else {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02X", c);
            out += buf;
        }
    }
    return out.size() > 40 ? out.substr(0, 37) + "...(" + std::to_string(text.size()) + " bytes)" : out + '"';
}

// A row's value as a byte register gives it: a whole number from 0 to 255.
inline std::optional<int> OddByte(const OddNumber &row)
{
    if (!row.value || !row.whole || *row.value < 0 || *row.value > 255)
        return std::nullopt;
    return static_cast<int>(*row.value);
}

// A row's value as a float reading takes it.
inline std::optional<float> OddFloat(const OddNumber &row)
{
    if (!row.value || std::fabs(*row.value) > 3.4028234663852886e38)
        return std::nullopt;
    return static_cast<float>(*row.value);
}

// A row's value taken by the low 16 bits of its integer part.
inline std::optional<int> OddLow16(const OddNumber &row)
{
    if (!row.value)
        return std::nullopt;
    double low = std::fmod(std::trunc(*row.value), 65536.0);
    int bits = static_cast<int>(low) & 0xFFFF;
    return bits >= 32768 ? bits - 65536 : bits;
}
