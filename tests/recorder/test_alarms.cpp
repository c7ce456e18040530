// Alarm notifications (LEDs and event lines, one per change) and the
// setpoint readouts, on a panel with the main panel's alarm controls.
#include "alarms.h"
#include "program_state.h"
#include "cyc_panel_fixture.h"

#include "../../ui/recorder_main_ids.h"

namespace {

class Alarms : public CycPanelTest {
protected:
    // The flags as the reply handler leaves them, then both checks.
    void check(std::uint8_t high, std::uint8_t low, std::uint8_t high2, std::uint8_t low2)
    {
        comMgr.highAlarm = high;
        comMgr.lowAlarm = low;
        comMgr.highAlarm2 = high2;
        comMgr.lowAlarm2 = low2;
        CheckAlarms();
        CheckAlarms2();
    }
    std::vector<std::pair<int, std::string>> take()
    {
        auto lines = std::move(hist);
        hist.clear();
        return lines;
    }
    static void expectLines(const std::vector<std::pair<int, std::string>> &got,
                            const std::vector<std::pair<int, std::string>> &want)
    {
        ASSERT_EQ(got.size(), want.size());
        for (size_t i = 0; i < want.size(); ++i) {
            EXPECT_EQ(got[i].first, want[i].first) << got[i].second;
            const std::string &line = got[i].second, &text = want[i].second;
            EXPECT_TRUE(line.size() >= text.size() &&
                        line.compare(line.size() - text.size(), text.size(), text) == 0)
                << "line \"" << line << "\" should end with \"" << text << "\"";
        }
    }
    std::array<int, 4> leds()
    {
        std::array<int, 4> v{};
        const int ids[4] = {PANEL_ALM_TH, PANEL_ALM_TL, PANEL_ALM_HH, PANEL_ALM_HL};
        for (int i = 0; i < 4; ++i)
            GetCtrlVal(mainPanel, ids[i], &v[i]);
        return v;
    }
    std::string text(int control)
    {
        char buf[128] = {};
        GetCtrlValString(mainPanel, control, buf, sizeof buf);
        return buf;
    }
};

TEST_F(Alarms, EachReachAndClearIsReportedOnceWithItsLed)
{
    comMgr.tempUnit = 1;
    comMgr.hal = 30.0f;
    comMgr.lal = -2.0f;
    comMgr.hal2 = 79.6f;
    comMgr.lal2 = 20.0f;

    check(1, 0, 0, 0);
    expectLines(take(), {{HIST_WARN, "High alarm reached: 30.0 C"}});
    EXPECT_EQ(leds(), (std::array<int, 4>{1, 0, 0, 0}));
    check(1, 0, 0, 0);  // still beyond the setpoint: nothing more
    EXPECT_TRUE(take().empty());
    check(0, 0, 0, 0);
    expectLines(take(), {{HIST_INFO, "High alarm cleared"}});
    EXPECT_EQ(leds(), (std::array<int, 4>{0, 0, 0, 0}));

    // All four at once: high before low, temperature before humidity; the
    // humidity lines round the setpoint and put the percent sign right after.
    check(1, 1, 1, 1);
    expectLines(take(), {{HIST_WARN, "High alarm reached: 30.0 C"},
                         {HIST_WARN, "Low alarm reached: -2.0 C"},
                         {HIST_WARN, "High alarm reached: 80%"},
                         {HIST_WARN, "Low alarm reached: 20%"}});
    EXPECT_EQ(leds(), (std::array<int, 4>{1, 1, 1, 1}));
    check(1, 1, 1, 1);
    EXPECT_TRUE(take().empty());
    // The end of a run clears every flag and checks again.
    check(0, 0, 0, 0);
    expectLines(take(), {{HIST_INFO, "High alarm cleared"},
                         {HIST_INFO, "Low alarm cleared"},
                         {HIST_INFO, "High alarm cleared"},
                         {HIST_INFO, "Low alarm cleared"}});
    EXPECT_EQ(leds(), (std::array<int, 4>{0, 0, 0, 0}));
    check(0, 0, 0, 0);
    EXPECT_TRUE(take().empty());

    // Fahrenheit names its unit; a low alarm clearing alone says so.
    comMgr.tempUnit = 2;
    comMgr.lal = 50.0f;
    check(0, 1, 0, 0);
    expectLines(take(), {{HIST_WARN, "Low alarm reached: 50.0 F"}});
    EXPECT_EQ(leds(), (std::array<int, 4>{0, 1, 0, 0}));
    check(0, 0, 0, 0);
    expectLines(take(), {{HIST_INFO, "Low alarm cleared"}});
}

TEST_F(Alarms, SetpointReadouts)
{
    struct Case {
        std::uint8_t unit;
        float lal, hal, lal2, hal2;
        const char *tl, *th, *hl, *hh;
    } cases[] = {
        {1, -2.0f, 30.0f, 20.0f, 79.6f, "-2.0 C", "30.0 C", "20 %", "79 %"},
        {0, 50.05f, 86.0f, -5.7f, 100.0f, "50.0 F", "86.0 F", "-5 %", "100 %"},
        {7, 0.0f, -3276.8f, 0.0f, 32767.0f, "0.0 F", "-3276.8 F", "0 %", "32767 %"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.th);
        comMgr.tempUnit = c.unit;
        comMgr.lal = c.lal;
        comMgr.hal = c.hal;
        comMgr.lal2 = c.lal2;
        comMgr.hal2 = c.hal2;
        UpdateLALQuartz();
        UpdateHALQuartz();
        UpdateLALQuartz2();
        UpdateHALQuartz2();
        EXPECT_EQ(text(PANEL_SP_TL), c.tl);
        EXPECT_EQ(text(PANEL_SP_TH), c.th);
        EXPECT_EQ(text(PANEL_SP_HL), c.hl);
        EXPECT_EQ(text(PANEL_SP_HH), c.hh);
    }
    EXPECT_TRUE(hist.empty());
}

} // namespace
