// Channel 2's unit in the settings dialog: the recorder's code is read as
// channel 1's ("1 Celsius, any other value Fahrenheit"), so a code the
// two-item selector cannot show is shown as Fahrenheit and an OK that leaves
// it so changes nothing.
#include "marn_panel_fixture.h"

#include "odd_numbers.h"

#include "../../ui/recorder_main_ids.h"
#include "../../ui/zelkmarn_ids.h"

namespace {

class MarnUnits : public MarnPanelTest {
protected:
    void SetUp() override
    {
        MarnPanelTest::SetUp();
        if (HasFatalFailure())
            return;
        settingsPanel = LoadPanel(0, "zelkmarn.uir", SETTINGS);
        ASSERT_GT(settingsPanel, 0);
        GetPanelHandleFromTabPage(settingsPanel, SETTINGS_TAB, 0, &genTab);
        GetPanelHandleFromTabPage(settingsPanel, SETTINGS_TAB, 1, &chartTab);
        GetPanelHandleFromTabPage(settingsPanel, SETTINGS_TAB, 2, &scaleTab);
        comMgr.state = STATE_IDLE;
        comMgr.reopenPort = 1;  // no recorder: the dialog reads no pen scales
    }
    void TearDown() override
    {
        CloseCom(comMgr.comPort.load());  // the dialog's OK opened the port it lists
        DiscardPanel(settingsPanel);
        settingsPanel = genTab = chartTab = scaleTab = 0;
        MarnPanelTest::TearDown();
    }
    int unitLines()
    {
        int n = 0;
        for (auto &[k, l] : hist)
            n += l.find("Global temperature units") != std::string::npos;
        return n;
    }
};

TEST_F(MarnUnits, AnUntouchedOkKeepsAChannel2CodeTheSelectorCannotShow)
{
    comMgr.tempUnit = 2;
    comMgr.humUnit = 2;
    marn::SettingsCB(mainPanel, PANEL_SETTINGS, EVENT_COMMIT, nullptr, 0, 0);
    int shown = -1;
    GetCtrlVal(genTab, GENTAB_HUMUNIT, &shown);
    EXPECT_EQ(shown, 0);  // Fahrenheit
    hist.clear();
    marn::SettingsOkCB(settingsPanel, SETTINGS_OK, EVENT_COMMIT, nullptr, 0, 0);
    EXPECT_EQ(comMgr.humUnit, 2);
    EXPECT_EQ(comMgr.tempUnit, 2);
    EXPECT_EQ(unitLines(), 0);

    // Celsius chosen for channel 2 is a change.
    marn::SettingsCB(mainPanel, PANEL_SETTINGS, EVENT_COMMIT, nullptr, 0, 0);
    SetCtrlVal(genTab, GENTAB_HUMUNIT, 1);
    marn::SettingsOkCB(settingsPanel, SETTINGS_OK, EVENT_COMMIT, nullptr, 0, 0);
    EXPECT_EQ(comMgr.humUnit, 1);
    EXPECT_EQ(comMgr.tempUnit, 2);
    EXPECT_EQ(unitLines(), 1);
}

// The table of odd value texts as run replies and as single readings: a
// number is whole degrees by its low 16 bits, anything else no reading.
TEST_F(MarnUnits, OddValueTextsInTheRepliesAreNumbersOrNoReading)
{
    for (const OddNumber &row : OddNumbers()) {
        if (row.text.size() > 48)
            continue;
        SCOPED_TRACE(Shown(row.text));
        const std::optional<int> v = OddLow16(row);
        SetRx(row.text + "\r");
        float degrees = -1;
        EXPECT_EQ(marn::ReadFramedReading(degrees), v ? ::ChannelReply::Value : ::ChannelReply::Unusable);
        if (v) {
            EXPECT_EQ(degrees, static_cast<float>(*v));
        }
        if (row.text.size() < 5)
            continue;  // too short for a run reply
        SetRx(";" + row.text + "\r");
        degrees = -1;
        EXPECT_EQ(marn::ReadChannelReply(degrees), v ? ::ChannelReply::Value : ::ChannelReply::Unusable);
        if (v) {
            EXPECT_EQ(degrees, static_cast<float>(*v));
        }
    }
}

} // namespace
