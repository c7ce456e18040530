#include "idle.h"

#include "interface.h"
#include "uiconst.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <atomic>

namespace {

// Interface thread only, but for the rate and the count.
MainCallbackPtr mainCallback = nullptr;
void *mainCallbackData = nullptr;
bool idleOn = false;
bool delivering = false;
QPointer<QTimer> idleTimer;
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

// Runs the timer exactly while a callback with idle events is installed.
void updateTimer()
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app)
        return;
    const bool wanted = mainCallback && idleOn;
    if (!idleTimer) {
        if (!wanted)
            return;
        // Owned by the application: it goes when the run-time closes.
        idleTimer = new QTimer(app);
        idleTimer->setTimerType(Qt::CoarseTimer);
        QObject::connect(idleTimer, &QTimer::timeout, deliver);
    }
    idleTimer->setInterval(intervalMs());
    if (wanted && !idleTimer->isActive())
        idleTimer->start();
    else if (!wanted)
        idleTimer->stop();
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
