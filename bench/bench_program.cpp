// A recorder program's own cost during a monitoring run (zelkfosk, and
// zelksibo with its title banner scrolling): the share of one core it takes
// and the memory it holds at its peak.
//
// Each case runs in a process of its own (this benchmark started again with
// --program-child), so its peak memory is the program's alone, not that of the
// benchmarks run before it. That process runs the whole program - RecorderMain
// with its real panels, timers, chart log and serial code - against the
// simulated recorder on a pseudo-terminal; a small runner inside the event
// loop waits for the start-up to finish, presses GO and answers the "Save Plot
// Data" dialog through the popup seam, then stays out of the way (no polling)
// while the run is measured. The process also holds the simulator's thread;
// its share is listed beside the total, and not taken off it. The program's
// own share (the total without the simulator's threads) stands in a row of
// its own: it is what compares with kst, whose logger is not counted either.
//
// The cases:
//   1  the 1 hour chart time: a point on both charts every 0.1 s;
//   2  the 32 day chart time: both charts hold a full frame (9920 points on
//      each trace, 9921 per screen) before the window, and the plot timer is
//      set to 0.1 s, so every point scrolls a full frame;
//   3  zelksibo at the 1 hour chart time: a point every 0.1 s, its chart log
//      in localfile.txt, and its title banner scrolling on the idle events.
//   4  zelkmarn at the 1 hour chart time: a point on both charts every 0.1 s.
//   5  case 3 with the banner standing still (its idle events stopped at GO).
// Other programs' cases come from their own files (bench_kelt.cpp).
#include "bench_program.h"
#include "bench_report.h"

#include "asynctimer.h"
#include "controls.h"
#include "device_record.h"
#include "edition.h"
#include "idle.h"
#include "identify.h"
#include "panels.h"
#include "popup_script.h"
#include "startup.h"
#include "stripchart.h"
#include "unitsim.h"

#include "recorder_main_ids.h"
#include "chartlog.h"
#include "marn.h"
#include "sibo.h"

#include <QCoreApplication>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int COM = 3;
constexpr double CPU_GOAL_PERCENT = 0.25;
constexpr double MEMORY_GOAL_MB = 80.0;
constexpr double WARM_UP_SECONDS = 3.0;  // after GO (and the full frame), before the window
constexpr int FRAME_POINTS = 9920;       // plots of one 32 day frame

void foskSignals(unitsim::SimUnit &sim)
{
    unitsim::Signal temp{22.5, 1.5, 120.0, 0.0, {}};
    unitsim::Signal hum{45.0, 5.0, 90.0, 0.0, {}};
    sim.fosk()->setTemperature(temp);
    sim.fosk()->setHumidity(hum);
}

void siboSignals(unitsim::SimUnit &sim)
{
    sim.recorder()->setReading(1, unitsim::Signal{7.0, 0.5, 120.0, 0.0, {}});
    sim.recorder()->setReading(2, unitsim::Signal{22.5, 1.5, 120.0, 0.0, {}});
}

void marnSignals(unitsim::SimUnit &sim)
{
    sim.recorder()->setReading(1, unitsim::Signal{200.0, 60.0, 60.0, 0.0, {}});
    sim.recorder()->setReading(2, unitsim::Signal{90.0, 35.0, 90.0, 0.0, {}});
}

void useFosk() { UseEdition(FoskEdition()); }
void useMarn() { UseEdition(marn::MarnEdition()); }
void useSibo() { UseEdition(sibo::SiboEdition()); }

const ProgramCase kCases[] = {
    {1, "0.1 s plot", 1, false, useFosk, "zelkfosk", "fosk", foskSignals, "FOSK", ""},
    {2, "full 32-day frame", 32, true, useFosk, "zelkfosk", "fosk", foskSignals, "FOSK", ""},
    // The pH program asks nothing at GO.
    {3, "0.1 s plot, banner", 1, false, useSibo, "zelksibo", "sibo", siboSignals, "SIBO", "", false, 0.3},
    // The same with the banner standing still: what the banner adds is the difference.
    {5, "0.1 s plot, banner still", 1, false, useSibo, "zelksibo", "sibo", siboSignals, "SIBO", "", false, 0.3,
     true},
    {4, "0.1 s plot", 1, false, useMarn, "zelkmarn", "marn", marnSignals, "MARN", ""},
};

// ---- measuring the process itself --------------------------------------------

double processCpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

std::set<int> threadIds()
{
    std::set<int> ids;
    std::error_code ec;
    for (const auto &e : fs::directory_iterator("/proc/self/task", ec))
        ids.insert(std::atoi(e.path().filename().c_str()));
    return ids;
}

