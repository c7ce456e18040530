// Monitoring run control against the simulated recorder: GO with its log
// dialog, STOP, the watchdog in real time, the open-sensor and vanished-unit
// ends, an end decided twice, the looks and the link LED.
#include "frame_fixture.h"

#include "asynctimer.h"
#include "identify.h"
#include "quit_signal.h"

#include <csignal>
#include <set>
#include <thread>

#include <unistd.h>

namespace {

// Both strings have the form title, bar, text, and the tests compare them whole with the popup
// list, so a changed title or wording in the program must be changed here too. A run given up for
// silence, an open sensor or a vanished recorder shows the first; an end decided through
// MonitorEnded(1) shows the second. The vanished recorder brings both, in this order.
const char kLost[] = "Warning|Could not retrieve some or all of the parameters.\nMonitoring stopped!";
const char kEnded[] = "Warning|Real-time monitoring has ended!";

std::vector<std::string> without(std::vector<std::string> v, const std::string &prefix)
{
    // With a start position of 0, rfind can match at the front of the string only, so a message
    // that holds the prefix further on is kept. An empty prefix would match every string and empty
    // the list.
    std::erase_if(v, [&](const std::string &s) { return s.rfind(prefix, 0) == 0; });
    return v;
}

// Popups of a run, without the start's "defaults" warning.
std::vector<std::string> runMessages(const std::vector<std::string> &all)
{
    return without(all, "Warning|Some program information");
}

} // namespace

class MonitorTest : public ReadyFrameTest {};

// Adds nothing to the fixture; the separate suite name lets a test filter pick out the tests in
// which signals or end decisions come from other threads.
class MonitorThreads : public MonitorTest {};

TEST_F(MonitorTest, CancelledLogDialogKeepsTheProgramIdle)
{
    std::vector<PopupRequest> files;
    // The -1 start values differ from the values expected below, so a step that never ran cannot
    // pass for a good result.
    int stateAfter = -1, sendEnabled = -1;
    std::string labelAfter;
    size_t wireAtGo = 0;
    Script s;
    s.step("idle", [&] { return idle(); }, [&] {
        comMgr.logToFile = 0;  // the dialog comes all the same
        // The start's handshake has already put commands on the wire, so the test remembers their
        // count before GO and compares with that instead of expecting none.
        wireAtGo = sim.commands().size();
        go("");
        for (const PopupRequest &r : popups.seen())
            if (r.kind == "file")
                files.push_back(r);
        stateAfter = comMgr.state.load();
        labelAfter = label(PANEL_GO);
        GetAsyncTimerAttribute(sendTimer, ASYNC_ATTR_ENABLED, &sendEnabled);
    });
    // The readings above are taken as soon as GO returns. These 2.5 s then give a request timer
    // started by mistake time to send something, which the command count would show.
    s.pause(2.5);
    EXPECT_EQ(run(s), 0);
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(files[0].title, "Save Plot Data");
    EXPECT_TRUE(files[0].save);
    EXPECT_EQ(stateAfter, STATE_IDLE);
    EXPECT_EQ(labelAfter, "__GO");
    EXPECT_EQ(sendEnabled, 0);
    EXPECT_EQ(sim.commands().size(), wireAtGo) << "no handshake and no request after a cancel";
    for (const auto &e : fs::directory_iterator("."))
        EXPECT_NE(e.path().extension(), ".log") << e.path();
}

