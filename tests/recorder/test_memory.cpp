// Memory download and erase from the settings dialog's service page, on the
// real panels against the simulated recorder.
#include "service_fixture.h"

#include "fileio.h"
#include "memory.h"
#include "service.h"

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

namespace {

namespace fs = std::filesystem;

std::string slurp(const fs::path &p)
{
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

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
        EXPECT_EQ(slurp(dumpFile), c.file);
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
            EXPECT_EQ(slurp(dumpFile), precious);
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
    EXPECT_EQ(slurp(dumpFile).size() % 300, 0u);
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
