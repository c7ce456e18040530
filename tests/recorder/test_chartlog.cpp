// The chart data log file, byte for byte, on real files: the header written
// with the first data line and finished with the end time, data lines, the
// log-full mark, replacing a chosen file, cancelling, and files that cannot
// be created or written.
#include "data/chart_fixture.h"
#include "file_size_limit.h"
#include "file_text.h"

#include "chartlog.h"
#include "fileio.h"
#include "interface.h"

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Splits at CR LF; every line must end with it.
std::vector<std::string> crlfLines(const std::string &bytes)
{
    // Bytes behind the last CR LF are reported as a failure and left out of the result, and an
    // empty text gives no lines. A line feed without its CR stays inside a line, so it shows in
    // the comparisons that follow.
    std::vector<std::string> out;
    size_t at = 0;
    while (at < bytes.size()) {
        size_t end = bytes.find("\r\n", at);
        if (end == std::string::npos) {
            ADD_FAILURE() << "bytes after the last line end: " << bytes.substr(at);
            break;
        }
        out.push_back(bytes.substr(at, end - at));
        at = end + 2;
    }
    return out;
}

// The C library's asctime text (no line feed) of every second in [from, to].
std::set<std::string> asctimes(std::time_t from, std::time_t to)
{
    std::set<std::string> out;
    // Both ends are included because the clock may tick between the time noted before a write and
    // the write itself, and either second is then right.
    for (std::time_t t = from; t <= to; ++t) {
        std::tm tm{};
        localtime_r(&t, &tm);
        char text[32];
        asctime_r(&tm, text);
        // asctime_r writes 24 characters, a line feed and a null, so cutting at 24 drops the line
        // feed.
        out.insert(std::string(text, 24));
    }
    return out;
}

// Builds the expected data line for each second of the range without calling ChartLogDataLine, so
// a change of format there makes the tests fail. Month and day are unpadded and the time is
// padded: 5 March 09:07:03 begins "3/5 09:07:03".
std::set<std::string> dataLines(std::time_t from, std::time_t to, double temp, double hum)
{
    std::set<std::string> out;
    for (std::time_t t = from; t <= to; ++t) {
        std::tm tm{};
        localtime_r(&t, &tm);
        char text[128];
        std::snprintf(text, sizeof text, "%d/%d %02d:%02d:%02d     %.1f  \t\t\t%.1f", tm.tm_mon + 1,
                      tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, temp, hum);
        out.insert(text);
    }
    return out;
}

// Rule line of 43 dashes, expected as the first and the sixth line of the header.
const std::string kRule(43, '-');

} // namespace

// Each test plays a run in the same order: open() answers the file dialog, stream() stands for one
// reply pair, and prepareLogFile(0) ends the run. The readings stay at 21.5 C and 45.0 % unless a
// test changes them.
class ChartLog : public ChartPanelTest {
protected:
    void SetUp() override
    {
        // The expected texts are written in UTC, so the zone is set first, and tzset makes the C
        // library take it over before any time is converted.
        setenv("TZ", "UTC", 1);
        tzset();
        ChartPanelTest::SetUp();
        comMgr.tempUnit = 1;
        comMgr.logToFile = 1;
        comMgr.temperature = 21.5f;
        comMgr.humidity = 45.0f;
    }
    void TearDown() override
    {
        // This also runs when a failed ASSERT left the test before its own prepareLogFile(0).
        ResetDataToFile();
        ChartPanelTest::TearDown();
    }
    // GO: the user answers the file dialog.
    int open(int result, const std::string &path)
    {
        // The answer has to be queued before the call, since the dialog is answered while
        // prepareLogFile runs. The tests expect 0 after a cancel, the selection code for a chosen
        // file even if it cannot be opened, and a negative value for a path that is too long.
        popups.push(result, path);
        return prepareLogFile(1);
    }
    // The clock just before and just after one stream() call. The time written in the file must
    // lie between the two, and asctimes and dataLines turn that range into the texts allowed.
    struct Pair {
        std::time_t before, after;
    };
    Pair stream()
    {
        Pair p{std::time(nullptr), 0};
        StreamDataToFile();
        p.after = std::time(nullptr);
        return p;
    }
    // Keeps only the plain messages, so the file dialog and the yes/no questions do not disturb
    // the counts.
    std::vector<PopupRequest> messages()
    {
        std::vector<PopupRequest> out;
        for (const PopupRequest &r : popups.seen())
            if (r.kind == "message")
                out.push_back(r);
        return out;
    }
    // Header lines that do not depend on the clock.
    void expectFixedHeader(const std::vector<std::string> &l, const char *unit)
    {
        ASSERT_GE(l.size(), 9u);
        EXPECT_EQ(l[0], kRule);
        EXPECT_EQ(l[1], "Report: ZELK-FOSK Chart Data");
        EXPECT_EQ(l[4], "Time Interval:    1 s per pair");
        EXPECT_EQ(l[5], kRule);
        EXPECT_EQ(l[7], std::string("                 TEMPERATURE(") + unit + ")     HUMIDITY(%RH)");
        EXPECT_EQ(l[8], " ");
    }
};

