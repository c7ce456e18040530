// The pH program's exchanges on the wire against the simulated recorder:
// the handshake with its pacing, the reading, the reply handler, the pH
// offset and the calibration of the service page.
#include "sibo_fixture.h"

#include "cycle.h"
#include "monitor.h"
#include "unitsim.h"

#include "timed_lines.h"

#include <chrono>

namespace {

// Program functions and dialog callbacks run against the simulator, and what reached it is
// compared with exact command lists, so the order of requests counts as much as their content.
// Replies end up in comMgr, where temperature holds the pH and humidity the temperature. Durations
// are bounded from below by the required pauses and from above by less than one pause more. The
// reply and alarm tests skip the wire: they set type to the request being answered, put a line in
// with SetRx and call ProcessComCallback().
std::vector<std::string> handshakeLines()
{
    std::vector<std::string> lines{"sv"};
    // Eleven addresses, each with an "ma" and an "mo", make 22 requests; with "sv", "ps" and "ofc"
    // that is 25 lines. The whole list is compared, so 73 before 72 is part of the check.
    for (int a : {35, 64, 65, 66, 67, 68, 69, 70, 71, 73, 72}) {
        lines.push_back("ma" + std::to_string(a));
        lines.push_back("mo");
    }
    lines.push_back("ps");
    lines.push_back("ofc");
    return lines;
}

TEST_F(SiboTest, HandshakeReadsTheMapWithItsPacingAndTheOffset)
{
    sim.sibo()->setOffset(-15);
    const double t0 = unitsim::steadySeconds();
    ASSERT_EQ(FindUnit(), 1);
    const double took = unitsim::steadySeconds() - t0;
    const auto lines = TimedLines(sim.received());
    const std::vector<std::string> expected = handshakeLines();
    EXPECT_EQ(wire(), expected);
    EXPECT_GE(took, 8.8) << "0.4 s before each of the 22 memory requests";
    // 22 pauses of 0.4 s take 8.8 s, which leaves 1.7 s for the replies.
    EXPECT_LT(took, 10.5);
    // One 0.4 s pause before each "ma" and each "mo", none before the pen
    // scales and the offset: each gap between arrivals is the pause (if any)
    // and the previous reply, never a second pause.
    ASSERT_EQ(lines.size(), expected.size());
    for (size_t i = 1; i < lines.size(); ++i) {
        const double gap = lines[i].second - lines[i - 1].second;
        const std::string &l = lines[i].first;
        const double pause = l == "ps" || l == "ofc" ? 0.0 : 0.4;
        EXPECT_GE(gap, pause) << "before " << l << " (line " << i << ")";
        // A second 0.4 s pause would make the gap at least 0.8 s, over the 0.7 s allowed here;
        // before "ps" and "ofc" a single one would already pass the 0.3 s limit.
        EXPECT_LT(gap, pause + 0.3) << "one pause only, before " << l << " (line " << i << ")";
    }

    EXPECT_EQ(comMgr.humUnit, 1);
    EXPECT_FLOAT_EQ(comMgr.hal, 8.00f);
    EXPECT_FLOAT_EQ(comMgr.lal, 6.00f);
    EXPECT_FLOAT_EQ(comMgr.hal2, 30.0f);
    EXPECT_FLOAT_EQ(comMgr.lal2, 20.0f);
    EXPECT_EQ(comMgr.highAlarmEnable, 1);
    EXPECT_EQ(comMgr.lowAlarmEnable2, 1);
    EXPECT_FLOAT_EQ(comMgr.upperPenTop, 14.0f);
    EXPECT_EQ(comMgr.lowerPenTop, 120);
    EXPECT_STREQ(sibo::phRecord.phOffsetText.data(), "-0.15");
    EXPECT_EQ(comMgr.state.load(), STATE_IDLE);
    EXPECT_EQ(text(mainPanel, PANEL_SP_TH), "8.00 pH");
    EXPECT_EQ(text(mainPanel, PANEL_SP_TL), "6.00 pH");
    EXPECT_EQ(text(mainPanel, PANEL_SP_HH), "30.0 C");
    EXPECT_EQ(text(mainPanel, PANEL_SP_HL), "20.0 C");
    EXPECT_EQ(text(mainPanel, PANEL_HUM_UNIT), "\xB0" "C");
    EXPECT_EQ(countLines(HIST_INFO, "Global temperature units: Celsius"), 1);
    EXPECT_TRUE(popupTexts().empty());
}

TEST_F(SiboTest, QueryReadsPhThenTemperatureHalfASecondApart)
{
    unitsim::Signal ph, t;
    ph.script = {7.05};
    t.script = {25.3};
    sim.sibo()->setPh(ph);
    sim.sibo()->setTemperature(t);
    const double t0 = unitsim::steadySeconds();
    ASSERT_EQ(QueryUnit(), 1);
    EXPECT_GE(unitsim::steadySeconds() - t0, 0.5);
    // A second half-second pause would take it to at least 1.0 s.
    EXPECT_LT(unitsim::steadySeconds() - t0, 0.95) << "one pause only";
    EXPECT_EQ(wire(), (std::vector<std::string>{"at", "ah"}));
    EXPECT_FLOAT_EQ(comMgr.temperature, 7.05f);
    EXPECT_FLOAT_EQ(comMgr.humidity, 25.3f);
}

// An accepted reply is a ';', five characters and a carriage return. +0705 is 7.05 as pH and +0253
// is 25.3 as temperature; 32768 wraps to -32768 in 16 bits, and 012.9 becomes 12 before the
// division, giving 0.12. Acceptance switches type to the other channel; a rejected line leaves
// type and both values as they were.
TEST_F(SiboTest, ReplyHandlerTakesHundredthsThenTenthsAndRejectsShortBodies)
{
    comMgr.state = STATE_MONITORING;
    comMgr.logToFile = 0;
    struct Step {
        const char *line;
        int typeBefore, typeAfter;
        // Both values after the line; they carry over from row to row, so the order of the rows
        // matters.
        float ph, temperature;
    } steps[] = {
        {";+0705\r", REQ_TEMPERATURE, REQ_HUMIDITY, 7.05f, 0.0f},
        {";0705\r", REQ_HUMIDITY, REQ_HUMIDITY, 7.05f, 0.0f},  // four characters: asked again
        {";+0253\r", REQ_HUMIDITY, REQ_TEMPERATURE, 7.05f, 25.3f},
        {"+0012\r", REQ_TEMPERATURE, REQ_TEMPERATURE, 7.05f, 25.3f},  // no ';'
        {";-0012\r", REQ_TEMPERATURE, REQ_HUMIDITY, -0.12f, 25.3f},
        {";-0040\r", REQ_HUMIDITY, REQ_TEMPERATURE, -0.12f, -4.0f},
        {";32768\r", REQ_TEMPERATURE, REQ_HUMIDITY, -327.68f, -4.0f},  // 16 bits, both channels
        {";32768\r", REQ_HUMIDITY, REQ_TEMPERATURE, -327.68f, -3276.8f},
        {";012.9\r", REQ_TEMPERATURE, REQ_HUMIDITY, 0.12f, -3276.8f},  // truncated toward zero first
        {";+0253\r", REQ_HUMIDITY, REQ_TEMPERATURE, 0.12f, 25.3f},      // and no status request
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.line);
        // The line does not name its channel: the handler scales it by the request it is taken to
        // answer.
        type = s.typeBefore;
        SetRx(s.line);
        ProcessComCallback();
        EXPECT_EQ(type.load(), s.typeAfter);
        EXPECT_FLOAT_EQ(comMgr.temperature, s.ph);
        EXPECT_FLOAT_EQ(comMgr.humidity, s.temperature);
    }
}

