// The recorder's answers, judged the way the temperature/humidity program
// judges them.
#include "reply_pattern.h"
#include "slave_port.h"
#include "unitsim.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

// Body of a framed reply: ';' among the first 50 bytes, then up to the CR.
std::string framedBody(const std::string &reply)
{
    size_t semi = reply.find(';');
    // The texts returned on failure are not numbers, so strtod or atoi turns them into 0. Callers
    // that expect a 0 need a separate check of the frame.
    if (semi == std::string::npos || semi >= 50)
        return "<no frame>";
    // Searching from the ';' skips a CR in any noise before it. The body's length is not limited
    // here, unlike in usableInMonitoring.
    size_t cr = reply.find('\r', semi);
    if (cr == std::string::npos)
        return "<no CR>";
    // For ";35\r" semi is 0 and cr is 3, so two characters from position 1 give "35". For ";\r"
    // the body is empty.
    return reply.substr(semi + 1, cr - semi - 1);
}

// The monitoring check: CR within the 50 bytes from ';', at least 6 after it.
bool usableInMonitoring(const std::string &reply)
{
    size_t semi = reply.find(';');
    if (semi == std::string::npos || semi >= 50)
        return false;
    size_t cr = reply.find('\r', semi);
    // The distance from ';' to CR must be 6 to 49. ";00001\r" has 6 and passes; ";0234\r" has 5
    // and fails.
    return cr != std::string::npos && cr - semi < 50 && cr - semi >= 6;
}

// Looks for the word in the raw reply, ignoring case and framing. The reply is cut to the window
// first, so a word that starts inside the window but ends beyond it does not count.
bool wordWithin(const std::string &reply, const std::string &word, size_t window)
{
    auto lower = [](std::string s) {
        // tolower is defined for unsigned char values and EOF only, so bytes above 127 are cast
        // before the call.
        for (char &c : s)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return s;
    };
    size_t at = lower(reply.substr(0, window)).find(lower(word));
    return at != std::string::npos && at + word.size() <= window;
}

// The recorder sends temperature as a whole number of tenths: a body of "-0123" becomes -123 and
// then -12.3. A reply without a frame comes out as 0.0.
double temperatureOf(const std::string &reply)
{
    return static_cast<std::int16_t>(std::strtod(framedBody(reply).c_str(), nullptr)) / 10.0;
}

class SimReplies : public ::testing::Test {
protected:
    unitsim::SimUnit sim;
    // Refers to the recorder inside sim, so settings made through it show in the answers read from
    // port. Both members below sim depend on it being built first.
    unitsim::FoskRecorder &rec = *sim.fosk();
    SlavePort port{sim.slavePath()};
};

TEST_F(SimReplies, EveryCommandGetsTheAnswerTheProgramLooksFor)
{
    struct Case {
        const char *line;
        const char *form;  // the whole answer (see matches)
        const char *word;  // searched by the program, when it searches one
        size_t window;     // bytes from the start that the search covers
    };
    // The rows run in order on one recorder and depend on each other. "mo" answers for the address
    // given by the last "ma": 1 after "ma35", 48 after "ma72". The first "hh" shows the 40 and 70
    // set by "hul40" and "huh70", the second the values that "hdef" puts back.
    const Case cases[] = {
        {"sv", ";ZELK FOSK V2.10\r", nullptr, 0},
        {"ma35", ";35\r", "35", 50},
        {"mo", ";1\r", nullptr, 0},
        {"ma72", ";72\r", "72", 50},
        {"mo", ";48\r", nullptr, 0},
        {"at", ";?####\r", nullptr, 0},
        {"ah", ";###.#\r", nullptr, 0},
        {"st", ";00001\r", nullptr, 0},
        {"sh", ";00001\r", nullptr, 0},
        {"ps", ";00120,00000,00120,00000\r", "00", 150},
        {"put130", ";Pen Scale Set\r", "Pen Scale Set", 50},
        {"pub-5", ";Pen Scale Set\r", "Pen Scale Set", 50},
        {"plt100", ";Pen Scale Set\r", "Pen Scale Set", 50},
        {"plb0", ";Pen Scale Set\r", "Pen Scale Set", 50},
        {"hc", ";*\r", "begin", 50},
        {"hul40", ";*\r", "75%RH", 100},
        {"huh70", ";*\r", "done", 100},
        {"hh", ";*:  40.00  70.00\r", ":", 50},
        {"hdef", ";*\r", "default settings", 150},
        {"hh", ";*:  33.00  75.00\r", ":", 50},
        // Not commands of this recorder: no answer.
        {"xx", "", nullptr, 0},
        {"at5", "", nullptr, 0},
        {"ma", "", nullptr, 0},
        {"put", "", nullptr, 0},
        {"SV", "", nullptr, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.line);
        // Rows with an empty form expect silence and wait just 0.5 s, which keeps the table quick.
        std::string got = port.reply(c.line, *c.form ? 3.0 : 0.5);
        EXPECT_TRUE(matches(c.form, got.c_str())) << "got \"" << got << "\"";
        // Rows without a word must skip the search, because a std::string cannot be made from a
        // null pointer.
        if (c.word) {
            EXPECT_TRUE(wordWithin(got, c.word, c.window));
        }
    }
    // The pen-scale values wait for homing; the recorder still reports the old ones.
    EXPECT_EQ(port.reply("ps"), ";00120,00000,00120,00000\r");
    // Unknown commands can be given an answer.
    rec.setUnknownReply(";?\r");
    EXPECT_EQ(port.reply("xx"), ";?\r");
}

