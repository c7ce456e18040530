// The values of the controls, as the program sets and reads them.
#include "controls.h"

#include "interface.h"
#include "ui_internal.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstring>

using namespace korvo_ui;

namespace {
// A double as an int, rounded and held within the range of int; NaN is 0
// (a cast of NaN or of a value beyond the range is undefined).
int roundedInt(double v)
{
    if (std::isnan(v))
        return 0;
    // Both bounds are exact as doubles, so the cast stays in range: 3e9 gives 2147483647.
    return static_cast<int>(std::clamp(std::round(v), -2147483648.0, 2147483647.0));
}
} // namespace

namespace korvo_ui {

// The error for a control that is not there: its panel may be missing too.
int missingCtrl(int panel)
{
    return findPanel(panel) ? UIE_INVALID_CONTROL : UIE_INVALID_PANEL;
}

// dval leads: it is clamped, rounded for integer types, and ival is then derived from it,
// replacing what the caller put there. With a range of 0 to 10, an integer control given 12.7 ends
// at 10. minv must not exceed maxv, as std::clamp requires. A negative maxLen means no limit.
void coerce(Ctrl &c)
{
    if (c.kind == Kind::Numeric) {
        c.dval = std::clamp(c.dval, c.minv, c.maxv);
        if (isIntType(c.type))
            c.dval = std::round(c.dval);
    }
    c.ival = roundedInt(c.dval);
    if (c.maxLen >= 0 && c.kind == Kind::String && c.sval.size() > static_cast<size_t>(c.maxLen))
        c.sval.resize(static_cast<size_t>(c.maxLen));
}

// Reads a value argument of the control's data type into an item.
void readArg(int type, va_list ap, Item &it)
{
    // Variadic arguments are promoted, char and short to int and float to double, so these three
    // reads cover all the types. The program must pass what the control's type calls for.
    if (type == VAL_STRING) {
        const char *s = va_arg(ap, const char *);
        it.s = s ? s : "";
    } else if (isRealType(type)) {
        it.d = va_arg(ap, double);
        it.i = static_cast<int>(std::lround(it.d));
    } else {
        it.i = va_arg(ap, int);
        it.d = it.i;
    }
}

// Reals must match exactly: 0.1f passed as an argument doesn't find an item holding 0.1.
bool sameValue(int type, const Item &a, const Item &b)
{
    if (type == VAL_STRING)
        return a.s == b.s;
    if (isRealType(type))
        return a.d == b.d;
    return a.i == b.i;
}

// The control's type decides how many bytes are written, so out must point to a variable of that
// type. For a string it needs room for the whole text and its terminator: 6 bytes for "Hello".
void writeValue(int type, int i, double d, const std::string &s, void *out)
{
    switch (type) {
    case VAL_CHAR: *static_cast<char *>(out) = static_cast<char>(i); break;
    case VAL_SHORT_INTEGER: *static_cast<short *>(out) = static_cast<short>(i); break;
    case VAL_UNSIGNED_INTEGER: *static_cast<unsigned *>(out) = static_cast<unsigned>(i); break;
    case VAL_FLOAT: *static_cast<float *>(out) = static_cast<float>(d); break;
    case VAL_DOUBLE: *static_cast<double *>(out) = d; break;
    case VAL_STRING: std::memcpy(out, s.c_str(), s.size() + 1); break;
    default: *static_cast<int *>(out) = i; break;
    }
}

void postItems(int panel, Ctrl &c)
{
    if (OnInterfaceThread()) {
        applyItems(panel, c.id);
        return;
    }
    // While a call is pending, further changes rely on it instead of posting one each.
    if (c.itemsPosted)
        return;
    c.itemsPosted = true;
    // The posted call takes the id, not the reference, as the control may be gone by the time it
    // runs.
    int id = c.id;
    PostToInterfaceThread([panel, id] { applyItems(panel, id); });
}

} // namespace korvo_ui

int SetCtrlVal(int panel, int control, ...)
{
    va_list ap;
    va_start(ap, control);
    // The control is looked up before the argument is read, since its type says how to read it.
    auto c = lockCtrl(panel, control);
    if (!c) {
        va_end(ap);
        return missingCtrl(panel);
    }
    Item v;
    readArg(c->type, ap, v);
    va_end(ap);
    if (c->kind == Kind::Ring || c->kind == Kind::List) {
        // For rings and lists the value picks an item, the first if several are equal. With no
        // match the selection stays as it was.
        auto it = std::find_if(c->items.begin(), c->items.end(),
                               [&](const Item &x) { return sameValue(c->type, x, v); });
        if (it == c->items.end())
            return UIE_INVALID_VALUE;
        c->index = static_cast<int>(it - c->items.begin());
        takeItemValue(*c);
    } else {
        c->ival = v.i;
        c->dval = v.d;
        c->sval = v.s;
        coerce(*c);
        // Taken after coerce, so the committed value is the one really held, not the one passed.
        c->committed = c->dval;
        c->committedS = c->sval;
    }
    c.lock.unlock();
    onInterface([panel, control] { applyValue(panel, control); });
    return 0;
}

int GetCtrlVal(int panel, int control, void *value)
{
    if (!value)
        return UIE_INVALID_VALUE;
    auto c = lockCtrl(panel, control);
    if (!c)
        return missingCtrl(panel);
    // Without a selected item there is no value, and the caller's variable is left untouched.
    if ((c->kind == Kind::Ring || c->kind == Kind::List) && c->index < 0)
        return UIE_LIST_EMPTY;
    writeValue(c->type, c->ival, c->dval, c->sval, value);
    return 0;
}

int GetCtrlValString(int panel, int control, char *buffer, size_t size)
{
    if (!buffer || size == 0)
        return UIE_INVALID_VALUE;
    auto c = lockCtrl(panel, control);
    if (!c)
        return UIE_INVALID_CONTROL;
    if (c->type != VAL_STRING)
        return UIE_WRONG_CONTROL_TYPE;
    // Size 0 was refused above, as size - 1 would wrap round. A longer text is cut: "Hello" into 4
    // bytes gives "Hel" and the terminator.
    size_t n = std::min(size - 1, c->sval.size());
    std::memcpy(buffer, c->sval.data(), n);
    buffer[n] = 0;
    return 0;
}
