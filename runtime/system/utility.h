// System utilities: local date and time, deleting and copying files, file
// attributes, the help document and decimal text conversion. Every call is
// safe from any thread. (Delay and Beep are in interface.h.)
#pragma once

#include <functional>
#include <string>

// Error codes of these calls (0 = success).
enum {
    UTIL_ERR_BAD_ARGUMENT = -8001,  // null pointer or empty name
    UTIL_ERR_NOT_FOUND = -8002,     // the file or a folder of its path is missing
    UTIL_ERR_ACCESS_DENIED = -8003,
    UTIL_ERR_DISK_FULL = -8004,
    UTIL_ERR_IS_DIRECTORY = -8005,
    UTIL_ERR_SAME_FILE = -8006,     // CopyFile onto its own source
    UTIL_ERR_IO = -8007,            // any other failure of the system
    UTIL_ERR_NO_CLOCK = -8008,      // the local time cannot be read
    UTIL_ERR_NOT_A_NUMBER = -8009,  // StrToInt: no decimal integer, or out of range
    UTIL_ERR_NO_HELP = -8010,       // SystemHelp: no help document, or no desktop to show it
};

// Local date (month 1..12, day 1..31, four-digit year) and time of day
// (hours 0..23). 0 or a negative error code.
int GetSystemDate(int *month, int *day, int *year);
int GetSystemTime(int *hours, int *minutes, int *seconds);

// Removes a file or a symbolic link (never a folder, a device, a pipe or a
// socket). 0 or a negative error code.
int DeleteFile(const char *fileName);

// Copies a file's bytes to target, replacing a target that exists; a new
// target gets the source's permission bits. 0 or a negative error code; a
// failed copy leaves no partial regular file behind.
int CopyFile(const char *sourceFile, const char *targetFile);

// Attribute values: 1 on, 0 off, -1 leave unchanged. Read-only is the file's
// write permission; system, hidden and archive have no meaning here and are
// accepted and ignored. 0 or a negative error code (a missing file).
int SetFileAttrs(const char *fileName, int readOnly, int system, int hidden, int archive);
// Reports read-only (no write permission for anyone), hidden (the name
// starts with a dot); system and archive are 0. Any pointer may be null.
int GetFileAttrs(const char *fileName, int *readOnly, int *system, int *hidden, int *archive);

// Help commands of SystemHelp.
enum { HELP_CONTEXT = 1, HELP_QUIT = 2, HELP_CONTENTS = 3 };

// Shows a help document with the desktop's handler. The document is the
// named file or, as desktop viewers do not read every help format, a file
// of the same name with ".html", ".htm" or ".pdf" in place of its extension
// (those are tried first). The context is not used: the whole document opens.
// HELP_QUIT does nothing (the viewer is the user's). Returns 0, or
// UTIL_ERR_NO_HELP when there is no such document or nothing to show it with.
int SystemHelp(const char *helpFile, int command, unsigned long contextId, unsigned long extra);

// Replaces the desktop's handler (the argument is the document's absolute
// path; the result tells whether it was shown). An empty function restores
// the desktop. For tests.
void SetHelpViewer(std::function<bool(const std::string &)> viewer);

// Converts decimal text (blanks around it and a sign allowed) to an int.
// 0, or UTIL_ERR_NOT_A_NUMBER with *value set to 0.
int StrToInt(const char *text, int *value);
