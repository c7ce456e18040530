/*
 * Implements reading, writing, seeking and searching on POSIX descriptors hidden behind integer
 * handles. OpenFile puts a File into a shared table, and the calls on a handle find it there and
 * lock it while they work. ReadLine fetches blocks ahead of what it returns, so the writes and
 * SetFilePtr first move the kernel position back with unread, while ReadFile takes the leftover
 * bytes itself. Failures of the file calls go through fail, which stores a code per thread for
 * GetFmtIOError.
 */
#include "fileio.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

namespace {

thread_local int lastError = FIO_NO_ERROR;

// Records the error for GetFmtIOError and hands it back as the result.
int fail(int code)
{
    lastError = code;
    return code;
}

int codeFromErrno(int err)
{
    switch (err) {
    case ENOENT:
    case ENOTDIR:
        return FIO_ERR_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EROFS:
    case ETXTBSY:
        return FIO_ERR_ACCESS_DENIED;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return FIO_ERR_DISK_FULL;
    case EMFILE:
    case ENFILE:
        return FIO_ERR_TOO_MANY_FILES;
    case EISDIR:
        return FIO_ERR_IS_DIRECTORY;
    case ENAMETOOLONG:
        return FIO_ERR_NAME_TOO_LONG;
    case EINVAL:
    case ESPIPE:
        return FIO_ERR_BAD_POSITION;
    default:
        return FIO_ERR_IO;
    }
}

// Reads errno, so it has to run right after the failing call, before a close or another call can
// change it.
int failErrno() { return fail(codeFromErrno(errno)); }

// State of one open file, shared by the table and the calls in progress. No destructor closes fd:
// CloseFile does it, and OpenFile on its own error paths.
struct File {
    std::mutex mutex;  // serialises the calls on this handle
    int fd = -1;       // -1 once closed
    bool canRead = false;
    bool canWrite = false;
    bool text = false;
    // Read-ahead of ReadLine. The kernel's file position runs ahead of the
    // caller's by the unread bytes, which unread() gives back before any
    // other call moves or uses the position.
    std::array<char, 4096> ahead{};
    size_t aheadPos = 0;
    size_t aheadLen = 0;

    // The caller must hold the mutex. After ReadLine has returned the line "ab" and dropped its LF
    // from a 10-byte file, the kernel stands at 10 with 7 bytes unread, so the seek by -7 brings
    // it to 3, where the caller believes it is.
    void unread()
    {
        if (aheadPos < aheadLen)
            lseek(fd, -static_cast<off_t>(aheadLen - aheadPos), SEEK_CUR);
        aheadPos = aheadLen = 0;
    }
};

// Guards table and nextHandle. No function waits for a File's mutex while holding it, so a slow
// read on one handle does not hold up the others.
std::mutex tableMutex;
std::map<int, std::shared_ptr<File>> table;
int nextHandle = 1;

// The open file of a handle, locked; null for a handle that is not open
// or not open for the use asked for, with the error recorded and kept in
// `error`.
struct Locked {
    // Members are destroyed in reverse order, so the lock is released before the last reference to
    // the File, and the mutex inside it, can go away. Keep file declared before lock.
    std::shared_ptr<File> file;
    std::unique_lock<std::mutex> lock;
    int error = 0;
    File *operator->() const { return file.get(); }
    explicit operator bool() const { return file != nullptr; }
};

enum class Use { Any, Read, Write };

// No file: the error recorded and kept.
Locked refuse(int code)
{
    Locked none;
    none.error = fail(code);
    return none;
}

// Copies the shared_ptr under the table lock, then waits for the File's own mutex with the table
// free again. The copy keeps the File alive if CloseFile erases the entry during that wait.
// Use::Any skips the access checks.
Locked acquire(int handle, Use use = Use::Any)
{
    std::shared_ptr<File> f;
    {
        std::lock_guard<std::mutex> g(tableMutex);
        auto it = table.find(handle);
        if (it != table.end())
            f = it->second;
    }
    if (!f)
        return refuse(FIO_ERR_BAD_HANDLE);
    std::unique_lock<std::mutex> lock(f->mutex);
    if (f->fd < 0)  // closed by another thread meanwhile
        return refuse(FIO_ERR_BAD_HANDLE);
    if (use == Use::Read && !f->canRead)
        return refuse(FIO_ERR_NOT_READABLE);
    if (use == Use::Write && !f->canWrite)
        return refuse(FIO_ERR_NOT_WRITABLE);
    return {std::move(f), std::move(lock)};
}

// A count of -1 stands for the length of the NUL-terminated buffer.
int byteCount(const char *buffer, int count)
{
    if (count != -1)
        return count;
    return buffer ? static_cast<int>(strnlen(buffer, INT_MAX)) : -1;
}

// Writes all of the pieces, retrying partial writes; 0 or an error code.
int writeAll(int fd, iovec *iov, int count)
{
    // Changes the caller's iovec array as it goes. With pieces of 5 and 2 bytes and a writev that
    // wrote 6, the first piece is skipped and done drops to 1; the second then starts one byte
    // further on with 1 byte left.
    while (count > 0) {
        ssize_t n = writev(fd, iov, count);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return codeFromErrno(errno);
        }
        // Without this a writev that makes no progress would be repeated for ever. Callers must
        // not pass only empty pieces, since those give 0 as well.
        if (n == 0)
            return FIO_ERR_DISK_FULL;
        size_t done = static_cast<size_t>(n);
        while (count > 0 && done >= iov->iov_len) {
            done -= iov->iov_len;
            ++iov;
            --count;
        }
        if (count > 0) {
            iov->iov_base = static_cast<char *>(iov->iov_base) + done;
            iov->iov_len -= done;
        }
    }
    return 0;
}

