// The exchanges that every recorder program shares send the same mnemonics
// under each program's command table, whatever codes the table gives them.
#include "service_fixture.h"

#include "../../ui/recorder_main_ids.h"
#include "command_names.h"
#include "command_table.h"
#include "memory.h"
#include "service.h"

#include <filesystem>
#include <span>

namespace {

struct Table {
    const char *name;
    std::span<const CommandRow> rows;
};

// GoogleTest finds this overload through the argument's namespace and prints the table's name in
// failure output instead of the raw bytes of the struct.
void PrintTo(const Table &t, std::ostream *os) { *os << t.name; }

// Copies the Fosk edition and swaps only its command table, so the table is the one thing that
// differs between runs. The unique_ptr keeps each Edition at a fixed address while the vector
// grows, so references returned earlier stay valid.
const Edition &editionWith(std::span<const CommandRow> rows)
{
    // One description per table, alive for the whole test program.
    static std::vector<std::unique_ptr<Edition>> made;
    // Tables are matched by the address of their rows, not by content; asking again for the same
    // table returns the same Edition.
    for (auto &e : made)
        if (e->link.commands.data() == rows.data())
            return *e;
    auto e = std::make_unique<Edition>(FoskEdition());
    e->link.commands = rows;
    made.push_back(std::move(e));
    return *made.back();
}

class WireUnderEveryTable : public ServicePageTest, public ::testing::WithParamInterface<Table> {
protected:
    void SetUp() override
    {
        ServicePageTest::SetUp();
        // getenv's result is copied into a string because the setenv below may invalidate the
        // pointer.
        UseEdition(editionWith(GetParam().rows));
        // The handshake works on a small main panel of the tests' own.
        const std::string ui = std::getenv("KORVO_UI_DIR");
        setenv("KORVO_UI_DIR", (std::string(std::getenv("KORVO_TEST_SOURCE_DIR")) + "/tests/recorder/data").c_str(), 1);
        loadPanel();
        setenv("KORVO_UI_DIR", ui.c_str(), 1);
    }
    void TearDown() override
    {
        // The edition is process-wide, so it goes back to Fosk here and later tests do not inherit
        // this table.
        UseEdition(FoskEdition());
        ServicePageTest::TearDown();
    }
    // Empties the simulator's record after copying it, so each check sees only the lines sent
    // since the previous one.
    std::vector<std::string> take()
    {
        std::vector<std::string> lines = sim.commands();
        sim.clearReceived();
        return lines;
    }
};

TEST_P(WireUnderEveryTable, SharedExchangesSendTheirMnemonics)
{
    unit().setPenScales({120, 0, 120, 0});
    unit().setHomingSeconds(0.5);
    sim.clearReceived();
    ASSERT_EQ(FindUnit(), 1);
    EXPECT_EQ(take(), HandshakeLines());

    ASSERT_EQ(QueryUnit(), 1);
    EXPECT_EQ(take(), (std::vector<std::string>{"at", "ah"}));

    // The state and the request type are set by hand and the timer callback is called directly, so
    // exactly one chosen request goes out per pass.
    comMgr.state = STATE_MONITORING;
    for (int request : {REQ_TEMPERATURE, REQ_HUMIDITY}) {
        type = request;
        RequestData(0, 0, EVENT_TIMER_TICK, nullptr, 0, 0);
        ASSERT_TRUE(sim.waitForCommands(1, 5.0));
        EXPECT_EQ(take(), std::vector<std::string>{RequestMnemonic(request)});
    }
    comMgr.state = STATE_IDLE;
    type = REQ_NONE;

    for (int control : {SCALETAB_UPPERTOP, SCALETAB_UPPERBOTTOM, SCALETAB_LOWERTOP, SCALETAB_LOWERBOTTOM})
        SetCtrlVal(scaleTab, control, 50);
    // The popup's answer is queued before the press, since the press runs the whole exchange.
    popups.push(1);
    press(RescalePen);
    EXPECT_EQ(take(), (std::vector<std::string>{"put50", "pub50", "plt50", "plb50", "pr0", "ps", "ps"}));
    popups.push(1);
    press(core::RescaleReset);
    EXPECT_EQ(take(), (std::vector<std::string>{"put120", "pub0", "plt120", "plb0", "pr1", "ps", "ps"}));

    const std::string dump = (std::filesystem::current_path() / "dump.txt").string();
    // Answers are used in order: first the file choice with its path, then the confirmation.
    popups.push(VAL_NEW_FILE_SELECTED, dump);
    popups.push(1);
    press(Download);
    EXPECT_EQ(take(), std::vector<std::string>{"md"});

    popups.push(1);
    press(Erase);
    EXPECT_EQ(take(), std::vector<std::string>{"mi"});

    for (const char *m : {"sv", "ma", "mo", "ps", "put", "pr0", "pr1", "md", "mi", "at", "ah"})
        EXPECT_GT(CommandCode(m), 0) << m;
    // Zero marks an unknown mnemonic, which is why the codes above must be positive; sending one
    // returns 0 and puts nothing on the wire.
    EXPECT_EQ(CommandCode("no such command"), 0);
    EXPECT_EQ(SendCommand("no such command", 0), 0);
    EXPECT_TRUE(take().empty());
}

// The last argument names each instance after its table, so a run reads
// SharedExchangesSendTheirMnemonics/kelt rather than /1.
INSTANTIATE_TEST_SUITE_P(Tables, WireUnderEveryTable,
                         ::testing::Values(Table{"fosk", FoskCommands}, Table{"kelt", KeltCommands},
                                           Table{"marn", MarnCommands}, Table{"sibo", SiboCommands}),
                         [](const ::testing::TestParamInfo<Table> &i) { return std::string(i.param.name); });

} // namespace