// Seconds a thread has run: from schedstat (nanoseconds) where the kernel has
// it, else utime + stime of its stat (clock ticks).
double threadCpuSeconds(int tid)
{
    const std::string dir = "/proc/self/task/" + std::to_string(tid);
    std::ifstream sched(dir + "/schedstat");
    unsigned long long ns = 0;
    if (sched >> ns)
        return double(ns) * 1e-9;
    std::ifstream stat(dir + "/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    size_t close = text.rfind(')');
    if (close == std::string::npos)
        return 0;
    std::istringstream rest(text.substr(close + 2));
    std::string field;
    unsigned long long utime = 0, stime = 0;
    // Fields from the state on: utime and stime are the 12th and 13th.
    for (int i = 0; i < 11 && rest >> field; ++i) {
    }
    rest >> utime >> stime;
    return double(utime + stime) / double(sysconf(_SC_CLK_TCK));
}

std::map<int, double> threadTimes()
{
    std::map<int, double> t;
    for (int tid : threadIds())
        t[tid] = threadCpuSeconds(tid);
    return t;
}

// A "Vm...:" line of /proc/self/status, in MB.
double statusMb(const char *key)
{
    std::ifstream in("/proc/self/status");
    std::string line;
    const size_t n = std::strlen(key);
    while (std::getline(in, line))
        if (line.compare(0, n, key) == 0)
            return std::atof(line.c_str() + n) / 1024.0;
    return 0;
}

// ---- the program's settings ----------------------------------------------------

// The registry store with all of the program's settings, so the program
// starts without its "defaults" warning, on our COM number and chart time.
bool writeSettings(const ProgramCase &c)
{
    const char *home = std::getenv("XDG_CONFIG_HOME");
    if (!home)
        return false;
    fs::path dir = fs::path(home) / "korvo";
    std::error_code ec;
    fs::create_directories(dir, ec);
    std::ofstream out(dir / "system.reg", std::ios::binary | std::ios::trunc);
    char values[1024];
    std::snprintf(values, sizeof values,
                  "Windows Registry Editor Version 5.00\r\n\r\n"
                  "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Korvo\\ZELK Access\\%s]\r\n"
                  "\"COM\"=dword:%08x\r\n"
                  "\"LOGTF\"=dword:00000001\r\n"
                  "\"CHRTT\"=dword:%08x\r\n"
                  "\"HIST\"=dword:00000000\r\n"
                  "\"SOUND\"=dword:00000000\r\n"
                  "\"MAXIMIZE\"=dword:00000000\r\n"
                  "\"PEN1COLOR\"=dword:00ff0000\r\n"
                  "\"PEN2COLOR\"=dword:000000ff\r\n%s\r\n",
                  c.settingsKey, unsigned(COM), c.chartTime, c.extraSettings);
    out << values;
    return bool(out);
}

// ---- the program's threads -----------------------------------------------------

std::atomic<int> timerThreadId{0};

int timerProbe(int, int, int event, void *, int, int)
{
    if (event == EVENT_TIMER_TICK)
        timerThreadId = int(gettid());
    return 0;
}

StripChartWidget *chartOf(int control)
{
    return qobject_cast<StripChartWidget *>(ControlWidget(mainPanel, control));
}

// Both charts filled with a frame of points, as a run of 32 days leaves them
// one point before the frame is full: readings that move, setpoints that hold.
void plotFullFrame()
{
    std::vector<float> temp, hum;
    temp.reserve(3 * FRAME_POINTS);
    hum.reserve(3 * FRAME_POINTS);
    for (int i = 0; i < FRAME_POINTS; ++i) {
        const double phase = 2.0 * M_PI * i / 620.0;
        temp.insert(temp.end(), {float(22.5 + 1.5 * std::sin(phase)), GetLal(), GetHal()});
        hum.insert(hum.end(), {float(45.0 + 5.0 * std::cos(phase)), GetLal2(), GetHal2()});
    }
    PlotStripChart(mainPanel, PANEL_CHART1, temp.data(), int(temp.size()), 0, 0, VAL_FLOAT);
    PlotStripChart(mainPanel, PANEL_CHART2, hum.data(), int(hum.size()), 0, 0, VAL_FLOAT);
}

} // namespace

