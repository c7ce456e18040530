// The end of the desktop session and an interrupt from the terminal quit
// the program through its own quit path, as closing its main window does.
#pragma once

// From here on SIGTERM and SIGHUP (logout, shutdown) and SIGINT (Ctrl+C)
// call `quit` on the interface thread, from the event loop that runs when
// the signal comes (a popup's nested loop or the events processed inside a
// device exchange included), once for the program's life however many
// signals come. Before `quit` runs, the popups stop waiting for the user:
// the ones open are closed as if cancelled, and later ones return at once
// with the same answer (No, Cancel, the escape button). The handler itself
// only writes a byte into a pipe. Returns 0, or -1 when the run-time is not
// started or the signals cannot be taken.
int InstallQuitSignals(void (*quit)(void));

// True once a quit signal has come: from then on no one answers a popup,
// and a No, a Cancel or no file chosen is nobody's answer, not the user's.
bool PopupsAnsweredByNobody(void);

// Gives the three signals back their previous handling; the popups wait for
// the user again. Call it before the run-time closes.
void RemoveQuitSignals(void);
