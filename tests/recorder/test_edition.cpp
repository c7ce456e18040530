// Each core function that a program can replace hands over to the program's
// function when its description names one, and runs the core's own when it
// does not; callbacks by name follow the program made current last.
#include "test_edition.h"
#include "program_state.h"

#include "../../ui/recorder_main_ids.h"
#include "data/cycpanel_ids.h"
#include "alarms.h"
#include "chartlog.h"
#include "controls.h"
#include "charts.h"
#include "cycle.h"
#include "device_record.h"
#include "dialogs.h"
#include "identify.h"
#include "monitor.h"
#include "panels.h"
#include "service.h"
#include "settings.h"
#include "startup.h"
#include "stripchart.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>

namespace {

using testedition::Calls;
using testedition::TestEdition;

// Runs each test with the stub edition current. TearDown puts the Fosk edition back, because the
// current edition is shared by the whole program and would carry over into later tests.
class EditionEntries : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetRecorderState();
        UseEdition(TestEdition());
        // The list of calls lasts as long as the program, so notes from earlier tests must go.
        // Clearing comes last, so nothing noted during the set-up counts either.
        Calls().clear();
    }
    void TearDown() override { UseEdition(FoskEdition()); }
};

TEST_F(EditionEntries, EveryReplaceableEntryRunsTheProgramsFunction)
{
    const std::tm when{};
    // Each row pairs the name a stub notes with a call of the core function of that name. Integer
    // stubs return 11, which is note's 1 plus 10, so the result must have come through from the
    // stub.
    struct Entry {
        const char *name;
        std::function<void()> call;
    } entries[] = {
        {"FindUnit", [] { EXPECT_EQ(FindUnit(), 11); }},
        {"QueryUnit", [] { EXPECT_EQ(QueryUnit(), 11); }},
        {"ParseQueryReading", [] {
             // The start value 0 is replaced by 43.5 times the channel: 2 gives 87. The check
             // therefore covers the channel handed in as well as the reading handed back.
             float reading = 0;
             EXPECT_EQ(ParseQueryReading(2, reading), ChannelReply::Open);
             EXPECT_FLOAT_EQ(reading, 87.0f);
         }},
        {"CheckPenScale", [] { EXPECT_EQ(CheckPenScale(), 11); }},
        {"CheckCalibration", [] { EXPECT_EQ(CheckCalibration(), 11); }},
        {"GetTemp", [] { EXPECT_FLOAT_EQ(GetTemp(), 41.5f); }},
        {"GetTempUnitStr", [] { EXPECT_STREQ(GetTempUnitStr(), "degC"); }},
        {"GetHumidity", [] { EXPECT_FLOAT_EQ(GetHumidity(), 42.5f); }},
        {"GetHumidityUnitStr", [] { EXPECT_STREQ(GetHumidityUnitStr(), "mA"); }},
        {"GetLal", [] { EXPECT_FLOAT_EQ(GetLal(), 1.5f); }},
        {"GetHal", [] { EXPECT_FLOAT_EQ(GetHal(), 2.5f); }},
        {"GetLal2", [] { EXPECT_FLOAT_EQ(GetLal2(), 3.5f); }},
        {"GetHal2", [] { EXPECT_FLOAT_EQ(GetHal2(), 4.5f); }},
        {"copySettingDefaults", [] { copySettingDefaults(); }},
        {"ShowProgramPanels", [] { ShowProgramPanels(); }},
        {"StoreUnitRegister", [] { EXPECT_FALSE(StoreUnitRegister("1")); }},
        {"ApplyOwnSettings", [] { ApplyOwnSettings(); }},
        {"PasswordAccepted", [] { PasswordAccepted(); }},
        {"ProcessComCallback", [] { EXPECT_EQ(ProcessComCallback(), 11); }},
        {"OpenRunTempLog", [] { OpenRunTempLog(); }},
        {"SaveChart", [] { SaveChart(); }},
        {"CloseChartLog", [] { CloseChartLog(); }},
        {"GetStartUpParms", [] { GetStartUpParms(); }},
        {"SaveStartUpParms", [] { SaveStartUpParms(); }},
        {"RequestData", [] { EXPECT_EQ(RequestData(0, 0, EVENT_TIMER_TICK, nullptr, 0, 0), 11); }},
        {"PlotData", [] { EXPECT_EQ(PlotData(0, 0, EVENT_TIMER_TICK, nullptr, 0, 0), 11); }},
        {"startRun", [] { startRun(); }},
        {"stopRun", [] { stopRun(); }},
        {"OpenRunLog", [] { EXPECT_EQ(OpenRunLog(), 11); }},
        {"RunStartLine", [] { EXPECT_EQ(RunStartLine(), "started"); }},
        {"CloseRunLog", [] { CloseRunLog(); }},
        {"PollUnitCleanup", [] { PollUnitCleanup(0); }},
        {"QuitRun", [] { QuitRun(); }},
        {"ScaleChartTemp", [] { ScaleChartTemp(); }},
        {"ScaleChartHum", [] { ScaleChartHum(); }},
        {"ChangeUnitsTemp", [] { ChangeUnitsTemp(1); }},
        {"ChangeUnitsHum", [] { ChangeUnitsHum(0); }},
        {"NotifyAlaram", [] { NotifyAlaram(1); }},
        {"NotifyAlaram2", [] { NotifyAlaram2(0); }},
        {"UpdateLALQuartz", [] { UpdateLALQuartz(); }},
        {"UpdateHALQuartz", [] { UpdateHALQuartz(); }},
        {"UpdateLALQuartz2", [] { UpdateLALQuartz2(); }},
        {"UpdateHALQuartz2", [] { UpdateHALQuartz2(); }},
        {"ChartLogDataLine", [&] { EXPECT_EQ(ChartLogDataLine(when, 1.0, 2.0), "own line"); }},
    };
    for (const Entry &e : entries) {
        SCOPED_TRACE(e.name);
        Calls().clear();
        e.call();
        // Comparing the whole list proves that the right stub ran, that it ran once, and that no
        // other stub ran with it.
        EXPECT_EQ(Calls(), std::vector<std::string>{e.name});
    }
    // The deadbands are plain values of the description and not functions, so they note nothing
    // and stand outside the table.
    EXPECT_FLOAT_EQ(GetAlarmDeadband(), 0.25f);
    EXPECT_FLOAT_EQ(GetAlarmDeadband2(), 7.0f);
}