ssize_t readSome(int fd, char *to, size_t size)
{
    for (;;) {
        ssize_t n = read(fd, to, size);
        if (n >= 0 || errno != EINTR)
            return n;
    }
}

inline unsigned char fold(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c - 'A' + 'a') : c;
}

} // namespace

// The arguments are checked before open, which may already create or truncate the file. The table
// entry comes last, so no other thread can reach a half-filled File.
int OpenFile(const char *fileName, int readWriteMode, int action, int fileType)
{
    if (!fileName || !*fileName)
        return fail(FIO_ERR_BAD_ARGUMENT);
    if (action < VAL_TRUNCATE || action > VAL_OPEN_AS_IS || (fileType != VAL_BINARY && fileType != VAL_ASCII))
        return fail(FIO_ERR_BAD_ARGUMENT);

    int flags = O_CLOEXEC;
    switch (readWriteMode) {
    case VAL_READ_ONLY:
        flags |= O_RDONLY;
        break;
    case VAL_WRITE_ONLY:
        flags |= O_WRONLY | O_CREAT;
        break;
    case VAL_READ_WRITE:
        flags |= O_RDWR | O_CREAT;
        break;
    default:
        return fail(FIO_ERR_BAD_ARGUMENT);
    }
    if (readWriteMode != VAL_READ_ONLY) {
        if (action == VAL_TRUNCATE)
            flags |= O_TRUNC;
        else if (action == VAL_APPEND)
            flags |= O_APPEND;
    }

    // Opened without blocking, so that neither the open nor a later read
    // can wait for good on a pipe that nobody writes into.
    int fd = open(fileName, flags | O_NONBLOCK, 0666);
    if (fd < 0)
        return failErrno();
    struct stat st{};
    if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
        close(fd);
        return fail(FIO_ERR_IS_DIRECTORY);
    }
    // A pipe or a socket is no file: refused like a folder. Files and
    // devices are used as they are, with blocking reads and writes.
    if (S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode)) {
        close(fd);
        return fail(FIO_ERR_IO);
    }
    // readSome and writeAll do not handle EAGAIN and count on calls that block.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);

    auto f = std::make_shared<File>();
    f->fd = fd;
    f->canRead = readWriteMode != VAL_WRITE_ONLY;
    f->canWrite = readWriteMode != VAL_READ_ONLY;
    f->text = fileType == VAL_ASCII;

    std::lock_guard<std::mutex> g(tableMutex);
    // Handles count up, so a stale handle of a closed file does not reach
    // a newer file soon; after the wrap the first free number is taken.
    for (int tries = 0; table.count(nextHandle); ++tries) {
        // The count ends the search once every handle from 1 to INT_MAX has been tried. INT_MAX is
        // followed by 1, so 0 and the negative numbers, which mean failure, are never given out.
        if (tries == INT_MAX - 1) {
            close(fd);
            return fail(FIO_ERR_TOO_MANY_FILES);
        }
        nextHandle = nextHandle == INT_MAX ? 1 : nextHandle + 1;
    }
    int handle = nextHandle;
    nextHandle = nextHandle == INT_MAX ? 1 : nextHandle + 1;
    table.emplace(handle, std::move(f));
    return handle;
}

int SyncPath(const char *path)
{
    if (!path || !*path)
        return fail(FIO_ERR_BAD_ARGUMENT);
    int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return failErrno();
    int rc = 0;
    while (fsync(fd) != 0) {
        if (errno != EINTR) {
            // Taken before close, which could overwrite errno.
            rc = failErrno();
            break;
        }
    }
    close(fd);
    return rc;
}

