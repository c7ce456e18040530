// Pen scaling, humidity calibration and the pen-limit checks of the settings
// dialog's service page, on the real panels against the simulated recorder.
#include "service_fixture.h"

#include "service.h"

#include <QAbstractButton>
#include <QApplication>
#include <QWidget>

#include <atomic>
#include <optional>
#include <thread>

namespace {

// A command line as the recorder received it, with the arrival of its CR and
// the wait message on the screen at that moment.
struct WireLine {
    std::string line;
    double at = 0;
    // Stays empty when fewer wait texts than lines were recorded.
    std::string waitText;
};

// Helpers for the tests below. Scales travel as four numbers in one order throughout: upper top,
// upper bottom, lower top, lower bottom. What was entered, stored, shown and held by the simulated
// recorder can therefore be compared directly.
class ServicePage : public ServicePageTest {
protected:
    void setScales(std::array<int, 4> s)
    {
        // This order has to match shownScales and storedScales, or the comparisons would pair the
        // wrong limits.
        const int ctrls[4] = {SCALETAB_UPPERTOP, SCALETAB_UPPERBOTTOM, SCALETAB_LOWERTOP,
                              SCALETAB_LOWERBOTTOM};
        for (int i = 0; i < 4; ++i)
            SetCtrlVal(scaleTab, ctrls[i], s[static_cast<size_t>(i)]);
    }
    std::array<int, 4> shownScales()
    {
        return {val(SCALETAB_UPPERTOP), val(SCALETAB_UPPERBOTTOM), val(SCALETAB_LOWERTOP),
                val(SCALETAB_LOWERBOTTOM)};
    }
    static std::array<int, 4> storedScales()
    {
        // The upper pen is stored as doubles. The scales used with this fixture are whole numbers,
        // so the casts drop nothing.
        return {static_cast<int>(comMgr.upperPenTop), static_cast<int>(comMgr.upperPenBottom),
                comMgr.lowerPenTop, comMgr.lowerPenBottom};
    }
    int val(int control)
    {
        int v = 0;
        GetCtrlVal(scaleTab, control, &v);
        return v;
    }

