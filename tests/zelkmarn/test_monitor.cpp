// Monitoring runs of the thermocouple program against the simulated
// recorder: the alternating requests, the start line, the chart log byte by
// byte, an open thermocouple during a run and one found outside a run.
#include "marn_fixture.h"

#include <regex>

namespace {

// Title and text are joined by '|', the form in which the entries of messages() are compared
// below.
const char kLost[] = "Warning|Could not retrieve some or all of the parameters.\nMonitoring stopped!";

// Splits at CR LF pairs only, so a lone '\n' stays inside its line and spoils the comparison. Text
// after the last pair gets a marker: "a\r\nb" gives "a" and "b<no line end>". Empty text gives an
// empty vector.
std::vector<std::string> fileLines(const std::string &text)
{
    std::vector<std::string> out;
    size_t at = 0;
    for (size_t crlf; (crlf = text.find("\r\n", at)) != std::string::npos; at = crlf + 2)
        out.push_back(text.substr(at, crlf - at));
    if (at < text.size())
        out.push_back(text.substr(at) + "<no line end>");
    return out;
}

} // namespace

TEST_F(MarnProgram, RunAlternatesTheChannelsLogsEachPairAndStops)
{
    unit().setUnit(0);
    unit().setReading(1, 234.0);
    // Truncation and rounding differ for this value: -12.7 has to appear as -12.0 in the start
    // line and the log, not as -13.0.
    unit().setReadingText(2, std::string("-0012.7"));  // whole degrees, truncated
    const std::string log = logPath("run.log");
    size_t atGo = 0;
    Script s;
    s.step("idle", [&] { return idle(); }, [&] {
        // Taken before go(), so that the handshake is the head of commandsFrom(atGo).
        atGo = sim.commands().size();
        go(log);
    });
    s.step("three pairs", [&] { return countCommand("ah") >= 5 && state(STATE_MONITORING); }, [&] {
        press(PANEL_GO);  // STOP
    }, 30);
    EXPECT_EQ(run(s), 0);

    std::vector<std::string> run = commandsFrom(atGo);
    std::vector<std::string> handshake = MarnHandshakeLines();
    // An assertion, because the iterator arithmetic below would pass the end of a shorter list.
    // The 6 extra requests are three pairs.
    ASSERT_GE(run.size(), handshake.size() + 6);
    EXPECT_EQ(std::vector<std::string>(run.begin(), run.begin() + static_cast<long>(handshake.size())), handshake)
        << "GO runs the handshake, without a reading";
    // Parity counts from the end of the handshake: offset 0 is "at", offset 1 "ah". A run stopped
    // in the middle of a pair still passes.
    for (size_t i = handshake.size(); i < run.size(); ++i)
        EXPECT_EQ(run[i], (i - handshake.size()) % 2 == 0 ? "at" : "ah") << "request " << i;

    // The literal is split after \xB0 because a hex escape takes in as many hex digits as follow,
    // and 'F' is one.
    EXPECT_EQ(countLines(HIST_STAT, "Monitoring started, Channel 1 Temp: 234.0 \xB0" "F, Channel 2 Temp: -12.0 \xB0" "F"), 1);
    EXPECT_EQ(countLines(HIST_STAT, "Monitoring stopped!"), 1);

    const std::vector<std::string> l = fileLines(ReadText(log));
    // Nine heading lines, 0 to 8, and at least three data lines. The fixed indexes below rely on
    // it.
    ASSERT_GE(l.size(), 12u) << ReadText(log);
    const std::string rule(43, '-');
    EXPECT_EQ(l[0], rule);
    EXPECT_EQ(l[1], "Report: ZELK-MARN Chart Data");
    const std::regex stamp(R"([A-Z][a-z]{2} [A-Z][a-z]{2} [ \d]\d \d\d:\d\d:\d\d \d{4})");
    // substr throws when it starts beyond the end, so the start is capped at the line's length. A
    // line that is too short then fails the match instead of ending the test with an exception.
    EXPECT_TRUE(std::regex_match(l[2].substr(std::min<size_t>(18, l[2].size())), stamp)) << l[2];
    EXPECT_EQ(l[2].substr(0, 18), "Log start time:   ");
    EXPECT_EQ(l[3].substr(0, 18), "Log end time:     ");
    // The end time is held only to its width: 24 characters, as in "Mon Jan  1 00:00:00 2024",
    // with blanks allowed after it.
    EXPECT_TRUE(std::regex_match(l[3].substr(std::min<size_t>(18, l[3].size())), std::regex(R"(.{24}\s*)")))
        << l[3];
    EXPECT_EQ(l[4].substr(0, 18), "Time Interval:    ");
    EXPECT_EQ(l[5], rule);
    EXPECT_EQ(l[7], "                  CHANNEL 1(F)     CHANNEL 2(F)");
    EXPECT_EQ(l[8], " ");
    const std::regex data(R"(\d{1,2}/\d{1,2} \d\d:\d\d:\d\d     234\.0  \t\t\t-12\.0)");
    size_t pairs = 0;
    // Since each remaining line must match in full, a last line without CR LF fails too, through
    // the marker that fileLines adds.
    for (size_t i = 9; i < l.size(); ++i, ++pairs)
        EXPECT_TRUE(std::regex_match(l[i], data)) << "line " << i << ": " << l[i];
    EXPECT_GE(pairs, 3u);
}

