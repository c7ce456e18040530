/*
 * Turns the text of a unit's reply into numbers. FindTag locates a tag, TagValue cuts out the text
 * between the separator and the ';' and converts it, and TagInteger narrows the result to an int.
 * The two parsers ask for their tags in a fixed order and stop at the first that has no value, so
 * their count tells which leading fields may be used.
 */
#include "tags.h"

#include "wire_number.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace {

bool sameLetters(char a, char b)
{
    // toupper is undefined for negative arguments other than EOF, and a plain char from 0x80 up
    // can be negative, hence the casts.
    return std::toupper(static_cast<unsigned char>(a)) == std::toupper(static_cast<unsigned char>(b));
}

const std::array<Channel, 3> band900{{{"910.039673 MHz", 167}, {"915.038452 MHz", 187}, {"920.037231 MHz", 207}}};
const std::array<Channel, 3> band868{{{"868.549805 MHz", 1}, {"869.049683 MHz", 3}, {"869.799500 MHz", 6}}};

} // namespace

int FindTag(const RxBuffer &rx, const char *tag)
{
    const int len = static_cast<int>(std::strlen(tag));
    if (len == 0)
        return -1;
    // A three-letter tag can begin at index 47 at the latest, so the comparison stays below index
    // 50.
    for (int i = 0; i + len <= TAG_SEARCH; ++i) {
        int k = 0;
        while (k < len && sameLetters(rx[static_cast<size_t>(i + k)], tag[k]))
            ++k;
        if (k == len)
            return i;
    }
    return -1;
}

std::optional<double> TagValue(const RxBuffer &rx, const char *tag)
{
    const int at = FindTag(rx, tag);
    if (at < 0)
        return std::nullopt;
    // For "SID=12;" at index 0 the value starts at 4 and the ';' lies at 6, leaving "12"; "SID;"
    // has its ';' at 3 and is refused below.
    const int start = at + static_cast<int>(std::strlen(tag)) + 1;
    // The ';' that ends the value, within the 50 bytes from the tag on (the
    // tag begins before byte 50, so they lie within the buffer).
    const char *from = rx.data() + at;
    const void *semi = std::memchr(from, ';', TAG_SEARCH);
    if (!semi)
        return std::nullopt;
    const int end = static_cast<int>(static_cast<const char *>(semi) - rx.data());
    if (end < start)
        return std::nullopt;  // the ';' comes before the value's first character
    // A value text longer than the value buffer holds is no value: cut
    // down, it would read as another number.
    if (end - start > TAG_VALUE_SIZE - 1)
        return std::nullopt;
    return WireDecimal(std::string_view(rx.data() + start, static_cast<size_t>(end - start)));
}

std::optional<int> TagInteger(const RxBuffer &rx, const char *tag)
{
    const std::optional<double> v = TagValue(rx, tag);
    // Refused here because TruncatedValue would clamp: 3000000000 would otherwise come back as
    // 2147483647.
    if (!v || std::fabs(*v) >= 2147483648.0)
        return std::nullopt;
    return TruncatedValue(*v);
}

int TruncatedValue(double v)
{
    // Converting a NaN or an out-of-range double to int is undefined, so these cases are settled
    // before the cast.
    if (std::isnan(v))
        return 0;
    const double t = std::trunc(v);
    if (t >= static_cast<double>(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (t <= static_cast<double>(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return static_cast<int>(t);
}

UnitKind UnitKindOf(const std::string &unitText)
{
    // An empty text counts as a NUL character and so falls to the default, a transmitter at 868.
    switch (unitText.empty() ? '\0' : unitText.front()) {
    case '0': return {true, 900};
    case '1': return {false, 900};
    case '3': return {true, 868};
    default: return {false, 868};
    }
}

const std::array<Channel, 3> &BandChannels(int band)
{
    return band == 900 ? band900 : band868;
}

Identification ParseIdentification(const RxBuffer &rx)
{
    Identification id;
    const int at = FindTag(rx, "SID");
    if (at < 0)
        return id;
    id.found = true;
    // The length at - 1 leaves out the separator: in "1AB,SID" the tag is at 4 and the text is
    // "1AB".
    if (at > 0)
        id.unitText.assign(rx.data(), strnlen(rx.data(), static_cast<size_t>(at - 1)));
    const char *tags[4] = {"SID", "DID", "CHN", "ITX"};
    for (const char *tag : tags) {
        const std::optional<int> v = TagInteger(rx, tag);
        if (!v)
            break;
        id.values[static_cast<size_t>(id.read++)] = *v;
    }
    return id;
}

Reading ParseReading(const RxBuffer &rx, bool receiver)
{
    Reading r;
    // Tenths as a float reading; a value beyond the range of float is none.
    auto tenths = [&](const char *tag) -> std::optional<float> {
        const std::optional<double> v = TagValue(rx, tag);
        if (!v || std::fabs(*v / 10) > static_cast<double>(std::numeric_limits<float>::max()))
            return std::nullopt;
        return static_cast<float>(*v / 10);
    };
    std::optional<float> v = tenths("_RH");
    if (!v)
        return r;
    r.humidity = *v;
    ++r.read;
    if (!(v = tenths("T")))
        return r;
    r.temperature = *v;
    ++r.read;
    if (receiver) {
        const std::optional<int> ssi = TagInteger(rx, "SSI");
        if (!ssi)
            return r;
        r.ssi = *ssi;
        ++r.read;
    }
    r.complete = true;
    return r;
}

int SignalReadout(std::int8_t ssi)
{
    // A strength of -75 reads as 45; the widening to int matters for -128, whose magnitude does
    // not fit in 8 bits, and gives -8.
    return 120 - std::abs(static_cast<int>(ssi));
}
