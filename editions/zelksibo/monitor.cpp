// The pH program's identification reading and monitoring cycle: pH and
// temperature alternate without a status request, pH in hundredths and the
// temperature in tenths; the pH chart has a fixed scale of 0 to 14.
#include "sibo.h"

#include "alarms.h"
#include "asynctimer.h"
#include "chartlog.h"
#include "charts.h"
#include "command_names.h"
#include "comms.h"
#include "controls.h"
#include "cycle.h"
#include "device_record.h"
#include "histbuf.h"
#include "identify.h"
#include "interface.h"
#include "locks.h"
#include "monitor.h"
#include "stripchart.h"
#include "utility.h"

#include "../../ui/recorder_main_ids.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace sibo {

namespace {

constexpr int REPLY_SPAN = 50;
constexpr float PH_DIVISOR = 100.0f;
constexpr float TEMPERATURE_DIVISOR = 10.0f;
constexpr double QUERY_PAUSE = 0.5;

// The body of a framed reply up to its carriage return (in the first 50
// bytes); false without one.
bool framedBody(std::string &body)
{
    const int cr = FindInRx('\r', 0, REPLY_SPAN);
    if (cr < 0)
        return false;
    body.assign(MsgRx.data(), static_cast<size_t>(cr));
    return true;
}

const char *temperatureUnitLetter(void)
{
    return comMgr.humUnit == 1 ? "C" : "F";
}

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

float PhFromText(const char *text)
{
    return static_cast<float>(Low16(std::strtod(text, nullptr))) / PH_DIVISOR;
}

float TemperatureFromText(const char *text)
{
    return static_cast<float>(Low16(std::strtod(text, nullptr))) / TEMPERATURE_DIVISOR;
}

const char *GetPhUnitStr(void) { return "pH"; }
const char *GetTempUnitStr(void) { return temperatureUnitLetter(); }

int QueryUnit(void)
{
    auto failed = [] {
        comMgr.reopenPort = 1;
        ::PollUnitCleanup(0);
        return 0;
    };
    std::string body;
    if (!SendCommand("at", 0) || !GetMsg() || !framedBody(body))
        return failed();
    // Outside monitoring the plot timer reads nothing, so no lock is needed.
    comMgr.temperature = PhFromText(body.c_str());
    Delay(QUERY_PAUSE);
    if (!SendCommand("ah", 0) || !GetMsg() || !framedBody(body))
        return failed();
    // This reading is not cut to 16 bits.
    comMgr.humidity = ToFloat(std::strtod(body.c_str(), nullptr)) / TEMPERATURE_DIVISOR;
    SetCtrlVal(mainPanel, PANEL_TEMP, static_cast<double>(::GetTemp()));
    SetCtrlVal(mainPanel, PANEL_HUM, static_cast<double>(::GetHumidity()));
    return 1;
}

int requestData(int, int, int event, void *callbackData, int, int)
{
    if (event != EVENT_TIMER_TICK)
        return 0;
    const ComManager &rec = callbackData ? *static_cast<const ComManager *>(callbackData) : comMgr;
    if (rec.state.load() != STATE_MONITORING)
        return 0;
    // A failed write has its popup from the link; a recorder that stays
    // silent then ends the run through the receive watchdog.
    SendCommand(type.load() == REQ_TEMPERATURE ? "at" : "ah", 0);
    return 0;
}

int ProcessComCallback(void)
{
    if (comMgr.state.load() != STATE_MONITORING)
        return 0;
    bool usable = false;
    const int start = FindInRx(';', 0, REPLY_SPAN);
    int from = 0, length = 0;
    if (start >= 0) {
        switch (type.load()) {
        case REQ_TEMPERATURE:
            if (ReplyText(start, from, length)) {
                const float ph = static_cast<float>(Low16(RxNumber(from, length))) / PH_DIVISOR;
                {
                    CmtLockGuard lock(lockHandle);
                    comMgr.temperature = ph;
                }
                type = REQ_HUMIDITY;
                usable = true;
            }
            break;
        case REQ_HUMIDITY:
            if (ReplyText(start, from, length)) {
                const float t = static_cast<float>(Low16(RxNumber(from, length))) / TEMPERATURE_DIVISOR;
                {
                    CmtLockGuard lock(lockHandle);
                    comMgr.humidity = t;
                }
                StreamDataToFile();
                type = REQ_TEMPERATURE;
                usable = true;
            }
            break;
        default:
            usable = true;  // nothing to store; the alarms are evaluated again
            break;
        }
    }
    if (!usable) {
        CommLed(COMM_LED_WAIT);  // the next tick asks the same again
        return 0;
    }
    ShowReadings();
    return 0;
}

void ScaleChartPh(void)
{
    comMgr.chartMax = 14.0f;
    comMgr.chartMin = 0.0f;
    ApplyChartScale(PANEL_CHART1, comMgr.chartMin, comMgr.chartMax);
}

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

void UpdateLALQuartzPh(void) { phReadout(PANEL_SP_TL, comMgr.lal); }
void UpdateHALQuartzPh(void) { phReadout(PANEL_SP_TH, comMgr.hal); }
void updateLALQuartzTemperature(void) { temperatureReadout(PANEL_SP_HL, comMgr.lal2); }
void updateHALQuartzTemperature(void) { temperatureReadout(PANEL_SP_HH, comMgr.hal2); }

void ChangeUnits2(int unit)
{
    const bool celsius = unit == 1;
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
