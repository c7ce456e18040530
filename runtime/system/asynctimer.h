// Asynchronous timers: callbacks that run on one timer thread of their own.
//
// All timers of the program share ONE timer thread; their callbacks run there
// one at a time, never on the interface thread. Ticks follow a fixed-rate
// schedule on the monotonic clock: the next tick is due one interval after
// the previous one was due (not after the callback returned), so a long run
// does not drift. A callback that overruns its interval loses the ticks it
// covered: the schedule skips to the next due time still ahead and delivers
// one tick there, never a burst of late ones.
//
// Enabling a disabled timer restarts its schedule: the first tick comes one
// interval later. Disabling does not wait for a tick already under way; that
// tick may finish, no later one starts. Discarding waits for a tick under way
// (unless it is called from that very callback), so after DiscardAsyncTimer
// returns the callback never runs again. The timer thread starts with the
// first timer and ends when the last one is discarded (or at program exit).
#pragma once

// EVENT_TIMER_TICK: the tick event, the same as the timer controls'.
#include "uiconst.h"

// The callback: reserved (0), timer id, event, callback data, two event data
// words (both 0 for a tick). The return value is not used.
typedef int (*AsyncTimerCallbackPtr)(int reserved, int timerId, int event, void *callbackData,
                                     int eventData1, int eventData2);

// Attributes.
enum {
    ASYNC_ATTR_ENABLED = 1,        // int, 0 or 1
    ASYNC_ATTR_INTERVAL = 2,       // double, seconds (> 0); may change while enabled
    ASYNC_ATTR_COUNT = 3,          // int, ticks left (-1 = without end); read only
    ASYNC_ATTR_CALLBACK_DATA = 4,  // void *; read only
};

// Error codes (all negative).
enum {
    ASYNC_TIMER_ERR_BAD_ID = -2,         // no such timer (or already discarded)
    ASYNC_TIMER_ERR_BAD_ARGUMENT = -3,   // interval <= 0, count 0 or < -1, no callback
    ASYNC_TIMER_ERR_BAD_ATTRIBUTE = -4,  // unknown attribute, or not settable
    ASYNC_TIMER_ERR_NO_THREAD = -5,      // the timer thread could not be started
};

// Creates a timer. count is the number of ticks before it disables itself
// (-1 = without end; a later enable starts a new count); initialState 0
// creates it disabled. Returns the timer id (> 0) or a negative error code.
int NewAsyncTimer(double interval, int count, int initialState, AsyncTimerCallbackPtr callback,
                  void *callbackData);

// Sets ASYNC_ATTR_ENABLED or ASYNC_ATTR_INTERVAL. Returns 0 or a negative
// error code. A new interval takes effect from the last tick: the next tick
// is due one new interval after it (at once if that time has passed).
// Enabling an enabled timer leaves its schedule alone.
int SetAsyncTimerAttribute(int timerId, int attribute, int value);
int SetAsyncTimerAttribute(int timerId, int attribute, double value);

// Reads an attribute into *value (int *, double * or void ** by attribute).
// Returns 0 or a negative error code.
int GetAsyncTimerAttribute(int timerId, int attribute, void *value);

// Discards a timer; see the notes above. Returns 0 or ASYNC_TIMER_ERR_BAD_ID.
// Called on the interface thread, it goes on delivering the calls posted to
// that thread while it waits, so a callback that waits on the interface
// thread (a popup, say) can finish.
int DiscardAsyncTimer(int timerId);

// Waits until a tick of the timer that is under way has returned (at once
// when none is, or when called from the timer thread). Like DiscardAsyncTimer
// it delivers the calls posted to the interface thread while it waits there.
// Returns 0 or ASYNC_TIMER_ERR_BAD_ID.
int WaitForAsyncTimerTick(int timerId);

// True on the timer thread (inside a timer callback).
bool OnAsyncTimerThread(void);
