// The command tables of the programs, and the lines they put on the wire.
#include "link_fixture.h"

#include <sstream>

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

struct TableCase {
    const char *name;
    std::span<const CommandRow> table;
    const char *rows;
};

} // namespace

TEST(CommandTables, RowsCodesAndArguments)
{
    const TableCase cases[] = {
        {"fosk", FoskCommands,
         "sv at ah st sh ma* mo ps put* pub* plt* plb* pr0 pr1 hh hc hul* huh* hdef md mi"},
        {"kelt", KeltCommands,
         "sv at ah ma* mo ps put* pub* plt* plb* pr0 pr1 hh hc hul* huh* hdef md mi ip*"},
        {"marn", MarnCommands,
         "sv at ah st sh ma* mo ps put* pub* plt* plb* pr0 pr1 hh hc hul* huh* hdef md mi "
         "it* i1u* i2u* i1l* i2l* i1c i2c"},
        {"sibo", SiboCommands,
         "sv at ah ma* mo ps put* pub* plt* plb* pr0 pr1 hh hc hul* huh* hdef md mi "
         "it* i1u* i2u* i1l* i2l* i1c i2c ofc ofd of*"},
        {"lumetra", LumetraCommands, "vr rd si* di* ch* tx*"},
    };
    for (const TableCase &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(NumberedFromOne(c.table));
        EXPECT_EQ(Spelled(c.table), c.rows);
    }
    // The thermocouple table keeps the temperature/humidity codes; the pH
    // table keeps the process-signal codes up to "mi".
    EXPECT_EQ(Spelled(std::span(MarnCommands).first(21)), Spelled(FoskCommands));
    EXPECT_EQ(Spelled(std::span(SiboCommands).first(19)),
              Spelled(std::span(KeltCommands).first(19)));
}

struct TableWire {
    const char *table;
    int code;
    float value;
    const char *bytes;  // nullptr: nothing goes out and SendMsg returns 0
};

class TableWireTest : public LinkTest, public ::testing::WithParamInterface<TableWire> {
protected:
    static std::span<const CommandRow> tableNamed(const std::string &name)
    {
        if (name == "kelt")
            return KeltCommands;
        if (name == "marn")
            return MarnCommands;
        if (name == "sibo")
            return SiboCommands;
        return LumetraCommands;
    }
};

TEST_P(TableWireTest, SendsTheLineOfItsTable)
{
    const TableWire c = GetParam();
    LinkProfile p = CurrentLinkProfile();
    p.commands = tableNamed(c.table);
    LinkSetup(p, LinkDevice{&rec.comPort, &rec.writeTimeout, &rec.rxWatchdog});
    open();
    int rc = SendMsg(c.code, c.value);
    std::string wire = peer->receive(0.3);
    if (c.bytes) {
        EXPECT_EQ(rc, 1);
        EXPECT_EQ(wire, c.bytes);
    } else {
        EXPECT_EQ(rc, 0);
        EXPECT_EQ(wire, "");
        EXPECT_EQ(popups.count(), 0u);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Codes, TableWireTest,
    ::testing::Values(TableWire{"kelt", 4, 64.9f, "ma64\r"}, TableWire{"kelt", 20, -1.0f, "ip-1\r"},
                      TableWire{"kelt", 2, 55.0f, "at\r"}, TableWire{"kelt", 6, 0.0f, "ps\r"},
                      TableWire{"kelt", 0, 0.0f, nullptr}, TableWire{"kelt", 21, 0.0f, nullptr},
                      TableWire{"marn", 22, 3.0f, "it3\r"}, TableWire{"marn", 28, 0.0f, "i2c\r"},
                      TableWire{"marn", 29, 0.0f, nullptr},
                      TableWire{"sibo", 29, -15.0f, "of-15\r"}, TableWire{"sibo", 21, 7.0f, "i1u7\r"},
                      TableWire{"sibo", 27, 5.0f, "ofc\r"}, TableWire{"sibo", 0, 0.0f, nullptr},
                      TableWire{"sibo", 30, 0.0f, nullptr},
                      TableWire{"lumetra", 1, 0.0f, "vr\r"}, TableWire{"lumetra", 5, 187.0f, "ch187\r"},
                      TableWire{"lumetra", 6, 2.5f, "tx2\r"}, TableWire{"lumetra", 7, 0.0f, nullptr}),
    [](const ::testing::TestParamInfo<TableWire> &info) {
        return std::string(info.param.table) + "_code" + std::to_string(info.param.code);
    });
