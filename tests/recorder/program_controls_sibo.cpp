// The controls of the pH program: the temperature unit selector, the calibration area and the pH offset.
#include "../../ui/zelksibo_ids.h"
#include "panel_controls.h"

std::span<const UsedControl> SiboControls()
{
    static const UsedControl used[] = {
    CONTROL(GENTAB, GENTAB_HUMUNIT),         CONTROL(SCALETAB, SCALETAB_CALCHANNEL), CONTROL(SCALETAB, SCALETAB_CALHIGH),
    CONTROL(SCALETAB, SCALETAB_HIGHTEXT),     CONTROL(SCALETAB, SCALETAB_CALLOW),     CONTROL(SCALETAB, SCALETAB_LOWTEXT),
    CONTROL(SCALETAB, SCALETAB_CALSAVE),      CONTROL(SCALETAB, SCALETAB_CALPASS),    CONTROL(SCALETAB, SCALETAB_OFFSETTEXT),
    CONTROL(SCALETAB, SCALETAB_OFFSET),       CONTROL(SCALETAB, SCALETAB_OFFSETSAVE),
    };
    return used;
}
