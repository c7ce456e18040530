// Loading panels from their files (and making and discarding them): the
// widgets built from the file, registered as the panel's controls, tab pages
// and menu bar from its id table.
#include "panels.h"

#include "interface.h"
#include "ui_internal.h"
#include "ui_widgets.h"

#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QStackedWidget>
#include <QTabWidget>
#include <QUiLoader>

#include <cstdlib>
#include <set>

using namespace korvo_ui;

namespace {
// The panels hold Qt's widgets and ours (Loader::createWidget), none from a
// designer plugin; but a QUiLoader loads every plugin of its plugin paths
// (the library paths' "designer" folders) as it is made, and the Qt Quick
// one maps Qt Quick and QML into the program. So a loader is made while the
// library paths are empty, and they are put back as they were at once.
struct WithoutLibraryPaths {
    const QStringList saved = QCoreApplication::libraryPaths();
    WithoutLibraryPaths() { QCoreApplication::setLibraryPaths({}); }
};

class Loader : private WithoutLibraryPaths, public QUiLoader {
public:
    Loader() { QCoreApplication::setLibraryPaths(saved); }

    QWidget *createWidget(const QString &className, QWidget *parent, const QString &name) override
    {
        std::function<QWidget *(QWidget *)> factory = customControlFactory(className.toStdString());
        QWidget *w = nullptr;
        if (factory)
            w = factory(parent);
        else if (className == "KorvoLed")
            w = new KorvoLed(parent);
        else if (className == "KorvoNumeric")
            w = new KorvoNumeric(parent);
        else if (className == "KorvoTextMessage")
            w = new KorvoTextMessage(parent);
        else if (className == "KorvoPictureRing")
            w = new KorvoPictureRing(parent);
        else if (className == "KorvoTimer")
            w = new KorvoTimer(parent);
        else if (className == "KorvoStripChart")
            w = new KorvoStripChart(parent);
        if (!w)
            return QUiLoader::createWidget(className, parent, name);
        w->setObjectName(name);
        return w;
    }
};

// Handles the close box of panel windows: the panel callback gets EVENT_CLOSE
// and the window stays as it is (the program decides).
class PanelFilter : public QObject {
public:
    bool eventFilter(QObject *o, QEvent *e) override
    {
        if (e->type() != QEvent::Close)
            return false;
        QVariant v = o->property("korvoPanelHandle");
        if (!v.isValid())
            return false;
        e->ignore();
        handleUserClose(v.toInt());
        return true;
    }
};
PanelFilter *panelFilter()
{
    static PanelFilter *f = new PanelFilter;
    return f;
}

// The files that hold the panels of a panel file: "<name>.ui" and its parts
// "<name>-*.ui" beside it, from $KORVO_UI_DIR or the "ui" folder beside the
// executable, whichever has "<name>.ui".
QStringList uiPaths(const char *fileName)
{
    QString stem = QString::fromStdString(panelFileKey(fileName));
    QString plain = QFileInfo(QString::fromLocal8Bit(fileName ? fileName : "")).completeBaseName();
    if (!plain.isEmpty())
        stem = plain;
    QStringList dirs;
    if (const char *env = std::getenv("KORVO_UI_DIR"); env && *env)
        dirs << QString::fromLocal8Bit(env);
    dirs << QCoreApplication::applicationDirPath() + "/ui";
    for (const QString &d : dirs) {
        QDir dir(d);
        QString p = dir.filePath(stem + ".ui");
        if (!QFileInfo::exists(p))
            continue;
        QStringList paths{p};
        for (const QString &part : dir.entryList({stem + "-*.ui"}, QDir::Files, QDir::Name))
            paths << dir.filePath(part);
        return paths;
    }
    return {};
}

// The widget a new panel goes in: none for a top-level panel (parent 0 or
// less), else the parent panel's widget. 0 or UIE_INVALID_PANEL.
int parentWidgetOf(int parentPanel, QWidget *&out)
{
    out = nullptr;
    if (parentPanel <= 0)
        return 0;
    auto pp = lockPanel(parentPanel);
    if (!pp || !pp->w)
        return UIE_INVALID_PANEL;
    out = pp->w;
    return 0;
}

Panel &addPanel(int parent, QWidget *w, const std::string &name)
{
    auto p = std::make_unique<Panel>();
    p->handle = newHandle();
    p->parent = parent;
    p->w = w;
    p->constName = name;
    p->cbName = w->property("korvoCallback").toString().toStdString();
    p->title = toCp1252(w->windowTitle());
    p->top = w->y();
    p->left = w->x();
    p->width = w->width();
    p->height = w->height();
    w->setProperty("korvoPanelHandle", p->handle);
    Panel &ref = *p;
    panelTable()[p->handle] = std::move(p);
    return ref;
}

void registerMenus(Panel &p, QMenuBar *bar, const std::string &name, int id,
                   const std::vector<PanelIdEntry> &table, QWidget *root)
{
    auto mb = std::make_unique<MenuBar>();
    mb->handle = newHandle();
    mb->panel = p.handle;
    mb->bar = bar;
    (void)name;
    for (const PanelIdEntry &e : table) {
        if (e.parent != id)
            continue;
        QString n = QString::fromLatin1(e.name);
        QAction *a = nullptr;
        if (QMenu *m = bar->findChild<QMenu *>(n))
            a = m->menuAction();
        else if (QAction *act = p.w->findChild<QAction *>(n))
            a = act;
        else if (QAction *act2 = root ? root->findChild<QAction *>(n) : nullptr) {
            act2->setParent(p.w);  // keep it alive when the rest of the file goes
            a = act2;
        }
        if (!a) {
            p.missing.push_back(e.name);
            continue;
        }
        MenuItem &item = mb->items[e.id];
        item.id = e.id;
        item.action = a;
        item.cbName = a->property("korvoCallback").toString().toStdString();
        item.dimmed = !a->isEnabled();
        item.checked = a->isChecked();
        int bh = mb->handle, iid = e.id;
        QObject::connect(a, &QAction::triggered, a, [bh, iid] { TriggerMenu(bh, iid); });
    }
    p.menuBar = mb->handle;
    menuTable()[mb->handle] = std::move(mb);
}

// Registers the controls of a panel or tab page from the id table.
void registerControls(Panel &p, int resourceId, const std::vector<PanelIdEntry> &table, QWidget *root)
{
    for (const PanelIdEntry &e : table) {
        if (e.parent != resourceId)
            continue;
        QString n = QString::fromLatin1(e.name);
        QWidget *w = p.w->objectName() == n ? nullptr : p.w->findChild<QWidget *>(n);
        if (!w) {
            p.missing.push_back(e.name);
            continue;
        }
        // A tab page is a panel of its own (handled with its tab control).
        if (qobject_cast<QStackedWidget *>(w->parentWidget()) &&
            qobject_cast<QTabWidget *>(w->parentWidget()->parentWidget()))
            continue;
        if (auto *bar = qobject_cast<QMenuBar *>(w)) {
            registerMenus(p, bar, e.name, e.id, table, root);
            continue;
        }
        Ctrl &c = registerControl(p, e.id, e.name, w);
        if (auto *tab = qobject_cast<QTabWidget *>(w)) {
            (void)c;
            for (int i = 0; i < tab->count(); ++i) {
                QWidget *page = tab->widget(i);
                std::string pageName = page->objectName().toStdString();
                Panel &pp = addPanel(p.handle, page, pageName);
                pp.isPage = true;
                pp.tabCtrl = e.id;
                pp.tabIndex = i;
                pp.file = p.file;
                pp.visible = true;
                pp.dimmed = !tab->isTabEnabled(i);
                pp.title = toCp1252(tab->tabText(i));
                for (const PanelIdEntry &pe : table)
                    if (pe.parent != 0 && pe.name == pageName) {
                        pp.resourceId = pe.id;
                        registerControls(pp, pe.id, table, root);
                    }
                page->setProperty("korvoTabIndex", i);
            }
        }
    }
}

// A panel's menu bar runs along the top of its widget, above the panel's
// client area: what the panel holds moves down by the bar's height, and the
// widget grows by as much, so the client area keeps the size of the file.
void placeBelowMenuBar(Panel &p)
{
    QWidget *w = p.w;
    auto *bar = w->findChild<QMenuBar *>(QString(), Qt::FindDirectChildrenOnly);
    if (!bar)
        return;
    if (bar->geometry().isEmpty() || bar->width() < 10)
        bar->setGeometry(0, 0, w->width(), bar->sizeHint().height());
    bar->move(0, 0);
    p.clientTop = bar->height();
    for (QObject *o : w->children()) {
        auto *child = qobject_cast<QWidget *>(o);
        if (child && child != bar && !child->isWindow())
            child->move(child->x(), child->y() + p.clientTop);
    }
    w->resize(w->width(), w->height() + p.clientTop);
    bar->raise();
}

int loadOnInterface(int parentPanel, const char *fileName, int resourceId)
{
    if (!QCoreApplication::instance())
        return UIE_NOT_INITIALISED;
    std::vector<PanelIdEntry> table;
    if (!panelIdTable(fileName, table))
        return UIE_NO_ID_TABLE;
    const PanelIdEntry *entry = nullptr;
    for (const PanelIdEntry &e : table)
        if (e.id == resourceId && e.parent == 0)
            entry = &e;
    if (!entry)
        return UIE_NO_SUCH_PANEL;
    QWidget *parentWidget;
    if (int rc = parentWidgetOf(parentPanel, parentWidget))
        return rc;
    QStringList paths = uiPaths(fileName);
    if (paths.isEmpty())
        return UIE_FILE_NOT_FOUND;
    QString name = QString::fromLatin1(entry->name);
    QString path;
    QWidget *root = nullptr;
    QWidget *w = nullptr;
    int failure = UIE_NO_SUCH_PANEL;
    for (const QString &candidate : paths) {
        QFile f(candidate);
        if (!f.open(QIODevice::ReadOnly)) {
            failure = UIE_FILE_NOT_FOUND;
            continue;
        }
        Loader loader;
        loader.setWorkingDirectory(QFileInfo(candidate).absoluteDir());
        root = loader.load(&f);
        if (!root) {
            failure = UIE_BAD_FILE;
            continue;
        }
        w = root->objectName() == name ? root
                                       : root->findChild<QWidget *>(name, Qt::FindDirectChildrenOnly);
        if (w) {
            path = candidate;
            break;
        }
        delete root;
        root = nullptr;
    }
    if (!w)
        return failure;
    QRect geom = w->geometry();
    for (auto *pr : w->findChildren<KorvoPictureRing *>())
        pr->setBaseDir(QFileInfo(path).absolutePath());
    Lock l(modelMutex());
    if (w != root) {
        // Actions of the file live at its top; the panel's own move with it.
        for (QAction *a : root->findChildren<QAction *>(QString(), Qt::FindDirectChildrenOnly))
            if (a->parent() == root)
                a->setParent(w);
    }
    if (parentWidget) {
        w->setParent(parentWidget);
        if (Panel *pp = findPanel(parentPanel))
            geom.translate(0, pp->clientTop);
    } else {
        w->setParent(nullptr, Qt::Window);
        w->setAttribute(Qt::WA_DeleteOnClose, false);
    }
    w->setGeometry(geom);
    w->hide();
    if (w != root)
        delete root;
    Panel &p = addPanel(parentPanel > 0 ? parentPanel : 0, w, entry->name);
    p.file = fileName ? fileName : "";
    p.resourceId = resourceId;
    p.home = parentWidget;
    p.top = w->y() - parentClientTop(p);
    if (!parentWidget)
        w->installEventFilter(panelFilter());
    else
        w->setAutoFillBackground(true);
    placeBelowMenuBar(p);
    registerControls(p, resourceId, table, w);
    return p.handle;
}

int resultOnInterface(const std::function<int()> &f)
{
    int r = UIE_NOT_INITIALISED;
    RunOnInterfaceThread([&] { r = f(); });
    return r;
}

} // namespace