TEST_F(MonitorTest, GoRunsTheCycleAndStopEndsItKeepingThePortOpen)
{
    const std::string log = logPath("run.log");
    struct {
        int state = -1, color = 0, key = 0, goDimmed = -1, settingsDimmed = -1, printDimmed = -1;
        std::string label;
    } running, stopped;
    std::set<int> ledValues, ledColors;
    size_t requestsAtStop = 0;
    int inQAfterStop = -1;
    // The struct of the two snapshots has no name, so the lambda takes its argument as auto & and
    // fills either one. Both are thus read from the same attributes in the same way.
    auto look = [&](auto &l) {
        l.state = comMgr.state.load();
        l.label = label(PANEL_GO);
        l.color = attr(mainPanel, PANEL_GO, ATTR_LABEL_COLOR);
        l.key = attr(mainPanel, PANEL_GO, ATTR_SHORTCUT_KEY);
        l.goDimmed = attr(mainPanel, PANEL_GO, ATTR_DIMMED);
        l.settingsDimmed = attr(mainPanel, PANEL_SETTINGS, ATTR_DIMMED);
        l.printDimmed = attr(mainPanel, PANEL_PRINT2, ATTR_DIMMED);
    };
    // Counts the requests of the running cycle only; the handshake's "sv" is left out, so GO's own
    // exchange does not blur the comparison made after STOP.
    auto requests = [&] { return countCommand("at") + countCommand("ah") + countCommand("st"); };
    Script s;
    s.step("idle", [&] { return idle(); }, [&] {
        go(log);
        look(running);
    });
    // The condition is also the probe: every time it is polled it records the LED's value and
    // colour. It holds only after three humidity requests and once the LED has been seen both off
    // and on, so the step cannot end before a blink was caught.
    s.step("a few replies", [&] {
        ledValues.insert(value(PANEL_LINK));
        ledColors.insert(attr(mainPanel, PANEL_LINK, ATTR_ON_COLOR));
        return countCommand("ah") >= 3 && ledValues.size() == 2;
    }, [&] {
        press(PANEL_GO);  // STOP
        // Read in the same action as the press: the stopped look must be there when the button's
        // callback returns, not some ticks later.
        look(stopped);
        requestsAtStop = requests();
        inQAfterStop = GetInQLen(COM);
    });
    s.pause(2.5);
    EXPECT_EQ(run(s), 0);

    EXPECT_EQ(running.state, STATE_MONITORING);
    EXPECT_EQ(running.label, "__STOP");
    EXPECT_EQ(running.color, 0xFF0000);
    EXPECT_EQ(running.key, VAL_MENUKEY_MODIFIER | 'S');
    EXPECT_EQ(running.goDimmed, 0);
    EXPECT_EQ(running.settingsDimmed, 1);
    EXPECT_EQ(running.printDimmed, 1);
    // The literal is split after \xB0 because a hex escape takes in every hex digit that follows;
    // written together, the C would become part of the escape.
    EXPECT_EQ(countLines(HIST_STAT, "Monitoring started, at humidity: 45% Temperature: 22.5 \xB0" "C"), 1);
    EXPECT_EQ(ledValues, (std::set<int>{0, 1}));
    EXPECT_EQ(ledColors, (std::set<int>{0x00FF00}));

    EXPECT_EQ(stopped.state, STATE_IDLE);
    EXPECT_EQ(stopped.label, "__GO");
    EXPECT_EQ(stopped.color, 0x008000);
    EXPECT_EQ(stopped.key, VAL_MENUKEY_MODIFIER | 'G');
    EXPECT_EQ(stopped.settingsDimmed, 0);
    EXPECT_EQ(countLines(HIST_STAT, "Monitoring stopped!"), 1);
    // GetInQLen serves as the test for an open port: zero or more means open, while the silent
    // recorder's test expects a negative value after the watchdog has closed it.
    EXPECT_GE(inQAfterStop, 0) << "STOP leaves the port open";
    // At most the request of a tick already under way follows STOP.
    EXPECT_LE(requests(), requestsAtStop + 1);
    EXPECT_TRUE(runMessages(popupTexts()).empty());

    const std::string text = ReadText(log);
    EXPECT_NE(text.find("Report: ZELK-FOSK Chart Data"), std::string::npos) << text;
    size_t end = text.find("Log end time:");
    // Must hold before the position is used in sums: npos plus 13 would wrap round to a small
    // index.
    ASSERT_NE(end, std::string::npos);
    // "Log end time:" is 13 characters long, so end + 13 is the place just after the colon. The
    // first character that is not a space has to lie beyond it, which means at least one space
    // follows the label.
    EXPECT_GT(text.find_first_not_of(' ', end + 13), end + 13);
    EXPECT_NE(text.find('\n', end), end + 14) << "the end time is filled in";
    EXPECT_NE(text.find("22.5"), std::string::npos);
    // After GO's handshake the run opens with the temperature request.
    const std::vector<std::string> cmds = sim.commands();
    // base() of a reverse iterator points one element past the one found, so the search goes on
    // right after the last "sv". With sv, sv, at, ah it starts at "at". The list is copied first
    // because all these iterators must belong to one container.
    auto lastSv = std::find(cmds.rbegin(), cmds.rend(), "sv").base();
    auto firstReading = std::find_if(lastSv, cmds.end(), [](const std::string &c) { return c == "at" || c == "ah"; });
    ASSERT_NE(firstReading, cmds.end());
    EXPECT_EQ(*firstReading, "at");
}

