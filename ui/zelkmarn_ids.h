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
    {GENTAB_TEMPUNIT, GENTAB, "GENTAB_TEMPUNIT"},
    {GENTAB_HUMUNIT, GENTAB, "GENTAB_HUMUNIT"},
    {SCALETAB_TCTYPE, SCALETAB, "SCALETAB_TCTYPE"},
    {SCALETAB_CALCHANNEL, SCALETAB, "SCALETAB_CALCHANNEL"},
    {SCALETAB_HIGHLABEL, SCALETAB, "SCALETAB_HIGHLABEL"},
    {SCALETAB_CALHIGH, SCALETAB, "SCALETAB_CALHIGH"},
    {SCALETAB_CALLOW, SCALETAB, "SCALETAB_CALLOW"},
    {SCALETAB_CALSAVE, SCALETAB, "SCALETAB_CALSAVE"},
    {SCALETAB_CALPASS, SCALETAB, "SCALETAB_CALPASS"},
};
