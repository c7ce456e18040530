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

// The time-out that GetMsg or GetPort hands to the reader it calls (below 0:
// none), for the reader's LinkReadHold to set.
thread_local double handedTimeout = -1.0;

// Raw reads under way that own the input queue (RawReadsOwnQueue).
std::atomic<int> rawQueueOwners{0};

class HandedTimeout {
public:
    explicit HandedTimeout(double seconds) { handedTimeout = seconds; }
    ~HandedTimeout() { handedTimeout = -1.0; }
    HandedTimeout(const HandedTimeout &) = delete;
    HandedTimeout &operator=(const HandedTimeout &) = delete;
};
} // namespace

LinkReadHold::LinkReadHold(int port) : lock_(port)
{
    if (handedTimeout >= 0.0) {
        SetComTime(port, handedTimeout);
        handedTimeout = -1.0;
    }
}

int GetMsg(void)
{
    // Set here, and again by the reader under the hold of its reads: a
    // request that the timer thread writes in between sets the writer's
    // time-out, which the read must not inherit.
    SetComTime(LinkPort(), FRAMED_TIMEOUT);
    HandedTimeout handed(FRAMED_TIMEOUT);
    const LinkProfile &p = CurrentLinkProfile();
    int n = (p.getMsgFromPort ? p.getMsgFromPort : GetMsgFromPort)(MSG_RX_SIZE);
    return n > 0 ? 1 : 0;
}

FrameStep FrameReaderStep(FrameScan &scan, std::array<char, MSG_RX_SIZE> &buffer, char byte)
{
    const int maxLen = std::clamp(scan.maxLen, 0, MSG_RX_SIZE);
    if (!scan.framed) {
        buffer[0] = byte;
        ++scan.searched;
        if (byte == scan.startChar) {
            scan.framed = true;
            scan.length = 0;
            return maxLen > 0 ? FrameStep::More : FrameStep::NoFrame;
        }
        return scan.searched < START_SEARCH ? FrameStep::More : FrameStep::NoFrame;
    }
    if (scan.length >= maxLen)  // fed again after the end: nothing is stored
        return FrameStep::NoFrame;
    buffer[scan.length] = byte;
    if (byte == '\r')
        return FrameStep::Done;
    ++scan.length;
    return scan.length < maxLen ? FrameStep::More : FrameStep::NoFrame;
}

FrameRead ReadFrameFromPort(int maxLen)
{
    const int port = LinkPort();
    FrameScan scan;
    scan.startChar = CurrentLinkProfile().startChar;
    scan.maxLen = std::clamp(maxLen, 0, MSG_RX_SIZE);
    FrameRead read;
    LinkReadHold hold(port);
    MsgRx.fill(0);
    while (read.step == FrameStep::More) {
        char byte = 0;
        const int r = ComRd(port, &byte, 1);
        if (r != 1) {
            read.readResult = r;
            read.readError = ReturnRS232Err();
            return read;
        }
        read.step = FrameReaderStep(scan, MsgRx, byte);
    }
    read.length = scan.length;
    return read;
}

int GetMsgFromPort(int maxLen)
{
    const FrameRead read = ReadFrameFromPort(maxLen);
    if (read.readResult != 1)
        return read.readResult;
    if (read.step == FrameStep::Done)
        return read.length;
    showError("Error", RS232_NO_FRAME, 1);
    return RS232_NO_FRAME;
}

int GetPort(void)
{
    SetComTime(LinkPort(), RAW_TIMEOUT);  // and again under the read's hold, as in GetMsg
    HandedTimeout handed(RAW_TIMEOUT);
    return GetFromPort(MSG_RX_SIZE);
}

int GetPort(float timeout)
{
    SetComTime(LinkPort(), timeout);
    HandedTimeout handed(timeout);
    return GetFromPort(MSG_RX_SIZE);
}

int GetFromPort(int count)
{
    const int port = LinkPort();
    count = std::clamp(count, 0, MSG_RX_SIZE);
    int r, err;
    {
        LinkReadHold hold(port);
        MsgRx.fill(0);
        r = ComRd(port, MsgRx.data(), count);
        err = ReturnRS232Err();
    }
    RawReadVerdict v = JudgeRawRead(r, err);
    if (v.popup)
        showError("Error", v.status, 1);
    return v.result;
}

RawReadVerdict JudgeRawRead(int count, int lastError)
{
    if (count < 0)
        return {-1, true, lastError};
    if (count == 0 && lastError == RS232_TIMEOUT)
        return {0, false, 0};  // nothing came
    if (count > 0 && (lastError == RS232_TIMEOUT || lastError == 0))
        return {1, false, 0};  // ended by count or by the time-out
    return {RS232_UNEXPECTED_READ_STATE, true, RS232_UNEXPECTED_READ_STATE};
}

RawReadsOwnQueue::RawReadsOwnQueue() { ++rawQueueOwners; }
RawReadsOwnQueue::~RawReadsOwnQueue() { --rawQueueOwners; }

void Event_Char_Detect_Func(int portNumber, int, void *)
{
    if (rawQueueOwners.load() > 0)
        return;  // the line is the raw reads'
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
