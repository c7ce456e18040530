// What a real serial line does to the recorder's answers: bytes that trickle
// in one by one, noise in front of them and bursts of noise between them,
// every answer twice, answers longer than the receive buffer, and answers
// that are never usable.
#include "crlf_lines.h"
#include "../recorder/frame_fixture.h"

#include <algorithm>
#include <random>
#include <regex>

namespace {

const char kLost[] = "Warning|Could not retrieve some or all of the parameters.\nMonitoring stopped!";

// The data lines of a chart log (line 10 on).
std::vector<std::string> dataLines(const std::string &text)
{
    std::vector<std::string> lines = splitLines(text);
    if (lines.size() <= 9)
        return {};
    return std::vector<std::string>(lines.begin() + 9, lines.end());
}

bool endTimeWritten(const std::string &text)
{
    std::vector<std::string> lines = splitLines(text);
    return lines.size() >= 9 && lines[3].rfind("Log end time:     ", 0) == 0 && lines[3].size() == 42;
}

std::vector<std::string> withoutDefaultsWarning(std::vector<std::string> v)
{
    std::erase_if(v, [](const std::string &s) { return s.rfind("Warning|Some program information", 0) == 0; });
    return v;
}

size_t countIn(const std::vector<std::string> &cmds, size_t from, const std::string &line)
{
    size_t n = 0;
    for (size_t i = from; i < cmds.size(); ++i)
        n += cmds[i] == line;
    return n;
}

} // namespace

class LineFaults : public ReadyFrameTest {};

// Faults under which a recorder that answers right must still be read
// right: the handshakes, the readings of a run and its chart log.
struct GetThrough {
    const char *name;
    unitsim::Faults faults;  // in force from power-on, handshakes included
    bool burstsOfNoise;      // random bytes thrown onto the line during the run
};

void PrintTo(const GetThrough &c, std::ostream *os)
{
    *os << c.name;
}

class ReadingsGetThrough : public LineFaults, public ::testing::WithParamInterface<GetThrough> {};

TEST_P(ReadingsGetThrough, HandshakeRunAndLogAreRight)
{
    const GetThrough &c = GetParam();
    sim.setFaults(c.faults);
    const std::string log = logPath("run.log");
    size_t cmdsAtGo = 0;
    bool monitoring = false;
    double tempShown = 0, humShown = 0;
    std::string firmware;
    float hal = 0, lal = 0, hal2 = 0, lal2 = 0;
    std::mt19937 rng(20240611);
    double nextBurst = 0;
    Script s;
    // The split answers make the start handshake slow.
    s.step("idle", [&] { return idle(); }, [&] {
        firmware = comMgr.firmwareInfo.data();
        hal = comMgr.hal;
        lal = comMgr.lal;
        hal2 = comMgr.hal2;
        lal2 = comMgr.lal2;
        cmdsAtGo = sim.commands().size();
        go(log);
    }, 90.0);
    // Twelve seconds of run; the bursts come twice a second for the first eight.
    auto runFrom = std::make_shared<double>(0.0);
    s.step("run", [&, runFrom] {
        if (*runFrom == 0.0)
            *runFrom = Now();
        const double t = Now() - *runFrom;
        if (c.burstsOfNoise && t < 8.0 && Now() >= nextBurst) {
            std::uniform_int_distribution<int> len(20, 120), byte(0, 255);
            std::string burst;
            for (int i = len(rng); i > 0; --i)
                burst.push_back(static_cast<char>(byte(rng)));
            sim.sendRaw(burst);
            nextBurst = Now() + 0.5;
        }
        return t >= 12.0;
    }, [&] {
        monitoring = state(STATE_MONITORING);
        GetCtrlVal(mainPanel, PANEL_TEMP, &tempShown);
        GetCtrlVal(mainPanel, PANEL_HUM, &humShown);
        press(PANEL_GO);  // STOP
    }, 30.0);
    s.pause(1.5);
    EXPECT_EQ(run(s), 0);

    EXPECT_EQ(firmware, "ZELK FOSK V2.10");
    EXPECT_FLOAT_EQ(hal, 30.0f);
    EXPECT_FLOAT_EQ(lal, 10.0f);
    EXPECT_FLOAT_EQ(hal2, 80.0f);
    EXPECT_FLOAT_EQ(lal2, 20.0f);
    EXPECT_TRUE(monitoring) << "the run went on";
    EXPECT_DOUBLE_EQ(tempShown, 22.5);
    EXPECT_NEAR(humShown, 45.7, 1e-4);
    std::vector<std::string> popupsShown = withoutDefaultsWarning(popupTexts());
    if (c.faults.byteGap > 0) {
        // One byte each 0.08 s: the calibration's raw read ends after 1 s
        // with the reply cut before its second number, which is a failed
        // read (one at the start, one at GO), not a calibration of 0.
        const std::string cut = "Warning|Stored calibration data could not be read properly!";
        EXPECT_EQ(std::count(popupsShown.begin(), popupsShown.end(), cut), 2);
        std::erase(popupsShown, cut);
    }
    EXPECT_TRUE(popupsShown.empty()) << ::testing::PrintToString(popupTexts());

    const std::string text = ReadText(log);
    EXPECT_TRUE(endTimeWritten(text)) << text;
    const std::vector<std::string> data = dataLines(text);
    const std::vector<std::string> cmds = sim.commands();
    const size_t asked = countIn(cmds, cmdsAtGo, "ah");
    ASSERT_GE(data.size(), 3u);
    // One line per humidity answer handled: at most one per request, and
    // none lost but the answer of a request that STOP overtook.
    EXPECT_LE(data.size(), asked);
    if (!c.burstsOfNoise) {
        EXPECT_GE(data.size() + 1, asked);
    }
    const std::regex line(R"(\d{1,2}/\d{1,2} \d\d:\d\d:\d\d     -?\d+\.\d  \t\t\t-?\d+\.\d)");
    for (const std::string &d : data) {
        EXPECT_TRUE(std::regex_match(d, line)) << d;
        // Noise may pass as an answer now and then; a clean line may not.
        if (!c.burstsOfNoise) {
            EXPECT_NE(d.find("22.5  \t\t\t45.7"), std::string::npos) << d;
        }
    }
    EXPECT_NE(data.back().find("22.5  \t\t\t45.7"), std::string::npos) << data.back();
}

