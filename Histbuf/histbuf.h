// The event history: time-stamped, coloured event lines in the history
// panel, kept across runs in hist.dat in the working directory.
//
// SendStat may be called from any thread; the other calls belong to the
// interface thread.
#pragma once

#include <functional>
#include <string>

enum HistLevel { HIST_INFO = 2, HIST_WARN = 3, HIST_ERR = 4, HIST_STAT = 5 };

// The history panel's handle; the main module loads the panel ("history.uir",
// panel HISTORY of ui/history_ids.h) and sets it.
extern int historyHandle;

// Loads hist.dat behind the lines already in the list. 0 when the file was
// loaded, 1 without a history panel, 2 when the file could not be opened.
int InitHistoryViewer(int saveOnClose, int timerOn);
// Appends one event line: at most 1001 lines stay (the oldest goes), the
// level's LED lights, the new line is last and selected.
void SendStat(int kind, const char *text, int code, int blink);
void ShowHistoryPanel(void);
// Hide button: hides the panel and calls the hide hook (the main module's
// AppHideHistory).
int HideHistory(int panel, int control, int event, void *callbackData, int eventData1,
                int eventData2);
// The history window's close box acts as the Hide button.
int HistoryPanelCB(int panel, int event, void *callbackData, int eventData1, int eventData2);
void DisableHistTimer(void);
// At exit: writes the list back to hist.dat and discards the panel.
void CloseHistory(void);
// The history's state as a fresh start has it: no panel, no lines, no file
// (the tests start program after program in one process).
void ResetHistoryState(void);

// Viewer commands: control callbacks of the history panel.
int EraseHistory(int panel, int control, int event, void *callbackData, int eventData1,
                 int eventData2);
int FindInHistory(int panel, int control, int event, void *callbackData, int eventData1,
                  int eventData2);
int PrintHistory(int panel, int control, int event, void *callbackData, int eventData1,
                 int eventData2);
int MsgBoxEvents(int panel, int control, int event, void *callbackData, int eventData1,
                 int eventData2);

// The main module's reaction to the Hide button (turns the show-history
// setting off); null for none.
void SetHistoryHideHook(void (*hook)(void));

// The texts of the viewer commands that a program may word its own way; the
// defaults are the history's own. The texts must outlive the program's use.
struct HistoryWording {
    const char *eraseTitle = "Erase History";
    const char *eraseQuestion = "Are you sure you want to delete all history events?";
    const char *erasedLine = "History viewer events were erased!";
    const char *searchTitle = "Search History";
    const char *printTitle = "Print History";
    const char *printQuestion = "Send history events to the default printer?";
    const char *printHeading = "Report: Historys Viewer Printout";
    const char *printedTitle = "Print History";
    const char *printedText = "History events printed successfully!";
};
// Sets the wording of the viewer commands; called once at start, before the
// history panel takes input. Null texts keep the default ones.
void SetHistoryWording(const HistoryWording &wording);
const HistoryWording &CurrentHistoryWording(void);

// Number of lines in the history list (histCount).
unsigned int GetHistCount(void);

// Builds one event line (at most 199 characters) for the given level, text
// and code, with the time stamp of the given date and time; month 0 means
// that the date or time could not be read, and the line has no stamp.
// Control characters of the text (a line break, say) become blanks, so each
// event stays one line of hist.dat; an over-long text is cut so that the code
// behind it still shows.
std::string FormatEventLine(int kind, const char *text, int code, int month, int day,
                            int hour, int minute);

// Sees every line that SendStat appends, with its level; for tests and tools.
// Called under the history's lock, in list order.
using HistObserver = std::function<void(int kind, const std::string &line)>;
void SetHistObserver(HistObserver observer);

// Reads the lines of hist.dat, open as fileHandle, as the load puts them in
// the list: each line cut to its first 100 characters, NUL bytes as blanks,
// at most HIST_LOAD_LIMIT lines; insert gets each line in file order. The
// load ends at the end of the file or at a read error. Returns true when the
// whole file was read as text (no read error, no NUL byte, not too long).
bool LoadHistLines(int fileHandle, const std::function<void(const std::string &line)> &insert);

// Name under which a hist.dat that could not be read whole (NUL bytes, a read
// error, more lines than a history can hold) is kept before it is replaced.
inline constexpr const char *HIST_DAMAGED_COPY = "hist.dat.bad";
// Most lines loaded from hist.dat; a longer file is kept as HIST_DAMAGED_COPY.
inline constexpr int HIST_LOAD_LIMIT = 100000;
