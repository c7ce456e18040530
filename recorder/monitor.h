// Monitoring run control: the GO button, the end of a run, the looks of the
// main panel and the link LED.
#pragma once

#include <string>

int GoCB(int panel, int control, int event, void *callbackData, int eventData1, int eventData2);
// Hands the end of a run to the interface thread; callable from any thread.
// The end of one run is carried out once.
void MonitorEnded(int mode);
void PollUnitCleanup(int mode);
// The start of a run from GO (the log file, the handshake, the timers) and
// its stop from STOP; the log step when a run ends (the core closes the log
// file).
void startRun(void);
void stopRun(void);
void CloseRunLog(void);
// The steps of the start that programs differ in: the log file before the
// handshake (0: cancelled, no run) and the start line of a run.
int OpenRunLog(void);
std::string RunStartLine(void);
// What a quit does to a run under way, before the program closes.
void QuitRun(void);
void DisableFind(void);
void EnableFind(void);
void DisableUser(void);
void EnableUser(void);
void CommLed(int code);

namespace core {
void PollUnitCleanup(int mode);
void QuitRun(void);
void startRun(void);
void stopRun(void);
void CloseRunLog(void);
int OpenRunLog(void);
std::string RunStartLine(void);
} // namespace core
