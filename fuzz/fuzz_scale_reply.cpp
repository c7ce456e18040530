// The "ps" (pen scales) and "hh" (humidity calibration) reply parsing, on a
// reply as the readers leave it (the bytes, zero bytes up to 300), and on a
// heap block of just the reply's bytes, so that a read past the bytes named
// is seen. Whether a field is a number is decided by reference.h.
#include "comms.h"
#include "edition.h"
#include "identify.h"
#include "reference.h"

#include <array>
#include <cmath>
#include <optional>
#include <string_view>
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
// the start of its field, each field at most 19 characters and a number
// within the range of int; their values go to out.
int modelFields(const char *rx, int len, int out[4])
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
        const std::optional<double> v = reference::Number(std::string_view(rx + start, static_cast<size_t>(end - start)));
        if (!v || std::fabs(*v) >= 2147483648.0)
            return i;
        out[i] = static_cast<int>(std::trunc(*v));
        start = end + 1;
    }
    return 4;
}

// One number of the calibration: the 5 bytes at `from`, cut at the end.
std::optional<double> modelWindow(const char *rx, int len, int from)
{
    if (from >= len)
        return reference::Number("");
    return reference::Number(std::string_view(rx + from, static_cast<size_t>(std::min(5, len - from))));
}

void parse(const char *rx, int len)
{
    int out[4] = {0, 0, 0, 0};
    const int n = ParsePenScales(rx, len, out);
    int want[4] = {0, 0, 0, 0};
    check(n == modelFields(rx, len, want));
    for (int i = 0; i < n; ++i)
        check(out[i] == want[i]);
    int cal33 = -7, cal75 = -7;
    const bool ok = ParseCalibration(rx, len, cal33, cal75);
    const void *colon = len > 0 ? std::memchr(rx, ':', static_cast<size_t>(len < 50 ? len : 50)) : nullptr;
    std::optional<double> a, b;
    if (colon) {
        const int at = static_cast<int>(static_cast<const char *>(colon) - rx);
        a = modelWindow(rx, len, at + 3);
        b = modelWindow(rx, len, at + 10);
    }
    check(ok == (a && b));
    if (!ok)
        check(cal33 == -7 && cal75 == -7);
    else
        check(cal33 == static_cast<int>(std::trunc(*a)) && cal75 == static_cast<int>(std::trunc(*b)));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    // The temperature/humidity program, as its main would hand it over.
    static const bool ready = (UseEdition(FoskEdition()), true);
    (void)ready;
    std::array<char, MSG_RX_SIZE> rx{};
    if (size)
        std::memcpy(rx.data(), data, std::min<std::size_t>(size, rx.size()));
    parse(rx.data(), MSG_RX_SIZE);
    std::vector<char> exact(data, data + std::min<std::size_t>(size, MSG_RX_SIZE));
    parse(exact.data(), static_cast<int>(exact.size()));
    return 0;
}
