// The launcher's panel against stand-in set-up programs under a temporary
// drive root.
#include "lumestart_fixture.h"
#include "main.h"

#include "controls.h"
#include "interface.h"
#include "lumestart_ids.h"
#include "panels.h"
#include "popup_script.h"
#include "pump.h"

#include <QTimer>
#include <QWidget>

#include <functional>

class Lumestart : public DriveRootTest {
protected:
    void SetUp() override
    {
        DriveRootTest::SetUp();
        std::string dir = std::string(std::getenv("KORVO_TEST_SOURCE_DIR")) + "/ui";
        setenv("KORVO_UI_DIR", dir.c_str(), 1);
        UseLumestart(LumestartLauncher());  // as LumestartMain does
        mainPanel = LoadPanel(0, "lumestart.uir", PANEL);
        ASSERT_GT(mainPanel, 0);
        DisplayPanel(mainPanel);
    }
    void TearDown() override
    {
        DiscardPanel(mainPanel);
        mainPanel = 0;
        PumpFor(0.01);
        DriveRootTest::TearDown();
    }
    int dimmed(int control)
    {
        int d = -1;
        GetCtrlAttribute(mainPanel, control, ATTR_DIMMED, &d);
        return d;
    }
    PopupScript popups;
};

TEST_F(Lumestart, PanelFileHoldsEveryConstant)
{
    std::string missing;
    EXPECT_EQ(CheckPanelIds("lumestart.uir", &missing), 0) << missing;
}

// Install starts the stand-in, both buttons take no input while it runs, and
// once it has ended Install is dimmed and Cancel still ends the program.
TEST_F(Lumestart, InstallWaitsForTheSetupProgramThenCancelEnds)
{
    writeWaitingSetup();
    int installWhileRunning = 0, cancelWhileRunning = 0;
    bool checked = false;
    std::function<void()> check = [&] {
        if (!ran()) {
            QTimer::singleShot(20, check);
            return;
        }
        // Released first, so that a button that did react could not hang
        // the test; the wait cannot see the end before this call returns.
        release();
        installWhileRunning = SimulateUserEvent(mainPanel, PANEL_INSTALL, EVENT_COMMIT, 0, 0);
        cancelWhileRunning = SimulateUserEvent(mainPanel, PANEL_CANCEL, EVENT_COMMIT, 0, 0);
        checked = true;
    };
    QTimer::singleShot(20, check);
    EXPECT_EQ(SimulateUserEvent(mainPanel, PANEL_INSTALL, EVENT_COMMIT, 0, 0), 0);
    EXPECT_TRUE(checked);
    EXPECT_EQ(installWhileRunning, UIE_INPUT_BLOCKED);
    EXPECT_EQ(cancelWhileRunning, UIE_INPUT_BLOCKED);
    EXPECT_EQ(popups.count(), 0u);  // the stand-in's exit code 3 is not looked at
    EXPECT_EQ(dimmed(PANEL_INSTALL), 1);
    EXPECT_EQ(dimmed(PANEL_CANCEL), 0);
    EXPECT_EQ(SimulateUserEvent(mainPanel, PANEL_INSTALL, EVENT_COMMIT, 0, 0), UIE_INPUT_BLOCKED);

    QTimer::singleShot(0, [&] { SimulateUserEvent(mainPanel, PANEL_CANCEL, EVENT_COMMIT, 0, 0); });
    EXPECT_EQ(RunUserInterface(), 0);
}

