// The model of a control applied to its widget, and the callbacks of a
// control called when input may reach them.
#include "ui_internal.h"
#include "ui_widgets.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QShortcut>
#include <QSpinBox>

#include <algorithm>

namespace korvo_ui {

// Writes the value held in the model into the widget on screen. The model lock is held throughout,
// so value and index belong together. A control that is gone or has no widget is passed over.
void applyValue(int panel, int ctrl)
{
    auto c = lockCtrl(panel, ctrl);
    if (!c || !c->w)
        return;
    QWidget *w = c->w;
    // The setters below emit the same Qt signals as the user's input. Left unblocked, they would
    // run the handlers from connectSignals, which store the value again and call the callback.
    QSignalBlocker block(w);
    bool paint = false;
    switch (c->kind) {
    case Kind::Check:
        static_cast<QAbstractButton *>(w)->setChecked(c->ival != 0);
        break;
    // A readout, text or lamp is repainted only when what it shows changed.
    case Kind::Numeric:
        // (A spin box schedules a paint of its own at every setValue, so a
        // value that shows as it stands is not set again.)
        if (auto *box = qobject_cast<QAbstractSpinBox *>(w)) {
            // The full text, with any prefix and suffix, is kept so that the repaint can be
            // decided on what the user sees.
            const QString shown = box->text();
            if (auto *d = qobject_cast<QDoubleSpinBox *>(w)) {
                // Compares texts, not numbers. With one decimal and 1.0 on show, a new value of
                // 1.04 gives the same "1.0" and the box is left alone; the model still holds 1.04.
                if (d->textFromValue(std::clamp(c->dval, d->minimum(), d->maximum())) != d->cleanText())
                    d->setValue(c->dval);
            } else if (auto *s = qobject_cast<QSpinBox *>(w)) {
                // A value past a limit shows as the limit. With a maximum of 100 and 100 on show,
                // a value of 150 changes nothing.
                if (std::clamp(c->ival, s->minimum(), s->maximum()) != s->value())
                    s->setValue(c->ival);
            }
            paint = box->text() != shown;
        }
        break;
    case Kind::String:
        static_cast<QLineEdit *>(w)->setText(fromCp1252(c->sval));
        break;
    case Kind::TextMsg: {
        auto *lbl = static_cast<QLabel *>(w);
        const QString text = fromCp1252(c->sval);
        // The same text needs no new size and no repaint.
        if (lbl->text() == text)
            break;
        lbl->setText(text);
        auto *tm = qobject_cast<KorvoTextMessage *>(w);
        // A message that fits its size to its text has a new size now. It goes back into the
        // model, because CenterCtrl and GetCtrlBoundingRect read the size there.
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
        // Must be compared before setOn, which overwrites the old state.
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
    if (paint)
        showChange(w);
}

// Rebuilds the widget's whole list from the model's items and then restores the selection.
void applyItems(int panel, int ctrl)
{
    auto c = lockCtrl(panel, ctrl);
    if (!c)
        return;
    // Cleared before the widget is looked at. While the flag is set, InsertListItem and
    // DeleteListItem do not touch the widget, so a flag left standing would keep them from editing
    // it directly.
    c->itemsPosted = false;
    if (!c->w)
        return;
    // clear() reports a change of index to -1. Without the blocker userChoseItem would store that
    // -1 over the model's selection.
    QSignalBlocker block(c->w);
    if (auto *cb = qobject_cast<QComboBox *>(c->w.data())) {
        cb->clear();
        for (const Item &it : c->items)
            cb->addItem(fromCp1252(it.label));
        // Set after filling, because a combo box makes the first item added to an empty list the
        // current one.
        cb->setCurrentIndex(c->index);
    } else if (auto *lw = qobject_cast<QListWidget *>(c->w.data())) {
        // With updates off the list is painted once at the end and not for each row.
        lw->setUpdatesEnabled(false);
        lw->clear();
        for (const Item &it : c->items)
            lw->addItem(makeListItem(it.label));
        lw->setCurrentRow(c->index);
        lw->setUpdatesEnabled(true);
    }
}

namespace {
// Style sheet form of a 0xRRGGBB colour, padded to six digits: 0xFF gives "#0000ff". Bits above
// the low 24 are dropped.
QString hex(int rgb)
{
    return QString("#%1").arg(rgb & 0xFFFFFF, 6, 16, QLatin1Char('0'));
}

// Builds the style sheet anew from the one saved at registration, so a second colour change
// replaces the first instead of adding to it. A negative colour means none is set and adds no
// rule. On a button the label colour goes before the text colour, and the face colour is the
// background.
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
    // The rules are bound to the widget's class name. A QPushButton with label colour 0xFF0000
    // gets " QPushButton { color: #ff0000; }" after its base style.
    if (!rules.isEmpty())
        css += QString(" %1 { %2 }").arg(c.w->metaObject()->className(), rules);
    c.w->setStyleSheet(css);
}

// Keeps at most one QShortcut per button: makes it on first use, gives it the new key later, and
// deletes it when the code is 0. Controls that are not buttons are ignored.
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
        // The next call finds the shortcut by this name. Without it every change would add another
        // one and the old key would go on working.
        sc->setObjectName("korvoShortcut");
        sc->setContext(Qt::WindowShortcut);
        // The handler keeps the id and not the Ctrl, since the record can be discarded before the
        // key is pressed.
        int id = c.id;
        QObject::connect(sc, &QShortcut::activated, b, [b, panel, id] {
            // click() takes the same path as the mouse: the clicked handler in connectSignals,
            // then EVENT_COMMIT.
            if (b->isEnabled() && b->isVisible() && inputAllowed(panel, id))
                b->click();
        });
    }
    sc->setKey(QKeySequence(QKeyCombination(mods, static_cast<Qt::Key>(key))));
}
} // namespace

