// File I/O over real files in the test's own working folder.
#include <gtest/gtest.h>

#include "fileio.h"
#include "file_text.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Binary mode keeps CR and LF exactly as given. The stream is a temporary that is closed at the
// end of the statement, so the bytes are in the file before the next call opens it.
void spit(const std::string &path, const std::string &bytes)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// Truncates unless told otherwise; tests that need the existing content must pass VAL_OPEN_AS_IS
// or VAL_APPEND.
int openText(const char *name, int action = VAL_TRUNCATE)
{
    return OpenFile(name, VAL_READ_WRITE, action, VAL_ASCII);
}

// Drops root's power over file permissions for a scope, so permission
// errors are real when the tests run as root.
struct AsNobody {
    // True only while this object has really switched the user. If the tests do not run as root,
    // or the switch fails, it is false and the destructor changes nothing.
    bool root = geteuid() == 0;
    AsNobody()
    {
        if (root && seteuid(65534) != 0)
            root = false;
    }
    ~AsNobody()
    {
        // Going on under the wrong user would falsify the tests that follow, so the run ends here.
        if (root && seteuid(0) != 0)
            std::abort();
    }
};

} // namespace

TEST(FileIO, WriteLineEndsLinesWithCrLfAndReadLineTakesThemBack)
{
    int h = openText("lines.txt");
    ASSERT_GE(h, 1);
    // The result counts the line end too: five characters plus CR and LF make 7.
    EXPECT_EQ(WriteLine(h, "first", -1), 7);
    EXPECT_EQ(WriteLine(h, "second line", 6), 8);                // count limits the bytes
    EXPECT_EQ(WriteLine(h, std::string("a\0b", 3).c_str(), 3), 5); // NUL written as given
    // The one byte written is the literal's own terminating zero, so the line is a NUL plus CR LF,
    // 3 bytes.
    EXPECT_EQ(WriteLine(h, "", 1), 3);                             // one NUL byte
    EXPECT_EQ(WriteLine(h, "", 0), 2);                             // empty line
    // The length 25 (7 + 8 + 5 + 3 + 2) has to be given because the text contains zeros. The
    // handle is still open here, so the lines must reach the file without waiting for CloseFile.
    EXPECT_EQ(ReadText("lines.txt"), std::string("first\r\nsecond\r\na\0b\r\n\0\r\n\r\n", 25));

    // The same handle reads the lines back after moving to the start.
    ASSERT_EQ(SetFilePtr(h, 0, VAL_FROM_START, nullptr), 0);
    char buf[101];
    // ReadLine counts without the line end: 5 here, where WriteLine gave 7.
    EXPECT_EQ(ReadLine(h, buf, 100), 5);
    EXPECT_STREQ(buf, "first");
    EXPECT_EQ(ReadLine(h, buf, 100), 6);
    EXPECT_STREQ(buf, "second");
    EXPECT_EQ(ReadLine(h, buf, 100), 3);
    // Four bytes are compared, so that the zero ReadLine adds behind the three bytes of the line
    // is checked as well.
    EXPECT_EQ(std::string(buf, 4), std::string("a\0b\0", 4));
    EXPECT_EQ(ReadLine(h, buf, 100), 1);
    // 0 is an empty line and -2 the end of the file; a loop that stops at 0 would end too early on
    // a file with blank lines.
    EXPECT_EQ(ReadLine(h, buf, 100), 0);
    EXPECT_EQ(ReadLine(h, buf, 100), -2);
    EXPECT_EQ(CloseFile(h), 0);

    // Binary files end lines with LF alone.
    int b = OpenFile("lines.bin", VAL_WRITE_ONLY, VAL_TRUNCATE, VAL_BINARY);
    ASSERT_GE(b, 1);
    EXPECT_EQ(WriteLine(b, "x", -1), 2);
    EXPECT_EQ(CloseFile(b), 0);
    EXPECT_EQ(ReadText("lines.bin"), "x\n");
}

