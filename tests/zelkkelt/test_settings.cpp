// The settings dialog with the real panels: what OK applies (unit texts,
// input type, zoom or process ranges on the charts, the setpoint readouts),
// what it refuses, what Cancel undoes, the range checks and the pen limits.
#include "kelt_fixture.h"

#include "service.h"
#include "settings.h"
#include "stripchart.h"

namespace {

// Each test starts with the dialog open over known settings. The tests set controls and call the
// callbacks themselves, then look at the record, the charts, the popups and the commands sent.
class KeltSettings : public KeltTest {
protected:
    void SetUp() override
    {
        KeltTest::SetUp();
        loadPanels();
        openPort();
        kelt::keltMgr.procLower = 4.0f;
        kelt::keltMgr.procUpper = 20.0f;
        kelt::keltMgr.procLower2 = 0.0f;
        kelt::keltMgr.procUpper2 = 200.0f;
        kelt::SetUnitText(kelt::keltMgr.unit1, "mA");
        kelt::SetUnitText(kelt::keltMgr.unit2, "bar");
        // List and record get the same code, so an OK without a touch on the list counts as no
        // change.
        kelt::FillInputList(1);
        kelt::keltMgr.inputType = 1;
        kelt::ShowProcessRanges();
        comMgr.hal = 50.0f;   // 12.0 mA
        comMgr.hal2 = 25.0f;  // 50.0 bar
        comMgr.state = STATE_IDLE;
        open();
    }
    // Fills the dialog from the settings in force; clearing the popups first leaves messages()
    // with those of the new round only.
    void open()
    {
        popups.clear();
        kelt::SettingsCB(mainPanel, PANEL_SETTINGS, EVENT_COMMIT, nullptr, 0, 0);
    }
    void ok() { kelt::SettingsOkCB(settingsPanel, SETTINGS_OK, EVENT_COMMIT, nullptr, 0, 0); }
    // Sets both bounds without their check, so a test can leave a range unchecked or call the
    // check itself.
    void setProcess(int lowerCtrl, float lower, int upperCtrl, float upper)
    {
        SetCtrlVal(scaleTab, lowerCtrl, static_cast<double>(lower));
        SetCtrlVal(scaleTab, upperCtrl, static_cast<double>(upper));
    }
    // As the user enters a process range: each bound committed.
    void enterProcess(int lowerCtrl, float lower, int upperCtrl, float upper)
    {
        auto check = lowerCtrl == SCALETAB_PROCLOWER1 ? kelt::ProcessRange : kelt::ProcessRange2;
        SetCtrlVal(scaleTab, lowerCtrl, static_cast<double>(lower));
        // This check sees the new lower bound beside the old upper one: going from 4 to 20 to 0 to
        // 100, it is 0 against 20 here and 0 against 100 below. A new lower bound must therefore
        // also lie under the old upper one.
        check(scaleTab, lowerCtrl, EVENT_COMMIT, nullptr, 0, 0);
        SetCtrlVal(scaleTab, upperCtrl, static_cast<double>(upper));
        check(scaleTab, upperCtrl, EVENT_COMMIT, nullptr, 0, 0);
    }
    std::pair<double, double> yRange(int chart)
    {
        // The control's widget may be the chart itself or a parent with the chart inside it.
        auto *c = qobject_cast<StripChartWidget *>(ControlWidget(mainPanel, chart));
        if (!c)
            c = ControlWidget(mainPanel, chart)->findChild<StripChartWidget *>();
        return {c->yMin(), c->yMax()};
    }
    // Index of the first history line that ends with the text, or -1; comparing two indexes shows
    // the order in which the lines were written.
    int infoIndex(const std::string &text)
    {
        const auto lines = histLines();
        for (size_t i = 0; i < lines.size(); ++i)
            if (HistRecord::endsWith(lines[i].second, text))
                return static_cast<int>(i);
        return -1;
    }
};

const char kReview[] = "Settings: Please review your settings and correct if necessary!";

} // namespace

