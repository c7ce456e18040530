// Formatted file I/O over POSIX files, addressed by integer handles.
//
// Handles are >= 1; every failure is negative. Each thread keeps its own
// last error (GetFmtIOError), which a later successful call does not clear,
// so a caller can close the file first and then report why a write failed.
// Calls may come from several threads; the calls on one handle are
// serialised, so a line is always written whole.
#pragma once

// Access of OpenFile.
enum { VAL_READ_WRITE = 0, VAL_READ_ONLY = 1, VAL_WRITE_ONLY = 2 };
// What OpenFile does with an existing file (ignored for VAL_READ_ONLY, which
// never creates nor changes a file). The writing modes create a missing file.
enum { VAL_TRUNCATE = 0, VAL_APPEND = 1, VAL_OPEN_AS_IS = 2 };
// File type: in VAL_ASCII files WriteLine ends a line with CR LF, in
// VAL_BINARY files with LF alone. Nothing else is translated, in either.
enum { VAL_BINARY = 0, VAL_ASCII = 1 };
// Origins of SetFilePtr.
enum { VAL_FROM_START = 0, VAL_FROM_CURRENT = 1, VAL_FROM_END = 2 };

// Error codes (GetFmtIOError; also the results of the failing calls except
// ReadLine). 0 = no error.
enum {
    FIO_NO_ERROR = 0,
    FIO_ERR_BAD_ARGUMENT = -7001,   // null pointer, bad mode, negative count
    FIO_ERR_BAD_HANDLE = -7002,     // not a handle of an open file
    FIO_ERR_NOT_FOUND = -7003,      // the file or a folder of its path is missing
    FIO_ERR_ACCESS_DENIED = -7004,  // no permission, or a read-only file system
    FIO_ERR_DISK_FULL = -7005,
    FIO_ERR_TOO_MANY_FILES = -7006,
    FIO_ERR_IS_DIRECTORY = -7007,
    FIO_ERR_NAME_TOO_LONG = -7008,
    FIO_ERR_NOT_READABLE = -7009,   // handle opened write-only
    FIO_ERR_NOT_WRITABLE = -7010,   // handle opened read-only
    FIO_ERR_BAD_POSITION = -7011,   // seek before the start of the file, or not seekable
    FIO_ERR_END_OF_FILE = -7012,    // ReadLine found no more lines
    FIO_ERR_IO = -7013,             // any other failure of the system
};

// Opens a file; returns its handle (>= 1) or a negative error code.
// Directories, pipes and sockets are refused.
int OpenFile(const char *fileName, int readWriteMode, int action, int fileType);

// Puts what the system holds of a file, or of a folder's entries (the names
// made, renamed and deleted in it), on the disk: 0 once it is there, or a
// negative error code.
int SyncPath(const char *path);

// Closes the handle; 0 or a negative error code. The handle is gone even
// when closing reports an error.
int CloseFile(int fileHandle);

// Reads one line up to LF and drops the line end (CR LF or LF). Stores at
// most maxCount bytes and a terminating zero (buffer holds maxCount + 1);
// the rest of a longer line is read and dropped. Returns the number of
// bytes stored (a NUL in the line is stored like any byte), -2 at the end of
// the file, -1 on error. A last line without a line end is still a line.
int ReadLine(int fileHandle, char *buffer, int maxCount);

// Writes count bytes of buffer (count -1: up to its zero) and the line end.
// Returns the number of bytes written, line end included, or a negative
// error code; a short write (a full disk) is an error.
int WriteLine(int fileHandle, const char *buffer, int count);

// Writes count bytes exactly as given (count -1: up to the zero). Returns
// count or a negative error code.
int WriteFile(int fileHandle, const char *buffer, int count);

// Reads up to count bytes; returns the number read (0 at the end of the
// file) or a negative error code.
int ReadFile(int fileHandle, char *buffer, int count);

// Moves the file position; position (may be null) receives the new
// position from the start. A later write past the end fills the gap with
// zero bytes. Returns 0 or a negative error code.
int SetFilePtr(int fileHandle, long offset, int origin, long *position);

// Index of pattern in buffer[startingIndex, startingIndex + numberOfBytes),
// or -1. Exactly that range is read (it may hold any bytes, NUL and 0xFF
// included, and need not end with a zero); numberOfBytes -1 means up to the
// first zero. pattern is a zero-terminated text; an empty pattern is never
// found. caseSensitive 0 folds ASCII letters only. startFromRight non-zero
// finds the last occurrence in the range instead of the first.
int FindPattern(const char *buffer, int startingIndex, int numberOfBytes, const char *pattern,
                int caseSensitive, int startFromRight);

// The last error of the calling thread (0 when none yet) and its text,
// which ends without a full stop so it can be built into a sentence.
int GetFmtIOError(void);
const char *GetFmtIOErrorString(int errorNumber);
