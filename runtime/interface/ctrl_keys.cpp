// Our key codes and Qt's keys, both ways.
#include "ui_internal.h"

namespace korvo_ui {

namespace {
struct KeyMap {
    int qt;
    int code;
};
// Enter stands here twice, for the main and the keypad key. The way back takes the first match, so
// Key_Return must stay ahead of Key_Enter.
const KeyMap keyMap[] = {
    {Qt::Key_Return, VAL_ENTER_VKEY},     {Qt::Key_Enter, VAL_ENTER_VKEY},
    {Qt::Key_Backspace, VAL_BACKSPACE_VKEY}, {Qt::Key_Tab, VAL_TAB_VKEY},
    {Qt::Key_Escape, VAL_ESC_VKEY},       {Qt::Key_Up, VAL_UP_ARROW_VKEY},
    {Qt::Key_Down, VAL_DOWN_ARROW_VKEY},  {Qt::Key_Left, VAL_LEFT_ARROW_VKEY},
    {Qt::Key_Right, VAL_RIGHT_ARROW_VKEY}, {Qt::Key_PageUp, VAL_PAGE_UP_VKEY},
    {Qt::Key_PageDown, VAL_PAGE_DOWN_VKEY}, {Qt::Key_Home, VAL_HOME_VKEY},
    {Qt::Key_End, VAL_END_VKEY},          {Qt::Key_Insert, VAL_INSERT_VKEY},
    {Qt::Key_Delete, VAL_FWD_DELETE_VKEY},
};
} // namespace

// Makes one number of a key press: a virtual key or a character, with the modifier bits added.
// Returns 0 for a key without a code, and the event filter then calls no callback.
int keyCode(int qtKey, Qt::KeyboardModifiers mods, const QString &text)
{
    int code = 0;
    for (const KeyMap &k : keyMap)
        if (k.qt == qtKey)
            code = k.code;
    // Function keys lie 0x100 apart, so F3 is VAL_F1_VKEY + 0x200.
    if (!code && qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F12)
        code = VAL_F1_VKEY + (qtKey - Qt::Key_F1) * 0x100;
    if (code) {
        // Shift is noted for virtual keys alone. In a character it shows already, as 'A' instead
        // of 'a'.
        if (mods & Qt::ShiftModifier)
            code |= VAL_SHIFT_MODIFIER;
    } else if (mods & (Qt::ControlModifier | Qt::AltModifier)) {
        // With Ctrl or Alt the text may be empty or a control character, so the key itself is
        // used: Ctrl+S gives 'S' with VAL_MENUKEY_MODIFIER.
        if (qtKey >= 0x20 && qtKey < 0x7F)
            code = qtKey;
    } else if (!text.isEmpty()) {
        std::string t = toCp1252(text.left(1));
        // Through unsigned char, so that characters above 0x7F do not turn negative.
        code = static_cast<unsigned char>(t[0]);
        if (code < 0x20)
            code = 0;
    }
    if (!code)
        return 0;
    if (mods & Qt::ControlModifier)
        code |= VAL_MENUKEY_MODIFIER;
    if (mods & Qt::AltModifier)
        code |= VAL_ALT_MODIFIER;
    return code;
}

// The way back from keyCode, used for shortcuts. Returns 0 for a virtual key that is not in the
// table; the modifiers are reported even then.
int qtKeyFromCode(int code, Qt::KeyboardModifiers *mods)
{
    Qt::KeyboardModifiers m;
    if (code & VAL_SHIFT_MODIFIER)
        m |= Qt::ShiftModifier;
    if (code & VAL_MENUKEY_MODIFIER)
        m |= Qt::ControlModifier;
    if (code & VAL_ALT_MODIFIER)
        m |= Qt::AltModifier;
    if (mods)
        *mods = m;
    int vkey = code & VAL_VKEY_MASK;
    if (vkey >= VAL_F1_VKEY && vkey < VAL_F1_VKEY + 12 * 0x100)
        return Qt::Key_F1 + (vkey - VAL_F1_VKEY) / 0x100;
    if (vkey) {
        for (const KeyMap &k : keyMap)
            if (k.code == vkey)
                return k.qt;
        return 0;
    }
    int ch = code & VAL_ASCII_KEY_MASK;
    // Qt names letter keys by their capitals, so 's' and 'S' mean the same key.
    if (ch >= 'a' && ch <= 'z')
        ch = ch - 'a' + 'A';
    return ch;
}

} // namespace korvo_ui
