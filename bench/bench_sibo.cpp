// The pH program's handshake: its wall time against the floor of its waits,
// 0.4 s before each of the 22 memory requests. Its CPU share and peak memory
// while monitoring are cases of BenchProgram.
#include "bench_report.h"

#include "comms.h"
#include "device_record.h"
#include "edition.h"
#include "identify.h"
#include "locks.h"
#include "popups.h"
#include "serial.h"
#include "sibo.h"
#include "unitsim.h"

#include <chrono>
#include <vector>

namespace {
constexpr double SIBO_HANDSHAKE_FLOOR = 22 * 0.4;
} // namespace

void BenchSiboHandshake(BenchReport &report, int handshakes)
{
    using Clock = std::chrono::steady_clock;
    SetPopupResponder([](const PopupRequest &) { return PopupAnswer{}; });
    unitsim::SimUnit sim("sibo");
    sim.attach(10);
    UseEdition(sibo::SiboEdition());
    const int savedLock = lockHandle;
    CmtNewLock(nullptr, 0, &lockHandle);
    comMgr.comPort = 10;
    OpenTheComport(10, 9600);

    std::vector<double> overFloor;
    for (int i = 0; i < handshakes; ++i) {
        auto t0 = Clock::now();
        if (FindUnit())
            overFloor.push_back(
                (std::chrono::duration<double>(Clock::now() - t0).count() / SIBO_HANDSHAKE_FLOOR - 1.0) * 100.0);
    }
    report.add("zelksibo handshake above its 8.8 s floor", overFloor, "%", 1.0, handshakes);

    CloseCom(10);
    CmtDiscardLock(lockHandle);
    lockHandle = savedLock;
    comMgr.state = STATE_NO_UNIT;
    UseEdition(FoskEdition());
    SetPopupResponder(nullptr);
}
