// The main callback and its idle events: a program installs one function
// that receives EVENT_IDLE on the interface thread, at a rate it sets, while
// the event loop (or a popup's) runs. Nothing else is delivered to it.
#pragma once

typedef int (*MainCallbackPtr)(int panelOrMenuBar, int controlOrMenuItem, int event,
                               void *callbackData, int eventData1, int eventData2);

// Installs the main callback (null removes it). With idleEventsOn non-zero
// it receives EVENT_IDLE every idle-event interval; a tick that comes while
// the previous call is still running (inside a popup, say) is dropped. In
// the event loop that sleeps between events the callback is called straight
// from that sleep; a timer it starts, or a request to the window system
// other than what it draws, is seen within a tenth of a second.
// Needs the run-time started; may be called from any thread. Returns 0, or
// a negative code without a run-time.
int InstallMainCallback(MainCallbackPtr callback, void *callbackData, int idleEventsOn);

// Sets the idle-event interval in milliseconds (1 at least; the interval is
// 1 ms until it is set). Returns 0, or a negative code for a negative value.
int SetIdleEventRate(int milliseconds);
int GetIdleEventRate(void);

// Idle events delivered since the program started (for tests and tools).
long long IdleEventCount(void);
