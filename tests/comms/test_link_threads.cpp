// Requests written from a timer thread while the interface thread reads the
// replies through the receive callback.
#include "link_fixture.h"

#include <thread>

class LinkThreads : public LinkTest {};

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
