// Constants of the process-signal program's own controls in its panel file
// (zelkkelt.ui and its parts), beside the ones every recorder program shares
// (recorder_*_ids.h): the branding switch, the second hidden line of the
// about box, the unit texts and the input-type list of the general page and
// the process ranges of the service page.
#pragma once

#include "recorder_ids.h"
#include "recorder_main_ids.h"
#include "recorder_settings_ids.h"

enum {
    ABOUT_SPARE2 = 1001,         // hidden when the box opens
    GENTAB_UNIT1 = 1010,         // string, at most 19 characters: channel-1 unit text
    GENTAB_UNIT2 = 1011,         // string, at most 19 characters: channel-2 unit text
    GENTAB_INPUT = 1012,         // ring of input-type codes, filled at each handshake
    SCALETAB_PROCUPPER1 = 1020,  // float numerics: channel-1 process range (ProcessRange)
    SCALETAB_PROCLOWER1 = 1021,
    SCALETAB_PROCUPPER2 = 1022,  // channel-2 process range (ProcessRange2)
    SCALETAB_PROCLOWER2 = 1023,
};

inline constexpr PanelIdEntry KeltOwnIds[] = {
    PANEL_ID(PANEL_BRAND, PANEL),
    PANEL_ID(ABOUT_SPARE2, ABOUT),
    PANEL_ID(GENTAB_UNIT1, GENTAB),
    PANEL_ID(GENTAB_UNIT2, GENTAB),
    PANEL_ID(GENTAB_INPUT, GENTAB),
    PANEL_ID(SCALETAB_PROCUPPER1, SCALETAB),
    PANEL_ID(SCALETAB_PROCLOWER1, SCALETAB),
    PANEL_ID(SCALETAB_PROCUPPER2, SCALETAB),
    PANEL_ID(SCALETAB_PROCLOWER2, SCALETAB)
};
