// Programming the radio parameters on the wire, live reading paced by the
// interface timer, Run/Stop and the broadcast confirmation.
#include "lumetra_fixture.h"

#include <QTest>
#include <QTimer>
#include <QWidget>

#include <set>

namespace {

std::vector<std::string> warnings(const std::vector<PopupRequest> &seen)
{
    std::vector<std::string> out;
    for (const PopupRequest &r : seen)
        if (r.title == "Warning")
            out.push_back(r.text);
    return out;
}

void choose(int control, int value)
{
    SetCtrlVal(mainPanel, control, value);
    SimulateUserEvent(mainPanel, control, EVENT_COMMIT, 0, 0);
}

TEST_F(LumetraTest, ProgrammingATransmitterSendsAllFourParameters)
{
    identify();
    choose(PANEL_SID, 41);
    choose(PANEL_DID, 42);
    choose(PANEL_FREQ, 207);
    choose(PANEL_ITX, 7);
    EXPECT_TRUE(sim.commands().empty());  // choosing sends nothing
    unit().setRestartSeconds(0.5);

    const double t0 = Timer();
    EXPECT_EQ(press(PANEL_PROGRAM), 0);
    const double took = Timer() - t0;
    EXPECT_EQ(sim.commands(), (std::vector<std::string>{"si41", "di42", "tx3", "ch207"}));
    EXPECT_GE(took, 2.3);  // each raw read waits its whole time-out
    EXPECT_EQ(popups.count(), 0u);
    EXPECT_EQ(unit().sid(), 41);
    EXPECT_EQ(unit().itx(), 3);  // the interval goes out halved
    EXPECT_EQ(dimmed(PANEL_PROGRAM), 0);
    EXPECT_EQ(dimmed(PANEL_RUN), 0);
    EXPECT_EQ(dimmed(PANEL_DID), 0);

    choose(PANEL_ITX, 1);
    sim.clearReceived();
    press(PANEL_PROGRAM);
    EXPECT_EQ(sim.commands()[2], "tx0");
}

// A click of the mouse on a button of the main panel, as a person gives it:
// a dimmed button takes none.
void click(int control)
{
    QWidget *w = ControlWidget(mainPanel, control);
    ASSERT_NE(w, nullptr);
    QTest::mouseClick(w, Qt::LeftButton);
}

// The sender processes events before each write, so a click can come in the
// middle of a programming. Read and Settings are dimmed for its duration (a
// reading would take the unit's own parameters in place of the user's, a new
// port would take the link away) and usable again however it ends.
TEST_F(LumetraTest, ReadAndSettingsWaitForTheEndOfAProgramming)
{
    struct Case {
        const char *name;
        bool silent;
    } cases[] = {
        {"the unit acknowledges", false},
        {"the unit answers nothing", true},
    };
    DisplayPanel(mainPanel);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        sim.setFaults(unitsim::Faults{});
        identify();
        choose(PANEL_SID, 41);
        choose(PANEL_DID, 42);
        choose(PANEL_FREQ, 207);
        choose(PANEL_ITX, 7);
        unit().setRestartSeconds(0.2);
        if (c.silent) {
            unitsim::Faults quiet;
            quiet.silent = true;
            sim.setFaults(quiet);
        }
        settingsPanel = 0;

        // After the first exchange, the user clicks Read, then Settings.
        std::vector<int> dimmedThen;
        size_t sentThen = 99;
        QTimer::singleShot(50, [&] {
            sentThen = sim.commands().size();
            dimmedThen = {dimmed(PANEL_READ), dimmed(PANEL_SETTINGS)};
            click(PANEL_READ);
            click(PANEL_SETTINGS);
        });
        click(PANEL_PROGRAM);
        PumpFor(0.1);

        EXPECT_GE(sentThen, 1u);  // the clicks came during the programming
        EXPECT_LT(sentThen, 4u);
        EXPECT_EQ(dimmedThen, (std::vector<int>{1, 1}));
        EXPECT_EQ(sim.commands(), (std::vector<std::string>{"si41", "di42", "tx3", "ch207"}));
        EXPECT_EQ(comMgr.sid, 41);
        EXPECT_EQ(comMgr.chn, 207);
        EXPECT_EQ(settingsPanel, 0) << "the settings dialog opened";
        if (settingsPanel > 0) {
            RemovePopup(0);
            DiscardPanel(settingsPanel);
            settingsPanel = 0;
        }
        for (int control : {PANEL_READ, PANEL_SETTINGS, PANEL_PROGRAM, PANEL_RUN, PANEL_SID, PANEL_DID})
            EXPECT_EQ(dimmed(control), 0) << control;
    }