// One case, in this process; prints its figures as "key value" lines.
int RunProgramCase(const ProgramCase &c, double seconds)
{
    if (!writeSettings(c)) {
        std::printf("error no registry store\n");
        return 1;
    }
    const std::set<int> before = threadIds();
    unitsim::SimUnit sim(c.simEdition);
    std::set<int> simThreads;
    for (int tid : threadIds())
        if (!before.count(tid))
            simThreads.insert(tid);
    if (!sim.present() || sim.attach(COM) != COM) {
        std::printf("error no simulated recorder\n");
        return 1;
    }
    c.setUpSim(sim);
    std::mutex txMutex;
    double lastTx = 0;
    sim.setTrace([&](const char *dir, const std::string &) {
        if (std::strcmp(dir, "tx") == 0) {
            std::lock_guard<std::mutex> g(txMutex);
            lastTx = unitsim::steadySeconds();
        }
    });
    auto settled = [&] {
        std::lock_guard<std::mutex> g(txMutex);
        return unitsim::steadySeconds() - lastTx > 0.4;
    };
    auto countAh = [&] {
        const std::vector<std::string> cmds = sim.commands();
        return std::count(cmds.begin(), cmds.end(), std::string("ah"));
    };

    PopupScript popups;
    const std::string logPath = (fs::current_path() / "bench.log").string();

    // The runner: start-up, GO, the full frame, the warm-up; then the window.
    enum Phase { STARTING, WARMING, MEASURING, DONE } phase = STARTING;
    std::string failure;
    bool busy = false;
    double phaseStart = unitsim::steadySeconds();
    int probe = 0;
    double cpu0 = 0, wall0 = 0;
    std::map<int, double> threads0;
    long long plots0 = 0;
    int replots0 = 0;
    size_t wire0 = 0;

    auto finish = [&] {
        const double wall = unitsim::steadySeconds() - wall0;
        const double cpu = processCpuSeconds() - cpu0;
        const std::map<int, double> threads1 = threadTimes();
        const double hwm = statusMb("VmHWM:"), rss = statusMb("VmRSS:");
        StripChartWidget *c1 = chartOf(PANEL_CHART1), *c2 = chartOf(PANEL_CHART2);
        const long long plots = comMgr.plotCount.load() - plots0;
        const int replots = c1 && c2 ? c1->replotCount() + c2->replotCount() - replots0 : 0;
        const size_t wire = sim.commands().size() - wire0;
        const bool running = comMgr.state.load() == STATE_MONITORING;

        std::printf("cpu_percent %.4f\n", cpu / wall * 100.0);
        std::printf("hwm_mb %.2f\n", hwm);
        std::printf("note %.1f s window: %.3f s CPU, %lld plots, %d chart redraws, %zu requests, "
                    "%s; VmRSS %.1f MB at its end\n",
                    wall, cpu, plots, replots, wire, running ? "run still going" : "RUN ENDED", rss);
        if (c1 && c2)
            std::printf("note points per screen %d, points held per trace at the end %zu and %zu\n",
                        c1->pointsPerScreen(), c1->traceData(1).size(), c2->traceData(1).size());
        // Where the time went, by thread.
        double interface = 0, simulator = 0, timer = 0, other = 0;
        int others = 0;
        for (const auto &[tid, t1] : threads1) {
            auto it = threads0.find(tid);
            const double t = t1 - (it == threads0.end() ? 0.0 : it->second);
            if (tid == int(getpid()))
                interface += t;
            else if (simThreads.count(tid))
                simulator += t;
            else if (tid == timerThreadId.load())
                timer += t;
            else {
                other += t;
                ++others;
            }
        }
        auto pct = [&](double t) { return t / wall * 100.0; };
        std::printf("note by thread: interface %.3f %%, async timers %.3f %%, simulator %.3f %%, "
                    "%d others (serial reader, Qt) %.3f %%\n",
                    pct(interface), pct(timer), pct(simulator), others, pct(other));
        std::printf("own_cpu_percent %.4f\n", std::max(0.0, cpu - simulator) / wall * 100.0);
        if (!running)
            std::printf("error the run ended during the window\n");
    };

    auto *runner = new QTimer(QCoreApplication::instance());
    runner->setInterval(20);
    QObject::connect(runner, &QTimer::timeout, runner, [&] {
        if (busy || phase == DONE)
            return;
        busy = true;
        const double now = unitsim::steadySeconds();
        auto fail = [&](const std::string &why) {
            failure = why;
            phase = DONE;
            runner->stop();
            QuitRoutine();
        };
        switch (phase) {
        case STARTING:
            if (comMgr.state.load() == STATE_IDLE && countAh() >= 1 && settled()) {
                if (probe == 0)
                    probe = NewAsyncTimer(0.01, 1, 1, timerProbe, nullptr);
                if (c.logDialogAtGo)
                    popups.push(VAL_NEW_FILE_SELECTED, logPath);
                SimulateUserEvent(mainPanel, PANEL_GO, EVENT_COMMIT, 0, 0);
                if (comMgr.state.load() != STATE_MONITORING) {
                    fail("GO did not start a run");
                    break;
                }
                if (c.bannerStill)
                    InstallMainCallback(nullptr, nullptr, 0);
                if (c.fullFrame) {
                    plotFullFrame();
                    SetAsyncTimerAttribute(plotTimer, ASYNC_ATTR_INTERVAL, 0.1);
                }
                phase = WARMING;
                phaseStart = unitsim::steadySeconds();
            } else if (now - phaseStart > 60.0) {
                fail("the program did not come to idle with the recorder found");
            }
            break;
        case WARMING:
            if (now - phaseStart < WARM_UP_SECONDS)
                break;
            if (probe > 0) {
                DiscardAsyncTimer(probe);
                probe = 0;
            }
            // The window: the runner sleeps, the program runs on its own.
            runner->stop();
            phase = MEASURING;
            if (StripChartWidget *c1 = chartOf(PANEL_CHART1), *c2 = chartOf(PANEL_CHART2); c1 && c2)
                replots0 = c1->replotCount() + c2->replotCount();
            plots0 = comMgr.plotCount.load();
            wire0 = sim.commands().size();
            threads0 = threadTimes();
            wall0 = unitsim::steadySeconds();
            cpu0 = processCpuSeconds();
            QTimer::singleShot(int(seconds * 1000.0), Qt::PreciseTimer, runner, [&] {
                finish();
                phase = DONE;
                QuitRoutine();
            });
            break;
        default:
            break;
        }
        busy = false;
    });
    runner->start();

    c.use();
    std::string name = c.program;
    char *argv[] = {name.data(), nullptr};
    const int rc = RecorderMain(CurrentEdition(), 1, argv);
    // The run-time is closed now (and the runner with it).
    if (rc != 0)
        std::printf("error the program ended with %d\n", rc);
    if (!failure.empty())
        std::printf("error %s\n", failure.c_str());
    for (const PopupRequest &r : popups.seen())
        if (r.kind != "file")
            std::printf("note popup during the case: %s: %s\n", r.title.c_str(), r.text.c_str());
    std::fflush(stdout);
    return failure.empty() && rc == 0 ? 0 : 1;
}

