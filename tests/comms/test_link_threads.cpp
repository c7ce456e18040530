// Requests written from a timer thread while the interface thread reads the
// replies; what holds the port's lock while the other thread waits for it.
#include "link_fixture.h"

#include <chrono>
#include <thread>

namespace {

using namespace std::chrono_literals;

template <class Pred>
bool waitFor(Pred pred, std::chrono::milliseconds limit)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!pred()) {
        if (std::chrono::steady_clock::now() >= end)
            return false;
        std::this_thread::sleep_for(1ms);
    }
    return true;
}

} // namespace

class LinkThreads : public LinkTest {
protected:
    // An error popup that first looks whether another thread gets the port
    // while it is up, then shows the link's own popup.
    static inline std::atomic<int> popupsUp{0};
    static inline std::atomic<int> portFreeAtPopup{0};
    static inline std::mutex probeMutex;
    static inline std::vector<std::thread> probes;

    static void probingMessageBox(const char *title, int status, char log)
    {
        ++popupsUp;
        auto got = std::make_shared<std::atomic<bool>>(false);
        {
            std::lock_guard<std::mutex> g(probeMutex);
            probes.emplace_back([got] {
                ComPortLock lock(LinkPort());
                *got = true;
            });
        }
        if (waitFor([&] { return got->load(); }, 3000ms))
            ++portFreeAtPopup;
        commMessageBox(title, status, log);
    }

    void SetUp() override
    {
        LinkTest::SetUp();
        popupsUp = 0;
        portFreeAtPopup = 0;
        LinkProfile p = CurrentLinkProfile();
        p.commMessageBox = probingMessageBox;
        LinkSetup(p, LinkDevice{&rec.comPort, &rec.writeTimeout, &rec.rxWatchdog});
    }
    void TearDown() override
    {
        std::lock_guard<std::mutex> g(probeMutex);
        for (std::thread &t : probes)
            t.join();
        probes.clear();
        LinkTest::TearDown();
    }
};

TEST_F(LinkThreads, RequestsAndRepliesInterleave)
{
    open();
    ASSERT_EQ(InstallComCallback(5, COM_EVENT_CHAR, 0, '\r', Event_Char_Detect_Func, nullptr), 0);
    constexpr int requests = 40;
    std::atomic<bool> stop{false};
    // The recorder answers every request line.
    std::thread device([&] {
        std::string pending;
        while (!stop) {
            pending += peer->receive(0.05, 1);
            size_t cr;
            while ((cr = pending.find('\r')) != std::string::npos) {
                pending.erase(0, cr + 1);
                peer->send(";00234\r");
            }
        }
    });
    std::atomic<int> sent{0};
    std::thread timer([&] {
        for (int i = 0; i < requests; ++i) {
            sent += SendMsg(2 + (i % 2), 0);
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
        }
    });
    PumpUntil([&] { return sent.load() == requests && handled.load() >= requests - 2; }, 10.0);
    // A reply may be flushed away by the next request if it comes late; most
    // arrive in time and none is torn.
    timer.join();
    stop = true;
    device.join();
    EXPECT_EQ(sent.load(), requests);
    EXPECT_GE(handled.load(), requests / 2);
    EXPECT_EQ(lastHandled.substr(0, 7), ";00234\r");
    EXPECT_EQ(popups.count(), 0u);
}

// The timer thread's writes set the port's time-out to the write's 0 s; a
// reader of the interface thread still waits its own 5 s or 1 s for a reply
// that comes a little later.
TEST_F(LinkThreads, ReadersKeepTheirTimeOutWhileTheTimerThreadWrites)
{
    open();
    std::atomic<bool> stop{false};
    std::thread timer([&] {
        while (!stop) {
            SetComTime(LinkPort(), rec.writeTimeout);
            std::this_thread::yield();
        }
    });
    auto replyLater = [&](const char *reply) {
        return std::thread([this, reply] {
            std::this_thread::sleep_for(30ms);
            peer->send(reply);
        });
    };
    constexpr int kFramed = 40, kRaw = 5;
    int framed = 0, raw = 0;
    for (int i = 0; i < kFramed; ++i) {
        std::thread device = replyLater(";25\r");
        framed += GetMsg();
        device.join();
    }
    for (int i = 0; i < kRaw; ++i) {
        std::thread device = replyLater("25");
        raw += GetPort() == 1;
        device.join();
    }
    stop = true;
    timer.join();
    EXPECT_EQ(framed, kFramed);
    EXPECT_EQ(raw, kRaw);
    EXPECT_EQ(popupsUp.load(), 0);
}

// A handler that the writer's events run may wait for the timer thread,
// whose write waits for the port: the writer does not hold the port then.
TEST_F(LinkThreads, EventsThatTheWriterProcessesMayWaitForTheTimerThread)
{
    open();
    std::atomic<int> timerSent{-1};
    bool timerDoneInTime = false;
    std::thread timer;
    PostToInterfaceThread([&] {
        timer = std::thread([&] { timerSent = SendMsg(4, 0); });
        timerDoneInTime = waitFor([&] { return timerSent.load() >= 0; }, 3000ms);
    });
    EXPECT_EQ(SendMsg(2, 0), 1);
    ASSERT_TRUE(timer.joinable()) << "the writer processed no events";
    timer.join();
    EXPECT_TRUE(timerDoneInTime);
    EXPECT_EQ(timerSent.load(), 1);
    EXPECT_EQ(peer->receive(1.0, 6), "st\rat\r");  // flush, events, write
}

// Every error popup of the link, on either thread, is up while the other
// thread can have the port (the timer thread's popup waits for the
// interface thread, whose receive callback takes the port).
TEST_F(LinkThreads, ErrorPopupsLeaveThePortFree)
{
    open();
    peer->send(std::string(50, 'n') + ";7\r");
    EXPECT_EQ(GetMsg(), 0);  // no start within 50 bytes
    FlushInQ(5);
    peer->vanish();
    EXPECT_EQ(GetPort(), -1);  // the device has gone
    EXPECT_EQ(SendMsg(2, 0), 0);
    std::atomic<int> timerSent{-1};
    std::thread timer([&] { timerSent = SendMsg(3, 0); });
    EXPECT_TRUE(PumpUntil([&] { return timerSent.load() >= 0; }, 10.0));
    timer.join();
    EXPECT_EQ(timerSent.load(), 0);
    EXPECT_EQ(popupsUp.load(), 4);
    EXPECT_EQ(portFreeAtPopup.load(), 4);
    EXPECT_EQ(popups.count(), 4u);
    EXPECT_EQ(errLines(), 4);
}
