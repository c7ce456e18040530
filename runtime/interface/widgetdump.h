// A test aid, off by default: with KORVO_WIDGET_DUMP=<path> in the
// environment the interface thread writes, every 100 ms, a table of the
// visible windows and their widgets to <path> (through <path>.tmp and a
// rename, so a reader never sees half a table). The end-to-end scripts read
// it to find where to click and what a window shows. Lines, tab-separated:
//   seq <n>
//   <window title> <name> <class> <x> <y> <w> <h> <enabled 0/1> <visible 0/1> <value>
// x, y are global (screen) coordinates. <name> is the object name; a button
// without one is "button:<text>"; the tabs of a tab control are
// "<name>#tab<i>", the rows of an item view (a list, a ring's open list) are
// "<name>#<row>" with <name> the nearest named ancestor's, the entries of a
// menu bar or an open menu are "menu:<text>" ("&" removed from the texts).
// Each window's own row is named "window"; its value is "active" for the
// active window, then " focus=<name>" with the widget that has its focus.
#pragma once

// Starts the dump when the environment asks for it; called once the
// application object exists.
void StartWidgetDump(void);

// Writes the table now when the dump is on and the last one is 90 ms old or
// more. The blocking waits that keep the windows alive (with the timers held
// back) call it, so the table shows the windows during a device exchange too.
void WidgetDumpIfDue(void);
