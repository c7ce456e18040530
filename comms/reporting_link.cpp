/*
 * Gives a profile a writer, a frame reader and an error popup that report each failed transfer to
 * the user. Both transfer functions show errors through the current profile's popup, and hand the
 * result back to the caller as well.
 */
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
    // The port's own error comes first. Without one, a negative result is the status, and a short
    // count becomes RS232_UNKNOWN_ERROR, as when 3 of 5 bytes were written.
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
    const int port = LinkPort();
    FrameScan scan;
    scan.startChar = CurrentLinkProfile().startChar;
    scan.maxLen = std::clamp(maxLen, 0, MSG_RX_SIZE);
    FrameStep step = FrameStep::More;
    // failed stays 1 as long as each read gives its byte; 0 or a negative value ends the loop.
    int failed = 1, readError = 0;
    {
        LinkReadHold hold(port);
        MsgRx.fill(0);
        while (step == FrameStep::More) {
            char byte = 0;
            int r = ComRd(port, &byte, 1);
            if (r != 1) {
                failed = r;
                readError = ReturnRS232Err();
                break;
            }
            step = FrameReaderStep(scan, MsgRx, byte);
        }
    }
    if (failed != 1) {
        // Shown after the block, when the hold on the port is given back. A read that gave nothing
        // (0) brings the popup too, unlike in the link's own reader.
        showError("Error", statusOf(readError, failed), 1);
        return failed;
    }
    if (step == FrameStep::Done)
        return scan.length;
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

// Leaves the table, start character and watchdog reload alone.
void UseReportingLink(LinkProfile &profile)
{
    profile.sendMsgToPort = reportinglink::SendMsgToPort;
    profile.getMsgFromPort = reportinglink::GetMsgFromPort;
    profile.commMessageBox = reportinglink::commMessageBox;
}
