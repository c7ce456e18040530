// Idle events of the main callback.
#include "idle.h"
#include "interface.h"
#include "pump.h"
#include "uiconst.h"

#include <gtest/gtest.h>

namespace {

int calls = 0;
int depth = 0, deepest = 0;
int lastEvent = 0;
void *lastData = nullptr;

int counting(int, int, int event, void *data, int, int)
{
    ++calls;
    lastEvent = event;
    lastData = data;
    return 0;
}

// Stays inside for a while with the event loop running, as a popup would.
int lingering(int, int, int, void *, int, int)
{
    ++calls;
    deepest = std::max(deepest, ++depth);
    PumpFor(0.2);
    --depth;
    return 0;
}

class Idle : public ::testing::Test {
protected:
    void SetUp() override { calls = depth = deepest = lastEvent = 0; }
    void TearDown() override { InstallMainCallback(nullptr, nullptr, 0); }
};

} // namespace

TEST_F(Idle, EventsComeAtTheSetRateOnlyWhileInstalledWithIdleOn)
{
    int tag = 0;
    ASSERT_EQ(SetIdleEventRate(25), 0);
    EXPECT_EQ(GetIdleEventRate(), 25);
    ASSERT_EQ(InstallMainCallback(counting, &tag, 1), 0);
    PumpFor(1.0);
    // 40 a second at 25 ms; the loop's own timing may drop a few.
    EXPECT_GE(calls, 30);
    EXPECT_LE(calls, 42);
    EXPECT_EQ(lastEvent, EVENT_IDLE);
    EXPECT_EQ(lastData, &tag);

    InstallMainCallback(counting, &tag, 0);  // installed, idle events off
    int before = calls;
    PumpFor(0.3);
    EXPECT_EQ(calls, before);

    InstallMainCallback(counting, &tag, 1);
    PumpFor(0.2);
    EXPECT_GT(calls, before);
    InstallMainCallback(nullptr, nullptr, 1);  // removed
    before = calls;
    PumpFor(0.3);
    EXPECT_EQ(calls, before);
    EXPECT_LT(SetIdleEventRate(-1), 0);
}

TEST_F(Idle, ATickDuringTheCallbacksOwnEventLoopIsDropped)
{
    SetIdleEventRate(10);
    InstallMainCallback(lingering, nullptr, 1);
    PumpFor(0.7);
    EXPECT_GE(calls, 2);
    EXPECT_EQ(deepest, 1);
}
