// The controls of the thermocouple program: its two unit selectors, the thermocouple type and the calibration.
#include "../../ui/zelkmarn_ids.h"
#include "panel_controls.h"

std::span<const UsedControl> MarnControls()
{
    static const UsedControl used[] = {
    CONTROL(GENTAB, GENTAB_TEMPUNIT),      CONTROL(GENTAB, GENTAB_HUMUNIT),     CONTROL(SCALETAB, SCALETAB_TCTYPE),
    CONTROL(SCALETAB, SCALETAB_CALCHANNEL), CONTROL(SCALETAB, SCALETAB_HIGHLABEL), CONTROL(SCALETAB, SCALETAB_CALHIGH),
    CONTROL(SCALETAB, SCALETAB_CALLOW),    CONTROL(SCALETAB, SCALETAB_CALSAVE),  CONTROL(SCALETAB, SCALETAB_CALPASS),
    };
    return used;
}
