// Recorder identification, device memory reads and the read accessors.
#pragma once

#include <cstdint>

int FindUnit(void);
int QueryUnit(void);

float GetTemp(void);
const char *GetTempUnitStr(void);
float GetHumidity(void);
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

// Bounded reading of the receive buffer, which holds no terminating zero
// after the receive callback: every search names its window.
// Index of the first `c` in MsgRx[from, from + span), or -1.
int FindInRx(char c, int from, int span);
// Index of the first occurrence of `text` lying wholly in MsgRx[0, span), or -1.
int FindTextInRx(const char *text, int span);
// strtod of the bytes MsgRx[from, from + length): 0 when no number begins there.
double RxNumber(int from, int length);
// A value taken by the low 16 bits of its integer part, as a signed number.
std::int16_t Low16(double value);
// A value truncated toward zero, held within the range of int (NaN gives 0).
int TruncToInt(double value);
// A double as a float; values beyond the float range become infinities.
float ToFloat(double value);