// An alarm sets when the reading reaches its limit and clears only after a drop beyond the
// deadband: pH 7.00 sets, 6.97 holds, 6.90 clears; temperature 30.0 sets, 29.8 holds, 29.5 clears.
// The rows build on each other's flags.
TEST_F(SiboTest, AlarmsUseTheirOwnDeadbands)
{
    comMgr.state = STATE_MONITORING;
    comMgr.hal = 7.00f;
    comMgr.lal = -100.0f;
    comMgr.highAlarmEnable = 1;
    comMgr.hal2 = 30.0f;
    comMgr.lal2 = -100.0f;
    comMgr.highAlarmEnable2 = 1;
    comMgr.humUnit = 1;
    struct Step {
        const char *line;
        int request;
        int alarm;  // after the line: pH high for "at", temperature high for "ah"
    } steps[] = {
        {";+0700\r", REQ_TEMPERATURE, 1}, {";+0697\r", REQ_TEMPERATURE, 1}, {";+0690\r", REQ_TEMPERATURE, 0},
        {";+0300\r", REQ_HUMIDITY, 1},    {";+0298\r", REQ_HUMIDITY, 1},    {";+0295\r", REQ_HUMIDITY, 0},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.line);
        type = s.request;
        SetRx(s.line);
        ProcessComCallback();
        EXPECT_EQ(s.request == REQ_TEMPERATURE ? comMgr.highAlarm : comMgr.highAlarm2, s.alarm);
    }
    // One line for three readings: an alarm that is held is not logged again.
    EXPECT_EQ(countLines(HIST_WARN, "High alarm reached: 7.00 pH"), 1);
    EXPECT_EQ(countLines(HIST_WARN, "High alarm reached: 30.0 C"), 1);
    comMgr.highAlarmEnable = 0;
    type = REQ_TEMPERATURE;
    SetRx(";+0800\r");
    ProcessComCallback();
    EXPECT_EQ(comMgr.highAlarm, 0) << "a disarmed alarm is not set";
}

