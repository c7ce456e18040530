// The receive callback as installed for a monitoring run.
#include "link_fixture.h"

class CallbackTest : public LinkTest {
protected:
    void SetUp() override
    {
        LinkTest::SetUp();
        open();
        ASSERT_EQ(InstallComCallback(5, COM_EVENT_CHAR, 0, '\r', Event_Char_Detect_Func, nullptr), 0);
    }
};

TEST_F(CallbackTest, LineIsHandedOnAndReloadsTheWatchdog)
{
    rec.rxWatchdog = 3;
    peer->send("zz;00234\r");
    ASSERT_TRUE(PumpUntil([] { return handled.load() == 1; }, 3.0));
    EXPECT_EQ(lastHandled.substr(0, 9), "zz;00234\r");
    EXPECT_EQ(lastHandled.substr(9), std::string(291, '\xFF'));
    EXPECT_EQ(rec.rxWatchdog.load(), 40);
    PumpFor(0.3);
    EXPECT_EQ(handled.load(), 1);
    EXPECT_EQ(GetInQLen(5), 0);
    EXPECT_EQ(ledRed.load(), 0);
}

TEST_F(CallbackTest, EmptyQueueOnlyFlushes)
{
    rec.rxWatchdog = 7;
    Event_Char_Detect_Func(5, COM_EVENT_CHAR, nullptr);
    EXPECT_EQ(handled.load(), 0);
    EXPECT_EQ(rec.rxWatchdog.load(), 7);
    EXPECT_EQ(ledRed.load(), 0);
    EXPECT_TRUE(histLines().empty());
}

TEST_F(CallbackTest, MoreThanTheBufferIsNotHandedOn)
{
    rec.rxWatchdog = 7;
    // Queue 400 bytes before the callback sees them, then let it run.
    InstallComCallback(5, 0, 0, 0, nullptr, nullptr);
    peer->send(std::string(399, 'q') + "\r");
    ASSERT_TRUE(PumpUntil([] { return GetInQLen(5) == 400; }, 2.0));
    Event_Char_Detect_Func(5, COM_EVENT_CHAR, nullptr);
    EXPECT_EQ(handled.load(), 0);
    EXPECT_EQ(std::string(MsgRx.data(), MsgRx.size()), std::string(300, 'q'));
    EXPECT_EQ(rec.rxWatchdog.load(), 7);
    EXPECT_EQ(GetInQLen(5), 0);
}

TEST_F(CallbackTest, ReadErrorsAreLoggedOnceInTheProgramsLife)
{
    // The event names COM5, which holds a line; the record's port is COM6,
    // which is not open, so the read fails.
    InstallComCallback(5, 0, 0, 0, nullptr, nullptr);
    peer->send(";00234\r");
    ASSERT_TRUE(PumpUntil([] { return GetInQLen(5) == 7; }, 2.0));
    rec.comPort = 6;
    Event_Char_Detect_Func(5, COM_EVENT_CHAR, nullptr);
    Event_Char_Detect_Func(5, COM_EVENT_CHAR, nullptr);
    EXPECT_EQ(handled.load(), 0);
    EXPECT_EQ(ledRed.load(), 2);
    EXPECT_EQ(errLines(), 1);
    EXPECT_EQ(popups.count(), 0u);
    rec.comPort = 5;
}
