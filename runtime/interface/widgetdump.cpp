// The widget table for the end-to-end scripts (see widgetdump.h).
#include "widgetdump.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QSaveFile>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QWidget>

#include <cstdlib>

namespace {

// Makes a text fit one field of the tab-separated table: a tab or line break inside it would add a
// column or a row. The access-key mark goes too, so "&File" is written as "File".
QString flat(QString s)
{
    s.remove(QLatin1Char('&'));
    for (QChar &c : s)
        if (c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r'))
            c = QLatin1Char(' ');
    return s;
}

// The first matching cast decides. KorvoNumeric answers as a spin box and KorvoTextMessage as a
// label; KorvoLed matches none and is read through its "on" property. A widget without that
// property gives an empty value.
QString valueOf(const QWidget *w)
{
    if (auto *s = qobject_cast<const QAbstractSpinBox *>(w))
        return s->text();
    if (auto *e = qobject_cast<const QLineEdit *>(w))
        return e->text();
    if (auto *c = qobject_cast<const QComboBox *>(w))
        return c->currentText();
    if (auto *b = qobject_cast<const QAbstractButton *>(w))
        return b->isCheckable() ? QString::number(b->isChecked() ? 1 : 0) : b->text();
    if (auto *l = qobject_cast<const QLabel *>(w))
        return l->text();
    if (auto *t = qobject_cast<const QTabWidget *>(w))
        return QString::number(t->currentIndex());
    // The row is -1 while no item is current.
    if (auto *v = qobject_cast<const QAbstractItemView *>(w))
        return QString::number(v->currentIndex().row());
    const QVariant on = w->property("on");
    if (on.isValid())
        return QString::number(on.toBool() ? 1 : 0);
    return {};
}

// The search starts at the widget itself and skips names beginning with "qt_", which Qt gives to
// its inner widgets.
QString namedAncestor(const QWidget *w)
{
    for (const QWidget *p = w; p; p = p->parentWidget())
        if (!p->objectName().isEmpty() && !p->objectName().startsWith(QLatin1String("qt_")))
            return p->objectName();
    return QStringLiteral("view");
}

struct Table {
    QString title;
    QByteArray out;
    // Ten fields, with the window title first and the value last. The class is written as it is,
    // so it must hold no tab or line break.
    void row(const QString &name, const char *cls, QRect r, bool enabled, bool visible,
             const QString &value)
    {
        out += flat(title).toUtf8() + '\t' + flat(name).toUtf8() + '\t' + cls + '\t' +
               QByteArray::number(r.x()) + '\t' + QByteArray::number(r.y()) + '\t' +
               QByteArray::number(r.width()) + '\t' + QByteArray::number(r.height()) + '\t' +
               (enabled ? "1" : "0") + '\t' + (visible ? "1" : "0") + '\t' +
               flat(value).toUtf8() + '\n';
    }
    // Moves a rectangle from w's coordinates to the screen's: with w at (100, 50), a tab at (10,
    // 5) is written as (110, 55). The visible flag is w's own, also for a tab, item or menu entry.
    void global(const QWidget *w, const QString &name, QRect local, bool enabled,
                const QString &value, const char *cls)
    {
        row(name, cls, QRect(w->mapToGlobal(local.topLeft()), local.size()), enabled,
            w->isVisible(), value);
    }
    void widget(const QWidget *w)
    {
        QString name = w->objectName();
        if (name.startsWith(QLatin1String("qt_")))
            name.clear();
        auto *button = qobject_cast<const QAbstractButton *>(w);
        // An unnamed button is listed by its caption; other unnamed widgets get no row of their
        // own, but their tabs, items or menu entries are still listed below.
        if (name.isEmpty() && button)
            name = QStringLiteral("button:") + button->text();
        if (!name.isEmpty())
            global(w, name, w->rect(), w->isEnabled(), valueOf(w), w->metaObject()->className());
        if (auto *t = qobject_cast<const QTabWidget *>(w)) {
            const QTabBar *bar = t->tabBar();
            for (int i = 0; i < bar->count(); ++i)
                global(bar, name + QStringLiteral("#tab") + QString::number(i), bar->tabRect(i),
                       bar->isTabEnabled(i) && bar->isEnabled(), bar->tabText(i), "tab");
        }
        if (auto *v = qobject_cast<const QAbstractItemView *>(w); v && v->model() && v->isVisible()) {
            const QString base = namedAncestor(w);
            const QWidget *port = v->viewport();
            // Bounds the work for long lists: only rows 0 to 199 under the root index are
            // considered.
            const int rows = std::min(v->model()->rowCount(v->rootIndex()), 200);
            for (int i = 0; i < rows; ++i) {
                const QModelIndex ix = v->model()->index(i, 0, v->rootIndex());
                const QRect r = v->visualRect(ix);
                // Both rectangles are in viewport coordinates. Items scrolled out of sight are
                // skipped; a partly visible one keeps its full rectangle.
                if (r.isEmpty() || !port->rect().intersects(r))
                    continue;
                global(port, base + QLatin1Char('#') + QString::number(i), r,
                       (v->model()->flags(ix) & Qt::ItemIsEnabled) != 0,
                       ix.data(Qt::DisplayRole).toString(), "item");
            }
        }
        if (auto *bar = qobject_cast<const QMenuBar *>(w)) {
            for (QAction *a : bar->actions())
                if (a->isVisible() && !a->isSeparator())
                    global(bar, QStringLiteral("menu:") + a->text(), bar->actionGeometry(a),
                           a->isEnabled(), a->text(), "menu");
        }
        if (auto *menu = qobject_cast<const QMenu *>(w)) {
            for (QAction *a : menu->actions())
                if (a->isVisible() && !a->isSeparator())
                    global(menu, QStringLiteral("menu:") + a->text(), menu->actionGeometry(a),
                           a->isEnabled(), a->text(), "menuitem");
        }
    }
};

void writeDump(const QString &path, quint64 seq)
{
    Table t;
    t.out = "seq " + QByteArray::number(seq) + '\n';
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (!top->isVisible())
            continue;
        t.title = top->windowTitle();
        QString state = top->isActiveWindow() ? QStringLiteral("active") : QString();
        if (const QWidget *f = top->focusWidget())
            state += QStringLiteral(" focus=") + namedAncestor(f);
        // This row has the outer frame's rectangle, while the window's own widget row has the area
        // inside it.
        t.row(QStringLiteral("window"), top->metaObject()->className(), top->frameGeometry(),
              top->isEnabled(), true, state);
        t.widget(top);
        // The search also descends into child dialogs, which are top-level windows themselves; the
        // window() test keeps their widgets from being listed twice.
        for (QWidget *w : top->findChildren<QWidget *>())
            if (w->window() == top)
                t.widget(w);
    }
    // The new table replaces the old file only at commit, so a reader never meets a half-written
    // one. If opening fails, the previous file stays.
    QSaveFile f(path);
    if (f.open(QIODevice::WriteOnly)) {
        f.write(t.out);
        f.commit();
    }
}

} // namespace

namespace {
QString dumpPath;
quint64 dumpSeq = 0;
// Invalid until the first dump, which therefore never waits.
QElapsedTimer sinceDump;
} // namespace

// Does nothing unless the environment variable is set and the application object exists, so call
// it after creating that object, which then owns the timer.
void StartWidgetDump(void)
{
    const char *path = std::getenv("KORVO_WIDGET_DUMP");
    if (!path || !*path || !qApp)
        return;
    dumpPath = QString::fromLocal8Bit(path);
    auto *timer = new QTimer(qApp);
    QObject::connect(timer, &QTimer::timeout, timer, WidgetDumpIfDue);
    timer->start(100);
}

void WidgetDumpIfDue(void)
{
    // The limit is just under the timer's 100 ms, so a tick arriving slightly early still counts,
    // while a direct call 40 ms after a dump returns at once.
    if (dumpPath.isEmpty() || (sinceDump.isValid() && sinceDump.elapsed() < 90))
        return;
    // Started before writing, so that the writing time counts: after a 30 ms write, the next tick
    // sees 100 ms, not 70, and is not dropped.
    sinceDump.start();
    writeDump(dumpPath, ++dumpSeq);
}
