// Run figures: the handshake's wall time against its floor of waits, and how
// evenly the request timer writes its requests during a run.
#include "bench_report.h"

#include "asynctimer.h"
#include "comms.h"
#include "cycle.h"
#include "device_record.h"
#include "edition.h"
#include "identify.h"
#include "popups.h"
#include "serial.h"
#include "unitsim.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

namespace {
using Clock = std::chrono::steady_clock;

// The eleven 0.25 s pauses of the handshake, and the raw read of the
// calibration values, which always runs its full 1.0 s time-out.
constexpr double HANDSHAKE_FLOOR = 2.75 + 1.0;

void pumpFor(double seconds)
{
    auto end = Clock::now() + std::chrono::duration<double>(seconds);
    while (Clock::now() < end)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}
} // namespace

void BenchRun(BenchReport &report, int handshakes, double runSeconds)
{
    SetPopupResponder([](const PopupRequest &) { return PopupAnswer{}; });
    unitsim::SimUnit sim;
    sim.attach(9);
    UseEdition(FoskEdition());
    comMgr.comPort = 9;
    OpenTheComport(9, 9600);

    std::vector<double> overFloor;
    for (int i = 0; i < handshakes; ++i) {
        auto t0 = Clock::now();
        if (FindUnit())
            overFloor.push_back(
                (std::chrono::duration<double>(Clock::now() - t0).count() / HANDSHAKE_FLOOR - 1.0) *
                100.0);
    }
    report.add("handshake above its 3.75 s floor", overFloor, "%", 2.0, handshakes);

    // A run: the request timer on its own thread, the replies through the
    // receive callback, as in monitoring.
    comMgr.state = STATE_MONITORING;
    type = REQ_TEMPERATURE;
    InstallComCallback(9, COM_EVENT_CHAR, 0, '\r', Event_Char_Detect_Func, nullptr);
    sim.clearReceived();
    int timer = NewAsyncTimer(1.0, -1, 1, RequestData, &comMgr);
    pumpFor(runSeconds);
    DiscardAsyncTimer(timer);
    comMgr.state = STATE_IDLE;

    // Arrival of each request's first byte at the recorder.
    std::vector<double> starts;
    bool lineStart = true;
    for (const unitsim::RxByte &b : sim.received()) {
        if (lineStart)
            starts.push_back(b.time);
        lineStart = b.byte == '\r';
    }
    std::vector<double> deviation;
    for (size_t i = 1; i < starts.size(); ++i)
        deviation.push_back(std::fabs(starts[i] - starts[i - 1] - 1.0) * 1000.0);
    report.add("request period deviation from 1 s", deviation, "ms", 0.0,
               static_cast<int>(starts.size() > 0 ? starts.size() - 1 : 0));
    report.setP99Goal("request period deviation from 1 s", 2.0);
    CloseCom(9);
    SetPopupResponder(nullptr);
}
