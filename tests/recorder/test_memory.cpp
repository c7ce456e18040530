// Memory download and erase from the settings dialog's service page, on the
// real panels against the simulated recorder.
#include "service_fixture.h"
#include "file_text.h"
#include "wait_texts.h"

#include "fileio.h"
#include "memory.h"
#include "interface.h"
#include "panels.h"
#include "service.h"

#include <QEvent>
#include <QMetaObject>
#include <QTimer>
#include <QTest>
#include <QWidget>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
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

// The download of the three other recorder programs: it processes the
// pending events before each block read.
const Edition &LiveDownloadEdition()
{
    static const Edition e = [] {
        Edition t = FoskEdition();
        t.downloadWaitText = "Downloading recorder memory...";
        t.downloadBeep = false;
        t.downloadProcessesEvents = true;
        return t;
    }();
    return e;
}


// Each read that brings data adds the whole 300-byte receive buffer; the
// wait message goes through its three texts; zelkfosk beeps at the end, the
// other programs do not.
TEST_F(MemoryPage, DownloadWritesOne300ByteBlockPerReadIntoTheChosenFile)
{
    std::string dump;
    for (int i = 0; i < 650; ++i)
        dump += static_cast<char>('A' + i % 26);
    const std::string blocks = dump + std::string(250, '\0');  // 300 + 300 + 50 and zeros
    const std::vector<std::string> foskTexts = {"Reading memory...", "Download in progress...Please wait.",
                                                "Memory download complete!"};
    const std::vector<std::string> liveTexts = {"Reading memory...", "Downloading recorder memory...",
                                                "Memory download complete!"};
    struct Case {
        const char *name;
        const Edition &edition;
        std::string dump;
        std::string file;
        const std::vector<std::string> &waitTexts;
        int beeps;
        double took;  // from "md" to the end
    } cases[] = {
        // The last 50 bytes wait out their read's second, one silent read
        // ends the dump, then the completion shows for 1.0 s.
        {"zelkfosk, 650 bytes at once", FoskEdition(), dump, blocks, foskTexts, 1, 3.0},
        {"zelkfosk, nothing: an empty file", FoskEdition(), "", "", foskTexts, 1, 2.0},
        {"the other programs, 650 bytes at once", LiveDownloadEdition(), dump, blocks, liveTexts, 0, 3.0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        UseEdition(c.edition);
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
        std::vector<std::string> shown;
        {
            const WaitTextLog log;
            ASSERT_TRUE(log.watching());
            press(Download);
            shown = log.texts();
        }
        const double returned = unitsim::steadySeconds();

        EXPECT_EQ(sim.commands(), std::vector<std::string>{"md"});
        EXPECT_GE(arrivalOf("md") - t0, 0.99);  // the 1.0 s pause first
        EXPECT_GE(returned - arrivalOf("md"), c.took - 0.05);
        EXPECT_LT(returned - arrivalOf("md"), c.took + 0.6);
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
        EXPECT_EQ(shown, c.waitTexts);
        EXPECT_EQ(waitShown(), "Memory download complete!");
        EXPECT_FALSE(waitVisible());
        EXPECT_EQ(BeepCount() - beeps, c.beeps);
        EXPECT_TRUE(histLines().empty());
    }
    UseEdition(FoskEdition());
}

// Through a whole download (its pauses, the dump's reads and the last silent
// read) the window keeps painting. The temperature/humidity program lets the
// calls posted to the interface thread and its timers wait until the dump is
// read; the other programs process them before each block read, so the
// interface timer ticks on and posted calls run during the dump. A press of
// Download or Erase that comes meanwhile neither nests nor disturbs the dump:
// a click on the blocked page does nothing, and a press that reaches the
// callback (a queued one) is dropped. The window of the dump is taken from
// the program's side: the wait message as it is painted.
TEST_F(MemoryPage, DownloadKeepsTheWindowAliveAndTimersAndCallsRunAsTheProgramWants)
{
    std::string dump;
    for (int i = 0; i < 60; ++i)  // 3 s at the recorder's 0.05 s a line
        dump += "line " + std::to_string(i) + " of the recorder's memory\r\n";
    struct Case {
        const char *name;
        const Edition &edition;
    } cases[] = {
        {"zelkfosk: nothing runs during the dump", FoskEdition()},
        {"the other programs: events run between block reads", LiveDownloadEdition()},
    };
    SetActiveTabPage(settingsPanel, SETTINGS_TAB, 2);
    DisplayPanel(settingsPanel);
    QWidget *window = PanelWidget(settingsPanel)->window();
    QWidget *waitWindow = PanelWidget(magicmsg__)->window();
    QWidget *downloadButton = ControlWidget(scaleTab, SCALETAB_DOWNLOAD);
    ASSERT_TRUE(window->isVisible());
    ASSERT_NE(downloadButton, nullptr);

    // As the monitoring that ran last leaves it: the receive callback stays
    // installed, and must not take the dump's lines from the reads.
    InstallComCallback(COM, COM_EVENT_CHAR, 0, '\r', Event_Char_Detect_Func, nullptr);
    unit().setDumpText(dump);

    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        UseEdition(c.edition);
        const bool live = c.edition.downloadProcessesEvents;
        fs::remove(dumpFile);
        sim.clearReceived();
        popups.clear();

        // Interface thread only, from here to the end of the case.
        struct Run {
            double at;
            std::uintmax_t fileSize;
        };
        std::vector<Run> postedRuns, ticks;
        auto fileSize = [&] {
            std::error_code ec;
            const std::uintmax_t n = fs::file_size(dumpFile, ec);
            return ec ? 0 : n;
        };
        struct Paints : QObject {
            QWidget *waitWindow = nullptr;
            std::function<std::string()> text;
            std::vector<double> at;                       // of the settings window
            double waitBegins = -1, waitEnds = -1;        // as the wait message shows them
            std::string waitText;
            bool eventFilter(QObject *o, QEvent *e) override
            {
                if (e->type() != QEvent::Paint)
                    return false;
                const double now = unitsim::steadySeconds();
                if (o != waitWindow) {
                    at.push_back(now);
                    return false;
                }
                const std::string t = text();
                if (t == waitText && waitBegins < 0)
                    waitBegins = now;
                if (t == "Memory download complete!" && waitEnds < 0)
                    waitEnds = now;
                return false;
            }
        } paints;
        paints.waitWindow = waitWindow;
        paints.text = [this] { return waitShown(); };
        paints.waitText = c.edition.downloadWaitText;
        window->installEventFilter(&paints);
        waitWindow->installEventFilter(&paints);
        PumpFor(0.1);

        // The interface timer's beat; at a tick in the middle of the dump the
        // user clicks Download again, and a press of each button is queued.
        bool pressedAgain = false;
        QTimer timer;
        QObject::connect(&timer, &QTimer::timeout, [&] {
            ticks.push_back({unitsim::steadySeconds(), fileSize()});
            if (pressedAgain || ticks.back().fileSize == 0 || ticks.back().fileSize >= dump.size())
                return;
            pressedAgain = true;
            QTest::mouseClick(downloadButton, Qt::LeftButton);
            Download(scaleTab, SCALETAB_DOWNLOAD, EVENT_COMMIT, nullptr, 0, 0);
            Erase(scaleTab, SCALETAB_ERASE, EVENT_COMMIT, nullptr, 0, 0);
        });
        timer.start(500);
        std::atomic<bool> stop{false};
        std::atomic<int> posted{0};
        std::thread poster([&] {
            while (!stop) {
                // A paint-only call, and a call of the program's own.
                QMetaObject::invokeMethod(window, [window] { window->update(); }, Qt::QueuedConnection);
                PostToInterfaceThread([&] { postedRuns.push_back({unitsim::steadySeconds(), fileSize()}); });
                ++posted;
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            }
        });

        popups.push(VAL_NEW_FILE_SELECTED, dumpFile.string());
        popups.push(1);
        const double t0 = unitsim::steadySeconds();
        QTest::mouseClick(downloadButton, Qt::LeftButton);
        const double t1 = unitsim::steadySeconds();
        stop = true;
        poster.join();
        timer.stop();
        ASSERT_TRUE(PumpUntil([&] { return postedRuns.size() == static_cast<size_t>(posted.load()); }, 2.0));
        window->removeEventFilter(&paints);
        waitWindow->removeEventFilter(&paints);

        // One download, whole; the presses that came during it did nothing.
        const std::string file = ReadText(dumpFile);
        EXPECT_EQ(file.substr(0, dump.size()), dump);
        EXPECT_EQ(file.size() % 300, 0u);
        EXPECT_EQ(sim.commands(), std::vector<std::string>{"md"});
        EXPECT_EQ(popups.count(), 2u);
        EXPECT_EQ(popupTexts().back(), CONFIRM_DOWNLOAD);
        EXPECT_EQ(live, pressedAgain);

        // The window paints all along.
        EXPECT_GE(t1 - t0, 5.0);  // two 1 s pauses, the dump and the silent read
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

        // What ran between the wait message of the dump and its completion.
        ASSERT_GT(paints.waitBegins, t0);
        ASSERT_GT(paints.waitEnds, paints.waitBegins);
        auto during = [&](const std::vector<Run> &runs, bool midDump) {
            int n = 0;
            for (const Run &r : runs)
                if (r.at > paints.waitBegins && r.at < paints.waitEnds && (r.fileSize < file.size()) == midDump)
                    ++n;
            return n;
        };
        const double window = paints.waitEnds - paints.waitBegins;
        const int due = static_cast<int>(window / 0.5);
        if (live) {
            // Most of the due ticks (the silent read that ends the dump holds
            // two of them back), some while the dump comes in.
            EXPECT_GE(during(ticks, true) + during(ticks, false), due / 2)
                << due << " ticks due in " << window << " s";
            EXPECT_GE(during(ticks, true), 1);
            EXPECT_GE(during(postedRuns, true), due / 2);
        } else {
            // Only the events processed once the dump is read, just before
            // the completion is shown.
            EXPECT_EQ(during(ticks, true), 0);
            EXPECT_EQ(during(postedRuns, true), 0);
            EXPECT_GE(during(postedRuns, false), 1);
        }
        EXPECT_FALSE(waitVisible());
    }

    // The click that did nothing during the download starts one once it is over.
    UseEdition(LiveDownloadEdition());
    popups.clear();
    popups.push(VAL_NO_FILE_SELECTED, "");
    QTest::mouseClick(downloadButton, Qt::LeftButton);
    EXPECT_EQ(popupTexts(), std::vector<std::string>{"file:Save Memory Dump:"});
    UseEdition(FoskEdition());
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
