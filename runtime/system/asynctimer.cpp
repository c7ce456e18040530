#include "asynctimer.h"

#include "interface.h"

#include <QCoreApplication>
#include <QEvent>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <mutex>
#include <system_error>
#include <thread>

namespace {
using Clock = std::chrono::steady_clock;
using Ns = std::chrono::nanoseconds;

thread_local bool onTimerThread = false;

struct Timer {
    AsyncTimerCallbackPtr callback = nullptr;
    void *data = nullptr;
    Ns interval{0};
    int count = -1;        // ticks per enable, -1 = without end
    int left = -1;         // ticks left in this enable
    bool enabled = false;
    bool discarded = false;  // discarded while its callback ran; erased after it
    bool running = false;
    Clock::time_point lastDue{};  // due time of the last tick (or of the enable)
    Clock::time_point nextDue{};
};

// Seconds to whole nanoseconds, so that the schedule adds exact integers
// and 9920 ticks of 278.7 s land where they should.
bool toInterval(double seconds, Ns &out)
{
    if (!std::isfinite(seconds) || seconds <= 0 || seconds > 1.0e8)
        return false;
    long long ns = std::llround(seconds * 1e9);
    if (ns < 1)
        return false;
    out = Ns(ns);
    return true;
}

class TimerThread {
public:
    static TimerThread &instance()
    {
        // Never destroyed: a callback still running at exit must not find
        // its timer table gone. The thread is stopped by an exit handler.
        static TimerThread *self = [] {
            auto *t = new TimerThread;
            std::atexit([] { TimerThread::instance().shutdown(); });
            return t;
        }();
        return *self;
    }

    int create(double interval, int count, int initialState, AsyncTimerCallbackPtr cb, void *data)
    {
        Timer t;
        if (!cb || count == 0 || count < -1 || !toInterval(interval, t.interval))
            return ASYNC_TIMER_ERR_BAD_ARGUMENT;
        t.callback = cb;
        t.data = data;
        t.count = t.left = count;
        std::thread old;
        int id;
        {
            std::lock_guard lk(m_);
            if (stopping_)
                return ASYNC_TIMER_ERR_NO_THREAD;
            if (!running_) {
                old = std::move(worker_);  // a worker that has ended or is ending
                try {
                    std::uint64_t gen = ++gen_;
                    worker_ = std::thread([this, gen] { loop(gen); });
                } catch (const std::system_error &) {
                    return ASYNC_TIMER_ERR_NO_THREAD;
                }
                running_ = true;
            }
            id = nextId_++;
            if (initialState)
                enableLocked(t, Clock::now());
            timers_.emplace(id, t);
        }
        wake_.notify_all();
        if (old.joinable())
            old.join();
        return id;
    }

    int set(int id, int attribute, double value)
    {
        std::lock_guard lk(m_);
        Timer *t = findLocked(id);
        if (!t)
            return ASYNC_TIMER_ERR_BAD_ID;
        auto now = Clock::now();
        switch (attribute) {
        case ASYNC_ATTR_ENABLED:
            if (value != 0) {
                if (!t->enabled)
                    enableLocked(*t, now);
            } else {
                t->enabled = false;
            }
            break;
        case ASYNC_ATTR_INTERVAL: {
            Ns interval;
            if (!toInterval(value, interval))
                return ASYNC_TIMER_ERR_BAD_ARGUMENT;
            t->interval = interval;
            if (t->enabled)
                t->nextDue = std::max(t->lastDue + interval, now);
            break;
        }
        default:
            return ASYNC_TIMER_ERR_BAD_ATTRIBUTE;
        }
        wake_.notify_all();
        return 0;
    }

    int get(int id, int attribute, void *value)
    {
        if (!value)
            return ASYNC_TIMER_ERR_BAD_ARGUMENT;
        std::lock_guard lk(m_);
        Timer *t = findLocked(id);
        if (!t)
            return ASYNC_TIMER_ERR_BAD_ID;
        switch (attribute) {
        case ASYNC_ATTR_ENABLED:
            *static_cast<int *>(value) = t->enabled ? 1 : 0;
            return 0;
        case ASYNC_ATTR_INTERVAL:
            *static_cast<double *>(value) = std::chrono::duration<double>(t->interval).count();
            return 0;
        case ASYNC_ATTR_COUNT:
            *static_cast<int *>(value) = t->count < 0 ? -1 : (t->enabled ? t->left : t->count);
            return 0;
        case ASYNC_ATTR_CALLBACK_DATA:
            *static_cast<void **>(value) = t->data;
            return 0;
        default:
            return ASYNC_TIMER_ERR_BAD_ATTRIBUTE;
        }
    }

    int discard(int id)
    {
        std::unique_lock lk(m_);
        Timer *t = findLocked(id);
        if (!t)
            return ASYNC_TIMER_ERR_BAD_ID;
        if (t->running) {
            t->discarded = true;
            t->enabled = false;
            // From inside its own callback: the worker erases it afterwards.
            if (onTimerThread)
                return 0;
            // Otherwise wait until the worker has erased it.
            waitWhile(lk, [this, id] { return timers_.count(id) != 0; });
            return 0;
        }
        timers_.erase(id);
        if (timers_.empty() && running_ && !onTimerThread) {
            // The last timer: stop the worker now.
            ++gen_;
            running_ = false;
            std::thread old = std::move(worker_);
            lk.unlock();
            wake_.notify_all();
            old.join();
        }
        return 0;
    }

