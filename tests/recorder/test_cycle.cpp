// The monitoring cycle: reply handling as the receive callback hands lines
// over, the request timer's writes, the plot timer's frame counting, and the
// whole cycle on real timers against the simulated recorder.
#include "cyc_panel_fixture.h"
#include "program_state.h"

#include "asynctimer.h"
#include "charts.h"
#include "odd_numbers.h"

#include "../../ui/recorder_main_ids.h"

#include <cmath>

namespace {

StripChartWidget *chartOf(int control)
{
    return dynamic_cast<StripChartWidget *>(ControlWidget(mainPanel, control));
}

// The reply handler on its own: lines put into the receive buffer as the
// receive callback leaves them.
class Reply : public CycPanelTest {
protected:
    Reply() = default;
    void SetUp() override
    {
        CycPanelTest::SetUp();
        comMgr.state = STATE_MONITORING;
    }
    // Hands one line to the handler while `request` is the request state.
    void reply(int request, const std::string &line)
    {
        type = request;
        SetRx(line);
        ProcessComCallback();
    }
    double readout(int control)
    {
        double v = 0;
        GetCtrlVal(mainPanel, control, &v);
        return v;
    }

    PopupScript popups;
};

TEST_F(Reply, UsableRepliesAreStoredAndMoveTheRequestOn)
{
    const std::string far50(50, '*');
    struct Case {
        const char *name;
        int request;
        std::string line;
        int next;             // request state afterwards; -1: by the status countdown
        float temperature;    // NAN: unchanged
        float humidity;
    } cases[] = {
        {"temperature", REQ_TEMPERATURE, "zz;00234\r", REQ_HUMIDITY, 23.4f, NAN},
        {"negative temperature", REQ_TEMPERATURE, ";-0123\r", REQ_HUMIDITY, -12.3f, NAN},
        {"beyond 16 bits", REQ_TEMPERATURE, ";70000\r", REQ_HUMIDITY, 446.4f, NAN},
        {"no number", REQ_TEMPERATURE, ";abcde\r", REQ_TEMPERATURE, NAN, NAN},
        {"four characters", REQ_TEMPERATURE, ";0234\r", REQ_TEMPERATURE, NAN, NAN},
        {"no CR", REQ_TEMPERATURE, ";00234", REQ_TEMPERATURE, NAN, NAN},
        {"';' at byte 49", REQ_TEMPERATURE, std::string(49, '*') + ";00555\r", REQ_HUMIDITY, 55.5f, NAN},
        {"';' at byte 50", REQ_TEMPERATURE, far50 + ";00555\r", REQ_TEMPERATURE, NAN, NAN},
        {"CR 49 bytes after ';'", REQ_TEMPERATURE, ";" + std::string(47, '0') + "7\r", REQ_HUMIDITY, 0.7f, NAN},
        {"CR 50 bytes after ';'", REQ_TEMPERATURE, ";" + std::string(48, '0') + "7\r", REQ_TEMPERATURE, NAN, NAN},
        {"humidity", REQ_HUMIDITY, ";045.7\r", -1, NAN, 45.7f},
        {"humidity, no number", REQ_HUMIDITY, ";     \r", REQ_HUMIDITY, NAN, NAN},
        {"humidity, too short", REQ_HUMIDITY, ";45.7\r", REQ_HUMIDITY, NAN, NAN},
        {"status, no ';'", REQ_STATUS, "00001\r", REQ_STATUS, NAN, NAN},
        {"status, too short", REQ_STATUS, ";12\r", REQ_TEMPERATURE, NAN, NAN},
        {"no request under way", REQ_NONE, ";00234\r", REQ_NONE, NAN, NAN},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        comMgr.temperature = 99.0f;
        comMgr.humidity = 99.0f;
        int next = c.next >= 0 ? c.next : (StatusCountdown() == 1 ? REQ_STATUS : REQ_TEMPERATURE);
        reply(c.request, c.line);
        EXPECT_EQ(type.load(), next);
        EXPECT_FLOAT_EQ(comMgr.temperature, std::isnan(c.temperature) ? 99.0f : c.temperature);
        EXPECT_FLOAT_EQ(comMgr.humidity, std::isnan(c.humidity) ? 99.0f : c.humidity);
    }

    // Outside a run nothing is taken in.
    comMgr.state = STATE_IDLE;
    reply(REQ_TEMPERATURE, ";00234\r");
    EXPECT_EQ(type.load(), REQ_TEMPERATURE);
    EXPECT_FLOAT_EQ(comMgr.temperature, 99.0f);
}

// Every row of the table of odd value texts as a temperature, a humidity and
// a status reply: a number is taken as the reply handler takes it (channel 1
// by its low 16 bits in tenths, channel 2 as a float), anything else is no
// usable reply: the LED turns yellow and the request is repeated (a status
// is not asked again), nothing is stored, no open sensor is reported.
TEST_F(Reply, OddValueTextsAreTakenOnlyWhenTheyAreNumbers)
{
    for (const OddNumber &row : OddNumbers()) {
        if (row.text.size() < 5 || row.text.size() > 48)
            continue;  // the reply's own length rules, tested above
        SCOPED_TRACE(Shown(row.text));
        comMgr.temperature = 99.0f;
        comMgr.humidity = 99.0f;
        comMgr.openSensor = 0;
        reply(REQ_TEMPERATURE, ";" + row.text + "\r");
        const std::optional<int> t = OddLow16(row);
        EXPECT_EQ(type.load(), t ? REQ_HUMIDITY : REQ_TEMPERATURE);
        EXPECT_FLOAT_EQ(comMgr.temperature, t ? static_cast<float>(*t) / 10.0f : 99.0f);
        EXPECT_TRUE(std::isfinite(comMgr.temperature));

        reply(REQ_HUMIDITY, ";" + row.text + "\r");
        const std::optional<float> h = OddFloat(row);
        EXPECT_EQ(type.load() != REQ_HUMIDITY, h.has_value());  // "at" or, by the countdown, "st" next
        EXPECT_FLOAT_EQ(comMgr.humidity, h ? *h : 99.0f);
        EXPECT_TRUE(std::isfinite(comMgr.humidity));

        reply(REQ_STATUS, ";" + row.text + "\r");
        EXPECT_EQ(type.load(), REQ_TEMPERATURE);
        EXPECT_EQ(comMgr.openSensor, t && *t == 0 ? 1 : 0);
    }
}

TEST_F(Reply, StatusRequestFollowsEveryFifthHumidityAnswerOverTheProgramsLife)
{
    // The countdown starts at five in a fresh program; tests sharing a
    // process first bring it round to five.
    while (StatusCountdown() != 5)
        reply(REQ_HUMIDITY, ";045.0\r");
    auto runCycle = [&](int answers) {
        std::vector<int> asked;
        type = REQ_TEMPERATURE;
        for (int i = 0; i < answers; ++i) {
            int request = type.load();
            asked.push_back(request);
            reply(request, request == REQ_TEMPERATURE ? ";00215\r"
                           : request == REQ_HUMIDITY  ? ";045.0\r"
                                                      : ";00001\r");
        }
        return asked;
    };
    const int T = REQ_TEMPERATURE, H = REQ_HUMIDITY, S = REQ_STATUS;
    // A first run that ends after three humidity answers...
    EXPECT_EQ(runCycle(6), (std::vector<int>{T, H, T, H, T, H}));
    comMgr.state = STATE_IDLE;
    // ...and the next run asks for the status after its second one.
    comMgr.state = STATE_MONITORING;
    EXPECT_EQ(runCycle(17), (std::vector<int>{T, H, T, H, S, T, H, T, H, T, H, T, H, T, H, S, T}));
}

TEST_F(Reply, OpenSensorStatusSkipsAlarmsAndReadouts)
{
    comMgr.hal = 30.0f;
    comMgr.highAlarmEnable = 1;
    reply(REQ_TEMPERATURE, ";00350\r");
    ASSERT_EQ(comMgr.highAlarm, 1);
    comMgr.highAlarm = 0;  // as at the end of a run
    SetCtrlVal(mainPanel, PANEL_TEMP, 1.5);
    hist.clear();

    reply(REQ_STATUS, ";00000\r");
    EXPECT_EQ(comMgr.openSensor.load(), 1);
    EXPECT_EQ(type.load(), REQ_TEMPERATURE);
    EXPECT_EQ(comMgr.highAlarm, 0);
    EXPECT_DOUBLE_EQ(readout(PANEL_TEMP), 1.5);
    EXPECT_TRUE(hist.empty());

    // A good status clears the flag and evaluates the alarms again.
    reply(REQ_STATUS, ";00001\r");
    EXPECT_EQ(comMgr.openSensor.load(), 0);
    EXPECT_EQ(comMgr.highAlarm, 1);
    EXPECT_DOUBLE_EQ(readout(PANEL_TEMP), 35.0);
}

TEST_F(Reply, AlarmsFollowTheReadingsWithHysteresis)
{
    comMgr.hal = 30.0f;
    comMgr.lal = 10.0f;
    comMgr.hal2 = 80.0f;
    comMgr.lal2 = 60.0f;
    comMgr.highAlarmEnable = comMgr.lowAlarmEnable = 1;
    comMgr.highAlarmEnable2 = comMgr.lowAlarmEnable2 = 1;
    comMgr.humidity = 70.0f;
    comMgr.temperature = 20.0f;
    struct Step {
        int request;
        const char *line;
        std::uint8_t high, low, high2, low2;
    } steps[] = {
        {REQ_TEMPERATURE, ";00300\r", 1, 0, 0, 0},  // 30.0 reaches the high setpoint
        {REQ_TEMPERATURE, ";00296\r", 1, 0, 0, 0},  // 29.6 keeps it
        {REQ_TEMPERATURE, ";00295\r", 0, 0, 0, 0},  // 29.5 clears it
        {REQ_TEMPERATURE, ";00100\r", 0, 1, 0, 0},  // 10.0 reaches the low setpoint
        {REQ_TEMPERATURE, ";00104\r", 0, 1, 0, 0},
        {REQ_TEMPERATURE, ";00105\r", 0, 0, 0, 0},
        {REQ_HUMIDITY, ";060.0\r", 0, 0, 0, 1},     // 60 reaches the humidity low setpoint
        {REQ_HUMIDITY, ";062.9\r", 0, 0, 0, 1},
        {REQ_HUMIDITY, ";063.0\r", 0, 0, 0, 0},
        {REQ_HUMIDITY, ";080.0\r", 0, 0, 1, 0},
        {REQ_HUMIDITY, ";077.1\r", 0, 0, 1, 0},
        {REQ_HUMIDITY, ";077.0\r", 0, 0, 0, 0},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.line);
        reply(s.request, s.line);
        EXPECT_EQ(comMgr.highAlarm, s.high);
        EXPECT_EQ(comMgr.lowAlarm, s.low);
        EXPECT_EQ(comMgr.highAlarm2, s.high2);
        EXPECT_EQ(comMgr.lowAlarm2, s.low2);
    }
    // Each reach gave one WARN line, each clear one INFO line.
    int warns = 0, infos = 0;
    for (auto &[kind, line] : hist) {
        warns += kind == HIST_WARN;
        infos += kind == HIST_INFO;
    }
    EXPECT_EQ(warns, 4);
    EXPECT_EQ(infos, 4);

