// The configurator's settings dialog, the temperature unit, and its three
// registry values.
#pragma once

int SettingsCB(int panel, int control, int event, void *callbackData, int eventData1, int eventData2);
int SettingsOkCB(int panel, int control, int event, void *callbackData, int eventData1,
                 int eventData2);
// The port list's callback: choosing a port changes nothing until OK.
int AvailableCom(int panel, int control, int event, void *callbackData, int eventData1,
                 int eventData2);
// 0 Fahrenheit, 1 Celsius: the unit label and an INFO line.
void ChangeUnitsTemp(int code);

// The registry key of the settings and its three values.
inline constexpr const char LUMETRA_KEY[] = "SOFTWARE\\Korvo\\LUMETRA";
void GetStartUpParms(void);
void SaveStartUpParms(void);
