// The recorder program's settings: the eight values kept in the registry
// from one start to the next, the serial-port list of the settings dialog,
// and the settings dialog itself (panel SETTINGS of recorder_settings_ids.h).
// Everything here runs on the interface thread.
//
// GetStartUpParms and SaveStartUpParms are declared in startup.h.
#pragma once

#include "startup.h"

// The registry values of the settings key, in the order of reading and of
// writing.
inline constexpr const char *kSettingsValueNames[] = {
    "COM", "LOGTF", "CHRTT", "HIST", "SOUND", "MAXIMIZE", "PEN1COLOR", "PEN2COLOR",
};

// The auto-scale check box: dims the manual ranges, or checks both of them.
int AutoScaleCheck(int panel, int control, int event, void *callbackData, int eventData1,
                   int eventData2);
// The COM-port list's callback: does nothing.
int AdcComSelect(int panel, int control, int event, void *callbackData, int eventData1,
                 int eventData2);

// The core's own versions, for a program's version to reuse.
namespace core {
// The settings dialog's callbacks that a program may register its own
// versions of under the same names.
// Settings button of the main panel: fills the dialog from the device record
// and shows it modally.
int SettingsCB(int panel, int control, int event, void *callbackData, int eventData1,
               int eventData2);
// OK: applies the dialog (refused while settingsInvalid is set).
int SettingsOkCB(int panel, int control, int event, void *callbackData, int eventData1,
                 int eventData2);
// Cancel: hides the dialog and clears settingsInvalid; applies nothing.
int MSP430Cancel(int panel, int control, int event, void *callbackData, int eventData1,
                 int eventData2);
// The manual range inputs of chart 1 and chart 2.
int ChartRange(int panel, int control, int event, void *callbackData, int eventData1,
               int eventData2);
int ChartRange2(int panel, int control, int event, void *callbackData, int eventData1,
                int eventData2);
void GetStartUpParms(void);
void SaveStartUpParms(void);
// The steps of the registry settings: the key's count of values checked
// (false, after the defaults warning, when it is not the program's), the
// eight common values read, written (false when a write failed), and the
// error popup when something could not be saved.
bool SettingsKeyWhole(void);
void ReadSettingsValues(void);
bool WriteSettingsValues(void);
void SettingsNotSaved(void);

// The steps of the settings dialog that every program keeps. Filling: the
// tab pages, the COM-port list, sound, history, maximize and log switches,
// chart time, chart options, pen colours and pen scales.
void ShowCommonSettings(void);
// OK: false (after the popup) while settingsInvalid is set; else the wait
// message, input to the dialog blocked.
bool BeginApplySettings(void);
// The values of OK taken into working values (the switches, chart options
// and the charts' manual ranges go straight into the record).
struct CommonSettings {
    int comPort;
    int sound;
    int chartTime;
    int pen1Color;
    int pen2Color;
};
CommonSettings ReadCommonSettings(void);
// A new COM port, sound setting and chart time applied and logged.
void ApplyPortSoundAndChartTime(const CommonSettings &c);
// A chart's option: on, the chart follows its points and its companion
// control shows (true); off, the companion is hidden (false).
bool ApplyChartOption(int option, int chartCtrl, int companionCtrl);
// The pen colours, the history panel, then the dialog closed.
void FinishApplySettings(const CommonSettings &c);
} // namespace core

// The settings dialog's change of the recorder's input type: the program's
// input-type command with the new type, then "toggle power" in its framed
// reply (the receive buffer is cleared first, so that a reply that does not
// come leaves nothing to find). When the recorder took the type it goes
// into `inputType`; then the user and the history are told either way.
// True when the recorder took the type.
bool ChangeInputType(int type, int &inputType);
