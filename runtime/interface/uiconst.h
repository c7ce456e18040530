// Constants of the user-interface calls: events, attributes, values, key
// codes, control styles and error codes. The numbering is our own.
#pragma once

#include <climits>

// Events delivered to control, panel and timer callbacks.
enum {
    EVENT_NONE = 0,
    EVENT_COMMIT = 1,
    EVENT_VAL_CHANGED = 2,
    EVENT_LEFT_CLICK = 3,
    EVENT_LEFT_DOUBLE_CLICK = 4,
    EVENT_RIGHT_CLICK = 5,
    EVENT_KEYPRESS = 7,
    EVENT_GOT_FOCUS = 8,
    EVENT_LOST_FOCUS = 9,
    EVENT_IDLE = 10,
    EVENT_CLOSE = 11,
    EVENT_DISCARD = 12,
    EVENT_TIMER_TICK = 20,
};

// Key codes (EVENT_KEYPRESS event data 1, ATTR_SHORTCUT_KEY). A printable
// key is its character code; the others are virtual keys; modifiers are or-ed.
enum {
    VAL_ASCII_KEY_MASK = 0x00FF,
    VAL_VKEY_MASK = 0xFF00,
    VAL_BACKSPACE_VKEY = 0x0100,
    VAL_TAB_VKEY = 0x0200,
    VAL_ENTER_VKEY = 0x0300,
    VAL_ESC_VKEY = 0x0400,
    VAL_UP_ARROW_VKEY = 0x0500,
    VAL_DOWN_ARROW_VKEY = 0x0600,
    VAL_LEFT_ARROW_VKEY = 0x0700,
    VAL_RIGHT_ARROW_VKEY = 0x0800,
    VAL_PAGE_UP_VKEY = 0x0900,
    VAL_PAGE_DOWN_VKEY = 0x0A00,
    VAL_HOME_VKEY = 0x0B00,
    VAL_END_VKEY = 0x0C00,
    VAL_INSERT_VKEY = 0x0D00,
    VAL_FWD_DELETE_VKEY = 0x0E00,
    VAL_F1_VKEY = 0x1000,  // F1..F12 follow in steps of 0x100
    VAL_SHIFT_MODIFIER = 0x10000,
    VAL_MENUKEY_MODIFIER = 0x20000,  // Ctrl
    VAL_ALT_MODIFIER = 0x40000,
    VAL_NO_KEY = 0,
};

// Data types of control values (ATTR_DATA_TYPE).
enum {
    VAL_CHAR = 1,
    VAL_SHORT_INTEGER = 2,
    VAL_INTEGER = 3,
    VAL_UNSIGNED_INTEGER = 4,
    VAL_FLOAT = 5,
    VAL_DOUBLE = 6,
    VAL_STRING = 7,
};

// Control attributes.
enum {
    ATTR_LABEL_TEXT = 100,      // const char *; "__" marks the access key
    ATTR_DIMMED = 101,          // int
    ATTR_VISIBLE = 102,         // int
    ATTR_LABEL_COLOR = 103,     // int RGB (command button text)
    ATTR_TEXT_COLOR = 104,      // int RGB
    ATTR_TEXT_BGCOLOR = 105,    // int RGB
    ATTR_CMD_BUTTON_COLOR = 106,// int RGB (button face)
    ATTR_ON_COLOR = 107,        // int RGB (LED)
    ATTR_OFF_COLOR = 108,       // int RGB (LED)
    ATTR_TOP = 109,             // int
    ATTR_LEFT = 110,            // int
    ATTR_WIDTH = 111,           // int
    ATTR_HEIGHT = 112,          // int
    ATTR_SHORTCUT_KEY = 113,    // int key code with modifiers, 0 = none
    ATTR_ZPLANE_POSITION = 114, // int; 0 = in front of all others
    ATTR_PRECISION = 115,       // int digits after the point
    ATTR_MIN_VALUE = 116,       // the control's data type (int or double)
    ATTR_MAX_VALUE = 117,       // the control's data type
    ATTR_MAX_ENTRY_LENGTH = 118,// int; -1 = no limit
    ATTR_DATA_TYPE = 119,       // int VAL_INTEGER ... (get only)
    ATTR_ENABLED = 120,         // int (timer control)
    ATTR_INTERVAL = 121,        // double seconds (timer control)
    ATTR_TEXT_FONT = 122,       // const char * font name
    ATTR_CONSTANT_NAME = 123,   // char * (get only), also a panel attribute
    ATTR_CTRL_MODE = 124,       // int VAL_HOT / VAL_INDICATOR
    ATTR_STRING_TEXT_LENGTH = 125, // int (get only): length of a string value
    ATTR_NUM_ITEMS = 126,       // int (get only)
    ATTR_CALLBACK_DATA = 127,   // void *

