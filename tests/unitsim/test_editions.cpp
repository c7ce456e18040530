// The recorders of the editions: their command tables and answers on the
// wire, the input-type exchange with its power cycle, the calibration
// commands, and the modes that refuse.
#include "reply_pattern.h"
#include "slave_port.h"
#include "unitsim.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

namespace {

// Plays command lines to simulated recorders held by the test itself and compares what comes back
// over a pseudo-terminal. A table of lines and answer patterns runs in order on one unit through
// EditionUnit::play(), so what one line sets, such as the selected register, the pen scales or the
// offset, carries over to the next. The parameterised tests make a new unit for each edition. The
// others change the recorder's behaviour between exchanges through its object, and some also check
// what the recorder has stored.
struct Exchange {
    const char *line;
    const char *form; // the whole answer (see matches); "" = no answer
};

// Looks at the first 50 bytes of the reply only, so a word that starts or runs beyond them is not
// found.
bool holdsNoCase(const std::string &reply, const std::string &word)
{
    auto lower = [](std::string s) {
        // The cast to unsigned char is needed because std::tolower is undefined for negative
        // values, which a plain char above 0x7F may have.
        for (char &c : s)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return s;
    };
    return lower(reply.substr(0, 50)).find(lower(word)) != std::string::npos;
}

// Joins one simulated recorder to the program's end of its line. Both durations are set to 0
// before the first command, as play() gives an answer 3 seconds at most.
class EditionUnit {
public:
    explicit EditionUnit(const char *edition) : sim(edition), port(sim.slavePath())
    {
        sim.recorder()->setHomingSeconds(0.0);
        sim.recorder()->setEraseSeconds(0.0);
    }
    void play(const std::vector<Exchange> &table)
    {
        for (const Exchange &e : table) {
            SCOPED_TRACE(e.line);
            // An expected answer ends the wait at its CR, but silence can only be shown by
            // waiting, so an empty form costs the full 0.4 seconds. Any byte that arrives in that
            // time then fails the match.
            std::string got = port.reply(e.line, *e.form ? 3.0 : 0.4);
            EXPECT_TRUE(matches(e.form, got.c_str())) << "got \"" << got << "\"";
        }
    }
    // The order of these two members matters: port opens the path that sim provides, so sim must
    // be built first. On destruction the port closes before the unit goes.
    unitsim::SimUnit sim;
    SlavePort port;
};

struct EditionTable {
    const char *edition;
    std::vector<Exchange> table;
};

class EditionTables : public ::testing::TestWithParam<EditionTable> {};

// Every command of the table with the default memory map (the handshake's
// reads in the edition's order), readings, pens, and commands of other
// editions left unanswered.
TEST_P(EditionTables, EveryCommandGetsItsAnswer)
{
    EditionUnit u(GetParam().edition);
    // Stops here if the unit plays another edition, which would otherwise show up as a long run of
    // failed answers.
    ASSERT_STREQ(u.sim.recorder()->edition(), GetParam().edition);
    u.play(GetParam().table);
}

// The rows depend on their order: "mo" reads the register chosen by the last "ma", and "ps" shows
// what the pen commands before it set. A setpoint is a high and a low byte: sibo's registers 68
// and 69 give 3 * 256 + 32 = 800, which is 8.00 pH. Readings that vary are matched by pattern, '#'
// being one digit. The rows with an empty form send commands the edition lacks, or known ones with
// an argument missing or added.
const EditionTable kTables[] = {
    {"kelt",
     {{"sv", ";ZELK KELT V1.40\r"},
      {"ma10", ";10\r"}, {"mo", ";3\r"},
      {"ma64", ";64\r"}, {"mo", ";0\r"}, {"ma65", ";65\r"}, {"mo", ";75\r"},
      {"ma66", ";66\r"}, {"mo", ";0\r"}, {"ma67", ";67\r"}, {"mo", ";25\r"},
      {"ma68", ";68\r"}, {"mo", ";0\r"}, {"ma69", ";69\r"}, {"mo", ";80\r"},
      {"ma70", ";70\r"}, {"mo", ";0\r"}, {"ma71", ";71\r"}, {"mo", ";20\r"},
      {"ma72", ";72\r"}, {"mo", ";48\r"}, {"ma73", ";73\r"}, {"mo", ";48\r"},
      {"at", ";*#.#\r"}, {"ah", ";*#.#\r"},
      {"ps", ";00100,00000,00100,00000\r"},
      {"put90", ";Pen Scale Set\r"}, {"pub5", ";Pen Scale Set\r"}, {"plt80", ";Pen Scale Set\r"},
      {"plb-5", ";Pen Scale Set\r"}, {"pr0", ";Pens rescaled\r"},
      {"ps", ";00090,00005,00080,-0005\r"},
      {"pr1", ";Pens rescaled\r"}, {"ps", ";00100,00000,00100,00000\r"},
      {"hh", ";HUM CAL:  33.00  75.00\r"}, {"hc", ";Calibration begin\r"},
      {"mi", ";Memory erase done\r"},
      {"ip2", ";*toggle power*\r"}, {"ip5", ";Input type not changed\r"}, {"ip-1", ";Input type not changed\r"},
      {"st", ""}, {"sh", ""}, {"it2", ""}, {"ip", ""}}},
    {"marn",
     {{"sv", ";ZELK MARN V3.02\r"},
      {"ma35", ";35\r"}, {"mo", ";1\r"}, {"ma10", ";10\r"}, {"mo", ";1\r"},
      {"ma68", ";68\r"}, {"mo", ";0\r"}, {"ma69", ";69\r"}, {"mo", ";250\r"},
      {"ma70", ";70\r"}, {"mo", ";0\r"}, {"ma71", ";71\r"}, {"mo", ";150\r"},
      {"ma64", ";64\r"}, {"mo", ";0\r"}, {"ma65", ";65\r"}, {"mo", ";120\r"},
      {"ma66", ";66\r"}, {"mo", ";0\r"}, {"ma67", ";67\r"}, {"mo", ";60\r"},
      {"ma73", ";73\r"}, {"mo", ";48\r"}, {"ma72", ";72\r"}, {"mo", ";48\r"},
      {"at", ";00###\r"}, {"ah", ";00###\r"}, {"st", ";00001\r"}, {"sh", ";00001\r"},
      {"ps", ";00300,00000,00300,00000\r"},
      {"pr1", ";Pens rescaled\r"}, {"ps", ";00500,00000,00500,00000\r"},
      {"it0", ";*toggle power*\r"}, {"it8", ";Input type not changed\r"},
      {"i1u1100", ";OK\r"}, {"i2u500", ";OK\r"}, {"i1l100", ";OK\r"}, {"i2l100", ";OK\r"},
      {"i1c", ";Done\r"}, {"i2c", ";Done\r"},
      {"ip2", ""}, {"ofc", ""}, {"i1c5", ""}}},
    {"sibo",
     {{"sv", ";ZELK SIBO V1.05\r"},
      {"ma35", ";35\r"}, {"mo", ";1\r"},
      {"ma64", ";64\r"}, {"mo", ";1\r"}, {"ma65", ";65\r"}, {"mo", ";44\r"},   // 30.0 C
      {"ma66", ";66\r"}, {"mo", ";0\r"}, {"ma67", ";67\r"}, {"mo", ";200\r"},  // 20.0 C
      {"ma68", ";68\r"}, {"mo", ";3\r"}, {"ma69", ";69\r"}, {"mo", ";32\r"},   // 8.00 pH
      {"ma70", ";70\r"}, {"mo", ";2\r"}, {"ma71", ";71\r"}, {"mo", ";88\r"},   // 6.00 pH
      {"ma73", ";73\r"}, {"mo", ";48\r"}, {"ma72", ";72\r"}, {"mo", ";48\r"},
      {"at", ";+0###\r"}, {"ah", ";+0###\r"},
      {"ps", ";01400,00000,01200,00000\r"},
      {"put825", ";Pen Scale Set\r"}, {"pub350", ";Pen Scale Set\r"}, {"plt1000", ";Pen Scale Set\r"},
      {"plb0", ";Pen Scale Set\r"}, {"pr0", ";Pens rescaled\r"},
      {"ps", ";00825,00350,01000,00000\r"},
      {"ofc", ";0000\r"}, {"of-15", ";OK\r"}, {"ofc", ";-015\r"}, {"of12", ";OK\r"}, {"ofc", ";0012\r"},
      {"ofd", ";0000\r"}, {"ofc", ";0000\r"},
      {"i1u7", ";OK\r"}, {"i2u80", ";OK\r"}, {"i1l4", ";OK\r"}, {"i2l20", ";OK\r"},
      {"i1u8", ";Error\r"}, {"i2l4", ";Error\r"}, {"i1c", ";Done\r"}, {"i2c", ";Done\r"},
      {"st", ""}, {"ip1", ""}, {"ofc1", ""}}},
};

// The edition becomes the last part of the test's name, as in EveryCommandGetsItsAnswer/kelt.
// GoogleTest requires these names to be unique and free of blanks and punctuation.
INSTANTIATE_TEST_SUITE_P(Editions, EditionTables, ::testing::ValuesIn(kTables),
                         [](const auto &info) { return std::string(info.param.edition); });

// The two editions tested here set the type by different commands: "ip2" on kelt and "it2" on marn
// both ask for type 2.
struct TypeCommand {
    const char *edition;
    const char *mnemonic;
};

class InputTypes : public ::testing::TestWithParam<TypeCommand> {};

// The type reaches register 10 only through a power cycle; refused, nothing
// is kept for the next one.
TEST_P(InputTypes, NewTypeWaitsForAPowerCycleAndARefusalKeepsNothing)
{
    EditionUnit u(GetParam().edition);
    unitsim::Recorder &rec = *u.sim.recorder();
    std::string cmd = GetParam().mnemonic;
    auto type = [&] {
        u.port.reply("ma10");
        return u.port.reply("mo");
    };
    rec.setInputType(1);
    EXPECT_TRUE(holdsNoCase(u.port.reply(cmd + "2"), "toggle power"));
    // The old type is still read here, while the new one is held as pending; -1 below means that
    // none is pending.
    EXPECT_EQ(type(), ";1\r");
    EXPECT_EQ(rec.pendingInputType(), 2);
    rec.powerCycle();
    EXPECT_EQ(type(), ";2\r");
    EXPECT_EQ(rec.pendingInputType(), -1);

    // The words in another case still ask for the cycle.
    rec.setInputTypeAnswer("TYPE 4 STORED - TOGGLE POWER");
    EXPECT_EQ(u.port.reply(cmd + "4"), ";TYPE 4 STORED - TOGGLE POWER\r");

    rec.setRefuseInputType(true);
    std::string refused = u.port.reply(cmd + "0");
    // Silence would also lack the words "toggle power", so the CR is checked first to prove that a
    // refusal was really sent.
    EXPECT_NE(refused.find('\r'), std::string::npos);
    EXPECT_FALSE(holdsNoCase(refused, "toggle power")) << refused;
    // The pending 4 comes from the accepted command before. The refused 0 neither replaces nor
    // clears it, so the next cycle brings in 4.
    EXPECT_EQ(rec.pendingInputType(), 4);
    rec.powerCycle();
    EXPECT_EQ(type(), ";4\r");
    // A power cycle with nothing pending changes nothing.
    rec.powerCycle();
    EXPECT_EQ(type(), ";4\r");
}

INSTANTIATE_TEST_SUITE_P(Editions, InputTypes,
                         ::testing::Values(TypeCommand{"kelt", "ip"}, TypeCommand{"marn", "it"}),
                         [](const auto &info) { return std::string(info.param.edition); });

TEST(KeltReadings, PercentOfAnyLengthEmptyAndNonNumericBodies)
{
    EditionUnit u("kelt");
    unitsim::KeltRecorder &rec = *u.sim.kelt();
    unitsim::Signal s;
    // Each "at" takes the next value of the script, and the last one stays: 7.0 is read again
    // below once the fixed text is removed.
    s.script = {45.5, 100.0, -3.2, 7.0};
    rec.setReading(1, s);
    u.play({{"at", ";45.5\r"}, {"at", ";100.0\r"}, {"at", ";-3.2\r"}, {"at", ";7.0\r"}});
    rec.setReadingText(1, "");
    rec.setReadingText(2, "n/a");
    u.play({{"at", ";\r"}, {"ah", ";n/a\r"}});
    // std::nullopt takes the fixed text away, whereas an empty string is itself a text and gives
    // an answer with no body. Channel 2 keeps its own text.
    rec.setReadingText(1, std::nullopt);
    u.play({{"at", ";7.0\r"}, {"ah", ";n/a\r"}});

    // One register read bent: the address not echoed, a value that is no number.
    rec.setLineAnswer("ma68", ";6\r");
    // This bends the answer to "mo" while register 70 is selected. The echo of "ma70" and the read
    // of register 71 stay as they were.
    rec.setReadAnswer(70, ";x1\r");
    u.play({{"ma68", ";6\r"}, {"mo", ";0\r"}, {"ma69", ";69\r"}, {"mo", ";80\r"}, {"ma70", ";70\r"},
            {"mo", ";x1\r"}, {"ma71", ";71\r"}, {"mo", ";20\r"}});
    rec.setLineAnswer("ma68", std::nullopt);
    u.play({{"ma68", ";68\r"}});
}

TEST(MarnRecorder, OpenThermocouplesAndCalibrationModes)
{
    EditionUnit u("marn");
    unitsim::MarnRecorder &rec = *u.sim.marn();
    unitsim::Signal s;
    // Readings are rounded to whole numbers and sent five characters wide, the sign included: 23.9
    // gives 00024 and -12 gives -0012.
    s.script = {234.0, -12.0, 23.9};
    rec.setReading(1, s);
    u.play({{"at", ";00234\r"}, {"at", ";-0012\r"}, {"at", ";00024\r"}});

    // Each channel opens on its own, in either case.
    rec.setOpenThermocouple(2, true);
    u.play({{"at", ";00024\r"}, {"ah", ";OPEN\r"}});
    rec.setOpenThermocouple(1, true);
    rec.setLowerCase(true);
    u.play({{"at", ";open\r"}, {"ah", ";open\r"}, {"i2u500", ";ok\r"}, {"i2c", ";done\r"}});
    rec.setOpenThermocouple(1, false);
    rec.setOpenThermocouple(2, false);
    // Lower case is still on here, but it does not show in digits. Channel 1 returns to the last
    // value of its script, channel 2 to its default reading.
    u.play({{"at", ";00024\r"}, {"ah", ";00###\r"}});

    rec.setRefuseCalibration(true);
    u.play({{"i1u1100", ";Error\r"}, {"i1c", ";Error\r"}});
    const std::vector<unitsim::CalPoint> log = rec.calibrationLog();
    // The four entries are i2u500 and i2c from before the refusal, then i1u1100 and i1c, so
    // refused commands are logged too. The assertion stops the test before a shorter log would be
    // indexed out of range.
    ASSERT_EQ(log.size(), 4u);
    EXPECT_EQ(log[0].mnemonic, "i2u");
    EXPECT_EQ(log[0].value, 500);
    EXPECT_TRUE(log[0].accepted);
    EXPECT_EQ(log[2].mnemonic, "i1u");
    EXPECT_EQ(log[2].value, 1100);
    EXPECT_FALSE(log[2].accepted);
    EXPECT_FALSE(log[3].accepted);
}

TEST(SiboRecorder, SignedReadingsAndAnOffsetThatIsIgnored)
{
    EditionUnit u("sibo");
    unitsim::SiboRecorder &rec = *u.sim.sibo();
    unitsim::Signal ph, t;
    // The two channels scale differently: pH goes out in hundredths, 7.05 as +0705, and
    // temperature in tenths, 25.3 as +0253.
    ph.script = {7.05, -0.12};
    t.script = {25.3, -4.0};
    rec.setPh(ph);
    rec.setTemperature(t);
    u.play({{"at", ";+0705\r"}, {"ah", ";+0253\r"}, {"at", ";-0012\r"}, {"ah", ";-0040\r"}});
    // A fixed text goes out as given, here without the sign that a computed reading carries.
    rec.setReadingText(1, "0705");
    u.play({{"at", ";0705\r"}});

    rec.setOffset(-15);
    rec.setIgnoreOffset(true);
    // The unit answers OK yet keeps the old offset, so only reading it back with "ofc" reveals
    // that the command had no effect.
    u.play({{"of52", ";OK\r"}, {"ofc", ";-015\r"}});
    EXPECT_EQ(rec.offset(), -15);
    rec.setIgnoreOffset(false);
    u.play({{"of52", ";OK\r"}, {"ofc", ";0052\r"}});
}

// A framed time-out is a modal popup in the pH program: every command of the
// table that is answered framed is answered at once.
TEST(SiboRecorder, EveryFramedCommandIsAnsweredAtOnce)
{
    EditionUnit u("sibo");
    for (const unitsim::CommandSpec &c : unitsim::SiboRecorder::commandTable()) {
        std::string m = c.mnemonic;
        if (m == "md" || m == "mi" || m == "pr0" || m == "pr1")
            continue; // raw answers, polled for (the dump ends by silence)
        // The calibration commands get values that the sibo table shows to be accepted, such as 7
        // for "i1u", where 8 is answered with an error. Other commands with an argument get 10.
        std::string line = m + (c.takesArg ? (m == "i1u" ? "7" : m == "i2u" ? "80" : m == "i1l" ? "4" : m == "i2l" ? "20" : "10") : "");
        SCOPED_TRACE(line);
        u.port.command(line);
        double sent = unitsim::steadySeconds();
        // The read returns as soon as the CR is in, so the time measured is that of the answer and
        // not the 2 seconds allowed.
        std::string got = u.port.read(2.0, "\r");
        EXPECT_LT(unitsim::steadySeconds() - sent, 0.3);
        EXPECT_EQ(got.front(), ';');
        // The first CR must also be the last byte, which rules out a second line or stray bytes
        // behind the frame.
        EXPECT_EQ(got.find('\r'), got.size() - 1) << got;
    }
}

} // namespace
