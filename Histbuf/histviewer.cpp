// The history viewer's commands: erase, search, print and the arrow keys.
#include "histbuf.h"
#include "histbuf_internal.h"

#include "../ui/history_ids.h"
#include "controls.h"
#include "fileio.h"
#include "interface.h"
#include "panels.h"
#include "popups.h"
#include "printing.h"
#include "utility.h"

#include <ctime>
#include <string>
#include <vector>

using namespace histbuf;

namespace {

// Shared by the popup's length argument and the entry buffer, which adds one char for the
// terminating NUL. Change it here only, or the two no longer agree.
constexpr size_t searchTextLimit = 25;

HistoryWording wording;

// The list line as printed: every colour marker taken out.
std::string withoutMarkers(const std::string &label)
{
    // Copies char by char and jumps 9 chars wherever a complete marker starts: "5/3 09:07 ", ESC,
    // "fgFF0000ERR : x" gives "5/3 09:07 ERR : x". An ESC without "fg" and six hex digits behind
    // it is copied as ordinary text.
    std::string out;
    out.reserve(label.size());
    for (size_t i = 0; i < label.size();) {
        if (markerAt(label, i)) {
            i += markerLength;
            continue;
        }
        out += label[i++];
    }
    return out;
}

// "Time:   " and the C library's asctime text of now, without its line
// break (the caller writes the empty line that follows it).
std::string timeLine()
{
    std::time_t now = std::time(nullptr);
    std::tm tmv{};
    char text[64] = "";
    // When the local time can't be had, text stays empty and the line is just the "Time:" label
    // with its blanks.
    if (localtime_r(&now, &tmv))
        asctime_r(&tmv, text);
    std::string line = "Time:   ";
    line += text;
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
        line.pop_back();
    return line;
}

// Writes hist.tmp. Returns 0, or the file error that stopped it.
int writePrintFile(const std::vector<std::string> &lines)
{
    int fh = OpenFile("hist.tmp", VAL_READ_WRITE, VAL_TRUNCATE, VAL_ASCII);
    // 0 means success to the caller, so a handle of 0 is turned into an error code rather than
    // returned as it is.
    if (fh < 1)
        return fh < 0 ? fh : FIO_ERR_IO;
    const std::string dashes(32, '-');
    WriteLine(fh, dashes.c_str(), -1);
    WriteLine(fh, wording.printHeading, -1);
    WriteLine(fh, "", 0);
    WriteLine(fh, timeLine().c_str(), -1);
    WriteLine(fh, "", 0);
    WriteLine(fh, dashes.c_str(), -1);
    WriteLine(fh, "", 0);
    for (const std::string &line : lines) {
        int r = WriteLine(fh, line.c_str(), static_cast<int>(line.size()));
        // The handle is closed on this path too; the write error is the one reported, whatever the
        // close returns.
        if (r < 0) {
            CloseFile(fh);
            return r;
        }
    }
    // A failed close counts as a failed write, so the caller doesn't print the file.
    int r = CloseFile(fh);
    return r < 0 ? r : 0;
}

} // namespace

void SetHistoryWording(const HistoryWording &w)
{
    // A fresh object supplies the fallbacks, so a null text brings back the built-in wording, even
    // if an earlier call had set another.
    const HistoryWording defaults;
    auto pick = [](const char *text, const char *fallback) { return text ? text : fallback; };
    wording.eraseTitle = pick(w.eraseTitle, defaults.eraseTitle);
    wording.eraseQuestion = pick(w.eraseQuestion, defaults.eraseQuestion);
    wording.erasedLine = pick(w.erasedLine, defaults.erasedLine);
    wording.searchTitle = pick(w.searchTitle, defaults.searchTitle);
    wording.printTitle = pick(w.printTitle, defaults.printTitle);
    wording.printQuestion = pick(w.printQuestion, defaults.printQuestion);
    wording.printHeading = pick(w.printHeading, defaults.printHeading);
    wording.printedTitle = pick(w.printedTitle, defaults.printedTitle);
    wording.printedText = pick(w.printedText, defaults.printedText);
}

const HistoryWording &CurrentHistoryWording(void) { return wording; }

int EraseHistory(int, int, int event, void *, int, int)
{
    if (event != EVENT_COMMIT)
        return 0;
    // Asked before the lock is taken: SendStat on another thread would otherwise wait for as long
    // as the popup is open.
    if (ConfirmPopup(wording.eraseTitle, wording.eraseQuestion) != 1)
        return 1;
    HistGuard g(histLock());
    ClearListCtrl(historyHandle, HISTORY_LIST);
    // Must be zeroed before SendStat, which deletes item 0 when histCount is above 1000; after
    // erasing a list of 1001 lines, a stale count would make it delete from an empty list.
    histCount = 0;
    SendStat(HIST_WARN, wording.erasedLine, 0, 0);
    // The LEDs go dark after SendStat, because its HIST_WARN line lights the WARN one. The erase
    // ends with one line in the list and all three LEDs off.
    SetCtrlVal(historyHandle, HISTORY_INFO, 0);
    SetCtrlVal(historyHandle, HISTORY_WARN, 0);
    SetCtrlVal(historyHandle, HISTORY_ERR, 0);
    return 0;
}

