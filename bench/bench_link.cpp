// Device-link figures: how long a reply line takes from the pseudo-terminal
// to the reply handler on the interface thread, and the round trip of one
// command and its framed reply against the simulated recorder.
#include "bench_report.h"

#include "command_table.h"
#include "comms.h"
#include "interface.h"
#include "popups.h"
#include "pty_peer.h"
#include "serial.h"
#include "unitsim.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <atomic>
#include <chrono>
#include <vector>

namespace {
using Clock = std::chrono::steady_clock;

std::atomic<int> comPort{7};
const double writeTimeout = 0.0;
std::atomic<std::uint8_t> watchdog{0};
std::atomic<bool> handled{false};
Clock::time_point handledAt;

int recordHandler()
{
    handledAt = Clock::now();
    handled = true;
    return 0;
}

void setupLink(int com)
{
    comPort = com;
    LinkProfile p;
    p.commands = FoskCommands;
    p.processComCallback = recordHandler;
    LinkSetup(p, LinkDevice{&comPort, &writeTimeout, &watchdog});
}

double ms(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}
} // namespace

void BenchLink(BenchReport &report, int rounds)
{
    SetPopupResponder([](const PopupRequest &) { return PopupAnswer{}; });
    // A byte of a real line (start, eight data bits, stop) at the recorders'
    // 9600 baud; the pseudo-terminal here has no such floor.
    report.addFloor("wire time per byte, 9600 baud", 10.0 / 9600.0 * 1000.0, "ms");
    {
        PtyPeer peer(7);
        setupLink(7);
        OpenTheComport(7, 9600);
        InstallComCallback(7, COM_EVENT_CHAR, 0, '\r', Event_Char_Detect_Func, nullptr);
        std::vector<double> latency;
        for (int i = 0; i < rounds; ++i) {
            handled = false;
            auto t0 = Clock::now();
            peer.send(";00234\r");
            auto deadline = t0 + std::chrono::seconds(2);
            while (!handled && Clock::now() < deadline)
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
            if (handled)
                latency.push_back(ms(handledAt - t0));
        }
        CloseCom(7);
        report.add("reply CR to ProcessComCallback", latency, "ms", 1.0, rounds);
    }
    {
        unitsim::SimUnit sim;
        sim.attach(8);
        setupLink(8);
        OpenTheComport(8, 9600);
        std::vector<double> trip;
        for (int i = 0; i < rounds; ++i) {
            auto t0 = Clock::now();
            if (SendMsg(2, 0) && GetMsg())
                trip.push_back(ms(Clock::now() - t0));
        }
        CloseCom(8);
        report.add("SendMsg + GetMsg round trip", trip, "ms", 1.0, rounds);
    }
    SetPopupResponder(nullptr);
}
