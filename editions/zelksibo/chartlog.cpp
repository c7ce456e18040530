// The pH program's chart log of a run: the core's temporary log file
// (OpenReservedTempLog), whose first 300 bytes are kept for the report header
// written here only when the user saves the run; the data lines follow. At
// the end of a run the file is saved into a chosen .log file or discarded.
#include "sibo.h"

#include "chartlog.h"
#include "controls.h"
#include "device_record.h"
#include "dialogs.h"
#include "fileio.h"
#include "histbuf.h"
#include "identify.h"
#include "run_end.h"
#include "popups.h"
#include "serial.h"
#include "signals.h"
#include "utility.h"

#include "../../ui/recorder_main_ids.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace sibo {

namespace {

const char kRule[] = "-------------------------------------------";  // 43 hyphens
// The header takes 268 bytes beside the interval text (with two-byte line
// ends), so an interval of up to 32 characters keeps it within the reserve.
constexpr size_t INTERVAL_MAX = 32;

// Set once the run's readings are to stay on disk (a save that failed or
// could not be made): the temporary file is their only copy.
bool keepLocalFile = false;
// Where the kept readings are (an absolute path), for the history line.
std::string keptAt;
// An end-of-run question under way: a second end of the run (a recorder
// that falls silent while it is open, say) asks nothing more.
bool saving = false;
// The run's readings are in the chosen file.
bool saved = false;

int realSync(const char *path) { return SyncPath(path); }
int realRename(const char *from, const char *to)
{
    std::error_code ec;
    std::filesystem::rename(from, to, ec);
    return ec ? -1 : 0;
}
const ChartSaveFiles kRealFiles{CopyFile, realSync, realRename, DeleteFile};
const ChartSaveFiles *files = &kRealFiles;

std::string absolutePath(const std::string &name)
{
    std::error_code ec;
    std::filesystem::path p = std::filesystem::absolute(name, ec);
    return ec ? name : p.string();
}

std::string folderOf(const std::string &path)
{
    std::filesystem::path folder = std::filesystem::path(absolutePath(path)).parent_path();
    return folder.empty() ? std::string(".") : folder.string();
}

// The kept temporary file goes aside under a name that tells when it was
// kept ("localfile-20270102-141500.txt", then "-2", "-3" ... for a name
// already taken), so that the next run's file cannot empty it. Returns the
// absolute path the readings are at now (the temporary file's own when it
// could not be moved).
std::string moveAside(std::time_t when)
{
    std::tm tm{};
    char stamp[32] = "";
    if (localtime_r(&when, &tm))
        std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
    const std::filesystem::path temp(TEMP_LOG_FILE);
    const std::string base = temp.stem().string() + "-" + stamp;
    for (int n = 1; n < 1000; ++n) {
        const std::string name = base + (n > 1 ? "-" + std::to_string(n) : std::string()) + temp.extension().string();
        // A hard link never replaces a file of that name; the temporary name
        // goes only once the readings have the new one. Where the file system
        // has no links, a rename to a name not taken does the same.
        bool moved = ::link(TEMP_LOG_FILE, name.c_str()) == 0;
        if (moved) {
            ::unlink(TEMP_LOG_FILE);
        } else if (errno != EEXIST) {
            std::error_code ec;
            if (std::filesystem::exists(name, ec) || ec)
                continue;
            moved = files->rename(TEMP_LOG_FILE, name.c_str()) == 0;
            if (!moved)
                break;
        }
        if (moved) {
            files->sync(folderOf(name).c_str());
            return absolutePath(name);
        }
    }
    return absolutePath(TEMP_LOG_FILE);
}

// The readings of the run stay: the file is closed and moved aside.
void keepReadings(void)
{
    if (!keepLocalFile) {
        keepLocalFile = true;
        keptAt = moveAside(std::time(nullptr));
    }
}

// Nobody can answer any more (the program is being ended from outside): the
// readings of a run not yet saved stay, and the history says where.
void keepUnanswered(void)
{
    const bool open = tfp > 0;
    ::ResetDataToFile();
    if (open && !keepLocalFile && !saved) {
        keepReadings();
        SendStat(HIST_WARN, ("The chart data of the run is kept in " + keptAt + ".").c_str(), 0, 0);
    }
}

// A text that ends with where the kept readings are.
std::string keptText(const char *first)
{
    return std::string(first) + "\nThe chart data is kept in " + keptAt + ".";
}

} // namespace

void SetChartSaveFiles(const ChartSaveFiles *newFiles)
{
    files = newFiles ? newFiles : &kRealFiles;
}

std::string DataLine(const std::tm *when, double ph, double temperature)
{
    char line[128];
    if (when)
        std::snprintf(line, sizeof line, "%d/%d %02d:%02d:%02d     %.2f               %.1f", when->tm_mon + 1,
                      when->tm_mday, when->tm_hour, when->tm_min, when->tm_sec, ph, temperature);
    else
        std::snprintf(line, sizeof line, "                         %.2f               %.1f", ph, temperature);
    return line;
}

