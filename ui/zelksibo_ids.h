// Constants of the pH program's own controls in its panel file (zelksibo.ui
// and its parts), beside the ones every recorder program shares
// (recorder_*_ids.h): the calibration area and the pH offset of the service
// page. The general page's one unit selector (GENTAB_HUMUNIT) is the
// temperature unit of channel 2.
#pragma once

#include "recorder_main_ids.h"
#include "recorder_settings_ids.h"

enum {
    SCALETAB_CALCHANNEL = 1000,  // ring 1 = pH, 2 = temperature (ChannelSelect)
    SCALETAB_CALHIGH = 1001,     // CalibrateHigh
    SCALETAB_HIGHTEXT = 1002,    // the high point's reference text
    SCALETAB_CALLOW = 1003,      // CalibrateLow
    SCALETAB_LOWTEXT = 1004,     // the low point's reference text
    SCALETAB_CALSAVE = 1005,     // CalSave
    SCALETAB_CALPASS = 1006,     // CalPass: the service password opens the area
    SCALETAB_OFFSETTEXT = 1007,  // the recorder's pH offset
    SCALETAB_OFFSET = 1008,      // double numeric, pH (AddPhOffset)
    SCALETAB_OFFSETSAVE = 1009,  // OffsetSave
};

inline constexpr PanelIdEntry SiboOwnIds[] = {
    PANEL_ID(GENTAB_HUMUNIT, GENTAB),
    PANEL_ID(SCALETAB_CALCHANNEL, SCALETAB),
    PANEL_ID(SCALETAB_CALHIGH, SCALETAB),
    PANEL_ID(SCALETAB_HIGHTEXT, SCALETAB),
    PANEL_ID(SCALETAB_CALLOW, SCALETAB),
    PANEL_ID(SCALETAB_LOWTEXT, SCALETAB),
    PANEL_ID(SCALETAB_CALSAVE, SCALETAB),
    PANEL_ID(SCALETAB_CALPASS, SCALETAB),
    PANEL_ID(SCALETAB_OFFSETTEXT, SCALETAB),
    PANEL_ID(SCALETAB_OFFSET, SCALETAB),
    PANEL_ID(SCALETAB_OFFSETSAVE, SCALETAB)
};
