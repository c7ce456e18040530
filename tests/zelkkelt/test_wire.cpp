// The program on the wire against the simulated process-signal recorder:
// the handshake and its pacing, one reading while idle, a monitoring run
// with unusable replies, and the service page's exchanges. No status
// request ever goes out.
#include "kelt_fixture.h"

#include "asynctimer.h"
#include "chartlog.h"
#include "cycle.h"
#include "identify.h"
#include "memory.h"
#include "monitor.h"
#include "service.h"

#include "odd_numbers.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <regex>
#include <ctime>

namespace {

class KeltWire : public KeltTest {
protected:
    void SetUp() override
    {
        KeltTest::SetUp();
        loadPanels();
        openPort();
        kelt::keltMgr.procLower = 0.0f;
        kelt::keltMgr.procUpper = 10.0f;
        kelt::keltMgr.procLower2 = 0.0f;
        kelt::keltMgr.procUpper2 = 2.0f;
        kelt::SetUnitText(kelt::keltMgr.unit1, "mA");
        kelt::SetUnitText(kelt::keltMgr.unit2, "bar");
        // Channel 2 high 90, low 10 at 64..67; channel 1 high 80, low -100
        // at 68..71; channel 2 both armed, channel 1 the high one.
        for (auto [a, v] : std::vector<std::pair<int, int>>{{10, 3},  {64, 0},  {65, 90}, {66, 0},   {67, 10},
                                                           {68, 0},  {69, 80}, {70, 255}, {71, 156}, {72, 0x30},
                                                           {73, 0x10}})
            unit().setRegister(a, v);
        sim.clearReceived();
    }
    void TearDown() override
    {
        for (int *t : {&sendTimer, &plotTimer})
            if (*t > 0) {
                SetAsyncTimerAttribute(*t, ASYNC_ATTR_ENABLED, 0);
                PumpFor(0.2);
                DiscardAsyncTimer(*t);
                *t = 0;
            }
        ResetDataToFile();
        KeltTest::TearDown();
    }
    void noStatusRequests()
    {
        for (const std::string &line : sim.commands())
            EXPECT_TRUE(line != "st" && line != "sh") << line;
    }
    std::vector<std::string> listItems(int panel, int control)
    {
        int n = 0;
        GetNumListItems(panel, control, &n);
        std::vector<std::string> out;
        for (int i = 0; i < n; ++i) {
            char label[64] = {};
            GetLabelFromIndex(panel, control, i, label);
            int v = -1;
            GetValueFromIndex(panel, control, i, &v);
            out.push_back(std::string(label) + "=" + std::to_string(v));
        }
        return out;
    }
};

std::vector<std::string> HandshakeLines()
{
    std::vector<std::string> lines{"sv"};
    for (int a : {10, 64, 65, 66, 67, 68, 69, 70, 71, 72, 73}) {
        lines.push_back("ma" + std::to_string(a));
        lines.push_back("mo");
    }
    lines.push_back("ps");
    return lines;
}

} // namespace

