// Receiving half of the device link: the framed and raw readers, the
// receive callback and the error popup.
#include "comms.h"

#include "histbuf.h"
#include "interface.h"
#include "popups.h"
#include "serial.h"

#include <algorithm>

std::array<char, MSG_RX_SIZE> MsgRx{};
std::atomic<std::uint8_t> rxErrLogged{0};

std::atomic<std::uint8_t> &LinkWatchdog();

namespace {
constexpr double FRAMED_TIMEOUT = 5.0;
constexpr double RAW_TIMEOUT = 1.0;
constexpr double CALLBACK_TIMEOUT = 1.0;
constexpr int START_SEARCH = 50;  // the start character must come within these bytes

void showError(const char *title, int status, char log)
{
    const LinkProfile &p = CurrentLinkProfile();
    (p.commMessageBox ? p.commMessageBox : commMessageBox)(title, status, log);
}
} // namespace

int GetMsg(void)
{
    SetComTime(LinkPort(), FRAMED_TIMEOUT);
    const LinkProfile &p = CurrentLinkProfile();
    int n = (p.getMsgFromPort ? p.getMsgFromPort : GetMsgFromPort)(MSG_RX_SIZE);
    return n > 0 ? 1 : 0;
}

int GetMsgFromPort(int maxLen)
{
    const int port = LinkPort();
    const char start = CurrentLinkProfile().startChar;
    maxLen = std::clamp(maxLen, 0, MSG_RX_SIZE);
    int result = RS232_NO_FRAME;
    {
        ComPortLock lock(port);
        MsgRx.fill(0);
        bool framed = false;
        for (int i = 0; i < START_SEARCH; ++i) {
            int r = ComRd(port, &MsgRx[0], 1);
            if (r != 1)
                return r;
            if (MsgRx[0] == start) {
                framed = true;
                break;
            }
        }
        if (framed) {
            for (int k = 0; k < maxLen; ++k) {
                int r = ComRd(port, &MsgRx[k], 1);
                if (r != 1)
                    return r;
                if (MsgRx[k] == '\r') {
                    result = k;
                    break;
                }
            }
        }
    }
    if (result == RS232_NO_FRAME)
        showError("Error", RS232_NO_FRAME, 1);
    return result;
}

int GetPort(void)
{
    SetComTime(LinkPort(), RAW_TIMEOUT);
    return GetFromPort(MSG_RX_SIZE);
}

int GetFromPort(int count)
{
    const int port = LinkPort();
    count = std::clamp(count, 0, MSG_RX_SIZE);
    int r, err;
    {
        ComPortLock lock(port);
        MsgRx.fill(0);
        r = ComRd(port, MsgRx.data(), count);
        err = ReturnRS232Err();
    }
    if (r < 0) {
        showError("Error", err, 1);
        return -1;
    }
    if (r == 0 && err == RS232_TIMEOUT)
        return 0;
    if (r > 0 && (err == RS232_TIMEOUT || err == 0))
        return 1;
    showError("Error", RS232_UNEXPECTED_READ_STATE, 1);
    return RS232_UNEXPECTED_READ_STATE;
}

void Event_Char_Detect_Func(int portNumber, int, void *)
{
    const LinkProfile &p = CurrentLinkProfile();
    const int port = LinkPort();
    int n = 0, r = 0;
    {
        // The measure, the read and the flush stay together, so that no
        // request write of the timer thread falls between them. The handler
        // runs after the lock is given back: it may show a popup.
        ComPortLock lock(port);
        n = GetInQLen(portNumber);
        if (n > 0) {
            SetComTime(port, CALLBACK_TIMEOUT);
            MsgRx.fill(static_cast<char>(0xFF));
            r = ComRd(port, MsgRx.data(), std::min(n, MSG_RX_SIZE));
        }
        FlushInQ(port);
    }
    if (n <= 0)
        return;
    if (r == n) {
        if (p.processComCallback)
            p.processComCallback();
        LinkWatchdog().store(p.watchdogReload);
    }
    if (r < 0) {
        if (!rxErrLogged.exchange(1))
            SendStat(HIST_ERR, GetRS232ErrorString(r), 0, 0);
        if (p.commLed)
            p.commLed(2);
    }
}

void commMessageBox(const char *title, int status, char log)
{
    Beep();
    const char *text = status == -1 ? "Communication error." : GetRS232ErrorString(status);
    if (log)
        SendStat(HIST_ERR, text, 0, 0);
    MessagePopup(title, text);
}