TEST_F(SiboTest, OffsetStoreSendsTheRoundedValueAndChecksTheReadBack)
{
    loadUnlockedSettings();
    SetCtrlVal(scaleTab, SCALETAB_OFFSET, 0.53);
    // Only a commit of the offset control arms CAL_OFFSET; the value set above has not run that
    // callback.
    commit(scaleTab, SCALETAB_OFFSETSAVE);
    EXPECT_TRUE(wire().empty()) << "nothing stored before an entry";
    EXPECT_EQ(lastPopup(), "Settings|Please add an offset and then save.");

    commit(scaleTab, SCALETAB_OFFSET);  // AddPhOffset
    commit(scaleTab, SCALETAB_OFFSETSAVE);
    EXPECT_EQ(wire(), (std::vector<std::string>{"of53", "ofc"}));
    EXPECT_EQ(sim.sibo()->offset(), 53);
    EXPECT_EQ(lastPopup(), "Settings|Offset saved successfully.");
    EXPECT_EQ(text(scaleTab, SCALETAB_OFFSETTEXT), "0.53");
    double entry = -1;
    GetCtrlVal(scaleTab, SCALETAB_OFFSET, &entry);
    EXPECT_EQ(entry, 0.0);
    // Masked, because calFlags also holds the bits of the high and low points.
    EXPECT_EQ(sibo::calFlags & sibo::CAL_OFFSET, 0);

    // A recorder that keeps its old offset: the store is not reported as done.
    sim.sibo()->setIgnoreOffset(true);
    SetCtrlVal(scaleTab, SCALETAB_OFFSET, -0.15);
    commit(scaleTab, SCALETAB_OFFSET);
    commit(scaleTab, SCALETAB_OFFSETSAVE);
    // The recorder still answers "ofc" with the 53 stored above, which is how the mismatch is
    // noticed.
    EXPECT_EQ(wire(), (std::vector<std::string>{"of-15", "ofc"}));
    EXPECT_EQ(lastPopup(),
              "Warning|The recorder reports a pH offset of 0.53, not the -0.15 entered.\nPlease try again.");
    EXPECT_NE(sibo::calFlags & sibo::CAL_OFFSET, 0) << "the entry stays armed";
    EXPECT_EQ(countLines(HIST_STAT, "Offset saved successfully."), 1);
}

