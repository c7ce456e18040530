// The command tables of the programs, and the lines they put on the wire.
#include "link_fixture.h"

#include <sstream>
#include <string>
#include <vector>

namespace {

// A table written as its mnemonics in code order, "*" marking the commands
// that carry the decimal argument.
std::string Spelled(std::span<const CommandRow> table)
{
    std::ostringstream out;
    for (const CommandRow &row : table)
        out << (out.tellp() ? " " : "") << row.mnemonic << (row.hasArgument ? "*" : "");
    return out.str();
}

bool NumberedFromOne(std::span<const CommandRow> table)
{
    for (size_t i = 0; i < table.size(); ++i)
        if (table[i].code != static_cast<int>(i) + 1)
            return false;
    return true;
}

// A line that SendMsg puts on the wire for a code of the table.
struct Sent {
    int code;
    float value;
    const char *bytes;  // nullptr: nothing goes out and SendMsg returns 0
};

// Each program's table: its rows spelled in code order, and lines it sends,
// codes outside the table among them.
struct TableCase {
    const char *name;
    std::span<const CommandRow> table;
    const char *rows;
    std::vector<Sent> sent;
};

void PrintTo(const TableCase &c, std::ostream *os) { *os << c.name; }

const TableCase kTables[] = {
    {"fosk", FoskCommands, "sv at ah st sh ma* mo ps put* pub* plt* plb* pr0 pr1 hh hc hul* huh* hdef md mi",
     {{6, 35.0f, "ma35\r"}, {18, 80.0f, "huh80\r"}, {22, 0.0f, nullptr}}},
    {"kelt", KeltCommands, "sv at ah ma* mo ps put* pub* plt* plb* pr0 pr1 hh hc hul* huh* hdef md mi ip*",
     {{4, 64.9f, "ma64\r"},
      {20, -1.0f, "ip-1\r"},
      {2, 55.0f, "at\r"},
      {6, 0.0f, "ps\r"},
      {0, 0.0f, nullptr},
      {21, 0.0f, nullptr}}},
    {"marn", MarnCommands,
     "sv at ah st sh ma* mo ps put* pub* plt* plb* pr0 pr1 hh hc hul* huh* hdef md mi "
     "it* i1u* i2u* i1l* i2l* i1c i2c",
     {{22, 3.0f, "it3\r"}, {28, 0.0f, "i2c\r"}, {29, 0.0f, nullptr}}},
    {"sibo", SiboCommands,
     "sv at ah ma* mo ps put* pub* plt* plb* pr0 pr1 hh hc hul* huh* hdef md mi "
     "it* i1u* i2u* i1l* i2l* i1c i2c ofc ofd of*",
     {{29, -15.0f, "of-15\r"}, {21, 7.0f, "i1u7\r"}, {27, 5.0f, "ofc\r"}, {0, 0.0f, nullptr}, {30, 0.0f, nullptr}}},
    {"lumetra", LumetraCommands, "vr rd si* di* ch* tx*",
     {{1, 0.0f, "vr\r"}, {5, 187.0f, "ch187\r"}, {6, 2.5f, "tx2\r"}, {7, 0.0f, nullptr}}},
};

class CommandTables : public LinkTest, public ::testing::WithParamInterface<TableCase> {};

} // namespace

TEST_P(CommandTables, RowsCodesArgumentsAndTheLinesSent)
{
    const TableCase &c = GetParam();
    EXPECT_TRUE(NumberedFromOne(c.table));
    EXPECT_EQ(Spelled(c.table), c.rows);

    LinkProfile p = CurrentLinkProfile();
    p.commands = c.table;
    LinkSetup(p, LinkDevice{&rec.comPort, &rec.writeTimeout, &rec.rxWatchdog});
    open();
    for (const Sent &s : c.sent) {
        SCOPED_TRACE("code " + std::to_string(s.code));
        const int rc = SendMsg(s.code, s.value);
        const std::string wire = peer->receive(0.3);
        EXPECT_EQ(rc, s.bytes ? 1 : 0);
        EXPECT_EQ(wire, s.bytes ? s.bytes : "");
    }
    EXPECT_EQ(popups.count(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Programs, CommandTables, ::testing::ValuesIn(kTables),
                         [](const ::testing::TestParamInfo<TableCase> &info) { return std::string(info.param.name); });

// The thermocouple table keeps the temperature/humidity codes; the pH table
// keeps the process-signal codes up to "mi".
TEST(CommandTableRows, SharedCodesStayInPlace)
{
    EXPECT_EQ(Spelled(std::span(MarnCommands).first(21)), Spelled(FoskCommands));
    EXPECT_EQ(Spelled(std::span(SiboCommands).first(19)), Spelled(std::span(KeltCommands).first(19)));
}
