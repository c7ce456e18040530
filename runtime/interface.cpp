#include "interface.h"

#include "stripchart.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEventLoop>
#include <QMetaObject>
#include <QThread>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <chrono>
#include <clocale>
#include <cstdlib>
#include <memory>
#include <thread>

namespace {
std::unique_ptr<QApplication> app;
int appArgc = 1;
char appName[] = "korvo";
char *appArgv[] = {appName, nullptr};
std::atomic<int> beeps{0};
std::atomic<int> exitCode{0};

bool haveDisplay()
{
    const char *platform = std::getenv("QT_QPA_PLATFORM");
    if (platform && *platform)
        return true;
    const char *display = std::getenv("DISPLAY");
    const char *wayland = std::getenv("WAYLAND_DISPLAY");
    return (display && *display) || (wayland && *wayland);
}
} // namespace

int InitCVIRTEEx(int, char **argv, int)
{
    if (QCoreApplication::instance())
        return 1;
    if (!haveDisplay())
        return 0;
    if (argv && argv[0])
        appArgv[0] = argv[0];
    app = std::make_unique<QApplication>(appArgc, appArgv);
    // The programs read and write numbers with a decimal point everywhere.
    std::setlocale(LC_NUMERIC, "C");
    // Panel files may hold strip charts from here on.
    RegisterStripChartControl();
    return 1;
}

int InitCVIRTE(int hInstance, char **argv, int reserved)
{
    return InitCVIRTEEx(hInstance, argv, reserved);
}

void CloseCVIRTE(void)
{
    if (!app)
        return;
    // Calls still posted are dropped: the program is ending, and a popup
    // raised now would have no one left to answer it.
    QCoreApplication::removePostedEvents(nullptr);
    app.reset();
}

namespace {
QEventLoop *mainLoop = nullptr;  // the loop of the innermost RunUserInterface
}

int RunUserInterface(void)
{
    if (!QCoreApplication::instance() || !OnInterfaceThread())
        return -1;
    exitCode = 0;
    QEventLoop loop;
    QEventLoop *outer = mainLoop;
    mainLoop = &loop;
    loop.exec();
    mainLoop = outer;
    return exitCode.load();
}

int QuitUserInterface(int returnCode)
{
    exitCode = returnCode;
    // Leaving the main loop from inside a popup's nested loop takes effect
    // when that popup closes, as the popups above it return first.
    auto leave = [] {
        if (mainLoop)
            mainLoop->exit(0);
    };
    if (OnInterfaceThread())
        leave();
    else
        PostToInterfaceThread(leave);
    return 0;
}

int ProcessSystemEvents(void)
{
    if (!OnInterfaceThread())
        return 0;
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    return 0;
}

bool OnInterfaceThread(void)
{
    QCoreApplication *a = QCoreApplication::instance();
    return a && QThread::currentThread() == a->thread();
}

void PostToInterfaceThread(std::function<void()> call)
{
    QCoreApplication *a = QCoreApplication::instance();
    if (!a)
        return;
    QMetaObject::invokeMethod(a, std::move(call), Qt::QueuedConnection);
}

void RunOnInterfaceThread(const std::function<void()> &call)
{
    QCoreApplication *a = QCoreApplication::instance();
    if (!a)
        return;
    if (OnInterfaceThread()) {
        call();
        return;
    }
    // Our own hand-back rather than a blocking queued call, so that what the
    // call wrote is seen to happen before the caller goes on (the sanitizers
    // see this lock, not Qt's).
    struct Handoff {
        std::mutex m;
        std::condition_variable cv;
        bool done = false;
    };
    auto h = std::make_shared<Handoff>();
    QMetaObject::invokeMethod(
        a,
        [h, &call] {
            call();
            std::lock_guard<std::mutex> g(h->m);
            h->done = true;
            h->cv.notify_all();
        },
        Qt::QueuedConnection);
    std::unique_lock<std::mutex> lk(h->m);
    h->cv.wait(lk, [&] { return h->done; });
}

void Delay(double seconds)
{
    if (seconds <= 0)
        return;
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

void Beep(void)
{
    ++beeps;
    if (OnInterfaceThread())
        QApplication::beep();
    else
        PostToInterfaceThread([] { QApplication::beep(); });
}

int BeepCount(void)
{
    return beeps.load();
}

double Timer(void)
{
    using namespace std::chrono;
    static const auto start = steady_clock::now();
    return duration<double>(steady_clock::now() - start).count();
}
