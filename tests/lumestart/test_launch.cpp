// The launch calls of the run-time: start, end, wait, the failed starts and
// how a rooted name finds its drive.
#include "launch.h"
#include "lumestart_fixture.h"

#include "interface.h"
#include "pump.h"

#include <QTimer>

#include <cerrno>
#include <fcntl.h>
#include <thread>
#include <unistd.h>

using Launch = DriveRootTest;

// One handle is followed from start to retirement. The backslash name resolves below the drive
// root that SetUp put in KORVO_DRIVE_ROOT.
TEST_F(Launch, StartsTheRootedNameUnderTheDriveRootAndSeesItEnd)
{
    writeWaitingSetup();
    int handle = 0;
    ASSERT_EQ(LaunchExecutableEx("\\lumetra\\setup.exe", LE_SHOWNORMAL, &handle), 0);
    EXPECT_GT(handle, 0);
    ASSERT_TRUE(PumpUntil([&] { return ran(); }, 10));
    EXPECT_EQ(ExecutableHasTerminated(handle), 0);

    // The wait sleeps until the program ends, and events still run meanwhile.
    bool timerRan = false;
    QTimer::singleShot(100, [&] {
        timerRan = true;
        release();
    });
    while (ExecutableHasTerminated(handle) == 0)
        ASSERT_EQ(WaitForExecutableOrEvents(handle), 0);
    EXPECT_TRUE(timerRan);
    // An ended program answers 1 until its handle is retired, whatever its exit code (here 3).
    // After that, asking, retiring again and waiting each give LE_ERR_INVALID_HANDLE.
    EXPECT_EQ(ExecutableHasTerminated(handle), 1);
    EXPECT_EQ(RetireExecutableHandle(handle), 0);
    EXPECT_EQ(ExecutableHasTerminated(handle), LE_ERR_INVALID_HANDLE);
    EXPECT_EQ(RetireExecutableHandle(handle), LE_ERR_INVALID_HANDLE);
    EXPECT_EQ(WaitForExecutableOrEvents(handle), LE_ERR_INVALID_HANDLE);
}

// Each failed start as the system reports it, with the code it maps to.
TEST_F(Launch, FailedStartsGiveTheirCodesAtOnce)
{
    // A plain function pointer takes no captures, so each lambda gets the fixture as an argument
    // and works through the members that DriveRootTest keeps public.
    struct Case {
        const char *what;
        void (*make)(Launch &);
        int code;
    } cases[] = {
        {"missing file", [](Launch &t) { fs::create_directories(t.root / "lumetra"); },
         LE_ERR_FILE_NOT_FOUND},
        {"missing folder", [](Launch &) {}, LE_ERR_PATH_NOT_FOUND},
        {"folder is a file", [](Launch &t) { std::ofstream(t.root / "lumetra") << "x"; },
         LE_ERR_PATH_NOT_FOUND},
        {"no execute permission",
         [](Launch &t) { t.writeSetup("#!/bin/sh\nexit 0\n", fs::perms::owner_read | fs::perms::owner_write); },
         LE_ERR_INVALID_EXECUTABLE},
        {"a folder by the name",
         [](Launch &t) { fs::create_directories(t.setupFile()); }, LE_ERR_INVALID_EXECUTABLE},
        {"unknown format", [](Launch &t) { t.writeSetup("plain words, no known format\n"); },
         LE_ERR_UNKNOWN_EXECUTABLE_TYPE},
        {"a link to nothing",
         [](Launch &t) {
             fs::create_directories(t.root / "lumetra");
             fs::create_symlink(t.root / "lumetra" / "gone.exe", t.setupFile());
         },
         LE_ERR_FILE_NOT_FOUND},
        {"missing interpreter",
         [](Launch &t) { t.writeSetup("#!/nonexistent/interpreter\n"); }, LE_ERR_LIBRARY_NOT_FOUND},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Leftovers would spoil the next case: a folder named setup.exe would keep writeSetup from
        // writing its file. "missing folder" relies on this line alone, as its make does nothing.
        fs::remove_all(root / "lumetra");
        c.make(*this);
        // Preset to a non-zero value, so that the 0 below proves that a failed start clears the
        // handle.
        int handle = 77;
        EXPECT_EQ(LaunchExecutableEx("\\lumetra\\setup.exe", LE_SHOWNORMAL, &handle), c.code);
        EXPECT_EQ(handle, 0);
    }
}

TEST_F(Launch, AFileBeingWrittenIsAnUnknownSystemError)
{
    writeSetup("#!/bin/sh\nexit 0\n");
    // Linux refuses to execute a file that is open for writing, with ETXTBSY, so fd has to stay
    // open across the launch. The errno comes back subtracted from LE_ERR_SYSTEM.
    int fd = ::open(setupFile().c_str(), O_WRONLY);
    ASSERT_GE(fd, 0);
    int handle = 0;
    EXPECT_EQ(LaunchExecutableEx("\\lumetra\\setup.exe", LE_SHOWNORMAL, &handle), LE_ERR_SYSTEM - ETXTBSY);
    ::close(fd);
}

