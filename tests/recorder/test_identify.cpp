// Identification of the recorder and the reads of its memory, against the
// simulated recorder over the real serial code.
#include "sim_fixture.h"

#include "../../ui/recorder_main_ids.h"

#include <cmath>

namespace {

class Identify : public SimTest {
protected:
    // The command lines the recorder received, without "ma"/"mo" noise cut.
    std::vector<std::string> wire() { return sim.commands(); }
    // Checks each "ma" of the expected lines came at least `pause` after
    // the line before it; returns how many did.
    int pausedReads(const std::vector<std::string> &expected, double pause)
    {
        std::vector<double> lineEnds;
        for (const unitsim::RxByte &b : sim.received())
            if (b.byte == '\r')
                lineEnds.push_back(b.time);
        EXPECT_EQ(lineEnds.size(), expected.size());
        int waits = 0;
        for (size_t i = 1; i < expected.size() && i < lineEnds.size(); ++i)
            if (expected[i].rfind("ma", 0) == 0) {
                EXPECT_GE(lineEnds[i] - lineEnds[i - 1], pause) << expected[i];
                // One pause only: a second one would pass twice the pause.
                EXPECT_LT(lineEnds[i] - lineEnds[i - 1], 1.9 * pause) << expected[i];
                ++waits;
            }
        return waits;
    }
};

TEST_F(Identify, HandshakeReadsIdentityUnitSetpointsArmingScalesAndCalibration)
{
    loadPanel();
    struct Setup {
        const char *name;
        std::vector<std::pair<int, int>> registers;
        std::uint8_t reopen;
        std::uint8_t unit;
        float hal, lal, hal2, lal2;
        std::uint8_t lowEn, highEn, lowEn2, highEn2;
        const char *tl, *th;  // setpoint readouts
    } setups[] = {
        {"Celsius, both arming patterns",
         {{35, 1}, {64, 1}, {65, 44}, {66, 255}, {67, 236}, {68, 0}, {69, 75}, {70, 255}, {71, 251},
          {72, 48}, {73, 16}},
         0, 1, 30.0f, -2.0f, 75.0f, -5.0f, 1, 1, 0, 1, "-2.0 C", "30.0 C"},
        {"Fahrenheit, 16-bit extremes, after a reopen",
         {{35, 0}, {64, 0x7F}, {65, 0xFF}, {66, 0x80}, {67, 0}, {68, 0}, {69, 0}, {70, 0}, {71, 100},
          {72, 32}, {73, 0}},
         1, 0, 3276.7f, -3276.8f, 0.0f, 100.0f, 1, 0, 0, 0, "-3276.8 F", "3276.7 F"},
    };
    const std::string firmware49(49, 'V');
    unit().setFirmware(firmware49);
    unit().setPenScales({100, 10, 90, 5});
    unit().setCalibration(52.34, 80.1);

    for (const Setup &s : setups) {
        SCOPED_TRACE(s.name);
        for (auto [a, v] : s.registers)
            unit().setRegister(a, v);
        comMgr.reopenPort = s.reopen;
        comMgr.state = STATE_NO_UNIT;
        blinks.set(BLINK_FIND);
        sim.clearReceived();
        clearHist();

        double t0 = Timer();
        ASSERT_EQ(FindUnit(), 1);
        double took = Timer() - t0;

        EXPECT_EQ(std::string(comMgr.firmwareInfo.data()), firmware49);
        EXPECT_EQ(comMgr.tempUnit, s.unit);
        EXPECT_FLOAT_EQ(comMgr.hal, s.hal);
        EXPECT_FLOAT_EQ(comMgr.lal, s.lal);
        EXPECT_FLOAT_EQ(comMgr.hal2, s.hal2);
        EXPECT_FLOAT_EQ(comMgr.lal2, s.lal2);
        EXPECT_EQ(comMgr.lowAlarmEnable, s.lowEn);
        EXPECT_EQ(comMgr.highAlarmEnable, s.highEn);
        EXPECT_EQ(comMgr.lowAlarmEnable2, s.lowEn2);
        EXPECT_EQ(comMgr.highAlarmEnable2, s.highEn2);
        EXPECT_EQ(comMgr.upperPenTop, 100);
        EXPECT_EQ(comMgr.upperPenBottom, 10);
        EXPECT_EQ(comMgr.lowerPenTop, 90);
        EXPECT_EQ(comMgr.lowerPenBottom, 5);
        EXPECT_EQ(comMgr.cal33, 52);
        EXPECT_EQ(comMgr.cal75, 80);
        EXPECT_EQ(comMgr.state.load(), STATE_IDLE);
        EXPECT_EQ(comMgr.reopenPort, 0);
        EXPECT_FALSE(blinks.test(BLINK_FIND));
        int face = 0;
        GetCtrlAttribute(mainPanel, PANEL_GO, ATTR_CMD_BUTTON_COLOR, &face);
        EXPECT_EQ(face, 0xC0C0C0);
        EXPECT_EQ(ctrlText(PANEL_SP_TL), s.tl);
        EXPECT_EQ(ctrlText(PANEL_SP_TH), s.th);
        EXPECT_EQ(countLines(HIST_WARN, "!"), 0);
        EXPECT_EQ(popups.count(), 0u);

        // "sv", eleven "ma"/"mo" pairs in address order, then the pen scales
        // and the calibration; every "ma" comes a quarter second after the
        // line before it.
        const std::vector<std::string> expected = HandshakeLines();
        EXPECT_EQ(wire(), expected);
        EXPECT_EQ(pausedReads(expected, 0.249), 11);
        EXPECT_GE(took, 2.75);
        EXPECT_LT(took, 10.0);
    }
}

TEST_F(Identify, FailedMemoryReadsWarnKeepTheirFieldsAndSkipTheLowByte)
{
    comMgr.tempUnit = 7;
    comMgr.hal = 11.1f;
    comMgr.lal = 2.2f;
    comMgr.hal2 = 33.0f;
    comMgr.lowAlarmEnable = 1;
    comMgr.highAlarmEnable = 0;
    unit().setHumSetpoints(80, 20);
    unit().bendLine("ma35", ";99\r");                         // no digits 35 in the echo
    unit().bendRead(64, ";12345678901234567890\r");           // 20 characters: no byte value
    unit().bendRead(67, ";" + std::string(60, '4') + "\r");   // CR beyond the first 50 bytes
    unit().bendLine("ma68", ";6\r");
    unit().bendRead(71, ";0000000000000000075\r");            // 19 characters still fit
    unit().bendLine("ma72", ";7\r");

    ASSERT_EQ(FindUnit(), 1);

    EXPECT_EQ(comMgr.tempUnit, 7);
    EXPECT_FLOAT_EQ(comMgr.hal, 11.1f);
    EXPECT_FLOAT_EQ(comMgr.lal, 2.2f);
    EXPECT_FLOAT_EQ(comMgr.hal2, 33.0f);
    EXPECT_FLOAT_EQ(comMgr.lal2, 75.0f);
    EXPECT_EQ(comMgr.lowAlarmEnable, 1);
    EXPECT_EQ(comMgr.highAlarmEnable, 0);
    EXPECT_EQ(comMgr.lowAlarmEnable2, 1);
    EXPECT_EQ(comMgr.highAlarmEnable2, 1);

    const std::vector<std::string> warnings{
        "Using default engineering units!",    "Could not read high alarm setpoint!",
        "Could not read low alarm setpoint!",  "Could not read high alarm setpoint!",
        "Could not read alarm inhibits!",
    };
    auto lines = histLines();
    std::vector<std::pair<int, std::string>> warns;
    for (auto &l : lines)
        if (l.first == HIST_WARN)
            warns.push_back(l);
    ASSERT_EQ(warns.size(), warnings.size());
    for (size_t i = 0; i < warnings.size(); ++i)
        EXPECT_TRUE(EndsWith(warns[i].second, warnings[i])) << warns[i].second;
    EXPECT_EQ(popups.count(), 0u);

    // A read that failed at its "ma" sends no "mo"; a failed high byte is
    // not followed by its low byte.
    const std::vector<std::string> expected{"sv",   "ma35", "ma64", "mo",   "ma66", "mo",
                                            "ma67", "mo",   "ma68", "ma70", "mo",   "ma71",
                                            "mo",   "ma72", "ma73", "mo",   "ps",   "hh"};
    EXPECT_EQ(wire(), expected);
}

TEST_F(Identify, HandshakeFailsWithoutPortOrIdentification)
{
    struct Case {
        const char *name;
        std::string svReply;
        int port;
        std::uint8_t reopen;
        std::vector<std::string> wire;
        size_t popups;  // the link's error popup when the port cannot open
    } cases[] = {
        {"CR beyond the first 50 bytes", ";" + std::string(50, 'x') + "\r", COM, 0, {"sv"}, 0},
        {"no frame, only noise", std::string(60, '*') + "\r", COM, 0, {"sv"}, 1},
        {"port cannot be reopened", "", 9, 1, {}, 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        unit().bendLine("sv", c.svReply.empty() ? ";ZELK FOSK V2.10\r" : c.svReply);
        comMgr.comPort = c.port;
        comMgr.reopenPort = c.reopen;
        comMgr.state = STATE_IDLE;
        comMgr.firmwareInfo.fill(0);
        sim.clearReceived();
        popups.clear();

        EXPECT_EQ(FindUnit(), 0);
        EXPECT_EQ(comMgr.reopenPort, 1);
        EXPECT_EQ(comMgr.state.load(), STATE_IDLE);
        EXPECT_EQ(comMgr.firmwareInfo[0], '\0');
        PumpFor(0.2);
        EXPECT_EQ(wire(), c.wire);
        EXPECT_EQ(popups.count(), c.popups);
        comMgr.comPort = COM;
    }
}

TEST_F(Identify, PenScaleAndCalibrationReplies)
{
    struct PenCase {
        std::string reply;
        int result;
        std::array<int, 4> scales;  // -1: keeps its value
    } pens[] = {
        {";120,0,120,0\r", 1, {120, 0, 120, 0}},
        {";00100,00010,00090,00005\r", 1, {100, 10, 90, 5}},
        {";12.7,-3.9,0,1\r", 1, {12, -3, 0, 1}},
        {";7,8,9\r", 0, {7, 8, -1, -1}},                          // no third comma
        {";1," + std::string(20, '2') + ",3,4\r", 0, {1, -1, -1, -1}},  // field over 19 characters
        {";1,2,3,4" + std::string(50, ' ') + "\r", 0, {1, 2, 3, -1}},   // last CR too far
    };
    for (const PenCase &c : pens) {
        SCOPED_TRACE(c.reply);
        unit().bendLine("ps", c.reply);
        comMgr.upperPenTop = comMgr.upperPenBottom = comMgr.lowerPenTop = comMgr.lowerPenBottom = -1;
        popups.clear();
        clearHist();
        EXPECT_EQ(CheckPenScale(), c.result);
        EXPECT_EQ((std::array<int, 4>{static_cast<int>(comMgr.upperPenTop),
                                      static_cast<int>(comMgr.upperPenBottom), comMgr.lowerPenTop,
                                      comMgr.lowerPenBottom}),
                  c.scales);
        size_t warned = c.result ? 0 : 1;
        ASSERT_EQ(popups.count(), warned);
        EXPECT_EQ(countLines(HIST_WARN, "Pen scales could not be read properly!"), int(warned));
        if (warned) {
            EXPECT_EQ(popups.seen()[0].title, "Warning");
        }
    }

    struct CalCase {
        std::string reply;
        int result;
        int cal33, cal75;
    } cals[] = {
        {";HUM CAL:  52.34  80.10\r", 1, 52, 80},
        {"xx:  33.00  75.99yy", 1, 33, 75},  // raw: no frame needed
        {";HUM CAL  52.34  80.10\r", 0, -1, -1},  // no ':'
        {"", 0, -1, -1},                         // nothing within the second
    };
    for (const CalCase &c : cals) {
        SCOPED_TRACE(c.reply);
        unit().bendLine("hh", c.reply);
        comMgr.cal33 = comMgr.cal75 = -1;
        popups.clear();
        clearHist();
        EXPECT_EQ(CheckCalibration(), c.result);
        EXPECT_EQ(comMgr.cal33, c.cal33);
        EXPECT_EQ(comMgr.cal75, c.cal75);
        size_t warned = c.result ? 0 : 1;
        EXPECT_EQ(popups.count(), warned);
        EXPECT_EQ(countLines(HIST_WARN, "Stored calibration data could not be read properly!"), int(warned));
    }
}

TEST_F(Identify, QueryUnitStoresTruncatedTemperatureAndHumidity)
{
    loadPanel();
    struct Case {
        const char *at, *ah;
        float temperature, humidity;
    } cases[] = {
        {";-0123\r", ";045.7\r", -12.3f, 45.7f},
        {";00234\r", ";  62.9\r", 23.4f, 62.9f},
        {";70000\r", ";100\r", 446.4f, 100.0f},   // low 16 bits of 70000: 4464
        {";-40000\r", ";0\r", 2553.6f, 0.0f},     // low 16 bits of -40000: 25536
        {";00234.9\r", ";0\r", 23.4f, 0.0f},      // truncated
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.at);
        unit().bendLine("at", c.at);
        unit().bendLine("ah", c.ah);
        ASSERT_EQ(QueryUnit(), 1);
        EXPECT_FLOAT_EQ(comMgr.temperature, c.temperature);
        EXPECT_FLOAT_EQ(comMgr.humidity, c.humidity);
        EXPECT_FLOAT_EQ(float(ctrlDouble(PANEL_TEMP)), c.temperature);
        EXPECT_FLOAT_EQ(float(ctrlDouble(PANEL_HUM)), c.humidity);
    }
    EXPECT_EQ(comMgr.reopenPort, 0);

    // A humidity that is no number fails the reading; the temperature
    // already stored stays.
    unit().bendLine("at", ";00111\r");
    unit().bendLine("ah", ";abc\r");
    EXPECT_EQ(QueryUnit(), 0);
    EXPECT_FLOAT_EQ(comMgr.temperature, 11.1f);
    EXPECT_FLOAT_EQ(comMgr.humidity, 0.0f);
    EXPECT_EQ(comMgr.reopenPort, 1);
}

TEST_F(Identify, QueryUnitFailureAsksForAReopenAndKeepsTheTemperature)
{
    unit().bendLine("at", ";00215\r");
    unit().bendLine("ah", ";" + std::string(60, '5') + "\r");
    comMgr.humidity = 41.0f;
    EXPECT_EQ(QueryUnit(), 0);
    EXPECT_EQ(comMgr.reopenPort, 1);
    EXPECT_FLOAT_EQ(comMgr.temperature, 21.5f);
    EXPECT_FLOAT_EQ(comMgr.humidity, 41.0f);
    EXPECT_EQ(sim.commands(), (std::vector<std::string>{"at", "ah"}));
}

TEST(ReplyNumbers, Low16TakesTheIntegerPartsLow16BitsSigned)
{
    struct Case {
        double in;
        int out;
    } cases[] = {{-123, -123},   {32767, 32767},   {32768, -32768}, {65535, -1},
                 {70000, 4464},  {-40000, 25536},  {234.9, 234},    {-0.9, 0},
                 {1e20, 0},      {NAN, 0},         {INFINITY, 0},   {-65536 * 3.0 - 5, -5}};
    for (const Case &c : cases)
        EXPECT_EQ(Low16(c.in), c.out) << c.in;
}

} // namespace

