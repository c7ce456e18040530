#include "reporting_link.h"

#include "cursor.h"
#include "histbuf.h"
#include "interface.h"
#include "popups.h"
#include "serial.h"

#include <algorithm>

namespace {

void showError(const char *title, int status, char log)
{
    const LinkProfile &p = CurrentLinkProfile();
    (p.commMessageBox ? p.commMessageBox : ::commMessageBox)(title, status, log);
}

// A failure whose port reports no error of its own is shown as one.
int statusOf(int lastError, int result)
{
    if (lastError != 0)
        return lastError;
    return result < 0 ? result : RS232_UNKNOWN_ERROR;
}

} // namespace

namespace reportinglink {

int SendMsgToPort(const char *line, int length)
{
    // The flushes' results do not count here: only what was written.
    const LineWrite w = WriteLineToPort(line, length);
    if (w.written != length) {
        SetMouseCursor(VAL_RESET_CURSOR);
        showError("Error", statusOf(w.writeError, w.written), 1);
    }
    return w.written;
}

int GetMsgFromPort(int maxLen)
{
    const FrameRead read = ReadFrameFromPort(maxLen);
    if (read.readResult != 1) {
        showError("Error", statusOf(read.readError, read.readResult), 1);
        return read.readResult;
    }
    if (read.step == FrameStep::Done)
        return read.length;
    showError("Error", RS232_NO_FRAME, 1);
    return RS232_NO_FRAME;
}

void commMessageBox(const char *title, int status, char log)
{
    Beep();
    const char *text = status == -1 ? "Unknown system error." : GetRS232ErrorString(status);
    if (log)
        SendStat(HIST_ERR, text, 0, 0);
    MessagePopup(title, text);
}

} // namespace reportinglink

void UseReportingLink(LinkProfile &profile)
{
    profile.sendMsgToPort = reportinglink::SendMsgToPort;
    profile.getMsgFromPort = reportinglink::GetMsgFromPort;
    profile.commMessageBox = reportinglink::commMessageBox;
}
