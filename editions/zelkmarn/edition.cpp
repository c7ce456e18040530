// The thermocouple program's description: its data and its own functions.
#include "marn.h"

#include "../../ui/recorder_ids.h"
#include "../../ui/zelkmarn_ids.h"
#include "command_table.h"
#include "device_record.h"
#include "identify.h"
#include "charts.h"
#include "dialogs.h"
#include "monitor.h"

#include <algorithm>
#include <iterator>
#include <optional>

namespace marn {

namespace {

// The thermocouple type register, read after the unit.
const ValueRegister TYPE_REGISTER[] = {
    {10, &inputType, "Could not read input type settings!"},
};
// Whole degrees, never divided; channel 1 at 68 to 71, channel 2 at 64 to 67.
const SetpointRegister SETPOINTS[] = {
    {68, 1.0f, &ComManager::hal, "Could not read high alarm setpoint!"},
    {70, 1.0f, &ComManager::lal, "Could not read low alarm setpoint!"},
    {64, 1.0f, &ComManager::hal2, "Could not read high alarm setpoint!"},
    {66, 1.0f, &ComManager::lal2, "Could not read low alarm setpoint!"},
};
const ArmingRegister ARMING[] = {
    {73, &ComManager::lowAlarmEnable, &ComManager::highAlarmEnable},
    {72, &ComManager::lowAlarmEnable2, &ComManager::highAlarmEnable2},
};

// The recorder's one unit register sets both channels.
bool unitOfBoth(const char *text)
{
    const std::optional<std::uint8_t> code = RegisterUnitCode(text);
    if (!code)
        return false;
    comMgr.tempUnit = comMgr.humUnit = *code;
    return true;
}

const NamedCallback CALLBACKS[] = {
    {"SettingsCB", marn::SettingsCB},
    {"SettingsOkCB", marn::SettingsOkCB},
    {"InputSelect", marn::InputSelect},
    {"CalPass", core::CalibrationPasswordCB},
    {"CalibrateHigh", marn::CalibrateHigh},
    {"CalibrateLow", marn::CalibrateLow},
    {"CalSave", marn::CalSave},
    {"RescaleReset", marn::RescaleReset},
};

Edition make()
{
    // Channels 1 and 2: thermocouples, in whole degrees of the recorder's one unit.
    Edition e{};
    e.programName = "zelkmarn";
    e.panelFile = "zelkmarn.uir";
    e.registrySubKey = "SOFTWARE\\Korvo\\ZELK Access\\MARN";
    e.defaultPassword = "mivora";
    e.link.commands = MarnCommands;
    e.inputTypeCommand = "it";
    e.link.startChar = ';';
    e.link.watchdogReload = 20;
    e.about = CenteredFourLineAbout();
    e.about.notice = "Access software for dual-thermocouple chart recorders";
    e.about.title = "TELMARIS\xAE ZELK-MARN Access";  // texts are Latin-1 bytes
    e.about.version = "1.21";
    e.helpFile = "hdq4400_prgmr.hlp";
    e.startSound = "Get Ready.wav";
    e.brandedStartSound = "Get Ready.wav";  // no branding switch
    e.ownPanelIds = MarnOwnIds;

    e.handshake.pause = 0.4;
    e.handshake.valuePause = 0.25;
    e.humUnitIsDegrees = true;
    e.handshake.readsCalibration = false;
    e.handshake.values = TYPE_REGISTER;
    e.handshake.setpoints = SETPOINTS;
    e.handshake.arming = ARMING;
    e.alarmDeadband = 4.0f;
    e.alarmDeadband2 = 4.0f;
    e.downloadWaitText = "Downloading recorder memory...";
    e.downloadBeep = false;
    e.downloadProcessesEvents = true;
    e.chartLogTitle = "Report: ZELK-MARN Chart Data";
    e.chartLogHeading = "                  CHANNEL 1(%s)     CHANNEL 2(%s)";
    e.readings.queryPause = 0.4;

    EditionFunctions &f = e.functions;
    f.callbacks = CALLBACKS;
    f.StoreUnitRegister = marn::unitOfBoth;
    f.PasswordAccepted = marn::PasswordAccepted;
    f.ProcessComCallback = marn::ProcessComCallback;
    f.FindUnit = marn::FindUnit;
    f.ParseQueryReading = marn::ParseQueryReading;
    f.UnitText2 = marn::GetHumidityUnitStr;
    f.copySettingDefaults = marn::copySettingDefaults;
    f.ApplyOwnSettings = marn::ApplyOwnSettings;
    f.startRun = marn::startRun;
    f.RunStartLine = marn::RunStartLine;
    f.PollUnitCleanup = marn::PollUnitCleanup;
    f.NotifyAlarm2 = marn::NotifyAlaram2;
    f.ScaleChart1 = core::ScaleChartToReadings1;
    f.ScaleChart2 = core::ScaleChartToReadings2;
    f.ChangeUnits2 = marn::ChangeUnits2;
    f.ShowLowSetpoint2 = marn::UpdateLALQuartz2;
    f.ShowHighSetpoint2 = marn::UpdateHALQuartz2;
    return e;
}

} // namespace

const Edition &MarnEdition(void)
{
    static const Edition marn = make();
    return marn;
}

} // namespace marn
