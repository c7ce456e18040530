// The monitoring cycle: the request timer writes one request a second, the
// reply handler takes the recorder's answers in on the interface thread, and
// the plot timer plots the latest readings and counts the chart frames.
#include "cycle.h"
#include "program_state.h"

#include "alarms.h"
#include "asynctimer.h"
#include "chartlog.h"
#include "charts.h"
#include "command_names.h"
#include "comms.h"
#include "controls.h"
#include "device_record.h"
#include "edition.h"
#include "identify.h"
#include "locks.h"
#include "monitor.h"
#include "stripchart.h"

#include "../ui/recorder_main_ids.h"

#include <cmath>
#include <cstdlib>
#include <limits>
#include <optional>

namespace {

constexpr int START_SPAN = 50;     // the ';' must come within these bytes
constexpr int MIN_TEXT = 5;        // characters between ';' and CR of a usable reply
constexpr int STATUS_EVERY = 5;    // humidity answers between two status requests

// Humidity answers left before the next status request; runs over the
// program's life, not per run.
int statusCountdown = STATUS_EVERY;

ComManager &recordOf(void *callbackData)
{
    return callbackData ? *static_cast<ComManager *>(callbackData) : comMgr;
}

// Sets an alarm at or beyond its setpoint when armed; clears it once the
// reading is back by the deadband; keeps it in between.
void hysteresis(float reading, float high, float low, float deadband, std::uint8_t highEnable,
                std::uint8_t lowEnable, std::uint8_t &highAlarm, std::uint8_t &lowAlarm)
{
    if (reading >= high && highEnable)
        highAlarm = 1;
    else if (reading <= high - deadband)
        highAlarm = 0;
    if (reading <= low && lowEnable)
        lowAlarm = 1;
    else if (reading >= low + deadband)
        lowAlarm = 0;
}

bool outside(float v, float min, float max)
{
    return v < min || v > max;
}

} // namespace

bool ReplyText(int start, int &from, int &length)
{
    int cr = FindInRx('\r', start, REPLY_SPAN);
    if (cr < 0 || cr - start < MIN_TEXT + 1)
        return false;
    from = start + 1;
    length = cr - from;
    return true;
}

int StatusCountdown(void)
{
    return statusCountdown;
}

const char *RequestMnemonic(int request)
{
    switch (request) {
    case REQ_TEMPERATURE: return "at";
    case REQ_HUMIDITY: return "ah";
    case REQ_STATUS: return "st";
    case REQ_SH: return "sh";
    default: return nullptr;
    }
}

namespace core {
int RequestData(int, int, int event, void *callbackData, int, int)
{
    if (event != EVENT_TIMER_TICK)
        return 0;
    ComManager &rec = recordOf(callbackData);
    if (rec.state.load() != STATE_MONITORING)
        return 0;
    // Without ending the run, a write failure has the link's popup, and a
    // recorder that then stays silent is stopped by the receive watchdog.
    if (const char *mnemonic = RequestMnemonic(type.load()))
        if (!SendCommand(mnemonic, 0) && CurrentEdition().readings.requestFailureEndsRun)
            MonitorEnded(0);
    return 0;
}
} // namespace core

int RequestData(int reserved, int timerId, int event, void *callbackData, int eventData1, int eventData2)
{
    return EditionOr<&EditionFunctions::RequestData>()(reserved, timerId, event, callbackData, eventData1, eventData2);
}

