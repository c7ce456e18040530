// The thermocouple program's reply handler of a monitoring run on a receive
// buffer filled as the receive callback fills it: the line's bytes from
// index 0, 0xFF up to the 300th byte. Checks the request state and the
// open-sensor flags that follow against the rule of the usable reply (';'
// in the first 50 bytes; "OPEN" in any letter case within the 50 bytes from
// it; else a carriage return within those 50 bytes, at least five characters
// after the ';', and the text between a number by reference.h), and that a
// reading is the number's whole degrees by its low 16 bits. No panels: the
// control calls fail harmlessly.
//
// Input: byte 0 picks the request state (2 channel 1, 3 channel 2) and
// which alarms are armed; the rest is the line.
#include "comms.h"
#include "device_record.h"
#include "rx_checks.h"
#include "marn.h"
#include "reference.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace {

using fuzzcheck::check;
using fuzzcheck::find;

bool openFrom(int from)
{
    const char word[] = "open";
    const int end = std::min(MSG_RX_SIZE, from + 50);
    for (int i = from; i + 4 <= end; ++i) {
        int k = 0;
        while (k < 4 && std::tolower(static_cast<unsigned char>(MsgRx[i + k])) == word[k])
            ++k;
        if (k == 4)
            return true;
    }
    return false;
}

bool wholeDegrees(float v)
{
    return std::isfinite(v) && v == std::trunc(v) && v >= -32768.0f && v <= 32767.0f;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static const bool ready = (UseEdition(marn::MarnEdition()), true);
    (void)ready;
    if (size < 1)
        return 0;
    const int request = 2 + data[0] % 2;
    const int arms = data[0] / 2;
    comMgr.state = STATE_MONITORING;
    comMgr.highAlarmEnable = arms & 1;
    comMgr.lowAlarmEnable = (arms >> 1) & 1;
    comMgr.highAlarmEnable2 = (arms >> 2) & 1;
    comMgr.lowAlarmEnable2 = (arms >> 3) & 1;
    comMgr.hal = comMgr.hal2 = 300.0f;
    comMgr.lal = comMgr.lal2 = -20.0f;
    comMgr.openSensor = comMgr.openSensor2 = 0;
    type = request;
    comMgr.temperature = 11.0f;
    comMgr.humidity = 22.0f;

    const std::size_t n = std::min<std::size_t>(size - 1, MSG_RX_SIZE);
    MsgRx.fill(static_cast<char>(0xFF));
    if (n)
        std::memcpy(MsgRx.data(), data + 1, n);

    marn::ProcessComCallback();

    const int start = find(';', 0, 50);
    const bool open = start >= 0 && openFrom(start);
    const int cr = start < 0 ? -1 : find('\r', start, 50);
    const std::optional<double> value =
        !open && cr >= 0 && cr - start >= 6
            ? reference::Number(std::string_view(MsgRx.data() + start + 1, static_cast<size_t>(cr - start - 1)))
            : std::nullopt;
    const bool usable = value.has_value();
    const int next = type.load();
    const bool first = request == REQ_TEMPERATURE;
    check(next == (usable ? (first ? REQ_HUMIDITY : REQ_TEMPERATURE) : request));
    check(comMgr.openSensor == (open && first ? 1 : 0));
    check(comMgr.openSensor2 == (open && !first ? 1 : 0));
    check(wholeDegrees(comMgr.temperature) && wholeDegrees(comMgr.humidity));
    // The reading is the number's integer part by its low 16 bits, signed.
    float want = first ? 11.0f : 22.0f;
    if (usable) {
        int bits = static_cast<int>(std::fmod(std::trunc(*value), 65536.0)) & 0xFFFF;
        want = static_cast<float>(bits >= 32768 ? bits - 65536 : bits);
    }
    if (!open)
        check((first ? comMgr.temperature : comMgr.humidity) == want);
    check((first ? comMgr.humidity : comMgr.temperature) == (first ? 22.0f : 11.0f));
    check(comMgr.state.load() == STATE_MONITORING);
    return 0;
}
