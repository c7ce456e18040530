// Program launch with posix_spawn (which reports a failed exec to the
// caller) and a pidfd per program, so that a wait wakes on the program's end.
#include "launch.h"

#include "interface.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

namespace {

struct Task {
    pid_t pid = -1;
    int pidfd = -1;       // -1 when the kernel gives none
    bool ended = false;
    QSocketNotifier *notifier = nullptr;  // interface thread's, made on first wait
};

std::mutex tasksLock;
std::map<int, Task> tasks;
int lastHandle = 0;

// -1 when the kernel has no pidfds (before 5.3); the waits then look now
// and then.
int openPidfd(pid_t pid)
{
    return int(syscall(SYS_pidfd_open, pid, 0));
}

bool isDirectory(const std::string &path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The file a path names is there: a link is followed, so a link to nothing
// is no file.
bool exists(const std::string &path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

std::string parentOf(const std::string &path)
{
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

// Undoes the octal escapes (\040 for a blank and so on) of a mountinfo field.
std::string unescapeField(std::string_view field)
{
    auto octal = [](char c) { return c >= '0' && c <= '7'; };
    std::string out;
    for (size_t i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size() && octal(field[i + 1]) && octal(field[i + 2]) && octal(field[i + 3])) {
            out += char((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0'));
            i += 3;
        } else {
            out += field[i];
        }
    }
    return out;
}

// True when mount point mp covers path: equal, or a folder above it.
bool covers(const std::string &mp, std::string_view path)
{
    if (mp == "/")
        return !path.empty() && path.front() == '/';
    if (path.size() < mp.size() || path.compare(0, mp.size(), mp) != 0)
        return false;
    return path.size() == mp.size() || path[mp.size()] == '/';
}

// Stops watching a program's pidfd and closes it; interface thread only
// when there is a notifier.
void releaseWatch(QSocketNotifier *notifier, int pidfd)
{
    delete notifier;
    if (pidfd >= 0)
        ::close(pidfd);
}

} // namespace

int LaunchErrorFromErrno(int err, const std::string &path)
{
    switch (err) {
    case ENOENT:
        if (!isDirectory(parentOf(path)))
            return LE_ERR_PATH_NOT_FOUND;
        return exists(path) ? LE_ERR_LIBRARY_NOT_FOUND : LE_ERR_FILE_NOT_FOUND;
    case ENOTDIR:
        return LE_ERR_PATH_NOT_FOUND;
    case ENOMEM:
        return LE_ERR_OUT_OF_MEMORY;
    case EACCES:
        return LE_ERR_INVALID_EXECUTABLE;
    case ENOEXEC:
        return LE_ERR_UNKNOWN_EXECUTABLE_TYPE;
    default:
        return LE_ERR_SYSTEM - err;
    }
}

std::string MountPointFromMountInfo(std::string_view mountinfo, std::string_view path)
{
    std::string best;
    size_t pos = 0;
    while (pos < mountinfo.size()) {
        size_t end = mountinfo.find('\n', pos);
        if (end == std::string_view::npos)
            end = mountinfo.size();
        std::string_view line = mountinfo.substr(pos, end - pos);
        pos = end + 1;
        // mount id, parent id, major:minor, root, mount point, ...
        std::string_view field;
        size_t at = 0;
        for (int k = 0; k < 5; ++k) {
            while (at < line.size() && line[at] == ' ')
                ++at;
            size_t stop = line.find(' ', at);
            if (stop == std::string_view::npos)
                stop = line.size();
            field = line.substr(at, stop - at);
            at = stop;
        }
        if (field.empty() || field.front() != '/')
            continue;
        std::string mp = unescapeField(field);
        if (covers(mp, path) && mp.size() >= best.size())
            best = mp;
    }
    return best;
}

std::string MountPointOf(std::string_view path)
{
    std::ifstream in("/proc/self/mountinfo");
    std::stringstream text;
    text << in.rdbuf();
    return MountPointFromMountInfo(text.str(), path);
}

std::string CurrentDriveRoot()
{
    if (const char *root = std::getenv("KORVO_DRIVE_ROOT"); root && *root)
        return root;
    std::vector<char> buf(4096);
    std::string mp;
    if (::getcwd(buf.data(), buf.size()))
        mp = MountPointOf(buf.data());
    return mp.empty() ? "/" : mp;
}

std::string LaunchPath(const char *fileName)
{
    std::string name = fileName ? fileName : "";
    for (char &c : name)
        if (c == '\\')
            c = '/';
    if (name.empty() || name.front() != '/')
        return name;
    std::string root = CurrentDriveRoot();
    while (root.size() > 1 && root.back() == '/')
        root.pop_back();
    return root == "/" ? name : root + name;
}

int LaunchExecutableEx(const char *fileName, int windowState, int *taskHandle)
{
    (void)windowState;
    if (taskHandle)
        *taskHandle = 0;
    if (!fileName)
        return LE_ERR_NULL_ARGUMENT;
    std::string path = LaunchPath(fileName);

    // The child starts with no blocked signals and SIGPIPE at its default,
    // whatever this process has done with them.
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t none, defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    std::string arg0 = path;
    char *argv[] = {arg0.data(), nullptr};
    pid_t pid = -1;
    int err = posix_spawn(&pid, path.c_str(), nullptr, &attr, argv, environ);
    posix_spawnattr_destroy(&attr);
    if (err != 0)
        return LaunchErrorFromErrno(err, path);

    Task task;
    task.pid = pid;
    task.pidfd = openPidfd(pid);  // the pid stays ours until we reap it
    std::lock_guard<std::mutex> g(tasksLock);
    int handle = ++lastHandle;
    tasks[handle] = task;
    if (taskHandle)
        *taskHandle = handle;
    return 0;
}

int ExecutableHasTerminated(int taskHandle)
{
    std::lock_guard<std::mutex> g(tasksLock);
    auto it = tasks.find(taskHandle);
    if (it == tasks.end())
        return LE_ERR_INVALID_HANDLE;
    Task &t = it->second;
    if (!t.ended) {
        int status = 0;
        pid_t r = ::waitpid(t.pid, &status, WNOHANG);
        if (r == t.pid || (r < 0 && errno == ECHILD))
            t.ended = true;
    }
    return t.ended ? 1 : 0;
}

int RetireExecutableHandle(int taskHandle)
{
    QSocketNotifier *notifier = nullptr;
    int pidfd = -1;
    {
        std::lock_guard<std::mutex> g(tasksLock);
        auto it = tasks.find(taskHandle);
        if (it == tasks.end())
            return LE_ERR_INVALID_HANDLE;
        notifier = it->second.notifier;
        pidfd = it->second.pidfd;
        tasks.erase(it);
    }
    if (!notifier || OnInterfaceThread())
        releaseWatch(notifier, pidfd);
    else
        PostToInterfaceThread([notifier, pidfd] { releaseWatch(notifier, pidfd); });
    return 0;
}

int WaitForExecutableOrEvents(int taskHandle)
{
    int pidfd = -1;
    int own = -1;  // off the interface thread: a copy that a retire cannot close
    bool ended = false;
    {
        std::lock_guard<std::mutex> g(tasksLock);
        auto it = tasks.find(taskHandle);
        if (it == tasks.end())
            return LE_ERR_INVALID_HANDLE;
        Task &t = it->second;
        pidfd = t.pidfd;
        ended = t.ended;
        if (!ended && pidfd >= 0 && !t.notifier && OnInterfaceThread()) {
            // The pidfd turns readable when the program ends; that event
            // wakes the event loop below. It stays readable, so the notifier
            // switches itself off once it has fired.
            t.notifier = new QSocketNotifier(pidfd, QSocketNotifier::Read);
            QSocketNotifier *n = t.notifier;
            QObject::connect(n, &QSocketNotifier::activated, n, [n] { n->setEnabled(false); });
        }
        if (!ended && pidfd >= 0 && !OnInterfaceThread())
            own = ::fcntl(pidfd, F_DUPFD_CLOEXEC, 0);
    }
    if (ended)
        return 0;
    if (OnInterfaceThread()) {
        if (pidfd >= 0) {
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        } else {
            // No pidfd from this kernel: look again now and then.
            ProcessSystemEvents();
            ::usleep(20000);
        }
        return 0;
    }
    if (own >= 0) {
        pollfd p{own, POLLIN, 0};
        while (::poll(&p, 1, -1) < 0 && errno == EINTR) {
        }
        ::close(own);
    } else {
        ::usleep(20000);
    }
    return 0;
}
