// The memory download of each program that keeps its windows alive during a
// dump, in the running program: from the settings dialog's service page, the
// events posted meanwhile run before each block read, the wait message shows
// its three texts and no beep ends it.
#include "frame_fixture.h"

#include "dump_events.h"
#include "kelt.h"
#include "marn.h"
#include "sibo.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

struct LiveDownloadProgram {
    const char *name;
    const char *recorder;  // the simulated recorder's edition
    const char *mainPart;  // the main panel's part of the program's panel file
    const Edition &(*edition)();
};

void PrintTo(const LiveDownloadProgram &p, std::ostream *os) { *os << p.name; }

const LiveDownloadProgram kLivePrograms[] = {
    {"zelkkelt", "kelt", "zelkkelt-main.ui", kelt::KeltEdition},
    {"zelkmarn", "marn", "zelkmarn-main.ui", marn::MarnEdition},
    {"zelksibo", "sibo", "zelksibo-main.ui", sibo::SiboEdition},
};

// The description RecorderMain gets: the one of the case that runs.
const Edition &(*runningEdition)() = nullptr;

class LiveDownload : public FrameTest, public ::testing::WithParamInterface<LiveDownloadProgram> {
protected:
    LiveDownload() : FrameTest(GetParam().recorder, GetParam().mainPart) {}
    void SetUp() override
    {
        FrameTest::SetUp();
        attach();
        withoutSplash();
        runningEdition = GetParam().edition;
    }
    int run(Script &script)
    {
        return FrameTest::run(script, [] { UseEdition(runningEdition()); });
    }
};

TEST_P(LiveDownload, LetsPostedCallsRunDuringTheDump)
{
    const std::string program = GetParam().name;
    std::string dump;
    for (int i = 0; i < 10; ++i)
        dump += "record " + std::to_string(i) + std::string(90, '.') + "\r\n";  // four blocks
    DumpWithACall d;
    Script s;
    s.step("idle", [&] { return idle(); }, [&] {
        press(PANEL_SETTINGS);
        d = DownloadWithACallPostedAtMd(sim, popups, scaleTab, dump, (fs::current_path() / "dump.txt").string());
    }, 30);
    EXPECT_EQ(run(s), 0) << program;
    EXPECT_EQ(d.file.substr(0, dump.size()), dump) << program;
    EXPECT_EQ(d.file.size(), 1200u) << program;
    ASSERT_TRUE(d.ran) << program << ": the posted call never ran";
    EXPECT_LT(d.sizeSeen, d.file.size()) << program << ": the posted call waited for the whole dump";
    EXPECT_EQ(d.waitTexts, LIVE_DOWNLOAD_WAIT_TEXTS) << program;
    EXPECT_EQ(d.beeps, 0) << program;
}

INSTANTIATE_TEST_SUITE_P(Programs, LiveDownload, ::testing::ValuesIn(kLivePrograms),
                         [](const ::testing::TestParamInfo<LiveDownloadProgram> &info) {
                             return std::string(info.param.name);
                         });

} // namespace
