// The event history: time-stamped, coloured event lines in the history
// panel, kept across runs in hist.dat in the working directory.
#pragma once

#include <functional>
#include <string>

enum HistLevel { HIST_INFO = 2, HIST_WARN = 3, HIST_ERR = 4, HIST_STAT = 5 };

// The history panel's handle; the main module loads the panel and sets it.
extern int historyHandle;

int InitHistoryViewer(int saveOnClose, int timerOn);
void SendStat(int kind, const char *text, int code, int blink);
void ShowHistoryPanel(void);
int HideHistory(int panel, int control, int event, void *callbackData, int eventData1,
                int eventData2);
void DisableHistTimer(void);
void CloseHistory(void);

// Builds one event line (at most 199 characters) for the given level, text
// and code, with the time stamp of the given date and time; month 0 means
// that the date or time could not be read, and the line has no stamp.
std::string FormatEventLine(int kind, const char *text, int code, int month, int day,
                            int hour, int minute);

// Sees every line that SendStat appends, with its level; for tests and tools.
using HistObserver = std::function<void(int kind, const std::string &line)>;
void SetHistObserver(HistObserver observer);