    // Read works again once the programming is over.
    sim.setFaults(unitsim::Faults{});
    sim.clearReceived();
    click(PANEL_READ);
    EXPECT_EQ(sim.commands(), (std::vector<std::string>{"vr", "rd"}));
}

// Reading the unit again during live reading leaves the parameter group, the
// Program button and the destination identifier dimmed, whether the unit
// reports all its parameters or not.
TEST_F(LumetraTest, ReadDuringLiveReadingKeepsProgramDimmed)
{
    struct Case {
        const char *name;
        std::set<std::string> missing;
    } cases[] = {
        {"whole identification", {}},
        {"the interval missing", {"ITX"}},
    };
    DisplayPanel(mainPanel);
    identify();
    SetLinkFailed(0);
    click(PANEL_RUN);
    ASSERT_EQ(runLabel(), "__Stop");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        unitsim::TagFaults tags;
        tags.missing = c.missing;
        unit().setTagFaults(tags);
        sim.clearReceived();
        click(PANEL_READ);
        EXPECT_EQ(sim.commands().front(), "vr");
        for (int control : {PANEL_PROGRAM, PANEL_SID, PANEL_FREQ, PANEL_ITX, PANEL_DID, PANEL_DID_CAPTION})
            EXPECT_EQ(dimmed(control), 1) << control;
        EXPECT_EQ(dimmed(PANEL_RUN), 0);
        EXPECT_EQ(runLabel(), "__Stop");
    }
    // Stop gives the group back.
    unit().setTagFaults(unitsim::TagFaults{});
    click(PANEL_RUN);
    for (int control : {PANEL_PROGRAM, PANEL_SID, PANEL_DID})
        EXPECT_EQ(dimmed(control), 0) << control;
}

TEST_F(ReceiverTest, ProgrammingAReceiverNeverSendsTheDestination)
{
    identify();
    unit().setRestartSeconds(0.5);
    unit().setAck("OK");  // the word in any letter case
    EXPECT_EQ(press(PANEL_PROGRAM), 0);
    EXPECT_EQ(sim.commands(), (std::vector<std::string>{"si12", "tx5", "ch1"}));
    EXPECT_EQ(popups.count(), 0u);
    EXPECT_EQ(dimmed(PANEL_DID), 1);  // still dimmed for a receiver
    EXPECT_EQ(dimmed(PANEL_PROGRAM), 0);
}

TEST_F(LumetraTest, EveryUnacknowledgedParameterWarns)
{
    identify();
    unit().setResetText("restart");
    press(PANEL_PROGRAM);
    EXPECT_EQ(warnings(popups.seen()), std::vector<std::string>{"RF frequency may have not been programmed."});

    // A unit that answers nothing at all: each step warns, without a line
    // in the event log.
    unitsim::Faults quiet;
    quiet.silent = true;
    sim.setFaults(quiet);
    popups.clear();
    clearHist();
    press(PANEL_PROGRAM);
    EXPECT_EQ(warnings(popups.seen()),
              (std::vector<std::string>{"Source ID may have not been programmed.",
                                        "Destination ID may have not been programmed.",
                                        "TX interval may have not been programmed.",
                                        "RF frequency may have not been programmed."}));
    EXPECT_EQ(popups.count(), 4u);
    EXPECT_TRUE(histLines().empty());
    EXPECT_EQ(sim.commands().size(), 8u);  // programming never stops early
}

TEST_F(LumetraTest, RunStopDimsTheParameterGroup)
{
    identify();
    SetLinkFailed(0);
    press(PANEL_RUN);
    EXPECT_EQ(comMgr.running, 1);
    EXPECT_EQ(runLabel(), "__Stop");
    for (int c : {PANEL_PROGRAM, PANEL_SID, PANEL_DID, PANEL_FREQ, PANEL_ITX, PANEL_DID_CAPTION})
        EXPECT_EQ(dimmed(c), 1) << c;
    EXPECT_EQ(press(PANEL_PROGRAM), UIE_INPUT_BLOCKED);
    press(PANEL_RUN);
    EXPECT_EQ(comMgr.running, 0);
    EXPECT_EQ(runLabel(), "__Run");
    for (int c : {PANEL_PROGRAM, PANEL_SID, PANEL_DID, PANEL_FREQ, PANEL_ITX})
        EXPECT_EQ(dimmed(c), 0) << c;
}

