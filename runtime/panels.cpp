/*
 * Keeps a model of panels, controls, tab pages and menu bars under integer handles and mirrors it
 * in Qt widgets, which are worked on by the interface thread. Most setters change the model under
 * modelMutex, release it and post the widget part, which looks the handle up again because the
 * panel may be gone by then; calls that need an answer run on the interface thread and wait for
 * it. Loading joins an id table registered beforehand with a .ui file by object name. Callbacks
 * named in the file are resolved at their first use and called with the mutex released. Popups
 * form a stack of handles, newest last.
 */
#include "panels.h"

#include "controls.h"
#include "interface.h"
#include "ui_internal.h"
#include "ui_widgets.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <algorithm>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QStackedWidget>
#include <QTabWidget>
#include <QUiLoader>

#include <atomic>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <set>

namespace korvo_ui {

// Guards the panel table, the menu table, the popup stack and what they hold. It is recursive
// because code that holds it calls functions that lock it again, as SetPanelAttribute does through
// ControlWidget. The function static exists from the first call on, whatever the order of static
// initialisation.
std::recursive_mutex &modelMutex()
{
    static std::recursive_mutex m;
    return m;
}

// Owns the panels: erasing an entry destroys its Panel. Since the map holds pointers, a Panel
// reference stays valid while others are added.
std::map<int, std::unique_ptr<Panel>> &panelTable()
{
    static std::map<int, std::unique_ptr<Panel>> t;
    return t;
}

namespace {
std::map<int, std::unique_ptr<MenuBar>> &menuTable()
{
    static std::map<int, std::unique_ptr<MenuBar>> t;
    return t;
}

// What the program registers before loading. It has a mutex of its own, which may be taken while
// modelMutex is held (firePanel does so) but not the other way round; keep that order, or two
// threads can block each other. The mutex isn't recursive, so nothing that looks up the registry
// may be called while it is held.
struct Registries {
    std::mutex m;
    std::map<std::string, std::vector<PanelIdEntry>> ids;
    std::map<std::string, std::function<QWidget *(QWidget *)>> factories;
    std::map<std::string, CtrlCallbackPtr> ctrlCbs;
    std::map<std::string, PanelCallbackPtr> panelCbs;
    std::map<std::string, MenuCallbackPtr> menuCbs;
};
Registries &reg()
{
    static Registries r;
    return r;
}

std::string fileKey(const char *fileName)
{
    std::string s = fileName ? fileName : "";
    size_t slash = s.find_last_of("/\\");
    if (slash != std::string::npos)
        s = s.substr(slash + 1);
    size_t dot = s.rfind('.');
    if (dot != std::string::npos)
        s = s.substr(0, dot);
    for (char &c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}
} // namespace

// Panels and menu bars draw from the same counter, so their handles never coincide. It begins at
// 1, which leaves 0 free to mean no panel or no menu bar.
int newHandle()
{
    static std::atomic<int> next{1};
    return next++;
}

// The pointer is good only while the caller holds modelMutex; another thread may discard the panel
// as soon as it is released.
Panel *findPanel(int handle)
{
    auto &t = panelTable();
    auto it = t.find(handle);
    return it == t.end() ? nullptr : it->second.get();
}

Ctrl *findCtrl(int panel, int ctrl)
{
    Panel *p = findPanel(panel);
    if (!p)
        return nullptr;
    auto it = p->ctrls.find(ctrl);
    return it == p->ctrls.end() ? nullptr : &it->second;
}

MenuBar *findMenuBar(int handle)
{
    auto &t = menuTable();
    auto it = t.find(handle);
    return it == t.end() ? nullptr : it->second.get();
}

// Bottom to top, the newest popup at the back. A handle stands in it at most once, since
// InstallPopup removes it before adding it.
std::vector<int> &popupStack()
{
    static std::vector<int> s;
    return s;
}

// Climbs from a tab page through its parents to the first panel that isn't a page; for a page
// inside a page that takes two steps. Returns 0 when the handle is unknown.
int ownerPanel(int handle)
{
    Panel *p = findPanel(handle);
    while (p && p->isPage)
        p = findPanel(p->parent);
    return p ? p->handle : 0;
}

namespace {
// How much lower than its own top a child panel stands in its parent's
// widget: the parent's menu bar, while the panel is at home in its parent.
int parentClientTop(const Panel &p)
{
    // A page, a window, or a child that a popup has moved into another window isn't placed below
    // its parent's menu bar, so no offset applies to it.
    if (p.isPage || !p.w || p.w->isWindow() || !p.home || p.w->parentWidget() != p.home)
        return 0;
    const Panel *parent = findPanel(p.parent);
    return parent ? parent->clientTop : 0;
}
} // namespace

// Runs f before returning on the interface thread, and at some later time from any other. So f
// must capture handles and values, not pointers into the model, and look its panel up again.
void onInterface(std::function<void()> f)
{
    if (OnInterfaceThread())
        f();
    else
        PostToInterfaceThread(std::move(f));
}

// Null when the name isn't registered. The caller keeps the name, so a callback registered later
// can still be found at a later event.
CtrlCallbackPtr lookupCtrlCallback(const std::string &name)
{
    std::lock_guard<std::mutex> g(reg().m);
    auto it = reg().ctrlCbs.find(name);
    return it == reg().ctrlCbs.end() ? nullptr : it->second;
}

PanelCallbackPtr lookupPanelCallback(const std::string &name)
{
    std::lock_guard<std::mutex> g(reg().m);
    auto it = reg().panelCbs.find(name);
    return it == reg().panelCbs.end() ? nullptr : it->second;
}

MenuCallbackPtr lookupMenuCallback(const std::string &name)
{
    std::lock_guard<std::mutex> g(reg().m);
    auto it = reg().menuCbs.find(name);
    return it == reg().menuCbs.end() ? nullptr : it->second;
}

// Delivers an event to the panel's callback and returns its result, or 0 when there is no panel or
// no callback.
int firePanel(int panel, int event, int d1, int d2)
{
    PanelCallbackPtr cb = nullptr;
    void *data = nullptr;
    {
        Lock l(modelMutex());
        Panel *p = findPanel(panel);
        if (!p)
            return 0;
        // Resolved at the first event rather than at load time, so a callback may be registered
        // after LoadPanel. Once found, the pointer is kept.
        if (!p->cb && !p->cbName.empty())
            p->cb = lookupPanelCallback(p->cbName);
        cb = p->cb;
        data = p->cbData;
    }
    // Called without the lock: the callback may take long, discard its own panel or wait for
    // another thread that needs the model.
    return cb ? cb(panel, event, data, d1, d2) : 0;
}

int handleUserClose(int panel)
{
    // A close box counts as user input, so a panel whose input is blocked doesn't see it.
    if (!inputAllowed(panel, 0))
        return UIE_INPUT_BLOCKED;
    return firePanel(panel, EVENT_CLOSE, 0, 0);
}

// Removes a panel, its child panels and tab pages, their menu bars and their places on the popup
// stack from the model. The widgets are left to the caller, who must hold modelMutex.
void dropPanelModel(int handle)
{
    auto &t = panelTable();
    // Collected first, because the recursive calls erase from the very table that is being walked.
    std::vector<int> children;
    for (auto &[h, p] : t)
        if (p->parent == handle)
            children.push_back(h);
    for (int h : children)
        dropPanelModel(h);
    if (Panel *p = findPanel(handle)) {
        if (p->menuBar)
            menuTable().erase(p->menuBar);
    }
    auto &stack = popupStack();
    std::erase(stack, handle);
    t.erase(handle);
}

} // namespace korvo_ui

using namespace korvo_ui;

// ---------------------------------------------------------------- registries

bool RegisterPanelIds(const char *fileName, const PanelIdEntry *table, int count)
{
    std::lock_guard<std::mutex> g(reg().m);
    // A panel file's table may come in parts (one per ids header); a row
    // registered again (same object name in the same panel) replaces its
    // earlier self. Numbers repeat: control constants across panels, and a
    // tab page's number may equal a control's.
    auto &v = reg().ids[fileKey(fileName)];
    for (int i = 0; i < count; ++i) {
        // Parent and name identify a row, not its number: if "OK" under parent 1 is first given as
        // 3 and then as 5, the row keeps its place and now says 5.
        auto same = std::find_if(v.begin(), v.end(), [&](const PanelIdEntry &e) {
            return e.parent == table[i].parent && std::strcmp(e.name, table[i].name) == 0;
        });
        if (same != v.end())
            *same = table[i];
        else
            v.push_back(table[i]);
    }
    return true;
}

// Registered classes are tried before the built-in Korvo ones and Qt's own, so a factory may also
// take over one of those names.
void RegisterCustomControl(const char *className, std::function<QWidget *(QWidget *)> factory)
{
    std::lock_guard<std::mutex> g(reg().m);
    reg().factories[className ? className : ""] = std::move(factory);
}

// The overloads fill separate maps, so one name may stand for a control, a panel and a menu
// callback at the same time. Registering a name again doesn't reach panels and menu items that
// have already resolved it, because they keep the pointer.
void RegisterCallback(const char *name, CtrlCallbackPtr fn)
{
    std::lock_guard<std::mutex> g(reg().m);
    reg().ctrlCbs[name ? name : ""] = fn;
}

void RegisterCallback(const char *name, PanelCallbackPtr fn)
{
    std::lock_guard<std::mutex> g(reg().m);
    reg().panelCbs[name ? name : ""] = fn;
}

void RegisterCallback(const char *name, MenuCallbackPtr fn)
{
    std::lock_guard<std::mutex> g(reg().m);
    reg().menuCbs[name ? name : ""] = fn;
}

void RegisterCallbacks(std::span<const NamedCallback> callbacks)
{
    // A row may carry up to three kinds of callback. Null ones are skipped, so they don't
    // overwrite an earlier registration of that kind.
    for (const NamedCallback &c : callbacks) {
        if (c.ctrl)
            RegisterCallback(c.name, c.ctrl);
        if (c.panel)
            RegisterCallback(c.name, c.panel);
        if (c.menu)
            RegisterCallback(c.name, c.menu);
    }
}

CtrlCallbackPtr FindCtrlCallback(const char *name)
{
    return lookupCtrlCallback(name ? name : "");
}

PanelCallbackPtr FindPanelCallback(const char *name)
{
    return lookupPanelCallback(name ? name : "");
}

MenuCallbackPtr FindMenuCallback(const char *name)
{
    return lookupMenuCallback(name ? name : "");
}

// ---------------------------------------------------------------- loading

namespace {
// The panels hold Qt's widgets and ours (Loader::createWidget), none from a
// designer plugin; but a QUiLoader loads every plugin of its plugin paths
// (the library paths' "designer" folders) as it is made, and the Qt Quick
// one maps Qt Quick and QML into the program. So a loader is made while the
// library paths are empty, and they are put back as they were at once.
struct WithoutLibraryPaths {
    // As a member initialiser this reads the paths before the constructor body empties them.
    const QStringList saved = QCoreApplication::libraryPaths();
    WithoutLibraryPaths() { QCoreApplication::setLibraryPaths({}); }
};

// The order of the bases matters: WithoutLibraryPaths is constructed first, so the paths are
// already empty when QUiLoader's constructor looks for plugins, and the constructor body then
// restores them.
class Loader : private WithoutLibraryPaths, public QUiLoader {
public:
    Loader() { QCoreApplication::setLibraryPaths(saved); }

