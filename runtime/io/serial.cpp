// Serial ports over termios.
//
// Per COM number there is a slot that lives for the whole program: the
// port's recursive lock (every call takes it; ComRd holds it while it waits)
// and, while the port is open, its Port. A Port owns the file descriptor, the
// input queue (guarded by its own mutex, so the reader thread never needs the
// port's lock) and the reader thread, which polls the device with a short
// time-out, appends to the queue and posts the event-character callback.
// The reader takes a chunk from the device and queues it under one hold of
// the queue's mutex, which FlushInQ holds too: a flush discards every byte
// that the reader had taken before it.
//
// Choices made here:
//  - Bytes that arrive while the input queue is full are dropped. The next
//    ComRd returns what it read and leaves RS232_QUEUE_OVERFLOW as the last
//    error (in place of 0 or the time-out); FlushInQ forgets the overflow.
//  - A vanished device (read gives EOF or EIO, POLLHUP) stops the reader and
//    marks the port lost. ComRd then hands out what is queued and, once the
//    queue is empty, returns RS232_DEVICE_LOST at once; a read that got some
//    bytes before the queue ran dry returns their count with
//    RS232_DEVICE_LOST as the last error. ComWrt returns RS232_DEVICE_LOST.
//    OpenComConfig on a lost port opens the device afresh.
//  - A port's time-out is 5 s until SetComTime sets it.
//  - The notify count of InstallComCallback is not used (only the event
//    character is). The output queue size is the kernel's.
#include "serial.h"

#include "interface.h"
#include "serialcomm.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kMaxPort = 255;
constexpr int kDefaultQueueSize = 4096;
// The reader wakes for data and for its stop (the wake eventfd); the poll's
// period only bounds how long a stop whose wake could not be written waits.
constexpr int kReaderPollMs = 2000;

thread_local int lastError = RS232_NO_ERROR;

int setError(int code)
{
    lastError = code;
    return code;
}

// A fixed-capacity byte ring.
class ByteQueue {
public:
    explicit ByteQueue(size_t capacity) : buf_(capacity) {}
    size_t size() const { return size_; }
    size_t capacity() const { return buf_.size(); }
    // Appends what fits; returns the bytes that did not.
    size_t push(const char *data, size_t n)
    {
        size_t take = std::min(n, buf_.size() - size_);
        for (size_t i = 0; i < take; ++i)
            buf_[(head_ + size_ + i) % buf_.size()] = data[i];
        size_ += take;
        return n - take;
    }
    size_t pop(char *out, size_t n)
    {
        size_t take = std::min(n, size_);
        for (size_t i = 0; i < take; ++i)
            out[i] = buf_[(head_ + i) % buf_.size()];
        head_ = (head_ + take) % buf_.size();
        size_ -= take;
        return take;
    }
    void clear() { head_ = size_ = 0; }
    // A new capacity, keeping the oldest bytes that fit.
    void resize(size_t capacity)
    {
        std::vector<char> keep(std::min(size_, capacity));
        pop(keep.data(), keep.size());
        buf_.assign(capacity, 0);
        head_ = size_ = 0;
        push(keep.data(), keep.size());
    }

private:
    std::vector<char> buf_;
    size_t head_ = 0;
    size_t size_ = 0;
};

struct Port {
    int number = 0;
    int fd = -1;
    int wakeFd = -1;  // eventfd that tells the reader to stop
    std::string device;
    double timeout = 5.0;  // under the port's lock

    // Input side, shared with the reader thread.
    std::mutex queueMutex;
    std::condition_variable queueCv;
    ByteQueue queue{kDefaultQueueSize};
    bool overflow = false;
    bool lost = false;

    // Event-character callback, shared with the reader and the interface thread.
    std::mutex cbMutex;
    ComCallbackPtr callback = nullptr;
    void *callbackData = nullptr;
    int eventMask = 0;
    int eventChar = -1;
    bool closed = false;
    bool deliveryPending = false;  // one delivery posted, not yet run
    bool delivering = false;       // the callback is running now
    bool deferred = false;         // an event came in while it ran

