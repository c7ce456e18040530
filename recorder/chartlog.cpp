// The chart data log of a monitoring run: chosen and opened at GO, one line
// per temperature and humidity pair, the header written with the first line
// and rewritten with the end time when the run ends.
#include "chartlog.h"
#include "program_state.h"

#include "../ui/recorder_main_ids.h"
#include "controls.h"
#include "device_record.h"
#include "dialogs.h"
#include "edition.h"
#include "fileio.h"
#include "histbuf.h"
#include "identify.h"
#include "interface.h"
#include "panels.h"
#include "popups.h"
#include "utility.h"

#include <array>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <initializer_list>
#include <string>
#include <utility>

int tfp = 0;
std::time_t sTime = 0;
std::time_t eTime = 0;

namespace {

const char kRule[] = "-------------------------------------------";    // 43 hyphens
const char kPadding[] = "                                           ";  // 43 blanks

int startHeaderWritten = 0;
std::array<char, 76> stamp1{};
std::array<char, 76> stamp2{};
std::array<char, 52> response{};
std::array<char, 100> label{};
// The column heading, long enough for two unit texts of 29 characters in a
// program's heading, so that it is written whole.
std::array<char, 160> heading{};
std::array<char, 1024> buf{};
// Set by the first failed write of the open file: the user has been told,
// once for the file. The lines that follow are still tried, so that a disk
// that frees up or a network folder that comes back gets the rest of the run.
bool writeFailed = false;
// Where the last line wholly in the file ends. A failed write may have left
// part of its line behind; the next line goes there first, over it.
long goodEnd = 0;
bool backToGoodEnd = false;

// The 24 characters of the C library's asctime form for the local time,
// followed by its line feed.
std::string asctimeText(std::time_t t)
{
    static const char days[7][4] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char months[12][4] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                       "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::tm tm{};
    if (!localtime_r(&t, &tm))
        return "??? ??? ?? ??:??:?? ????\n";
    char text[64];
    std::snprintf(text, sizeof text, "%.3s %.3s%3d %.2d:%.2d:%.2d %d\n", days[(tm.tm_wday % 7 + 7) % 7],
                  months[(tm.tm_mon % 12 + 12) % 12], tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec,
                  1900 + tm.tm_year);
    return text;
}

// A stamp line ends with asctime's line feed; it is written without it.
int withoutLastChar(const std::array<char, 76> &stamp)
{
    int n = static_cast<int>(strnlen(stamp.data(), stamp.size()));
    return n > 0 ? n - 1 : 0;
}

// Reads the interval text of the main panel and builds the interval line.
void readIntervalLine()
{
    label.fill('\0');
    if (GetCtrlValString(mainPanel, PANEL_INTERVAL, label.data(), label.size()) < 0)
        label[0] = '\0';
    std::snprintf(response.data(), response.size(), "Time Interval:    %s", label.data());
}

// The column heading, with the units in force when the header is written:
// GO's handshake has read the recorder's unit again by then, and a unit
// changed on the recorder since the last handshake shows in the heading.
void formatColumnHeading()
{
    std::snprintf(heading.data(), heading.size(), CurrentEdition().chartLogHeading, GetTempUnitStr(),
                  GetHumidityUnitStr());
}

// atClose: the error came when the finished log was closed (a network
// folder or a quota may report it only then).
void reportWriteFailure(int error, bool atClose = false)
{
    if (writeFailed)
        return;
    writeFailed = true;
    std::string text = "Chart data could not be written to ";
    text += fileName.data();
    text += ": ";
    text += GetFmtIOErrorString(error);
    text += atClose ? ".\nThe log of this run may be incomplete."
                    : ".\nMonitoring goes on; the log resumes once the file can be written.";
    // Told from the event loop, not from inside the reply handler, so that
    // replies and readouts go on while the message is up.
    PostToInterfaceThread([text] { MyMessageBox("Log File", text.c_str(), 1, HIST_WARN); });
}

using Lines = std::initializer_list<std::pair<const char *, int>>;

// Writes the lines in order at the current position and adds their bytes to
// written; false (and the failure reported) at the first line that could not
// be written.
bool putLines(Lines lines, long &written)
{
    for (const auto &[text, count] : lines) {
        int rc = WriteLine(tfp, text, count);
        if (rc < 0) {
            reportWriteFailure(rc);
            return false;
        }
        written += rc;
    }
    return true;
}

// Appends the lines as one block: after the last block wholly in the file,
// over whatever a failed write left behind it. False when the block is not
// wholly in the file; the next block then goes to the same place.
bool appendLines(Lines lines)
{
    if (backToGoodEnd) {
        int rc = SetFilePtr(tfp, goodEnd, VAL_FROM_START, nullptr);
        if (rc < 0) {
            reportWriteFailure(rc);
            return false;
        }
        backToGoodEnd = false;
    }
    long written = 0;
    if (!putLines(lines, written)) {
        backToGoodEnd = true;
        return false;
    }
    goodEnd += written;
    return true;
}

// The nine header lines, as one block; startHeaderWritten once they are all
// in the file.
bool writeHeader(std::time_t start)
{
    sTime = start;
    eTime = start;
    std::snprintf(stamp1.data(), stamp1.size(), "Log start time:   %s", asctimeText(sTime).c_str());
    std::snprintf(stamp2.data(), stamp2.size(), "Log end time:     %s", "");
    formatColumnHeading();
    if (!appendLines({{kRule, -1},
                      {CurrentEdition().chartLogTitle, -1},
                      {stamp1.data(), withoutLastChar(stamp1)},
                      {stamp2.data(), withoutLastChar(stamp2)},
                      {response.data(), -1},
                      {kRule, -1},
                      {kPadding, -1},
                      {heading.data(), -1},
                      {" ", -1}}))
        return false;
    startHeaderWritten = 1;
    return true;
}

// Rewrites lines 1 to 6 with the start and end times; the longer end-time
// line pushes the block into the padding line that follows it.
void rewriteHeader()
{
    std::snprintf(stamp1.data(), stamp1.size(), "Log start time:   %s", asctimeText(sTime).c_str());
    std::snprintf(stamp2.data(), stamp2.size(), "Log end time:     %s", asctimeText(eTime).c_str());
    int rc = SetFilePtr(tfp, 0, VAL_FROM_START, nullptr);
    if (rc < 0) {
        reportWriteFailure(rc);
        return;
    }
    long written = 0;
    putLines({{kRule, -1},
              {CurrentEdition().chartLogTitle, -1},
              {stamp1.data(), withoutLastChar(stamp1)},
              {stamp2.data(), withoutLastChar(stamp2)},
              {response.data(), -1},
              {kRule, -1}},
             written);
}

} // namespace

