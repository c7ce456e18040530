// The framed and raw readers against a device on a pseudo-terminal.
#include "link_fixture.h"

#include <chrono>

namespace {
// The steady clock does not jump when the system time is set, so the time limits checked below
// hold.
double since(std::chrono::steady_clock::time_point t0)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}
} // namespace

TEST_F(LinkTest, FramedReaderSkipsWhatComesBeforeTheStart)
{
    open();
    // Both x bytes are skipped and the start character is not stored, so MsgRx begins with 251.
    // The rest, ;trailing\r, is 1 + 8 + 1 = 10 bytes, the count expected in the queue.
    peer->send("xx;251\r;trailing\r");
    ASSERT_EQ(GetMsg(), 1);
    EXPECT_EQ(std::string(MsgRx.data(), 4), "251\r");
    for (size_t i = 4; i < MsgRx.size(); ++i)
        ASSERT_EQ(MsgRx[i], 0) << i;
    // Bytes behind the carriage return stay queued for the next command.
    EXPECT_EQ(GetInQLen(5), 10);
    EXPECT_EQ(popups.count(), 0u);
}

TEST_F(LinkTest, FramedReaderNoiseLimit)
{
    open();
    // The start character may be the 50th byte read but not the 51st: 49 noise bytes pass, 50 give
    // -305.
    peer->send(std::string(49, 'n') + ";7\r");
    EXPECT_EQ(GetMsg(), 1);
    EXPECT_EQ(popups.count(), 0u);

    peer->send(std::string(50, 'n') + ";7\r");
    EXPECT_EQ(GetMsgFromPort(300), -305);
    ASSERT_EQ(popups.count(), 1u);
    EXPECT_EQ(popups.seen()[0].text, GetRS232ErrorString(-305));
    EXPECT_EQ(errLines(), 1);
}

TEST_F(LinkTest, FramedReaderBodyWithoutCarriageReturn)
{
    open();
    std::string body(300, 'b');
    peer->send(";" + body);
    SetComTime(5, 5.0);
    EXPECT_EQ(GetMsgFromPort(300), -305);
    // The body fills MsgRx to its last byte and leaves no closing zero, so the string needs an
    // explicit length.
    EXPECT_EQ(std::string(MsgRx.data(), MsgRx.size()), body);
    EXPECT_EQ(popups.count(), 1u);
    EXPECT_EQ(errLines(), 1);
}

TEST_F(LinkTest, FramedReaderEmptyBodyIsAFailureWithoutPopup)
{
    open();
    peer->send(";\r");
    SetComTime(5, 5.0);
    // The count leaves out the carriage return, so a bare one gives 0 although it is stored in
    // MsgRx.
    EXPECT_EQ(GetMsgFromPort(300), 0);
    EXPECT_EQ(MsgRx[0], '\r');
    peer->send(";\r");
    EXPECT_EQ(GetMsg(), 0);
    EXPECT_EQ(popups.count(), 0u);
    EXPECT_TRUE(histLines().empty());
}

TEST_F(LinkTest, FramedReaderSilenceTimesOutAfterFiveSeconds)
{
    open();
    auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(GetMsg(), 0);
    double t = since(t0);
    EXPECT_GE(t, 4.9);
    EXPECT_LT(t, 7.0);
    EXPECT_EQ(popups.count(), 0u);
    EXPECT_TRUE(histLines().empty());
}

TEST_F(LinkTest, FramedReaderTimeOutAppliesToEachByte)
{
    open();
    // A reply whose bytes come 1.5 s apart is read whole: the 5 s wait
    // applies to each byte, not to the reply.
    std::thread slow([this] {
        for (char c : std::string(";12\r")) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1500));
            peer->send(std::string(1, c));
        }
    });
    // EXPECT and not ASSERT: returning here with the thread unjoined would end the process through
    // std::terminate. The last byte comes after 4 x 1.5 = 6 s, so a 5 s limit on the whole reply
    // would fail.
    EXPECT_EQ(GetMsg(), 1);
    slow.join();
    EXPECT_EQ(std::string(MsgRx.data(), 3), "12\r");
}

TEST_F(LinkTest, RawReaderTakesWhatCameWithinOneSecond)
{
    open();
    peer->send("abcdefghijkl");
    auto t0 = std::chrono::steady_clock::now();
    EXPECT_EQ(GetPort(), 1);
    EXPECT_GE(since(t0), 0.9);
    EXPECT_EQ(std::string(MsgRx.data(), 12), "abcdefghijkl");
    for (size_t i = 12; i < MsgRx.size(); ++i)
        ASSERT_EQ(MsgRx[i], 0) << i;

    EXPECT_EQ(GetPort(), 0);  // nothing came
    EXPECT_EQ(popups.count(), 0u);
}

TEST_F(LinkTest, RawReaderFillsTheWholeBuffer)
{
    open();
    peer->send(std::string(350, 'r'));
    // With 350 bytes queued before the read, the result depends on the buffer's 300 bytes and not
    // on timing.
    ASSERT_TRUE(PumpUntil([] { return GetInQLen(5) == 350; }, 2.0));
    EXPECT_EQ(GetPort(), 1);
    EXPECT_EQ(std::string(MsgRx.data(), MsgRx.size()), std::string(300, 'r'));
}

TEST_F(LinkTest, RawReaderOnAClosedPortShowsTheError)
{
    // Without open() the reader gives -1 and a popup, whereas silence on an open port gives 0 and
    // none.
    EXPECT_EQ(GetPort(), -1);
    EXPECT_EQ(popups.count(), 1u);
    EXPECT_EQ(errLines(), 1);
}