    // Cuts the received bytes into lines at each CR and stamps a line with the time of that CR.
    // Bytes after the last CR are left out, as they are not a command yet.
    std::vector<WireLine> wire()
    {
        std::vector<WireLine> out;
        std::string cur;
        for (const unitsim::RxByte &b : sim.received()) {
            if (b.byte == '\r') {
                out.push_back({cur, b.time, {}});
                cur.clear();
            } else {
                cur += static_cast<char>(b.byte);
            }
        }
        // The wait texts are shared with another thread, hence the lock. They are matched by
        // position, the first text to the first line, so a test that looks at waitText must clear
        // both the received bytes and the texts before it starts.
        std::lock_guard<std::mutex> g(waitMutex);
        for (size_t i = 0; i < out.size() && i < waitTexts.size(); ++i)
            out[i].waitText = waitTexts[i];
        return out;
    }
    std::vector<std::string> lines()
    {
        std::vector<std::string> out;
        for (auto &w : wire())
            out.push_back(w.line);
        return out;
    }
    // When the recorder sent the first answer holding this text.
    double sentAt(const std::string &text)
    {
        std::string all;
        for (const unitsim::RxByte &b : sim.sent()) {
            all += static_cast<char>(b.byte);
            // Compares the tail of all bytes sent so far, so the time returned is that of the last
            // byte of the text.
            if (all.size() >= text.size() && all.compare(all.size() - text.size(), text.size(), text) == 0)
                return b.time;
        }
        // No such answer was sent. Callers check for a time above zero before they use it.
        return -1;
    }
};

const std::string PEN_FAILED = "Pen rescaling ended or incomplete!";
const std::string CAL_FAILED = "Calibration ended or incomplete!";

// ---- Pen scaling --------------------------------------------------------------

TEST_F(ServicePage, RescaleAndResetSendTheScalesHomeThePensAndReadThemBack)
{
    struct Case {
        const char *name;
        CtrlCallbackPtr cb;
        std::array<int, 4> recorderBefore;
        // The second case puts the word at the very end of what is searched: one ";", 141 fillers
        // and the 8 letters of "rescaled" make 150 bytes. A later test uses 143 fillers, ending at
        // byte 152, and there the word is missed.
        std::string pr0Reply;  // empty: the recorder's own
        std::vector<std::string> wire;
        std::array<int, 4> after;
        std::string confirm, restoring, info;
    } cases[] = {
        {"user scales", RescalePen, {120, 0, 120, 0}, "",
         {"put100", "pub10", "plt90", "plb5", "pr0", "ps", "ps"}, {100, 10, 90, 5},
         "confirm:Rescale Pen:Rescale pens with these settings?", "Restoring pens...",
         "Pen scaling changed: upper pen top 100, bottom 10, and lower pen top 90, bottom 5"},
        {"\"rescaled\" ending at byte 150", RescalePen, {120, 0, 120, 0},
         ";" + std::string(141, 'x') + "rescaled\r",
         {"put100", "pub10", "plt90", "plb5", "pr0", "ps", "ps"}, {100, 10, 90, 5},
         "confirm:Rescale Pen:Rescale pens with these settings?", "Restoring pens...",
         "Pen scaling changed: upper pen top 100, bottom 10, and lower pen top 90, bottom 5"},
        {"factory reset ignores the numerics", core::RescaleReset, {100, 10, 90, 5}, "",
         {"put120", "pub0", "plt120", "plb0", "pr1", "ps", "ps"}, {120, 0, 120, 0},
         "confirm:Reset Pen:Reset pens to factory settings?", "Restoring defaults...",
         "Pen scaling changed: upper pen top at 120, upper pen bottom at 0, lower pen top at 120, "
         "lower pen bottom at 0"},
    };
    // Half a second of homing keeps the cases short and still leaves a moment at which the pens
    // report back.
    unit().setHomingSeconds(0.5);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Starts the recorder from scales other than the expected ones, so that finding the
        // expected ones afterwards proves they were sent and applied.
        unit().setPenScales(c.recorderBefore);
        // The factory case homes with "pr1", so a changed answer to "pr0" left over from the case
        // before does not reach it.
        if (!c.pr0Reply.empty())
            unit().bendLine("pr0", c.pr0Reply);
        // Entered for the factory case as well, where 100, 10, 90 and 5 must not show up on the
        // wire.
        setScales({100, 10, 90, 5});
        sim.clearReceived();
        clearWaitTexts();
        popups.clear();
        clearHist();
        // Answers the confirmation with Yes. Without a queued answer the popup script declines and
        // nothing is sent.
        popups.push(1);

        press(c.cb);

        std::vector<WireLine> w = wire();
        // Has to stop the test on a mismatch, because the checks below index w up to 6 and so need
        // all seven lines.
        ASSERT_EQ(lines(), c.wire);
        // The recorder, comMgr and the numerics must agree: the scales were applied, read back and
        // shown.
        EXPECT_EQ(unit().penScales(), c.after);
        EXPECT_EQ(storedScales(), c.after);
        EXPECT_EQ(shownScales(), c.after);
        EXPECT_EQ(popupTexts(), std::vector<std::string>{c.confirm});
        EXPECT_EQ(countLines(HIST_INFO, c.info), 1);
        EXPECT_EQ(countLines(HIST_WARN, PEN_FAILED), 0);

        // 1.0 s after each of the first three scales, 2.0 s before homing.
        for (int i = 0; i < 3; ++i) {
            // Measured from CR to CR. The lower bound allows 10 ms of clock tolerance, and the
            // upper one, below 2 s, would catch a pause made twice.
            double gap = w[i + 1].at - w[i].at;
            EXPECT_GE(gap, 0.99) << i;
            EXPECT_LT(gap, 1.9) << i;
        }
        double toHoming = w[4].at - w[3].at;
        EXPECT_GE(toHoming, 1.99);
        EXPECT_LT(toHoming, 2.9);
        // 2.0 s after the pens report back, 1.0 s after the scales come back.
        double homed = sentAt("rescaled\r");
        ASSERT_GT(homed, 0);
        EXPECT_GE(w[5].at - homed, 1.99);
        EXPECT_LT(w[5].at - homed, 3.5);
        // The second "ps" is the read-back after a rescale that succeeded, which is why the wait
        // text at that moment already says it is complete.
        EXPECT_GE(w[6].at - w[5].at, 0.99);

        // The wait text seen with a line tells which stage the service code was in when it sent
        // that line.
        EXPECT_EQ(w[0].waitText, c.cb == RescalePen ? "Sending parameters..." : "Sending reset...");
        EXPECT_EQ(w[4].waitText, "Set home position...");
        EXPECT_EQ(w[5].waitText, c.restoring);
        EXPECT_EQ(w[6].waitText, "Rescaling complete!");
        EXPECT_FALSE(waitVisible());
    }
}

