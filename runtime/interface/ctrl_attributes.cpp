// The attributes of the controls, and their callbacks.
#include "controls.h"

#include "ui_internal.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstring>

using namespace korvo_ui;

// Stores the attribute in the model under the lock, then has applyAttribute bring it to the
// widget. The attribute decides how the one extra argument is read: a string for label and font, a
// double for the interval, a pointer for the callback data, an int for the rest. The limits are
// double or int by the control's data type. C++ cannot check this, so an argument of another type
// is undefined behaviour.
int SetCtrlAttribute(int panel, int control, int attribute, ...)
{
    va_list ap;
    va_start(ap, attribute);
    auto c = lockCtrl(panel, control);
    if (!c) {
        // Every way out after va_start must pass va_end, this early one too.
        va_end(ap);
        return missingCtrl(panel);
    }
    int rc = 0;
    bool realMinMax = isRealType(c->type);
    switch (attribute) {
    case ATTR_LABEL_TEXT: {
        const char *s = va_arg(ap, const char *);
        // A null text counts as an empty one.
        c->label = s ? s : "";
        break;
    }
    case ATTR_TEXT_FONT: {
        const char *s = va_arg(ap, const char *);
        c->font = s ? s : "";
        break;
    }
    case ATTR_INTERVAL:
        c->interval = va_arg(ap, double);
        if (c->interval <= 0)
            rc = UIE_INVALID_VALUE;
        break;
    case ATTR_MIN_VALUE:
    case ATTR_MAX_VALUE: {
        double v = realMinMax ? va_arg(ap, double) : va_arg(ap, int);
        (attribute == ATTR_MIN_VALUE ? c->minv : c->maxv) = v;
        if (c->kind == Kind::Numeric) {
            // The limits arrive one at a time and may stand the wrong way round in between, while
            // std::clamp needs them in order. Going from 0..10 to 20..30 with value 5: minimum 20
            // gives the range 10..20 and value 10, then maximum 30 gives 20..30 and value 20.
            c->dval = std::clamp(c->dval, std::min(c->minv, c->maxv), std::max(c->minv, c->maxv));
            c->ival = static_cast<int>(std::lround(c->dval));
        }
        break;
    }
    case ATTR_CALLBACK_DATA:
        c->cbData = va_arg(ap, void *);
        break;
    default: {
        // Everything left is an int, so it is read once for the whole inner switch.
        int v = va_arg(ap, int);
        switch (attribute) {
        case ATTR_DIMMED: c->dimmed = v != 0; break;
        case ATTR_VISIBLE: c->visible = v != 0; break;
        case ATTR_LABEL_COLOR: c->labelColor = v; break;
        case ATTR_TEXT_COLOR: c->textColor = v; break;
        case ATTR_TEXT_BGCOLOR: c->textBg = v; break;
        case ATTR_CMD_BUTTON_COLOR: c->faceColor = v; break;
        case ATTR_ON_COLOR: c->onColor = v; break;
        case ATTR_OFF_COLOR: c->offColor = v; break;
        case ATTR_TOP: c->top = v; break;
        case ATTR_LEFT: c->left = v; break;
        case ATTR_WIDTH: c->width = v; break;
        case ATTR_HEIGHT: c->height = v; break;
        case ATTR_SHORTCUT_KEY: c->shortcut = v; break;
        case ATTR_ZPLANE_POSITION: c->zplane = v; break;
        case ATTR_PRECISION:
            // A refused precision leaves the old one in place.
            if (v < 0 || v > 15)
                rc = UIE_INVALID_VALUE;
            else
                c->precision = v;
            break;
        case ATTR_MAX_ENTRY_LENGTH:
            c->maxLen = v;
            coerce(*c);
            break;
        case ATTR_ENABLED: c->timerEnabled = v != 0; break;
        case ATTR_CTRL_MODE: c->mode = v; break;
        case ATTR_DATA_TYPE:
            // The check takes the type constants as one unbroken range from VAL_CHAR to
            // VAL_STRING.
            if (v < VAL_CHAR || v > VAL_STRING)
                rc = UIE_INVALID_VALUE;
            else
                c->type = v;
            break;
        default:
            rc = UIE_INVALID_ATTRIBUTE;
        }
    }
    }
    va_end(ap);
    if (rc)
        return rc;
    if ((attribute == ATTR_ENABLED || attribute == ATTR_INTERVAL) && c->kind != Kind::Timer)
        return UIE_WRONG_CONTROL_TYPE;
    // applyAttribute takes the model lock itself, so it is given up here first.
    c.lock.unlock();
    // Only numbers are captured. If the control is discarded before this runs, applyAttribute
    // finds nothing and returns.
    onInterface([panel, control, attribute] { applyAttribute(panel, control, attribute); });
    return 0;
}