int BenchProgramChild(int caseNumber, double seconds)
{
    for (const ProgramCase &c : kCases)
        if (c.number == caseNumber)
            return RunProgramCase(c, seconds);
    return 2;
}

void ReportProgramCase(BenchReport &report, const ProgramCase &c, double seconds)
{
    char self[4096] = {};
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    double cpu = 0, ownCpu = 0, hwm = 0;
    bool haveCpu = false, haveOwnCpu = false, haveHwm = false;
    std::vector<std::string> notes;
    if (n > 0) {
        const std::string cmd = std::string("'") + self + "' --program-child " + std::to_string(c.number) +
                                " --program-seconds " + std::to_string(seconds);
        const bool ran = RunBenchChild(cmd, [&](const std::string &s) {
            if (s.rfind("cpu_percent ", 0) == 0) {
                cpu = std::atof(s.c_str() + 12);
                haveCpu = true;
            } else if (s.rfind("own_cpu_percent ", 0) == 0) {
                ownCpu = std::atof(s.c_str() + 16);
                haveOwnCpu = true;
            } else if (s.rfind("hwm_mb ", 0) == 0) {
                hwm = std::atof(s.c_str() + 7);
                haveHwm = true;
            } else if (s.rfind("note ", 0) == 0) {
                notes.push_back(s.substr(5));
            } else if (s.rfind("error ", 0) == 0) {
                notes.push_back("FAILED: " + s.substr(6));
                haveCpu = haveOwnCpu = haveHwm = false;
            }
        });
        if (!ran)
            haveCpu = haveOwnCpu = haveHwm = false;
    }
    const std::string program = c.program;
    report.addValue(program + " CPU, " + c.title, cpu, "%", c.cpuGoal, haveCpu);
    report.addValue(program + " CPU without the simulator, " + c.title, ownCpu, "%", 0, haveCpu && haveOwnCpu);
    report.addValue(program + " VmHWM, " + c.title, hwm, "MB", MEMORY_GOAL_MB, haveHwm);
    for (const std::string &note : notes)
        report.addNote(program + ", " + c.title + ": " + note);
}

void BenchProgram(BenchReport &report, double seconds)
{
    for (const ProgramCase &c : kCases) {
        std::printf("  running %s, %s (%g s window)\n", c.program, c.title, seconds);
        std::fflush(stdout);
        ReportProgramCase(report, c, seconds);
    }
}