    // An alarm that is not armed is never set, but an active one still clears.
    comMgr.highAlarmEnable = 0;
    reply(REQ_TEMPERATURE, ";00400\r");
    EXPECT_EQ(comMgr.highAlarm, 0);
    comMgr.highAlarm = 1;
    reply(REQ_TEMPERATURE, ";00296\r");
    EXPECT_EQ(comMgr.highAlarm, 1);
    reply(REQ_TEMPERATURE, ";00295\r");
    EXPECT_EQ(comMgr.highAlarm, 0);
}

// ---- Plotting ----------------------------------------------------------------

class Plot : public Reply {
protected:
    void tick() { PlotData(0, plotTimer, EVENT_TIMER_TICK, &comMgr, 0, 0); }
};

TEST_F(Plot, RangeMarksFollowReadingsAndSetpointsAndThreeTracesArePlotted)
{
    struct Case {
        const char *name;
        float t, lal, hal, h, lal2, hal2;
        bool range1, range2;
    } cases[] = {
        {"all inside", 20, 10, 30, 50, 20, 80, false, false},
        {"on the bounds", -5, -5, 55, 0, 0, 100, false, false},
        {"setpoint above chart 1", 20, 10, 60, 50, 20, 80, true, false},
        {"reading below chart 1", -6, 10, 30, 50, 20, 80, true, false},
        {"humidity setpoint below chart 2", 20, 10, 30, 50, -1, 80, false, true},
        {"humidity above chart 2", 20, 10, 30, 100.5f, 20, 80, false, true},
    };
    comMgr.chartMin = -5;
    comMgr.chartMax = 55;
    comMgr.chartMin2 = 0;
    comMgr.chartMax2 = 100;
    comMgr.chartTime = 99;  // no frames counted
    StripChartWidget *c1 = chartOf(PANEL_CHART1), *c2 = chartOf(PANEL_CHART2);
    ASSERT_TRUE(c1 && c2);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        comMgr.temperature = c.t;
        comMgr.lal = c.lal;
        comMgr.hal = c.hal;
        comMgr.humidity = c.h;
        comMgr.lal2 = c.lal2;
        comMgr.hal2 = c.hal2;
        tick();
        EXPECT_EQ(blinks.test(BLINK_RANGE), c.range1);
        EXPECT_EQ(blinks.test(BLINK_RANGE2), c.range2);
        EXPECT_DOUBLE_EQ(c1->traceData(1).back().second, c.t);
        EXPECT_DOUBLE_EQ(c1->traceData(2).back().second, c.lal);
        EXPECT_DOUBLE_EQ(c1->traceData(3).back().second, c.hal);
        EXPECT_DOUBLE_EQ(c2->traceData(1).back().second, double(c.h));
        EXPECT_DOUBLE_EQ(c2->traceData(2).back().second, c.lal2);
        EXPECT_DOUBLE_EQ(c2->traceData(3).back().second, c.hal2);
    }
    EXPECT_EQ(comMgr.plotCount.load(), 6);
    EXPECT_EQ(comMgr.frameCount.load(), 0);
    EXPECT_EQ(c1->plotCount(), 6);

    // Outside a run the plot timer does nothing.
    comMgr.state = STATE_IDLE;
    tick();
    EXPECT_EQ(comMgr.plotCount.load(), 6);
    EXPECT_EQ(c1->plotCount(), 6);
}