    std::thread reader;
    std::atomic<bool> stop{false};
};

struct Slot {
    std::recursive_mutex lock;
    std::shared_ptr<Port> port;  // under lock
};

// Never destroyed: another thread may still take a port's lock at exit.
std::array<Slot, kMaxPort + 1> &slots()
{
    static auto *table = new std::array<Slot, kMaxPort + 1>();
    return *table;
}

bool validPort(int port)
{
    return port >= 1 && port <= kMaxPort;
}

void deliver(const std::shared_ptr<Port> &p);

void postDelivery(const std::shared_ptr<Port> &p)
{
    PostToInterfaceThread([p] { deliver(p); });
}

// Runs on the interface thread from its event loop. A delivery that arrives
// while the callback runs (inside a popup's nested loop, say) is deferred
// until the callback has returned.
void deliver(const std::shared_ptr<Port> &p)
{
    ComCallbackPtr cb;
    void *data;
    {
        std::lock_guard<std::mutex> g(p->cbMutex);
        p->deliveryPending = false;
        if (p->closed || !p->callback || !(p->eventMask & COM_EVENT_CHAR))
            return;
        if (p->delivering) {
            p->deferred = true;
            return;
        }
        p->delivering = true;
        cb = p->callback;
        data = p->callbackData;
    }
    cb(p->number, COM_EVENT_CHAR, data);
    bool again = false;
    {
        std::lock_guard<std::mutex> g(p->cbMutex);
        p->delivering = false;
        if (p->deferred) {
            p->deferred = false;
            if (!p->deliveryPending && !p->closed && p->callback) {
                p->deliveryPending = true;
                again = true;
            }
        }
    }
    if (again)
        postDelivery(p);
}

void markLost(Port &p)
{
    {
        std::lock_guard<std::mutex> g(p.queueMutex);
        p.lost = true;
    }
    p.queueCv.notify_all();
}

void readerLoop(std::shared_ptr<Port> p)
{
    std::array<char, 4096> buf;
    while (!p->stop.load()) {
        pollfd fds[2] = {{p->fd, POLLIN, 0}, {p->wakeFd, POLLIN, 0}};
        int r = ::poll(fds, 2, kReaderPollMs);
        if (r < 0) {
            if (errno == EINTR)
                continue;
            markLost(*p);
            return;
        }
        if (r == 0 || (fds[1].revents & POLLIN))
            continue;
        if (fds[0].revents & POLLNVAL) {
            markLost(*p);
            return;
        }
        if (!(fds[0].revents & (POLLIN | POLLHUP | POLLERR)))
            continue;
        // The device is read and the chunk queued under one hold of the
        // queue's mutex (the read does not block), so that a FlushInQ falls
        // before the read or after the chunk is queued, never in between.
        ssize_t n;
        int readErr;
        {
            std::lock_guard<std::mutex> g(p->queueMutex);
            n = ::read(p->fd, buf.data(), buf.size());
            readErr = errno;
            if (n > 0 && p->queue.push(buf.data(), static_cast<size_t>(n)) > 0)
                p->overflow = true;
        }
        if (n < 0 && (readErr == EAGAIN || readErr == EINTR))
            continue;
        if (n <= 0) {  // EOF or EIO: the device has gone
            markLost(*p);
            return;
        }
        p->queueCv.notify_all();

        bool post = false;
        {
            std::lock_guard<std::mutex> g(p->cbMutex);
            if (p->callback && (p->eventMask & COM_EVENT_CHAR) && !p->closed) {
                for (ssize_t i = 0; i < n && !post; ++i)
                    post = static_cast<unsigned char>(buf[static_cast<size_t>(i)]) == p->eventChar;
                if (post) {
                    if (p->delivering)
                        p->deferred = true;
                    if (p->deliveryPending || p->delivering)
                        post = false;
                    else
                        p->deliveryPending = true;
                }
            }
        }
        if (post)
            postDelivery(p);
    }
}

