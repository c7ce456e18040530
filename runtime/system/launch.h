// Program launch: starting another executable, asking whether it has ended,
// and waiting for its end while the interface stays alive.
//
// File names may be given in the platform's form. Backslashes separate
// folders; a name that begins with one and has no drive ("\lumetra\setup.exe")
// is rooted at the current drive: the directory that $KORVO_DRIVE_ROOT names
// when it is set, else the mount point of the file system that holds the
// working directory (as found in /proc/self/mountinfo). Other names are taken
// as they are, relative to the working directory. The file is started as
// whatever executable it is (a binary, or a script with its "#!" line); the
// whole name is the file, it carries no arguments.
//
// Every function may be called from any thread.
#pragma once

#include <string>
#include <string_view>

enum {
    LE_HIDE = 0,
    LE_SHOWNORMAL = 1,
    LE_SHOWMINIMIZED = 2,
    LE_SHOWMAXIMIZED = 3,
};

// Codes of LaunchExecutableEx. The start's errno maps to them as follows:
//   ENOENT  -3 (file missing), -4 (its folder missing), -2 (the file is there
//           but the interpreter or loader it names is not)
//   ENOTDIR -4 (a folder of the name is a file)
//   ENOMEM  -9
//   EACCES  -12 (not executable: no execute permission, a folder, a file
//           system mounted noexec)
//   ENOEXEC -15 (no format the system knows)
// Any other errno e gives LE_ERR_SYSTEM - e, below every code above.
enum {
    LE_ERR_LIBRARY_NOT_FOUND = -2,
    LE_ERR_FILE_NOT_FOUND = -3,
    LE_ERR_PATH_NOT_FOUND = -4,
    LE_ERR_OUT_OF_MEMORY = -9,
    LE_ERR_INVALID_EXECUTABLE = -12,
    LE_ERR_UNKNOWN_EXECUTABLE_TYPE = -15,
    LE_ERR_INVALID_HANDLE = -90,
    LE_ERR_NULL_ARGUMENT = -91,
    LE_ERR_SYSTEM = -100,
};

// Starts the file; the mode says how its window should show (ignored: the
// program opens its own windows). Returns 0 and a handle > 0 in *taskHandle
// (when not null), or a negative code with the handle left at 0. A start
// that fails is reported here, not by a program that ends at once.
int LaunchExecutableEx(const char *fileName, int windowState, int *taskHandle);

// 1 when the program of the handle has ended, 0 while it runs, a negative
// code for an unknown handle. Never blocks.
int ExecutableHasTerminated(int taskHandle);

// Forgets the handle. A program still running goes on, unwatched. Returns 0
// or a negative code.
int RetireExecutableHandle(int taskHandle);

// For wait loops around ExecutableHasTerminated: on the interface thread it
// runs the pending events, and when there are none sleeps until one arrives
// or the program of the handle ends. On another thread it sleeps until the
// program ends. Returns 0, or a negative code for an unknown handle.
int WaitForExecutableOrEvents(int taskHandle);

// The path on disk of a file name in the platform's form (see above).
std::string LaunchPath(const char *fileName);

// The root of the current drive: $KORVO_DRIVE_ROOT, else the mount point of
// the working directory's file system ("/" when it cannot be found).
std::string CurrentDriveRoot();

// The mount point of the file system that holds an absolute path, from the
// text of a mountinfo table (the innermost mount that covers the path; of two
// at one place the later one, which hides the earlier). Empty when none does.
std::string MountPointFromMountInfo(std::string_view mountinfo, std::string_view path);

// The same from this process's /proc/self/mountinfo.
std::string MountPointOf(std::string_view path);

// The code LaunchExecutableEx gives for a start of the path that failed with
// errno err (see the table above).
int LaunchErrorFromErrno(int err, const std::string &path);
