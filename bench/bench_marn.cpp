// zelkmarn's handshake: its wall time against the 7.8 s of its pauses (each
// of its twelve registers 0.4 s before its "ma" and 0.25 s before its "mo").
// Its CPU share and peak memory while monitoring are a case of BenchProgram.
#include "bench_report.h"

#include "comms.h"
#include "device_record.h"
#include "edition.h"
#include "identify.h"
#include "locks.h"
#include "marn.h"
#include "popups.h"
#include "serial.h"
#include "unitsim.h"

#include <chrono>
#include <vector>

namespace {
constexpr int COM = 11;
constexpr double MARN_HANDSHAKE_FLOOR = 12 * (0.4 + 0.25);
} // namespace

void BenchMarnHandshake(BenchReport &report, int handshakes)
{
    using Clock = std::chrono::steady_clock;
    SetPopupResponder([](const PopupRequest &) { return PopupAnswer{}; });
    {
        unitsim::SimUnit sim("marn");
        sim.attach(COM);
        UseEdition(marn::MarnEdition());
        const int savedLock = lockHandle;
        CmtNewLock(nullptr, 0, &lockHandle);
        comMgr.comPort = COM;
        OpenTheComport(COM, 9600);
        std::vector<double> overFloor;
        for (int i = 0; i < handshakes; ++i) {
            const auto t0 = Clock::now();
            if (FindUnit())
                overFloor.push_back(
                    (std::chrono::duration<double>(Clock::now() - t0).count() / MARN_HANDSHAKE_FLOOR - 1.0) * 100.0);
        }
        report.add("zelkmarn handshake above its 7.8 s floor", overFloor, "%", 1.0, handshakes);
        CloseCom(COM);
        CmtDiscardLock(lockHandle);
        lockHandle = savedLock;
        comMgr.state = STATE_NO_UNIT;
        UseEdition(FoskEdition());
    }
    SetPopupResponder(nullptr);
}
