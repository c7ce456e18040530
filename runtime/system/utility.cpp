/*
 * Wraps system calls, a clock read and a number parser behind C-style functions that return 0 or a
 * negative code and hand results back through pointers. The file calls turn errno into those codes
 * in one shared place, and the copy owns its descriptors through a small guard type. The state
 * kept between calls is the replaceable help viewer, under its mutex, and the one-time time zone
 * setup.
 */
#include "utility.h"

#include "interface.h"

#include <QDesktopServices>
#include <QGuiApplication>
#include <QString>
#include <QUrl>

#include <cerrno>
#include <cctype>
#include <climits>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <mutex>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A quota or file size limit counts as a full disk, and a read-only file system as denied access.
// Unlisted values such as EIO become UTIL_ERR_IO. Callers must pass errno before another call can
// overwrite it.
int codeFromErrno(int err)
{
    switch (err) {
    case ENOENT:
    case ENOTDIR:
        return UTIL_ERR_NOT_FOUND;
    case EACCES:
    case EPERM:
    case EROFS:
    case ETXTBSY:
        return UTIL_ERR_ACCESS_DENIED;
    case ENOSPC:
    case EDQUOT:
    case EFBIG:
        return UTIL_ERR_DISK_FULL;
    case EISDIR:
        return UTIL_ERR_IS_DIRECTORY;
    default:
        return UTIL_ERR_IO;
    }
}

bool localNow(std::tm *out)
{
    // localtime_r need not read the time zone itself; do it once.
    static std::once_flag zone;
    std::call_once(zone, [] { tzset(); });
    std::time_t now = std::time(nullptr);
    return now != static_cast<std::time_t>(-1) && localtime_r(&now, out) != nullptr;
}

// Closes a descriptor on every path out of a scope.
struct Fd {
    int fd = -1;
    ~Fd()
    {
        if (fd >= 0)
            close(fd);
    }
    // Gives up ownership and leaves -1, so the destructor does not close the same number again
    // after the caller has.
    int release()
    {
        int f = fd;
        fd = -1;
        return f;
    }
};

std::mutex viewerMutex;
std::function<bool(const std::string &)> helpViewer;

} // namespace

// tm_mon counts from 0 and tm_year from 1900, so 11 and 125 come out as month 12 of 2025. On an
// error the outputs are left untouched.
int GetSystemDate(int *month, int *day, int *year)
{
    if (!month || !day || !year)
        return UTIL_ERR_BAD_ARGUMENT;
    std::tm t{};
    if (!localNow(&t))
        return UTIL_ERR_NO_CLOCK;
    *month = t.tm_mon + 1;
    *day = t.tm_mday;
    *year = t.tm_year + 1900;
    return 0;
}

int GetSystemTime(int *hours, int *minutes, int *seconds)
{
    if (!hours || !minutes || !seconds)
        return UTIL_ERR_BAD_ARGUMENT;
    std::tm t{};
    if (!localNow(&t))
        return UTIL_ERR_NO_CLOCK;
    *hours = t.tm_hour;
    *minutes = t.tm_min;
    *seconds = t.tm_sec;
    return 0;
}

int DeleteFile(const char *fileName)
{
    if (!fileName || !*fileName)
        return UTIL_ERR_BAD_ARGUMENT;
    // Only files go: a device, a pipe or a socket picked in a file dialog
    // (/dev/null as a log, say) is not ours to remove, least of all as root.
    struct stat st{};
    // lstat judges a link itself, not what it points to: a link to a folder passes the checks
    // below, and unlink removes just the link.
    if (lstat(fileName, &st) != 0)
        return codeFromErrno(errno);
    if (S_ISDIR(st.st_mode))
        return UTIL_ERR_IS_DIRECTORY;
    if (!S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode))
        return UTIL_ERR_ACCESS_DENIED;
    return unlink(fileName) == 0 ? 0 : codeFromErrno(errno);
}