    QWidget *createWidget(const QString &className, QWidget *parent, const QString &name) override
    {
        // Copied out so that the registry mutex is free again when the factory runs; a factory
        // that registers something would otherwise lock it twice.
        std::function<QWidget *(QWidget *)> factory;
        {
            std::lock_guard<std::mutex> g(reg().m);
            auto it = reg().factories.find(className.toStdString());
            if (it != reg().factories.end())
                factory = it->second;
        }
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
        // Neither a factory nor one of the classes above made a widget, so Qt's loader is asked.
        if (!w)
            return QUiLoader::createWidget(className, parent, name);
        // Factories aren't given the name, yet registerControls finds widgets by it.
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
        // Set by addPanel; a widget without it is no panel and closes as usual.
        QVariant v = o->property("korvoPanelHandle");
        if (!v.isValid())
            return false;
        // Ignoring the event and returning true keeps both the window system's close and Qt's
        // default handling from hiding the window.
        e->ignore();
        handleUserClose(v.toInt());
        return true;
    }
};
// One filter serves the top-level panels and lives until the program ends, so no window can
// outlast it.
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
    QString stem = QString::fromStdString(fileKey(fileName));
    // Keeps upper and lower case as given, since file names may depend on it, whereas the id table
    // is found by its lower-case key.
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
        // The plain file comes first, then the parts sorted by name. loadOnInterface takes the
        // first file that has the panel, so this order decides between duplicates.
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
    Lock l(modelMutex());
    Panel *pp = findPanel(parentPanel);
    // A parent whose widget is already gone counts as invalid too.
    if (!pp || !pp->w)
        return UIE_INVALID_PANEL;
    out = pp->w;
    return 0;
}

// Creates the model of a widget and fills it from the widget's present state. The caller must hold
// modelMutex and correct what the widget can't tell, such as the page fields or a position shifted
// by the parent's menu bar.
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
    // Leads from the widget back to the model; the close filter reads it.
    w->setProperty("korvoPanelHandle", p->handle);
    // Taken before the move and still good afterwards, since only the owning pointer moves and not
    // the Panel.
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
        // The id table names menus and plain items alike. A menu is handled through its
        // menuAction, so both kinds end up as a QAction.
        if (QMenu *m = bar->findChild<QMenu *>(n))
            a = m->menuAction();
        else if (QAction *act = p.w->findChild<QAction *>(n))
            a = act;
        else if (QAction *act2 = root ? root->findChild<QAction *>(n) : nullptr) {
            act2->setParent(p.w);  // keep it alive when the rest of the file goes
            a = act2;
        }
        if (!a) {
            // A name that the file lacks doesn't fail the load; it is noted for CheckPanelIds.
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
        // Captures numbers rather than pointers: an action triggered after its menu bar was
        // dropped just makes TriggerMenu return an error.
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
        // The panel's own widget is no control of itself, so a row with that name is noted as
        // missing.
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
            // Each page becomes a panel whose parent is the panel that holds the tab control, so
            // the page's controls are reached through the page's own handle.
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
                // A page is linked to its row by object name. Rows with parent 0 are top-level
                // panels and are passed over. The row's id then serves as parent id for the page's
                // controls, and the recursion also covers tab controls inside pages.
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
    // With a bar 22 high, a 400 x 300 panel becomes a widget of 400 x 322, clientTop is 22, and a
    // control at y 10 moves to y 32.
    QWidget *w = p.w;
    auto *bar = w->findChild<QMenuBar *>(QString(), Qt::FindDirectChildrenOnly);
    if (!bar)
        return;
    // A bar without usable geometry in the file gets the panel's full width and the height it asks
    // for.
    if (bar->geometry().isEmpty() || bar->width() < 10)
        bar->setGeometry(0, 0, w->width(), bar->sizeHint().height());
    bar->move(0, 0);
    p.clientTop = bar->height();
    // Only direct children are moved, as deeper ones travel with them. Child windows have
    // positions of their own and stay put.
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
    // Works on a copy, because Loader::createWidget locks the registry mutex during the load, and
    // holding it here would block this thread for good.
    std::vector<PanelIdEntry> table;
    {
        std::lock_guard<std::mutex> g(reg().m);
        auto it = reg().ids.find(fileKey(fileName));
        if (it == reg().ids.end())
            return UIE_NO_ID_TABLE;
        table = it->second;
    }
    // A top-level panel is a row with parent 0. The same number under another parent belongs to a
    // control or page and doesn't match.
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
    // Holds the last problem met, to be returned if no file has the panel. A file that loads but
    // lacks the panel leaves it unchanged, so a broken part is still reported as UIE_BAD_FILE.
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
        // The panel is either the top widget of the file or a direct child of it; several panels
        // may share a file in the second form.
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
    // Saved now because setParent moves the widget to the origin.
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
        // Positions in the file count from the parent's client area, which begins below its menu
        // bar.
        if (Panel *pp = findPanel(parentPanel))
            geom.translate(0, pp->clientTop);
    } else {
        // With no parent the panel becomes a window of its own. It is not deleted on close, since
        // its life is ruled by DiscardPanel.
        w->setParent(nullptr, Qt::Window);
        w->setAttribute(Qt::WA_DeleteOnClose, false);
    }
    w->setGeometry(geom);
    w->hide();
    // Drops the file's other panels. The wanted one has a new parent by now and survives.
    if (w != root)
        delete root;
    Panel &p = addPanel(parentPanel > 0 ? parentPanel : 0, w, entry->name);
    p.file = fileName ? fileName : "";
    p.resourceId = resourceId;
    p.home = parentWidget;
    // Takes the menu bar offset off again, so that the model holds client coordinates: y 10 in the
    // file under a 22 high bar is placed at 32 and stored as 10. It needs home, which is therefore
    // set first.
    p.top = w->y() - parentClientTop(p);
    if (!parentWidget)
        w->installEventFilter(panelFilter());
    else
        w->setAutoFillBackground(true);
    // Comes after addPanel, so the stored height stays that of the client area, and before
    // registerControls, so the controls are registered at their final places.
    placeBelowMenuBar(p);
    registerControls(p, resourceId, table, w);
    return p.handle;
}