TEST_F(KeltSettings, OkWithZoomOffShowsTheProcessRangesAndRefreshesTheSetpoints)
{
    EXPECT_EQ(value<int>(chartTab, CHARTTAB_AUTOSCALE), 0);
    enterProcess(SCALETAB_PROCLOWER1, 0.0f, SCALETAB_PROCUPPER1, 100.0f);
    const std::string unit19 = "kPa (gauge, inlet)x";
    ASSERT_EQ(unit19.size(), 19u);
    SetCtrlVal(genTab, GENTAB_UNIT1, unit19.c_str());
    SetCtrlVal(genTab, GENTAB_UNIT2, "psi");
    ok();
    EXPECT_TRUE(messages().empty());
    EXPECT_FLOAT_EQ(kelt::keltMgr.procUpper, 100.0f);
    EXPECT_EQ(std::string(kelt::keltMgr.unit1.data()), unit19);
    EXPECT_STREQ(kelt::keltMgr.unit2.data(), "psi");
    // Channel 2's units first, then channel 1's.
    const int two = infoIndex("Global channel 2 units: psi");
    const int one = infoIndex("Global channel 1 units: " + unit19);
    // Stops at -1, since any index of the other line would then count as later.
    ASSERT_GE(two, 0);
    EXPECT_GT(one, two);
    // The limit stays at 50 percent, so in the new range 0 to 100 it reads 50.0 where it read 12.0
    // in 4 to 20.
    EXPECT_EQ(text(mainPanel, PANEL_SP_TH), "50.0 " + unit19);
    EXPECT_EQ(yRange(PANEL_CHART1), std::make_pair(0.0, 100.0));
    EXPECT_EQ(yRange(PANEL_CHART2), std::make_pair(0.0, 200.0));
    EXPECT_FLOAT_EQ(comMgr.manualMax, 100.0f);
    EXPECT_FLOAT_EQ(comMgr.chartMin, 0.0f);

    // A new process range alone refreshes the setpoints shown in it.
    open();
    enterProcess(SCALETAB_PROCLOWER2, 0.0f, SCALETAB_PROCUPPER2, 20.0f);
    clearHist();
    ok();
    // 25 percent of 0 to 20 is 5.0; in 0 to 200 it was 50.0. The unit is unchanged, so it gets no
    // new history line.
    EXPECT_EQ(text(mainPanel, PANEL_SP_HH), "5.0 psi");
    EXPECT_EQ(countLines(HIST_INFO, "Global channel 2 units: psi"), 0);
    // Reopened, the zoom ranges show what the charts show.
    open();
    EXPECT_FLOAT_EQ(value<float>(chartTab, CHARTTAB_MAX2), 20.0f);
    EXPECT_FLOAT_EQ(value<float>(chartTab, CHARTTAB_MAX1), 100.0f);
}

// One flag serves both channels, so a good check on one clears what a bad check on the other set.
// OK therefore can't rely on the flag alone, and it applies all or nothing: channel 2's good upper
// bound of 50 isn't taken either, and nothing is logged.
TEST_F(KeltSettings, BadProcessRangeRefusesOkEvenAfterALaterGoodCheck)
{
    // Equal bounds, refused when committed...
    setProcess(SCALETAB_PROCLOWER1, 10.0f, SCALETAB_PROCUPPER1, 10.0f);
    kelt::ProcessRange(scaleTab, SCALETAB_PROCUPPER1, EVENT_COMMIT, nullptr, 0, 0);
    EXPECT_EQ(messages(), std::vector<std::string>{"Error: Lower value must be lower than the upper value!"});
    EXPECT_EQ(comMgr.settingsInvalid, 1);
    // ...then a good range elsewhere clears the one flag.
    setProcess(SCALETAB_PROCLOWER2, 0.0f, SCALETAB_PROCUPPER2, 50.0f);
    kelt::ProcessRange2(scaleTab, SCALETAB_PROCUPPER2, EVENT_COMMIT, nullptr, 0, 0);
    EXPECT_EQ(comMgr.settingsInvalid, 0);
    popups.clear();
    clearHist();
    ok();
    EXPECT_EQ(messages(), std::vector<std::string>{kReview});
    EXPECT_FLOAT_EQ(kelt::keltMgr.procLower, 4.0f);
    EXPECT_FLOAT_EQ(kelt::keltMgr.procUpper, 20.0f);
    EXPECT_FLOAT_EQ(kelt::keltMgr.procUpper2, 200.0f);
    EXPECT_TRUE(histLines().empty());
    // Half a unit of span is enough.
    setProcess(SCALETAB_PROCLOWER1, 10.0f, SCALETAB_PROCUPPER1, 10.5f);
    popups.clear();
    ok();
    EXPECT_TRUE(messages().empty());
    EXPECT_FLOAT_EQ(kelt::keltMgr.procUpper, 10.5f);
}

