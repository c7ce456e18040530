// The configurator's figures, from lumetra_bench (a program of its own,
// beside this one): the "vr" and "rd" round trips at 115200 baud against the
// simulated transmitter, and the configurator's share of a core while its
// title banner scrolls.
//
// "rd" is read raw for its full 0.1 s (the reader waits out its
// time-out unless 300 bytes come), so its round trip is that time-out and
// the exchange; "vr" ends at the frame's carriage return.
#include "bench_report.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

constexpr double VR_GOAL_MS = 20.0;
constexpr double RD_GOAL_MS = 110.0;
constexpr double CPU_GOAL_PERCENT = 0.3;
constexpr int VR_ROUNDS = 200;
constexpr int RD_ROUNDS = 50;

std::string helperPath()
{
    char self[4096] = {};
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0)
        return {};
    std::string exe(self);
    return exe.substr(0, exe.find_last_of('/') + 1) + "lumetra_bench";
}

// Runs the helper; each output line goes to `line`. False when it failed.
template <class F>
bool runHelper(const std::string &args, F line)
{
    const std::string exe = helperPath();
    if (exe.empty())
        return false;
    return RunBenchChild("'" + exe + "' " + args, line);
}

} // namespace

void BenchLumetra(BenchReport &report, double cpuSeconds)
{
    std::vector<double> vr, rd;
    std::vector<std::string> notes;
    const bool tripsOk = runHelper("trips " + std::to_string(VR_ROUNDS) + " " + std::to_string(RD_ROUNDS),
                                   [&](const std::string &s) {
                                       if (s.rfind("vr ", 0) == 0)
                                           vr.push_back(std::atof(s.c_str() + 3) * 1000.0);
                                       else if (s.rfind("rd ", 0) == 0)
                                           rd.push_back(std::atof(s.c_str() + 3) * 1000.0);
                                       else if (s.rfind("note ", 0) == 0)
                                           notes.push_back("lumetra round trips: " + s.substr(5));
                                       else if (s.rfind("error ", 0) == 0)
                                           notes.push_back("lumetra round trips FAILED: " + s.substr(6));
                                   });
    if (!tripsOk) {
        vr.clear();
        rd.clear();
    }
    // A byte on the configurator's line (start, eight data bits, stop).
    report.addFloor("wire time per byte, 115200 baud", 10.0 / 115200.0 * 1000.0, "ms");
    report.add("lumetra \"vr\" round trip, 115200 baud", vr, "ms", VR_GOAL_MS, VR_ROUNDS);
    report.add("lumetra \"rd\" round trip (0.1 s raw read)", rd, "ms", RD_GOAL_MS, RD_ROUNDS);

    for (const bool still : {false, true}) {
        double cpu = 0;
        bool have = false;
        const char *label = still ? "lumetra banner still: " : "lumetra banner: ";
        const bool cpuOk = runHelper("cpu " + std::to_string(cpuSeconds) + (still ? " still" : ""),
                                     [&](const std::string &s) {
                                         if (s.rfind("cpu_percent ", 0) == 0) {
                                             cpu = std::atof(s.c_str() + 12);
                                             have = true;
                                         } else if (s.rfind("note ", 0) == 0) {
                                             notes.push_back(label + s.substr(5));
                                         } else if (s.rfind("error ", 0) == 0) {
                                             notes.push_back(std::string(label) + "FAILED: " + s.substr(6));
                                         }
                                     });
        report.addValue(still ? "lumetra CPU, banner still" : "lumetra CPU, banner scrolling", cpu, "%",
                        CPU_GOAL_PERCENT, have && cpuOk);
    }
    for (const std::string &n : notes)
        report.addNote(n);
}