TEST(FileIO, ReadLineKeepsAtMostMaxCountAndDropsTheRestOfTheLine)
{
    struct Case {
        std::string onDisk;  // one line with its line end
        std::string line;    // what ReadLine(…, 100) gives
    };
    // The rows are joined into one file and read back in order. The row without a line end has to
    // stay last, or it would run into the line after it.
    const std::vector<Case> cases = {
        {"short\r\n", "short"},
        {std::string(150, 'a') + "\r\n", std::string(100, 'a')},
        {std::string(100, 'b') + "\r\n", std::string(100, 'b')},  // CR right at the limit
        {std::string(101, 'c') + "\r\n", std::string(100, 'c')},
        {"lone LF\n", "lone LF"},
        {"cr\rinside\r\n", "cr\rinside"},
        {"\r\n", ""},
        {std::string("nul\0in", 6) + "\r\n", std::string("nul\0in", 6)},
        {"\x1b" "fgFF0000\xff\xb0\r\n", "\x1b" "fgFF0000\xff\xb0"},
        {std::string(5'000'000, 'z') + "\r\n", std::string(100, 'z')},
        {"last, no line end", "last, no line end"},
    };
    std::string file;
    for (const auto &c : cases)
        file += c.onDisk;
    spit("hist.dat", file);

    int h = openText("hist.dat", VAL_OPEN_AS_IS);
    ASSERT_GE(h, 1);
    // The buffer has 101 bytes for 100 characters and the zero, then 8 guard bytes. The guard must
    // still hold its fill characters after each read, even for the line of five million.
    constexpr int kGuard = 8;
    for (const auto &c : cases) {
        std::vector<char> buf(101 + kGuard, '#');
        int n = ReadLine(h, buf.data(), 100);
        // Stops the test on a wrong length, because n is used as an index just below. A long line
        // whose rest was not skipped would show up here too, as a wrong next line.
        ASSERT_EQ(n, static_cast<int>(c.line.size())) << c.line.substr(0, 20);
        EXPECT_EQ(std::string(buf.data(), n), c.line);
        EXPECT_EQ(buf[n], '\0');
        EXPECT_EQ(std::string(buf.end() - kGuard, buf.end()), std::string(kGuard, '#'));
    }
    char buf[101];
    EXPECT_EQ(ReadLine(h, buf, 100), -2);
    EXPECT_EQ(GetFmtIOError(), FIO_ERR_END_OF_FILE);
    // The end of the file is a lasting state: asking again gives -2 again.
    EXPECT_EQ(ReadLine(h, buf, 100), -2);
    EXPECT_EQ(CloseFile(h), 0);
    EXPECT_EQ(ReadText("hist.dat"), file);  // opened as is: nothing changed
}

TEST(FileIO, ReadLineTellsEndOfFileFromReadError)
{
    char buf[101];
    spit("empty.dat", "");
    int h = OpenFile("empty.dat", VAL_READ_ONLY, VAL_OPEN_AS_IS, VAL_ASCII);
    ASSERT_GE(h, 1);
    // -2 is kept for the end of the file; a failure gives -1, and GetFmtIOError then tells which
    // one.
    EXPECT_EQ(ReadLine(h, buf, 100), -2);
    EXPECT_EQ(GetFmtIOError(), FIO_ERR_END_OF_FILE);
    CloseFile(h);

    // The kernel refuses to read unmapped memory of the process: a real
    // read error on an open file.
    h = OpenFile("/proc/self/mem", VAL_READ_ONLY, VAL_OPEN_AS_IS, VAL_ASCII);
    ASSERT_GE(h, 1);
    EXPECT_EQ(ReadLine(h, buf, 100), -1);
    EXPECT_EQ(GetFmtIOError(), FIO_ERR_IO);
    CloseFile(h);

    // A handle opened only for writing is a failure as well, not an end of file, although the file
    // is empty.
    h = OpenFile("wo.dat", VAL_WRITE_ONLY, VAL_TRUNCATE, VAL_ASCII);
    ASSERT_GE(h, 1);
    EXPECT_EQ(ReadLine(h, buf, 100), -1);
    EXPECT_EQ(GetFmtIOError(), FIO_ERR_NOT_READABLE);
    CloseFile(h);
}