TEST_F(ChartLog, DataLineAndHeaderTimeFormats)
{
    std::tm when{};
    // tm_year counts from 1900 and tm_mon from 0, so month 2 is printed as 3. The year does not
    // appear in a data line.
    when.tm_year = 2026 - 1900;
    when.tm_mon = 2;
    when.tm_mday = 5;
    when.tm_hour = 9;
    when.tm_min = 7;
    when.tm_sec = 3;
    EXPECT_EQ(ChartLogDataLine(when, 21.5, 45.0), "3/5 09:07:03     21.5  \t\t\t45.0");
    when.tm_mon = 11;
    when.tm_mday = 31;
    when.tm_hour = 23;
    // Rounding to one decimal keeps the sign, so -0.04 is written as "-0.0".
    EXPECT_EQ(ChartLogDataLine(when, -0.04, 100.0), "12/31 23:07:03     -0.0  \t\t\t100.0");

    // 5 March 2026 09:07:03 UTC: the day is padded with a blank.
    EXPECT_EQ(ChartLogTime(1772701623), "Thu Mar  5 09:07:03 2026");
    EXPECT_EQ(ChartLogTime(0), "Thu Jan  1 00:00:00 1970");
}

TEST_F(ChartLog, ThreePairsThenTheEndTimeRewrite)
{
    const std::string path = fs::absolute("run.log");
    ASSERT_EQ(open(VAL_NEW_FILE_SELECTED, path), VAL_NEW_FILE_SELECTED);
    auto dialog = popups.seen();
    ASSERT_EQ(dialog.size(), 1u);
    EXPECT_EQ(dialog[0].kind, "file");
    EXPECT_EQ(dialog[0].title, "Save Plot Data");
    EXPECT_EQ(dialog[0].defaultName, ".log");
    EXPECT_EQ(dialog[0].defaultDir, "");
    EXPECT_EQ(dialog[0].fileTypes, "");
    EXPECT_TRUE(dialog[0].save);
    EXPECT_TRUE(dialog[0].restrictExtension);
    EXPECT_TRUE(dialog[0].allowCancel);
    EXPECT_STREQ(fileName.data(), path.c_str());
    ASSERT_TRUE(fs::exists(path));
    EXPECT_EQ(fs::file_size(path), 0u) << "nothing written at GO";

    Pair pairs[3];
    // The header goes out with the first of these calls, so its start time belongs to pairs[0].
    for (Pair &p : pairs)
        p = stream();
    EXPECT_EQ(comMgr.logLines, 3);

    // While the run goes on: the start header with the short end-time line.
    std::vector<std::string> l = crlfLines(ReadText(path));
    // Nine header lines and three data lines.
    ASSERT_EQ(l.size(), 12u);
    expectFixedHeader(l, "C");
    EXPECT_EQ(asctimes(pairs[0].before, pairs[0].after).count(l[2].substr(18)), 1u) << l[2];
    EXPECT_EQ(l[2].substr(0, 18), "Log start time:   ");
    EXPECT_EQ(l[3], "Log end time:    ");
    EXPECT_EQ(l[6], std::string(43, ' '));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(dataLines(pairs[i].before, pairs[i].after, 21.5, 45.0).count(l[9 + i]), 1u) << l[9 + i];
    // Cut from the blank line that closes the header, so the bytes of the data lines can be
    // compared after the header has been rewritten.
    const std::string dataBefore = ReadText(path).substr(ReadText(path).find("\r\n \r\n"));

    EXPECT_EQ(prepareLogFile(0), 0);
    EXPECT_EQ(tfp, 0);

    const std::string bytes = ReadText(path);
    l = crlfLines(bytes);
    ASSERT_EQ(l.size(), 12u);
    expectFixedHeader(l, "C");
    EXPECT_EQ(l[2].size(), 42u);
    EXPECT_EQ(asctimes(pairs[0].before, pairs[0].after).count(l[2].substr(18)), 1u) << l[2];
    EXPECT_EQ(l[3].substr(0, 18), "Log end time:     ");
    // The end time is looked up in the window of the third pair, the last line written, and not in
    // that of the closing call.
    EXPECT_EQ(asctimes(pairs[2].before, pairs[2].after).count(l[3].substr(18)), 1u) << l[3];
    EXPECT_EQ(l[6], std::string(18, ' '));
    // The data lines are those written during the run, untouched.
    EXPECT_EQ(bytes.substr(bytes.find("\r\n \r\n")), dataBefore);
    EXPECT_TRUE(messages().empty());
}

