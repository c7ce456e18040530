// The registry store's file parser: garbage, truncated lines, wrong types,
// escapes, NUL bytes, CR LF and LF. What it reads must come back unchanged
// when written and read again, and the text it writes must read without
// damage.
#include "registry.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

void check(bool ok)
{
    if (!ok)
        std::abort();
}

bool sameKeys(const std::vector<RegStoredKey> &a, const std::vector<RegStoredKey> &b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i].root != b[i].root || a[i].path != b[i].path || a[i].values.size() != b[i].values.size())
            return false;
        for (std::size_t k = 0; k < a[i].values.size(); ++k) {
            const RegStoredValue &x = a[i].values[k], &y = b[i].values[k];
            if (x.name != y.name || x.type != y.type || x.data != y.data)
                return false;
        }
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    std::string text(reinterpret_cast<const char *>(data), size);
    // Most inputs would fail at the header; half of them get it for free.
    if (size && (data[0] & 1))
        text = "Windows Registry Editor Version 5.00\r\n" + text.substr(1);

    std::vector<RegStoredKey> keys;
    (void)RegParseStoreText(text, keys);
    for (const RegStoredKey &k : keys) {
        check(k.root == REGKEY_HKLM || k.root == REGKEY_HKCU);
        check(k.path.empty() || (k.path.front() != '\\' && k.path.back() != '\\'));
        for (const RegStoredValue &v : k.values)
            check((v.type == REG_SZ) || (v.type == REG_DWORD && v.data.size() == 4));
    }

    const std::string written = RegFormatStoreText(keys);
    std::vector<RegStoredKey> again;
    check(RegParseStoreText(written, again));
    check(sameKeys(keys, again));
    check(RegFormatStoreText(again) == written);
    return 0;
}