// The close box as a person uses it (a close event on the real window): idle
// it ends the program with 0 as Cancel does; while the set-up program runs it
// does what Cancel does then, nothing. A close that does nothing where it
// should end the program fails after 5 s instead of hanging.
TEST_F(Lumestart, CloseBoxActsAsCancel)
{
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] { QuitUserInterface(-7); });

    // While the set-up program runs, then after it has ended.
    writeWaitingSetup();
    bool closedWhileRunning = false, closedAfter = false;
    std::function<void()> check = [&] {
        if (!ran()) {
            QTimer::singleShot(20, check);
            return;
        }
        PanelWidget(mainPanel)->close();
        closedWhileRunning = true;
        release();
    };
    QTimer::singleShot(0, [&] {
        QTimer::singleShot(20, check);
        SimulateUserEvent(mainPanel, PANEL_INSTALL, EVENT_COMMIT, 0, 0);
        QTimer::singleShot(200, [&] {
            closedAfter = true;
            PanelWidget(mainPanel)->close();
        });
    });
    guard.start(5000);
    EXPECT_EQ(RunUserInterface(), 0) << "the close box did not end the program";
    EXPECT_TRUE(closedWhileRunning);
    EXPECT_TRUE(closedAfter) << "the close box ended the program while the set-up program ran";
    EXPECT_EQ(dimmed(PANEL_INSTALL), 1);

    // Idle, before any launch: a fresh panel, closed at once.
    DiscardPanel(mainPanel);
    mainPanel = LoadPanel(0, "lumestart.uir", PANEL);
    ASSERT_GT(mainPanel, 0);
    DisplayPanel(mainPanel);
    QTimer::singleShot(0, [] { PanelWidget(mainPanel)->close(); });
    guard.start(5000);
    EXPECT_EQ(RunUserInterface(), 0) << "the close box did not end the program";
    EXPECT_TRUE(guard.isActive());
    guard.stop();
}

// A failed start shows why and leaves the panel ready for another try.
TEST_F(Lumestart, FailedStartsShowTheReasonAndStayReady)
{
    struct Case {
        const char *what;
        void (*make)(Lumestart &);
        const char *text;
    } cases[] = {
        {"missing file", [](Lumestart &t) { fs::create_directories(t.root / "lumetra"); },
         "Could not install LUMETRA, File was not found. "},
        {"missing folder", [](Lumestart &) {}, "Could not install LUMETRA, Path was not found."},
        {"not executable",
         [](Lumestart &t) { t.writeSetup("#!/bin/sh\nexit 0\n", fs::perms::owner_read); },
         "Could not install LUMETRA, Executable file was invalid. Either it was not a Windows "
         "application or there was an error in the .exe image."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(root / "lumetra");
        c.make(*this);
        popups.clear();
        EXPECT_EQ(SimulateUserEvent(mainPanel, PANEL_INSTALL, EVENT_COMMIT, 0, 0), 0);
        auto seen = popups.seen();
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].kind, "message");
        EXPECT_EQ(seen[0].title, "Error");
        EXPECT_EQ(seen[0].text, c.text);
        EXPECT_EQ(dimmed(PANEL_INSTALL), 0);
    }
    // Ready again: the next try starts the program once it is there.
    writeWaitingSetup();
    release();
    popups.clear();
    EXPECT_EQ(SimulateUserEvent(mainPanel, PANEL_INSTALL, EVENT_COMMIT, 0, 0), 0);
    EXPECT_TRUE(ran());
    EXPECT_EQ(popups.count(), 0u);
    EXPECT_EQ(dimmed(PANEL_INSTALL), 1);
}

TEST(LaunchErrorReason, CodesOutsideTheTableAreUnknown)
{
    EXPECT_STREQ(LaunchErrorReason(-3), "File was not found. ");
    EXPECT_STREQ(LaunchErrorReason(-22), "Application requires Windows 32-bit extensions.");
    for (int code : {-5, -8, -10, -14, -18, -23, -30, -111, 1})
        EXPECT_STREQ(LaunchErrorReason(code), "Unknown system error.") << code;
}

// Without its description the launcher does not start: a message on stderr
// and 1, before the run-time or the panel.
TEST(LumestartStart, RefusesWithoutItsDescription)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    char name[] = "lumestart";
    char *argv[] = {name, nullptr};
    EXPECT_EXIT(std::_Exit(LumestartMain(Launcher{}, 1, argv)), ::testing::ExitedWithCode(1),
                "no program description: the program cannot start");
}