namespace core {
std::string ChartLogDataLine(const std::tm &when, double temperature, double humidity)
{
    std::snprintf(buf.data(), buf.size(), "%d/%d %02d:%02d:%02d     %.1f  \t\t\t%.1f", when.tm_mon + 1,
                  when.tm_mday, when.tm_hour, when.tm_min, when.tm_sec, temperature, humidity);
    return buf.data();
}
} // namespace core

std::string ChartLogDataLine(const std::tm &when, double reading1, double reading2)
{
    return EditionOr<&EditionFunctions::ChartLogDataLine>()(when, reading1, reading2);
}

std::string ChartLogTime(std::time_t t)
{
    std::string text = asctimeText(t);
    text.pop_back();
    return text;
}

namespace core {
void SaveChart(void) {}
void CloseChartLog(void) { ResetDataToFile(); }
} // namespace core

void SaveChart(void) { EditionOr<&EditionFunctions::SaveChart>()(); }
void CloseChartLog(void) { EditionOr<&EditionFunctions::CloseChartLog>()(); }

int prepareLogFile(int open)
{
    readIntervalLine();
    if (open) {
        fileName.fill('\0');
        int result = FileSelectPopup("", ".log", "", "Save Plot Data", VAL_SAVE_BUTTON, 0, 1, 1, 0,
                                     fileName.data());
        fileName.back() = '\0';
        if (result == VAL_EXISTING_FILE_SELECTED || result == VAL_NEW_FILE_SELECTED) {
            // A file left open by a run that was never finished goes first.
            if (tfp > 0)
                ResetDataToFile();
            // The user chose to replace an existing file.
            if (result == VAL_EXISTING_FILE_SELECTED)
                DeleteFile(fileName.data());
            writeFailed = false;
            goodEnd = 0;
            backToGoodEnd = false;
            startHeaderWritten = 0;
            tfp = OpenFile(fileName.data(), VAL_READ_WRITE, VAL_TRUNCATE, VAL_ASCII);
            if (tfp < 1) {
                std::string text = "The chart data file ";
                text += fileName.data();
                text += " could not be opened: ";
                text += GetFmtIOErrorString(tfp);
                text += ".\nThe readings of this run will not be logged.";
                MyMessageBox("Log File", text.c_str(), 1, HIST_WARN);
            }
        } else if (result < 0) {
            // The dialog gave a path that cannot be held (too long) or no
            // file at all (a folder): said, and the run goes on unlogged.
            char text[200];
            std::snprintf(text, sizeof text,
                          "The path chosen for the chart data file is longer than %d characters, or is "
                          "a folder.\nThe readings of this run will not be logged.",
                          MAX_PATHNAME_LEN - 1);
            MyMessageBox("Log File", text, 1, HIST_WARN);
        }
        return result;
    }

    if (tfp > 0) {
        // No data line came (or none could be written): the file still gets
        // its header, with the time the run ended as both its start and its
        // end.
        if (!startHeaderWritten)
            writeHeader(std::time(nullptr));
        // Also after a failed write: overwriting the header in place may
        // still work on a full disk and gives the time of the last line in it.
        if (startHeaderWritten)
            rewriteHeader();
    }
    ResetDataToFile();
    startHeaderWritten = 0;
    return 0;
}

