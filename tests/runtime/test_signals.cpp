// The quit signals: each of SIGTERM, SIGHUP and SIGINT, from any thread,
// runs the program's quit once on the interface thread; a popup open at that
// moment ends as cancelled and later popups do not wait; removing the hook
// gives the signals back.
#include "interface.h"
#include "popups.h"
#include "pump.h"
#include "quit_signal.h"
#include "signals.h"

#include <QApplication>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <thread>

#include <unistd.h>

namespace {

std::atomic<int> quits{0};
std::atomic<bool> quitOnInterfaceThread{false};
std::atomic<int> earlierHandlerCalls{0};

void countQuit()
{
    ++quits;
    quitOnInterfaceThread = OnInterfaceThread();
}

void earlierHandler(int)
{
    ++earlierHandlerCalls;
}

// Sends the signal from a thread of its own while the interface thread runs
// its events.
void sendFromAnotherThread(int sig)
{
    std::atomic<bool> sent{false};
    std::thread sender([&] {
        KillFromThisThread(sig);
        sent = true;
    });
    PumpUntil([&] { return sent.load(); }, 5.0);
    sender.join();
}

class QuitSignalsThreads : public ::testing::Test {
protected:
    void SetUp() override
    {
        quits = 0;
        quitOnInterfaceThread = false;
        earlierHandlerCalls = 0;
    }
    void TearDown() override { RemoveQuitSignals(); }
};

} // namespace

TEST_F(QuitSignalsThreads, EachSignalQuitsOnceOnTheInterfaceThread)
{
    for (int sig : {SIGTERM, SIGHUP, SIGINT}) {
        SCOPED_TRACE(strsignal(sig));
        struct sigaction earlier{};
        earlier.sa_handler = earlierHandler;
        sigemptyset(&earlier.sa_mask);
        ASSERT_EQ(sigaction(sig, &earlier, nullptr), 0);
        quits = 0;
        earlierHandlerCalls = 0;

        ASSERT_EQ(InstallQuitSignals(countQuit), 0);
        EXPECT_EQ(InstallQuitSignals(countQuit), -1) << "installed once";
        sendFromAnotherThread(sig);
        ASSERT_TRUE(PumpUntil([] { return quits.load() > 0; }, 5.0));
        EXPECT_TRUE(quitOnInterfaceThread.load());
        for (int again : {SIGTERM, SIGHUP, SIGINT, sig})
            sendFromAnotherThread(again);
        PumpFor(0.2);
        EXPECT_EQ(quits.load(), 1) << "once for the program's life";
        EXPECT_EQ(earlierHandlerCalls.load(), 0);

        RemoveQuitSignals();
        sendFromAnotherThread(sig);
        PumpFor(0.1);
        EXPECT_EQ(earlierHandlerCalls.load(), 1) << "the earlier handling is back";
        EXPECT_EQ(quits.load(), 1);
        signal(sig, SIG_DFL);
    }
}

TEST_F(QuitSignalsThreads, OpenPopupEndsAsCancelledAndLaterPopupsDoNotWait)
{
    ASSERT_EQ(InstallQuitSignals(countQuit), 0);
    bool dialogWasOpen = false;
    QTimer::singleShot(300, [&] {
        dialogWasOpen = QApplication::activeModalWidget() != nullptr;
        std::thread([] { KillFromThisThread(SIGTERM); }).detach();
    });
    // The real dialog, on the interface thread, in its nested loop.
    EXPECT_EQ(ConfirmPopup("Memory Erase", "Device memory content will be erased, continue?"), 0);
    EXPECT_TRUE(dialogWasOpen);
    EXPECT_EQ(quits.load(), 1);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(MessagePopup("Warning", "Real-time monitoring has ended!"), 0);
    EXPECT_EQ(ConfirmPopup("Save Chart", "Save chart data to a file?"), 0);
    char path[MAX_PATHNAME_LEN] = "x";
    EXPECT_EQ(FileSelectPopup("", ".log", "", "Save Plot Data", VAL_SAVE_BUTTON, 0, 1, 1, 0, path),
              VAL_NO_FILE_SELECTED);
    EXPECT_EQ(path[0], '\0');
    char response[8] = {};
    EXPECT_EQ(GenericMessagePopup("Search History", "Search for:", "Search", "Forget it", nullptr, response,
                                  6, 0, VAL_GENERIC_POPUP_INPUT_STRING, 1, 2),
              2);
    // From another thread as well.
    std::atomic<int> fromOtherThread{-1};
    std::thread other([&] { fromOtherThread = ConfirmPopup("Warning", "Continue?"); });
    EXPECT_TRUE(PumpUntil([&] { return fromOtherThread.load() != -1; }, 2.0));
    other.join();
    EXPECT_EQ(fromOtherThread.load(), 0);
    EXPECT_LT(std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count(), 2.0);
    EXPECT_EQ(quits.load(), 1);
}
