// Sending half of the device link: port opening and command lines.
#include "comms.h"

#include "cursor.h"
#include "interface.h"
#include "serial.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

namespace {
LinkProfile profile;
LinkDevice device;
std::atomic<int> noPort{0};
const double noTimeout = 0.0;
std::atomic<std::uint8_t> noWatchdog{0};

constexpr int QUEUE_SIZE = 32000;

// The numeric argument as the recorder reads it: truncated toward zero and
// kept within a 32-bit integer.
long long truncatedArgument(float value)
{
    if (std::isnan(value))
        return 0;
    double t = std::trunc(static_cast<double>(value));
    if (t > std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();
    if (t < std::numeric_limits<int>::min())
        return std::numeric_limits<int>::min();
    return static_cast<long long>(t);
}
} // namespace

void LinkSetup(const LinkProfile &p, const LinkDevice &d)
{
    profile = p;
    device.comPort = d.comPort ? d.comPort : &noPort;
    device.writeTimeout = d.writeTimeout ? d.writeTimeout : &noTimeout;
    device.rxWatchdog = d.rxWatchdog ? d.rxWatchdog : &noWatchdog;
}

const LinkProfile &CurrentLinkProfile(void)
{
    return profile;
}

int LinkPort(void)
{
    return device.comPort ? device.comPort->load() : 0;
}

double LinkWriteTimeout(void)
{
    return device.writeTimeout ? *device.writeTimeout : noTimeout;
}

std::atomic<std::uint8_t> &LinkWatchdog()
{
    return device.rxWatchdog ? *device.rxWatchdog : noWatchdog;
}

int OpenTheComport(int port, int baud)
{
    int status = OpenComConfig(port, "", baud, 0, 8, 1, QUEUE_SIZE, QUEUE_SIZE);
    if (status == 0) {
        int p = LinkPort();
        SetCTSMode(p, 0);
        FlushInQ(p);
        FlushOutQ(p);
    } else {
        auto popup = profile.commMessageBox ? profile.commMessageBox : commMessageBox;
        popup("Error", status, 1);
    }
    return status;
}

void DoChecksum(const char *, int, char *out)
{
    if (out)
        out[0] = '\0';
}

int BuildCommandLine(int code, float value, std::array<char, MSG_TX_SIZE> &line)
{
    const CommandRow *row = nullptr;
    for (const CommandRow &r : profile.commands)
        if (r.code == code) {
            row = &r;
            break;
        }
    if (!row)
        return 0;
    char text[MSG_TX_SIZE];
    int len;
    if (row->hasArgument)
        len = std::snprintf(text, sizeof text, "%s%lld", row->mnemonic, truncatedArgument(value));
    else
        len = std::snprintf(text, sizeof text, "%s", row->mnemonic);
    if (len <= 0 || len >= MSG_TX_SIZE - 1)
        return 0;
    char checksum[16];
    DoChecksum(text, len, checksum);
    int n = std::snprintf(line.data(), line.size(), "%s%s\r", text, checksum);
    return (n > 0 && n < MSG_TX_SIZE) ? n : 0;
}

int SendMsg(int code, float value)
{
    std::array<char, MSG_TX_SIZE> line{};
    int length = BuildCommandLine(code, value, line);
    if (length == 0)
        return 0;
    auto writer = profile.sendMsgToPort ? profile.sendMsgToPort : SendMsgToPort;
    return writer(line.data(), length) == length ? 1 : 0;
}

LineWrite WriteLineToPort(const char *line, int length)
{
    const int port = LinkPort();
    LineWrite w;
    // The flushes and the write each go against the readers of the other
    // thread under a hold of the port's lock; the events run between them
    // without it, since a handler may wait for that thread or show a popup.
    // The time-out is set in the write's hold, as a reader run by the events
    // sets its own.
    {
        ComPortLock lock(port);
        w.inFlush = FlushInQ(port);
        w.outFlush = FlushOutQ(port);
    }
    ProcessSystemEvents();
    {
        ComPortLock lock(port);
        SetComTime(port, *device.writeTimeout);
        w.written = ComWrt(port, line, length);
        w.writeError = ReturnRS232Err();
    }
    return w;
}

int SendMsgToPort(const char *line, int length)
{
    const LineWrite w = WriteLineToPort(line, length);
    if (w.written < length) {
        SetMouseCursor(VAL_RESET_CURSOR);
        auto popup = profile.commMessageBox ? profile.commMessageBox : commMessageBox;
        popup("Error", w.writeError ? w.writeError : (w.written < 0 ? w.written : RS232_UNKNOWN_ERROR), 1);
        return 0;
    }
    if (w.inFlush == -1 || w.outFlush == -1) {
        SetMouseCursor(VAL_RESET_CURSOR);
        return 0;
    }
    return w.written;
}
