// The recorder program beside a peer: kst, the live plotter of the Debian
// archive, plotting the same two channels at 10 Hz from a file that grows as
// a logger writes it, under the same platform as the recorder's rows.
//
// Its two cases follow zelkfosk's monitoring cases: a window of the last 601
// points of each channel (the 1 hour chart time's screen), and one of 9921
// points with a full frame of 9920 rows in the file before it starts (the
// 32-day frame). Its share of a core is its own process's (all its
// threads), over the same window as the recorder's after a warm-up, and its
// peak memory its VmHWM. The logger is a thread of this process and is not
// counted. Without kst2 on the PATH the rows are missing; "apt-get install
// kst" brings it. Beside them stands the floor of the memory rows: what a
// bare Qt Widgets window holds at its peak.
#include "bench_report.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <sys/wait.h>
#include <unistd.h>
#include <fcntl.h>

namespace fs = std::filesystem;

namespace {

constexpr double WARM_UP_SECONDS = 8.0;  // kst's start-up and first reads
constexpr int FRAME_ROWS = 9920;
constexpr double BARE_WINDOW_SECONDS = 5.0;

struct KstCase {
    const char *title;  // as zelkfosk's case
    int points;         // window of the last points, per channel
    int prefill;        // rows in the file before kst starts
};

const KstCase kKstCases[] = {
    {"0.1 s plot", 601, 0},
    {"full 32-day frame", 9921, FRAME_ROWS},
};

std::string findOnPath(const char *name)
{
    const char *path = std::getenv("PATH");
    std::stringstream dirs(path ? path : "/usr/bin:/bin");
    std::string dir;
    while (std::getline(dirs, dir, ':')) {
        const fs::path candidate = fs::path(dir.empty() ? "." : dir) / name;
        if (access(candidate.c_str(), X_OK) == 0)
            return candidate.string();
    }
    return {};
}

// A row of the two channels, as the recorder's simulated signals move.
void writeRow(std::FILE *f, long i)
{
    const double phase = 2.0 * M_PI * double(i) / 620.0;
    std::fprintf(f, "%.3f %.3f\n", 22.5 + 1.5 * std::sin(phase), 45.0 + 5.0 * std::cos(phase));
}

// Seconds of CPU a process has used (all its threads), from its stat.
double processSeconds(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const size_t close = text.rfind(')');
    if (close == std::string::npos)
        return -1;
    std::istringstream rest(text.substr(close + 2));
    std::string field;
    for (int i = 0; i < 11 && rest >> field; ++i) {
    }
    unsigned long long utime = 0, stime = 0;
    rest >> utime >> stime;
    return double(utime + stime) / double(sysconf(_SC_CLK_TCK));
}

double statusMb(pid_t pid, const char *key)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    const size_t n = std::strlen(key);
    while (std::getline(in, line))
        if (line.compare(0, n, key) == 0)
            return std::atof(line.c_str() + n) / 1024.0;
    return 0;
}

bool alive(pid_t pid)
{
    int status = 0;
    return waitpid(pid, &status, WNOHANG) == 0;
}

void stop(pid_t pid)
{
    kill(pid, SIGTERM);
    for (int i = 0; i < 30; ++i) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid)
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
}

