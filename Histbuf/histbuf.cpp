// Event lines, the history panel's list and LEDs, and hist.dat.
#include "histbuf.h"
#include "histbuf_internal.h"

#include "../ui/history_ids.h"
#include "controls.h"
#include "fileio.h"
#include "panels.h"
#include "utility.h"

#include <array>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

int historyHandle = 0;

namespace histbuf {

std::recursive_mutex &histLock()
{
    static std::recursive_mutex m;
    return m;
}

unsigned int histCount = 0;
std::string histSearchText;
unsigned int histSearchPos = 0;

unsigned int listCount()
{
    int n = 0;
    if (historyHandle <= 0 || GetNumListItems(historyHandle, HISTORY_LIST, &n) < 0 || n < 0)
        return 0;
    return static_cast<unsigned int>(n);
}

std::string listLabel(int index)
{
    int len = 0;
    if (GetLabelLengthFromIndex(historyHandle, HISTORY_LIST, index, &len) < 0 || len < 0)
        return {};
    std::string label(static_cast<size_t>(len) + 1, '\0');
    if (GetLabelFromIndex(historyHandle, HISTORY_LIST, index, label.data()) < 0)
        return {};
    label.resize(std::char_traits<char>::length(label.c_str()));
    return label;
}

bool markerAt(const std::string &text, size_t pos)
{
    if (pos + markerLength > text.size() || text[pos] != '\x1b' || text[pos + 1] != 'f' ||
        text[pos + 2] != 'g')
        return false;
    for (size_t i = pos + 3; i < pos + markerLength; ++i)
        if (!std::isxdigit(static_cast<unsigned char>(text[i])))
            return false;
    return true;
}

} // namespace histbuf

using namespace histbuf;

namespace {
int histSaveOnClose = 0;
int histfile = 0;
// hist.dat existed at start but could not be read: it is left alone at exit,
// so a file the user cannot read is never replaced by this run's lines.
bool histKeepFile = false;
HistObserver observer;
void (*hideHook)(void) = nullptr;

struct LevelStyle {
    const char *marker;
    const char *tag;
    int led;  // 0: none
};

LevelStyle styleOf(int kind)
{
    switch (kind) {
    case HIST_WARN: return {"\x1b" "fgFFFF00", "WARN: ", HISTORY_WARN};
    case HIST_ERR: return {"\x1b" "fgFF0000", "ERR : ", HISTORY_ERR};
    case HIST_STAT: return {"\x1b" "fgFFFFFF", "STAT: ", 0};
    default: return {"\x1b" "fgFFFFFF", "INFO: ", HISTORY_INFO};
    }
}

// Callbacks named in history.ui.
[[maybe_unused]] const bool callbacksRegistered = [] {
    RegisterCallback("MsgBoxEvents", static_cast<CtrlCallbackPtr>(MsgBoxEvents));
    RegisterCallback("EraseHistory", static_cast<CtrlCallbackPtr>(EraseHistory));
    RegisterCallback("FindInHistory", static_cast<CtrlCallbackPtr>(FindInHistory));
    RegisterCallback("PrintHistory", static_cast<CtrlCallbackPtr>(PrintHistory));
    RegisterCallback("HideHistory", static_cast<CtrlCallbackPtr>(HideHistory));
    RegisterCallback("HistoryPanelCB", static_cast<PanelCallbackPtr>(HistoryPanelCB));
    return true;
}();

} // namespace

bool LoadHistLines(int fileHandle, const std::function<void(const std::string &line)> &insert)
{
    constexpr int lineLimit = 100;
    std::array<char, lineLimit + 1> buf{};
    bool whole = true;
    int loaded = 0;
    for (;;) {
        int n = ReadLine(fileHandle, buf.data(), lineLimit);
        if (n == -2)
            break;
        if (n < 0) {  // a read error ends the load with the lines read so far
            whole = false;
            break;
        }
        if (loaded == HIST_LOAD_LIMIT) {  // no history of ours is that long
            whole = false;
            break;
        }
        std::string line(buf.data(), static_cast<size_t>(n));
        // A label is a C string: NUL bytes of a damaged file show as blanks.
        for (char &c : line)
            if (c == '\0') {
                c = ' ';
                whole = false;
            }
        insert(line);
        ++loaded;
    }
    return whole;
}

