// A single reading (QueryUnit) in every recorder program, against the
// program's simulated recorder: the same exchange ("at", the program's
// pause, "ah") and the same failure path, each program reading the replies'
// bodies its own way. One table over the programs, so that a program whose
// reading drifts from the others shows here as its row.
#include "edition_fixture.h"

#include "kelt.h"
#include "marn.h"
#include "sibo.h"

#include "../../ui/recorder_ids.h"
#include "../../ui/recorder_main_ids.h"
#include "edition.h"
#include "identify.h"
#include "panels.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

struct Reading {
    const char *body1, *body2;  // the replies' bodies to "at" and "ah"
    bool read;                  // QueryUnit's result
    float channel1, channel2;   // stored and shown when read
    bool open1, open2;          // the open-sensor flags afterwards
};

struct Program {
    const char *name;
    const char *unit;  // the simulated recorder
    const Edition &(*edition)();
    double pause;      // at the least between the two readings
    std::vector<Reading> readings;
};

void PrintTo(const Program &p, std::ostream *os) { *os << p.name; }

// The bodies are the same for every program; what each makes of them is its own.
const Program programs[] = {
    {"zelkfosk", "fosk", FoskEdition, 0,
     {{"0234", "0455", true, 23.4f, 455.0f, false, false},
      {"-12.7", "12.5", true, -1.2f, 12.5f, false, false},
      {"0100", "OPEN", false, 0, 0, false, false},
      {"abc", "0455", false, 0, 0, false, false}}},
    {"zelkkelt", "kelt", kelt::KeltEdition, 0.5,
     {{"0234", "0455", true, 234.0f, 455.0f, false, false},
      {"-12.7", "12.5", true, -12.7f, 12.5f, false, false},
      {"0100", "OPEN", false, 0, 0, false, false},
      {"abc", "0455", false, 0, 0, false, false}}},
    {"zelkmarn", "marn", marn::MarnEdition, 0.4,
     {{"0234", "0455", true, 234.0f, 455.0f, false, false},
      {"-12.7", "12.5", true, -12.0f, 12.0f, false, false},
      {"0100", "OPEN", false, 0, 0, false, true},
      {"abc", "0455", false, 0, 0, false, false}}},
    {"zelksibo", "sibo", sibo::SiboEdition, 0.5,
     {{"0234", "0455", true, 2.34f, 45.5f, false, false},
      {"-12.7", "12.5", true, -0.12f, 1.25f, false, false},
      {"0100", "OPEN", false, 0, 0, false, false},
      {"abc", "0455", false, 0, 0, false, false}}},
};

class QueryEveryProgram : public EditionTest, public ::testing::WithParamInterface<Program> {
protected:
    static constexpr int COM = 7;

    QueryEveryProgram() : EditionTest(GetParam().unit, COM) {}

    void SetUp() override
    {
        EditionTest::SetUp();
        if (HasFatalFailure())
            return;
        UseEdition(GetParam().edition());
        attach();
        ASSERT_EQ(OpenTheComport(COM, 9600), 0);
        mainPanel = LoadPanel(0, GetParam().edition().panelFile, PANEL);
        ASSERT_GT(mainPanel, 0);
    }
    void TearDown() override
    {
        EditionTest::TearDown();
        DiscardPanel(mainPanel);
        mainPanel = 0;
        discardLock();
        UseEdition(FoskEdition());
    }
    double shown(int control)
    {
        double v = 0;
        GetCtrlVal(mainPanel, control, &v);
        return v;
    }
    // When the line starting with `text` began to arrive.
    std::optional<double> arrival(const std::string &text)
    {
        const std::vector<unitsim::RxByte> rx = sim.received();
        std::string line;
        for (size_t i = 0; i < rx.size(); ++i) {
            if (line.empty() && rx.size() - i >= text.size()) {
                std::string head;
                for (size_t k = 0; k < text.size(); ++k)
                    head += static_cast<char>(rx[i + k].byte);
                if (head == text)
                    return rx[i].time;
            }
            line += static_cast<char>(rx[i].byte);
            if (rx[i].byte == '\r')
                line.clear();
        }
        return std::nullopt;
    }
};

TEST_P(QueryEveryProgram, ReadsBothChannelsOrFailsTheSameWay)
{
    for (const Reading &r : GetParam().readings) {
        SCOPED_TRACE(std::string(r.body1) + " / " + r.body2);
        sim.recorder()->setReadingText(1, std::string(r.body1));
        sim.recorder()->setReadingText(2, std::string(r.body2));
        comMgr.openSensor = 0;
        comMgr.openSensor2 = 0;
        comMgr.reopenPort = 0;
        comMgr.temperature = comMgr.humidity = 0;
        sim.clearReceived();
        popups.clear();

        EXPECT_EQ(QueryUnit(), r.read ? 1 : 0);
        const bool secondSent = std::string(r.body1) != "abc";
        const std::vector<std::string> sent = secondSent ? std::vector<std::string>{"at", "ah"}
                                                         : std::vector<std::string>{"at"};
        EXPECT_EQ(sim.commands(), sent);
        if (secondSent) {
            const std::optional<double> at = arrival("at"), ah = arrival("ah");
            ASSERT_TRUE(at && ah);
            EXPECT_GE(*ah - *at, GetParam().pause);
        }
        EXPECT_EQ(comMgr.openSensor.load() != 0, r.open1);
        EXPECT_EQ(comMgr.openSensor2.load() != 0, r.open2);
        if (r.read) {
            EXPECT_FLOAT_EQ(comMgr.temperature, r.channel1);
            EXPECT_FLOAT_EQ(comMgr.humidity, r.channel2);
            EXPECT_FLOAT_EQ(static_cast<float>(shown(PANEL_TEMP)), GetTemp());
            EXPECT_FLOAT_EQ(static_cast<float>(shown(PANEL_HUM)), GetHumidity());
            EXPECT_EQ(comMgr.reopenPort, 0);
        } else {
            EXPECT_EQ(comMgr.reopenPort, 1);  // FIND opens the port afresh
            EXPECT_FALSE(popups.seen().empty());     // the failure is told
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Programs, QueryEveryProgram, ::testing::ValuesIn(programs),
                         [](const ::testing::TestParamInfo<Program> &i) { return std::string(i.param.name); });

} // namespace
