#include "idle.h"

#include "interface.h"
#include "uiconst.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QObject>
#include <QPointer>
#include <QTimerEvent>

#include <algorithm>
#include <atomic>
#include <vector>

#ifdef KORVO_HAVE_GLIB
#include <glib.h>
#endif

namespace {

// Interface thread only, but for the rate and the count.
MainCallbackPtr mainCallback = nullptr;
void *mainCallbackData = nullptr;
bool idleOn = false;
bool delivering = false;
std::atomic<int> idleRate{0};  // as set; 0 = not set
std::atomic<long long> delivered{0};

int intervalMs() { return std::max(1, idleRate.load()); }

void deliver()
{
    if (delivering || !mainCallback || !idleOn)
        return;
    delivering = true;
    ++delivered;
    mainCallback(0, 0, EVENT_IDLE, mainCallbackData, 0, 0);
    delivering = false;
}

bool wanted() { return mainCallback && idleOn; }

#ifdef KORVO_HAVE_GLIB
// Where Qt runs glib's main loop (its main context is glib's default one on
// the interface thread) the idle events are a source of that loop: it wakes
// the loop when an event is due and calls the main callback straight, with
// no Qt timer list, event or object between. That is the loop's whole pass
// for every idle event, though: each of the loop's sources (posted events,
// timers, sockets, the window system) is prepared and checked again. So as
// the loop is about to sleep (and only then: outside any pass of glib's, so
// that a callback may run a loop of its own) the run-time does the sleep
// itself: it asks glib once what to wait for and until when, and waits for
// that and for the idle events together, calling the callback at each one
// as it comes, straight from the wait. Anything else that comes (a window
// system event, a posted call, a timer due) ends the wait and the loop goes
// on as ever. A timer that the callback itself starts is seen when the wait
// asks glib again, at the latest a tenth of a second on; so are requests to
// the window system that the callback made besides drawing.
namespace loop {
GMainContext *context = nullptr;
GSource *source = nullptr;
gint64 due = 0;         // monotonic microseconds of the next idle event
gint64 period = 1000;   // microseconds
bool ownPrepare = false;  // the wait is asking: the source leaves the idle events to it
unsigned passes = 0;      // passes of the loop that prepared the source
int waitDepth = 0;
std::vector<GPollFD> fds;
QMetaObject::Connection sleepWatch;
constexpr gint64 ASK_AGAIN_US = 100000;

// The next event after one delivered at `now`: on the beat, or a period on
// when the beat is lost (a callback that took longer).
void advance(gint64 now)
{
    due += period;
    if (due <= now)
        due = now + period;
}

int msUntil(gint64 when, gint64 now) { return int(std::min<gint64>((when - now + 999) / 1000, G_MAXINT)); }

gboolean prepare(GSource *s, gint *timeout)
{
    const gint64 now = g_source_get_time(s);
    if (!ownPrepare)
        ++passes;
    if (now >= due) {
        *timeout = 0;
        return TRUE;
    }
    *timeout = ownPrepare ? -1 : msUntil(due, now);
    return FALSE;
}

gboolean check(GSource *s) { return g_source_get_time(s) >= due; }

gboolean dispatch(GSource *, GSourceFunc, gpointer)
{
    advance(g_get_monotonic_time());
    // Never inside a blocking wait's keeping the windows alive.
    if (!KeepingWindowsAlive())
        deliver();
    return G_SOURCE_CONTINUE;
}

GSourceFuncs funcs = {prepare, check, dispatch, nullptr, nullptr, nullptr};

// The wait may take the idle events: the callback is free to run, and no
// posted call waits for this loop to sleep (its token is posted as it does).
bool mayWait() { return source && wanted() && !delivering && !KeepingWindowsAlive() && !RunningPostedCall(); }

// The loop is about to sleep: the sleep, with the idle events in it.
void sleep()
{
    if (waitDepth > 0 || !mayWait() || !g_main_context_acquire(context))
        return;
    ++waitDepth;
    for (bool ask = true, first = true; ask && mayWait(); first = false) {
        ask = false;
        // About to sleep again: what the platform does then (send the
        // window system what the callbacks asked of it) it does now. What
        // they draw goes out at once anyway: the window's store sends it.
        if (!first)
            if (QAbstractEventDispatcher *d = QAbstractEventDispatcher::instance())
                emit d->aboutToBlock();
        ownPrepare = true;
        gint priority = 0;
        const gboolean ready = g_main_context_prepare(context, &priority);
        ownPrepare = false;
        if (ready)
            break;
        gint timeout = -1;
        gint n = 0;
        while ((n = g_main_context_query(context, priority, &timeout, fds.data(), gint(fds.size()))) >
               gint(fds.size()))
            fds.resize(size_t(n));
        const gint64 asked = g_get_monotonic_time();
        const gint64 end = timeout < 0 ? G_MAXINT64 : asked + gint64(timeout) * 1000;
        for (;;) {
            const gint64 now = g_get_monotonic_time();
            if (now >= end)
                break;
            if (now >= due) {
                const unsigned before = passes;
                advance(now);
                deliver();
                // A loop the callback ran, or a while gone by: ask again.
                ask = passes != before || now - asked >= ASK_AGAIN_US;
                if (ask || !mayWait())
                    break;
                continue;
            }
            if (g_poll(fds.data(), guint(n), msUntil(std::min(end, due), now)) != 0)
                break;  // something for the loop (or an interrupted wait): it takes it
        }
    }
    --waitDepth;
    g_main_context_release(context);
}

bool glibLoop()
{
    const QAbstractEventDispatcher *d = QAbstractEventDispatcher::instance();
    return d && d->inherits("QEventDispatcherGlib");
}

void start(int ms)
{
    context = g_main_context_default();
    period = gint64(ms) * 1000;
    due = g_get_monotonic_time() + period;
    source = g_source_new(&funcs, sizeof(GSource));
    g_source_set_priority(source, G_PRIORITY_DEFAULT);
    g_source_attach(source, context);
    if (QAbstractEventDispatcher *d = QAbstractEventDispatcher::instance())
        sleepWatch = QObject::connect(d, &QAbstractEventDispatcher::aboutToBlock, d, sleep);
}

void stop()
{
    QObject::disconnect(sleepWatch);
    if (source) {
        g_source_destroy(source);
        g_source_unref(source);
        source = nullptr;
    }
}
} // namespace loop
#endif

// The timer of the idle events: glib's loop above, else a Qt timer event to
// an object of ours. Neither delivers while the windows are kept alive
// inside a blocking wait.
class IdleTicker : public QObject {
public:
    explicit IdleTicker(QObject *parent) : QObject(parent)
    {
#ifdef KORVO_HAVE_GLIB
        glib_ = loop::glibLoop();
#endif
    }
    ~IdleTicker() override { run(false, 0); }
    void run(bool wanted, int ms)
    {
        if (running() && (!wanted || ms != ms_))
            stop();
        if (wanted && !running()) {
            ms_ = ms;
            start();
        }
    }

protected:
    void timerEvent(QTimerEvent *e) override
    {
        if (e->timerId() == id_ && !KeepingWindowsAlive())
            deliver();
    }

private:
    bool running() const
    {
#ifdef KORVO_HAVE_GLIB
        if (glib_)
            return loop::source != nullptr;
#endif
        return id_ != 0;
    }
    void start()
    {
#ifdef KORVO_HAVE_GLIB
        if (glib_) {
            loop::start(ms_);
            return;
        }
#endif
        id_ = startTimer(ms_, Qt::PreciseTimer);
    }
    void stop()
    {
#ifdef KORVO_HAVE_GLIB
        if (glib_)
            loop::stop();
#endif
        if (id_ != 0)
            killTimer(id_);
        id_ = 0;
    }
    bool glib_ = false;
    int id_ = 0;
    int ms_ = 0;
};
QPointer<IdleTicker> ticker;

// Runs the timer exactly while a callback with idle events is installed.
void updateTimer()
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app)
        return;
    if (!ticker) {
        if (!wanted())
            return;
        // Owned by the application: it goes when the run-time closes.
        ticker = new IdleTicker(app);
    }
    ticker->run(wanted(), intervalMs());
}

} // namespace

int InstallMainCallback(MainCallbackPtr callback, void *callbackData, int idleEventsOn)
{
    if (!QCoreApplication::instance())
        return UIE_NOT_INITIALISED;
    RunOnInterfaceThread([=] {
        mainCallback = callback;
        mainCallbackData = callbackData;
        idleOn = idleEventsOn != 0;
        updateTimer();
    });
    return 0;
}

int SetIdleEventRate(int milliseconds)
{
    if (milliseconds < 0)
        return UIE_INVALID_VALUE;
    idleRate = milliseconds;
    if (QCoreApplication::instance())
        RunOnInterfaceThread(updateTimer);
    return 0;
}

int GetIdleEventRate(void) { return intervalMs(); }

long long IdleEventCount(void) { return delivered.load(); }
