// Command lines on the wire, and the opener's failure path.
#include "link_fixture.h"

#include <cmath>

// One SendMsg call and the bytes it must put on the wire.
struct WireCase {
    int code;
    float value;
    const char *bytes;  // nullptr: nothing goes out and SendMsg returns 0
};

class SendMsgWire : public LinkTest, public ::testing::WithParamInterface<WireCase> {};

TEST_P(SendMsgWire, SendsExactlyTheCommandLine)
{
    open();
    const WireCase c = GetParam();
    int rc = SendMsg(c.code, c.value);
    // Waiting 0.3 s also proves the negative cases: a refused code must leave the wire silent, and
    // it is refused without a popup.
    std::string wire = peer->receive(0.3);
    if (c.bytes) {
        EXPECT_EQ(rc, 1);
        EXPECT_EQ(wire, c.bytes);
    } else {
        EXPECT_EQ(rc, 0);
        EXPECT_EQ(wire, "");
        EXPECT_EQ(popups.count(), 0u);
    }
}

// The value is cut toward zero, so -5.9 sends -5 and 0.7 sends 0. Codes 2 and 21 send no number;
// for code 2 both 0 and 99.5 give at. Out of int range, 3e10 is held at 2147483647, and NAN
// becomes 0.
INSTANTIATE_TEST_SUITE_P(
    Codes, SendMsgWire,
    ::testing::Values(WireCase{2, 0.0f, "at\r"}, WireCase{2, 99.5f, "at\r"},
                      WireCase{9, 120.0f, "put120\r"}, WireCase{9, -5.9f, "put-5\r"},
                      WireCase{9, 0.7f, "put0\r"}, WireCase{6, 35.0f, "ma35\r"},
                      WireCase{21, 0.0f, "mi\r"}, WireCase{0, 1.0f, nullptr},
                      WireCase{22, 1.0f, nullptr}, WireCase{-1, 1.0f, nullptr},
                      WireCase{9, 3e10f, "put2147483647\r"}, WireCase{9, NAN, "put0\r"}),
    [](const ::testing::TestParamInfo<WireCase> &info) {
        // GoogleTest wants unique names without a minus sign. The index separates rows that share
        // a code, and -1 becomes case9_codeminus1.
        return "case" + std::to_string(info.index) + "_code" +
               (info.param.code < 0 ? "minus" + std::to_string(-info.param.code)
                                    : std::to_string(info.param.code));
    });

TEST_F(LinkTest, UnsolicitedBytesAreDiscardedByTheNextCommand)
{
    open();
    peer->send(";99999\r");
    // The stale reply must be queued before SendMsg empties the input; arriving later, it would be
    // read as the answer.
    ASSERT_TRUE(PumpUntil([] { return GetInQLen(5) == 7; }, 2.0));
    ASSERT_EQ(SendMsg(2, 0), 1);
    EXPECT_EQ(peer->receive(0.3), "at\r");
    peer->send(";00251\r");
    ASSERT_EQ(GetMsg(), 1);
    EXPECT_EQ(std::string(MsgRx.data(), 6), "00251\r");
}

TEST_F(LinkTest, PortThatDoesNotOpenGivesOnePopupAndOneErrLine)
{
    rec.comPort = 17;  // nothing is attached as COM17
    int status = OpenTheComport(17, 9600);
    EXPECT_LT(status, 0);
    ASSERT_EQ(popups.count(), 1u);
    auto p = popups.seen()[0];
    EXPECT_EQ(p.title, "Error");
    EXPECT_EQ(p.text, GetRS232ErrorString(status));
    ASSERT_EQ(errLines(), 1);
    // The log line carries the same error text as the popup, so the two can be matched.
    EXPECT_NE(histLines()[0].second.find(GetRS232ErrorString(status)), std::string::npos);
    // No flush or handshake setting was attempted on a port that is not open:
    // it stays unopened.
    EXPECT_LT(GetInQLen(17), 0);
}

TEST_F(LinkTest, ReopeningAnOpenPortSucceeds)
{
    open();
    open();
    // A command sent after the second open shows that the port still works, not merely that
    // opening returned.
    ASSERT_EQ(SendMsg(1, 0), 1);
    EXPECT_EQ(peer->receive(0.3), "sv\r");
}

TEST_F(LinkTest, WriteToAVanishedDeviceReportsIt)
{
    open();
    peer->vanish();
    EXPECT_EQ(SendMsg(2, 0), 0);
    ASSERT_EQ(popups.count(), 1u);
    EXPECT_EQ(popups.seen()[0].title, "Error");
    EXPECT_EQ(errLines(), 1);
}

TEST_F(LinkTest, CommMessageBoxBeepsLogsAndShows)
{
    int beeps = BeepCount();
    // Status -1 has a text of its own here, other than the one reportinglink::commMessageBox shows
    // for it.
    commMessageBox("Error", -1, 1);
    EXPECT_EQ(BeepCount(), beeps + 1);
    ASSERT_EQ(histLines().size(), 1u);
    EXPECT_EQ(histLines()[0].first, HIST_ERR);
    EXPECT_NE(histLines()[0].second.find("ERR : Communication error."), std::string::npos);
    ASSERT_EQ(popups.count(), 1u);
    EXPECT_EQ(popups.seen()[0].title, "Error");
    EXPECT_EQ(popups.seen()[0].text, "Communication error.");

    // With 0 as the last argument the history stays at one line while the popups go up to two.
    commMessageBox("Error", -305, 0);  // not logged
    EXPECT_EQ(histLines().size(), 1u);
    EXPECT_EQ(popups.count(), 2u);
}
