/*
 * Turns the link, unit kind and live-reading flags kept in comMgr into the dimming, the Run/Stop
 * label and the window title of the main panel. RunCB and SetLinkFailed both go through labelRun
 * and DimUnitControls, while SetUnitKind dims the destination controls itself. The helpers read
 * comMgr.running and comMgr.receiver, so a flag has to be changed before they are called.
 */
#include "unit_controls.h"

#include "../ui/lumetra_ids.h"
#include "controls.h"
#include "device_record.h"
#include "panels.h"

namespace {

void dim(int control, int dimmed)
{
    SetCtrlAttribute(mainPanel, control, ATTR_DIMMED, dimmed);
}

void labelRun()
{
    SetCtrlAttribute(mainPanel, PANEL_RUN, ATTR_LABEL_TEXT, comMgr.running ? "__Stop" : "__Run");
}

} // namespace

void DimUnitControls(std::uint8_t dimmed)
{
    const int d = dimmed ? 1 : 0;
    for (int control : {PANEL_PROGRAM, PANEL_SID_CAPTION, PANEL_FREQ_CAPTION, PANEL_ITX_CAPTION,
                        PANEL_PARAM_TITLE, PANEL_ITX, PANEL_FREQ, PANEL_SID})
        dim(control, d);
    // Dimming takes this pair along for either kind; undimming skips it on a receiver, where
    // SetUnitKind has left it dimmed.
    if (d) {
        dim(PANEL_DID, 1);
        dim(PANEL_DID_CAPTION, 1);
    } else if (!comMgr.receiver) {
        dim(PANEL_DID, 0);
        dim(PANEL_DID_CAPTION, 0);
    }
}

void SetLinkFailed(std::uint8_t failed)
{
    if (failed) {
        comMgr.linkOk = 0;
        comMgr.running = 0;
        labelRun();
        DimUnitControls(0);
        // Has to follow DimUnitControls(0), which undims PANEL_PROGRAM with the rest of the group.
        dim(PANEL_PROGRAM, 1);
        dim(PANEL_RUN, 1);
    } else {
        comMgr.linkOk = 1;
        dim(PANEL_PROGRAM, 0);
        dim(PANEL_RUN, 0);
    }
}

void SetUnitKind(std::uint8_t isReceiver)
{
    comMgr.receiver = isReceiver ? 1 : 0;
    const int r = comMgr.receiver;
    dim(PANEL_SSI, !r);
    dim(PANEL_SSI_CAPTION, !r);
    // During live reading the whole parameter group stays dimmed.
    const int didDimmed = r || comMgr.running ? 1 : 0;
    dim(PANEL_DID, didDimmed);
    dim(PANEL_DID_CAPTION, didDimmed);
    SetPanelAttribute(mainPanel, ATTR_TITLE,
                      r ? "LUMETRA Configurator - [Receiver]" : "LUMETRA Configurator - [Transmitter]");
}

int RunCB(int, int, int event, void *, int, int)
{
    if (event != EVENT_COMMIT)
        return 0;
    comMgr.running = comMgr.running ? 0 : 1;
    labelRun();
    DimUnitControls(comMgr.running);
    return 0;
}
