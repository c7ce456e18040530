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
    for (int k = 0; k < kMaxCom; ++k) {
        const std::string dev = base + "/dev/ttyS" + std::to_string(k);
        if (fs::exists(dev, ec) && isRealUart(base, k))
            out.push_back({dev, k + 1});
    }
    return out;
}

// Where the device that /sys/class/tty/<name> belongs to sits on the
// machine's buses, as a path from /sys (not from the root), or empty when
// sysfs does not tell. A USB serial converter's port is named after the tty
// ("ttyUSB0"): that part becomes its port number on the interface, so the
// path stays the same when the tty is numbered otherwise.
struct SysDevice {
    std::string path;        // e.g. /sys/devices/pci0000:00/0000:00:14.0/usb1/1-2/1-2:1.0
    bool noSerial = false;   // a USB device without a serial number
};

SysDevice sysDevice(const std::string &base, const std::string &name)
{
    SysDevice out;
    std::error_code ec;
    fs::path dev = fs::canonical(base + "/sys/class/tty/" + name + "/device", ec);
    const fs::path sysRoot = fs::canonical(base + "/sys", ec);
    if (dev.empty() || sysRoot.empty())
        return out;
    std::string port;
    if (dev.filename() == name) {
        std::ifstream number(dev / "port_number");
        int k = 0;
        number >> k;
        port = "/port" + std::to_string(k);
        dev = dev.parent_path();
    }
    const std::string devText = dev.string();
    const std::string rootText = sysRoot.string();
    if (devText.compare(0, rootText.size(), rootText) != 0)
        return out;
    out.path = "/sys" + devText.substr(rootText.size()) + port;
    // The USB device is the first folder upwards with a vendor id; without a
    // serial number there its by-id name is the model's, not the adapter's.
    for (fs::path d = dev; d.string().size() > rootText.size(); d = d.parent_path()) {
        if (fs::exists(d / "idVendor", ec)) {
            std::ifstream serial(d / "serial");
            std::string text;
            out.noSerial = !std::getline(serial, text) || text.empty();
            break;
        }
    }
    return out;
}

// The link names of a /dev/serial folder by the device they point to.
std::vector<std::pair<std::string, std::string>> links(const std::string &folder)
{
    std::vector<std::pair<std::string, std::string>> out;  // target -> link name
    std::error_code ec;
    for (const auto &entry : fs::directory_iterator(folder, ec)) {
        std::error_code ec2;
        fs::path target = fs::canonical(entry.path(), ec2);
        if (!ec2)
            out.emplace_back(target.string(), entry.path().filename().string());
    }
    return out;
}

std::string linkFor(const std::vector<std::pair<std::string, std::string>> &all, const std::string &real)
{
    for (const auto &[target, link] : all)
        if (target == real)
            return link;
    return {};
}

// USB and ACM adapters present: device path and the name by which its number
// is remembered, one that stays the same when the adapter comes back:
//  - its /dev/serial/by-id name, which names the adapter by its serial
//    number; not for an adapter that has none, whose by-id name is only its
//    model's (two alike share one, and udev links it to one of them);
//  - else where it is plugged in: its /dev/serial/by-path name, or its
//    place in sysfs, so it keeps its number in the same socket;
//  - else its device path.
std::vector<std::pair<std::string, std::string>> adapters()
{
    std::vector<std::pair<std::string, std::string>> out;
    std::error_code ec;
    std::vector<std::string> names;
    const std::string base = root();
    for (const auto &entry : fs::directory_iterator(base + "/dev", ec)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("ttyUSB", 0) == 0 || name.rfind("ttyACM", 0) == 0)
            names.push_back(name);
    }
    std::sort(names.begin(), names.end());
    const auto byId = links(base + "/dev/serial/by-id");
    const auto byPath = links(base + "/dev/serial/by-path");
    for (const std::string &name : names) {
        const std::string dev = base + "/dev/" + name;
        std::error_code ec2;
        const std::string real = fs::canonical(dev, ec2).string();
        const SysDevice sys = sysDevice(base, name);
        std::string id = ec2 ? std::string() : linkFor(byId, real);
        if (!id.empty() && sys.noSerial)
            id.clear();
        if (id.empty() && !ec2)
            if (std::string link = linkFor(byPath, real); !link.empty())
                id = "/dev/serial/by-path/" + link;
        if (id.empty())
            id = sys.path;
        if (id.empty())
            id = dev;
        out.emplace_back(dev, id);
    }
    return out;
}

RegStoredValue *assignedTo(std::vector<RegStoredValue> &assigned, const std::string &id)
{
    for (RegStoredValue &a : assigned)
        if (a.type == REG_SZ && sameNoCase(a.name, id) && ComNumberFromName(a.data))
            return &a;
    return nullptr;
}

// Numbers for the adapters present. An adapter seen before keeps the number
// remembered for it; a new one takes the first number from COM33 up that no
// port, stored entry or remembered adapter (present or not) has, and only
// then is the store written, in one locked change, so that two programs
// that scan at the same moment do not give one number twice.
void numberAdapters(const std::vector<std::pair<std::string, std::string>> &present,
                    std::set<int> used, std::vector<Found> &found)
{
    std::vector<RegStoredValue> assigned;
    RegReadStoredKey(REGKEY_HKLM, kSerialAssignedKey, assigned);
    bool fresh = false;
    for (const auto &entry : present)
        fresh = fresh || !assignedTo(assigned, entry.second);
    if (fresh) {
        RegEditStoredKey(REGKEY_HKLM, kSerialAssignedKey, [&](std::vector<RegStoredValue> &values) {
            bool added = false;
            for (const RegStoredValue &a : values)
                if (a.type == REG_SZ)
                    if (int n = ComNumberFromName(a.data))
                        used.insert(n);
            for (const auto &entry : present) {
                if (assignedTo(values, entry.second))
                    continue;
                int com = 0;
                for (int n = kFirstAdapterCom; n <= kMaxCom && com == 0; ++n)
                    if (!used.count(n))
                        com = n;
                if (com == 0)
                    break;
                used.insert(com);
                values.push_back(RegStoredValue{entry.second, REG_SZ, comName(com)});
                added = true;
            }
            assigned = values;
            return added;
        });
    }
    for (const auto &[dev, id] : present)
        if (const RegStoredValue *a = assignedTo(assigned, id))
            found.push_back({dev, ComNumberFromName(a->data)});
}

