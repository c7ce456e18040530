// The interface thread's blocking waits: while Delay (and so any wait built
// on KeepWindowsAlive) blocks, the windows are served and program code is
// held back until the wait is over.
#include "ui_fixture.h"

#include "interface.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QMetaObject>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {

class KeepWindowsAliveThreads : public UiTest {
protected:
    // Runs work on another thread shortly after a blocking Delay has begun on
    // this one, and returns when both are done.
    template <class Work>
    void duringDelay(double seconds, Work work)
    {
        std::thread other([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            work();
        });
        Delay(seconds);
        delayOver = true;
        other.join();
    }
    std::atomic<bool> delayOver{false};
};

TEST_F(KeepWindowsAliveThreads, PostedCallsWaitForTheEndOfTheWaitAndKeepTheirOrder)
{
    std::vector<int> order;
    std::atomic<int> ranDuring{0};
    duringDelay(0.5, [&] {
        for (int i = 0; i < 5; ++i) {
            PostToInterfaceThread([&, i] {
                if (!delayOver)
                    ++ranDuring;
                order.push_back(i);
            });
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
        }
    });
    EXPECT_TRUE(order.empty());
    ASSERT_TRUE(PumpUntil([&] { return order.size() == 5; }, 2.0));
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(ranDuring.load(), 0);
}

TEST_F(KeepWindowsAliveThreads, AnotherThreadsRunOnInterfaceThreadWaitsForTheEndOfTheWait)
{
    std::atomic<bool> ranDuring{false}, ran{false};
    std::thread other([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        RunOnInterfaceThread([&] {
            ranDuring = !delayOver;
            ran = true;
        });
    });
    Delay(0.4);
    delayOver = true;
    EXPECT_FALSE(ran.load());
    ASSERT_TRUE(PumpUntil([&] { return ran.load(); }, 2.0));
    other.join();
    EXPECT_FALSE(ranDuring.load());
}

TEST_F(KeepWindowsAliveThreads, CloseRequestDuringTheWaitReachesThePanelAfterIt)
{
    DisplayPanel(panel);
    PumpFor(0.05);
    QWindow *window = PanelWidget(panel)->window()->windowHandle();
    ASSERT_TRUE(window);
    std::atomic<bool> asked{false};
    duringDelay(0.4, [&] {
        // As the window manager would: the window is asked to close.
        QMetaObject::invokeMethod(window, [&] {
            window->close();
            asked = true;
        }, Qt::QueuedConnection);
    });
    EXPECT_TRUE(asked.load()) << "window calls go on during the wait";
    EXPECT_TRUE(rec().of(EVENT_CLOSE).empty());
    ASSERT_TRUE(PumpUntil([] { return !rec().of(EVENT_CLOSE).empty(); }, 2.0));
    EXPECT_EQ(rec().of(EVENT_CLOSE)[0].panel, panel);
    EXPECT_TRUE(PanelWidget(panel)->isVisible());
}

} // namespace

namespace {

// Calls posted together run from one wake-up of the interface thread; the
// ones queued behind a call that opens a popup still run in the popup's loop,
// and a token Qt drops unrun holds up none of the calls posted after it.
TEST(PostedCalls, CallsQueuedBehindAPopupRunInItsLoop)
{
    std::atomic<bool> secondRan{false};
    bool ranInsidePopup = false;
    QEventLoop *popup = nullptr;
    PostToInterfaceThread([&] {
        QEventLoop loop;
        popup = &loop;
        QTimer::singleShot(2000, &loop, &QEventLoop::quit);
        loop.exec();
        popup = nullptr;
    });
    PostToInterfaceThread([&] {
        secondRan = true;
        ranInsidePopup = popup != nullptr;
        if (popup)
            popup->quit();
    });
    ASSERT_TRUE(PumpUntil([&] { return secondRan.load() && !popup; }, 3.0));
    EXPECT_TRUE(ranInsidePopup);
}

TEST(PostedCalls, ProcessSystemEventsInsideAPostedCallRunsTheCallsBehindIt)
{
    std::vector<int> order;
    PostToInterfaceThread([&] {
        order.push_back(1);
        ProcessSystemEvents();
        order.push_back(3);
    });
    PostToInterfaceThread([&] { order.push_back(2); });
    ASSERT_TRUE(PumpUntil([&] { return order.size() == 3; }, 2.0));
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
}

// A call that may wait runs when its time is up, or with the first call
// posted after it, in its place; inside a blocking wait it waits too.
TEST(PostedCalls, ACallThatMayWaitRunsByItsTimeOrWithALaterCall)
{
    std::vector<int> order;
    std::thread([&] { PostToInterfaceThreadWithin(1500, [&] { order.push_back(1); }); }).join();
    PumpFor(0.2);
    EXPECT_TRUE(order.empty());
    ASSERT_TRUE(PumpUntil([&] { return order.size() == 1; }, 5.0));

    std::thread([&] {
        PostToInterfaceThreadWithin(60000, [&] { order.push_back(2); });
        PostToInterfaceThread([&] { order.push_back(3); });
    }).join();
    ASSERT_TRUE(PumpUntil([&] { return order.size() == 3; }, 2.0));
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));

    std::thread other([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        PostToInterfaceThreadWithin(10, [&] { order.push_back(4); });
    });
    Delay(0.5);
    other.join();
    EXPECT_EQ(order.size(), 3u);  // not inside the wait
    ASSERT_TRUE(PumpUntil([&] { return order.size() == 4; }, 2.0));
}

TEST(PostedCalls, ADroppedTokenHoldsUpNoLaterCall)
{
    std::vector<int> order;
    std::thread([&] { PostToInterfaceThread([&] { order.push_back(1); }); }).join();
    QCoreApplication::removePostedEvents(QCoreApplication::instance(), QEvent::MetaCall);
    std::thread([&] { PostToInterfaceThread([&] { order.push_back(2); }); }).join();
    ASSERT_TRUE(PumpUntil([&] { return order.size() == 2; }, 2.0));
    EXPECT_EQ(order, (std::vector<int>{1, 2}));
}

} // namespace
