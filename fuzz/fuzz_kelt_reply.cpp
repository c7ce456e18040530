// The process-signal program's reply handler of a monitoring run, on a
// reply line in the receive buffer as the receive callback leaves it. No
// panels: the control calls fail harmlessly, popups are answered at once.
// (The fourteen-value settings key has its own target, fuzz_kelt_key.)
//
// Input: byte 0 bit 1 picks the request (channel 1 or 2), the rest is the
// line.
//
// The reply is usable, by the protocol's words and not by the code under
// test, when ';' lies in its first 50 bytes, a carriage return within the
// 50 bytes from it, and the text between them is a decimal number
// (reference.h) within the range of float. Only then does the request move
// on and the channel's reading become that number; otherwise nothing
// changes. No reading is ever anything but finite.
#include "kelt.h"

#include "comms.h"
#include "device_record.h"
#include "popups.h"
#include "reference.h"
#include "rx_checks.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace {

using fuzzcheck::check;
using fuzzcheck::find;

void setUp()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    SetPopupResponder([](const PopupRequest &) { return PopupAnswer{0, {}}; });
    UseEdition(kelt::KeltEdition());
    comMgr.logToFile = 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 1)
        return 0;
    setUp();
    const int request = (data[0] & 2) ? REQ_HUMIDITY : REQ_TEMPERATURE;
    comMgr.state = STATE_MONITORING;
    comMgr.temperature = 11.0f;
    comMgr.humidity = 22.0f;
    type = request;
    const std::size_t n = std::min<std::size_t>(size - 1, MSG_RX_SIZE);
    MsgRx.fill(static_cast<char>(0xFF));
    if (n)
        std::memcpy(MsgRx.data(), data + 1, n);

    const int start = find(';', 0, 50);
    const int cr = start < 0 ? -1 : find('\r', start, 50);
    std::optional<double> v;
    if (cr >= 0)
        v = reference::Number(std::string_view(MsgRx.data() + start + 1, static_cast<size_t>(cr - start - 1)));
    const bool usable = v && reference::FitsFloat(*v);

    kelt::ProcessComCallback();

    const int next = type.load();
    check(std::isfinite(comMgr.temperature) && std::isfinite(comMgr.humidity));
    if (!usable) {
        check(next == request && comMgr.temperature == 11.0f && comMgr.humidity == 22.0f);
    } else if (request == REQ_TEMPERATURE) {
        check(next == REQ_HUMIDITY && comMgr.temperature == static_cast<float>(*v) && comMgr.humidity == 22.0f);
    } else {
        check(next == REQ_TEMPERATURE && comMgr.humidity == static_cast<float>(*v) && comMgr.temperature == 11.0f);
    }
    check(comMgr.state.load() == STATE_MONITORING);
    return 0;
}
