#include "interface.h"

#include "stripchart.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QEventLoop>
#include <QFocusEvent>
#include <QMetaObject>
#include <QPointer>
#include <QThread>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <chrono>
#include <clocale>
#include <cstdlib>
#include <deque>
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

// ---- Posted calls ----
//
// The calls handed to the interface thread wait in a queue of our own; for
// each one a token is posted to Qt's queue, and a token runs the oldest call.
// While the windows are kept alive during a blocking wait (see below) the
// tokens that arrive only count themselves owed and are posted again when the
// wait goes on, so that no posted call runs inside the wait.
std::mutex postedMutex;
std::deque<std::function<void()>> posted;
int owedTokens = 0;  // interface thread only
int aliveDepth = 0;  // interface thread only: > 0 inside KeepWindowsAlive

void runNextPosted();

void postToken()
{
    if (QCoreApplication *a = QCoreApplication::instance())
        QMetaObject::invokeMethod(a, [] { runNextPosted(); }, Qt::QueuedConnection);
}

void runNextPosted()
{
    if (aliveDepth > 0) {
        ++owedTokens;
        return;
    }
    std::function<void()> call;
    {
        std::lock_guard<std::mutex> g(postedMutex);
        if (posted.empty())
            return;
        call = std::move(posted.front());
        posted.pop_front();
    }
    call();
}

void enqueue(std::function<void()> call)
{
    {
        std::lock_guard<std::mutex> g(postedMutex);
        posted.push_back(std::move(call));
    }
    postToken();
}

// ---- Keeping the windows alive ----
//
// While the interface thread blocks (a read, a pause), the window system's
// own events still go: repaints and exposes, and the desktop's "is it alive"
// pings, which the platform plugin answers as it reads its events. What would
// run program code is held back: user input stays queued (the window system
// queue keeps it), timers and socket notifiers are not served, posted calls
// wait (above), and a close request or a focus change that the window system
// brings is delivered again once the wait is over.
class AliveFilter : public QObject {
public:
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (aliveDepth == 0)
            return false;
        switch (e->type()) {
        case QEvent::Close: {
            e->ignore();
            QPointer<QObject> target(o);
            enqueue([target] {
                if (auto *window = qobject_cast<QWindow *>(target.data()))
                    window->close();
                else if (auto *widget = qobject_cast<QWidget *>(target.data()))
                    widget->close();
            });
            return true;
        }
        case QEvent::FocusIn:
        case QEvent::FocusOut:
        case QEvent::FocusAboutToChange: {
            if (!o->isWidgetType())
                return false;
            QPointer<QObject> target(o);
            const QEvent::Type type = e->type();
            const Qt::FocusReason reason = static_cast<QFocusEvent *>(e)->reason();
            enqueue([target, type, reason] {
                if (target) {
                    QFocusEvent again(type, reason);
                    QCoreApplication::sendEvent(target.data(), &again);
                }
            });
            return true;
        }
        case QEvent::Timer:  // not expected (timers are excluded); it comes again
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::Wheel:
        case QEvent::ContextMenu:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TabletPress:
        case QEvent::TabletRelease:
        case QEvent::TabletMove:
            return true;
        default:
            return false;
        }
    }
};
AliveFilter *aliveFilter = nullptr;

constexpr auto ALIVE_SLICE = std::chrono::milliseconds(20);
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
    aliveFilter = new AliveFilter;
    app->installEventFilter(aliveFilter);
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
    {
        std::lock_guard<std::mutex> g(postedMutex);
        posted.clear();
    }
    owedTokens = 0;
    app->removeEventFilter(aliveFilter);
    delete aliveFilter;
    aliveFilter = nullptr;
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
    if (!QCoreApplication::instance())
        return;
    enqueue(std::move(call));
}

void KeepWindowsAlive(void)
{
    if (!OnInterfaceThread() || aliveDepth > 0 || !aliveFilter)
        return;
    ++aliveDepth;
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents |
                                    QEventLoop::ExcludeSocketNotifiers |
                                    QEventLoop::X11ExcludeTimers);
    --aliveDepth;
    for (; owedTokens > 0; --owedTokens)
        postToken();
}

void WaitKeepingWindowsAlive(std::condition_variable &cv, std::unique_lock<std::mutex> &lock,
                             std::chrono::steady_clock::time_point deadline)
{
    if (!OnInterfaceThread() || !aliveFilter) {
        cv.wait_until(lock, deadline);
        return;
    }
    const auto slice = std::chrono::steady_clock::now() + ALIVE_SLICE;
    if (cv.wait_until(lock, std::min(deadline, slice)) == std::cv_status::no_timeout)
        return;
    if (std::chrono::steady_clock::now() >= deadline)
        return;
    lock.unlock();
    KeepWindowsAlive();
    lock.lock();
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
    enqueue([h, &call] {
        call();
        std::lock_guard<std::mutex> g(h->m);
        h->done = true;
        h->cv.notify_all();
    });
    std::unique_lock<std::mutex> lk(h->m);
    h->cv.wait(lk, [&] { return h->done; });
}

void Delay(double seconds)
{
    if (!(seconds > 0))
        return;
    using Clock = std::chrono::steady_clock;
    const auto end = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                        std::chrono::duration<double>(std::min(seconds, 1e9)));
    if (!OnInterfaceThread() || !aliveFilter) {
        std::this_thread::sleep_until(end);
        return;
    }
    for (;;) {
        const auto now = Clock::now();
        if (now >= end)
            return;
        std::this_thread::sleep_until(std::min(end, now + ALIVE_SLICE));
        if (Clock::now() < end)
            KeepWindowsAlive();
    }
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
