// Memory download and erase from the settings dialog's service page, on the
// real panels against the simulated recorder.
#include "service_fixture.h"
#include "file_text.h"

#include "fileio.h"
#include "memory.h"
#include "interface.h"
#include "panels.h"
#include "service.h"

#include <QEvent>
#include <QMetaObject>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

void spit(const fs::path &p, const std::string &bytes)
{
    std::ofstream(p, std::ios::binary) << bytes;
}

class MemoryPage : public ServicePageTest {
protected:
    std::string memoryText()
    {
        char text[64] = {};
        GetCtrlValString(scaleTab, SCALETAB_MEMORY, text, sizeof text);
        return text;
    }
    std::string waitShown()
    {
        char text[128] = {};
        GetCtrlValString(magicmsg__, MAGICMSG_TEXT, text, sizeof text);
        return text;
    }
    // When the recorder received the first line equal to `line`.
    double arrivalOf(const std::string &line)
    {
        std::string cur;
        for (const unitsim::RxByte &b : sim.received()) {
            if (b.byte == '\r') {
                if (cur == line)
                    return b.time;
                cur.clear();
            } else {
                cur += static_cast<char>(b.byte);
            }
        }
        return -1;
    }
    // The recorder sends this after "mi" over and over, until the next command.
    void chatterAfterErase(std::atomic<bool> &stop, std::thread &t)
    {
        t = std::thread([this, &stop] {
            if (!sim.waitForCommand("mi", 30))
                return;
            while (!stop && sim.commands().size() == 1) {
                sim.sendRaw("erasing\r");
                std::this_thread::sleep_for(std::chrono::milliseconds(300));
            }
        });
    }

    const fs::path dumpFile = fs::current_path() / "dump.txt";
};

unitsim::Faults silent()
{
    unitsim::Faults f;
    f.silent = true;
    return f;
}

unitsim::Faults vanishing()
{
    unitsim::Faults f;
    f.vanishMidReply = true;
    return f;
}

const std::string CONFIRM_DOWNLOAD =
    "confirm:Memory Download:Memory content will be saved to the selected file, continue?";
const std::string CONFIRM_ERASE = "confirm:Memory Erase:Device memory content will be erased, continue?";

// ---- Download -------------------------------------------------------------------