TEST_F(ChartLog, FahrenheitHeading)
{
    comMgr.tempUnit = 0;
    const std::string path = fs::absolute("f.log");
    ASSERT_EQ(open(VAL_NEW_FILE_SELECTED, path), VAL_NEW_FILE_SELECTED);
    stream();
    prepareLogFile(0);
    std::vector<std::string> l = crlfLines(ReadText(path));
    ASSERT_EQ(l.size(), 10u);
    expectFixedHeader(l, "F");
}

TEST_F(ChartLog, TheMillionAndFirstLineSetsTheLogFullMarkAndWritingGoesOn)
{
    const std::string path = fs::absolute("full.log");
    ASSERT_EQ(open(VAL_NEW_FILE_SELECTED, path), VAL_NEW_FILE_SELECTED);
    // A real first line gets the header into the file before the counter is moved.
    stream();
    // As if 999,999 lines were in the file already.
    comMgr.logLines = 999999;
    stream();
    // The mark is still off at exactly 1,000,000 lines and comes on with the line after it.
    EXPECT_EQ(comMgr.logLines, 1000000);
    EXPECT_FALSE(blinks.test(BLINK_LOGFULL));
    stream();
    EXPECT_EQ(comMgr.logLines, 1000001);
    EXPECT_TRUE(blinks.test(BLINK_LOGFULL));
    stream();
    EXPECT_TRUE(blinks.test(BLINK_LOGFULL));
    prepareLogFile(0);
    // The file holds the nine header lines and the four lines really streamed, whatever the
    // counter was set to.
    EXPECT_EQ(crlfLines(ReadText(path)).size(), 9u + 4u) << "every line written";
    EXPECT_FALSE(blinks.test(BLINK_LOGFULL));
    EXPECT_EQ(comMgr.logLines, 0);
}

TEST_F(ChartLog, ChoosingAnExistingFileReplacesIt)
{
    const std::string path = fs::absolute("old.log");
    // Far longer than a header with one data line, so old bytes would remain at the end if the
    // file were only written over and not emptied.
    std::ofstream(path, std::ios::binary) << std::string(5000, 'X') << "\r\n";
    ASSERT_EQ(open(VAL_EXISTING_FILE_SELECTED, path), VAL_EXISTING_FILE_SELECTED);
    EXPECT_EQ(fs::file_size(path), 0u) << "old content gone before the first line";
    stream();
    prepareLogFile(0);
    const std::string bytes = ReadText(path);
    EXPECT_EQ(bytes.find('X'), std::string::npos);
    EXPECT_EQ(crlfLines(bytes).size(), 10u);
}

