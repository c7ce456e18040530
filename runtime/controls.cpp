/*
 * Keeps a model record (Ctrl) beside the Qt widget of a panel's control and holds the two in step.
 * The API functions change the model under the model lock, and applyValue, applyAttribute or
 * applyItems then copy it to the widget on the interface thread with the widget's signals blocked.
 * User input goes the other way: the event filter and the signal handlers put it in the model,
 * release the lock and run the program's callback through fireCtrl. registerControl ties both
 * paths to a widget, whether it came with a panel or from NewCtrl. Texts are Windows-1252 bytes in
 * the model and Unicode in the widgets, so they are converted at each crossing.
 */
#include "controls.h"

#include "interface.h"
#include "panels.h"
#include "ui_internal.h"
#include "ui_widgets.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QSpinBox>

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstring>

namespace korvo_ui {

// ---------------------------------------------------------------- texts

namespace {
// Entry i is the character of byte 0x80 + i. The five bytes the code page leaves undefined stand
// for themselves, so that they survive the way to Qt and back.
const char16_t cp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};
}

// One byte gives one QChar: 0x80 to 0x9F go through the table, and the others have the same number
// in Unicode. Byte 0x80 takes entry 0, 0x20AC; byte 0xE9 stays 0xE9.
QString fromCp1252(const std::string &s)
{
    QString out;
    out.reserve(static_cast<qsizetype>(s.size()));
    // The bytes must be read as unsigned: where char is signed, 0x80 and above would be negative
    // and miss the table's range.
    for (unsigned char ch : s)
        out.append(ch >= 0x80 && ch < 0xA0 ? QChar(cp1252High[ch - 0x80]) : QChar(ch));
    return out;
}

// A null pointer counts as empty text, which lets NewCtrl and GetTextDisplaySize pass their
// argument on unchecked.
QString fromCp1252(const char *s)
{
    return fromCp1252(std::string(s ? s : ""));
}

// The inverse of fromCp1252. A character that the code page lacks becomes '?', and one outside
// Unicode's basic plane becomes two of them, since Qt holds it as two code units.
std::string toCp1252(const QString &s)
{
    std::string out;
    out.reserve(static_cast<size_t>(s.size()));
    for (QChar qc : s) {
        char16_t u = qc.unicode();
        if (u < 0x80 || (u >= 0xA0 && u < 0x100)) {
            out.push_back(static_cast<char>(u));
            continue;
        }
        char mapped = '?';
        for (int i = 0; i < 32; ++i)
            if (cp1252High[i] == u)
                mapped = static_cast<char>(0x80 + i);
        out.push_back(mapped);
    }
    return out;
}

// Turns the model's shortcut mark "__" into Qt's "&" and doubles a real "&", which Qt would
// otherwise take for a mark. "__Save & exit" becomes "&Save && exit"; a single underscore stays as
// it is.
QString labelToQt(const std::string &label)
{
    QString out;
    for (size_t i = 0; i < label.size(); ++i) {
        if (label[i] == '_' && i + 1 < label.size() && label[i + 1] == '_') {
            out += QLatin1Char('&');
            ++i;
        } else if (label[i] == '&') {
            out += QStringLiteral("&&");
        } else {
            out += fromCp1252(std::string(1, label[i]));
        }
    }
    return out;
}

namespace {
// The inverse of labelToQt, for labels read from a loaded button: "&Save && exit" becomes "__Save
// & exit". The pair "&&" has to be tested before the single "&", or it would turn into two
// shortcut marks.
std::string labelFromQt(const QString &text)
{
    std::string s = toCp1252(text), out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '&' && i + 1 < s.size() && s[i + 1] == '&') {
            out += '&';
            ++i;
        } else if (s[i] == '&') {
            out += "__";
        } else {
            out += s[i];
        }
    }
    return out;
}

// Reads six hex digits from pos and gives -1 when one of them is not a digit. It does not test the
// length, so the caller must make sure that pos + 6 lies within the string.
int hexValue(const std::string &s, size_t pos)
{
    int v = 0;
    for (size_t i = pos; i < pos + 6; ++i) {
        char c = s[i];
        int d = c >= '0' && c <= '9' ? c - '0'
              : c >= 'a' && c <= 'f' ? c - 'a' + 10
              : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
        if (d < 0)
            return -1;
        v = v * 16 + d;
    }
    return v;
}
} // namespace

// Takes colour markers out of a label. A marker is nine bytes: ESC, "fg" and six hex digits, so
// ESC "fgFF0000Alarm" gives the text "Alarm" and the colour 0xFF0000. *colour is -1 without a
// valid marker, and a malformed marker stays in the text.
QString stripColourMarker(const std::string &label, int *colour)
{
    *colour = -1;
    std::string out;
    for (size_t i = 0; i < label.size(); ++i) {
        if (label[i] == '\x1b' && i + 9 <= label.size() && label.compare(i + 1, 2, "fg") == 0) {
            int v = hexValue(label, i + 3);
            if (v >= 0) {
                // The first valid marker sets the colour of the whole line; later ones are removed
                // without effect.
                if (*colour < 0)
                    *colour = v;
                // Eight here and one from the loop step past the nine bytes of the marker.
                i += 8;
                continue;
            }
        }
        out += label[i];
    }
    return fromCp1252(out);
}

// The two meta font names and an empty name mean the application's font; another name is used as a
// font family.
QFont fontFor(const std::string &name)
{
    if (name.empty() || name == VAL_APP_META_FONT || name == VAL_DIALOG_META_FONT)
        return QApplication::font();
    return QFont(QString::fromStdString(name));
}

// ---------------------------------------------------------------- keys

namespace {
struct KeyMap {
    int qt;
    int code;
};
// Read in both directions. Return and Enter share one code, and qtKeyFromCode takes the first
// match, so Return must stand before Enter to be the key it gives back.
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

// Makes the key code of EVENT_KEYPRESS from a Qt key press. Keys of the table and F1 to F12 get a
// virtual key code, Ctrl or Alt combinations the key itself, and plain typing the character typed.
// 0 means that there is nothing to report.
int keyCode(int qtKey, Qt::KeyboardModifiers mods, const QString &text)
{
    int code = 0;
    for (const KeyMap &k : keyMap)
        if (k.qt == qtKey)
            code = k.code;
    // The function keys lie 0x100 apart: F3 is VAL_F1_VKEY + 0x200.
    if (!code && qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F12)
        code = VAL_F1_VKEY + (qtKey - Qt::Key_F1) * 0x100;
    if (code) {
        // Shift is added for virtual keys alone; in a typed character it already shows, as 'A'
        // against 'a'.
        if (mods & Qt::ShiftModifier)
            code |= VAL_SHIFT_MODIFIER;
    } else if (mods & (Qt::ControlModifier | Qt::AltModifier)) {
        // With Ctrl held, the event's text may be a control character or empty, so the key is used
        // instead: Ctrl+S gives 'S' with VAL_MENUKEY_MODIFIER.
        if (qtKey >= 0x20 && qtKey < 0x7F)
            code = qtKey;
    } else if (!text.isEmpty()) {
        std::string t = toCp1252(text.left(1));
        code = static_cast<unsigned char>(t[0]);
        if (code < 0x20)
            code = 0;
    }
    // Leaves before the modifiers are added, so that pressing Ctrl or Alt alone is not reported as
    // a key.
    if (!code)
        return 0;
    if (mods & Qt::ControlModifier)
        code |= VAL_MENUKEY_MODIFIER;
    if (mods & Qt::AltModifier)
        code |= VAL_ALT_MODIFIER;
    return code;
}

// The inverse of keyCode, for shortcuts and simulated key presses. The modifiers go to *mods,
// which may be null; a virtual key that is not in the table gives 0.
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
    // Qt numbers the letter keys by their capitals, so 'a' and 'A' both name Qt::Key_A.
    if (ch >= 'a' && ch <= 'z')
        ch = ch - 'a' + 'A';
    return ch;
}

// ---------------------------------------------------------------- registration

