// Idle events of the main callback.
#include "idle.h"
#include "interface.h"
#include "pump.h"
#include "uiconst.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

int calls = 0;
int depth = 0, deepest = 0;
int lastEvent = 0;
void *lastData = nullptr;

int counting(int, int, int event, void *data, int, int)
{
    ++calls;
    lastEvent = event;
    lastData = data;
    return 0;
}

// Stays inside for a while with the event loop running, as a popup would.
int lingering(int, int, int, void *, int, int)
{
    ++calls;
    deepest = std::max(deepest, ++depth);
    PumpFor(0.2);
    --depth;
    return 0;
}

// The event loop as the programs run it: it sleeps between events (the
// pumping above never does).
void RunLoopFor(double seconds)
{
    QEventLoop loop;
    QTimer::singleShot(static_cast<int>(seconds * 1000), &loop, &QEventLoop::quit);
    loop.exec();
}

int timerDelayMs = -1;
QElapsedTimer sinceStart;
// Starts a short timer on its first idle event.
int startingATimer(int, int, int, void *, int, int)
{
    if (calls++ == 0) {
        sinceStart.start();
        QTimer::singleShot(30, [] { timerDelayMs = static_cast<int>(sinceStart.elapsed()); });
    }
    return 0;
}

// Runs a loop of its own on its second idle event, as a popup would.
int loopingOnce(int, int, int, void *, int, int)
{
    if (++calls == 2) {
        deepest = std::max(deepest, ++depth);
        RunLoopFor(0.2);
        --depth;
    }
    return 0;
}

// Takes itself away on its fifth idle event.
int removingItself(int, int, int, void *, int, int)
{
    if (++calls == 5)
        InstallMainCallback(nullptr, nullptr, 0);
    return 0;
}

class Idle : public ::testing::Test {
protected:
    void SetUp() override { calls = depth = deepest = lastEvent = 0; }
    void TearDown() override { InstallMainCallback(nullptr, nullptr, 0); }
};

} // namespace

TEST_F(Idle, EventsComeAtTheSetRateOnlyWhileInstalledWithIdleOn)
{
    int tag = 0;
    ASSERT_EQ(SetIdleEventRate(25), 0);
    EXPECT_EQ(GetIdleEventRate(), 25);
    ASSERT_EQ(InstallMainCallback(counting, &tag, 1), 0);
    PumpFor(1.0);
    // 40 a second at 25 ms; the loop's own timing may drop a few.
    EXPECT_GE(calls, 30);
    EXPECT_LE(calls, 42);
    EXPECT_EQ(lastEvent, EVENT_IDLE);
    EXPECT_EQ(lastData, &tag);

    InstallMainCallback(counting, &tag, 0);  // installed, idle events off
    int before = calls;
    PumpFor(0.3);
    EXPECT_EQ(calls, before);

    InstallMainCallback(counting, &tag, 1);
    PumpFor(0.2);
    EXPECT_GT(calls, before);
    InstallMainCallback(nullptr, nullptr, 1);  // removed
    before = calls;
    PumpFor(0.3);
    EXPECT_EQ(calls, before);
    EXPECT_LT(SetIdleEventRate(-1), 0);
}

TEST_F(Idle, ATickDuringTheCallbacksOwnEventLoopIsDropped)
{
    SetIdleEventRate(10);
    InstallMainCallback(lingering, nullptr, 1);
    PumpFor(0.7);
    EXPECT_GE(calls, 2);
    EXPECT_EQ(deepest, 1);
}

// In the loop that sleeps, the idle events come straight from its sleep;
// whatever else comes meanwhile still runs at once.
TEST_F(Idle, InTheSleepingLoopTheEventsKeepTheRateAndOtherWorkRunsOnTime)
{
    SetIdleEventRate(25);
    InstallMainCallback(counting, nullptr, 1);
    RunLoopFor(1.0);
    EXPECT_GE(calls, 34);
    EXPECT_LE(calls, 42);

    // A call posted from another thread between two events far apart.
    SetIdleEventRate(300);
    RunLoopFor(0.1);
    std::atomic<int> ranAfterMs{-1};
    QElapsedTimer posted;
    std::thread poster([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        posted.start();
        PostToInterfaceThread([&] { ranAfterMs = static_cast<int>(posted.elapsed()); });
    });
    RunLoopFor(0.4);
    poster.join();
    EXPECT_GE(ranAfterMs.load(), 0);
    EXPECT_LT(ranAfterMs.load(), 150);

    // A timer the callback starts is seen within a tenth of a second or so.
    calls = 0;
    timerDelayMs = -1;
    SetIdleEventRate(25);
    InstallMainCallback(startingATimer, nullptr, 1);
    RunLoopFor(0.5);
    EXPECT_GE(timerDelayMs, 30);
    EXPECT_LT(timerDelayMs, 250);
}

TEST_F(Idle, InTheSleepingLoopACallbackMayRunALoopOrTakeItselfAway)
{
    SetIdleEventRate(10);
    InstallMainCallback(loopingOnce, nullptr, 1);
    RunLoopFor(0.6);
    EXPECT_EQ(deepest, 1);
    EXPECT_GE(calls, 10);  // on after its own loop ended

    calls = 0;
    InstallMainCallback(removingItself, nullptr, 1);
    RunLoopFor(0.3);
    EXPECT_EQ(calls, 5);
}
