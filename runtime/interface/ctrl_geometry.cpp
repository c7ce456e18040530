// Where the controls are, and which has the focus.
#include "controls.h"

#include "interface.h"
#include "ui_internal.h"

#include <QApplication>
#include <QFontMetrics>

using namespace korvo_ui;

// A result of 0 means the control exists, not that it took the focus. The signals are not blocked
// here, so a focus that does move reaches the callbacks through the event filter.
int SetActiveCtrl(int panel, int control)
{
    {
        auto c = lockCtrl(panel, control);
        if (!c)
            return UIE_INVALID_CONTROL;
    }
    onInterface([panel, control] {
        // Looked up again, because the control may have been discarded since the check above.
        if (auto c = lockCtrl(panel, control); c && c->w)
            c->w->setFocus(Qt::OtherFocusReason);
    });
    return 0;
}

// Returns the id of the control with the focus, 0 when the focus is elsewhere, or a negative code
// for a missing panel.
int GetActiveCtrl(int panel)
{
    int result = UIE_INVALID_PANEL;
    RunOnInterfaceThread([&] {
        auto p = lockPanel(panel);
        if (!p)
            return;
        result = 0;
        QWidget *f = QApplication::focusWidget();
        int fp = 0;
        // The focus can sit on an inner widget, such as the edit field of a spin box; ctrlOf
        // climbs to the control.
        int id = f ? ctrlOf(f, &fp) : 0;
        if (id && fp == panel)
            result = id;
    });
    return result;
}

int CenterCtrl(int panel, int control, int top, int left, int height, int width)
{
    auto c = lockCtrl(panel, control);
    if (!c)
        return UIE_INVALID_CONTROL;
    // Half of the free space goes on each side: left 10, width 100 and a control 40 wide give 40.
    // A control wider than the rectangle sticks out on both sides.
    c->left = left + (width - c->width) / 2;
    c->top = top + (height - c->height) / 2;
    c.lock.unlock();
    onInterface([panel, control] { applyAttribute(panel, control, ATTR_TOP); });
    return 0;
}

int GetCtrlBoundingRect(int panel, int control, int *top, int *left, int *height, int *width)
{
    auto c = lockCtrl(panel, control);
    if (!c)
        return UIE_INVALID_CONTROL;
    if (top) *top = c->top;
    if (left) *left = c->left;
    if (height) *height = c->height;
    if (width) *width = c->width;
    return 0;
}

int GetTextDisplaySize(const char *text, const char *font, int *height, int *width)
{
    QFontMetrics fm(fontFor(font ? font : ""));
    if (height)
        *height = fm.height();
    if (width)
        *width = fm.horizontalAdvance(fromCp1252(text));
    return 0;
}
