// The links of the other programs: their profiles, the receive watchdog of
// 20 ticks, and the reporting writer, framed reader and error popup.
#include "link_fixture.h"

#include "link_profiles.h"
#include "reporting_link.h"

#include <chrono>

namespace {

double since(std::chrono::steady_clock::time_point t0)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

} // namespace

TEST(LinkProfiles, TablesFramingWatchdogAndLinkFunctions)
{
    // What a profile must hold. With reporting set, its three link functions must be those of
    // reportinglink; otherwise they must be null, with no mixture allowed.
    struct Case {
        const char *name;
        LinkProfile profile;
        std::span<const CommandRow> table;
        char startChar;
        bool reporting;
    };
    const Case cases[] = {
        {"kelt", KeltLinkProfile(), KeltCommands, ';', false},
        {"marn", MarnLinkProfile(), MarnCommands, ';', false},
        {"sibo", SiboLinkProfile(), SiboCommands, ';', true},
        {"lumetra", LumetraLinkProfile(), LumetraCommands, '%', true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Comparing address and size demands that the profile refers to the command table itself;
        // a copy with equal rows would fail.
        EXPECT_EQ(c.profile.commands.data(), c.table.data());
        EXPECT_EQ(c.profile.commands.size(), c.table.size());
        EXPECT_EQ(c.profile.startChar, c.startChar);
        EXPECT_EQ(c.profile.watchdogReload, 20);
        // The profiles come without a receive handler, so a program has to fill it in before
        // LinkSetup, as ProfileLink::use does.
        EXPECT_EQ(c.profile.processComCallback, nullptr);
        if (c.reporting) {
            EXPECT_EQ(c.profile.sendMsgToPort, reportinglink::SendMsgToPort);
            EXPECT_EQ(c.profile.getMsgFromPort, reportinglink::GetMsgFromPort);
            EXPECT_EQ(c.profile.commMessageBox, reportinglink::commMessageBox);
        } else {
            EXPECT_EQ(c.profile.sendMsgToPort, nullptr);
            EXPECT_EQ(c.profile.getMsgFromPort, nullptr);
            EXPECT_EQ(c.profile.commMessageBox, nullptr);
        }
    }
}

// A link set up as a program whose profile is one of the above.
class ProfileLink : public LinkTest {
protected:
    // The profile is taken by value, so the counting handler and LED go into a copy. LinkSetup
    // runs before open(), so the port is opened under the new profile, and the link gets pointers
    // into rec, through which a test can watch the watchdog count.
    void use(LinkProfile p)
    {
        p.processComCallback = countingHandler;
        p.commLed = countingLed;
        LinkSetup(p, LinkDevice{&rec.comPort, &rec.writeTimeout, &rec.rxWatchdog});
        open();
    }
};

TEST_F(ProfileLink, ReceiveCallbackReloadsTheWatchdogWith20)
{
    use(KeltLinkProfile());
    ASSERT_EQ(InstallComCallback(5, COM_EVENT_CHAR, 0, '\r', Event_Char_Detect_Func, nullptr), 0);
    // Any start value other than 20 would do; 3 makes the reload visible.
    rec.rxWatchdog = 3;
    peer->send(";45.5\r");
    ASSERT_TRUE(PumpUntil([] { return handled.load() == 1; }, 3.0));
    EXPECT_EQ(rec.rxWatchdog.load(), 20);
    // The handler sees the line with its start character, which the framed reader would have
    // dropped.
    EXPECT_EQ(lastHandled.substr(0, 6), ";45.5\r");
}

TEST_F(ProfileLink, ErrorPopupSaysUnknownSystemErrorForMinusOne)
{
    use(SiboLinkProfile());
    int beeps = BeepCount();
    // The last argument decides only about the log: both calls beep and show a popup, but just the
    // first leaves a history line.
    reportinglink::commMessageBox("Error", -1, 1);
    reportinglink::commMessageBox("Error", RS232_NO_FRAME, 0);  // not logged
    EXPECT_EQ(BeepCount(), beeps + 2);
    ASSERT_EQ(popups.count(), 2u);
    EXPECT_EQ(popups.seen()[0].title, "Error");
    EXPECT_EQ(popups.seen()[0].text, "Unknown system error.");
    EXPECT_EQ(popups.seen()[1].text, GetRS232ErrorString(RS232_NO_FRAME));
    ASSERT_EQ(histLines().size(), 1u);
    EXPECT_NE(histLines()[0].second.find("ERR : Unknown system error."), std::string::npos);
}

TEST_F(ProfileLink, ShortWriteReturnsTheCountAfterThePopup)
{
    use(SiboLinkProfile());
    // Far more than the terminal takes while its device end reads nothing,
    // with the write time-out of 0.0 s.
    const std::string line(1 << 20, 'x');
    // A short write returns the bytes that went out, not 0, so a caller can't take a positive
    // result for success and must compare it with the length.
    int written = reportinglink::SendMsgToPort(line.data(), static_cast<int>(line.size()));
    EXPECT_GT(written, 0);
    EXPECT_LT(written, static_cast<int>(line.size()));
    ASSERT_EQ(popups.count(), 1u);
    EXPECT_EQ(popups.seen()[0].title, "Error");
    EXPECT_EQ(popups.seen()[0].text, GetRS232ErrorString(RS232_TIMEOUT));
    EXPECT_EQ(errLines(), 1);
}

TEST_F(ProfileLink, CompleteWriteSendsTheLineAndFailedWriteGivesZero)
{
    use(SiboLinkProfile());
    EXPECT_EQ(SendMsg(29, -15.0f), 1);
    EXPECT_EQ(peer->receive(0.3), "of-15\r");
    EXPECT_EQ(popups.count(), 0u);
    peer->vanish();
    // With the device gone nothing is written, and SendMsg gives 0 as it does for a refused code;
    // here the popup tells the two apart.
    EXPECT_EQ(SendMsg(27, 0), 0);
    ASSERT_EQ(popups.count(), 1u);
    EXPECT_EQ(popups.seen()[0].text, GetRS232ErrorString(RS232_DEVICE_LOST));
    EXPECT_EQ(errLines(), 1);
}

TEST_F(ProfileLink, SilentRecorderCostsOnePopupWithTheTimeOutText)
{
    use(SiboLinkProfile());
    auto t0 = std::chrono::steady_clock::now();
    // The result is the same 0 as with the link's other framed reader, but this one also shows and
    // logs the time-out.
    EXPECT_EQ(GetMsg(), 0);
    EXPECT_GE(since(t0), 4.9);
    ASSERT_EQ(popups.count(), 1u);
    EXPECT_EQ(popups.seen()[0].title, "Error");
    EXPECT_EQ(popups.seen()[0].text, GetRS232ErrorString(RS232_TIMEOUT));
    EXPECT_EQ(errLines(), 1);
}

TEST_F(ProfileLink, FramedReaderReportsEveryFailure)
{
    struct Case {
        const char *name;
        LinkProfile profile;
        std::string sent;
        int result;         // of GetMsgFromPort(300)
        const char *body;   // what MsgRx holds first, for a result > 0
        int popupStatus;    // 0: no popup
    };
    // The results count the body without its carriage return: 0705 gives 4, and 1abc;SID:3; gives
    // 5 + 6 = 11. In the percent row the semicolons are noise before the start and plain text
    // after it.
    const Case cases[] = {
        {"framed", SiboLinkProfile(), "xx;0705\r", 4, "0705\r", 0},
        {"percent", LumetraLinkProfile(), ";;%1abc;SID:3;\r", 11, "1abc;SID:3;\r", 0},
        {"no start in 50", SiboLinkProfile(), std::string(50, 'n') + ";1\r", RS232_NO_FRAME, nullptr,
         RS232_NO_FRAME},
        // The read's own result: nothing came.
        {"cut off body", LumetraLinkProfile(), "%12", 0, nullptr, RS232_TIMEOUT},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        popups.clear();
        // Setting up again for each row also opens a port that is already open, which the link
        // accepts.
        use(c.profile);
        peer->send(c.sent);
        // The whole input must be queued first, since the time-out set next is too short to wait
        // for slow delivery.
        ASSERT_TRUE(PumpUntil([&] { return GetInQLen(5) == static_cast<int>(c.sent.size()); }, 2.0));
        // Calling GetMsgFromPort directly keeps this 0.3 s in force, so the cut off row need not
        // wait the 5 s that GetMsg takes.
        SetComTime(5, 0.3);
        int r = reportinglink::GetMsgFromPort(MSG_RX_SIZE);
        // A failed read can leave bytes behind: after 50 noise bytes ;1\r is still queued. Unless
        // it is dropped, it could spoil the exact queue count that the next row waits for.
        FlushInQ(5);
        EXPECT_EQ(r, c.result);
        // Rows that fail have no body to compare, and a null pointer must not reach strlen.
        if (c.body) {
            EXPECT_EQ(std::string(MsgRx.data(), std::strlen(c.body)), c.body);
        }
        if (c.popupStatus) {
            ASSERT_EQ(popups.count(), 1u);
            EXPECT_EQ(popups.seen()[0].text, GetRS232ErrorString(c.popupStatus));
        } else {
            EXPECT_EQ(popups.count(), 0u);
        }
    }
}

TEST_F(ProfileLink, RawReaderTakesTheCallersTimeOut)
{
    use(LumetraLinkProfile());
    auto t0 = std::chrono::steady_clock::now();
    // The lower bound of 0.09 s leaves room for timer slack; the upper one, 0.6 s, proves that the
    // argument is used and not a fixed second.
    EXPECT_EQ(GetPort(0.1f), 0);  // nothing came, and nothing is shown
    const double waited = since(t0);
    EXPECT_GE(waited, 0.09);
    EXPECT_LT(waited, 0.6);
    EXPECT_EQ(popups.count(), 0u);

    peer->send("T:723;_RH:456;\r");
    t0 = std::chrono::steady_clock::now();
    // The 15 bytes are stored from the first one on, although this profile's start character, %,
    // is not among them.
    EXPECT_EQ(GetPort(2.0f), 1);
    EXPECT_GE(since(t0), 1.9);  // a raw read takes its whole time-out
    EXPECT_EQ(std::string(MsgRx.data(), 15), "T:723;_RH:456;\r");
}