INSTANTIATE_TEST_SUITE_P(Faults, ReadingsGetThrough,
                         ::testing::Values(
                             // One byte every 80 ms: an answer takes about half a second.
                             GetThrough{"SingleBytesWithPauses", [] { unitsim::Faults f; f.byteGap = 0.08; return f; }(), false},
                             // 40 junk bytes before every answer: the framed reader skips
                             // up to 49, the calibration answer's ':' must still lie
                             // within the first 50 bytes of a raw read.
                             GetThrough{"NoiseBeforeEachAnswer", [] { unitsim::Faults f; f.noise = 40; return f; }(), false},
                             GetThrough{"EveryAnswerTwice", [] { unitsim::Faults f; f.twice = true; return f; }(), false},
                             GetThrough{"BurstsOfNoise", unitsim::Faults{}, true}),
                         [](const ::testing::TestParamInfo<GetThrough> &info) { return std::string(info.param.name); });

// An answer longer than the receive buffer: the handshake reports the
// missing frame and fails; in a run such answers are never handed on, so
// the receive watchdog ends the run after 40 ticks. FIND recovers each time.
TEST_F(LineFaults, OverLongAnswersFailTheHandshakeAndStarveTheWatchdog)
{
    unitsim::Faults longSv;
    longSv.longBody = 400;
    sim.setFaults("sv", longSv);
    const std::string log = logPath("long.log");
    std::vector<std::string> startPopups;
    int stateAtStart = -1, stateAfterFind = -1, stateAfterStop = -1, stateAfterSecondFind = -1;
    double faultAt = 0, stoppedAt = 0;
    size_t cmdsAtFault = 0;
    std::vector<std::string> runCmds;
    Script s;
    s.step("start handshake failed", [&] { return settled() && !sim.commands().empty(); }, [&] {
        startPopups = popupTexts();
        stateAtStart = comMgr.state.load();
        sim.clearFaults();
        press(PANEL_GO);  // FIND
        stateAfterFind = comMgr.state.load();
    }, 30.0);
    s.step("idle", [&] { return idle(); }, [&] { go(log); });
    s.step("logging", [&] { return dataLines(ReadText(log)).size() >= 1; }, [&] {
        unitsim::Faults longAt;
        longAt.longBody = 400;
        sim.setFaults("at", longAt);
        faultAt = Now();
        cmdsAtFault = sim.commands().size();
        popups.clear();
    }, 20.0);
    s.step("watchdog stop", [] { return state(STATE_NO_UNIT); }, [&] {
        stoppedAt = Now();
        stateAfterStop = comMgr.state.load();
        std::vector<std::string> cmds = sim.commands();
        runCmds.assign(cmds.begin() + static_cast<long>(cmdsAtFault), cmds.end());
        sim.clearFaults();
        press(PANEL_GO);  // FIND
        stateAfterSecondFind = comMgr.state.load();
    }, 40.0);
    EXPECT_EQ(run(s), 0);

    const std::string noFrame = std::string("Error|") + GetRS232ErrorString(RS232_NO_FRAME);
    EXPECT_EQ(withoutDefaultsWarning(startPopups), std::vector<std::string>{noFrame});
    EXPECT_EQ(stateAtStart, STATE_NO_UNIT);
    EXPECT_EQ(stateAfterFind, STATE_IDLE);

    const double starved = stoppedAt - faultAt;
    EXPECT_GE(starved, 18.9);
    EXPECT_LT(starved, 24.0);
    EXPECT_EQ(stateAfterStop, STATE_NO_UNIT);
    // No temperature answer was taken: the run asked for it again and again.
    ASSERT_FALSE(runCmds.empty());
    for (const std::string &c : runCmds)
        if (c == "ah" || c == "st")
            ADD_FAILURE() << "request " << c << " after the last usable answer";
    std::vector<std::string> texts = popupTexts();
    ASSERT_FALSE(texts.empty());
    EXPECT_EQ(texts.front(), kLost);
    EXPECT_TRUE(endTimeWritten(ReadText(log)));
    EXPECT_EQ(stateAfterSecondFind, STATE_IDLE);
}

