// The process-signal program's fourteen-value settings key, taken from
// memory as its reading takes the values it read: four process limits in
// whole tenths (each may be unreadable) and two unit texts (each may be
// unreadable). Checked against the key's own rule, not the code under test:
// a channel whose limits read make a range (upper at least half a unit
// above lower) takes them, divided by ten; any other keeps the record's
// range; a unit text of at most 29 characters without a zero byte replaces
// the record's, any other keeps it; the record's ranges are always ranges.
//
// Input: byte 0's bits 0 to 5 say which of the six values are readable;
// then four signed 32-bit limits (little-endian), then two unit texts, each
// a length byte and that many bytes.
#include "kelt.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

namespace {

void check(bool ok)
{
    if (!ok)
        std::abort();
}

bool isRange(float lower, float upper)
{
    return std::isfinite(lower) && std::isfinite(upper) && upper >= lower + 0.5f;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 1)
        return 0;
    const unsigned readable = data[0];
    std::size_t at = 1;
    auto byte = [&]() -> std::uint8_t { return at < size ? data[at++] : 0; };
    std::array<std::optional<std::int32_t>, 4> tenths;
    for (int i = 0; i < 4; ++i) {
        std::uint32_t l = 0;
        for (int k = 0; k < 4; ++k)
            l |= static_cast<std::uint32_t>(byte()) << (8 * k);
        if (readable & (1u << i))
            tenths[static_cast<size_t>(i)] = static_cast<std::int32_t>(l);
    }
    std::string texts[2];
    std::array<std::optional<std::string_view>, 2> units;
    for (int i = 0; i < 2; ++i) {
        const std::size_t n = byte();
        for (std::size_t k = 0; k < n && at < size; ++k)
            texts[i].push_back(static_cast<char>(byte()));
        if (readable & (1u << (4 + i)))
            units[static_cast<size_t>(i)] = texts[i];
    }

    kelt::KeltRecord before;
    before.procLower = 0.0f;
    before.procUpper = 100.0f;
    before.procLower2 = -10.0f;
    before.procUpper2 = 10.0f;
    kelt::SetUnitText(before.unit1, "bar");
    kelt::SetUnitText(before.unit2, "mA");
    kelt::KeltRecord r = before;
    const bool whole = kelt::TakeKeyValues(r, tenths, units);

    auto limit = [&](int i, float fallback) {
        return tenths[static_cast<size_t>(i)] ? static_cast<float>(*tenths[static_cast<size_t>(i)]) / 10.0f
                                              : fallback;
    };
    const float l1 = limit(0, before.procLower), u1 = limit(1, before.procUpper);
    const float l2 = limit(2, before.procLower2), u2 = limit(3, before.procUpper2);
    const bool take1 = isRange(l1, u1), take2 = isRange(l2, u2);
    check(whole == (take1 && take2));
    check(r.procLower == (take1 ? l1 : before.procLower) && r.procUpper == (take1 ? u1 : before.procUpper));
    check(r.procLower2 == (take2 ? l2 : before.procLower2) && r.procUpper2 == (take2 ? u2 : before.procUpper2));
    check(isRange(r.procLower, r.procUpper) && isRange(r.procLower2, r.procUpper2));
    for (int i = 0; i < 2; ++i) {
        const auto &field = i == 0 ? r.unit1 : r.unit2;
        const char *kept = i == 0 ? "bar" : "mA";
        check(strnlen(field.data(), field.size()) <= 29);
        const bool takes = units[static_cast<size_t>(i)] && texts[i].size() <= 29 &&
                           texts[i].find('\0') == std::string::npos;
        check(std::string(field.data()) == (takes ? texts[i] : std::string(kept)));
    }
    return 0;
}