TEST_F(KeltWire, HandshakeReadsTheInputTypeAndSetpointsUndividedAtItsPace)
{
    comMgr.lowAlarmEnable = 1;
    ASSERT_EQ(FindUnit(), 1);
    EXPECT_EQ(sim.commands(), HandshakeLines());
    noStatusRequests();

    // Half a second before each of the eleven memory reads.
    const std::vector<unitsim::RxByte> rx = sim.received();
    std::string line;
    double lineEnd = 0, first = -1;
    int paced = 0;
    for (const unitsim::RxByte &b : rx) {
        if (first < 0)
            first = b.time;
        if (b.byte == '\r') {
            lineEnd = b.time;
            line.clear();
            continue;
        }
        line.push_back(static_cast<char>(b.byte));
        if (line == "ma") {
            // One pause, not two: a second one would pass 1.0 s.
            EXPECT_GE(b.time - lineEnd, 0.5) << "read " << paced;
            EXPECT_LT(b.time - lineEnd, 0.95) << "read " << paced;
            ++paced;
        }
    }
    EXPECT_EQ(paced, 11);
    EXPECT_GE(lineEnd - first, 5.5);
    EXPECT_LT(lineEnd - first, 10.0);

    EXPECT_EQ(kelt::keltMgr.inputType, 3);
    EXPECT_EQ(listItems(genTab, GENTAB_INPUT), (std::vector<std::string>{"0 - 20mA=4", "4 - 20mA=3"}));
    EXPECT_FLOAT_EQ(comMgr.hal, 80.0f);
    EXPECT_FLOAT_EQ(comMgr.lal, -100.0f);
    EXPECT_FLOAT_EQ(comMgr.hal2, 90.0f);
    EXPECT_FLOAT_EQ(comMgr.lal2, 10.0f);
    EXPECT_EQ(comMgr.highAlarmEnable, 1);
    EXPECT_EQ(comMgr.lowAlarmEnable, 0);
    EXPECT_EQ(comMgr.highAlarmEnable2, 1);
    EXPECT_EQ(comMgr.lowAlarmEnable2, 1);
    EXPECT_EQ(text(mainPanel, PANEL_SP_TH), "8.0 mA");
    EXPECT_EQ(text(mainPanel, PANEL_SP_TL), "-10.0 mA");
    EXPECT_EQ(text(mainPanel, PANEL_SP_HH), "1.8 bar");
    EXPECT_EQ(text(mainPanel, PANEL_TEMP_UNIT), "mA");
    EXPECT_EQ(text(mainPanel, PANEL_HUM_UNIT), "bar");
    EXPECT_EQ(countLines(HIST_INFO, "Global channel 1 units: mA"), 1);
    EXPECT_EQ(countLines(HIST_INFO, "Global channel 2 units: bar"), 1);
    EXPECT_EQ(comMgr.state.load(), STATE_IDLE);
    EXPECT_TRUE(popups.seen().empty());
}

TEST_F(KeltWire, UnreadableRegistersWarnKeepTheirValuesAndTheHandshakeGoesOn)
{
    unit().setRegister(10, 1);
    unit().setReadAnswer(10, ";x1\r");     // no number
    unit().setLineAnswer("ma68", ";6\r");  // the address not echoed
    unit().setReadAnswer(73, "");          // no answer at all
    comMgr.hal = 33.0f;
    comMgr.highAlarmEnable = 1;
    kelt::keltMgr.inputType = 4;
    ASSERT_EQ(FindUnit(), 1);
    EXPECT_EQ(countLines(HIST_WARN, "Could not read input type settings!"), 1);
    EXPECT_EQ(countLines(HIST_WARN, "Could not read high alarm setpoint!"), 1);
    EXPECT_EQ(countLines(HIST_WARN, "Could not read alarm inhibits!"), 1);
    EXPECT_EQ(kelt::keltMgr.inputType, 4);
    EXPECT_FLOAT_EQ(comMgr.hal, 33.0f);
    EXPECT_FLOAT_EQ(comMgr.lal, -100.0f);
    EXPECT_EQ(comMgr.highAlarmEnable, 1);
    EXPECT_EQ(comMgr.state.load(), STATE_IDLE);
}

TEST_F(KeltWire, AnInputTypeWithoutAListItemIsAFailedRead)
{
    kelt::FillInputList(1);
    kelt::keltMgr.inputType = 1;
    unit().setReadAnswer(10, ";7\r");
    ASSERT_EQ(FindUnit(), 1);
    EXPECT_EQ(countLines(HIST_WARN, "Could not read input type settings!"), 1);
    EXPECT_EQ(kelt::keltMgr.inputType, 1);
    EXPECT_EQ(listItems(genTab, GENTAB_INPUT), (std::vector<std::string>{"0 - 1v=1", "0 - 5v=0", "0 - 10v=2"}));
}

// Texts that strtod takes for numbers but are none, as the units send them:
// the reading fails, and nothing that is not finite reaches the record.
TEST_F(KeltWire, QueryUnitTakesNoReadingThatIsNoNumber)
{
    for (const char *text : {"nan", "inf", "-inf", "1e39", "0x10", "1e3"}) {
        SCOPED_TRACE(text);
        comMgr.temperature = 50.0f;
        comMgr.state = STATE_IDLE;
        comMgr.reopenPort = 0;
        unit().setReadingText(1, std::string(text));
        EXPECT_EQ(QueryUnit(), 0);
        EXPECT_FLOAT_EQ(comMgr.temperature, 50.0f);
    }
    unit().setReadingText(1, std::nullopt);
}

