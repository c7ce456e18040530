/*
 * Turns an existing string control into a masked one and maps the password attributes onto that
 * control's own value and entry length. Conversion sets a flag in the control's record, and the
 * attribute calls refuse a control without it, so conversion has to come first. The text itself
 * stays plain; only its display is masked.
 */
#include "password.h"

#include "controls.h"
#include "ui_internal.h"

#include <QLineEdit>

#include <cstdarg>

using namespace korvo_ui;

int PasswordCtrl_ConvertFromString(int panel, int stringControl)
{
    {
        auto c = lockCtrl(panel, stringControl);
        if (!c)
            return missingCtrl(panel);
        if (c->kind != Kind::String)
            return UIE_WRONG_CONTROL_TYPE;
        c->password = true;
    }
    // The lambda takes the ids and looks the control up again, so a control or widget that is gone
    // when it runs is skipped.
    onInterface([panel, stringControl] {
        if (auto c = lockCtrl(panel, stringControl); c && c->w)
            static_cast<QLineEdit *>(c->w.data())->setEchoMode(QLineEdit::Password);
    });
    return stringControl;
}

namespace {
bool isPassword(int panel, int ctrl)
{
    auto c = lockCtrl(panel, ctrl);
    return c && c->password;
}
} // namespace

int PasswordCtrl_SetAttribute(int panel, int passwordControl, int attribute, ...)
{
    if (!isPassword(panel, passwordControl))
        return UIE_WRONG_CONTROL_TYPE;
    va_list ap;
    va_start(ap, attribute);
    int rc = UIE_INVALID_ATTRIBUTE;
    if (attribute == ATTR_PASSWORD_VAL) {
        const char *s = va_arg(ap, const char *);
        rc = SetCtrlVal(panel, passwordControl, s ? s : "");
    } else if (attribute == ATTR_PASSWORD_MAX_LENGTH) {
        int n = va_arg(ap, int);
        rc = SetCtrlAttribute(panel, passwordControl, ATTR_MAX_ENTRY_LENGTH, n);
    }
    va_end(ap);
    return rc;
}

int PasswordCtrl_GetAttribute(int panel, int passwordControl, int attribute, void *value)
{
    if (!isPassword(panel, passwordControl))
        return UIE_WRONG_CONTROL_TYPE;
    switch (attribute) {
    case ATTR_PASSWORD_VAL: return GetCtrlVal(panel, passwordControl, value);
    case ATTR_PASSWORD_MAX_LENGTH: return GetCtrlAttribute(panel, passwordControl, ATTR_MAX_ENTRY_LENGTH, value);
    // The mask is fixed: it can be read here, but setting it gives UIE_INVALID_ATTRIBUTE.
    case ATTR_PASSWORD_MASK_CHARACTER:
        if (value)
            *static_cast<int *>(value) = '*';
        return 0;
    default: return UIE_INVALID_ATTRIBUTE;
    }
}
