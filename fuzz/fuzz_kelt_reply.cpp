// The process-signal program's outside input: a reply line in the receive
// buffer as the receive callback leaves it, or the fourteen values of its
// settings key. No panels: the control calls fail harmlessly, popups are
// answered at once.
//
// Input: byte 0 even, a reply line: bit 1 picks the request (channel 1 or
// 2), the rest is the line. Byte 0 odd, the settings key: four signed 32-bit
// process limits (little-endian), then two unit texts, each a length byte
// and that many bytes.
//
// Reply: the request moves on, and the reading changes, only for a line with
// ';' in its first 50 bytes, a carriage return within the 50 bytes from it,
// and a number at the start of the text between them. Key: whatever it
// holds, both process ranges are ranges and both unit texts fit their
// fields; a key whose four limits make two ranges is taken as it is.
#include "kelt.h"

#include "comms.h"
#include "device_record.h"
#include "popups.h"
#include "registry.h"
#include "startup.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

void check(bool ok)
{
    if (!ok)
        std::abort();
}

const char kKey[] = "SOFTWARE\\Korvo\\ZELK Access\\KELT";

void setUp()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    std::string dir = (std::filesystem::temp_directory_path() / "kelt-fuzz-XXXXXX").string();
    if (mkdtemp(dir.data()))
        setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
    SetPopupResponder([](const PopupRequest &) { return PopupAnswer{0, {}}; });
    UseEdition(kelt::KeltEdition());
}

int find(char c, int from, int span)
{
    const int end = std::min(MSG_RX_SIZE, from + span);
    for (int i = std::max(from, 0); i < end; ++i)
        if (MsgRx[static_cast<size_t>(i)] == c)
            return i;
    return -1;
}

void reply(const std::uint8_t *data, std::size_t size)
{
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
    double v = 0;
    const bool usable =
        cr >= 0 && kelt::ReadingValue(std::string(MsgRx.data() + start + 1, static_cast<size_t>(cr - start - 1)), v);

    kelt::ProcessComCallback();

    const int next = type.load();
    if (!usable) {
        check(next == request && comMgr.temperature == 11.0f && comMgr.humidity == 22.0f);
    } else if (request == REQ_TEMPERATURE) {
        check(next == REQ_HUMIDITY && comMgr.humidity == 22.0f);
    } else {
        check(next == REQ_TEMPERATURE && comMgr.temperature == 11.0f);
    }
    check(comMgr.state.load() == STATE_MONITORING);
}

void key(const std::uint8_t *data, std::size_t size)
{
    std::size_t at = 1;
    auto byte = [&]() -> std::uint8_t { return at < size ? data[at++] : 0; };
    std::uint32_t limits[4];
    for (std::uint32_t &l : limits) {
        l = 0;
        for (int k = 0; k < 4; ++k)
            l |= static_cast<std::uint32_t>(byte()) << (8 * k);
    }
    std::string units[2];
    for (std::string &u : units) {
        const std::size_t n = byte();
        for (std::size_t k = 0; k < n && at < size; ++k) {
            const char c = static_cast<char>(byte());
            if (c)
                u.push_back(c);
        }
    }

    std::filesystem::remove(RegistryStorePath());
    for (const char *name : {"COM", "LOGTF", "CHRTT", "HIST", "SOUND", "MAXIMIZE", "PEN1COLOR", "PEN2COLOR"})
        RegWriteULong(REGKEY_HKLM, kKey, name, 1, 0);
    const char *limitNames[4] = {"PROCLOWER", "PROCUPPER", "PROCLOWER2", "PROCUPPER2"};
    for (int i = 0; i < 4; ++i)
        RegWriteULong(REGKEY_HKLM, kKey, limitNames[i], limits[i], 0);
    RegWriteString(REGKEY_HKLM, kKey, "UNIT1", reinterpret_cast<const unsigned char *>(units[0].c_str()));
    RegWriteString(REGKEY_HKLM, kKey, "UNIT2", reinterpret_cast<const unsigned char *>(units[1].c_str()));

    kelt::keltMgr = kelt::KeltRecord{};
    GetStartUpParms();

    const kelt::KeltRecord &r = kelt::keltMgr;
    check(kelt::RangeGood(r.procLower, r.procUpper) && kelt::RangeGood(r.procLower2, r.procUpper2));
    check(std::isfinite(r.procLower) && std::isfinite(r.procUpper2));
    for (const auto *field : {&r.unit1, &r.unit2})
        check(strnlen(field->data(), field->size()) <= kelt::UNIT_TEXT_MAX);
    auto limit = [&](int i) { return static_cast<float>(static_cast<std::int32_t>(limits[i])) / 10.0f; };
    if (kelt::RangeGood(limit(0), limit(1)) && kelt::RangeGood(limit(2), limit(3))) {
        check(r.procLower == limit(0) && r.procUpper == limit(1));
        check(r.procLower2 == limit(2) && r.procUpper2 == limit(3));
    }
    for (int i = 0; i < 2; ++i)
        if (units[i].size() <= kelt::UNIT_TEXT_MAX)
            check(units[i] == (i == 0 ? r.unit1 : r.unit2).data());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    if (size < 1)
        return 0;
    setUp();
    if (data[0] & 1)
        key(data, size);
    else
        reply(data, size);
    return 0;
}