std::array<std::string, 8> HeaderLines(std::time_t start, std::time_t end, const char *interval)
{
    std::string shown = interval ? interval : "";
    if (shown.size() > INTERVAL_MAX)
        shown.resize(INTERVAL_MAX);
    char heading[96];
    std::snprintf(heading, sizeof heading, "                  PH (%s)     TEMPERATURE (%s)", GetPhUnitStr(),
                  GetTempUnitStr());
    return {kRule,
            ::CurrentEdition().chartLogTitle,
            "Log start time:   " + ChartLogTime(start),
            "Log end time:     " + ChartLogTime(end),
            "Time Interval:    " + shown,
            kRule,
            std::string(1, '\0'),
            heading};
}

int OpenChartLog(void)
{
    return 1;  // nothing to ask at GO: the log opens once the run is set up
}

void OpenRunTempLog(void)
{
    if (comMgr.logToFile == 0)
        return;
    if (tfp > 0)
        ::ResetDataToFile();
    keepLocalFile = false;
    saved = false;
    keptAt.clear();
    // Readings left by a run that ended without its question (the program
    // was ended, or a save failed before it could move them) are moved
    // aside, not emptied.
    std::error_code ec;
    const auto size = std::filesystem::file_size(TEMP_LOG_FILE, ec);
    if (!ec && size > static_cast<std::uintmax_t>(TEMP_LOG_HEADER_BYTES + 3)) {
        std::time_t when = std::time(nullptr);
        struct stat st{};
        if (::stat(TEMP_LOG_FILE, &st) == 0)
            when = st.st_mtime;
        const std::string at = moveAside(when);
        SendStat(HIST_WARN, ("The chart data of an earlier run is kept in " + at + ".").c_str(), 0, 0);
    }
    // A write failure names the file it happened in.
    fileName.fill('\0');
    std::strncpy(fileName.data(), TEMP_LOG_FILE, fileName.size() - 1);
    OpenReservedTempLog();
}

void EndChartLog(void)
{
    if (saving)
        return;
    saving = true;
    ::LogtoFile();
    saving = false;
}

void QuitChartRun(void)
{
    if (comMgr.state.load() == STATE_MONITORING) {
        // The run stops before anything is asked: no request, reply or
        // watchdog reaches the file while the question is open.
        StopRunTimers(false);
        comMgr.state = STATE_IDLE;
        InstallComCallback(comMgr.comPort, 0, 0, 0, nullptr, nullptr);
        if (!PopupsAnsweredByNobody()) {
            EndChartLog();
            return;
        }
    }
    // Ended from outside, during the run or while its end is asking: nothing
    // is asked and nothing deleted, and the history (written as the program
    // quits) says where the readings are.
    if (PopupsAnsweredByNobody())
        keepUnanswered();
}

void CloseChartLog(void)
{
    if (PopupsAnsweredByNobody())
        keepUnanswered();
    else
        ::ResetDataToFile();
    if (!keepLocalFile)
        files->remove(TEMP_LOG_FILE);
    keepLocalFile = false;
    saved = false;
}

void SaveChart(void)
{
    char label[100] = "";
    if (GetCtrlValString(mainPanel, PANEL_INTERVAL, label, sizeof label) < 0)
        label[0] = '\0';
    const std::array<std::string, 8> header = HeaderLines(sTime, eTime, label);

    char chosen[MAX_PATHNAME_LEN] = "";
    const int result = FileSelectPopup("", ".log", "", "Save Plot Data", VAL_SAVE_BUTTON, 0, 1, 1, 0, chosen);
    chosen[sizeof chosen - 1] = '\0';
    if (result < 0) {
        // A path the dialog cannot hold (too long), or a folder.
        keepReadings();
        char first[200];
        std::snprintf(first, sizeof first,
                      "The path chosen for the chart data file is longer than %d characters, or is a folder.",
                      MAX_PATHNAME_LEN - 1);
        MyMessageBox("Save Chart", keptText(first).c_str(), 1, HIST_WARN);
        return;
    }
    if (result != VAL_EXISTING_FILE_SELECTED && result != VAL_NEW_FILE_SELECTED)
        return;

    int status = SetFilePtr(tfp, 0, VAL_FROM_START, nullptr);
    for (const std::string &line : header) {
        if (status < 0)
            break;
        status = WriteLine(tfp, line.data(), static_cast<int>(line.size()));
    }
    // The chosen file is replaced only by a whole copy on the disk: the copy
    // goes beside it first and takes its name once it is complete, and the
    // temporary file goes only once the new name is on the disk too.
    const std::string part = std::string(chosen) + ".part";
    if (status >= 0)
        status = files->copy(TEMP_LOG_FILE, part.c_str());
    if (status >= 0)
        status = files->sync(part.c_str());
    if (status >= 0)
        status = files->rename(part.c_str(), chosen);
    if (status >= 0)
        status = files->sync(folderOf(chosen).c_str());
    if (status < 0) {
        files->remove(part.c_str());
        keepReadings();
        char first[80];
        std::snprintf(first, sizeof first, "Status error (%d) when saving chart data!", status);
        MyMessageBox("Error", keptText(first).c_str(), 1, HIST_ERR);
        return;
    }
    saved = true;
    MyMessageBox("Save Chart", "Chart data saved successfully!", 1, HIST_STAT);
}

} // namespace sibo
