// The pH program's temporary chart log on its own: the reserve of the
// header and a write cut short, and the order in which a save puts the
// readings on the disk before the temporary file goes.
#include "sibo_fixture.h"

#include "file_size_limit.h"
#include "file_text.h"

#include "fileio.h"
#include "pump.h"
#include "utility.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>

namespace fs = std::filesystem;

namespace {

class SiboTempLog : public SiboTest {
protected:
    void SetUp() override
    {
        SiboTest::SetUp();
        comMgr.logToFile = 1;
        comMgr.temperature = 7.05f;
        comMgr.humidity = 25.3f;
    }
    void TearDown() override
    {
        sibo::SetChartSaveFiles(nullptr);
        ResetDataToFile();
        SiboTest::TearDown();
    }
};

// A data line cut short (the file could not grow) leaves part of itself
// behind; the lines after it go over that part, after the last whole line,
// and the reserve of the header stays untouched.
TEST_F(SiboTempLog, LinesAfterAWriteCutShortFollowTheLastWholeLineNeverTheReserve)
{
    sibo::OpenRunTempLog();
    ASSERT_GT(tfp, 0);
    StreamDataToFile();
    StreamDataToFile();
    const auto before = fs::file_size(TEMP_LOG_FILE);
    {
        FileSizeLimit limit(static_cast<rlim_t>(before + 10));
        ASSERT_TRUE(limit.ok());
        comMgr.temperature = 6.5f;
        StreamDataToFile();
        EXPECT_EQ(fs::file_size(TEMP_LOG_FILE), before + 10);
    }
    comMgr.temperature = 7.25f;
    StreamDataToFile();
    StreamDataToFile();
    PumpFor(0.05);  // the write failure's notice
    ResetDataToFile();

    const std::string bytes = ReadText(TEMP_LOG_FILE);
    ASSERT_GE(bytes.size(), 303u);
    EXPECT_EQ(bytes.substr(0, 300), std::string(300, '\0')) << "the reserve is untouched";
    EXPECT_EQ(bytes.substr(300, 3), std::string("\0\r\n", 3));
    std::vector<std::string> lines;
    for (size_t at = 303; at < bytes.size();) {
        const size_t end = bytes.find("\r\n", at);
        ASSERT_NE(end, std::string::npos) << "a line cut short at " << at;
        lines.push_back(bytes.substr(at, end - at));
        at = end + 2;
    }
    const std::regex form(R"(\d+/\d+ \d\d:\d\d:\d\d     (7\.05|7\.25)               25\.3)");
    ASSERT_EQ(lines.size(), 4u);
    for (size_t i = 0; i < lines.size(); ++i) {
        EXPECT_TRUE(std::regex_match(lines[i], form)) << lines[i];
        EXPECT_NE(lines[i].find(i < 2 ? "7.05" : "7.25"), std::string::npos) << lines[i];
    }
}

// Every file step of a save and of the closing step, recorded and then done
// for real; `failing` names the one that reports a failure.
std::vector<std::string> calls;
std::string failing;
int step(const std::string &what, int rc)
{
    calls.push_back(what);
    return what.rfind(failing, 0) == 0 && !failing.empty() ? -1 : rc;
}
const sibo::ChartSaveFiles recorded{
    [](const char *from, const char *to) {
        return step("copy " + fs::path(from).filename().string() + " " + fs::path(to).filename().string(),
                    CopyFile(from, to));
    },
    [](const char *path) {
        const fs::path p(path);
        return step("sync " + (fs::is_directory(p) ? std::string("folder") : p.filename().string()),
                    SyncPath(path));
    },
    [](const char *from, const char *to) {
        std::error_code ec;
        fs::rename(from, to, ec);
        return step("rename " + fs::path(from).filename().string() + " " + fs::path(to).filename().string(),
                    ec ? -1 : 0);
    },
    [](const char *path) { return step("remove " + fs::path(path).filename().string(), DeleteFile(path)); },
};

// The copy is on the disk before it takes the chosen name, and the name is
// on the disk before the temporary file goes; when either cannot be made
// sure of, the readings stay.
TEST_F(SiboTempLog, ASaveReachesTheDiskBeforeTheTemporaryFileGoes)
{
    struct Case {
        const char *failing;
        std::vector<std::string> calls;
    } cases[] = {
        {"", {"copy localfile.txt run.log.part", "sync run.log.part", "rename run.log.part run.log", "sync folder",
              "remove localfile.txt"}},
        {"sync run.log.part", {"copy localfile.txt run.log.part", "sync run.log.part", "remove run.log.part",
                               "sync folder"}},
        {"sync folder", {"copy localfile.txt run.log.part", "sync run.log.part", "rename run.log.part run.log",
                         "sync folder", "remove run.log.part", "sync folder"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.failing);
        for (const auto &e : fs::directory_iterator(".")) {
            const std::string name = e.path().filename().string();
            if (name.rfind("localfile", 0) == 0 || name.rfind("run.log", 0) == 0)
                fs::remove(e.path());
        }
        calls.clear();
        failing = c.failing;
        sibo::SetChartSaveFiles(&recorded);
        popups.clear();
        sibo::OpenRunTempLog();
        ASSERT_GT(tfp, 0);
        StreamDataToFile();
        popups.push(1);
        popups.push(VAL_NEW_FILE_SELECTED, fs::absolute("run.log").string());
        sibo::EndChartLog();
        EXPECT_EQ(calls, c.calls);
        EXPECT_EQ(tfp, 0);
        if (!*c.failing) {
            EXPECT_EQ(lastPopup(), "Save Chart|Chart data saved successfully!");
            EXPECT_FALSE(fs::exists(TEMP_LOG_FILE));
        } else {
            EXPECT_EQ(lastPopup().rfind("Error|Status error (-1) when saving chart data!\nThe chart data is kept in ", 0),
                      0u)
                << lastPopup();
            bool kept = false;
            for (const auto &e : fs::directory_iterator("."))
                kept = kept || std::regex_match(e.path().filename().string(),
                                                std::regex(R"(localfile-\d{8}-\d{6}\.txt)"));
            EXPECT_TRUE(kept);
        }
    }
}

} // namespace