namespace core {
int ProcessComCallback(void)
{
    if (comMgr.state.load() != STATE_MONITORING)
        return 0;

    const ReadingForm &form = CurrentEdition().readings;
    bool usable = false;
    int start = FindInRx(';', 0, START_SPAN);
    if (start >= 0) {
        int from = 0, length = 0;
        switch (type.load()) {
        case REQ_TEMPERATURE:
            if (const std::optional<double> v = ReplyText(start, from, length) ? RxNumber(from, length) : std::nullopt) {
                float t = static_cast<float>(Low16(*v)) / form.divisor1;
                {
                    CmtLockGuard lock(lockHandle);
                    comMgr.temperature = t;
                }
                type = REQ_HUMIDITY;
                usable = true;
            }
            break;
        case REQ_HUMIDITY: {
            const std::optional<double> v = ReplyText(start, from, length) ? RxNumber(from, length) : std::nullopt;
            // A humidity kept whole must fit a float as well.
            if (v && (form.cutReply2 || std::fabs(*v) <= std::numeric_limits<float>::max())) {
                float h = (form.cutReply2 ? static_cast<float>(Low16(*v)) : static_cast<float>(*v)) / form.divisor2;
                {
                    CmtLockGuard lock(lockHandle);
                    comMgr.humidity = h;
                }
                StreamDataToFile();
                if (form.statusRequests && --statusCountdown <= 0) {
                    statusCountdown = STATUS_EVERY;
                    type = REQ_STATUS;
                } else {
                    type = REQ_TEMPERATURE;
                }
                usable = true;
            }
            break;
        }
        case REQ_STATUS:
            // A status line with ';' is not asked again, usable or not.
            type = REQ_TEMPERATURE;
            if (const std::optional<double> v = ReplyText(start, from, length) ? RxNumber(from, length) : std::nullopt) {
                if (Low16(*v) == 0) {
                    comMgr.openSensor = 1;  // the interface timer ends the run
                } else {
                    comMgr.openSensor = 0;
                    usable = true;
                }
            }
            break;
        default:
            usable = true;  // nothing to store; the alarms are evaluated again
            break;
        }
    }
    if (!usable) {
        CommLed(COMM_LED_WAIT);
        return 0;
    }
    TakeReadings();
    return 0;
}

void TakeReadings(void)
{
    const float t = ::GetTemp(), h = ::GetHumidity();
    hysteresis(t, ::GetHal(), ::GetLal(), GetAlarmDeadband(), comMgr.highAlarmEnable,
               comMgr.lowAlarmEnable, comMgr.highAlarm, comMgr.lowAlarm);
    hysteresis(h, ::GetHal2(), ::GetLal2(), GetAlarmDeadband2(), comMgr.highAlarmEnable2,
               comMgr.lowAlarmEnable2, comMgr.highAlarm2, comMgr.lowAlarm2);
    CheckAlarms();
    CheckAlarms2();
    SetCtrlVal(mainPanel, PANEL_TEMP, static_cast<double>(t));
    SetCtrlVal(mainPanel, PANEL_HUM, static_cast<double>(h));
    CommLed(COMM_LED_BLINK);
}
} // namespace core

namespace core {
int PlotData(int, int, int event, void *callbackData, int, int)
{
    if (event != EVENT_TIMER_TICK)
        return 0;
    ComManager &rec = recordOf(callbackData);
    if (rec.state.load() != STATE_MONITORING)
        return 0;

    const int plots = ++rec.plotCount;

    float chart1[3], chart2[3];
    {
        CmtLockGuard lock(lockHandle);
        chart1[0] = ::GetTemp();
        chart1[1] = ::GetLal();
        chart1[2] = ::GetHal();
        chart2[0] = ::GetHumidity();
        chart2[1] = ::GetLal2();
        chart2[2] = ::GetHal2();
        bool out1 = false, out2 = false;
        for (int i = 0; i < 3; ++i) {
            out1 = out1 || outside(chart1[i], rec.chartMin, rec.chartMax);
            out2 = out2 || outside(chart2[i], rec.chartMin2, rec.chartMax2);
        }
        out1 ? blinks.set(BLINK_RANGE) : blinks.clear(BLINK_RANGE);
        out2 ? blinks.set(BLINK_RANGE2) : blinks.clear(BLINK_RANGE2);
    }

    const ChartTimeRow *row = FindChartTime(rec.chartTime);
    if (row && row->plotsPerFrame > 0 && plots % row->plotsPerFrame == 0) {
        if (++rec.frameCount == row->frames) {
            if (row->wraps) {
                ClearStripChart(mainPanel, PANEL_CHART1);
                ClearStripChart(mainPanel, PANEL_CHART2);
                rec.plotCount = 0;
                rec.frameCount = 0;
                blinks.set(BLINK_WRAP);
            } else {
                MonitorEnded(1);  // carried out on the interface thread
            }
        }
    }

    // From the timer thread the points wait for the charts' next redraw.
    PlotStripChart(mainPanel, PANEL_CHART1, chart1, 3, 0, 0, VAL_FLOAT);
    PlotStripChart(mainPanel, PANEL_CHART2, chart2, 3, 0, 0, VAL_FLOAT);
    return 0;
}
} // namespace core

int ProcessComCallback(void) { return EditionOr<&EditionFunctions::ProcessComCallback>()(); }

int PlotData(int reserved, int timerId, int event, void *callbackData, int eventData1, int eventData2)
{
    return EditionOr<&EditionFunctions::PlotData>()(reserved, timerId, event, callbackData, eventData1, eventData2);
}

void ResetCycleState(void)
{
    statusCountdown = STATUS_EVERY;
}