TEST_F(ServicePage, RescaleFailsAtTheFirstBadReplyAndShowsTheRecordersScales)
{
    // Each case enters its own scales, so that each bends a line of its own.
    struct Case {
        const char *name;
        CtrlCallbackPtr cb;
        std::array<int, 4> entered;
        const char *line;  // the command whose answer lacks "Pen Scale Set"
        std::vector<std::string> wire;
        const char *title;
    } cases[] = {
        {"upper top", RescalePen, {100, 10, 90, 5}, "put100", {"put100", "ps"}, "Rescale"},
        {"upper bottom", RescalePen, {101, 11, 91, 6}, "pub11", {"put101", "pub11", "ps"}, "Rescale"},
        {"lower bottom", RescalePen, {102, 12, 92, 7}, "plb7", {"put102", "pub12", "plt92", "plb7", "ps"},
         "Rescale"},
        {"reset, lower top", core::RescaleReset, {100, 10, 90, 5}, "plt120", {"put120", "pub0", "plt120", "ps"},
         "Warning"},
    };
    // These differ from every set entered below, so numerics that show them can only have been
    // filled by the read-back.
    unit().setPenScales({110, 20, 100, 30});
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The answer stops short of the word "Set", which is enough for the command to count as
        // refused.
        unit().bendLine(c.line, ";Pen Scale\r");
        setScales(c.entered);
        sim.clearReceived();
        popups.clear();
        clearHist();
        popups.push(1);

        press(c.cb);

        // The list ends with the command that failed and one "ps" for the read-back. "pr0" is
        // missing, so the pens are not homed with half a set of scales.
        EXPECT_EQ(lines(), c.wire);
        // Nothing was applied: the numerics show what the recorder holds.
        EXPECT_EQ(shownScales(), (std::array<int, 4>{110, 20, 100, 30}));
        // The first popup is the confirmation and the second the failure. The count is asserted
        // because the next lines index the second one.
        ASSERT_EQ(popups.count(), 2u);
        EXPECT_EQ(popups.seen()[1].title, c.title);
        EXPECT_EQ(popups.seen()[1].text, PEN_FAILED);
        EXPECT_EQ(countLines(HIST_WARN, PEN_FAILED), 1);
        EXPECT_EQ(countLines(HIST_INFO, "Pen scaling changed"), 0);
        EXPECT_FALSE(waitVisible());
    }
}

TEST_F(ServicePage, RecorderLostWhileHomingEndsTheRescaleAtOnce)
{
    // Four scales and the homing command make five, so the recorder takes "pr0" and is gone before
    // it can answer.
    sim.setVanishAfter(5);  // on "pr0"
    setScales({100, 10, 90, 5});
    popups.push(1);
    double t0 = Timer();
    press(RescalePen);
    // The pauses before homing take about 5 s (1 + 1 + 1 + 2). The bound leaves room for those and
    // for the failing read-back, but not for a minute of polling.
    EXPECT_LT(Timer() - t0, 15.0);  // not the 61 polls
    EXPECT_EQ(countLines(HIST_WARN, PEN_FAILED), 1);
    std::vector<std::string> texts = popupTexts();
    // Searched for and not compared as a whole list, since the read-back that fails afterwards may
    // add popups of its own.
    EXPECT_NE(std::find(texts.begin(), texts.end(), "message:Rescale:" + PEN_FAILED), texts.end());
    // The read-back cannot reach the recorder either and says so.
    EXPECT_EQ(countLines(HIST_WARN, "Pen scales could not be read properly!"), 1);
    EXPECT_FALSE(waitVisible());
}