TEST_F(SimReplies, CalibrationAnswerParsesAtTheProgramsOffsets)
{
    // cal33 is the number in the 5 characters from ':'+3, cal75 from ':'+10.
    for (auto [at33, at75] : {std::pair{52.34, 80.1}, std::pair{5.0, 100.0}, std::pair{-3.0, 1234.0}}) {
        rec.setCalibration(at33, at75);
        std::string got = port.reply("hh");
        size_t colon = got.find(':');
        // A missing ':' gives npos, which fails here too and stops the test before the offsets are
        // used.
        ASSERT_LT(colon, 50u) << got;
        // The second number ends at ':' + 10 + 5, so a shorter answer would not hold all of it.
        ASSERT_GE(got.size(), colon + 15) << got;
        // Whole parts are compared because five characters may cut the decimals: 1234.00 is left
        // as "1234.".
        EXPECT_EQ(static_cast<int>(std::strtod(got.substr(colon + 3, 5).c_str(), nullptr)), static_cast<int>(at33));
        EXPECT_EQ(static_cast<int>(std::strtod(got.substr(colon + 10, 5).c_str(), nullptr)), static_cast<int>(at75));
    }
}

TEST_F(SimReplies, HandshakeReadsTheMemoryMap)
{
    rec.setTempUnit(1);
    rec.setTempSetpoints(30.0, -2.0);
    rec.setHumSetpoints(75, 20);
    rec.setAlarmArming(1, true, false); // low only: 0x20
    rec.setAlarmArming(2, false, true); // high only: 0x10

    // Reading a register takes two commands: "ma" picks the address and must echo it, then "mo"
    // returns the value in decimal. Each call therefore adds two entries to the command log.
    auto readRegister = [&](int address) {
        std::string a = port.reply("ma" + std::to_string(address));
        EXPECT_TRUE(wordWithin(framedBody(a), std::to_string(address), 50)) << a;
        std::string v = port.reply("mo");
        EXPECT_NE(v.find('\r'), std::string::npos);
        EXPECT_LE(framedBody(v).size(), 19u);
        return std::atoi(framedBody(v).c_str());
    };
    auto word = [&](int hi) {
        // The high byte is read first. The two initializers run from left to right, and the exact
        // log comparison below relies on that order.
        int h = readRegister(hi), l = readRegister(hi + 1);
        // Joins two bytes into a signed 16-bit value: 1 and 44 give 300, while 255 and 236 give
        // 65516, which becomes -20.
        return static_cast<std::int16_t>((h * 256) | l);
    };

    std::string sv = port.reply("sv");
    EXPECT_LT(sv.find('\r'), 51u);
    EXPECT_EQ(readRegister(35) & 0xFF, 1);
    EXPECT_DOUBLE_EQ(word(64) / 10.0, 30.0);
    EXPECT_DOUBLE_EQ(word(66) / 10.0, -2.0);
    // Humidity setpoints are whole percents, so they are not divided by 10 like the temperatures.
    EXPECT_EQ(word(68), 75);
    EXPECT_EQ(word(70), 20);
    EXPECT_EQ(readRegister(72), 0x20);
    EXPECT_EQ(readRegister(73), 0x10);

    const std::vector<std::string> expected = {
        "sv",   "ma35", "mo", "ma64", "mo", "ma65", "mo", "ma66", "mo", "ma67", "mo", "ma68",
        "mo",   "ma69", "mo", "ma70", "mo", "ma71", "mo", "ma72", "mo", "ma73", "mo"};
    // One "sv" plus an "ma" and "mo" pair for each of 11 registers makes 23 commands. The
    // comparison has to come before the later word(64) calls, which add more pairs to the log.
    ASSERT_TRUE(sim.waitForCommands(expected.size(), 2.0));
    EXPECT_EQ(sim.commands(), expected);

    // Register bytes as the handshake's own examples give them.
    rec.setRegister(64, 1);
    rec.setRegister(65, 44);
    EXPECT_DOUBLE_EQ(word(64) / 10.0, 30.0);
    rec.setRegister(64, 255);
    rec.setRegister(65, 236);
    EXPECT_DOUBLE_EQ(word(64) / 10.0, -2.0);
}