int resultOnInterface(const std::function<int()> &f)
{
    // This value remains when the function isn't run at all.
    int r = UIE_NOT_INITIALISED;
    RunOnInterfaceThread([&] { r = f(); });
    return r;
}

// Treats each axis separately: one that isn't VAL_AUTO_CENTER keeps the widget's present position.
// In a parent 800 x 622 with a 22 high menu bar, a 200 x 100 panel lands at x 300, y 272.
void centre(QWidget *w, QWidget *host, Panel &p)
{
    QRect area;
    if (host) {
        const int below = parentClientTop(p);
        area = QRect(0, below, host->width(), host->height() - below);
    } else if (QScreen *s = QGuiApplication::primaryScreen()) {
        area = s->availableGeometry();
    }
    int left = p.left == VAL_AUTO_CENTER ? area.x() + (area.width() - w->width()) / 2 : w->x();
    int top = p.top == VAL_AUTO_CENTER ? area.y() + (area.height() - w->height()) / 2 : w->y();
    w->move(left, top);
}

// Applies the model's size and position to the widget. VAL_AUTO_CENTER stays in the model, so a
// later size change centres the panel again. Pages are left out because their tab control lays
// them out.
void applyPanelGeometry(Panel &p)
{
    QWidget *w = p.w;
    if (!w || p.isPage)
        return;
    // The model's height is the client area's; the widget also holds the menu bar.
    w->resize(std::max(1, p.width), std::max(1, p.height) + p.clientTop);
    if (p.top == VAL_AUTO_CENTER || p.left == VAL_AUTO_CENTER)
        centre(w, w->isWindow() ? nullptr : w->parentWidget(), p);
    const int below = parentClientTop(p);
    // A centred axis has been placed by centre already, so only the fixed ones are set here.
    if (p.top != VAL_AUTO_CENTER && p.left != VAL_AUTO_CENTER)
        w->move(p.left, p.top + below);
    else if (p.top != VAL_AUTO_CENTER)
        w->move(w->x(), p.top + below);
    else if (p.left != VAL_AUTO_CENTER)
        w->move(p.left, w->y());
}

