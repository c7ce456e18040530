// Constants of the main window and splash panels that every recorder
// program's panel file holds (zelkfosk-main.ui, say); each constant's object
// name is its own name. A constant whose row is not in this table (the
// branding switch) belongs to the programs that list it among their own.
#pragma once

#include "panels.h"

// Main panel.
enum { PANEL = 1 };
enum {
    PANEL_GO = 2,          // GoCB: FIND / GO / STOP
    PANEL_SETTINGS = 3,    // SettingsCB
    PANEL_ABOUTBTN = 4,    // VersionCB
    PANEL_QUIT = 5,        // QuitCB
    PANEL_PRINT1 = 6,      // PrintChart, chart 1
    PANEL_PRINT2 = 7,      // PrintChart, chart 2
    PANEL_CHART1 = 8,      // temperature strip chart, 3 traces
    PANEL_CHART2 = 9,      // humidity strip chart, 3 traces
    PANEL_TEMP = 10,       // temperature readout (QuartzReadout)
    PANEL_HUM = 11,        // humidity readout (QuartzReadout)
    PANEL_TEMP_UNIT = 12,  // "°C" / "°F"
    PANEL_HUM_UNIT = 13,   // "%RH"
    PANEL_LINK = 14,       // link LED
    PANEL_ALM_TH = 15,     // alarm LEDs: temperature high, low; humidity high, low
    PANEL_ALM_TL = 16,
    PANEL_ALM_HH = 17,
    PANEL_ALM_HL = 18,
    PANEL_SP_TL = 19,      // setpoint readouts
    PANEL_SP_TH = 20,
    PANEL_SP_HL = 21,
    PANEL_SP_HH = 22,
    PANEL_WRAP1 = 23,      // chart-wrapped marks
    PANEL_WRAP2 = 24,
    PANEL_RANGE1 = 25,     // out-of-range marks
    PANEL_RANGE2 = 26,
    PANEL_LOGFULL = 27,    // log-full mark
    PANEL_TOTAL = 28,      // total-chart-time text
    PANEL_INTERVAL = 29,   // time-interval field (read into the log header)
    PANEL_COMP1 = 30,      // companion controls of the chart options
    PANEL_COMP2 = 31,
    PANEL_TIMER = 32,      // interface timer, AppTimer, 0.5 s
    PANEL_BRAND = 33,      // hidden branding switch, read into np
};

// Menu bar of the main panel and its items.
enum { MENUBAR = 40 };
enum {
    MENUBAR_VIEW = 41,
    MENUBAR_VIEW_HISTORY = 42,     // MenuViewHistory
    MENUBAR_SERVICE = 43,
    MENUBAR_SERVICE_PASSWORD = 44, // MenuEnablePassword
    MENUBAR_HELP = 45,
    MENUBAR_HELP_TOPICS = 46,      // DisplayHelpTopics
    MENUBAR_HELP_ABOUT = 47,       // MenuAbout
};

// Splash panel.
enum { SPLASH = 50 };
enum {
    SPLASH_PICTURE = 51,  // picture ring, made an animation at start
};

// Ids 60 to 99 belong to the settings panel (recorder_settings_ids.h).

inline constexpr PanelIdEntry RecorderMainIds[] = {
    PANEL_ID(PANEL, 0),
    PANEL_ID(PANEL_GO, PANEL),
    PANEL_ID(PANEL_SETTINGS, PANEL),
    PANEL_ID(PANEL_ABOUTBTN, PANEL),
    PANEL_ID(PANEL_QUIT, PANEL),
    PANEL_ID(PANEL_PRINT1, PANEL),
    PANEL_ID(PANEL_PRINT2, PANEL),
    PANEL_ID(PANEL_CHART1, PANEL),
    PANEL_ID(PANEL_CHART2, PANEL),
    PANEL_ID(PANEL_TEMP, PANEL),
    PANEL_ID(PANEL_HUM, PANEL),
    PANEL_ID(PANEL_TEMP_UNIT, PANEL),
    PANEL_ID(PANEL_HUM_UNIT, PANEL),
    PANEL_ID(PANEL_LINK, PANEL),
    PANEL_ID(PANEL_ALM_TH, PANEL),
    PANEL_ID(PANEL_ALM_TL, PANEL),
    PANEL_ID(PANEL_ALM_HH, PANEL),
    PANEL_ID(PANEL_ALM_HL, PANEL),
    PANEL_ID(PANEL_SP_TL, PANEL),
    PANEL_ID(PANEL_SP_TH, PANEL),
    PANEL_ID(PANEL_SP_HL, PANEL),
    PANEL_ID(PANEL_SP_HH, PANEL),
    PANEL_ID(PANEL_WRAP1, PANEL),
    PANEL_ID(PANEL_WRAP2, PANEL),
    PANEL_ID(PANEL_RANGE1, PANEL),
    PANEL_ID(PANEL_RANGE2, PANEL),
    PANEL_ID(PANEL_LOGFULL, PANEL),
    PANEL_ID(PANEL_TOTAL, PANEL),
    PANEL_ID(PANEL_INTERVAL, PANEL),
    PANEL_ID(PANEL_COMP1, PANEL),
    PANEL_ID(PANEL_COMP2, PANEL),
    PANEL_ID(PANEL_TIMER, PANEL),
    PANEL_ID(MENUBAR, PANEL),
    PANEL_ID(MENUBAR_VIEW, MENUBAR),
    PANEL_ID(MENUBAR_VIEW_HISTORY, MENUBAR),
    PANEL_ID(MENUBAR_SERVICE, MENUBAR),
    PANEL_ID(MENUBAR_SERVICE_PASSWORD, MENUBAR),
    PANEL_ID(MENUBAR_HELP, MENUBAR),
    PANEL_ID(MENUBAR_HELP_TOPICS, MENUBAR),
    PANEL_ID(MENUBAR_HELP_ABOUT, MENUBAR),
    PANEL_ID(SPLASH, 0),
    PANEL_ID(SPLASH_PICTURE, SPLASH)
};
