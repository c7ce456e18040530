// Constants of the temperature/humidity program's own controls in its panel
// file (zelkfosk.ui and its parts), beside the ones every recorder program
// shares (recorder_*_ids.h): the branding switch, the unit selectors and the
// humidity calibration of the service page.
#pragma once

#include "recorder_main_ids.h"
#include "recorder_settings_ids.h"

inline constexpr PanelIdEntry FoskOwnIds[] = {
    PANEL_ID(PANEL_BRAND, PANEL),
    PANEL_ID(GENTAB_TEMPUNIT, GENTAB),
    PANEL_ID(GENTAB_HUMUNIT, GENTAB),
    PANEL_ID(SCALETAB_CAL33, SCALETAB),
    PANEL_ID(SCALETAB_CAL75, SCALETAB),
    PANEL_ID(SCALETAB_CALSET, SCALETAB),
    PANEL_ID(SCALETAB_CALRESET, SCALETAB)
};
