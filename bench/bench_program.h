// The cost of a recorder program during a monitoring run, measured on the
// whole program in a process of its own (bench_program.cpp).
#pragma once

#include "bench_report.h"
#include "edition.h"
#include "unitsim.h"

struct BenchedProgram {
    const char *name;             // the program, its window and its rows
    const Edition &(*edition)();  // its description
    const char *registryKey;      // the last part of its settings key
    const char *unit;             // the simulated recorder's edition
    void (*readings)(unitsim::Recorder &recorder);  // readings that move
    int childBase;                // added to the case numbers of --program-child
};

// Runs the program's first `cases` cases (1: the 0.1 s plot; 2: also the
// full 32-day frame), each in a child process, and adds their rows.
void BenchProgram(BenchReport &report, const BenchedProgram &program, double seconds, int cases);
// One case in this process (the child's side); prints its figures.
int BenchProgramChild(const BenchedProgram &program, int caseNumber, double seconds);
