// The pH program's description: its data where the programs differ, and its
// own functions in place of the core's.
#include "sibo.h"

#include "alarms.h"
#include "chartlog.h"
#include "link_profiles.h"
#include "charts.h"
#include "cycle.h"
#include "dialogs.h"
#include "device_record.h"
#include "identify.h"
#include "monitor.h"
#include "panels.h"
#include "service.h"

#include "../../ui/zelksibo_ids.h"

namespace sibo {

void notifyTemperatureAlarm(int high);
void updateLALQuartzTemperature(void);
void updateHALQuartzTemperature(void);

namespace {

// The handshake's memory map: 35, then the temperature setpoints (tenths),
// the pH setpoints (hundredths), and the alarm registers of pH and
// temperature, each byte a "ma" and a "mo" 0.4 s apart.
const SetpointRegister SETPOINTS[] = {
    {64, 10.0f, &ComManager::hal2, "Could not read high alarm setpoint!"},
    {66, 10.0f, &ComManager::lal2, "Could not read low alarm setpoint!"},
    {68, 100.0f, &ComManager::hal, "Could not read high alarm setpoint!"},
    {70, 100.0f, &ComManager::lal, "Could not read low alarm setpoint!"},
};
const ArmingRegister ARMING[] = {
    {73, &ComManager::lowAlarmEnable, &ComManager::highAlarmEnable},
    {72, &ComManager::lowAlarmEnable2, &ComManager::highAlarmEnable2},
};

const RescalePlan USER_RESCALE{
    "Rescale Pen", "Rescale pens with these settings?", true, {120, 0, 120, 0}, "Sending parameters...", "pr0",
    "Restoring pens...",
    "Pen scaling changed: upper pen top %.2f, bottom %.2f, and lower pen top %d, bottom %d", "Rescale"};
const RescalePlan FACTORY_RESCALE{
    "Reset Pen", "Reset pens to factory settings?", false, {120, 0, 120, 0}, "Sending reset...", "pr0",
    "Restoring defaults...",
    "Pen scaling changed: upper pen top at %.2f, upper pen bottom at %.2f, lower pen top at %d, "
    "lower pen bottom at %d",
    "Warning"};

const NamedCallback CALLBACKS[] = {
    {"SettingsCB", sibo::SettingsCB},
    {"SettingsOkCB", sibo::SettingsOkCB},
    {"ChartRange", sibo::ChartRange},
    {"ChartRange2", sibo::ChartRange2},
    {"CalPass", core::CalibrationPasswordCB},
    {"ChannelSelect", sibo::ChannelSelect},
    {"CalibrateHigh", sibo::CalibrateHigh},
    {"CalibrateLow", sibo::CalibrateLow},
    {"CalSave", sibo::CalSave},
    {"AddPhOffset", sibo::AddPhOffset},
    {"OffsetSave", sibo::OffsetSave},
};

void noUnit(int) {}

// Each of the two low readouts is written before its high one.
void updateHalReadouts(void)
{
    UpdateHALQuartzPh();
    ::UpdateLALQuartz2();
    ::UpdateHALQuartz2();
}

Edition makeSibo()
{
    // Channel 1: pH (hundredths); channel 2: resistance-thermometer temperature (tenths).
    Edition e{};
    e.programName = "zelksibo";
    e.panelFile = "zelksibo.uir";
    e.registrySubKey = "SOFTWARE\\Korvo\\ZELK Access\\SIBO";
    e.defaultPassword = "tesko";
    // The reporting link: a framed reply that does not come is a popup.
    e.link = SiboLinkProfile();
    // The centred four-line about box; the notice line is the panel file's.
    e.about = CenteredFourLineAbout();
    e.about.notice = nullptr;
    e.about.title = "TELMARIS\xAE ZELK-SIBO Access";  // texts are Latin-1 bytes
    e.about.version = "1.01";
    e.helpFile = "hdq4400_prgmr.hlp";
    e.banner.format = "TELMARIS\xAE ZELK Access  _Version %s  -  ";
    e.banner.tagLine = "www.telmaris.example  -  Every reading on record";
    e.banner.width = 850;
    e.banner.restart = 750;
    e.banner.backColor = 0x000000;
    e.startSound = "Get Ready.wav";
    e.brandedStartSound = "Get Ready.wav";
    e.ownPanelIds = SiboOwnIds;

    e.handshake.pause = 0.4;
    e.handshake.valuePause = 0.4;
    e.handshake.unitAddress = 35;
    e.handshake.unitField = &ComManager::humUnit;
    e.handshake.setpoints = SETPOINTS;
    e.handshake.arming = ARMING;
    e.alarmDeadband = 0.05f;
    e.alarmDeadband2 = 0.4f;
    e.manualRangeTitle = "Error";
    // The process-signal program's memory download.
    e.downloadWaitText = "Downloading recorder memory...";
    e.downloadBeep = false;
    e.downloadProcessesEvents = true;
    e.chartLogTitle = "Report: Chart Data";
    e.logHeaderWithFirstLine = false;
    e.penScales = {100, 10, true};
    e.penLimits.upperPen.step = 0.01;  // the upper pen's limits keep a hundredth apart
    e.readings = {100.0f, 10.0f, true, 0.5, false, false};
    e.userRescale = &USER_RESCALE;
    e.factoryRescale = &FACTORY_RESCALE;

    EditionFunctions &f = e.functions;
    f.callbacks = CALLBACKS;
    f.PasswordAccepted = sibo::PasswordAccepted;
    f.CheckCalibration = sibo::CheckCalibration;
    f.UnitText1 = sibo::GetPhUnitStr;
    f.UnitText2 = sibo::GetTempUnitStr;
    f.copySettingDefaults = sibo::copySettingDefaults;
    f.OpenRunLog = sibo::OpenChartLog;
    f.OpenRunTempLog = sibo::OpenRunTempLog;
    f.RunStartLine = sibo::RunStartLine;
    f.CloseRunLog = sibo::EndChartLog;
    f.QuitRun = sibo::QuitChartRun;
    f.SaveChart = sibo::SaveChart;
    f.CloseChartLog = sibo::CloseChartLog;
    f.NotifyAlarm1 = sibo::NotifyAlaramPh;
    f.NotifyAlarm2 = sibo::notifyTemperatureAlarm;
    f.ScaleChart1 = sibo::ScaleChartPh;
    // The temperature chart: from the reading and its setpoints with the
    // unit's margin.
    f.ScaleChart2 = core::ScaleChartToReadings2;
    f.ChangeUnits1 = sibo::noUnit;  // the pH channel has no unit to choose
    f.ChangeUnits2 = sibo::ChangeUnits2;
    f.ShowLowSetpoint1 = sibo::UpdateLALQuartzPh;
    f.ShowHighSetpoint1 = sibo::updateHalReadouts;
    f.ShowLowSetpoint2 = sibo::updateLALQuartzTemperature;
    f.ShowHighSetpoint2 = sibo::updateHALQuartzTemperature;
    f.ChartLogDataLine = [](const std::tm &when, double ph, double temperature) {
        return DataLine(&when, ph, temperature);
    };
    return e;
}

} // namespace

const Edition &SiboEdition(void)
{
    static const Edition e = makeSibo();
    return e;
}

} // namespace sibo
