// The registry store: types, counts, order, damaged files, concurrent
// writers, and the SERIALCOMM key.
#include <gtest/gtest.h>

#include "registry.h"
#include "file_text.h"
#include "serial.h"
#include "serialcomm.h"

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const char *const FOSK = "SOFTWARE\\Korvo\\ZELK Access\\FOSK";

void writeFile(const std::string &path, const std::string &bytes)
{
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

int valueCount(const char *key)
{
    int n = -1;
    int rc = RegQueryInfoOnKey(REGKEY_HKLM, key, nullptr, &n, nullptr, nullptr, nullptr);
    return rc == 0 ? n : rc;
}

struct Enumerated {
    std::string name;
    int type;
    std::string data;
};

std::vector<Enumerated> enumerate(const char *key)
{
    std::vector<Enumerated> out;
    for (int i = 0;; ++i) {
        char name[260];
        int nameSize = sizeof name;
        unsigned char data[512];
        unsigned int dataSize = sizeof data;
        int type = 0;
        int rc = RegEnumerateValue(REGKEY_HKLM, key, i, name, &nameSize, data, &dataSize, &type);
        if (rc == REG_ERR_NO_MORE_ITEMS)
            break;
        EXPECT_EQ(rc, 0) << "index " << i;
        if (rc != 0)
            break;
        EXPECT_EQ(nameSize, static_cast<int>(std::strlen(name)));
        out.push_back({name, type, std::string(reinterpret_cast<char *>(data), dataSize)});
    }
    return out;
}

const unsigned char *u(const char *s)
{
    return reinterpret_cast<const unsigned char *>(s);
}

} // namespace