std::string FormatEventLine(int kind, const char *text, int code, int month, int day, int hour,
                            int minute)
{
    constexpr size_t maxLine = 199;
    std::string line;
    if (month > 0) {
        char stamp[32];
        std::snprintf(stamp, sizeof stamp, "%d/%d %02d:%02d ", month, day, hour, minute);
        line += stamp;
    }
    LevelStyle s = styleOf(kind);
    line += s.marker;
    line += s.tag;
    std::string suffix;
    if (code != 0) {
        char hex[16];
        std::snprintf(hex, sizeof hex, "%X", static_cast<unsigned int>(code));
        suffix = hex;
    }
    std::string body = text ? text : "";
    for (char &c : body)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            c = ' ';
    // An over-long text is cut so that the code behind it still shows.
    size_t room = maxLine > line.size() + suffix.size() ? maxLine - line.size() - suffix.size() : 0;
    if (body.size() > room)
        body.resize(room);
    line += body;
    line += suffix;
    if (line.size() > maxLine)
        line.resize(maxLine);
    return line;
}

void SetHistObserver(HistObserver o)
{
    HistGuard g(histLock());
    observer = std::move(o);
}

void SetHistoryHideHook(void (*hook)(void))
{
    HistGuard g(histLock());
    hideHook = hook;
}

unsigned int GetHistCount(void)
{
    HistGuard g(histLock());
    return histCount;
}

void SendStat(int kind, const char *text, int code, int)
{
    int month = 0, day = 0, year = 0, hour = 0, minute = 0, second = 0;
    if (GetSystemDate(&month, &day, &year) < 0 || GetSystemTime(&hour, &minute, &second) < 0)
        month = 0;
    std::string line = FormatEventLine(kind, text, code, month, day, hour, minute);

    // The cap, the insert, the count and the selection as one unit. The
    // panel calls change the control's model at once and post the widget
    // update from other threads, so nothing here waits on the interface thread.
    HistGuard g(histLock());
    if (historyHandle > 0) {
        if (histCount > 1000)
            DeleteListItem(historyHandle, HISTORY_LIST, 0, 1);
        LevelStyle s = styleOf(kind);
        if (s.led)
            SetCtrlVal(historyHandle, s.led, 1);
        InsertListItem(historyHandle, HISTORY_LIST, -1, line.c_str(), 0);
        histCount = listCount();
        if (histCount > 0)
            SetCtrlIndex(historyHandle, HISTORY_LIST, static_cast<int>(histCount) - 1);
    }
    if (observer)
        observer(kind, line);
}

int InitHistoryViewer(int saveOnClose, int timerOn)
{
    if (historyHandle <= 0)
        return 1;
    int result = 0;
    {
        HistGuard g(histLock());
        histKeepFile = false;
        histfile = OpenFile("hist.dat", VAL_READ_WRITE, VAL_OPEN_AS_IS, VAL_ASCII);
        if (histfile == FIO_ERR_ACCESS_DENIED) {
            // A read-only hist.dat still shows its history; it stays as it is
            // at exit, as it cannot be opened for writing.
            histfile = OpenFile("hist.dat", VAL_READ_ONLY, VAL_OPEN_AS_IS, VAL_ASCII);
        }
        if (histfile < 1) {
            // A hist.dat that is there but cannot be read (no permission, a
            // folder, no file handles left) is never replaced by this run.
            histKeepFile = histfile != FIO_ERR_NOT_FOUND;
            histfile = 0;
            result = 2;
        } else {
            bool whole = LoadHistLines(histfile, [](const std::string &line) {
                InsertListItem(historyHandle, HISTORY_LIST, -1, line.c_str(), 0);
            });
            histCount = listCount();
            CloseFile(histfile);
            histfile = 0;
            // Keep the bytes of a damaged file: the list holds what could be
            // read, and hist.dat is replaced by the list at exit. Where no
            // copy can be made (a full disk), hist.dat itself is kept.
            if (!whole && CopyFile("hist.dat", HIST_DAMAGED_COPY) != 0)
                histKeepFile = true;
            SetFileAttrs("hist.dat", -1, -1, 1, -1);
        }
        histSaveOnClose = saveOnClose;
    }
    if (timerOn == 0)
        DisableHistTimer();
    return result;
}