TEST_F(KeltSettings, ZoomOnShowsTheZoomRangesAndLogsAtEveryOk)
{
    SetCtrlVal(chartTab, CHARTTAB_AUTOSCALE, 1);
    ::AutoScaleCheck(chartTab, CHARTTAB_AUTOSCALE, EVENT_COMMIT, nullptr, 0, 0);
    EXPECT_EQ(comMgr.settingsInvalid, 0);
    SetCtrlVal(chartTab, CHARTTAB_MIN1, 8.0);
    SetCtrlVal(chartTab, CHARTTAB_MAX1, 8.3);
    // 0.3 apart passes the box's check, not the range control's.
    ::AutoScaleCheck(chartTab, CHARTTAB_AUTOSCALE, EVENT_COMMIT, nullptr, 0, 0);
    EXPECT_EQ(comMgr.settingsInvalid, 0);
    kelt::ChartRange(chartTab, CHARTTAB_MAX1, EVENT_COMMIT, nullptr, 0, 0);
    EXPECT_EQ(comMgr.settingsInvalid, 1);
    EXPECT_EQ(messages(), std::vector<std::string>{"Problem: Lower value must be lower than the upper value!"});
    SetCtrlVal(chartTab, CHARTTAB_MAX1, 16.0);
    kelt::ChartRange(chartTab, CHARTTAB_MAX1, EVENT_COMMIT, nullptr, 0, 0);
    EXPECT_EQ(comMgr.settingsInvalid, 0);
    // The zoom controls are held inside the process range.
    SetCtrlVal(chartTab, CHARTTAB_MIN2, -50.0);
    EXPECT_FLOAT_EQ(value<float>(chartTab, CHARTTAB_MIN2), 0.0f);
    SetCtrlVal(chartTab, CHARTTAB_MAX2, 150.0);
    popups.clear();
    ok();
    EXPECT_TRUE(messages().empty());
    EXPECT_EQ(kelt::keltMgr.zoom, 1);
    EXPECT_EQ(yRange(PANEL_CHART1), std::make_pair(8.0, 16.0));
    EXPECT_EQ(yRange(PANEL_CHART2), std::make_pair(0.0, 150.0));
    EXPECT_FLOAT_EQ(comMgr.chartMax2, 150.0f);
    // Unchanged, the lines come again; a chart with its option on keeps its range.
    open();
    SetCtrlVal(chartTab, CHARTTAB_OPTION2, 1);
    clearHist();
    ok();
    // The two texts differ by one letter and are counted apart: the first comes once though no
    // range changed, the second not at all with chart 2's option on.
    EXPECT_EQ(countLines(HIST_INFO, "ZoomoScale is ON"), 1);
    EXPECT_EQ(countLines(HIST_INFO, "ZoomScale is ON"), 0);
    EXPECT_FLOAT_EQ(comMgr.chartMax2, 150.0f);
}

// Committing a process range moves the limits of the zoom controls at once, while the record waits
// for OK: the zoom maximum goes from 20 to 50, and Cancel must take it back to 20.
TEST_F(KeltSettings, CancelUndoesTheZoomLimitsOfAnUnconfirmedProcessRange)
{
    setProcess(SCALETAB_PROCLOWER1, 4.0f, SCALETAB_PROCUPPER1, 50.0f);
    kelt::ProcessRange(scaleTab, SCALETAB_PROCUPPER1, EVENT_COMMIT, nullptr, 0, 0);
    double max = 0;
    GetCtrlAttribute(chartTab, CHARTTAB_MAX1, ATTR_MAX_VALUE, &max);
    EXPECT_DOUBLE_EQ(max, 50.0);
    // Set by hand, as the range above is a good one: Cancel must clear the flag too.
    comMgr.settingsInvalid = 1;
    kelt::MSP430Cancel(settingsPanel, SETTINGS_CANCEL, EVENT_COMMIT, nullptr, 0, 0);
    GetCtrlAttribute(chartTab, CHARTTAB_MAX1, ATTR_MAX_VALUE, &max);
    EXPECT_DOUBLE_EQ(max, 20.0);
    EXPECT_EQ(comMgr.settingsInvalid, 0);
    EXPECT_FLOAT_EQ(kelt::keltMgr.procUpper, 20.0f);
    open();
    EXPECT_FLOAT_EQ(value<float>(scaleTab, SCALETAB_PROCUPPER1), 20.0f);
}