TEST_F(Plot, OneHourChartWrapsAtThe36000thPlot)
{
    comMgr.chartTime = CHART_1_HOUR;
    comMgr.temperature = 21.5f;
    StripChartWidget *c1 = chartOf(PANEL_CHART1), *c2 = chartOf(PANEL_CHART2);
    for (int i = 1; i <= 36000; ++i) {
        tick();
        if (i == 599 || i == 600 || i == 35999) {
            SCOPED_TRACE(i);
            EXPECT_EQ(comMgr.plotCount.load(), i);
            EXPECT_EQ(comMgr.frameCount.load(), i / 600);
            EXPECT_FALSE(blinks.test(BLINK_WRAP));
        }
    }
    EXPECT_EQ(comMgr.plotCount.load(), 0);
    EXPECT_EQ(comMgr.frameCount.load(), 0);
    EXPECT_TRUE(blinks.test(BLINK_WRAP));
    // Both charts were cleared, and the wrapping tick plotted at x = 0.
    for (StripChartWidget *c : {c1, c2}) {
        EXPECT_EQ(c->plotCount(), 1);
        ASSERT_EQ(c->traceData(1).size(), 1u);
        EXPECT_EQ(c->traceData(1)[0].first, 0.0);
    }
    EXPECT_DOUBLE_EQ(c1->traceData(1)[0].second, 21.5);
    EXPECT_EQ(comMgr.state.load(), STATE_MONITORING);
    tick();
    EXPECT_EQ(comMgr.plotCount.load(), 1);
}