TEST(FileIO, WriteFileWritesBlocksVerbatim)
{
    // The counter runs past 255 and wraps, so the block holds all 256 byte values and then the
    // first 44 again. Any translation of CR, LF or NUL would change it.
    std::string block(300, '\0');
    for (int i = 0; i < 300; ++i)
        block[i] = static_cast<char>(i);  // NUL, CR, LF, 0xFF and the rest
    int h = openText("dump.txt");
    ASSERT_GE(h, 1);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(WriteFile(h, block.data(), 300), 300);
    EXPECT_EQ(ReadText("dump.txt"), block + block + block);

    ASSERT_EQ(SetFilePtr(h, 0, VAL_FROM_START, nullptr), 0);
    std::string back(1000, 'x');
    // Asking for more than is there is no error: the call gives the 900 bytes left, and the next
    // one gives 0.
    EXPECT_EQ(ReadFile(h, back.data(), 1000), 900);
    EXPECT_EQ(back.substr(0, 900), block + block + block);
    EXPECT_EQ(ReadFile(h, back.data(), 10), 0);
    EXPECT_EQ(CloseFile(h), 0);
}

TEST(FileIO, SetFilePtrRewritesTheHeaderInPlace)
{
    const std::string dashes(43, '-');
    // The lengths matter here: the blank end line has 17 characters and the filled one 42, so the
    // second pass writes 25 bytes more than the first.
    const std::string start = "Log start time:   Thu Mar  5 09:07:03 2026";
    const std::string endBlank = "Log end time:    ";
    const std::string endTime = "Log end time:     Thu Mar  5 09:07:05 2026";
    const std::vector<std::string> head = {dashes, "Report: Chart Data", start};
    const std::vector<std::string> tail = {"Time Interval:    1 s", dashes};
    const std::vector<std::string> rest = {std::string(43, ' '), "   TEMPERATURE(C)", " ",
                                           "3/5 09:07:03     21.5  \t\t\t45.0"};
    int h = openText("chart.log");
    ASSERT_GE(h, 1);
    auto writeAll = [h](const std::vector<std::string> &lines) {
        for (const auto &l : lines)
            WriteLine(h, l.c_str(), -1);
    };
    writeAll(head);
    WriteLine(h, endBlank.c_str(), -1);
    writeAll(tail);
    writeAll(rest);
    const std::string before = ReadText("chart.log");

    long pos = -1;
    ASSERT_EQ(SetFilePtr(h, 0, VAL_FROM_START, &pos), 0);
    EXPECT_EQ(pos, 0);
    // The first three lines have the same length as before and land exactly on themselves. From
    // the end line on everything moves 25 bytes, up to and into the line of 43 spaces.
    writeAll(head);
    WriteLine(h, endTime.c_str(), -1);
    writeAll(tail);
    EXPECT_EQ(CloseFile(h), 0);

    std::string expected;
    for (const auto &l : head)
        expected += l + "\r\n";
    expected += endTime + "\r\n";
    for (const auto &l : tail)
        expected += l + "\r\n";
    // The longer line 4 runs 25 characters into the padding line.
    expected += std::string(18, ' ') + "\r\n";
    // Starts at 1 because the first line of rest is the padding line, of which 43 - 25 = 18 spaces
    // were left and added above.
    for (size_t i = 1; i < rest.size(); ++i)
        expected += rest[i] + "\r\n";
    EXPECT_EQ(ReadText("chart.log"), expected);
    // The padding takes up the extra bytes, so the file neither grows nor needs to be cut.
    EXPECT_EQ(expected.size(), before.size());
}

TEST(FileIO, SetFilePtrPastTheEndFillsWithZerosAndTracksReadLine)
{
    int h = openText("localfile.txt");
    ASSERT_GE(h, 1);
    long pos = -1;
    // Moving beyond the end of an empty file is allowed; the gap is filled with zeros once
    // something is written there.
    ASSERT_EQ(SetFilePtr(h, 300, VAL_FROM_START, &pos), 0);
    EXPECT_EQ(pos, 300);
    EXPECT_EQ(WriteLine(h, "", 1), 3);
    // 300 zeros from the gap and the one written make 301; with CR LF the end is at 303.
    EXPECT_EQ(ReadText("localfile.txt"), std::string(301, '\0') + "\r\n");
    EXPECT_EQ(SetFilePtr(h, 0, VAL_FROM_END, &pos), 0);
    EXPECT_EQ(pos, 303);

    EXPECT_EQ(SetFilePtr(h, -1, VAL_FROM_START, &pos), FIO_ERR_BAD_POSITION);
    EXPECT_EQ(GetFmtIOError(), FIO_ERR_BAD_POSITION);
    // A refused move leaves the caller's position variable as it was.
    EXPECT_EQ(pos, 303);
    EXPECT_EQ(SetFilePtr(h, 0, 7, &pos), FIO_ERR_BAD_ARGUMENT);
    CloseFile(h);

    // ReadLine reads ahead; the position seen and used by the other calls
    // is still just behind the line returned.
    spit("two.txt", "one\r\ntwo\r\n");
    h = openText("two.txt", VAL_OPEN_AS_IS);
    char buf[101];
    ASSERT_EQ(ReadLine(h, buf, 100), 3);
    // Moving by 0 from the current place is the way to ask for the position: three characters plus
    // CR LF give 5, not the 10 bytes that may have been read ahead.
    ASSERT_EQ(SetFilePtr(h, 0, VAL_FROM_CURRENT, &pos), 0);
    EXPECT_EQ(pos, 5);
    // Has to start at byte 5 and cover the second line. Starting from where the reading ahead
    // ended would add a third line instead.
    EXPECT_EQ(WriteLine(h, "TWO", -1), 5);
    EXPECT_EQ(CloseFile(h), 0);
    EXPECT_EQ(ReadText("two.txt"), "one\r\nTWO\r\n");
}

