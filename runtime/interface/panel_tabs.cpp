// The pages of tab controls, each a panel of its own.
#include "panels.h"

#include "interface.h"
#include "ui_internal.h"

#include <QTabWidget>

using namespace korvo_ui;

// Searches the panel table for the page whose parent, tab control and index all match. An index
// with no page, negative ones included, gives UIE_INDEX_OUT_OF_RANGE; pageHandle may be null when
// only the check is wanted.
int GetPanelHandleFromTabPage(int panel, int tabControl, int pageIndex, int *pageHandle)
{
    auto c = lockCtrl(panel, tabControl);
    if (!c)
        return UIE_INVALID_CONTROL;
    if (c->kind != Kind::Tab)
        return UIE_WRONG_CONTROL_TYPE;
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
    // Checks the control and the index before anything is changed.
    int rc = GetPanelHandleFromTabPage(panel, tabControl, pageIndex, &page);
    if (rc)
        return rc;
    {
        if (auto c = lockCtrl(panel, tabControl))
            c->ival = pageIndex;
    }
    onInterface([panel, tabControl, pageIndex] {
        if (auto *tab = qobject_cast<QTabWidget *>(ControlWidget(panel, tabControl))) {
            // Keeps the tab widget from signalling this change as if the user had made it.
            QSignalBlocker b(tab);
            tab->setCurrentIndex(pageIndex);
        }
    });
    return 0;
}

int GetActiveTabPage(int panel, int tabControl, int *pageIndex)
{
    // Stays the result when the lookup yields no tab widget.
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