TEST_F(MarnProgram, OpenChannelTwoInARunRepeatsItsRequestAndStopsTheRunWithItsWarningFirst)
{
    unit().setLowerCase(true);  // "open" counts as "OPEN"
    size_t atOpen = 0;
    int flagsAfter = -1;
    Script s;
    s.step("idle", [&] { return idle(); }, [&] { go(logPath("open.log")); });
    s.step("running", [&] { return state(STATE_MONITORING) && countCommand("ah") >= 3; }, [&] {
        // Emptied before the fault is set, so that m[0] is the first popup the open thermocouple
        // causes.
        popups.clear();
        atOpen = sim.commands().size();
        unit().setOpenThermocouple(2, true);
    }, 30);
    s.step("stopped", [&] { return state(STATE_NO_UNIT); }, [&] {
        // Read as soon as the stop is seen. A sum of 0 stands for both flags clear.
        flagsAfter = comMgr.openSensor + comMgr.openSensor2;
    }, 15);
    EXPECT_EQ(run(s), 0);
    const std::vector<std::string> m = messages();
    ASSERT_GE(m.size(), 2u);
    EXPECT_EQ(m[0], "Warning|Channel 2 open sensor detected!");
    EXPECT_EQ(m[1], kLost);
    EXPECT_EQ(flagsAfter, 0);
    EXPECT_EQ(countLines(HIST_WARN, "Channel 1 open sensor detected!"), 0);
    // After the first "ah" answered "open", "ah" goes out again.
    std::vector<std::string> after = commandsFrom(atOpen);
    auto first = std::find(after.begin(), after.end(), "ah");
    ASSERT_NE(first, after.end());
    // The run may end before another request goes out, so the repeat is checked only when there is
    // a next command.
    if (first + 1 != after.end()) {
        EXPECT_EQ(*(first + 1), "ah");
    }
}

// A thermocouple found open by FIND and mended before GO: the run starts
// with both flags clear and goes on.
TEST_F(MarnProgram, SensorFoundOpenOutsideARunDoesNotStopTheNextRun)
{
    unit().setOpenThermocouple(1, true);
    std::vector<std::string> atStart;
    int flagAfterFind = -1;
    Script s;
    s.step("start reading failed", [&] { return state(STATE_NO_UNIT) && countCommand("at") >= 1 && settled(); },
           [&] {
               // Copied here because the popups are cleared two lines further on, which leaves the
               // final messages() check with the run's own.
               atStart = messages();
               flagAfterFind = comMgr.openSensor;
               unit().setOpenThermocouple(1, false);
               popups.clear();
               press(PANEL_GO);  // FIND
           });
    s.step("found", [&] { return idle(); }, [&] { go(logPath("mended.log")); });
    s.step("running", [&] { return state(STATE_MONITORING); }, {}, 20);
    // Gives the run time for several ticks. A flag left over from the failed start reading would
    // stop it within them.
    s.pause(3.0);
    s.then("still running", [&] { EXPECT_TRUE(state(STATE_MONITORING)); });
    EXPECT_EQ(run(s), 0);
    ASSERT_EQ(atStart.size(), 2u);
    EXPECT_EQ(atStart[0], "Warning|Channel 1 open sensor detected!");
    EXPECT_EQ(atStart[1], kLost);
    EXPECT_EQ(flagAfterFind, 1);
    EXPECT_EQ(messages(), std::vector<std::string>{}) << "no stale warning at the run's first tick";
}
