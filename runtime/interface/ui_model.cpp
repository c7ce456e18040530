// The model of the panels and controls: the tables under the model mutex,
// the lookups, and the panel callbacks it fires.
#include "panels.h"

#include "interface.h"
#include "ui_internal.h"

#include <atomic>

namespace korvo_ui {

// Holds the panels, controls and menu bars in tables keyed by handle and finds them for the rest
// of the panel layer. The find functions take no lock and return pointers into the tables, so a
// caller keeps the mutex for as long as it uses one. The mutex is recursive, so a thread that
// holds it may call functions that lock it again.
std::recursive_mutex &modelMutex()
{
    static std::recursive_mutex m;
    return m;
}

std::map<int, std::unique_ptr<Panel>> &panelTable()
{
    static std::map<int, std::unique_ptr<Panel>> t;
    return t;
}

std::map<int, std::unique_ptr<MenuBar>> &menuTable()
{
    static std::map<int, std::unique_ptr<MenuBar>> t;
    return t;
}

int newHandle()
{
    // Starts at 1, which leaves 0 free for "none", as in Panel::parent. The counter is atomic, so
    // no lock is needed.
    static std::atomic<int> next{1};
    return next++;
}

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

std::vector<int> &popupStack()
{
    static std::vector<int> s;
    return s;
}

// Climbs through nested tab pages: for page 7 in page 5 in panel 2 it returns 2. A missing handle
// on the way gives 0.
int ownerPanel(int handle)
{
    Panel *p = findPanel(handle);
    while (p && p->isPage)
        p = findPanel(p->parent);
    return p ? p->handle : 0;
}

// How much lower than its own top a child panel stands in its parent's
// widget: the parent's menu bar, while the panel is at home in its parent.
int parentClientTop(const Panel &p)
{
    if (p.isPage || !p.w || p.w->isWindow() || !p.home || p.w->parentWidget() != p.home)
        return 0;
    const Panel *parent = findPanel(p.parent);
    return parent ? parent->clientTop : 0;
}

void onInterface(std::function<void()> f)
{
    if (OnInterfaceThread())
        f();
    else
        PostToInterfaceThread(std::move(f));
}

void showChange(QWidget *w)
{
    if (!w->isVisible())
        return;
    if (RunningOtherThreadsCall())
        w->update();
    else
        w->repaint();
}

int firePanel(int panel, int event, int d1, int d2)
{
    PanelCallbackPtr cb = nullptr;
    void *data = nullptr;
    {
        auto p = lockPanel(panel);
        if (!p)
            return 0;
        // A callback known only by name is resolved at the first event that finds it registered,
        // then kept: registering the name again later does not change this panel.
        if (!p->cb && !p->cbName.empty())
            p->cb = lookupPanelCallback(p->cbName);
        cb = p->cb;
        data = p->cbData;
    }
    // Runs on copies with the lock above released, so a slow callback does not hold up other
    // threads and may even discard the panel.
    return cb ? cb(panel, event, data, d1, d2) : 0;
}

int handleUserClose(int panel)
{
    if (!inputAllowed(panel, 0))
        return UIE_INPUT_BLOCKED;
    return firePanel(panel, EVENT_CLOSE, 0, 0);
}

void dropPanelModel(int handle)
{
    auto &t = panelTable();
    // Collected first, because the recursion erases from the table this loop walks.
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

QWidget *PanelWidget(int panel)
{
    // The lock ends on return; the QPointer gives null once the widget is destroyed.
    auto p = lockPanel(panel);
    return p ? p->w.data() : nullptr;
}

QWidget *ControlWidget(int panel, int control)
{
    auto c = lockCtrl(panel, control);
    return c ? c->w.data() : nullptr;
}
