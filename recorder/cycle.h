// The request and reply cycle of a monitoring run, and plotting.
#pragma once

int RequestData(int reserved, int timerId, int event, void *callbackData, int eventData1,
                int eventData2);
int ProcessComCallback(void);
// Steps of a reply handler that programs share. The reply text after the ';'
// at `start` when the line is usable: its carriage return lies within the 50
// bytes from the ';', with at least five characters before it.
bool ReplyText(int start, int &from, int &length);
int PlotData(int reserved, int timerId, int event, void *callbackData, int eventData1,
             int eventData2);

// Humidity answers left before the next status request ("st"); counted over
// the program's life, never reset when a run starts.
int StatusCountdown(void);

// The mnemonic a request of the cycle sends ("at", "ah", "st", "sh"), or
// nullptr for no request.
const char *RequestMnemonic(int request);

// The core's own versions, for a program's version to reuse.
namespace core {
// The steps after a usable reply: the alarm states on the readings (high
// before low, channel 1 before 2, with the deadbands), the alarm checks, the
// two readouts and the green link LED.
void TakeReadings(void);
int ProcessComCallback(void);
int RequestData(int reserved, int timerId, int event, void *callbackData, int eventData1,
                int eventData2);
int PlotData(int reserved, int timerId, int event, void *callbackData, int eventData1,
             int eventData2);
} // namespace core