TEST_F(ChartLog, CancelOpensNothing)
{
    EXPECT_EQ(open(VAL_NO_FILE_SELECTED, ""), 0);
    EXPECT_EQ(tfp, 0);
    // A pair that comes without an open file must neither count nor create anything.
    stream();
    EXPECT_EQ(comMgr.logLines, 0);
    EXPECT_EQ(prepareLogFile(0), 0);
    // Each entry must be a folder, so a file made under any name fails the test.
    for (const auto &entry : fs::directory_iterator(fs::current_path()))
        EXPECT_TRUE(entry.is_directory()) << entry.path() << " was created";
    EXPECT_EQ(popups.count(), 1u) << "only the file dialog";
}

TEST_F(ChartLog, RunWithoutDataLinesLeavesAHeaderWithTheFinishingTime)
{
    // In both cases the header is still unwritten when the run ends, so the closing step has to
    // write it.
    struct Case {
        int logToFile;
        int pairs;
    };
    // No reply pair came, or logging was off while pairs came.
    const Case cases[] = {{1, 0}, {0, 2}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << "logToFile " << c.logToFile << " pairs " << c.pairs);
        const std::string path = fs::absolute("empty" + std::to_string(c.logToFile) + ".log");
        comMgr.logToFile = c.logToFile;
        ASSERT_EQ(open(VAL_NEW_FILE_SELECTED, path), VAL_NEW_FILE_SELECTED);
        for (int i = 0; i < c.pairs; ++i)
            stream();
        // The window is taken round the closing call, because with no data line the header gets
        // its times there, also when pairs came while logging was off.
        std::time_t before = std::time(nullptr);
        prepareLogFile(0);
        std::time_t after = std::time(nullptr);
        std::vector<std::string> l = crlfLines(ReadText(path));
        ASSERT_EQ(l.size(), 9u);
        expectFixedHeader(l, "C");
        std::set<std::string> now = asctimes(before, after);
        EXPECT_EQ(now.count(l[2].substr(18)), 1u) << l[2];
        EXPECT_EQ(l[3].substr(18), l[2].substr(18)) << "start and end are the same moment";
        EXPECT_EQ(l[6], std::string(18, ' '));
    }
}

TEST_F(ChartLog, FileThatCannotBeCreatedWarnsAndTheRunGoesOnWithoutLog)
{
    std::ofstream("plain") << "a file, not a folder";
    // Three ways for the creation to fail: the folder does not exist, the parent is a plain file,
    // and /proc takes no new files.
    for (const std::string &path : {fs::absolute("missing/x.log").string(),
                                   fs::absolute("plain/x.log").string(), std::string("/proc/x.log")}) {
        SCOPED_TRACE(path);
        popups.clear();
        lines.clear();
        EXPECT_EQ(open(VAL_NEW_FILE_SELECTED, path), VAL_NEW_FILE_SELECTED) << "the run starts";
        // The handle may be zero or negative after the failed opening; only prepareLogFile(0) has
        // to bring it back to exactly 0.
        EXPECT_LT(tfp, 1);
        auto shown = messages();
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_NE(shown[0].text.find(path), std::string::npos) << shown[0].text;
        EXPECT_NE(shown[0].text.find("could not be opened"), std::string::npos) << shown[0].text;
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].first, HIST_WARN);
        stream();
        EXPECT_EQ(comMgr.logLines, 0);
        EXPECT_EQ(prepareLogFile(0), 0);
        EXPECT_EQ(tfp, 0);
        EXPECT_FALSE(fs::exists(path));
        // Neither the pair nor the closing step may add a second message.
        EXPECT_EQ(messages().size(), 1u);
    }
}

