// The wireless units' replies as the configurator parses them ("vr" and
// "rd"), checked against a plain model: tags in any letter case within the
// first 50 bytes, the value from one separator after the tag to the first
// ';' within 50 bytes of the tag, at most 19 characters and a number by
// reference.h (anything else is a missing value), and the values of both
// replies in their order. Nothing that is not finite is ever read.
//
// Input: byte 0 bit 0 says receiver; the rest is the receive buffer (at
// most 300 bytes, zero behind).
#include "tags.h"

#include "reference.h"

#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

namespace {

void check(bool ok)
{
    if (!ok)
        std::abort();
}

std::string upper(std::string s)
{
    for (char &c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// The model: the buffer as a string of 300 bytes.
std::optional<double> modelValue(const std::string &buf, const std::string &tag)
{
    const std::string head = upper(buf.substr(0, 50));
    const size_t at = head.find(upper(tag));
    if (at == std::string::npos)
        return std::nullopt;
    const size_t semi = buf.substr(at, 50).find(';');
    if (semi == std::string::npos)
        return std::nullopt;
    const size_t end = at + semi, start = at + tag.size() + 1;
    if (end < start)
        return std::nullopt;
    if (end - start > 19)
        return std::nullopt;
    return reference::Number(buf.substr(start, end - start));
}

// A value as an int of the record: within the range of int.
std::optional<double> modelInt(const std::string &buf, const std::string &tag)
{
    const std::optional<double> v = modelValue(buf, tag);
    if (!v || std::fabs(*v) >= 2147483648.0)
        return std::nullopt;
    return v;
}

// A value in tenths as a float reading.
std::optional<double> modelTenths(const std::string &buf, const std::string &tag)
{
    const std::optional<double> v = modelValue(buf, tag);
    if (!v || !reference::FitsFloat(*v / 10))
        return std::nullopt;
    return v;
}

bool same(std::optional<double> a, std::optional<double> b)
{
    if (a.has_value() != b.has_value())
        return false;
    return !a || *a == *b;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 1)
        return 0;
    const bool receiver = data[0] & 1;
    RxBuffer rx{};
    const size_t n = std::min(size - 1, rx.size());
    std::memcpy(rx.data(), data + 1, n);
    const std::string buf(rx.data(), rx.size());

    for (const char *tag : {"SID", "DID", "CHN", "ITX", "T", "_RH", "SSI"}) {
        const int at = FindTag(rx, tag);
        const size_t modelAt = upper(buf.substr(0, 50)).find(upper(tag));
        check(at == (modelAt == std::string::npos ? -1 : static_cast<int>(modelAt)));
        check(same(TagValue(rx, tag), modelValue(buf, tag)));
    }

    const Identification id = ParseIdentification(rx);
    const int sid = FindTag(rx, "SID");
    check(id.found == (sid >= 0));
    check(id.read >= 0 && id.read <= 4);
    check(id.unitText.size() < 50);
    if (sid > 0) {
        const std::string before = buf.substr(0, static_cast<size_t>(sid - 1));
        check(id.unitText == before.substr(0, strnlen(before.c_str(), before.size())));
    }
    const char *idTags[4] = {"SID", "DID", "CHN", "ITX"};
    for (int i = 0; id.found && i < 4; ++i) {
        std::optional<double> v = modelInt(buf, idTags[i]);
        if (i < id.read)
            check(v && id.values[static_cast<size_t>(i)] == TruncatedValue(*v));
        else if (i == id.read)
            check(!v);
    }
    const UnitKind kind = UnitKindOf(id.unitText);
    check(kind.band == 900 || kind.band == 868);
    check(BandChannels(kind.band).size() == 3);

    const Reading r = ParseReading(rx, receiver);
    const std::optional<double> rh = modelTenths(buf, "_RH"), t = modelTenths(buf, "T"),
                                ssi = modelInt(buf, "SSI");
    const int want = !rh ? 0 : !t ? 1 : (!receiver || !ssi) ? 2 : 3;
    check(r.read == want);
    check(r.complete == (receiver ? want == 3 : want == 2));
    check(std::isfinite(r.humidity) && std::isfinite(r.temperature));
    if (r.read >= 1)
        check(r.humidity == static_cast<float>(*rh / 10));
    if (r.read >= 2)
        check(r.temperature == static_cast<float>(*t / 10));
    if (r.read == 3)
        check(r.ssi == TruncatedValue(*ssi));
    (void)SignalReadout(static_cast<std::int8_t>(r.ssi & 0xFF));
    return 0;
}
