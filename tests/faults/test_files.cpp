// Disks and files that let the program down: a chart log on a full disk or
// where no file can be made, and an event history or a registry store that
// is damaged, huge or no file at all. The readings keep coming, every
// failure is told, and nothing the user had is lost.
#include "crlf_lines.h"
#include "program_state.h"
#include "../recorder/frame_fixture.h"

#include "fileio.h"
#include "settings.h"

#include <algorithm>
#include <random>

#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

namespace {

std::vector<std::string> withoutDefaultsWarning(std::vector<std::string> v)
{
    std::erase_if(v, [](const std::string &s) { return s.rfind("Warning|Some program information", 0) == 0; });
    return v;
}

bool isCharDevice(const std::string &path)
{
    struct stat st{};
    return lstat(path.c_str(), &st) == 0 && S_ISCHR(st.st_mode);
}

// Writes into path until the file system is full.
void fillUp(const std::string &path)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    const std::string block(4096, 'f');
    while (out.write(block.data(), static_cast<std::streamsize>(block.size())))
        out.flush();
}

std::string randomBytes(size_t n, unsigned seed)
{
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> byte(0, 255);
    std::string s(n, '\0');
    for (char &c : s)
        c = static_cast<char>(byte(rng));
    return s;
}

// ---- The chart log ------------------------------------------------------------

// Where the user puts the log of a run.
struct LogPlace {
    const char *name;
    int dialogResult;      // what the file dialog answers
    bool opens;            // the file opens, and its writing then fails
};

void PrintTo(const LogPlace &c, std::ostream *os)
{
    *os << c.name;
}

std::string placeOf(const std::string &name)
{
    if (name == "FullDeviceChosenAsNewFile" || name == "FullDeviceChosenAsExistingFile")
        return (fs::current_path() / "full").string();
    if (name == "FullTmpfs")
        return (fs::current_path() / "small" / "run.log").string();
    if (name == "MissingFolderUnderProc")
        return "/proc/korvo-no-such-folder/run.log";
    return (fs::current_path() / "plain-file" / "run.log").string();  // FileInPlaceOfTheFolder
}

} // namespace