TEST_F(SiboTest, CalibrationStoresTheChannelItWasSetOnAndResetsTheOffset)
{
    loadUnlockedSettings();
    // Not zero, so that the reset to 0.00 further down shows.
    sim.sibo()->setOffset(12);
    SetCtrlVal(scaleTab, SCALETAB_CALCHANNEL, 1);
    commit(scaleTab, SCALETAB_CALSAVE);
    EXPECT_TRUE(wire().empty());
    EXPECT_EQ(lastPopup(), "Settings|Please set either high or low points and then save.");

    commit(scaleTab, SCALETAB_CALHIGH);
    // The channel follows the "i", then "u" or "l" for the point and its reference value: channel
    // 1 has its high point at 7, channel 2 its points at 80 and 20.
    EXPECT_EQ(wire(), std::vector<std::string>{"i1u7"});
    EXPECT_EQ(lastPopup(), "Settings|High point calibration set.");
    EXPECT_EQ(sibo::calFlags, sibo::CAL_HIGH);

    // Switching the channel drops the point set on the other one.
    SetCtrlVal(scaleTab, SCALETAB_CALCHANNEL, 2);
    // SetCtrlVal alone would change the number without running the callback that clears the flags.
    commit(scaleTab, SCALETAB_CALCHANNEL);
    EXPECT_EQ(sibo::calFlags, 0);
    EXPECT_EQ(text(scaleTab, SCALETAB_HIGHTEXT), "(80\xB0" "C @ 130.9 ohms)");
    commit(scaleTab, SCALETAB_CALSAVE);
    EXPECT_TRUE(wire().empty());

    commit(scaleTab, SCALETAB_CALLOW);
    EXPECT_EQ(wire(), std::vector<std::string>{"i2l20"});
    const double t0 = unitsim::steadySeconds();
    commit(scaleTab, SCALETAB_CALSAVE);
    EXPECT_GE(unitsim::steadySeconds() - t0, 1.0) << "0.5 s before \"ofd\" and before \"ofc\"";
    // A third half-second pause would bring it to 1.5 s.
    EXPECT_LT(unitsim::steadySeconds() - t0, 1.45) << "no pause beyond those two";
    // Store the point, reset the offset, then read it back, in that order.
    EXPECT_EQ(wire(), (std::vector<std::string>{"i2c", "ofd", "ofc"}));
    EXPECT_EQ(lastPopup(), "Settings|Calibration saved successfully.");
    EXPECT_EQ(text(scaleTab, SCALETAB_OFFSETTEXT), "0.00");
    EXPECT_EQ(sibo::calFlags, 0);
}

TEST_F(SiboTest, RescaleSendsUpperScalesInRoundedHundredths)
{
    loadSettings();
    SetCtrlVal(scaleTab, SCALETAB_UPPERTOP, 2.10);
    // 0.29 * 100 is slightly below 29 in binary floating point, so truncating would send "pub28".
    SetCtrlVal(scaleTab, SCALETAB_UPPERBOTTOM, 0.29);
    SetCtrlVal(scaleTab, SCALETAB_LOWERTOP, 100);
    SetCtrlVal(scaleTab, SCALETAB_LOWERBOTTOM, 0);
    // The answer is queued before the commit because the callback asks while it runs.
    popups.push(1);  // "Rescale pens with these settings?"
    commit(scaleTab, SCALETAB_RESCALE);
    const std::vector<std::string> w = wire();
    // The slice below runs to w.begin() + 5, which is valid only with five or more entries.
    ASSERT_GE(w.size(), 5u);
    // The lower pen goes out in tenths (100 becomes 1000), and "pr0" follows the four scales.
    EXPECT_EQ(std::vector<std::string>(w.begin(), w.begin() + 5),
              (std::vector<std::string>{"put210", "pub29", "plt1000", "plb0", "pr0"}));
    EXPECT_FLOAT_EQ(comMgr.upperPenTop, 2.10f);
    EXPECT_FLOAT_EQ(comMgr.upperPenBottom, 0.29f);
    EXPECT_EQ(comMgr.lowerPenTop, 100);
    EXPECT_EQ(countLines(HIST_INFO, "Pen scaling changed: upper pen top 2.10, bottom 0.29, and lower pen top 100, bottom 0"), 1);
}