// The recorder's unit changed since the start's handshake: GO's handshake
// reads it again, and the chart log's heading names the new unit.
TEST_F(MonitorTest, LogHeadingFollowsTheUnitThatGoReadsAgain)
{
    const std::string log = logPath("unit.log");
    std::string unitAtStart;
    Script s;
    s.step("idle", [&] { return idle(); }, [&] {
        // Has to be read before GO, whose handshake replaces the unit; it proves that the
        // heading's F did not come from the start.
        unitAtStart = GetTempUnitStr();
        sim.fosk()->setTempUnit(0);  // the recorder set to Fahrenheit
        go(log);
    });
    s.step("a data line", [&] { return ReadText(log).find("\t\t\t45.7") != std::string::npos; },
           [&] { press(PANEL_GO); });
    EXPECT_EQ(run(s), 0);
    EXPECT_EQ(unitAtStart, "C");
    const std::string text = ReadText(log);
    EXPECT_NE(text.find("\r\n                 TEMPERATURE(F)     HUMIDITY(%RH)\r\n"), std::string::npos) << text;
}

// A recorder that goes silent is stopped 40 ticks (20 s) after its last
// reply line; each line restarts the count. FIND then reopens the port.
TEST_F(MonitorTest, SilentRecorderIsStoppedTwentySecondsAfterItsLastLine)
{
    const std::string log = logPath("silent.log");
    double goAt = 0, silentFrom = 0, stoppedAt = 0;
    int inQ = 0, stateAfterFind = -1;
    struct {
        int state = -1, led = -1, color = -1;
        std::string label;
    } after;
    Script s;
    s.step("idle", [&] { return idle(); }, [&] {
        go(log);
        goAt = Now();
    });
    // Six seconds of replies separate the two possible counts: one running from GO would stop the
    // run after about 20 s, one restarted by each line after about 26 s. The bound of 24.5 s below
    // lies between them.
    s.pause(6.0);
    s.then("silence", [&] {
        unitsim::Faults f;
        f.silent = true;
        sim.setFaults(f);
        silentFrom = Now();
    });
    s.step("stopped", [&] {
        auto t = popupTexts();
        return std::find(t.begin(), t.end(), kLost) != t.end();
    }, [&] {
        stoppedAt = Now();
        after.state = comMgr.state.load();
        after.label = label(PANEL_GO);
        after.led = value(PANEL_LINK);
        after.color = attr(mainPanel, PANEL_LINK, ATTR_ON_COLOR);
        // The port is looked at before FIND opens it again, and the faults are cleared in this
        // step because FIND needs a recorder that answers.
        inQ = GetInQLen(COM);
        sim.clearFaults();
    }, 40.0);
    s.then("FIND", [&] {
        press(PANEL_GO);
        stateAfterFind = comMgr.state.load();
    });
    EXPECT_EQ(run(s), 0);

    // The last reply line went out just before the silence began.
    const double sinceSilence = stoppedAt - silentFrom;
    // 40 ticks of half a second make 20 s, counted from the last line and not from the silence. As
    // that line came a little earlier, the measured time may fall short of 20 s; the lower bound
    // allows 1.1 s for this, the upper one 3.5 s for delays.
    EXPECT_GE(sinceSilence, 18.9);
    EXPECT_LT(sinceSilence, 23.5);
    EXPECT_GE(stoppedAt - goAt, 24.5) << "the replies restarted the count";
    EXPECT_EQ(runMessages(popupTexts()), std::vector<std::string>{kLost});
    EXPECT_EQ(after.state, STATE_NO_UNIT);
    EXPECT_EQ(after.label, "F__IND");
    EXPECT_EQ(after.led, 1);
    EXPECT_EQ(after.color, 0xFF0000);
    EXPECT_LT(inQ, 0) << "the watchdog closes the port";
    EXPECT_EQ(stateAfterFind, STATE_IDLE);
    EXPECT_GE(countCommand("sv"), 3u);  // start, GO, FIND
    const std::string text = ReadText(log);
    // Five spaces follow the colon here. A line whose time was not filled in has four and then the
    // line end, as the signal test below expects it, so that line cannot match.
    EXPECT_NE(text.find("Log end time:     "), std::string::npos);
}

