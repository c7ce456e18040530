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

// The idle events are a timer of the event loop's own, delivered straight
// to the main callback. Where Qt runs glib's main loop (its main context is
// glib's default one on the interface thread) the timer is a glib timeout
// source: glib calls it as it wakes, with no Qt timer list, event or
// object between. Elsewhere it is a Qt timer event to an object of ours.
// Neither runs while the windows are kept alive inside a blocking wait.
class IdleTicker : public QObject {
public:
    explicit IdleTicker(QObject *parent) : QObject(parent)
    {
#ifdef KORVO_HAVE_GLIB
        const QAbstractEventDispatcher *d = QAbstractEventDispatcher::instance(thread());
        glib_ = d && d->inherits("QEventDispatcherGlib");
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
#ifdef KORVO_HAVE_GLIB
    static gboolean tick(gpointer)
    {
        if (!KeepingWindowsAlive())
            deliver();
        return G_SOURCE_CONTINUE;
    }
    bool glib_ = false;
    GSource *source_ = nullptr;
    bool running() const { return glib_ ? source_ != nullptr : id_ != 0; }
    void start()
    {
        if (!glib_) {
            id_ = startTimer(ms_, Qt::CoarseTimer);
            return;
        }
        source_ = g_timeout_source_new(guint(ms_));
        g_source_set_callback(source_, tick, nullptr, nullptr);
        g_source_attach(source_, g_main_context_default());
    }
    void stop()
    {
        if (source_) {
            g_source_destroy(source_);
            g_source_unref(source_);
            source_ = nullptr;
        }
        if (id_ != 0)
            killTimer(id_);
        id_ = 0;
    }
#else
    bool running() const { return id_ != 0; }
    void start() { id_ = startTimer(ms_, Qt::CoarseTimer); }
    void stop()
    {
        killTimer(id_);
        id_ = 0;
    }
#endif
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
    const bool wanted = mainCallback && idleOn;
    if (!ticker) {
        if (!wanted)
            return;
        // Owned by the application: it goes when the run-time closes.
        ticker = new IdleTicker(app);
    }
    ticker->run(wanted, intervalMs());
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
