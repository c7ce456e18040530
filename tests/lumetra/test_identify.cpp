// Identification and reading of the simulated units on the wire: kinds and
// bands, the frequency list, readouts, and the replies that go wrong.
#include "lumetra_fixture.h"

#include <cmath>

#include <termios.h>

namespace {

std::vector<std::pair<std::string, int>> freqItems()
{
    std::vector<std::pair<std::string, int>> out;
    int n = 0;
    GetNumListItems(mainPanel, PANEL_FREQ, &n);
    for (int i = 0; i < n; ++i) {
        char label[64] = {};
        int value = 0;
        GetLabelFromIndex(mainPanel, PANEL_FREQ, i, label);
        GetValueFromIndex(mainPanel, PANEL_FREQ, i, &value);
        out.emplace_back(label, value);
    }
    return out;
}

using Items = std::vector<std::pair<std::string, int>>;

TEST_F(LumetraTest, TransmitterAt900MHz)
{
    unit().setParameters(21, 5, 187, 6);
    unit().setTemperature(72.3);
    unit().setHumidity(45.6);
    ASSERT_EQ(OpenTheComport(COM, LUMETRA_BAUD), 0);
    termios t{};
    ASSERT_TRUE(sim.slaveSettings(t));
    EXPECT_EQ(cfgetospeed(&t), speed_t(B115200));

    ASSERT_EQ(FindUnit(), 1);
    EXPECT_EQ(std::string(comMgr.firmwareInfo.data()), "1 TX 900 V2.04");
    EXPECT_EQ(comMgr.receiver, 0);
    EXPECT_EQ(title(), "LUMETRA Configurator - [Transmitter]");
    EXPECT_EQ(freqItems(), (Items{{"910.039673 MHz", 167}, {"915.038452 MHz", 187}, {"920.037231 MHz", 207}}));
    EXPECT_EQ(comMgr.sid, 21);
    EXPECT_EQ(comMgr.did, 5);
    EXPECT_EQ(comMgr.chn, 187);
    EXPECT_EQ(comMgr.itx, 6);
    EXPECT_EQ(ctrlInt(PANEL_SID), 21);
    EXPECT_EQ(ctrlInt(PANEL_DID), 5);
    EXPECT_EQ(ctrlInt(PANEL_FREQ), 187);
    EXPECT_EQ(ctrlInt(PANEL_ITX), 6);
    EXPECT_EQ(dimmed(PANEL_DID), 0);
    EXPECT_EQ(dimmed(PANEL_DID_CAPTION), 0);
    EXPECT_EQ(dimmed(PANEL_SSI), 1);

    SetCtrlVal(mainPanel, PANEL_SSI, 55);
    ASSERT_EQ(QueryUnit(), 1);
    EXPECT_NEAR(ctrlDouble(PANEL_TEMP), 72.3, 1e-4);
    EXPECT_NEAR(ctrlDouble(PANEL_HUM), 45.6, 1e-4);
    EXPECT_EQ(ctrlInt(PANEL_SSI), 55);  // a transmitter reports no signal strength
    comMgr.tempUnit = 1;
    EXPECT_NEAR(GetTemp(), 22.3889, 1e-4);
    EXPECT_EQ(sim.commands(), (std::vector<std::string>{"vr", "rd"}));
    EXPECT_EQ(popups.count(), 0u);
}

TEST_F(ReceiverTest, ReceiverAt868MHzWithSignalStrength)
{
    unit().setParameters(3, 9, 6, 4);
    ASSERT_EQ(OpenTheComport(COM, LUMETRA_BAUD), 0);
    ASSERT_EQ(FindUnit(), 1);
    EXPECT_EQ(comMgr.receiver, 1);
    EXPECT_EQ(title(), "LUMETRA Configurator - [Receiver]");
    EXPECT_EQ(freqItems(), (Items{{"868.549805 MHz", 1}, {"869.049683 MHz", 3}, {"869.799500 MHz", 6}}));
    EXPECT_EQ(ctrlInt(PANEL_FREQ), 6);
    EXPECT_EQ(dimmed(PANEL_DID), 1);
    EXPECT_EQ(dimmed(PANEL_DID_CAPTION), 1);
    EXPECT_EQ(dimmed(PANEL_SSI), 0);
    EXPECT_EQ(dimmed(PANEL_SSI_CAPTION), 0);

    for (auto [ssi, shown] : {std::pair{-40, 80}, std::pair{0, 120}, std::pair{-128, -8}}) {
        unit().setSsi(ssi);
        ASSERT_EQ(QueryUnit(), 1);
        EXPECT_EQ(comMgr.ssi, ssi);
        EXPECT_EQ(ctrlInt(PANEL_SSI), shown) << ssi;
    }
}

TEST_F(ReceiverTest, RepliesThatGoWrong)
{
    ASSERT_EQ(OpenTheComport(COM, LUMETRA_BAUD), 0);
    unit().setTemperature(70.0);
    unit().setHumidity(50.0);
    auto tags = [](auto set) {
        unitsim::TagFaults f;
        set(f);
        return f;
    };
    const struct {
        const char *name;
        unitsim::TagFaults faults;
        int found, queried;
    } cases[] = {
        {"lower-case tags", tags([](auto &f) { f.lowerCase = true; }), 1, 1},
        {"a tag past byte 50", tags([](auto &f) { f.pastByte50 = "ITX"; }), 0, 1},
        {"';' before a value", tags([](auto &f) { f.semicolonFirst = "SID"; }), 0, 1},
        {"no DID", tags([](auto &f) { f.missing = {"DID"}; }), 0, 1},
        {"no SSI", tags([](auto &f) { f.missing = {"SSI"}; }), 1, 0},
        {"over-long humidity", tags([](auto &f) { f.longValue = "_RH"; }), 1, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        unit().setTagFaults(c.faults);
        popups.clear();
        EXPECT_EQ(FindUnit(), c.found);
        EXPECT_EQ(popupTexts(), c.found ? std::vector<std::string>{}
                                        : std::vector<std::string>{"Could not retrieve some or all of the parameters."});
        EXPECT_EQ(QueryUnit(), c.queried);
    }
    // The over-long value is no value: cut to its first 19 digits it would
    // read as another number.
    EXPECT_LT(comMgr.humidity, 1000.0f);
    EXPECT_EQ(countLines(HIST_WARN, "Could not retrieve some or all of the parameters."), 3);
}

// A reply whose values are words for numbers is no reading: the record and
// the readouts keep what they had, nothing that is not finite is shown.
TEST_F(LumetraTest, AReadingOfWordsForNumbersKeepsTheRecordAndTheReadouts)
{
    identify();
    ASSERT_EQ(QueryUnit(), 1);
    const double shownTemp = ctrlDouble(PANEL_TEMP), shownHum = ctrlDouble(PANEL_HUM);
    const float temp = comMgr.temperature;
    for (const char *reply : {"T:nan;_RH:inf;\r", "T:723;_RH:1e39;\r", "T:inf;_RH:456;\r", "T:0x10;_RH:456;\r"}) {
        SCOPED_TRACE(reply);
        unitsim::Faults odd;
        odd.replace = std::string(reply);
        sim.setFaults("rd", odd);
        EXPECT_EQ(QueryUnit(), 0);
        EXPECT_TRUE(std::isfinite(comMgr.temperature) && std::isfinite(comMgr.humidity));
        EXPECT_EQ(ctrlDouble(PANEL_TEMP), shownTemp);
        EXPECT_EQ(ctrlDouble(PANEL_HUM), shownHum);
    }
    EXPECT_EQ(comMgr.temperature, temp);
    EXPECT_EQ(popups.count(), 0u);
}

TEST_F(LumetraTest, AReadingWithoutAReplyKeepsTheReadouts)
{
    identify();
    ASSERT_EQ(QueryUnit(), 1);
    const double shown = ctrlDouble(PANEL_TEMP);
    unitsim::Faults quiet;
    quiet.silent = true;
    sim.setFaults("rd", quiet);
    EXPECT_EQ(QueryUnit(), 0);
    EXPECT_EQ(ctrlDouble(PANEL_TEMP), shown);
    // A late reply, after the reading's 0.1 s.
    unitsim::Faults late;
    late.delay = 0.15;
    sim.setFaults("rd", late);
    EXPECT_EQ(QueryUnit(), 0);
    EXPECT_EQ(popups.count(), 0u);
}

// The identification's '%' frame: its start within the first 50 bytes, a
// carriage return within 300. A start too late or a body too long is the
// reader's -305 popup, then the warning; a body whose carriage return never
// comes is the time-out's popup, and the body read so far is still parsed.
// Each reader popup has its one ERR line.
TEST_F(LumetraTest, TheIdentificationFrameStartsWithin50BytesAndEndsWithItsCarriageReturn)
{
    ASSERT_EQ(OpenTheComport(COM, LUMETRA_BAUD), 0);
    const std::string warning = "Could not retrieve some or all of the parameters.";
    const struct {
        const char *name;
        unitsim::Faults faults;
        bool found;
        std::vector<std::string> titles;
    } cases[] = {
        {"49 noise bytes", [] { unitsim::Faults f; f.noise = 49; return f; }(), true, {}},
        {"50 noise bytes", [] { unitsim::Faults f; f.noise = 50; return f; }(), false, {"Error", "Warning"}},
        {"over-long body", [] { unitsim::Faults f; f.longBody = 300; return f; }(), false, {"Error", "Warning"}},
        {"no carriage return", [] { unitsim::Faults f; f.dropCr = true; return f; }(), true, {"Error"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        sim.setFaults("vr", c.faults);
        popups.clear();
        clearHist();
        EXPECT_EQ(FindUnit(), c.found ? 1 : 0);
        std::vector<std::string> titles;
        for (const PopupRequest &r : popups.seen())
            titles.push_back(r.title);
        EXPECT_EQ(titles, c.titles);
        if (!c.found)
            EXPECT_EQ(popupTexts().back(), warning);
        else
            EXPECT_EQ(std::string(comMgr.firmwareInfo.data()), "1 TX 900 V2.04");
        int errs = 0;
        for (auto &[kind, line] : histLines())
            errs += kind == HIST_ERR;
        EXPECT_EQ(errs, c.titles.empty() ? 0 : 1);
    }
}

TEST_F(LumetraTest, ASilentUnitAtIdentificationWarnsAfterTheReadersPopup)
{
    ASSERT_EQ(OpenTheComport(COM, LUMETRA_BAUD), 0);
    unitsim::Faults quiet;
    quiet.silent = true;
    sim.setFaults(quiet);
    const double t0 = Timer();
    EXPECT_EQ(FindUnit(), 0);
    EXPECT_GE(Timer() - t0, 4.9);
    std::vector<PopupRequest> seen = popups.seen();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].title, "Error");
    EXPECT_EQ(seen[1].title, "Warning");
    EXPECT_EQ(seen[1].text, "Could not retrieve some or all of the parameters.");
}

// A send that fails on a port that went away, then a port opened again:
// the command goes out once more, so the reply comes and nothing warns.
TEST_F(LumetraTest, AFailedSendIsRepeatedOnThePortOpenedAgain)
{
    identify();
    SetLinkFailed(0);
    CloseCom(COM);
    const double t0 = Timer();
    EXPECT_EQ(FindUnit(), 1);
    EXPECT_LT(Timer() - t0, 2.0);
    EXPECT_EQ(sim.commands(), std::vector<std::string>{"vr"});
    std::vector<PopupRequest> seen = popups.seen();
    ASSERT_EQ(seen.size(), 1u);  // the writer's error, no warning
    EXPECT_EQ(seen[0].title, "Error");
    EXPECT_EQ(comMgr.linkOk, 1);

    CloseCom(COM);
    popups.clear();
    EXPECT_EQ(QueryUnit(), 1);
    EXPECT_EQ(sim.commands(), (std::vector<std::string>{"vr", "rd"}));
    EXPECT_EQ(popups.count(), 1u);
}

TEST_F(LumetraTest, APortThatCannotOpenMarksTheLinkFailed)
{
    comMgr.comPort = 29;  // nothing attached there
    comMgr.running = 1;
    EXPECT_EQ(QueryUnit(), 0);
    EXPECT_EQ(comMgr.linkOk, 0);
    EXPECT_EQ(comMgr.running, 0);
    EXPECT_EQ(runLabel(), "__Run");
    EXPECT_EQ(dimmed(PANEL_PROGRAM), 1);
    EXPECT_EQ(dimmed(PANEL_RUN), 1);
    EXPECT_EQ(dimmed(PANEL_READ), 0);
    EXPECT_EQ(dimmed(PANEL_FREQ), 0);
    EXPECT_EQ(popups.count(), 1u);  // the link's error, the reading says nothing
    popups.clear();
    EXPECT_EQ(FindUnit(), 0);
    EXPECT_EQ(popupTexts().back(), "Could not retrieve some or all of the parameters.");

    // Read on the right port opens it and undims Program and Run.
    comMgr.comPort = COM;
    popups.clear();
    EXPECT_EQ(press(PANEL_READ), 0);
    EXPECT_EQ(comMgr.linkOk, 1);
    EXPECT_EQ(dimmed(PANEL_PROGRAM), 0);
    EXPECT_EQ(dimmed(PANEL_RUN), 0);
    EXPECT_EQ(sim.commands(), (std::vector<std::string>{"vr", "rd"}));
    EXPECT_EQ(popups.count(), 0u);
}

} // namespace