void showPanel(Panel &p)
{
    QWidget *w = p.w;
    if (!w)
        return;
    // A page can't be shown by itself; its tab control brings it to the front.
    if (p.isPage) {
        if (auto *tab = qobject_cast<QTabWidget *>(ControlWidget(p.parent, p.tabCtrl)))
            tab->setCurrentIndex(p.tabIndex);
        return;
    }
    if (w->isWindow()) {
        // Zoom is applied at the moment of showing, so one set while the panel was hidden takes
        // effect now.
        if (p.zoom == VAL_MAXIMIZE)
            w->showMaximized();
        else if (p.zoom == VAL_MINIMIZE)
            w->showMinimized();
        else
            w->show();
        w->raise();
        w->activateWindow();
    } else {
        w->show();
        w->raise();
        // The program may block right after this call (a wait message).
        w->repaint();
    }
}

// Hides a popup window and ends its modality. Qt takes a window off its list
// of modal windows, and lets input reach the windows that it blocked, only
// when the window is hidden while it is still modal: a window whose modality
// was cleared first would leave the windows below it blocked to every mouse
// and key event for good (a dialog below it, the main window).
void endWindowModality(QWidget *w)
{
    w->hide();
    w->setWindowModality(Qt::NonModal);
}

// Ends a popup: the panel leaves the stack and is no longer modal.
void endPopup(Panel &p)
{
    // Done even when inPopup isn't set: InstallPopup fills the stack at once, but inPopup only
    // later on the interface thread.
    std::erase(popupStack(), p.handle);
    if (!p.inPopup)
        return;
    p.inPopup = false;
    QWidget *w = p.w;
    if (!w)
        return;
    if (w->isWindow()) {
        // Ending the modality hides the window, so it is shown again if it was visible and the
        // model still wants it so.
        bool vis = w->isVisible();
        endWindowModality(w);
        if (vis && p.visible)
            w->show();
    } else if (p.home && w->parentWidget() != p.home) {
        // A child panel shown over another popup goes back to its parent.
        bool vis = w->isVisible();
        // setParent hides the widget and moves it to the origin. The place comes from the model,
        // which the stay in the popup's window did not change.
        w->setParent(p.home);
        w->move(p.left == VAL_AUTO_CENTER ? 0 : p.left,
                (p.top == VAL_AUTO_CENTER ? 0 : p.top) + parentClientTop(p));
        if (vis && p.visible)
            w->show();
    }
}

void hideOnInterface(int panel)
{
    Lock l(modelMutex());
    Panel *p = findPanel(panel);
    if (!p || !p->w)
        return;
    // Cleared before endPopup, which would otherwise show the panel again.
    p->visible = false;
    endPopup(*p);
    if (!p->isPage)
        p->w->hide();
}
} // namespace

// Waits for the interface thread and returns the new handle, which is positive, or a negative
// error code. The panel is loaded hidden; DisplayPanel or InstallPopup shows it.
int LoadPanel(int parentPanel, const char *fileName, int panelResourceId)
{
    return resultOnInterface([&] { return loadOnInterface(parentPanel, fileName, panelResourceId); });
}

