// Constants of the launcher's panel file (lumestart.ui): the panel and its
// buttons, mapped to the object names of the panel file.
#pragma once

#include "panels.h"

enum { PANEL = 1 };  // panel resource id

enum {
    PANEL_INSTALL = 2,  // InstallCB
    PANEL_CANCEL = 3,   // CancelCB
};

// Registered by the program that loads lumestart.uir, from its start-up.
inline constexpr PanelIdEntry LumestartIds[] = {
    PANEL_ID(PANEL, 0),
    PANEL_ID(PANEL_INSTALL, PANEL),
    PANEL_ID(PANEL_CANCEL, PANEL)};
