// Date and time, file copying and removal, attributes, help and StrToInt.
#include <gtest/gtest.h>

#include "utility.h"
#include "file_text.h"

#include <QDateTime>

#include <climits>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace {

// Binary mode keeps CR, LF and NUL bytes exactly as given, and an existing file is cut to nothing
// first. The stream is a temporary, so the file is flushed and closed before the next statement
// reads it.
void spit(const std::string &path, const std::string &bytes)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// The mask drops the file type and keeps the permission, setuid, setgid and sticky bits, so a
// plain 0644 file compares equal to 0644.
mode_t modeOf(const char *path)
{
    struct stat st{};
    stat(path, &st);
    return st.st_mode & 07777;
}

} // namespace

TEST(Utility, SystemDateAndTimeAreTheLocalNow)
{
    // The clock can tick between the calls, so the result is compared with every second from
    // before the first call to one past the last. With before and after both 100, seconds 100 and
    // 101 are tried, and one of them must match in all six fields.
    const qint64 before = QDateTime::currentSecsSinceEpoch();
    int mo = 0, d = 0, y = 0, h = -1, mi = -1, s = -1;
    ASSERT_EQ(GetSystemDate(&mo, &d, &y), 0);
    ASSERT_EQ(GetSystemTime(&h, &mi, &s), 0);
    const qint64 after = QDateTime::currentSecsSinceEpoch();

    bool matched = false;
    for (qint64 t = before; t <= after + 1 && !matched; ++t) {
        QDateTime local = QDateTime::fromSecsSinceEpoch(t);
        matched = local.date() == QDate(y, mo, d) && local.time().hour() == h &&
                  local.time().minute() == mi && local.time().second() == s;
    }
    EXPECT_TRUE(matched) << mo << "/" << d << "/" << y << " " << h << ":" << mi << ":" << s;

    EXPECT_LT(GetSystemDate(nullptr, &d, &y), 0);
    EXPECT_LT(GetSystemTime(&h, &mi, nullptr), 0);
}

TEST(Utility, StrToIntReadsDecimalTextOnly)
{
    struct Case {
        const char *text;
        int status;
        int value;
    };
    // The limits of int are paired with their neighbours: 2147483647 passes, 2147483648 is
    // refused, and the twenty-digit row exceeds even 64 bits. Blanks and line ends around a number
    // are accepted, but not inside it.
    const Case cases[] = {
        {"123", 0, 123},
        {"-45", 0, -45},
        {"+7", 0, 7},
        {"007", 0, 7},
        {"  42 \r\n", 0, 42},
        {"2147483647", 0, INT_MAX},
        {"-2147483648", 0, INT_MIN},
        {"2147483648", UTIL_ERR_NOT_A_NUMBER, 0},
        {"99999999999999999999", UTIL_ERR_NOT_A_NUMBER, 0},
        {"12ab", UTIL_ERR_NOT_A_NUMBER, 0},
        {"1 2", UTIL_ERR_NOT_A_NUMBER, 0},
        {"0x1A", UTIL_ERR_NOT_A_NUMBER, 0},
        {"abc", UTIL_ERR_NOT_A_NUMBER, 0},
        {"-", UTIL_ERR_NOT_A_NUMBER, 0},
        {"", UTIL_ERR_NOT_A_NUMBER, 0},
        {"   ", UTIL_ERR_NOT_A_NUMBER, 0},
        {nullptr, UTIL_ERR_BAD_ARGUMENT, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text ? c.text : "(null)");
        // 555 occurs in no row, so a call that leaves the output untouched is noticed: "12ab" must
        // turn it into 0, and so must the null text.
        int v = 555;
        EXPECT_EQ(StrToInt(c.text, &v), c.status);
        EXPECT_EQ(v, c.value);
    }
    EXPECT_EQ(StrToInt("1", nullptr), UTIL_ERR_BAD_ARGUMENT);
}