TEST(LaunchErrno, MapsEveryErrnoToACode)
{
    // ENOENT alone does not say what is missing, so the path decides: dir/absent lacks only the
    // file, dir/absent/setup.exe lacks its folder too, and dir itself exists, which leaves
    // something the program needs in order to load.
    std::string dir = fs::current_path().string();
    struct {
        int err;
        std::string path;
        int code;
    } cases[] = {
        {ENOENT, dir + "/absent", LE_ERR_FILE_NOT_FOUND},
        {ENOENT, dir + "/absent/setup.exe", LE_ERR_PATH_NOT_FOUND},
        {ENOENT, dir, LE_ERR_LIBRARY_NOT_FOUND},
        {ENOTDIR, dir + "/x", LE_ERR_PATH_NOT_FOUND},
        {ENOMEM, dir + "/x", LE_ERR_OUT_OF_MEMORY},
        {EACCES, dir + "/x", LE_ERR_INVALID_EXECUTABLE},
        {ENOEXEC, dir + "/x", LE_ERR_UNKNOWN_EXECUTABLE_TYPE},
        {EPERM, dir + "/x", LE_ERR_SYSTEM - EPERM},
        {E2BIG, dir + "/x", LE_ERR_SYSTEM - E2BIG},
        {EAGAIN, dir + "/x", LE_ERR_SYSTEM - EAGAIN},
    };
    for (const auto &c : cases)
        EXPECT_EQ(LaunchErrorFromErrno(c.err, c.path), c.code) << c.err << " " << c.path;
    // EPERM is 1, the smallest errno, so this is the highest code the subtraction gives; below -22
    // here means below -22 for each errno.
    EXPECT_LT(LE_ERR_SYSTEM - EPERM, -22);
}

TEST(LaunchArgs, NoNameIsRefused)
{
    int handle = 5;
    EXPECT_EQ(LaunchExecutableEx(nullptr, LE_SHOWNORMAL, &handle), LE_ERR_NULL_ARGUMENT);
    EXPECT_EQ(handle, 0);
}

TEST(MountPoint, FindsTheInnermostMountThatCoversThePath)
{
    // The lines hold the awkward cases: an escaped space (\040), /mnt mounted twice, a malformed
    // line that must not stop the reading, and a last line whose mount point is /srv/data, not
    // /sub.
    const char *mountinfo =
        "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
        "23 22 8:2 / /home rw,relatime shared:2 - ext4 /dev/sda2 rw\n"
        "24 22 8:3 / /homework rw - ext4 /dev/sda3 rw\n"
        "25 23 8:4 / /home/ann/my\\040disk rw - vfat /dev/sdb1 rw\n"
        "26 22 0:40 / /mnt rw - tmpfs tmpfs rw\n"
        "27 26 0:41 / /mnt rw - tmpfs tmpfs rw\n"
        "bad line\n"
        "28 22 0:42 /sub /srv/data rw - ext4 /dev/sdc1 rw";  // last line unterminated
    // A mount covers whole path components only. /homes starts with /home, but no slash follows,
    // so it falls to /; likewise "my disk2" is not under "my disk".
    struct {
        const char *path;
        const char *mount;
    } cases[] = {
        {"/", "/"},
        {"/usr/lib", "/"},
        {"/home", "/home"},
        {"/home/ann", "/home"},
        {"/homework/x", "/homework"},
        {"/homes", "/"},
        {"/home/ann/my disk/setup", "/home/ann/my disk"},
        {"/home/ann/my disk2", "/home"},
        {"/mnt/a", "/mnt"},
        {"/srv/data/q", "/srv/data"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(MountPointFromMountInfo(mountinfo, c.path), c.mount) << c.path;
    EXPECT_EQ(MountPointFromMountInfo("", "/x"), "");
    EXPECT_EQ(MountPointFromMountInfo(mountinfo, "relative"), "");
}

TEST(MountPoint, TheDriveRootIsTheWorkingDirectorysMountUnlessNamed)
{
    unsetenv("KORVO_DRIVE_ROOT");
    std::string cwd = fs::current_path().string();
    std::string mount = MountPointOf(cwd);
    ASSERT_FALSE(mount.empty());
    EXPECT_EQ(cwd.compare(0, mount.size(), mount), 0);
    EXPECT_EQ(CurrentDriveRoot(), mount);
    EXPECT_EQ(MountPointOf("/proc/self"), "/proc");
    std::string expected = mount == "/" ? "/lumetra/setup.exe" : mount + "/lumetra/setup.exe";
    EXPECT_EQ(LaunchPath("\\lumetra\\setup.exe"), expected);

    setenv("KORVO_DRIVE_ROOT", "/opt/drive/", 1);
    EXPECT_EQ(LaunchPath("\\lumetra\\setup.exe"), "/opt/drive/lumetra/setup.exe");
    setenv("KORVO_DRIVE_ROOT", "/", 1);
    EXPECT_EQ(LaunchPath("\\lumetra\\setup.exe"), "/lumetra/setup.exe");
    // Without a leading backslash the name is not rooted: its separators are turned, but the drive
    // root, still / here, is not put in front.
    EXPECT_EQ(LaunchPath("tools\\run"), "tools/run");
    unsetenv("KORVO_DRIVE_ROOT");
}

using LaunchThreads = DriveRootTest;

// Launch, wait and retire from other threads than the interface thread.
TEST_F(LaunchThreads, WaitsOnAnotherThread)
{
    writeWaitingSetup();
    // Stays -1 if the launch fails and the worker returns early; a good retire makes it 0.
    std::atomic<int> result{-1};
    std::thread worker([&] {
        int handle = 0;
        if (LaunchExecutableEx("\\lumetra\\setup.exe", LE_SHOWNORMAL, &handle) != 0)
            return;
        while (ExecutableHasTerminated(handle) == 0)
            WaitForExecutableOrEvents(handle);
        result = RetireExecutableHandle(handle);
    });
    ASSERT_TRUE(PumpUntil([&] { return ran(); }, 10));
    release();
    // join() blocks this thread without running events, so the worker's wait has to notice the
    // program's end without help from here.
    worker.join();
    EXPECT_EQ(result.load(), 0);
}
