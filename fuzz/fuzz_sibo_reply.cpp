// The pH program's replies on a receive buffer filled as the readers fill
// it (the line's bytes from index 0, 0xFF up to the 300th byte): the reply
// handler of a run under the program's reading form, the pen-scale reply
// with its fractional upper pen, and the pH offset reply. Whether a value
// text is a number is decided by reference.h, not by the parsers. No
// panels: the control calls fail harmlessly.
//
// Input: byte 0 picks what is parsed (0 pH request, 1 temperature request,
// 2 pen scales, 3 offset) and which alarms are armed; the rest is the line.
#include "comms.h"
#include "cycle.h"
#include "device_record.h"
#include "edition.h"
#include "identify.h"
#include "sibo.h"
#include "reference.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

namespace {

void check(bool ok)
{
    if (!ok)
        std::abort();
}

int find(char c, int from, int span)
{
    const int end = std::min(MSG_RX_SIZE, from + span);
    for (int i = from; i < end; ++i)
        if (MsgRx[i] == c)
            return i;
    return -1;
}

bool within16(float v, float divisor)
{
    return std::isfinite(v) && std::fabs(v) <= 32768.0f / divisor;
}

void replyHandler(int request, int arms)
{
    comMgr.state = STATE_MONITORING;
    comMgr.logToFile = 0;
    comMgr.highAlarmEnable = arms & 1;
    comMgr.lowAlarmEnable = (arms >> 1) & 1;
    comMgr.highAlarmEnable2 = (arms >> 2) & 1;
    comMgr.lowAlarmEnable2 = (arms >> 3) & 1;
    comMgr.hal = 8.0f;
    comMgr.lal = 6.0f;
    comMgr.hal2 = 30.0f;
    comMgr.lal2 = 20.0f;
    type = request;
    ProcessComCallback();
    const int start = find(';', 0, 50);
    const int cr = start < 0 ? -1 : find('\r', start, 50);
    const bool usable = cr >= 0 && cr - start >= 6 &&
                        reference::Number(std::string_view(MsgRx.data() + start + 1, static_cast<size_t>(cr - start - 1)));
    const int other = request == REQ_TEMPERATURE ? REQ_HUMIDITY : REQ_TEMPERATURE;
    check(type.load() == (usable ? other : request));  // never a status request
    check(within16(comMgr.temperature, 100.0f) && within16(comMgr.humidity, 10.0f));
    check(comMgr.state.load() == STATE_MONITORING);
}

void penScales()
{
    int scales[4] = {0, 0, 0, 0};
    const int n = ParsePenScales(MsgRx.data(), MSG_RX_SIZE, scales);
    comMgr.upperPenTop = comMgr.upperPenBottom = -1.0f;
    StorePenScales(scales, n);
    // Fields in order, each before its separator within 50 bytes of its
    // start, at most 19 characters, a number within the range of int.
    int want = 0, from = 0;
    for (; want < 4; ++want) {
        const int end = find(want < 3 ? ',' : '\r', from, 50);
        if (end < 0 || end - from > 19)
            break;
        const std::optional<double> v =
            reference::Number(std::string_view(MsgRx.data() + from, static_cast<size_t>(end - from)));
        if (!v || std::fabs(*v) >= 2147483648.0)
            break;
        check(scales[want] == static_cast<int>(std::trunc(*v)));
        from = end + 1;
    }
    check(n == want);
    if (n > 0)
        check(comMgr.upperPenTop == static_cast<double>(scales[0]) / 100.0);
    if (n > 3)
        check(comMgr.lowerPenBottom == scales[3] / 10);
}

void offset()
{
    std::snprintf(sibo::phRecord.phOffsetText.data(), sibo::phRecord.phOffsetText.size(), "%s", "kept");
    const bool ok = sibo::OffsetFromReply();
    const int cr = find('\r', 0, 50);
    const std::optional<double> number =
        cr < 0 ? std::nullopt : reference::Number(std::string_view(MsgRx.data(), static_cast<size_t>(cr)));
    check(ok == number.has_value());
    const std::string text = sibo::phRecord.phOffsetText.data();
    if (!ok) {
        check(text == "kept");
        return;
    }
    // Hundredths of a signed 16-bit number, with two decimals.
    const double v = std::strtod(text.c_str(), nullptr);
    check(v >= -327.68 && v <= 327.67);
    check(text.size() >= 4 && text[text.size() - 3] == '.');
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    static const bool ready = [] {
        UseEdition(sibo::SiboEdition());
        return true;
    }();
    (void)ready;
    if (size < 1)
        return 0;
    const std::size_t n = std::min<std::size_t>(size - 1, MSG_RX_SIZE);
    MsgRx.fill(static_cast<char>(0xFF));
    if (n)
        std::memcpy(MsgRx.data(), data + 1, n);
    switch (data[0] % 4) {
    case 0: replyHandler(REQ_TEMPERATURE, data[0] / 4); break;
    case 1: replyHandler(REQ_HUMIDITY, data[0] / 4); break;
    case 2: penScales(); break;
    default: offset(); break;
    }
    return 0;
}
