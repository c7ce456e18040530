// lumestart_wait: lumestart's cost while it waits for the set-up program, in
// a process of its own (korvo_bench runs it and reads its figures). The
// launcher's real panel and Install button start a stand-in set-up program
// under a temporary drive root; the share of one core that this process takes
// is measured over a fixed window while the stand-in runs. The stand-in (a
// shell script that looks for a file every 0.2 s) is a process of its own, so
// its time is not counted.
//
//   lumestart_wait [SECONDS]   prints "cpu_percent P" and "note ..." lines
#include "controls.h"
#include "interface.h"
#include "lumestart_ids.h"
#include "main.h"
#include "panels.h"

#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr int LAUNCH_SETTLE_MS = 1000;  // after Install, before the window

double cpuSeconds(clockid_t clock)
{
    timespec ts{};
    clock_gettime(clock, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

double steadySeconds()
{
    return cpuSeconds(CLOCK_MONOTONIC);
}

} // namespace

int main(int argc, char **argv)
{
    const double seconds = argc > 1 ? std::max(1.0, std::atof(argv[1])) : 20.0;
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    std::string tmpl = (fs::temp_directory_path() / "korvo-launch-XXXXXX").string();
    if (!mkdtemp(tmpl.data()))
        return 2;
    const fs::path root = tmpl;
    const fs::path dir = root / "lumetra";
    std::error_code ec;
    fs::create_directories(dir, ec);
    std::ofstream(dir / "setup.exe") << "#!/bin/sh\n"
                                        "while [ ! -e '" << (dir / "release").string()
                                     << "' ]; do sleep 0.2; done\n";
    fs::permissions(dir / "setup.exe", fs::perms::owner_all, ec);
    setenv("KORVO_DRIVE_ROOT", root.c_str(), 1);

    if (!InitCVIRTEEx(0, argv, 0)) {
        std::printf("error no display\n");
        return 1;
    }
    UseLumestart(LumestartLauncher());
    mainPanel = LoadPanel(0, "lumestart.uir", PANEL);
    if (mainPanel <= 0) {
        std::printf("error panel file not found\n");
        return 1;
    }
    DisplayPanel(mainPanel);

    double thread0 = 0, process0 = 0, wall0 = 0;
    double thread = 0, process = 0, wall = 0;
    QTimer::singleShot(LAUNCH_SETTLE_MS, [&] {
        thread0 = cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
        process0 = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
        wall0 = steadySeconds();
        QTimer::singleShot(int(seconds * 1000.0), Qt::PreciseTimer, [&] {
            thread = cpuSeconds(CLOCK_THREAD_CPUTIME_ID) - thread0;
            process = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - process0;
            wall = steadySeconds() - wall0;
            std::ofstream(dir / "release") << "go\n";
        });
    });
    SimulateUserEvent(mainPanel, PANEL_INSTALL, EVENT_COMMIT, 0, 0);
    int dimmed = 0;
    GetCtrlAttribute(mainPanel, PANEL_INSTALL, ATTR_DIMMED, &dimmed);
    DiscardPanel(mainPanel);
    CloseCVIRTE();
    fs::remove_all(root, ec);

    if (wall <= 0 || dimmed != 1) {
        std::printf("error the set-up program did not run to its end\n");
        return 1;
    }
    std::printf("cpu_percent %.5f\n", process / wall * 100.0);
    std::printf("note %.1f s window: %.4f s CPU, %.4f s of it on the interface thread\n", wall,
                process, thread);
    return 0;
}