namespace {
bool isIntType(int t)
{
    return t == VAL_CHAR || t == VAL_SHORT_INTEGER || t == VAL_INTEGER || t == VAL_UNSIGNED_INTEGER;
}
bool isRealType(int t)
{
    return t == VAL_FLOAT || t == VAL_DOUBLE;
}

// An empty or unknown name gives the fallback, so registerControl can pass the property without
// testing whether the widget has it.
int typeFromName(const QString &n, int fallback)
{
    QString t = n.trimmed().toLower();
    if (t == "int" || t == "integer")
        return VAL_INTEGER;
    if (t == "short")
        return VAL_SHORT_INTEGER;
    if (t == "char")
        return VAL_CHAR;
    if (t == "unsigned")
        return VAL_UNSIGNED_INTEGER;
    if (t == "float")
        return VAL_FLOAT;
    if (t == "double")
        return VAL_DOUBLE;
    if (t == "string")
        return VAL_STRING;
    return fallback;
}

// Colours in the model are 0xRRGGBB: red 255, green 128 and blue 0 give 0xFF8000. Transparency is
// dropped.
int rgbOf(const QColor &c)
{
    return (c.red() << 16) | (c.green() << 8) | c.blue();
}
QColor colourOf(int rgb)
{
    return QColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

Kind kindOf(QWidget *w)
{
    if (qobject_cast<KorvoTimer *>(w))
        return Kind::Timer;
    if (qobject_cast<KorvoLed *>(w))
        return Kind::Led;
    if (qobject_cast<KorvoPictureRing *>(w))
        return Kind::PictRing;
    if (qobject_cast<QLabel *>(w))
        return Kind::TextMsg;
    // Check boxes and radio buttons are QAbstractButtons too. They must be tested first, or they
    // would count as plain buttons and a click would not store their on/off value.
    if (qobject_cast<QCheckBox *>(w) || qobject_cast<QRadioButton *>(w))
        return Kind::Check;
    if (qobject_cast<QAbstractButton *>(w))
        return Kind::Button;
    if (qobject_cast<QAbstractSpinBox *>(w))
        return Kind::Numeric;
    if (qobject_cast<QLineEdit *>(w))
        return Kind::String;
    if (qobject_cast<QComboBox *>(w))
        return Kind::Ring;
    if (qobject_cast<QListWidget *>(w))
        return Kind::List;
    if (qobject_cast<QTabWidget *>(w))
        return Kind::Tab;
    if (qobject_cast<KorvoStripChart *>(w) || QString(w->metaObject()->className()).contains("StripChart"))
        return Kind::Chart;
    return Kind::Other;
}

// Text that is not a number, the empty text included, gives the item's index as its value. With
// "10;20" for three items the values are 10, 20 and 2.
void setItemValue(Item &it, int type, const QString &text, int index)
{
    bool ok = false;
    if (type == VAL_STRING) {
        it.s = toCp1252(text);
    } else if (isRealType(type)) {
        it.d = text.toDouble(&ok);
        if (!ok)
            it.d = index;
        it.i = static_cast<int>(std::lround(it.d));
    } else {
        it.i = text.toInt(&ok);
        if (!ok)
            it.i = index;
        it.d = it.i;
    }
}

// Copies the selected item's value into the control's value.
void takeItemValue(Ctrl &c)
{
    // With nothing selected the control keeps its last value; GetCtrlVal looks at the index itself
    // and reports UIE_LIST_EMPTY.
    if (c.index < 0 || c.index >= static_cast<int>(c.items.size()))
        return;
    const Item &it = c.items[static_cast<size_t>(c.index)];
    c.ival = it.i;
    c.dval = it.d;
    c.sval = it.s;
}

QListWidgetItem *makeListItem(const std::string &label)
{
    int colour = -1;
    auto *item = new QListWidgetItem(stripColourMarker(label, &colour));
    if (colour >= 0)
        item->setForeground(colourOf(colour));
    return item;
}

// Climbs from an object to the nearest one that carries the numbers set by installFilter, so that
// the edit field inside a spin box is known as the spin box's control. Returns 0 and leaves *panel
// alone when there is none.
int ctrlOf(QObject *o, int *panel)
{
    for (; o; o = o->parent()) {
        QVariant v = o->property("korvoCtrl");
        if (v.isValid()) {
            *panel = o->property("korvoPanel").toInt();
            return v.toInt();
        }
        // The climb ends at the window, so input inside a window is not credited to a control that
        // merely owns that window.
        if (o->isWidgetType() && static_cast<QWidget *>(o)->isWindow())
            break;
    }
    return 0;
}

bool bypassKeys = false;   // a simulated key press that already ran its callback
// The event already handled on its way up, and the widget that handled it.
// The window system's events are built one after the other at the same
// address, so the address alone does not tell a new event from one that
// propagates: an event is the one seen before only when it also has the same
// type and comes to a parent of that widget.
QEvent *lastEvent = nullptr;
QEvent::Type lastType = QEvent::None;
// Turns null when the widget is destroyed; alreadyHandled then takes the next event as new.
QPointer<QObject> lastTarget;

// Tells whether an event is on its way up from a child that has already reported it. A key that a
// spin box's edit field ignores comes again to the spin box, a parent of the last target, and is
// recognised. The search starts at the parent, so an event for the same widget counts as new.
bool alreadyHandled(QObject *o, QEvent *e)
{
    if (e != lastEvent || e->type() != lastType || !lastTarget)
        return false;
    for (QObject *p = lastTarget->parent(); p; p = p->parent())
        if (p == o)
            return true;
    return false;
}

// Delivers user input to the callbacks and stops input that may not arrive.
class CtrlFilter : public QObject {
public:
    // Returning true swallows the event. Input to a control that may not have it stops here;
    // otherwise the callback runs first, and a result other than 0 keeps the event from the
    // widget.
    bool eventFilter(QObject *o, QEvent *e) override
    {
        switch (e->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::MouseButtonPress:
        // Releases, wheel turns and shortcuts have no callback below. They are listed so that the
        // inputAllowed test can stop them.
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::Wheel:
        case QEvent::Shortcut:
        case QEvent::FocusIn:
        case QEvent::FocusOut:
            break;
        default:
            return false;
        }
        int panel = 0;
        int ctrl = ctrlOf(o, &panel);
        if (!ctrl)
            return false;
        bool focus = e->type() == QEvent::FocusIn || e->type() == QEvent::FocusOut;
        // Focus changes are let through and reported even while input is blocked.
        if (!focus && !inputAllowed(panel, ctrl))
            return true;
        // Lets the event go on to the parent widget without a second callback.
        if (alreadyHandled(o, e))
            return false;
        lastEvent = e;
        lastType = e->type();
        lastTarget = o;
        // The callback may discard its own control. If the widget is gone afterwards, the event is
        // reported as handled, so that Qt does not deliver it to a deleted object.
        QPointer<QObject> guard(o);
        int r = 0;
        if (e->type() == QEvent::KeyPress) {
            auto *k = static_cast<QKeyEvent *>(e);
            int code = keyCode(k->key(), k->modifiers(), k->text());
            // The mask drops the modifiers, so Shift+Enter counts as well. commitAfterEdit uses
            // the mark up when the widget reports the end of the edit, which comes after this
            // filter has let the key through.
            if ((code & VAL_VKEY_MASK) == VAL_ENTER_VKEY) {
                // Enter commits an edit even when the value stayed the same.
                if (auto c = lockCtrl(panel, ctrl))
                    c->enterPending = true;
            }
            if (code && !bypassKeys)
                r = fireCtrl(panel, ctrl, EVENT_KEYPRESS, code, 0);
        } else if (e->type() == QEvent::MouseButtonPress) {
            auto *m = static_cast<QMouseEvent *>(e);
            QPoint pos = m->position().toPoint();
            // The event data are y first and then x, relative to the widget that was hit. Other
            // mouse buttons run no callback.
            if (m->button() == Qt::LeftButton)
                r = fireCtrl(panel, ctrl, EVENT_LEFT_CLICK, pos.y(), pos.x());
            else if (m->button() == Qt::RightButton)
                r = fireCtrl(panel, ctrl, EVENT_RIGHT_CLICK, pos.y(), pos.x());
        } else if (e->type() == QEvent::MouseButtonDblClick) {
            auto *m = static_cast<QMouseEvent *>(e);
            QPoint pos = m->position().toPoint();
            r = fireCtrl(panel, ctrl, EVENT_LEFT_DOUBLE_CLICK, pos.y(), pos.x());
        } else if (e->type() == QEvent::FocusIn) {
            fireCtrl(panel, ctrl, EVENT_GOT_FOCUS, 0, 0);
        } else if (e->type() == QEvent::FocusOut) {
            fireCtrl(panel, ctrl, EVENT_LOST_FOCUS, 0, 0);
        }
        return r != 0 || !guard;
    }
};

// One filter object serves all controls. It holds no control's data; ctrlOf finds the control anew
// for an event.
CtrlFilter *ctrlFilter()
{
    static CtrlFilter *f = new CtrlFilter;
    return f;
}

// The numbers go on the control's own widget, while its inner widgets get just the filter: events
// reach those first, and ctrlOf climbs from them to the numbers.
void installFilter(QWidget *w, int panel, int ctrl)
{
    w->setProperty("korvoPanel", panel);
    w->setProperty("korvoCtrl", ctrl);
    w->installEventFilter(ctrlFilter());
    for (QWidget *child : w->findChildren<QWidget *>())
        child->installEventFilter(ctrlFilter());
}

int clickResult = 0;  // result of the commit callback of the last click

// Qt reports the end of an edit both on Enter and on loss of focus. EVENT_COMMIT follows if the
// value differs from the last committed one or Enter was pressed: leaving a field that still holds
// its committed 5 is silent, while pressing Enter in it commits 5 again.
void commitAfterEdit(int panel, int ctrl)
{
    bool fire = false;
    {
        auto c = lockCtrl(panel, ctrl);
        if (!c)
            return;
        bool changed = c->kind == Kind::String ? c->sval != c->committedS : c->dval != c->committed;
        fire = changed || c->enterPending;
        // Mark and committed value are settled before the callback runs, so the loss of focus that
        // follows an Enter does not commit the same value twice.
        c->enterPending = false;
        c->committed = c->dval;
        c->committedS = c->sval;
    }
    if (fire)
        fireCtrl(panel, ctrl, EVENT_COMMIT, 0, 0);
}

// A value the user changed: store(Ctrl &) puts it in the model, then the
// callback gets EVENT_VAL_CHANGED (no lock held). A control discarded
// meanwhile is left alone.
template <typename Store>
void userChanged(int panel, int ctrl, Store store)
{
    {
        auto c = lockCtrl(panel, ctrl);
        if (!c)
            return;
        store(*c);
    }
    fireCtrl(panel, ctrl, EVENT_VAL_CHANGED, 0, 0);
}

// The user chose item i of a ring or list box.
void userChoseItem(int panel, int ctrl, int i)
{
    // Qt sends index -1 when no item is left selected; takeItemValue then leaves the old value in
    // place.
    userChanged(panel, ctrl, [i](Ctrl &c) {
        c.index = i;
        takeItemValue(c);
    });
}

// The handlers keep the panel and control numbers, not a reference to the record. A discarded
// control's widget lives on for a moment, and its late signals then find no record and do nothing.
void connectSignals(Ctrl &c, int panel)
{
    int id = c.id;
    QWidget *w = c.w;
    switch (c.kind) {
    case Kind::Button:
    case Kind::Check: {
        auto *b = static_cast<QAbstractButton *>(w);
        QObject::connect(b, &QAbstractButton::clicked, b, [panel, id, b](bool checked) {
            // click() called from code, as a shortcut does, does not pass the event filter, so the
            // permission is tested here too.
            if (!inputAllowed(panel, id))
                return;
            bool check = false;
            {
                auto cc = lockCtrl(panel, id);
                if (!cc)
                    return;
                check = cc->kind == Kind::Check;
                if (check) {
                    cc->ival = checked ? 1 : 0;
                    cc->dval = cc->ival;
                }
            }
            QPointer<QAbstractButton> guard(b);
            // A check box sends EVENT_VAL_CHANGED and then EVENT_COMMIT, a plain button just the
            // commit. It is the commit's result that SimulateUserEvent returns.
            if (check)
                fireCtrl(panel, id, EVENT_VAL_CHANGED, 0, 0);
            clickResult = fireCtrl(panel, id, EVENT_COMMIT, 0, 0);
        });
        break;
    }
    case Kind::Numeric:
        if (auto *d = qobject_cast<QDoubleSpinBox *>(w)) {
            QObject::connect(d, &QDoubleSpinBox::valueChanged, d, [panel, id](double v) {
                userChanged(panel, id, [v](Ctrl &cc) {
                    // A control of an integer type can sit on a QDoubleSpinBox; its value is kept
                    // whole in both forms.
                    cc.dval = isRealType(cc.type) ? v : std::round(v);
                    cc.ival = static_cast<int>(std::lround(v));
                });
            });
        } else if (auto *s = qobject_cast<QSpinBox *>(w)) {
            QObject::connect(s, &QSpinBox::valueChanged, s, [panel, id](int v) {
                userChanged(panel, id, [v](Ctrl &cc) {
                    cc.ival = v;
                    cc.dval = v;
                });
            });
        }
        QObject::connect(static_cast<QAbstractSpinBox *>(w), &QAbstractSpinBox::editingFinished, w,
                         [panel, id] { commitAfterEdit(panel, id); });
        break;
    case Kind::String: {
        auto *e = static_cast<QLineEdit *>(w);
        // textEdited comes from typing alone, not from setText.
        QObject::connect(e, &QLineEdit::textEdited, e, [panel, id](const QString &t) {
            userChanged(panel, id, [&t](Ctrl &cc) { cc.sval = toCp1252(t); });
        });
        QObject::connect(e, &QLineEdit::editingFinished, e, [panel, id] { commitAfterEdit(panel, id); });
        break;
    }
    case Kind::Ring: {
        auto *cb = static_cast<QComboBox *>(w);
        QObject::connect(cb, &QComboBox::currentIndexChanged, cb,
                         [panel, id](int i) { userChoseItem(panel, id, i); });
        // activated also comes when the user picks the item that is already selected, so this
        // commits without a change of value.
        QObject::connect(cb, &QComboBox::activated, cb,
                         [panel, id](int) { fireCtrl(panel, id, EVENT_COMMIT, 0, 0); });
        break;
    }
    case Kind::List: {
        auto *lw = static_cast<QListWidget *>(w);
        // Moving to another row changes the value; activating a row commits it.
        QObject::connect(lw, &QListWidget::currentRowChanged, lw,
                         [panel, id](int i) { userChoseItem(panel, id, i); });
        QObject::connect(lw, &QListWidget::itemActivated, lw,
                         [panel, id](QListWidgetItem *) { fireCtrl(panel, id, EVENT_COMMIT, 0, 0); });
        break;
    }
    case Kind::Timer:
        static_cast<KorvoTimer *>(w)->setTickHandler(
            [panel, id] { fireCtrl(panel, id, EVENT_TIMER_TICK, 0, 0); });
        break;
    default:
        break;
    }
}

// Items of a ring or list box from the panel file; values from the
// "korvoValues" property (separated by ';'), else the item's index.
void readItems(Ctrl &c)
{
    QStringList labels;
    if (auto *cb = qobject_cast<QComboBox *>(c.w.data())) {
        for (int i = 0; i < cb->count(); ++i)
            labels << cb->itemText(i);
        c.index = cb->currentIndex();
    } else if (auto *lw = qobject_cast<QListWidget *>(c.w.data())) {
        for (int i = 0; i < lw->count(); ++i)
            labels << lw->item(i)->text();
        c.index = lw->currentRow();
        // A list box without a current row starts on its first item, so that it has a value. A
        // combo box keeps its own index.
        if (c.index < 0 && lw->count() > 0)
            c.index = 0;
    }
    // Empty fields are dropped, so the values after one move up: "10;;30" gives the first item 10
    // and the second 30.
    QStringList values = c.w->property("korvoValues").toString().split(';', Qt::SkipEmptyParts);
    for (int i = 0; i < labels.size(); ++i) {
        Item it;
        it.label = toCp1252(labels[i]);
        setItemValue(it, c.type, i < values.size() ? values[i] : QString(), i);
        c.items.push_back(it);
    }
    takeItemValue(c);
}
} // namespace

// Fills the record from the widget as it stands, then connects the two. The type has to be known
// before the items and the decimals are set up, and filter and signals come after the set-up, so
// that it runs no callback.
Ctrl &registerControl(Panel &p, int id, const std::string &name, QWidget *w)
{
    Ctrl &c = p.ctrls[id];
    c.id = id;
    c.name = name;
    c.w = w;
    c.kind = kindOf(w);
    int defType = VAL_INTEGER;
    if (c.kind == Kind::String || c.kind == Kind::TextMsg)
        defType = VAL_STRING;
    else if (c.kind == Kind::Numeric && qobject_cast<QDoubleSpinBox *>(w))
        defType = VAL_DOUBLE;
    c.type = typeFromName(w->property("korvoType").toString(), defType);
    c.cbName = w->property("korvoCallback").toString().toStdString();
    c.dimmed = !w->isEnabled();
    // isVisible would be false for a control whose window is not shown yet; isHidden tells whether
    // this widget itself was hidden.
    c.visible = !w->isHidden();
    c.top = w->y();
    c.left = w->x();
    c.width = w->width();
    c.height = w->height();
    // applyColours builds the style sheet anew from this text, so changed colours replace the old
    // ones instead of piling up.
    w->setProperty("korvoBaseStyle", w->styleSheet());
    switch (c.kind) {
    case Kind::Button:
    case Kind::Check: {
        auto *b = static_cast<QAbstractButton *>(w);
        c.label = labelFromQt(b->text());
        c.ival = b->isChecked() ? 1 : 0;
        break;
    }
    case Kind::Numeric:
        if (auto *d = qobject_cast<QDoubleSpinBox *>(w)) {
            c.dval = d->value();
            c.precision = d->decimals();
            c.minv = d->minimum();
            c.maxv = d->maximum();
            if (isIntType(c.type))
                d->setDecimals(0);
            c.mode = d->isReadOnly() ? VAL_INDICATOR : VAL_HOT;
        } else if (auto *s = qobject_cast<QSpinBox *>(w)) {
            c.dval = s->value();
            c.minv = s->minimum();
            c.maxv = s->maximum();
            c.mode = s->isReadOnly() ? VAL_INDICATOR : VAL_HOT;
        }
        c.ival = static_cast<int>(std::lround(c.dval));
        c.committed = c.dval;
        break;
    case Kind::String: {
        auto *e = static_cast<QLineEdit *>(w);
        c.sval = toCp1252(e->text());
        c.committedS = c.sval;
        // 32767 is QLineEdit's own default limit. The model writes "no limit" as -1, and
        // applyAttribute turns it back.
        c.maxLen = e->maxLength() >= 32767 ? -1 : e->maxLength();
        c.mode = e->isReadOnly() ? VAL_INDICATOR : VAL_HOT;
        break;
    }
    case Kind::TextMsg: {
        auto *l = static_cast<QLabel *>(w);
        // Otherwise Qt might take a text with tags in it for rich text.
        l->setTextFormat(Qt::PlainText);
        c.sval = toCp1252(l->text());
        c.mode = VAL_INDICATOR;
        break;
    }
    case Kind::Led: {
        auto *led = static_cast<KorvoLed *>(w);
        c.ival = led->isOn() ? 1 : 0;
        c.onColor = rgbOf(led->onColor());
        c.offColor = rgbOf(led->offColor());
        c.mode = VAL_INDICATOR;
        break;
    }
    case Kind::Ring:
    case Kind::List:
        if (auto *lw = qobject_cast<QListWidget *>(w)) {
            if (w->styleSheet().isEmpty() && !w->property("korvoLightList").toBool()) {
                // Lines are coloured white, yellow and red: a dark list shows them.
                QPalette pal = lw->palette();
                pal.setColor(QPalette::Base, Qt::black);
                pal.setColor(QPalette::Text, Qt::white);
                lw->setPalette(pal);
            }
        }
        readItems(c);
        if (c.kind == Kind::List) {
            // Show the labels' colour markers as colours.
            auto *lw = static_cast<QListWidget *>(w);
            QSignalBlocker b(lw);
            // readItems has already taken the raw labels into the model, so the widget can be
            // refilled with lines that show the colour instead of the marker.
            lw->clear();
            for (const Item &it : c.items)
                lw->addItem(makeListItem(it.label));
            lw->setCurrentRow(c.index);
        }
        break;
    case Kind::PictRing:
        c.ival = static_cast<KorvoPictureRing *>(w)->index();
        break;
    case Kind::Timer: {
        auto *t = static_cast<KorvoTimer *>(w);
        c.timerEnabled = t->timerEnabled();
        c.interval = t->interval();
        c.visible = false;
        break;
    }
    default:
        break;
    }
    // For integer types the real form follows the integer one: a ticked check box has ival 1 and
    // gets dval 1.0.
    c.dval = isIntType(c.type) ? c.ival : c.dval;
    installFilter(w, p.handle, id);
    connectSignals(c, p.handle);
    // The timer starts last, when connectSignals has given it its tick handler.
    if (c.kind == Kind::Timer)
        static_cast<KorvoTimer *>(w)->setTimerEnabled(c.timerEnabled);
    return c;
}

// ---------------------------------------------------------------- widget updates

void applyValue(int panel, int ctrl)
{
    // Copies the model's value to the widget. The control is looked up again because it may have
    // been discarded since the update was asked for; what shows is the value now in the model, not
    // the one of that moment.
    auto c = lockCtrl(panel, ctrl);
    if (!c || !c->w)
        return;
    QWidget *w = c->w;
    // Without the block, setting the widget would send its changed signal, and the program's own
    // change would come back to its callback as user input.
    QSignalBlocker block(w);
    bool paint = false;
    switch (c->kind) {
    case Kind::Check:
        static_cast<QAbstractButton *>(w)->setChecked(c->ival != 0);
        break;
    // A readout, text or lamp is repainted only when what it shows changed.
    case Kind::Numeric:
        if (auto *box = qobject_cast<QAbstractSpinBox *>(w)) {
            // The shown text is compared rather than the value: at two decimals 1.001 and 1.002
            // both read 1.00, and no repaint is needed.
            const QString shown = box->text();
            if (auto *d = qobject_cast<QDoubleSpinBox *>(w))
                d->setValue(c->dval);
            else if (auto *s = qobject_cast<QSpinBox *>(w))
                s->setValue(c->ival);
            paint = box->text() != shown;
        }
        break;
    case Kind::String:
        static_cast<QLineEdit *>(w)->setText(fromCp1252(c->sval));
        break;
    case Kind::TextMsg: {
        auto *lbl = static_cast<QLabel *>(w);
        const QString text = fromCp1252(c->sval);
        if (lbl->text() == text)
            break;
        lbl->setText(text);
        auto *tm = qobject_cast<KorvoTextMessage *>(w);
        // The label's new size goes back into the model, where GetCtrlBoundingRect and CenterCtrl
        // read it.
        if (tm && tm->sizeToText()) {
            lbl->adjustSize();
            c->width = lbl->width();
            c->height = lbl->height();
        }
        paint = true;
        break;
    }
    case Kind::Led: {
        auto *led = static_cast<KorvoLed *>(w);
        paint = led->isOn() != (c->ival != 0);
        led->setOn(c->ival != 0);
        break;
    }
    case Kind::Ring:
        static_cast<QComboBox *>(w)->setCurrentIndex(c->index);
        break;
    case Kind::List:
        static_cast<QListWidget *>(w)->setCurrentRow(c->index);
        break;
    case Kind::PictRing:
        static_cast<KorvoPictureRing *>(w)->setIndex(c->ival);
        break;
    default:
        break;
    }
    // The program may block right after this call: show the change now.
    if (paint && w->isVisible())
        w->repaint();
}

void applyItems(int panel, int ctrl)
{
    auto c = lockCtrl(panel, ctrl);
    if (!c)
        return;
    // Cleared under the lock together with the rebuild, so a change made after this point asks for
    // a rebuild of its own.
    c->itemsPosted = false;
    if (!c->w)
        return;
    QSignalBlocker block(c->w);
    if (auto *cb = qobject_cast<QComboBox *>(c->w.data())) {
        cb->clear();
        for (const Item &it : c->items)
            cb->addItem(fromCp1252(it.label));
        cb->setCurrentIndex(c->index);
    } else if (auto *lw = qobject_cast<QListWidget *>(c->w.data())) {
        // Painting is held back until the list is full, or long lists would redraw while they
        // fill.
        lw->setUpdatesEnabled(false);
        lw->clear();
        for (const Item &it : c->items)
            lw->addItem(makeListItem(it.label));
        lw->setCurrentRow(c->index);
        lw->setUpdatesEnabled(true);
    }
}

namespace {
QString hex(int rgb)
{
    return QString("#%1").arg(rgb & 0xFFFFFF, 6, 16, QLatin1Char('0'));
}

// Builds the widget's style sheet from its base style and one rule for its class; a negative
// colour is unset and adds nothing. A QPushButton with label colour 0xFF0000 and face 0xC0C0C0
// gets "QPushButton { color: #ff0000;background-color: #c0c0c0; }". On a button the label colour
// wins over the text colour.
void applyColours(Ctrl &c)
{
    QString css = c.w->property("korvoBaseStyle").toString();
    QString rules;
    int fg = c.kind == Kind::Button ? (c.labelColor >= 0 ? c.labelColor : c.textColor) : c.textColor;
    int bg = c.kind == Kind::Button ? c.faceColor : c.textBg;
    if (fg >= 0)
        rules += "color: " + hex(fg) + ";";
    if (bg >= 0)
        rules += "background-color: " + hex(bg) + ";";
    if (!rules.isEmpty())
        css += QString(" %1 { %2 }").arg(c.w->metaObject()->className(), rules);
    c.w->setStyleSheet(css);
}

// The button owns at most one QShortcut under this name. It is reused when the key changes and
// deleted when the key is set to 0.
void applyShortcut(Ctrl &c, int panel)
{
    auto *b = qobject_cast<QAbstractButton *>(c.w.data());
    if (!b)
        return;
    QShortcut *sc = b->findChild<QShortcut *>("korvoShortcut", Qt::FindDirectChildrenOnly);
    if (!c.shortcut) {
        delete sc;
        return;
    }
    Qt::KeyboardModifiers mods;
    int key = qtKeyFromCode(c.shortcut, &mods);
    if (!sc) {
        sc = new QShortcut(b);
        sc->setObjectName("korvoShortcut");
        sc->setContext(Qt::WindowShortcut);
        int id = c.id;
        QObject::connect(sc, &QShortcut::activated, b, [b, panel, id] {
            // The key works anywhere in the button's window and does not pass the button's event
            // filter, so what would stop a click is tested here.
            if (b->isEnabled() && b->isVisible() && inputAllowed(panel, id))
                b->click();
        });
    }
    sc->setKey(QKeySequence(QKeyCombination(mods, static_cast<Qt::Key>(key))));
}
} // namespace

void applyAttribute(int panel, int ctrl, int attr)
{
    auto c = lockCtrl(panel, ctrl);
    if (!c || !c->w)
        return;
    QWidget *w = c->w;
    QSignalBlocker block(w);
    switch (attr) {
    case ATTR_LABEL_TEXT:
        // Only buttons show their label in the widget; for other kinds it stays in the model.
        if (auto *b = qobject_cast<QAbstractButton *>(w)) {
            b->setText(labelToQt(c->label));
            if (w->isVisible())
                w->repaint();
        }
        break;
    case ATTR_DIMMED:
        w->setEnabled(!c->dimmed);
        break;
    case ATTR_VISIBLE:
        // A timer has nothing to show and stays hidden whatever the attribute says.
        if (c->kind != Kind::Timer)
            w->setVisible(c->visible);
        break;
    case ATTR_LABEL_COLOR:
    case ATTR_TEXT_COLOR:
    case ATTR_TEXT_BGCOLOR:
    case ATTR_CMD_BUTTON_COLOR:
        applyColours(*c);
        break;
    case ATTR_ON_COLOR:
    case ATTR_OFF_COLOR:
        if (auto *led = qobject_cast<KorvoLed *>(w)) {
            led->setOnColor(colourOf(c->onColor));
            led->setOffColor(colourOf(c->offColor));
        }
        break;
    case ATTR_TOP:
    case ATTR_LEFT:
    case ATTR_WIDTH:
    case ATTR_HEIGHT:
        if (auto *tm = qobject_cast<KorvoTextMessage *>(w); tm && tm->sliding())
            tm->slideTextTo(QPoint(c->left, c->top));  // the widget stays; its text moves
        else
            w->setGeometry(c->left, c->top, std::max(0, c->width), std::max(0, c->height));
        break;
    case ATTR_SHORTCUT_KEY:
        applyShortcut(*c, panel);
        break;
    case ATTR_ZPLANE_POSITION:
        // 0 brings the control to the front; another value sends it behind all its siblings,
        // whatever its size.
        if (c->zplane == 0)
            w->raise();
        else
            w->lower();
        break;
    case ATTR_PRECISION:
        if (auto *d = qobject_cast<QDoubleSpinBox *>(w)) {
            // Setting the decimals rounds the widget's limits and value, so both are set again
            // from the model, which keeps them in full. A 1.234 shown as 1.2 reads 1.234 once
            // three decimals are allowed.
            d->setDecimals(c->precision);
            d->setRange(c->minv, c->maxv);
            d->setValue(c->dval);
        }
        break;
    case ATTR_MIN_VALUE:
    case ATTR_MAX_VALUE:
        if (auto *d = qobject_cast<QDoubleSpinBox *>(w)) {
            d->setRange(c->minv, c->maxv);
            d->setValue(c->dval);
        } else if (auto *s = qobject_cast<QSpinBox *>(w)) {
            // The model's limits are doubles and may lie beyond int; they are cut to its range
            // before the cast.
            s->setRange(static_cast<int>(std::max(c->minv, -2147483648.0)),
                        static_cast<int>(std::min(c->maxv, 2147483647.0)));
            s->setValue(c->ival);
        }
        break;
    case ATTR_MAX_ENTRY_LENGTH:
        if (auto *e = qobject_cast<QLineEdit *>(w)) {
            e->setMaxLength(c->maxLen < 0 ? 32767 : c->maxLen);
            e->setText(fromCp1252(c->sval));
        }
        break;
    case ATTR_ENABLED:
    case ATTR_INTERVAL:
        if (auto *t = qobject_cast<KorvoTimer *>(w)) {
            t->setInterval(c->interval);
            t->setTimerEnabled(c->timerEnabled);
        }
        break;
    case ATTR_TEXT_FONT:
        w->setFont(fontFor(c->font));
        if (auto *tm = qobject_cast<KorvoTextMessage *>(w); tm && tm->sizeToText()) {
            tm->adjustSize();
            c->width = tm->width();
            c->height = tm->height();
        }
        break;
    case ATTR_CTRL_MODE:
        if (auto *sb = qobject_cast<QAbstractSpinBox *>(w))
            sb->setReadOnly(c->mode == VAL_INDICATOR);
        else if (auto *e = qobject_cast<QLineEdit *>(w))
            e->setReadOnly(c->mode == VAL_INDICATOR);
        break;
    default:
        break;
    }
}

// Runs the control's callback and returns its result, or 0 without a callback, which lets the
// event through. Function and data are copied under the lock and the call is made after its
// release, because a callback may take long or discard this very control.
int fireCtrl(int panel, int ctrl, int event, int d1, int d2)
{
    CtrlCallbackPtr cb = nullptr;
    void *data = nullptr;
    {
        auto c = lockCtrl(panel, ctrl);
        if (!c)
            return 0;
        // A callback named in the panel is looked up at its first event and then kept. A name not
        // found yet is tried again at the next event.
        if (!c->cb && !c->cbName.empty())
            c->cb = lookupCtrlCallback(c->cbName);
        cb = c->cb;
        data = c->cbData;
    }
    return cb ? cb(panel, ctrl, event, data, d1, d2) : 0;
}

// Input must pass three tests: the control takes input, its panel and the panels around a tab page
// do, and no popup stands in front. Control 0 asks about the panel alone.
bool inputAllowed(int panel, int ctrl)
{
    Lock l(modelMutex());
    Panel *p = findPanel(panel);
    if (!p)
        return false;
    if (ctrl) {
        Ctrl *c = findCtrl(panel, ctrl);
        if (!c || c->dimmed || c->inputOff || (c->w && !c->w->isEnabled()))
            return false;
    }
    // A tab page is a panel of its own, so the walk goes on to the panel that holds the tabs.
    // Blocking the outer panel thereby blocks its pages.
    Panel *q = p;
    while (q) {
        if (q->inputOff || q->dimmed)
            return false;
        if (!q->isPage)
            break;
        q = findPanel(q->parent);
    }
    const std::vector<int> &stack = popupStack();
    if (stack.empty())
        return true;
    int top = stack.back();
    // With popups open, input goes to the topmost one and to panels that descend from it. If 3 and
    // then 5 were opened, panel 3 gets no input until 5 is off the stack.
    for (int h = ownerPanel(panel); h; ) {
        if (h == top)
            return true;
        Panel *pp = findPanel(h);
        h = pp ? pp->parent : 0;
    }
    return false;
}

} // namespace korvo_ui

