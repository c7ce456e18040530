// Constants of the settings dialog that every recorder program's panel file
// holds (zelkfosk-settings.ui, say); each constant's object name is its own
// name. Constants whose rows are not in this table (unit selectors, humidity
// calibration) belong to the programs that list them among their own. The dialog is the panel SETTINGS with a tab control of three pages:
// GENTAB (general, the global genTab), CHARTTAB (chart, chartTab) and
// SCALETAB (service, scaleTab). Controls of a page are addressed with the
// page's handle (GetPanelHandleFromTabPage).
//
// Ids 60 to 99.
#pragma once

#include "panels.h"

// The dialog panel and its own controls.
enum { SETTINGS = 60 };
enum {
    SETTINGS_TAB = 61,     // tab control: page 0 GENTAB, 1 CHARTTAB, 2 SCALETAB
    SETTINGS_OK = 62,      // SettingsOkCB
    SETTINGS_CANCEL = 63,  // MSP430Cancel
    SETTINGS_HELP = 64,    // CentralHelp
};

// The three tab pages (panels of their own).
enum { GENTAB = 65, CHARTTAB = 66, SCALETAB = 67 };

// General page. Initial values are the program's default settings.
enum {
    GENTAB_COM = 68,        // list, label = port name, value = port number; "COM1" = 1 (AdcComSelect)
    GENTAB_SOUND = 69,      // check box, 1
    GENTAB_TEMPUNIT = 70,   // ring: "Celsius" = 1, "Fahrenheit" = 0 (UnitSelect)
    GENTAB_HUMUNIT = 71,    // ring: "%RH" = 0 (UnitSelect2)
    GENTAB_HISTORY = 72,    // check box, 0
    GENTAB_MAXIMIZE = 73,   // check box, 0
    GENTAB_LOGTOFILE = 74,  // check box, 1
};

// Chart page.
enum {
    CHARTTAB_TIME = 75,       // ring of chart-time codes 60, 24, 7, 32, 1, 10; 60 (ChartTime)
    CHARTTAB_TOTAL = 76,      // text "Total Chart time: ..."
    CHARTTAB_AUTOSCALE = 77,  // check box, 1 (AutoScaleCheck)
    CHARTTAB_OPTION1 = 78,    // check box, chart-1 option: y range follows the plot (PANEL_COMP1 shown), 0
    CHARTTAB_OPTION2 = 79,    // check box, chart-2 option (PANEL_COMP2 shown), 0
    CHARTTAB_MIN1 = 80,       // float numerics: chart-1 manual lower and upper bound (ChartRange)
    CHARTTAB_MAX1 = 81,
    CHARTTAB_MIN2 = 82,       // chart-2 manual lower and upper bound (ChartRange2)
    CHARTTAB_MAX2 = 83,
    CHARTTAB_PEN1 = 84,       // int colour numerics (RGB), 0xFF0000 and 0x0000FF
    CHARTTAB_PEN2 = 85,
};

// Service page: int numerics, the service buttons and the memory text.
enum {
    SCALETAB_UPPERTOP = 86,     // 120 (PaperChartRangeUpper)
    SCALETAB_UPPERBOTTOM = 87,  // 0 (PaperChartRangeLower)
    SCALETAB_LOWERTOP = 88,     // 120 (PaperChartRangeUpper2)
    SCALETAB_LOWERBOTTOM = 89,  // 0 (PaperChartRangeLower2)
    SCALETAB_CAL33 = 90,        // 0: stored calibration value at 33 %RH
    SCALETAB_CAL75 = 91,        // 0: stored calibration value at 75 %RH
    SCALETAB_RESCALE = 92,      // RescalePen
    SCALETAB_RESET = 93,        // RescaleReset
    SCALETAB_CALSET = 94,       // CalibrationSet
    SCALETAB_CALRESET = 95,     // CalibrationReset
    SCALETAB_DOWNLOAD = 96,     // Download
    SCALETAB_ERASE = 97,        // Erase
    SCALETAB_MEMORY = 98,       // text beside "Records in memory:", "?" at start, "0" after an erase
};

inline constexpr PanelIdEntry RecorderSettingsIds[] = {
    PANEL_ID(SETTINGS, 0),
    PANEL_ID(SETTINGS_TAB, SETTINGS),
    PANEL_ID(SETTINGS_OK, SETTINGS),
    PANEL_ID(SETTINGS_CANCEL, SETTINGS),
    PANEL_ID(SETTINGS_HELP, SETTINGS),
    PANEL_ID(GENTAB, SETTINGS),
    PANEL_ID(CHARTTAB, SETTINGS),
    PANEL_ID(SCALETAB, SETTINGS),
    PANEL_ID(GENTAB_COM, GENTAB),
    PANEL_ID(GENTAB_SOUND, GENTAB),
    PANEL_ID(GENTAB_HISTORY, GENTAB),
    PANEL_ID(GENTAB_MAXIMIZE, GENTAB),
    PANEL_ID(GENTAB_LOGTOFILE, GENTAB),
    PANEL_ID(CHARTTAB_TIME, CHARTTAB),
    PANEL_ID(CHARTTAB_TOTAL, CHARTTAB),
    PANEL_ID(CHARTTAB_AUTOSCALE, CHARTTAB),
    PANEL_ID(CHARTTAB_OPTION1, CHARTTAB),
    PANEL_ID(CHARTTAB_OPTION2, CHARTTAB),
    PANEL_ID(CHARTTAB_MIN1, CHARTTAB),
    PANEL_ID(CHARTTAB_MAX1, CHARTTAB),
    PANEL_ID(CHARTTAB_MIN2, CHARTTAB),
    PANEL_ID(CHARTTAB_MAX2, CHARTTAB),
    PANEL_ID(CHARTTAB_PEN1, CHARTTAB),
    PANEL_ID(CHARTTAB_PEN2, CHARTTAB),
    PANEL_ID(SCALETAB_UPPERTOP, SCALETAB),
    PANEL_ID(SCALETAB_UPPERBOTTOM, SCALETAB),
    PANEL_ID(SCALETAB_LOWERTOP, SCALETAB),
    PANEL_ID(SCALETAB_LOWERBOTTOM, SCALETAB),
    PANEL_ID(SCALETAB_RESCALE, SCALETAB),
    PANEL_ID(SCALETAB_RESET, SCALETAB),
    PANEL_ID(SCALETAB_DOWNLOAD, SCALETAB),
    PANEL_ID(SCALETAB_ERASE, SCALETAB),
    PANEL_ID(SCALETAB_MEMORY, SCALETAB)
};