int CopyFile(const char *sourceFile, const char *targetFile)
{
    if (!sourceFile || !*sourceFile || !targetFile || !*targetFile)
        return UTIL_ERR_BAD_ARGUMENT;
    Fd in{open(sourceFile, O_RDONLY | O_CLOEXEC)};
    if (in.fd < 0)
        return codeFromErrno(errno);
    struct stat src{};
    if (fstat(in.fd, &src) != 0)
        return codeFromErrno(errno);
    if (S_ISDIR(src.st_mode))
        return UTIL_ERR_IS_DIRECTORY;
    // Truncating the target would destroy a source that is the same file.
    struct stat dst{};
    // stat follows links, so a symbolic or hard link to the source shows the same device and inode
    // and is caught. A failure here is not reported, since a missing target is normal and open
    // gives the code for anything else.
    if (stat(targetFile, &dst) == 0) {
        if (dst.st_dev == src.st_dev && dst.st_ino == src.st_ino)
            return UTIL_ERR_SAME_FILE;
        if (S_ISDIR(dst.st_mode))
            return UTIL_ERR_IS_DIRECTORY;
    }
    // The mode applies only when the file is created, less the process umask; an existing target
    // keeps its own bits.
    Fd out{open(targetFile, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, src.st_mode & 07777)};
    if (out.fd < 0)
        return codeFromErrno(errno);

    int rc = 0;
    char block[65536];
    for (;;) {
        ssize_t n = read(in.fd, block, sizeof block);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            rc = codeFromErrno(errno);
            break;
        }
        if (n == 0)
            break;
        // write may take fewer bytes than asked: if 40000 of 65536 go out, the next round sends
        // the remaining 25536 from offset 40000.
        for (ssize_t done = 0; done < n && rc == 0;) {
            ssize_t w = write(out.fd, block + done, static_cast<size_t>(n - done));
            if (w < 0 && errno == EINTR)
                continue;
            // A write that takes nothing is treated as a full disk, as retrying it could loop
            // forever.
            if (w <= 0)
                rc = w < 0 ? codeFromErrno(errno) : UTIL_ERR_DISK_FULL;
            else
                done += w;
        }
        if (rc)
            break;
    }
    // Must come before the close, while the descriptor can still tell what kind of file was
    // written.
    struct stat made{};
    bool regular = fstat(out.fd, &made) == 0 && S_ISREG(made.st_mode);
    // Some file systems report a failed write only at close, so its result counts too, but an
    // earlier error keeps its code.
    if (close(out.release()) != 0 && rc == 0)
        rc = codeFromErrno(errno);
    // A device target (a printer port, /dev/null) is never removed.
    if (rc != 0 && regular)
        unlink(targetFile);
    return rc;
}

int SetFileAttrs(const char *fileName, int readOnly, int, int, int)
{
    if (!fileName || !*fileName)
        return UTIL_ERR_BAD_ARGUMENT;
    struct stat st{};
    if (stat(fileName, &st) != 0)
        return codeFromErrno(errno);
    // Comes after stat, so a missing file is reported even when nothing is to change.
    if (readOnly < 0)
        return 0;
    // Setting and then clearing does not always restore the mode: 0664 becomes 0444, then 0644,
    // because only the owner's write bit is given back.
    mode_t mode = st.st_mode & 07777;
    if (readOnly)
        mode &= static_cast<mode_t>(~0222);
    else
        mode |= S_IWUSR;
    // chmod is skipped when the bits already match, so a file this process does not own can still
    // succeed.
    if (mode != (st.st_mode & 07777) && chmod(fileName, mode) != 0)
        return codeFromErrno(errno);
    return 0;
}