using namespace korvo_ui;

// ---------------------------------------------------------------- values

namespace {
// The error for a control that is not there: its panel may be missing too.
int missingCtrl(int panel)
{
    return findPanel(panel) ? UIE_INVALID_CONTROL : UIE_INVALID_PANEL;
}

// A double as an int, rounded and held within the range of int; NaN is 0
// (a cast of NaN or of a value beyond the range is undefined).
int roundedInt(double v)
{
    if (std::isnan(v))
        return 0;
    // Halves round away from zero: 2.5 gives 3 and -2.5 gives -3. A value of 3e9 gives 2147483647.
    return static_cast<int>(std::clamp(std::round(v), -2147483648.0, 2147483647.0));
}

// Brings a new value within the control's rules. In a numeric with limits 0 to 100, 250.4 becomes
// 100 and ival follows; a string is cut to maxLen bytes, where a negative maxLen means no limit.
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
    // The control's data type decides what is taken from the argument list, so the caller must
    // pass exactly that type. In a variable argument list a float arrives as double, and char and
    // short as int. A null string counts as empty.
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

bool sameValue(int type, const Item &a, const Item &b)
{
    if (type == VAL_STRING)
        return a.s == b.s;
    // Reals must match exactly: an item of value 0.3 is not found by 0.1 + 0.2.
    if (isRealType(type))
        return a.d == b.d;
    return a.i == b.i;
}

// The output must point to a variable of the control's data type; a text needs room for its length
// plus the closing zero, which is not checked here. GetCtrlValString is the bounded way to read a
// text.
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

// Called with the lock held. On the interface thread the widget is rebuilt at once, with
// applyItems taking the lock again, so the lock has to be recursive. Other threads post one
// rebuild, and itemsPosted lets further changes join it until it runs.
void postItems(int panel, Ctrl &c)
{
    if (OnInterfaceThread()) {
        applyItems(panel, c.id);
        return;
    }
    if (c.itemsPosted)
        return;
    c.itemsPosted = true;
    int id = c.id;
    PostToInterfaceThread([panel, id] { applyItems(panel, id); });
}
} // namespace

