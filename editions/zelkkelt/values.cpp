// The program's values: engineering values from percent of span, the ranges
// it accepts, unit texts, registry tenths, the input-type list, and the read
// accessors and setpoint readouts built on them.
#include "kelt.h"

#include "controls.h"
#include "device_record.h"
#include "histbuf.h"
#include "wire_number.h"

#include "../../ui/recorder_main_ids.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

namespace kelt {

KeltRecord keltMgr;

float Engineering(float raw, float lower, float upper)
{
    return lower + raw * (upper - lower) / 100.0f;
}

bool RangeGood(float lower, float upper)
{
    return upper >= lower + RANGE_MIN_SPAN;
}

void SetUnitText(std::array<char, UNIT_TEXT_MAX + 1> &field, const char *text)
{
    field.fill('\0');
    if (text)
        std::memcpy(field.data(), text, strnlen(text, UNIT_TEXT_MAX));
}

int Tenths(float limit)
{
    const double t = std::round(static_cast<double>(limit) * 10.0);
    if (std::isnan(t))
        return 0;
    return static_cast<int>(std::clamp(t, static_cast<double>(INT_MIN), static_cast<double>(INT_MAX)));
}

std::array<InputItem, 3> InputItems(int reportedType, int &count)
{
    if (reportedType >= 3) {
        count = 2;
        return {{{"0 - 20mA", 4}, {"4 - 20mA", 3}, {nullptr, 0}}};
    }
    count = 3;
    return {{{"0 - 1v", 1}, {"0 - 5v", 0}, {"0 - 10v", 2}}};
}

bool DecimalValue(const char *text, int &out)
{
    if (!text)
        return false;
    const std::optional<long long> v = WireInteger(text, INT_MIN, INT_MAX);
    if (!v)
        return false;
    out = static_cast<int>(*v);
    return true;
}

bool InputTypeKnown(int code)
{
    return code >= 0 && code <= 4;
}

bool ReadingValue(std::string_view text, double &out)
{
    const std::optional<float> v = WireFloat(text);
    if (!v)
        return false;
    out = *v;
    return true;
}

// ---- Accessors: percent of span to engineering values ------------------------

float GetTemp(void) { return Engineering(comMgr.temperature, keltMgr.procLower, keltMgr.procUpper); }
float GetHumidity(void) { return Engineering(comMgr.humidity, keltMgr.procLower2, keltMgr.procUpper2); }
float GetLal(void) { return Engineering(comMgr.lal, keltMgr.procLower, keltMgr.procUpper); }
float GetHal(void) { return Engineering(comMgr.hal, keltMgr.procLower, keltMgr.procUpper); }
float GetLal2(void) { return Engineering(comMgr.lal2, keltMgr.procLower2, keltMgr.procUpper2); }
float GetHal2(void) { return Engineering(comMgr.hal2, keltMgr.procLower2, keltMgr.procUpper2); }
const char *GetTempUnitStr(void) { return keltMgr.unit1.data(); }
const char *GetHumidityUnitStr(void) { return keltMgr.unit2.data(); }

namespace {
void readout(int control, float value, const char *unit)
{
    char text[64];  // a value and a unit text of at most 29 characters
    std::snprintf(text, sizeof text, "%.1f %s", static_cast<double>(value), unit);
    SetCtrlVal(mainPanel, control, text);
}
} // namespace

void UpdateLALQuartz(void) { readout(PANEL_SP_TL, GetLal(), GetTempUnitStr()); }
void UpdateHALQuartz(void) { readout(PANEL_SP_TH, GetHal(), GetTempUnitStr()); }
void UpdateLALQuartz2(void) { readout(PANEL_SP_HL, GetLal2(), GetHumidityUnitStr()); }
void UpdateHALQuartz2(void) { readout(PANEL_SP_HH, GetHal2(), GetHumidityUnitStr()); }

namespace {
void reached(int led, const char *format, float value, const char *unit)
{
    char text[96];  // the format and a unit text of at most 29 characters
    std::snprintf(text, sizeof text, format, static_cast<double>(value), unit);
    SetCtrlVal(mainPanel, led, 1);
    SendStat(HIST_WARN, text, 0, 0);
}
} // namespace

void NotifyAlaram(int high)
{
    if (high == 1)
        reached(PANEL_ALM_TH, "High alarm reached: %.1f %s", GetHal(), GetTempUnitStr());
    else
        reached(PANEL_ALM_TL, "Low alarm reached: %.1f %s", GetLal(), GetTempUnitStr());
}

void NotifyAlaram2(int high)
{
    if (high == 1)
        reached(PANEL_ALM_HH, "High alarm reached: %.0f%s", GetHal2(), GetHumidityUnitStr());
    else
        reached(PANEL_ALM_HL, "Low alarm reached: %.0f%s", GetLal2(), GetHumidityUnitStr());
}

} // namespace kelt
