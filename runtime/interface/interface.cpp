#include "interface.h"
#include "panels.h"

#include "stripchart.h"
#include "widgetdump.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QEventLoop>
#include <QFocusEvent>
#include <QMetaObject>
#include <QPointer>
#include <QSocketNotifier>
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
#include <utility>

#include <sys/timerfd.h>
#include <unistd.h>

namespace {
// The application object of the run-time, made by InitCVIRTEEx and deleted
// by CloseCVIRTE only. A run-time that a program never closed is left to the
// end of the process: destroyed among the static objects at exit, it would
// run after Qt's own global objects are gone and crash there.
QApplication *app = nullptr;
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
// The calls handed to the interface thread wait in a queue of our own, and a
// token posted to Qt's queue runs them, oldest first. One token serves every
// call queued before it runs: calls posted close together (the plots of both
// charts at a timer tick) wake the interface thread once. A token is posted
// when none is waiting; the waiting one stops waiting when it starts to run
// or when Qt drops it unrun (at CloseCVIRTE), so a dropped token never holds
// up the calls that follow. A call that opens a popup runs a loop of its own
// inside the token: when that loop is about to sleep with calls queued, a
// token is posted for them, so they run in the popup's loop as they would
// in the main one.
// While the windows are kept alive during a blocking wait (see below) a token
// that arrives only counts itself owed and is posted again when the wait goes
// on, so that no posted call runs inside the wait.
std::mutex postedMutex;
struct PostedCall {
    std::function<void()> call;
    bool fromOtherThread;  // posted by another thread than the interface thread
};
std::deque<PostedCall> posted;
unsigned long waitingToken = 0;  // the token posted and not yet started, 0 for none
unsigned long lastToken = 0;
int owedTokens = 0;  // interface thread only
int aliveDepth = 0;  // interface thread only: > 0 inside KeepWindowsAlive
int runDepth = 0;    // interface thread only: > 0 while a posted call runs
int otherThreadLevel = -1;  // interface thread only: the loop level of a call another thread posted, as it runs

// Calls that may wait (PostToInterfaceThreadWithin) queue up without a
// token; a kernel timer armed by the first of them wakes the interface
// thread when it is due, unless a token runs them before. The posting thread
// arms it, so a burst of such calls wakes nobody until then.
int laterFd = -1;
bool laterArmed = false;  // under postedMutex
QSocketNotifier *laterNotifier = nullptr;

// False when there is no timer to arm (a token must run the call then).
bool armLaterLocked(int withinMs)
{
    if (laterArmed)
        return true;
    if (laterFd < 0)
        return false;
    itimerspec when{};
    const int ms = std::max(1, withinMs);
    when.it_value.tv_sec = ms / 1000;
    when.it_value.tv_nsec = long(ms % 1000) * 1000000L;
    laterArmed = timerfd_settime(laterFd, 0, &when, nullptr) == 0;
    return laterArmed;
}

void disarmLaterLocked()
{
    if (!laterArmed)
        return;
    itimerspec never{};
    timerfd_settime(laterFd, 0, &never, nullptr);
    laterArmed = false;
}

void runPosted();

// Marks a token no longer waiting, whether it runs or is dropped.
struct TokenMark {
    unsigned long token;
    explicit TokenMark(unsigned long t) : token(t) {}
    TokenMark(TokenMark &&other) noexcept : token(std::exchange(other.token, 0)) {}
    TokenMark(const TokenMark &) = delete;
    TokenMark &operator=(const TokenMark &) = delete;
    TokenMark &operator=(TokenMark &&) = delete;
    ~TokenMark() { started(); }
    void started()
    {
        if (token == 0)
            return;
        std::lock_guard<std::mutex> g(postedMutex);
        if (waitingToken == token)
            waitingToken = 0;
        token = 0;
    }
};

// Takes the next token's number unless a token is waiting (0 then). Called
// with postedMutex held.
unsigned long claimTokenLocked()
{
    if (waitingToken != 0)
        return 0;
    waitingToken = ++lastToken;
    return waitingToken;
}

// Posts the token claimed (outside postedMutex: a token Qt drops marks
// itself as it goes).
void postToken(unsigned long token)
{
    if (token == 0)
        return;
    QCoreApplication *a = QCoreApplication::instance();
    if (!a) {
        TokenMark unposted(token);
        return;
    }
    auto mark = std::make_shared<TokenMark>(token);
    QMetaObject::invokeMethod(
        a,
        [mark = std::move(mark)] {
            mark->started();
            runPosted();
        },
        Qt::QueuedConnection);
}

void postToken()
{
    unsigned long token = 0;
    {
        std::lock_guard<std::mutex> g(postedMutex);
        if (!posted.empty())
            token = claimTokenLocked();
    }
    postToken(token);
}

// The dispatcher's "about to sleep" is watched only while a posted call
// runs (below), so an idle wake-up of the event loop calls nothing of ours.
void watchSleep(bool on);

void runPosted()
{
    if (aliveDepth > 0) {
        ++owedTokens;
        return;
    }
    for (;;) {
        PostedCall call;
        {
            std::lock_guard<std::mutex> g(postedMutex);
            if (posted.empty()) {
                disarmLaterLocked();  // what it waited for has run
                return;
            }
            call = std::move(posted.front());
            posted.pop_front();
        }
        if (runDepth++ == 0)
            watchSleep(true);
        const int level = otherThreadLevel;
        if (call.fromOtherThread)
            otherThreadLevel = QThread::currentThread()->loopLevel();
        call.call();
        otherThreadLevel = level;
        if (--runDepth == 0)
            watchSleep(false);
    }
}

// The event dispatcher is about to sleep: inside a posted call (its popup's
// loop) the calls queued behind it get a token of their own.
void beforeSleep()
{
    if (runDepth > 0)
        postToken();
}

QMetaObject::Connection sleepWatch;

void watchSleep(bool on)
{
    if (!on) {
        QObject::disconnect(sleepWatch);
        return;
    }
    QAbstractEventDispatcher *d = QAbstractEventDispatcher::instance();
    if (d)
        sleepWatch = QObject::connect(d, &QAbstractEventDispatcher::aboutToBlock, d, beforeSleep);
}

void enqueue(std::function<void()> call)
{
    unsigned long token = 0;
    {
        std::lock_guard<std::mutex> g(postedMutex);
        posted.push_back({std::move(call), !OnInterfaceThread()});
        token = claimTokenLocked();
    }
    postToken(token);
}

void enqueueWithin(int withinMs, std::function<void()> call)
{
    unsigned long token = 0;
    {
        std::lock_guard<std::mutex> g(postedMutex);
        posted.push_back({std::move(call), !OnInterfaceThread()});
        if (waitingToken == 0 && !armLaterLocked(withinMs))
            token = claimTokenLocked();
    }
    postToken(token);
}

// The kernel timer of the waiting calls has run out.
void laterDue()
{
    {
        std::lock_guard<std::mutex> g(postedMutex);
        uint64_t expirations = 0;
        if (laterFd >= 0 && read(laterFd, &expirations, sizeof expirations) < 0) {
            // nothing to read: disarmed after it ran out
        }
        laterArmed = false;
    }
    runPosted();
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
    app = new QApplication(appArgc, appArgv);
    // The programs read and write numbers with a decimal point everywhere.
    std::setlocale(LC_NUMERIC, "C");
    // Panel files may hold strip charts from here on.
    RegisterStripChartControl();
    aliveFilter = new AliveFilter;
    app->installEventFilter(aliveFilter);
    const int fd = timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    if (fd >= 0) {
        laterNotifier = new QSocketNotifier(fd, QSocketNotifier::Read);
        QObject::connect(laterNotifier, &QSocketNotifier::activated, laterNotifier, laterDue);
        std::lock_guard<std::mutex> g(postedMutex);
        laterFd = fd;
    }
    StartWidgetDump();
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
    // The panels still loaded go with the run-time, before the application
    // that their windows need.
    DiscardAllPanels();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Calls still posted are dropped: the program is ending, and a popup
    // raised now would have no one left to answer it.
    QCoreApplication::removePostedEvents(nullptr);
    {
        std::lock_guard<std::mutex> g(postedMutex);
        posted.clear();
        waitingToken = 0;
        laterArmed = false;
        if (laterFd >= 0)
            ::close(laterFd);
        laterFd = -1;
    }
    owedTokens = 0;
    delete laterNotifier;
    laterNotifier = nullptr;
    app->removeEventFilter(aliveFilter);
    delete aliveFilter;
    aliveFilter = nullptr;
    delete app;
    app = nullptr;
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
    // Inside a posted call, the calls queued behind it run now too.
    postToken();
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

void PostToInterfaceThreadWithin(int withinMs, std::function<void()> call)
{
    if (!QCoreApplication::instance())
        return;
    enqueueWithin(withinMs, std::move(call));
}

bool KeepingWindowsAlive(void)
{
    return aliveDepth > 0 && OnInterfaceThread();
}

bool RunningPostedCall(void)
{
    return runDepth > 0 && OnInterfaceThread();
}

bool RunningOtherThreadsCall(void)
{
    return otherThreadLevel >= 0 && OnInterfaceThread() &&
           otherThreadLevel == QThread::currentThread()->loopLevel();
}

void HandBackHeldInput(void)
{
    // Keys and clicks that came while events were taken without them stay
    // queued, and the window system's wake-up that brought them has been
    // used: without another wake-up the loop would sleep on them until some
    // other event came (a paint, a posted call, the next key).
    if (QAbstractEventDispatcher *d = QAbstractEventDispatcher::instance())
        d->wakeUp();
}

void KeepWindowsAlive(void)
{
    if (!OnInterfaceThread() || aliveDepth > 0 || !aliveFilter)
        return;
    ++aliveDepth;
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents |
                                    QEventLoop::ExcludeSocketNotifiers |
                                    QEventLoop::X11ExcludeTimers);
    HandBackHeldInput();
    WidgetDumpIfDue();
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
