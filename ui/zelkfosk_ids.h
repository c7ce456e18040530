// Constants of the temperature/humidity program's own controls in its panel
// file (zelkfosk.ui and its parts), beside the ones every recorder program
// shares (recorder_*_ids.h): the branding switch, the unit selectors and the
// humidity calibration of the service page.
#pragma once

#include "recorder_main_ids.h"
#include "recorder_settings_ids.h"

inline constexpr PanelIdEntry FoskOwnIds[] = {
    {PANEL_BRAND, PANEL, "PANEL_BRAND"},
    {GENTAB_TEMPUNIT, GENTAB, "GENTAB_TEMPUNIT"},
    {GENTAB_HUMUNIT, GENTAB, "GENTAB_HUMUNIT"},
    {SCALETAB_CAL33, SCALETAB, "SCALETAB_CAL33"},
    {SCALETAB_CAL75, SCALETAB, "SCALETAB_CAL75"},
    {SCALETAB_CALSET, SCALETAB, "SCALETAB_CALSET"},
    {SCALETAB_CALRESET, SCALETAB, "SCALETAB_CALRESET"}
};