int SetCtrlVal(int panel, int control, ...)
{
    va_list ap;
    va_start(ap, control);
    auto c = lockCtrl(panel, control);
    if (!c) {
        va_end(ap);
        return missingCtrl(panel);
    }
    Item v;
    // The argument can be read only now, when the record has told the data type.
    readArg(c->type, ap, v);
    va_end(ap);
    if (c->kind == Kind::Ring || c->kind == Kind::List) {
        auto it = std::find_if(c->items.begin(), c->items.end(),
                               [&](const Item &x) { return sameValue(c->type, x, v); });
        // A ring or list box accepts just the values of its items; for another value the selection
        // stays as it was.
        if (it == c->items.end())
            return UIE_INVALID_VALUE;
        c->index = static_cast<int>(it - c->items.begin());
        takeItemValue(*c);
    } else {
        c->ival = v.i;
        c->dval = v.d;
        c->sval = v.s;
        coerce(*c);
        // The program's value counts as committed, so leaving the field later does not send
        // EVENT_COMMIT for it.
        c->committed = c->dval;
        c->committedS = c->sval;
    }
    // Released first, because applyValue takes the lock on the interface thread and would have to
    // wait for another thread that held it.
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
    // Without a selected item the output variable is left untouched.
    if ((c->kind == Kind::Ring || c->kind == Kind::List) && c->index < 0)
        return UIE_LIST_EMPTY;
    writeValue(c->type, c->ival, c->dval, c->sval, value);
    return 0;
}

