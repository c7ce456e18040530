// The recorder goes away again and again: in the middle of a reply, as a
// request reaches it, between two requests of a run and in the middle of a
// handshake. Every time the run ends the way it should, its chart log is
// finished, nothing spins while the program waits, and once the recorder is
// back the button finds it at the first press.
#include "crlf_lines.h"
#include "../recorder/frame_fixture.h"

#include <algorithm>
#include <ctime>
#include <memory>
#include <tuple>

namespace {

const char kLost[] = "Warning|Could not retrieve some or all of the parameters.\nMonitoring stopped!";
const char kEnded[] = "Warning|Real-time monitoring has ended!";
const char kPens[] = "Warning|Pen scales could not be read properly!";
const char kCalibration[] = "Warning|Stored calibration data could not be read properly!";

std::string lostError()
{
    return std::string("Error|") + GetRS232ErrorString(RS232_DEVICE_LOST);
}

double cpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

// A finished chart log: the nine header lines with the end time written
// into line 4, and at least one data line.
bool finishedLog(const std::string &text)
{
    std::vector<std::string> lines = splitLines(text);
    return lines.size() >= 10 && lines[3].rfind("Log end time:     ", 0) == 0 && lines[3].size() == 42;
}

// Where the recorder goes away.
enum class Where {
    MidReply,    // half of an answer of the run has arrived
    AtRequest,   // as a request of the run reaches it
    MidHandshake // between two requests of the run, and again in the
                 // middle of the FIND handshake when it first comes back
};

const char *whereName(Where w)
{
    switch (w) {
    case Where::MidReply: return "MidReply";
    case Where::AtRequest: return "AtRequest";
    case Where::MidHandshake: return "MidHandshake";
    }
    return "?";
}

void PrintTo(Where w, std::ostream *os)
{
    *os << whereName(w);
}

// Ten shards of ten cycles each: a hundred cycles per place, in parallel.
constexpr int kShards = 10;
constexpr int kCyclesPerShard = 10;
// The handshake of FIND writes 23 commands, then QueryUnit two more.
constexpr int kHandshakeCommands = 25;

struct CycleResult {
    int cycle = 0;
    std::vector<std::string> endPopups;   // from the vanish to the end of the run
    int stateAfterEnd = -1;
    std::string labelAfterEnd;
    bool logFinished = false;
    double idleCpuShare = 1.0;            // CPU seconds per wall second while waiting
    // The broken FIND handshake (MidHandshake only).
    int brokenAt = 0;
    std::vector<std::string> brokenPopups;
    int stateAfterBroken = -1, reopenAfterBroken = -1;
    std::string labelAfterBroken;
    // The FIND once the recorder is back.
    int stateAfterFind = -1;
    std::string labelAfterFind;
};

} // namespace

class VanishCycles : public ReadyFrameTest, public ::testing::WithParamInterface<std::tuple<Where, int>> {
protected:
    std::vector<std::string> popupsFrom(size_t from)
    {
        // Counted over every popup seen, file dialogs included.
        std::vector<std::string> out;
        std::vector<PopupRequest> seen = popups.seen();
        for (size_t i = from; i < seen.size(); ++i)
            if (seen[i].kind == "message")
                out.push_back(seen[i].title + "|" + seen[i].text);
        return out;
    }
};

