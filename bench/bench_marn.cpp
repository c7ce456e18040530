// zelkmarn's figures: its handshake's wall time against the 7.8 s of its
// pauses, and the program's CPU share and peak memory while it monitors at
// the 0.1 s plot rate (bench_program.cpp's case 1).
#include "bench_program.h"
#include "bench_report.h"

#include "comms.h"
#include "device_record.h"
#include "identify.h"
#include "marn.h"
#include "popups.h"
#include "serial.h"
#include "unitsim.h"

#include <chrono>
#include <vector>

namespace {

constexpr int COM = 10;
// Twelve registers, each 0.4 s before its "ma" and 0.25 s before its "mo".
constexpr double HANDSHAKE_FLOOR = 12 * (0.4 + 0.25);
constexpr int CHILD_BASE = 100;

void marnReadings(unitsim::Recorder &recorder)
{
    recorder.setReading(1, unitsim::Signal{200.0, 60.0, 60.0, 0.0, {}});
    recorder.setReading(2, unitsim::Signal{90.0, 35.0, 90.0, 0.0, {}});
}

const BenchedProgram kMarn{"zelkmarn", marn::MarnEdition, "MARN", "marn", marnReadings, CHILD_BASE};

} // namespace

bool IsMarnChild(int caseNumber)
{
    return caseNumber > CHILD_BASE;
}

int BenchMarnChild(int caseNumber, double seconds)
{
    return BenchProgramChild(kMarn, caseNumber - CHILD_BASE, seconds);
}

void BenchMarn(BenchReport &report, int handshakes, double programSeconds)
{
    SetPopupResponder([](const PopupRequest &) { return PopupAnswer{}; });
    {
        unitsim::SimUnit sim("marn");
        sim.attach(COM);
        UseEdition(kMarn.edition());
        comMgr.comPort = COM;
        OpenTheComport(COM, 9600);
        std::vector<double> overFloor;
        for (int i = 0; i < handshakes; ++i) {
            const auto t0 = std::chrono::steady_clock::now();
            if (FindUnit())
                overFloor.push_back(
                    (std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() /
                         HANDSHAKE_FLOOR -
                     1.0) *
                    100.0);
        }
        report.add("zelkmarn handshake above its 7.8 s floor", overFloor, "%", 1.0, handshakes);
        CloseCom(COM);
        UseEdition(FoskEdition());
    }
    SetPopupResponder(nullptr);
    BenchProgram(report, kMarn, programSeconds, 1);
}
