// Serial ports against a real pseudo-terminal: the test plays the device on
// the master side (PtyPeer), the port under test opens the slave as COM5.
#include <gtest/gtest.h>

#include "interface.h"
#include "pty_peer.h"
#include "pump.h"
#include "serial.h"
#include "serialcomm.h"

#include <QEventLoop>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

namespace {

constexpr int COM = 5;

double now()
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

double cpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + ts.tv_nsec / 1e9;
}

int openCom(int port = COM, int queue = 32000, const char *device = "")
{
    return OpenComConfig(port, device, 9600, 0, 8, 1, queue, queue);
}

bool waitInQ(int n, double seconds = 5.0)
{
    auto end = now() + seconds;
    while (now() < end) {
        if (GetInQLen(COM) >= n)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

class SerialPort : public ::testing::Test {
protected:
    void SetUp() override
    {
        peer = std::make_unique<PtyPeer>(COM);
        ASSERT_EQ(openCom(), 0);
    }
    void TearDown() override { CloseCom(COM); }
    std::unique_ptr<PtyPeer> peer;
};

} // namespace

TEST_F(SerialPort, BytesPassRawBothWays)
{
    ASSERT_EQ(SetComTime(COM, 0.0), 0);  // a short line goes out even with no time
    EXPECT_EQ(ComWrt(COM, "at\r", 3), 3);
    EXPECT_EQ(ReturnRS232Err(), 0);
    EXPECT_EQ(peer->receive(2.0, 3), "at\r");

    const std::string device("x\r\n\0\x11\x13\xFF;", 8);  // CR, LF, NUL, XON/XOFF untouched
    peer->send(device);
    SetComTime(COM, 2.0);
    char buf[8] = {};
    EXPECT_EQ(ComRd(COM, buf, 8), 8);
    EXPECT_EQ(ReturnRS232Err(), 0);
    EXPECT_EQ(std::string(buf, 8), device);
    EXPECT_EQ(ComPortDevicePath(COM), peer->slavePath());
}

TEST_F(SerialPort, ReadEndsByCountOrByTimeOutOfEachCall)
{
    char buf[64];
    // By count: bytes that come later complete the read at once.
    SetComTime(COM, 5.0);
    std::thread late([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        peer->send("12345");
    });
    double t0 = now();
    EXPECT_EQ(ComRd(COM, buf, 5), 5);
    double took = now() - t0;
    late.join();
    EXPECT_EQ(ReturnRS232Err(), 0);
    EXPECT_LT(took, 4.0);

    // By time-out, with and without bytes; each call waits the whole time.
    SetComTime(COM, 1.0);
    peer->send("abc");
    ASSERT_TRUE(waitInQ(3));
    for (int expected : {3, 0}) {
        t0 = now();
        EXPECT_EQ(ComRd(COM, buf, 10), expected);
        took = now() - t0;
        EXPECT_EQ(ReturnRS232Err(), RS232_TIMEOUT);
        EXPECT_GE(took, 0.99);
        EXPECT_LT(took, 3.0);
    }

    // Time-out 0: what is there now.
    SetComTime(COM, 0.0);
    peer->send("xy");
    ASSERT_TRUE(waitInQ(2));
    t0 = now();
    EXPECT_EQ(ComRd(COM, buf, 1), 1);
    EXPECT_EQ(ReturnRS232Err(), 0);
    EXPECT_EQ(ComRd(COM, buf, 5), 1);
    EXPECT_EQ(ReturnRS232Err(), RS232_TIMEOUT);
    EXPECT_LT(now() - t0, 0.5);
}

TEST_F(SerialPort, QueueLengthFlushAndReopenKeepTheQueue)
{
    peer->send("0123456789");
    ASSERT_TRUE(waitInQ(10));
    EXPECT_EQ(GetInQLen(COM), 10);
    // Opening a port that the program holds applies the settings and keeps
    // the reader and the queue.
    EXPECT_EQ(openCom(), 0);
    EXPECT_EQ(GetInQLen(COM), 10);
    EXPECT_EQ(FlushInQ(COM), 0);
    EXPECT_EQ(GetInQLen(COM), 0);
    EXPECT_EQ(FlushOutQ(COM), 0);
    EXPECT_EQ(SetCTSMode(COM, 1), 0);
    EXPECT_EQ(SetCTSMode(COM, 0), 0);
    EXPECT_EQ(SetCTSMode(COM, 2), RS232_INVALID_PARAMETER);
    peer->send("ab");
    ASSERT_TRUE(waitInQ(2));
    char buf[4];
    SetComTime(COM, 0.0);
    EXPECT_EQ(ComRd(COM, buf, 4), 2);
    EXPECT_EQ(std::string(buf, 2), "ab");
}

TEST_F(SerialPort, FullQueueDropsNewBytesAndReportsOverflowOnce)
{
    ASSERT_EQ(CloseCom(COM), 0);
    ASSERT_EQ(openCom(COM, 100), 0);
    std::string sent;
    for (int i = 0; i < 250; ++i)
        sent.push_back(static_cast<char>('A' + i % 26));
    peer->send(sent);
    ASSERT_TRUE(waitInQ(100));
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(GetInQLen(COM), 100);
    char buf[200];
    SetComTime(COM, 0.5);
    EXPECT_EQ(ComRd(COM, buf, 100), 100);
    EXPECT_EQ(ReturnRS232Err(), RS232_QUEUE_OVERFLOW);
    EXPECT_EQ(std::string(buf, 100), sent.substr(0, 100));  // the oldest bytes stay
    EXPECT_EQ(ComRd(COM, buf, 200), 0);
    EXPECT_EQ(ReturnRS232Err(), RS232_TIMEOUT);
    peer->send("ok");
    EXPECT_EQ(ComRd(COM, buf, 2), 2);
    EXPECT_EQ(ReturnRS232Err(), 0);
}

// --- the event-character callback ------------------------------------------

namespace {
struct CallbackLog {
    std::atomic<int> calls{0};
    int depth = 0;
    int maxDepth = 0;
    bool offThread = false;
    int badArgs = 0;
    std::string read;
    double nestSeconds = 0;  // a popup's nested loop inside the first call
};
CallbackLog *logA = nullptr;
CallbackLog *logB = nullptr;

void record(CallbackLog &log, int port, int mask, void *data)
{
    ++log.calls;
    ++log.depth;
    log.maxDepth = std::max(log.maxDepth, log.depth);
    log.offThread = log.offThread || !OnInterfaceThread();
    log.badArgs += port != COM || mask != COM_EVENT_CHAR || data != &log;
    {
        ComPortLock lock(port);
        int n = GetInQLen(port);
        char buf[300];
        SetComTime(port, 0.0);
        int r = n > 0 ? ComRd(port, buf, std::min(n, 300)) : 0;
        if (r > 0)
            log.read.append(buf, static_cast<size_t>(r));
    }
    if (log.calls == 1 && log.nestSeconds > 0) {
        QEventLoop loop;
        QTimer::singleShot(static_cast<int>(log.nestSeconds * 1000), &loop, &QEventLoop::quit);
        loop.exec();
    }
    --log.depth;
}
void callbackA(int port, int mask, void *data) { record(*logA, port, mask, data); }
void callbackB(int port, int mask, void *data) { record(*logB, port, mask, data); }
} // namespace

TEST_F(SerialPort, CallbackRunsFromTheEventLoopCoalescedAndReplaced)
{
    CallbackLog a, b;
    logA = &a;
    logB = &b;
    ASSERT_EQ(InstallComCallback(COM, COM_EVENT_CHAR, 0, 13, callbackA, &a), 0);
    ASSERT_EQ(InstallComCallback(COM, COM_EVENT_CHAR, 0, 13, callbackB, &b), 0);  // replaces

    // No CR, no call.
    peer->send("abc");
    PumpFor(0.3);
    EXPECT_EQ(b.calls, 0);
    EXPECT_EQ(GetInQLen(COM), 3);
    FlushInQ(COM);

    // Three lines while the event loop does not run, a read in between:
    // nothing runs inside ComRd, and one delivery follows.
    peer->send(";1\r");
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    char buf[3];
    SetComTime(COM, 0.3);
    EXPECT_EQ(ComRd(COM, buf, 3), 3);
    EXPECT_EQ(std::string(buf, 3), ";1\r");
    peer->send(";2\r");
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    peer->send(";3\r");
    ASSERT_TRUE(waitInQ(6));
    EXPECT_EQ(b.calls, 0);
    PumpFor(0.5);
    EXPECT_EQ(b.calls, 1);
    EXPECT_EQ(b.read, ";2\r;3\r");
    EXPECT_EQ(a.calls, 0);
    EXPECT_FALSE(b.offThread);
    EXPECT_EQ(b.badArgs, 0);
}

TEST_F(SerialPort, CallbackIsNotReenteredFromANestedLoop)
{
    CallbackLog a;
    a.nestSeconds = 1.5;
    logA = &a;
    ASSERT_EQ(InstallComCallback(COM, COM_EVENT_CHAR, 0, 13, callbackA, &a), 0);
    std::thread device([&] {
        peer->send(";1\r");
        for (int i = 0; i < 500 && a.calls == 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        peer->send(";2\r");  // arrives while the first call is in its nested loop
    });
    EXPECT_TRUE(PumpUntil([&] { return a.calls >= 2 && a.depth == 0; }, 5.0));
    device.join();
    PumpFor(0.3);
    EXPECT_EQ(a.calls, 2);
    EXPECT_EQ(a.maxDepth, 1);
    EXPECT_EQ(a.read, ";1\r;2\r");

    // Removing the callback (or closing the port) stops the calls.
    ASSERT_EQ(InstallComCallback(COM, 0, 0, 13, nullptr, nullptr), 0);
    peer->send(";3\r");
    PumpFor(0.3);
    EXPECT_EQ(a.calls, 2);
}

// --- opening ---------------------------------------------------------------

TEST(SerialOpen, ErrorsAndTheirTexts)
{
    struct Case {
        const char *what;
        int port;
        const char *device;
        long baud;
        int expected;
    };
    const std::string notATty = "plain-file";
    std::ofstream(notATty) << "x";
    const Case cases[] = {
        {"port 0", 0, "", 9600, RS232_INVALID_PORT},
        {"port 256", 256, "", 9600, RS232_INVALID_PORT},
        {"no device for the number", 200, "", 9600, RS232_NO_DEVICE},
        {"device path missing", 201, "/dev/does-not-exist", 9600, RS232_NO_DEVICE},
        {"not a serial device", 202, notATty.c_str(), 9600, RS232_CANNOT_OPEN},
        {"unknown baud rate", 203, "/dev/ptmx", 12345, RS232_INVALID_PARAMETER},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(OpenComConfig(c.port, c.device, c.baud, 0, 8, 1, 512, 512), c.expected);
        EXPECT_EQ(ReturnRS232Err(), c.expected);
    }
    // Calls on a port that is not open fail and do no harm.
    char buf[4];
    EXPECT_EQ(CloseCom(200), RS232_PORT_NOT_OPEN);
    EXPECT_EQ(ComRd(200, buf, 4), RS232_PORT_NOT_OPEN);
    EXPECT_EQ(ComWrt(200, "x", 1), RS232_PORT_NOT_OPEN);
    EXPECT_EQ(GetInQLen(200), RS232_PORT_NOT_OPEN);
    EXPECT_EQ(FlushInQ(300), RS232_INVALID_PORT);

    const std::string unknown = GetRS232ErrorString(-12345);
    for (int code : {RS232_UNKNOWN_ERROR, RS232_PORT_NOT_OPEN, RS232_UNEXPECTED_READ_STATE, RS232_INVALID_PORT,
                     RS232_CANNOT_OPEN, RS232_INVALID_PARAMETER, RS232_NO_DEVICE, RS232_PERMISSION_DENIED,
                     RS232_PORT_BUSY, RS232_DEVICE_LOST, RS232_WRITE_FAILED, RS232_READ_FAILED,
                     RS232_QUEUE_OVERFLOW, RS232_TIMEOUT, RS232_NO_FRAME})
        EXPECT_NE(GetRS232ErrorString(code), unknown) << code;
    EXPECT_STREQ(GetRS232ErrorString(RS232_TIMEOUT), "Timeout error.");
    EXPECT_NE(std::string(GetRS232ErrorString(RS232_PERMISSION_DENIED)).find("dialout group"), std::string::npos);
}

TEST(SerialOpen, HeldElsewhereIsBusyUntilReleased)
{
    PtyPeer peer(COM);
    // Another program holding the device (as this layer does: TIOCEXCL and flock).
    int other = open(peer.slavePath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(other, 0);
    ASSERT_EQ(flock(other, LOCK_EX | LOCK_NB), 0);
    EXPECT_EQ(openCom(), RS232_PORT_BUSY);
    close(other);
    ASSERT_EQ(openCom(), 0);
    // A second COM number naming the same device is busy too.
    EXPECT_EQ(openCom(6, 512, peer.slavePath().c_str()), RS232_PORT_BUSY);
    EXPECT_EQ(CloseCom(COM), 0);
    EXPECT_EQ(CloseCom(COM), RS232_PORT_NOT_OPEN);
}

TEST(SerialOpen, PermissionDeniedNamesTheDialoutGroup)
{
    PtyPeer peer(COM);
    ASSERT_EQ(chmod(peer.slavePath().c_str(), 0), 0);
    pid_t kid = fork();
    ASSERT_GE(kid, 0);
    if (kid == 0) {
        // root passes any mode: drop to an ordinary user first.
        if (geteuid() == 0 && setuid(65534) != 0)
            _exit(2);
        _exit(openCom(COM, 512, peer.slavePath().c_str()) == RS232_PERMISSION_DENIED ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(kid, &status, 0), kid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

// --- a device that goes away ---------------------------------------------------

TEST(SerialLost, VanishingMidReadEndsTheReadAndReopenWorks)
{
    auto peer = std::make_unique<PtyPeer>(COM);
    ASSERT_EQ(openCom(), 0);
    SetComTime(COM, 5.0);
    peer->send("abc");
    ASSERT_TRUE(waitInQ(3));
    std::thread gone([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        peer->vanish();
    });
    char buf[10];
    double t0 = now();
    EXPECT_EQ(ComRd(COM, buf, 10), 3);  // what was queued, then no waiting
    EXPECT_EQ(ReturnRS232Err(), RS232_DEVICE_LOST);
    EXPECT_LT(now() - t0, 3.0);
    gone.join();
    EXPECT_EQ(std::string(buf, 3), "abc");
    t0 = now();
    EXPECT_EQ(ComRd(COM, buf, 10), RS232_DEVICE_LOST);
    EXPECT_EQ(ComWrt(COM, "at\r", 3), RS232_DEVICE_LOST);
    EXPECT_LT(now() - t0, 1.0);

    // The reader has stopped: no core spins on the dead device.
    double cpu0 = cpuSeconds();
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    EXPECT_LT(cpuSeconds() - cpu0, 0.3);

    // A new device on the same number: opening again (without a close first)
    // takes it.
    peer.reset();
    peer = std::make_unique<PtyPeer>(COM);
    ASSERT_EQ(openCom(), 0);
    EXPECT_EQ(ComWrt(COM, "sv\r", 3), 3);
    EXPECT_EQ(peer->receive(2.0, 3), "sv\r");
    peer->vanish();
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(CloseCom(COM), 0);  // a close of a lost port is harmless
    peer.reset();
    peer = std::make_unique<PtyPeer>(COM);
    ASSERT_EQ(openCom(), 0);
    peer->send("x");
    SetComTime(COM, 2.0);
    EXPECT_EQ(ComRd(COM, buf, 1), 1);
    EXPECT_EQ(CloseCom(COM), 0);
}

TEST(SerialLost, VanishingMidWriteEndsTheWrite)
{
    PtyPeer peer(COM);
    ASSERT_EQ(openCom(), 0);
    SetComTime(COM, 10.0);
    // Nobody reads the device side, so a large write fills the line and waits.
    const std::string big(1 << 20, 'w');
    std::thread gone([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        peer.vanish();
    });
    double t0 = now();
    int r = ComWrt(COM, big.data(), static_cast<int>(big.size()));
    double took = now() - t0;
    gone.join();
    EXPECT_EQ(ReturnRS232Err(), RS232_DEVICE_LOST);
    EXPECT_LT(r, static_cast<int>(big.size()));
    EXPECT_GE(took, 0.4);
    EXPECT_LT(took, 5.0);
    EXPECT_EQ(ComWrt(COM, "at\r", 3), RS232_DEVICE_LOST);
    EXPECT_EQ(CloseCom(COM), 0);
}

// --- two threads ---------------------------------------------------------------

TEST(SerialThreads, WritesFromATimerThreadWhileTheInterfaceThreadReads)
{
    PtyPeer peer(COM);
    ASSERT_EQ(openCom(), 0);
    CallbackLog cb;
    logA = &cb;
    ASSERT_EQ(InstallComCallback(COM, COM_EVENT_CHAR, 0, 13, callbackA, &cb), 0);
    constexpr int kRequests = 20;

    std::atomic<bool> done{false};
    std::thread device([&] {  // answers every "at" with ";1"
        std::string pending;
        int answered = 0;
        while (answered < kRequests && !done) {
            pending += peer.receive(0.05);
            size_t cr;
            while ((cr = pending.find('\r')) != std::string::npos) {
                pending.erase(0, cr + 1);
                peer.send(";1\r");
                ++answered;
            }
        }
    });
    std::atomic<int> shortWrites{0};
    std::thread timer([&] {  // the request timer: one write at a time
        for (int i = 0; i < kRequests; ++i) {
            {
                ComPortLock lock(COM);
                SetComTime(COM, 0.0);
                if (ComWrt(COM, "at\r", 3) != 3 || ReturnRS232Err() != 0)
                    ++shortWrites;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });
    // The interface thread reads directly and through the callback.
    std::string direct;
    auto total = [&] { return direct.size() + cb.read.size(); };
    double end = now() + 20.0;
    while (total() < 3u * kRequests && now() < end) {
        char buf[3];
        int r;
        {
            ComPortLock lock(COM);
            SetComTime(COM, 0.05);
            r = ComRd(COM, buf, 3);
        }
        if (r > 0)
            direct.append(buf, static_cast<size_t>(r));
        PumpFor(0.01);
    }
    done = true;
    timer.join();
    device.join();
    EXPECT_EQ(shortWrites, 0);
    EXPECT_EQ(total(), 3u * kRequests);
    std::string all = direct + cb.read;
    EXPECT_EQ(std::count(all.begin(), all.end(), '\r'), kRequests);
    EXPECT_EQ(cb.maxDepth, 1);
    EXPECT_EQ(CloseCom(COM), 0);
}

// A flush that falls while the reader thread holds a chunk that it has taken
// from the device but not yet queued discards that chunk too: no byte sent
// before a flush is read after it. The flush is moved over the reader's
// wake-up from round to round, so that some rounds meet that moment.
TEST(SerialThreads, FlushDiscardsTheChunkTheReaderHasInHand)
{
    PtyPeer peer(COM);
    ASSERT_EQ(openCom(), 0);
    ASSERT_EQ(SetComTime(COM, 2.0), 0);
    constexpr int kRounds = 4000;
    int stale = 0, missing = 0;
    for (int i = 0; i < kRounds; ++i) {
        peer.send("s");
        const auto at = std::chrono::steady_clock::now() + std::chrono::microseconds(i % 80);
        while (std::chrono::steady_clock::now() < at) {
        }
        ASSERT_EQ(FlushInQ(COM), 0);
        peer.send("f");
        char c = 0;
        while (ComRd(COM, &c, 1) == 1 && c != 'f')
            stale += c == 's';
        missing += c != 'f';
    }
    EXPECT_EQ(stale, 0);
    EXPECT_EQ(missing, 0);
    EXPECT_EQ(CloseCom(COM), 0);
}
