// A sample of the line faults for this program, one case each: the recorder
// falls silent during a run (its 20-tick watchdog), noise comes before every
// answer, and the recorder vanishes during a run and comes back.
#include "kelt_fixture.h"

#include "asynctimer.h"
#include "chartlog.h"
#include "cycle.h"
#include "identify.h"
#include "monitor.h"

#include <chrono>

namespace {

const char kLost[] = "Warning: Could not retrieve some or all of the parameters.\nMonitoring stopped!";

class KeltFaults : public KeltTest {
protected:
    void SetUp() override
    {
        KeltTest::SetUp();
        loadPanels();
        openPort();
        kelt::keltMgr.procUpper = 200.0f;
        kelt::SetUnitText(kelt::keltMgr.unit1, "mA");
        kelt::SetUnitText(kelt::keltMgr.unit2, "bar");
        unit().setReading(1, 45.5);
        unit().setReading(2, 50.0);
        plotTimer = NewAsyncTimer(0.1, -1, 0, PlotData, &comMgr);
        sendTimer = NewAsyncTimer(1.0, -1, 0, RequestData, &comMgr);
        SetCtrlAttribute(mainPanel, PANEL_TIMER, ATTR_ENABLED, 1);
    }
    void TearDown() override
    {
        SetCtrlAttribute(mainPanel, PANEL_TIMER, ATTR_ENABLED, 0);
        for (int *t : {&sendTimer, &plotTimer}) {
            SetAsyncTimerAttribute(*t, ASYNC_ATTR_ENABLED, 0);
            PumpFor(0.2);
            DiscardAsyncTimer(*t);
            *t = 0;
        }
        ResetDataToFile();
        KeltTest::TearDown();
    }
    void press() { GoCB(mainPanel, PANEL_GO, EVENT_COMMIT, nullptr, 0, 0); }
    // FIND, then GO with a log file; true once the first readings are in.
    bool startRun(const char *log)
    {
        if (!FindUnit() || !QueryUnit())
            return false;
        popups.push(VAL_NEW_FILE_SELECTED, log);
        press();
        return comMgr.state.load() == STATE_MONITORING &&
               PumpUntil([] { return type.load() == REQ_TEMPERATURE && comMgr.humidity == 50.0f &&
                                     comMgr.plotCount.load() > 20; }, 10);
    }
    static double now()
    {
        return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    }
};

} // namespace

TEST_F(KeltFaults, SilentRecorderStopsTheRunAfterTwentyTicks)
{
    ASSERT_TRUE(startRun("silent.log"));
    unitsim::Faults silent;
    silent.silent = true;
    sim.setFaults(silent);
    const double from = now();
    ASSERT_TRUE(PumpUntil([] { return comMgr.state.load() != STATE_MONITORING; }, 20));
    const double waited = now() - from;
    // 20 ticks of 0.5 s, give or take a tick and the reply under way.
    EXPECT_GE(waited, 9.0);
    EXPECT_LE(waited, 12.0);
    EXPECT_EQ(comMgr.state.load(), STATE_NO_UNIT);
    EXPECT_EQ(comMgr.reopenPort, 1);
    EXPECT_EQ(messages(), std::vector<std::string>{kLost});
    EXPECT_EQ(tfp, 0);  // the log is finished
    for (const std::string &line : sim.commands())
        EXPECT_NE(line, "st");
}

TEST_F(KeltFaults, NoiseBeforeEveryAnswerGetsThrough)
{
    unitsim::Faults noisy;
    noisy.noise = 40;
    sim.setFaults(noisy);
    ASSERT_TRUE(startRun("noise.log"));
    PumpFor(3.0);
    EXPECT_FLOAT_EQ(comMgr.temperature, 45.5f);
    EXPECT_DOUBLE_EQ(value<double>(mainPanel, PANEL_TEMP), 91.0);
    press();
    EXPECT_EQ(comMgr.state.load(), STATE_IDLE);
    EXPECT_TRUE(messages().empty());
    EXPECT_EQ(countLines(HIST_WARN, "Could not read input type settings!"), 0);
}

TEST_F(KeltFaults, VanishedRecorderEndsTheRunAndIsFoundAgainAtTheFirstPress)
{
    ASSERT_TRUE(startRun("vanish.log"));
    sim.vanish();
    ASSERT_TRUE(PumpUntil([] { return comMgr.state.load() != STATE_MONITORING; }, 20));
    PumpFor(0.5);
    EXPECT_EQ(comMgr.state.load(), STATE_NO_UNIT);
    EXPECT_EQ(tfp, 0);
    ASSERT_TRUE(sim.reappear());
    popups.clear();
    press();  // FIND
    EXPECT_EQ(comMgr.state.load(), STATE_IDLE);
    EXPECT_EQ(kelt::keltMgr.inputType, unit().inputType());
}