namespace {

// A program's own memory map: no unit register, the setpoints in its own
// order, unscaled, and half a second before each memory read.
const SetpointRegister OWN_SETPOINTS[] = {
    {64, 1.0f, &ComManager::hal2, "Could not read high alarm setpoint!"},
    {66, 1.0f, &ComManager::lal2, "Could not read low alarm setpoint!"},
    {68, 1.0f, &ComManager::hal, "Could not read high alarm setpoint!"},
    {70, 1.0f, &ComManager::lal, "Could not read low alarm setpoint!"},
};
const ArmingRegister OWN_ARMING[] = {
    {72, &ComManager::lowAlarmEnable2, &ComManager::highAlarmEnable2},
    {73, &ComManager::lowAlarmEnable, &ComManager::highAlarmEnable},
};

TEST_F(Identify, HandshakeReadsTheProgramsMemoryMapAtItsPace)
{
    static const Edition own = [] {
        Edition e = FoskEdition();
        e.handshake.pause = 0.5;
        e.handshake.unitAddress = 0;
        e.handshake.setpoints = OWN_SETPOINTS;
        e.handshake.arming = OWN_ARMING;
        return e;
    }();
    UseEdition(own);
    loadPanel();
    for (auto [a, v] : std::vector<std::pair<int, int>>{
             {35, 1}, {64, 0}, {65, 80}, {66, 0}, {67, 5}, {68, 1}, {69, 44}, {70, 0}, {71, 2}, {72, 48}, {73, 16}})
        unit().setRegister(a, v);
    comMgr.tempUnit = 9;
    sim.clearReceived();

    ASSERT_EQ(FindUnit(), 1);

    const std::vector<std::string> expected = HandshakeLines({64, 65, 66, 67, 68, 69, 70, 71, 72, 73});
    EXPECT_EQ(wire(), expected);
    EXPECT_EQ(pausedReads(expected, 0.499), 10);
    EXPECT_EQ(comMgr.tempUnit, 9);  // no unit register in this map
    EXPECT_FLOAT_EQ(comMgr.hal2, 80.0f);
    EXPECT_FLOAT_EQ(comMgr.lal2, 5.0f);
    EXPECT_FLOAT_EQ(comMgr.hal, 300.0f);
    EXPECT_FLOAT_EQ(comMgr.lal, 2.0f);
    EXPECT_EQ(comMgr.lowAlarmEnable2, 1);
    EXPECT_EQ(comMgr.highAlarmEnable2, 1);
    EXPECT_EQ(comMgr.lowAlarmEnable, 0);
    EXPECT_EQ(comMgr.highAlarmEnable, 1);
    UseEdition(FoskEdition());
}

} // namespace
