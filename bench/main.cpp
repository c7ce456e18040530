// korvo_bench: measures the figures that the programs have goals for and
// prints them in one table. Not a test: the numbers depend on the machine.
//
//   korvo_bench [--rounds N] [--handshakes N] [--run-seconds S] [--program-seconds S]
//               [--only GROUPS]
//   korvo_bench --help
//
// --program-child N (with --program-seconds) runs one case of BenchProgram
// in this process and prints its figures; BenchProgram starts itself so.
#include "bench_report.h"

#include "interface.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>

void BenchLink(BenchReport &report, int rounds);
void BenchRun(BenchReport &report, int handshakes, double runSeconds);
void BenchProgram(BenchReport &report, double seconds);
int BenchProgramChild(int caseNumber, double seconds);
void BenchKelt(BenchReport &report, int handshakes, double programSeconds);
int BenchKeltChild(int caseNumber, double seconds);
void BenchLaunch(BenchReport &report);
void BenchSiboHandshake(BenchReport &report, int handshakes);
void BenchMarnHandshake(BenchReport &report, int handshakes);
void BenchBanner(BenchReport &report, double seconds);
void BenchLumetra(BenchReport &report, double cpuSeconds);
void BenchKst(BenchReport &report, double seconds);
void SetRatioGoals(BenchReport &report);

namespace {
const char kUsage[] =
    "usage: korvo_bench [--rounds N] [--handshakes N] [--run-seconds S] [--program-seconds S]\n"
    "\n"
    "Measures, against the simulated recorder, the figures the programs have goals\n"
    "for and prints them in a table beside their goals:\n"
    "  --rounds N           command and reply round trips (default 1000)\n"
    "  --handshakes N       handshakes timed, of each program (default 5)\n"
    "  --run-seconds S      the run that times the request timer (default 180, at least 3)\n"
    "  --program-seconds S  the window of each monitoring case (zelkfosk: 0.1 s plot\n"
    "                       and full 32-day frame; zelksibo and zelkkelt: 0.1 s\n"
    "                       plot), for its CPU share and peak memory\n"
    "                       (default 60, at least 5)\n"
    "  --only GROUPS        runs only these groups of rows, comma-separated, of\n"
    "                       link, run, program, launch, banner, lumetra (default all);\n"
    "                       program also runs kst, the live plotter, on the same\n"
    "                       two channels when it is installed, for the recorder's\n"
    "                       goals against it\n"
    "  --help               prints this and runs nothing\n"
    "The configurator's rows (its \"vr\" and \"rd\" round trips and its CPU share with\n"
    "the banner scrolling, over 20 s) come from lumetra_bench beside this program.\n";
} // namespace