TEST_F(ChartLog, FullDiskIsReportedOnceAndNothingCountsAsWritten)
{
    // On Linux /dev/full opens normally and refuses each write for lack of space, so GO succeeds
    // and the error first shows when a line is streamed.
    ASSERT_EQ(open(VAL_NEW_FILE_SELECTED, "/dev/full"), VAL_NEW_FILE_SELECTED);
    ASSERT_GT(tfp, 0);
    EXPECT_TRUE(messages().empty());
    stream();
    stream();
    EXPECT_EQ(comMgr.logLines, 0);
    // Told from the event loop, once.
    ASSERT_TRUE(PumpUntil([&] { return !messages().empty(); }, 5.0));
    // Gives a second message time to arrive before the messages are counted.
    PumpFor(0.05);
    auto shown = messages();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NE(shown[0].text.find("could not be written"), std::string::npos) << shown[0].text;
    EXPECT_NE(shown[0].text.find(GetFmtIOErrorString(FIO_ERR_DISK_FULL)), std::string::npos)
        << shown[0].text;
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].first, HIST_WARN);
    EXPECT_EQ(prepareLogFile(0), 0);
    EXPECT_EQ(tfp, 0);
    PumpFor(0.05);
    EXPECT_EQ(messages().size(), 1u);

    // The next run's file is written again.
    const std::string path = fs::absolute("next.log");
    // The failure of the last run must not carry over: this file gets its header and line as
    // usual.
    ASSERT_EQ(open(VAL_NEW_FILE_SELECTED, path), VAL_NEW_FILE_SELECTED);
    stream();
    prepareLogFile(0);
    EXPECT_EQ(crlfLines(ReadText(path)).size(), 10u);
}

// A file that stops growing part way through a run (a full disk, a quota, a
// network folder gone) and then takes data again: told once, and the lines
// after the room came back are in the file, whole, behind the ones before.
TEST_F(ChartLog, LinesAfterAFailedWriteGetInOnceTheFileCanGrowAgain)
{
    const std::string path = fs::absolute("limit.log");
    ASSERT_EQ(open(VAL_NEW_FILE_SELECTED, path), VAL_NEW_FILE_SELECTED);
    Pair pairs[6];
    pairs[0] = stream();
    pairs[1] = stream();
    // The size with the header and two whole lines, from which the limit below is reckoned.
    const auto before = fs::file_size(path);
    {
        // Room for part of the next line only, which the failed write leaves
        // behind.
        FileSizeLimit limit(static_cast<rlim_t>(before + 10));
        ASSERT_TRUE(limit.ok());
        // A temperature of its own for the two lines that get lost, so they could be told from the
        // kept ones if they turned up in the file.
        comMgr.temperature = 30.0f;
        pairs[2] = stream();
        pairs[3] = stream();
        EXPECT_EQ(comMgr.logLines, 2);
        // Ten bytes of the third line are left at the end of the file. The next good line has to
        // take their place, or it would start with this rest.
        EXPECT_EQ(fs::file_size(path), before + 10);
        ASSERT_TRUE(PumpUntil([&] { return !messages().empty(); }, 5.0));
    }
    comMgr.temperature = 23.5f;
    pairs[4] = stream();
    pairs[5] = stream();
    // Two lines from before the limit and two from after it; the failed ones are not counted.
    EXPECT_EQ(comMgr.logLines, 4);
    EXPECT_EQ(prepareLogFile(0), 0);
    PumpFor(0.05);

    auto shown = messages();
    ASSERT_EQ(shown.size(), 1u) << "told once";
    EXPECT_EQ(shown[0].title, "Log File");
    EXPECT_NE(shown[0].text.find("could not be written to " + path), std::string::npos) << shown[0].text;
    EXPECT_NE(shown[0].text.find(GetFmtIOErrorString(FIO_ERR_DISK_FULL)), std::string::npos) << shown[0].text;

    std::vector<std::string> l = crlfLines(ReadText(path));
    // Nine header lines and four data lines, so the ten stray bytes form neither a line nor part
    // of one.
    ASSERT_EQ(l.size(), 13u);
    expectFixedHeader(l, "C");
    EXPECT_EQ(asctimes(pairs[0].before, pairs[0].after).count(l[2].substr(18)), 1u) << l[2];
    EXPECT_EQ(asctimes(pairs[5].before, pairs[5].after).count(l[3].substr(18)), 1u) << l[3];
    EXPECT_EQ(l[6], std::string(18, ' ')) << "the end-of-run rewrite ran";
    const int kept[] = {0, 1, 4, 5};
    const double temps[] = {21.5, 21.5, 23.5, 23.5};
    for (int i = 0; i < 4; ++i) {
        const Pair &p = pairs[kept[i]];
        EXPECT_EQ(dataLines(p.before, p.after, temps[i], 45.0).count(l[9 + i]), 1u) << l[9 + i];
    }
}