TEST(Utility, CopyFileAndDeleteFileResults)
{
    // Since 7 is odd, i * 7 runs through all 256 byte values in every 256 steps; i = 73 gives 511,
    // which is stored as 0xFF.
    std::string bytes;
    for (int i = 0; i < 200'000; ++i)
        bytes += static_cast<char>(i * 7);  // NULs, CR, LF, 0xFF
    spit("localfile.txt", bytes);

    EXPECT_EQ(CopyFile("localfile.txt", "chart.log"), 0);
    EXPECT_EQ(ReadText("chart.log"), bytes);
    // The old target is longer than the source, so a copy that did not truncate it would leave
    // 300,000 x's at the end.
    spit("old.log", std::string(500'000, 'x'));
    EXPECT_EQ(CopyFile("localfile.txt", "old.log"), 0);  // replaced, nothing left over
    EXPECT_EQ(ReadText("old.log"), bytes);

    // Besides serving as a directory source and target, adir has to exist for
    // "./adir/../localfile.txt" to resolve to the source file.
    std::filesystem::create_directory("adir");
    struct Case {
        const char *from, *to;
        int status;
    };
    const Case failures[] = {
        {"missing.txt", "copy.log", UTIL_ERR_NOT_FOUND},
        {"localfile.txt", "nodir/copy.log", UTIL_ERR_NOT_FOUND},
        {"localfile.txt", "localfile.txt", UTIL_ERR_SAME_FILE},
        {"localfile.txt", "./adir/../localfile.txt", UTIL_ERR_SAME_FILE},
        {"adir", "copy.log", UTIL_ERR_IS_DIRECTORY},
        {"localfile.txt", "adir", UTIL_ERR_IS_DIRECTORY},
        {"", "copy.log", UTIL_ERR_BAD_ARGUMENT},
        {"localfile.txt", nullptr, UTIL_ERR_BAD_ARGUMENT},
    };
    for (const auto &c : failures) {
        // Only the target may be null in a row, because the trace builds a string from the source
        // unconditionally.
        SCOPED_TRACE(std::string(c.from) + " -> " + (c.to ? c.to : "(null)"));
        EXPECT_EQ(CopyFile(c.from, c.to), c.status);
    }
    EXPECT_FALSE(std::filesystem::exists("copy.log"));
    EXPECT_EQ(ReadText("localfile.txt"), bytes);  // a copy onto itself destroyed nothing

    // On Linux every write to this device fails for lack of space. The node must still be there
    // after the failed copy.
    if (std::filesystem::exists("/dev/full")) {
        EXPECT_EQ(CopyFile("localfile.txt", "/dev/full"), UTIL_ERR_DISK_FULL);
        EXPECT_TRUE(std::filesystem::exists("/dev/full"));
    }

    EXPECT_EQ(DeleteFile("chart.log"), 0);
    EXPECT_FALSE(std::filesystem::exists("chart.log"));
    EXPECT_EQ(DeleteFile("chart.log"), UTIL_ERR_NOT_FOUND);
    EXPECT_LT(DeleteFile("adir"), 0);
    EXPECT_TRUE(std::filesystem::is_directory("adir"));
    EXPECT_EQ(DeleteFile(nullptr), UTIL_ERR_BAD_ARGUMENT);
}

TEST(Utility, FileAttributes)
{
    spit("hist.dat", "line\r\n");
    // The mode is set explicitly because the umask decides what a newly created file gets.
    chmod("hist.dat", 0644);

    // Hidden has no meaning here: accepted, nothing changes.
    EXPECT_EQ(SetFileAttrs("hist.dat", -1, -1, 1, -1), 0);
    EXPECT_EQ(ReadText("hist.dat"), "line\r\n");
    EXPECT_EQ(modeOf("hist.dat"), 0644u);

    int ro = -1, sys = -1, hid = -1, arc = -1;
    // -1 leaves an attribute alone. Read-only 1 takes the write bits away, 0644 to 0444; 0 later
    // gives only the owner's back, 0444 to 0644.
    EXPECT_EQ(SetFileAttrs("hist.dat", 1, -1, -1, -1), 0);
    EXPECT_EQ(modeOf("hist.dat"), 0444u);
    EXPECT_EQ(GetFileAttrs("hist.dat", &ro, &sys, &hid, &arc), 0);
    EXPECT_EQ(ro, 1);
    EXPECT_EQ(hid, 0);
    EXPECT_EQ(SetFileAttrs("hist.dat", 0, -1, -1, -1), 0);
    EXPECT_EQ(modeOf("hist.dat"), 0644u);
    EXPECT_EQ(GetFileAttrs("hist.dat", &ro, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(ro, 0);

    // The hidden state is read from the leading dot of the name, which is why hist.dat reported 0
    // above.
    spit(".settings", "");
    EXPECT_EQ(GetFileAttrs(".settings", nullptr, nullptr, &hid, nullptr), 0);
    EXPECT_EQ(hid, 1);

    EXPECT_EQ(SetFileAttrs("missing.dat", -1, -1, 1, -1), UTIL_ERR_NOT_FOUND);
    EXPECT_EQ(GetFileAttrs("missing.dat", &ro, &sys, &hid, &arc), UTIL_ERR_NOT_FOUND);
}

TEST(Utility, SystemHelpOpensAnExistingDocumentOnly)
{
    std::vector<std::string> shown;
    bool accept = true;
    // The viewer holds references to shown and accept, so changing accept later changes its
    // answer, and it has to be replaced before this test returns.
    SetHelpViewer([&](const std::string &path) {
        shown.push_back(path);
        return accept;
    });
    const std::string here = std::filesystem::current_path().string();

    EXPECT_EQ(SystemHelp("manual.hlp", HELP_CONTENTS, 0, 0), UTIL_ERR_NO_HELP);
    EXPECT_TRUE(shown.empty());

    spit("manual.hlp", "x");
    EXPECT_EQ(SystemHelp("manual.hlp", HELP_CONTEXT, 5, 0), 0);
    spit("manual.html", "<p>x</p>");
    EXPECT_EQ(SystemHelp("manual.hlp", HELP_CONTENTS, 0, 0), 0);
    EXPECT_EQ(SystemHelp("manual.hlp", HELP_QUIT, 0, 0), 0);
    // Three calls returned 0 but only two reached the viewer: HELP_QUIT opens nothing. Once
    // manual.html exists, it is shown in place of the manual.hlp that was asked for, and the paths
    // arrive absolute.
    EXPECT_EQ(shown, (std::vector<std::string>{here + "/manual.hlp", here + "/manual.html"}));

    // A viewer that declines gives the same status as a document that does not exist.
    accept = false;
    EXPECT_EQ(SystemHelp("manual.hlp", HELP_CONTENTS, 0, 0), UTIL_ERR_NO_HELP);
    EXPECT_EQ(SystemHelp(nullptr, HELP_CONTENTS, 0, 0), UTIL_ERR_BAD_ARGUMENT);
    SetHelpViewer({});
}