int FindInHistory(int, int, int event, void *, int, int)
{
    if (event != EVENT_COMMIT)
        return 0;
    int selected = -1;
    if (GetCtrlIndex(historyHandle, HISTORY_LIST, &selected) < 0 || selected < 0)
        return 0;  // an empty list: nothing to search

    char entry[searchTextLimit + 1] = "";
    int button = GenericMessagePopup(wording.searchTitle, "Search for:", "Search", "Forget it", nullptr,
                                     entry, static_cast<int>(searchTextLimit), 0,
                                     VAL_GENERIC_POPUP_INPUT_STRING, VAL_GENERIC_POPUP_BTN1,
                                     VAL_GENERIC_POPUP_BTN2);
    if (button != VAL_GENERIC_POPUP_BTN1)
        return 0;
    std::string text(entry);
    if (text.size() > searchTextLimit)
        text.resize(searchTextLimit);

    // Carried out of the locked block so that the message popup opens with the lock released.
    bool atEnd;
    {
        // The list may change under a search from the other thread (the
        // oldest line going): look and select under the history's lock.
        HistGuard g(histLock());
        // A changed text starts again at the first line; the same text goes on behind the previous
        // hit.
        if (text != histSearchText)
            histSearchPos = 0;
        histSearchText = text;
        unsigned int n = listCount();
        while (histSearchPos < n) {
            std::string label = listLabel(static_cast<int>(histSearchPos));
            int hit = FindPattern(label.c_str(), 0, static_cast<int>(label.size()),
                                  histSearchText.c_str(), 0, 0);
            // Advanced before the hit is tested, so the next search starts one line further: a hit
            // at index 4 leaves 5 here, and 5 - 1 is selected.
            ++histSearchPos;
            if (hit >= 0) {
                SetCtrlIndex(historyHandle, HISTORY_LIST, static_cast<int>(histSearchPos) - 1);
                break;
            }
        }
        // Also true for a hit on the last line: with n = 10 and a hit at index 9 the position is
        // 10, so the line is selected, the message appears and the next search starts at 0.
        atEnd = histSearchPos >= n;
        if (atEnd)
            histSearchPos = 0;
    }
    if (atEnd)
        MessagePopup("Serach Info...", "Nothing from here to the end of the viewer.");
    return 0;
}

int PrintHistory(int, int, int event, void *, int, int)
{
    if (event != EVENT_COMMIT)
        return 0;
    if (ConfirmPopup(wording.printTitle, wording.printQuestion) != 1)
        return 1;
    // Kept in a local so that input is switched back on for the same panel it was switched off
    // for.
    int panel = historyHandle;
    // Stops the user from starting another command while the file is written and printed. Each
    // return below has to switch input on again.
    SetInputMode(panel, VAL_ALL_OBJECTS, 0);
    ProcessSystemEvents();

    std::vector<std::string> lines;
    {
        // Only the copying runs under the lock; the file and the printer are handled after it, so
        // threads that log events don't wait for them.
        HistGuard g(histLock());
        unsigned int n = listCount();
        lines.reserve(n);
        for (unsigned int i = 0; i < n; ++i)
            lines.push_back(withoutMarkers(listLabel(static_cast<int>(i))));
    }
    int fileError = writePrintFile(lines);
    if (fileError < 0) {
        SetInputMode(panel, VAL_ALL_OBJECTS, 1);
        MessagePopup("Print Error", GetFmtIOErrorString(GetFmtIOError()));
        return 0;
    }
    int printed = PrintTextFile("hist.tmp", "");
    DeleteFile("hist.tmp");
    SetInputMode(panel, VAL_ALL_OBJECTS, 1);
    if (printed < 0)
        MessagePopup("Print Error", GetUILErrorString(printed));
    else
        MessagePopup(wording.printedTitle, wording.printedText);
    return 0;
}

int MsgBoxEvents(int, int, int event, void *, int eventData1, int)
{
    if (event != EVENT_KEYPRESS)
        return 0;
    if (eventData1 != VAL_DOWN_ARROW_VKEY && eventData1 != VAL_UP_ARROW_VKEY)
        return 0;
    // Held over reading the index, the count and the move, as SendStat can delete the oldest line
    // and select the newest in between.
    HistGuard g(histLock());
    int index = -1;
    if (GetCtrlIndex(historyHandle, HISTORY_LIST, &index) < 0 || index < 0)
        return 1;
    int n = static_cast<int>(listCount());
    // The selection stops at both ends instead of wrapping: with n = 5, Down at index 4 and Up at
    // index 0 change nothing.
    if (eventData1 == VAL_DOWN_ARROW_VKEY && index + 1 < n)
        SetCtrlIndex(historyHandle, HISTORY_LIST, index + 1);
    else if (eventData1 == VAL_UP_ARROW_VKEY && index > 0)
        SetCtrlIndex(historyHandle, HISTORY_LIST, index - 1);
    // The move is done here; the list's own arrow handling would move again.
    return 1;
}
