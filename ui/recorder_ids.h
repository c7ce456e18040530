// Constants of the dialogs that every recorder program's panel file holds
// (about box, password, error panel, wait message), mapped to the object
// names of the panel file. The core registers these tables under each
// program's panel file (RegisterRecorderPanelIds); a program adds the rows
// of its own controls, with ids from 1000 on.
//
// Each panel has a block of its own: the panel's resource id ends in 00 and
// its controls follow it. Ids 1 to 99 are kept for the main panel, the
// splash and the settings panels.
#pragma once

#include "panels.h"

// About box.
enum { ABOUT = 100 };
enum {
    ABOUT_NOTICE = 101,    // line 1: notice, text set by the program
    ABOUT_TITLE = 102,     // line 2: program title
    ABOUT_FIRMWARE = 103,  // line 3: "Firmware Info: %s "
    ABOUT_VERSION = 104,   // line 4: "Software Version: %s"
    ABOUT_COPYRIGHT = 105, // line 5: further text, as the panel file gives it
    ABOUT_SPARE = 106,     // hidden when the box opens
    ABOUT_OK = 107,        // OkAbout
};

// Service password dialog.
enum { PASSWORD = 200 };
enum {
    PASSWORD_PROMPT = 201,
    PASSWORD_ENTRY = 202,   // string control, made a password control at opening
    PASSWORD_OK = 203,      // PassOkCB
    PASSWORD_CANCEL = 204,  // PassCancelCB
};

// Error panel (DisplayErrorMsg).
enum { ERRPANEL = 300 };
enum {
    ERRPANEL_MSG = 301,
    ERRPANEL_OK = 302,  // closes the panel (OkAbout)
};

// Wait message, a child of the main panel.
enum { MAGICMSG = 400 };
enum {
    MAGICMSG_TEXT = 401,
};

inline constexpr PanelIdEntry RecorderDialogIds[] = {
    PANEL_ID(ABOUT, 0),
    PANEL_ID(ABOUT_NOTICE, ABOUT),
    PANEL_ID(ABOUT_TITLE, ABOUT),
    PANEL_ID(ABOUT_FIRMWARE, ABOUT),
    PANEL_ID(ABOUT_VERSION, ABOUT),
    PANEL_ID(ABOUT_COPYRIGHT, ABOUT),
    PANEL_ID(ABOUT_SPARE, ABOUT),
    PANEL_ID(ABOUT_OK, ABOUT),
    PANEL_ID(PASSWORD, 0),
    PANEL_ID(PASSWORD_PROMPT, PASSWORD),
    PANEL_ID(PASSWORD_ENTRY, PASSWORD),
    PANEL_ID(PASSWORD_OK, PASSWORD),
    PANEL_ID(PASSWORD_CANCEL, PASSWORD),
    PANEL_ID(ERRPANEL, 0),
    PANEL_ID(ERRPANEL_MSG, ERRPANEL),
    PANEL_ID(ERRPANEL_OK, ERRPANEL),
    PANEL_ID(MAGICMSG, 0),
    PANEL_ID(MAGICMSG_TEXT, MAGICMSG)
};