TEST(FileIO, OpenModes)
{
    spit("f.txt", "old\r\ncontent\r\n");
    int h = openText("f.txt", VAL_OPEN_AS_IS);
    ASSERT_GE(h, 1);
    WriteLine(h, "NEW", -1);  // writes over the start, keeps the rest
    CloseFile(h);
    EXPECT_EQ(ReadText("f.txt"), "NEW\r\ncontent\r\n");

    // In append mode each write goes to the end of the file, whatever SetFilePtr did before it.
    h = OpenFile("f.txt", VAL_WRITE_ONLY, VAL_APPEND, VAL_ASCII);
    ASSERT_GE(h, 1);
    SetFilePtr(h, 0, VAL_FROM_START, nullptr);
    WriteLine(h, "end", -1);  // appending ignores the position
    CloseFile(h);
    EXPECT_EQ(ReadText("f.txt"), "NEW\r\ncontent\r\nend\r\n");

    // Opening with the truncating default empties the file at once, without a write. Opening as is
    // for reading and writing creates a file that does not exist yet.
    int a = openText("f.txt");
    int b = OpenFile("created.txt", VAL_READ_WRITE, VAL_OPEN_AS_IS, VAL_ASCII);
    EXPECT_GE(a, 1);
    EXPECT_GE(b, 1);
    EXPECT_NE(a, b);
    EXPECT_EQ(ReadText("f.txt"), "");
    EXPECT_TRUE(std::filesystem::exists("created.txt"));
    CloseFile(a);
    CloseFile(b);

    // Reading only never creates or truncates.
    EXPECT_EQ(OpenFile("absent.txt", VAL_READ_ONLY, VAL_TRUNCATE, VAL_ASCII), FIO_ERR_NOT_FOUND);
    EXPECT_FALSE(std::filesystem::exists("absent.txt"));
}

