// A recorder program refuses to start without its description: its main
// hands the edition to RecorderMain, and nothing registers one before.
#include "edition.h"
#include "kelt.h"
#include "marn.h"
#include "sibo.h"
#include "startup.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

const char *const refusal = "no program description: the program cannot start";

// Runs the program's entry with the description in a child process; the
// child ends with its return code.
[[noreturn]] void runEntry(const Edition &edition)
{
    char name[] = "recorder";
    char *argv[] = {name, nullptr};
    std::_Exit(RecorderMain(edition, 1, argv));
}

Edition withoutName(Edition e)
{
    e.programName = nullptr;
    return e;
}

Edition withoutPanelFile(Edition e)
{
    e.panelFile = nullptr;
    return e;
}

struct RecorderProgram {
    const char *name;
    const Edition &(*edition)(void);
};

const RecorderProgram programs[] = {
    {"zelkfosk", FoskEdition},
    {"zelkkelt", kelt::KeltEdition},
    {"zelkmarn", marn::MarnEdition},
    {"zelksibo", sibo::SiboEdition},
};

} // namespace

class NoDescription : public ::testing::Test {
protected:
    // Each child starts afresh, so that what an earlier test made current
    // does not stand in for the description.
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(NoDescription, EveryRecorderRefusesToStartWithoutItsNames)
{
    EXPECT_EXIT(runEntry(Edition{}), ::testing::ExitedWithCode(1), refusal);
    for (const RecorderProgram &p : programs) {
        SCOPED_TRACE(p.name);
        EXPECT_EXIT(runEntry(withoutName(p.edition())), ::testing::ExitedWithCode(1), refusal);
        EXPECT_EXIT(runEntry(withoutPanelFile(p.edition())), ::testing::ExitedWithCode(1), refusal);
    }
}

TEST_F(NoDescription, CorePathBeforeAnyDescriptionStops)
{
    // Nothing made a description current before the test's own code: the
    // core refuses to guess one.
    EXPECT_DEATH((void)CurrentEdition(), "no program description");
}
