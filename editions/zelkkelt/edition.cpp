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
    {"SettingsCB", kelt::SettingsCB},
    {"SettingsOkCB", kelt::SettingsOkCB},
    {"MSP430Cancel", kelt::MSP430Cancel},
    {"ChartRange", kelt::ChartRange},
    {"ChartRange2", kelt::ChartRange2},
    {"ProcessRange", kelt::ProcessRange},
    {"ProcessRange2", kelt::ProcessRange2},
    {"AvailableCom", kelt::AvailableCom},
};

Edition makeKelt()
{
    // Channels 1 and 2: process signals, sent as % of span and shown in each channel's process range and unit.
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
    e.ownPanelIds = KeltOwnIds;

    e.handshake.pause = 0.5;
    e.handshake.unitAddress = 10;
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
    f.callbacks = kCallbacks;
    f.StoreUnitRegister = kelt::StoreInputType;
    f.PasswordAccepted = kelt::PasswordAccepted;
    f.ProcessComCallback = kelt::ProcessComCallback;
    f.ParseQueryReading = kelt::ParseQueryReading;
    f.Reading1 = kelt::GetTemp;
    f.UnitText1 = kelt::GetTempUnitStr;
    f.Reading2 = kelt::GetHumidity;
    f.UnitText2 = kelt::GetHumidityUnitStr;
    f.LowSetpoint1 = kelt::GetLal;
    f.HighSetpoint1 = kelt::GetHal;
    f.LowSetpoint2 = kelt::GetLal2;
    f.HighSetpoint2 = kelt::GetHal2;
    f.copySettingDefaults = kelt::copySettingDefaults;
    f.ShowProgramPanels = kelt::ShowProgramPanels;
    f.GetStartUpParms = kelt::GetStartUpParms;
    f.SaveStartUpParms = kelt::SaveStartUpParms;
    f.RunStartLine = kelt::RunStartLine;
    f.ChangeUnits1 = [](int) { ChangeUnits1(keltMgr.unit1.data()); };
    f.ChangeUnits2 = [](int) { ChangeUnits2(keltMgr.unit2.data()); };
    f.ShowLowSetpoint1 = kelt::UpdateLALQuartz;
    f.ShowHighSetpoint1 = kelt::UpdateHALQuartz;
    f.ShowLowSetpoint2 = kelt::UpdateLALQuartz2;
    f.ShowHighSetpoint2 = kelt::UpdateHALQuartz2;
    f.NotifyAlarm1 = kelt::NotifyAlaram;
    f.NotifyAlarm2 = kelt::NotifyAlaram2;
    return e;
}

} // namespace

const Edition &KeltEdition(void)
{
    static const Edition kelt = makeKelt();
    return kelt;
}

} // namespace kelt