int LoadPanel(int parentPanel, const char *fileName, int panelResourceId)
{
    return resultOnInterface([&] { return loadOnInterface(parentPanel, fileName, panelResourceId); });
}

int CheckPanelIds(const char *fileName, std::string *missing)
{
    std::vector<PanelIdEntry> table;
    if (!panelIdTable(fileName, table))
        return UIE_NO_ID_TABLE;
    std::set<int> known;
    int bad = 0;
    auto note = [&](const std::string &n) {
        ++bad;
        if (missing)
            *missing += (missing->empty() ? "" : " ") + n;
    };
    std::set<int> parents;
    for (const PanelIdEntry &e : table)
        if (e.parent == 0) {
            int h = LoadPanel(0, fileName, e.id);
            if (h < 0)
                return h;
            Lock l(modelMutex());
            for (auto &[hh, p] : panelTable())
                if (hh == h || p->parent == h)
                    for (const std::string &m : p->missing)
                        note(m);
            l.unlock();
            DiscardPanel(h);
            parents.insert(e.id);
        }
    // Every row must belong to a panel, page or menu bar of the table.
    std::set<int> ids;
    for (const PanelIdEntry &e : table)
        ids.insert(e.id);
    for (const PanelIdEntry &e : table)
        if (e.parent != 0 && !ids.count(e.parent))
            note(e.name);
    return bad;
}

