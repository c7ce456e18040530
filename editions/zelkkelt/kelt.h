// zelkkelt, the access program for the process-signal chart recorders: the
// recorder reports its two readings and its alarm setpoints in percent of
// span; the program shows, alarms, plots and logs them as engineering values
// of two user-set process ranges, labelled with two free unit texts.
//
// The program's own record and functions, in place of the core's where the
// program differs; everything else is the recorder core.
#pragma once

#include "edition.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kelt {

inline constexpr int UNIT_TEXT_MAX = 29;      // characters of a unit text in the record
inline constexpr int UNIT_ENTRY_MAX = 19;     // characters the settings dialog takes
inline constexpr float RANGE_MIN_SPAN = 0.5f; // a process or zoom range: upper >= lower + 0.5

// What this program keeps beside the shared device record. The readings and
// setpoints of the shared record stay in percent of span.
struct KeltRecord {
    int inputType = 0;  // the recorder's input type code (register 10)
    std::array<char, UNIT_TEXT_MAX + 1> unit1{};  // channel-1 unit text
    std::array<char, UNIT_TEXT_MAX + 1> unit2{};  // channel-2 unit text
    int zoom = 0;  // 1: confirming the settings shows the zoom ranges, 0: the process ranges
    // Process ranges: the engineering values that 0 % and 100 % stand for.
    // Written on the interface thread under the data lock (the plot timer
    // reads them through the accessors while holding it).
    float procLower2 = 0, procUpper2 = 100, procLower = 0, procUpper = 100;
};
extern KeltRecord keltMgr;

// The program's description, handed to the core by main.
const Edition &KeltEdition(void);

// ---- Ranges, texts and values ------------------------------------------------

// lower + raw x (upper - lower) / 100.
float Engineering(float raw, float lower, float upper);
// A process or zoom range the program accepts.
bool RangeGood(float lower, float upper);
// Copies text into a unit text field, cut to what the field holds.
void SetUnitText(std::array<char, UNIT_TEXT_MAX + 1> &field, const char *text);
// The registry's tenths of a process limit: rounded to the nearest tenth.
int Tenths(float limit);
// The input-type list's items for the code the recorder reports, in order.
struct InputItem {
    const char *text;
    int code;
};
std::array<InputItem, 3> InputItems(int reportedType, int &count);
// A register's value text as a signed decimal integer (WireInteger): false
// when the text is not one whole number within the range of int.
bool DecimalValue(const char *text, int &out);
// Whether an input type code is one the input list has an item for (0 to 4).
bool InputTypeKnown(int code);
// A reply's value text as a reading (WireFloat): false when the text is not
// one decimal number within the range of float.
bool ReadingValue(std::string_view text, double &out);

// ---- The program's versions of core functions -------------------------------

float GetTemp(void);
float GetHumidity(void);
float GetLal(void);
float GetHal(void);
float GetLal2(void);
float GetHal2(void);
const char *GetTempUnitStr(void);
const char *GetHumidityUnitStr(void);
void UpdateLALQuartz(void);
void UpdateHALQuartz(void);
void UpdateLALQuartz2(void);
void UpdateHALQuartz2(void);
// The alarm lines of a reached alarm: channel 1 with one decimal and a
// blank before the unit text, channel 2 with none and no blank.
void NotifyAlaram(int high);
void NotifyAlaram2(int high);

// The handshake's read of register 10: the input type and the input list.
bool StoreInputType(const char *text);
void FillInputList(int reportedType);
// QueryUnit's reading of a channel: the framed reply's body as a number
// (ReadingValue), in engineering units as the recorder sends them.
ChannelReply ParseQueryReading(int channel, float &reading);
int ProcessComCallback(void);
std::string RunStartLine(void);

void copySettingDefaults(void);
void ShowProgramPanels(void);
void PasswordAccepted(void);
void GetStartUpParms(void);
void SaveStartUpParms(void);
// What the process limits (whole tenths, none: unreadable) and the unit
// texts (none: unreadable; 30 characters or more keep the field) of a whole
// settings key make of the record; a channel whose limits make no range
// keeps the record's range. False when a range was kept so.
bool TakeKeyValues(KeltRecord &record, const std::array<std::optional<std::int32_t>, 4> &tenths,
                   const std::array<std::optional<std::string_view>, 2> &units);

// The settings dialog.
void ChangeUnits1(const char *text);
void ChangeUnits2(const char *text);
// The process ranges on the chart axes and the zoom controls' limits.
void ShowProcessRanges(void);
int SettingsCB(int panel, int control, int event, void *callbackData, int eventData1, int eventData2);
int SettingsOkCB(int panel, int control, int event, void *callbackData, int eventData1, int eventData2);
int MSP430Cancel(int panel, int control, int event, void *callbackData, int eventData1, int eventData2);
int ChartRange(int panel, int control, int event, void *callbackData, int eventData1, int eventData2);
int ChartRange2(int panel, int control, int event, void *callbackData, int eventData1, int eventData2);
int ProcessRange(int panel, int control, int event, void *callbackData, int eventData1, int eventData2);
int ProcessRange2(int panel, int control, int event, void *callbackData, int eventData1, int eventData2);
int AvailableCom(int panel, int control, int event, void *callbackData, int eventData1, int eventData2);

// The service page's pen limits: equal limits pass, a bad one takes the other's value.

} // namespace kelt