// The machine's ports with their numbers: real UARTs, then adapters.
std::vector<Found> scanMachine()
{
    std::vector<RegStoredValue> stored;
    RegReadStoredKey(REGKEY_HKLM, kSerialCommKey, stored);
    std::set<int> used;
    for (const RegStoredValue &v : stored)
        if (v.type == REG_SZ)
            if (int n = ComNumberFromName(v.data))
                used.insert(n);
    std::vector<Found> found = uarts();
    for (const Found &f : found)
        used.insert(f.com);
    std::vector<std::pair<std::string, std::string>> present = adapters();
    if (!present.empty())
        numberAdapters(present, used, found);
    return found;
}

// The last scan, made again on request or when the folder standing for the
// machine changes.
struct Scan {
    bool made = false;
    std::string root;
    std::vector<Found> found;
};
std::mutex scanMutex;
Scan lastScan;  // under scanMutex

std::vector<Found> machinePorts(bool again)
{
    std::lock_guard<std::mutex> guard(scanMutex);
    const std::string base = root();
    if (again || !lastScan.made || lastScan.root != base) {
        lastScan.found = scanMachine();
        lastScan.root = base;
        lastScan.made = true;
    }
    return lastScan.found;
}

// The key's values: the machine's ports, then the entries stored, which win
// over the same device and over the same number.
std::vector<RegStoredValue> combine(const std::vector<Found> &found,
                                    const std::vector<RegStoredValue> &stored)
{
    std::vector<RegStoredValue> out;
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

std::string deviceFor(int n, const std::vector<RegStoredValue> &values)
{
    // The last entry naming the number wins: stored entries come last.
    std::string device;
    for (const RegStoredValue &v : values)
        if (v.type == REG_SZ && ComNumberFromName(v.data) == n)
            device = v.name;
    return device;
}

} // namespace

int ComNumberFromName(const std::string &data)
{
    if (data.size() < 4 || !sameNoCase(data.substr(0, 3), "COM"))
        return 0;
    int n = 0;
    for (size_t i = 3; i < data.size(); ++i) {
        if (!std::isdigit(static_cast<unsigned char>(data[i])))
            return 0;
        n = n * 10 + (data[i] - '0');
        if (n > kMaxCom)
            return 0;
    }
    return n;
}

void RescanSerialPorts()
{
    machinePorts(true);
}

std::vector<RegStoredValue> SerialCommValuesWith(const std::vector<RegStoredValue> &stored)
{
    return combine(machinePorts(false), stored);
}

std::vector<RegStoredValue> SerialCommValues()
{
    std::vector<RegStoredValue> stored;
    RegReadStoredKey(REGKEY_HKLM, kSerialCommKey, stored);
    return SerialCommValuesWith(stored);
}

std::string DevicePathForCom(int n)
{
    if (n < 1 || n > kMaxCom)
        return {};
    const std::vector<Found> found = machinePorts(true);  // what is plugged in now
    std::vector<RegStoredValue> stored;
    RegReadStoredKey(REGKEY_HKLM, kSerialCommKey, stored);
    return deviceFor(n, combine(found, stored));
}

int AttachDeviceAsCom(const std::string &devicePath, int n)
{
    if (n < 0 || n > kMaxCom || devicePath.empty())
        return RS232_INVALID_PORT;
    const std::vector<Found> found = machinePorts(false);
    std::vector<RegStoredValue> assigned;
    RegReadStoredKey(REGKEY_HKLM, kSerialAssignedKey, assigned);
    int rc = RegEditStoredKey(REGKEY_HKLM, kSerialCommKey, [&](std::vector<RegStoredValue> &values) {
        if (n == 0) {
            // A number that no port, stored entry or remembered adapter has.
            std::set<int> used;
            for (const Found &f : found)
                used.insert(f.com);
            for (const auto *list : {&values, &assigned})
                for (const RegStoredValue &v : *list)
                    if (v.type == REG_SZ && v.name != devicePath)
                        used.insert(ComNumberFromName(v.data));
            for (int k = kFirstAdapterCom; k <= kMaxCom && n == 0; ++k)
                if (!used.count(k))
                    n = k;
            if (n == 0)
                return false;
        }
        values.erase(std::remove_if(values.begin(), values.end(),
                                    [&](const RegStoredValue &v) {
                                        return v.name == devicePath ||
                                               (v.type == REG_SZ && ComNumberFromName(v.data) == n);
                                    }),
                     values.end());
        values.push_back(RegStoredValue{devicePath, REG_SZ, comName(n)});
        return true;
    });
    if (rc != 0)
        return rc;
    return n != 0 ? n : RS232_NO_DEVICE;
}

void DetachDevice(const std::string &devicePath)
{
    RegEditStoredKey(REGKEY_HKLM, kSerialCommKey, [&](std::vector<RegStoredValue> &values) {
        auto it = std::remove_if(values.begin(), values.end(),
                                 [&](const RegStoredValue &v) { return v.name == devicePath; });
        if (it == values.end())
            return false;
        values.erase(it, values.end());
        return true;
    });
}