// The header itself could not be written: it goes in whole, from the start
// of the file, with the first line that can be written.
TEST_F(ChartLog, HeaderThatDidNotFitIsWrittenWholeWithTheFirstLineThatFits)
{
    const std::string path = fs::absolute("header.log");
    ASSERT_EQ(open(VAL_NEW_FILE_SELECTED, path), VAL_NEW_FILE_SELECTED);
    {
        FileSizeLimit limit(100);  // two and a half header lines
        ASSERT_TRUE(limit.ok());
        stream();
        EXPECT_EQ(comMgr.logLines, 0);
    }
    const Pair p = stream();
    EXPECT_EQ(comMgr.logLines, 1);
    prepareLogFile(0);
    std::vector<std::string> l = crlfLines(ReadText(path));
    ASSERT_EQ(l.size(), 10u);
    expectFixedHeader(l, "C");
    // The start time is that of the first line that got in, not that of the failed attempt.
    EXPECT_EQ(asctimes(p.before, p.after).count(l[2].substr(18)), 1u) << l[2];
    EXPECT_EQ(dataLines(p.before, p.after, 21.5, 45.0).count(l[9]), 1u) << l[9];
}

// A path from the file dialog longer than a path may be is said, and the
// run goes on without a log; one of the longest that fits is used.
TEST_F(ChartLog, PathTooLongIsToldAndNoFileIsMade)
{
    const fs::path folder = fs::absolute("p");
    fs::create_directories(folder);
    // What is left for the file name after the terminating null, the folder and one separator.
    // With 259 characters as the longest path, a folder of 100 leaves 158: 154 letters and ".log".
    const size_t room = MAX_PATHNAME_LEN - 1 - folder.string().size() - 1;
    // Usual file systems allow at most 255 bytes in one name, so the length has to be shared with
    // the folder.
    ASSERT_LT(room, 256u) << "the test folder's path is too short for this test";
    const std::string fits = (folder / (std::string(room - 4, 'f') + ".log")).string();
    ASSERT_EQ(fits.size(), 259u);
    // One letter more than in the name that fits, which makes a path of 260 characters.
    const std::string tooLong = (folder / (std::string(room - 3, 'g') + ".log")).string();

    // Unlike a file that cannot be opened, this gives a negative result and leaves the handle at
    // exactly 0.
    EXPECT_LT(open(VAL_NEW_FILE_SELECTED, tooLong), 0);
    EXPECT_EQ(tfp, 0);
    auto shown = messages();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].title, "Log File");
    EXPECT_EQ(shown[0].text, "The path chosen for the chart data file is longer than 259 characters, or is a "
                             "folder.\nThe readings of this run will not be logged.");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].first, HIST_WARN);
    stream();
    EXPECT_EQ(prepareLogFile(0), 0);
    EXPECT_TRUE(fs::is_empty(folder)) << "no file made";

    popups.clear();
    ASSERT_EQ(open(VAL_NEW_FILE_SELECTED, fits), VAL_NEW_FILE_SELECTED);
    stream();
    prepareLogFile(0);
    EXPECT_EQ(crlfLines(ReadText(fits)).size(), 10u);
    EXPECT_TRUE(messages().empty());
}

namespace {
// The steps below take no arguments, so they count in variables at file level, which the test
// zeroes for each case.
int savedCalls = 0, resetCalls = 0;
void countSave() { ++savedCalls; }
void countReset()
{
    // Counts and then does the real closing, so the check that the handle is 0 holds with this
    // edition too.
    ++resetCalls;
    ResetDataToFile();
}
// The temperature/humidity program with a save and a closing step of its own.
const Edition &SavingEdition()
{
    // Built once and kept until the program ends, so the reference returned stays valid for as
    // long as the edition is in use.
    static const Edition e = [] {
        Edition s = FoskEdition();
        s.functions.SaveChart = countSave;
        s.functions.CloseChartLog = countReset;
        return s;
    }();
    return e;
}
} // namespace

