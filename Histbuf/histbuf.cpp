#include "histbuf.h"

#include <cstdio>
#include <ctime>
#include <mutex>
#include <string>

int historyHandle = 0;

namespace {
std::recursive_mutex histMutex;
HistObserver observer;

struct LevelStyle {
    const char *marker;
    const char *tag;
};

LevelStyle styleOf(int kind)
{
    switch (kind) {
    case HIST_WARN: return {"\x1b" "fgFFFF00", "WARN: "};
    case HIST_ERR: return {"\x1b" "fgFF0000", "ERR : "};
    case HIST_STAT: return {"\x1b" "fgFFFFFF", "STAT: "};
    default: return {"\x1b" "fgFFFFFF", "INFO: "};
    }
}
} // namespace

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
    std::lock_guard<std::recursive_mutex> g(histMutex);
    observer = std::move(o);
}

void SendStat(int kind, const char *text, int code, int)
{
    std::time_t now = std::time(nullptr);
    std::tm tmv{};
    int month = 0, day = 0, hour = 0, minute = 0;
    if (localtime_r(&now, &tmv)) {
        month = tmv.tm_mon + 1;
        day = tmv.tm_mday;
        hour = tmv.tm_hour;
        minute = tmv.tm_min;
    }
    std::string line = FormatEventLine(kind, text, code, month, day, hour, minute);
    std::lock_guard<std::recursive_mutex> g(histMutex);
    if (observer)
        observer(kind, line);
}

int InitHistoryViewer(int, int) { return historyHandle ? 0 : 1; }
void ShowHistoryPanel(void) {}
int HideHistory(int, int, int, void *, int, int) { return 0; }
void DisableHistTimer(void) {}
void CloseHistory(void) {}
