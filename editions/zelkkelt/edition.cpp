// The program's description: its data where the recorder programs differ,
// and its own functions in place of the core's.
#include "kelt.h"

#include "alarms.h"
#include "command_table.h"
#include "monitor.h"

#include <algorithm>
#include <iterator>

#include "../../ui/zelkkelt_ids.h"

namespace kelt {

namespace {

// The handshake's memory map: the channel blocks lie the other way round
// from the temperature/humidity recorder's, and every value is a whole
// percentage of span, kept as read.
constexpr SetpointRegister kSetpoints[] = {
    {64, 1.0f, &ComManager::hal2, "Could not read high alarm setpoint!"},
    {66, 1.0f, &ComManager::lal2, "Could not read low alarm setpoint!"},
    {68, 1.0f, &ComManager::hal, "Could not read high alarm setpoint!"},
    {70, 1.0f, &ComManager::lal, "Could not read low alarm setpoint!"},
};
constexpr ArmingRegister kArming[] = {
    {72, &ComManager::lowAlarmEnable2, &ComManager::highAlarmEnable2},
    {73, &ComManager::lowAlarmEnable, &ComManager::highAlarmEnable},
};

constexpr NamedCallback kCallbacks[] = {
    {"SettingsCB", SettingsCB},
    {"SettingsOkCB", SettingsOkCB},
    {"MSP430Cancel", MSP430Cancel},
    {"ChartRange", ChartRange},
    {"ChartRange2", ChartRange2},
    {"ProcessRange", ProcessRange},
    {"ProcessRange2", ProcessRange2},
    {"AvailableCom", AvailableCom},
};

Edition makeKelt()
{
    Edition e{};
    e.programName = "zelkkelt";
    e.panelFile = "zelkkelt.uir";
    e.registrySubKey = "SOFTWARE\\Korvo\\ZELK Access\\KELT";
    e.registryValueCount = 14;
    e.defaultPassword = "quelim";
    e.link.commands = KeltCommands;
    e.inputTypeCommand = "ip";
    e.link.startChar = ';';
    e.link.watchdogReload = 20;
    e.link.processComCallback = ProcessComCallback;
    e.link.commLed = CommLed;
    e.autoScaleMeansZoom = true;  // the chart page's box turns the zoom ranges on
    e.about.notice = "Access software for process-signal chart recorders";
    e.about.title = "TELMARIS\xAE ZELK-KELT Access";  // texts are Latin-1 bytes
    e.about.brandedTitle = "ZELK-KELT Access";
    e.about.version = "1.22";
    e.about.bandLeft = 220;
    e.about.bandWidth = 260;
    e.about.tops[4] = 260;
    // The shared about panel, with a second line of its own hidden too.
    e.about.panel = ABOUT;
    const int lines[6] = {ABOUT_NOTICE, ABOUT_TITLE, ABOUT_FIRMWARE, ABOUT_VERSION, ABOUT_COPYRIGHT, 0};
    std::copy(std::begin(lines), std::end(lines), e.about.lines);
    e.about.hidden[0] = ABOUT_SPARE;
    e.about.hidden[1] = ABOUT_SPARE2;
    e.helpFile = "hdq4400_prgmr.hlp";
    e.passwordAccepted = PasswordAccepted;
    e.ownPanelIds = KeltOwnIds;
    e.callbacks = kCallbacks;

    e.handshake.pause = 0.5;
    e.handshake.unitAddress = 10;
    e.handshake.unitRegister = StoreInputType;
    e.handshake.unitWarning = "Could not read input type settings!";
    e.handshake.readsCalibration = false;
    e.handshake.setpoints = kSetpoints;
    e.handshake.arming = kArming;
    e.findLabel = "Find";
    e.findShortcutKey = 0;
    e.downloadWaitText = "Downloading recorder memory...";
    e.downloadBeep = false;
    e.downloadProcessesEvents = true;
    e.chartLogTitle = "Report: ZELK-KELT Chart Data";
    e.chartLogHeading = "                  CHANNEL 1(%s)     CHANNEL 2(%s)";
    e.readings.queryPause = 0.5;
    // A top equal to its bottom passes; a wrong limit takes its partner's value.
    const PenLimitRule limits = {true, 0, "Upper limit must be equal or higher than lower limit!",
                                 "Lower limit must be equal or lower than upper limit!"};
    e.penLimits = {limits, limits};

    EditionFunctions &f = e.functions;
    f.ParseQueryReading = ParseQueryReading;
    f.GetTemp = GetTemp;
    f.GetTempUnitStr = GetTempUnitStr;
    f.GetHumidity = GetHumidity;
    f.GetHumidityUnitStr = GetHumidityUnitStr;
    f.GetLal = GetLal;
    f.GetHal = GetHal;
    f.GetLal2 = GetLal2;
    f.GetHal2 = GetHal2;
    f.copySettingDefaults = copySettingDefaults;
    f.ShowProgramPanels = ShowProgramPanels;
    f.GetStartUpParms = GetStartUpParms;
    f.SaveStartUpParms = SaveStartUpParms;
    f.RunStartLine = RunStartLine;
    f.ChangeUnitsTemp = [](int) { ChangeUnits1(keltMgr.unit1.data()); };
    f.ChangeUnitsHum = [](int) { ChangeUnits2(keltMgr.unit2.data()); };
    f.UpdateLALQuartz = UpdateLALQuartz;
    f.UpdateHALQuartz = UpdateHALQuartz;
    f.UpdateLALQuartz2 = UpdateLALQuartz2;
    f.UpdateHALQuartz2 = UpdateHALQuartz2;
    f.NotifyAlaram = NotifyAlaram;
    f.NotifyAlaram2 = NotifyAlaram2;
    return e;
}

} // namespace

const Edition &KeltEdition(void)
{
    static const Edition kelt = makeKelt();
    return kelt;
}

} // namespace kelt
