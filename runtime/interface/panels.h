// Panels: loaded by name from Qt Designer files in ui/, shown, hidden,
// installed as modal popups, addressed by integer handles; menu bars.
//
// Panel files: "<name>.uir" in a call stands for <dir>/<name>.ui, where <dir>
// is $KORVO_UI_DIR when set, else the "ui" folder beside the executable.
// Every object that a program addresses carries its constant name as its
// object name; the program's ids header maps the constants to those names
// (an inline PanelIdEntry table), which the program registers from its
// start-up (RegisterPanelIds); nothing registers before main. Every function
// may be called from any thread.
//
// A panel's menu bar (a QMenuBar among the panel's children in its file) runs
// along the top of the panel's window, above the panel: the tops of the
// panel's controls and child panels, in the file and in the calls, count from
// below the bar, and the panel's height leaves the bar out.
#pragma once

#include "uiconst.h"

#include <functional>
#include <span>
#include <string>

class QWidget;

// One row of a panel file's id table: constant, the constant of the panel,
// tab page or menu bar it belongs to (0 for a panel), object name.
struct PanelIdEntry {
    int id;
    int parent;
    const char *name;
};
// A row of an id table, named by its own constant: PANEL_ID(PANEL_GO, PANEL).
#define PANEL_ID(constant, parent) PanelIdEntry{constant, parent, #constant}

// Registers the id table of a panel file ("zelkfosk.uir" or "zelkfosk").
bool RegisterPanelIds(const char *fileName, const PanelIdEntry *table, int count);

// Loads every panel of a file and checks that every constant of its table
// names an object of the right panel. Returns the number of constants that
// do not resolve (names listed in *missing), or a negative load error.
int CheckPanelIds(const char *fileName, std::string *missing);

// Factories for control classes that other modules provide (the strip chart).
void RegisterCustomControl(const char *className, std::function<QWidget *(QWidget *)> factory);

// Callbacks named by the "korvoCallback" property of a control, panel or
// menu item in a panel file.
void RegisterCallback(const char *name, CtrlCallbackPtr fn);
void RegisterCallback(const char *name, PanelCallbackPtr fn);
void RegisterCallback(const char *name, MenuCallbackPtr fn);

// One row of a program's callback list: a name and the function of the kind
// that the panel file's object needs (the other two null).
struct NamedCallback {
    const char *name;
    CtrlCallbackPtr ctrl = nullptr;
    PanelCallbackPtr panel = nullptr;
    MenuCallbackPtr menu = nullptr;
};
// Registers every row, each taking the place of what its name held.
void RegisterCallbacks(std::span<const NamedCallback> callbacks);

// The function a name stands for now, or nullptr.
CtrlCallbackPtr FindCtrlCallback(const char *name);
PanelCallbackPtr FindPanelCallback(const char *name);
MenuCallbackPtr FindMenuCallback(const char *name);

// Returns a panel handle > 0, or a negative UIE_ code. A parent panel makes
// the new panel a child drawn inside the parent's window.
int LoadPanel(int parentPanel, const char *fileName, int panelResourceId);
int NewPanel(int parentPanel, const char *title, int top, int left, int height, int width);
int DiscardPanel(int panel);
// Every panel still loaded, as the run-time discards them when it closes.
void DiscardAllPanels(void);
int DisplayPanel(int panel);
int HidePanel(int panel);

// Makes a panel modal and shows it; returns at once. Popups stack: input goes
// to the newest one only. HidePanel, DiscardPanel or RemovePopup end it.
int InstallPopup(int panel);
// Ends the newest popup (all of them when removeAll is non-zero).
int RemovePopup(int removeAll);

int SetPanelPos(int panel, int top, int left);
int SetPanelSize(int panel, int height, int width);
int SetPanelAttribute(int panel, int attribute, ...);
int GetPanelAttribute(int panel, int attribute, void *value);
int InstallPanelCallback(int panel, PanelCallbackPtr fn, void *callbackData);

// Tab pages are panels.
int GetPanelHandleFromTabPage(int panel, int tabControl, int pageIndex, int *pageHandle);
int SetActiveTabPage(int panel, int tabControl, int pageIndex);
int GetActiveTabPage(int panel, int tabControl, int *pageIndex);

// Menu bars.
int GetPanelMenuBar(int panel);
int SetMenuBarAttribute(int menuBar, int menuItem, int attribute, ...);
int GetMenuBarAttribute(int menuBar, int menuItem, int attribute, void *value);
int InstallMenuCallback(int menuBar, int menuItem, MenuCallbackPtr fn, void *callbackData);
// Chooses a menu item as the user would (for tests). Returns 0, or a negative
// code when there is no such item or it cannot be chosen now.
int TriggerMenu(int menuBar, int menuItem);

// Stops (0) or restores (1) user input to one control, or to every control of
// the panel with VAL_ALL_OBJECTS (-1), without greying them.
int SetInputMode(int panel, int control, int inputMode);

// The widget of a panel or control, for modules that draw their own (charts,
// printing). Interface thread only; nullptr when unknown.
QWidget *PanelWidget(int panel);
QWidget *ControlWidget(int panel, int control);
