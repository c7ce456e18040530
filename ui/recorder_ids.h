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
    {ABOUT, 0, "ABOUT"},
    {ABOUT_NOTICE, ABOUT, "ABOUT_NOTICE"},
    {ABOUT_TITLE, ABOUT, "ABOUT_TITLE"},
    {ABOUT_FIRMWARE, ABOUT, "ABOUT_FIRMWARE"},
    {ABOUT_VERSION, ABOUT, "ABOUT_VERSION"},
    {ABOUT_COPYRIGHT, ABOUT, "ABOUT_COPYRIGHT"},
    {ABOUT_SPARE, ABOUT, "ABOUT_SPARE"},
    {ABOUT_OK, ABOUT, "ABOUT_OK"},
    {PASSWORD, 0, "PASSWORD"},
    {PASSWORD_PROMPT, PASSWORD, "PASSWORD_PROMPT"},
    {PASSWORD_ENTRY, PASSWORD, "PASSWORD_ENTRY"},
    {PASSWORD_OK, PASSWORD, "PASSWORD_OK"},
    {PASSWORD_CANCEL, PASSWORD, "PASSWORD_CANCEL"},
    {ERRPANEL, 0, "ERRPANEL"},
    {ERRPANEL_MSG, ERRPANEL, "ERRPANEL_MSG"},
    {ERRPANEL_OK, ERRPANEL, "ERRPANEL_OK"},
    {MAGICMSG, 0, "MAGICMSG"},
    {MAGICMSG_TEXT, MAGICMSG, "MAGICMSG_TEXT"}
};
