// The pH program's conversions: readings in hundredths and tenths, values
// rounded onto the wire, the chart log's lines and its header's size.
#include "sibo.h"

#include "edition.h"

#include "odd_numbers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <ctime>
#include <string>

namespace {

TEST(SiboConversions, ValuesGoOutRoundedToTheNearestWholeNumber)
{
    struct Case {
        double value;
        int factor, wire;
    } cases[] = {
        {2.10, 100, 210}, {0.53, 100, 53},  {-0.15, 100, -15}, {8.25, 100, 825}, {3.50, 100, 350},
        {7.00, 100, 700}, {0.29, 100, 29},  {-0.29, 100, -29}, {100, 10, 1000},  {0, 100, 0},
        {1e12, 100, 2147483647},            {NAN, 100, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(sibo::WireValue(c.value, c.factor), c.wire);
    }
}

// The table of odd value texts as the "ofc" reply: a number is the offset
// in hundredths by its low 16 bits, anything else a failed read that keeps
// the offset's text.
TEST(SiboService, OddOffsetRepliesAreNumbersOrAFailedRead)
{
    for (const OddNumber &row : OddNumbers()) {
        if (row.text.size() > 49 || row.text.find('\r') != std::string::npos)
            continue;
        SCOPED_TRACE(Shown(row.text));
        std::snprintf(sibo::phRecord.phOffsetText.data(), sibo::phRecord.phOffsetText.size(), "kept");
        const std::optional<int> v = OddLow16(row);
        ASSERT_EQ(sibo::OffsetFromReply(row.text + "\r"), v.has_value());
        char want[24] = "kept";
        if (v)
            std::snprintf(want, sizeof want, "%.2f", *v / 100.0);
        EXPECT_STREQ(sibo::phRecord.phOffsetText.data(), want);
    }
}

TEST(SiboChartLog, DataLinesWithAndWithoutTheTime)
{
    std::tm tm{};
    tm.tm_mon = 2;
    tm.tm_mday = 3;
    tm.tm_hour = 9;
    tm.tm_min = 5;
    tm.tm_sec = 7;
    EXPECT_EQ(sibo::DataLine(&tm, 7.05, 25.3), "3/3 09:05:07     7.05               25.3");
    EXPECT_EQ(sibo::DataLine(nullptr, -0.12, -4.0), std::string(25, ' ') + "-0.12               -4.0");
}

// The header's bytes with two-byte line ends.
size_t headerBytes(const std::array<std::string, 8> &lines)
{
    size_t n = 0;
    for (const std::string &l : lines)
        n += l.size() + 2;
    return n;
}

TEST(SiboChartLog, TheHeaderStaysWithinItsReservedBytes)
{
    UseEdition(sibo::SiboEdition());
    const std::time_t t = 1700000000;
    auto h = sibo::HeaderLines(t, t + 60, "");
    EXPECT_EQ(headerBytes(h), 268u);
    EXPECT_EQ(h[0], std::string(43, '-'));
    EXPECT_EQ(h[1], "Report: Chart Data");
    EXPECT_EQ(h[2].rfind("Log start time:   ", 0), 0u);
    EXPECT_EQ(h[3].rfind("Log end time:     ", 0), 0u);
    EXPECT_EQ(h[6], std::string(1, '\0'));
    EXPECT_EQ(h[7].rfind("                  PH (pH)     TEMPERATURE (", 0), 0u);

    h = sibo::HeaderLines(t, t, "10 Minutes/Div (1 Hour/Frame)");
    EXPECT_EQ(headerBytes(h), 268u + 29u);
    // A longer interval text is cut: the header never runs into byte 300.
    h = sibo::HeaderLines(t, t, std::string(80, 'x').c_str());
    EXPECT_EQ(h[4], "Time Interval:    " + std::string(32, 'x'));
    EXPECT_EQ(headerBytes(h), 300u);
}

TEST(SiboService, ReferencePointTextsByChannel)
{
    EXPECT_STREQ(sibo::HighPointText(1), "(7pH @ 25\xB0" "C)");
    EXPECT_STREQ(sibo::LowPointText(1), "(4pH @ 25\xB0" "C)");
    EXPECT_STREQ(sibo::HighPointText(2), "(80\xB0" "C @ 130.9 ohms)");
    EXPECT_STREQ(sibo::LowPointText(2), "(20\xB0" "C @ 107.8 ohms)");
}

} // namespace