// Removes the entry first, so new calls fail at the lookup, then waits for the File's mutex. A
// call that had already found the File but still waits for the lock sees fd -1 afterwards, instead
// of a number that the system may have given to another file.
int CloseFile(int fileHandle)
{
    std::shared_ptr<File> f;
    {
        std::lock_guard<std::mutex> g(tableMutex);
        auto it = table.find(fileHandle);
        if (it == table.end())
            return fail(FIO_ERR_BAD_HANDLE);
        f = std::move(it->second);
        table.erase(it);
    }
    std::lock_guard<std::mutex> lock(f->mutex);  // lets a call under way finish
    int fd = f->fd;
    f->fd = -1;
    if (fd < 0)
        return fail(FIO_ERR_BAD_HANDLE);
    return close(fd) == 0 ? 0 : failErrno();
}

// A line may span several read-ahead blocks; stored and pendingCr carry over between them. The
// file type plays no part here: CR LF and LF both end a line in either type.
int ReadLine(int fileHandle, char *buffer, int maxCount)
{
    if (!buffer || maxCount < 0) {
        fail(FIO_ERR_BAD_ARGUMENT);
        return -1;
    }
    Locked f = acquire(fileHandle, Use::Read);
    if (!f)
        return -1;

    const size_t limit = static_cast<size_t>(maxCount);
    size_t stored = 0;
    bool any = false;         // read anything at all for this line
    bool pendingCr = false;   // a CR that is line end if LF follows
    auto store = [&](char c) {
        if (stored < limit)
            buffer[stored++] = c;
    };
    for (;;) {
        if (f->aheadPos == f->aheadLen) {
            ssize_t n = readSome(f->fd, f->ahead.data(), f->ahead.size());
            if (n < 0) {
                f->aheadPos = f->aheadLen = 0;
                buffer[0] = '\0';
                failErrno();
                return -1;
            }
            f->aheadPos = 0;
            f->aheadLen = static_cast<size_t>(n);
            if (n == 0) {
                // A CR just before the end of the file is taken as line end.
                if (!any) {
                    buffer[0] = '\0';
                    fail(FIO_ERR_END_OF_FILE);
                    return -2;
                }
                break;
            }
        }
        any = true;
        const char *data = f->ahead.data();
        size_t pos = f->aheadPos;
        const size_t len = f->aheadLen;
        bool done = false;
        while (pos < len) {
            char c = data[pos++];
            if (c == '\n') {
                done = true;
                break;
            }
            // The CR held back was not followed by LF, so it belongs to the text. In "a", CR, CR,
            // LF the second CR releases the first and is held in turn, the LF drops it, and the
            // result is "a" with one CR.
            if (pendingCr) {
                store('\r');
                pendingCr = false;
            }
            if (c == '\r')
                pendingCr = true;
            else
                store(c);
        }
        f->aheadPos = pos;
        if (done)
            break;
    }
    buffer[stored] = '\0';
    return static_cast<int>(stored);
}

// The limit INT_MAX - 2 leaves room for CR LF in the returned int. An empty line passes the line
// end alone, so a null buffer with count 0 is accepted. For "abc" the result is 5 in a VAL_ASCII
// file and 4 in a VAL_BINARY one.
int WriteLine(int fileHandle, const char *buffer, int count)
{
    count = byteCount(buffer, count);
    if (count < 0 || count > INT_MAX - 2 || (!buffer && count > 0))
        return fail(FIO_ERR_BAD_ARGUMENT);
    Locked f = acquire(fileHandle, Use::Write);
    if (!f)
        return f.error;
    f->unread();
    static const char crlf[] = "\r\n";
    const char *end = f->text ? crlf : crlf + 1;
    size_t endLen = f->text ? 2 : 1;
    iovec iov[2] = {{const_cast<char *>(buffer), static_cast<size_t>(count)},
                    {const_cast<char *>(end), endLen}};
    int rc = count > 0 ? writeAll(f->fd, iov, 2) : writeAll(f->fd, iov + 1, 1);
    if (rc < 0)
        return fail(rc);
    return count + static_cast<int>(endLen);
}

int WriteFile(int fileHandle, const char *buffer, int count)
{
    count = byteCount(buffer, count);
    if (count < 0 || (!buffer && count > 0))
        return fail(FIO_ERR_BAD_ARGUMENT);
    Locked f = acquire(fileHandle, Use::Write);
    if (!f)
        return f.error;
    f->unread();
    // An empty piece would make writeAll take the 0 from writev for a full disk.
    if (count == 0)
        return 0;
    iovec iov{const_cast<char *>(buffer), static_cast<size_t>(count)};
    int rc = writeAll(f->fd, &iov, 1);
    return rc < 0 ? fail(rc) : count;
}

