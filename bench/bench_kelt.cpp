// zelkkelt's figures: its handshake's wall time against its floor of waits
// (eleven pauses of 0.5 s), and its CPU share and peak memory while it
// monitors at the 0.1 s plot rate, as a case of the program benchmark.
#include "bench_program.h"
#include "bench_report.h"

#include "comms.h"
#include "device_record.h"
#include "identify.h"
#include "kelt.h"
#include "popups.h"
#include "serial.h"
#include "unitsim.h"

#include <chrono>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr double HANDSHAKE_FLOOR = 11 * 0.5;
// Percent above the floor, so a handshake may take up to 5.555 s.
constexpr double HANDSHAKE_GOAL_PERCENT = 1.0;

void keltSignals(unitsim::SimUnit &sim)
{
    unitsim::Signal ch1{50.0, 20.0, 120.0, 0.0, {}};
    unitsim::Signal ch2{45.0, 10.0, 90.0, 0.0, {}};
    sim.kelt()->setReading(1, ch1);
    sim.kelt()->setReading(2, ch2);
}

void useKelt() { UseEdition(kelt::KeltEdition()); }

// The last string is appended as it stands to the settings writeSettings stores, so each entry
// needs its own line end. The dwords are hexadecimal: 28 is 40, c8 is 200 and 3e8 is 1000.
const ProgramCase kKeltCases[] = {
    {11, "0.1 s plot", 1, false, useKelt, "zelkkelt", "kelt", keltSignals, "KELT",
     "\"PROCLOWER\"=dword:00000028\r\n\"PROCUPPER\"=dword:000000c8\r\n"
     "\"PROCLOWER2\"=dword:00000000\r\n\"PROCUPPER2\"=dword:000003e8\r\n"
     "\"UNIT1\"=\"mA\"\r\n\"UNIT2\"=\"bar\"\r\n"},
};

} // namespace

// Returns 2 for a number not in the table, distinct from the 0 or 1 of RunProgramCase.
int BenchKeltChild(int caseNumber, double seconds)
{
    for (const ProgramCase &c : kKeltCases)
        if (c.number == caseNumber)
            return RunProgramCase(c, seconds);
    return 2;
}

void BenchKelt(BenchReport &report, int handshakes, double programSeconds)
{
    SetPopupResponder([](const PopupRequest &) { return PopupAnswer{}; });
    {
        // The inner block ends the simulator's life before the program cases start.
        unitsim::SimUnit sim("kelt");
        sim.attach(10);
        UseEdition(kelt::KeltEdition());
        comMgr.comPort = 10;
        OpenTheComport(10, 9600);
        std::vector<double> overFloor;
        for (int i = 0; i < handshakes; ++i) {
            const auto t0 = Clock::now();
            // A failed handshake adds no sample, while the report still gets the number tried. A
            // handshake of 5.533 s gives 5.533 / 5.5 - 1, about 0.6 %.
            if (FindUnit())
                overFloor.push_back(
                    (std::chrono::duration<double>(Clock::now() - t0).count() / HANDSHAKE_FLOOR - 1.0) * 100.0);
        }
        report.add("zelkkelt handshake above its 5.5 s floor", overFloor, "%", HANDSHAKE_GOAL_PERCENT,
                   handshakes);
        // The port is closed while the simulator behind it still exists.
        CloseCom(10);
        UseEdition(FoskEdition());
    }
    SetPopupResponder(nullptr);
    // Each case runs in a child process, which selects its edition itself through useKelt.
    for (const ProgramCase &c : kKeltCases)
        ReportProgramCase(report, c, programSeconds);
}