TEST(FileIO, OpenFailuresGiveNegativeResultAndTheirError)
{
    spit("plain.txt", "x");
    std::filesystem::create_directory("adir");
    // Has to outlive the table below, which keeps only a pointer to its characters.
    const std::string longName(300, 'n');
    struct Case {
        const char *name;
        int mode, action, type;
        int error;
    };
    const Case cases[] = {
        {"missing.txt", VAL_READ_ONLY, VAL_OPEN_AS_IS, VAL_ASCII, FIO_ERR_NOT_FOUND},
        {"nodir/x.log", VAL_READ_WRITE, VAL_TRUNCATE, VAL_ASCII, FIO_ERR_NOT_FOUND},
        {"plain.txt/x.log", VAL_READ_WRITE, VAL_TRUNCATE, VAL_ASCII, FIO_ERR_NOT_FOUND},
        {"adir", VAL_READ_ONLY, VAL_OPEN_AS_IS, VAL_ASCII, FIO_ERR_IS_DIRECTORY},
        {"adir", VAL_READ_WRITE, VAL_TRUNCATE, VAL_ASCII, FIO_ERR_IS_DIRECTORY},
        {longName.c_str(), VAL_READ_WRITE, VAL_TRUNCATE, VAL_ASCII, FIO_ERR_NAME_TOO_LONG},
        {"", VAL_READ_WRITE, VAL_TRUNCATE, VAL_ASCII, FIO_ERR_BAD_ARGUMENT},
        {nullptr, VAL_READ_WRITE, VAL_TRUNCATE, VAL_ASCII, FIO_ERR_BAD_ARGUMENT},
        {"ok.txt", 9, VAL_TRUNCATE, VAL_ASCII, FIO_ERR_BAD_ARGUMENT},
        {"ok.txt", VAL_READ_WRITE, 9, VAL_ASCII, FIO_ERR_BAD_ARGUMENT},
        {"ok.txt", VAL_READ_WRITE, VAL_TRUNCATE, 9, FIO_ERR_BAD_ARGUMENT},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name ? std::string(c.name).substr(0, 20) : "(null)");
        // The error comes back twice, as the negative result and through GetFmtIOError, and both
        // must agree.
        EXPECT_EQ(OpenFile(c.name, c.mode, c.action, c.type), c.error);
        EXPECT_EQ(GetFmtIOError(), c.error);
    }
    // The rows with a wrong mode, action or type have to be refused before the file system is
    // touched, so no file may be left behind.
    EXPECT_FALSE(std::filesystem::exists("ok.txt"));
    EXPECT_EQ(std::string(GetFmtIOErrorString(FIO_ERR_NOT_FOUND)), "File or folder not found");

    // A folder the user may not write into, and a file the user may not write.
    std::filesystem::create_directory("locked");
    spit("ro.txt", "keep\r\n");
    // The other user needs search permission on the working folder. Without it the calls below
    // would fail at the folder itself and not at the permissions under test.
    chmod(".", 0755);
    chmod("locked", 0555);
    chmod("ro.txt", 0444);
    {
        // The inner scope ends the switch of user before the file is read again and the
        // permissions are changed back.
        AsNobody nobody;
        EXPECT_EQ(openText("locked/chart.log"), FIO_ERR_ACCESS_DENIED);
        EXPECT_EQ(GetFmtIOError(), FIO_ERR_ACCESS_DENIED);
        EXPECT_EQ(openText("ro.txt"), FIO_ERR_ACCESS_DENIED);
    }
    EXPECT_EQ(ReadText("ro.txt"), "keep\r\n");
    // Without write permission on the folder, an owner other than root could not remove entries
    // from it later.
    chmod("locked", 0755);
}

TEST(FileIO, WriteErrorsAreReportedAndKeptForTheCaller)
{
    if (access("/dev/full", W_OK) != 0)
        GTEST_SKIP() << "no /dev/full";
    // On Linux this device opens normally and then refuses each write as if the disk were full, so
    // the error shows up in the write and not in the open.
    int h = openText("/dev/full");
    ASSERT_GE(h, 1);
    EXPECT_EQ(WriteLine(h, "event line", -1), FIO_ERR_DISK_FULL);
    EXPECT_EQ(WriteFile(h, "\0\0\0", 3), FIO_ERR_DISK_FULL);
    EXPECT_EQ(CloseFile(h), 0);
    // Closing succeeded; the error of the failed write is still there.
    EXPECT_EQ(GetFmtIOError(), FIO_ERR_DISK_FULL);
    // The texts end without a full stop; the caller adds its own.
    EXPECT_EQ(std::string(GetFmtIOErrorString(GetFmtIOError())) + ".", "Disk is full.");

    spit("ro.txt", "x");
    // The refusal here comes from the way the handle was opened, not from the file's permissions,
    // and so has a different code from a denied open.
    h = OpenFile("ro.txt", VAL_READ_ONLY, VAL_OPEN_AS_IS, VAL_ASCII);
    ASSERT_GE(h, 1);
    EXPECT_EQ(WriteLine(h, "y", -1), FIO_ERR_NOT_WRITABLE);
    EXPECT_EQ(WriteFile(h, "y", 1), FIO_ERR_NOT_WRITABLE);
    CloseFile(h);
    EXPECT_EQ(ReadText("ro.txt"), "x");

    // Every error has a text of its own, fit to stand before ". …".
    std::vector<std::string> texts;
    // Counts upwards from FIO_ERR_IO to FIO_ERR_BAD_ARGUMENT, so a new code must lie between the
    // two and have its own text, or this loop misses it or fails.
    for (int code = FIO_ERR_IO; code <= FIO_ERR_BAD_ARGUMENT; ++code) {
        std::string t = GetFmtIOErrorString(code);
        EXPECT_FALSE(t.empty());
        EXPECT_NE(t.back(), '.');
        EXPECT_EQ(std::count(texts.begin(), texts.end(), t), 0) << t;
        texts.push_back(t);
    }
    // -1 is ReadLine's plain failure result, not one of these codes, so its text must not be that
    // of a real error.
    EXPECT_EQ(std::count(texts.begin(), texts.end(), GetFmtIOErrorString(-1)), 0);
}