void shutDown(Port &p)
{
    {
        std::lock_guard<std::mutex> g(p.cbMutex);
        p.closed = true;
        p.callback = nullptr;
    }
    p.stop = true;
    uint64_t one = 1;
    if (::write(p.wakeFd, &one, sizeof one) < 0) {
        // The reader still sees the stop flag within one poll period.
    }
    if (p.reader.joinable())
        p.reader.join();
    ::close(p.fd);  // also releases the flock
    ::close(p.wakeFd);
    markLost(p);
}

// Closes the ports still open when the program ends, so no reader thread
// outlives the objects it uses.
struct CloseAtExit {
    ~CloseAtExit()
    {
        for (Slot &s : slots()) {
            std::lock_guard<std::recursive_mutex> g(s.lock);
            if (s.port) {
                shutDown(*s.port);
                s.port.reset();
            }
        }
    }
} closeAtExit;

bool speedFor(long baud, speed_t &speed)
{
    static const std::pair<long, speed_t> table[] = {
        {50, B50},         {75, B75},         {110, B110},       {134, B134},
        {150, B150},       {200, B200},       {300, B300},       {600, B600},
        {1200, B1200},     {1800, B1800},     {2400, B2400},     {4800, B4800},
        {9600, B9600},     {19200, B19200},   {38400, B38400},   {57600, B57600},
        {115200, B115200}, {230400, B230400}, {460800, B460800}, {500000, B500000},
        {576000, B576000}, {921600, B921600}, {1000000, B1000000}, {1152000, B1152000},
        {1500000, B1500000}, {2000000, B2000000}, {2500000, B2500000}, {3000000, B3000000},
        {3500000, B3500000}, {4000000, B4000000},
    };
    for (const auto &[b, s] : table)
        if (b == baud) {
            speed = s;
            return true;
        }
    return false;
}

struct LineSettings {
    speed_t speed;
    int parity;
    int dataBits;
    int stopBits;
};

int checkSettings(long baud, int parity, int dataBits, int stopBits, LineSettings &out)
{
    if (!speedFor(baud, out.speed) || parity < 0 || parity > 2 || dataBits < 5 || dataBits > 8 ||
        stopBits < 1 || stopBits > 2)
        return RS232_INVALID_PARAMETER;
    out.parity = parity;
    out.dataBits = dataBits;
    out.stopBits = stopBits;
    return 0;
}

// Raw line: no echo, no line editing, no translation, no flow control.
int applySettings(int fd, const LineSettings &s)
{
    termios t{};
    if (::tcgetattr(fd, &t) != 0)
        return RS232_CANNOT_OPEN;
    t.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL |
                                        IXON | IXOFF | IXANY | INPCK);
    t.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    t.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    t.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | PARODD | CSTOPB | CRTSCTS);
    static const tcflag_t sizes[] = {CS5, CS6, CS7, CS8};
    t.c_cflag |= sizes[s.dataBits - 5] | CLOCAL | CREAD;
    if (s.parity != 0) {
        t.c_cflag |= PARENB;
        if (s.parity == 1)
            t.c_cflag |= PARODD;
        t.c_iflag |= INPCK;
    }
    if (s.stopBits == 2)
        t.c_cflag |= CSTOPB;
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
    ::cfsetispeed(&t, s.speed);
    ::cfsetospeed(&t, s.speed);
    if (::tcsetattr(fd, TCSANOW, &t) != 0)
        return RS232_CANNOT_OPEN;
    return 0;
}

int openErrorFor(int err)
{
    switch (err) {
    case ENOENT:
    case ENXIO:
    case ENODEV:
        return RS232_NO_DEVICE;
    case EACCES:
    case EPERM:
        return RS232_PERMISSION_DENIED;
    case EBUSY:
        return RS232_PORT_BUSY;
    default:
        return RS232_CANNOT_OPEN;
    }
}

