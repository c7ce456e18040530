/*
 * Works out which device each COM number stands for by merging the UARTs and adapters found in the
 * device tree, the numbers remembered for adapters and the entries stored under the SERIALCOMM
 * key. build() repeats the merge for each listing or lookup and can itself write, since an adapter
 * without a remembered number is given one. AttachDeviceAsCom and DetachDevice edit just the
 * stored entries, so their effect shows at the next build(). Numbers are kept as "COMn" text and
 * read back through ComNumberFromName, where 0 means no number.
 */
#include "serialcomm.h"

#include "serial.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <set>


const char *const kSerialCommKey = "HARDWARE\\DEVICEMAP\\SERIALCOMM";
const char *const kSerialAssignedKey = "SOFTWARE\\Korvo\\Serial\\Assigned";

namespace {

namespace fs = std::filesystem;

// ttyS0 to ttyS31 map to COM1 to COM32, so adapters start above them. A higher UART can still fall
// in this range (ttyS40 is COM41), which is why adapters also check the used set.
constexpr int kFirstAdapterCom = 33;
constexpr int kMaxCom = 255;

// Where /dev and /sys are looked for: KORVO_DEVICE_ROOT, or the machine's own.
std::string root()
{
    const char *r = std::getenv("KORVO_DEVICE_ROOT");
    return r ? std::string(r) : std::string();
}

bool sameNoCase(const std::string &a, const std::string &b)
{
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               // The casts matter: tolower is undefined for a negative char, which a byte above
               // 127 can be.
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

std::string comName(int n)
{
    return "COM" + std::to_string(n);
}

// A PC lists 32 ttyS devices whether or not a UART sits behind them; only
// those with a known port type are real. The type is read from sysfs, so no
// port is opened (an open would toggle the modem lines of a port in use).
bool isRealUart(const std::string &base, int k)
{
    const std::string dir = base + "/sys/class/tty/ttyS" + std::to_string(k);
    std::ifstream type(dir + "/type");
    int t = 0;
    if (type >> t)
        return t != 0;  // PORT_UNKNOWN is 0
    std::error_code ec;
    return fs::exists(dir + "/device", ec);  // kernels without the attribute
}

struct Found {
    std::string device;
    int com;
};

std::vector<Found> uarts()
{
    std::vector<Found> out;
    std::error_code ec;
    const std::string base = root();
    // The last index is 254, which gives COM255, the highest number allowed.
    for (int k = 0; k < kMaxCom; ++k) {
        const std::string dev = base + "/dev/ttyS" + std::to_string(k);
        if (fs::exists(dev, ec) && isRealUart(base, k))
            out.push_back({dev, k + 1});
    }
    return out;
}

// USB and ACM adapters present: device path and the name that stays the same
// when the adapter comes back (its /dev/serial/by-id link, else the path).
std::vector<std::pair<std::string, std::string>> adapters()
{
    std::vector<std::pair<std::string, std::string>> out;
    std::error_code ec;
    std::vector<std::string> devices;
    const std::string base = root();
    for (const auto &entry : fs::directory_iterator(base + "/dev", ec)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("ttyUSB", 0) == 0 || name.rfind("ttyACM", 0) == 0)
            devices.push_back(entry.path().string());
    }
    // Directory order is unspecified; sorting makes the numbering of several new adapters
    // repeatable. The order is by text, so ttyACM comes before ttyUSB, and ttyUSB10 before
    // ttyUSB2.
    std::sort(devices.begin(), devices.end());
    std::vector<std::pair<std::string, std::string>> byId;  // target -> link name
    for (const auto &entry : fs::directory_iterator(base + "/dev/serial/by-id", ec)) {
        std::error_code ec2;
        fs::path target = fs::canonical(entry.path(), ec2);
        if (!ec2)
            byId.emplace_back(target.string(), entry.path().filename().string());
    }
    for (const std::string &dev : devices) {
        std::string id = dev;
        std::error_code ec2;
        // Both sides are made canonical before they are compared, so a symbolic link inside the
        // device root doesn't hide a match. If the path can't be resolved, the device path itself
        // stays the id.
        const fs::path real = fs::canonical(dev, ec2);
        for (const auto &[target, link] : byId)
            if (!ec2 && target == real.string())
                id = link;
        out.emplace_back(dev, id);
    }
    return out;
}

std::mutex assignMutex;  // one assignment at a time in this process

std::vector<RegStoredValue> build()
{
    std::vector<RegStoredValue> stored;
    RegReadStoredKey(REGKEY_HKLM, kSerialCommKey, stored);

    // Must hold each number already taken before the first new adapter is numbered: stored entries
    // and UARTs here, remembered numbers further down.
    std::set<int> used;
    for (const RegStoredValue &v : stored)
        if (v.type == REG_SZ)
            if (int n = ComNumberFromName(v.data))
                used.insert(n);

    std::vector<Found> found = uarts();
    for (const Found &f : found)
        used.insert(f.com);

    std::vector<std::pair<std::string, std::string>> present = adapters();
    if (!present.empty()) {
        // Held from reading the remembered numbers until the new ones are written, so two threads
        // here can't choose the same free number for different adapters.
        std::lock_guard<std::mutex> guard(assignMutex);
        std::vector<RegStoredValue> assigned;
        RegReadStoredKey(REGKEY_HKLM, kSerialAssignedKey, assigned);
        // Numbers of adapters that are unplugged count as used too. If COM33 is remembered for an
        // absent adapter, a new one gets COM34 and the first finds COM33 still its own on return.
        for (const RegStoredValue &a : assigned)
            if (a.type == REG_SZ)
                if (int n = ComNumberFromName(a.data))
                    used.insert(n);
        for (const auto &[dev, id] : present) {
            int com = 0;
            for (const RegStoredValue &a : assigned)
                if (a.type == REG_SZ && sameNoCase(a.name, id))
                    com = ComNumberFromName(a.data);
            // Reached with 0 when nothing is remembered for this id or the remembered data isn't a
            // valid port name; both cases get a new number.
            if (com == 0) {
                for (int n = kFirstAdapterCom; n <= kMaxCom && com == 0; ++n)
                    if (!used.count(n))
                        com = n;
                // With no number left the adapter is not listed, but the loop goes on because a
                // later adapter may have a remembered one.
                if (com == 0)
                    continue;
                used.insert(com);
                // Remembered under the file lock; another program that picked
                // the same number at the same moment keeps its own.
                RegWriteString(REGKEY_HKLM, kSerialAssignedKey, id.c_str(),
                               reinterpret_cast<const unsigned char *>(comName(com).c_str()));
                // Keeps the local copy in step with the store, so a later device with the same id
                // in this pass gets the same number.
                assigned.push_back(RegStoredValue{id, REG_SZ, comName(com)});
            }
            found.push_back({dev, com});
        }
    }

    // Stored entries win: over the same device and over the same number.
    std::vector<RegStoredValue> out;
    // For example, with ttyS0 found as COM1, ttyUSB0 found as COM33 and a stored entry giving COM1
    // to ttyUSB0, both found entries drop out: ttyS0 by its number, ttyUSB0 by its path. Just the
    // stored entry is listed.
    for (const Found &f : found) {
        bool overridden = false;
        for (const RegStoredValue &v : stored)
            overridden = overridden || v.name == f.device ||
                         (v.type == REG_SZ && ComNumberFromName(v.data) == f.com);
        if (!overridden)
            out.push_back(RegStoredValue{f.device, REG_SZ, comName(f.com)});
    }
    out.insert(out.end(), stored.begin(), stored.end());
    return out;
}

} // namespace

