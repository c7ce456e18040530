// The program's panel files and description: every constant resolves, the
// core's callbacks are there, the core's entries hand over to it, the password's effect, and the chart log of a run
// byte for byte with two unit texts of full length.
#include "kelt_fixture.h"
#include "file_text.h"

#include "chartlog.h"
#include "alarms.h"
#include "identify.h"
#include "monitor.h"
#include "service.h"
#include "settings.h"
#include "startup.h"

#include "fileio.h"

#include <fstream>
#include <iterator>

namespace {

} // namespace

// The program's own callbacks: tests/recorder/test_entries.cpp.
TEST_F(KeltTest, PanelConstantsResolveAndTheCoresCallbacksAreThere)
{
    std::string missing;
    EXPECT_EQ(CheckPanelIds("zelkkelt.uir", &missing), 0) << missing;
    // The core's callbacks the panels name are there too.
    for (const char *name : {"GoCB", "QuitCB", "AppTimer", "RescalePen", "Download", "Erase", "PaperChartRangeUpper"})
        EXPECT_NE(FindCtrlCallback(name), nullptr) << name;
}

// Readings and alarm limits are held as percentages of each channel's process range, and the
// core's getters must hand them out in process units: lower + percent / 100 * (upper - lower).
// Channel 1 at 50 in 4 to 20 gives 4 + 0.5 * 16 = 12, channel 2 at 25 in -10 to 10 gives -10 +
// 0.25 * 20 = -5.
TEST_F(KeltTest, CoreEntriesHandOverToTheProgram)
{
    loadPanels();
    kelt::keltMgr.procLower = 4.0f;
    kelt::keltMgr.procUpper = 20.0f;
    kelt::keltMgr.procLower2 = -10.0f;
    kelt::keltMgr.procUpper2 = 10.0f;
    kelt::SetUnitText(kelt::keltMgr.unit1, "mA");
    kelt::SetUnitText(kelt::keltMgr.unit2, "V");
    comMgr.temperature = 50.0f;
    comMgr.humidity = 25.0f;
    comMgr.hal = 100.0f;
    comMgr.lal = 0.0f;
    comMgr.hal2 = 75.0f;
    comMgr.lal2 = 0.0f;
    EXPECT_FLOAT_EQ(GetTemp(), 12.0f);
    EXPECT_FLOAT_EQ(GetHumidity(), -5.0f);
    EXPECT_FLOAT_EQ(GetHal(), 20.0f);
    EXPECT_FLOAT_EQ(GetLal(), 4.0f);
    EXPECT_FLOAT_EQ(GetHal2(), 5.0f);
    EXPECT_FLOAT_EQ(GetLal2(), -10.0f);
    EXPECT_STREQ(GetTempUnitStr(), "mA");
    EXPECT_STREQ(GetHumidityUnitStr(), "V");
    EXPECT_FLOAT_EQ(GetAlarmDeadband(), 0.5f);
    EXPECT_FLOAT_EQ(GetAlarmDeadband2(), 3.0f);
    EXPECT_EQ(RunStartLine(), "Monitoring with channel 1: 12.0 (mA) channel 2: -5.0 (V)");
    UpdateHALQuartz2();
    EXPECT_EQ(text(mainPanel, PANEL_SP_HH), "5.0 V");
    NotifyAlaram(1);
    NotifyAlaram2(1);
    NotifyAlaram2(0);
    // The formats differ by channel: channel 1 has one decimal and a space before the unit,
    // channel 2 neither. The argument picks the alarm, 1 for high and 0 for low.
    EXPECT_EQ(countLines(HIST_WARN, "High alarm reached: 20.0 mA"), 1);
    EXPECT_EQ(countLines(HIST_WARN, "High alarm reached: 5V"), 1);
    EXPECT_EQ(countLines(HIST_WARN, "Low alarm reached: -10V"), 1);
    EnableFind();
    char label[32] = {};
    GetCtrlAttribute(mainPanel, PANEL_GO, ATTR_LABEL_TEXT, label);
    EXPECT_STREQ(label, "Find");

    // A correct service password dims the password entry of the menu bar.
    kelt::PasswordAccepted();
    // Starts at 0, so a read that fails can't pass for a dimmed entry.
    int dimmed = 0;
    GetMenuBarAttribute(GetPanelMenuBar(mainPanel), MENUBAR_SERVICE_PASSWORD, ATTR_DIMMED, &dimmed);
    EXPECT_EQ(dimmed, 1);
}

TEST_F(KeltTest, ChartLogNamesBothChannelsWithTheirWholeUnitTexts)
{
    // Fixes the zone for the whole process, so that local times don't depend on the machine; tzset
    // makes the C library take up the variable.
    setenv("TZ", "UTC", 1);
    tzset();
    loadPanels();
    const std::string unit1(29, 'a'), unit2(29, 'b');
    kelt::SetUnitText(kelt::keltMgr.unit1, unit1.c_str());
    kelt::SetUnitText(kelt::keltMgr.unit2, unit2.c_str());
    kelt::keltMgr.procUpper = 200.0f;
    comMgr.temperature = 45.5f;
    comMgr.humidity = 50.0f;
    comMgr.logToFile = 1;
    popups.push(VAL_NEW_FILE_SELECTED, "kelt.log");
    ASSERT_NE(prepareLogFile(1), 0);
    StreamDataToFile();
    prepareLogFile(0);
    const std::string bytes = ReadText("kelt.log");
    std::vector<std::string> lines;
    // Splits at each CR LF pair. Empty lines stay in, so the indexes below are true line
    // positions; text after the last pair is dropped.
    for (size_t at = 0, end; (end = bytes.find("\r\n", at)) != std::string::npos; at = end + 2)
        lines.push_back(bytes.substr(at, end - at));
    ASSERT_GE(lines.size(), 10u) << bytes;
    EXPECT_EQ(lines[0], std::string(43, '-'));
    EXPECT_EQ(lines[1], "Report: ZELK-KELT Chart Data");
    const std::string heading = std::string(18, ' ') + "CHANNEL 1(" + unit1 + ")" + std::string(5, ' ') +
                                "CHANNEL 2(" + unit2 + ")";
    ASSERT_EQ(heading.size(), 103u);
    EXPECT_EQ(lines[7], heading);
    // 45.5 percent of 0 to 200 is 91.0; channel 2 keeps the range of the fresh record, in which 50
    // percent reads 50.0.
    EXPECT_NE(lines[9].find("     91.0  \t\t\t50.0"), std::string::npos) << lines[9];
}

TEST_F(KeltTest, FinishingTheRunLogLeavesTheTemporaryLogFileAlone)
{
    // The length is given because the text starts with zero bytes: built from the pointer alone,
    // the string would be empty.
    const std::string other = std::string("\0\0\0kept\r\n", 9);
    // The stream is a temporary, closed at the end of this statement, so the bytes are in the file
    // before the run log starts.
    std::ofstream("localfile.txt", std::ios::binary) << other;
    comMgr.logToFile = 1;
    popups.push(VAL_NEW_FILE_SELECTED, "run.log");
    ASSERT_NE(prepareLogFile(1), 0);
    StreamDataToFile();
    prepareLogFile(0);
    EXPECT_EQ(tfp, 0);
    EXPECT_EQ(ReadText("localfile.txt"), other);
}