// The three long waits: 61 empty polls, with and without replies between them.
TEST_F(ServicePage, HomingReplyWithRescaledPastByte150IsMissedAndTheRescaleFailsAfter61EmptyPolls)
{
    // One ";", 143 fillers and 8 letters end at byte 152, two past the last byte that is searched.
    unit().bendLine("pr0", ";" + std::string(143, 'x') + "rescaled\r");
    setScales({100, 10, 90, 5});
    popups.push(1);
    press(RescalePen);
    std::vector<WireLine> w = wire();
    // The single "ps" is the read-back. The rescale gave up during homing and did not come to the
    // "ps" of its own.
    ASSERT_EQ(lines(), (std::vector<std::string>{"put100", "pub10", "plt90", "plb5", "pr0", "ps"}));
    // One poll with the reply, then 61 empty ones of 1 s.
    double waited = w[5].at - w[4].at;
    EXPECT_GE(waited, 61.9);
    EXPECT_LT(waited, 66.0);
    EXPECT_EQ(countLines(HIST_WARN, PEN_FAILED), 1);
    EXPECT_EQ(shownScales(), (std::array<int, 4>{100, 10, 90, 5}));  // pr0 applied them
}

TEST_F(ServicePage, ScalesWithoutZerosAfterHomingFailTheRescaleAfter61EmptyPolls)
{
    // 30 empty polls while the pens home: the count starts again for "ps".
    unit().setHomingSeconds(30.3);
    // The rescale waits for scales padded with zeros and so passes over this answer, although it
    // holds four proper numbers.
    unit().bendLine("ps", ";120,0,120,0\r");
    unit().setPenScales({110, 20, 100, 30});
    setScales({100, 10, 90, 5});
    popups.push(1);
    press(RescalePen);
    std::vector<WireLine> w = wire();
    ASSERT_EQ(lines(), (std::vector<std::string>{"put100", "pub10", "plt90", "plb5", "pr0", "ps", "ps"}));
    // From the rescale's own "ps" to that of the read-back, which is the whole time spent waiting
    // for the scales.
    double waited = w[6].at - w[5].at;
    EXPECT_GE(waited, 61.9);
    EXPECT_LT(waited, 66.0);
    ASSERT_EQ(popups.count(), 2u);
    // The second popup, after the confirmation.
    EXPECT_EQ(popups.seen()[1].text, PEN_FAILED);
    // The read-back parses the unpadded scales.
    EXPECT_EQ(shownScales(), (std::array<int, 4>{120, 0, 120, 0}));
}

TEST_F(ServicePage, HomingRepliesThatNeverSayRescaledEndWithinTheTimeBound)
{
    unit().bendLine("pr0", "");  // the real answer never comes
    std::atomic<bool> stop{false};
    // Plays a recorder that keeps talking without finishing. It starts when "pr0" arrives and ends
    // as soon as one more command is received, so that its lines do not get mixed into the answer
    // to the read-back.
    std::thread chatter([&] {
        if (!sim.waitForCommand("pr0", 30))
            return;
        size_t seen = sim.commands().size();
        while (!stop && sim.commands().size() == seen) {
            // Sent about three times in each one-second poll, so that the polls find something and
            // do not add to the count of empty ones.
            sim.sendRaw("homing\r");
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
        }
    });
    setScales({100, 10, 90, 5});
    popups.push(1);
    press(RescalePen);
    // The thread is stopped and joined before the first assertion. A failing ASSERT returns from
    // the test, and destroying a thread that can still be joined ends the whole program.
    stop = true;
    chatter.join();
    std::vector<WireLine> w = wire();
    ASSERT_EQ(lines(), (std::vector<std::string>{"put100", "pub10", "plt90", "plb5", "pr0", "ps"}));
    // Past the 61 s of the empty polls (non-empty ones are not counted), within
    // the bound of twice 61 s plus the margin.
    double waited = w[5].at - w[4].at;
    // With 61 polls the bound is 122 s plus the margin. The time bound and not the count must end
    // this wait.
    EXPECT_GE(waited, 2 * HOMING_EMPTY_POLLS + POLL_TIME_MARGIN - 0.1);
    EXPECT_LT(waited, 2 * HOMING_EMPTY_POLLS + POLL_TIME_MARGIN + 3.0);
    EXPECT_EQ(countLines(HIST_WARN, PEN_FAILED), 1);
}

