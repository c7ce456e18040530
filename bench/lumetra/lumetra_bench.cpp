// lumetra_bench: the configurator's figures, in a process of its own (the
// configurator is a program apart from the recorder core that korvo_bench
// links); korvo_bench runs it and reads what it prints.
//
//   lumetra_bench trips N_VR N_RD   one "vr S" or "rd S" line per round trip
//   lumetra_bench cpu SECONDS [still]  "cpu_percent P" and "note ..." lines;
//                                   with "still" the banner stands still
//
// Both run against the simulated transmitter on a pseudo-terminal at 115200
// baud. The round trips are FindUnit and QueryUnit themselves; the CPU case
// runs the whole program (LumetraMain with its splash, banner, event log and
// serial code), waits until the start-up has read the unit, and measures the
// share of one core the process takes while the banner scrolls.
#include "comms.h"
#include "controls.h"
#include "device_record.h"
#include "idle.h"
#include "interface.h"
#include "panels.h"
#include "popups.h"
#include "protocol.h"
#include "registry.h"
#include "serial.h"
#include "settings.h"
#include "startup.h"
#include "unit_controls.h"
#include "unitsim.h"

#include "lumetra_ids.h"

#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr int COM = 5;
constexpr int SETTLE_MS = 1000;

double clockSeconds(clockid_t clock)
{
    timespec ts{};
    clock_gettime(clock, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

int popupsSeen = 0;

int trips(int vrRounds, int rdRounds)
{
    UseLumetra(LumetraProgram());
    mainPanel = LoadPanel(0, "lumetra.uir", PANEL);
    if (mainPanel <= 0) {
        std::printf("error panel file not found\n");
        return 1;
    }
    unitsim::SimUnit sim(std::make_unique<unitsim::WirelessUnit>());
    if (!sim.present() || sim.attach(COM) != COM) {
        std::printf("error no pseudo-terminal\n");
        return 1;
    }
    comMgr.comPort = COM;
    if (OpenTheComport(COM, LUMETRA_BAUD) != 0) {
        std::printf("error the port did not open\n");
        return 1;
    }
    SetLinkFailed(0);
    int failed = 0;
    for (int i = 0; i < vrRounds; ++i) {
        const double t0 = Timer();
        failed += FindUnit() != 1;
        std::printf("vr %.6f\n", Timer() - t0);
    }
    for (int i = 0; i < rdRounds; ++i) {
        const double t0 = Timer();
        failed += QueryUnit() != 1;
        std::printf("rd %.6f\n", Timer() - t0);
    }
    std::printf("note %d exchanges failed, %d popups\n", failed, popupsSeen);
    CloseCom(COM);
    DiscardPanel(mainPanel);
    return failed ? 1 : 0;
}

int cpu(double seconds, bool still, char **argv)
{
    unitsim::SimUnit sim(std::make_unique<unitsim::WirelessUnit>());
    if (!sim.present() || sim.attach(COM) != COM) {
        std::printf("error no pseudo-terminal\n");
        return 1;
    }
    RegWriteULong(REGKEY_HKLM, LUMETRA_KEY, "COM", COM, 0);
    RegWriteULong(REGKEY_HKLM, LUMETRA_KEY, "HIST", 0, 0);
    RegWriteULong(REGKEY_HKLM, LUMETRA_KEY, "SOUND", 0, 0);

    double process = 0, thread = 0, wall = 0;
    long long idleEvents = 0;
    bool measuring = false, done = false;
    QTimer watch;
    watch.setInterval(250);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (measuring || done)
            return;
        const std::vector<std::string> lines = sim.commands();
        if (std::find(lines.begin(), lines.end(), "rd") == lines.end())
            return;
        measuring = true;
        watch.stop();
        if (still)
            InstallMainCallback(nullptr, nullptr, 0);  // the banner stands still
        QTimer::singleShot(SETTLE_MS, [&] {
            const double p0 = clockSeconds(CLOCK_PROCESS_CPUTIME_ID);
            const double t0 = clockSeconds(CLOCK_THREAD_CPUTIME_ID);
            const double w0 = clockSeconds(CLOCK_MONOTONIC);
            const long long e0 = IdleEventCount();
            QTimer::singleShot(int(seconds * 1000), Qt::PreciseTimer, [&, p0, t0, w0, e0] {
                process = clockSeconds(CLOCK_PROCESS_CPUTIME_ID) - p0;
                thread = clockSeconds(CLOCK_THREAD_CPUTIME_ID) - t0;
                wall = clockSeconds(CLOCK_MONOTONIC) - w0;
                idleEvents = IdleEventCount() - e0;
                done = true;
                QuitRoutine();
            });
        });
    });
    watch.start();
    const int rc = LumetraMain(LumetraProgram(), 1, argv);
    if (rc != 0 || !done || wall <= 0) {
        std::printf("error the configurator did not start and read the unit (rc %d)\n", rc);
        return 1;
    }
    std::printf("cpu_percent %.5f\n", process / wall * 100.0);
    std::printf("note %.1f s window: %.4f s CPU, %.4f s of it on the interface thread, %lld idle "
                "events, %d popups\n",
                wall, process, thread, idleEvents, popupsSeen);
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc < 3) {
        std::fputs("usage: lumetra_bench trips N_VR N_RD | cpu SECONDS [still]\n", stderr);
        return 2;
    }
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    std::string tmpl = (fs::temp_directory_path() / "korvo-lumetra-XXXXXX").string();
    if (!mkdtemp(tmpl.data()))
        return 2;
    setenv("XDG_CONFIG_HOME", tmpl.c_str(), 1);
    if (chdir(tmpl.c_str()) != 0)
        return 2;
    if (!InitCVIRTEEx(0, argv, 0)) {
        std::printf("error no display\n");
        return 1;
    }
    // Nothing here answers a popup: each one is counted and closed.
    SetPopupResponder([](const PopupRequest &) {
        ++popupsSeen;
        return PopupAnswer{0, {}};
    });
    int rc;
    if (std::strcmp(argv[1], "trips") == 0) {
        rc = trips(std::max(1, std::atoi(argv[2])), argc > 3 ? std::max(1, std::atoi(argv[3])) : 1);
        CloseCVIRTE();
    } else {
        rc = cpu(std::max(1.0, std::atof(argv[2])), argc > 3 && std::strcmp(argv[3], "still") == 0, argv);  // the program closes the run-time
    }
    std::fflush(stdout);
    std::error_code ec;
    fs::remove_all(tmpl, ec);
    return rc;
}