// Every row of the table as a monitoring reply of either channel: a number
// within the range of float is the reading, anything else leaves both
// readings and the request as they were.
TEST_F(KeltWire, OddValueTextsInTheReplyHandler)
{
    comMgr.state = STATE_MONITORING;
    for (const OddNumber &row : OddNumbers()) {
        if (row.text.size() > 48)
            continue;  // the carriage return would lie beyond the 50 bytes
        SCOPED_TRACE(Shown(row.text));
        for (int request : {REQ_TEMPERATURE, REQ_HUMIDITY}) {
            comMgr.temperature = 11.0f;
            comMgr.humidity = 22.0f;
            type = request;
            const std::string line = ";" + row.text + "\r";
            MsgRx.fill(static_cast<char>(0xFF));
            std::memcpy(MsgRx.data(), line.data(), line.size());
            kelt::ProcessComCallback();
            const std::optional<float> v = OddFloat(row);
            float &field = request == REQ_TEMPERATURE ? comMgr.temperature : comMgr.humidity;
            EXPECT_FLOAT_EQ(field, v ? *v : (request == REQ_TEMPERATURE ? 11.0f : 22.0f));
            EXPECT_TRUE(std::isfinite(comMgr.temperature) && std::isfinite(comMgr.humidity));
            EXPECT_EQ(type.load() != request, v.has_value());
        }
    }
    comMgr.state = STATE_IDLE;
}

TEST_F(KeltWire, QueryUnitShowsEngineeringValuesAndRefusesAReplyWithoutANumber)
{
    kelt::keltMgr.procLower = 4.0f;
    kelt::keltMgr.procUpper = 20.0f;
    kelt::keltMgr.procUpper2 = 200.0f;
    unit().setReading(1, 50.0);
    unit().setReading(2, 45.5);
    comMgr.state = STATE_IDLE;
    ASSERT_EQ(QueryUnit(), 1);
    EXPECT_EQ(sim.commands(), (std::vector<std::string>{"at", "ah"}));
    // Half a second between the reply to "at" and the "ah".
    {
        double atEnd = -1, ahStart = -1;
        for (const unitsim::RxByte &b : sim.received()) {
            if (b.byte == '\r' && atEnd < 0)
                atEnd = b.time;
            else if (atEnd >= 0 && ahStart < 0)
                ahStart = b.time;
        }
        ASSERT_GE(ahStart, 0);
        EXPECT_GE(ahStart - atEnd, 0.5);
        EXPECT_LT(ahStart - atEnd, 0.95);
    }
    EXPECT_FLOAT_EQ(comMgr.temperature, 50.0f);
    EXPECT_FLOAT_EQ(comMgr.humidity, 45.5f);
    EXPECT_DOUBLE_EQ(value<double>(mainPanel, PANEL_TEMP), 12.0);
    EXPECT_NEAR(value<double>(mainPanel, PANEL_HUM), 91.0, 1e-4);

    unit().setReadingText(2, "n/a");
    EXPECT_EQ(QueryUnit(), 0);
    EXPECT_FLOAT_EQ(comMgr.humidity, 45.5f);
    EXPECT_EQ(messages(), (std::vector<std::string>{
                              "Warning: Could not retrieve some or all of the parameters.\nMonitoring stopped!"}));
    EXPECT_EQ(comMgr.state.load(), STATE_NO_UNIT);
    EXPECT_EQ(comMgr.reopenPort, 1);
}