TEST_F(KeltSettings, InputTypeGoesOutOnlyWhenChangedAndAsksForAPowerCycle)
{
    ok();
    EXPECT_TRUE(sim.commands().empty());

    open();
    SetCtrlVal(genTab, GENTAB_INPUT, 2);
    ok();
    EXPECT_EQ(sim.commands(), std::vector<std::string>{"ip2"});
    // The record takes the new type as soon as the recorder accepts it; the recorder itself still
    // holds it as pending.
    EXPECT_EQ(kelt::keltMgr.inputType, 2);
    EXPECT_EQ(messages(),
              std::vector<std::string>{"Settings: You must toggle the recorder power for this change to take effect."});
    EXPECT_EQ(countLines(HIST_INFO, "Global input type change: 2"), 1);
    EXPECT_EQ(unit().pendingInputType(), 2);

    unit().setRefuseInputType(true);
    open();
    SetCtrlVal(genTab, GENTAB_INPUT, 0);
    ok();
    // After a refusal the record keeps the type last accepted, and the message about the recorder
    // power isn't shown.
    EXPECT_EQ(kelt::keltMgr.inputType, 2);
    EXPECT_EQ(messages(), std::vector<std::string>{"Settings: Could not set new input type."});
    EXPECT_EQ(countLines(HIST_WARN, "Could not set new input type."), 1);
}

// A code that the list has no item for (kept from elsewhere) is shown as
// the item the list stays on: an OK the user did not touch sends nothing.
TEST_F(KeltSettings, AnUntouchedOkNeverSendsATypeTheUserDidNotChoose)
{
    // Code 7 is in the record but can't be selected in the list. A plain comparison of the list
    // with the record would take the item shown for a change and send it.
    kelt::FillInputList(7);
    kelt::keltMgr.inputType = 7;
    open();
    ok();
    EXPECT_TRUE(sim.commands().empty());
    EXPECT_EQ(kelt::keltMgr.inputType, 7);
    EXPECT_TRUE(messages().empty());

    // The user's own choice still goes out.
    open();
    SetCtrlVal(genTab, GENTAB_INPUT, 3);
    ok();
    EXPECT_EQ(sim.commands(), std::vector<std::string>{"ip3"});
}

TEST_F(KeltSettings, PenLimitsAcceptEqualLimitsAndTakeTheOtherLimit)
{
    // self is the limit just changed and partner the one it is held against; isTop tells which
    // side self is on. A limit past its partner is set equal to it: top 40 with bottom 50 becomes
    // 50, bottom 60 with top 55 becomes 55.
    struct Case {
        int self, partner, selfValue, partnerValue;
        bool isTop;
        int expected;
        const char *message;
    } cases[] = {
        {SCALETAB_UPPERTOP, SCALETAB_UPPERBOTTOM, 50, 50, true, 50, nullptr},
        {SCALETAB_UPPERTOP, SCALETAB_UPPERBOTTOM, 40, 50, true, 50,
         "Error: Upper limit must be equal or higher than lower limit!"},
        {SCALETAB_LOWERBOTTOM, SCALETAB_LOWERTOP, 60, 55, false, 55,
         "Error: Lower limit must be equal or lower than upper limit!"},
        {SCALETAB_UPPERBOTTOM, SCALETAB_UPPERTOP, 0, 120, false, 0, nullptr},
    };
    for (const Case &c : cases) {
        popups.clear();
        SetCtrlVal(scaleTab, c.self, c.selfValue);
        SetCtrlVal(scaleTab, c.partner, c.partnerValue);
        CheckPenLimit(scaleTab, c.self, c.partner, c.isTop);
        EXPECT_EQ(value<int>(scaleTab, c.self), c.expected);
        // A null message stands for no popup.
        EXPECT_EQ(messages(), c.message ? std::vector<std::string>{c.message} : std::vector<std::string>{});
    }
    EXPECT_TRUE(histLines().empty());
}