int ComNumberFromName(const std::string &data)
{
    // At least one digit must follow the prefix. "COM0" also yields 0, so callers can treat 0 as
    // not a port.
    if (data.size() < 4 || !sameNoCase(data.substr(0, 3), "COM"))
        return 0;
    int n = 0;
    for (size_t i = 3; i < data.size(); ++i) {
        if (!std::isdigit(static_cast<unsigned char>(data[i])))
            return 0;
        n = n * 10 + (data[i] - '0');
        // Tested after each digit, which keeps n from overflowing on long input: "COM256" goes 2,
        // 25, 256 and is rejected. Leading zeros pass, so "COM007" is 7.
        if (n > kMaxCom)
            return 0;
    }
    return n;
}

std::vector<RegStoredValue> SerialCommValues()
{
    return build();
}

std::string DevicePathForCom(int n)
{
    if (n < 1 || n > kMaxCom)
        return {};
    // The last entry naming the number wins: stored entries come last.
    std::string device;
    for (const RegStoredValue &v : build())
        if (v.type == REG_SZ && ComNumberFromName(v.data) == n)
            device = v.name;
    return device;
}

int AttachDeviceAsCom(const std::string &devicePath, int n)
{
    if (n < 0 || n > kMaxCom || devicePath.empty())
        return RS232_INVALID_PORT;
    if (n == 0) {
        std::set<int> used;
        // The numbers come from the merged list, so those of found devices are avoided as well as
        // stored ones. A device already listed as COM33 counts its own number as taken and moves
        // to the next free one.
        for (const RegStoredValue &v : build())
            if (v.type == REG_SZ)
                used.insert(ComNumberFromName(v.data));
        for (int k = kFirstAdapterCom; k <= kMaxCom && n == 0; ++k)
            if (!used.count(k))
                n = k;
        if (n == 0)
            return RS232_NO_DEVICE;
    }
    const std::string data = comName(n);
    int rc = RegEditStoredKey(REGKEY_HKLM, kSerialCommKey, [&](std::vector<RegStoredValue> &values) {
        // Removes the device's old entry and any other holder of the number, so that one entry
        // remains for each. Attaching ttyUSB1 as COM5 drops both its earlier COM7 entry and
        // another device's COM5.
        values.erase(std::remove_if(values.begin(), values.end(),
                                    [&](const RegStoredValue &v) {
                                        return v.name == devicePath ||
                                               (v.type == REG_SZ && ComNumberFromName(v.data) == n);
                                    }),
                     values.end());
        values.push_back(RegStoredValue{devicePath, REG_SZ, data});
        return true;
    });
    // Returning n tells a caller that passed 0 which number was chosen.
    return rc == 0 ? n : rc;
}

void DetachDevice(const std::string &devicePath)
{
    RegEditStoredKey(REGKEY_HKLM, kSerialCommKey, [&](std::vector<RegStoredValue> &values) {
        auto it = std::remove_if(values.begin(), values.end(),
                                 [&](const RegStoredValue &v) { return v.name == devicePath; });
        // Without a match the callback leaves the values alone and reports false; a device that
        // has no stored entry is not an error.
        if (it == values.end())
            return false;
        values.erase(it, values.end());
        return true;
    });
}