TEST_F(EditionEntries, TheCoresOwnCallersReachTheProgramsFunctions)
{
    // GO by the recorder's state: the handshake, the start and the stop of
    // a run are the program's.
    struct Case {
        int state;
        std::vector<std::string> calls;
    } cases[] = {
        {STATE_NO_UNIT, {"FindUnit", "QueryUnit"}},
        {STATE_IDLE, {"startRun"}},
        {STATE_MONITORING, {"stopRun"}},
    };
    for (const Case &c : cases) {
        Calls().clear();
        comMgr.state = c.state;
        // Called directly, this is the core's GoCB. The edition's own GoCB is reached only through
        // the lookup by name.
        GoCB(0, 0, EVENT_COMMIT, nullptr, 0, 0);
        EXPECT_EQ(Calls(), c.calls) << c.state;
    }
    // The state is global, so the last row's value is not left behind.
    comMgr.state = STATE_NO_UNIT;
}

TEST_F(EditionEntries, TheCoresStartOfARunTakesTheProgramsLogStep)
{
    // Only the log step is the program's: the core's start runs and stops
    // where that step says the user cancelled.
    static const Edition cancelling = [] {
        Edition e = FoskEdition();
        // note returns 1, so this step returns 0, which the start takes as a cancel.
        e.functions.OpenRunLog = [] { return testedition::note("OpenRunLog") - 1; };
        return e;
    }();
    UseEdition(cancelling);
    comMgr.state = STATE_IDLE;
    GoCB(0, 0, EVENT_COMMIT, nullptr, 0, 0);
    EXPECT_EQ(Calls(), std::vector<std::string>{"OpenRunLog"});
    // A cancelled start must leave the recorder idle, not half way into a run.
    EXPECT_EQ(comMgr.state.load(), STATE_IDLE);
    comMgr.state = STATE_NO_UNIT;
}

