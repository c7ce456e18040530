// Steps shared by every end of a monitoring run: the STOP button, an end
// decided by a timer and the receive watchdog's stop.
#pragma once

// Ends the run's timers: bumps the run serial (so that an end decided for
// this run and not yet carried out is dropped), disables both asynchronous
// timers (the plot timer first when plotFirst is set, else the request timer
// first), zeroes the plot and frame counts, hides both chart-wrapped marks
// and clears the wrap and range blink bits.
void StopRunTimers(bool plotFirst);

// Stops the alarm tone, clears the four alarm-active flags and reports the
// alarms that were active as cleared.
void ClearRunAlarms(void);

// Tells every pending end that the program is closing: none is carried out.
void DropPendingRunEnds(void);
