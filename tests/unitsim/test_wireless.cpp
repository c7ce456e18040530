// The wireless unit of the configurator: identification, readings,
// programming, the restart after a channel change, and the ways its replies
// go wrong.
#include "reply_pattern.h"
#include "slave_port.h"
#include "unitsim.h"

#include <gtest/gtest.h>

#include <string>
#include <termios.h>
#include <vector>

namespace {

using Kind = unitsim::WirelessUnit::Kind;

// A wireless unit with a port already open at the speed it answers to. The port is built from the
// unit's path, so sim must stay declared before port.
class Wireless {
public:
    Wireless(Kind kind, int band) : sim(std::make_unique<unitsim::WirelessUnit>(kind, band)), port(sim.slavePath())
    {
        // The unit stays silent at other speeds, so without this each exchange would return an
        // empty string.
        port.setSpeed(B115200);
    }
    unitsim::WirelessUnit &unit() { return *sim.wireless(); }
    // What arrives within `seconds` after the line, and how soon it began.
    std::string exchange(const std::string &line, double seconds = 0.3, double *first = nullptr)
    {
        port.command(line);
        // Taken after the line is written, so the time reported through first leaves out the write
        // itself.
        double sent = unitsim::steadySeconds();
        std::vector<Arrival> got = port.collect(seconds, "\r");
        std::string s;
        for (const Arrival &a : got)
            s += a.bytes;
        // With no answer the time becomes 1e9, so a check for a quick reply fails instead of
        // passing on 0. A check for a late reply would pass, so it needs the text compared as
        // well.
        if (first)
            *first = got.empty() ? 1e9 : got.front().time - sent;
        return s;
    }
    unitsim::SimUnit sim;
    SlavePort port;
};

// One kind of unit with the lines sent to it. The exchanges share one unit, so a value programmed
// by one line shows in the answers after it.
struct UnitCase {
    const char *name;
    Kind kind;
    int band;
    std::vector<std::pair<const char *, const char *>> exchanges; // line, whole answer ("" none)
};

class WirelessTables : public ::testing::TestWithParam<UnitCase> {};

// What each kind of unit answers, and what programming leaves in it. Raw
// answers come well inside the configurator's 0.1 s.
TEST_P(WirelessTables, EveryCommandGetsItsAnswer)
{
    const UnitCase &c = GetParam();
    // A new unit for each case, so programming done in one never reaches another.
    Wireless w(c.kind, c.band);
    for (auto [line, form] : c.exchanges) {
        SCOPED_TRACE(line);
        double first = 0;
        std::string got = w.exchange(line, *form ? 0.5 : 0.3, &first);
        EXPECT_TRUE(matches(form, got.c_str())) << "got \"" << got << "\"";
        // The 0.05 s limit is for raw answers; "vr" gets a framed one and just has to arrive
        // within the exchange.
        if (*form && std::string(line) != "vr") {
            EXPECT_LT(first, 0.05);
        }
    }
    std::string vr = w.exchange("vr");
    // Offsets count from the '%'. After the Transmitter900 rows SID is at 16, DID at 22, CHN at 28
    // and ITX at 36. A missing tag gives npos and fails too.
    for (const char *tag : {"SID", "DID", "CHN", "ITX"})
        EXPECT_LT(vr.find(tag), 50u) << tag; // from the start of the body, after '%'
}

// The second "vr" in each list shows what the lines before it stored. The receiver gives no answer
// to "di7" and its DID stays 34, while both kinds accept "si" and "tx". A command without its
// number or in upper case gets no answer.
const UnitCase kUnits[] = {
    {"Transmitter900", Kind::Transmitter, 900,
     {{"vr", "%1 TX 900 V2.04;SID:12;DID:34;CHN:167;ITX:10;\r"},
      {"rd", "T:7##;_RH:4##;\r"},
      {"si5", "ok\r"}, {"di0", "ok\r"}, {"tx3", "ok\r"},
      {"vr", "%1 TX 900 V2.04;SID:5;DID:0;CHN:167;ITX:3;\r"},
      {"si", ""}, {"xx", ""}, {"SI5", ""}}},
    {"Receiver868", Kind::Receiver, 868,
     {{"vr", "%3 RX 868 V2.04;SID:12;DID:34;CHN:1;ITX:10;\r"},
      {"rd", "T:7##;_RH:4##;SSI:-40;\r"},
      {"si-2", "ok\r"}, {"tx0", "ok\r"}, {"di7", ""},
      {"vr", "%3 RX 868 V2.04;SID:-2;DID:34;CHN:1;ITX:0;\r"}}},
};

// The name field becomes part of the test name, so it must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Units, WirelessTables, ::testing::ValuesIn(kUnits),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(WirelessUnit, FirstCharacterOfTheUnitTextGivesTheKind)
{
    unitsim::WirelessUnit u;
    // '0' and '3' make a receiver. Other texts, including an empty one, count as a transmitter.
    for (auto [text, receiver] : {std::pair{"0 RX", true}, std::pair{"1 TX", false}, std::pair{"3", true},
                                  std::pair{"2 TX", false}, std::pair{"", false}, std::pair{"RX", false}}) {
        u.setUnitText(text);
        EXPECT_EQ(u.receiver(), receiver) << text;
    }
    EXPECT_EQ(unitsim::WirelessUnit(Kind::Transmitter, 868).unitText().front(), '2');
    EXPECT_EQ(unitsim::WirelessUnit(Kind::Receiver, 900).unitText().front(), '0');
}

TEST(WirelessUnit, ChannelChangeRestartsTheUnitOnTheNewChannel)
{
    Wireless w(Kind::Transmitter, 900);
    // The two silent exchanges below take 0.4 s and 0.2 s, so both fit inside this 1.0 s restart.
    // A shorter restart could end before "rd" is sent.
    w.unit().setRestartSeconds(1.0);
    double first = 0;
    EXPECT_EQ(w.exchange("ch187", 2.5, &first), "resetting\r");
    EXPECT_LT(first, 2.0);
    EXPECT_TRUE(w.unit().restarting());
    EXPECT_EQ(w.exchange("vr", 0.4), "");
    EXPECT_EQ(w.exchange("rd", 0.2), "");
    while (w.unit().restarting())
        usleep(20 * 1000);
    // Only CHN differs from the defaults, 187 in place of 167; the other values survive the
    // restart.
    EXPECT_EQ(w.exchange("vr"), "%1 TX 900 V2.04;SID:12;DID:34;CHN:187;ITX:10;\r");

    std::vector<unitsim::Command> p = w.unit().programmed();
    // The "vr" and "rd" lines are not in this list, which holds the one programming command.
    ASSERT_EQ(p.size(), 1u);
    EXPECT_EQ(p[0].mnemonic, "ch");
    EXPECT_EQ(p[0].arg, 187);
}

TEST(WirelessUnit, AnswersOnlyAt115200Baud)
{
    Wireless w(Kind::Receiver, 900);
    w.port.setSpeed(B9600);
    EXPECT_EQ(w.exchange("vr", 0.4), "");
    // The line still reaches the command log at the wrong speed, so the silence is the unit's
    // choice and not a lost command.
    EXPECT_TRUE(w.sim.waitForCommand("vr", 1.0));
    w.port.setSpeed(B115200);
    EXPECT_EQ(w.exchange("vr").front(), '%');
}

TEST(WirelessUnit, RepliesGoWrongAsTold)
{
    auto tags = [](auto set) {
        unitsim::TagFaults f;
        set(f);
        return f;
    };
    auto faults = [](auto set) {
        unitsim::Faults f;
        set(f);
        return f;
    };
    // The text before ITX takes 38 bytes, so 52 dots move the tag to offset 90, well past 50.
    const std::string dots(52, '.');
    struct Case {
        const char *name;
        unitsim::TagFaults tags;
        unitsim::Faults faults;
        std::string vr, rd; // whole answers
    };
    const Case cases[] = {
        {"lower-case tags", tags([](auto &f) { f.lowerCase = true; }), {},
         "%0 RX 900 V2.04;sid:12;did:34;chn:167;itx:10;\r", "t:700;_rh:500;ssi:-40;\r"},
        {"missing tags", tags([](auto &f) { f.missing = {"DID", "SSI"}; }), {},
         "%0 RX 900 V2.04;SID:12;CHN:167;ITX:10;\r", "T:700;_RH:500;\r"},
        {"a tag past byte 50", tags([](auto &f) { f.pastByte50 = "ITX"; }), {},
         "%0 RX 900 V2.04;SID:12;DID:34;CHN:167;" + dots + "ITX:10;\r", "T:700;_RH:500;SSI:-40;\r"},
        {"';' before a value", tags([](auto &f) { f.semicolonFirst = "SID"; }), {},
         "%0 RX 900 V2.04;SID;12;DID:34;CHN:167;ITX:10;\r", "T:700;_RH:500;SSI:-40;\r"},
        {"over-long value", tags([](auto &f) { f.longValue = "_RH"; }), {},
         "%0 RX 900 V2.04;SID:12;DID:34;CHN:167;ITX:10;\r", "T:700;_RH:123456789012345678901234567890;SSI:-40;\r"},
        {"noise before '%'", {}, faults([](auto &f) { f.noise = 5; }),
         "*****%0 RX 900 V2.04;SID:12;DID:34;CHN:167;ITX:10;\r", "*****T:700;_RH:500;SSI:-40;\r"},
    };
    Wireless w(Kind::Receiver, 900);
    // Fixed readings make the "rd" answers exact: 70.0 and 50.0 are sent in tenths, as 700 and
    // 500.
    w.unit().setTemperature(70.0);
    w.unit().setHumidity(50.0);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Both kinds of fault are set on every pass, so an empty entry in a row also removes what
        // the row before it had set.
        w.unit().setTagFaults(c.tags);
        w.sim.setFaults(c.faults);
        EXPECT_EQ(w.exchange("vr"), c.vr);
        EXPECT_EQ(w.exchange("rd"), c.rd);
    }
    w.unit().setTagFaults({});
    w.sim.clearFaults();

