// A control's value as an int (0 when the panel is not loaded or the value
// cannot be read).
#pragma once

#include "controls.h"

inline int CtrlInt(int panel, int control)
{
    int v = 0;
    if (panel > 0)
        GetCtrlVal(panel, control, &v);
    return v;
}