    // Panel attributes (ATTR_TITLE ... plus the geometry, visible and dimmed
    // attributes above).
    ATTR_TITLE = 200,           // const char *
    ATTR_WINDOW_ZOOM = 201,     // int VAL_NO_ZOOM / VAL_MAXIMIZE / VAL_MINIMIZE
    ATTR_TITLEBAR_VISIBLE = 202,// int
    ATTR_SIZABLE = 203,         // int
    ATTR_MOVABLE = 204,         // int
    ATTR_BACKCOLOR = 205,       // int RGB
    ATTR_FRAME_STYLE = 206,     // int VAL_OUTLINED_FRAME / VAL_HIDDEN_FRAME
    ATTR_PANEL_PARENT = 207,    // int (get only)
    ATTR_ACTIVE = 208,          // int (get only)

    // Menu items.
    ATTR_CHECKED = 300,         // int
    ATTR_ITEM_NAME = 301,       // const char *

    // Printing.
    ATTR_ORIENTATION = 400,     // int VAL_PORTRAIT / VAL_LANDSCAPE
    ATTR_PRINT_AREA_HEIGHT = 401, // int mm*10 or VAL_USE_ENTIRE_PAPER
    ATTR_PRINT_AREA_WIDTH = 402,  // int mm*10 or VAL_USE_ENTIRE_PAPER
    ATTR_PRINT_FONT = 403,      // const char *
};

enum {
    VAL_AUTO_CENTER = INT_MIN,  // ATTR_TOP / ATTR_LEFT of a panel
    VAL_NO_ZOOM = 0,
    VAL_MAXIMIZE = 1,
    VAL_MINIMIZE = 2,
    VAL_OUTLINED_FRAME = 0,
    VAL_HIDDEN_FRAME = 1,
    VAL_HOT = 0,
    VAL_INDICATOR = 1,
    VAL_PORTRAIT = 0,
    VAL_LANDSCAPE = 1,
    VAL_USE_ENTIRE_PAPER = -1,
    VAL_FULLPAGE = 1,           // PrintCtrl scaling: fill the page
    VAL_INTEGRAL_SCALE = 0,     // PrintCtrl scaling: natural size
    VAL_ALL_OBJECTS = -1,       // SetInputMode: every control of the panel
};

// Font names understood by ATTR_TEXT_FONT and GetTextDisplaySize.
#define VAL_APP_META_FONT "NIAppMetaFont"
#define VAL_DIALOG_META_FONT "NIDialogMetaFont"

// Colours.
enum {
    VAL_BLACK = 0x000000, VAL_WHITE = 0xFFFFFF, VAL_RED = 0xFF0000,
    VAL_GREEN = 0x00FF00, VAL_BLUE = 0x0000FF, VAL_YELLOW = 0xFFFF00,
    VAL_LT_GRAY = 0xCCCCCC, VAL_GRAY = 0x808080,
};

// Control styles for NewCtrl.
enum {
    CTRL_TEXT_MSG = 1,
    CTRL_NUMERIC = 2,
    CTRL_NUMERIC_INDICATOR = 3,
    CTRL_STRING = 4,
    CTRL_SQUARE_COMMAND_BUTTON = 5,
    CTRL_CHECK_BOX = 6,
    CTRL_LED = 7,
    CTRL_RING = 8,
    CTRL_LIST = 9,
    CTRL_TIMER = 10,
};

// Error codes of the user-interface calls (GetUILErrorString gives the text).
enum {
    UIE_NO_ERROR = 0,
    UIE_NOT_INITIALISED = -1,
    UIE_FILE_NOT_FOUND = -2,
    UIE_BAD_FILE = -3,
    UIE_NO_SUCH_PANEL = -4,
    UIE_NO_ID_TABLE = -5,
    UIE_INVALID_PANEL = -6,
    UIE_INVALID_CONTROL = -7,
    UIE_INVALID_ATTRIBUTE = -8,
    UIE_WRONG_CONTROL_TYPE = -9,
    UIE_INDEX_OUT_OF_RANGE = -10,
    UIE_LIST_EMPTY = -11,
    UIE_INVALID_VALUE = -12,
    UIE_INVALID_MENU = -13,
    UIE_NOT_A_POPUP = -14,
    UIE_INPUT_BLOCKED = -15,
    UIE_NO_CALLBACK = -16,
    UIE_NO_PRINTER = -20,
    UIE_PRINT_CANCELLED = -21,
    UIE_PRINT_FAILED = -22,
    UIE_CANNOT_OPEN_FILE = -23,
    UIE_DIALOG_FAILED = -30,
};

// Callback forms.
typedef int (*CtrlCallbackPtr)(int panel, int control, int event, void *callbackData,
                               int eventData1, int eventData2);
typedef int (*PanelCallbackPtr)(int panel, int event, void *callbackData, int eventData1,
                                int eventData2);
typedef void (*MenuCallbackPtr)(int menuBar, int menuItem, void *callbackData, int panel);
