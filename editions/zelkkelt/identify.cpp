// The handshake's input-type register, one reading while idle, the reply
// handler of a monitoring run and the run's start line.
#include "kelt.h"

#include "comms.h"
#include "command_names.h"
#include "controls.h"
#include "cycle.h"
#include "device_record.h"
#include "identify.h"
#include "interface.h"
#include "locks.h"
#include "monitor.h"
#include "chartlog.h"
#include "utility.h"

#include "../../ui/recorder_main_ids.h"
#include "../../ui/zelkkelt_ids.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace kelt {

namespace {

// The body of a framed reply before a carriage return in its first 50 bytes,
// as a number; false without the carriage return or without a number.
bool framedReading(double &value)
{
    const int cr = FindInRx('\r', 0, REPLY_SPAN);
    if (cr < 0)
        return false;
    return ReadingValue(std::string_view(MsgRx.data(), static_cast<size_t>(cr)), value);
}

} // namespace

void FillInputList(int reportedType)
{
    if (genTab <= 0)
        return;
    ClearListCtrl(genTab, GENTAB_INPUT);
    int count = 0;
    const std::array<InputItem, 3> items = InputItems(reportedType, count);
    for (int i = 0; i < count; ++i)
        InsertListItem(genTab, GENTAB_INPUT, -1, items[static_cast<size_t>(i)].text,
                       items[static_cast<size_t>(i)].code);
}

bool StoreInputType(const char *text)
{
    // A code the input list has no item for is no input type of ours: the
    // read fails, and the settings dialog never shows it as another type.
    int code = 0;
    if (!DecimalValue(text, code) || !InputTypeKnown(code))
        return false;
    keltMgr.inputType = code;
    FillInputList(code);
    return true;
}

ChannelReply ParseQueryReading(int, float &reading)
{
    double v = 0;
    if (!framedReading(v))
        return ChannelReply::Unusable;
    reading = ToFloat(v);
    return ChannelReply::Value;
}

int ProcessComCallback(void)
{
    if (comMgr.state.load() != STATE_MONITORING)
        return 0;
    const int start = FindInRx(';', 0, REPLY_SPAN);
    const int cr = start < 0 ? -1 : FindInRx('\r', start, REPLY_SPAN);
    double v = 0;
    // A value text with no number in it is no reading: the request goes
    // out again at the next tick.
    if (cr < 0 || !ReadingValue(std::string_view(MsgRx.data() + start + 1, static_cast<size_t>(cr - start - 1)), v)) {
        CommLed(COMM_LED_WAIT);
        return 0;
    }
    const float reading = ToFloat(v);
    switch (type.load()) {
    case REQ_TEMPERATURE: {
        CmtLockGuard lock(lockHandle);
        comMgr.temperature = reading;
        type = REQ_HUMIDITY;
        break;
    }
    case REQ_HUMIDITY:
        {
            CmtLockGuard lock(lockHandle);
            comMgr.humidity = reading;
        }
        StreamDataToFile();
        type = REQ_TEMPERATURE;
        break;
    default:
        break;
    }
    core::TakeReadings();
    return 0;
}

std::string RunStartLine(void)
{
    // Composed whole, whatever the lengths of the values and unit texts.
    const char *format = "Monitoring with channel 1: %.1f (%s) channel 2: %.1f (%s)";
    const double t = ::GetTemp(), h = ::GetHumidity();
    const int n = std::snprintf(nullptr, 0, format, t, GetTempUnitStr(), h, GetHumidityUnitStr());
    std::string text(static_cast<size_t>(std::max(n, 0)) + 1, '\0');
    std::snprintf(text.data(), text.size(), format, t, GetTempUnitStr(), h, GetHumidityUnitStr());
    text.resize(static_cast<size_t>(std::max(n, 0)));
    return text;
}

} // namespace kelt
