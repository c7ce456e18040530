// The recorder's own memory, from the service page of the settings dialog:
// download into a text file of the user's choice, and erase. Both run on the
// interface thread to their end inside the button's callback.
#pragma once

// Empty polls after which an erase is given up (one raw read of up to 1 s each).
inline constexpr int ERASE_EMPTY_POLLS = 211;
// Longest download: a recorder that never falls silent is cut off after this
// many seconds (far more than a full memory takes at 9600 baud).
inline constexpr double DOWNLOAD_TIME_LIMIT = 3600.0;

// Copies the recorder's memory into a file: one block of 300 bytes (the
// receive buffer, zero-filled) per read that brought data, until the recorder
// is silent for a read time-out. The chosen file is not touched before the
// user confirms the download.
int Download(int panel, int control, int event, void *callbackData, int eventData1,
             int eventData2);
// Erases the recorder's memory and waits for it to report "done".
int Erase(int panel, int control, int event, void *callbackData, int eventData1, int eventData2);