int openPort(Slot &slot, int port, const std::string &device, const LineSettings &s, int inQ)
{
    int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return openErrorFor(errno);
    if (!::isatty(fd)) {
        ::close(fd);
        return RS232_CANNOT_OPEN;
    }
    // Exclusive: no further opens of the device (TIOCEXCL) and a lock that
    // another program holding it has taken too.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        int e = errno;
        ::close(fd);
        return e == EWOULDBLOCK ? RS232_PORT_BUSY : RS232_CANNOT_OPEN;
    }
    ::ioctl(fd, TIOCEXCL);
    int rc = applySettings(fd, s);
    int wake = rc == 0 ? ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK) : -1;
    if (rc != 0 || wake < 0) {
        ::close(fd);
        return rc != 0 ? rc : RS232_CANNOT_OPEN;
    }
    auto p = std::make_shared<Port>();
    p->number = port;
    p->fd = fd;
    p->wakeFd = wake;
    p->device = device;
    p->queue = ByteQueue(static_cast<size_t>(inQ));
    p->reader = std::thread(readerLoop, p);
    slot.port = std::move(p);
    return 0;
}

// Runs fn(Port &) under the port's lock and returns its result; fails with
// RS232_INVALID_PORT or RS232_PORT_NOT_OPEN (as the last error too) when
// there is no open port. The port stays alive while fn runs, even if fn
// takes it out of its slot.
template <typename Fn>
int withOpenPort(int port, Fn &&fn)
{
    if (!validPort(port))
        return setError(RS232_INVALID_PORT);
    Slot &slot = slots()[static_cast<size_t>(port)];
    std::lock_guard<std::recursive_mutex> g(slot.lock);
    std::shared_ptr<Port> p = slot.port;
    if (!p)
        return setError(RS232_PORT_NOT_OPEN);
    return fn(*p);
}

} // namespace

int OpenComConfig(int port, const char *deviceName, long baudRate, int parity, int dataBits,
                  int stopBits, int inputQueueSize, int outputQueueSize)
{
    (void)outputQueueSize;
    if (!validPort(port))
        return setError(RS232_INVALID_PORT);
    LineSettings s{};
    if (int rc = checkSettings(baudRate, parity, dataBits, stopBits, s))
        return setError(rc);
    const int inQ = inputQueueSize > 0 ? inputQueueSize : kDefaultQueueSize;

    Slot &slot = slots()[static_cast<size_t>(port)];
    std::lock_guard<std::recursive_mutex> g(slot.lock);
    if (slot.port) {
        Port &p = *slot.port;
        bool lost;
        {
            std::lock_guard<std::mutex> q(p.queueMutex);
            lost = p.lost;
            if (!lost && p.queue.capacity() != static_cast<size_t>(inQ))
                p.queue.resize(static_cast<size_t>(inQ));
        }
        if (!lost)
            return setError(applySettings(p.fd, s));  // already ours: new settings only
        // The device went away: open it afresh, keeping the callback.
        ComCallbackPtr cb;
        void *data;
        int mask, ch;
        double timeout = p.timeout;
        {
            std::lock_guard<std::mutex> c(p.cbMutex);
            cb = p.callback;
            data = p.callbackData;
            mask = p.eventMask;
            ch = p.eventChar;
        }
        shutDown(p);
        slot.port.reset();
        std::string device = deviceName && *deviceName ? std::string(deviceName) : DevicePathForCom(port);
        if (device.empty())
            return setError(RS232_NO_DEVICE);
        int rc = openPort(slot, port, device, s, inQ);
        if (rc == 0) {
            std::lock_guard<std::mutex> c(slot.port->cbMutex);
            slot.port->callback = cb;
            slot.port->callbackData = data;
            slot.port->eventMask = mask;
            slot.port->eventChar = ch;
            slot.port->timeout = timeout;
        }
        return setError(rc);
    }
    std::string device = deviceName && *deviceName ? std::string(deviceName) : DevicePathForCom(port);
    if (device.empty())
        return setError(RS232_NO_DEVICE);
    return setError(openPort(slot, port, device, s, inQ));
}

int CloseCom(int port)
{
    return withOpenPort(port, [port](Port &p) -> int {
        shutDown(p);
        slots()[static_cast<size_t>(port)].port.reset();
        return setError(0);
    });
}

