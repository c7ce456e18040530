// A long run at the fastest plot rate (0.1 s plots) against a recorder whose
// readings swing across all four setpoints: memory must not grow, every
// alarm reached is reported cleared, in order, and the chart log holds one
// line per humidity answer. KORVO_SOAK_SECONDS sets the length of the run
// (60 s unless set); the figures are printed and recorded with the result.
#include "../recorder/frame_fixture.h"

#include "stripchart.h"

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <malloc.h>

namespace {

// A figure of /proc/self/status in KiB ("VmRSS:", "RssAnon:").
long statusKiB(const std::string &field)
{
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(field, 0) == 0)
            return std::strtol(line.c_str() + field.size(), nullptr, 10);
    return -1;
}

long rssKiB()
{
    return statusKiB("VmRSS:");
}

// What the program holds from malloc, small blocks and large mappings.
long heapKiB()
{
    const struct mallinfo2 mi = mallinfo2();
    return static_cast<long>((mi.uordblks + mi.hblkhd) / 1024);
}

double soakSeconds()
{
    const char *env = std::getenv("KORVO_SOAK_SECONDS");
    double s = env ? std::strtod(env, nullptr) : 0.0;
    return s > 0 ? s : 60.0;
}

bool endsWith(const std::string &line, const std::string &text)
{
    return line.size() >= text.size() && line.compare(line.size() - text.size(), text.size(), text) == 0;
}

size_t dataLineCount(const std::string &text)
{
    size_t lines = 0;
    for (size_t pos = 0; (pos = text.find("\r\n", pos)) != std::string::npos; pos += 2)
        ++lines;
    return lines > 9 ? lines - 9 : 0;
}

} // namespace

class Soak : public FrameTest {};

