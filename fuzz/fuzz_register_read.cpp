// The handshake's register reads: the "ma" echo check, the "mo" value text
// (at most 19 characters before a carriage return in the first 50 bytes) and
// the conversions of the value texts: a byte's value from 0 to 255 for the
// setpoint and alarm bytes, a decimal number below 256 for the unit code,
// anything else a failed read (reference.h decides, not the parsers).
//
// Input: bytes 0 and 1 give the address, byte 2 how many of the following
// bytes are the "ma" reply; the rest is the "mo" reply. Each reply lies in a
// 300-byte buffer with zero bytes behind it, as the framed reader leaves it.
#include "comms.h"
#include "edition.h"
#include "identify.h"
#include "reference.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

void check(bool ok)
{
    if (!ok)
        std::abort();
}

std::array<char, MSG_RX_SIZE> reply(const std::uint8_t *data, std::size_t size)
{
    std::array<char, MSG_RX_SIZE> rx{};
    std::memcpy(rx.data(), data, std::min<std::size_t>(size, rx.size()));
    return rx;
}

// The value text by the rule, for comparison.
bool modelValue(const std::array<char, MSG_RX_SIZE> &rx, std::string &text)
{
    for (int i = 0; i < 50; ++i)
        if (rx[i] == '\r') {
            if (i > 19 || std::memchr(rx.data(), '\0', static_cast<size_t>(i)))
                return false;
            text.assign(rx.data(), static_cast<size_t>(i));
            return true;
        }
    return false;
}

void value(const std::array<char, MSG_RX_SIZE> &rx, int &asInt)
{
    char text[20];
    std::memset(text, 'x', sizeof text);
    const bool ok = ParseRegisterValue(rx.data(), MSG_RX_SIZE, text);
    std::string model;
    check(ok == modelValue(rx, model));
    if (!ok) {
        check(text[0] == '\0');
        asInt = 0;
        return;
    }
    check(std::memchr(text, '\0', sizeof text) != nullptr);
    check(model.find('\0') == std::string::npos);  // a zero byte inside fails the read
    check(std::string(text, std::strlen(text)) == model);
    const std::optional<int> byte = RegisterInt(text);
    const std::optional<int> want = reference::Byte(model);
    check(byte == want);
    asInt = byte.value_or(0);
    const std::optional<std::uint8_t> unit = RegisterUnitCode(text);
    const std::optional<double> number = reference::Number(model);
    const bool unitUsable = number && *number >= 0 && *number < 256;
    check(unit.has_value() == unitUsable);
    if (unit)
        check(*unit == static_cast<int>(*number));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // The temperature/humidity program, as its main would hand it over.
    static const bool ready = (UseEdition(FoskEdition()), true);
    (void)ready;
    if (size < 3)
        return 0;
    const int address = static_cast<std::int16_t>(data[0] | (data[1] << 8));
    std::size_t echoLen = std::min<std::size_t>(data[2], size - 3);
    const std::uint8_t *echo = data + 3;
    const std::uint8_t *mo = echo + echoLen;
    const std::size_t moLen = size - 3 - echoLen;

    const auto rxEcho = reply(echo, echoLen);
    const std::string digits = std::to_string(address);
    const bool echoed = std::string(rxEcho.data(), 50).find(digits) != std::string::npos;
    check(ParseRegisterEcho(rxEcho.data(), MSG_RX_SIZE, address) == echoed);
    // Nothing beyond the bytes named is read: the same parsers on a heap
    // block of just the reply's bytes.
    std::vector<char> exact(echo, echo + echoLen);
    char text[20];
    (void)ParseRegisterEcho(exact.data(), static_cast<int>(exact.size()), address);
    (void)ParseRegisterValue(exact.data(), static_cast<int>(exact.size()), text);

    int high = 0, low = 0;
    value(reply(mo, moLen), high);
    value(rxEcho, low);
    for (float divisor : {10.0f, 1.0f}) {
        float sp = SetpointFromBytes(high, low, divisor);
        // high x 256 + low, as a signed 16-bit number
        int word = high * 256 + low;
        if (word >= 32768)
            word -= 65536;
        check(sp == static_cast<float>(word) / divisor);
    }
    return 0;
}
