// Serial ports addressed by COM number, over termios.
//
// Each open port has a reader thread that moves the device's bytes into an
// input queue of the configured size; ComRd waits on that queue up to the
// port's time-out. The port's time-out applies to reads and writes alike.
// Every call on a port is serialised by the port's lock, which a thread may
// take again (ComPortLock lets a caller hold it over a sequence of calls).
// The event-character callback is posted to the interface thread and run from
// its event loop only, never from inside ComRd, and never re-entered.
#pragma once

#include <mutex>
#include <string>

// Error codes. The callers test -99 (time-out), -305 (no frame), -4
// (unexpected read state) and -1.
enum {
    RS232_NO_ERROR = 0,
    RS232_UNKNOWN_ERROR = -1,
    RS232_PORT_NOT_OPEN = -3,
    RS232_UNEXPECTED_READ_STATE = -4,
    RS232_INVALID_PORT = -2,
    RS232_CANNOT_OPEN = -6,
    RS232_INVALID_PARAMETER = -7,
    RS232_NO_DEVICE = -8,
    RS232_PERMISSION_DENIED = -9,
    RS232_PORT_BUSY = -10,
    RS232_DEVICE_LOST = -11,
    RS232_WRITE_FAILED = -12,
    RS232_READ_FAILED = -13,
    RS232_QUEUE_OVERFLOW = -14,
    RS232_TIMEOUT = -99,
    RS232_NO_FRAME = -305,
};

// Event mask bit for "the event character arrived".
enum { COM_EVENT_CHAR = 0x0002 };

typedef void (*ComCallbackPtr)(int portNumber, int eventMask, void *callbackData);

// Opens COM<port>. An empty or null device name takes the device that the
// registry key HARDWARE\DEVICEMAP\SERIALCOMM maps to "COM<port>"; a device
// name given names the device path itself. Parity 0 none, 1 odd, 2 even.
// Opening a port that this program already holds applies the new settings
// and succeeds. Returns 0 or a negative error code.
int OpenComConfig(int port, const char *deviceName, long baudRate, int parity,
                  int dataBits, int stopBits, int inputQueueSize, int outputQueueSize);
int CloseCom(int port);

// Reads up to count bytes; returns when count bytes came or the time-out
// passed. Returns the bytes read (0..count) or a negative code.
int ComRd(int port, char *buffer, int count);
// Writes count bytes; returns the bytes written or a negative code.
int ComWrt(int port, const char *buffer, int count);

int SetComTime(int port, double timeoutSeconds);
int SetCTSMode(int port, int mode);
int FlushInQ(int port);
int FlushOutQ(int port);
int GetInQLen(int port);
int GetOutQLen(int port);

// Installs (replacing any earlier one) the callback for the events of
// eventMask; with COM_EVENT_CHAR it fires when eventChar arrives. A null
// callback or a zero mask removes it.
int InstallComCallback(int port, int eventMask, int notifyCount, int eventChar,
                       ComCallbackPtr callback, void *callbackData);

// The last RS-232 status of the calling thread: 0 after a complete read or
// write, -99 after a read or write that ended by time-out, else the error.
int ReturnRS232Err(void);
// Our text for any code.
const char *GetRS232ErrorString(int errorCode);

// The port's lock, for a caller that must keep a sequence of calls together
// (a time-out and the read that uses it, say). The thread that holds it may
// take it again. Never hold it across ProcessSystemEvents, a popup or a wait
// on the interface thread: the other thread may be waiting for the port, and
// the interface thread's events may wait for that thread in turn.
class ComPortLock {
public:
    explicit ComPortLock(int port);
    ~ComPortLock();
    ComPortLock(const ComPortLock &) = delete;
    ComPortLock &operator=(const ComPortLock &) = delete;
private:
    std::recursive_mutex *mutex_;
};

// The device path that COM<port> maps to now, or empty.
std::string ComPortDevicePath(int port);