// A recorder whose every answer is unusable: each line reloads the
// watchdog, so the run never stops by itself; the LED stays yellow, the
// same request goes out again and again, and STOP still ends the run.
TEST_F(LineFaults, UnusableAnswersForeverKeepTheRunWaitingWithTheLedYellow)
{
    const std::string log = logPath("junk.log");
    double faultAt = 0;
    size_t cmdsAtFault = 0, linesAtFault = 0;
    bool alwaysMonitoring = true;
    int ledOn = -1, ledColor = -1, stateAfterStop = -1;
    double tempBefore = 0, tempAfter = 0;
    std::vector<std::string> junkCmds;
    Script s;
    s.step("idle", [&] { return idle(); }, [&] { go(log); });
    s.step("logging", [&] { return dataLines(ReadText(log)).size() >= 2; }, [&] {
        unitsim::Faults junk;
        junk.replace = "junk\r";
        sim.setFaults(junk);
        faultAt = Now();
        cmdsAtFault = sim.commands().size();
        linesAtFault = dataLines(ReadText(log)).size();
        GetCtrlVal(mainPanel, PANEL_TEMP, &tempBefore);
        popups.clear();
    }, 20.0);
    // Longer than the watchdog's 40 ticks.
    s.step("well past the watchdog", [&] {
        alwaysMonitoring = alwaysMonitoring && state(STATE_MONITORING);
        return Now() - faultAt >= 26.0;
    }, [&] {
        ledOn = value(PANEL_LINK);
        ledColor = attr(mainPanel, PANEL_LINK, ATTR_ON_COLOR);
        GetCtrlVal(mainPanel, PANEL_TEMP, &tempAfter);
        std::vector<std::string> cmds = sim.commands();
        junkCmds.assign(cmds.begin() + static_cast<long>(cmdsAtFault), cmds.end());
        press(PANEL_GO);  // STOP
        stateAfterStop = comMgr.state.load();
    }, 40.0);
    EXPECT_EQ(run(s), 0);

    EXPECT_TRUE(alwaysMonitoring) << "the watchdog stopped a recorder that keeps answering";
    EXPECT_EQ(ledOn, 1);
    EXPECT_EQ(ledColor, 0xFFFF00);
    EXPECT_DOUBLE_EQ(tempAfter, tempBefore);
    EXPECT_TRUE(popupTexts().empty()) << ::testing::PrintToString(popupTexts());
    // About one request a second, every one the same: the state never moved.
    EXPECT_GE(junkCmds.size(), 20u);
    ASSERT_FALSE(junkCmds.empty());
    for (size_t i = 1; i < junkCmds.size(); ++i)
        EXPECT_EQ(junkCmds[i], junkCmds[1]) << i;
    EXPECT_EQ(stateAfterStop, STATE_IDLE);
    EXPECT_EQ(countLines(HIST_STAT, "Monitoring stopped!"), 1);
    const std::string text = ReadText(log);
    EXPECT_TRUE(endTimeWritten(text));
    EXPECT_EQ(dataLines(text).size(), linesAtFault) << "no line for an unusable answer";
}
