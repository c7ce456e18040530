// The chart data log file of a monitoring run.
#pragma once

#include <ctime>
#include <string>

// The open log file (0: none; below 1: no usable file), and the times of its
// first and latest data lines.
extern int tfp;
extern std::time_t sTime;
extern std::time_t eTime;

int prepareLogFile(int open);
void writeHeaderAtStart(void);
void StreamDataToFile(void);
// For a log whose header is written later over its first `reserve` bytes:
// the line of `count` bytes of `text` at byte `reserve` of the open file, as
// the first block of the log, so that the lines after a failed write go in
// behind it and never into the reserve. False when it could not be written.
bool StartChartLogAfter(long reserve, const char *text, int count);
void ResetDataToFile(void);
void LogtoFile(void);

// The chart log kept in a temporary file: opened at GO when logging is on,
// with room for the report header before a line of one zero byte (a failure
// is told and the run goes on without a log); finished with the core's
// closing step, then deleted.
inline constexpr const char *TEMP_LOG_FILE = "localfile.txt";
inline constexpr long TEMP_LOG_HEADER_BYTES = 300;
void OpenReservedTempLog(void);
void DeleteTempLog(void);

// The steps of the end-of-run question (LogtoFile): the save once the user
// said yes (the core's: none), and the closing step (the core's:
// ResetDataToFile).
void SaveChart(void);
void CloseChartLog(void);

// A data line for readings taken at a local time (no line end).
std::string ChartLogDataLine(const std::tm &when, double temperature, double humidity);
// The 24-character time of the header lines: the C library's asctime form
// of the local time, without its line feed.
std::string ChartLogTime(std::time_t t);

// The core's own versions, for a program's version to reuse.
namespace core {
void SaveChart(void);
void CloseChartLog(void);
std::string ChartLogDataLine(const std::tm &when, double temperature, double humidity);
} // namespace core