TEST_F(ReceiverTest, StopLeavesAReceiversDestinationDimmed)
{
    identify();
    SetLinkFailed(0);
    press(PANEL_RUN);
    press(PANEL_RUN);
    EXPECT_EQ(dimmed(PANEL_SID), 0);
    EXPECT_EQ(dimmed(PANEL_DID), 1);
    EXPECT_EQ(dimmed(PANEL_DID_CAPTION), 1);
}

TEST_F(LumetraTest, DestinationZeroAsksFirst)
{
    identify();
    choose(PANEL_DID, 5);
    EXPECT_EQ(comMgr.did, 5);
    EXPECT_EQ(popups.count(), 0u);

    popups.push(0);  // No
    choose(PANEL_DID, 0);
    ASSERT_EQ(popups.count(), 1u);
    PopupRequest q = popups.seen()[0];
    EXPECT_EQ(q.kind, "confirm");
    EXPECT_EQ(q.title, "Warning");
    EXPECT_EQ(q.text,
              "When you select this option, the signal will be received by all of the receivers that\n"
              "are within range, including those that are already connected to their own transmitter,\n"
              "and may cause recorded data to be inconsistent. Do you want to proceed?");
    EXPECT_EQ(comMgr.did, 5);
    EXPECT_EQ(ctrlInt(PANEL_DID), 5);

    popups.push(1);  // Yes
    choose(PANEL_DID, 0);
    EXPECT_EQ(comMgr.did, 0);
    EXPECT_EQ(ctrlInt(PANEL_DID), 0);
    popups.clear();
    choose(PANEL_DID, 5);
    EXPECT_EQ(popups.count(), 0u);
}

// Ticks of the interface timer, delivered as the timer delivers them.
TEST_F(LumetraTest, LiveReadingEveryTwiceTheIntervalTicks)
{
    identify();
    SetLinkFailed(0);
    choose(PANEL_ITX, 5);
    auto tick = [] { AppTimer(mainPanel, PANEL_TIMER, EVENT_TIMER_TICK, nullptr, 0, 0); };
    auto reads = [this] {
        int n = 0;
        for (const std::string &c : sim.commands())
            n += c == "rd";
        return n;
    };
    for (int i = 0; i < 5; ++i)
        tick();  // not running: nothing is read, nothing counted
    press(PANEL_RUN);
    for (int i = 1; i <= 9; ++i)
        tick();
    EXPECT_EQ(reads(), 0);
    tick();
    EXPECT_EQ(reads(), 1);
    for (int i = 1; i <= 10; ++i)
        tick();
    EXPECT_EQ(reads(), 2);
    // Stopped, the count goes back to 0: the first reading comes 10 ticks
    // after Run again.
    for (int i = 1; i <= 4; ++i)
        tick();
    press(PANEL_RUN);
    tick();
    press(PANEL_RUN);
    for (int i = 1; i <= 9; ++i)
        tick();
    EXPECT_EQ(reads(), 2);
    tick();
    EXPECT_EQ(reads(), 3);
}

// The panel's own timer (0.5 s): with an interval of 2 a reading comes
// every 2 s.
TEST_F(LumetraTest, LiveReadingPacedByTheInterfaceTimer)
{
    identify();
    SetLinkFailed(0);
    choose(PANEL_ITX, 2);
    unit().setTemperature(80.0);
    SetCtrlAttribute(mainPanel, PANEL_TIMER, ATTR_ENABLED, 1);
    press(PANEL_RUN);
    const double t0 = Timer();
    PumpUntil([this] { return sim.commands().size() >= 3; }, 9.0);
    const double took = Timer() - t0;
    SetCtrlAttribute(mainPanel, PANEL_TIMER, ATTR_ENABLED, 0);
    ASSERT_EQ(sim.commands(), (std::vector<std::string>{"rd", "rd", "rd"}));
    EXPECT_GT(took, 5.5);
    EXPECT_LT(took, 7.5);
    EXPECT_NEAR(ctrlDouble(PANEL_TEMP), 80.0, 1e-4);
}

} // namespace