int GetFileAttrs(const char *fileName, int *readOnly, int *system, int *hidden, int *archive)
{
    if (!fileName || !*fileName)
        return UTIL_ERR_BAD_ARGUMENT;
    struct stat st{};
    if (stat(fileName, &st) != 0)
        return codeFromErrno(errno);
    // One write bit for anybody is enough for 0: mode 0444 gives 1, 0464 gives 0. Whether this
    // process may write is not asked.
    if (readOnly)
        *readOnly = (st.st_mode & 0222) == 0 ? 1 : 0;
    if (system)
        *system = 0;
    if (hidden) {
        std::string name = std::filesystem::path(fileName).filename().string();
        *hidden = !name.empty() && name[0] == '.' && name != "." && name != ".." ? 1 : 0;
    }
    if (archive)
        *archive = 0;
    return 0;
}

int SystemHelp(const char *helpFile, int command, unsigned long, unsigned long)
{
    // Tested before the name, so quitting works with a null file.
    if (command == HELP_QUIT)
        return 0;
    if (!helpFile || !*helpFile)
        return UTIL_ERR_BAD_ARGUMENT;

    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path named = fs::absolute(helpFile, ec);
    if (ec)
        return UTIL_ERR_NO_HELP;
    std::string document;
    // For "manual.hlp" the order is manual.html, manual.htm, manual.pdf, then manual.hlp itself. A
    // candidate that cannot be examined is passed over like a missing one.
    for (const char *ext : {".html", ".htm", ".pdf", ""}) {
        fs::path candidate = named;
        if (*ext)
            candidate.replace_extension(ext);
        if (fs::is_regular_file(candidate, ec)) {
            document = candidate.lexically_normal().string();
            break;
        }
    }
    if (document.empty())
        return UTIL_ERR_NO_HELP;

    // The viewer is copied under the mutex and called outside it, so it may itself call
    // SetHelpViewer without a deadlock.
    std::function<bool(const std::string &)> viewer;
    {
        std::lock_guard<std::mutex> g(viewerMutex);
        viewer = helpViewer;
    }
    if (viewer)
        return viewer(document) ? 0 : UTIL_ERR_NO_HELP;

    if (!qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return UTIL_ERR_NO_HELP;
    QUrl url = QUrl::fromLocalFile(QString::fromStdString(document));
    if (OnInterfaceThread())
        return QDesktopServices::openUrl(url) ? 0 : UTIL_ERR_NO_HELP;
    // The desktop services belong to the interface thread; hand it over.
    PostToInterfaceThread([url] { QDesktopServices::openUrl(url); });
    // The desktop's answer is not known yet; 0 means the request was handed over.
    return 0;
}

void SetHelpViewer(std::function<bool(const std::string &)> viewer)
{
    std::lock_guard<std::mutex> g(viewerMutex);
    helpViewer = std::move(viewer);
}

int StrToInt(const char *text, int *value)
{
    if (!value)
        return UTIL_ERR_BAD_ARGUMENT;
    *value = 0;
    if (!text)
        return UTIL_ERR_BAD_ARGUMENT;
    const char *p = text;
    while (std::isspace(static_cast<unsigned char>(*p)))
        ++p;
    // strtol stops quietly at the first non-digit ("12ab" gives 12): the
    // whole text must be the number, with blanks around it at most.
    const char *digits = (*p == '+' || *p == '-') ? p + 1 : p;
    // Rejects "", "-" and "+-5" here, so strtol has at least one digit to convert.
    if (!std::isdigit(static_cast<unsigned char>(*digits)))
        return UTIL_ERR_NOT_A_NUMBER;
    // strtol sets errno on overflow but never clears it, so an old ERANGE would spoil a good
    // number.
    errno = 0;
    char *end = nullptr;
    long v = std::strtol(p, &end, 10);
    // Where long has 64 bits, 3000000000 converts without ERANGE and only the int bounds stop it.
    if (errno == ERANGE || v < INT_MIN || v > INT_MAX)
        return UTIL_ERR_NOT_A_NUMBER;
    while (std::isspace(static_cast<unsigned char>(*end)))
        ++end;
    if (*end != '\0')
        return UTIL_ERR_NOT_A_NUMBER;
    *value = static_cast<int>(v);
    return 0;
}
