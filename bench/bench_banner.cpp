// The title banner's cost: the share of one core that scrolling it takes.
//
// The pH recorder's banner (850 pixels, restart 750, idle events every
// 25 ms) on a main panel of its width, scrolled by the real idle events in
// the event loop for a while; the interface thread's CPU time over that
// while, less that of the same loop without the banner, is the banner's
// share. Everything the banner does runs on the interface thread. The note
// gives the floors beside it: the same idle events to a callback that does
// nothing, which is what waking the event loop 40 times a second costs here,
// and a bare thread sleeping 25 ms at a time, what any wake-up costs.
#include "bench_report.h"

#include "idle.h"
#include "panels.h"
#include "services.h"

#include <QEventLoop>
#include <QTimer>

#include <chrono>
#include <ctime>
#include <string>
#include <thread>

namespace {

constexpr double BANNER_GOAL_PERCENT = 0.1;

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
    const double idle = loopSeconds(seconds);
    // The floor: idle events at the banner's rate to a callback that does nothing.
    SetIdleEventRate(25);
    InstallMainCallback(idleOnly, nullptr, 1);
    const double woken = loopSeconds(seconds);
    InstallMainCallback(nullptr, nullptr, 0);
    const double bare = sleepLoopSeconds(seconds);
    const bool shown = ShowTitleBanner(main) == 1;
    const long long events0 = IdleEventCount();
    const double scrolling = loopSeconds(seconds);
    const long long events = IdleEventCount() - events0;
    InstallMainCallback(nullptr, nullptr, 0);
    DiscardPanel(main);
    UseProgram(before);

    const double share = shown ? 100.0 * (scrolling - idle) / seconds : 0.0;
    report.addValue("title banner CPU", share < 0 ? 0.0 : share, "%", BANNER_GOAL_PERCENT, shown);
    report.addNote("title banner: " + std::to_string(events) + " idle events in " +
                   std::to_string(static_cast<int>(seconds)) + " s; interface thread " +
                   std::to_string(scrolling * 1000 / seconds).substr(0, 5) + " ms/s scrolling, " +
                   std::to_string(woken * 1000 / seconds).substr(0, 5) +
                   " ms/s for idle events alone, " + std::to_string(idle * 1000 / seconds).substr(0, 5) +
                   " ms/s without either; a bare thread waking as often takes " +
                   std::to_string(bare * 1000 / seconds).substr(0, 5) + " ms/s");
}
