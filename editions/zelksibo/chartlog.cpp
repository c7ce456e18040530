// The pH program's chart log of a run: the process-signal program's
// temporary file, whose first 300 bytes are kept for the report header
// written here only when the user saves the run; the data lines follow. At
// the end of a run the file is saved into a chosen .log file or discarded.
#include "sibo.h"

#include "kelt.h"

#include "chartlog.h"
#include "controls.h"
#include "device_record.h"
#include "dialogs.h"
#include "fileio.h"
#include "histbuf.h"
#include "identify.h"
#include "popups.h"
#include "utility.h"

#include "../../ui/recorder_main_ids.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

namespace sibo {

namespace {

const char kRule[] = "-------------------------------------------";  // 43 hyphens
// The header takes 268 bytes beside the interval text (with two-byte line
// ends), so an interval of up to 32 characters keeps it within the reserve.
constexpr size_t INTERVAL_MAX = 32;

// Set by a save whose copy failed: the temporary file is the only copy of
// the run's readings, and it stays.
bool keepLocalFile = false;

std::string localFilePath()
{
    std::error_code ec;
    std::filesystem::path p = std::filesystem::absolute(kelt::TEMP_LOG_FILE, ec);
    return ec ? std::string(kelt::TEMP_LOG_FILE) : p.string();
}

} // namespace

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
    if (comMgr.logToFile == 0)
        return 1;
    if (tfp > 0)
        ::ResetDataToFile();
    keepLocalFile = false;
    // A write failure names the file it happened in.
    fileName.fill('\0');
    std::strncpy(fileName.data(), kelt::TEMP_LOG_FILE, fileName.size() - 1);
    kelt::OpenDataToFile();
    return 1;  // the run goes on with or without its log
}

void CloseChartLog(void)
{
    if (keepLocalFile)
        ::ResetDataToFile();
    else
        kelt::ResetTempDataToFile();
    keepLocalFile = false;
}

void SaveChart(void)
{
    char label[100] = "";
    if (GetCtrlValString(mainPanel, PANEL_INTERVAL, label, sizeof label) < 0)
        label[0] = '\0';
    const std::array<std::string, 8> header = HeaderLines(sTime, eTime, label);

    char chosen[260] = "";
    const int result = FileSelectPopup("", ".log", "", "Save Plot Data", VAL_SAVE_BUTTON, 0, 1, 1, 0, chosen);
    chosen[sizeof chosen - 1] = '\0';
    if (result != VAL_EXISTING_FILE_SELECTED && result != VAL_NEW_FILE_SELECTED)
        return;

    int status = SetFilePtr(tfp, 0, VAL_FROM_START, nullptr);
    for (const std::string &line : header) {
        if (status < 0)
            break;
        status = WriteLine(tfp, line.data(), static_cast<int>(line.size()));
    }
    // The chosen file is replaced only by a whole copy: the copy goes beside
    // it first and takes its name once it is complete.
    const std::string part = std::string(chosen) + ".part";
    if (status >= 0)
        status = CopyFile(kelt::TEMP_LOG_FILE, part.c_str());
    if (status >= 0) {
        std::error_code ec;
        std::filesystem::rename(part, chosen, ec);
        if (ec)
            status = -1;
    }
    if (status < 0) {
        DeleteFile(part.c_str());
        keepLocalFile = true;
        char text[600];
        std::snprintf(text, sizeof text, "Status error (%d) when saving chart data!\nThe chart data is kept in %s.",
                      status, localFilePath().c_str());
        MyMessageBox("Error", text, 1, HIST_ERR);
        return;
    }
    MyMessageBox("Save Chart", "Chart data saved successfully!", 1, HIST_STAT);
}

} // namespace sibo