// Loads each top-level panel of the table for a trial and discards it again. Returns the number of
// names that found no partner, 0 when all match, or a negative code when a panel can't be loaded.
int CheckPanelIds(const char *fileName, std::string *missing)
{
    std::vector<PanelIdEntry> table;
    {
        std::lock_guard<std::mutex> g(reg().m);
        auto it = reg().ids.find(fileKey(fileName));
        if (it == reg().ids.end())
            return UIE_NO_ID_TABLE;
        table = it->second;
    }
    std::set<int> known;
    int bad = 0;
    // Names are appended to the caller's string, separated by single spaces; a null missing only
    // counts.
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
            // The mutex is recursive: were it still held here, the unlock inside DiscardPanel
            // wouldn't free it before the widget work begins.
            l.unlock();
            DiscardPanel(h);
            parents.insert(e.id);
        }
    // Every row must belong to a panel, page or menu bar of the table.
    std::set<int> ids;
    for (const PanelIdEntry &e : table)
        ids.insert(e.id);
    // A row with parent 7 in a table without any id 7 would be skipped by registerControls without
    // a trace, so it is caught here.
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
        // addPanel has stored the new widget's default geometry; the arguments replace it, and
        // applyPanelGeometry carries them to the widget.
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

// The model goes at once, so the handle is invalid when this returns and no further event finds a
// callback. The widgets follow on the interface thread.
int DiscardPanel(int panel)
{
    Lock l(modelMutex());
    Panel *p = findPanel(panel);
    if (!p)
        return UIE_INVALID_PANEL;
    // A page belongs to its tab control and goes only with the panel that holds it.
    if (p->isPage)
        return UIE_INVALID_PANEL;
    // The widget may be deleted before the posted part runs, for instance along with its parent;
    // the guarded pointer is null then.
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
    l.unlock();
    onInterface([w, timers, wasPopup] {
        for (auto &t : timers)
            if (t)
                t->setTimerEnabled(false);
        if (w) {
            // The Panel is gone, so endPopup can't be used; the modality must still end, or the
            // windows below would stay blocked.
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
    // Handles are collected first, since DiscardPanel changes the table. Only top-level panels are
    // needed, as child panels and pages go with them.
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

int DisplayPanel(int panel)
{
    Lock l(modelMutex());
    Panel *p = findPanel(panel);
    if (!p)
        return UIE_INVALID_PANEL;
    // Set at once, so a query right after this call already sees the panel as visible, even if the
    // window appears later.
    p->visible = true;
    l.unlock();
    onInterface([panel] {
        Lock ll(modelMutex());
        if (Panel *pp = findPanel(panel))
            showPanel(*pp);
    });
    return 0;
}

int HidePanel(int panel)
{
    {
        Lock l(modelMutex());
        Panel *p = findPanel(panel);
        if (!p)
            return UIE_INVALID_PANEL;
        p->visible = false;
        // Leaves the stack before the posted part runs, so that a following InstallPopup or
        // RemovePopup finds the right newest popup.
        std::erase(popupStack(), panel);
    }
    onInterface([panel] { hideOnInterface(panel); });
    return 0;
}

// Puts the panel on top of the popup stack and shows it: a window becomes modal to the
// application, a child panel may be drawn inside the popup below it.
int InstallPopup(int panel)
{
    Lock l(modelMutex());
    Panel *p = findPanel(panel);
    if (!p || p->isPage)
        return UIE_INVALID_PANEL;
    auto &stack = popupStack();
    // Installing a popup again moves it to the top instead of listing it twice.
    std::erase(stack, panel);
    // The window the newest popup shows in: a child panel installed over a
    // popup window is drawn inside that window, so it is seen and painted now.
    QWidget *host = nullptr;
    if (!stack.empty())
        if (Panel *top = findPanel(stack.back()); top && top->w)
            host = top->w->window();
    stack.push_back(panel);
    p->visible = true;
    l.unlock();
    onInterface([panel, host = QPointer<QWidget>(host)] {
        Lock ll(modelMutex());
        Panel *pp = findPanel(panel);
        if (!pp || !pp->w)
            return;
        QWidget *w = pp->w;
        pp->inPopup = true;
        if (w->isWindow()) {
            // Qt applies a changed modality only when a window is shown anew, so a visible one is
            // hidden first.
            if (w->isVisible())
                w->hide();
            w->setWindowModality(Qt::ApplicationModal);
        } else if (host && pp->home && host != pp->home->window()) {
            // The panel is centred in the popup's window while its own top and left stay in the
            // model, from where endPopup restores them.
            w->setParent(host);
            QRect area(QPoint(0, 0), host->size());
            w->move(area.x() + (area.width() - w->width()) / 2,
                    area.y() + (area.height() - w->height()) / 2);
        }
        showPanel(*pp);
    });
    return 0;
}

int RemovePopup(int removeAll)
{
    // A copy of the handles, newest first, because HidePanel takes each one off the stack. The
    // panels are hidden and not discarded, so they can be installed again.
    std::vector<int> ending;
    {
        Lock l(modelMutex());
        auto &stack = popupStack();
        if (stack.empty())
            return UIE_NOT_A_POPUP;
        if (removeAll)
            ending.assign(stack.rbegin(), stack.rend());
        else
            ending.push_back(stack.back());
    }
    for (int h : ending)
        HidePanel(h);
    return 0;
}

int SetPanelPos(int panel, int top, int left)
{
    // Two separate steps: when the first fails, the second isn't tried.
    int rc = SetPanelAttribute(panel, ATTR_TOP, top);
    return rc ? rc : SetPanelAttribute(panel, ATTR_LEFT, left);
}

int SetPanelSize(int panel, int height, int width)
{
    int rc = SetPanelAttribute(panel, ATTR_HEIGHT, height);
    return rc ? rc : SetPanelAttribute(panel, ATTR_WIDTH, width);
}

// The type of the extra argument depends on the attribute: a string for ATTR_TITLE, a pointer for
// ATTR_CALLBACK_DATA, an int for the others. Another type there is undefined behaviour.
int SetPanelAttribute(int panel, int attribute, ...)
{
    va_list ap;
    va_start(ap, attribute);
    Lock l(modelMutex());
    Panel *p = findPanel(panel);
    if (!p) {
        va_end(ap);
        return UIE_INVALID_PANEL;
    }
    int rc = 0;
    if (attribute == ATTR_TITLE) {
        const char *s = va_arg(ap, const char *);
        p->title = s ? s : "";
    } else if (attribute == ATTR_CALLBACK_DATA) {
        p->cbData = va_arg(ap, void *);
    } else {
        int v = va_arg(ap, int);
        switch (attribute) {
        case ATTR_TOP: p->top = v; break;
        case ATTR_LEFT: p->left = v; break;
        case ATTR_WIDTH: p->width = v; break;
        case ATTR_HEIGHT: p->height = v; break;
        case ATTR_VISIBLE: p->visible = v != 0; break;
        case ATTR_WINDOW_ZOOM: p->zoom = v; break;
        case ATTR_DIMMED: p->dimmed = v != 0; break;
        case ATTR_TITLEBAR_VISIBLE: p->titleBar = v != 0; break;
        case ATTR_SIZABLE: p->sizable = v != 0; break;
        case ATTR_MOVABLE: p->movable = v != 0; break;
        case ATTR_BACKCOLOR: p->backColor = v; break;
        case ATTR_FRAME_STYLE: p->frame = v; break;
        default: rc = UIE_INVALID_ATTRIBUTE;
        }
    }
    va_end(ap);
    if (rc)
        return rc;
    // As in HidePanel, a popup hidden this way leaves the stack at once.
    if (attribute == ATTR_VISIBLE && !p->visible)
        std::erase(popupStack(), panel);
    l.unlock();
    // Carries only the attribute and reads the value from the model when it runs, so after several
    // quick changes each run applies the latest one.
    onInterface([panel, attribute] {
        Lock ll(modelMutex());
        Panel *pp = findPanel(panel);
        if (!pp || !pp->w)
            return;
        QWidget *w = pp->w;
        switch (attribute) {
        case ATTR_TITLE:
            if (pp->isPage) {
                if (auto *tab = qobject_cast<QTabWidget *>(ControlWidget(pp->parent, pp->tabCtrl)))
                    tab->setTabText(pp->tabIndex, fromCp1252(pp->title));
            } else {
                w->setWindowTitle(fromCp1252(pp->title));
            }
            break;
        case ATTR_TOP:
        case ATTR_LEFT:
        case ATTR_WIDTH:
        case ATTR_HEIGHT:
            applyPanelGeometry(*pp);
            break;
        case ATTR_VISIBLE:
            if (pp->visible)
                showPanel(*pp);
            else {
                // Released first because hideOnInterface takes the lock itself and may remove the
                // popup state of this panel.
                ll.unlock();
                hideOnInterface(panel);
            }
            break;
        case ATTR_WINDOW_ZOOM:
            // A hidden window isn't shown just for its zoom; showPanel applies it later.
            if (w->isWindow() && w->isVisible())
                showPanel(*pp);
            break;
        case ATTR_DIMMED:
            if (pp->isPage) {
                if (auto *tab = qobject_cast<QTabWidget *>(ControlWidget(pp->parent, pp->tabCtrl)))
                    tab->setTabEnabled(pp->tabIndex, !pp->dimmed);
            } else {
                w->setEnabled(!pp->dimmed);
            }
            break;
        case ATTR_TITLEBAR_VISIBLE:
        case ATTR_SIZABLE:
        case ATTR_MOVABLE:
            if (w->isWindow()) {
                // Changing a window flag hides the window, so its visibility is remembered and
                // restored.
                bool vis = w->isVisible();
                w->setWindowFlag(Qt::FramelessWindowHint, !pp->titleBar);
                if (!pp->sizable)
                    w->setFixedSize(w->size());
                if (vis)
                    w->show();
            }
            break;
        case ATTR_BACKCOLOR: {
            QPalette pal = w->palette();
            // The colour is 0xRRGGBB: 0xFF8000 gives red 255, green 128, blue 0.
            pal.setColor(QPalette::Window, QColor((pp->backColor >> 16) & 0xFF, (pp->backColor >> 8) & 0xFF,
                                                  pp->backColor & 0xFF));
            w->setPalette(pal);
            w->setAutoFillBackground(true);
            break;
        }
        default:
            break;
        }
    });
    return 0;
}

// On the interface thread the size, position and zoom are first refreshed from the widget; any
// other thread gets what the model last held.
int GetPanelAttribute(int panel, int attribute, void *value)
{
    if (!value)
        return UIE_INVALID_VALUE;
    Lock l(modelMutex());
    Panel *p = findPanel(panel);
    if (!p)
        return UIE_INVALID_PANEL;
    // On the interface thread the window tells what the user changed.
    if (OnInterfaceThread() && p->w && !p->isPage) {
        QWidget *w = p->w;
        p->width = w->width();
        // The menu bar is taken off: a widget 322 high with a 22 high bar reports 300.
        p->height = w->height() - p->clientTop;
        // A panel not yet shown keeps reporting VAL_AUTO_CENTER. Once it is visible, its real
        // position replaces that in the model.
        if (w->isVisible() || p->top != VAL_AUTO_CENTER)
            p->top = w->y() - parentClientTop(*p);
        if (w->isVisible() || p->left != VAL_AUTO_CENTER)
            p->left = w->x();
        if (w->isWindow() && w->isVisible())
            p->zoom = w->isMaximized() ? VAL_MAXIMIZE : w->isMinimized() ? VAL_MINIMIZE : VAL_NO_ZOOM;
    }
    auto setInt = [&](int v) { *static_cast<int *>(value) = v; };
    auto setStr = [&](const std::string &s) { std::memcpy(value, s.c_str(), s.size() + 1); };
    switch (attribute) {
    case ATTR_TITLE: setStr(p->title); break;
    case ATTR_CONSTANT_NAME: setStr(p->constName); break;
    case ATTR_TOP: setInt(p->top); break;
    case ATTR_LEFT: setInt(p->left); break;
    case ATTR_WIDTH: setInt(p->width); break;
    case ATTR_HEIGHT: setInt(p->height); break;
    case ATTR_VISIBLE: setInt(p->visible); break;
    case ATTR_WINDOW_ZOOM: setInt(p->zoom); break;
    case ATTR_DIMMED: setInt(p->dimmed); break;
    case ATTR_TITLEBAR_VISIBLE: setInt(p->titleBar); break;
    case ATTR_SIZABLE: setInt(p->sizable); break;
    case ATTR_MOVABLE: setInt(p->movable); break;
    case ATTR_BACKCOLOR: setInt(p->backColor); break;
    case ATTR_FRAME_STYLE: setInt(p->frame); break;
    case ATTR_PANEL_PARENT: setInt(p->parent); break;
    case ATTR_CALLBACK_DATA: *static_cast<void **>(value) = p->cbData; break;
    default: return UIE_INVALID_ATTRIBUTE;
    }
    return 0;
}

int InstallPanelCallback(int panel, PanelCallbackPtr fn, void *callbackData)
{
    Lock l(modelMutex());
    Panel *p = findPanel(panel);
    if (!p)
        return UIE_INVALID_PANEL;
    p->cb = fn;
    p->cbData = callbackData;
    // Without this, a null fn wouldn't remove the callback: firePanel would look the name from the
    // file up again.
    p->cbName.clear();
    return 0;
}

// ---------------------------------------------------------------- tab pages

int GetPanelHandleFromTabPage(int panel, int tabControl, int pageIndex, int *pageHandle)
{
    Lock l(modelMutex());
    Ctrl *c = findCtrl(panel, tabControl);
    if (!c)
        return UIE_INVALID_CONTROL;
    if (c->kind != Kind::Tab)
        return UIE_WRONG_CONTROL_TYPE;
    // Pages are found by parent, tab control and index together, since pages of several tab
    // controls share the table. A null pageHandle just tests whether the page exists.
    for (auto &[h, p] : panelTable())
        if (p->isPage && p->parent == panel && p->tabCtrl == tabControl && p->tabIndex == pageIndex) {
            if (pageHandle)
                *pageHandle = h;
            return 0;
        }
    return UIE_INDEX_OUT_OF_RANGE;
}

int SetActiveTabPage(int panel, int tabControl, int pageIndex)
{
    int page = 0;
    int rc = GetPanelHandleFromTabPage(panel, tabControl, pageIndex, &page);
    if (rc)
        return rc;
    {
        Lock l(modelMutex());
        if (Ctrl *c = findCtrl(panel, tabControl))
            c->ival = pageIndex;
    }
    onInterface([panel, tabControl, pageIndex] {
        if (auto *tab = qobject_cast<QTabWidget *>(ControlWidget(panel, tabControl))) {
            // A change made by the program isn't announced by the tab widget's signals, so
            // whatever listens to them isn't called for it.
            QSignalBlocker b(tab);
            tab->setCurrentIndex(pageIndex);
        }
    });
    return 0;
}

// Asks the widget rather than the model, since the user may have switched pages. Anything that
// isn't a tab control gives UIE_INVALID_CONTROL.
int GetActiveTabPage(int panel, int tabControl, int *pageIndex)
{
    int r = UIE_INVALID_CONTROL;
    RunOnInterfaceThread([&] {
        if (auto *tab = qobject_cast<QTabWidget *>(ControlWidget(panel, tabControl))) {
            if (pageIndex)
                *pageIndex = tab->currentIndex();
            r = 0;
        }
    });
    return r;
}

// ---------------------------------------------------------------- menus

int GetPanelMenuBar(int panel)
{
    Lock l(modelMutex());
    Panel *p = findPanel(panel);
    if (!p)
        return UIE_INVALID_PANEL;
    return p->menuBar;
}

// Item 0 stands for the bar as a whole, for which only dimming can be set among the visible
// attributes.
int SetMenuBarAttribute(int menuBar, int menuItem, int attribute, ...)
{
    va_list ap;
    va_start(ap, attribute);
    Lock l(modelMutex());
    MenuBar *mb = findMenuBar(menuBar);
    if (!mb) {
        va_end(ap);
        return UIE_INVALID_MENU;
    }
    MenuItem *item = nullptr;
    if (menuItem != 0) {
        auto it = mb->items.find(menuItem);
        if (it == mb->items.end()) {
            va_end(ap);
            return UIE_INVALID_MENU;
        }
        item = &it->second;
    }
    std::string name;
    int v = 0;
    if (attribute == ATTR_ITEM_NAME) {
        const char *s = va_arg(ap, const char *);
        name = s ? s : "";
    } else if (attribute == ATTR_CALLBACK_DATA) {
        void *d = va_arg(ap, void *);
        if (item)
            item->cbData = d;
        va_end(ap);
        return 0;
    } else {
        v = va_arg(ap, int);
    }
    va_end(ap);
    if (attribute != ATTR_DIMMED && attribute != ATTR_CHECKED && attribute != ATTR_ITEM_NAME)
        return UIE_INVALID_ATTRIBUTE;
    if (!item && attribute != ATTR_DIMMED)
        return UIE_INVALID_MENU;
    // Recorded before the widget follows, so TriggerMenu refuses a dimmed item from this moment
    // on.
    if (attribute == ATTR_DIMMED)
        (item ? item->dimmed : mb->dimmed) = v != 0;
    else if (attribute == ATTR_CHECKED)
        item->checked = v != 0;
    l.unlock();
    // The text travels by value, as it isn't stored in the model.
    onInterface([menuBar, menuItem, attribute, v, name] {
        Lock ll(modelMutex());
        MenuBar *m = findMenuBar(menuBar);
        if (!m)
            return;
        if (menuItem == 0) {
            if (m->bar)
                m->bar->setEnabled(!m->dimmed);
            return;
        }
        QAction *a = m->items[menuItem].action;
        if (!a)
            return;
        if (attribute == ATTR_DIMMED)
            a->setEnabled(v == 0);
        else if (attribute == ATTR_CHECKED) {
            // Qt ignores setChecked on an action that isn't checkable.
            a->setCheckable(true);
            a->setChecked(v != 0);
        } else
            a->setText(labelToQt(name));
    });
    return 0;
}

// Reads the model only, so it needs no interface thread and already sees changes whose widget part
// is still waiting.
int GetMenuBarAttribute(int menuBar, int menuItem, int attribute, void *value)
{
    if (!value)
        return UIE_INVALID_VALUE;
    Lock l(modelMutex());
    MenuBar *mb = findMenuBar(menuBar);
    if (!mb)
        return UIE_INVALID_MENU;
    if (menuItem == 0) {
        if (attribute != ATTR_DIMMED)
            return UIE_INVALID_ATTRIBUTE;
        *static_cast<int *>(value) = mb->dimmed;
        return 0;
    }
    auto it = mb->items.find(menuItem);
    if (it == mb->items.end())
        return UIE_INVALID_MENU;
    switch (attribute) {
    case ATTR_DIMMED: *static_cast<int *>(value) = it->second.dimmed; break;
    case ATTR_CHECKED: *static_cast<int *>(value) = it->second.checked; break;
    default: return UIE_INVALID_ATTRIBUTE;
    }
    return 0;
}

int InstallMenuCallback(int menuBar, int menuItem, MenuCallbackPtr fn, void *callbackData)
{
    Lock l(modelMutex());
    MenuBar *mb = findMenuBar(menuBar);
    if (!mb)
        return UIE_INVALID_MENU;
    auto it = mb->items.find(menuItem);
    if (it == mb->items.end())
        return UIE_INVALID_MENU;
    it->second.cb = fn;
    it->second.cbData = callbackData;
    // Keeps TriggerMenu from resolving the file's name again after a null fn has removed the
    // callback.
    it->second.cbName.clear();
    return 0;
}

// Serves both the user's click, through the signal connected in registerMenus, and calls by the
// program. The callback runs on the interface thread and its own result isn't passed on: 0 means
// only that the item was allowed, with or without a callback.
int TriggerMenu(int menuBar, int menuItem)
{
    int result = 0;
    RunOnInterfaceThread([&] {
        MenuCallbackPtr cb = nullptr;
        void *data = nullptr;
        int panel = 0;
        {
            Lock l(modelMutex());
            MenuBar *mb = findMenuBar(menuBar);
            if (!mb) {
                result = UIE_INVALID_MENU;
                return;
            }
            auto it = mb->items.find(menuItem);
            if (it == mb->items.end()) {
                result = UIE_INVALID_MENU;
                return;
            }
            MenuItem &item = it->second;
            panel = mb->panel;
            // The model is asked and not the action, so an item just dimmed is refused even if its
            // action is still enabled. A dimmed bar blocks all its items.
            if (item.dimmed || mb->dimmed || !inputAllowed(panel, 0)) {
                result = UIE_INPUT_BLOCKED;
                return;
            }
            if (!item.cb && !item.cbName.empty())
                item.cb = lookupMenuCallback(item.cbName);
            cb = item.cb;
            data = item.cbData;
        }
        // Called with the lock released, for the same reasons as in firePanel.
        if (cb)
            cb(menuBar, menuItem, data, panel);
    });
    return result;
}

// ---------------------------------------------------------------- input mode

int SetInputMode(int panel, int control, int inputMode)
{
    Lock l(modelMutex());
    Panel *p = findPanel(panel);
    if (!p)
        return UIE_INVALID_PANEL;
    if (control == VAL_ALL_OBJECTS) {
        // Blocks or frees the panel as a whole and leaves the flags of its controls alone, so a
        // control that was blocked by itself is still blocked once the panel is freed.
        p->inputOff = inputMode == 0;
        return 0;
    }
    Ctrl *c = findCtrl(panel, control);
    if (!c)
        return UIE_INVALID_CONTROL;
    c->inputOff = inputMode == 0;
    return 0;
}

// Null when the handle is unknown. The widget is to be used on the interface thread, as the lock
// ends with this call and doesn't protect it.
QWidget *PanelWidget(int panel)
{
    Lock l(modelMutex());
    Panel *p = findPanel(panel);
    return p ? p->w.data() : nullptr;
}

QWidget *ControlWidget(int panel, int control)
{
    Lock l(modelMutex());
    Ctrl *c = findCtrl(panel, control);
    return c ? c->w.data() : nullptr;
}