TEST_F(EditionEntries, WithoutOwnFunctionsTheCoresRun)
{
    // Replaces the stub edition chosen by SetUp, so each value below has to come from the core or
    // from the Fosk description.
    UseEdition(FoskEdition());
    comMgr.temperature = 12.5f;
    comMgr.tempUnit = 0;
    comMgr.lal2 = -3.0f;
    EXPECT_FLOAT_EQ(GetTemp(), 12.5f);
    EXPECT_STREQ(GetTempUnitStr(), "F");
    EXPECT_FLOAT_EQ(GetLal2(), -3.0f);
    EXPECT_FLOAT_EQ(GetAlarmDeadband(), 0.5f);
    EXPECT_FLOAT_EQ(GetAlarmDeadband2(), 3.0f);
    std::tm when{};
    // tm_mon counts from 0, so month 2 is printed as 3 and the line starts with 3/5.
    when.tm_mon = 2;
    when.tm_mday = 5;
    EXPECT_EQ(ChartLogDataLine(when, 21.5, 45.0), "3/5 00:00:00     21.5  \t\t\t45.0");
    // An empty list shows that no stub of the edition used before is still reached.
    EXPECT_TRUE(Calls().empty());
}

TEST_F(EditionEntries, NotConnectedLookTakesTheProgramsLabelAndKeepsTheKey)
{
    setenv("KORVO_UI_DIR", (std::string(std::getenv("KORVO_TEST_SOURCE_DIR")) + "/tests/recorder/data").c_str(), 1);
    RegisterStripChartControl();
    // The names of the panel's objects are registered before the load, which asks for the panel by
    // its number.
    RegisterPanelIds("cycpanel.uir", CycPanelIds, int(std::size(CycPanelIds)));
    mainPanel = LoadPanel(0, "cycpanel.uir", PANEL);
    ASSERT_GT(mainPanel, 0);
    auto label = [] {
        char text[64] = {};
        GetCtrlAttribute(mainPanel, PANEL_GO, ATTR_LABEL_TEXT, text);
        return std::string(text);
    };
    auto key = [] {
        int k = 0;
        GetCtrlAttribute(mainPanel, PANEL_GO, ATTR_SHORTCUT_KEY, &k);
        return k;
    };
    UseEdition(FoskEdition());
    EnableFind();
    EXPECT_EQ(label(), "F__IND");
    // The double underscore in the label marks the letter after it, and that letter is also the
    // shortcut key.
    EXPECT_EQ(key(), VAL_MENUKEY_MODIFIER | 'I');
    EnableUser();
    // The key is read after EnableUser, so it is the one in force when the button leaves its find
    // look.
    const int goKey = key();
    UseEdition(TestEdition());
    EnableFind();
    EXPECT_EQ(label(), "Find");
    // The test edition gives 0 as its find key. That means no key of its own, so the button keeps
    // the one it had.
    EXPECT_EQ(key(), goKey);
    DiscardPanel(mainPanel);
    // The handle is global and would otherwise still name the discarded panel.
    mainPanel = 0;
}

TEST_F(EditionEntries, CallbacksByNameFollowTheProgramMadeCurrent)
{
    // The second round switches back from the test edition, so a lookup that only ever added
    // names, or kept the first one found, would fail.
    for (int round = 0; round < 2; ++round) {
        UseEdition(FoskEdition());
        EXPECT_EQ(FindCtrlCallback("SettingsCB"), &core::SettingsCB);
        EXPECT_EQ(FindCtrlCallback("GoCB"), &GoCB);
        EXPECT_EQ(FindMenuCallback("MenuAbout"), &MenuAbout);
        EXPECT_EQ(FindCtrlCallback("RescalePen"), &RescalePen);
        UseEdition(TestEdition());
        EXPECT_EQ(FindCtrlCallback("SettingsCB"), &testedition::SettingsCB);
        EXPECT_EQ(FindCtrlCallback("GoCB"), &testedition::GoCB);
        EXPECT_EQ(FindMenuCallback("MenuAbout"), &testedition::MenuAbout);
        EXPECT_EQ(FindCtrlCallback("RescalePen"), &RescalePen);  // not replaced: the core's
    }
}

} // namespace