TEST_F(ServicePage, HomingWithProgressLinesBetweenEmptyPollsIsWaitedForPastTheCount)
{
    // The pens take 80 s to home; the recorder says "homing" every other
    // second meanwhile, so about 40 of the polls are empty: within the 61.
    constexpr double HOMING_TAKES = 80.0;
    // Silences the recorder's own answer, so that the thread below decides when the pens have
    // homed.
    unit().bendLine("pr0", "");
    std::atomic<bool> stop{false};
    std::thread progress([&] {
        if (!sim.waitForCommand("pr0", 30))
            return;
        const double start = unitsim::steadySeconds();
        // Also watches `stop`, so that the thread does not run on for the rest of the 80 s if the
        // rescale gives up early.
        while (!stop && unitsim::steadySeconds() - start < HOMING_TAKES) {
            sim.sendRaw("homing\r");
            std::this_thread::sleep_for(std::chrono::seconds(2));
        }
        // Sent just while the rescale is still running. After a failure it would be a stray line.
        if (!stop)
            sim.sendRaw("rescaled\r");
    });
    setScales({100, 10, 90, 5});
    popups.push(1);
    press(RescalePen);
    stop = true;
    // Joined before the assertions, as a failing one would leave with the thread still joinable.
    progress.join();
    std::vector<WireLine> w = wire();
    ASSERT_EQ(lines(), (std::vector<std::string>{"put100", "pub10", "plt90", "plb5", "pr0", "ps", "ps"}));
    // The wait outlasted 61 s and still succeeded, which shows that elapsed time alone does not
    // end it at the count of polls.
    EXPECT_GE(w[5].at - w[4].at, HOMING_TAKES);
    EXPECT_EQ(countLines(HIST_WARN, PEN_FAILED), 0);
    EXPECT_EQ(shownScales(), (std::array<int, 4>{100, 10, 90, 5}));
}

// ---- Humidity calibration ---------------------------------------------------------

