#include "idle.h"

#include "interface.h"
#include "uiconst.h"

#include <QCoreApplication>
#include <QObject>
#include <QPointer>
#include <QTimerEvent>

#include <algorithm>
#include <atomic>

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
// to the main callback: no timer object, no signal between them.
class IdleTicker : public QObject {
public:
    using QObject::QObject;
    void run(bool wanted, int ms)
    {
        if (id_ != 0 && (!wanted || ms != ms_)) {
            killTimer(id_);
            id_ = 0;
        }
        if (wanted && id_ == 0) {
            ms_ = ms;
            id_ = startTimer(ms, Qt::CoarseTimer);
        }
    }

protected:
    void timerEvent(QTimerEvent *e) override
    {
        if (e->timerId() == id_)
            deliver();
    }

private:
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
