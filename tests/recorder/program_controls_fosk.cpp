// The controls of the temperature/humidity program: the unit selectors, the humidity calibration and the
// branding switch, which the shared code also reads where a program has them.
#include "../../ui/zelkfosk_ids.h"
#include "panel_controls.h"

std::span<const UsedControl> FoskControls()
{
    static const UsedControl used[] = {
    CONTROL(PANEL, PANEL_BRAND),          CONTROL(GENTAB, GENTAB_TEMPUNIT),    CONTROL(GENTAB, GENTAB_HUMUNIT),
    CONTROL(SCALETAB, SCALETAB_CAL33),    CONTROL(SCALETAB, SCALETAB_CAL75),   CONTROL(SCALETAB, SCALETAB_CALSET),
    CONTROL(SCALETAB, SCALETAB_CALRESET),
    };
    return used;
}
