// The serial-port list of the settings dialogs.
#include "services.h"

#include "controls.h"
#include "registry.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>

namespace {

constexpr const char kSerialPortKey[] = "HARDWARE\\DEVICEMAP\\SERIALCOMM";

// The port number that a SERIALCOMM data text gives: the decimal number that
// begins after its first three characters, at most 10 characters of it.
int portNumberOf(const char *data, size_t length)
{
    if (length <= 3)
        return 0;
    char digits[11] = {};
    std::memcpy(digits, data + 3, std::min<size_t>(10, length - 3));
    double v = std::strtod(digits, nullptr);
    if (!(v > -2147483648.0 && v < 2147483648.0))
        return 0;
    return static_cast<int>(v);
}

// "COM" within the first 50 characters of the data, in any letter case.
bool mentionsCom(const char *data, size_t length)
{
    const size_t span = std::min<size_t>(50, length);
    for (size_t i = 0; i + 3 <= span; ++i)
        if (std::toupper(static_cast<unsigned char>(data[i])) == 'C' &&
            std::toupper(static_cast<unsigned char>(data[i + 1])) == 'O' &&
            std::toupper(static_cast<unsigned char>(data[i + 2])) == 'M')
            return true;
    return false;
}

} // namespace

int DetectSerialPorts(int panel, int control)
{
    int count = 0;
    if (RegQueryInfoOnKey(REGKEY_HKLM, kSerialPortKey, nullptr, &count, nullptr, nullptr,
                          nullptr) != 0)
        return -1;
    ClearListCtrl(panel, control);
    int listed = 0;
    for (int i = 0; i < count; ++i) {
        char name[260] = {};
        unsigned char data[512] = {};
        int nameSize = sizeof name;
        unsigned int dataSize = sizeof data;
        int valueType = 0;
        if (RegEnumerateValue(REGKEY_HKLM, kSerialPortKey, i, name, &nameSize, data, &dataSize,
                              &valueType) != 0)
            break;
        if (valueType != REG_SZ)
            continue;
        data[sizeof data - 1] = 0;
        const char *text = reinterpret_cast<const char *>(data);
        const size_t length = std::strlen(text);
        if (!mentionsCom(text, length))
            continue;
        InsertListItem(panel, control, -1, text, portNumberOf(text, length));
        ++listed;
    }
    return listed;
}