TEST_F(MonitorTest, OpenSensorStopsTheRunWithItsMessageFirst)
{
    Script s;
    s.step("idle", [&] { return idle(); }, [&] {
        // Set before GO, so the sensor is already open when the run makes its first requests.
        sim.fosk()->setOpenSensor(true);
        go(logPath("open.log"));
    });
    s.step("stopped", [] { return state(STATE_NO_UNIT); }, {}, 30.0);
    EXPECT_EQ(run(s), 0);
    EXPECT_GE(countCommand("st"), 1u);
    // Comparing the whole list checks order and number at once: a repeated warning, or the message
    // of an ordinary end after these two, would fail as well.
    EXPECT_EQ(runMessages(popupTexts()),
              (std::vector<std::string>{"Warning|Open sensor detected!", kLost}));
    EXPECT_EQ(comMgr.openSensor.load(), 0);
}

// The recorder vanishes mid-run: the request write fails, the link reports
// it and the run ends as decided by the request timer.
TEST_F(MonitorTest, VanishedRecorderEndsTheRunThroughTheRequestTimer)
{
    const std::string log = logPath("gone.log");
    std::string labelAfter;
    Script s;
    s.step("idle", [&] { return idle(); }, [&] { go(log); });
    s.step("running", [&] { return countCommand("ah") >= 2; }, [&] { sim.vanish(); });
    // The message waited for is the last of the three, so the other two are in the list by then.
    // The pause that follows leaves time for a surplus message, which the size check would catch.
    s.step("ended", [&] {
        auto t = popupTexts();
        return std::find(t.begin(), t.end(), kEnded) != t.end();
    }, [&] { labelAfter = label(PANEL_GO); }, 20.0);
    s.pause(1.0);
    EXPECT_EQ(run(s), 0);
    std::vector<std::string> texts = runMessages(popupTexts());
    ASSERT_EQ(texts.size(), 3u) << ::testing::PrintToString(texts);
    // Only the title is compared, so the wording of the link's own error may change without
    // touching this test.
    EXPECT_EQ(texts[0].rfind("Error|", 0), 0u) << texts[0];
    EXPECT_EQ(texts[1], kLost);
    EXPECT_EQ(texts[2], kEnded);
    EXPECT_EQ(labelAfter, "F__IND");
    EXPECT_EQ(comMgr.state.load(), STATE_NO_UNIT);
    EXPECT_NE(ReadText(log).find("Log end time:"), std::string::npos);
}

// Logout or shutdown mid-run (SIGTERM, from any thread) takes the quit path:
// no end-of-run messages, settings stored, the history of this run in
// hist.dat, the chart log with its start header and the lines so far.
TEST_F(MonitorThreads, SignalMidRunQuitsAsTheCloseBoxDoes)
{
    const std::string log = logPath("signal.log");
    Script s;
    s.step("idle", [&] { return idle(); }, [&] { go(log); });
    // Waits for a complete data line, line end included, to be in the file before the signal is
    // sent; the last check of the test looks for that same line.
    s.step("lines logged", [&] { return ReadText(log).find("\t\t\t45.7\r\n") != std::string::npos; }, [] {
        // The thread captures nothing of the test, so it may be detached and outlive this step.
        std::thread([] { KillFromThisThread(SIGTERM); }).detach();
    });
    s.pause(5.0);  // never reached when the signal quits
    EXPECT_EQ(run(s), 0);
    EXPECT_FALSE(s.finished());
    EXPECT_TRUE(runMessages(popupTexts()).empty());
    const std::string hist = ReadText("hist.dat");
    EXPECT_NE(hist.find("Program started!"), std::string::npos) << hist;
    EXPECT_NE(hist.find("Monitoring started, at humidity: 45%"), std::string::npos) << hist;
    // XDG_CONFIG_HOME must be set here, since a path cannot be built from the null pointer that
    // getenv gives for an unset variable.
    const std::string reg = ReadText(fs::path(std::getenv("XDG_CONFIG_HOME")) / "korvo" / "system.reg");
    EXPECT_NE(reg.find("\"COM\"=dword:00000001"), std::string::npos) << reg;
    const std::string text = ReadText(log);
    EXPECT_NE(text.find("\r\nLog end time:    \r\n"), std::string::npos) << "no end time: " << text;
    EXPECT_NE(text.find("     22.5  \t\t\t45.7\r\n"), std::string::npos) << text;
}

