// Building event lines: time stamp, colour marker, tag, text and hex code.
#include <gtest/gtest.h>

#include "histbuf.h"

#include <string>

namespace {

const std::string ESC = "\x1b";

TEST(EventLine, StampMarkerAndTagOfEachLevel)
{
    struct Case {
        int kind, month, day, hour, minute;
        std::string expected;
    } cases[] = {
        {HIST_WARN, 1, 5, 9, 7, "1/5 09:07 " + ESC + "fgFFFF00WARN: text"},
        {HIST_INFO, 1, 20, 23, 59, "1/20 23:59 " + ESC + "fgFFFFFFINFO: text"},
        {HIST_ERR, 12, 20, 0, 0, "12/20 00:00 " + ESC + "fgFF0000ERR : text"},
        {HIST_STAT, 12, 20, 1, 30, "12/20 01:30 " + ESC + "fgFFFFFFSTAT: text"},
        // The date or time could not be read: the line begins with the marker.
        {HIST_STAT, 0, 0, 0, 0, ESC + "fgFFFFFFSTAT: text"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(FormatEventLine(c.kind, "text", 0, c.month, c.day, c.hour, c.minute), c.expected)
            << "kind " << c.kind << " month " << c.month;
    // Stamps of 10, 11 and 12 characters.
    EXPECT_EQ(FormatEventLine(HIST_WARN, "", 0, 1, 5, 9, 7).find(ESC), 10u);
    EXPECT_EQ(FormatEventLine(HIST_WARN, "", 0, 1, 20, 9, 7).find(ESC), 11u);
    EXPECT_EQ(FormatEventLine(HIST_WARN, "", 0, 12, 20, 9, 7).find(ESC), 12u);
}

TEST(EventLine, CodeInUpperCaseHexBehindTheText)
{
    struct Case {
        int code;
        const char *suffix;
    } cases[] = {{26, "1A"}, {10, "A"}, {-1, "FFFFFFFF"}, {0, ""}, {0x7FFFFFFF, "7FFFFFFF"}};
    for (const Case &c : cases)
        EXPECT_EQ(FormatEventLine(HIST_ERR, "Open failed ", c.code, 1, 5, 9, 7),
                  "1/5 09:07 " + ESC + "fgFF0000ERR : Open failed " + c.suffix)
            << c.code;
}

TEST(EventLine, OverLongTextIsCutAndTheCodeStillShows)
{
    std::string text(500, 'x');
    std::string line = FormatEventLine(HIST_WARN, text.c_str(), -1, 12, 20, 23, 59);
    EXPECT_EQ(line.size(), 199u);
    EXPECT_EQ(line.substr(line.size() - 8), "FFFFFFFF");
    EXPECT_EQ(line.substr(0, 27), "12/20 23:59 " + ESC + "fgFFFF00WARN: ");

    // A text that just fits is kept whole.
    std::string fits(199 - 27 - 2, 'y');
    line = FormatEventLine(HIST_WARN, fits.c_str(), 26, 12, 20, 23, 59);
    EXPECT_EQ(line, "12/20 23:59 " + ESC + "fgFFFF00WARN: " + fits + "1A");
}

TEST(EventLine, LineBreaksAndControlBytesOfTheTextBecomeBlanks)
{
    // Each event must stay one line of hist.dat, and a text cannot forge a
    // colour marker.
    std::string line = FormatEventLine(HIST_WARN, "Could not read.\nMonitoring stopped!\r" "\x1b" "fg00FF00",
                                       0, 1, 5, 9, 7);
    EXPECT_EQ(line, "1/5 09:07 " + ESC + "fgFFFF00WARN: Could not read. Monitoring stopped!  fg00FF00");
    EXPECT_EQ(FormatEventLine(HIST_INFO, nullptr, 0, 1, 5, 9, 7), "1/5 09:07 " + ESC + "fgFFFFFFINFO: ");
}

} // namespace
