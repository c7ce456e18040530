// The program's frame: start-up and its failure paths, the splash, the
// interface timer's watchdog, beep and blinking, and the quit path.
#include "frame_fixture.h"

#include "animation.h"
#include "asynctimer.h"
#include "locks.h"

#include <algorithm>
#include <atomic>
#include <set>
#include <thread>

namespace {

const char kDefaultsWarning[] =
    "Warning|Some program information could not be retrieved. Defaults will be used.";
const char kLost[] = "Warning|Could not retrieve some or all of the parameters.\nMonitoring stopped!";

int tick()
{
    return AppTimer(mainPanel, PANEL_TIMER, EVENT_TIMER_TICK, nullptr, 0, 0);
}

// Stops the interface timer so that a step can give the ticks itself.
void takeOverTicks()
{
    SetCtrlAttribute(mainPanel, PANEL_TIMER, ATTR_ENABLED, 0);
}

} // namespace

TEST_F(FrameTest, MissingMainOrHistoryPanelEndsStartAtOnce)
{
    attach();
    usePanelCopy([](std::string &) {});
    char name[] = "zelkfosk";
    char *argv[] = {name, nullptr};
    UseEdition(FoskEdition());

    // Without the part that holds the main panel.
    fs::rename("ui/zelkfosk-main.ui", "main.ui.away");
    EXPECT_EQ(RecorderMain(FoskEdition(), 1, argv), -1);
    fs::rename("main.ui.away", "ui/zelkfosk-main.ui");
    // With a history panel file that does not load.
    WriteText("ui/history.ui", "<ui version=\"4.0\"><widget class=");
    EXPECT_EQ(RecorderMain(FoskEdition(), 1, argv), -1);

    EXPECT_EQ(popups.count(), 0u);
    EXPECT_EQ(countLines(HIST_STAT, "Program started!"), 0);
    EXPECT_TRUE(sim.commands().empty());
}

TEST_F(FrameTest, SplashGivesWayOnTheEleventhTickAndNothingRunsBefore)
{
    attach();
    struct Seen {
        bool splashShown = false, mainHidden = false;
        double frameDelay = 0;
        int repeat = -1;
        int introAfter10 = 0;
        bool mainShownAfter10 = true;
        size_t wireAfter10 = 99;
        int faceAfter10 = -1;
        int introAfter11 = -1;
        bool mainShownAfter11 = false;
        bool findBlinking = false;
    } seen;
    Script s;
    s.then("ticks", [&] {
        takeOverTicks();
        seen.splashShown = intro > 0 && shown(intro);
        seen.mainHidden = !shown(mainPanel);
        AnimateCtrl_GetAttribute(intro, SPLASH_PICTURE, ATTR_ANIMATE_FRAME_DELAY, &seen.frameDelay);
        AnimateCtrl_GetAttribute(intro, SPLASH_PICTURE, ATTR_ANIMATE_REPEAT, &seen.repeat);
        const int face = attr(mainPanel, PANEL_GO, ATTR_CMD_BUTTON_COLOR);
        for (int i = 0; i < 10; ++i)
            tick();
        seen.introAfter10 = intro;
        seen.mainShownAfter10 = shown(mainPanel);
        seen.wireAfter10 = sim.received().size();
        seen.faceAfter10 = attr(mainPanel, PANEL_GO, ATTR_CMD_BUTTON_COLOR) == face;
        tick();  // the 11th: the working window and the first handshake
        seen.introAfter11 = intro;
        seen.mainShownAfter11 = shown(mainPanel);
        seen.findBlinking = blinks.test(BLINK_FIND);
    });
    EXPECT_EQ(run(s), 0);

    EXPECT_TRUE(seen.splashShown);
    EXPECT_TRUE(seen.mainHidden);
    EXPECT_DOUBLE_EQ(seen.frameDelay, 0.0625);
    EXPECT_EQ(seen.repeat, 0);  // stops on its last picture
    EXPECT_GT(seen.introAfter10, 0);
    EXPECT_FALSE(seen.mainShownAfter10);
    EXPECT_EQ(seen.wireAfter10, 0u) << "nothing may talk to the recorder during the splash";
    EXPECT_EQ(seen.faceAfter10, 1) << "no blinking during the splash";
    EXPECT_EQ(seen.introAfter11, 0);
    EXPECT_TRUE(seen.mainShownAfter11);
    EXPECT_FALSE(seen.findBlinking);  // the recorder was found
    EXPECT_EQ(countLines(HIST_STAT, "Program started!"), 1);
    EXPECT_GE(countCommand("sv"), 1u);
    EXPECT_GE(countCommand("at"), 1u);  // the reading after the handshake
    std::vector<std::string> sounds = SoundCallLog();
    EXPECT_NE(std::find(sounds.begin(), sounds.end(), "wave:Get Ready.wav"), sounds.end());
}