class ChartLogPlaces : public ReadyFrameTest, public ::testing::WithParamInterface<LogPlace> {
protected:
    void TearDown() override
    {
        if (mounted_)
            umount2(mountPoint_.c_str(), MNT_DETACH);
        FrameTest::TearDown();
    }
    // A 64 KB file system of its own, filled to the last byte.
    bool mountFullTmpfs()
    {
        mountPoint_ = (fs::current_path() / "small").string();
        fs::create_directories(mountPoint_);
        if (mount("tmpfs", mountPoint_.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=64k") != 0)
            return false;
        mounted_ = true;
        fillUp(mountPoint_ + "/filler");
        return true;
    }
    std::string mountPoint_;
    bool mounted_ = false;
};

TEST_P(ChartLogPlaces, ReadingsGoOnAndTheFailureIsToldOnce)
{
    const LogPlace &c = GetParam();
    const std::string name = c.name;
    const std::string path = placeOf(name);
    if (name.rfind("FullDevice", 0) == 0) {
        // The machine's full device, made here, so /dev stays untouched.
        if (mknod(path.c_str(), S_IFCHR | 0666, makedev(1, 7)) != 0)
            GTEST_SKIP() << "cannot make a device node here";
    } else if (name == "FullTmpfs") {
        if (!mountFullTmpfs())
            GTEST_SKIP() << "cannot mount a tmpfs here";
    } else if (name == "FileInPlaceOfTheFolder") {
        WriteText("plain-file", "the user's own file\n");
    }

    std::vector<std::string> runPopups;
    double tempBefore = 0, tempAfter = 0;
    int stateAfterStop = -1;
    size_t linesOfSecondRun = 0;
    const std::string second = (fs::current_path() / "second.log").string();
    Script s;
    s.step("idle", [&] { return idle(); }, [&] {
        popups.clear();
        popups.push(c.dialogResult, path);
        press(PANEL_GO);
    });
    // The failure has been told; the readings go on coming in.
    s.step("told", [&] { return !withoutDefaultsWarning(popupTexts()).empty() && countCommand("ah") >= 3; },
           [&] {
               GetCtrlVal(mainPanel, PANEL_TEMP, &tempBefore);
               sim.fosk()->setTemperature(24.0);
               if (name == "FullTmpfs")
                   fs::remove(mountPoint_ + "/filler");  // room again: this run's log resumes
           }, 20.0);
    s.step("new reading shown", [&] {
        GetCtrlVal(mainPanel, PANEL_TEMP, &tempAfter);
        return tempAfter == 24.0;
    }, [&] {
        runPopups = withoutDefaultsWarning(popupTexts());
        press(PANEL_GO);  // STOP
        stateAfterStop = comMgr.state.load();
    }, 10.0);
    // The program stays usable: the next run logs as ever.
    s.step("idle again", [&] { return settled(); }, [&] {
        popups.push(VAL_NEW_FILE_SELECTED, second);
        press(PANEL_GO);
    });
    s.step("second run logs", [&] { return splitLines(ReadText(second)).size() >= 11; }, [&] {
        press(PANEL_GO);
        linesOfSecondRun = splitLines(ReadText(second)).size();
    }, 20.0);
    EXPECT_EQ(run(s), 0);

    EXPECT_DOUBLE_EQ(tempBefore, 22.5);
    EXPECT_DOUBLE_EQ(tempAfter, 24.0);
    ASSERT_EQ(runPopups.size(), 1u) << ::testing::PrintToString(runPopups);
    const std::string told = runPopups[0];
    if (c.opens) {
        EXPECT_EQ(told.rfind("Log File|Chart data could not be written to " + path + ": ", 0), 0u) << told;
        EXPECT_NE(told.find(GetFmtIOErrorString(FIO_ERR_DISK_FULL)), std::string::npos) << told;
    } else {
        EXPECT_EQ(told.rfind("Log File|The chart data file " + path + " could not be opened: ", 0), 0u) << told;
        EXPECT_NE(told.find("The readings of this run will not be logged."), std::string::npos);
    }
    // Logged as well, its line break a blank in the history.
    std::string logged = told.substr(told.find('|') + 1);
    std::replace(logged.begin(), logged.end(), '\n', ' ');
    EXPECT_EQ(countLines(HIST_WARN, logged), 1);
    EXPECT_EQ(stateAfterStop, STATE_IDLE);
    EXPECT_EQ(countLines(HIST_STAT, "Monitoring stopped!"), 2);
    EXPECT_GE(linesOfSecondRun, 11u);
    if (name.rfind("FullDevice", 0) == 0) {
        EXPECT_TRUE(isCharDevice(path)) << "the device chosen as log file was deleted";
    }
    if (name == "FileInPlaceOfTheFolder") {
        EXPECT_EQ(ReadText("plain-file"), "the user's own file\n");
    }
}

INSTANTIATE_TEST_SUITE_P(Faults, ChartLogPlaces,
                         ::testing::Values(LogPlace{"FullDeviceChosenAsNewFile", VAL_NEW_FILE_SELECTED, true},
                                           LogPlace{"FullDeviceChosenAsExistingFile", VAL_EXISTING_FILE_SELECTED, true},
                                           LogPlace{"FullTmpfs", VAL_NEW_FILE_SELECTED, true},
                                           LogPlace{"MissingFolderUnderProc", VAL_NEW_FILE_SELECTED, false},
                                           LogPlace{"FileInPlaceOfTheFolder", VAL_NEW_FILE_SELECTED, false}),
                         [](const ::testing::TestParamInfo<LogPlace> &info) { return std::string(info.param.name); });

// ---- The event history --------------------------------------------------------

namespace {

struct HistFile {
    const char *name;
    std::string (*bytes)();
    bool keptAside;  // the original bytes must be kept as hist.dat.bad
    int lastReadable;  // the newest old line that the list can hold, or -1
    bool pipe = false; // hist.dat is a named pipe (bytes unused)
};

void PrintTo(const HistFile &c, std::ostream *os)
{
    *os << c.name;
}

std::string storedLine(int i)
{
    char buf[128];
    std::snprintf(buf, sizeof buf, "1/%d 10:%02d \x1b" "fgFFFFFFINFO: an event of an earlier run, number %07d", 1 + i % 28,
                  i % 60, i);
    return buf;
}

std::string withNulBytes()
{
    std::string s;
    for (int i = 0; i < 50; ++i)
        s += storedLine(i) + "\r\n";
    s.insert(s.size() / 2, std::string("\0\0\xff\xfe", 4));
    return s;
}

// Tens of megabytes of history lines.
std::string huge()
{
    std::string s;
    s.reserve(40u << 20);
    for (int i = 0; s.size() < (40u << 20); ++i)
        s += storedLine(i) + "\r\n";
    return s;
}

std::string binaryGarbage()
{
    return randomBytes(3u << 20, 7);
}

} // namespace

class HistoryFiles : public FrameTest, public ::testing::WithParamInterface<HistFile> {};

TEST_P(HistoryFiles, StartUpRunAndQuitKeepWhatTheUserHad)
{
    const HistFile &c = GetParam();
    const std::string original = c.bytes();
    if (c.pipe)
        ASSERT_EQ(mkfifo("hist.dat", 0644), 0);
    else
        WriteText("hist.dat", original);
    attach();
    withoutSplash();
    const double start = Now();
    double idleAfter = 0;
    unsigned int listed = 0;
    Script s;
    s.step("idle", [&] { return idle(); }, [&] {
        idleAfter = Now() - start;
        listed = GetHistCount();
    }, 120.0);
    EXPECT_EQ(run(s), 0);

    EXPECT_LT(idleAfter, 60.0);
    EXPECT_TRUE(withoutDefaultsWarning(popupTexts()).empty());
    if (c.pipe) {
        // Nothing to read and nothing to replace: the pipe stays as it was.
        struct stat st{};
        EXPECT_TRUE(lstat("hist.dat", &st) == 0 && S_ISFIFO(st.st_mode));
        EXPECT_FALSE(fs::exists(HIST_DAMAGED_COPY));
        return;
    }
    EXPECT_GT(listed, 1u) << "the history that could be read is shown";
    if (c.keptAside) {
        ASSERT_TRUE(fs::exists(HIST_DAMAGED_COPY));
        EXPECT_TRUE(ReadText(HIST_DAMAGED_COPY) == original) << "hist.dat.bad does not hold the original bytes";
    }
    // The history written at quit holds this run's lines behind the old ones.
    const std::string now = ReadText("hist.dat");
    EXPECT_NE(now.find("Program started!"), std::string::npos);
    if (c.lastReadable >= 0) {
        EXPECT_NE(now.find(storedLine(c.lastReadable)), std::string::npos) << "the old history was dropped";
    }
}

INSTANTIATE_TEST_SUITE_P(Faults, HistoryFiles,
                         ::testing::Values(HistFile{"NulBytes", withNulBytes, true, 49},
                                           HistFile{"FortyMegabytes", huge, true, HIST_LOAD_LIMIT - 1},
                                           HistFile{"BinaryGarbage", binaryGarbage, true, -1},
                                           HistFile{"NamedPipe", [] { return std::string(); }, false, -1, true}),
                         [](const ::testing::TestParamInfo<HistFile> &info) { return std::string(info.param.name); });

// ---- The registry store ---------------------------------------------------------

namespace {

const char kRetrieve[] = "Warning|Some program information could not be retrieved. Defaults will be used.";
const char kNotSaved[] = "Error|Some program information could not be saved.";

std::string storeHeader()
{
    return "Windows Registry Editor Version 5.00\r\n\r\n";
}

// Our eight settings, COM 5 among them, and a key of another program.
std::string goodStore()
{
    return storeHeader() +
           "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Korvo\\ZELK Access\\FOSK]\r\n"
           "\"COM\"=dword:00000005\r\n\"LOGTF\"=dword:00000001\r\n\"CHRTT\"=dword:00000001\r\n"
           "\"HIST\"=dword:00000000\r\n\"SOUND\"=dword:00000000\r\n\"MAXIMIZE\"=dword:00000000\r\n"
           "\"PEN1COLOR\"=dword:000000ff\r\n\"PEN2COLOR\"=dword:0000ff00\r\n\r\n"
           "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Other\\Program]\r\n\"Kept\"=\"yes\"\r\n\r\n";
}

struct StoreCase {
    const char *name;
    std::string (*bytes)();
    enum { File, Folder, Pipe } place;  // what stands where the store file goes
    bool valuesRead;      // our eight values are read
    bool keptAside;       // the original bytes must be kept as system.reg.bad
};

void PrintTo(const StoreCase &c, std::ostream *os)
{
    *os << c.name;
}

std::string partlyDamaged()
{
    std::string s = goodStore();
    const std::string broken = std::string("\"BROKEN") + '\0' + "\xff=dword:zz\r\n";
    s.insert(s.find("[HKEY_LOCAL_MACHINE\\SOFTWARE\\Other"), broken);
    return s;
}

std::string hugeGarbage()
{
    return randomBytes(40u << 20, 11);
}

// A registry file in form, grown to tens of megabytes by another program.
std::string hugeStore()
{
    std::string s = goodStore();
    s.reserve(40u << 20);
    for (int k = 0; s.size() < (40u << 20); ++k) {
        s += "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Bloat\\Key" + std::to_string(k) + "]\r\n";
        for (int v = 0; v < 20; ++v)
            s += "\"Value" + std::to_string(v) + "\"=\"some text of another program\"\r\n";
        s += "\r\n";
    }
    return s;
}

std::string none()
{
    return {};
}

} // namespace

class RegistryStores : public ::testing::TestWithParam<StoreCase> {
protected:
    void SetUp() override
    {
        ResetRecorderState();
        UseEdition(FoskEdition());
        SetHistObserver([this](int kind, const std::string &line) { lines.emplace_back(kind, line); });
    }
    void TearDown() override { SetHistObserver(nullptr); }
    std::vector<std::string> popupTexts()
    {
        std::vector<std::string> out;
        for (const PopupRequest &r : popups.seen())
            out.push_back(r.title + "|" + r.text);
        return out;
    }
    PopupScript popups;
    std::vector<std::pair<int, std::string>> lines;
};

TEST_P(RegistryStores, SettingsFallBackAndTheOriginalIsKept)
{
    const StoreCase &c = GetParam();
    const fs::path store(RegistryStorePath());
    fs::create_directories(store.parent_path());
    const std::string original = c.bytes();
    if (c.place == StoreCase::Folder) {
        fs::create_directories(store);
        WriteText(store / "inside", "the user's own file");
    } else if (c.place == StoreCase::Pipe) {
        ASSERT_EQ(mkfifo(store.c_str(), 0644), 0);  // no writer will ever come
    } else {
        WriteText(store, original);
    }
    comMgr.comPort = 1;
    comMgr.chartTime = 60;

    const double start = Now();
    GetStartUpParms();
    const double readTook = Now() - start;
    const std::vector<std::string> atStart = popupTexts();
    const int comRead = comMgr.comPort.load();
    popups.clear();
    SaveStartUpParms();
    const std::vector<std::string> atQuit = popupTexts();

    EXPECT_LT(readTook, 10.0);
    if (c.valuesRead) {
        EXPECT_TRUE(atStart.empty()) << ::testing::PrintToString(atStart);
        EXPECT_EQ(comRead, 5);
    } else {
        EXPECT_EQ(atStart, std::vector<std::string>{kRetrieve});
        EXPECT_EQ(comRead, 1);
    }
    if (c.keptAside) {
        const std::string bad = store.string() + ".bad";
        ASSERT_TRUE(fs::exists(bad));
        EXPECT_TRUE(ReadText(bad) == original) << "system.reg.bad does not hold the original bytes";
    }
    if (c.place == StoreCase::Folder) {
        // Nothing can be written where a folder stands: told once, the folder kept.
        EXPECT_EQ(atQuit, std::vector<std::string>{kNotSaved});
        EXPECT_EQ(ReadText(store / "inside"), "the user's own file");
        return;
    }
    EXPECT_TRUE(atQuit.empty()) << ::testing::PrintToString(atQuit);
    // The repaired store reads back without a message, with what could be kept.
    popups.clear();
    ResetDeviceRecord();
    GetStartUpParms();
    EXPECT_TRUE(popupTexts().empty());
    EXPECT_EQ(comMgr.comPort.load(), c.valuesRead ? 5 : 1);
    if (c.valuesRead) {
        unsigned char text[16] = {};
        EXPECT_EQ(RegReadString(REGKEY_HKLM, "SOFTWARE\\Other\\Program", "Kept", text, sizeof text, nullptr), 0);
        EXPECT_STREQ(reinterpret_cast<char *>(text), "yes");
    }
}

INSTANTIATE_TEST_SUITE_P(Faults, RegistryStores,
                         ::testing::Values(StoreCase{"PartlyDamaged", partlyDamaged, StoreCase::File, true, true},
                                           StoreCase{"FortyMegabytesOfGarbage", hugeGarbage, StoreCase::File, false, true},
                                           StoreCase{"FortyMegabyteStore", hugeStore, StoreCase::File, false, true},
                                           StoreCase{"FolderInPlaceOfTheStore", none, StoreCase::Folder, false, false},
                                           // Replaced by a real store at quit.
                                           StoreCase{"NamedPipeInPlaceOfTheStore", none, StoreCase::Pipe, false, false}),
                         [](const ::testing::TestParamInfo<StoreCase> &info) { return std::string(info.param.name); });
