// zelksibo, the pH recorder program: the functions of its own that take the
// place of the core's, and the state only this program keeps. Channel 1 is
// pH (the recorder sends hundredths), channel 2 the temperature of a
// resistance thermometer (tenths, in the recorder's unit).
#pragma once

#include "edition.h"

#include <array>
#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>

namespace sibo {

// What this program's record holds beside the fields every recorder program
// shares: the recorder's pH offset as text with two decimals, and the
// channel that the calibration buttons act on (1 = pH, other = temperature).
struct PhRecord {
    std::array<char, 24> phOffsetText{};
    int calChannel = 1;
};
extern PhRecord phRecord;

// Progress of a calibration on the service page.
enum CalFlag : std::uint8_t { CAL_LOW = 0x01, CAL_HIGH = 0x02, CAL_OFFSET = 0x04 };
extern std::uint8_t calFlags;

// The program's description, handed to the core by its main.
const Edition &SiboEdition(void);

// Monitoring.
void ScaleChartPh(void);
void NotifyAlaramPh(int high);
void UpdateLALQuartzPh(void);
void UpdateHALQuartzPh(void);
const char *GetPhUnitStr(void);
// The temperature unit text of channel 2: "C" for unit code 1, else "F".
const char *GetTempUnitStr(void);
void ChangeUnits2(int unit);
std::string RunStartLine(void);

// A value in pH or degrees as the whole number it goes out as, times factor:
// rounded to the nearest whole number.
int WireValue(double value, int factor);

// The chart log of a run, kept in the core's temporary log
// file (OpenReservedTempLog): opened at GO once the receive callback is in
// place, saved or discarded at the end of the run, kept when nobody could
// answer or the save failed.
int OpenChartLog(void);
void OpenRunTempLog(void);
// The end-of-run question, once however many ends of the run come while it
// is open.
void EndChartLog(void);
// A quit during a run: the run stops, then the question is asked (nothing is
// asked, and nothing deleted, when the program is ended from outside).
void QuitChartRun(void);
// The closing step after the end-of-run question: the temporary file goes
// with it, unless the readings are to stay (a failed save, nobody to
// answer); those are moved aside under a name of when they were kept.
void CloseChartLog(void);
// The file steps of a save and of the closing step, for a test to watch.
struct ChartSaveFiles {
    int (*copy)(const char *from, const char *to);
    int (*sync)(const char *path);  // a file's data, or a folder's entries, to the disk
    int (*rename)(const char *from, const char *to);
    int (*remove)(const char *path);
};
// Null: the real ones.
void SetChartSaveFiles(const ChartSaveFiles *files);
// Writes the header into the file's reserved start and copies the file
// into a chosen .log file.
void SaveChart(void);
// A data line; without a time stamp when `when` is null.
std::string DataLine(const std::tm *when, double ph, double temperature);
// The eight header lines written into the reserved space when a run is
// saved; the interval text is cut so that the header stays within it.
std::array<std::string, 8> HeaderLines(std::time_t start, std::time_t end, const char *interval);

// The pH offset and the calibration of the service page.
int CheckCalibration(void);
// The "ofc" reply: the number (WireDecimal) before a carriage return in its
// first 50 bytes, in hundredths by its low 16 bits, into phOffsetText; false
// without the carriage return or the number (the text is kept then). The
// one without bytes reads the receive buffer.
bool OffsetFromReply(std::string_view reply);
bool OffsetFromReply(void);
void PasswordAccepted(void);
int ChannelSelect(int panel, int control, int event, void *callbackData, int eventData1, int eventData2);
int CalibrateHigh(int panel, int control, int event, void *callbackData, int eventData1, int eventData2);
int CalibrateLow(int panel, int control, int event, void *callbackData, int eventData1, int eventData2);
int CalSave(int panel, int control, int event, void *callbackData, int eventData1, int eventData2);
int AddPhOffset(int panel, int control, int event, void *callbackData, int eventData1, int eventData2);
int OffsetSave(int panel, int control, int event, void *callbackData, int eventData1, int eventData2);
// The reference texts of the calibration points of a channel.
const char *HighPointText(int channel);
const char *LowPointText(int channel);

// The settings dialog.
void copySettingDefaults(void);
int SettingsCB(int panel, int control, int event, void *callbackData, int eventData1, int eventData2);
int SettingsOkCB(int panel, int control, int event, void *callbackData, int eventData1, int eventData2);
int ChartRange(int panel, int control, int event, void *callbackData, int eventData1, int eventData2);
int ChartRange2(int panel, int control, int event, void *callbackData, int eventData1, int eventData2);

} // namespace sibo