TEST_F(FrameTest, SplashLastsElevenRealTicks)
{
    attach();
    double shownAt = 0;
    size_t wireBefore = 0;
    const double start = Now();
    Script s;
    s.step("main window", [&] {
        if (shown(mainPanel))
            return true;
        wireBefore = std::max(wireBefore, sim.received().size());
        shownAt = Now();
        return false;
    }, {}, 20.0);
    EXPECT_EQ(run(s), 0);
    const double t = shownAt - start;
    EXPECT_GE(t, 4.9);  // 11 ticks of 0.5 s, counted from the timer's start
    EXPECT_LT(t, 8.0);
    EXPECT_EQ(wireBefore, 0u);
}

// The branding switch picks the other start sound; quitting while the
// splash is up ends the program cleanly.
TEST_F(FrameTest, BrandingSwitchPicksItsStartSoundAndQuitDuringSplash)
{
    attach();
    usePanelCopy([](std::string &t) {
        size_t at = t.find("name=\"PANEL_BRAND\"");
        ASSERT_NE(at, std::string::npos);
        size_t c = t.find("<bool>false</bool>", t.find("\"checked\"", at));
        ASSERT_NE(c, std::string::npos);
        t.replace(c, 18, "<bool>true</bool>");
    });
    const std::string earlier = "an event line of an earlier run\r\n";
    WriteText("hist.dat", earlier);
    int npSeen = -1;
    Script s;
    s.then("quit during the splash", [&] { npSeen = np; });
    EXPECT_EQ(run(s), 0);
    EXPECT_EQ(npSeen, 1);
    std::vector<std::string> sounds = SoundCallLog();
    EXPECT_NE(std::find(sounds.begin(), sounds.end(), "wave:Vuzaz Ividuz.wav"), sounds.end());
    EXPECT_EQ(std::find(sounds.begin(), sounds.end(), "wave:Get Ready.wav"), sounds.end());
    EXPECT_TRUE(sim.commands().empty());
    // The history had not started: the file of the earlier runs stays.
    EXPECT_EQ(ReadText("hist.dat"), earlier);
}