void writeHeaderAtStart(void)
{
    writeHeader(std::time(nullptr));
}

bool StartChartLogAfter(long reserve, const char *text, int count)
{
    if (tfp < 1 || reserve < 0)
        return false;
    goodEnd = reserve;
    backToGoodEnd = true;  // the write moves there first
    return appendLines({{text, count}});
}

void StreamDataToFile(void)
{
    if (comMgr.logToFile == 0 || tfp < 1)
        return;
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    const std::string line = ChartLogDataLine(tm, GetTemp(), GetHumidity());
    // The log starts with its first data line.
    if (!startHeaderWritten && CurrentEdition().logHeaderWithFirstLine && !writeHeader(now))
        return;
    if (!appendLines({{line.c_str(), -1}}))
        return;
    // The start and end times are those of the first and the last line that
    // are really in the file; a log whose header is written elsewhere keeps
    // the start time its run was given at GO.
    if (comMgr.logLines == 0 && CurrentEdition().logHeaderWithFirstLine)
        sTime = now;
    eTime = now;
    if (++comMgr.logLines > 1000000)
        blinks.set(BLINK_LOGFULL);
}

void ResetDataToFile(void)
{
    comMgr.logLines = 0;
    blinks.clear(BLINK_LOGFULL);
    if (tfp > 0) {
        const int rc = CloseFile(tfp);
        if (rc < 0)
            reportWriteFailure(rc, true);
    }
    tfp = 0;
    writeFailed = false;
    goodEnd = 0;
    backToGoodEnd = false;
}

void LogtoFile(void)
{
    eTime = std::time(nullptr);
    if (comMgr.logToFile == 0 || tfp <= 0)
        return;
    SetInputMode(mainPanel, VAL_ALL_OBJECTS, 0);
    if (ConfirmPopup("Save Chart", "Save chart data to a file?"))
        SaveChart();
    CloseChartLog();
    SetInputMode(mainPanel, VAL_ALL_OBJECTS, 1);
}

void ResetChartLogState(void)
{
    ResetDataToFile();
    sTime = eTime = 0;
    startHeaderWritten = 0;
    stamp1.fill(0);
    stamp2.fill(0);
    response.fill(0);
    label.fill(0);
    heading.fill(0);
    buf.fill(0);
}
