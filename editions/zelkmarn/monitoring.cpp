// The thermocouple recorder's identification and monitoring: the handshake's
// memory map and pacing, the single reading, the reply handler with the open
// thermocouple per channel, the channel-2 texts and the chart scaling.
#include "marn.h"

#include "../../ui/recorder_main_ids.h"
#include "alarms.h"
#include "chartlog.h"
#include "charts.h"
#include "command_names.h"
#include "comms.h"
#include "controls.h"
#include "cycle.h"
#include "device_record.h"
#include "dialogs.h"
#include "fileio.h"
#include "histbuf.h"
#include "identify.h"
#include "interface.h"
#include "locks.h"
#include "monitor.h"
#include "utility.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace marn {

namespace {

constexpr int MIN_TEXT = 5;         // characters between ';' and CR of a usable value

const char *unitLetter(int unit)
{
    return unit == 1 ? "C" : "F";
}

// "OPEN" in MsgRx[from, from + span), any letter case.
bool openIn(int from, int span)
{
    return FindPattern(MsgRx.data(), from, std::min(span, MSG_RX_SIZE - from), "OPEN", 0, 0) >= 0;
}

void readout(int control, float value, int unit)
{
    char text[64];
    std::snprintf(text, sizeof text, unit == 1 ? "%.1f C" : "%.1f F", static_cast<double>(value));
    SetCtrlVal(mainPanel, control, text);
}

} // namespace

float WholeDegrees(double value)
{
    return static_cast<float>(Low16(value));
}

ChannelReply ReadChannelReply(float &degrees)
{
    const int start = FindInRx(';', 0, REPLY_SPAN);
    if (start < 0)
        return ChannelReply::Unusable;
    if (openIn(start, REPLY_SPAN))
        return ChannelReply::Open;
    const int cr = FindInRx('\r', start, REPLY_SPAN);
    if (cr < 0 || cr - start < MIN_TEXT + 1)
        return ChannelReply::Unusable;
    const std::optional<double> v = RxNumber(start + 1, cr - start - 1);
    if (!v)
        return ChannelReply::Unusable;
    degrees = WholeDegrees(*v);
    return ChannelReply::Value;
}

ChannelReply ReadFramedReading(float &degrees)
{
    if (openIn(0, REPLY_SPAN))
        return ChannelReply::Open;
    const int cr = FindInRx('\r', 0, REPLY_SPAN);
    if (cr < 0)
        return ChannelReply::Unusable;
    const std::optional<double> v = RxNumber(0, cr);
    if (!v)
        return ChannelReply::Unusable;
    degrees = WholeDegrees(*v);
    return ChannelReply::Value;
}

ChannelReply ParseQueryReading(int, float &degrees)
{
    return ReadFramedReading(degrees);
}

// The core's handshake with this recorder's memory map and pacing reads the
// setpoints of channel 2 as well; their readouts follow channel 1's.
int FindUnit(void)
{
    if (!core::FindUnit())
        return 0;
    ::UpdateLALQuartz2();
    ::UpdateHALQuartz2();
    return 1;
}

// A run starts with both open-sensor flags clear: a flag left by a reading
// outside a run (FIND, say) tells of a sensor that may have been mended
// since, and would stop the new run at its first tick with a stale warning.
// The run's own replies set them again while the sensor is still open.
void startRun(void)
{
    comMgr.openSensor = 0;
    comMgr.openSensor2 = 0;
    core::startRun();
}

void PollUnitCleanup(int mode)
{
    if (mode != 0) {
        core::PollUnitCleanup(mode);
        return;
    }
    // Whatever failed, FIND opens the port afresh.
    comMgr.reopenPort = 1;
    EnableFind();
    if (comMgr.openSensor)
        MyMessageBox("Warning", "Channel 1 open sensor detected!", 1, HIST_WARN);
    if (comMgr.openSensor2)
        MyMessageBox("Warning", "Channel 2 open sensor detected!", 1, HIST_WARN);
    MyMessageBox("Warning", "Could not retrieve some or all of the parameters.\nMonitoring stopped!", 1,
                 HIST_WARN);
    comMgr.state = STATE_NO_UNIT;
}

int ProcessComCallback(void)
{
    if (comMgr.state.load() != STATE_MONITORING)
        return 0;
    const int request = type.load();
    if (request == REQ_TEMPERATURE || request == REQ_HUMIDITY) {
        const bool first = request == REQ_TEMPERATURE;
        float degrees = 0;
        switch (ReadChannelReply(degrees)) {
        case ChannelReply::Open:
            (first ? comMgr.openSensor : comMgr.openSensor2) = 1;  // the interface timer ends the run
            [[fallthrough]];
        case ChannelReply::Unusable:
            CommLed(COMM_LED_WAIT);  // the same request goes out again
            return 0;
        case ChannelReply::Value:
            break;
        }
        {
            CmtLockGuard lock(lockHandle);
            (first ? comMgr.temperature : comMgr.humidity) = degrees;
        }
        if (!first)
            StreamDataToFile();
        type = first ? REQ_HUMIDITY : REQ_TEMPERATURE;
    } else if (FindInRx(';', 0, REPLY_SPAN) < 0) {
        CommLed(COMM_LED_WAIT);
        return 0;
    }
    core::TakeReadings();
    return 0;
}

void ChangeUnits2(int unit)
{
    const bool celsius = unit == 1;
    SetCtrlVal(mainPanel, PANEL_HUM_UNIT, celsius ? "\xB0" "C" : "\xB0" "F");  // texts are Latin-1 bytes
    SetChartYName(PANEL_CHART2, celsius ? "Temperature (\xB0" "C)" : "Temperature (\xB0" "F)");
    SetCtrlAttribute(mainPanel, PANEL_HUM, ATTR_PRECISION, 0);
    char line[64];
    std::snprintf(line, sizeof line, "Global temperature units: %s", celsius ? "Celsius" : "Fahrenheit");
    SendStat(HIST_INFO, line, 0, 0);
}

// Both unit texts are channel 1's: the start line and the chart log's
// heading name the recorder's unit once for both channels.
const char *GetHumidityUnitStr(void)
{
    return unitLetter(comMgr.tempUnit);
}

void NotifyAlaram2(int high)
{
    char text[96];
    std::snprintf(text, sizeof text, high == 1 ? "High alarm reached: %.1f %s" : "Low alarm reached: %.1f %s",
                  static_cast<double>(high == 1 ? ::GetHal2() : ::GetLal2()), unitLetter(comMgr.humUnit));
    SetCtrlVal(mainPanel, high == 1 ? PANEL_ALM_HH : PANEL_ALM_HL, 1);
    SendStat(HIST_WARN, text, 0, 0);
}

void UpdateLALQuartz2(void) { readout(PANEL_SP_HL, ::GetLal2(), comMgr.humUnit); }
void UpdateHALQuartz2(void) { readout(PANEL_SP_HH, ::GetHal2(), comMgr.humUnit); }

std::string RunStartLine(void)
{
    char text[128];
    std::snprintf(text, sizeof text, "Monitoring started, Channel 1 Temp: %.1f \xB0%s, Channel 2 Temp: %.1f \xB0%s",
                  static_cast<double>(comMgr.temperature), ::GetTempUnitStr(),
                  static_cast<double>(comMgr.humidity), ::GetTempUnitStr());
    return text;
}

} // namespace marn
