// The configurator's panel file: each control its code reads or writes
// resolves in the loaded panels, as it does for every recorder program.
#include "../../ui/lumetra_ids.h"
#include "panel_controls.h"
#include "panels.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <iterator>
#include <map>
#include <string>

namespace {

// Checks the panel file against a table of panel and control pairs. The test registers the
// identifiers for lumetra.uir, loads the five panels the table refers to, and gathers their
// handles in a map keyed by panel identifier. UnresolvedControls then looks up the table through
// that map, so a pair whose panel is not loaded there cannot be checked.
const UsedControl kUsed[] = {
    CONTROL(PANEL, PANEL_DID),        CONTROL(PANEL, PANEL_DID_CAPTION), CONTROL(PANEL, PANEL_FREQ),
    CONTROL(PANEL, PANEL_FREQ_CAPTION), CONTROL(PANEL, PANEL_HUM),       CONTROL(PANEL, PANEL_HUM_UNIT),
    CONTROL(PANEL, PANEL_ITX),        CONTROL(PANEL, PANEL_ITX_CAPTION), CONTROL(PANEL, PANEL_PARAM_TITLE),
    CONTROL(PANEL, PANEL_PROGRAM),    CONTROL(PANEL, PANEL_RUN),         CONTROL(PANEL, PANEL_SID),
    CONTROL(PANEL, PANEL_SID_CAPTION), CONTROL(PANEL, PANEL_SSI),        CONTROL(PANEL, PANEL_SSI_CAPTION),
    CONTROL(PANEL, PANEL_TEMP),       CONTROL(PANEL, PANEL_TEMP_UNIT),   CONTROL(PANEL, PANEL_TIMER),
    CONTROL(SPLASH, SPLASH_PICTURE),  CONTROL(SETTINGS, SETTINGS_COM),   CONTROL(SETTINGS, SETTINGS_HISTORY),
    CONTROL(SETTINGS, SETTINGS_SOUND), CONTROL(SETTINGS, SETTINGS_TEMPUNIT), CONTROL(ABOUT, ABOUT_COPYRIGHT),
    CONTROL(ABOUT, ABOUT_FIRMWARE),   CONTROL(ABOUT, ABOUT_NOTICE),      CONTROL(ABOUT, ABOUT_OK),
    CONTROL(ABOUT, ABOUT_SPARE),      CONTROL(ABOUT, ABOUT_TITLE),       CONTROL(ABOUT, ABOUT_VERSION),
    CONTROL(MAGICMSG, MAGICMSG_TEXT),
};

TEST(LumetraPanels, EveryControlTheCodeUsesResolves)
{
    const std::string dir = std::string(std::getenv("KORVO_TEST_SOURCE_DIR")) + "/ui";
    setenv("KORVO_UI_DIR", dir.c_str(), 1);
    // The identifiers are registered before the first load, because the panels are then loaded
    // from the same file name by these constants.
    RegisterPanelIds("lumetra.uir", LumetraIds, int(std::size(LumetraIds)));
    const int panels[] = {PANEL, SPLASH, SETTINGS, ABOUT};
    std::map<int, int> h;
    for (int panel : panels)
        h[panel] = LoadPanel(0, "lumetra.uir", panel);
    // Loaded as a child of the main panel, so it must follow the loop that fills h[PANEL]. It is
    // left out of the array because discarding a parent panel discards its children too.
    h[MAGICMSG] = LoadPanel(h[PANEL], "lumetra.uir", MAGICMSG);
    EXPECT_EQ(UnresolvedControls(h, kUsed), "");
    // A handle of zero or less stands for a failed load and has nothing to discard.
    for (int panel : panels)
        if (h[panel] > 0)
            DiscardPanel(h[panel]);
}

} // namespace