// Copies at most size - 1 bytes and closes the text with a zero: "ABCDE" into a buffer of 4 gives
// "ABC". The cut is not reported.
int GetCtrlValString(int panel, int control, char *buffer, size_t size)
{
    if (!buffer || size == 0)
        return UIE_INVALID_VALUE;
    auto c = lockCtrl(panel, control);
    if (!c)
        return UIE_INVALID_CONTROL;
    if (c->type != VAL_STRING)
        return UIE_WRONG_CONTROL_TYPE;
    size_t n = std::min(size - 1, c->sval.size());
    std::memcpy(buffer, c->sval.data(), n);
    buffer[n] = 0;
    return 0;
}

// ---------------------------------------------------------------- attributes

int SetCtrlAttribute(int panel, int control, int attribute, ...)
{
    // Stores the attribute in the model, then lets applyAttribute show it. The attribute decides
    // the type of the last argument: text, double, pointer or int, and for the limits the
    // control's data type.
    va_list ap;
    va_start(ap, attribute);
    auto c = lockCtrl(panel, control);
    if (!c) {
        va_end(ap);
        return missingCtrl(panel);
    }
    int rc = 0;
    bool realMinMax = isRealType(c->type);
    switch (attribute) {
    case ATTR_LABEL_TEXT: {
        const char *s = va_arg(ap, const char *);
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
            // While a range is being moved the limits can cross, and std::clamp needs them in
            // order. With 0 to 10 and value 5, a new minimum of 20 gives 10; the new maximum 30
            // then gives 20.
            c->dval = std::clamp(c->dval, std::min(c->minv, c->maxv), std::max(c->minv, c->maxv));
            c->ival = static_cast<int>(std::lround(c->dval));
        }
        break;
    }
    case ATTR_CALLBACK_DATA:
        c->cbData = va_arg(ap, void *);
        break;
    default: {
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
            if (v < 0 || v > 15)
                rc = UIE_INVALID_VALUE;
            else
                c->precision = v;
            break;
        case ATTR_MAX_ENTRY_LENGTH:
            c->maxLen = v;
            // A text already longer than the new limit is shortened at once.
            coerce(*c);
            break;
        case ATTR_ENABLED: c->timerEnabled = v != 0; break;
        case ATTR_CTRL_MODE: c->mode = v; break;
        case ATTR_DATA_TYPE:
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
    c.lock.unlock();
    onInterface([panel, control, attribute] { applyAttribute(panel, control, attribute); });
    return 0;
}

// Answers from the model, not from the widget. The pointer must fit the attribute: a double for
// the interval, the control's data type for the limits, a buffer for texts.
// ATTR_STRING_TEXT_LENGTH leaves out the closing zero, so a buffer needs one byte more.
int GetCtrlAttribute(int panel, int control, int attribute, void *value)
{
    if (!value)
        return UIE_INVALID_VALUE;
    auto c = lockCtrl(panel, control);
    if (!c)
        return missingCtrl(panel);
    auto setInt = [&](int v) { *static_cast<int *>(value) = v; };
    auto setStr = [&](const std::string &s) { std::memcpy(value, s.c_str(), s.size() + 1); };
    switch (attribute) {
    case ATTR_LABEL_TEXT: setStr(c->label); break;
    case ATTR_TEXT_FONT: setStr(c->font); break;
    case ATTR_CONSTANT_NAME: setStr(c->name); break;
    case ATTR_INTERVAL: *static_cast<double *>(value) = c->interval; break;
    case ATTR_MIN_VALUE:
    case ATTR_MAX_VALUE: {
        double v = attribute == ATTR_MIN_VALUE ? c->minv : c->maxv;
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
    case ATTR_STRING_TEXT_LENGTH: setInt(static_cast<int>(c->sval.size())); break;
    case ATTR_NUM_ITEMS: setInt(static_cast<int>(c->items.size())); break;
    default: return UIE_INVALID_ATTRIBUTE;
    }
    return 0;
}

int InstallCtrlCallback(int panel, int control, CtrlCallbackPtr fn, void *callbackData)
{
    auto c = lockCtrl(panel, control);
    if (!c)
        return UIE_INVALID_CONTROL;
    c->cb = fn;
    c->cbData = callbackData;
    // Without this a null function would not remove the callback: fireCtrl would look the name up
    // again.
    c->cbName.clear();
    return 0;
}

// ---------------------------------------------------------------- lists

namespace {
// Runs fn(Ctrl &) on a ring or list box under the model lock and returns its
// result, or the error for a control that is missing or of another kind.
template <typename Fn>
int withList(int panel, int control, Fn &&fn)
{
    auto c = lockCtrl(panel, control);
    if (!c)
        return missingCtrl(panel);
    if (c->kind != Kind::Ring && c->kind != Kind::List)
        return UIE_WRONG_CONTROL_TYPE;
    return fn(*c);
}

// The same for one item: fn(Ctrl &, const Item &), or UIE_INDEX_OUT_OF_RANGE
// for an index that has no item.
template <typename Fn>
int withListItem(int panel, int control, int index, Fn &&fn)
{
    return withList(panel, control, [&](Ctrl &c) -> int {
        if (index < 0 || index >= static_cast<int>(c.items.size()))
            return UIE_INDEX_OUT_OF_RANGE;
        return fn(c, c.items[static_cast<size_t>(index)]);
    });
}
} // namespace

// An index that is negative or past the end appends. The argument after the label is the item's
// value in the control's data type.
int InsertListItem(int panel, int control, int index, const char *label, ...)
{
    va_list ap;
    va_start(ap, label);
    int rc = withList(panel, control, [&](Ctrl &c) -> int {
        Item it;
        it.label = label ? label : "";
        readArg(c.type, ap, it);
        int n = static_cast<int>(c.items.size());
        if (index < 0 || index > n)
            index = n;
        c.items.insert(c.items.begin() + index, it);
        // The selection stays on the same item: with B of A, B selected, inserting at 0 moves the
        // index from 1 to 2. A list with nothing selected gets its first item.
        if (c.index < 0)
            c.index = 0;
        else if (index <= c.index)
            ++c.index;
        takeItemValue(c);
        // A single row is inserted only while widget and model match. If a rebuild is pending, the
        // widget is behind and the row numbers differ, so the whole list is rebuilt.
        if (OnInterfaceThread() && c.w && !c.itemsPosted) {
            QSignalBlocker block(c.w);
            if (auto *lw = qobject_cast<QListWidget *>(c.w.data())) {
                lw->insertItem(index, makeListItem(it.label));
                lw->setCurrentRow(c.index);
            } else if (auto *cb = qobject_cast<QComboBox *>(c.w.data())) {
                cb->insertItem(index, fromCp1252(it.label));
                cb->setCurrentIndex(c.index);
            }
        } else {
            postItems(panel, c);
        }
        return 0;
    });
    va_end(ap);
    return rc;
}

int DeleteListItem(int panel, int control, int index, int count)
{
    return withList(panel, control, [&](Ctrl &c) -> int {
        int n = static_cast<int>(c.items.size());
        if (index < 0 || index >= n)
            return UIE_INDEX_OUT_OF_RANGE;
        // A negative count, or one that reaches past the end, deletes to the end of the list.
        if (count < 0 || index + count > n)
            count = n - index;
        c.items.erase(c.items.begin() + index, c.items.begin() + index + count);
        n -= count;
        // A selection behind the deleted block moves up with its item; one inside it goes to the
        // item that takes the block's place, or to the last. Deleting items 1 and 2 of five turns
        // selection 4 into 2 and selection 2 into 1, the former item 3.
        if (c.index >= index + count)
            c.index -= count;
        else if (c.index >= index)
            c.index = n == 0 ? -1 : std::min(index, n - 1);
        takeItemValue(c);
        if (OnInterfaceThread() && c.w && !c.itemsPosted) {
            QSignalBlocker block(c.w);
            if (auto *lw = qobject_cast<QListWidget *>(c.w.data())) {
                // takeItem hands the item over to the caller, who must delete it. The rows below
                // move up, so the same index is taken again.
                for (int i = 0; i < count; ++i)
                    delete lw->takeItem(index);
                lw->setCurrentRow(c.index);
            } else if (auto *cb = qobject_cast<QComboBox *>(c.w.data())) {
                for (int i = 0; i < count; ++i)
                    cb->removeItem(index);
                cb->setCurrentIndex(c.index);
            }
        } else {
            postItems(panel, c);
        }
        return 0;
    });
}

int ClearListCtrl(int panel, int control)
{
    return withList(panel, control, [panel](Ctrl &c) -> int {
        c.items.clear();
        c.index = -1;
        postItems(panel, c);
        return 0;
    });
}

int GetNumListItems(int panel, int control, int *count)
{
    return withList(panel, control, [count](Ctrl &c) -> int {
        if (count)
            *count = static_cast<int>(c.items.size());
        return 0;
    });
}

int GetCtrlIndex(int panel, int control, int *index)
{
    return withList(panel, control, [index](Ctrl &c) -> int {
        if (index)
            *index = c.items.empty() ? -1 : c.index;
        return 0;
    });
}

int SetCtrlIndex(int panel, int control, int index)
{
    int rc = withListItem(panel, control, index, [index](Ctrl &c, const Item &) -> int {
        c.index = index;
        takeItemValue(c);
        return 0;
    });
    // The lock taken in withListItem is released by now. The widget follows with its signals
    // blocked, so the program's choice runs no callback.
    if (rc == 0)
        onInterface([panel, control] { applyValue(panel, control); });
    return rc;
}

// The buffer must hold the length from GetLabelLengthFromIndex plus the closing zero. Colour
// markers are part of the label and count in both.
int GetLabelFromIndex(int panel, int control, int index, char *label)
{
    return withListItem(panel, control, index, [label](Ctrl &, const Item &it) -> int {
        if (label)
            std::memcpy(label, it.label.c_str(), it.label.size() + 1);
        return 0;
    });
}

int GetLabelLengthFromIndex(int panel, int control, int index, int *length)
{
    return withListItem(panel, control, index, [length](Ctrl &, const Item &it) -> int {
        if (length)
            *length = static_cast<int>(it.label.size());
        return 0;
    });
}

int GetValueFromIndex(int panel, int control, int index, void *value)
{
    return withListItem(panel, control, index, [value](Ctrl &c, const Item &it) -> int {
        if (value)
            writeValue(c.type, it.i, it.d, it.s, value);
        return 0;
    });
}

// With equal values the lowest index is found. Without a match *index is -1 and the result is
// UIE_INVALID_VALUE.
int GetIndexFromValue(int panel, int control, int *index, ...)
{
    va_list ap;
    va_start(ap, index);
    int rc = withList(panel, control, [&](Ctrl &c) -> int {
        Item v;
        readArg(c.type, ap, v);
        for (size_t i = 0; i < c.items.size(); ++i) {
            if (sameValue(c.type, c.items[i], v)) {
                if (index)
                    *index = static_cast<int>(i);
                return 0;
            }
        }
        if (index)
            *index = -1;
        return UIE_INVALID_VALUE;
    });
    va_end(ap);
    return rc;
}

// ---------------------------------------------------------------- geometry, focus

int SetActiveCtrl(int panel, int control)
{
    {
        // Tells the caller at once whether the control exists. The block ends the lock before the
        // focus change, which looks the control up again.
        auto c = lockCtrl(panel, control);
        if (!c)
            return UIE_INVALID_CONTROL;
    }
    onInterface([panel, control] {
        if (auto c = lockCtrl(panel, control); c && c->w)
            c->w->setFocus(Qt::OtherFocusReason);
    });
    return 0;
}

// Gives 0 when the focus lies outside this panel's controls. Focus inside a compound control, such
// as the edit field of a spin box, counts for the control.
int GetActiveCtrl(int panel)
{
    int result = UIE_INVALID_PANEL;
    RunOnInterfaceThread([&] {
        Lock l(modelMutex());
        Panel *p = findPanel(panel);
        if (!p)
            return;
        result = 0;
        QWidget *f = QApplication::focusWidget();
        int fp = 0;
        int id = f ? ctrlOf(f, &fp) : 0;
        if (id && fp == panel)
            result = id;
    });
    return result;
}

// Centres the control in the given rectangle with whole pixels: width 31 in a width of 100 from
// left 10 gives 10 + 69 / 2 = 44. A larger control sticks out on both sides.
int CenterCtrl(int panel, int control, int top, int left, int height, int width)
{
    auto c = lockCtrl(panel, control);
    if (!c)
        return UIE_INVALID_CONTROL;
    c->left = left + (width - c->width) / 2;
    c->top = top + (height - c->height) / 2;
    c.lock.unlock();
    // One of the four geometry attributes is enough, since applyAttribute sets position and size
    // together.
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

// Measures the text as a single line. The height comes from the font, so an empty text has one
// too; a null font means the application's font.
int GetTextDisplaySize(const char *text, const char *font, int *height, int *width)
{
    QFontMetrics fm(fontFor(font ? font : ""));
    if (height)
        *height = fm.height();
    if (width)
        *width = fm.horizontalAdvance(fromCp1252(text));
    return 0;
}

// ---------------------------------------------------------------- run-time controls

int NewCtrl(int panel, int style, const char *label, int top, int left)
{
    // Widgets have to be made on the interface thread. Returns the new control's number, or an
    // error when the panel is missing or the style unknown.
    int result = UIE_INVALID_PANEL;
    RunOnInterfaceThread([&] {
        Lock l(modelMutex());
        Panel *p = findPanel(panel);
        if (!p || !p->w)
            return;
        QWidget *w = nullptr;
        QString text = labelToQt(label ? label : "");
        switch (style) {
        case CTRL_TEXT_MSG: {
            auto *t = new KorvoTextMessage(p->w);
            t->setText(fromCp1252(label));
            t->adjustSize();
            w = t;
            break;
        }
        case CTRL_NUMERIC:
        case CTRL_NUMERIC_INDICATOR: {
            auto *n = new KorvoNumeric(p->w);
            n->setIndicator(style == CTRL_NUMERIC_INDICATOR);
            // Has to be set before registerControl, which reads the data type from it.
            n->setProperty("korvoType", "double");
            w = n;
            break;
        }
        case CTRL_STRING: w = new QLineEdit(p->w); break;
        case CTRL_SQUARE_COMMAND_BUTTON: w = new QPushButton(text, p->w); break;
        case CTRL_CHECK_BOX: w = new QCheckBox(text, p->w); break;
        case CTRL_LED: w = new KorvoLed(p->w); w->resize(16, 16); break;
        case CTRL_RING: w = new QComboBox(p->w); break;
        case CTRL_LIST: w = new QListWidget(p->w); break;
        case CTRL_TIMER: {
            auto *t = new KorvoTimer(p->w);
            // A new timer stands still until the program sets ATTR_ENABLED.
            t->setTimerEnabled(false);
            w = t;
            break;
        }
        default:
            result = UIE_INVALID_VALUE;
            return;
        }
        // Size, position and visibility are settled before registerControl, which copies them into
        // the record. Buttons and check boxes are fitted to their text.
        if (w->size().isEmpty() || style == CTRL_SQUARE_COMMAND_BUTTON || style == CTRL_CHECK_BOX)
            w->adjustSize();
        w->move(left, top);
        if (style != CTRL_TIMER)
            w->show();
        int id = p->nextNewCtrl++;
        registerControl(*p, id, std::string(), w);
        result = id;
    });
    return result;
}

int DiscardCtrl(int panel, int control)
{
    int result = UIE_INVALID_CONTROL;
    RunOnInterfaceThread([&] {
        Lock l(modelMutex());
        Panel *p = findPanel(panel);
        if (!p)
            return;
        auto it = p->ctrls.find(control);
        if (it == p->ctrls.end())
            return;
        if (QWidget *w = it->second.w) {
            if (auto *t = qobject_cast<KorvoTimer *>(w))
                t->setTimerEnabled(false);
            w->hide();
            // Deleted later because the call may come from the control's own callback, while the
            // widget is still sending its signal. The record goes at once, so events that still
            // arrive find no control.
            w->deleteLater();
        }
        p->ctrls.erase(it);
        result = 0;
    });
    return result;
}

// ---------------------------------------------------------------- acting as the user

int SimulateUserEvent(int panel, int control, int event, int eventData1, int eventData2)
{
    // Acts on the interface thread as the user would, under the same input tests, and returns the
    // callback's result or an error. Control 0 means the panel itself.
    int result = 0;
    RunOnInterfaceThread([&] {
        auto c = lockCtrl(panel, control);
        if (!findPanel(panel)) {
            result = UIE_INVALID_PANEL;
            return;
        }
        if (control == 0) {
            // The result of lockCtrl holds the lock even when it found no control, so it is
            // released before the panel's callback runs.
            c.lock.unlock();
            result = event == EVENT_CLOSE ? handleUserClose(panel) : firePanel(panel, event, eventData1, eventData2);
            return;
        }
        if (!c) {
            result = UIE_INVALID_CONTROL;
            return;
        }
        QPointer<QWidget> w = c->w;
        Kind kind = c->kind;
        c.lock.unlock();
        if (event == EVENT_TIMER_TICK && kind == Kind::Timer && w) {
            // Through the timer's own guard: a tick inside a tick is dropped.
            static_cast<KorvoTimer *>(w.data())->fire();
            return;
        }
        if (event != EVENT_TIMER_TICK && !inputAllowed(panel, control)) {
            result = UIE_INPUT_BLOCKED;
            return;
        }
        if (event == EVENT_COMMIT && (kind == Kind::Button || kind == Kind::Check) && w) {
            // click() runs the same handler as a real click, so a check box toggles and sends both
            // its events. The result is reset first because that handler can leave before it sets
            // one.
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
            // Only a character key carries text; a virtual key such as Home goes without.
            QString text = (eventData1 & VAL_VKEY_MASK) || !ch ? QString() : fromCp1252(std::string(1, static_cast<char>(ch)));
            QKeyEvent press(QEvent::KeyPress, key, mods, text);
            // The callback has already had this key, so the filter must not run it a second time.
            // An Enter still sets enterPending there, and the edit commits as after a real key.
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
    // Stays the result when the control does not exist or is not a timer.
    int result = UIE_INVALID_CONTROL;
    RunOnInterfaceThread([&] {
        auto c = lockCtrl(panel, control);
        if (c && c->w)
            if (auto *t = qobject_cast<KorvoTimer *>(c->w.data()))
                result = t->droppedTicks();
    });
    return result;
}