    int waitForTick(int id)
    {
        std::unique_lock lk(m_);
        if (!findLocked(id))
            return ASYNC_TIMER_ERR_BAD_ID;
        if (onTimerThread)
            return 0;  // the tick under way is the caller itself
        waitWhile(lk, [this, id] {
            auto it = timers_.find(id);
            return it != timers_.end() && it->second.running;
        });
        return 0;
    }

private:
    TimerThread() = default;

    // Waits with m_ held by lk until busy() is false. On the interface thread
    // the calls posted to it are delivered meanwhile: the callback may be
    // waiting for one of them.
    template <class Busy>
    void waitWhile(std::unique_lock<std::mutex> &lk, Busy busy)
    {
        const bool interfaceThread = OnInterfaceThread();
        while (busy()) {
            idle_.wait_for(lk, std::chrono::milliseconds(5));
            if (interfaceThread && busy()) {
                lk.unlock();
                if (QCoreApplication *app = QCoreApplication::instance())
                    QCoreApplication::sendPostedEvents(app, QEvent::MetaCall);
                lk.lock();
            }
        }
    }

    Timer *findLocked(int id)
    {
        auto it = timers_.find(id);
        if (it == timers_.end() || it->second.discarded)
            return nullptr;
        return &it->second;
    }

    static void enableLocked(Timer &t, Clock::time_point now)
    {
        t.enabled = true;
        t.left = t.count;
        t.lastDue = now;
        t.nextDue = now + t.interval;
    }

    void loop(std::uint64_t gen)
    {
        onTimerThread = true;
        std::unique_lock lk(m_);
        while (gen_ == gen && !stopping_ && !timers_.empty()) {
            auto due = timers_.end();
            for (auto it = timers_.begin(); it != timers_.end(); ++it) {
                const Timer &t = it->second;
                if (t.enabled && !t.discarded && (due == timers_.end() || t.nextDue < due->second.nextDue))
                    due = it;
            }
            if (due == timers_.end()) {
                wake_.wait(lk);
                continue;
            }
            if (due->second.nextDue > Clock::now()) {
                // A copy: a discard may erase the entry while we wait.
                const auto until = due->second.nextDue;
                wake_.wait_until(lk, until);
                continue;
            }
            const int id = due->first;
            Timer &t = due->second;
            t.lastDue = t.nextDue;
            t.nextDue += t.interval;
            if (t.left > 0 && --t.left == 0)
                t.enabled = false;
            t.running = true;
            AsyncTimerCallbackPtr cb = t.callback;
            void *data = t.data;
            lk.unlock();
            cb(0, id, EVENT_TIMER_TICK, data, 0, 0);
            lk.lock();
            auto it = timers_.find(id);  // still there: only this thread erases a running timer
            Timer &done = it->second;
            done.running = false;
            if (done.discarded) {
                timers_.erase(it);
            } else if (done.enabled) {
                // Overrun (or a late wake-up): skip the ticks that are past,
                // keep the phase of the schedule.
                auto now = Clock::now();
                if (done.nextDue <= now) {
                    auto missed = (now - done.nextDue) / done.interval + 1;
                    done.nextDue += missed * done.interval;
                }
            }
            idle_.notify_all();
        }
        if (gen_ == gen)
            running_ = false;  // ended by itself; joined by the next start or at exit
        idle_.notify_all();
    }

    void shutdown()
    {
        std::unique_lock lk(m_);
        stopping_ = true;
        for (auto &[id, t] : timers_)
            t.enabled = false;
        wake_.notify_all();
        // Give a callback under way a moment to finish; a worker stuck in
        // one is left behind rather than hanging the exit.
        bool idle = idle_.wait_for(lk, std::chrono::seconds(2), [this] {
            for (auto &[id, t] : timers_)
                if (t.running)
                    return false;
            return true;
        });
        std::thread old = std::move(worker_);
        running_ = false;
        lk.unlock();
        if (!old.joinable())
            return;
        if (idle && old.get_id() != std::this_thread::get_id())
            old.join();
        else
            old.detach();
    }

    std::mutex m_;
    std::condition_variable wake_;  // to the worker: the table changed
    std::condition_variable idle_;  // from the worker: a callback returned
    std::map<int, Timer> timers_;
    int nextId_ = 1;
    std::thread worker_;
    std::uint64_t gen_ = 0;  // a worker runs while the generation is its own
    bool running_ = false;   // a live worker is in worker_
    bool stopping_ = false;
};
} // namespace

int NewAsyncTimer(double interval, int count, int initialState, AsyncTimerCallbackPtr callback,
                  void *callbackData)
{
    return TimerThread::instance().create(interval, count, initialState, callback, callbackData);
}

int SetAsyncTimerAttribute(int timerId, int attribute, int value)
{
    return TimerThread::instance().set(timerId, attribute, static_cast<double>(value));
}

int SetAsyncTimerAttribute(int timerId, int attribute, double value)
{
    return TimerThread::instance().set(timerId, attribute, value);
}

int GetAsyncTimerAttribute(int timerId, int attribute, void *value)
{
    return TimerThread::instance().get(timerId, attribute, value);
}

int WaitForAsyncTimerTick(int timerId)
{
    return TimerThread::instance().waitForTick(timerId);
}

int DiscardAsyncTimer(int timerId)
{
    return TimerThread::instance().discard(timerId);
}

bool OnAsyncTimerThread(void)
{
    return onTimerThread;
}