// "ps": the upper pen in hundredths of pH kept as fractions, the lower pen
// in tenths of a degree divided as whole numbers (the remainder dropped).
TEST_F(SiboTest, PenScalesAreHundredthsAndWholeTenths)
{
    const struct {
        // Upper top, upper bottom, lower top, lower bottom. In the second case 1009 / 10 gives 100
        // and 19 / 10 gives 1.
        std::array<int, 4> wire;
        float upperTop, upperBottom;
        int lowerTop, lowerBottom;
    } cases[] = {
        {{735, 400, 1000, 0}, 7.35f, 4.00f, 100, 0},
        {{735, 400, 1009, 19}, 7.35f, 4.00f, 100, 1},
    };
    for (const auto &c : cases) {
        sim.sibo()->setPenScales(c.wire);
        ASSERT_EQ(CheckPenScale(), 1);
        EXPECT_FLOAT_EQ(comMgr.upperPenTop, c.upperTop);
        EXPECT_FLOAT_EQ(comMgr.upperPenBottom, c.upperBottom);
        EXPECT_EQ(comMgr.lowerPenTop, c.lowerTop);
        EXPECT_EQ(comMgr.lowerPenBottom, c.lowerBottom);
    }
}

// The factory reset sends the factory scales whatever the numerics hold,
// homes the pens with "pr0" and reads the scales back.
TEST_F(SiboTest, FactoryPenResetOnTheWire)
{
    loadSettings();
    // Differs from the factory scales, so a reset that sent the numerics would show as "put210"
    // and "plt500".
    SetCtrlVal(scaleTab, SCALETAB_UPPERTOP, 2.10);
    SetCtrlVal(scaleTab, SCALETAB_LOWERTOP, 50);
    popups.push(1);  // "Reset pens to factory settings?"
    commit(scaleTab, SCALETAB_RESET);
    const std::vector<std::string> w = wire();
    ASSERT_GE(w.size(), 6u);
    EXPECT_EQ(std::vector<std::string>(w.begin(), w.begin() + 5),
              (std::vector<std::string>{"put120", "pub0", "plt120", "plb0", "pr0"}));
    EXPECT_EQ(w.back(), "ps");
    EXPECT_EQ(std::count(w.begin(), w.end(), "pr1"), 0);
}

// Equal limits already count as wrong, and the edited one gives way: a top of 7.00 over a bottom
// of 7.00 becomes 7.01.
TEST_F(SiboTest, UpperPenLimitsKeepAHundredthApart)
{
    loadSettings();
    SetCtrlVal(scaleTab, SCALETAB_UPPERTOP, 7.00);
    SetCtrlVal(scaleTab, SCALETAB_UPPERBOTTOM, 7.00);
    commit(scaleTab, SCALETAB_UPPERTOP);
    double top = 0;
    GetCtrlVal(scaleTab, SCALETAB_UPPERTOP, &top);
    EXPECT_NEAR(top, 7.01, 1e-9);
    EXPECT_EQ(lastPopup(), "Error|Upper limit must be higher than lower limit!");
}

} // namespace
