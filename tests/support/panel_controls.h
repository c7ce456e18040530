// Controls that a program's code reads or writes, each named once by its
// constant (CONTROL stringizes it, so there is no second spelling to get
// wrong), and the check that each resolves in the program's loaded panels:
// the id is known for the panel it belongs to, and the object it reaches
// carries the constant's name.
#pragma once

#include "panels.h"

#include <QWidget>

#include <map>
#include <span>
#include <string>

struct UsedControl {
    int panel;  // the constant of its panel or tab page
    int id;
    const char *name;
};
#define CONTROL(panel, id) UsedControl{panel, id, #id}

// The names of the controls that do not resolve, with what went wrong;
// `handles` maps each panel or page constant to its loaded handle.
inline std::string UnresolvedControls(const std::map<int, int> &handles, std::span<const UsedControl> used)
{
    std::string out;
    for (const UsedControl &c : used) {
        const auto it = handles.find(c.panel);
        if (it == handles.end() || it->second <= 0) {
            out += std::string(" ") + c.name + " (its panel is not loaded)";
            continue;
        }
        const QWidget *w = ControlWidget(it->second, c.id);
        if (!w)
            out += std::string(" ") + c.name + " (unknown id)";
        else if (w->objectName().toStdString() != c.name)
            out += std::string(" ") + c.name + " (reaches " + w->objectName().toStdString() + ")";
    }
    return out;
}
