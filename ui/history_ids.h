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
    {HISTORY, 0, "HISTORY"},
    {HISTORY_LIST, HISTORY, "HISTORY_LIST"},
    {HISTORY_INFO, HISTORY, "HISTORY_INFO"},
    {HISTORY_WARN, HISTORY, "HISTORY_WARN"},
    {HISTORY_ERR, HISTORY, "HISTORY_ERR"},
    {HISTORY_ERASE, HISTORY, "HISTORY_ERASE"},
    {HISTORY_FIND, HISTORY, "HISTORY_FIND"},
    {HISTORY_PRINT, HISTORY, "HISTORY_PRINT"},
    {HISTORY_HIDE, HISTORY, "HISTORY_HIDE"},
    {HISTORY_TIMER, HISTORY, "HISTORY_TIMER"}};
