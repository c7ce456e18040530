// Faults the recorder can be told to show on the wire.
#include "serialcomm.h"
#include "slave_port.h"
#include "unitsim.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Each test puts faults on a simulated unit, sends commands through a port opened on the unit's
// own line, and compares the bytes and their timing with what the fault should produce. Faults set
// without a command name bend the answers to any command, while faults set under a name bend that
// command alone. The later tests make the device vanish by count, in mid-answer or from outside,
// and check the hang-up on the port. The port is built from the unit's path, so the unit has to be
// declared first.
class SimFaults : public ::testing::Test {
protected:
    unitsim::SimUnit sim;
    SlavePort port{sim.slavePath()};
};

TEST_F(SimFaults, AnswersAreBentAsTold)
{
    // Starts from default Faults and lets the row change just its own fields, so no setting leaks
    // from one row to another.
    auto with = [](auto set) {
        unitsim::Faults f;
        set(f);
        return f;
    };
    struct Case {
        const char *name;
        unitsim::Faults faults;
        std::string expected; // the bytes that arrive after "sv"
    };
    const std::string sv = ";ZELK FOSK V2.10\r";
    std::string digits;
    // Gives "0123456789" over and over. With longBody 60 the row expects ';', the first 60 digits
    // and a CR, 62 bytes in all.
    for (int i = 0; i < 300; ++i)
        digits.push_back(static_cast<char>('0' + i % 10));
    const Case cases[] = {
        {"silent", with([](unitsim::Faults &f) { f.silent = true; }), ""},
        {"noise 49", with([](unitsim::Faults &f) { f.noise = 49; }), std::string(49, '*') + sv},
        {"noise 50", with([](unitsim::Faults &f) { f.noise = 50; }), std::string(50, '*') + sv},
        {"empty body", with([](unitsim::Faults &f) { f.replace = ";\r"; }), ";\r"},
        {"short body", with([](unitsim::Faults &f) { f.replace = ";0234\r"; }), ";0234\r"},
        {"garbage", with([](unitsim::Faults &f) { f.replace = "garbage\r"; }), "garbage\r"},
        {"CR beyond 50", with([](unitsim::Faults &f) { f.longBody = 60; }), ";" + digits.substr(0, 60) + "\r"},
        {"300 without CR", with([](unitsim::Faults &f) { f.longBody = 300; f.dropCr = true; }), ";" + digits},
        {"no CR", with([](unitsim::Faults &f) { f.dropCr = true; }), sv.substr(0, sv.size() - 1)},
        {"twice", with([](unitsim::Faults &f) { f.twice = true; }), sv + sv},
        {"noise and twice", with([](unitsim::Faults &f) { f.noise = 3; f.twice = true; }), "***" + sv + "***" + sv},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        sim.setFaults(c.faults);
        port.command("sv");
        // Up to the expected end, then a little longer for anything extra.
        std::string got = c.expected.empty() ? "" : port.read(3.0, c.expected);
        // For the silent row this is the sole read, since an empty expected text skips the one
        // above.
        got += port.read(0.3);
        EXPECT_EQ(got, c.expected);
    }
    // The last row leaves noise and doubling on; without this the closing "sv" would come back
    // bent.
    sim.clearFaults();
    EXPECT_EQ(port.reply("sv"), sv);
}

TEST_F(SimFaults, OneCommandOnlyWhenNamed)
{
    unitsim::Faults f;
    f.silent = true;
    sim.setFaults("at", f);
    port.command("at");
    EXPECT_EQ(port.read(1.0), "");
    EXPECT_NE(port.reply("ah").find('\r'), std::string::npos);
    EXPECT_EQ(port.reply("st"), ";00001\r");
    port.command("at");
    EXPECT_EQ(port.read(0.5), "");
}

TEST_F(SimFaults, LateAnswerArrivesAfterTheDelay)
{
    unitsim::Faults f;
    f.delay = 1.5;
    sim.setFaults("at", f);
    port.command("at");
    double sent = unitsim::steadySeconds();
    std::vector<Arrival> got = port.collect(5.0, "\r");
    ASSERT_FALSE(got.empty());
    double took = got.front().time - sent;
    // The clock is read after the command is written, so the measured time can fall slightly short
    // of the 1.5 s delay.
    EXPECT_GE(took, 1.45);
    EXPECT_LT(took, 3.5);
}

TEST_F(SimFaults, SplitAnswerComesByteByByte)
{
    unitsim::Faults f;
    f.byteGap = 0.1;
    sim.setFaults("st", f);
    port.command("st");
    std::vector<Arrival> got = port.collect(5.0, "\r");
    std::string all;
    for (const Arrival &a : got)
        all += a.bytes;
    EXPECT_EQ(all, ";00001\r");
    // Seven bytes, six gaps of 0.1 s: the reader sees them apart.
    ASSERT_GE(got.size(), 4u);
    EXPECT_GE(got.back().time - got.front().time, 0.4);
    EXPECT_LT(got.back().time - got.front().time, 3.0);
}

TEST_F(SimFaults, DeviceVanishesAfterSomeCommands)
{
    sim.attach(4);
    // The count covers "sv", "ma35" and "mo": two are answered, the third is logged but the line
    // goes before any answer.
    sim.setVanishAfter(3);
    EXPECT_EQ(port.reply("sv"), ";ZELK FOSK V2.10\r");
    EXPECT_EQ(port.reply("ma35"), ";35\r");
    port.command("mo");
    EXPECT_EQ(port.read(1.0), "");
    EXPECT_TRUE(port.hungUp);
    EXPECT_FALSE(sim.present());
    EXPECT_EQ(sim.commands().back(), "mo");
    EXPECT_EQ(DevicePathForCom(4), "");

    // Back under the same number, on a new line.
    std::string old = sim.slavePath();
    ASSERT_TRUE(sim.reappear());
    EXPECT_NE(sim.slavePath(), old);
    EXPECT_EQ(DevicePathForCom(4), sim.slavePath());
    // The fixture's port still belongs to the old line, so the new path needs a port of its own.
    SlavePort again(sim.slavePath());
    EXPECT_EQ(again.reply("sv"), ";ZELK FOSK V2.10\r");
}

TEST_F(SimFaults, DeviceVanishesInTheMiddleOfAnAnswer)
{
    unitsim::Faults f;
    f.vanishMidReply = true;
    f.byteGap = 0.02;
    sim.setFaults("ps", f);
    port.command("ps");
    std::string got = port.read(3.0);
    EXPECT_TRUE(port.hungUp);
    // The full answer has 25 bytes and the line drops after 12, which leaves ";00120,00000".
    EXPECT_EQ(got, std::string(";00120,00000,00120,00000\r").substr(0, 12));
    EXPECT_FALSE(sim.present());
}

TEST_F(SimFaults, VanishFromOutsideDropsPendingOutput)
{
    unitsim::Faults f;
    f.delay = 1.0;
    sim.setFaults(f);
    port.command("sv");
    sim.vanish();
    EXPECT_FALSE(sim.present());
    // The limit is longer than the 1.0 s delay, so a surviving answer would have time to show up.
    EXPECT_EQ(port.read(1.5), "");
    EXPECT_TRUE(port.hungUp);
}

} // namespace
