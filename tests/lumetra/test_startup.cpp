// The three registry values read at start and written at quit.
#include "lumetra_fixture.h"

#include "registry.h"
#include "services.h"
#include "settings.h"
#include "sound.h"

#include <QCoreApplication>
#include <QTimer>

#include <filesystem>
#include <fstream>
#include <sys/wait.h>
#include <unistd.h>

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
    RegisterPanelIds("lumetra.uir", LumetraIds, int(std::size(LumetraIds)));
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

namespace {

// The whole program, run once in a process of its own (its start-up state
// lives for one run): LumetraStartSound starts this test in a child with the
// SOUND value to store and the file for the sounds played. The program quits
// through its own quit path once the splash is up.
TEST(LumetraStartSoundChild, DISABLED_RunsTheProgramOnce)
{
    const char *sound = std::getenv("KORVO_CHILD_SOUND");
    const char *out = std::getenv("KORVO_CHILD_SOUNDS_FILE");
    ASSERT_TRUE(sound && out);
    setenv("KORVO_UI_DIR", (std::string(std::getenv("KORVO_TEST_SOURCE_DIR")) + "/ui").c_str(), 1);
    for (auto [name, v] : {std::pair{"COM", 7u}, {"HIST", 0u}, {"SOUND", unsigned(std::atoi(sound))}})
        ASSERT_EQ(RegWriteULong(REGKEY_HKLM, LUMETRA_KEY, name, v, 0), 0);
    ClearSoundCallLog();
    bool splashSeen = false;
    const double start = Timer();
    auto *t = new QTimer(QCoreApplication::instance());
    t->setInterval(10);
    QObject::connect(t, &QTimer::timeout, t, [&, t] {
        splashSeen = splashSeen || intro > 0;
        if (splashSeen || Timer() - start > 10.0) {
            t->deleteLater();
            t->stop();
            QuitRoutine();
        }
    });
    t->start();
    char name[] = "lumetra";
    char *argv[] = {name, nullptr};
    EXPECT_EQ(LumetraMain(LumetraProgram(), 1, argv), 0);
    EXPECT_TRUE(splashSeen);
    std::ofstream f(out);
    for (const std::string &c : SoundCallLog())
        f << c << "\n";
}

// The splash plays "Get Ready.wav" (a name looked up in the working
// directory) when the SOUND setting is on, and nothing when it is off.
TEST(LumetraStartSound, SplashPlaysGetReadyOnlyWithSoundOn)
{
    struct Case {
        const char *sound;
        std::vector<std::string> played;
    } cases[] = {
        {"1", {"wave:Get Ready.wav"}},
        {"0", {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string("SOUND ") + c.sound);
        const std::string file = (std::filesystem::current_path() / "sounds.txt").string();
        std::filesystem::remove(file);
        setenv("KORVO_CHILD_SOUND", c.sound, 1);
        setenv("KORVO_CHILD_SOUNDS_FILE", file.c_str(), 1);
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            execl("/proc/self/exe", "test_lumetra", "--gtest_also_run_disabled_tests",
                  "--gtest_filter=LumetraStartSoundChild.DISABLED_RunsTheProgramOnce", nullptr);
            _exit(127);
        }
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        std::ifstream in(file);
        std::vector<std::string> played;
        for (std::string line; std::getline(in, line);)
            if (line.rfind("wave:", 0) == 0)
                played.push_back(line);
        ASSERT_TRUE(std::filesystem::exists(file));
        EXPECT_EQ(played, c.played);
    }
}

} // namespace
