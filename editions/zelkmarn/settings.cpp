// The thermocouple program's settings dialog: the unit of each channel, the
// recorder's thermocouple type, and on the service page the two-point
// calibration behind the service password and the short factory reset of
// the pens.
#include "marn.h"

#include "../../ui/recorder_main_ids.h"
#include "../../ui/recorder_settings_ids.h"
#include "../../ui/zelkmarn_ids.h"
#include "command_names.h"
#include "comms.h"
#include "controls.h"
#include "device_record.h"
#include "dialogs.h"
#include "histbuf.h"
#include "identify.h"
#include "interface.h"
#include "popups.h"
#include "service.h"
#include "settings.h"
#include "utility.h"

#include <array>
#include <cstdio>

namespace marn {

int inputType = 0;
int calChannel = 1;

namespace {

constexpr int WIDE_SPAN = 150;     // "rescaled"
constexpr double RESTORE_WAIT = 8.0;
constexpr double COMPLETE_WAIT = 2.0;

// The type read from the selector at the dialog's OK, applied after the units.
int pendingType = 0;

int readInt(int panel, int control, int fallback)
{
    int v = fallback;
    GetCtrlVal(panel, control, &v);
    return v;
}

const char *highPointLabel(int type)
{
    return type == 0 ? "High point (1100F):" : "High point (500F):";
}

// A calibration point of the recorder's thermocouple type.
using PointOfType = int (*)(int type);

// One calibration step: refused while the type selector shows a type the
// recorder has not been given; the command of the chosen channel, then the
// word in its framed reply.
void calibrate(int panel, const CalibrationStep &step, PointOfType point)
{
    if (readInt(panel, SCALETAB_TCTYPE, inputType) != inputType) {
        MyMessageBox("Settings",
                     "Since you selected a new TC type, you must first program the recorder with the new type "
                     "separately.\n Then toggle the recorder's power for this change to take effect and proceed "
                     "with your calibration.",
                     0, 0);
        return;
    }
    const int channel = readInt(panel, SCALETAB_CALCHANNEL, calChannel);
    RunCalibrationStep(step, channel, point ? static_cast<float>(point(inputType)) : 0.0f);
}

const CalibrationStep HIGH_POINT{"i1u", "i2u", "OK", "High point calibration set.",
                                 "High point calibration was not set properly.\nPlease try again.", true};
const CalibrationStep LOW_POINT{"i1l", "i2l", "OK", "Low point calibration set.",
                                "Low point calibration was not set properly.\nPlease try again.", true};
const CalibrationStep SAVE{"i1c", "i2c", "Done", "Calibration saved.",
                           "Calibration was not saved properly.\nPlease try again.", true};

} // namespace

// The dialog's controls hold the program's defaults: the core's, then the
// two unit selectors and the calibration channel.
void copySettingDefaults(void)
{
    core::copySettingDefaults();
    comMgr.tempUnit = static_cast<std::uint8_t>(readInt(genTab, GENTAB_TEMPUNIT, 0));
    comMgr.humUnit = static_cast<std::uint8_t>(readInt(genTab, GENTAB_HUMUNIT, 0));
    calChannel = readInt(scaleTab, SCALETAB_CALCHANNEL, 1);
}

int SettingsCB(int panel, int control, int event, void *callbackData, int eventData1, int eventData2)
{
    if (event != EVENT_COMMIT)
        return 0;
    // With the port open the numerics show what the recorder holds.
    if (!comMgr.reopenPort)
        CheckPenScale();
    core::SettingsCB(panel, control, event, callbackData, eventData1, eventData2);
    SetCtrlVal(scaleTab, SCALETAB_TCTYPE, inputType);
    SetCtrlVal(scaleTab, SCALETAB_CALCHANNEL, calChannel);
    // The label follows the type the recorder reported or accepted.
    SetCtrlVal(scaleTab, SCALETAB_HIGHLABEL, highPointLabel(inputType));
    return 0;
}

int SettingsOkCB(int panel, int control, int event, void *callbackData, int eventData1, int eventData2)
{
    if (event != EVENT_COMMIT)
        return 0;
    pendingType = readInt(scaleTab, SCALETAB_TCTYPE, inputType);
    if (!comMgr.settingsInvalid)
        calChannel = readInt(scaleTab, SCALETAB_CALCHANNEL, calChannel);
    return core::SettingsOkCB(panel, control, event, callbackData, eventData1, eventData2);
}

// Run by the core's OK right after the units.
void ApplyOwnSettings(void)
{
    if (pendingType == inputType)
        return;
    ChangeInputType(pendingType, inputType);
}

int InputSelect(int panel, int control, int event, void *, int, int)
{
    if (event != EVENT_COMMIT)
        return 0;
    if (readInt(panel, control, inputType) == inputType)
        return 0;
    if (ConfirmPopup("Settings", "TC type was changed. Press YES to exit settings and save the change,\nor press NO to "
                                 "abort."))
        marn::SettingsOkCB(settingsPanel, SETTINGS_OK, EVENT_COMMIT, nullptr, 0, 0);
    else
        SetCtrlVal(panel, control, inputType);
    return 0;
}

// The service password unlocks the calibration until the program ends.
void PasswordAccepted(void)
{
    for (int control : {SCALETAB_CALCHANNEL, SCALETAB_CALHIGH, SCALETAB_CALLOW, SCALETAB_CALSAVE})
        SetCtrlAttribute(scaleTab, control, ATTR_DIMMED, 0);
    SetCtrlAttribute(scaleTab, SCALETAB_CALPASS, ATTR_DIMMED, 1);
}

int CalibrateHigh(int panel, int, int event, void *, int, int)
{
    if (event == EVENT_COMMIT)
        calibrate(panel, HIGH_POINT, [](int type) { return type == 0 ? 1100 : 500; });
    return 0;
}

int CalibrateLow(int panel, int, int event, void *, int, int)
{
    if (event == EVENT_COMMIT)
        calibrate(panel, LOW_POINT, [](int) { return 100; });
    return 0;
}

int CalSave(int panel, int, int event, void *, int, int)
{
    if (event == EVENT_COMMIT)
        calibrate(panel, SAVE, nullptr);
    return 0;
}

// The factory reset of the pens: "pr1" alone, then the recorder's word that
// the pens are home; the wait for it ends by the core's bound.
int RescaleReset(int panel, int, int event, void *, int, int)
{
    if (event != EVENT_COMMIT)
        return 0;
    if (!ConfirmPopup("Reset Pen", "Reset pens to factory settings?"))
        return 0;
    ServiceBusy busy(panel, "Sending reset...");
    bool ok = SendCommand("pr1", 0);
    if (ok) {
        DisplayMagicMsg("Set home position...");
        ok = PollForWord("rescaled", WIDE_SPAN, HOMING_EMPTY_POLLS) == POLL_FOUND;
    }
    if (!ok) {
        busy.finish();
        MyMessageBox("Warning", "Pen rescaling ended or incomplete!", 1, HIST_WARN);
        CheckPenScale();
        ShowStoredPenScales(panel);
        return 0;
    }
    DisplayMagicMsg("Restoring defaults...");
    Delay(RESTORE_WAIT);
    CheckPenScale();
    DisplayMagicMsg("Rescaling complete!");
    Delay(COMPLETE_WAIT);
    ShowStoredPenScales(panel);
    char line[200];
    std::snprintf(line, sizeof line,
                  "Pen scaling changed: upper pen top at %d, upper pen bottom at %d, lower pen top at %d, lower pen "
                  "bottom at %d",
                  static_cast<int>(comMgr.upperPenTop), static_cast<int>(comMgr.upperPenBottom), comMgr.lowerPenTop,
                  comMgr.lowerPenBottom);
    SendStat(HIST_INFO, line, 0, 0);
    return 0;
}

} // namespace marn
