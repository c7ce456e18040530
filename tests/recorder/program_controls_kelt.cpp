// The controls of the process-signal program: the branding switch, its units, inputs and process scales.
#include "../../ui/zelkkelt_ids.h"
#include "panel_controls.h"

std::span<const UsedControl> KeltControls()
{
    static const UsedControl used[] = {
    CONTROL(PANEL, PANEL_BRAND),           CONTROL(ABOUT, ABOUT_SPARE2),          CONTROL(GENTAB, GENTAB_INPUT),
    CONTROL(GENTAB, GENTAB_UNIT1),         CONTROL(GENTAB, GENTAB_UNIT2),         CONTROL(SCALETAB, SCALETAB_PROCLOWER1),
    CONTROL(SCALETAB, SCALETAB_PROCLOWER2), CONTROL(SCALETAB, SCALETAB_PROCUPPER1), CONTROL(SCALETAB, SCALETAB_PROCUPPER2),
    };
    return used;
}
