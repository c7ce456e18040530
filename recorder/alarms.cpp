// Alarm edge detection: each change of an alarm's active flag becomes one
// notification (LED and event line), and the four setpoint readouts.
#include "alarms.h"
#include "program_state.h"

#include "controls.h"
#include "device_record.h"
#include "edition.h"
#include "histbuf.h"
#include "identify.h"

#include "../ui/recorder_main_ids.h"

#include <cstdio>

namespace {

// 1 while the alarm has been reported as reached and not yet as cleared.
// Interface thread only.
std::uint8_t highAlarmNotified = 0, lowAlarmNotified = 0;
std::uint8_t highAlarmNotified2 = 0, lowAlarmNotified2 = 0;

// Acts only when active and notified disagree, so a condition that lasts is told once. With active
// at 0, 1, 1, 0 over four calls it does nothing, notifies, does nothing, clears. notified is the
// caller's own latch, taken by reference.
void check(std::uint8_t active, std::uint8_t &notified, int high, void (*notify)(int),
           void (*clear)(int))
{
    if (active && !notified) {
        notify(high);
        notified = 1;
    } else if (!active && notified) {
        clear(high);
        notified = 0;
    }
}

void reached(int led, const char *text)
{
    SetCtrlVal(mainPanel, led, 1);
    SendStat(HIST_WARN, text, 0, 0);
}

// The caller picks the LED and high picks only the wording, so the two must name the same alarm.
void cleared(int led, int high)
{
    SetCtrlVal(mainPanel, led, 0);
    SendStat(HIST_INFO, high == 1 ? "High alarm cleared" : "Low alarm cleared", 0, 0);
}

void temperatureReadout(int control, float value)
{
    char text[64];
    std::snprintf(text, sizeof text, comMgr.tempUnit == 1 ? "%.1f C" : "%.1f F", value);
    SetCtrlVal(mainPanel, control, text);
}

void humidityReadout(int control, float value)
{
    char text[64];
    // The percent sign comes in as an argument, since a lone one in the format would begin a
    // conversion.
    std::snprintf(text, sizeof text, "%d %s", TruncToInt(value), "%");
    SetCtrlVal(mainPanel, control, text);
}

} // namespace

void CheckAlarms(void)
{
    // At this scope the names mean the global functions, so a notification passes through
    // EditionOr before any text is made, while ClearAlarm acts directly.
    check(comMgr.highAlarm, highAlarmNotified, 1, NotifyAlaram, ClearAlarm);
    check(comMgr.lowAlarm, lowAlarmNotified, 0, NotifyAlaram, ClearAlarm);
}

void CheckAlarms2(void)
{
    check(comMgr.highAlarm2, highAlarmNotified2, 1, NotifyAlaram2, ClearAlarm2);
    check(comMgr.lowAlarm2, lowAlarmNotified2, 0, NotifyAlaram2, ClearAlarm2);
}

namespace core {
void NotifyAlaram(int high)
{
    char text[96];
    const char *unit = comMgr.tempUnit == 1 ? "C" : "F";
    // Any value other than 1 counts as the low alarm, both here and in the choice of LED below.
    if (high == 1)
        std::snprintf(text, sizeof text, "High alarm reached: %.1f %s", ::GetHal(), unit);
    else
        std::snprintf(text, sizeof text, "Low alarm reached: %.1f %s", ::GetLal(), unit);
    reached(high == 1 ? PANEL_ALM_TH : PANEL_ALM_TL, text);
}

void NotifyAlaram2(int high)
{
    char text[96];
    // %.0f rounds to the nearest whole number, so a setpoint of 45.6 is announced as 46%;
    // humidityReadout goes through TruncToInt instead.
    if (high == 1)
        std::snprintf(text, sizeof text, "High alarm reached: %.0f%s", ::GetHal2(), "%");
    else
        std::snprintf(text, sizeof text, "Low alarm reached: %.0f%s", ::GetLal2(), "%");
    reached(high == 1 ? PANEL_ALM_HH : PANEL_ALM_HL, text);
}
} // namespace core

// The global names are the ones that consult the edition. A program's version that wants the
// core's steps as well calls the core:: name, which does not come back through here.
void NotifyAlaram(int high) { EditionOr<&EditionFunctions::NotifyAlarm1>()(high); }
void NotifyAlaram2(int high) { EditionOr<&EditionFunctions::NotifyAlarm2>()(high); }

void ClearAlarm(int high)
{
    cleared(high == 1 ? PANEL_ALM_TH : PANEL_ALM_TL, high);
}

void ClearAlarm2(int high)
{
    cleared(high == 1 ? PANEL_ALM_HH : PANEL_ALM_HL, high);
}

namespace core {
void UpdateLALQuartz(void)
{
    temperatureReadout(PANEL_SP_TL, ::GetLal());
}

void UpdateHALQuartz(void)
{
    temperatureReadout(PANEL_SP_TH, ::GetHal());
}

void UpdateLALQuartz2(void)
{
    humidityReadout(PANEL_SP_HL, ::GetLal2());
}

void UpdateHALQuartz2(void)
{
    humidityReadout(PANEL_SP_HH, ::GetHal2());
}
} // namespace core

void UpdateLALQuartz(void) { EditionOr<&EditionFunctions::ShowLowSetpoint1>()(); }
void UpdateHALQuartz(void) { EditionOr<&EditionFunctions::ShowHighSetpoint1>()(); }
void UpdateLALQuartz2(void) { EditionOr<&EditionFunctions::ShowLowSetpoint2>()(); }
void UpdateHALQuartz2(void) { EditionOr<&EditionFunctions::ShowHighSetpoint2>()(); }

// Forgets the latches without calling a clear function, so LEDs and event lines stay as they are.
// An alarm still active at the next check is notified again.
void ResetAlarmState(void)
{
    highAlarmNotified = lowAlarmNotified = 0;
    highAlarmNotified2 = lowAlarmNotified2 = 0;
}
