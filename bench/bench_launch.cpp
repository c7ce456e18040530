// lumestart's share of a core while it waits for the set-up program, from
// lumestart_wait (a program of its own, beside this one, since the launcher
// is a program of its own too).
#include "bench_report.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {
constexpr double LAUNCH_CPU_GOAL_PERCENT = 0.05;
constexpr double LAUNCH_WINDOW_SECONDS = 20.0;
} // namespace

void BenchLaunch(BenchReport &report)
{
    const std::string row = "lumestart CPU while the set-up program runs";
    char self[4096] = {};
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    double cpu = 0;
    bool have = false;
    std::vector<std::string> notes;
    if (n > 0) {
        std::string exe(self);
        exe = exe.substr(0, exe.find_last_of('/') + 1) + "lumestart_wait";
        const std::string cmd = "'" + exe + "' " + std::to_string(LAUNCH_WINDOW_SECONDS);
        const bool ran = RunBenchChild(cmd, [&](const std::string &s) {
            if (s.rfind("cpu_percent ", 0) == 0) {
                cpu = std::atof(s.c_str() + 12);
                have = true;
            } else if (s.rfind("note ", 0) == 0) {
                notes.push_back(s.substr(5));
            } else if (s.rfind("error ", 0) == 0) {
                notes.push_back("FAILED: " + s.substr(6));
            }
        });
        if (!ran)
            have = false;
    }
    report.addValue(row, cpu, "%", LAUNCH_CPU_GOAL_PERCENT, have);
    for (const std::string &note : notes)
        report.addNote("lumestart: " + note);
}
