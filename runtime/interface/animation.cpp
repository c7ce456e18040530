/*
 * Plays the pictures of a picture ring as an animation by stepping the ring's index on a timer.
 * The settings live in a map beside the control, under the same lock as the model. The public
 * calls change them under that lock, release it, then have sync run through onInterface to create,
 * retime, start or stop the timer. Each timeout runs advance, which moves the ring and writes the
 * new index back to the model. A ring must be converted before its attributes can be set or read.
 */
#include "animation.h"

#include "ui_internal.h"
#include "ui_widgets.h"

#include <QTimer>

#include <cmath>
#include <cstdarg>
#include <map>

using namespace korvo_ui;

namespace {
struct Animation {
    bool enabled = true;
    double delay = 0.1;
    bool repeat = true;
    // The ring's widget owns the timer, so this turns null when the widget is destroyed, and the
    // next sync makes a new one.
    QPointer<QTimer> timer;
};
// Keyed by (panel, control); guarded by the model mutex.
std::map<std::pair<int, int>, Animation> &animations()
{
    static std::map<std::pair<int, int>, Animation> a;
    return a;
}

void advance(int panel, int ctrl)
{
    auto c = lockCtrl(panel, ctrl);
    auto it = animations().find({panel, ctrl});
    if (!c || !c->w || it == animations().end()) {
        if (it != animations().end() && it->second.timer)
            it->second.timer->stop();
        return;
    }
    auto *ring = static_cast<KorvoPictureRing *>(c->w.data());
    // A hidden or empty ring only skips the tick; the timer runs on, so play resumes from the same
    // picture.
    if (!ring->isVisible() || ring->count() == 0)
        return;
    int next = ring->index() + 1;
    // With 3 pictures and index 2, next is 3: it wraps to 0, or without repeat the timer stops and
    // picture 2 stays.
    if (next >= ring->count()) {
        if (!it->second.repeat) {
            it->second.timer->stop();
            return;
        }
        next = 0;
    }
    ring->setIndex(next);
    c->ival = next;
    c->dval = next;
}

// Brings the timer in line with the settings (interface thread).
void sync(int panel, int ctrl)
{
    auto c = lockCtrl(panel, ctrl);
    auto it = animations().find({panel, ctrl});
    if (it == animations().end() || !c || !c->w)
        return;
    Animation &a = it->second;
    if (!a.timer) {
        a.timer = new QTimer(c->w);
        QObject::connect(a.timer, &QTimer::timeout, a.timer, [panel, ctrl] { advance(panel, ctrl); });
    }
    // The delay is in seconds: 0.1 gives 100 ms, and anything under 0.001 is raised to 1 ms.
    a.timer->setInterval(static_cast<int>(std::lround(std::max(0.001, a.delay) * 1000)));
    if (a.enabled)
        a.timer->start();
    else
        a.timer->stop();
}
} // namespace

int AnimateCtrl_ConvertFromPictRing(int panel, int pictureRing)
{
    {
        auto c = lockCtrl(panel, pictureRing);
        if (!c)
            return missingCtrl(panel);
        if (c->kind != Kind::PictRing)
            return UIE_WRONG_CONTROL_TYPE;
        // Adds an entry with the default settings, or leaves an earlier conversion's settings as
        // they are.
        animations()[{panel, pictureRing}];
    }
    onInterface([panel, pictureRing] { sync(panel, pictureRing); });
    return pictureRing;
}

int AnimateCtrl_SetAttribute(int panel, int animation, int attribute, ...)
{
    va_list ap;
    va_start(ap, attribute);
    auto c = lockCtrl(panel, animation);
    auto it = animations().find({panel, animation});
    if (it == animations().end() || !c) {
        va_end(ap);
        return UIE_INVALID_CONTROL;
    }
    int rc = 0;
    Animation &a = it->second;
    switch (attribute) {
    case ATTR_ANIMATE_FRAME_DELAY: {
        // The argument must be passed as a double; an int literal such as 1 would be undefined
        // behaviour.
        double d = va_arg(ap, double);
        if (d <= 0)
            rc = UIE_INVALID_VALUE;
        else
            a.delay = d;
        break;
    }
    case ATTR_ANIMATE_ENABLED: a.enabled = va_arg(ap, int) != 0; break;
    case ATTR_ANIMATE_REPEAT: a.repeat = va_arg(ap, int) != 0; break;
    case ATTR_ANIMATE_FRAME: {
        int f = va_arg(ap, int);
        c->ival = f;
        c->dval = f;
        break;
    }
    default: rc = UIE_INVALID_ATTRIBUTE;
    }
    va_end(ap);
    // Released first because sync takes this lock itself.
    c.lock.unlock();
    if (rc == 0)
        onInterface([panel, animation, attribute] {
            if (attribute == ATTR_ANIMATE_FRAME)
                applyValue(panel, animation);
            sync(panel, animation);
        });
    return rc;
}

int AnimateCtrl_GetAttribute(int panel, int animation, int attribute, void *value)
{
    if (!value)
        return UIE_INVALID_VALUE;
    auto c = lockCtrl(panel, animation);
    auto it = animations().find({panel, animation});
    if (it == animations().end() || !c)
        return UIE_INVALID_CONTROL;
    switch (attribute) {
    case ATTR_ANIMATE_FRAME_DELAY: *static_cast<double *>(value) = it->second.delay; return 0;
    case ATTR_ANIMATE_ENABLED: *static_cast<int *>(value) = it->second.enabled; return 0;
    case ATTR_ANIMATE_REPEAT: *static_cast<int *>(value) = it->second.repeat; return 0;
    case ATTR_ANIMATE_FRAME: *static_cast<int *>(value) = c->ival; return 0;
    default: return UIE_INVALID_ATTRIBUTE;
    }
}
