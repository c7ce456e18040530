// The pH program's monitoring: the pH chart's fixed scale of 0 to 14, the
// alarm notices and setpoint readouts of both channels, the temperature unit
// and the start line of a run.
#include "sibo.h"

#include "charts.h"
#include "controls.h"
#include "device_record.h"
#include "histbuf.h"
#include "identify.h"
#include "monitor.h"

#include "../../ui/recorder_main_ids.h"

#include <cstdio>
#include <string>

namespace sibo {

namespace {

// A humUnit of 1 means Celsius, and every other value falls to Fahrenheit, so an unset or
// unexpected unit still gives a printable letter.
const char *temperatureUnitLetter(void)
{
    return comMgr.humUnit == 1 ? "C" : "F";
}

// The value is printed as it is held, with no conversion: 25.0 shows as "25.0 C" when humUnit is 1
// and as "25.0 F" otherwise.
void temperatureReadout(int control, float value)
{
    char text[64];
    std::snprintf(text, sizeof text, comMgr.humUnit == 1 ? "%.1f C" : "%.1f F", static_cast<double>(value));
    SetCtrlVal(mainPanel, control, text);
}

void phReadout(int control, float value)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.2f pH", static_cast<double>(value));
    SetCtrlVal(mainPanel, control, text);
}

} // namespace

const char *GetPhUnitStr(void) { return "pH"; }
const char *GetTempUnitStr(void) { return temperatureUnitLetter(); }

// The two fields are written before the call because the call takes its limits from them; readings
// and setpoints play no part in this scale.
void ScaleChartPh(void)
{
    comMgr.chartMax = 14.0f;
    comMgr.chartMin = 0.0f;
    ApplyChartScale(PANEL_CHART1, comMgr.chartMin, comMgr.chartMax);
}

// Only the value 1 selects the high alarm, and anything else is reported as the low one. The text
// quotes the setpoint that was crossed, not the reading that crossed it. The indicator is only
// switched on here, never off.
void NotifyAlaramPh(int high)
{
    char text[96];
    if (high == 1)
        std::snprintf(text, sizeof text, "High alarm reached: %.2f pH", static_cast<double>(comMgr.hal));
    else
        std::snprintf(text, sizeof text, "Low alarm reached: %.2f pH", static_cast<double>(comMgr.lal));
    SetCtrlVal(mainPanel, high == 1 ? PANEL_ALM_TH : PANEL_ALM_TL, 1);
    SendStat(HIST_WARN, text, 0, 0);
}

// The temperature channel's alarms, in the recorder's unit.
void notifyTemperatureAlarm(int high)
{
    char text[96];
    if (high == 1)
        std::snprintf(text, sizeof text, "High alarm reached: %.1f %s", static_cast<double>(comMgr.hal2),
                      temperatureUnitLetter());
    else
        std::snprintf(text, sizeof text, "Low alarm reached: %.1f %s", static_cast<double>(comMgr.lal2),
                      temperatureUnitLetter());
    SetCtrlVal(mainPanel, high == 1 ? PANEL_ALM_HH : PANEL_ALM_HL, 1);
    SendStat(HIST_WARN, text, 0, 0);
}

// The pH setpoints are in hal and lal, the temperature ones in hal2 and lal2. Each readout shows
// what its field holds at the call, so a changed setpoint appears only after its function runs
// again.
void UpdateLALQuartzPh(void) { phReadout(PANEL_SP_TL, comMgr.lal); }
void UpdateHALQuartzPh(void) { phReadout(PANEL_SP_TH, comMgr.hal); }
void updateLALQuartzTemperature(void) { temperatureReadout(PANEL_SP_HL, comMgr.lal2); }
void updateHALQuartzTemperature(void) { temperatureReadout(PANEL_SP_HH, comMgr.hal2); }

// The unit comes from the argument, while the letter in readouts and alarm texts follows
// comMgr.humUnit; the two agree only if the caller keeps that field in step.
void ChangeUnits2(int unit)
{
    const bool celsius = unit == 1;
    // The degree sign stands in a literal of its own because C and F are hexadecimal digits and
    // would otherwise be taken into the \xB0 escape.
    SetCtrlVal(mainPanel, PANEL_HUM_UNIT, celsius ? "\xB0" "C" : "\xB0" "F");
    SetChartYName(PANEL_CHART2, celsius ? "Temperature (\xB0" "C)" : "Temperature (\xB0" "F)");
    char line[64];
    std::snprintf(line, sizeof line, "Global temperature units: %s", celsius ? "Celsius" : "Fahrenheit");
    SendStat(HIST_INFO, line, 0, 0);
    SetCtrlAttribute(mainPanel, PANEL_HUM, ATTR_PRECISION, 1);
}

std::string RunStartLine(void)
{
    char text[160];
    std::snprintf(text, sizeof text, "Monitoring started, Channel 1 Temp: %.1f \xB0%s, Channel 2 Temp: %.1f \xB0%s",
                  static_cast<double>(::GetTemp()), GetPhUnitStr(), static_cast<double>(::GetHumidity()),
                  temperatureUnitLetter());
    return text;
}

} // namespace sibo
