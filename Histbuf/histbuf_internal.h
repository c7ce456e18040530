// State shared by the event history (histbuf.cpp) and its viewer commands
// (histviewer.cpp). Not for other modules.
#pragma once

#include <mutex>
#include <string>

namespace histbuf {

// The event history's own lock: every change of the list, histCount and the
// LEDs runs under it, so lines logged from two threads never interleave.
// Recursive, as Erase logs its line while holding it. Never held across a
// popup or a wait on the interface thread.
std::recursive_mutex &histLock();
using HistGuard = std::lock_guard<std::recursive_mutex>;

// Number of lines in the list, refreshed under histLock.
extern unsigned int histCount;

// Reads the list count of the panel (histLock held); 0 without a panel.
unsigned int listCount();

// Reads the label of one list line (histLock held); empty on failure.
std::string listLabel(int index);

// Search state of the viewer, kept for the life of the program.
extern std::string histSearchText;
extern unsigned int histSearchPos;

// Length of a colour marker: ESC, "fg" and six hex digits.
constexpr size_t markerLength = 9;
// True when a colour marker starts at position pos of text.
bool markerAt(const std::string &text, size_t pos);

} // namespace histbuf