void runCase(BenchReport &report, const std::string &kst, const KstCase &c, double seconds)
{
    const std::string cpuRow = std::string("kst CPU, ") + c.title;
    const std::string memRow = std::string("kst VmHWM, ") + c.title;
    const fs::path data = fs::current_path() / ("kst-" + std::to_string(c.points) + ".txt");
    std::FILE *f = std::fopen(data.c_str(), "w");
    if (!f) {
        report.addValue(cpuRow, 0, "%", 0, false);
        report.addValue(memRow, 0, "MB", 0, false);
        return;
    }
    long row = 0;
    for (; row < c.prefill; ++row)
        writeRow(f, row);
    std::fflush(f);

    // The logger: a row every 0.1 s, on time.
    std::atomic<bool> logging{true};
    std::thread logger([&] {
        auto next = std::chrono::steady_clock::now();
        while (logging) {
            next += std::chrono::milliseconds(100);
            std::this_thread::sleep_until(next);
            writeRow(f, row++);
            std::fflush(f);
        }
    });

    const std::string points = std::to_string(c.points);
    const pid_t pid = fork();
    if (pid == 0) {
        const int null = open("/dev/null", O_RDWR);
        if (null >= 0) {
            dup2(null, 1);
            dup2(null, 2);
        }
        execl(kst.c_str(), kst.c_str(), data.c_str(), "-n", points.c_str(), "-A", "-y", "1", "-y", "2",
              static_cast<char *>(nullptr));
        _exit(127);
    }
    double cpu = 0, hwm = 0;
    bool measured = false;
    std::string why = "kst did not start";
    if (pid > 0) {
        std::this_thread::sleep_for(std::chrono::duration<double>(WARM_UP_SECONDS));
        const double cpu0 = processSeconds(pid);
        const auto wall0 = std::chrono::steady_clock::now();
        std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
        const double cpu1 = processSeconds(pid);
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
        hwm = statusMb(pid, "VmHWM:");
        if (alive(pid) && cpu0 >= 0 && cpu1 >= cpu0) {
            cpu = (cpu1 - cpu0) / wall * 100.0;
            measured = true;
        } else {
            why = "kst ended before the window's end";
        }
        stop(pid);
    }
    logging = false;
    logger.join();
    std::fclose(f);
    std::error_code ec;
    fs::remove(data, ec);
    report.addValue(cpuRow, cpu, "%", 0, measured);
    report.addValue(memRow, hwm, "MB", 0, measured);
    if (measured)
        report.addNote("kst, " + std::string(c.title) + ": the last " + points +
                       " points of both channels in two plots, a row every 0.1 s, " +
                       std::to_string(int(seconds)) + " s window after " +
                       std::to_string(int(WARM_UP_SECONDS)) + " s of warm-up");
    else
        report.addNote("kst, " + std::string(c.title) + ": FAILED: " + why);
}

// The floor the memory rows stand on: the peak memory of a bare Qt Widgets
// window (bare_qt_window, beside this program), on the same platform.
void bareWindowFloor(BenchReport &report)
{
    char self[4096] = {};
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0)
        return;
    std::string exe(self);
    exe = exe.substr(0, exe.find_last_of('/') + 1) + "bare_qt_window";
    double hwm = 0;
    bool have = false;
    const bool ran = RunBenchChild("'" + exe + "' " + std::to_string(BARE_WINDOW_SECONDS), [&](const std::string &s) {
        if (s.rfind("hwm_mb ", 0) == 0) {
            hwm = std::atof(s.c_str() + 7);
            have = true;
        }
    });
    if (!ran || !have) {
        report.addNote("bare Qt Widgets window: FAILED to run " + exe);
        return;
    }
    report.addFloor("bare Qt Widgets window, VmHWM", hwm, "MB");
    report.addNote("bare Qt Widgets window: one window with a line of text, Qt Widgets alone, " +
                   std::to_string(int(BARE_WINDOW_SECONDS)) + " s shown; the floor of the VmHWM rows");
}

} // namespace

void BenchKst(BenchReport &report, double seconds)
{
    bareWindowFloor(report);
    const std::string kst = findOnPath("kst2");
    if (kst.empty()) {
        for (const KstCase &c : kKstCases) {
            report.addValue(std::string("kst CPU, ") + c.title, 0, "%", 0, false);
            report.addValue(std::string("kst VmHWM, ") + c.title, 0, "MB", 0, false);
        }
        report.addNote("kst: not installed (apt-get install kst); the rows against it are missing");
        return;
    }
    for (const KstCase &c : kKstCases)
        runCase(report, kst, c, seconds);
}