TEST(FileIO, BadHandlesNullPointersAndDeletedFilesAreRefused)
{
    char buf[101];
    int h = openText("a.txt");
    ASSERT_GE(h, 1);
    EXPECT_EQ(WriteLine(h, nullptr, 5), FIO_ERR_BAD_ARGUMENT);
    // -1 is the one negative count with a meaning, the whole string; others are refused.
    EXPECT_EQ(WriteLine(h, "x", -7), FIO_ERR_BAD_ARGUMENT);
    EXPECT_EQ(WriteFile(h, nullptr, 3), FIO_ERR_BAD_ARGUMENT);
    EXPECT_EQ(ReadFile(h, nullptr, 3), FIO_ERR_BAD_ARGUMENT);
    // ReadLine does not return the error code as the other calls do: it gives -1, and the reason
    // has to be fetched with GetFmtIOError.
    EXPECT_EQ(ReadLine(h, nullptr, 100), -1);
    EXPECT_EQ(ReadLine(h, buf, -1), -1);
    EXPECT_EQ(GetFmtIOError(), FIO_ERR_BAD_ARGUMENT);

    // A file removed while open stays usable until it is closed.
    ASSERT_EQ(unlink("a.txt"), 0);
    EXPECT_EQ(WriteLine(h, "still here", -1), 12);
    SetFilePtr(h, 0, VAL_FROM_START, nullptr);
    EXPECT_EQ(ReadLine(h, buf, 100), 10);
    EXPECT_EQ(CloseFile(h), 0);

    // h was closed just above and must not work any longer. 0 lies below the first valid handle,
    // which is 1.
    for (int bad : {h, 0, -1, 12345}) {
        EXPECT_EQ(CloseFile(bad), FIO_ERR_BAD_HANDLE);
        EXPECT_EQ(WriteLine(bad, "x", -1), FIO_ERR_BAD_HANDLE);
        EXPECT_EQ(WriteFile(bad, "x", 1), FIO_ERR_BAD_HANDLE);
        EXPECT_EQ(ReadFile(bad, buf, 1), FIO_ERR_BAD_HANDLE);
        EXPECT_EQ(SetFilePtr(bad, 0, VAL_FROM_START, nullptr), FIO_ERR_BAD_HANDLE);
        EXPECT_EQ(ReadLine(bad, buf, 100), -1);
        EXPECT_EQ(GetFmtIOError(), FIO_ERR_BAD_HANDLE);
    }
}

TEST(FileIO, FindPatternSearchesExactlyTheGivenBytes)
{
    // Reply bytes as the receive buffer holds them: no terminating zero,
    // NUL and 0xFF fill inside. Copied to a block of exactly this size, so a
    // read past it is caught by the address sanitizer.
    const std::string reply("ab;c\0OK\xff\xffok\r\nOPEN\xe4", 18);
    auto block = std::make_unique<char[]>(reply.size());
    std::memcpy(block.get(), reply.data(), reply.size());
    const int n = static_cast<int>(reply.size());
    struct Case {
        int start, count;
        const char *pattern;
        int caseSensitive, fromRight;
        int expected;
    };
    // Positions in the block: c at 3, the zero at 4, OK at 5, the FF bytes at 7 and 8, ok at 9, CR
    // at 11, OPEN at 13 and the last byte at 17. Expected results count from the start of the
    // block, also when start is not 0 or the search runs from the right. So OK without regard to
    // case gives 5 from the left and 9 from the right.
    const Case cases[] = {
        {0, n, "OK", 1, 0, 5},
        {0, n, "ok", 1, 0, 9},
        {0, n, "ok", 0, 0, 5},
        {0, n, "OK", 0, 1, 9},
        {6, n - 6, "ok", 0, 0, 9},      // the index counts from the buffer start
        {0, 6, "OK", 1, 0, -1},         // the K lies outside the range
        {0, 7, "OK", 1, 0, 5},
        {0, n, "\r", 0, 0, 11},
        {0, n, "\xff\xffOK", 1, 0, -1},
        {0, n, "\xff\xffOK", 0, 0, 7},
        {0, n, "\xff\xff", 0, 0, 7},
        {0, n, "open", 0, 1, 13},
        {0, n, "OPEN\xe4", 0, 0, 13},
        {0, n, "OPEN\xc4", 0, 0, -1},   // only ASCII letters fold
        {n - 1, 1, "\xe4", 1, 0, n - 1},
        {n, 0, "x", 0, 0, -1},
        {0, n, "", 0, 0, -1},
        {0, n, "OPEN\xe4!", 0, 0, -1},  // runs past the end
        {0, -1, "c", 0, 0, 3},          // -1: up to the first zero
        {0, -1, "OK", 0, 0, -1},
        {-1, n, "ab", 0, 0, -1},
        {0, -2, "ab", 0, 0, -1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.start << "," << c.count << " '" << c.pattern << "' cs "
                                        << c.caseSensitive << " right " << c.fromRight);
        EXPECT_EQ(FindPattern(block.get(), c.start, c.count, c.pattern, c.caseSensitive, c.fromRight),
                  c.expected);
    }
    // Null for the buffer or the pattern means not found, the same -1 as a search without a match.
    EXPECT_EQ(FindPattern(nullptr, 0, 5, "a", 0, 0), -1);
    EXPECT_EQ(FindPattern(block.get(), 0, n, nullptr, 0, 0), -1);
}

