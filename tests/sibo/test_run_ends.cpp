// The readings of a run on every way out of it: the program ended by a
// signal (mid-run, or while the save question is open), the question and
// its messages answered late while the recorder goes on talking or falls
// silent, a path the file dialog cannot hold, the next GO after a failed
// save, and the start time and the opening of the temporary file at GO.
#include "run_fixture.h"

#include "pump.h"
#include "quit_signal.h"

#include <deque>
#include <functional>
#include <set>
#include <thread>

namespace {

// Answers each popup after pumping the program's events for the seconds
// the answer gives, as a person who takes their time does (a dialog's own
// nested loop runs the program meanwhile); records what it saw.
struct LateAnswer {
    std::string popup;  // the start of "kind|title|text" it answers
    int result = 0;
    std::string text;
    double after = 0.0;                 // seconds the popup stays open
    std::function<void()> whileOpen{};  // done once it is open
};

class LatePopups {
public:
    LatePopups()
    {
        SetPopupResponder([this](const PopupRequest &r) {
            seen.push_back(r.kind + "|" + r.title + "|" + r.text);
            // Others (a warning of the start, say) are answered at once.
            LateAnswer a;
            if (!answers.empty() && seen.back().rfind(answers.front().popup, 0) == 0) {
                a = answers.front();
                answers.pop_front();
            }
            if (a.whileOpen)
                a.whileOpen();
            if (a.after > 0)
                PumpFor(a.after);
            return PopupAnswer{a.result, a.text};
        });
    }
    ~LatePopups() { SetPopupResponder(nullptr); }
    size_t count(const std::string &prefix) const
    {
        return static_cast<size_t>(std::count_if(seen.begin(), seen.end(), [&](const std::string &s) {
            return s.rfind(prefix, 0) == 0;
        }));
    }
    std::deque<LateAnswer> answers;
    std::vector<std::string> seen;
};

const char kQuestion[] = "confirm|Save Chart|Save chart data to a file?";

// The files the readings were moved aside into.
std::vector<std::string> keptFiles()
{
    std::vector<std::string> out;
    const std::regex name(R"(localfile-\d{8}-\d{6}(-\d+)?\.txt)");
    for (const auto &e : fs::directory_iterator("."))
        if (std::regex_match(e.path().filename().string(), name))
            out.push_back(fs::absolute(e.path().filename()).string());
    return out;
}

class SiboRunEnd : public SiboRun {
protected:
    // The data lines after the reserve of a temporary file, each whole.
    static size_t wholeLines(const std::string &bytes)
    {
        EXPECT_GE(bytes.size(), 303u);
        if (bytes.size() < 303)
            return 0;
        EXPECT_EQ(bytes.substr(300, 3), std::string("\0\r\n", 3));
        return dataLines(bytes, 303).size();
    }
};

// The session ends by a signal during a run: a logout or shutdown mid-run
// asks nothing and deletes nothing; one that comes while the save question
// of STOP is open ends the question unanswered, and that is not a No. Either
// way the readings are kept and the history says where, before it is
// written at the quit.
struct SignalCase {
    const char *name;
    bool whileQuestionOpen;
};

void PrintTo(const SignalCase &c, std::ostream *os) { *os << c.name; }

class SiboSignalEnd : public SiboRunEnd, public ::testing::WithParamInterface<SignalCase> {};

TEST_P(SiboSignalEnd, KeepsTheReadings)
{
    const SignalCase &c = GetParam();
    const auto quitBySignal = [] { std::thread([] { KillFromThisThread(SIGTERM); }).detach(); };
    LatePopups late;
    if (c.whileQuestionOpen)
        late.answers.push_back({kQuestion, 0, "", 1.0, quitBySignal});
    Script s;
    s.step("idle", [&] { return idle(); }, [&] { press(PANEL_GO); });
    s.step("two pairs", [&] { return comMgr.logLines >= 2 && settled(); }, [&] {
        if (c.whileQuestionOpen)
            press(PANEL_GO);  // STOP: the question opens
        else
            quitBySignal();
    }, 30.0);
    s.pause(5.0);  // never reached when the signal quits
    EXPECT_EQ(run(s, useSibo), 0) << c.name;
    if (c.whileQuestionOpen) {
        EXPECT_EQ(late.count(kQuestion), 1u) << c.name;
    } else {
        EXPECT_FALSE(s.finished()) << c.name;
        EXPECT_EQ(late.count("confirm|"), 0u) << c.name << ": asked";
    }
    EXPECT_EQ(late.count("file|"), 0u) << c.name;
    if (!c.whileQuestionOpen) {
        EXPECT_FALSE(fs::exists("localfile.txt")) << c.name;
    }
    const std::vector<std::string> kept = keptFiles();
    ASSERT_EQ(kept.size(), 1u) << c.name;
    EXPECT_GE(wholeLines(ReadText(kept[0])), 2u) << c.name;
    EXPECT_EQ(countLines(HIST_WARN, "The chart data of the run is kept in " + kept[0] + "."), 1) << c.name;
    EXPECT_NE(ReadText("hist.dat").find("The chart data of the run is kept in " + kept[0] + "."), std::string::npos)
        << c.name << ": told before the history was written at the quit";
}

INSTANTIATE_TEST_SUITE_P(Sibo, SiboSignalEnd,
                         ::testing::Values(SignalCase{"MidRun", false}, SignalCase{"WhileTheSaveQuestionIsOpen", true}),
                         [](const ::testing::TestParamInfo<SignalCase> &info) { return std::string(info.param.name); });

// Quitting mid-run with the recorder still talking, the question and the
// failed save's message each left open for seconds: the run has stopped
// before the question, so no line goes over the header or after the ones
// the question was asked on.
TEST_F(SiboRunEnd, QuitStopsTheRunBeforeItsQuestionSoNothingIsOverwritten)
{
    LatePopups late;
    int linesAtQuit = 0;
    size_t requestsAtQuit = 0;
    Script s;
    s.step("idle", [&] { return idle(); }, [&] { press(PANEL_GO); });
    s.step("three pairs", [&] { return comMgr.logLines >= 3 && settled(); }, [&] {
        linesAtQuit = comMgr.logLines;
        requestsAtQuit = countCommand("at") + countCommand("ah");
        late.answers.push_back({kQuestion, 1, "", 3.0});
        late.answers.push_back({"file|", VAL_NEW_FILE_SELECTED, path("no-such-folder/run.log"), 0.5});
        late.answers.push_back({"message|Error|Status error (", 0, "", 3.0});
    }, 30.0);
    EXPECT_EQ(run(s, useSibo), 0);  // the script's end quits

    EXPECT_EQ(late.count(kQuestion), 1u);
    EXPECT_EQ(late.count("message|Error|Status error ("), 1u);
    EXPECT_LE(countCommand("at") + countCommand("ah"), requestsAtQuit + 1) << "requests after the quit";
    std::vector<std::string> kept = keptFiles();
    if (fs::exists("localfile.txt"))
        kept.push_back("localfile.txt");
    ASSERT_EQ(kept.size(), 1u);
    const std::string bytes = ReadText(kept[0]);
    EXPECT_EQ(bytes.find("Report: Chart Data"), 45u) << "the header is whole";
    EXPECT_EQ(static_cast<int>(wholeLines(bytes)), linesAtQuit);
}

// A recorder that falls silent while the quit's question stays open for
// longer than the receive watchdog: one question, one file dialog, one save,
// and the file it reports is there.
TEST_F(SiboRunEnd, SilentRecorderWhileTheQuitsQuestionIsOpenSavesOnce)
{
    LatePopups late;
    const std::string saved = path("quit.log");
    Script s;
    s.step("idle", [&] { return idle(); }, [&] { press(PANEL_GO); });
    s.step("two pairs", [&] { return comMgr.logLines >= 2 && settled(); }, [&] {
        unitsim::Faults f;
        f.silent = true;
        sim.setFaults(f);
        late.answers.push_back({kQuestion, 1, "", 12.0});
        late.answers.push_back({"file|", VAL_NEW_FILE_SELECTED, saved, 0.5});
    }, 30.0);
    EXPECT_EQ(run(s, useSibo), 0);

    EXPECT_EQ(late.count(kQuestion), 1u);
    EXPECT_EQ(late.count("file|"), 1u);
    EXPECT_EQ(late.count("message|Save Chart|Chart data saved successfully!"), 1u);
    EXPECT_EQ(late.count("message|Warning|Could not retrieve"), 0u) << "the watchdog stopped a stopped run";
    ASSERT_TRUE(fs::exists(saved));
    EXPECT_GE(dataLines(ReadText(saved), 303).size(), 2u);
    EXPECT_FALSE(fs::exists("localfile.txt"));
}

// A path the dialog cannot hold: said, and the readings kept; the next GO
// leaves the kept file whole and starts a file of its own.
TEST_F(SiboRunEnd, APathTheDialogCannotHoldIsToldAndTheNextGoLeavesTheKeptFileWhole)
{
    std::string keptBytes;
    std::vector<std::string> kept;
    Script s;
    s.step("idle", [&] { return idle(); }, [&] { press(PANEL_GO); });
    s.step("two pairs", [&] { return comMgr.logLines >= 2 && settled(); }, [&] {
        popups.push(1);
        popups.push(VAL_NEW_FILE_SELECTED, "/tmp/" + std::string(295, 'p') + ".log");
        press(PANEL_GO);  // STOP
        kept = keptFiles();
        if (kept.size() == 1)
            keptBytes = ReadText(kept[0]);
        press(PANEL_GO);  // GO again
    }, 30.0);
    s.step("a pair", [&] { return comMgr.logLines >= 1 && settled(); }, [&] {
        popups.push(0);
        press(PANEL_GO);
    }, 30.0);
    EXPECT_EQ(run(s, useSibo), 0);

    ASSERT_EQ(kept.size(), 1u);
    EXPECT_GE(wholeLines(keptBytes), 2u);
    EXPECT_EQ(ReadText(kept[0]), keptBytes) << "the next run left it whole";
    EXPECT_EQ(keptFiles(), kept);
    const std::string told = "Save Chart|The path chosen for the chart data file is longer than 259 characters, or "
                             "is a folder.\nThe chart data is kept in " + kept[0] + ".";
    const std::vector<std::string> texts = popupTexts();
    EXPECT_EQ(std::count(texts.begin(), texts.end(), told), 1);
    EXPECT_FALSE(fs::exists("localfile.txt")) << "the second run was discarded";
}

// GO's start time is the header's, also for a run saved before its first
// line; the temporary file is opened once the handshake is over.
TEST_F(SiboRunEnd, StartTimeIsGosAndTheTemporaryFileOpensAfterTheHandshake)
{
    LatePopups late;
    size_t maAtOpenFailure = 0;
    std::time_t goAt = 0, stoppedAt = 0;
    const std::string saved = path("early.log");
    Script s;
    s.step("idle", [&] { return idle(); }, [&] {
        fs::create_directory("localfile.txt");  // cannot be opened as a file
        late.answers.push_back({"message|Error|", 0, "", 0.0, [&] {
            for (const std::string &c : sim.commands())
                maAtOpenFailure += c.rfind("ma", 0) == 0;
        }});
        press(PANEL_GO);
        press(PANEL_GO);  // STOP: no log, nothing asked
        fs::remove("localfile.txt");
    });
    s.step("stopped", [&] { return state(STATE_IDLE) && settled(); }, [&] {
        goAt = std::time(nullptr);
        late.answers.push_back({kQuestion, 1, ""});
        late.answers.push_back({"file|", VAL_NEW_FILE_SELECTED, saved});
        press(PANEL_GO);
        press(PANEL_GO);  // STOP at once, before the first line
        stoppedAt = std::time(nullptr);
    });
    EXPECT_EQ(run(s, useSibo), 0);

    EXPECT_EQ(late.count("message|Error|"), 1u);
    bool told = false;
    for (const std::string &t : late.seen)
        told = told || (t.rfind("message|Error|", 0) == 0 &&
                        t.find(". Chart data logging will not be possible.") != std::string::npos);
    EXPECT_TRUE(told);
    EXPECT_EQ(maAtOpenFailure, 22u) << "the file was opened before GO's handshake";
    const std::string bytes = ReadText(saved);
    ASSERT_FALSE(bytes.empty());
    std::set<std::string> times;
    for (std::time_t t = goAt; t <= stoppedAt; ++t)
        times.insert("Log start time:   " + ChartLogTime(t) + "\r\n");
    const size_t at = bytes.find("Log start time:");
    ASSERT_NE(at, std::string::npos);
    EXPECT_EQ(times.count(bytes.substr(at, 18 + 24 + 2)), 1u) << bytes.substr(at, 44);
}

} // namespace