TEST_P(VanishCycles, EachRunEndsAndTheRecorderIsFoundAgain)
{
    const Where where = std::get<0>(GetParam());
    const int shard = std::get<1>(GetParam());
    std::vector<CycleResult> results(kCyclesPerShard);

    // Shared between the steps of one cycle.
    struct CycleMarks {
        size_t popupMark = 0;
        double cpuFrom = 0, wallFrom = 0;
        std::string log;
    };
    auto cur = std::make_shared<CycleMarks>();

    Script s;
    s.step("idle", [&] { return idle(); }, {}, 30.0);
    for (int i = 0; i < kCyclesPerShard; ++i) {
        CycleResult *r = &results[static_cast<size_t>(i)];
        r->cycle = shard * kCyclesPerShard + i;
        s.then("GO", [&, i, cur] {
            cur->log = (fs::current_path() / ("cycle-" + std::to_string(i) + ".log")).string();
            popups.push(VAL_NEW_FILE_SELECTED, cur->log);
            press(PANEL_GO);
        });
        // The run has logged a line before the recorder goes.
        s.step("logging", [cur] { return splitLines(ReadText(cur->log)).size() >= 10; }, [&, r, cur] {
            cur->popupMark = popups.count();
            switch (where) {
            case Where::MidReply: {
                unitsim::Faults f;
                f.vanishMidReply = true;
                // Alternately in a temperature and in a humidity answer.
                sim.setFaults(r->cycle % 2 ? "ah" : "at", f);
                break;
            }
            case Where::AtRequest:
                sim.setVanishAfter(1 + r->cycle % 3);
                break;
            case Where::MidHandshake:
                sim.vanish();
                break;
            }
        }, 20.0);
        s.step("run ended", [] { return !state(STATE_MONITORING); }, {}, 20.0);
        // The end is carried out by a posted call: its last popup closes it.
        s.step("end carried out", [&, r, cur] {
            std::vector<std::string> p = popupsFrom(cur->popupMark);
            return !p.empty() && p.back() == kEnded;
        }, [&, r, cur] {
            r->endPopups = popupsFrom(cur->popupMark);
            r->stateAfterEnd = comMgr.state.load();
            r->labelAfterEnd = label(PANEL_GO);
            r->logFinished = finishedLog(ReadText(cur->log));
            cur->cpuFrom = cpuSeconds();
            cur->wallFrom = Now();
        }, 10.0);
        // The program waits with the recorder gone: nothing may spin.
        s.pause(2.0);
        s.then("idle share", [&, r, cur] {
            r->idleCpuShare = (cpuSeconds() - cur->cpuFrom) / std::max(0.1, Now() - cur->wallFrom);
        });
        if (where == Where::MidHandshake) {
            // It comes back, only to go again at the k-th command of FIND.
            s.then("broken FIND", [&, r, cur] {
                sim.clearFaults();
                ASSERT_TRUE(sim.reappear());
                r->brokenAt = 1 + r->cycle % kHandshakeCommands;
                sim.setVanishAfter(r->brokenAt);
                cur->popupMark = popups.count();
                press(PANEL_GO);
                r->brokenPopups = popupsFrom(cur->popupMark);
                r->stateAfterBroken = comMgr.state.load();
                r->reopenAfterBroken = comMgr.reopenPort;
                r->labelAfterBroken = label(PANEL_GO);
            });
        }
        s.then("FIND", [&, r] {
            sim.clearFaults();
            ASSERT_TRUE(sim.reappear());
            press(PANEL_GO);
            r->stateAfterFind = comMgr.state.load();
            r->labelAfterFind = label(PANEL_GO);
        });
        s.step("settled", [&] { return settled(); });
    }
    const int rc = run(s);
    EXPECT_EQ(rc, 0);

    for (const CycleResult &r : results) {
        SCOPED_TRACE("cycle " + std::to_string(r.cycle));
        EXPECT_EQ(r.endPopups, (std::vector<std::string>{lostError(), kLost, kEnded}));
        EXPECT_EQ(r.stateAfterEnd, STATE_NO_UNIT);
        EXPECT_EQ(r.labelAfterEnd, "F__IND");
        EXPECT_TRUE(r.logFinished);
        EXPECT_LT(r.idleCpuShare, 0.25) << "a thread spins while the recorder is away";
        if (where == Where::MidHandshake) {
            SCOPED_TRACE("FIND broken at command " + std::to_string(r.brokenAt));
            EXPECT_EQ(r.stateAfterBroken, STATE_NO_UNIT);
            EXPECT_EQ(r.reopenAfterBroken, 1);
            EXPECT_EQ(r.labelAfterBroken, "F__IND");
            // The loss is told once: the handshake ends at the first request
            // it cannot write, and no request after it raises the error again.
            for (const std::string &p : r.brokenPopups)
                EXPECT_TRUE(p == lostError() || p == kPens || p == kCalibration || p == kLost) << p;
            EXPECT_LE(std::count(r.brokenPopups.begin(), r.brokenPopups.end(), lostError()), 1)
                << ::testing::PrintToString(r.brokenPopups);
            EXPECT_LE(r.brokenPopups.size(), 3u) << ::testing::PrintToString(r.brokenPopups);
        }
        EXPECT_EQ(r.stateAfterFind, STATE_IDLE) << "FIND must find the recorder at the first press";
        EXPECT_EQ(r.labelAfterFind, "__GO");
    }
}

INSTANTIATE_TEST_SUITE_P(Faults, VanishCycles,
                         ::testing::Combine(::testing::Values(Where::MidReply, Where::AtRequest,
                                                              Where::MidHandshake),
                                            ::testing::Range(0, kShards)),
                         [](const ::testing::TestParamInfo<std::tuple<Where, int>> &info) {
                             return std::string(whereName(std::get<0>(info.param))) + "_" +
                                    std::to_string(std::get<1>(info.param));
                         });
