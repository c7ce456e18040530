// The registries the programs fill before they load a panel: the id tables
// of the panel files, the custom controls and the callbacks by name.
#include "panels.h"

#include "ui_internal.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <mutex>

namespace korvo_ui {

namespace {
// Keeps what the programs register by name in maps under one mutex and answers the panel layer's
// lookups with copies, so no caller holds a reference into the maps. Control, panel and menu
// callbacks have separate maps, so one name can stand for one of each. Registering a name again
// replaces its factory or callback, while id tables are merged row by row. The mutex is not
// recursive: a function that holds it must not call another that takes it.
struct Registries {
    std::mutex m;
    std::map<std::string, std::vector<PanelIdEntry>> ids;
    std::map<std::string, std::function<QWidget *(QWidget *)>> factories;
    std::map<std::string, CtrlCallbackPtr> ctrlCbs;
    std::map<std::string, PanelCallbackPtr> panelCbs;
    std::map<std::string, MenuCallbackPtr> menuCbs;
};
// Built on first use, so static initializers in other source files can register too.
Registries &reg()
{
    static Registries r;
    return r;
}
} // namespace

std::string panelFileKey(const char *fileName)
{
    std::string s = fileName ? fileName : "";
    // The folder goes first, so that a dot in a folder name is not taken for the extension.
    // "ui/v1.2/Main.Old.uir" becomes "main.old": only the last extension is cut. Files of the same
    // name in different folders share one key.
    size_t slash = s.find_last_of("/\\");
    if (slash != std::string::npos)
        s = s.substr(slash + 1);
    size_t dot = s.rfind('.');
    if (dot != std::string::npos)
        s = s.substr(0, dot);
    // The cast matters: tolower is undefined for the negative values that bytes above 0x7F have
    // where char is signed.
    for (char &c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

bool panelIdTable(const char *fileName, std::vector<PanelIdEntry> &table)
{
    std::lock_guard<std::mutex> g(reg().m);
    auto it = reg().ids.find(panelFileKey(fileName));
    if (it == reg().ids.end())
        return false;
    table = it->second;
    return true;
}

std::function<QWidget *(QWidget *)> customControlFactory(const std::string &className)
{
    std::lock_guard<std::mutex> g(reg().m);
    auto it = reg().factories.find(className);
    // Returned as a copy, so the factory runs without the lock and may itself register things.
    return it == reg().factories.end() ? nullptr : it->second;
}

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

} // namespace korvo_ui

using namespace korvo_ui;

bool RegisterPanelIds(const char *fileName, const PanelIdEntry *table, int count)
{
    std::lock_guard<std::mutex> g(reg().m);
    // A panel file's table may come in parts (one per ids header); a row
    // registered again (same object name in the same panel) replaces its
    // earlier self. Numbers repeat: control constants across panels, and a
    // tab page's number may equal a control's.
    auto &v = reg().ids[panelFileKey(fileName)];
    // The key's entry exists by now, so even a count of 0 makes panelIdTable return true, with an
    // empty table.
    for (int i = 0; i < count; ++i) {
        // The search also covers rows added earlier in this loop, so a duplicate within one table
        // replaces its predecessor and keeps that row's position.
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

void RegisterCustomControl(const char *className, std::function<QWidget *(QWidget *)> factory)
{
    std::lock_guard<std::mutex> g(reg().m);
    reg().factories[className ? className : ""] = std::move(factory);
}

void RegisterCallback(const char *name, CtrlCallbackPtr fn)
{
    std::lock_guard<std::mutex> g(reg().m);
    // A null fn is stored as it is, and a lookup then gives the same result as for an unknown
    // name.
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
    // Takes no lock here, since each RegisterCallback takes it. A null member is skipped and
    // leaves an earlier registration of that kind in place.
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
    // A null name becomes "", the same key RegisterCallback uses for it.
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
