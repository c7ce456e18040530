// Registration of a panel's widgets as controls: the model read from the
// widget, the user's input delivered to the callbacks; and the controls a
// program makes and discards at run time.
#include "controls.h"

#include "interface.h"
#include "ui_internal.h"
#include "ui_widgets.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

#include <cmath>

namespace korvo_ui {

bool bypassKeys = false;   // a simulated key press that already ran its callback
int clickResult = 0;  // result of the commit callback of the last click

// Copies the selected item's value into the control's value.
void takeItemValue(Ctrl &c)
{
    // Without a selection the old value stays.
    if (c.index < 0 || c.index >= static_cast<int>(c.items.size()))
        return;
    const Item &it = c.items[static_cast<size_t>(c.index)];
    c.ival = it.i;
    c.dval = it.d;
    c.sval = it.s;
}

// Makes a list row, turning a colour marker in the label into the text colour. Without a marker
// the colour stays -1 and the row keeps the list's own. The row belongs to the caller until it is
// put into a list.
QListWidgetItem *makeListItem(const std::string &label)
{
    int colour = -1;
    auto *item = new QListWidgetItem(stripColourMarker(label, &colour));
    if (colour >= 0)
        item->setForeground(colourOf(colour));
    return item;
}

// Finds the control an object belongs to by climbing to the nearest parent that carries the
// "korvoCtrl" property. This way the inner edit field of a spin box leads to the spin box. The
// climb stops at the window; the result is then 0 and *panel is not written.
int ctrlOf(QObject *o, int *panel)
{
    for (; o; o = o->parent()) {
        QVariant v = o->property("korvoCtrl");
        if (v.isValid()) {
            *panel = o->property("korvoPanel").toInt();
            return v.toInt();
        }
        if (o->isWidgetType() && static_cast<QWidget *>(o)->isWindow())
            break;
    }
    return 0;
}

namespace {
// Case and outer spaces do not matter. An empty or unknown name gives the fallback.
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

// Packs a colour as 0xRRGGBB and drops its transparency: 255, 128, 0 becomes 0xFF8000.
int rgbOf(const QColor &c)
{
    return (c.red() << 16) | (c.green() << 8) | c.blue();
}

// Chooses the kind from the widget's class. Special classes must be tested before general ones:
// check boxes and radio buttons are QAbstractButtons too and would otherwise become plain buttons.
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

// Reads an item value from text and falls back to the item's index when it is not a number. For a
// real type "2.5" gives d 2.5 and i 3; an empty text at index 2 gives 2 in both. A string type
// takes the text as it is.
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

// The event already handled on its way up, and the widget that handled it.
// The window system's events are built one after the other at the same
// address, so the address alone does not tell a new event from one that
// propagates: an event is the one seen before only when it also has the same
// type and comes to a parent of that widget.
QEvent *lastEvent = nullptr;
QEvent::Type lastType = QEvent::None;
// Becomes null when the widget is destroyed, so alreadyHandled does not walk up from a dead
// object.
QPointer<QObject> lastTarget;

// Qt passes an unaccepted event on to the parent widget, where the filter sees it again. A key
// pressed in the edit field of a spin box comes first to the field and then to the box; the second
// time this returns true and the callback is not run twice. The walk starts at the parent, so an
// event for the same widget counts as new.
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
    // Finds the control an event belongs to, stops the event if input is not allowed, and
    // otherwise calls the callback. Returning true keeps the event from the widget, which is how a
    // non-zero callback result swallows a key or a click. Releases, the wheel and shortcuts are
    // only stopped or let through.
    bool eventFilter(QObject *o, QEvent *e) override
    {
        switch (e->type()) {
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::MouseButtonPress:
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
        // Focus changes pass even where input is blocked, because Qt has already moved the focus
        // and the widget must learn of it.
        bool focus = e->type() == QEvent::FocusIn || e->type() == QEvent::FocusOut;
        // Stands before the check for repeats, so an event on its way up is still stopped when its
        // callback has just blocked the input.
        if (!focus && !inputAllowed(panel, ctrl))
            return true;
        if (alreadyHandled(o, e))
            return false;
        lastEvent = e;
        lastType = e->type();
        lastTarget = o;
        // The callback may destroy the widget. The pointer is then null, and the filter returns
        // true so that the event is not delivered to it.
        QPointer<QObject> guard(o);
        int r = 0;
        if (e->type() == QEvent::KeyPress) {
            auto *k = static_cast<QKeyEvent *>(e);
            int code = keyCode(k->key(), k->modifiers(), k->text());
            // Remembered here and used up by commitAfterEdit when the edit ends.
            if ((code & VAL_VKEY_MASK) == VAL_ENTER_VKEY) {
                // Enter commits an edit even when the value stayed the same.
                if (auto c = lockCtrl(panel, ctrl))
                    c->enterPending = true;
            }
            // With bypassKeys set the callback is skipped, but the key still goes on to the
            // widget.
            if (code && !bypassKeys)
                r = fireCtrl(panel, ctrl, EVENT_KEYPRESS, code, 0);
        } else if (e->type() == QEvent::MouseButtonPress) {
            auto *m = static_cast<QMouseEvent *>(e);
            QPoint pos = m->position().toPoint();
            if (m->button() == Qt::LeftButton)
                r = fireCtrl(panel, ctrl, EVENT_LEFT_CLICK, pos.y(), pos.x());
            else if (m->button() == Qt::RightButton)
                r = fireCtrl(panel, ctrl, EVENT_RIGHT_CLICK, pos.y(), pos.x());
        } else if (e->type() == QEvent::MouseButtonDblClick) {
            auto *m = static_cast<QMouseEvent *>(e);
            QPoint pos = m->position().toPoint();
            r = fireCtrl(panel, ctrl, EVENT_LEFT_DOUBLE_CLICK, pos.y(), pos.x());
        } else if (e->type() == QEvent::FocusIn) {
            // The result is dropped, so a callback cannot refuse a change of focus.
            fireCtrl(panel, ctrl, EVENT_GOT_FOCUS, 0, 0);
        } else if (e->type() == QEvent::FocusOut) {
            fireCtrl(panel, ctrl, EVENT_LOST_FOCUS, 0, 0);
        }
        return r != 0 || !guard;
    }
};

// One filter serves all controls, since it finds panel and control anew for each event. It lives
// as long as the program.
CtrlFilter *ctrlFilter()
{
    static CtrlFilter *f = new CtrlFilter;
    return f;
}

// Marks the widget as a control and watches it together with its inner widgets. Only the outer one
// carries the properties; ctrlOf finds them from below. Inner widgets made after this call are not
// watched.
void installFilter(QWidget *w, int panel, int ctrl)
{
    w->setProperty("korvoPanel", panel);
    w->setProperty("korvoCtrl", ctrl);
    w->installEventFilter(ctrlFilter());
    for (QWidget *child : w->findChildren<QWidget *>())
        child->installEventFilter(ctrlFilter());
}

// Runs when an edit ends, by Enter or by loss of focus, and fires EVENT_COMMIT only if there is
// something to commit. Typing 5 over 3 and leaving commits once; leaving again without a change
// does not, unless Enter was pressed.
void commitAfterEdit(int panel, int ctrl)
{
    bool fire = false;
    {
        auto c = lockCtrl(panel, ctrl);
        if (!c)
            return;
        bool changed = c->kind == Kind::String ? c->sval != c->committedS : c->dval != c->committed;
        fire = changed || c->enterPending;
        c->enterPending = false;
        // Brought up to date before the callback runs, so an edit that ends again during it is not
        // committed twice.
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
    userChanged(panel, ctrl, [i](Ctrl &c) {
        c.index = i;
        takeItemValue(c);
    });
}

// Ties the widget's signals to the model and the callbacks. The handlers keep panel and id and
// look the control up each time, because the Ctrl may be gone when a signal comes. Values are
// stored first, so a callback that reads its control gets the new one.
void connectSignals(Ctrl &c, int panel)
{
    int id = c.id;
    QWidget *w = c.w;
    switch (c.kind) {
    case Kind::Button:
    case Kind::Check: {
        auto *b = static_cast<QAbstractButton *>(w);
        QObject::connect(b, &QAbstractButton::clicked, b, [panel, id, b](bool checked) {
            // Clicks made by click(), from a shortcut for example, do not pass the event filter,
            // so the input is checked here as well.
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
            // A check box reports its new value and then commits; a button has no value and just
            // commits.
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
                    // A control of integer type on a box with decimals holds whole numbers: 2.6 is
                    // stored as 3.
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
        // textEdited comes from the user's typing and not from setText, so texts set by the
        // program do not arrive here.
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
        // activated also comes when the user picks the item already selected, so that counts as a
        // commit without EVENT_VAL_CHANGED.
        QObject::connect(cb, &QComboBox::activated, cb,
                         [panel, id](int) { fireCtrl(panel, id, EVENT_COMMIT, 0, 0); });
        break;
    }
    case Kind::List: {
        auto *lw = static_cast<QListWidget *>(w);
        QObject::connect(lw, &QListWidget::currentRowChanged, lw,
                         [panel, id](int i) { userChoseItem(panel, id, i); });
        QObject::connect(lw, &QListWidget::itemActivated, lw,
                         [panel, id](QListWidgetItem *) { fireCtrl(panel, id, EVENT_COMMIT, 0, 0); });
        break;
    }
    case Kind::Timer:
        // Ticks are not user input and are not checked with inputAllowed, so timers go on firing
        // on a dimmed panel or under a popup.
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
        // A list box without a current row gets its first item, as InsertListItem does.
        if (c.index < 0 && lw->count() > 0)
            c.index = 0;
    }
    // "10;20" for three items gives 10, 20 and, by the index, 2. Empty parts are skipped, so in
    // "10;;30" the second item gets 30.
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

// Creates the control's record in the panel and fills it from the widget as the panel file or
// NewCtrl left it. From then on the model leads and the widget follows. The record stays in
// p.ctrls, so the returned reference is good until the control is discarded.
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
    // isVisible() would be false for every control of a panel not yet shown; isHidden() tells
    // about the widget itself.
    c.visible = !w->isHidden();
    c.top = w->y() - p.clientTop;  // the panel's top is below its menu bar
    c.left = w->x();
    c.width = w->width();
    c.height = w->height();
    // The starting point for applyColours, which must be saved before any colour is set.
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
            // Without decimals, since the value is a whole number. c.precision keeps the count
            // read before.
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
        // Starts equal to the value, so leaving an untouched box commits nothing.
        c.committed = c.dval;
        break;
    case Kind::String: {
        auto *e = static_cast<QLineEdit *>(w);
        c.sval = toCp1252(e->text());
        c.committedS = c.sval;
        // 32767 is the line edit's own default and stands for no limit, kept as -1.
        c.maxLen = e->maxLength() >= 32767 ? -1 : e->maxLength();
        c.mode = e->isReadOnly() ? VAL_INDICATOR : VAL_HOT;
        break;
    }
    case Kind::TextMsg: {
        auto *l = static_cast<QLabel *>(w);
        // Otherwise Qt could take a text with tags in it for rich text and format it.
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
            // A style sheet or the "korvoLightList" property keeps the list's own colours.
            if (w->styleSheet().isEmpty() && !w->property("korvoLightList").toBool()) {
                // Lines are coloured white, yellow and red: a dark list shows them.
                QPalette pal = lw->palette();
                pal.setColor(QPalette::Base, Qt::black);
                pal.setColor(QPalette::Text, Qt::white);
                lw->setPalette(pal);
            }
        }
        // Must come before the rows are cleared below, which are then rebuilt from the model.
        readItems(c);
        if (c.kind == Kind::List) {
            // Show the labels' colour markers as colours.
            auto *lw = static_cast<QListWidget *>(w);
            QSignalBlocker b(lw);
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
    // Integer types take dval from the rounded ival, so both fields hold the same number.
    c.dval = isIntType(c.type) ? c.ival : c.dval;
    // Input is connected last, when the record is complete. The id goes into the widget's
    // properties here, where ctrlOf looks for it.
    installFilter(w, p.handle, id);
    connectSignals(c, p.handle);
    if (c.kind == Kind::Timer)
        static_cast<KorvoTimer *>(w)->setTimerEnabled(c.timerEnabled);
    return c;
}

} // namespace korvo_ui

using namespace korvo_ui;

// ---------------------------------------------------------------- run-time controls

int NewCtrl(int panel, int style, const char *label, int top, int left)
{
    int result = UIE_INVALID_PANEL;
    // Widgets may be made on the interface thread alone. The result is read after the call, and
    // stays UIE_INVALID_PANEL if the panel or its window is missing.
    RunOnInterfaceThread([&] {
        auto p = lockPanel(panel);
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
            // A new timer stays off until the program sets ATTR_ENABLED, which leaves time to set
            // the interval and the callback.
            t->setTimerEnabled(false);
            w = t;
            break;
        }
        default:
            result = UIE_INVALID_VALUE;
            return;
        }
        // Buttons and check boxes are fitted to their label; other widgets are fitted only when
        // they have no size yet.
        if (w->size().isEmpty() || style == CTRL_SQUARE_COMMAND_BUTTON || style == CTRL_CHECK_BOX)
            w->adjustSize();
        // registerControl takes clientTop off again, so the model holds the caller's top.
        w->move(left, top + p->clientTop);
        // Must come before registerControl, which reads from the widget whether the control is
        // visible.
        if (style != CTRL_TIMER)
            w->show();
        // The counter goes up with each new control, so the id of a discarded one is not given out
        // again here.
        int id = p->nextNewCtrl++;
        registerControl(*p, id, std::string(), w);
        result = id;
    });
    return result;
}

// Removes the record at once and the widget a little later. After that, lookups by id find
// nothing, so calls already on their way end without effect.
int DiscardCtrl(int panel, int control)
{
    int result = UIE_INVALID_CONTROL;
    RunOnInterfaceThread([&] {
        auto p = lockPanel(panel);
        if (!p)
            return;
        auto it = p->ctrls.find(control);
        if (it == p->ctrls.end())
            return;
        if (QWidget *w = it->second.w) {
            // The widget lives on until the event loop deletes it, so the timer has to be stopped
            // here.
            if (auto *t = qobject_cast<KorvoTimer *>(w))
                t->setTimerEnabled(false);
            w->hide();
            // The discard may come from the control's own callback, with the widget's code still
            // running above it. Deleting at once would destroy the widget under that code.
            w->deleteLater();
        }
        p->ctrls.erase(it);
        result = 0;
    });
    return result;
}