TEST(Registry, RoundTripKeepsTypesOrderAndCounts)
{
    EXPECT_EQ(valueCount(FOSK), REG_ERR_NO_KEY);
    const char *names[] = {"COM", "LOGTF", "CHRTT", "HIST", "SOUND", "MAXIMIZE", "PEN1COLOR", "PEN2COLOR"};
    for (unsigned int i = 0; i < 8; ++i)
        ASSERT_EQ(RegWriteULong(REGKEY_HKLM, FOSK, names[i], i + 10, 0), 0);
    ASSERT_EQ(RegWriteString(REGKEY_HKLM, FOSK, "UNIT1", u("C:\\deg \"C\"\xB0")), 0);
    // Rewriting keeps the place; so does a change of type.
    ASSERT_EQ(RegWriteULong(REGKEY_HKLM, FOSK, "com", 0xFFFFFFFEu, 0), 0);
    ASSERT_EQ(RegWriteString(REGKEY_HKLM, FOSK, "HIST", u("on")), 0);

    EXPECT_EQ(valueCount(FOSK), 9);
    EXPECT_EQ(valueCount("software\\korvo\\zelk access\\fosk\\"), 9);  // keys ignore case
    int subkeys = -1;
    ASSERT_EQ(RegQueryInfoOnKey(REGKEY_HKLM, "SOFTWARE\\Korvo", &subkeys, nullptr, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(subkeys, 1);

    std::vector<Enumerated> v = enumerate(FOSK);
    ASSERT_EQ(v.size(), 9u);
    EXPECT_EQ(v[0].name, "COM");  // spelling of the first write stays
    EXPECT_EQ(v[0].type, REG_DWORD);
    EXPECT_EQ(v[0].data, std::string("\xFE\xFF\xFF\xFF", 4));
    EXPECT_EQ(v[2].data, std::string("\x0C\0\0\0", 4));
    EXPECT_EQ(v[3].name, "HIST");
    EXPECT_EQ(v[3].type, REG_SZ);
    EXPECT_EQ(v[3].data, std::string("on\0", 3));
    EXPECT_EQ(v[8].name, "UNIT1");
    EXPECT_EQ(v[8].data, std::string("C:\\deg \"C\"\xB0\0", 12));

    unsigned int x = 0;
    EXPECT_EQ(RegReadULong(REGKEY_HKLM, FOSK, "pen2color", &x, 0), 0);
    EXPECT_EQ(x, 17u);
    EXPECT_EQ(RegReadULong(REGKEY_HKLM, FOSK, "PEN2COLOR", &x, 1), 0);
    EXPECT_EQ(x, 0x11000000u);

    const std::string text = ReadText(RegistryStorePath());
    EXPECT_EQ(text.rfind("Windows Registry Editor Version 5.00\r\n\r\n"
                         "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Korvo\\ZELK Access\\FOSK]\r\n"
                         "\"COM\"=dword:fffffffe\r\n\"LOGTF\"=dword:0000000b\r\n",
                         0),
              0u)
        << text;
    EXPECT_NE(text.find("\"HIST\"=\"on\"\r\n"), std::string::npos);
    EXPECT_NE(text.find("\"UNIT1\"=\"C:\\\\deg \\\"C\\\"\xB0\"\r\n"), std::string::npos);

    EXPECT_EQ(RegRemoveValue(REGKEY_HKLM, FOSK, "LOGTF"), 0);
    EXPECT_EQ(RegRemoveValue(REGKEY_HKLM, FOSK, "LOGTF"), REG_ERR_NO_VALUE);
    EXPECT_EQ(valueCount(FOSK), 8);
}

TEST(Registry, FailedReadsLeaveOutputsAlone)
{
    ASSERT_EQ(RegWriteString(REGKEY_HKLM, FOSK, "UNIT1", u("12345678901234567890123456789")), 0);  // 29
    ASSERT_EQ(RegWriteString(REGKEY_HKLM, FOSK, "UNIT2", u("123456789012345678901234567890")), 0); // 30
    ASSERT_EQ(RegWriteULong(REGKEY_HKLM, FOSK, "COM", 3, 0), 0);

    unsigned int x = 77;
    EXPECT_EQ(RegReadULong(REGKEY_HKLM, FOSK, "UNIT1", &x, 0), REG_ERR_WRONG_TYPE);
    EXPECT_EQ(RegReadULong(REGKEY_HKLM, FOSK, "NONE", &x, 0), REG_ERR_NO_VALUE);
    EXPECT_EQ(RegReadULong(REGKEY_HKLM, "SOFTWARE\\Korvo\\Nothing", "COM", &x, 0), REG_ERR_NO_KEY);
    EXPECT_EQ(x, 77u);

    unsigned char buf[30];
    std::memset(buf, 'z', sizeof buf);
    unsigned int size = 0;
    EXPECT_EQ(RegReadString(REGKEY_HKLM, FOSK, "UNIT2", buf, 30, &size), REG_ERR_BUFFER_TOO_SMALL);
    EXPECT_EQ(buf[0], 'z');
    EXPECT_EQ(RegReadString(REGKEY_HKLM, FOSK, "COM", buf, 30, &size), REG_ERR_WRONG_TYPE);
    EXPECT_EQ(buf[0], 'z');
    ASSERT_EQ(RegReadString(REGKEY_HKLM, FOSK, "UNIT1", buf, 30, &size), 0);
    EXPECT_EQ(size, 30u);
    EXPECT_STREQ(reinterpret_cast<char *>(buf), "12345678901234567890123456789");

    char name[4];
    int nameSize = sizeof name;  // "UNIT1" and its zero do not fit
    EXPECT_EQ(RegEnumerateValue(REGKEY_HKLM, FOSK, 0, name, &nameSize, nullptr, nullptr, nullptr),
              REG_ERR_BUFFER_TOO_SMALL);
    EXPECT_EQ(RegEnumerateValue(REGKEY_HKLM, FOSK, 3, nullptr, nullptr, nullptr, nullptr, nullptr),
              REG_ERR_NO_MORE_ITEMS);
    // A value is one line of the file.
    EXPECT_EQ(RegWriteString(REGKEY_HKLM, FOSK, "BAD", u("two\nlines")), REG_ERR_BAD_ARGUMENT);
    EXPECT_EQ(valueCount(FOSK), 3);
}

TEST(RegistryFile, DamagedFilesReadSafelyAndAreKeptBeforeRewrite)
{
    const std::string head = "Windows Registry Editor Version 5.00\r\n\r\n[HKEY_LOCAL_MACHINE\\";
    static const char binary[] = "\"A\0\"=dword:00000001\n\xFF\xFE\x01\x02\n";
    const std::string good = head + std::string(FOSK) + "]\n\"COM\"=dword:00000004\n";
    struct Case {
        const char *what;
        std::string bytes;
        int count;  // values read, or REG_ERR_NO_KEY
        bool damaged;
    };
    const Case cases[] = {
        {"LF line ends", good + "\"UNIT1\"=\"a\\\\b\"\n", 2, false},
        {"garbage lines", good + "hello there\n=dword:1\n\"X\"dword:00000001\n\"HIST\"=dword:00000001\r\n", 2, true},
        {"truncated last line", good + "\"UNIT1\"=\"deg", 1, true},
        {"short dword", good + "\"LOGTF\"=dword:0001\n", 1, true},
        {"wrong type text", good + "\"LOGTF\"=qword:0000000000000001\n\"B\"=hex:01,02\n", 1, true},
        {"binary bytes", good + std::string(binary, sizeof binary - 1), 1, true},
        {"value outside a section", "Windows Registry Editor Version 5.00\n\"COM\"=dword:00000001\n" + good.substr(40), 1, true},
        {"not a registry file", std::string("\x7F" "ELF\x02\x01\x01\0\0\0", 10) + "garbage", REG_ERR_NO_KEY, true},
        {"huge file", good + std::string(5u * 1024 * 1024, '#'), REG_ERR_NO_KEY, true},
    };
    const std::string path = RegistryStorePath();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove(path + ".bad");
        writeFile(path, c.bytes);
        EXPECT_EQ(valueCount(FOSK), c.count);
        unsigned int x = 0;
        if (c.count > 0) {
            EXPECT_EQ(RegReadULong(REGKEY_HKLM, FOSK, "COM", &x, 0), 0);
            EXPECT_EQ(x, 4u);
        }
        ASSERT_EQ(RegWriteULong(REGKEY_HKLM, FOSK, "SOUND", 1, 0), 0);
        EXPECT_EQ(valueCount(FOSK), (c.count > 0 ? c.count : 0) + 1);
        if (c.damaged)
            EXPECT_EQ(ReadText(path + ".bad"), c.bytes);
        else
            EXPECT_FALSE(std::filesystem::exists(path + ".bad"));
        // What was written reads back without damage: no new .bad copy.
        std::filesystem::remove(path + ".bad");
        ASSERT_EQ(RegWriteULong(REGKEY_HKLM, FOSK, "SOUND", 0, 0), 0);
        EXPECT_FALSE(std::filesystem::exists(path + ".bad"));
    }
}

TEST(RegistryFile, WritersInTwoProcessesKeepEachOthersValues)
{
    ASSERT_EQ(RegWriteULong(REGKEY_HKLM, FOSK, "COM", 1, 0), 0);
    constexpr int kEach = 40;
    pid_t kids[2];
    for (int k = 0; k < 2; ++k) {
        kids[k] = fork();
        ASSERT_GE(kids[k], 0);
        if (kids[k] == 0) {
            int failed = 0;
            for (int i = 0; i < kEach; ++i) {
                std::string name = "P" + std::to_string(k) + "_" + std::to_string(i);
                failed += RegWriteULong(REGKEY_HKLM, FOSK, name.c_str(), static_cast<unsigned>(i), 0) != 0;
            }
            _exit(failed);
        }
    }
    for (pid_t kid : kids) {
        int status = 0;
        ASSERT_EQ(waitpid(kid, &status, 0), kid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    EXPECT_EQ(valueCount(FOSK), 1 + 2 * kEach);
    unsigned int x = 0;
    EXPECT_EQ(RegReadULong(REGKEY_HKLM, FOSK, "P1_39", &x, 0), 0);
    EXPECT_EQ(x, 39u);
}

TEST(SerialComm, DevicesFoundAndStoredEntriesWin)
{
    // The real UARTs of this machine, as the kernel reports them.
    std::vector<std::pair<std::string, std::string>> uarts;
    for (int k = 0; k < 255; ++k) {
        std::ifstream type("/sys/class/tty/ttyS" + std::to_string(k) + "/type");
        int t = 0;
        if (type >> t && t != 0 && std::filesystem::exists("/dev/ttyS" + std::to_string(k)))
            uarts.emplace_back("/dev/ttyS" + std::to_string(k), "COM" + std::to_string(k + 1));
    }
    const char *key = kSerialCommKey;
    auto asPairs = [&] {
        std::vector<std::pair<std::string, std::string>> out;
        for (const Enumerated &e : enumerate(key)) {
            EXPECT_EQ(e.type, REG_SZ);
            out.emplace_back(e.name, e.data.substr(0, e.data.size() - 1));
        }
        return out;
    };
    EXPECT_EQ(asPairs(), uarts);  // no phantom ttyS ports, no stored entries yet
    EXPECT_EQ(valueCount(key), static_cast<int>(uarts.size()));

    EXPECT_EQ(AttachDeviceAsCom("/dev/pts/91", 5), 5);
    EXPECT_EQ(AttachDeviceAsCom("/dev/pts/92", 0), 33);
    EXPECT_EQ(AttachDeviceAsCom("/dev/pts/93", 0), 34);
    EXPECT_EQ(AttachDeviceAsCom("/dev/pts/94", 5), 5);  // takes COM5 over
    EXPECT_EQ(AttachDeviceAsCom("/dev/pts/92", 7), 7);  // moves
    EXPECT_EQ(AttachDeviceAsCom("/dev/pts/95", 256), RS232_INVALID_PORT);
    EXPECT_EQ(DevicePathForCom(5), "/dev/pts/94");
    EXPECT_EQ(DevicePathForCom(7), "/dev/pts/92");
    EXPECT_EQ(DevicePathForCom(33), "");
    EXPECT_EQ(DevicePathForCom(34), "/dev/pts/93");

    auto expected = uarts;
    expected.insert(expected.end(), {{"/dev/pts/93", "COM34"}, {"/dev/pts/94", "COM5"}, {"/dev/pts/92", "COM7"}});
    EXPECT_EQ(asPairs(), expected);
    EXPECT_EQ(valueCount(key), static_cast<int>(expected.size()));

    if (!uarts.empty()) {
        // A stored entry for a found port's number wins over the port.
        const std::string dev = uarts[0].first;
        const int com = std::stoi(uarts[0].second.substr(3));
        EXPECT_EQ(AttachDeviceAsCom("/dev/pts/96", com), com);
        EXPECT_EQ(DevicePathForCom(com), "/dev/pts/96");
        EXPECT_EQ(valueCount(key), static_cast<int>(expected.size()));  // one replaced, one added
        DetachDevice("/dev/pts/96");
        EXPECT_EQ(DevicePathForCom(com), dev);
    }
    DetachDevice("/dev/pts/94");
    EXPECT_EQ(DevicePathForCom(5), "");
    EXPECT_EQ(ComPortDevicePath(7), "/dev/pts/92");

    // Whatever else is stored under the key is listed with its own type.
    ASSERT_EQ(RegWriteULong(REGKEY_HKLM, key, "odd", 1, 0), 0);
    std::vector<Enumerated> all = enumerate(key);
    ASSERT_FALSE(all.empty());
    EXPECT_EQ(all.back().name, "odd");
    EXPECT_EQ(all.back().type, REG_DWORD);
}

namespace {

// A folder that stands for the machine's /dev and /sys.
class FakeMachine {
public:
    FakeMachine() : root_(std::filesystem::absolute("machine"))
    {
        std::filesystem::remove_all(root_);
        std::filesystem::create_directories(root_ / "dev/serial/by-id");
        setenv("KORVO_DEVICE_ROOT", root_.c_str(), 1);
    }
    ~FakeMachine() { unsetenv("KORVO_DEVICE_ROOT"); }
    std::string dev(const std::string &name) const { return (root_ / "dev" / name).string(); }
    void device(const std::string &name) const { std::ofstream(dev(name)).flush(); }
    void unplug(const std::string &name) const { std::filesystem::remove(dev(name)); }
    // A ttyS port with the kernel's port type (0: no UART behind it).
    void uart(int k, int type) const
    {
        device("ttyS" + std::to_string(k));
        const auto dir = root_ / "sys/class/tty" / ("ttyS" + std::to_string(k));
        std::filesystem::create_directories(dir);
        std::ofstream(dir / "type") << type << "\n";
    }
    void byId(const std::string &link, const std::string &name) const
    {
        const auto p = root_ / "dev/serial/by-id" / link;
        std::filesystem::remove(p);
        std::filesystem::create_symlink("../../" + name, p);
    }
    void clearById() const
    {
        for (const auto &e : std::filesystem::directory_iterator(root_ / "dev/serial/by-id"))
            std::filesystem::remove(e.path());
    }
    // A USB adapter as the kernel shows it in sysfs: plugged into socket
    // 1-<socket> of bus 1, with a serial number or none (empty). ttyUSB
    // devices sit on a converter port of the interface, ttyACM devices on
    // the interface itself.
    void usbAdapter(const std::string &name, int socket, const std::string &serial) const
    {
        device(name);
        const std::string usb = "1-" + std::to_string(socket);
        const auto dev = root_ / "sys/devices/pci0000:00/0000:00:14.0/usb1" / usb;
        const auto iface = dev / (usb + ":1.0");
        std::filesystem::create_directories(iface);
        std::ofstream(dev / "idVendor") << "0403\n";
        if (!serial.empty())
            std::ofstream(dev / "serial") << serial << "\n";
        auto target = iface;
        if (name.rfind("ttyUSB", 0) == 0) {
            target = iface / name;
            std::filesystem::create_directories(target);
            std::ofstream(target / "port_number") << "0\n";
        }
        const auto cls = root_ / "sys/class/tty" / name;
        std::filesystem::create_directories(cls);
        std::filesystem::create_symlink(target, cls / "device");
    }
    void unplugUsb(const std::string &name) const
    {
        unplug(name);
        const auto cls = root_ / "sys/class/tty" / name;
        auto dev = std::filesystem::read_symlink(cls / "device");
        while (dev.parent_path().filename() != "usb1")
            dev = dev.parent_path();
        std::filesystem::remove_all(dev);
        std::filesystem::remove_all(cls);
    }
    void byPath(const std::string &link, const std::string &name) const
    {
        std::filesystem::create_directories(root_ / "dev/serial/by-path");
        const auto p = root_ / "dev/serial/by-path" / link;
        std::filesystem::remove(p);
        std::filesystem::create_symlink("../../" + name, p);
    }
    void clearLinks() const
    {
        clearById();
        std::filesystem::remove_all(root_ / "dev/serial/by-path");
    }

private:
    std::filesystem::path root_;
};

std::vector<std::pair<std::string, std::string>> serialComm()
{
    std::vector<std::pair<std::string, std::string>> out;
    for (const RegStoredValue &v : SerialCommValues())
        out.emplace_back(v.name, v.data);
    return out;
}

} // namespace

// Real UARTs by their kernel port type; adapters from COM33 on, remembered by
// their by-id name, so that one keeps its number when it comes back under
// another device name and a new one never takes a number already given.
TEST(SerialComm, FoundPortsAndAdaptersKeepTheirNumbers)
{
    FakeMachine m;
    m.uart(0, 4);
    m.uart(1, 0);  // listed by the kernel, nothing behind it
    m.uart(3, 4);
    m.device("ttyACM0");  // no by-id link: known by its device path
    m.device("ttyUSB0");
    m.device("ttyUSB1");
    m.byId("usb-Maker_Cable_A-if00-port0", "ttyUSB1");
    m.byId("usb-Maker_Cable_B-if00-port0", "ttyUSB0");
    using Ports = std::vector<std::pair<std::string, std::string>>;
    EXPECT_EQ(serialComm(), (Ports{{m.dev("ttyS0"), "COM1"},
                                   {m.dev("ttyS3"), "COM4"},
                                   {m.dev("ttyACM0"), "COM33"},
                                   {m.dev("ttyUSB0"), "COM34"},
                                   {m.dev("ttyUSB1"), "COM35"}}));

    // Both cables out; cable A back first, now as ttyUSB0; then a new cable.
    m.unplug("ttyUSB0");
    m.unplug("ttyUSB1");
    m.clearById();
    EXPECT_EQ(DevicePathForCom(34), "");
    m.device("ttyUSB0");
    m.byId("usb-Maker_Cable_A-if00-port0", "ttyUSB0");
    m.device("ttyUSB1");
    m.byId("usb-Maker_Cable_C-if00-port0", "ttyUSB1");
    EXPECT_EQ(DevicePathForCom(35), m.dev("ttyUSB0"));
    EXPECT_EQ(DevicePathForCom(36), m.dev("ttyUSB1"));
    EXPECT_EQ(DevicePathForCom(34), "") << "cable B's number is kept for cable B";
    EXPECT_EQ(DevicePathForCom(33), m.dev("ttyACM0"));

    // The user's own entry wins over the number found for the device.
    EXPECT_EQ(AttachDeviceAsCom(m.dev("ttyUSB0"), 2), 2);
    EXPECT_EQ(DevicePathForCom(2), m.dev("ttyUSB0"));
    EXPECT_EQ(DevicePathForCom(35), "");
    EXPECT_EQ(ComPortDevicePath(2), m.dev("ttyUSB0"));
}

namespace {

// How a machine tells where an adapter is plugged in.
enum class Sockets { ByPathLinks, SysfsOnly };

struct TwinCase {
    Sockets sockets;
    const char *name;
};

void PrintTo(const TwinCase &c, std::ostream *os)
{
    *os << c.name;
}

class TwinAdapters : public ::testing::TestWithParam<TwinCase> {
protected:
    void SetUp() override { std::filesystem::remove(RegistryStorePath()); }  // no numbers given yet
    // Two adapters alike without serial numbers in sockets 2 and 3, the
    // first plugged in becoming ttyUSB0. With udev there are by-path links
    // for both and one by-id link for the model, which udev gives to the
    // last one it saw.
    void plug(int firstSocket, int secondSocket)
    {
        m.clearLinks();
        m.usbAdapter("ttyUSB0", firstSocket, "");
        m.usbAdapter("ttyUSB1", secondSocket, "");
        if (GetParam().sockets == Sockets::ByPathLinks) {
            for (auto [name, socket] :
                 {std::pair{"ttyUSB0", firstSocket}, std::pair{"ttyUSB1", secondSocket}})
                m.byPath("pci-0000:00:14.0-usb-0:" + std::to_string(socket) + ":1.0-port0", name);
            m.byId("usb-Maker_Cable-if00-port0", "ttyUSB1");
        }
    }
    void unplugBoth()
    {
        m.unplugUsb("ttyUSB0");
        m.unplugUsb("ttyUSB1");
    }
    FakeMachine m;
};

} // namespace

// Each keeps the number of its socket whichever comes up first, and an
// adapter with a serial number keeps its own in any socket.
TEST_P(TwinAdapters, KeepTheNumberOfTheirSocket)
{
    plug(2, 3);
    EXPECT_EQ(DevicePathForCom(33), m.dev("ttyUSB0"));  // socket 2
    EXPECT_EQ(DevicePathForCom(34), m.dev("ttyUSB1"));  // socket 3

    unplugBoth();
    EXPECT_EQ(DevicePathForCom(33), "");
    plug(3, 2);
    EXPECT_EQ(DevicePathForCom(33), m.dev("ttyUSB1"));
    EXPECT_EQ(DevicePathForCom(34), m.dev("ttyUSB0"));

    unplugBoth();
    m.clearLinks();
    m.usbAdapter("ttyUSB0", 2, "A10K7Q2");
    if (GetParam().sockets == Sockets::ByPathLinks)
        m.byId("usb-Maker_Cable_A10K7Q2-if00-port0", "ttyUSB0");
    const int own = GetParam().sockets == Sockets::ByPathLinks ? 35 : 33;  // by-id, else by socket
    EXPECT_EQ(DevicePathForCom(own), m.dev("ttyUSB0"));
    if (GetParam().sockets == Sockets::ByPathLinks) {
        m.unplugUsb("ttyUSB0");
        m.clearLinks();
        m.usbAdapter("ttyUSB0", 4, "A10K7Q2");
        m.byId("usb-Maker_Cable_A10K7Q2-if00-port0", "ttyUSB0");
        EXPECT_EQ(DevicePathForCom(35), m.dev("ttyUSB0"));
        EXPECT_EQ(DevicePathForCom(36), "");
    }
}

INSTANTIATE_TEST_SUITE_P(SerialComm, TwinAdapters,
                         ::testing::Values(TwinCase{Sockets::ByPathLinks, "ByPathLinks"},
                                           TwinCase{Sockets::SysfsOnly, "SysfsOnly"}),
                         [](const auto &info) { return std::string(info.param.name); });

// The machine is scanned at the first call and as a listing of the ports
// begins (the key's size asked for); the reads in between use that scan and
// leave the store as it is, and a scan writes only for an adapter new to it.
TEST(SerialComm, ScannedWhenListedAndReadsWriteNothing)
{
    FakeMachine m;
    m.uart(0, 4);
    m.usbAdapter("ttyUSB0", 2, "");
    const std::string store = RegistryStorePath();
    EXPECT_EQ(valueCount(kSerialCommKey), 2);
    struct stat before {};
    ASSERT_EQ(stat(store.c_str(), &before), 0);  // the adapter's number remembered
    const std::string text = ReadText(store);

    m.usbAdapter("ttyUSB1", 3, "");
    std::vector<Enumerated> listed = enumerate(kSerialCommKey);
    ASSERT_EQ(listed.size(), 2u) << "reads between listings use the last scan";
    EXPECT_EQ(listed[1].name, m.dev("ttyUSB0"));
    char data[16] = {};
    EXPECT_EQ(RegReadString(REGKEY_HKLM, kSerialCommKey, m.dev("ttyUSB0").c_str(),
                            reinterpret_cast<unsigned char *>(data), sizeof data, nullptr), 0);
    EXPECT_STREQ(data, "COM33");
    m.unplugUsb("ttyUSB1");
    EXPECT_EQ(valueCount(kSerialCommKey), 2);
    EXPECT_EQ(DevicePathForCom(33), m.dev("ttyUSB0"));
    struct stat after {};
    ASSERT_EQ(stat(store.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino) << "the store was written again";
    EXPECT_EQ(ReadText(store), text);

    m.usbAdapter("ttyUSB1", 3, "");
    EXPECT_EQ(valueCount(kSerialCommKey), 3);
    EXPECT_EQ(enumerate(kSerialCommKey)[2].name, m.dev("ttyUSB1"));
    EXPECT_NE(ReadText(store), text);  // the new adapter's number remembered
}
