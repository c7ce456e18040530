// The thermocouple program's about box: four lines and the OK button centred
// in the band from x = 220 to x = 480, the two further controls hidden.
#include "marn.h"

#include "../../ui/recorder_ids.h"
#include "controls.h"
#include "device_record.h"
#include "dialogs.h"
#include "histbuf.h"
#include "panels.h"
#include "popups.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace marn {

namespace {
constexpr int AREA_TOP = 0, AREA_LEFT = 220, AREA_HEIGHT = 304, AREA_WIDTH = 260;
constexpr int OK_TOP = 260;

void place(int panel, int control, int top)
{
    CenterCtrl(panel, control, AREA_TOP, AREA_LEFT, AREA_HEIGHT, AREA_WIDTH);
    SetCtrlAttribute(panel, control, ATTR_TOP, top);
}
} // namespace

void DisplayAbout(void)
{
    const AboutBox &about = CurrentEdition().about;
    const int panel = LoadPanel(0, CurrentEdition().panelFile, ABOUT);
    if (panel < 0) {
        MyMessageBox("About", "Version Information not Available!", 0, HIST_WARN);
        return;
    }
    // The identification text of the last handshake; empty before the first.
    const std::string firmwareInfo(comMgr.firmwareInfo.data(),
                                   strnlen(comMgr.firmwareInfo.data(), comMgr.firmwareInfo.size()));
    char firmware[96];
    std::snprintf(firmware, sizeof firmware, "Firmware Info: %s ", firmwareInfo.c_str());
    char version[64];
    std::snprintf(version, sizeof version, "Software Version: %s", about.version);
    const struct {
        int control;
        const char *text;
    } lines[] = {
        {ABOUT_NOTICE, about.notice},
        {ABOUT_TITLE, about.title},
        {ABOUT_FIRMWARE, firmware},
        {ABOUT_VERSION, version},
    };
    for (size_t i = 0; i < std::size(lines); ++i) {
        SetCtrlVal(panel, lines[i].control, lines[i].text);
        place(panel, lines[i].control, about.tops[i]);
    }
    SetCtrlAttribute(panel, ABOUT_COPYRIGHT, ATTR_VISIBLE, 0);
    SetCtrlAttribute(panel, ABOUT_SPARE, ATTR_VISIBLE, 0);
    place(panel, ABOUT_OK, OK_TOP);
    InstallPopup(panel);
}

void MenuAbout(int, int, void *, int) { DisplayAbout(); }

int VersionCB(int, int, int event, void *, int, int)
{
    if (event == EVENT_COMMIT)
        DisplayAbout();
    return 0;
}

} // namespace marn