    // A framed body too long for the reader opens with the unit's '%'.
    unitsim::Faults longBody;
    longBody.longBody = 310;
    w.sim.setFaults("vr", longBody);
    std::string got = w.exchange("vr", 1.0);
    // The 310 bytes of body plus the '%' and the CR make 312.
    ASSERT_EQ(got.size(), 312u);
    EXPECT_EQ(got.front(), '%');
    EXPECT_EQ(got.back(), '\r');

    // A framed reply without its carriage return, and a late one.
    unitsim::Faults noCr;
    noCr.dropCr = true;
    w.sim.setFaults("vr", noCr);
    w.port.command("vr");
    EXPECT_EQ(w.port.read(0.4), "%0 RX 900 V2.04;SID:12;DID:34;CHN:167;ITX:10;");
    unitsim::Faults late;
    late.delay = 0.15;
    w.sim.setFaults("rd", late);
    double first = 0;
    EXPECT_EQ(w.exchange("rd", 0.5, &first), "T:700;_RH:500;SSI:-40;\r");
    // The delay of 0.15 s is past the 0.1 s the configurator allows for a raw answer, and the text
    // still arrives whole.
    EXPECT_GT(first, 0.1);
    // Silence.
    unitsim::Faults quiet;
    quiet.silent = true;
    w.sim.clearFaults();
    w.sim.setFaults(quiet);
    EXPECT_EQ(w.exchange("vr", 0.4), "");
    // Silence set without a name covers programming commands as well, so "si3" gets no "ok".
    EXPECT_EQ(w.exchange("si3", 0.3), "");
}

} // namespace
