// What the recorder program knows about the connected recorder and about the
// settings in use, and the program state beside it.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>

enum ProgramState { STATE_NO_UNIT = 0, STATE_IDLE = 1, STATE_MONITORING = 2 };

// The monitoring cycle's request under way (the request state); each is
// sent by its mnemonic (RequestMnemonic), whatever the program's codes.
enum RequestType { REQ_NONE = 0, REQ_TEMPERATURE = 2, REQ_HUMIDITY = 3, REQ_STATUS = 4, REQ_SH = 5 };

enum CommLedCode {
    COMM_LED_BLINK = 1,  // a reply was parsed: green, toggling
    COMM_LED_ERROR = 2,  // read error or silent recorder: red
    COMM_LED_ON = 3,
    COMM_LED_OFF = 4,
    COMM_LED_WAIT = 5,   // a reply line without a usable reply: yellow
};

// Bits of the blink register.
enum BlinkBits : std::uint8_t {
    BLINK_FIND = 0x01,
    BLINK_WRAP = 0x08,
    BLINK_RANGE = 0x10,
    BLINK_RANGE2 = 0x20,
    BLINK_LOGFULL = 0x40,
};

// The device record: the fields every recorder program shares, which the
// core works on. A field that only one program uses (a unit text, a process
// range, the pH offset text) lives in that program's own record, beside
// this one.
struct ComManager {
    float temperature = 0;
    float humidity = 0;
    float lal = 0, hal = 0;
    float lal2 = 0, hal2 = 0;
    std::uint8_t lowAlarmEnable = 0, highAlarmEnable = 0;
    std::uint8_t lowAlarmEnable2 = 0, highAlarmEnable2 = 0;
    std::uint8_t highAlarm = 0, lowAlarm = 0;
    std::uint8_t highAlarm2 = 0, lowAlarm2 = 0;
    std::array<char, 52> firmwareInfo{};
    float chartMin = 0, chartMax = 0;
    float chartMin2 = 0, chartMax2 = 0;
    std::uint8_t tempUnit = 0;
    std::uint8_t humUnit = 0;
    int chartOption = 0, chartOption2 = 0;
    int autoScale = 0;
    std::uint16_t chartTime = 0;
    float manualMin2 = 0, manualMax2 = 0, manualMin = 0, manualMax = 0;
    int pen1Color = 0, pen2Color = 0;
    // The upper pen's scales are fractions where a program's upper pen has
    // fractional scales (Edition::penScales), whole numbers elsewhere.
    double upperPenTop = 0, upperPenBottom = 0;
    int lowerPenTop = 0, lowerPenBottom = 0;
    int cal33 = 0, cal75 = 0;
    std::atomic<int> state{STATE_NO_UNIT};
    int sound = 0;
    std::atomic<int> comPort{0};
    double writeTimeout = 0.0;  // nothing assigns it: command lines go out with 0.0 s
    int logToFile = 0;
    int logLines = 0;
    std::uint8_t settingsInvalid = 0;
    int showHistory = 0;
    int maximize = 0;
    std::atomic<int> plotCount{0};
    std::atomic<int> frameCount{0};
    std::atomic<std::uint8_t> rxWatchdog{0};
    std::uint8_t reopenPort = 0;
    std::atomic<std::uint8_t> openSensor{0};
    std::atomic<std::uint8_t> openSensor2{0};
};

// Chart times are loaded from 32-bit sources and keep their low 16 bits.
inline std::uint16_t ChartTimeFrom32(std::uint32_t value)
{
    return static_cast<std::uint16_t>(value & 0xFFFFu);
}

// The blink register: every set or clear of a bit is one atomic operation,
// so the two threads never lose each other's bits.
class BlinkRegister {
public:
    void set(std::uint8_t bits) { bits_.fetch_or(bits); }
    void clear(std::uint8_t bits) { bits_.fetch_and(static_cast<std::uint8_t>(~bits)); }
    bool test(std::uint8_t bits) const { return (bits_.load() & bits) != 0; }
    std::uint8_t value() const { return bits_.load(); }
    void reset() { bits_.store(0); }
private:
    std::atomic<std::uint8_t> bits_{0};
};

// The main module's record and globals.
extern ComManager comMgr;
extern std::atomic<int> type;
extern BlinkRegister blinks;

extern int mainPanel;
extern int magicmsg__;
extern int intro;
extern int settingsPanel;
extern int genTab, chartTab, scaleTab;
extern int plotTimer;
extern int sendTimer;
extern int lockHandle;
extern int np;
extern const char VERSION[];
extern std::array<char, 260> fileName;

// Zeroes the record and the globals, as at program start.
void ResetDeviceRecord(void);