// A signal while the interface thread is inside a blocking exchange (GO's
// handshake with a recorder gone silent, its warnings coming): the quit
// comes once the exchange lets events through, once, and the program ends.
TEST_F(MonitorThreads, SignalDuringABlockingExchangeQuitsOnce)
{
    // Declared outside the script because it starts in a step and is joined after the run;
    // destroying a std::thread that is still joinable ends the process.
    std::thread signaller;
    Script s;
    s.step("idle", [&] { return idle(); }, [&] {
        unitsim::Faults f;
        f.silent = true;
        sim.setFaults(f);
        // Started before GO, which keeps the interface thread busy from then on. SIGHUP comes at
        // 1.5 s, inside the exchange, and SIGINT at about 1.8 s, as a second request to quit that
        // must not lead to a second quit.
        signaller = std::thread([] {
            std::this_thread::sleep_for(std::chrono::milliseconds(1500));
            KillFromThisThread(SIGHUP);
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            KillFromThisThread(SIGINT);
        });
        go(logPath("exchange.log"));
    });
    s.pause(30.0);  // never reached when the signal quits
    EXPECT_EQ(run(s), 0);
    signaller.join();
    EXPECT_FALSE(s.finished());
    EXPECT_NE(ReadText("hist.dat").find("Program started!"), std::string::npos);
    EXPECT_TRUE(fs::exists(fs::path(std::getenv("XDG_CONFIG_HOME")) / "korvo" / "system.reg"));
}

// Ends decided on several threads at once are carried out once, on the
// interface thread; a late one after the end is dropped.
TEST_F(MonitorThreads, EndDecidedTwiceIsCarriedOutOnce)
{
    Script s;
    s.step("idle", [&] { return idle(); }, [&] { go(logPath("twice.log")); });
    // Three decisions compete, two from threads and one from the interface thread itself. The
    // joins work only because MonitorEnded returns without waiting for the end to be carried out:
    // that happens on the interface thread, which is held here until both threads are done.
    s.step("running", [&] { return countCommand("ah") >= 1; }, [] {
        std::thread a([] { MonitorEnded(1); });
        std::thread b([] { MonitorEnded(1); });
        MonitorEnded(1);
        a.join();
        b.join();
    });
    s.step("ended", [] { return state(STATE_IDLE); });
    s.then("late", [] {
        std::thread c([] { MonitorEnded(0); });
        c.join();
    });
    // Gives the late decision time to be carried out if it was wrongly kept; the checks below
    // would then find a second message or history line.
    s.pause(1.0);
    EXPECT_EQ(run(s), 0);
    EXPECT_EQ(runMessages(popupTexts()), std::vector<std::string>{kEnded});
    EXPECT_EQ(countLines(HIST_STAT, "Monitoring stopped!"), 1);
    EXPECT_EQ(countLines(HIST_WARN, "Real-time monitoring has ended!"), 1);
}

