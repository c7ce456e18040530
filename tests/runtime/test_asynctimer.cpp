// Asynchronous timers: one timer thread, fixed-rate ticks, disable and
// discard semantics.
#include <gtest/gtest.h>

#include "asynctimer.h"
#include "interface.h"
#include "pump.h"

#include <atomic>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {
using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point t0)
{
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

// What a callback saw: the time and thread of each tick, and its arguments.
struct Recorder {
    std::mutex m;
    std::vector<double> times;  // seconds since t0, at callback entry
    std::vector<std::thread::id> threads;
    std::atomic<pid_t> tid{0};
    std::atomic<int> ticks{0};
    std::atomic<int> badArgs{0};
    std::atomic<bool> onInterface{false};
    std::atomic<int> sleepMs{0};
    std::atomic<int> sleepFirstMs{0};
    Clock::time_point t0 = Clock::now();

    std::vector<double> snapshot()
    {
        std::lock_guard lk(m);
        return times;
    }
};

int record(int reserved, int, int event, void *data, int d1, int d2)
{
    auto *r = static_cast<Recorder *>(data);
    if (reserved != 0 || event != EVENT_TIMER_TICK || d1 != 0 || d2 != 0)
        ++r->badArgs;
    if (OnInterfaceThread())
        r->onInterface = true;
    {
        std::lock_guard lk(r->m);
        r->times.push_back(secondsSince(r->t0));
        r->threads.push_back(std::this_thread::get_id());
    }
    r->tid = gettid();
    int n = r->ticks++;
    int ms = n == 0 && r->sleepFirstMs ? r->sleepFirstMs.load() : r->sleepMs.load();
    if (ms)
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    return 0;
}

bool waitTicks(Recorder &r, int n, double seconds)
{
    auto end = Clock::now() + std::chrono::duration<double>(seconds);
    while (r.ticks < n) {
        if (Clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// Whether a thread (by kernel id) still exists in this process.
bool threadAlive(pid_t tid)
{
    return std::filesystem::exists("/proc/self/task/" + std::to_string(tid));
}
} // namespace

TEST(AsyncTimerThreads, TimersShareOneTimerThreadAndTickAtTheirIntervals)
{
    Recorder a, b;
    int ta = NewAsyncTimer(0.05, -1, 1, record, &a);
    int tb = NewAsyncTimer(0.13, -1, 1, record, &b);
    ASSERT_GT(ta, 0);
    ASSERT_GT(tb, 0);
    EXPECT_NE(ta, tb);
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    EXPECT_EQ(DiscardAsyncTimer(ta), 0);
    EXPECT_EQ(DiscardAsyncTimer(tb), 0);

    // About 20 and 7 ticks in a second; a loaded machine may lose a few.
    EXPECT_GE(a.ticks, 14);
    EXPECT_LE(a.ticks, 21);
    EXPECT_GE(b.ticks, 5);
    EXPECT_LE(b.ticks, 8);
    auto ta0 = a.snapshot(), tb0 = b.snapshot();
    ASSERT_FALSE(ta0.empty());
    ASSERT_FALSE(tb0.empty());
    EXPECT_GE(ta0.front(), 0.045);  // the first tick comes one interval after enabling
    EXPECT_GE(tb0.front(), 0.125);
    EXPECT_EQ(a.badArgs + b.badArgs, 0);
    EXPECT_FALSE(a.onInterface || b.onInterface);
    std::thread::id worker = a.threads.front();
    EXPECT_NE(worker, std::this_thread::get_id());
    for (auto id : a.threads)
        EXPECT_EQ(id, worker);
    for (auto id : b.threads)
        EXPECT_EQ(id, worker);

    // The last discard ends the timer thread; a new timer starts another.
    ASSERT_NE(a.tid, 0);
    EXPECT_TRUE(PumpUntil([&] { return !threadAlive(a.tid); }, 2.0));
    Recorder c;
    int tc = NewAsyncTimer(0.02, -1, 1, record, &c);
    ASSERT_GT(tc, 0);
    EXPECT_TRUE(waitTicks(c, 2, 3.0));
    EXPECT_EQ(DiscardAsyncTimer(tc), 0);
    EXPECT_NE(c.threads.front(), std::this_thread::get_id());
    EXPECT_NE(c.tid, a.tid);
    EXPECT_FALSE(threadAlive(c.tid));
}

TEST(AsyncTimerThreads, FixedRateScheduleDoesNotAddCallbackTime)
{
    // Each callback takes 20 ms of a 50 ms period: sleeping the interval
    // after each callback would give a mean period of 70 ms.
    Recorder r;
    r.sleepMs = 20;
    int t = NewAsyncTimer(0.05, -1, 1, record, &r);
    ASSERT_GT(t, 0);
    ASSERT_TRUE(waitTicks(r, 21, 5.0));
    DiscardAsyncTimer(t);
    auto times = r.snapshot();
    double mean = (times[20] - times[0]) / 20;
    EXPECT_GE(mean, 0.048);
    EXPECT_LE(mean, 0.056);
}

TEST(AsyncTimerThreads, OverrunSkipsMissedTicksInsteadOfBursting)
{
    Recorder r;
    r.sleepFirstMs = 180;  // covers three more due times
    int t = NewAsyncTimer(0.05, -1, 1, record, &r);
    ASSERT_GT(t, 0);
    ASSERT_TRUE(waitTicks(r, 4, 5.0));
    DiscardAsyncTimer(t);
    auto times = r.snapshot();
    // The second tick is at the first due time after the slow callback
    // ended (at about 0.23 s: the grid point 0.25 s), the third one period later.
    EXPECT_GE(times[1] - times[0], 0.185);
    EXPECT_GE(times[2] - times[1], 0.035);
    EXPECT_GE(times[3] - times[2], 0.035);
}

TEST(AsyncTimerThreads, DisableStopsTicksAndEnableRestartsTheSchedule)
{
    Recorder r;
    r.sleepMs = 30;
    int t = NewAsyncTimer(0.01, -1, 0, record, &r);
    ASSERT_GT(t, 0);
    int enabled = -1;
    ASSERT_EQ(GetAsyncTimerAttribute(t, ASYNC_ATTR_ENABLED, &enabled), 0);
    EXPECT_EQ(enabled, 0);
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(r.ticks, 0);  // created disabled

    ASSERT_EQ(SetAsyncTimerAttribute(t, ASYNC_ATTR_ENABLED, 1), 0);
    ASSERT_TRUE(waitTicks(r, 3, 3.0));
    // Disabling does not wait for the tick under way; none starts after it.
    auto t0 = Clock::now();
    ASSERT_EQ(SetAsyncTimerAttribute(t, ASYNC_ATTR_ENABLED, 0), 0);
    EXPECT_LT(secondsSince(t0), 0.02);
    int atDisable = r.ticks;
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
    EXPECT_EQ(r.ticks, atDisable);

    // Enabling again: the first tick one interval from now.
    r.sleepMs = 0;
    ASSERT_EQ(SetAsyncTimerAttribute(t, ASYNC_ATTR_INTERVAL, 0.3), 0);
    auto enabledAt = Clock::now();
    ASSERT_EQ(SetAsyncTimerAttribute(t, ASYNC_ATTR_ENABLED, 1), 0);
    ASSERT_TRUE(waitTicks(r, atDisable + 1, 3.0));
    double first = secondsSince(enabledAt);
    EXPECT_GE(first, 0.29);
    EXPECT_LT(first, 0.8);
    DiscardAsyncTimer(t);
}

TEST(AsyncTimerThreads, IntervalChangesWhileEnabled)
{
    Recorder r;
    int t = NewAsyncTimer(0.03, -1, 1, record, &r);
    ASSERT_GT(t, 0);
    ASSERT_TRUE(waitTicks(r, 3, 3.0));
    ASSERT_EQ(SetAsyncTimerAttribute(t, ASYNC_ATTR_INTERVAL, 0.25), 0);
    double interval = 0;
    ASSERT_EQ(GetAsyncTimerAttribute(t, ASYNC_ATTR_INTERVAL, &interval), 0);
    EXPECT_DOUBLE_EQ(interval, 0.25);
    int atChange = r.ticks;
    ASSERT_TRUE(waitTicks(r, atChange + 3, 5.0));
    DiscardAsyncTimer(t);
    auto times = r.snapshot();
    for (int i = atChange + 1; i < atChange + 3; ++i) {
        EXPECT_GE(times[i] - times[i - 1], 0.24);
        EXPECT_LT(times[i] - times[i - 1], 0.5);
    }
}

TEST(AsyncTimerThreads, CountedTimerStopsAfterItsTicks)
{
    Recorder r;
    int t = NewAsyncTimer(0.02, 3, 1, record, &r);
    ASSERT_GT(t, 0);
    ASSERT_TRUE(waitTicks(r, 3, 3.0));
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    EXPECT_EQ(r.ticks, 3);
    int enabled = -1;
    ASSERT_EQ(GetAsyncTimerAttribute(t, ASYNC_ATTR_ENABLED, &enabled), 0);
    EXPECT_EQ(enabled, 0);
    EXPECT_EQ(DiscardAsyncTimer(t), 0);
}

namespace {
struct SlowCallback {
    std::atomic<int> entered{0};
    std::atomic<int> finished{0};
    std::atomic<bool> waitOnInterface{false};
    std::atomic<bool> discardSelf{false};
    std::atomic<int> selfDiscardResult{1};
    int id = 0;
};

int slow(int, int timerId, int, void *data, int, int)
{
    auto *s = static_cast<SlowCallback *>(data);
    ++s->entered;
    if (s->discardSelf) {
        s->selfDiscardResult = DiscardAsyncTimer(timerId);
    } else if (s->waitOnInterface) {
        // As a popup raised on the timer thread does.
        RunOnInterfaceThread([] { std::this_thread::sleep_for(std::chrono::milliseconds(50)); });
    } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
    ++s->finished;
    return 0;
}
} // namespace

TEST(AsyncTimerThreads, DiscardWaitsForTheRunningCallbackAndNothingRunsAfter)
{
    SlowCallback s;
    int t = NewAsyncTimer(0.02, -1, 1, slow, &s);
    ASSERT_GT(t, 0);
    ASSERT_TRUE(PumpUntil([&] { return s.entered > 0; }, 3.0));
    auto t0 = Clock::now();
    EXPECT_EQ(DiscardAsyncTimer(t), 0);
    EXPECT_GT(secondsSince(t0), 0.1);  // it waited for the 300 ms callback
    EXPECT_EQ(s.finished, s.entered);
    int entered = s.entered;
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(s.entered, entered);
    EXPECT_LT(SetAsyncTimerAttribute(t, ASYNC_ATTR_ENABLED, 1), 0);
}

TEST(AsyncTimerThreads, DiscardNeverDeadlocks)
{
    // Inside its own callback: marks it discarded and returns at once.
    SlowCallback self;
    self.discardSelf = true;
    int t = NewAsyncTimer(0.02, -1, 1, slow, &self);
    ASSERT_GT(t, 0);
    ASSERT_TRUE(PumpUntil([&] { return self.finished > 0; }, 3.0));
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    EXPECT_EQ(self.entered, 1);
    EXPECT_EQ(self.selfDiscardResult, 0);
    EXPECT_LT(DiscardAsyncTimer(t), 0);

    // On the interface thread, while the callback waits on the interface thread.
    SlowCallback waiting;
    waiting.waitOnInterface = true;
    t = NewAsyncTimer(0.02, -1, 1, slow, &waiting);
    ASSERT_GT(t, 0);
    while (waiting.entered == 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));  // no events pumped
    EXPECT_EQ(DiscardAsyncTimer(t), 0);
    EXPECT_EQ(waiting.finished, waiting.entered);
}

TEST(AsyncTimerThreads, BadIdsAndArgumentsGiveNegativeResults)
{
    Recorder r;
    EXPECT_LT(NewAsyncTimer(0.0, -1, 0, record, &r), 0);
    EXPECT_LT(NewAsyncTimer(-1.0, -1, 0, record, &r), 0);
    EXPECT_LT(NewAsyncTimer(0.1, 0, 0, record, &r), 0);
    EXPECT_LT(NewAsyncTimer(0.1, -2, 0, record, &r), 0);
    EXPECT_LT(NewAsyncTimer(0.1, -1, 0, nullptr, &r), 0);

    int t = NewAsyncTimer(0.1, -1, 0, record, &r);
    ASSERT_GT(t, 0);
    void *data = nullptr;
    ASSERT_EQ(GetAsyncTimerAttribute(t, ASYNC_ATTR_CALLBACK_DATA, &data), 0);
    EXPECT_EQ(data, &r);
    EXPECT_EQ(SetAsyncTimerAttribute(t, 999, 1), ASYNC_TIMER_ERR_BAD_ATTRIBUTE);
    EXPECT_EQ(SetAsyncTimerAttribute(t, ASYNC_ATTR_INTERVAL, 0.0), ASYNC_TIMER_ERR_BAD_ARGUMENT);
    EXPECT_EQ(SetAsyncTimerAttribute(t, ASYNC_ATTR_COUNT, 5), ASYNC_TIMER_ERR_BAD_ATTRIBUTE);
    EXPECT_EQ(GetAsyncTimerAttribute(t, ASYNC_ATTR_ENABLED, nullptr), ASYNC_TIMER_ERR_BAD_ARGUMENT);
    ASSERT_EQ(DiscardAsyncTimer(t), 0);

    int value = 0;
    for (int id : {0, -1, t, t + 1000}) {
        SCOPED_TRACE(id);
        EXPECT_LT(SetAsyncTimerAttribute(id, ASYNC_ATTR_ENABLED, 1), 0);
        EXPECT_LT(GetAsyncTimerAttribute(id, ASYNC_ATTR_ENABLED, &value), 0);
        EXPECT_LT(DiscardAsyncTimer(id), 0);
    }
    EXPECT_EQ(r.ticks, 0);
}