// Repeats short reads, so a result below count means that the end of the file was reached. The
// loop runs only once the read-ahead is used up, which keeps the bytes in order.
int ReadFile(int fileHandle, char *buffer, int count)
{
    if (count < 0 || (!buffer && count > 0))
        return fail(FIO_ERR_BAD_ARGUMENT);
    Locked f = acquire(fileHandle, Use::Read);
    if (!f)
        return f.error;
    size_t want = static_cast<size_t>(count);
    size_t got = 0;
    // Bytes that ReadLine read ahead come first.
    size_t ahead = std::min(want, f->aheadLen - f->aheadPos);
    if (ahead) {
        std::memcpy(buffer, f->ahead.data() + f->aheadPos, ahead);
        f->aheadPos += ahead;
        got = ahead;
    }
    while (got < want) {
        ssize_t n = readSome(f->fd, buffer + got, want - got);
        if (n < 0)
            return failErrno();
        if (n == 0)
            break;
        got += static_cast<size_t>(n);
    }
    return static_cast<int>(got);
}

int SetFilePtr(int fileHandle, long offset, int origin, long *position)
{
    int whence;
    switch (origin) {
    case VAL_FROM_START:
        whence = SEEK_SET;
        break;
    case VAL_FROM_CURRENT:
        whence = SEEK_CUR;
        break;
    case VAL_FROM_END:
        whence = SEEK_END;
        break;
    default:
        return fail(FIO_ERR_BAD_ARGUMENT);
    }
    Locked f = acquire(fileHandle);
    if (!f)
        return f.error;
    // Has to come before the seek: VAL_FROM_CURRENT counts from the kernel's position, which
    // ReadLine may have moved past the caller's.
    f->unread();
    off_t at = lseek(f->fd, static_cast<off_t>(offset), whence);
    if (at < 0)
        return failErrno();
    if (position)
        *position = static_cast<long>(at);
    return 0;
}

// The result counts from buffer, not from startingIndex: searching "abcabc" from index 1 for "abc"
// returns 3.
int FindPattern(const char *buffer, int startingIndex, int numberOfBytes, const char *pattern,
                int caseSensitive, int startFromRight)
{
    if (!buffer || !pattern || startingIndex < 0 || numberOfBytes < -1)
        return -1;
    const auto *hay = reinterpret_cast<const unsigned char *>(buffer) + startingIndex;
    size_t hayLen = numberOfBytes == -1 ? std::strlen(reinterpret_cast<const char *>(hay))
                                        : static_cast<size_t>(numberOfBytes);
    const auto *pat = reinterpret_cast<const unsigned char *>(pattern);
    size_t patLen = std::strlen(pattern);
    // Must precede the subtraction below, which would wrap round in size_t for a pattern longer
    // than the range.
    if (patLen == 0 || patLen > hayLen)
        return -1;

    auto matchesAt = [&](size_t at) {
        for (size_t k = 0; k < patLen; ++k) {
            unsigned char a = hay[at + k], b = pat[k];
            if (caseSensitive ? a != b : fold(a) != fold(b))
                return false;
        }
        return true;
    };
    const size_t last = hayLen - patLen;
    if (startFromRight) {
        // The index is unsigned and cannot go below 0, so the test comes before the decrement:
        // with 5 bytes and a pattern of 2, last is 3 and the positions tried are 3, 2, 1, 0.
        for (size_t at = last + 1; at-- > 0;)
            if (matchesAt(at))
                return startingIndex + static_cast<int>(at);
    } else {
        for (size_t at = 0; at <= last; ++at)
            if (matchesAt(at))
                return startingIndex + static_cast<int>(at);
    }
    return -1;
}

int GetFmtIOError(void)
{
    return lastError;
}

// Returns literals, so the pointer stays valid and must not be freed.
const char *GetFmtIOErrorString(int errorNumber)
{
    switch (errorNumber) {
    case FIO_NO_ERROR:
        return "No error";
    case FIO_ERR_BAD_ARGUMENT:
        return "Invalid argument to a file function";
    case FIO_ERR_BAD_HANDLE:
        return "The file is not open";
    case FIO_ERR_NOT_FOUND:
        return "File or folder not found";
    case FIO_ERR_ACCESS_DENIED:
        return "Access to the file denied";
    case FIO_ERR_DISK_FULL:
        return "Disk is full";
    case FIO_ERR_TOO_MANY_FILES:
        return "Too many files are open";
    case FIO_ERR_IS_DIRECTORY:
        return "The name is that of a folder";
    case FIO_ERR_NAME_TOO_LONG:
        return "File name too long";
    case FIO_ERR_NOT_READABLE:
        return "The file is not open for reading";
    case FIO_ERR_NOT_WRITABLE:
        return "The file is not open for writing";
    case FIO_ERR_BAD_POSITION:
        return "Invalid position in the file";
    case FIO_ERR_END_OF_FILE:
        return "End of file reached";
    case FIO_ERR_IO:
        return "Input/output error";
    default:
        return "Unknown file error";
    }
}
