// The history panel's list and LEDs, the 1001-line rule and hist.dat.
#include "hist_fixture.h"

#include "file_size_limit.h"
#include "utility.h"

#include <sys/stat.h>
#include <unistd.h>

using namespace histtest;

namespace {

TEST_F(HistPanel, ListKeepsAtMost1001LinesNewLineLastAndSelected)
{
    // One line below the cap, so the first new line only fills the list and the second is the
    // first to push out an old one.
    writeHistory(1000);
    ASSERT_EQ(InitHistoryViewer(1, 0), 0);
    ASSERT_EQ(count(), 1000);

    SendStat(HIST_INFO, "line 1001", 0, 0);  // 1000 -> 1001, nothing deleted
    std::vector<std::string> l = lines();
    ASSERT_EQ(l.size(), 1001u);
    EXPECT_EQ(l.front(), storedLine(0));
    EXPECT_TRUE(endsWith(l.back(), "INFO: line 1001"));
    EXPECT_EQ(selected(), 1000);

    SendStat(HIST_WARN, "line 1002", 0, 0);  // 1001 stays 1001, the oldest goes
    l = lines();
    ASSERT_EQ(l.size(), 1001u);
    EXPECT_EQ(l.front(), storedLine(1));
    EXPECT_TRUE(endsWith(l.back(), "WARN: line 1002"));
    EXPECT_EQ(selected(), 1000);
    EXPECT_EQ(GetHistCount(), 1001u);
}

// Above 1001 lines the list is not trimmed down to the cap. Each new line removes one old line, so
// 1500 stays 1500, and two new lines leave storedLine(2) in front.
TEST_F(HistPanel, LongerStoredHistoryLoadsWholeAndKeepsItsSize)
{
    writeHistory(1500);
    ASSERT_EQ(InitHistoryViewer(1, 0), 0);
    ASSERT_EQ(count(), 1500);
    SendStat(HIST_STAT, "Program started!", 0, 0);
    SendStat(HIST_INFO, "next", 0, 0);
    std::vector<std::string> l = lines();
    ASSERT_EQ(l.size(), 1500u);
    EXPECT_EQ(l.front(), storedLine(2));
    EXPECT_TRUE(endsWith(l.back(), "INFO: next"));
    EXPECT_EQ(selected(), 1499);
    EXPECT_EQ(GetHistCount(), 1500u);
}

TEST_F(HistPanel, LoadCutsLongLinesTo100AndAppendsBehindThisRunsLines)
{
    // The prefix is 25 bytes long and the filler letter depends on the position, so a cut at a
    // wrong place would show. The marker's bytes count towards the 100 that are kept.
    std::string longLine = "1/5 09:07 " + ESC + "fgFFFFFFINFO: ";
    while (longLine.size() < 150)
        longLine += char('a' + longLine.size() % 26);
    writeBytes("hist.dat", longLine + "\r\n" + storedLine(1) + "\r\n" + storedLine(2));
    SendStat(HIST_WARN, "Registry settings missing", 0, 0);  // logged before the load

    // Loading does not clear the list: the line logged before stays first, and the three stored
    // lines follow it, which makes four.
    ASSERT_EQ(InitHistoryViewer(1, 0), 0);
    std::vector<std::string> l = lines();
    ASSERT_EQ(l.size(), 4u);
    EXPECT_TRUE(endsWith(l[0], "WARN: Registry settings missing"));
    EXPECT_EQ(l[1], longLine.substr(0, 100));  // the rest of the long line is dropped
    EXPECT_EQ(l[2], storedLine(1));
    EXPECT_EQ(l[3], storedLine(2));  // a last line without a line end
    EXPECT_EQ(GetHistCount(), 4u);
}

TEST_F(HistPanel, LedsLightByLevelAndStayLit)
{
    struct Case {
        std::vector<int> kinds;
        int info, warn, err;
    } cases[] = {
        {{HIST_ERR, HIST_INFO, HIST_INFO}, 1, 0, 1},
        {{HIST_STAT}, 0, 0, 0},
        {{HIST_WARN, HIST_STAT}, 0, 1, 0},
        {{HIST_INFO}, 1, 0, 0},
    };
    // The cases share one panel and nothing but this loop puts an LED out, so each case must begin
    // with all three dark. In the first case the error LED has to survive two later INFO lines;
    // STAT lights none.
    for (const Case &c : cases) {
        for (int id : {HISTORY_INFO, HISTORY_WARN, HISTORY_ERR})
            SetCtrlVal(historyHandle, id, 0);
        for (int k : c.kinds)
            SendStat(k, "event", 0, 0);
        EXPECT_EQ(led(HISTORY_INFO), c.info) << c.kinds.front();
        EXPECT_EQ(led(HISTORY_WARN), c.warn) << c.kinds.front();
        EXPECT_EQ(led(HISTORY_ERR), c.err) << c.kinds.front();
    }
}

TEST_F(HistPanel, FirstStartWritesHistDatAtExitAndTheNextStartReadsIt)
{
    ASSERT_FALSE(std::filesystem::exists("hist.dat"));
    InitHistoryViewer(1, 0);
    SendStat(HIST_STAT, "Program started!", 0, 0);
    SendStat(HIST_ERR, "Write error ", -1, 0);
    // Taken before CloseHistory, because the panel and its list are gone afterwards.
    std::vector<std::string> run = lines();
    ASSERT_EQ(run.size(), 2u);

    CloseHistory();
    EXPECT_EQ(historyHandle, 0);
    // Every line gets a CR LF, the last one too, and the colour markers are stored with the text.
    // That is why the next start can give back an identical list.
    EXPECT_EQ(ReadText("hist.dat"), run[0] + "\r\n" + run[1] + "\r\n");

    loadPanel();
    ASSERT_EQ(InitHistoryViewer(1, 0), 0);
    EXPECT_EQ(lines(), run);
}

TEST_F(HistPanel, WithoutSaveOnCloseTheFileStaysAsItWas)
{
    writeHistory(3);
    std::string before = ReadText("hist.dat");
    // A first argument of 0 turns saving off: the new line shows in the list but never reaches the
    // file.
    InitHistoryViewer(0, 0);
    SendStat(HIST_INFO, "not kept", 0, 0);
    CloseHistory();
    EXPECT_EQ(ReadText("hist.dat"), before);
}

TEST_F(HistPanel, NoPanelMeansNothingIsDone)
{
    DiscardPanel(historyHandle);
    historyHandle = 0;
    writeHistory(2);
    // Without a panel the result is 1, and neither logging nor closing may touch hist.dat,
    // although saving was asked for.
    EXPECT_EQ(InitHistoryViewer(1, 0), 1);
    SendStat(HIST_INFO, "nowhere", 0, 0);
    CloseHistory();
    EXPECT_EQ(ReadText("hist.dat"), storedLine(0) + "\r\n" + storedLine(1) + "\r\n");
}

// A damaged hist.dat loads what can be read; its bytes are kept aside before
// the list replaces it at exit.
TEST_F(HistPanel, DamagedHistDatLoadsAndIsKeptAside)
{
    // The explicit lengths 3 and 7 are needed because a plain literal would end at its first NUL.
    // Each NUL loads as a blank, so two of them before the x give two blanks. Only the cases with
    // NUL bytes expect a copy: cutting the 8 MiB line to 100 bytes does not count as damage, and a
    // CR without LF stays inside its line.
    struct Case {
        const char *what;
        std::string bytes;
        std::vector<std::string> expected;
        bool keptAside;
    } cases[] = {
        {"NUL bytes", storedLine(0) + std::string("\0\0x", 3) + "\r\n" + storedLine(1) + "\r\n",
         {storedLine(0) + "  x", storedLine(1)}, true},
        {"binary", std::string("\xff\xfe\x00\x01\r\n\x80", 7), {std::string("\xff\xfe \x01"), "\x80"}, true},
        {"one huge line", std::string(8 << 20, 'z') + "\r\n" + storedLine(1),
         {std::string(100, 'z'), storedLine(1)}, false},
        {"empty", "", {}, false},
        {"bare CR", "a\rb\r\n", {"a\rb"}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // A copy left by the case before would make the check for this case meaningless.
        std::filesystem::remove(HIST_DAMAGED_COPY);
        writeBytes("hist.dat", c.bytes);
        // CloseHistory at the end of the case before left the handle at 0; the first case uses the
        // panel from SetUp.
        if (historyHandle <= 0)
            loadPanel();
        ASSERT_EQ(InitHistoryViewer(1, 0), 0);
        std::vector<std::string> l = lines();
        EXPECT_EQ(l, c.expected);
        EXPECT_EQ(std::filesystem::exists(HIST_DAMAGED_COPY), c.keptAside);
        // The copy must hold the original bytes, NULs included, not the cleaned lines.
        if (c.keptAside) {
            EXPECT_EQ(ReadText(HIST_DAMAGED_COPY), c.bytes);
        }
        SendStat(HIST_INFO, "after", 0, 0);
        l = lines();
        CloseHistory();
        // After closing, hist.dat holds the list as it was shown, so for a damaged file the
        // original bytes survive only in the copy.
        std::string expectedFile;
        for (const std::string &s : l)
            expectedFile += s + "\r\n";
        EXPECT_EQ(ReadText("hist.dat"), expectedFile);
    }
}

// The disk fills up while the list is saved at exit (a file-size limit
// stands for it): the old history stays whole, and no partial file is left.
// A save that succeeds keeps the file's permissions.
TEST_F(HistPanel, SaveThatCannotBeFinishedLeavesHistDatAsItWas)
{
    // Ten lines of 32 bytes and forty of 33, line ends included, make 1640 bytes.
    writeHistory(50);
    ASSERT_EQ(chmod("hist.dat", 0640), 0);
    const std::string before = ReadText("hist.dat");
    ASSERT_EQ(InitHistoryViewer(1, 0), 0);
    SendStat(HIST_INFO, "after", 0, 0);
    {
        // Half of 1640 is 820 bytes, so writing the 51 lines must break off partway. The block
        // ends before the second save, which has to succeed.
        FileSizeLimit limit(static_cast<rlim_t>(before.size() / 2));
        ASSERT_TRUE(limit.ok());
        CloseHistory();
    }
    EXPECT_EQ(ReadText("hist.dat"), before);
    EXPECT_FALSE(std::filesystem::exists("hist.dat.new"));

    loadPanel();
    ASSERT_EQ(InitHistoryViewer(1, 0), 0);
    SendStat(HIST_INFO, "saved", 0, 0);
    CloseHistory();
    const std::string after = ReadText("hist.dat");
    // The line "after" was lost with the failed save. The second save therefore begins with the
    // old bytes, and with 51 lines, far below the cap, no old line is dropped.
    EXPECT_EQ(after.compare(0, before.size(), before), 0);
    EXPECT_NE(after.find("INFO: saved"), std::string::npos);
    struct stat st{};
    ASSERT_EQ(stat("hist.dat", &st), 0);
    // The mask removes the file type bits and leaves the permissions to compare with the 0640 set
    // above.
    EXPECT_EQ(st.st_mode & 0777, 0640u);
}

// Where the damaged file cannot be kept aside, it stays as hist.dat.
TEST_F(HistPanel, DamagedHistDatThatCannotBeKeptAsideIsNotReplaced)
{
    const std::string bytes = storedLine(0) + std::string("\0\0x", 3) + "\r\n";
    writeBytes("hist.dat", bytes);
    // A folder of that name makes writing the copy fail, even for root, whom file permissions
    // would not stop.
    std::filesystem::create_directory(HIST_DAMAGED_COPY);  // no copy can be written there
    ASSERT_EQ(InitHistoryViewer(1, 0), 0);
    // The damaged line still loads and is shown; only the save at exit is given up, as it would
    // destroy the sole copy of the bytes.
    EXPECT_EQ(count(), 1);
    SendStat(HIST_INFO, "after", 0, 0);
    CloseHistory();
    EXPECT_EQ(ReadText("hist.dat"), bytes);
}

TEST_F(HistPanel, FolderInPlaceOfHistDatIsLeftAlone)
{
    std::filesystem::create_directory("hist.dat");
    // Result 2 means that something is there but could not be read. The list still takes this
    // run's lines, and closing must not replace the folder.
    EXPECT_EQ(InitHistoryViewer(1, 0), 2);
    SendStat(HIST_STAT, "Program started!", 0, 0);
    EXPECT_EQ(count(), 1);
    CloseHistory();
    EXPECT_TRUE(std::filesystem::is_directory("hist.dat"));
}

TEST_F(HistPanel, UnreadableHistDatIsNeverReplaced)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "file permissions do not bind root";
    // A read-only file loads normally, with result 0 and two lines, yet must not be replaced. Its
    // mode alone would not prevent that, since renaming another file over it needs write
    // permission on the folder only. The two modes without read permission give result 2 and an
    // empty list.
    struct Case {
        const char *what;
        mode_t mode;
        int result;
        int loaded;
    } cases[] = {{"read-only", 0444, 0, 2}, {"no read permission", 0200, 2, 0}, {"no access", 0, 2, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        if (historyHandle <= 0)
            loadPanel();
        writeHistory(2);
        std::string before = ReadText("hist.dat");
        ASSERT_EQ(chmod("hist.dat", c.mode), 0);
        EXPECT_EQ(InitHistoryViewer(1, 0), c.result);
        EXPECT_EQ(count(), c.loaded);
        SendStat(HIST_INFO, "this run", 0, 0);
        CloseHistory();
        // Needed for the ReadText below and for the next case, whose writeHistory opens the same
        // file for writing.
        chmod("hist.dat", 0644);
        EXPECT_EQ(ReadText("hist.dat"), before);
    }
}

// Never set back, so the values 1 and 2 checked in the test are running totals.
int hideCalls = 0;
void countHide(void) { ++hideCalls; }

TEST_F(HistPanel, HideButtonHidesThePanelAndCallsTheHook)
{
    SetHistoryHideHook(countHide);
    ShowHistoryPanel();
    int visible = 0;
    GetPanelAttribute(historyHandle, ATTR_VISIBLE, &visible);
    ASSERT_EQ(visible, 1);

    EXPECT_EQ(SimulateUserEvent(historyHandle, HISTORY_HIDE, EVENT_COMMIT, 0, 0), 0);
    GetPanelAttribute(historyHandle, ATTR_VISIBLE, &visible);
    EXPECT_EQ(visible, 0);
    EXPECT_EQ(hideCalls, 1);

    // Other events do nothing; hiding keeps the lines.
    SendStat(HIST_INFO, "kept", 0, 0);
    // Calls the callback directly with an event other than a commit: it must return 0 and leave
    // the hook uncalled.
    EXPECT_EQ(HideHistory(historyHandle, HISTORY_HIDE, EVENT_GOT_FOCUS, nullptr, 0, 0), 0);
    EXPECT_EQ(hideCalls, 1);
    EXPECT_EQ(count(), 1);

    // The window's close box hides it the same way.
    ShowHistoryPanel();
    // Control 0 stands for the panel itself, which is where the close event goes.
    EXPECT_EQ(SimulateUserEvent(historyHandle, 0, EVENT_CLOSE, 0, 0), 0);
    GetPanelAttribute(historyHandle, ATTR_VISIBLE, &visible);
    EXPECT_EQ(visible, 0);
    EXPECT_EQ(hideCalls, 2);
    // The hook outlives the panel, so it is taken out before other tests hide theirs.
    SetHistoryHideHook(nullptr);
}

TEST_F(HistPanel, TimerIsDisabledWhenTheViewerStartsWithoutIt)
{
    auto enabled = [] {
        int on = -1;
        GetCtrlAttribute(historyHandle, HISTORY_TIMER, ATTR_ENABLED, &on);
        return on;
    };
    // The timer is enabled as loaded. A second argument of 1 leaves it so, and 0 disables it.
    ASSERT_EQ(enabled(), 1);
    InitHistoryViewer(1, 1);
    EXPECT_EQ(enabled(), 1);
    // The second start gets a newly loaded panel, so the result does not depend on the first
    // start.
    DiscardPanel(historyHandle);
    loadPanel();
    InitHistoryViewer(1, 0);
    EXPECT_EQ(enabled(), 0);
}

// A plain TEST without the fixture: no panel is loaded, and the folder variable has to be set here
// as well.
TEST(HistPanelIds, EveryConstantResolves)
{
    if (!std::getenv("KORVO_UI_DIR")) {
        std::string dir = std::string(std::getenv("KORVO_TEST_SOURCE_DIR")) + "/ui";
        setenv("KORVO_UI_DIR", dir.c_str(), 1);
    }
    std::string missing;
    RegisterPanelIds("history.uir", HistoryIds, int(std::size(HistoryIds)));
    EXPECT_EQ(CheckPanelIds("history.uir", &missing), 0) << missing;
}

} // namespace

namespace {

TEST_F(HistPanel, HugeHistDatLoadsUpToTheLimitAndIsKeptAside)
{
    // Five lines too many: the first HIST_LOAD_LIMIT lines load and the last five of the file do
    // not. Saving this list would lose them, so the whole file is copied although no byte in it is
    // damaged.
    writeHistory(HIST_LOAD_LIMIT + 5);
    ASSERT_EQ(InitHistoryViewer(1, 0), 0);
    EXPECT_EQ(count(), HIST_LOAD_LIMIT);
    EXPECT_EQ(lines().back(), storedLine(HIST_LOAD_LIMIT - 1));
    // CloseHistory has not run yet, so hist.dat still has its original size to compare with.
    EXPECT_EQ(std::filesystem::file_size(HIST_DAMAGED_COPY), std::filesystem::file_size("hist.dat"));
}

} // namespace
