// One recorder program's monitoring case of the program benchmark: the
// whole program against its simulated recorder, measured in a process of its
// own (korvo_bench started again with --program-child <number>).
#pragma once

#include "bench_report.h"

#include "edition.h"
#include "unitsim.h"

struct ProgramCase {
    int number;           // unique over all programs' cases
    const char *title;    // "0.1 s plot"
    unsigned chartTime;   // CHRTT
    bool fullFrame;       // both charts hold a full 32-day frame before the window
    void (*use)(void);    // makes the program's description current
    const char *program;      // "zelkfosk"
    const char *simEdition;   // the simulated recorder, "fosk"
    void (*setUpSim)(unitsim::SimUnit &sim);  // its readings
    const char *settingsKey;  // the last part of the settings key, "FOSK"
    const char *extraSettings;  // registry lines after the eight common values
    bool logDialogAtGo = true;  // GO asks for the log file ("Save Plot Data")
    double cpuGoal = 0.25;      // percent of one core
    bool bannerStill = false;   // the title banner stands still (its idle events off)
};

// The child's side: runs the case and prints its figures.
int RunProgramCase(const ProgramCase &c, double seconds);
// The parent's side: runs the child and adds its CPU and peak-memory rows.
void ReportProgramCase(BenchReport &report, const ProgramCase &c, double seconds);