TEST_F(Plot, ChartTimesWrapOrEndTheRunWhenTheirFramesAreUsedUp)
{
    DiscardPanel(mainPanel);
    mainPanel = 0;  // counting only: nothing to draw on
    struct Case {
        std::uint16_t code;
        int plots;  // plots per frame x frames
        int frames;
        bool wraps;
    } cases[] = {
        {CHART_10_HOURS, 6000 * 60, 60, true}, {CHART_24_HOURS, 9000 * 24, 24, false},
        {CHART_1_DAY, 9000, 1, false},         {CHART_7_DAYS, 9982, 1, false},
        {CHART_32_DAYS, 9920, 1, false},       {99, 20000, 0, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        comMgr.chartTime = c.code;
        comMgr.state = STATE_MONITORING;
        comMgr.plotCount = 0;
        comMgr.frameCount = 0;
        blinks.clear(BLINK_WRAP);
        for (int i = 0; i < c.plots - 1; ++i)
            tick();
        EXPECT_EQ(comMgr.frameCount.load(), c.frames ? c.frames - 1 : 0);
        tick();
        EXPECT_EQ(blinks.test(BLINK_WRAP), c.wraps);
        if (c.wraps) {
            EXPECT_EQ(comMgr.plotCount.load(), 0);
            EXPECT_EQ(comMgr.frameCount.load(), 0);
        } else {
            // The end is handed to the interface thread; counting stops with it.
            EXPECT_EQ(comMgr.plotCount.load(), c.plots);
            EXPECT_EQ(comMgr.frameCount.load(), c.frames);
        }
    }
}

// ---- Requests, against the simulated recorder ---------------------------------

class Requests : public SimTest {};

TEST_F(Requests, EachTickWritesTheRequestOfTheRequestState)
{
    struct Case {
        int state, request;
        const char *line;  // null: nothing written
    } cases[] = {
        {STATE_MONITORING, REQ_TEMPERATURE, "at"}, {STATE_MONITORING, REQ_HUMIDITY, "ah"},
        {STATE_MONITORING, REQ_STATUS, "st"},      {STATE_MONITORING, REQ_SH, "sh"},
        {STATE_MONITORING, REQ_NONE, nullptr},     {STATE_MONITORING, 6, nullptr},
        {STATE_IDLE, REQ_TEMPERATURE, nullptr},    {STATE_NO_UNIT, REQ_HUMIDITY, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.state << "/" << c.request);
        sim.clearReceived();
        comMgr.state = c.state;
        type = c.request;
        RequestData(0, sendTimer, EVENT_TIMER_TICK, &comMgr, 0, 0);
        if (c.line) {
            ASSERT_TRUE(sim.waitForCommands(1, 2.0));
            EXPECT_EQ(sim.commands(), std::vector<std::string>{c.line});
        } else {
            PumpFor(0.3);
            EXPECT_TRUE(sim.received().empty());
        }
    }
    EXPECT_EQ(popups.count(), 0u);
}

TEST_F(Requests, AFailedRequestWriteEndsTheRun)
{
    clearHist();

    comMgr.state = STATE_MONITORING;
    type = REQ_HUMIDITY;
    sim.vanish();
    RequestData(0, sendTimer, EVENT_TIMER_TICK, &comMgr, 0, 0);
    // The link shows its error popup for the write that fell short.
    ASSERT_GE(popups.count(), 1u);
    EXPECT_EQ(popups.seen()[0].title, "Error");
    ASSERT_TRUE(PumpUntil([] { return comMgr.state.load() == STATE_NO_UNIT; }, 5.0));
    PumpFor(0.3);
    EXPECT_EQ(countLines(HIST_WARN, "Real-time monitoring has ended!"), 1);
}

// ---- The whole cycle on the program's timers ------------------------------------

class CycleThreads : public SimTest {};

TEST_F(CycleThreads, RequestsRepliesAndPlotsRunOnTheirOwnThreads)
{
    loadPanel();
    unitsim::Signal t;
    t.script = {21.5, 22.0, 22.5, 23.0, 23.5, 24.0};
    unit().setTemperature(t);
    unit().setHumidity(45.5);
    comMgr.chartTime = CHART_1_HOUR;
    comMgr.chartMin = 0;
    comMgr.chartMax = 60;
    comMgr.chartMin2 = 0;
    comMgr.chartMax2 = 100;
    comMgr.hal = 23.0f;
    comMgr.lal = 10.0f;
    comMgr.hal2 = 80.0f;
    comMgr.lal2 = 20.0f;
    comMgr.highAlarmEnable = 1;
    // Bring the status countdown round to five, where a fresh program starts.
    comMgr.state = STATE_MONITORING;
    while (StatusCountdown() != 5) {
        type = REQ_HUMIDITY;
        SetRx(";045.0\r");
        ProcessComCallback();
    }
    comMgr.state = STATE_IDLE;

    plotTimer = NewAsyncTimer(0.1, -1, 0, PlotData, &comMgr);
    sendTimer = NewAsyncTimer(1.0, -1, 0, RequestData, &comMgr);
    ASSERT_GT(plotTimer, 0);
    ASSERT_GT(sendTimer, 0);
    ASSERT_EQ(InstallComCallback(COM, COM_EVENT_CHAR, 0, '\r', Event_Char_Detect_Func, nullptr), 0);
    comMgr.state = STATE_MONITORING;
    comMgr.rxWatchdog = 40;
    type = REQ_TEMPERATURE;
    ASSERT_EQ(SendMsg(REQ_TEMPERATURE, 0), 1);
    ASSERT_EQ(SetAsyncTimerAttribute(plotTimer, ASYNC_ATTR_ENABLED, 1), 0);
    ASSERT_EQ(SetAsyncTimerAttribute(sendTimer, ASYNC_ATTR_ENABLED, 1), 0);

    const std::vector<std::string> expected{"at", "ah", "at", "ah", "at", "ah",
                                            "at", "ah", "at", "ah", "st", "at"};
    bool done = PumpUntil([&] { return sim.commands().size() >= expected.size(); }, 20.0);
    PumpFor(0.3);  // the last answer is taken in
    SetAsyncTimerAttribute(sendTimer, ASYNC_ATTR_ENABLED, 0);
    SetAsyncTimerAttribute(plotTimer, ASYNC_ATTR_ENABLED, 0);
    PumpFor(0.2);  // the timer thread sees both off before they go
    DiscardAsyncTimer(sendTimer);
    DiscardAsyncTimer(plotTimer);
    sendTimer = plotTimer = 0;
    PumpFor(0.2);
    ASSERT_TRUE(done);

    auto wire = sim.commands();
    wire.resize(expected.size());
    EXPECT_EQ(wire, expected);
    EXPECT_FLOAT_EQ(comMgr.temperature, 24.0f);
    EXPECT_FLOAT_EQ(comMgr.humidity, 45.5f);
    EXPECT_EQ(comMgr.openSensor.load(), 0);
    EXPECT_EQ(comMgr.highAlarm, 1);  // 23.0 reached the high setpoint
    EXPECT_EQ(countLines(HIST_WARN, "High alarm reached: 23.0 F"), 1);
    EXPECT_FALSE(blinks.test(BLINK_RANGE));

    // About ten plots a second, with the readings of the moment.
    StripChartWidget *c1 = chartOf(PANEL_CHART1);
    ASSERT_NE(c1, nullptr);
    // The last points reach the charts with their next redraw.
    EXPECT_TRUE(PumpUntil([&] { return c1->plotCount() == comMgr.plotCount.load(); }, 2.0));
    EXPECT_GE(c1->plotCount(), 60);
    EXPECT_DOUBLE_EQ(c1->traceData(1).back().second, 24.0);
    EXPECT_DOUBLE_EQ(c1->traceData(3).back().second, 23.0);
    EXPECT_DOUBLE_EQ(chartOf(PANEL_CHART2)->traceData(1).back().second, 45.5);
    EXPECT_EQ(popups.count(), 0u);
}

} // namespace