// Answers from the model without touching the widget. The caller must pass room of the right type:
// a double for the interval, a pointer for the callback data, a buffer for texts, an int for most
// others. An unknown attribute writes nothing.
int GetCtrlAttribute(int panel, int control, int attribute, void *value)
{
    if (!value)
        return UIE_INVALID_VALUE;
    auto c = lockCtrl(panel, control);
    if (!c)
        return missingCtrl(panel);
    auto setInt = [&](int v) { *static_cast<int *>(value) = v; };
    // Copies the closing NUL as well, so the buffer needs one byte more than the text.
    auto setStr = [&](const std::string &s) { std::memcpy(value, s.c_str(), s.size() + 1); };
    switch (attribute) {
    case ATTR_LABEL_TEXT: setStr(c->label); break;
    case ATTR_TEXT_FONT: setStr(c->font); break;
    case ATTR_CONSTANT_NAME: setStr(c->name); break;
    case ATTR_INTERVAL: *static_cast<double *>(value) = c->interval; break;
    case ATTR_MIN_VALUE:
    case ATTR_MAX_VALUE: {
        double v = attribute == ATTR_MIN_VALUE ? c->minv : c->maxv;
        // Same rule as in SetCtrlAttribute: a double for real types, an int for the others. A
        // limit outside the int range is cut to it, so -1e10 is reported as -2147483648.
        if (isRealType(c->type))
            *static_cast<double *>(value) = v;
        else
            setInt(static_cast<int>(std::clamp(v, -2147483648.0, 2147483647.0)));
        break;
    }
    case ATTR_CALLBACK_DATA: *static_cast<void **>(value) = c->cbData; break;
    case ATTR_DIMMED: setInt(c->dimmed); break;
    case ATTR_VISIBLE: setInt(c->visible); break;
    case ATTR_LABEL_COLOR: setInt(c->labelColor); break;
    case ATTR_TEXT_COLOR: setInt(c->textColor); break;
    case ATTR_TEXT_BGCOLOR: setInt(c->textBg); break;
    case ATTR_CMD_BUTTON_COLOR: setInt(c->faceColor); break;
    case ATTR_ON_COLOR: setInt(c->onColor); break;
    case ATTR_OFF_COLOR: setInt(c->offColor); break;
    case ATTR_TOP: setInt(c->top); break;
    case ATTR_LEFT: setInt(c->left); break;
    case ATTR_WIDTH: setInt(c->width); break;
    case ATTR_HEIGHT: setInt(c->height); break;
    case ATTR_SHORTCUT_KEY: setInt(c->shortcut); break;
    case ATTR_ZPLANE_POSITION: setInt(c->zplane); break;
    case ATTR_PRECISION: setInt(c->precision); break;
    case ATTR_MAX_ENTRY_LENGTH: setInt(c->maxLen); break;
    case ATTR_DATA_TYPE: setInt(c->type); break;
    case ATTR_ENABLED: setInt(c->timerEnabled); break;
    case ATTR_CTRL_MODE: setInt(c->mode); break;
    // Bytes without the closing NUL; a buffer for the text needs one more.
    case ATTR_STRING_TEXT_LENGTH: setInt(static_cast<int>(c->sval.size())); break;
    case ATTR_NUM_ITEMS: setInt(static_cast<int>(c->items.size())); break;
    default: return UIE_INVALID_ATTRIBUTE;
    }
    return 0;
}

// Takes effect from the next event. A null fn removes the callback.
int InstallCtrlCallback(int panel, int control, CtrlCallbackPtr fn, void *callbackData)
{
    auto c = lockCtrl(panel, control);
    if (!c)
        return UIE_INVALID_CONTROL;
    c->cb = fn;
    c->cbData = callbackData;
    // fireCtrl looks up the name whenever the pointer is null. If the name stayed, a callback
    // removed with null would return at the next event.
    c->cbName.clear();
    return 0;
}
