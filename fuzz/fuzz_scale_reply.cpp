// The "ps" (pen scales) and "hh" (humidity calibration) reply parsing, on a
// reply as the readers leave it (the bytes, zero bytes up to 300), and on a
// heap block of just the reply's bytes, so that a read past the bytes named
// is seen.
#include "comms.h"
#include "identify.h"

#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

void check(bool ok)
{
    if (!ok)
        std::abort();
}

// The number of "ps" fields by the rule: each separator within 50 bytes from
// the start of its field, each field at most 19 characters.
int modelFields(const char *rx, int len)
{
    int start = 0;
    for (int i = 0; i < 4; ++i) {
        const char sep = i < 3 ? ',' : '\r';
        int end = -1;
        for (int k = start; k < len && k < start + 50; ++k)
            if (rx[k] == sep) {
                end = k;
                break;
            }
        if (end < 0 || end - start > 19)
            return i;
        start = end + 1;
    }
    return 4;
}

void parse(const char *rx, int len)
{
    int out[4] = {0, 0, 0, 0};
    const int n = ParsePenScales(rx, len, out);
    check(n == modelFields(rx, len));
    int cal33 = -7, cal75 = -7;
    const bool ok = ParseCalibration(rx, len, cal33, cal75);
    const void *colon = len > 0 ? std::memchr(rx, ':', static_cast<size_t>(len < 50 ? len : 50)) : nullptr;
    check(ok == (colon != nullptr));
    if (!ok)
        check(cal33 == -7 && cal75 == -7);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    std::array<char, MSG_RX_SIZE> rx{};
    if (size)
        std::memcpy(rx.data(), data, std::min<std::size_t>(size, rx.size()));
    parse(rx.data(), MSG_RX_SIZE);
    std::vector<char> exact(data, data + std::min<std::size_t>(size, MSG_RX_SIZE));
    parse(exact.data(), static_cast<int>(exact.size()));
    return 0;
}