TEST_F(KeltWire, RunAlternatesReadingsAndRepeatsARequestWithoutAUsableReply)
{
    setenv("TZ", "UTC", 1);
    tzset();
    kelt::keltMgr.procUpper = 200.0f;
    kelt::keltMgr.procLower2 = 4.0f;
    kelt::keltMgr.procUpper2 = 20.0f;
    unit().setReading(1, 45.5);
    unit().setReading(2, 50.0);
    ASSERT_EQ(FindUnit(), 1);
    ASSERT_EQ(QueryUnit(), 1);
    plotTimer = NewAsyncTimer(0.1, -1, 0, PlotData, &comMgr);
    sendTimer = NewAsyncTimer(1.0, -1, 0, RequestData, &comMgr);
    sim.clearReceived();
    clearHist();

    comMgr.logToFile = 1;
    const std::string log = "run.log";
    popups.push(VAL_NEW_FILE_SELECTED, log);
    GoCB(mainPanel, PANEL_GO, EVENT_COMMIT, nullptr, 0, 0);
    ASSERT_EQ(comMgr.state.load(), STATE_MONITORING);
    EXPECT_EQ(comMgr.rxWatchdog.load(), 20);
    EXPECT_EQ(countLines(HIST_STAT, "Monitoring with channel 1: 91.0 (mA) channel 2: 12.0 (bar)"), 1);
    ASSERT_TRUE(PumpUntil([&] {
        const std::vector<std::string> c = sim.commands();
        return std::count(c.begin(), c.end(), "ah") >= 2;
    }, 10));

    // Channel 1 answers with an empty body, then one that is no number:
    // nothing is stored, the LED turns yellow, "at" goes out again.
    unit().setReadingText(1, "");
    auto linkColour = [] {
        int c = 0;
        GetCtrlAttribute(mainPanel, PANEL_LINK, ATTR_ON_COLOR, &c);
        return c;
    };
    ASSERT_TRUE(PumpUntil([&] { return linkColour() == 0xFFFF00; }, 5));
    unit().setReadingText(1, "n/a");
    PumpFor(2.2);
    EXPECT_FLOAT_EQ(comMgr.temperature, 45.5f);
    unit().setReadingText(1, std::nullopt);
    unit().setReading(1, 90.0);
    ASSERT_TRUE(PumpUntil([] { return comMgr.temperature == 90.0f; }, 5));
    PumpFor(1.2);
    EXPECT_DOUBLE_EQ(value<double>(mainPanel, PANEL_TEMP), 180.0);
    // The high alarm of channel 1 (80 % = 160.0 mA) is reached.
    EXPECT_EQ(countLines(HIST_WARN, "High alarm reached: 160.0 mA"), 1);

    GoCB(mainPanel, PANEL_GO, EVENT_COMMIT, nullptr, 0, 0);
    EXPECT_EQ(comMgr.state.load(), STATE_IDLE);
    PumpFor(0.3);

    std::vector<std::string> wire = sim.commands();
    noStatusRequests();
    // The wire is the handshake of GO, then at/ah in turn with "at" sent
    // again after each unusable reply: never two "ah" in a row.
    auto runStart = std::find(wire.begin(), wire.end(), "ps");
    ASSERT_NE(runStart, wire.end());
    std::vector<std::string> run(runStart + 1, wire.end());
    ASSERT_GE(run.size(), 8u);
    int repeated = 0;
    for (size_t i = 1; i < run.size(); ++i) {
        EXPECT_FALSE(run[i] == "ah" && run[i - 1] == "ah") << i;
        repeated += run[i] == "at" && run[i - 1] == "at";
    }
    EXPECT_GE(repeated, 2);

    // The log byte for byte: the finished header (the end time's longer
    // line 4 has pushed lines 1 to 6 25 characters into the padding, which
    // keeps its last 18 blanks), the heading with both unit texts, then one
    // data line of today's date and a time of the run per reading pair, in
    // engineering units, none for the unusable replies.
    std::ifstream in(log, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    ASSERT_GE(bytes.size(), 2u);
    EXPECT_EQ(bytes.substr(bytes.size() - 2), "\r\n");
    std::vector<std::string> lines;
    for (size_t at = 0; at < bytes.size();) {
        const size_t end = bytes.find("\r\n", at);
        ASSERT_NE(end, std::string::npos) << "a line without its line end";
        lines.push_back(bytes.substr(at, end - at));
        at = end + 2;
    }
    ASSERT_GE(lines.size(), 10u) << bytes;
    char interval[64] = {};
    GetCtrlValString(mainPanel, PANEL_INTERVAL, interval, sizeof interval);
    const std::regex time("[A-Z][a-z]{2} [A-Z][a-z]{2} [ 123][0-9] [0-2][0-9]:[0-5][0-9]:[0-5][0-9] [0-9]{4}");
    EXPECT_EQ(lines[0], std::string(43, '-'));
    EXPECT_EQ(lines[1], "Report: ZELK-KELT Chart Data");
    EXPECT_EQ(lines[2].substr(0, 18), "Log start time:   ");
    EXPECT_TRUE(std::regex_match(lines[2].substr(18), time)) << lines[2];
    EXPECT_EQ(lines[3].substr(0, 18), "Log end time:     ");
    EXPECT_TRUE(std::regex_match(lines[3].substr(18), time)) << lines[3];
    EXPECT_EQ(lines[4], std::string("Time Interval:    ") + interval);
    EXPECT_EQ(lines[5], std::string(43, '-'));
    EXPECT_EQ(lines[6], std::string(18, ' '));
    EXPECT_EQ(lines[7], std::string(18, ' ') + "CHANNEL 1(mA)     CHANNEL 2(bar)");
    EXPECT_EQ(lines[8], " ");
    const std::time_t now = std::time(nullptr);
    std::tm today{};
    localtime_r(&now, &today);
    const std::regex data("([0-9]{1,2})/([0-9]{1,2}) [0-2][0-9]:[0-5][0-9]:[0-5][0-9]     ([0-9.-]+)  \t\t\t([0-9.-]+)");
    std::vector<std::string> values;
    for (size_t i = 9; i < lines.size(); ++i) {
        std::smatch m;
        ASSERT_TRUE(std::regex_match(lines[i], m, data)) << lines[i];
        EXPECT_EQ(std::stoi(m[1].str()), today.tm_mon + 1);
        EXPECT_EQ(std::stoi(m[2].str()), today.tm_mday);
        EXPECT_EQ(m[1].str()[0] == '0' || m[2].str()[0] == '0', false) << "no leading zeros";
        values.push_back(m[3].str() + "/" + m[4].str());
    }
    EXPECT_EQ(values.front(), "91.0/12.0");
    EXPECT_EQ(values.back(), "180.0/12.0");
    for (const std::string &v : values)
        EXPECT_TRUE(v == "91.0/12.0" || v == "180.0/12.0") << v;
}

TEST_F(KeltWire, ServiceExchangesUseTheProgramsCommands)
{
    ASSERT_EQ(FindUnit(), 1);
    comMgr.state = STATE_IDLE;
    sim.clearReceived();
    // Pen rescale with the service page's scales.
    SetCtrlVal(scaleTab, SCALETAB_UPPERTOP, 110);
    SetCtrlVal(scaleTab, SCALETAB_UPPERBOTTOM, 10);
    SetCtrlVal(scaleTab, SCALETAB_LOWERTOP, 100);
    SetCtrlVal(scaleTab, SCALETAB_LOWERBOTTOM, 5);
    popups.push(1);
    RescalePen(scaleTab, SCALETAB_RESCALE, EVENT_COMMIT, nullptr, 0, 0);
    EXPECT_EQ(sim.commands(),
              (std::vector<std::string>{"put110", "pub10", "plt100", "plb5", "pr0", "ps", "ps"}));
    EXPECT_EQ(unit().penScales(), (std::array<int, 4>{110, 10, 100, 5}));

    // Memory download into a new file, then erase.
    sim.clearReceived();
    unit().setDumpText(std::string(650, 'd'));
    popups.clear();
    popups.push(VAL_NEW_FILE_SELECTED, "dump.txt");
    popups.push(1);
    Download(scaleTab, SCALETAB_DOWNLOAD, EVENT_COMMIT, nullptr, 0, 0);
    popups.push(1);
    Erase(scaleTab, SCALETAB_ERASE, EVENT_COMMIT, nullptr, 0, 0);
    const std::vector<std::string> wire = sim.commands();
    ASSERT_GE(wire.size(), 2u);
    EXPECT_EQ(wire.front(), "md");
    EXPECT_NE(std::find(wire.begin(), wire.end(), "mi"), wire.end());
    std::ifstream dump("dump.txt", std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(dump)), {});
    // 650 bytes in one go: two full blocks and a third of 50 bytes and 250 zeros.
    EXPECT_EQ(bytes, std::string(650, 'd') + std::string(250, '\0'));
    EXPECT_EQ(bytes.size() % 300, 0u);
    EXPECT_EQ(std::count(bytes.begin(), bytes.end(), 'd'), 650);
    noStatusRequests();
    for (const std::string &m : messages())
        EXPECT_EQ(m.find("Warning"), std::string::npos) << m;
}
