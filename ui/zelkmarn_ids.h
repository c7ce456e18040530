// Constants of the thermocouple program's own controls in its panel file
// (zelkmarn.ui and its parts), beside the ones every recorder program shares
// (recorder_*_ids.h): the two channels' unit selectors, and on the service
// page the thermocouple type, the calibration channel and the two-point
// calibration behind the service password.
#pragma once

#include "recorder_main_ids.h"
#include "recorder_settings_ids.h"

// Service page. The calibration channel and the three calibration buttons
// start dimmed; the service password unlocks them (CalPass).
enum {
    SCALETAB_TCTYPE = 500,      // ring of thermocouple type codes, 0 first (InputSelect)
    SCALETAB_CALCHANNEL = 501,  // ring: "Channel 1" = 1, "Channel 2" = 2
    SCALETAB_HIGHLABEL = 502,   // "High point (1100F):" or "High point (500F):"
    SCALETAB_CALHIGH = 503,     // CalibrateHigh
    SCALETAB_CALLOW = 504,      // CalibrateLow
    SCALETAB_CALSAVE = 505,     // CalSave
    SCALETAB_CALPASS = 506,     // CalPass
};

inline constexpr PanelIdEntry MarnOwnIds[] = {
    PANEL_ID(GENTAB_TEMPUNIT, GENTAB),
    PANEL_ID(GENTAB_HUMUNIT, GENTAB),
    PANEL_ID(SCALETAB_TCTYPE, SCALETAB),
    PANEL_ID(SCALETAB_CALCHANNEL, SCALETAB),
    PANEL_ID(SCALETAB_HIGHLABEL, SCALETAB),
    PANEL_ID(SCALETAB_CALHIGH, SCALETAB),
    PANEL_ID(SCALETAB_CALLOW, SCALETAB),
    PANEL_ID(SCALETAB_CALSAVE, SCALETAB),
    PANEL_ID(SCALETAB_CALPASS, SCALETAB),
};