int NewPanel(int parentPanel, const char *title, int top, int left, int height, int width)
{
    return resultOnInterface([&]() -> int {
        Lock l(modelMutex());
        QWidget *parentWidget;
        if (int rc = parentWidgetOf(parentPanel, parentWidget))
            return rc;
        QWidget *w = parentWidget ? new QWidget(parentWidget) : new QWidget(nullptr, Qt::Window);
        w->setWindowTitle(fromCp1252(title));
        w->setAutoFillBackground(true);
        w->hide();
        Panel &p = addPanel(parentPanel > 0 ? parentPanel : 0, w, std::string());
        p.home = parentWidget;
        p.title = title ? title : "";
        p.top = top;
        p.left = left;
        p.height = height;
        p.width = width;
        applyPanelGeometry(p);
        if (!parentWidget)
            w->installEventFilter(panelFilter());
        return p.handle;
    });
}

int DiscardPanel(int panel)
{
    auto p = lockPanel(panel);
    if (!p)
        return UIE_INVALID_PANEL;
    if (p->isPage)
        return UIE_INVALID_PANEL;
    QPointer<QWidget> w = p->w;
    bool wasPopup = p->inPopup;
    // Stop the timers at once: nothing of the panel runs after this call.
    std::vector<QPointer<KorvoTimer>> timers;
    if (w)
        for (auto *t : w->findChildren<KorvoTimer *>())
            timers.emplace_back(t);
    for (auto &[h, pp] : panelTable())
        if (h == panel || pp->parent == panel)
            pp->cb = nullptr;
    dropPanelModel(panel);
    p.lock.unlock();
    onInterface([w, timers, wasPopup] {
        for (auto &t : timers)
            if (t)
                t->setTimerEnabled(false);
        if (w) {
            if (wasPopup && w->isWindow())
                endWindowModality(w);
            w->hide();
            // Deleted later: the panel's own callback may be running.
            w->deleteLater();
        }
    });
    return 0;
}

void DiscardAllPanels(void)
{
    std::vector<int> top;
    {
        Lock l(modelMutex());
        for (auto &[h, p] : panelTable())
            if (!p->isPage && p->parent == 0)
                top.push_back(h);
    }
    for (int h : top)
        DiscardPanel(h);
}
