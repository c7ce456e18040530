// The thermocouple recorder's handshake and single reading, on the wire
// against the simulated recorder: the reading order, the two-level pacing,
// the undivided setpoints, both units from the one register, the type code.
#include "marn_fixture.h"

#include "timed_lines.h"

#include <algorithm>

TEST_F(MarnProgram, StartupHandshakeReadsTheMemoryMapInOrderAtItsPace)
{
    unit().setUnit(1);
    unit().setInputType(3);
    // Each setpoint is a signed 16-bit number with its high byte at the lower address: 255, 206 is
    // 65486 - 65536 = -50, and 1, 44 is 256 + 44 = 300. The high setpoint of channel 1 lies below
    // its low one, and both must still arrive as they are. 48 in register 73 arms both alarms of
    // channel 1, 16 in register 72 only the high one of channel 2.
    for (auto [a, v] : std::vector<std::pair<int, int>>{
             {68, 255}, {69, 206}, {70, 0}, {71, 20}, {64, 1}, {65, 44}, {66, 0}, {67, 60}, {73, 48}, {72, 16}})
        unit().setRegister(a, v);
    unit().setReading(1, 234.0);
    unit().setReading(2, 91.0);
    struct {
        float hal = 0, lal = 0, hal2 = 0, lal2 = 0, t = 0, h = 0;
        int tempUnit = -1, humUnit = -1, type = -1, arms[4] = {};
        std::string sp[4], units[2];
    } seen;
    Script s;
    // The values are copied while the program is idle and compared only after run() has returned.
    // The arms and the setpoint texts are stored in the same order: channel 1 low, high, then
    // channel 2 low, high.
    s.step("idle", [&] { return idle(); }, [&] {
        seen.hal = comMgr.hal, seen.lal = comMgr.lal, seen.hal2 = comMgr.hal2, seen.lal2 = comMgr.lal2;
        seen.t = comMgr.temperature, seen.h = comMgr.humidity;
        seen.tempUnit = comMgr.tempUnit, seen.humUnit = comMgr.humUnit, seen.type = marn::inputType;
        seen.arms[0] = comMgr.lowAlarmEnable, seen.arms[1] = comMgr.highAlarmEnable;
        seen.arms[2] = comMgr.lowAlarmEnable2, seen.arms[3] = comMgr.highAlarmEnable2;
        int i = 0;
        for (int c : {PANEL_SP_TL, PANEL_SP_TH, PANEL_SP_HL, PANEL_SP_HH})
            seen.sp[i++] = text(mainPanel, c);
        seen.units[0] = text(mainPanel, PANEL_TEMP_UNIT);
        seen.units[1] = text(mainPanel, PANEL_HUM_UNIT);
    });
    EXPECT_EQ(run(s), 0);

    std::vector<std::string> expected = MarnHandshakeLines();
    expected.push_back("at");
    expected.push_back("ah");
    const auto lines = TimedLines(sim.received());
    std::vector<std::string> wire;
    for (auto &l : lines)
        wire.push_back(l.first);
    // Must hold before the prefix is cut out below and before the pacing loop indexes lines by the
    // size of expected. Lines after the first reading are allowed, but the loop over the forbidden
    // commands searches those too.
    ASSERT_GE(wire.size(), expected.size());
    EXPECT_EQ(std::vector<std::string>(wire.begin(), wire.begin() + static_cast<long>(expected.size())), expected);
    for (const char *never : {"hh", "st", "sh"})
        EXPECT_EQ(std::count(wire.begin(), wire.end(), never), 0) << never;

    // 0.4 s before each "ma", 0.25 s between a register's "ma" and its "mo",
    // 0.4 s between the two readings.
    double pauses = 0;
    // Each upper bound lies under twice the pause, 0.75 under 0.8 and 0.475 under 0.5, so a pause
    // made twice is caught. Only the pauses of the register reads are added up; the one before
    // "ah" is checked but not counted.
    for (size_t i = 1; i < expected.size(); ++i) {
        const double gap = lines[i].second - lines[i - 1].second;
        const std::string &l = lines[i].first;
        if (l.rfind("ma", 0) == 0) {
            EXPECT_GE(gap, 0.4) << "before " << l << " (line " << i << ")";
            EXPECT_LT(gap, 0.75) << "one pause only, before " << l;
            pauses += 0.4;
        } else if (l == "mo") {
            EXPECT_GE(gap, 0.25) << "before mo of " << lines[i - 1].first;
            EXPECT_LT(gap, 0.475) << "one pause only, before mo of " << lines[i - 1].first;
            pauses += 0.25;
        } else if (l == "ah") {
            EXPECT_GE(gap, 0.4) << "between the readings";
            EXPECT_LT(gap, 0.75) << "one pause only between the readings";
        }
    }
    // Twelve registers at 0.4 + 0.25 s each make 7.8 s, so this also proves that the loop met all
    // twelve pairs.
    EXPECT_DOUBLE_EQ(pauses, 7.8);
    // The last two expected lines are "at" and "ah", so the third from the end is "ps".
    EXPECT_GE(lines[expected.size() - 3].second - lines[0].second, 7.8) << "sv to ps";

    EXPECT_FLOAT_EQ(seen.hal, -50.0f);
    EXPECT_FLOAT_EQ(seen.lal, 20.0f);
    EXPECT_FLOAT_EQ(seen.hal2, 300.0f);
    EXPECT_FLOAT_EQ(seen.lal2, 60.0f);
    EXPECT_EQ(seen.tempUnit, 1);
    EXPECT_EQ(seen.humUnit, 1);
    EXPECT_EQ(seen.type, 3);
    EXPECT_EQ(seen.arms[0], 1);
    EXPECT_EQ(seen.arms[1], 1);
    EXPECT_EQ(seen.arms[2], 0);
    EXPECT_EQ(seen.arms[3], 1);
    EXPECT_FLOAT_EQ(seen.t, 234.0f);
    EXPECT_FLOAT_EQ(seen.h, 91.0f);
    EXPECT_EQ(seen.sp[0], "20.0 C");
    EXPECT_EQ(seen.sp[1], "-50.0 C");
    EXPECT_EQ(seen.sp[2], "60.0 C");
    EXPECT_EQ(seen.sp[3], "300.0 C");
    // The literal is split because C is a hex digit: written in one piece, the escape would run on
    // and take the C as part of its number.
    EXPECT_EQ(seen.units[0], "\xB0" "C");
    EXPECT_EQ(seen.units[1], "\xB0" "C");
    // One setUnit call decides the unit of both channels, and a single start logs the line twice.
    EXPECT_EQ(countLines(HIST_INFO, "Global temperature units: Celsius"), 2);
}

TEST_F(MarnProgram, FailedRegisterReadsWarnByRowAndTheHandshakeGoesOn)
{
    unit().setUnit(0);
    // An answer with an empty body holds no number. Register 10 is read second and register 72
    // last, so one failure falls early in the handshake and one at its end, and each must warn
    // exactly once.
    unit().setReadAnswer(10, std::string(";\r"));
    unit().setReadAnswer(72, std::string(";\r"));
    // Neither start value is one the checks accept for humUnit, so an idle step whose action never
    // ran cannot pass for a Fahrenheit reading.
    int state = -1, humUnit = -1;
    Script s;
    s.step("idle", [&] { return idle(); }, [&] {
        state = comMgr.state.load();
        humUnit = comMgr.humUnit;
    });
    EXPECT_EQ(run(s), 0);
    EXPECT_EQ(state, STATE_IDLE);
    EXPECT_EQ(humUnit, 0);
    EXPECT_EQ(countLines(HIST_WARN, "Could not read input type settings!"), 1);
    EXPECT_EQ(countLines(HIST_WARN, "Could not read alarm inhibits!"), 1);
    EXPECT_EQ(countLines(HIST_INFO, "Global temperature units: Fahrenheit"), 2);
}
