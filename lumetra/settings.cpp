/*
 * Moves the settings between the registry, the device record and the dialog. The dialog is filled
 * from the record when it opens, and the record changes only on OK, which acts on the port, sound
 * and unit where the control differs from the record. The registry is read by GetStartUpParms and
 * written by SaveStartUpParms through one table, so OK alone stores nothing there.
 */
#include "settings.h"

#include "../ui/history_ids.h"
#include "../ui/lumetra_ids.h"
#include "comms.h"
#include "controls.h"
#include "device_record.h"
#include "panel_values.h"
#include "histbuf.h"
#include "interface.h"
#include "panels.h"
#include "protocol.h"
#include "registry.h"
#include "serial.h"
#include "services.h"
#include "sound.h"

#include <cstdio>

namespace {

void logInfo(const char *text)
{
    SendStat(HIST_INFO, text, 0, 0);
}

// The three values in registry order, with the fields they fill.
struct Setting {
    const char *name;
    int (*get)();
    void (*set)(int);
};
// Loading and saving both walk this table, so a new entry is read and written without further
// code, but the value count that GetStartUpParms expects has to grow with it.
const Setting kSettings[3] = {
    {"COM", [] { return comMgr.comPort.load(); }, [](int v) { comMgr.comPort = v; }},
    {"HIST", [] { return comMgr.showHistory; }, [](int v) { comMgr.showHistory = v; }},
    {"SOUND", [] { return comMgr.sound; }, [](int v) { comMgr.sound = v; }},
};

} // namespace

void GetStartUpParms(void)
{
    // Starts at a count that cannot match, so a query that leaves it untouched is not taken for a
    // full key.
    int count = -1;
    if (RegQueryInfoOnKey(REGKEY_HKLM, LUMETRA_KEY, nullptr, &count, nullptr, nullptr, nullptr) != 0 ||
        count != 3) {
        MyMessageBox("Warning", "Some program information could not be retrieved. Defaults will be used.",
                     1, HIST_WARN);
        return;
    }
    // A value that is missing or of another type keeps its default.
    for (const Setting &s : kSettings) {
        unsigned int v = 0;
        if (RegReadULong(REGKEY_HKLM, LUMETRA_KEY, s.name, &v, 0) == 0)
            s.set(static_cast<int>(v));
    }
}

void SaveStartUpParms(void)
{
    bool failed = false;
    for (const Setting &s : kSettings)
        if (RegWriteULong(REGKEY_HKLM, LUMETRA_KEY, s.name, static_cast<unsigned int>(s.get()), 0) != 0)
            failed = true;
    if (failed)
        MyMessageBox("Error", "Some program information could not be saved.", 1, HIST_ERR);
}

int SettingsCB(int, int, int event, void *, int, int)
{
    if (event != EVENT_COMMIT)
        return 0;
    settingsPanel = LoadPanel(0, "lumetra.uir", SETTINGS);
    if (settingsPanel <= 0) {
        // A negative error code is not kept as the handle, since zero is what marks the dialog as
        // closed.
        settingsPanel = 0;
        return 0;
    }
    DetectSerialPorts(settingsPanel, SETTINGS_COM);
    int index = -1;
    const bool found = GetIndexFromValue(settingsPanel, SETTINGS_COM, &index, comMgr.comPort.load()) == 0 &&
                       index >= 0;
    if (found)
        SetCtrlIndex(settingsPanel, SETTINGS_COM, index);
    SetCtrlVal(settingsPanel, SETTINGS_SOUND, comMgr.sound);
    SetCtrlVal(settingsPanel, SETTINGS_HISTORY, comMgr.showHistory);
    SetCtrlVal(settingsPanel, SETTINGS_TEMPUNIT, static_cast<int>(comMgr.tempUnit));
    InstallPopup(settingsPanel);
    if (!found) {
        MyMessageBox("Settings", "Your original COM port selection was not found, using COM1", 0, 0);
        // The dialog is already up when the message shows, so the handle is tested again in case
        // the dialog was closed meanwhile.
        if (settingsPanel > 0)
            SetCtrlVal(settingsPanel, SETTINGS_COM, 1);
    }
    return 0;
}

int SettingsOkCB(int panel, int, int event, void *, int, int)
{
    if (event != EVENT_COMMIT)
        return 0;
    DisplayMagicMsg("Please wait...");
    // Input is blocked before pending events run, so a second click on OK cannot enter this
    // callback again.
    SetInputMode(panel, VAL_ALL_OBJECTS, 0);
    ProcessSystemEvents();

    const int port = CtrlInt(panel, SETTINGS_COM);
    const int sound = CtrlInt(panel, SETTINGS_SOUND);
    const int unit = CtrlInt(panel, SETTINGS_TEMPUNIT);
    comMgr.showHistory = CtrlInt(panel, SETTINGS_HISTORY);

    if (port != comMgr.comPort.load()) {
        // Closed before the number is overwritten, because the record then no longer tells which
        // port was open.
        CloseCom(comMgr.comPort);
        comMgr.comPort = port;
        char text[64];
        std::snprintf(text, sizeof text, "Global COM port change to: COM%d", port);
        logInfo(text);
        // Whether the new port works shows at the next identification or reading.
        OpenTheComport(comMgr.comPort, LUMETRA_BAUD);
    }
    if (sound != comMgr.sound) {
        comMgr.sound = sound;
        if (sound != 1)
            StopPCSound();
        char text[64];
        std::snprintf(text, sizeof text, "Global sound enable change: %s", sound == 1 ? "ENABLED" : "DISABLED");
        logInfo(text);
    }
    if (unit != comMgr.tempUnit) {
        comMgr.tempUnit = static_cast<std::uint8_t>(unit);
        ChangeUnitsTemp(comMgr.tempUnit);
        // The record stays in Fahrenheit and only the readout is converted: 77 shows as (77 - 32)
        // / 1.8 = 25.
        SetCtrlVal(mainPanel, PANEL_TEMP, GetTemp());
    }
    if (comMgr.showHistory)
        ShowHistoryPanel();
    else
        HidePanel(historyHandle);

    HideMagicMsg();
    SetInputMode(panel, VAL_ALL_OBJECTS, 1);
    DiscardPanel(panel);
    if (panel == settingsPanel)
        settingsPanel = 0;
    return 0;
}

int AvailableCom(int, int, int, void *, int, int)
{
    return 0;
}

void ChangeUnitsTemp(int code)
{
    if (code == 1) {
        // The literal is split because C is a hexadecimal digit and would otherwise be taken into
        // the \xB0 escape; the F below is split for the same reason.
        SetCtrlVal(mainPanel, PANEL_TEMP_UNIT, "\xB0" "C");
        logInfo("Global temperature units: Celsius");
    } else {
        SetCtrlVal(mainPanel, PANEL_TEMP_UNIT, "\xB0" "F");
        logInfo("Global temperature units: Fahrenheit");
    }
}
