// The thermocouple program's reply conversions and reply handler, on replies
// put into the receive buffer as the receive callback leaves them, with the
// real main panel: whole degrees, "OPEN" in any letter case per channel, the
// request state, the 4-degree deadbands, the chart margins per unit.
#include "marn_panel_fixture.h"
#include "program_state.h"

#include "../../ui/recorder_main_ids.h"
#include "alarms.h"
#include "charts.h"

#include <cmath>

namespace {

using ::ChannelReply;

// The degrees count only when the kind is Value. The other rows carry 0 as a filler that is not
// compared.
struct ReplyCase {
    const char *rx;
    ChannelReply kind;
    float degrees;
};

class MarnReplies : public MarnPanelTest {
protected:
    // One reply line handled in a run, as the receive callback hands it over.
    void reply(const std::string &line)
    {
        // The handler is called directly after the buffer is filled, so a test can check its
        // effects on the next line.
        SetRx(line);
        marn::ProcessComCallback();
    }
    // Counts warning lines that end with the text, whatever stands before it. The size test comes
    // first because the subtraction in compare would wrap round for a line shorter than the text.
    int warnings(const std::string &text)
    {
        int n = 0;
        for (auto &[k, l] : hist)
            n += k == HIST_WARN && l.size() >= text.size() && l.compare(l.size() - text.size(), text.size(), text) == 0;
        return n;
    }
};

} // namespace

TEST_F(MarnReplies, RunRepliesAreWholeDegreesOrAnOpenThermocouple)
{
    // The two large values wrap at 65536: 70000 - 65536 = 4464 and -40000 + 65536 = 25536.
    // Fractions are cut off, so 23.9 is read as 23.
    const ReplyCase cases[] = {
        {";00234\r", ChannelReply::Value, 234.0f},
        {";0023.9\r", ChannelReply::Value, 23.0f},
        {";-0012.7\r", ChannelReply::Value, -12.0f},
        {"**;00100\r", ChannelReply::Value, 100.0f},
        {";70000\r", ChannelReply::Value, 4464.0f},     // the low 16 bits, signed
        {";-40000\r", ChannelReply::Value, 25536.0f},
        {";OPEN\r", ChannelReply::Open, 0},
        {";open\r", ChannelReply::Open, 0},
        {";TC OpEn\r", ChannelReply::Open, 0},
        {";0012\r", ChannelReply::Unusable, 0},          // fewer than five characters
        {";00234", ChannelReply::Unusable, 0},           // no carriage return
        {"00234\r", ChannelReply::Unusable, 0},          // no ';'
        {";\r", ChannelReply::Unusable, 0},
    };
    for (const ReplyCase &c : cases) {
        SCOPED_TRACE(c.rx);
        SetRx(c.rx);
        // No row expects -1, so a reader that reports Value without storing a number fails the
        // comparison.
        float degrees = -1;
        EXPECT_EQ(marn::ReadChannelReply(degrees), c.kind);
        if (c.kind == ChannelReply::Value) {
            EXPECT_EQ(degrees, c.degrees);
        }
    }
    // The ';' must come within the first 50 bytes, the text within the 50 from it.
    SetRx(std::string(50, '*') + ";00234\r");
    // The buffer set above has its ';' at offset 50, one past the last offset that is searched,
    // 49.
    float d = 0;
    EXPECT_EQ(marn::ReadChannelReply(d), ChannelReply::Unusable);
    // Here the ';' is at offset 0, but with 49 zeros and the '1' after it the carriage return
    // lands at offset 51, outside the 50 bytes counted from the ';'.
    SetRx(";" + std::string(49, '0') + "1\r");
    EXPECT_EQ(marn::ReadChannelReply(d), ChannelReply::Unusable);
}

TEST_F(MarnReplies, SingleReadingRepliesAreFramedBodies)
{
    // These bodies carry no ';' and have no minimum length: "12" is a value here, while a run
    // reply of four characters is unusable.
    const ReplyCase cases[] = {
        {"00234\r", ChannelReply::Value, 234.0f}, {"12\r", ChannelReply::Value, 12.0f},
        {"-0012.7\r", ChannelReply::Value, -12.0f}, {"OPEN\r", ChannelReply::Open, 0},
        {"open\r", ChannelReply::Open, 0},          {"00234", ChannelReply::Unusable, 0},
    };
    for (const ReplyCase &c : cases) {
        SCOPED_TRACE(c.rx);
        SetRx(c.rx);
        float degrees = -1;
        EXPECT_EQ(marn::ReadFramedReading(degrees), c.kind);
        if (c.kind == ChannelReply::Value) {
            EXPECT_EQ(degrees, c.degrees);
        }
    }
}

