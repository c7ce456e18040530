// Showing panels, as windows, child panels and popups; where they stand and
// their attributes; the input mode of panels and controls.
#include "panels.h"

#include "interface.h"
#include "ui_internal.h"

#include <QGuiApplication>
#include <QPalette>
#include <QScreen>
#include <QTabWidget>

#include <algorithm>
#include <cstdarg>
#include <cstring>

namespace korvo_ui {

namespace {
// Works out each axis by itself: one set to VAL_AUTO_CENTER gets the middle of the host's client
// area, or of the primary screen's available area when there is no host, and the other keeps the
// widget's present coordinate. In an 800 by 600 host whose client area starts at 20, a 200 by 100
// panel goes to x = 300 and y = 20 + (580 - 100) / 2 = 260.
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
} // namespace

// Brings the widget into line with the stored position and size. A tab page is left alone, since
// its tab control lays it out.
void applyPanelGeometry(Panel &p)
{
    QWidget *w = p.w;
    if (!w || p.isPage)
        return;
    // The stored height leaves the menu bar out, so the bar's height is added: 300 with a bar of
    // 22 gives a widget 322 high. Sizes below 1 are raised to 1.
    w->resize(std::max(1, p.width), std::max(1, p.height) + p.clientTop);
    // Centring reads the widget's size, so it has to follow the resize.
    if (p.top == VAL_AUTO_CENTER || p.left == VAL_AUTO_CENTER)
        centre(w, w->isWindow() ? nullptr : w->parentWidget(), p);
    // Axes with a fixed value are placed from the model, and an axis that centre() has just set is
    // passed back unchanged. Only the top needs the offset, because a menu bar takes space above
    // and not at the side.
    const int below = parentClientTop(p);
    if (p.top != VAL_AUTO_CENTER && p.left != VAL_AUTO_CENTER)
        w->move(p.left, p.top + below);
    else if (p.top != VAL_AUTO_CENTER)
        w->move(w->x(), p.top + below);
    else if (p.left != VAL_AUTO_CENTER)
        w->move(p.left, w->y());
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

} // namespace korvo_ui

using namespace korvo_ui;

namespace {
// Makes the panel visible in the way its kind needs; DisplayPanel, InstallPopup and the
// ATTR_VISIBLE and ATTR_WINDOW_ZOOM changes all end up here.
void showPanel(Panel &p)
{
    QWidget *w = p.w;
    if (!w)
        return;
    if (p.isPage) {
        // The tab control belongs to the parent panel, so it is looked up there; showing a page
        // means selecting its tab.
        if (auto *tab = qobject_cast<QTabWidget *>(ControlWidget(p.parent, p.tabCtrl)))
            tab->setCurrentIndex(p.tabIndex);
        return;
    }
    if (w->isWindow()) {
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

// Ends a popup: the panel leaves the stack and is no longer modal.
void endPopup(Panel &p)
{
    // InstallPopup puts the handle on the stack before its interface step sets inPopup, so the
    // handle is removed even when the flag is still false.
    std::erase(popupStack(), p.handle);
    if (!p.inPopup)
        return;
    p.inPopup = false;
    QWidget *w = p.w;
    if (!w)
        return;
    if (w->isWindow()) {
        // Visibility must be read first, because endWindowModality hides the window. It comes back
        // only if the model still wants it visible, so a caller that is hiding the panel clears
        // p.visible beforehand.
        bool vis = w->isVisible();
        endWindowModality(w);
        if (vis && p.visible)
            w->show();
    } else if (p.home && w->parentWidget() != p.home) {
        // A child panel shown over another popup goes back to its parent.
        bool vis = w->isVisible();
        // Qt hides a widget when its parent changes, hence the visibility saved above and the show
        // below. A centred axis restarts at 0 of the home panel's client area.
        w->setParent(p.home);
        w->move(p.left == VAL_AUTO_CENTER ? 0 : p.left,
                (p.top == VAL_AUTO_CENTER ? 0 : p.top) + parentClientTop(p));
        if (vis && p.visible)
            w->show();
    }
}

void hideOnInterface(int panel)
{
    auto p = lockPanel(panel);
    if (!p || !p->w)
        return;
    // Cleared before endPopup, which would otherwise show the panel again.
    p->visible = false;
    endPopup(*p);
    if (!p->isPage)
        p->w->hide();
}
} // namespace

int DisplayPanel(int panel)
{
    auto p = lockPanel(panel);
    if (!p)
        return UIE_INVALID_PANEL;
    p->visible = true;
    // The lock is released before the work is handed over, and the job finds the panel again by
    // handle, so a panel discarded in between is simply skipped.
    p.lock.unlock();
    onInterface([panel] {
        if (auto pp = lockPanel(panel))
            showPanel(*pp);
    });
    return 0;
}

int HidePanel(int panel)
{
    {
        auto p = lockPanel(panel);
        if (!p)
            return UIE_INVALID_PANEL;
        p->visible = false;
        // Taken off the stack here and not only in endPopup, so that the next popup call already
        // sees the right newest popup.
        std::erase(popupStack(), panel);
    }
    onInterface([panel] { hideOnInterface(panel); });
    return 0;
}

int InstallPopup(int panel)
{
    auto p = lockPanel(panel);
    if (!p || p->isPage)
        return UIE_INVALID_PANEL;
    auto &stack = popupStack();
    // Installing a popup again moves it to the top instead of listing it twice: with 3 and 5 on
    // the stack, installing 3 leaves 5 and then 3. It also keeps the panel from being chosen as
    // its own host below.
    std::erase(stack, panel);
    // The window the newest popup shows in: a child panel installed over a
    // popup window is drawn inside that window, so it is seen and painted now.
    QWidget *host = nullptr;
    if (!stack.empty())
        if (Panel *top = findPanel(stack.back()); top && top->w)
            host = top->w->window();
    stack.push_back(panel);
    p->visible = true;
    p.lock.unlock();
    // The QPointer becomes null if the host window is deleted before this job runs; a child panel
    // is then shown where it already is.
    onInterface([panel, host = QPointer<QWidget>(host)] {
        auto pp = lockPanel(panel);
        if (!pp || !pp->w)
            return;
        QWidget *w = pp->w;
        pp->inPopup = true;
        if (w->isWindow()) {
            // Qt ignores a change of modality on a visible window until it is hidden and shown
            // again, which showPanel does at the end.
            if (w->isVisible())
                w->hide();
            w->setWindowModality(Qt::ApplicationModal);
        } else if (host && pp->home && host != pp->home->window()) {
            // Only a child whose home lies in another window is moved. It is centred in the host
            // without writing p.top and p.left, from which endPopup later places it at home.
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
    std::vector<int> ending;
    {
        Lock l(modelMutex());
        auto &stack = popupStack();
        if (stack.empty())
            return UIE_NOT_A_POPUP;
        // The handles are copied because HidePanel erases from the same stack. Newest go first: a
        // stack of 2, 7, 9 is ended as 9, 7, 2.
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
    // The left is not tried when setting the top fails.
    int rc = SetPanelAttribute(panel, ATTR_TOP, top);
    return rc ? rc : SetPanelAttribute(panel, ATTR_LEFT, left);
}

int SetPanelSize(int panel, int height, int width)
{
    int rc = SetPanelAttribute(panel, ATTR_HEIGHT, height);
    return rc ? rc : SetPanelAttribute(panel, ATTR_WIDTH, width);
}

// Stores the value in the model under the lock, then has the interface thread apply it to the
// widget. The extra argument must match the attribute: a string for ATTR_TITLE, a void pointer for
// ATTR_CALLBACK_DATA and an int for the rest.
int SetPanelAttribute(int panel, int attribute, ...)
{
    va_list ap;
    va_start(ap, attribute);
    auto p = lockPanel(panel);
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
    // Hiding through the attribute ends a popup's place on the stack at once, as HidePanel does.
    if (attribute == ATTR_VISIBLE && !p->visible)
        std::erase(popupStack(), panel);
    p.lock.unlock();
    onInterface([panel, attribute] {
        auto pp = lockPanel(panel);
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
            // The whole geometry is applied again, so a new width also recentres a panel whose
            // left is VAL_AUTO_CENTER.
            applyPanelGeometry(*pp);
            break;
        case ATTR_VISIBLE:
            if (pp->visible)
                showPanel(*pp);
            else {
                // hideOnInterface takes the lock itself, so this one is given up first.
                pp.lock.unlock();
                hideOnInterface(panel);
            }
            break;
        case ATTR_WINDOW_ZOOM:
            // For a hidden window the zoom is only stored; showPanel uses it when the window is
            // next shown.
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
                // Changing a window flag hides the window in Qt, so one that was visible has to be
                // shown again.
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
            // The colour is packed as 0xRRGGBB: 0x336699 gives red 51, green 102, blue 153.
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

// The caller's storage must fit the attribute: an int, a void pointer for ATTR_CALLBACK_DATA, or
// for the two strings a buffer with room for the text and its final null.
int GetPanelAttribute(int panel, int attribute, void *value)
{
    if (!value)
        return UIE_INVALID_VALUE;
    auto p = lockPanel(panel);
    if (!p)
        return UIE_INVALID_PANEL;
    // On the interface thread the window tells what the user changed.
    if (OnInterfaceThread() && p->w && !p->isPage) {
        QWidget *w = p->w;
        // The live values are written back to the model before the answer is read from it; a call
        // on another thread gets the values last stored.
        p->width = w->width();
        p->height = w->height() - p->clientTop;
        // A hidden panel keeps VAL_AUTO_CENTER so that it can still be centred later; once it is
        // visible, its real position replaces the marker.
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
    auto p = lockPanel(panel);
    if (!p)
        return UIE_INVALID_PANEL;
    p->cb = fn;
    p->cbData = callbackData;
    // Drops the callback name that addPanel read from the panel file, now that a function is given
    // directly.
    p->cbName.clear();
    return 0;
}

// ---------------------------------------------------------------- input mode

int SetInputMode(int panel, int control, int inputMode)
{
    auto p = lockPanel(panel);
    if (!p)
        return UIE_INVALID_PANEL;
    // The panel's flag and each control's flag are separate, so restoring input to the whole panel
    // leaves a control that was stopped by itself still stopped.
    if (control == VAL_ALL_OBJECTS) {
        p->inputOff = inputMode == 0;
        return 0;
    }
    Ctrl *c = findCtrl(panel, control);
    if (!c)
        return UIE_INVALID_CONTROL;
    c->inputOff = inputMode == 0;
    return 0;
}