// The four looks of the main panel and the link LED's codes.
TEST_F(MonitorTest, LooksAndLinkLed)
{
    // The rows below fill the fields by position, so a new field must keep their order. The key is
    // the bare letter; the menu modifier is added in the comparison. Buttons and pages have
    // separate flags because they differ: busy dims the buttons but not the pages, not connected
    // does the reverse.
    struct Look {
        const char *name;
        void (*apply)(void);
        const char *label;
        int color, key, goDimmed, othersDimmed, pagesDimmed;
    };
    const Look looks[] = {
        {"idle", EnableUser, "__GO", 0x008000, 'G', 0, 0, 0},
        {"busy", DisableFind, "__GO", 0x008000, 'G', 1, 1, 0},
        {"not connected", EnableFind, "F__IND", 0x0080C0, 'I', 0, 0, 1},
        {"monitoring", DisableUser, "__STOP", 0xFF0000, 'S', 0, 1, 1},
    };
    struct Got {
        std::string label;
        int color, key, goDimmed;
        std::vector<int> others;
        int chartPage, servicePage;
    };
    std::vector<Got> got;
    std::vector<std::string> buttonLabels;
    // The comparison below builds its expected list with a fixed length of 5, so a button added or
    // removed here needs that number changed too.
    const int others[] = {PANEL_SETTINGS, PANEL_ABOUTBTN, PANEL_QUIT, PANEL_PRINT1, PANEL_PRINT2};
    struct Led {
        int code;
        int color, on;
    };
    // The rows are one sequence, not independent cases, since what a blink shows depends on the
    // calls before it: three in a row give 1, 0, 1, and the one after code 99 gives 0. A row
    // inserted or moved can therefore change what later rows must expect. Code 99 keeps the colour
    // that the wait code set.
    const Led leds[] = {{COMM_LED_ERROR, 0xFF0000, 1}, {COMM_LED_BLINK, 0x00FF00, 1},
                        {COMM_LED_BLINK, 0x00FF00, 0}, {COMM_LED_BLINK, 0x00FF00, 1},
                        {COMM_LED_WAIT, 0xFFFF00, 1},  {99, 0xFFFF00, 1},  // toggles only
                        {COMM_LED_BLINK, 0x00FF00, 0}, {COMM_LED_ON, 0x00FF00, 1},
                        {COMM_LED_OFF, 0x00FF00, 0}};
    std::vector<std::pair<int, int>> ledGot;
    Script s;
    s.step("idle", [&] { return idle(); }, [&] {
        for (int c : {PANEL_SETTINGS, PANEL_ABOUTBTN, PANEL_QUIT})
            buttonLabels.push_back(label(c));
        for (const Look &l : looks) {
            l.apply();
            Got g;
            g.label = label(PANEL_GO);
            g.color = attr(mainPanel, PANEL_GO, ATTR_LABEL_COLOR);
            g.key = attr(mainPanel, PANEL_GO, ATTR_SHORTCUT_KEY);
            g.goDimmed = attr(mainPanel, PANEL_GO, ATTR_DIMMED);
            for (int c : others)
                g.others.push_back(attr(mainPanel, c, ATTR_DIMMED));
            // The tab pages are panels with handles of their own, so their dimming is read as a
            // panel attribute and not through the main panel's controls.
            GetPanelAttribute(chartTab, ATTR_DIMMED, &g.chartPage);
            GetPanelAttribute(scaleTab, ATTR_DIMMED, &g.servicePage);
            got.push_back(g);
        }
        for (const Led &l : leds) {
            CommLed(l.code);
            ledGot.emplace_back(attr(mainPanel, PANEL_LINK, ATTR_ON_COLOR), value(PANEL_LINK));
        }
        // The last look applied was the monitoring one, although no run is going on; this puts the
        // idle look back before the program continues.
        EnableUser();
    });
    EXPECT_EQ(run(s), 0);
    EXPECT_EQ(buttonLabels, (std::vector<std::string>{"Se__ttings", "__About", "__Quit"}));
    // The loop runs over what was collected, so without this check a step that never ran would
    // leave it empty and the test would pass with nothing compared.
    ASSERT_EQ(got.size(), std::size(looks));
    for (size_t i = 0; i < got.size(); ++i) {
        SCOPED_TRACE(looks[i].name);
        EXPECT_EQ(got[i].label, looks[i].label);
        EXPECT_EQ(got[i].color, looks[i].color);
        EXPECT_EQ(got[i].key, VAL_MENUKEY_MODIFIER | looks[i].key);
        EXPECT_EQ(got[i].goDimmed, looks[i].goDimmed);
        EXPECT_EQ(got[i].others, std::vector<int>(5, looks[i].othersDimmed));
        EXPECT_EQ(got[i].chartPage, looks[i].pagesDimmed);
        EXPECT_EQ(got[i].servicePage, looks[i].pagesDimmed);
    }
    ASSERT_EQ(ledGot.size(), std::size(leds));
    for (size_t i = 0; i < ledGot.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(ledGot[i], std::make_pair(leds[i].color, leds[i].on));
    }
}
