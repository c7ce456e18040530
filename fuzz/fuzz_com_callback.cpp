// The reply handler of a monitoring run on a receive buffer filled as the
// receive callback fills it: the line's bytes from index 0, 0xFF up to the
// 300th byte. Checks the request state that follows against the rule of the
// usable reply (';' in the first 50 bytes, a carriage return within the 50
// bytes from it, at least five characters between, and those a decimal
// number by reference.h; a humidity within the range of float), and the
// readings stored against that number. No panels: the control calls fail
// harmlessly.
//
// Input: byte 0 picks the request state (2 temperature, 3 humidity,
// 4 status) and which alarms are armed; the rest is the line.
#include "comms.h"
#include "edition.h"
#include "cycle.h"
#include "device_record.h"
#include "reference.h"
#include "rx_checks.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace {

using fuzzcheck::check;
using fuzzcheck::find;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // The temperature/humidity program, as its main would hand it over.
    static const bool ready = (UseEdition(FoskEdition()), true);
    (void)ready;
    if (size < 1)
        return 0;
    const int request = 2 + data[0] % 3;
    const int arms = data[0] / 3;
    comMgr.state = STATE_MONITORING;
    comMgr.highAlarmEnable = arms & 1;
    comMgr.lowAlarmEnable = (arms >> 1) & 1;
    comMgr.highAlarmEnable2 = (arms >> 2) & 1;
    comMgr.lowAlarmEnable2 = (arms >> 3) & 1;
    comMgr.hal = 30.0f;
    comMgr.lal = 10.0f;
    comMgr.hal2 = 80.0f;
    comMgr.lal2 = 20.0f;
    type = request;
    comMgr.temperature = 11.0f;
    comMgr.humidity = 22.0f;
    comMgr.openSensor = 0;

    const std::size_t n = std::min<std::size_t>(size - 1, MSG_RX_SIZE);
    MsgRx.fill(static_cast<char>(0xFF));
    if (n)
        std::memcpy(MsgRx.data(), data + 1, n);

    const int countdown = StatusCountdown();
    ProcessComCallback();

    const int start = find(';', 0, 50);
    const int cr = start < 0 ? -1 : find('\r', start, 50);
    const std::optional<double> v =
        cr >= 0 && cr - start >= 6
            ? reference::Number(std::string_view(MsgRx.data() + start + 1, static_cast<size_t>(cr - start - 1)))
            : std::nullopt;
    // The integer part's low 16 bits, signed.
    auto low16 = [](double x) {
        const int bits = static_cast<int>(std::fmod(std::trunc(x), 65536.0)) & 0xFFFF;
        return bits >= 32768 ? bits - 65536 : bits;
    };
    const bool usable = v && (request != REQ_HUMIDITY || reference::FitsFloat(*v));
    if (request == REQ_TEMPERATURE)
        check(comMgr.temperature == (usable ? static_cast<float>(low16(*v)) / 10.0f : 11.0f));
    if (request == REQ_HUMIDITY)
        check(comMgr.humidity == (usable ? static_cast<float>(*v) : 22.0f));
    if (request == REQ_STATUS)
        check(comMgr.openSensor == (usable && low16(*v) == 0 ? 1 : 0));
    const int next = type.load();
    if (start < 0) {
        check(next == request && StatusCountdown() == countdown);
    } else if (request == REQ_TEMPERATURE) {
        check(next == (usable ? REQ_HUMIDITY : REQ_TEMPERATURE));
    } else if (request == REQ_HUMIDITY) {
        if (!usable)
            check(next == REQ_HUMIDITY && StatusCountdown() == countdown);
        else if (countdown == 1)
            check(next == REQ_STATUS && StatusCountdown() == 5);
        else
            check(next == REQ_TEMPERATURE && StatusCountdown() == countdown - 1);
    } else {
        check(next == REQ_TEMPERATURE);
    }
    check(StatusCountdown() >= 1 && StatusCountdown() <= 5);
    // A temperature is a signed 16-bit number of tenths.
    check(std::isfinite(comMgr.temperature) && std::fabs(comMgr.temperature) <= 3276.8f);
    check(std::isfinite(comMgr.humidity));
    check(comMgr.state.load() == STATE_MONITORING);
    return 0;
}
