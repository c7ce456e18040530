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
    {GENTAB_HUMUNIT, GENTAB, "GENTAB_HUMUNIT"},
    {SCALETAB_CALCHANNEL, SCALETAB, "SCALETAB_CALCHANNEL"},
    {SCALETAB_CALHIGH, SCALETAB, "SCALETAB_CALHIGH"},
    {SCALETAB_HIGHTEXT, SCALETAB, "SCALETAB_HIGHTEXT"},
    {SCALETAB_CALLOW, SCALETAB, "SCALETAB_CALLOW"},
    {SCALETAB_LOWTEXT, SCALETAB, "SCALETAB_LOWTEXT"},
    {SCALETAB_CALSAVE, SCALETAB, "SCALETAB_CALSAVE"},
    {SCALETAB_CALPASS, SCALETAB, "SCALETAB_CALPASS"},
    {SCALETAB_OFFSETTEXT, SCALETAB, "SCALETAB_OFFSETTEXT"},
    {SCALETAB_OFFSET, SCALETAB, "SCALETAB_OFFSET"},
    {SCALETAB_OFFSETSAVE, SCALETAB, "SCALETAB_OFFSETSAVE"}
};
