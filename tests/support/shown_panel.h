// The panel window of a name (its object name in the panel file) that is on
// the screen now, or null.
#pragma once

#include <QApplication>
#include <QWidget>

inline QWidget *ShownPanel(const char *name)
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == name && w->isVisible())
            return w;
    return nullptr;
}
