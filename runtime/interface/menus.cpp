// The menu bars of panels: their items' attributes and callbacks.
#include "panels.h"

#include "interface.h"
#include "ui_internal.h"

#include <QAction>
#include <QMenuBar>

#include <cstdarg>

using namespace korvo_ui;

// Takes the panel's lock only for the read; the handle returned may be discarded by the time the
// caller uses it, so the functions below look it up again and answer UIE_INVALID_MENU.
int GetPanelMenuBar(int panel)
{
    auto p = lockPanel(panel);
    if (!p)
        return UIE_INVALID_PANEL;
    return p->menuBar;
}

// Works in two steps: the flags change at once under the menu bar's lock, then a call through
// onInterface brings the Qt objects into line. Item 0 means the bar itself, which takes
// ATTR_DIMMED only.
int SetMenuBarAttribute(int menuBar, int menuItem, int attribute, ...)
{
    va_list ap;
    va_start(ap, attribute);
    auto mb = lockMenuBar(menuBar);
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
    // The variable argument must be read with the type the caller passed: a string for the name, a
    // pointer for callback data, an int for anything else.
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
    // Any non-zero value counts as set: 5 is stored as 1, and GetMenuBarAttribute then gives 1.
    if (attribute == ATTR_DIMMED)
        (item ? item->dimmed : mb->dimmed) = v != 0;
    else if (attribute == ATTR_CHECKED)
        item->checked = v != 0;
    // The call below takes this same lock, so it must be free before the call can run.
    mb.lock.unlock();
    onInterface([menuBar, menuItem, attribute, v, name] {
        // Looked up afresh by handle, since the menu bar may have gone in the meantime.
        auto m = lockMenuBar(menuBar);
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
            // Qt shows a check mark only on a checkable action, so this comes first.
            a->setCheckable(true);
            a->setChecked(v != 0);
        } else
            a->setText(labelToQt(name));
    });
    return 0;
}

int GetMenuBarAttribute(int menuBar, int menuItem, int attribute, void *value)
{
    if (!value)
        return UIE_INVALID_VALUE;
    auto mb = lockMenuBar(menuBar);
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
    auto mb = lockMenuBar(menuBar);
    if (!mb)
        return UIE_INVALID_MENU;
    auto it = mb->items.find(menuItem);
    if (it == mb->items.end())
        return UIE_INVALID_MENU;
    it->second.cb = fn;
    it->second.cbData = callbackData;
    // With the name left in place, TriggerMenu would look it up again after a null fn was
    // installed.
    it->second.cbName.clear();
    return 0;
}

// Runs the item's callback on the interface thread and returns once it is done, so the captures by
// reference stay valid. The result is 0 even when the item has no callback.
int TriggerMenu(int menuBar, int menuItem)
{
    int result = 0;
    RunOnInterfaceThread([&] {
        MenuCallbackPtr cb = nullptr;
        void *data = nullptr;
        int panel = 0;
        {
            auto mb = lockMenuBar(menuBar);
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
            // A dimmed bar blocks its items whatever their own flag: item 0, bar 1 gives
            // UIE_INPUT_BLOCKED.
            if (item.dimmed || mb->dimmed || !inputAllowed(panel, 0)) {
                result = UIE_INPUT_BLOCKED;
                return;
            }
            // A callback known by name is resolved at first use and kept; a failed lookup is tried
            // again next time.
            if (!item.cb && !item.cbName.empty())
                item.cb = lookupMenuCallback(item.cbName);
            cb = item.cb;
            data = item.cbData;
        }
        // Called with the lock released, so the callback may itself use the functions above on
        // this menu bar.
        if (cb)
            cb(menuBar, menuItem, data, panel);
    });
    return result;
}
