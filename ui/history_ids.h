// Constants of the history panel file (history.ui): the panel and its
// controls, mapped to the object names of the panel file.
#pragma once

#include "panels.h"

enum { HISTORY = 1 };  // panel resource id

enum {
    HISTORY_LIST = 2,   // list box of event lines, key callback MsgBoxEvents
    HISTORY_INFO = 3,   // INFO LED
    HISTORY_WARN = 4,   // WARN LED
    HISTORY_ERR = 5,    // ERR LED
    HISTORY_ERASE = 6,  // EraseHistory
    HISTORY_FIND = 7,   // FindInHistory
    HISTORY_PRINT = 8,  // PrintHistory
    HISTORY_HIDE = 9,   // HideHistory
    HISTORY_TIMER = 10, // timer control, does no work
};

// Registered by the program that loads history.uir, from its start-up.
inline constexpr PanelIdEntry HistoryIds[] = {
    PANEL_ID(HISTORY, 0),
    PANEL_ID(HISTORY_LIST, HISTORY),
    PANEL_ID(HISTORY_INFO, HISTORY),
    PANEL_ID(HISTORY_WARN, HISTORY),
    PANEL_ID(HISTORY_ERR, HISTORY),
    PANEL_ID(HISTORY_ERASE, HISTORY),
    PANEL_ID(HISTORY_FIND, HISTORY),
    PANEL_ID(HISTORY_PRINT, HISTORY),
    PANEL_ID(HISTORY_HIDE, HISTORY),
    PANEL_ID(HISTORY_TIMER, HISTORY)};