TEST_F(SimReplies, ReadingsMoveAndCrossTheSetpointsOnScript)
{
    // A scripted run across the high setpoint 30.0 and back, then held.
    unitsim::Signal t;
    t.script = {25.0, 30.0, 31.5, 29.4, -12.3};
    rec.setTemperature(t);
    for (double want : {25.0, 30.0, 31.5, 29.4, -12.3, -12.3}) {
        // Each "at" uses up one script value, so a second query in this loop would shift the
        // values that follow.
        std::string got = port.reply("at");
        EXPECT_TRUE(usableInMonitoring(got)) << got;
        EXPECT_DOUBLE_EQ(temperatureOf(got), want) << got;
    }
    unitsim::Signal h;
    h.script = {79.0, 80.0, 83.5};
    rec.setHumidity(h);
    for (double want : {79.0, 80.0, 83.5}) {
        std::string got = port.reply("ah");
        EXPECT_TRUE(usableInMonitoring(got)) << got;
        // Humidity arrives with its decimal point, so the body is already the value and needs no
        // division.
        EXPECT_DOUBLE_EQ(std::strtod(framedBody(got).c_str(), nullptr), want) << got;
    }

    // Left alone, the readings move: a ramp of 2 degrees a second.
    unitsim::Signal ramp;
    ramp.base = 20.0;
    ramp.ramp = 2.0;
    rec.setTemperature(ramp);
    double first = temperatureOf(port.reply("at"));
    usleep(600 * 1000);
    double second = temperatureOf(port.reply("at"));
    // 0.6 s at 2 degrees a second is a rise of about 1.2, and 0.9 leaves room for rounding to
    // tenths.
    EXPECT_GT(second - first, 0.9);

    // The default readings are a slow wave: two readings far apart differ.
    unitsim::SimUnit other;
    // A fresh unit is needed because the first one now has scripted signals in place of its
    // defaults.
    SlavePort p2(other.slavePath());
    std::string a = p2.reply("ah");
    usleep(1500 * 1000);
    EXPECT_NE(p2.reply("ah"), a);
}

TEST_F(SimReplies, StatusReportsTheOpenSensor)
{
    EXPECT_EQ(port.reply("st"), ";00001\r");
    rec.setOpenSensor(true);
    std::string open = port.reply("st");
    // Checked before the value, since a reply without a frame would also read as 0.
    EXPECT_TRUE(usableInMonitoring(open));
    EXPECT_EQ(static_cast<std::int16_t>(std::strtod(framedBody(open).c_str(), nullptr)), 0);
    rec.setOpenSensor(false);
    EXPECT_EQ(port.reply("st"), ";00001\r");
}

TEST_F(SimReplies, PenScalesChangeOnlyWithHoming)
{
    rec.setHomingSeconds(1.0);
    // The four commands fill the fields of "ps" in this order, which gives 50, 10, 100 and 20 once
    // homing is done.
    for (const char *c : {"put50", "pub10", "plt100", "plb20"})
        EXPECT_EQ(port.reply(c), ";Pen Scale Set\r");
    EXPECT_EQ(port.reply("ps"), ";00120,00000,00120,00000\r");

    port.command("pr0");
    double sent = unitsim::steadySeconds();
    std::string homing = port.read(3.0, "\r");
    double took = unitsim::steadySeconds() - sent;
    EXPECT_TRUE(wordWithin(homing, "rescaled", 150)) << homing;
    // The 1.0 s homing is timed from just after the write, hence the slightly lower limit.
    EXPECT_GE(took, 0.95);
    EXPECT_LT(took, 2.5);
    // The poll after homing looks for "00" in the raw answer.
    std::string ps = port.reply("ps");
    EXPECT_EQ(ps, ";00050,00010,00100,00020\r");
    EXPECT_TRUE(wordWithin(ps, "00", 150));

    rec.setHomingSeconds(0.0);
    // Unlike "pr0", which applied the pending scales, "pr1" brings back 120, 0, 120 and 0 without
    // any new scale commands.
    port.command("pr1");
    EXPECT_TRUE(wordWithin(port.read(2.0, "\r"), "rescaled", 150));
    EXPECT_EQ(port.reply("ps"), ";00120,00000,00120,00000\r");
}

TEST_F(SimReplies, MemoryDumpComesOverTimeThenErased)
{
    std::string dump = rec.dumpText();
    ASSERT_GT(dump.size(), 300u);
    port.command("md");
    // No end text is given, so that a CR inside the dump cannot end the collection early.
    std::vector<Arrival> got = port.collect(4.0);
    std::string all;
    for (const Arrival &a : got)
        all += a.bytes;
    EXPECT_EQ(all, dump);
    ASSERT_FALSE(got.empty());
    // Sent line by line (0.05 s apart), never a second's pause in between.
    EXPECT_GT(got.back().time - got.front().time, 0.5);
    for (size_t i = 1; i < got.size(); ++i)
        EXPECT_LT(got[i].time - got[i - 1].time, 0.9);

    rec.setEraseSeconds(1.5);
    port.command("mi");
    double sent = unitsim::steadySeconds();
    std::string erased = port.read(4.0, "\r");
    double took = unitsim::steadySeconds() - sent;
    EXPECT_TRUE(wordWithin(erased, "done", 150)) << erased;
    EXPECT_GE(took, 1.45);
    EXPECT_LT(took, 3.5);
    EXPECT_EQ(rec.eraseCount(), 1);

    port.command("md");
    // After "mi" the memory is empty and "md" sends nothing at all, not even a lone CR.
    EXPECT_EQ(port.read(1.2), "");
}

} // namespace
