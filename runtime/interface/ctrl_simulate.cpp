// Events as if the user made them, and the timers' dropped ticks.
#include "controls.h"

#include "interface.h"
#include "panels.h"
#include "ui_internal.h"
#include "ui_widgets.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QKeyEvent>

using namespace korvo_ui;

int SimulateUserEvent(int panel, int control, int event, int eventData1, int eventData2)
{
    int result = 0;
    RunOnInterfaceThread([&] {
        // The lock is let go on the paths that fire events, click or send keys, before they do so,
        // so that no callback runs while this call holds the control.
        auto c = lockCtrl(panel, control);
        if (!findPanel(panel)) {
            result = UIE_INVALID_PANEL;
            return;
        }
        // Control 0 means the panel itself, so this case comes before the test for a missing
        // control.
        if (control == 0) {
            c.lock.unlock();
            result = event == EVENT_CLOSE ? handleUserClose(panel) : firePanel(panel, event, eventData1, eventData2);
            return;
        }
        if (!c) {
            result = UIE_INVALID_CONTROL;
            return;
        }
        // A callback may delete the widget; the QPointer then turns null, which the test after
        // fireCtrl relies on.
        QPointer<QWidget> w = c->w;
        Kind kind = c->kind;
        c.lock.unlock();
        if (event == EVENT_TIMER_TICK && kind == Kind::Timer && w) {
            // Through the timer's own guard: a tick inside a tick is dropped.
            static_cast<KorvoTimer *>(w.data())->fire();
            return;
        }
        // Ticks skip the input test, since they are not user input.
        if (event != EVENT_TIMER_TICK && !inputAllowed(panel, control)) {
            result = UIE_INPUT_BLOCKED;
            return;
        }
        // click() returns nothing, so the callback's result comes back through clickResult. It is
        // cleared first because click() does nothing on a disabled button, and an older result
        // would be returned.
        if (event == EVENT_COMMIT && (kind == Kind::Button || kind == Kind::Check) && w) {
            clickResult = 0;
            static_cast<QAbstractButton *>(w.data())->click();
            result = clickResult;
            return;
        }
        result = fireCtrl(panel, control, event, eventData1, eventData2);
        if (event == EVENT_KEYPRESS && result == 0 && w) {
            // Passed on to the control, as a real key press would be.
            Qt::KeyboardModifiers mods;
            int key = qtKeyFromCode(eventData1, &mods);
            int ch = eventData1 & VAL_ASCII_KEY_MASK;
            QString text = (eventData1 & VAL_VKEY_MASK) || !ch ? QString() : fromCp1252(std::string(1, static_cast<char>(ch)));
            QKeyEvent press(QEvent::KeyPress, key, mods, text);
            // sendEvent delivers before it returns, so the flag covers just this key press.
            bypassKeys = true;
            QWidget *target = w->focusProxy() ? w->focusProxy() : w.data();
            QCoreApplication::sendEvent(target, &press);
            bypassKeys = false;
        }
    });
    return result;
}

int GetTimerDroppedTicks(int panel, int control)
{
    // The error stands unless the control exists and its widget really is a timer; a missing panel
    // gives the same code.
    int result = UIE_INVALID_CONTROL;
    RunOnInterfaceThread([&] {
        auto c = lockCtrl(panel, control);
        if (c && c->w)
            if (auto *t = qobject_cast<KorvoTimer *>(c->w.data()))
                result = t->droppedTicks();
    });
    return result;
}
