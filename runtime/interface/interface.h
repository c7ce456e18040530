// The interface thread: the event loop, posted calls, pauses and the beep.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>

// Starts the run-time (the Qt application). Returns 1 on success and 0 when
// there is no display to run on (the caller then leaves with -1).
int InitCVIRTEEx(int hInstance, char **argv, int reserved);
int InitCVIRTE(int hInstance, char **argv, int reserved);
void CloseCVIRTE(void);

// Runs the event loop until QuitUserInterface is called; returns its code.
int RunUserInterface(void);
int QuitUserInterface(int returnCode);

// Runs the pending events of the interface thread and returns. On any other
// thread it does nothing.
int ProcessSystemEvents(void);

// True on the thread that runs the event loop.
bool OnInterfaceThread(void);

// Hands a call to the interface thread; never waits for it. Calls posted
// from one thread run in the order they were posted. They run from the event
// loop (or ProcessSystemEvents), never inside a blocking wait.
void PostToInterfaceThread(std::function<void()> call);
// The same for a call that may wait up to withinMs milliseconds: it runs
// then, or earlier with a call posted after it, in its place in the order.
// Calls that come often (a chart's points, ten times a second) so wake the
// interface thread once for many.
void PostToInterfaceThreadWithin(int withinMs, std::function<void()> call);

// Runs a call on the interface thread and waits for it to return. On the
// interface thread it runs at once. Never call it holding a lock that the
// interface thread may want.
void RunOnInterfaceThread(const std::function<void()> &call);

// Blocks the calling thread for the given seconds. On the interface thread
// the windows are kept alive meanwhile (KeepWindowsAlive); nothing else runs.
void Delay(double seconds);

// For the blocking waits of the interface thread: lets the window system's
// events through (repaints, exposes, the desktop's "is it alive" pings) and
// nothing that runs program code: user input stays queued, timers and posted
// calls wait, and a close request or focus change that arrives is delivered
// again after the wait. Does nothing on other threads and inside itself.
// True while the interface thread keeps the windows alive inside a blocking
// wait, where no program code runs.
bool KeepingWindowsAlive(void);
void KeepWindowsAlive(void);
// After events were taken without the user's input: wakes the event loop so
// that it delivers the input that stayed queued as soon as the wait is over.
void HandBackHeldInput(void);

// True on the interface thread while a posted call runs (its popup's loop,
// say): the calls queued behind it wait for that loop to sleep.
bool RunningPostedCall(void);
// True on the interface thread while it runs a call that another thread
// posted (a reply the serial reader hands over, a value set by a timer
// thread), but not in a loop that call runs: that loop's callbacks are the
// interface thread's own.
bool RunningOtherThreadsCall(void);

// cv.wait_until(lock, deadline) for a wait that may block the interface
// thread: there it wakes every few tens of milliseconds and keeps the
// windows alive with the lock released. It may return before the deadline
// without a notification; the caller tests its condition again.
void WaitKeepingWindowsAlive(std::condition_variable &cv, std::unique_lock<std::mutex> &lock,
                             std::chrono::steady_clock::time_point deadline);

// Audible beep. Counted, so tests can see it.
void Beep(void);
int BeepCount(void);

// Seconds since an arbitrary fixed point, monotonic.
double Timer(void);
