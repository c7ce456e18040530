// Internal model of the panel layer, shared by ui_model.cpp, ui_registries.cpp,
// the panel_*.cpp and ctrl_*.cpp files, menus.cpp, printing.cpp, password.cpp
// and animation.cpp. Not for the programs.
//
// Every panel and control has a model under one mutex: values, list items and
// attributes. A call on the interface thread changes the model and the widget
// at once; a call from another thread changes the model and posts the widget
// update, so a following query on that thread sees what it just set.
#pragma once

#include "uiconst.h"

#include <QAction>
#include <QColor>
#include <QFont>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QString>
#include <QTabWidget>
#include <QWidget>

#include <cstdarg>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class QListWidgetItem;
struct PanelIdEntry;

namespace korvo_ui {

// Windows-1252 at our API, Unicode inside Qt.
QString fromCp1252(const std::string &s);
QString fromCp1252(const char *s);
std::string toCp1252(const QString &s);
// "__" access-key marker to Qt's "&" ("&" itself doubled).
QString labelToQt(const std::string &label);
// Qt's "&" access-key marker back to "__" ("&&" to "&").
std::string labelFromQt(const QString &text);
// Splits the ESC "fg" RRGGBB colour marker off a list label: returns the
// text to show and sets colour (-1 when there is no marker).
QString stripColourMarker(const std::string &label, int *colour);

enum class Kind { Button, Check, Numeric, String, TextMsg, Led, Ring, List, Tab, Timer,
                  PictRing, Chart, Other };

struct Item {
    std::string label;
    int i = 0;
    double d = 0;
    std::string s;
};

struct Ctrl {
    int id = 0;
    std::string name;
    Kind kind = Kind::Other;
    QPointer<QWidget> w;
    int type = VAL_INTEGER;
    // value
    int ival = 0;
    double dval = 0;
    std::string sval;
    double committed = 0;  // numeric value at the last commit or program set
    std::string committedS;  // string value at the last commit or program set
    bool enterPending = false;
    std::vector<Item> items;  // rings and list boxes
    int index = -1;
    bool itemsPosted = false;
    // attributes
    std::string label;
    bool dimmed = false;
    bool visible = true;
    int labelColor = -1, textColor = -1, textBg = -1, faceColor = -1;
    int onColor = 0xFF0000, offColor = 0x404040;
    int top = 0, left = 0, width = 0, height = 0;
    int shortcut = 0;
    int zplane = 0;
    int precision = 0;
    double minv = -1e300, maxv = 1e300;
    int maxLen = -1;
    bool timerEnabled = false;
    double interval = 0;
    std::string font = VAL_DIALOG_META_FONT;
    int mode = VAL_HOT;
    bool inputOff = false;  // SetInputMode on this control
    // callback
    CtrlCallbackPtr cb = nullptr;
    void *cbData = nullptr;
    std::string cbName;
    bool password = false;
};

struct Panel {
    int handle = 0;
    int parent = 0;           // parent panel handle, 0 = top level
    int resourceId = 0;
    std::string file;
    std::string constName;
    QPointer<QWidget> w;
    QPointer<QWidget> home;   // where a child panel lives when not a popup
    bool isPage = false;      // a tab page: parent is the panel of the tab control
    int tabCtrl = 0;
    int tabIndex = -1;
    std::map<int, Ctrl> ctrls;
    int menuBar = 0;
    // The height of the menu bar along the top of the panel's widget (0 when
    // it has none). The panel's coordinates, those of its controls and of its
    // child panels, count from below it: the widget is that much taller than
    // the panel, and everything in it stands that much lower.
    int clientTop = 0;
    PanelCallbackPtr cb = nullptr;
    void *cbData = nullptr;
    std::string cbName;
    bool inputOff = false;
    bool inPopup = false;
    // attributes
    std::string title;
    int top = 0, left = 0, width = 0, height = 0;
    bool visible = false;
    int zoom = VAL_NO_ZOOM;
    bool dimmed = false;
    bool titleBar = true, sizable = true, movable = true;
    int backColor = -1;
    int frame = VAL_OUTLINED_FRAME;
    std::vector<std::string> missing;  // ids of the table not found at load
    int nextNewCtrl = 10000;
};

struct MenuItem {
    int id = 0;
    QPointer<QAction> action;
    MenuCallbackPtr cb = nullptr;
    void *cbData = nullptr;
    std::string cbName;
    bool dimmed = false;
    bool checked = false;
};

struct MenuBar {
    int handle = 0;
    int panel = 0;
    QPointer<QMenuBar> bar;
    std::map<int, MenuItem> items;
    bool dimmed = false;
};

std::recursive_mutex &modelMutex();
using Lock = std::unique_lock<std::recursive_mutex>;

// Lookups; the caller holds the model mutex.
Panel *findPanel(int handle);
Ctrl *findCtrl(int panel, int ctrl);
MenuBar *findMenuBar(int handle);
std::map<int, std::unique_ptr<Panel>> &panelTable();
std::map<int, std::unique_ptr<MenuBar>> &menuTable();
int newHandle();

// A panel, control or menu bar found under the model mutex. The mutex stays
// held for as long as the reference lives, or until lock.unlock(); what it
// found is not touched after that. False when it is not there.
template <class T>
struct ModelRef {
    Lock lock;
    T *ptr = nullptr;
    explicit operator bool() const { return ptr != nullptr; }
    T *operator->() const { return ptr; }
    T &operator*() const { return *ptr; }
};
using CtrlRef = ModelRef<Ctrl>;
using PanelRef = ModelRef<Panel>;
using MenuBarRef = ModelRef<MenuBar>;

// Each takes the model mutex, then looks its part up.
inline CtrlRef lockCtrl(int panel, int ctrl)
{
    CtrlRef ref{Lock(modelMutex())};
    ref.ptr = findCtrl(panel, ctrl);
    return ref;
}
inline PanelRef lockPanel(int handle)
{
    PanelRef ref{Lock(modelMutex())};
    ref.ptr = findPanel(handle);
    return ref;
}
inline MenuBarRef lockMenuBar(int handle)
{
    MenuBarRef ref{Lock(modelMutex())};
    ref.ptr = findMenuBar(handle);
    return ref;
}

// Runs a widget update on the interface thread: at once there, posted from
// any other thread.
void onInterface(std::function<void()> f);
// Shows a control's change: at once where the interface thread made it of
// its own, as it may block right after the call; with the window's next
// paint inside a call another thread posted (a reply the serial reader
// hands over, a value a timer thread set), so that what one reply changes,
// readouts and charts alike, is drawn in one pass.
void showChange(QWidget *w);

// Registration of a widget as a control of a panel (interface thread, lock held).
Ctrl &registerControl(Panel &p, int id, const std::string &name, QWidget *w);
// Applies the model of a control to its widget (interface thread).
void applyValue(int panel, int ctrl);
void applyItems(int panel, int ctrl);
void applyAttribute(int panel, int ctrl, int attr);

// True when a user action on this control may reach its callback now.
bool inputAllowed(int panel, int ctrl);
// Calls a control callback (no lock held); returns its result or 0.
int fireCtrl(int panel, int ctrl, int event, int d1, int d2);
int firePanel(int panel, int event, int d1, int d2);

// Resolves a callback registered by name.
CtrlCallbackPtr lookupCtrlCallback(const std::string &name);
PanelCallbackPtr lookupPanelCallback(const std::string &name);
MenuCallbackPtr lookupMenuCallback(const std::string &name);
// The key a panel file's id table is registered under: its name without
// folder or extension, in lower case.
std::string panelFileKey(const char *fileName);
// Copies the id table registered for a panel file; false when there is none.
bool panelIdTable(const char *fileName, std::vector<PanelIdEntry> &table);
// The factory registered for a custom control class, empty for none.
std::function<QWidget *(QWidget *)> customControlFactory(const std::string &className);

// The helpers below are shared by the ctrl_*.cpp files.
// Data types of a value.
inline bool isIntType(int t)
{
    return t == VAL_CHAR || t == VAL_SHORT_INTEGER || t == VAL_INTEGER || t == VAL_UNSIGNED_INTEGER;
}
inline bool isRealType(int t)
{
    return t == VAL_FLOAT || t == VAL_DOUBLE;
}
// A colour of ours (0xRRGGBB) as Qt's.
inline QColor colourOf(int rgb)
{
    return QColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

// The control that a widget or one of its children belongs to (and its panel
// in *panel), 0 for none.
int ctrlOf(QObject *o, int *panel);
// A line of a list box, in the colour of the label's marker.
QListWidgetItem *makeListItem(const std::string &label);
// Interface thread: set while a simulated key press whose callback already
// ran goes on to the control; the result of the commit callback of the last
// click.
extern bool bypassKeys;
extern int clickResult;

// The model of the values and items (lock held).
// The error for a control that is not there: its panel may be missing too.
int missingCtrl(int panel);
// Copies the selected item's value into the control's value.
void takeItemValue(Ctrl &c);
// Holds a value set by the program within the control's range and length.
void coerce(Ctrl &c);
// Reads a value argument of the control's data type into an item.
void readArg(int type, va_list ap, Item &it);
bool sameValue(int type, const Item &a, const Item &b);
// Writes a value of the data type to the program's variable.
void writeValue(int type, int i, double d, const std::string &s, void *out);
// The items of a ring or list box to its widget: at once on the interface
// thread, else posted once.
void postItems(int panel, Ctrl &c);

// Key code of ours for a Qt key event, 0 for none.
int keyCode(int qtKey, Qt::KeyboardModifiers mods, const QString &text);
int qtKeyFromCode(int code, Qt::KeyboardModifiers *mods);

// Forgets the controls of a discarded panel (lock held).
void dropPanelModel(int handle);

// The panel that a tab page belongs to (the panel itself otherwise).
int ownerPanel(int handle);
// How much lower than its own top a child panel stands in its parent's
// widget: the parent's menu bar, while the panel is at home in its parent
// (lock held).
int parentClientTop(const Panel &p);
// The panel's size and position to its widget (interface thread, lock held).
void applyPanelGeometry(Panel &p);
// Hides a popup window and ends its modality (interface thread).
void endWindowModality(QWidget *w);
// Installed popups, oldest first (lock held).
std::vector<int> &popupStack();
// Font of a font name (the meta fonts are the application font).
QFont fontFor(const std::string &name);
// Result of the panel callback for a close by the user (interface thread).
int handleUserClose(int panel);

} // namespace korvo_ui
