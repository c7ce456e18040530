// The pH program's settings dialog: the chart ranges repaired in place, the
// calibration progress dropped at each opening, the temperature unit, and
// the service password that opens the calibration area.
#include "sibo_fixture.h"

#include "charts.h"
#include "dialogs.h"
#include "settings.h"

namespace {

// Values go into controls with SetCtrlVal, which runs no callback; commit() then runs the
// control's callback, and results are read from the controls, the popups and the program's
// globals. comMgr, sibo::phRecord and sibo::calFlags carry state between the dialog and the rest
// of the program. The settings panels have to be loaded before a control is touched, and the
// calibration steps use loadUnlockedSettings() because that area starts dimmed. wire() returns the
// commands sent since its previous call.
float floatValue(int panel, int control)
{
    float v = 0;
    GetCtrlVal(panel, control, &v);
    return v;
}

// The edited bound is moved past the other one: for pH by 0.08 (7/5 with the maximum edited gives
// 7/7.08, with the minimum edited 4.92/5), for temperature by 0.5 (30/30 gives 29.5/30). Equal
// bounds count as wrong.
TEST_F(SiboTest, ChartRangesAreRepairedAtTheBoundJustEdited)
{
    loadSettings();
    struct Case {
        int lower, upper, edited;
        float low, high;  // the pair afterwards
        // What the controls must show after the commit; equal to low and high when nothing is to
        // be repaired.
        float lowAfter, highAfter;
    } cases[] = {
        {CHARTTAB_MIN1, CHARTTAB_MAX1, CHARTTAB_MAX1, 7, 5, 7, 7.08f},
        {CHARTTAB_MIN1, CHARTTAB_MAX1, CHARTTAB_MIN1, 7, 5, 4.92f, 5},
        {CHARTTAB_MIN2, CHARTTAB_MAX2, CHARTTAB_MIN2, 30, 30, 29.5f, 30},
        {CHARTTAB_MIN2, CHARTTAB_MAX2, CHARTTAB_MAX2, 10, 40, 10, 40},  // a good pair stays
    };
    for (const Case &c : cases) {
        popups.clear();
        SetCtrlVal(chartTab, c.lower, static_cast<double>(c.low));
        SetCtrlVal(chartTab, c.upper, static_cast<double>(c.high));
        // Set beforehand, so that a repair that cleared it would show.
        comMgr.settingsInvalid = 1;
        commit(chartTab, c.edited);
        EXPECT_NEAR(floatValue(chartTab, c.lower), c.lowAfter, 1e-4);
        EXPECT_NEAR(floatValue(chartTab, c.upper), c.highAfter, 1e-4);
        EXPECT_EQ(popupTexts().size(), c.lowAfter == c.low && c.highAfter == c.high ? 0u : 1u);
        EXPECT_EQ(comMgr.settingsInvalid, 1) << "the repair leaves the flag alone";
    }
    EXPECT_EQ(lastPopup(), "");
}

TEST_F(SiboTest, AutoScaleOffWithAWrongPhPairRefusesOk)
{
    loadSettings();
    SetCtrlVal(chartTab, CHARTTAB_MIN1, 7.0);
    SetCtrlVal(chartTab, CHARTTAB_MAX1, 5.0);
    // A good temperature pair, so that the pH pair alone causes the error.
    SetCtrlVal(chartTab, CHARTTAB_MIN2, 0.0);
    SetCtrlVal(chartTab, CHARTTAB_MAX2, 50.0);
    SetCtrlVal(chartTab, CHARTTAB_AUTOSCALE, 1);
    commit(chartTab, CHARTTAB_AUTOSCALE);  // the click turns it off
    EXPECT_EQ(popupTexts(), std::vector<std::string>{"Error|Lower value must be lower than the upper value!"});
    EXPECT_EQ(comMgr.settingsInvalid, 1);
    commit(settingsPanel, SETTINGS_OK);
    EXPECT_EQ(lastPopup(), "Settings|Please review your settings and correct if necessary!");
}

// comMgr and phRecord are given values of their own; opening must refill the controls from them
// and clear calFlags.
TEST_F(SiboTest, OpeningTheDialogDropsACalibrationBegunEarlier)
{
    loadUnlockedSettings();
    comMgr.upperPenTop = 8.25f;
    comMgr.upperPenBottom = 3.5f;
    sibo::phRecord.calChannel = 2;
    std::snprintf(sibo::phRecord.phOffsetText.data(), sibo::phRecord.phOffsetText.size(), "%s", "0.12");
    commit(scaleTab, SCALETAB_CALHIGH);
    ASSERT_EQ(sibo::calFlags, sibo::CAL_HIGH);
    sibo::SettingsCB(mainPanel, PANEL_SETTINGS, EVENT_COMMIT, nullptr, 0, 0);
    EXPECT_EQ(sibo::calFlags, 0);
    double top = 0;
    GetCtrlVal(scaleTab, SCALETAB_UPPERTOP, &top);
    EXPECT_NEAR(top, 8.25, 1e-6);
    int channel = 0;
    GetCtrlVal(scaleTab, SCALETAB_CALCHANNEL, &channel);
    EXPECT_EQ(channel, 2);
    // The degree sign and the C are separate literals because \xB0C would be read as one
    // hexadecimal escape.
    EXPECT_EQ(text(scaleTab, SCALETAB_LOWTEXT), "(20\xB0" "C @ 107.8 ohms)");
    EXPECT_EQ(text(scaleTab, SCALETAB_OFFSETTEXT), "0.12");
    popups.clear();
    // With the high point dropped, a save finds no point to store.
    commit(scaleTab, SCALETAB_CALSAVE);
    EXPECT_EQ(lastPopup(), "Settings|Please set either high or low points and then save.");
}

// Through the dialog, as the user changes it: the selector is read at OK.
TEST_F(SiboTest, FahrenheitChosenInTheDialogRelabelsTheTemperatureChannelWithoutConverting)
{
    loadSettings();
    comMgr.humidity = 25.3f;
    comMgr.humUnit = 1;
    commit(mainPanel, PANEL_SETTINGS);
    // -1 is neither unit (1 is Celsius, 0 Fahrenheit), so a value left unwritten would show.
    int shown = -1;
    ASSERT_GE(GetCtrlVal(genTab, GENTAB_HUMUNIT, &shown), 0);
    EXPECT_EQ(shown, 1);
    ASSERT_GE(SetCtrlVal(genTab, GENTAB_HUMUNIT, 0), 0);
    commit(settingsPanel, SETTINGS_OK);
    EXPECT_EQ(comMgr.humUnit, 0);
    EXPECT_EQ(text(mainPanel, PANEL_HUM_UNIT), "\xB0" "F");
    EXPECT_EQ(countLines(HIST_INFO, "Global temperature units: Fahrenheit"), 1);
    EXPECT_FLOAT_EQ(comMgr.humidity, 25.3f);
}

TEST_F(SiboTest, TheServicePasswordOpensTheCalibrationArea)
{
    loadSettings();
    int dimmed = 0;
    GetCtrlAttribute(scaleTab, SCALETAB_CALHIGH, ATTR_DIMMED, &dimmed);
    EXPECT_EQ(dimmed, 1);
    LoadServicePassword();
    EXPECT_EQ(ServicePassword(), "tesko");
    // Called directly, with no password typed, so this covers the unlocking alone.
    sibo::PasswordAccepted();
    for (int c : {SCALETAB_CALCHANNEL, SCALETAB_CALHIGH, SCALETAB_CALLOW, SCALETAB_CALSAVE, SCALETAB_OFFSET,
                  SCALETAB_OFFSETSAVE, SCALETAB_HIGHTEXT, SCALETAB_LOWTEXT}) {
        GetCtrlAttribute(scaleTab, c, ATTR_DIMMED, &dimmed);
        EXPECT_EQ(dimmed, 0) << c;
    }
    GetCtrlAttribute(scaleTab, SCALETAB_CALPASS, ATTR_DIMMED, &dimmed);
    EXPECT_EQ(dimmed, 1);
}

} // namespace

