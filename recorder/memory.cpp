// Memory download and erase on the service page.
#include "memory.h"

#include "callbacks.h"

#include "command_names.h"

#include "../ui/recorder_settings_ids.h"
#include "comms.h"
#include "controls.h"
#include "device_record.h"
#include "dialogs.h"
#include "edition.h"
#include "fileio.h"
#include "histbuf.h"
#include "interface.h"
#include "panels.h"
#include "popups.h"
#include "service.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

namespace {

constexpr int ERASE_SPAN = 150;  // "done" is searched within these bytes
constexpr double STEP_PAUSE = 1.0;
constexpr double ERASE_DONE_PAUSE = 0.5;

// Shows why the dump file failed, with the file system's reason.
void fileFailed(int error)
{
    char text[256];
    std::snprintf(text, sizeof text, "%s. Memory download aborted.", GetFmtIOErrorString(error));
    MyMessageBox("Error", text, 1, HIST_ERR);
}

// True when something (a file, a folder, a link) is at the path already.
bool pathTaken(const char *path)
{
    std::error_code ec;
    return std::filesystem::symlink_status(path, ec).type() != std::filesystem::file_type::not_found;
}

enum class DumpEnd { COMPLETE, LINK_FAILED, WRITE_FAILED };

// A download or an erase under way. The service page is blocked meanwhile,
// but the events processed between the reads may still bring a press of
// either button (a queued call, say); it is dropped rather than nested.
bool memoryBusy = false;

class MemoryBusy {
public:
    MemoryBusy() { memoryBusy = true; }
    ~MemoryBusy() { memoryBusy = false; }
    MemoryBusy(const MemoryBusy &) = delete;
    MemoryBusy &operator=(const MemoryBusy &) = delete;
};

// Reads the dump until the recorder falls silent, one 300-byte block per read
// that brought data. After a failed write the rest is read and dropped, so
// that it does not reach the next exchange. When the program keeps its
// windows alive during a dump, the pending events run before each read, with
// no lock held; the receive callback leaves the dump's bytes to the reads.
DumpEnd readDump(int file, int &writeError)
{
    const bool processEvents = CurrentEdition().downloadProcessesEvents;
    const RawReadsOwnQueue ownQueue;
    const double deadline = Timer() + DOWNLOAD_TIME_LIMIT;
    bool writing = true;
    for (;;) {
        if (processEvents)
            ProcessSystemEvents();
        const int r = GetPort();
        if (r == 0)
            return writing ? DumpEnd::COMPLETE : DumpEnd::WRITE_FAILED;
        if (r != 1)
            return writing ? DumpEnd::LINK_FAILED : DumpEnd::WRITE_FAILED;
        if (writing && WriteFile(file, MsgRx.data(), MSG_RX_SIZE) != MSG_RX_SIZE) {
            writeError = GetFmtIOError();
            writing = false;
        }
        if (Timer() >= deadline)
            return writing ? DumpEnd::LINK_FAILED : DumpEnd::WRITE_FAILED;
    }
}

} // namespace

int Download(int panel, int, int event, void *, int, int)
{
    if (event != EVENT_COMMIT || memoryBusy)
        return 0;
    const MemoryBusy busy;
    char path[MAX_PATHNAME_LEN] = {};
    const int chosen = FileSelectPopup("", ".txt", "", "Save Memory Dump", VAL_SAVE_BUTTON, 0, 1, 1,
                                       0, path);
    if (chosen < 0) {
        // A path too long to hold, or a folder: said rather than dropped.
        char text[160];
        std::snprintf(text, sizeof text,
                      "The path chosen for the memory dump is longer than %d characters, or is a "
                      "folder. Memory download aborted.",
                      MAX_PATHNAME_LEN - 1);
        MyMessageBox("Error", text, 1, HIST_ERR);
        return 0;
    }
    if (chosen != VAL_EXISTING_FILE_SELECTED && chosen != VAL_NEW_FILE_SELECTED)
        return 0;
    path[MAX_PATHNAME_LEN - 1] = '\0';

    // The file is opened as it is, so that a file that cannot be written is
    // reported before the question, and emptied only once the user agrees.
    const bool existed = pathTaken(path);
    int file = OpenFile(path, VAL_READ_WRITE, VAL_OPEN_AS_IS, VAL_ASCII);
    if (file < 0) {
        fileFailed(GetFmtIOError());
        return 0;
    }
    if (!ConfirmPopup("Memory Download", "Memory content will be saved to the selected file, continue?")) {
        CloseFile(file);
        if (!existed) {
            std::error_code ec;
            std::filesystem::remove(path, ec);  // only the file made here
        }
        return 0;
    }
    CloseFile(file);
    file = OpenFile(path, VAL_READ_WRITE, VAL_TRUNCATE, VAL_ASCII);
    if (file < 0) {
        fileFailed(GetFmtIOError());
        return 0;
    }

    ServiceBusy blocked(panel, "Reading memory...");
    Delay(STEP_PAUSE);
    DumpEnd end = DumpEnd::LINK_FAILED;
    int writeError = 0;
    if (SendCommand("md", 0)) {
        DisplayMagicMsg(CurrentEdition().downloadWaitText);
        end = readDump(file, writeError);
    }

    if (end == DumpEnd::COMPLETE) {
        SetFilePtr(file, 0, VAL_FROM_START, nullptr);
        ProcessSystemEvents();
        if (CurrentEdition().downloadBeep)
            Beep();
        DisplayMagicMsg("Memory download complete!");
        Delay(STEP_PAUSE);
        blocked.finish();
        // The last chance for the file system to say that the data is not kept.
        if (CloseFile(file) < 0)
            fileFailed(GetFmtIOError());
        return 0;
    }
    blocked.finish();
    CloseFile(file);  // what was written so far stays
    if (end == DumpEnd::WRITE_FAILED)
        fileFailed(writeError);
    else
        MyMessageBox("Warning", "Memory download ended!", 1, HIST_WARN);
    return 0;
}

int Erase(int panel, int, int event, void *, int, int)
{
    if (event != EVENT_COMMIT || memoryBusy)
        return 0;
    const MemoryBusy busy;
    if (!ConfirmPopup("Memory Erase", "Device memory content will be erased, continue?"))
        return 0;
    ServiceBusy blocked(panel, "Erasing memory...");
    const bool ok = SendCommand("mi", 0) && PollForWord("done", ERASE_SPAN, ERASE_EMPTY_POLLS) == POLL_FOUND;
    if (ok) {
        SetCtrlVal(panel, SCALETAB_MEMORY, "0");
        DisplayMagicMsg("Memory erase complete!");
        Delay(ERASE_DONE_PAUSE);
        blocked.finish();
        return 0;
    }
    blocked.finish();
    MyMessageBox("Warning", "Memory erase ended or incomplete!", 1, HIST_WARN);
    return 0;
}

void RegisterMemoryCallbacks(void)
{
    RegisterCallback("Download", static_cast<CtrlCallbackPtr>(Download));
    RegisterCallback("Erase", static_cast<CtrlCallbackPtr>(Erase));
}
