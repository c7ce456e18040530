// The about box.
#include "services.h"

#include "controls.h"
#include "panels.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace {

int ctrlHeight(int panel, int control)
{
    int h = 0;
    GetCtrlAttribute(panel, control, ATTR_HEIGHT, &h);
    return h;
}

// Centres a control horizontally in a band and puts it at a top.
void placeInBand(int panel, int control, int bandLeft, int bandWidth, int top)
{
    // The box is given the control's own height, leaving no vertical slack, and the top is then
    // set outright.
    CenterCtrl(panel, control, top, bandLeft, ctrlHeight(panel, control), bandWidth);
    SetCtrlAttribute(panel, control, ATTR_TOP, top);
}

// The identification text of the last exchange; empty before the first.
std::string firmwareText(std::span<const char> info)
{
    // Text without a terminator is read to the end of the span and no further. An empty span may
    // have a null data pointer, so strnlen is not called for it.
    return std::string(info.data(), info.empty() ? 0 : strnlen(info.data(), info.size()));
}

} // namespace

// Loads the panel the current program describes, fills and places its lines, hides the listed
// controls and shows it as a popup. The panel is not discarded here; OkAbout does that.
void DisplayAbout(void)
{
    const Program &program = CurrentProgram();
    const AboutBox &about = program.about;
    int panel = LoadPanel(0, program.panelFile ? program.panelFile : "", about.panel);
    if (panel < 0) {
        MyMessageBox("About", "Version Information not Available!", 0, HIST_WARN);
        return;
    }
    // The branded title needs both a non-empty brand and a title for it; otherwise the plain title
    // is used.
    const bool branded = program.branded && *program.branded;
    const char *title = (branded && about.brandedTitle) ? about.brandedTitle : about.title;
    char firmware[96];
    // Longer text is cut, not overrun: the label takes 15 of the 95 usable characters, so up to 79
    // of firmware text fit with the closing blank.
    std::snprintf(firmware, sizeof firmware, "Firmware Info: %s ",
                  firmwareText(program.firmwareInfo).c_str());
    char version[64];
    std::snprintf(version, sizeof version, "Software Version: %s", about.version ? about.version : "");

    // Texts of the lines in the order of the tops; null keeps the panel file's.
    const char *texts[6] = {about.notice, title ? title : "", firmware, version, nullptr, nullptr};
    for (int i = 0; i < 6; ++i) {
        // A line is skipped without a positive control number or with a negative top; a top of 0
        // is valid.
        if (about.lines[i] <= 0 || about.tops[i] < 0)
            continue;
        if (texts[i])
            SetCtrlVal(panel, about.lines[i], texts[i]);
        placeInBand(panel, about.lines[i], about.bandLeft, about.bandWidth, about.tops[i]);
    }
    for (int control : about.hidden)
        if (control > 0)
            SetCtrlAttribute(panel, control, ATTR_VISIBLE, 0);
    InstallPopup(panel);
}

int VersionCB(int, int, int event, void *, int, int)
{
    if (event == EVENT_COMMIT)
        DisplayAbout();
    return 0;
}

int AboutCB(int panel, int control, int event, void *callbackData, int eventData1, int eventData2)
{
    return VersionCB(panel, control, event, callbackData, eventData1, eventData2);
}

// Discards whichever panel holds the control, so it suits any popup that needs no other cleanup.
int OkAbout(int panel, int, int event, void *, int, int)
{
    if (event == EVENT_COMMIT)
        DiscardPanel(panel);
    return 0;
}

int Cancel(int panel, int control, int event, void *callbackData, int eventData1, int eventData2)
{
    return OkAbout(panel, control, event, callbackData, eventData1, eventData2);
}