TEST_F(Soak, FastestPlotRateWithAlarmsCrossingHoldsMemoryAndLosesNoMessage)
{
    const double duration = soakSeconds();
    const double warmUp = std::min(15.0, duration / 4);
    // The fastest chart time, logging on, no sound, no history panel.
    const std::pair<const char *, unsigned> settings[] = {
        {"COM", 1}, {"LOGTF", 1}, {"CHRTT", 1}, {"HIST", 0},
        {"SOUND", 0}, {"MAXIMIZE", 0}, {"PEN1COLOR", 0xFF0000}, {"PEN2COLOR", 0x0000FF},
    };
    for (const auto &[name, v] : settings)
        ASSERT_EQ(RegWriteULong(REGKEY_HKLM, FoskEdition().registrySubKey, name, v, 0), 0);
    // Setpoints 30.0/10.0 C and 80/20 %RH, all armed: the readings swing
    // past both of each channel's setpoints in every period.
    unitsim::Signal t;
    t.base = 20.0;
    t.amplitude = 12.0;
    t.period = 20.0;
    sim.fosk()->setTemperature(t);
    unitsim::Signal h;
    h.base = 50.0;
    h.amplitude = 36.0;
    h.period = 34.0;
    sim.fosk()->setHumidity(h);
    attach();
    withoutSplash();
    // The history as a program in long use has it: its list at the size it
    // keeps, of lines like the run's own, so that neither the list's growth
    // nor its turnover is taken for the run's.
    {
        std::string history;
        for (int i = 0; i < 1000; ++i)
            history += (i % 2 ? FormatEventLine(HIST_INFO, "High alarm cleared", 0, 1, 1, 0, i % 60)
                              : FormatEventLine(HIST_WARN, "High alarm reached: 30.0 C", 0, 1, 1, 0, i % 60)) +
                       "\r\n";
        WriteText("hist.dat", history);
    }

    // Every alarm reached is cleared again, in order: per kind, the clears
    // never outrun the reaches (two channels each), and STOP clears the rest.
    // Counted as the lines come, so that the run keeps no growing record of
    // its own; the observer runs under the history's lock, whichever thread
    // sends the line.
    struct Balance {
        int open = 0, reached = 0, cleared = 0;
        bool order = true;
    } high, low;
    int temperatureWarns = 0, humidityWarns = 0;
    SetHistObserver([&](int kind, const std::string &line) {
        const bool reached = kind == HIST_WARN && line.find("alarm reached: ") != std::string::npos;
        const bool cleared = kind == HIST_INFO && (endsWith(line, "High alarm cleared") || endsWith(line, "Low alarm cleared"));
        if (!reached && !cleared)
            return;
        Balance &b = line.find("High alarm") != std::string::npos ? high : low;
        if (reached) {
            ++b.reached;
            ++b.open;
            (endsWith(line, " C") ? temperatureWarns : humidityWarns)++;
        } else {
            ++b.cleared;
            --b.open;
        }
        b.order = b.order && b.open >= 0 && b.open <= 2;
    });
    // Humidity requests, counted from the simulator's log, which is emptied
    // as it is counted.
    size_t asked = 0;
    auto countAsked = [&] {
        for (const std::string &c : sim.takeCommands())
            asked += c == "ah";
    };

    const std::string log = (fs::current_path() / "soak.log").string();
    double goAt = 0;
    long rssWarm = -1, rssEnd = -1, rssMax = 0, heapWarm = -1;
    unsigned short chartTime = 0;
    int plotsPerScreen = 0;
    bool monitoringThroughout = true;
    std::vector<std::string> popupsDuringRun;
    Script s;
    s.step("idle", [&] { return idle(); }, [&] {
        chartTime = comMgr.chartTime;
        GetStripChartAttribute(qobject_cast<StripChartWidget *>(ControlWidget(mainPanel, PANEL_CHART1)),
                               ATTR_POINTS_PER_SCREEN, &plotsPerScreen);
        popups.clear();
        popups.push(VAL_NEW_FILE_SELECTED, log);
        sim.takeCommands();
        press(PANEL_GO);
        goAt = Now();
    });
    s.step("warm", [&] { return Now() - goAt >= warmUp; }, [&] {
        rssWarm = rssKiB();
        heapWarm = heapKiB();
    }, warmUp + 10);
    auto nextSample = std::make_shared<double>(0.0);
    // RSS, the heap in use and the anonymous part of RSS at six even points
    // of the run, for the figures.
    struct Sample {
        long rss, heap, anon;
    };
    std::vector<Sample> sixths;
    s.step("soak", [&, nextSample] {
        monitoringThroughout = monitoringThroughout && state(STATE_MONITORING);
        if (Now() >= *nextSample) {
            const long rss = rssKiB();
            rssMax = std::max(rssMax, rss);
            if (Now() - goAt >= duration * static_cast<double>(sixths.size() + 1) / 6.0)
                sixths.push_back({rss, heapKiB(), statusKiB("RssAnon:")});
            countAsked();
            *nextSample = Now() + 1.0;
        }
        return Now() - goAt >= duration;
    }, [&] {
        rssEnd = rssKiB();
        rssMax = std::max(rssMax, rssEnd);
        popupsDuringRun = popupTexts();
        press(PANEL_GO);  // STOP
        countAsked();
    }, duration + 30);
    s.pause(1.5);
    EXPECT_EQ(run(s), 0);
    SetHistObserver(nullptr);

    EXPECT_EQ(chartTime, 1);
    EXPECT_EQ(plotsPerScreen, 601);
    EXPECT_TRUE(monitoringThroughout);
    EXPECT_TRUE(popupsDuringRun.empty()) << ::testing::PrintToString(popupsDuringRun);

    // One data line per humidity answer; the answer to a request that STOP
    // overtook may be missing.
    const size_t lines = dataLineCount(ReadText(log));
    EXPECT_LE(lines, asked);
    EXPECT_GE(lines + 1, asked) << "humidity answers without their data line";
    EXPECT_GE(asked, static_cast<size_t>(duration / 2.5)) << "the run asked too little";

    for (const Balance *b : {&high, &low}) {
        EXPECT_TRUE(b->order) << "a clear without its reach, or a reach reported twice";
        EXPECT_EQ(b->open, 0) << "an alarm left without its clear";
        EXPECT_EQ(b->reached, b->cleared);
    }
    EXPECT_GE(temperatureWarns, 2);
    EXPECT_GE(humidityWarns, 2);

    // Memory: after the warm-up the charts' point buffers still settle at
    // their working size (a few hundred KiB); past that, RSS stays flat. The
    // bound is that allowance plus 1 MiB an hour: over an hour's run, one
    // small block lost per plot (36,000 plots) already exceeds it.
    // AddressSanitizer keeps freed memory in quarantine, so there RSS grows
    // by design and says nothing about the program.
    const long growth = rssEnd - rssWarm;
    const long allowed = 1024 + static_cast<long>(1024 * (duration - warmUp) / 3600);
#if defined(__SANITIZE_ADDRESS__)
    (void)growth;
    (void)allowed;
#else
    EXPECT_LT(growth, allowed) << "RSS grew from " << rssWarm << " to " << rssEnd << " KiB";
#endif

    std::cout << "[ soak     ] " << duration << " s at 0.1 s plots: RSS " << rssWarm << " KiB after "
              << warmUp << " s, " << rssEnd << " KiB at the end (max " << rssMax << "); " << asked
              << " humidity answers, " << lines << " data lines; alarms reached/cleared: high "
              << high.reached << "/" << high.cleared << ", low " << low.reached << "/" << low.cleared
              << " (temperature " << temperatureWarns << ", humidity " << humidityWarns << ")";
    auto bySixths = [&](const char *what, long Sample::*figure) {
        std::cout << "; " << what << " by sixths:";
        for (const Sample &x : sixths)
            std::cout << " " << x.*figure;
        std::cout << " KiB";
    };
    bySixths("RSS", &Sample::rss);
    std::cout << "; heap in use " << heapWarm << " KiB after the warm-up";
    bySixths("heap in use", &Sample::heap);
    bySixths("anonymous RSS", &Sample::anon);
    std::cout << std::endl;
    RecordProperty("rss_warm_kib", std::to_string(rssWarm));
    RecordProperty("rss_end_kib", std::to_string(rssEnd));
    RecordProperty("humidity_answers", std::to_string(asked));
    RecordProperty("data_lines", std::to_string(lines));
    RecordProperty("alarms_reached", std::to_string(high.reached + low.reached));
}