TEST(FileIOThreads, LinesStayWholeAndErrorsStayWithTheirThread)
{
    int shared = openText("shared.txt");
    ASSERT_GE(shared, 1);
    // Different letters and lengths, so a line mixed from both threads matches neither.
    const std::string lineA(80, 'A'), lineB(120, 'B');
    std::atomic<int> ready{0};
    auto worker = [&](const std::string &line, const char *own, const char *badPath, int badError,
                      bool *ok) {
        ++ready;
        // Holds each thread until both have started, so that their loops overlap.
        while (ready < 2)
            std::this_thread::yield();
        *ok = true;
        for (int i = 0; i < 300; ++i) {
            // Each round opens, writes and closes the thread's own file, writes to the shared
            // handle, then causes an error that only this thread causes. GetFmtIOError is asked
            // right after, so an error kept in common for both threads would at some point show
            // the other one's code.
            int h = openText(own, VAL_APPEND);
            *ok &= h >= 1 && WriteLine(h, line.c_str(), -1) > 0 && CloseFile(h) == 0;
            *ok &= WriteLine(shared, line.c_str(), -1) > 0;
            *ok &= OpenFile(badPath, VAL_READ_ONLY, VAL_OPEN_AS_IS, VAL_ASCII) == badError;
            *ok &= GetFmtIOError() == badError;
        }
    };
    // Each thread writes only its own flag, and the flags are read after the joins.
    bool okA = false, okB = false;
    std::thread a(worker, lineA, "a.txt", "missing.txt", FIO_ERR_NOT_FOUND, &okA);
    std::thread b(worker, lineB, "b.txt", ".", FIO_ERR_IS_DIRECTORY, &okB);
    a.join();
    b.join();
    EXPECT_TRUE(okA);
    EXPECT_TRUE(okB);
    EXPECT_EQ(CloseFile(shared), 0);

    int h = openText("shared.txt", VAL_OPEN_AS_IS);
    // Room for 200 characters, enough to show an 80 and a 120 character line run together in full.
    std::vector<char> buf(201);
    int countA = 0, countB = 0, n;
    while ((n = ReadLine(h, buf.data(), 200)) >= 0) {
        std::string l(buf.data(), n);
        countA += l == lineA;
        countB += l == lineB;
        EXPECT_TRUE(l == lineA || l == lineB) << l;
    }
    // The loop ends on any negative result; this makes sure it was the end of the file and not a
    // read error.
    EXPECT_EQ(n, -2);
    CloseFile(h);
    EXPECT_EQ(countA, 300);
    EXPECT_EQ(countB, 300);
    // 300 lines of 80 or 120 characters, each with CR LF. The files are opened for appending, so
    // the sizes fit only if they had no content before the test.
    EXPECT_EQ(ReadText("a.txt").size(), 300u * 82);
    EXPECT_EQ(ReadText("b.txt").size(), 300u * 122);
}