void ShowHistoryPanel(void)
{
    DisplayPanel(historyHandle);
}

int HideHistory(int panel, int, int event, void *, int, int)
{
    if (event == EVENT_COMMIT) {
        HidePanel(panel);
        void (*hook)(void);
        {
            HistGuard g(histLock());
            hook = hideHook;
        }
        if (hook)
            hook();
    }
    return 0;
}

int HistoryPanelCB(int panel, int event, void *, int, int)
{
    if (event == EVENT_CLOSE)
        HideHistory(panel, HISTORY_HIDE, EVENT_COMMIT, nullptr, 0, 0);
    return 0;
}

void DisableHistTimer(void)
{
    SetCtrlAttribute(historyHandle, HISTORY_TIMER, ATTR_ENABLED, 0);
}

namespace {

// Replaces hist.dat by the list. The list goes to a new file first, which
// takes hist.dat's place only once every line is written: a disk that fills
// up at exit leaves the old history as it was. A hist.dat that cannot be
// opened for writing (read-only) stays as it is, as before.
void saveHistFile()
{
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path target("hist.dat");
    if (fs::is_symlink(target, ec)) {
        fs::path real = fs::canonical(target, ec);
        if (ec)
            return;
        target = real;
    }
    const bool existed = fs::exists(target, ec);
    if (existed) {
        int probe = OpenFile(target.c_str(), VAL_READ_WRITE, VAL_OPEN_AS_IS, VAL_ASCII);
        if (probe < 1)
            return;
        CloseFile(probe);
    }
    fs::path tmp = target;
    tmp += ".new";
    fs::remove(tmp, ec);
    histfile = OpenFile(tmp.c_str(), VAL_READ_WRITE, VAL_TRUNCATE, VAL_ASCII);
    if (histfile < 1) {
        histfile = 0;
        return;
    }
    bool whole = true;
    unsigned int n = listCount();
    for (unsigned int i = 0; i < n && whole; ++i) {
        std::string label = listLabel(static_cast<int>(i));
        whole = WriteLine(histfile, label.c_str(), static_cast<int>(label.size())) >= 0;
    }
    whole = CloseFile(histfile) == 0 && whole;
    histfile = 0;
    if (whole) {
        if (existed)
            fs::permissions(tmp, fs::status(target, ec).permissions(), ec);
        fs::rename(tmp, target, ec);
        whole = !ec;
    }
    if (!whole)
        fs::remove(tmp, ec);
}

} // namespace

void CloseHistory(void)
{
    if (historyHandle <= 0)
        return;
    {
        HistGuard g(histLock());
        if (histSaveOnClose == 1 && !histKeepFile)
            saveHistFile();
    }
    DisableHistTimer();
    int panel;
    {
        HistGuard g(histLock());
        panel = historyHandle;
        historyHandle = 0;
        histCount = 0;
    }
    DiscardPanel(panel);
}

void ResetHistoryState(void)
{
    HistGuard g(histLock());
    if (histfile > 0)
        CloseFile(histfile);
    histfile = 0;
    histSaveOnClose = 0;
    histKeepFile = false;
    historyHandle = 0;
    histCount = 0;
    histSearchText.clear();
    histSearchPos = 0;
}
