// Constants of the configurator's panel file (lumetra.ui): its panels and
// their controls, mapped to the object names of the panel file; each
// constant's object name is its own name.
//
// Each panel has a block of its own: ids 1 to 49 the main panel, then the
// splash, the settings dialog, the about box and the wait message.
#pragma once

#include "panels.h"

// Main panel. The initial values of the unit parameters are the defaults.
enum { PANEL = 1 };
enum {
    PANEL_TIMER = 2,        // interface timer, AppTimer, 0.5 s, off until main enables it
    PANEL_TEMP = 3,         // temperature readout, double (QuartzReadout)
    PANEL_TEMP_UNIT = 4,    // "°F" / "°C"
    PANEL_HUM = 5,          // humidity readout, double (QuartzReadout)
    PANEL_HUM_UNIT = 6,     // "%RH"
    PANEL_SSI = 7,          // signal-strength readout, int; dimmed for a transmitter
    PANEL_SSI_CAPTION = 8,  // its companion: caption "Signal"
    PANEL_SID = 9,          // source identifier, int (SIDSelect)
    PANEL_DID = 10,         // destination identifier, int (DIDSelect); dimmed for a receiver
    PANEL_DID_CAPTION = 11, // its companion: caption "Destination ID"
    PANEL_FREQ = 12,        // frequency ring, text and channel value (FreqSelect)
    PANEL_ITX = 13,         // transmit interval, int, 10 (IntervalSelect)
    PANEL_RUN = 14,         // "__Run" / "__Stop" (RunCB)
    PANEL_PROGRAM = 15,     // ProgramCB
    PANEL_READ = 16,        // ReadCB
    PANEL_SETTINGS = 17,    // SettingsCB
    PANEL_ABOUTBTN = 18,    // AboutCB
    PANEL_QUIT = 19,        // QuitCB
    // The four further controls of the unit parameter group: the captions
    // of the source identifier, frequency and interval, and the group's title.
    PANEL_SID_CAPTION = 20,
    PANEL_FREQ_CAPTION = 21,
    PANEL_ITX_CAPTION = 22,
    PANEL_PARAM_TITLE = 23,
};

// Splash panel.
enum { SPLASH = 50 };
enum {
    SPLASH_PICTURE = 51,  // picture ring, made an animation at start
};

// Settings dialog, loaded each time it opens. Initial values are the
// program's default settings.
enum { SETTINGS = 60 };
enum {
    SETTINGS_COM = 61,       // list, label = port name, value = port number; "COM1" = 1 (AvailableCom)
    SETTINGS_SOUND = 62,     // check box, 1
    SETTINGS_HISTORY = 63,   // check box, 1
    SETTINGS_TEMPUNIT = 64,  // ring: "Fahrenheit" = 0, "Celsius" = 1
    SETTINGS_OK = 65,        // SettingsOkCB
    SETTINGS_CANCEL = 66,    // Cancel
};

// About box.
enum { ABOUT = 100 };
enum {
    ABOUT_NOTICE = 101,     // line at top 100, text set by the program
    ABOUT_TITLE = 102,      // top 130
    ABOUT_FIRMWARE = 103,   // top 160: "Firmware Info: %s "
    ABOUT_VERSION = 104,    // top 190: "Software Version: %s"
    ABOUT_COPYRIGHT = 105,  // top 220, as the panel file gives it
    ABOUT_OK = 106,         // top 260, OkAbout
    ABOUT_SPARE = 107,      // hidden when the box opens
};

// Wait message, a child of the main panel.
enum { MAGICMSG = 400 };
enum {
    MAGICMSG_TEXT = 401,
};

// Registered by the program that loads lumetra.uir, from its start-up.
inline constexpr PanelIdEntry LumetraIds[] = {
    PANEL_ID(PANEL, 0),
    PANEL_ID(PANEL_TIMER, PANEL),
    PANEL_ID(PANEL_TEMP, PANEL),
    PANEL_ID(PANEL_TEMP_UNIT, PANEL),
    PANEL_ID(PANEL_HUM, PANEL),
    PANEL_ID(PANEL_HUM_UNIT, PANEL),
    PANEL_ID(PANEL_SSI, PANEL),
    PANEL_ID(PANEL_SSI_CAPTION, PANEL),
    PANEL_ID(PANEL_SID, PANEL),
    PANEL_ID(PANEL_DID, PANEL),
    PANEL_ID(PANEL_DID_CAPTION, PANEL),
    PANEL_ID(PANEL_FREQ, PANEL),
    PANEL_ID(PANEL_ITX, PANEL),
    PANEL_ID(PANEL_RUN, PANEL),
    PANEL_ID(PANEL_PROGRAM, PANEL),
    PANEL_ID(PANEL_READ, PANEL),
    PANEL_ID(PANEL_SETTINGS, PANEL),
    PANEL_ID(PANEL_ABOUTBTN, PANEL),
    PANEL_ID(PANEL_QUIT, PANEL),
    PANEL_ID(PANEL_SID_CAPTION, PANEL),
    PANEL_ID(PANEL_FREQ_CAPTION, PANEL),
    PANEL_ID(PANEL_ITX_CAPTION, PANEL),
    PANEL_ID(PANEL_PARAM_TITLE, PANEL),
    PANEL_ID(SPLASH, 0),
    PANEL_ID(SPLASH_PICTURE, SPLASH),
    PANEL_ID(SETTINGS, 0),
    PANEL_ID(SETTINGS_COM, SETTINGS),
    PANEL_ID(SETTINGS_SOUND, SETTINGS),
    PANEL_ID(SETTINGS_HISTORY, SETTINGS),
    PANEL_ID(SETTINGS_TEMPUNIT, SETTINGS),
    PANEL_ID(SETTINGS_OK, SETTINGS),
    PANEL_ID(SETTINGS_CANCEL, SETTINGS),
    PANEL_ID(ABOUT, 0),
    PANEL_ID(ABOUT_NOTICE, ABOUT),
    PANEL_ID(ABOUT_TITLE, ABOUT),
    PANEL_ID(ABOUT_FIRMWARE, ABOUT),
    PANEL_ID(ABOUT_VERSION, ABOUT),
    PANEL_ID(ABOUT_COPYRIGHT, ABOUT),
    PANEL_ID(ABOUT_OK, ABOUT),
    PANEL_ID(ABOUT_SPARE, ABOUT),
    PANEL_ID(MAGICMSG, 0),
    PANEL_ID(MAGICMSG_TEXT, MAGICMSG)};
