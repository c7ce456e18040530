// Recorder identification, device memory reads and the read accessors.
#pragma once

#include "services.h"

#include <cstdint>
#include <optional>
#include <string_view>

// Every reply from the recorder is searched for its framing bytes and texts
// within this many bytes from where the search starts.
inline constexpr int REPLY_SPAN = 50;

int FindUnit(void);
// A single reading of both channels ("at", then "ah"), shown in the main
// panel; 1 = read, 0 = failed (the port is opened afresh at the next FIND).
int QueryUnit(void);

// What QueryUnit makes of a channel's framed reply in the receive buffer: a
// reading (into `reading`), an open sensor (the channel's flag is set and
// the reading fails), or no reading.
enum class ChannelReply { Value, Open, Unusable };
ChannelReply ParseQueryReading(int channel, float &reading);

float GetTemp(void);
const char *GetTempUnitStr(void);
const char *GetHumidityUnitStr(void);
float GetLal(void);
float GetHal(void);
float GetLal2(void);
float GetHal2(void);
float GetAlarmDeadband(void);
float GetAlarmDeadband2(void);

// Reads one byte of the recorder's memory ("ma" then "mo"): true when both
// replies were good; the value text (at most 19 characters) goes to `value`.
bool ReadRegister(int address, char (&value)[20]);

// Reads of the pen scales ("ps") and the humidity calibration ("hh") into
// the device record; 1 = read, 0 = failed.
int CheckPenScale(void);
int CheckCalibration(void);

// The parsing of those replies, on a reply as the readers leave it in the
// receive buffer: rx holds len bytes, and nothing beyond them is read.
// "ma" echo: the address digits lie within the first 50 bytes.
bool ParseRegisterEcho(const char *rx, int len, int address);
// "mo" value text: the body before a carriage return found in the first 50
// bytes; false without one, or when the text is longer than 19 characters.
bool ParseRegisterValue(const char *rx, int len, char (&value)[20]);
// A value text as a byte's value, a whole number from 0 to 255 (WireByte);
// none for any other text, which is a failed read of the register.
std::optional<int> RegisterInt(std::string_view text);
// The temperature unit code of a value text: a decimal number from 0 up to
// below 256 (WireDecimal), truncated to its byte; none for any other text.
std::optional<std::uint8_t> RegisterUnitCode(std::string_view text);
// A setpoint from the values of its high and low byte registers (each 0 to
// 255): high x 256 + low as a signed 16-bit number, divided by divisor.
float SetpointFromBytes(int high, int low, float divisor);
// "ps": four numbers separated by commas, the last ended by a carriage
// return, each separator within 50 bytes from the start of its field and
// each field at most 19 characters and a number (WireDecimal) within the
// range of int. Returns the number of fields read in
// order into out; 4 when the reply is good.
int ParsePenScales(const char *rx, int len, int out[4]);
// Stores the first n of the four scales read, by the program's pen-scale
// form (PenScaleForm).
void StorePenScales(const int scales[4], int n);
// "hh": the numbers in the 5 characters 3 and 10 characters behind the first
// ':' of the first 50 bytes; false without a ':' or when either is no
// number (WireDecimal).
bool ParseCalibration(const char *rx, int len, int &cal33, int &cal75);

// Bounded reading of the receive buffer, which holds no terminating zero
// after the receive callback: every search names its window.
// Index of the first `c` in MsgRx[from, from + span), or -1.
int FindInRx(char c, int from, int span);
// Index of the first occurrence of `text` lying wholly in MsgRx[0, span), or -1.
int FindTextInRx(const char *text, int span);
// The bytes MsgRx[from, from + length) as a number (WireDecimal): none when
// they are not one.
std::optional<double> RxNumber(int from, int length);
// A value taken by the low 16 bits of its integer part, as a signed number.
std::int16_t Low16(double value);
// A value truncated toward zero, held within the range of int (NaN gives 0).
int TruncToInt(double value);
// A double as a float; values beyond the float range become infinities.
float ToFloat(double value);

// The core's own versions, for a program's version to reuse.
namespace core {
int FindUnit(void);
int QueryUnit(void);
// The body before the carriage return: channel 1 a signed 16-bit number,
// channel 2 a number, each divided by its divisor (ReadingForm).
ChannelReply ParseQueryReading(int channel, float &reading);
int CheckPenScale(void);
int CheckCalibration(void);
float GetTemp(void);
const char *GetTempUnitStr(void);
float GetHumidity(void);
const char *GetHumidityUnitStr(void);
float GetLal(void);
float GetHal(void);
float GetLal2(void);
float GetHal2(void);
} // namespace core
