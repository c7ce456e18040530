// The pH program against a recorder that falls silent, goes away or sends
// junk in the middle of its run.
#include "run_fixture.h"

namespace {

// Scripts each run as steps, a condition to wait for and an action to do then, and plays them with
// run() against the simulated recorder. The actions store times, states and command counts in
// locals, so most checks after the run compare values from before and after the fault.
const char kLost[] = "Warning|Could not retrieve some or all of the parameters.\nMonitoring stopped!";

TEST_F(SiboRun, SilentRecorderIsStoppedTwentyTicksAfterItsLastLineAndFindReopens)
{
    double silentFrom = 0, stoppedAt = 0;
    size_t svBefore = 0;
    std::string findLabel;
    Script s;
    s.step("idle", [&] { return idle(); }, [&] { press(PANEL_GO); });
    s.step("running", [&] { return comMgr.logLines >= 1 && settled(); }, [&] {
        unitsim::Faults f;
        f.silent = true;
        sim.setFaults(f);
        // The wait is measured from the last transmission, not from the moment the fault is set:
        // with lastTx() at 10.0, the stop must come between 19.0 and 21.5.
        silentFrom = lastTx();
    }, 30.0);
    s.step("stopped", [&] { return state(STATE_NO_UNIT); }, [&] {
        stoppedAt = Now();
        findLabel = label(PANEL_GO);
        // The recorder must answer again before FIND is pressed, and the count is taken first so
        // that exactly one new "sv" belongs to the reopening.
        sim.clearFaults();
        svBefore = countCommand("sv");
        press(PANEL_GO);  // FIND
    }, 30.0);
    s.step("found again", [&] { return state(STATE_IDLE) && settled(); }, {}, 30.0);
    EXPECT_EQ(run(s, useSibo), 0);

    EXPECT_GE(stoppedAt - silentFrom, 9.0);
    EXPECT_LE(stoppedAt - silentFrom, 11.5);
    EXPECT_EQ(findLabel, "F__IND");
    EXPECT_EQ(countCommand("sv"), svBefore + 1) << "FIND opened the port again and shook hands";
    const std::vector<std::string> texts = popupTexts();
    EXPECT_EQ(std::count(texts.begin(), texts.end(), kLost), 1);
    EXPECT_EQ(popupTexts("confirm"), std::vector<std::string>{"Save Chart|Save chart data to a file?"});
    EXPECT_FALSE(fs::exists("localfile.txt")) << "answered no";
}

TEST_F(SiboRun, AFirstRequestThatCannotBeWrittenLeavesNoLogOpenAndFindReopens)
{
    int tfpAfter = -1, reopenAfter = -1, stateAfter = -1;
    Script s;
    s.step("idle", [&] { return idle(); }, [&] {
        sim.vanish();
        press(PANEL_GO);
        // Read these before the second press, which starts a new run and changes them; the initial
        // -1 shows up if the step never ran.
        tfpAfter = tfp;
        reopenAfter = comMgr.reopenPort;
        stateAfter = comMgr.state.load();
        // A failed ASSERT leaves only this lambda, so the second press is skipped and "running" is
        // never reached.
        ASSERT_TRUE(sim.reappear());
        press(PANEL_GO);
    });
    s.step("running", [&] { return state(STATE_MONITORING) && comMgr.logLines >= 1; }, [&] {
        popups.push(0);
        press(PANEL_GO);
    }, 40.0);
    EXPECT_EQ(run(s, useSibo), 0);
    EXPECT_EQ(tfpAfter, 0);
    EXPECT_EQ(reopenAfter, 1);
    EXPECT_EQ(stateAfter, STATE_IDLE);
    EXPECT_FALSE(fs::exists("localfile.txt"));
}

TEST_F(SiboRun, JunkRepliesAreAskedAgainAndTheRunGoesOn)
{
    size_t atBefore = 0, ahBefore = 0;
    float phBefore = 0;
    Script s;
    s.step("idle", [&] { return idle(); }, [&] { press(PANEL_GO); });
    s.step("running", [&] { return comMgr.logLines >= 1 && settled(); }, [&] {
        unitsim::Faults f;
        f.replace = std::string("junk\r");
        // Only "at" gets junk; "ah" would still be answered properly.
        sim.setFaults("at", f);
        atBefore = countCommand("at");
        ahBefore = countCommand("ah");
        phBefore = comMgr.temperature;
    }, 30.0);
    s.pause(3.5);
    s.then("check", [&] {
        EXPECT_GE(countCommand("at"), atBefore + 3);
        // One "ah" may still follow the count, but no more while "at" fails.
        EXPECT_LE(countCommand("ah"), ahBefore + 1);
        EXPECT_EQ(comMgr.temperature, phBefore);
        EXPECT_TRUE(state(STATE_MONITORING));
        sim.clearFaults();
        // Counted afresh, so two new "ah" requests prove the run has moved past "at".
        ahBefore = countCommand("ah");
    });
    s.step("answers again", [&] { return countCommand("ah") >= ahBefore + 2; }, [&] {
        popups.push(0);
        press(PANEL_GO);
    }, 15.0);
    EXPECT_EQ(run(s, useSibo), 0);
    for (const std::string &t : popupTexts())
        EXPECT_EQ(t.find("Could not retrieve"), std::string::npos) << t;
}

} // namespace