TEST_F(MemoryPage, DownloadWritesOne300ByteBlockPerReadIntoTheChosenFile)
{
    std::string dump;
    for (int i = 0; i < 650; ++i)
        dump += static_cast<char>('A' + i % 26);
    const std::string blocks = dump + std::string(250, '\0');  // 300 + 300 + 50 and zeros
    struct Case {
        const char *name;
        std::string dump;
        std::string file;
    } cases[] = {
        {"650 bytes at once", dump, blocks},
        {"nothing: an empty file", "", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        unit().setDumpText(c.dump);
        spit(dumpFile, std::string(2000, 'o'));  // the old content goes
        sim.clearReceived();
        clearWaitTexts();
        popups.clear();
        clearHist();
        popups.push(VAL_EXISTING_FILE_SELECTED, dumpFile.string());
        popups.push(1);
        const int beeps = BeepCount();
        const double t0 = unitsim::steadySeconds();

        press(Download);

        EXPECT_EQ(sim.commands(), std::vector<std::string>{"md"});
        EXPECT_GE(arrivalOf("md") - t0, 0.99);  // the 1.0 s pause first
        EXPECT_EQ(ReadText(dumpFile), c.file);
        ASSERT_EQ(popups.count(), 2u);
        const PopupRequest f = popups.seen()[0];
        EXPECT_EQ(f.kind, "file");
        EXPECT_EQ(f.title, "Save Memory Dump");
        EXPECT_EQ(f.defaultName, ".txt");
        EXPECT_TRUE(f.save);
        EXPECT_TRUE(f.restrictExtension);
        EXPECT_TRUE(f.allowCancel);
        EXPECT_EQ(popupTexts()[1], CONFIRM_DOWNLOAD);
        EXPECT_EQ(waitShown(), "Memory download complete!");
        EXPECT_FALSE(waitVisible());
        EXPECT_EQ(BeepCount(), beeps + 1);
        EXPECT_TRUE(histLines().empty());
    }
}

// Through a whole download (its pauses, the dump's reads and the last silent
// read) the window keeps painting, while the calls posted to the interface
// thread and its timers wait: none runs from the pause before "md" to the end
// of the silent read that ends the dump.
TEST_F(MemoryPage, WindowKeepsPaintingThroughADownloadWhileCallsAndTimersWait)
{
    std::string dump;
    for (int i = 0; i < 40; ++i)
        dump += "line " + std::to_string(i) + " of the recorder's memory\n";
    unit().setDumpText(dump);
    DisplayPanel(settingsPanel);
    QWidget *window = PanelWidget(settingsPanel)->window();
    ASSERT_TRUE(window->isVisible());

    struct PaintTimes : QObject {
        std::vector<double> at;
        bool eventFilter(QObject *, QEvent *e) override
        {
            if (e->type() == QEvent::Paint)
                at.push_back(unitsim::steadySeconds());
            return false;
        }
    } paints;
    window->installEventFilter(&paints);
    PumpFor(0.1);

    std::vector<double> postedRuns, ticks;  // interface thread only
    QTimer timer;
    QObject::connect(&timer, &QTimer::timeout, [&] { ticks.push_back(unitsim::steadySeconds()); });
    timer.start(10);
    std::atomic<bool> stop{false};
    std::atomic<int> posted{0};
    std::thread poster([&] {
        while (!stop) {
            // A paint-only call, and a call of the program's own.
            QMetaObject::invokeMethod(window, [window] { window->update(); }, Qt::QueuedConnection);
            PostToInterfaceThread([&] { postedRuns.push_back(unitsim::steadySeconds()); });
            ++posted;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });

    popups.push(VAL_EXISTING_FILE_SELECTED, dumpFile.string());
    popups.push(1);
    const double t0 = unitsim::steadySeconds();
    press(Download);
    const double t1 = unitsim::steadySeconds();
    stop = true;
    poster.join();
    timer.stop();
    window->removeEventFilter(&paints);
    ASSERT_TRUE(PumpUntil([&] { return postedRuns.size() == static_cast<size_t>(posted.load()); }, 2.0));

    EXPECT_EQ(ReadText(dumpFile).substr(0, 10), "line 0 of ");
    EXPECT_GE(t1 - t0, 3.0);  // two 1 s pauses and the silent read at least
    double gap = 0, last = t0;
    int inside = 0;
    for (double at : paints.at) {
        if (at < t0 || at > t1)
            continue;
        ++inside;
        gap = std::max(gap, at - last);
        last = at;
    }
    gap = std::max(gap, t1 - last);
    EXPECT_GT(inside, 10);
    EXPECT_LT(gap, 0.2) << inside << " paints in " << (t1 - t0) << " s";

    // The events are processed on purpose just before "md" is written; the
    // pause before it and the reads after it are quiet.
    const std::vector<unitsim::RxByte> sent = sim.sent();
    ASSERT_FALSE(sent.empty());
    const double md = arrivalOf("md");
    const double quiet[2][2] = {{md - 0.9, md - 0.02}, {md + 0.02, sent.back().time + 0.9}};
    auto within = [&](const std::vector<double> &times) {
        std::string out;
        int n = 0;
        for (double at : times)
            for (const auto &q : quiet)
                if (at > q[0] && at < q[1] && ++n <= 5)
                    out += std::to_string(at - md) + " ";
        return n > 5 ? out + "and " + std::to_string(n - 5) + " more" : out;
    };
    EXPECT_EQ(within(postedRuns), "") << "posted calls run (s from \"md\")";
    EXPECT_EQ(within(ticks), "") << "timer ticks (s from \"md\")";
    EXPECT_FALSE(postedRuns.empty());
}

TEST_F(MemoryPage, CancelledOrDeclinedOperationsSendNothingAndKeepTheUsersFile)
{
    struct Case {
        const char *name;
        CtrlCallbackPtr cb;
        int fileAnswer;           // -1: no file dialog
        bool fileExists;
        std::vector<std::string> popups;
    } cases[] = {
        {"file dialog cancelled", Download, VAL_NO_FILE_SELECTED, true, {"file:Save Memory Dump:"}},
        {"existing file, download declined", Download, VAL_EXISTING_FILE_SELECTED, true,
         {"file:Save Memory Dump:", CONFIRM_DOWNLOAD}},
        {"new file, download declined", Download, VAL_NEW_FILE_SELECTED, false,
         {"file:Save Memory Dump:", CONFIRM_DOWNLOAD}},
        {"erase declined", Erase, -1, true, {CONFIRM_ERASE}},
    };
    const std::string precious = "the user's own notes\r\n";
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(dumpFile);
        if (c.fileExists)
            spit(dumpFile, precious);
        popups.clear();
        if (c.fileAnswer >= 0)
            popups.push(c.fileAnswer, dumpFile.string());
        if (c.popups.back().rfind("confirm:", 0) == 0)
            popups.push(0);  // No

        press(c.cb);

        EXPECT_EQ(popupTexts(), c.popups);
        if (c.fileExists)
            EXPECT_EQ(ReadText(dumpFile), precious);
        else
            EXPECT_FALSE(fs::exists(dumpFile));  // nothing left behind
    }
    PumpFor(0.3);
    EXPECT_TRUE(sim.received().empty());
    EXPECT_TRUE(histLines().empty());
    EXPECT_EQ(memoryText(), "?");
}

TEST_F(MemoryPage, DumpFileThatCannotBeWrittenIsReported)
{
    struct Case {
        const char *name;
        std::string path;
        int error;
        std::vector<std::string> wire;
    } cases[] = {
        {"missing folder", (fs::current_path() / "no-such-folder" / "dump.txt").string(),
         FIO_ERR_NOT_FOUND, {}},
        {"full disk", "/dev/full", FIO_ERR_DISK_FULL, {"md"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        sim.clearReceived();
        popups.clear();
        clearHist();
        popups.push(VAL_NEW_FILE_SELECTED, c.path);
        popups.push(1);

        press(Download);

        const std::string text = std::string(GetFmtIOErrorString(c.error)) + ". Memory download aborted.";
        std::vector<std::string> texts = popupTexts();
        ASSERT_FALSE(texts.empty());
        EXPECT_EQ(texts.back(), "message:Error:" + text);
        EXPECT_EQ(countLines(HIST_ERR, text), 1);
        EXPECT_EQ(sim.commands(), c.wire);
        EXPECT_FALSE(waitVisible());
        // The rest of the dump was read away: nothing is left for the next exchange.
        EXPECT_EQ(GetInQLen(COM), 0);
    }
    EXPECT_FALSE(fs::exists(fs::current_path() / "no-such-folder"));
}

TEST_F(MemoryPage, RecorderLostDuringTheDownloadKeepsThePartAndWarns)
{
    sim.setFaults("md", vanishing());
    popups.push(VAL_NEW_FILE_SELECTED, dumpFile.string());
    popups.push(1);
    double t0 = Timer();
    press(Download);
    EXPECT_LT(Timer() - t0, 10.0);
    std::vector<std::string> texts = popupTexts();
    ASSERT_GE(texts.size(), 3u);
    EXPECT_EQ(texts.back(), "message:Warning:Memory download ended!");
    EXPECT_EQ(countLines(HIST_WARN, "Memory download ended!"), 1);
    EXPECT_TRUE(fs::exists(dumpFile));
    EXPECT_EQ(ReadText(dumpFile).size() % 300, 0u);
    EXPECT_FALSE(waitVisible());
}

// ---- Erase --------------------------------------------------------------------------

TEST_F(MemoryPage, EraseCompletesWhenDoneComesOnTheThirdPoll)
{
    unit().setEraseSeconds(2.5);  // two empty polls first
    popups.push(1);
    press(Erase);
    const double returned = unitsim::steadySeconds();
    EXPECT_EQ(sim.commands(), std::vector<std::string>{"mi"});
    EXPECT_EQ(unit().eraseCount(), 1);
    // Three polls of 1 s, then the 0.5 s pause.
    const double took = returned - arrivalOf("mi");
    EXPECT_GE(took, 3.45);
    EXPECT_LT(took, 4.4);
    EXPECT_EQ(memoryText(), "0");
    EXPECT_EQ(popupTexts(), std::vector<std::string>{CONFIRM_ERASE});
    {
        std::lock_guard<std::mutex> g(waitMutex);
        EXPECT_EQ(waitTexts, std::vector<std::string>{"Erasing memory..."});
    }
    EXPECT_EQ(waitShown(), "Memory erase complete!");
    EXPECT_FALSE(waitVisible());
    EXPECT_TRUE(histLines().empty());
}

TEST_F(MemoryPage, SilentRecorderFailsTheEraseAfter211EmptyPolls)
{
    sim.setFaults("mi", silent());
    popups.push(1);
    press(Erase);
    const double took = unitsim::steadySeconds() - arrivalOf("mi");
    EXPECT_GE(took, ERASE_EMPTY_POLLS - 0.1);
    EXPECT_LT(took, ERASE_EMPTY_POLLS + POLL_TIME_MARGIN - 0.1);
    EXPECT_EQ(popupTexts(),
              (std::vector<std::string>{CONFIRM_ERASE, "message:Warning:Memory erase ended or incomplete!"}));
    EXPECT_EQ(countLines(HIST_WARN, "Memory erase ended or incomplete!"), 1);
    EXPECT_EQ(memoryText(), "?");
    EXPECT_FALSE(waitVisible());
}

TEST_F(MemoryPage, EraseRepliesThatNeverSayDoneEndWithinTheTimeBound)
{
    sim.setFaults("mi", silent());
    std::atomic<bool> stop{false};
    std::thread chatter;
    chatterAfterErase(stop, chatter);
    popups.push(1);
    press(Erase);
    stop = true;
    chatter.join();
    const double took = unitsim::steadySeconds() - arrivalOf("mi");
    // Past the 211 s of empty polls (replies are not counted), within the
    // bound of twice that plus the margin.
    EXPECT_GE(took, 2 * ERASE_EMPTY_POLLS + POLL_TIME_MARGIN - 0.1);
    EXPECT_LT(took, 2 * ERASE_EMPTY_POLLS + POLL_TIME_MARGIN + 3.0);
    EXPECT_EQ(countLines(HIST_WARN, "Memory erase ended or incomplete!"), 1);
    EXPECT_EQ(memoryText(), "?");
}

} // namespace