// Exit status: 0 after the usage text or the printed table, 2 when the temporary directory, the
// change into it or the run-time's start fails. With --program-child it is the result of the child
// function instead.
int main(int argc, char **argv)
{
    // A pass of its own, so that help wins wherever it stands: "--rounds 5 --help" prints the
    // usage and ends before a directory is made or the run-time is started.
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::fputs(kUsage, stdout);
            return 0;
        }
    int rounds = 1000;
    int handshakes = 5;
    double runSeconds = 180;
    double programSeconds = 60;
    int programChild = 0;
    std::string only;
    // An option counts only when a value follows it; unknown words and a last option without its
    // value are passed over. Numbers below the floor are raised to it, so "--run-seconds 1" gives
    // 3. Text that is no number reads as 0 and ends at the floor too. When an option is repeated,
    // the last one holds.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--rounds") == 0 && i + 1 < argc)
            rounds = std::max(1, std::atoi(argv[++i]));
        else if (std::strcmp(argv[i], "--handshakes") == 0 && i + 1 < argc)
            handshakes = std::max(1, std::atoi(argv[++i]));
        else if (std::strcmp(argv[i], "--run-seconds") == 0 && i + 1 < argc)
            runSeconds = std::max(3.0, std::atof(argv[++i]));
        else if (std::strcmp(argv[i], "--program-seconds") == 0 && i + 1 < argc)
            programSeconds = std::max(5.0, std::atof(argv[++i]));
        else if (std::strcmp(argv[i], "--program-child") == 0 && i + 1 < argc)
            programChild = std::atoi(argv[++i]);
        else if (std::strcmp(argv[i], "--only") == 0 && i + 1 < argc)
            only = "," + std::string(argv[++i]) + ",";
    }
    // The commas on both sides make the match one of whole names: "--only link,run" is kept as
    // ",link,run,", in which ",run," is found, while "prog" would not select "program". Spaces are
    // not trimmed.
    auto runs = [&](const char *group) {
        return only.empty() || only.find("," + std::string(group) + ",") != std::string::npos;
    };
    // Qt reads this variable when its application object is made, so it is set ahead of the
    // run-time's start. The offscreen platform needs no display; a platform that the caller has
    // chosen stays.
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    // The benchmark attaches its pseudo-terminals in a registry store of its
    // own, never in the user's.
    std::string tmpl = (std::filesystem::temp_directory_path() / "korvo-bench-XXXXXX").string();
    // mkdtemp writes the final name over the X's in place, so from here on tmpl names the real
    // directory.
    if (!mkdtemp(tmpl.data()))
        return 2;
    // Replaces an inherited value as well, so a process started with --program-child gets a store
    // of its own and does not share its parent's.
    setenv("XDG_CONFIG_HOME", tmpl.c_str(), 1);
    // Files written under relative names now land in the temporary directory and are removed with
    // it.
    if (chdir(tmpl.c_str()) != 0)
        return 2;
    if (!InitCVIRTEEx(0, argv, 0))
        return 2;
    // With an error code, remove_all reports a failure here instead of throwing, so a directory
    // that can't be removed leaves the exit status as it is.
    std::error_code ec;
    if (programChild) {
        // The program closes the run-time when it ends.
        int rc = BenchProgramChild(programChild, programSeconds);
        // A 2 passes the same case number on to BenchKeltChild, whose result then stands. The two
        // functions thus share one numbering of cases.
        if (rc == 2)
            rc = BenchKeltChild(programChild, programSeconds);
        std::filesystem::remove_all(tmpl, ec);
        return rc;
    }
    BenchReport report;
    if (runs("link")) {
        // The rows of a group are added between its beginGroup and endGroup. Nothing is printed
        // until all the chosen groups have run, so a run broken off midway shows no table.
        report.beginGroup("link");
        BenchLink(report, rounds);
        report.endGroup();
    }
    if (runs("run")) {
        report.beginGroup("run");
        BenchRun(report, handshakes, runSeconds);
        BenchSiboHandshake(report, handshakes);
        BenchMarnHandshake(report, handshakes);
        report.endGroup();
    }
    if (runs("program")) {
        report.beginGroup("program");
        BenchProgram(report, programSeconds);
        BenchKelt(report, handshakes, programSeconds);
        report.endGroup();
        // These rows have a group of their own but run under the choice of "program": "--only kst"
        // matches none of the names tested here.
        report.beginGroup("kst");
        BenchKst(report, programSeconds);
        report.endGroup();
    }
    if (runs("launch")) {
        report.beginGroup("launch");
        BenchLaunch(report);
        report.endGroup();
    }
    if (runs("banner")) {
        report.beginGroup("banner");
        // The 20 seconds are fixed, here and for lumetra below; --program-seconds does not change
        // them.
        BenchBanner(report, 20);
        report.endGroup();
    }
    if (runs("lumetra")) {
        report.beginGroup("lumetra");
        BenchLumetra(report, 20);
        report.endGroup();
    }
    // Comes after the last group and before the print, when the report holds the rows of all
    // groups that ran. Groups left out by --only have added nothing to it.
    SetRatioGoals(report);
    report.print();
    CloseCVIRTE();
    // Last, so that files written while the run-time closes go too.
    std::filesystem::remove_all(tmpl, ec);
    return 0;
}