TEST_F(ServicePage, CalibrationSetAndResetSendTheValuesAndReadThemBack)
{
    struct Case {
        const char *name;
        CtrlCallbackPtr cb;
        // Answers that put the expected word at the last place searched. For the two values that
        // is byte 100: 1 + 94 + 5 for "75%RH" and 1 + 95 + 4 for "done". For the factory values it
        // is byte 150: 1 + 133 + 16 for "default settings".
        std::vector<std::pair<std::string, std::string>> bends;
        std::vector<std::string> wire;
        int cal33, cal75;
        std::string confirm;
    } cases[] = {
        {"entered values", CalibrationSet, {}, {"hc", "hul52", "huh80", "hh"}, 52, 80,
         "confirm:Calibrate:Calibrate with these settings?"},
        {"words ending at byte 100", CalibrationSet,
         {{"hul52", ";" + std::string(94, 'x') + "75%RH\r"}, {"huh80", ";" + std::string(95, 'x') + "done\r"}},
         {"hc", "hul52", "huh80", "hh"}, 52, 80, "confirm:Calibrate:Calibrate with these settings?"},
        {"factory values", CalibrationReset, {}, {"hdef", "hh"}, 33, 75,
         "confirm:Calibrate:Reset calibration values to factory settings?"},
        {"\"default settings\" ending at byte 150", CalibrationReset,
         {{"hdef", ";" + std::string(133, 'x') + "default settings\r"}}, {"hdef", "hh"}, 33, 75,
         "confirm:Calibrate:Reset calibration values to factory settings?"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Neither the entered nor the factory values, so a stale read-back would show.
        unit().setCalibration(40.0, 70.0);
        for (auto &[line, bytes] : c.bends)
            unit().bendLine(line, bytes);
        // Entered for the reset cases too, which must end with 33 and 75 all the same.
        SetCtrlVal(scaleTab, SCALETAB_CAL33, 52);
        SetCtrlVal(scaleTab, SCALETAB_CAL75, 80);
        sim.clearReceived();
        clearWaitTexts();
        popups.clear();
        clearHist();
        popups.push(1);

        press(c.cb);

        std::vector<WireLine> w = wire();
        ASSERT_EQ(lines(), c.wire);
        EXPECT_EQ(comMgr.cal33, c.cal33);
        EXPECT_EQ(comMgr.cal75, c.cal75);
        EXPECT_EQ(val(SCALETAB_CAL33), c.cal33);
        EXPECT_EQ(val(SCALETAB_CAL75), c.cal75);
        EXPECT_EQ(popupTexts(), std::vector<std::string>{c.confirm});
        char info[128];
        // The doubled percent signs print as one, so the first case looks for "52 at 33%RH and 80
        // at 75%RH".
        std::snprintf(info, sizeof info, "Calibration parametrs changed: %d at 33%%RH and %d at 75%%RH",
                      c.cal33, c.cal75);
        EXPECT_EQ(countLines(HIST_INFO, info), 1);
        // The first line goes out under the sending text and the last, the read-back "hh", under
        // the completion text.
        EXPECT_EQ(w.front().waitText, "Sending parameters...");
        EXPECT_EQ(w.back().waitText, "Calibration complete!");
        EXPECT_FALSE(waitVisible());
        // 1.0 s after the framed "begin"; each raw read takes its 1 s time-out
        // before the 1.0 s pause.
        for (size_t i = 0; i + 1 < w.size(); ++i) {
            double want = (w[i].line == "hc") ? 1.0 : 2.0;
            double gap = w[i + 1].at - w[i].at;
            EXPECT_GE(gap, want - 0.01) << w[i].line;
            // Less than a second above the expected gap, so one more time-out or pause would be
            // noticed.
            EXPECT_LT(gap, want + 0.9) << w[i].line;
        }
    }
}

TEST_F(ServicePage, CalibrationFailsAtTheFirstMissingWordAndShowsTheStoredValues)
{
    // Each case enters its own values, so that each bends a line of its own;
    // the bend of "hc" comes last.
    struct Case {
        const char *name;
        CtrlCallbackPtr cb;
        int at33, at75;
        const char *line;
        // The long replies push the word one byte too far: 1 + 95 + 5 and 1 + 96 + 4 end at byte
        // 101, and 1 + 134 + 16 ends at byte 151.
        std::string reply;  // empty: the recorder stays silent
        std::vector<std::string> wire;
    } cases[] = {
        {"75%RH past byte 100", CalibrationSet, 52, 80, "hul52", ";" + std::string(95, 'x') + "75%RH\r",
         {"hc", "hul52", "hh"}},
        {"done past byte 100", CalibrationSet, 53, 81, "huh81", ";" + std::string(96, 'x') + "done\r",
         {"hc", "hul53", "huh81", "hh"}},
        {"silent after the 75 %RH value", CalibrationSet, 54, 82, "huh82", "", {"hc", "hul54", "huh82", "hh"}},
        {"default settings past byte 150", CalibrationReset, 0, 0, "hdef",
         ";" + std::string(134, 'x') + "default settings\r", {"hdef", "hh"}},
        {"no begin", CalibrationSet, 55, 83, "hc", ";Calibration started\r", {"hc", "hh"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        unit().setCalibration(40.0, 70.0);
        // Each set begins with "hc", so a changed answer to it would stop the other cases at their
        // first command if it came before them.
        unit().bendLine(c.line, c.reply);
        SetCtrlVal(scaleTab, SCALETAB_CAL33, c.at33);
        SetCtrlVal(scaleTab, SCALETAB_CAL75, c.at75);
        sim.clearReceived();
        popups.clear();
        clearHist();
        popups.push(1);

        press(c.cb);

        // After the step that failed nothing more of the calibration is sent, just the read-back
        // "hh".
        EXPECT_EQ(lines(), c.wire);
        // The expected numbers are asked of the recorder and not written down, since it may have
        // taken a value before its answer was found wanting.
        auto stored = unit().calibration();
        EXPECT_EQ(val(SCALETAB_CAL33), static_cast<int>(stored[0]));
        EXPECT_EQ(val(SCALETAB_CAL75), static_cast<int>(stored[1]));
        ASSERT_EQ(popups.count(), 2u);
        EXPECT_EQ(popups.seen()[1].title, "Warning");
        EXPECT_EQ(popups.seen()[1].text, CAL_FAILED);
        EXPECT_EQ(countLines(HIST_WARN, CAL_FAILED), 1);
        EXPECT_EQ(countLines(HIST_INFO, "Calibration parametrs changed"), 0);
        EXPECT_FALSE(waitVisible());
    }
}

// ---- Confirmations and pen limits --------------------------------------------------

TEST_F(ServicePage, DeclinedConfirmationSendsNothing)
{
    struct Case {
        CtrlCallbackPtr cb;
        const char *title, *text;
    } cases[] = {
        {RescalePen, "Rescale Pen", "Rescale pens with these settings?"},
        {core::RescaleReset, "Reset Pen", "Reset pens to factory settings?"},
        {CalibrationSet, "Calibrate", "Calibrate with these settings?"},
        {CalibrationReset, "Calibrate", "Reset calibration values to factory settings?"},
    };
    // Values that differ from the factory ones, so that a reset carried out in spite of the No
    // would change the numerics.
    setScales({100, 10, 90, 5});
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        popups.clear();
        press(c.cb);  // the script answers No
        ASSERT_EQ(popups.count(), 1u);
        EXPECT_EQ(popups.seen()[0].kind, "confirm");
        EXPECT_EQ(popups.seen()[0].title, c.title);
        EXPECT_EQ(popups.seen()[0].text, c.text);
    }
    // Gives a command sent late the time to arrive before the test claims that there was none.
    PumpFor(0.3);
    EXPECT_TRUE(sim.received().empty());
    EXPECT_EQ(shownScales(), (std::array<int, 4>{100, 10, 90, 5}));
    EXPECT_TRUE(histLines().empty());
}

TEST_F(ServicePage, ServiceButtonsReachTheirCallbacksByTheNamesInThePanelFile)
{
    DisplayPanel(settingsPanel);
    // Index 2 is the service page. It has to be the active one for its buttons to be clicked.
    ASSERT_EQ(SetActiveTabPage(settingsPanel, SETTINGS_TAB, 2), 0);
    const std::pair<int, const char *> buttons[] = {
        {SCALETAB_RESCALE, "Rescale Pen"}, {SCALETAB_RESET, "Reset Pen"},
        {SCALETAB_CALSET, "Calibrate"},    {SCALETAB_CALRESET, "Calibrate"},
        {SCALETAB_DOWNLOAD, "Save Memory Dump"}, {SCALETAB_ERASE, "Memory Erase"},
    };
    for (auto [control, title] : buttons) {
        SCOPED_TRACE(title);
        popups.clear();
        // Clicks the real widget instead of calling the function through press(), so the way from
        // the name in the panel file to the callback is tested as well.
        auto *b = qobject_cast<QAbstractButton *>(ControlWidget(scaleTab, control));
        ASSERT_NE(b, nullptr);
        b->click();  // the script declines or cancels
        // The popup may follow the click through the event loop, so the test pumps events for up
        // to 3 s.
        ASSERT_TRUE(PumpUntil([&] { return popups.count() == 1; }, 3.0));
        EXPECT_EQ(popups.seen()[0].title, title);
    }
    HidePanel(settingsPanel);
    EXPECT_TRUE(sim.received().empty());
}

// The block of a service operation: with a wait text (the pen, calibration
// and memory operations) the whole dialog and the message; without one (the
// pH program's calibration stores) the page alone, the dialog's OK still
// taking input. Either way the input comes back at its end.
TEST_F(ServicePage, ABusyOperationBlocksTheDialogOrThePageAlone)
{
    DisplayPanel(settingsPanel);
    ASSERT_EQ(SetActiveTabPage(settingsPanel, SETTINGS_TAB, 2), 0);
    // Offers the control a harmless focus event and looks at the return code, which says whether
    // input to it is blocked at that moment.
    auto blocked = [](int panel, int control) {
        return SimulateUserEvent(panel, control, EVENT_GOT_FOCUS, 0, 0) == UIE_INPUT_BLOCKED;
    };
    struct Case {
        const char *waitText;  // null: the page alone
        bool dialogBlocked;
    } cases[] = {{"Sending parameters...", true}, {nullptr, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.waitText ? c.waitText : "page alone");
        {
            // The optional lets the case choose the constructor while the object still lives until
            // the end of this block, where its destructor gives the input back.
            std::optional<ServiceBusy> busy;
            if (c.waitText)
                busy.emplace(scaleTab, c.waitText);
            else
                busy.emplace(scaleTab);
            EXPECT_TRUE(blocked(scaleTab, SCALETAB_UPPERTOP));
            EXPECT_EQ(blocked(settingsPanel, SETTINGS_OK), c.dialogBlocked);
            EXPECT_EQ(waitVisible(), c.waitText != nullptr);
        }
        // The block above has ended, so both the page and the dialog must take input again.
        EXPECT_FALSE(blocked(scaleTab, SCALETAB_UPPERTOP));
        EXPECT_FALSE(blocked(settingsPanel, SETTINGS_OK));
        EXPECT_FALSE(waitVisible());
    }
    HidePanel(settingsPanel);
    EXPECT_TRUE(sim.received().empty());
}

// The limit just edited is the one that gives way, and it moves to one step beyond its partner. A
// top of 100 over a bottom of 100 becomes 101, and a bottom of 60 under a top of 50 becomes 49.
// The partner and the other pen stay as they were.
TEST_F(ServicePage, PenLimitsKeepEachTopAboveItsBottom)
{
    const std::string upper = "message:Error:Upper limit must be higher than lower limit!";
    const std::string lower = "message:Error:Lower limit must be lower than upper limit!";
    struct Case {
        const char *name;
        CtrlCallbackPtr cb;
        // The control that was edited. It has to belong to the callback of the same row.
        int control;
        std::array<int, 4> entered;
        std::array<int, 4> after;
        std::string popup;  // empty: none
    } cases[] = {
        {"upper top equal to its bottom", PaperChartRangeUpper, SCALETAB_UPPERTOP, {100, 100, 120, 0},
         {101, 100, 120, 0}, upper},
        {"upper top above its bottom", PaperChartRangeUpper, SCALETAB_UPPERTOP, {100, 99, 120, 0},
         {100, 99, 120, 0}, ""},
        {"upper bottom above its top", PaperChartRangeLower, SCALETAB_UPPERBOTTOM, {50, 60, 120, 0},
         {50, 49, 120, 0}, lower},
        {"lower top below its bottom", PaperChartRangeUpper2, SCALETAB_LOWERTOP, {120, 0, 10, 20},
         {120, 0, 21, 20}, upper},
        {"lower bottom equal to its top", PaperChartRangeLower2, SCALETAB_LOWERBOTTOM, {120, 0, 30, 30},
         {120, 0, 30, 29}, lower},
        {"lower bottom below its top", PaperChartRangeLower2, SCALETAB_LOWERBOTTOM, {120, 0, 30, 29},
         {120, 0, 30, 29}, ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        setScales(c.entered);
        popups.clear();
        press(c.cb, c.control);
        EXPECT_EQ(shownScales(), c.after);
        // A pair that is already in order, such as 100 over 99, must pass without a popup.
        EXPECT_EQ(popupTexts(), c.popup.empty() ? std::vector<std::string>{}
                                                : std::vector<std::string>{c.popup});
    }
    EXPECT_TRUE(histLines().empty());  // not logged
    EXPECT_TRUE(sim.received().empty());
}

TEST_F(ServicePage, EnterInAPenLimitMovesTheFocusOn)
{
    DisplayPanel(settingsPanel);
    ASSERT_EQ(SetActiveTabPage(settingsPanel, SETTINGS_TAB, 2), 0);
    QWidget *w = PanelWidget(settingsPanel);
    ASSERT_NE(w, nullptr);
    // Qt gives keyboard focus to widgets of the active window, so the dialog is activated before
    // the focus is looked at.
    w->activateWindow();
    struct Case {
        CtrlCallbackPtr cb;
        int from, to;
    } cases[] = {
        {PaperChartRangeUpper, SCALETAB_UPPERTOP, SCALETAB_UPPERBOTTOM},
        {PaperChartRangeLower, SCALETAB_UPPERBOTTOM, SCALETAB_LOWERTOP},
        {PaperChartRangeUpper2, SCALETAB_LOWERTOP, SCALETAB_LOWERBOTTOM},
        {PaperChartRangeLower2, SCALETAB_LOWERBOTTOM, SCALETAB_LOWERBOTTOM},  // the last stays
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.from);
        SetActiveCtrl(scaleTab, c.from);
        // The focus moves through the event loop. The key is sent once it has really arrived, or
        // the result could be that of an earlier state.
        ASSERT_TRUE(PumpUntil([&] { return GetActiveCtrl(scaleTab) == c.from; }, 3.0));
        // The callback is called directly with the key event. It returns 0, so the key is not
        // swallowed and goes on to its normal handling.
        EXPECT_EQ(c.cb(scaleTab, c.from, EVENT_KEYPRESS, nullptr, VAL_ENTER_VKEY, 0), 0);
        // A change of focus may be carried out later, so events are pumped before it is read.
        PumpFor(0.1);
        EXPECT_EQ(GetActiveCtrl(scaleTab), c.to);
        // Other keys leave the focus where it is.
        SetActiveCtrl(scaleTab, c.from);
        PumpFor(0.05);
        EXPECT_EQ(c.cb(scaleTab, c.from, EVENT_KEYPRESS, nullptr, VAL_TAB_VKEY, 0), 0);
        PumpFor(0.1);
        EXPECT_EQ(GetActiveCtrl(scaleTab), c.from);
    }
    // A key press by itself does not run the limit check, so there is no message.
    EXPECT_EQ(popups.count(), 0u);
    HidePanel(settingsPanel);
}

} // namespace