int ComRd(int port, char *buffer, int count)
{
    return withOpenPort(port, [buffer, count](Port &p) -> int {
        if (count < 0 || (count > 0 && !buffer))
            return setError(RS232_INVALID_PARAMETER);

        const auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                                 std::chrono::duration<double>(p.timeout));
        size_t got = 0;
        const size_t want = static_cast<size_t>(count);
        std::unique_lock<std::mutex> q(p.queueMutex);
        int status = 0;
        for (;;) {
            got += p.queue.pop(buffer + got, want - got);
            if (got == want)
                break;
            if (p.lost) {
                status = RS232_DEVICE_LOST;
                break;
            }
            if (Clock::now() >= deadline) {
                status = RS232_TIMEOUT;
                break;
            }
            WaitKeepingWindowsAlive(p.queueCv, q, deadline);
        }
        if (p.overflow && status != RS232_DEVICE_LOST) {
            p.overflow = false;
            status = RS232_QUEUE_OVERFLOW;
        }
        q.unlock();
        setError(status);
        if (got == 0 && status == RS232_DEVICE_LOST)
            return RS232_DEVICE_LOST;
        return static_cast<int>(got);
    });
}

int ComWrt(int port, const char *buffer, int count)
{
    return withOpenPort(port, [buffer, count](Port &p) -> int {
        if (count < 0 || (count > 0 && !buffer))
            return setError(RS232_INVALID_PARAMETER);
        {
            std::lock_guard<std::mutex> q(p.queueMutex);
            if (p.lost)
                return setError(RS232_DEVICE_LOST);
        }

        const auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                                 std::chrono::duration<double>(p.timeout));
        size_t done = 0;
        const size_t want = static_cast<size_t>(count);
        int status = 0;
        // At least one attempt, so a 0.0 s time-out still hands a short line
        // to the kernel.
        while (done < want) {
            ssize_t n = ::write(p.fd, buffer + done, want - done);
            if (n > 0) {
                done += static_cast<size_t>(n);
                continue;
            }
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0 && errno != EAGAIN) {
                status = (errno == EIO || errno == ENXIO || errno == ENODEV) ? RS232_DEVICE_LOST
                                                                            : RS232_WRITE_FAILED;
                if (status == RS232_DEVICE_LOST)
                    markLost(p);
                break;
            }
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            if (left.count() <= 0) {
                status = RS232_TIMEOUT;
                break;
            }
            pollfd pfd{p.fd, POLLOUT, 0};
            int r = ::poll(&pfd, 1, static_cast<int>(std::min<long long>(left.count(), 100)));
            if (r > 0 && (pfd.revents & (POLLHUP | POLLERR | POLLNVAL)) && !(pfd.revents & POLLOUT)) {
                status = RS232_DEVICE_LOST;
                markLost(p);
                break;
            }
        }
        setError(status);
        if (done == 0 && status != 0 && status != RS232_TIMEOUT)
            return status;
        return static_cast<int>(done);
    });
}

int SetComTime(int port, double timeoutSeconds)
{
    return withOpenPort(port, [timeoutSeconds](Port &p) -> int {
        if (!(timeoutSeconds >= 0.0) || timeoutSeconds > 1e6)
            return setError(RS232_INVALID_PARAMETER);
        p.timeout = timeoutSeconds;
        return setError(0);
    });
}

int SetCTSMode(int port, int mode)
{
    return withOpenPort(port, [mode](Port &p) -> int {
        if (mode != 0 && mode != 1)
            return setError(RS232_INVALID_PARAMETER);
        termios t{};
        if (::tcgetattr(p.fd, &t) != 0)
            return setError(RS232_DEVICE_LOST);
        if (mode)
            t.c_cflag |= CRTSCTS;
        else
            t.c_cflag &= ~static_cast<tcflag_t>(CRTSCTS);
        if (::tcsetattr(p.fd, TCSANOW, &t) != 0)
            return setError(RS232_UNKNOWN_ERROR);
        return setError(0);
    });
}