// The reading 25.3 lies between the setpoints 18 and 31.5, so these alone fix the range: a margin
// of 25 gives -7 to 56.5 in Celsius, 35 gives -17 to 66.5 in Fahrenheit.
TEST_F(SiboTest, TheTemperatureChartSpansItsReadingAndSetpointsWithTheUnitsMargin)
{
    struct Case {
        int unit;
        float low, high;
    } cases[] = {{1, 18.0f - 25, 31.5f + 25}, {0, 18.0f - 35, 31.5f + 35}};
    for (const Case &c : cases) {
        comMgr.humUnit = static_cast<std::uint8_t>(c.unit);
        comMgr.humidity = 25.3f;
        comMgr.lal2 = 18.0f;
        comMgr.hal2 = 31.5f;
        ::ScaleChartHum();
        EXPECT_FLOAT_EQ(comMgr.chartMin2, c.low) << c.unit;
        EXPECT_FLOAT_EQ(comMgr.chartMax2, c.high) << c.unit;
    }
}

// A point or a store the recorder refuses is told and not logged (the
// thermocouple program logs its refusals), and arms nothing.
TEST_F(SiboTest, RefusedCalibrationStepsAreToldUnloggedAndArmNothing)
{
    loadUnlockedSettings();
    sim.recorder()->setRefuseCalibration(true);
    SetCtrlVal(scaleTab, SCALETAB_CALCHANNEL, 2);
    commit(scaleTab, SCALETAB_CALHIGH);
    commit(scaleTab, SCALETAB_CALLOW);
    EXPECT_EQ(wire(), (std::vector<std::string>{"i2u80", "i2l20"}));
    EXPECT_EQ(sibo::calFlags, 0);
    // Set by hand: the refused points armed nothing, and without a flag the save would stop before
    // sending "i2c".
    sibo::calFlags = sibo::CAL_LOW;
    commit(scaleTab, SCALETAB_CALSAVE);
    EXPECT_EQ(wire(), std::vector<std::string>{"i2c"}) << "no offset reset after a refused store";
    EXPECT_EQ(popupTexts(), (std::vector<std::string>{
                                "Warning|High point calibration was not set properly.\nPlease try again.",
                                "Warning|Low point calibration was not set properly.\nPlease try again.",
                                "Warning|Calibration was not saved properly.\nPlease try again.",
                            }));
    // Lines are matched by their ending, so a logged copy of one of these messages would be found
    // by its last sentence.
    EXPECT_EQ(countLines(HIST_WARN, "Please try again."), 0);
}
