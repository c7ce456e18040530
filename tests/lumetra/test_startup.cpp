// The three registry values read at start and written at quit.
#include "lumetra_fixture.h"

#include "registry.h"
#include "services.h"
#include "settings.h"

namespace {

class LumetraRegistry : public ::testing::Test {
protected:
    void SetUp() override
    {
        ResetDeviceRecord();
        UseLumetra(LumetraProgram());
        comMgr.comPort = 1;
        comMgr.showHistory = 1;
        comMgr.sound = 1;
        // Each case starts without the key's values.
        RegEditStoredKey(REGKEY_HKLM, LUMETRA_KEY, [](std::vector<RegStoredValue> &values) {
            values.clear();
            return true;
        });
    }
    void TearDown() override { SetHistObserver(nullptr); }
    void write(const char *name, unsigned v) { ASSERT_EQ(RegWriteULong(REGKEY_HKLM, LUMETRA_KEY, name, v, 0), 0); }
    std::vector<std::string> names()
    {
        std::vector<RegStoredValue> values;
        std::vector<std::string> out;
        if (RegReadStoredKey(REGKEY_HKLM, LUMETRA_KEY, values))
            for (const RegStoredValue &v : values)
                out.push_back(v.name + (v.type == REG_DWORD ? "" : "?"));
        return out;
    }
    void expectDefaults()
    {
        EXPECT_EQ(comMgr.comPort, 1);
        EXPECT_EQ(comMgr.showHistory, 1);
        EXPECT_EQ(comMgr.sound, 1);
    }
    PopupScript popups;
};

const char WARNING[] = "Some program information could not be retrieved. Defaults will be used.";

TEST_F(LumetraRegistry, ThreeValuesAreRead)
{
    write("COM", 4);
    write("HIST", 0);
    write("SOUND", 0);
    GetStartUpParms();
    EXPECT_EQ(comMgr.comPort, 4);
    EXPECT_EQ(comMgr.showHistory, 0);
    EXPECT_EQ(comMgr.sound, 0);
    EXPECT_EQ(popups.count(), 0u);
}

TEST_F(LumetraRegistry, AnotherNumberOfValuesKeepsTheDefaults)
{
    GetStartUpParms();  // no key
    write("COM", 4);
    write("HIST", 0);
    GetStartUpParms();  // two values
    expectDefaults();
    write("SOUND", 0);
    write("EXTRA", 9);
    GetStartUpParms();  // four
    expectDefaults();
    std::vector<PopupRequest> seen = popups.seen();
    ASSERT_EQ(seen.size(), 3u);
    for (const PopupRequest &r : seen) {
        EXPECT_EQ(r.title, "Warning");
        EXPECT_EQ(r.text, WARNING);
    }
}

// A value of another type, or under another name, keeps its default.
TEST_F(LumetraRegistry, AValueThatCannotBeReadKeepsItsDefault)
{
    write("COM", 4);
    ASSERT_EQ(RegWriteString(REGKEY_HKLM, LUMETRA_KEY, "HIST", reinterpret_cast<const unsigned char *>("0")), 0);
    write("SOUNDS", 0);
    GetStartUpParms();
    EXPECT_EQ(comMgr.comPort, 4);
    EXPECT_EQ(comMgr.showHistory, 1);
    EXPECT_EQ(comMgr.sound, 1);
    EXPECT_EQ(popups.count(), 0u);
}

TEST_F(LumetraRegistry, QuitWritesExactlyTheThreeValues)
{
    comMgr.comPort = 12;
    comMgr.showHistory = 0;
    comMgr.tempUnit = 1;  // not saved
    SaveStartUpParms();
    EXPECT_EQ(names(), (std::vector<std::string>{"COM", "HIST", "SOUND"}));
    comMgr.comPort = 1;
    comMgr.showHistory = 1;
    GetStartUpParms();
    EXPECT_EQ(comMgr.comPort, 12);
    EXPECT_EQ(comMgr.showHistory, 0);
    EXPECT_EQ(popups.count(), 0u);
}

} // namespace

namespace {

TEST(LumetraPanels, EveryConstantNamesAnObjectOfItsPanel)
{
    setenv("KORVO_UI_DIR", (std::string(std::getenv("KORVO_TEST_SOURCE_DIR")) + "/ui").c_str(), 1);
    std::string missing;
    EXPECT_EQ(CheckPanelIds("lumetra.uir", &missing), 0) << missing;
}

// The splash lasts 11 interface-timer ticks; then the program panels come
// up, the port opens at 115200 and the unit is identified and read.
TEST_F(LumetraTest, SplashGivesWayToTheProgramPanelsOnTheEleventhTick)
{
    intro = LoadPanel(0, "lumetra.uir", SPLASH);
    ASSERT_GT(intro, 0);
    auto tick = [] { AppTimer(mainPanel, PANEL_TIMER, EVENT_TIMER_TICK, nullptr, 0, 0); };
    for (int i = 0; i < 10; ++i)
        tick();
    EXPECT_GT(intro, 0);
    EXPECT_TRUE(sim.commands().empty());
    tick();
    EXPECT_EQ(intro, 0);
    EXPECT_EQ(sim.commands(), (std::vector<std::string>{"vr", "rd"}));
    EXPECT_EQ(comMgr.linkOk, 1);
    EXPECT_EQ(countLines(HIST_STAT, "Program started!"), 1);
    EXPECT_EQ(title(), "LUMETRA Configurator - [Transmitter]");
    BannerState banner = TitleBannerState();
    EXPECT_GT(banner.child, 0);
    EXPECT_GT(banner.textLength, 0);
    int visible = -1;
    GetPanelAttribute(historyHandle, ATTR_VISIBLE, &visible);
    EXPECT_EQ(visible, 0);  // showHistory 0: hidden, the start still logged
    EXPECT_EQ(popups.count(), 0u);
}

// Without its description the configurator does not start: a message on
// stderr and 1, before the run-time or any panel.
TEST(LumetraStart, RefusesWithoutItsDescription)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    char name[] = "lumetra";
    char *argv[] = {name, nullptr};
    EXPECT_EXIT(std::_Exit(LumetraMain(Program{}, 1, argv)), ::testing::ExitedWithCode(1),
                "no program description: the program cannot start");
}

} // namespace
