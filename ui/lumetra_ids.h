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
    {PANEL, 0, "PANEL"},
    {PANEL_TIMER, PANEL, "PANEL_TIMER"},
    {PANEL_TEMP, PANEL, "PANEL_TEMP"},
    {PANEL_TEMP_UNIT, PANEL, "PANEL_TEMP_UNIT"},
    {PANEL_HUM, PANEL, "PANEL_HUM"},
    {PANEL_HUM_UNIT, PANEL, "PANEL_HUM_UNIT"},
    {PANEL_SSI, PANEL, "PANEL_SSI"},
    {PANEL_SSI_CAPTION, PANEL, "PANEL_SSI_CAPTION"},
    {PANEL_SID, PANEL, "PANEL_SID"},
    {PANEL_DID, PANEL, "PANEL_DID"},
    {PANEL_DID_CAPTION, PANEL, "PANEL_DID_CAPTION"},
    {PANEL_FREQ, PANEL, "PANEL_FREQ"},
    {PANEL_ITX, PANEL, "PANEL_ITX"},
    {PANEL_RUN, PANEL, "PANEL_RUN"},
    {PANEL_PROGRAM, PANEL, "PANEL_PROGRAM"},
    {PANEL_READ, PANEL, "PANEL_READ"},
    {PANEL_SETTINGS, PANEL, "PANEL_SETTINGS"},
    {PANEL_ABOUTBTN, PANEL, "PANEL_ABOUTBTN"},
    {PANEL_QUIT, PANEL, "PANEL_QUIT"},
    {PANEL_SID_CAPTION, PANEL, "PANEL_SID_CAPTION"},
    {PANEL_FREQ_CAPTION, PANEL, "PANEL_FREQ_CAPTION"},
    {PANEL_ITX_CAPTION, PANEL, "PANEL_ITX_CAPTION"},
    {PANEL_PARAM_TITLE, PANEL, "PANEL_PARAM_TITLE"},
    {SPLASH, 0, "SPLASH"},
    {SPLASH_PICTURE, SPLASH, "SPLASH_PICTURE"},
    {SETTINGS, 0, "SETTINGS"},
    {SETTINGS_COM, SETTINGS, "SETTINGS_COM"},
    {SETTINGS_SOUND, SETTINGS, "SETTINGS_SOUND"},
    {SETTINGS_HISTORY, SETTINGS, "SETTINGS_HISTORY"},
    {SETTINGS_TEMPUNIT, SETTINGS, "SETTINGS_TEMPUNIT"},
    {SETTINGS_OK, SETTINGS, "SETTINGS_OK"},
    {SETTINGS_CANCEL, SETTINGS, "SETTINGS_CANCEL"},
    {ABOUT, 0, "ABOUT"},
    {ABOUT_NOTICE, ABOUT, "ABOUT_NOTICE"},
    {ABOUT_TITLE, ABOUT, "ABOUT_TITLE"},
    {ABOUT_FIRMWARE, ABOUT, "ABOUT_FIRMWARE"},
    {ABOUT_VERSION, ABOUT, "ABOUT_VERSION"},
    {ABOUT_COPYRIGHT, ABOUT, "ABOUT_COPYRIGHT"},
    {ABOUT_OK, ABOUT, "ABOUT_OK"},
    {ABOUT_SPARE, ABOUT, "ABOUT_SPARE"},
    {MAGICMSG, 0, "MAGICMSG"},
    {MAGICMSG_TEXT, MAGICMSG, "MAGICMSG_TEXT"}};