// Brings one attribute from the model to the widget. It reads the model when it runs, so after two
// quick changes both calls apply the later value. Attributes without a case here live in the model
// alone.
void applyAttribute(int panel, int ctrl, int attr)
{
    auto c = lockCtrl(panel, ctrl);
    if (!c || !c->w)
        return;
    QWidget *w = c->w;
    QSignalBlocker block(w);
    switch (attr) {
    case ATTR_LABEL_TEXT:
        if (auto *b = qobject_cast<QAbstractButton *>(w)) {
            b->setText(labelToQt(c->label));
            showChange(w);
        }
        break;
    case ATTR_DIMMED:
        w->setEnabled(!c->dimmed);
        break;
    case ATTR_VISIBLE:
        // The widget of a timer stays hidden whatever the program sets.
        if (c->kind != Kind::Timer)
            w->setVisible(c->visible);
        break;
    case ATTR_LABEL_COLOR:
    case ATTR_TEXT_COLOR:
    case ATTR_TEXT_BGCOLOR:
    case ATTR_CMD_BUTTON_COLOR:
        // The four colours share one style sheet, so any of them rebuilds it all.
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
    // Position and size go to the widget together, whichever of them changed. CenterCtrl relies on
    // this: it changes top and left but asks for ATTR_TOP.
    case ATTR_HEIGHT: {
        const Panel *p = findPanel(panel);
        // The model counts from below the menu bar, the widget from the top of the panel's window:
        // with a clientTop of 20, top 5 becomes y 25.
        const int top = c->top + (p ? p->clientTop : 0);
        if (auto *tm = qobject_cast<KorvoTextMessage *>(w); tm && tm->sliding())
            tm->slideTextTo(QPoint(c->left, top));  // the widget stays; its text moves
        else
            w->setGeometry(c->left, top, std::max(0, c->width), std::max(0, c->height));
        break;
    }
    case ATTR_SHORTCUT_KEY:
        applyShortcut(*c, panel);
        break;
    case ATTR_ZPLANE_POSITION:
        // Position 0 is the front. Any other number sends the control to the very back.
        if (c->zplane == 0)
            w->raise();
        else
            w->lower();
        break;
    case ATTR_PRECISION:
        if (auto *d = qobject_cast<QDoubleSpinBox *>(w)) {
            // setDecimals rounds the box's own limits and value, so both are set again from the
            // model afterwards. A model value of 0.125 shown as 0.1 comes back in full when the
            // precision goes from 1 to 3.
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
            // The limits are kept as doubles. A lower limit under the int range, or an upper one
            // over it, is cut to the range first, because casting such a double to int is
            // undefined.
            s->setRange(static_cast<int>(std::max(c->minv, -2147483648.0)),
                        static_cast<int>(std::min(c->maxv, 2147483647.0)));
            s->setValue(c->ival);
        }
        break;
    case ATTR_MAX_ENTRY_LENGTH:
        if (auto *e = qobject_cast<QLineEdit *>(w)) {
            // A negative length means no limit. It becomes 32767, which registerControl turns back
            // into -1. The text is set again because the widget may have cut it to the old length.
            e->setMaxLength(c->maxLen < 0 ? 32767 : c->maxLen);
            e->setText(fromCp1252(c->sval));
        }
        break;
    case ATTR_ENABLED:
    case ATTR_INTERVAL:
        if (auto *t = qobject_cast<KorvoTimer *>(w)) {
            // Either attribute sets both, the interval first.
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

// Calls the callback of a control and returns its result, or 0 when the control or the callback is
// missing. Does not ask whether input is allowed; callers with user input use inputAllowed for
// that.
int fireCtrl(int panel, int ctrl, int event, int d1, int d2)
{
    CtrlCallbackPtr cb = nullptr;
    void *data = nullptr;
    {
        auto c = lockCtrl(panel, ctrl);
        if (!c)
            return 0;
        // The name from the panel file is looked up at the first event. A name that is not found
        // is tried again at the next one.
        if (!c->cb && !c->cbName.empty())
            c->cb = lookupCtrlCallback(c->cbName);
        cb = c->cb;
        data = c->cbData;
    }
    // Called after the lock is released, with copies of the pointer and the data, so the callback
    // may use or even discard its own control.
    return cb ? cb(panel, ctrl, event, data, d1, d2) : 0;
}

// Tells whether user input may reach a control, or the panel itself when ctrl is 0. The control,
// its panel with the panels around it, and the popup stack must each agree.
bool inputAllowed(int panel, int ctrl)
{
    auto p = lockPanel(panel);
    if (!p)
        return false;
    if (ctrl) {
        Ctrl *c = findCtrl(panel, ctrl);
        // Qt also counts a widget as disabled when a parent is, which the model's dimmed flag does
        // not show.
        if (!c || c->dimmed || c->inputOff || (c->w && !c->w->isEnabled()))
            return false;
    }
    Panel *q = p.ptr;
    // A tab page depends on the panels that hold it, so the walk goes up from page to parent. It
    // ends after the first one that is not a page.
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
    // Under a popup, input goes to the top popup and to panels below it in the parent chain. With
    // popup 7 on top, a panel whose parent is 7 gets input; one whose chain ends at 0 without
    // meeting 7 does not.
    for (int h = ownerPanel(panel); h; ) {
        if (h == top)
            return true;
        Panel *pp = findPanel(h);
        h = pp ? pp->parent : 0;
    }
    return false;
}

} // namespace korvo_ui
