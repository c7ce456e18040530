// zelkmarn, the access program of the dual-thermocouple recorder: its
// description and the functions of its own that take the place of the
// core's. Both channels are thermocouple temperatures in whole degrees of
// the recorder's unit: channel 1 in the core's temperature fields, channel 2
// in its humidity fields.
#pragma once

#include "edition.h"
#include "identify.h"

namespace marn {

// The thermocouple recorder's fields beside the shared device record.
// inputType: the recorder's thermocouple type code (0 until the first
// handshake; code 0 has its high calibration point at 1100, every other code
// at 500). calChannel: the service page's calibration channel, 1 = channel 1,
// any other value = channel 2. Interface thread only.
extern int inputType;
extern int calChannel;

const Edition &MarnEdition(void);

// Identification and the monitoring cycle.
int FindUnit(void);
void startRun(void);
void PollUnitCleanup(int mode);
int ProcessComCallback(void);
void ChangeUnits2(int unit);
const char *GetHumidityUnitStr(void);
void NotifyAlaram2(int high);
void UpdateLALQuartz2(void);
void UpdateHALQuartz2(void);
std::string RunStartLine(void);

// What a reply line of the monitoring cycle holds, read from the receive
// buffer: a ';' within the first 50 bytes, then "OPEN" (any letter case)
// within the 50 bytes from it, or a value text of at least five characters
// ended by a carriage return within those 50 bytes.
ChannelReply ReadChannelReply(float &degrees);
// A framed reply's body in the receive buffer (no ';'): "OPEN" within its
// first 50 bytes, or the text before a carriage return found there.
ChannelReply ReadFramedReading(float &degrees);
// QueryUnit's reading of either channel: ReadFramedReading.
ChannelReply ParseQueryReading(int channel, float &degrees);
// A reading text as whole degrees: strtod, truncated toward zero, taken as a
// signed 16-bit number.
float WholeDegrees(double value);

// Settings, the thermocouple type and the calibration.
void copySettingDefaults(void);
void ApplyOwnSettings(void);
int SettingsCB(int panel, int control, int event, void *callbackData, int eventData1, int eventData2);
int SettingsOkCB(int panel, int control, int event, void *callbackData, int eventData1, int eventData2);
int InputSelect(int panel, int control, int event, void *callbackData, int eventData1, int eventData2);
void PasswordAccepted(void);
int CalibrateHigh(int panel, int control, int event, void *callbackData, int eventData1, int eventData2);
int CalibrateLow(int panel, int control, int event, void *callbackData, int eventData1, int eventData2);
int CalSave(int panel, int control, int event, void *callbackData, int eventData1, int eventData2);
int RescaleReset(int panel, int control, int event, void *callbackData, int eventData1, int eventData2);

} // namespace marn