int FlushInQ(int port)
{
    return withOpenPort(port, [](Port &p) -> int {
        std::lock_guard<std::mutex> q(p.queueMutex);
        ::tcflush(p.fd, TCIFLUSH);
        p.queue.clear();
        p.overflow = false;
        return setError(0);
    });
}

int FlushOutQ(int port)
{
    return withOpenPort(port, [](Port &p) -> int {
        ::tcflush(p.fd, TCOFLUSH);
        return setError(0);
    });
}

int GetInQLen(int port)
{
    return withOpenPort(port, [](Port &p) -> int {
        std::lock_guard<std::mutex> q(p.queueMutex);
        setError(0);
        return static_cast<int>(p.queue.size());
    });
}

int GetOutQLen(int port)
{
    return withOpenPort(port, [](Port &p) -> int {
        int n = 0;
        if (::ioctl(p.fd, TIOCOUTQ, &n) != 0)
            n = 0;
        setError(0);
        return n;
    });
}

int InstallComCallback(int port, int eventMask, int notifyCount, int eventChar,
                       ComCallbackPtr callback, void *callbackData)
{
    (void)notifyCount;
    return withOpenPort(port, [=](Port &p) -> int {
        if ((eventMask & COM_EVENT_CHAR) && (eventChar < 0 || eventChar > 255))
            return setError(RS232_INVALID_PARAMETER);
        std::lock_guard<std::mutex> c(p.cbMutex);
        if (!callback || eventMask == 0) {
            p.callback = nullptr;
            p.eventMask = 0;
        } else {
            p.callback = callback;
            p.callbackData = callbackData;
            p.eventMask = eventMask;
            p.eventChar = eventChar;
        }
        return setError(0);
    });
}

int ReturnRS232Err(void)
{
    return lastError;
}

const char *GetRS232ErrorString(int errorCode)
{
    switch (errorCode) {
    case RS232_NO_ERROR:
        return "No error.";
    case RS232_UNKNOWN_ERROR:
        return "Communication error.";
    case RS232_INVALID_PORT:
        return "Invalid port number: use a COM port from 1 to 255.";
    case RS232_PORT_NOT_OPEN:
        return "The serial port is not open.";
    case RS232_UNEXPECTED_READ_STATE:
        return "Unexpected read state.";
    case RS232_CANNOT_OPEN:
        return "The serial port cannot be opened: the device is not a usable serial port.";
    case RS232_INVALID_PARAMETER:
        return "Invalid serial port parameter.";
    case RS232_NO_DEVICE:
        return "No serial device for this COM port: check that it is connected.";
    case RS232_PERMISSION_DENIED:
        return "Permission denied on the serial port: add your user to the dialout group, "
               "then log in again.";
    case RS232_PORT_BUSY:
        return "The serial port is in use by another program.";
    case RS232_DEVICE_LOST:
        return "The serial device has gone away (unplugged or switched off).";
    case RS232_WRITE_FAILED:
        return "Writing to the serial port failed.";
    case RS232_READ_FAILED:
        return "Reading from the serial port failed.";
    case RS232_QUEUE_OVERFLOW:
        return "Input queue overflow: received bytes were lost.";
    case RS232_TIMEOUT:
        return "Timeout error.";
    case RS232_NO_FRAME:
        return "Cannot find the start of a reply frame.";
    default:
        return "Unknown serial port error code.";
    }
}

ComPortLock::ComPortLock(int port)
    : mutex_(validPort(port) ? &slots()[static_cast<size_t>(port)].lock : nullptr)
{
    if (mutex_)
        mutex_->lock();
}

ComPortLock::~ComPortLock()
{
    if (mutex_)
        mutex_->unlock();
}

std::string ComPortDevicePath(int port)
{
    if (!validPort(port))
        return {};
    Slot &slot = slots()[static_cast<size_t>(port)];
    {
        std::lock_guard<std::recursive_mutex> g(slot.lock);
        if (slot.port)
            return slot.port->device;
    }
    return DevicePathForCom(port);
}
