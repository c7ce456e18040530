// The title banner's cost: the interface thread's time per second that
// scrolling it takes, against what any wake-up costs on this machine.
//
// The pH recorder's banner (850 pixels, restart 750, idle events every
// 25 ms) on a main panel of its width, scrolled by the real idle events in
// the event loop; the interface thread's CPU time over that while, less that
// of the same loop without the banner, is the banner's time. Everything the
// banner does runs on the interface thread. Its floor is a bare thread
// sleeping 25 ms at a time, what any wake-up costs; between them, the same
// idle events to a callback that does nothing, what waking the event loop 40
// times a second costs. The goals are ratios to the floor measured beside
// them, as absolute figures move by a third from run to run here.
#include "bench_report.h"

#include "idle.h"
#include "panels.h"
#include "services.h"

#include <QEventLoop>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

namespace {

int idleOnly(int, int, int, void *, int, int) { return 0; }

double threadSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

// What waking a bare thread 40 times a second costs on this machine, with
// no event loop at all: the floor under any scroller that moves a pixel
// every 25 ms.
double sleepLoopSeconds(double seconds)
{
    double used = 0;
    std::thread([&] {
        const double t0 = threadSeconds();
        const int n = static_cast<int>(seconds * 40);
        for (int i = 0; i < n; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
        used = threadSeconds() - t0;
    }).join();
    return used;
}

// The interface thread's CPU seconds over `seconds` of the event loop.
double loopSeconds(double seconds)
{
    QEventLoop loop;
    QTimer::singleShot(static_cast<int>(seconds * 1000), &loop, &QEventLoop::quit);
    const double t0 = threadSeconds();
    loop.exec();
    return threadSeconds() - t0;
}

// CPU seconds over one second, as ms/s.
std::string msPerSecond(double seconds)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.3f ms/s", seconds * 1000);
    return text;
}

} // namespace

void BenchBanner(BenchReport &report, double seconds)
{
    const Program before = CurrentProgram();
    Program program = before;
    program.about.version = "1.01";
    program.banner.format = "TELMARIS\xAE ZELK Access  _Version %s  -  ";
    program.banner.tagLine = "www.example.com  -  pH on paper, to the hundredth";
    program.banner.width = 850;
    program.banner.restart = 750;
    UseProgram(program);

    int main = NewPanel(0, "Banner", 40, 40, 600, 850);
    DisplayPanel(main);
    loopSeconds(0.5);  // the panel is up and drawn
    const bool shown = ShowTitleBanner(main) == 1;
    SetIdleEventRate(25);
    InstallMainCallback(nullptr, nullptr, 0);
    loopSeconds(0.5);
    // The four cases in turns of a second each, so that the machine's load
    // falls on all of them alike: the loop alone, the bare thread, the idle
    // events to a callback that does nothing, and the banner scrolling.
    // Each case's figure is the median of its turns: a turn that the
    // machine took from us (another guest, the host) moves a sum, not the
    // median.
    std::vector<double> idles, bares, wokens, scrollings;
    long long events = 0;
    const int turns = std::max(1, static_cast<int>(seconds));
    for (int i = 0; i < turns; ++i) {
        idles.push_back(loopSeconds(1.0));
        bares.push_back(sleepLoopSeconds(1.0));
        InstallMainCallback(idleOnly, nullptr, 1);
        wokens.push_back(loopSeconds(1.0));
        InstallMainCallback(MainCallback, nullptr, 1);
        const long long events0 = IdleEventCount();
        scrollings.push_back(loopSeconds(1.0));
        events += IdleEventCount() - events0;
        InstallMainCallback(nullptr, nullptr, 0);
    }
    // CPU seconds of one turn of a second each.
    const double idle = Median(idles), bare = Median(bares), woken = Median(wokens),
                 scrolling = Median(scrollings);
    // The same steps back to back, with the caches warm.
    const double w0 = threadSeconds();
    for (int i = 0; i < 400; ++i)
        MainCallback(0, 0, EVENT_IDLE, nullptr, 0, 0);
    const double warm = threadSeconds() - w0;
    DiscardPanel(main);
    UseProgram(before);

    report.addFloor("bare thread waking 40 times a second", bare * 1000, "ms/s");
    report.addValue("idle events alone, 40 a second", woken * 1000, "ms/s", 1.5 * bare * 1000);
    report.setGoal("idle events alone, 40 a second", 1.5 * bare * 1000, "1.5 times the bare thread");
    // The banner's own time: what the loop takes beyond its time alone.
    const double banner = std::max(0.0, scrolling - idle);
    report.addValue("title banner, interface thread", banner * 1000, "ms/s", 2 * bare * 1000,
                    shown);
    report.setGoal("title banner, interface thread", 2 * bare * 1000, "twice the bare thread");
    report.addNote("title banner: " + std::to_string(events) + " steps in " + std::to_string(turns) +
                   " s of scrolling, in turns of a second with the other cases, each figure the median of its "
                   "turns; interface thread " +
                   msPerSecond(scrolling) + " scrolling, " + msPerSecond(woken) +
                   " for idle events alone, " + msPerSecond(idle) +
                   " without either; a bare thread waking as often takes " + msPerSecond(bare) +
                   "; the steps beyond the idle events " +
                   std::to_string(static_cast<int>(std::max(0.0, scrolling - woken) * turns / std::max<long long>(1, events) * 1e6)) +
                   " us a step, against " + std::to_string(warm / 400 * 1e6).substr(0, 4) +
                   " us a step back to back");
}