TEST_F(MarnReplies, HandlerAlternatesTheChannelsAndRepeatsAnUnusableOrOpenOne)
{
    comMgr.state = STATE_MONITORING;
    // The pending request decides which channel a reply belongs to. The reply itself doesn't name
    // one, so the order of the calls below matters.
    type = REQ_TEMPERATURE;
    reply(";00234\r");
    EXPECT_EQ(type.load(), REQ_HUMIDITY);
    EXPECT_FLOAT_EQ(comMgr.temperature, 234.0f);
    reply(";0012\r");
    EXPECT_EQ(type.load(), REQ_HUMIDITY) << "an unusable answer asks again";
    // The pending request is still channel 2's, so the second flag is set and the first stays
    // clear.
    reply(";open\r");
    EXPECT_EQ(type.load(), REQ_HUMIDITY);
    EXPECT_EQ(comMgr.openSensor2, 1);
    EXPECT_EQ(comMgr.openSensor, 0);
    reply(";00091\r");
    EXPECT_EQ(type.load(), REQ_TEMPERATURE);
    EXPECT_FLOAT_EQ(comMgr.humidity, 91.0f);
    reply(";OPEN\r");
    EXPECT_EQ(type.load(), REQ_TEMPERATURE);
    EXPECT_EQ(comMgr.openSensor, 1);
    EXPECT_FLOAT_EQ(comMgr.temperature, 234.0f) << "nothing stored from an open channel";
    // Outside a run nothing is taken.
    comMgr.state = STATE_IDLE;
    reply(";00555\r");
    EXPECT_FLOAT_EQ(comMgr.temperature, 234.0f);
}

TEST_F(MarnReplies, AlarmsOfBothChannelsClearFourDegreesBackWithTheirOwnLines)
{
    comMgr.state = STATE_MONITORING;
    comMgr.tempUnit = 1;
    comMgr.humUnit = 0;
    comMgr.hal = 100, comMgr.lal = 20, comMgr.hal2 = 100, comMgr.lal2 = 20;
    comMgr.temperature = comMgr.humidity = 60;
    comMgr.highAlarmEnable = comMgr.lowAlarmEnable = comMgr.highAlarmEnable2 = comMgr.lowAlarmEnable2 = 1;
    auto both = [&](int v) {
        // Set back to channel 1 before each pair. The first reply, once accepted, moves the
        // request on, so the same line sent again reaches channel 2.
        type = REQ_TEMPERATURE;
        char line[16];
        std::snprintf(line, sizeof line, ";%05d\r", v);
        reply(line);
        reply(line);
    };
    // With the alarm at 100 and a deadband of 4, the alarm holds at 97 and clears at 96. The order
    // matters, because 99 and 97 count as alarms only after 100 has been reached.
    const std::pair<int, int> high[] = {{100, 1}, {99, 1}, {97, 1}, {96, 0}};
    for (auto [v, on] : high) {
        SCOPED_TRACE(v);
        both(v);
        EXPECT_EQ(comMgr.highAlarm, on);
        EXPECT_EQ(comMgr.highAlarm2, on);
    }
    // The mirror case: set at 20, still on at 23, cleared at 20 + 4 = 24.
    const std::pair<int, int> low[] = {{20, 1}, {21, 1}, {23, 1}, {24, 0}};
    for (auto [v, on] : low) {
        SCOPED_TRACE(v);
        both(v);
        EXPECT_EQ(comMgr.lowAlarm, on);
        EXPECT_EQ(comMgr.lowAlarm2, on);
    }
    // One line per channel although three readings in a row had the alarm on: a standing alarm is
    // not reported again.
    EXPECT_EQ(warnings("High alarm reached: 100.0 C"), 1);
    EXPECT_EQ(warnings("High alarm reached: 100.0 F"), 1) << "channel 2 in its own unit letter";
    EXPECT_EQ(warnings("Low alarm reached: 20.0 F"), 1);
    UpdateLALQuartz2();
    UpdateHALQuartz2();
    char text[64] = {};
    GetCtrlValString(mainPanel, PANEL_SP_HH, text, sizeof text);
    EXPECT_STREQ(text, "100.0 F");
}

TEST_F(MarnReplies, ChartsAreScaledPerChannelWithTheUnitsMargin)
{
    struct {
        int unit;
        float min, max;
    } cases[] = {{1, -15, 55}, {0, -25, 65}, {2, -25, 65}};
    // With alarms at 10 and 30 the limits lie 25 outside them for unit 1 (-15 and 55) and 35
    // outside for units 0 and 2 (-25 and 65). Code 2 is thus scaled like Fahrenheit.
    for (auto c : cases) {
        SCOPED_TRACE(c.unit);
        comMgr.temperature = comMgr.humidity = 20;
        comMgr.lal = comMgr.lal2 = 10;
        comMgr.hal = comMgr.hal2 = 30;
        comMgr.tempUnit = comMgr.humUnit = static_cast<std::uint8_t>(c.unit);
        ScaleChartTemp();
        ScaleChartHum();  // channel 2's scaling takes the humidity chart's place
        EXPECT_FLOAT_EQ(comMgr.chartMin, c.min);
        EXPECT_FLOAT_EQ(comMgr.chartMax, c.max);
        EXPECT_FLOAT_EQ(comMgr.chartMin2, c.min);
        EXPECT_FLOAT_EQ(comMgr.chartMax2, c.max);
    }
    // Both unit texts are channel 1's.
    comMgr.tempUnit = 1;
    comMgr.humUnit = 0;
    EXPECT_STREQ(GetTempUnitStr(), "C");
    EXPECT_STREQ(GetHumidityUnitStr(), "C");
    // The deadband is 4 for both channels although their unit codes differ here, so it is not
    // converted.
    EXPECT_FLOAT_EQ(GetAlarmDeadband(), 4.0f);
    EXPECT_FLOAT_EQ(GetAlarmDeadband2(), 4.0f);
}

// The program's own callbacks: tests/recorder/test_entries.cpp.
TEST_F(MarnReplies, PanelConstantsResolve)
{
    std::string missing;
    EXPECT_EQ(CheckPanelIds("zelkmarn.uir", &missing), 0) << missing;
}