TEST_F(ChartLog, TemporaryLogFileLeavesRoomForItsHeaderAndIsDeletedWhenFinished)
{
    comMgr.logToFile = 0;
    tfp = 0;
    OpenReservedTempLog();
    EXPECT_FALSE(fs::exists(TEMP_LOG_FILE));
    EXPECT_EQ(tfp, 0);

    comMgr.logToFile = 1;
    OpenReservedTempLog();
    ASSERT_GT(tfp, 0);
    StreamDataToFile();
    // A count other than zero, so that the reset by DeleteTempLog can be seen.
    comMgr.logLines = 5;
    DeleteTempLog();
    EXPECT_EQ(tfp, 0);
    EXPECT_EQ(comMgr.logLines, 0);
    EXPECT_FALSE(fs::exists(TEMP_LOG_FILE));

    OpenReservedTempLog();
    // Closed by hand and not with DeleteTempLog, because the file must remain to be read.
    CloseFile(tfp);
    tfp = 0;
    const std::string bytes = ReadText(TEMP_LOG_FILE);
    // The reserved room is one line of 301 zero bytes with its CR LF, 303 bytes in all.
    EXPECT_EQ(bytes, std::string(301, '\0') + "\r\n");

    // A file that cannot be made is reported.
    fs::remove(TEMP_LOG_FILE);
    // A folder under the log's name makes the opening fail.
    fs::create_directory(TEMP_LOG_FILE);
    popups.clear();
    OpenReservedTempLog();
    EXPECT_LE(tfp, 0);
    // The failed opening may leave a negative value here, so it is cleared before the teardown.
    tfp = 0;
    auto shown = messages();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].title, "Error");
    EXPECT_NE(shown[0].text.find(". Chart data logging will not be possible."), std::string::npos) << shown[0].text;
    fs::remove(TEMP_LOG_FILE);
}

TEST_F(ChartLog, EndOfRunQuestionCallsTheProgramsSaveAndCloseSteps)
{
    struct Case {
        int logToFile;
        int answer;  // -1: no question
        bool hooks;
        int saves, resets;
    };
    // Yes calls both steps, no calls only the closing one, and without logging there is neither
    // question nor call. The last case has an edition without these steps: the question still
    // comes and the file is still closed.
    const Case cases[] = {
        {1, 1, true, 1, 1}, {1, 0, true, 0, 1}, {0, -1, true, 0, 0}, {1, 1, false, 0, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.logToFile << " " << c.answer << " " << c.hooks);
        savedCalls = resetCalls = 0;
        UseEdition(c.hooks ? SavingEdition() : FoskEdition());
        ASSERT_EQ(open(VAL_NEW_FILE_SELECTED, fs::absolute("q.log")), VAL_NEW_FILE_SELECTED);
        comMgr.logToFile = c.logToFile;
        // Drops the file dialog from the record, so only the question at the end is counted.
        popups.clear();
        if (c.answer >= 0)
            popups.push(c.answer);
        std::time_t before = std::time(nullptr);
        LogtoFile();
        // The end time is set in all four cases, also when no question is asked.
        EXPECT_GE(eTime, before);
        auto seen = popups.seen();
        if (c.answer < 0) {
            EXPECT_TRUE(seen.empty());
        } else {
            ASSERT_EQ(seen.size(), 1u);
            EXPECT_EQ(seen[0].kind, "confirm");
            EXPECT_EQ(seen[0].title, "Save Chart");
            EXPECT_EQ(seen[0].text, "Save chart data to a file?");
            EXPECT_EQ(tfp, 0) << "closed";
        }
        EXPECT_EQ(savedCalls, c.saves);
        EXPECT_EQ(resetCalls, c.resets);
        // Needed for the case without a question, where LogtoFile is not expected to close the
        // file.
        ResetDataToFile();
    }
    UseEdition(FoskEdition());
}
