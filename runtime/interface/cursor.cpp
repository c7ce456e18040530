/*
 * Posts a change to the interface thread that empties Qt's stack of override cursors before
 * pushing the busy one, so repeated calls don't nest.
 */
#include "cursor.h"

#include "interface.h"

#include <QApplication>
#include <QCursor>

int SetMouseCursor(int cursorStyle)
{
    PostToInterfaceThread([cursorStyle] {
        while (QApplication::overrideCursor())
            QApplication::restoreOverrideCursor();
        if (cursorStyle == VAL_HOUR_GLASS_CURSOR)
            QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    });
    return 0;
}