// A quit that comes while the start-up handshake processes events (the close
// box, say) ends the program instead of leaving it in its event loop.
TEST_F(FrameTest, QuitDuringTheStartHandshakeEndsTheProgram)
{
    attach();
    withoutSplash();
    unitsim::Faults slow;
    slow.delay = 0.3;
    sim.setFaults(slow);
    std::atomic<bool> returned{false};
    int stateAtClose = -1;
    Script s;
    s.step("handshake under way", [&] { return !sim.commands().empty(); }, [&] {
        stateAtClose = comMgr.state.load();
        SimulateUserEvent(mainPanel, 0, EVENT_CLOSE, 0, 0);
    });
    // Should the program miss the quit, end its loop so the test can fail.
    std::thread guard([&] {
        for (int i = 0; i < 300 && !returned; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        if (!returned)
            QuitUserInterface(0);
    });
    const double start = Now();
    EXPECT_EQ(run(s), 0);
    returned = true;
    guard.join();
    EXPECT_EQ(stateAtClose, STATE_NO_UNIT);
    EXPECT_LT(Now() - start, 25.0) << "the quit was lost";
    EXPECT_NE(ReadText("hist.dat").find("Program started!"), std::string::npos);
}

// A port that does not open: the link's error, the FIND look with its face
// blinking, no handshake; FIND later opens the port and finds the recorder.
TEST_F(FrameTest, PortThatDoesNotOpenLeavesFindLookAndFindRecovers)
{
    noRecorder();
    withoutSplash();
    std::set<int> faces;
    struct {
        std::string label;
        int color = 0, key = 0, chartTabDimmed = 0, reopen = 0;
    } look;
    int stateAfterFind = -1;
    std::string labelAfterFind;
    Script s;
    s.then("look", [&] {
        look.label = label(PANEL_GO);
        look.color = attr(mainPanel, PANEL_GO, ATTR_LABEL_COLOR);
        look.key = attr(mainPanel, PANEL_GO, ATTR_SHORTCUT_KEY);
        GetPanelAttribute(chartTab, ATTR_DIMMED, &look.chartTabDimmed);
        look.reopen = comMgr.reopenPort;
    });
    s.step("face blinks", [&] {
        faces.insert(attr(mainPanel, PANEL_GO, ATTR_CMD_BUTTON_COLOR));
        return faces.count(0xE0E0E0) && faces.count(0xC0C0C0);
    }, {}, 5.0);
    s.then("FIND", [&] {
        ASSERT_EQ(sim.attach(COM), COM);  // the recorder is plugged in
        press(PANEL_GO);
        stateAfterFind = comMgr.state.load();
        labelAfterFind = label(PANEL_GO);
    });
    EXPECT_EQ(run(s), 0);

    std::vector<std::string> texts = popupTexts();
    ASSERT_GE(texts.size(), 2u);
    EXPECT_EQ(texts[0], kDefaultsWarning);
    EXPECT_EQ(texts[1].rfind("Error|", 0), 0u) << texts[1];
    EXPECT_EQ(look.label, "F__IND");
    EXPECT_EQ(look.color, 0x0080C0);
    EXPECT_EQ(look.key, VAL_MENUKEY_MODIFIER | 'I');
    EXPECT_EQ(look.chartTabDimmed, 1);
    EXPECT_EQ(look.reopen, 1);
    EXPECT_EQ(stateAfterFind, STATE_IDLE);
    EXPECT_EQ(labelAfterFind, "__GO");
    ASSERT_FALSE(sim.commands().empty());
    EXPECT_EQ(sim.commands().front(), "sv");
}

// The watchdog counts interface ticks while monitoring; an open sensor stops
// the run on the next tick with its own message first.
TEST_F(FrameTest, WatchdogAndOpenSensorStopTheRunOnTheirTick)
{
    noRecorder();  // the watchdog path alone
    withoutSplash();
    struct Case {
        const char *name;
        std::uint8_t watchdog;
        int sensor;  // 0 none, 1 openSensor, 2 openSensor2
        int ticksBeforeStop;
        bool sensorMessage;
    };
    const Case cases[] = {
        {"silent 40", 40, 0, 39, false},
        {"silent 3", 3, 0, 2, false},
        {"open sensor", 40, 1, 0, true},
        {"open sensor 2", 40, 2, 0, true},
    };
    struct Result {
        int ticksBefore = -1;
        std::vector<std::string> messages;
        int state = -1, reopen = -1, sensors = -1, led = -1, ledColor = -1;
        std::string label;
    };
    std::vector<Result> results;
    Script s;
    s.then("cases", [&] {
        takeOverTicks();
        for (const Case &c : cases) {
            Result r;
            popups.clear();
            comMgr.state = STATE_MONITORING;
            comMgr.rxWatchdog = c.watchdog;
            comMgr.openSensor = c.sensor == 1;
            comMgr.openSensor2 = c.sensor == 2;
            comMgr.reopenPort = 0;
            int ticks = 0;
            while (comMgr.state.load() == STATE_MONITORING && ticks < 100) {
                tick();
                ++ticks;
            }
            r.ticksBefore = ticks - 1;
            r.messages = popupTexts();
            r.state = comMgr.state.load();
            r.reopen = comMgr.reopenPort;
            r.sensors = comMgr.openSensor + comMgr.openSensor2;
            r.led = value(PANEL_LINK);
            r.ledColor = attr(mainPanel, PANEL_LINK, ATTR_ON_COLOR);
            r.label = label(PANEL_GO);
            results.push_back(r);
        }
    });
    EXPECT_EQ(run(s), 0);
    ASSERT_EQ(results.size(), std::size(cases));
    for (size_t i = 0; i < results.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        const Result &r = results[i];
        EXPECT_EQ(r.ticksBefore, cases[i].ticksBeforeStop);
        std::vector<std::string> want;
        if (cases[i].sensorMessage)
            want.push_back("Warning|Open sensor detected!");
        want.push_back(kLost);
        EXPECT_EQ(r.messages, want);
        EXPECT_EQ(r.state, STATE_NO_UNIT);
        EXPECT_EQ(r.reopen, 1);
        EXPECT_EQ(r.sensors, 0);
        EXPECT_EQ(r.led, 1);
        EXPECT_EQ(r.ledColor, 0xFF0000);
        EXPECT_EQ(r.label, "F__IND");
    }
}

// The alarm tone sounds on every other tick while an alarm is active and
// sound is on; the marks follow their blink bits.
TEST_F(FrameTest, AlarmBeepAndBlinkingMarksFollowTheTicks)
{
    noRecorder();
    withoutSplash();
    std::vector<std::string> toneOn, toneOff, noAlarm;
    std::vector<int> range, rangeAfterClear, wrapAfterClear;
    auto tones = [] {
        std::vector<std::string> out;
        for (const std::string &e : SoundCallLog())
            if (e.rfind("tone:", 0) == 0)
                out.push_back(e);
        return out;
    };
    Script s;
    s.then("ticks", [&] {
        takeOverTicks();
        comMgr.state = STATE_MONITORING;
        comMgr.rxWatchdog = 200;
        comMgr.highAlarm = 1;
        comMgr.sound = 1;
        ClearSoundCallLog();
        for (int i = 0; i < 4; ++i)
            tick();
        toneOn = tones();
        comMgr.sound = 0;
        ClearSoundCallLog();
        for (int i = 0; i < 3; ++i)
            tick();
        toneOff = tones();
        comMgr.highAlarm = 0;
        ClearSoundCallLog();
        tick();
        noAlarm = tones();

        blinks.set(BLINK_RANGE | BLINK_WRAP);
        for (int i = 0; i < 4; ++i) {
            tick();
            range.push_back(attr(mainPanel, PANEL_RANGE1, ATTR_VISIBLE));
        }
        // Cleared while shown: the range mark goes at the next tick, the
        // wrap marks stay until an end of a run hides them.
        while (!attr(mainPanel, PANEL_WRAP1, ATTR_VISIBLE))
            tick();
        blinks.clear(BLINK_RANGE | BLINK_WRAP);
        for (int i = 0; i < 2; ++i) {
            tick();
            rangeAfterClear.push_back(attr(mainPanel, PANEL_RANGE1, ATTR_VISIBLE));
            wrapAfterClear.push_back(attr(mainPanel, PANEL_WRAP1, ATTR_VISIBLE));
        }
        comMgr.state = STATE_NO_UNIT;
    });
    EXPECT_EQ(run(s), 0);

    ASSERT_EQ(toneOn.size(), 4u);
    for (size_t i = 1; i < toneOn.size(); ++i)
        EXPECT_NE(toneOn[i], toneOn[i - 1]);
    for (const std::string &t : toneOn)
        EXPECT_TRUE(t == "tone:2500" || t == "tone:stop") << t;
    EXPECT_TRUE(toneOff.empty()) << "sound off leaves the tone alone";
    EXPECT_EQ(noAlarm, std::vector<std::string>{"tone:stop"});
    ASSERT_EQ(range.size(), 4u);
    EXPECT_NE(range[0], range[1]);
    EXPECT_NE(range[1], range[2]);
    EXPECT_EQ(rangeAfterClear, (std::vector<int>{0, 0}));
    EXPECT_EQ(wrapAfterClear, (std::vector<int>{1, 1}));
}

// The close box quits as the Quit button does: settings saved, history
// written, the event loop left.
TEST_F(FrameTest, CloseBoxRunsTheQuitPath)
{
    attach();
    withoutSplash();
    Script s;
    s.step("idle", [&] { return idle(); });
    s.then("close", [] { SimulateUserEvent(mainPanel, 0, EVENT_CLOSE, 0, 0); });
    s.pause(3.0);  // never reached when the close box quits
    EXPECT_EQ(run(s), 0);
    EXPECT_FALSE(s.finished());
    EXPECT_NE(ReadText("hist.dat").find("Program started!"), std::string::npos);
    const std::string reg = ReadText(fs::path(std::getenv("XDG_CONFIG_HOME")) / "korvo" / "system.reg");
    EXPECT_NE(reg.find("\"COM\"=dword:00000001"), std::string::npos) << reg;
}

// Quitting during a run: no end-of-run messages, the chart log keeps its
// header and lines, and the timers, the panel and the lock are gone, the
// timers first: no request goes out after the program has ended.
TEST_F(FrameTest, QuitDuringRunKeepsTheLogAndDiscardsTheTimers)
{
    attach();
    withoutSplash();
    int savedPlot = 0, savedSend = 0, savedLock = 0, quitRefused = 0;
    const std::string log = (fs::current_path() / "quit.log").string();
    Script s;
    s.step("idle", [&] { return idle(); }, [&] {
        popups.push(VAL_NEW_FILE_SELECTED, log);
        press(PANEL_GO);
    });
    s.step("lines logged", [&] { return ReadText(log).find("22.") != std::string::npos || countCommand("ah") >= 3; },
           [&] {
               savedPlot = plotTimer;
               savedSend = sendTimer;
               savedLock = lockHandle;
               popups.clear();
               quitRefused = SimulateUserEvent(mainPanel, PANEL_QUIT, EVENT_COMMIT, 0, 0);
           });
    s.then("quit", [] { QuitCB(mainPanel, PANEL_QUIT, EVENT_COMMIT, nullptr, 0, 0); });
    EXPECT_EQ(run(s), 0);

    EXPECT_EQ(quitRefused, UIE_INPUT_BLOCKED) << "Quit is dimmed while monitoring";
    EXPECT_TRUE(popupTexts().empty());
    const std::string text = ReadText(log);
    EXPECT_NE(text.find("Report: ZELK-FOSK Chart Data"), std::string::npos);
    EXPECT_NE(text.find("Log start time:"), std::string::npos);
    int value = 0;
    EXPECT_EQ(GetAsyncTimerAttribute(savedPlot, ASYNC_ATTR_ENABLED, &value), ASYNC_TIMER_ERR_BAD_ID);
    EXPECT_EQ(GetAsyncTimerAttribute(savedSend, ASYNC_ATTR_ENABLED, &value), ASYNC_TIMER_ERR_BAD_ID);
    EXPECT_EQ(CmtGetLock(savedLock), CMT_ERR_BAD_HANDLE);
    const size_t after = sim.commands().size();
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    EXPECT_EQ(sim.commands().size(), after);
    EXPECT_EQ(countLines(HIST_WARN, "Real-time monitoring has ended!"), 0);
}
