// What a recorder program's description hands the interface services.
#include "../../ui/recorder_ids.h"
#include "program_state.h"
#include "../../ui/recorder_main_ids.h"
#include "device_record.h"
#include "edition.h"
#include "startup.h"

#include <gtest/gtest.h>

TEST(EditionProgram, UseEditionHandsTheServicesTheRecordersDescription)
{
    ResetRecorderState();
    static Edition e = FoskEdition();
    e.programName = "testprogram";
    e.panelFile = "testprogram.uir";
    e.banner.format = "TELMARIS\xAE ZELK Access  _Version %s  -  ";
    e.banner.width = 850;
    UseEdition(e);
    const Program &p = CurrentProgram();
    EXPECT_STREQ(p.programName, "testprogram");
    EXPECT_STREQ(p.panelFile, "testprogram.uir");
    EXPECT_EQ(p.banner.width, 850);
    EXPECT_EQ(p.banner.restart, 750);
    EXPECT_STREQ(p.about.title, e.about.title);
    // The about panel the recorder programs share, unless an edition names its own.
    EXPECT_EQ(p.about.panel, ABOUT);
    EXPECT_EQ(p.about.lines[4], ABOUT_COPYRIGHT);
    EXPECT_EQ(p.about.hidden[0], ABOUT_SPARE);
    EXPECT_EQ(p.unitLabels[0], PANEL_TEMP_UNIT);
    EXPECT_EQ(p.waitText, MAGICMSG_TEXT);
    EXPECT_STREQ(CurrentHistoryWording().eraseTitle, "Erase History");

    // The state the services read is the device record's.
    comMgr.humidity = 47.5f;
    EXPECT_FLOAT_EQ(GetHumidity(), 47.5f);
    comMgr.showHistory = 1;
    AppHideHistory();
    EXPECT_EQ(comMgr.showHistory, 0);
    EXPECT_EQ(p.firmwareInfo.data(), comMgr.firmwareInfo.data());
    EXPECT_EQ(p.quitRoutine, QuitRoutine);
    UseEdition(FoskEdition());
}
