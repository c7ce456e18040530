// The faults of the line for the thermocouple program, one case each: the
// recorder vanishing during a run, falling silent during a run, and noise
// before every answer.
#include "marn_fixture.h"

#include "../faults/crlf_lines.h"

namespace {

// Title and text are joined by a bar, the form in which messages() returns a popup and in which
// the first test below builds its own list, so whole strings can be compared.
const char kLost[] = "Warning|Could not retrieve some or all of the parameters.\nMonitoring stopped!";

bool finishedLog(const std::string &text)
{
    // The count has to be tested first, because lines[3] exists only when it holds. A finished end
    // line has 42 characters, the 18 of the label and 24 of the date and time, so the bare label
    // does not pass.
    std::vector<std::string> lines = splitLines(text);
    return lines.size() >= 10 && lines[3].rfind("Log end time:     ", 0) == 0 && lines[3].size() == 42;
}

} // namespace

TEST_F(MarnProgram, VanishedRecorderEndsTheRunAndIsFoundAgain)
{
    const std::string log = logPath("vanish.log");
    int stateAfterEnd = -1, stateAfterFind = -1;
    size_t mark = 0;
    Script s;
    s.step("idle", [&] { return idle(); }, [&] { go(log); });
    s.step("logging", [&] { return splitLines(ReadText(log)).size() >= 10; }, [&] {
        mark = popups.seen().size();
        sim.vanish();
    }, 30);
    s.step("ended", [&] { return state(STATE_NO_UNIT) && settled(); }, [&] {
        stateAfterEnd = comMgr.state.load();
        ASSERT_TRUE(sim.reappear());
    }, 20);
    s.pause(1.0);
    s.then("FIND", [&] { press(PANEL_GO); });
    s.step("found", [&] { return state(STATE_IDLE) && settled(); }, [&] { stateAfterFind = comMgr.state.load(); }, 30);
    EXPECT_EQ(run(s), 0);
    EXPECT_EQ(stateAfterEnd, STATE_NO_UNIT);
    EXPECT_EQ(stateAfterFind, STATE_IDLE);
    EXPECT_TRUE(finishedLog(ReadText(log))) << ReadText(log);
    std::vector<std::string> after;
    const std::vector<PopupRequest> seen = popups.seen();
    for (size_t i = mark; i < seen.size(); ++i)
        if (seen[i].kind == "message")
            after.push_back(seen[i].title + "|" + seen[i].text);
    EXPECT_NE(std::find(after.begin(), after.end(), kLost), after.end());
    for (const std::string &m : after)
        EXPECT_EQ(m.find("open sensor"), std::string::npos) << m;
}

TEST_F(MarnProgram, SilentRecorderIsStoppedByTheTwentyTickWatchdog)
{
    double silentFrom = 0, stoppedAt = 0;
    Script s;
    s.step("idle", [&] { return idle(); }, [&] { go(logPath("silent.log")); });
    s.step("running", [&] { return state(STATE_MONITORING) && countCommand("ah") >= 3; }, [&] {
        popups.clear();
        unitsim::Faults f;
        f.silent = true;
        sim.setFaults(f);
        // The last reply can be a little older than this moment, so the stop may come less than 20
        // * 0.5 = 10 s after it.
        silentFrom = Now();
    }, 30);
    // The step's limit of 20 s lies beyond the 12 s allowed below, so a stop that is somewhat late
    // fails on its measured time and not as a step that ran out.
    s.step("stopped", [&] { return state(STATE_NO_UNIT); }, [&] { stoppedAt = Now(); }, 20);
    EXPECT_EQ(run(s), 0);
    // Twenty half-second ticks after the last reply line, give or take a tick.
    EXPECT_GE(stoppedAt - silentFrom, 9.0);
    EXPECT_LE(stoppedAt - silentFrom, 12.0);
    ASSERT_FALSE(messages().empty());
    EXPECT_EQ(messages().front(), kLost);
}

TEST_F(MarnProgram, NoiseBeforeEveryAnswerChangesNoReading)
{
    unitsim::Faults f;
    // Set before the program starts, so the handshake and the first reading have to get through
    // the noise as well as the run.
    f.noise = 20;
    sim.setFaults(f);
    unit().setReading(1, 234.0);
    unit().setReading(2, 91.0);
    const std::string log = logPath("noise.log");
    float t = 0, h = 0;
    Script s;
    s.step("idle", [&] { return idle(); }, [&] { go(log); });
    // Nine lines of header and heading plus at least three data lines, which the loop from index 9
    // then checks one by one.
    s.step("logged", [&] { return splitLines(ReadText(log)).size() >= 12; }, [&] {
        t = comMgr.temperature;
        h = comMgr.humidity;
        press(PANEL_GO);  // STOP
    }, 30);
    EXPECT_EQ(run(s), 0);
    EXPECT_FLOAT_EQ(t, 234.0f);
    EXPECT_FLOAT_EQ(h, 91.0f);
    const std::vector<std::string> lines = splitLines(ReadText(log));
    for (size_t i = 9; i < lines.size(); ++i)
        EXPECT_NE(lines[i].find("234.0  \t\t\t91.0"), std::string::npos) << lines[i];
    EXPECT_EQ(messages(), std::vector<std::string>{});
}
