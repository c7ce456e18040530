// The device record, the blink register and the edition hand-over.
#include "comms.h"
#include "device_record.h"
#include "edition.h"

#include <gtest/gtest.h>

#include <thread>

// The input 0x0001003C is 65596; its high half is dropped and 0x003C, which is 60, remains.
// 0xFFFFFFFF shows that the value is cut, not rejected.
TEST(DeviceRecord, ChartTimeKeepsTheLow16Bits)
{
    struct {
        std::uint32_t in;
        std::uint16_t out;
    } cases[] = {{60, 60}, {32, 32}, {0x0001003C, 60}, {0xFFFFFFFF, 0xFFFF}, {0, 0}};
    for (auto c : cases)
        EXPECT_EQ(ChartTimeFrom32(c.in), c.out) << c.in;
}

TEST(DeviceRecord, StartsZeroedWithNoUnitAndNoRequest)
{
    // The fields are dirtied first, so the checks below prove the reset and not just the start
    // values.
    comMgr.state = STATE_MONITORING;
    comMgr.comPort = 4;
    type = REQ_HUMIDITY;
    blinks.set(BLINK_FIND);
    ResetDeviceRecord();
    EXPECT_EQ(comMgr.state.load(), STATE_NO_UNIT);
    EXPECT_EQ(comMgr.comPort.load(), 0);
    EXPECT_EQ(comMgr.writeTimeout, 0.0);
    EXPECT_EQ(type.load(), REQ_NONE);
    EXPECT_EQ(blinks.value(), 0);
    EXPECT_EQ(std::string(VERSION), "1_2_2");
}

TEST(DeviceRecord, FoskEditionDrivesTheLink)
{
    UseEdition(FoskEdition());
    EXPECT_EQ(CurrentLinkProfile().watchdogReload, 40);
    EXPECT_EQ(CurrentLinkProfile().commands.size(), 21u);
    std::array<char, MSG_TX_SIZE> line{};
    // The length counts the four letters and the carriage return. The string below is built from
    // that length, not from a terminator.
    ASSERT_EQ(BuildCommandLine(19, 0, line), 5);
    EXPECT_EQ(std::string(line.data(), 5), "hdef\r");
    // Length 0 means that no line was built for this number.
    EXPECT_EQ(BuildCommandLine(22, 0, line), 0);
    comMgr.comPort = 3;
    EXPECT_EQ(LinkPort(), 3);
}

// Both threads change different bits of one register. If set or clear were a plain read, change
// and write back, one thread could overwrite the other's last bit with an old value.
TEST(BlinkThreads, BitsSetFromTwoThreadsAreNeverLost)
{
    BlinkRegister reg;
    constexpr int rounds = 200000;
    std::thread timer([&] {
        for (int i = 0; i < rounds; ++i) {
            reg.set(BLINK_RANGE);
            reg.clear(BLINK_RANGE);
        }
        reg.set(BLINK_RANGE2);
    });
    for (int i = 0; i < rounds; ++i) {
        reg.set(BLINK_LOGFULL);
        reg.clear(BLINK_LOGFULL);
    }
    reg.set(BLINK_FIND);
    // Join before reading, or the timer thread's final set might not have happened yet.
    timer.join();
    EXPECT_EQ(reg.value(), BLINK_FIND | BLINK_RANGE2);
}
