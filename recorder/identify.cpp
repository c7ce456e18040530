// Recorder identification: the handshake that reads the recorder's identity
// and set-up out of its memory, one reading outside monitoring, and the read
// accessors the rest of the program uses.
#include "identify.h"
#include "program_state.h"

#include "command_names.h"

#include "alarms.h"
#include "charts.h"
#include "comms.h"
#include "device_record.h"
#include "dialogs.h"
#include "edition.h"
#include "histbuf.h"
#include "interface.h"
#include "locks.h"
#include "monitor.h"
#include "serial.h"
#include "controls.h"
#include "utility.h"
#include "wire_number.h"

#include "../ui/recorder_main_ids.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>
#include <span>
#include <string>

namespace {

constexpr int VALUE_TEXT_MAX = 19;     // a register value text fits 20 bytes
constexpr int FIRMWARE_MAX = 49;       // characters of the identification kept
constexpr int GO_FACE_IDLE = 0xC0C0C0; // the GO button's face once found

const char *const UNIT_C = "C";
const char *const UNIT_F = "F";
const char *const UNIT_RH = "%RH";

// The bytes buf[from, from + length) as a text, cut to the size bytes of buf.
std::string textIn(const char *buf, int size, int from, int length)
{
    size = std::max(size, 0);
    from = std::clamp(from, 0, size);
    length = std::clamp(length, 0, size - from);
    return std::string(buf + from, static_cast<size_t>(length));
}

std::string rxText(int from, int length)
{
    return textIn(MsgRx.data(), MSG_RX_SIZE, from, length);
}

// Index of the first `c` (ASCII case ignored) in buf[from, from + span) of
// the size bytes of buf, or -1.
int findIn(const char *buf, int size, char c, int from, int span)
{
    if (from < 0 || span <= 0 || from >= size)
        return -1;
    int end = std::min(size, from + std::min(span, size));
    int lc = std::tolower(static_cast<unsigned char>(c));
    for (int i = from; i < end; ++i)
        if (std::tolower(static_cast<unsigned char>(buf[i])) == lc)
            return i;
    return -1;
}

// Index of the first occurrence of `text` lying wholly in buf[0, span), or -1.
int findTextIn(const char *buf, int size, const char *text, int span)
{
    if (!text)
        return -1;
    const int n = static_cast<int>(std::strlen(text));
    span = std::clamp(span, 0, std::max(size, 0));
    for (int i = 0; i + n <= span; ++i) {
        int k = 0;
        while (k < n && std::tolower(static_cast<unsigned char>(buf[i + k])) ==
                            std::tolower(static_cast<unsigned char>(text[k])))
            ++k;
        if (k == n)
            return i;
    }
    return -1;
}

std::optional<double> numberIn(const char *buf, int size, int from, int length)
{
    return WireDecimal(textIn(buf, size, from, length));
}

// The body of a framed reply: the bytes before a carriage return found in
// the first 50 bytes; false when there is none.
bool framedBody(std::string &body)
{
    int cr = FindInRx('\r', 0, REPLY_SPAN);
    if (cr < 0)
        return false;
    body = rxText(0, cr);
    return true;
}

// Stores a setpoint as the reply handler and the plot timer see it.
void storeSetpoint(float &field, float value)
{
    CmtLockGuard lock(lockHandle);
    field = value;
}

// Reads a register and converts its text as a decimal integer: a text that
// is no byte's value is a failed read.
bool readIntRegister(int address, int &out)
{
    char text[20];
    if (!ReadRegister(address, text))
        return false;
    const std::optional<int> v = RegisterInt(text);
    if (!v)
        return false;
    out = *v;
    return true;
}

// The temperature/humidity recorder's memory map, for a program whose
// description names none.
const SetpointRegister CORE_SETPOINTS[] = {
    {64, 10.0f, &ComManager::hal, "Could not read high alarm setpoint!"},
    {66, 10.0f, &ComManager::lal, "Could not read low alarm setpoint!"},
    {68, 1.0f, &ComManager::hal2, "Could not read high alarm setpoint!"},
    {70, 1.0f, &ComManager::lal2, "Could not read low alarm setpoint!"},
};
const ArmingRegister CORE_ARMING[] = {
    {72, &ComManager::lowAlarmEnable, &ComManager::highAlarmEnable},
    {73, &ComManager::lowAlarmEnable2, &ComManager::highAlarmEnable2},
};

// One setpoint from its high and low byte registers: a signed 16-bit value.
bool readSetpoint(const SetpointRegister &r, double pause)
{
    int high = 0, low = 0;
    Delay(pause);
    if (!readIntRegister(r.highAddress, high))
        return false;
    Delay(pause);
    if (!readIntRegister(r.highAddress + 1, low))
        return false;
    storeSetpoint(comMgr.*r.field, SetpointFromBytes(high, low, r.divisor));
    return true;
}

bool readArming(const ArmingRegister &r, double pause)
{
    Delay(pause);
    int v = 0;
    if (!readIntRegister(r.address, v))
        return false;
    comMgr.*r.lowEnable = (v & 0x20) ? 1 : 0;
    comMgr.*r.highEnable = (v & 0x10) ? 1 : 0;
    return true;
}

// Set when a request of the handshake could not be written: the recorder
// is gone, and every further request would only raise the same error.
bool requestUnsent = false;

bool send(const char *mnemonic, float value)
{
    if (SendCommand(mnemonic, value))
        return true;
    requestUnsent = true;
    return false;
}

// The recorder has gone in the middle of the handshake: a request could not
// be written, or the last read found the device unplugged.
bool recorderGone()
{
    return requestUnsent || ReturnRS232Err() == RS232_DEVICE_LOST;
}

void warn(const char *text)
{
    SendStat(HIST_WARN, text, 0, 0);
}

int handshakeFailed()
{
    comMgr.reopenPort = 1;
    EnableFind();
    return 0;
}

} // namespace

// ---- Bounded reading of the receive buffer --------------------------------

int FindInRx(char c, int from, int span)
{
    return findIn(MsgRx.data(), MSG_RX_SIZE, c, from, span);
}

int FindTextInRx(const char *text, int span)
{
    return findTextIn(MsgRx.data(), MSG_RX_SIZE, text, span);
}

std::optional<double> RxNumber(int from, int length)
{
    return numberIn(MsgRx.data(), MSG_RX_SIZE, from, length);
}

std::int16_t Low16(double value)
{
    if (!std::isfinite(value))
        return 0;
    // fmod is exact, so the low 16 bits of any integer part come out right.
    double low = std::fmod(std::trunc(value), 65536.0);
    auto bits = static_cast<std::int32_t>(low);  // within (-65536, 65536)
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(bits & 0xFFFF));
}

int TruncToInt(double value)
{
    if (std::isnan(value))
        return 0;
    double t = std::trunc(value);
    if (t >= static_cast<double>(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (t <= static_cast<double>(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return static_cast<int>(t);
}

float ToFloat(double value)
{
    if (std::isfinite(value) && std::fabs(value) > std::numeric_limits<float>::max())
        return value > 0 ? std::numeric_limits<float>::infinity() : -std::numeric_limits<float>::infinity();
    return static_cast<float>(value);
}

// ---- Reply parsing ------------------------------------------------------------

bool ParseRegisterEcho(const char *rx, int len, int address)
{
    char digits[16];
    std::snprintf(digits, sizeof digits, "%d", address);
    return findTextIn(rx, len, digits, REPLY_SPAN) >= 0;
}

bool ParseRegisterValue(const char *rx, int len, char (&value)[20])
{
    value[0] = '\0';
    int cr = findIn(rx, len, '\r', 0, REPLY_SPAN);
    if (cr < 0)
        return false;
    // A byte's value is a few digits; a longer text is no value of ours and
    // is not cut down to one.
    if (cr > VALUE_TEXT_MAX)
        return false;
    // Nor is a text with a zero byte in it, which would end it early.
    if (std::memchr(rx, '\0', static_cast<size_t>(cr)))
        return false;
    std::memcpy(value, rx, static_cast<size_t>(cr));
    value[cr] = '\0';
    return true;
}

std::optional<int> RegisterInt(std::string_view text)
{
    return WireByte(text);
}

std::optional<std::uint8_t> RegisterUnitCode(std::string_view text)
{
    const std::optional<double> v = WireDecimal(text);
    if (!v || *v < 0 || *v >= 256)
        return std::nullopt;
    return static_cast<std::uint8_t>(*v);
}

float SetpointFromBytes(int high, int low, float divisor)
{
    high = std::clamp(high, 0, 255);
    low = std::clamp(low, 0, 255);
    auto value = static_cast<std::int16_t>(static_cast<std::uint16_t>(high * 256 + low));
    return static_cast<float>(value) / divisor;
}

int ParsePenScales(const char *rx, int len, int out[4])
{
    int start = 0;
    for (int i = 0; i < 4; ++i) {
        int end = findIn(rx, len, i < 3 ? ',' : '\r', start, REPLY_SPAN);
        if (end < 0 || end - start > VALUE_TEXT_MAX)
            return i;
        const std::optional<double> v = numberIn(rx, len, start, end - start);
        if (!v || std::fabs(*v) >= 2147483648.0)
            return i;
        out[i] = TruncToInt(*v);
        start = end + 1;
    }
    return 4;
}

bool ParseCalibration(const char *rx, int len, int &cal33, int &cal75)
{
    int colon = findIn(rx, len, ':', 0, REPLY_SPAN);
    if (colon < 0)
        return false;
    const std::optional<double> a = numberIn(rx, len, colon + 3, 5);
    const std::optional<double> b = numberIn(rx, len, colon + 10, 5);
    if (!a || !b)
        return false;
    cal33 = TruncToInt(*a);
    cal75 = TruncToInt(*b);
    return true;
}

// ---- Memory reads -----------------------------------------------------------

bool ReadRegister(int address, char (&value)[20])
{
    value[0] = '\0';
    if (!send("ma", static_cast<float>(address)))
        return false;
    GetMsg();  // the echo of the address is looked for, whatever the reader says
    if (!ParseRegisterEcho(MsgRx.data(), MSG_RX_SIZE, address))
        return false;
    if (const double pause = CurrentEdition().handshake.valuePause; pause > 0)
        Delay(pause);
    if (!send("mo", 0))
        return false;
    if (!GetMsg())
        return false;
    return ParseRegisterValue(MsgRx.data(), MSG_RX_SIZE, value);
}

// Fields read before a failure keep their new values.
void StorePenScales(const int scales[4], int n)
{
    const PenScaleForm &form = CurrentEdition().penScales;
    const int upperFactor = std::max(1, form.upperFactor);
    const int lowerFactor = std::max(1, form.lowerFactor);
    auto upper = [&](int wire) {
        return form.upperFractional ? static_cast<double>(wire) / upperFactor
                                    : static_cast<double>(wire / upperFactor);
    };
    if (n > 0)
        comMgr.upperPenTop = upper(scales[0]);
    if (n > 1)
        comMgr.upperPenBottom = upper(scales[1]);
    if (n > 2)
        comMgr.lowerPenTop = scales[2] / lowerFactor;
    if (n > 3)
        comMgr.lowerPenBottom = scales[3] / lowerFactor;
}

namespace core {
int CheckPenScale(void)
{
    auto failed = [] {
        MyMessageBox("Warning", "Pen scales could not be read properly!", 1, HIST_WARN);
        return 0;
    };
    if (!send("ps", 0) || !GetMsg())
        return failed();
    int scales[4] = {0, 0, 0, 0};
    const int n = ParsePenScales(MsgRx.data(), MSG_RX_SIZE, scales);
    StorePenScales(scales, n);
    return n == 4 ? 1 : failed();
}

int CheckCalibration(void)
{
    auto failed = [] {
        MyMessageBox("Warning", "Stored calibration data could not be read properly!", 1, HIST_WARN);
        return 0;
    };
    if (!send("hh", 0) || GetPort() != 1)
        return failed();
    int cal33 = 0, cal75 = 0;
    if (!ParseCalibration(MsgRx.data(), MSG_RX_SIZE, cal33, cal75))
        return failed();
    comMgr.cal33 = cal33;
    comMgr.cal75 = cal75;
    return 1;
}
} // namespace core

int CheckPenScale(void) { return EditionOr<&EditionFunctions::CheckPenScale>()(); }
int CheckCalibration(void)
{
    return EditionOr<&EditionFunctions::CheckCalibration>()();
}

// ---- Identification ----------------------------------------------------------

namespace core {
int FindUnit(void)
{
    if (comMgr.reopenPort && OpenTheComport(comMgr.comPort.load(), 9600) != 0)
        return handshakeFailed();
    DisableFind();
    requestUnsent = false;

    if (!send("sv", 0) || !GetMsg())
        return handshakeFailed();
    std::string id;
    if (!framedBody(id))
        return handshakeFailed();
    id.resize(std::min(id.size(), static_cast<size_t>(FIRMWARE_MAX)));
    comMgr.firmwareInfo.fill(0);
    std::memcpy(comMgr.firmwareInfo.data(), id.data(), id.size());

    // A read that failed gives its warning and the handshake goes on; a
    // recorder that has gone ends it at once, as every further request would
    // only raise the same error again.
    auto lost = [](const char *warning) {
        if (recorderGone())
            return true;
        warn(warning);
        return false;
    };
    const HandshakeMap &map = CurrentEdition().handshake;
    if (map.unitAddress > 0) {
        Delay(map.pause);
        char text[20];
        const bool read = ReadRegister(map.unitAddress, text) && ::StoreUnitRegister(text);
        if (!read && lost(map.unitWarning))
            return handshakeFailed();
    }
    for (const ValueRegister &r : map.values) {
        Delay(map.pause);
        int v = 0;
        if (readIntRegister(r.address, v))
            *r.target = v;
        else if (lost(r.warning))
            return handshakeFailed();
    }
    const std::span<const SetpointRegister> setpoints =
        map.setpoints.empty() ? std::span<const SetpointRegister>(CORE_SETPOINTS) : map.setpoints;
    for (const SetpointRegister &r : setpoints)
        if (!readSetpoint(r, map.pause) && lost(r.warning))
            return handshakeFailed();
    const std::span<const ArmingRegister> arming =
        map.arming.empty() ? std::span<const ArmingRegister>(CORE_ARMING) : map.arming;
    for (const ArmingRegister &r : arming)
        if (!readArming(r, map.pause) && lost("Could not read alarm inhibits!"))
            return handshakeFailed();

    // Each shows its own warning when it fails.
    ::CheckPenScale();
    if (recorderGone())
        return handshakeFailed();
    if (map.readsCalibration) {
        ::CheckCalibration();
        if (recorderGone())
            return handshakeFailed();
    }

    ::ChangeUnitsTemp(comMgr.tempUnit);
    ::ChangeUnitsHum(comMgr.humUnit);
    ::UpdateLALQuartz();
    ::UpdateHALQuartz();

    comMgr.state = STATE_IDLE;
    comMgr.reopenPort = 0;
    EnableUser();
    blinks.clear(BLINK_FIND);
    SetCtrlAttribute(mainPanel, PANEL_GO, ATTR_CMD_BUTTON_COLOR, GO_FACE_IDLE);
    return 1;
}

ChannelReply ParseQueryReading(int channel, float &reading)
{
    std::string body;
    if (!framedBody(body))
        return ChannelReply::Unusable;
    const ReadingForm &form = CurrentEdition().readings;
    if (channel == 1) {
        const std::optional<double> t = WireDecimal(body);
        if (!t)
            return ChannelReply::Unusable;
        reading = static_cast<float>(Low16(*t)) / form.divisor1;
        return ChannelReply::Value;
    }
    const std::optional<float> h = WireFloat(body);
    if (!h)
        return ChannelReply::Unusable;
    reading = *h / form.divisor2;
    return ChannelReply::Value;
}

int QueryUnit(void)
{
    struct Channel {
        const char *mnemonic;
        float ComManager::*reading;
        std::atomic<std::uint8_t> ComManager::*openSensor;
    };
    static constexpr Channel channels[] = {
        {"at", &ComManager::temperature, &ComManager::openSensor},
        {"ah", &ComManager::humidity, &ComManager::openSensor2},
    };
    // Outside monitoring the plot timer reads nothing, so no lock is needed.
    for (int i = 0; i < 2; ++i) {
        const Channel &c = channels[i];
        if (i > 0 && CurrentEdition().readings.queryPause > 0)
            Delay(CurrentEdition().readings.queryPause);
        float value = 0;
        ChannelReply reply = ChannelReply::Unusable;
        if (SendCommand(c.mnemonic, 0) && GetMsg())
            reply = ::ParseQueryReading(i + 1, value);
        if (reply == ChannelReply::Open)
            comMgr.*c.openSensor = 1;
        if (reply != ChannelReply::Value) {
            comMgr.reopenPort = 1;
            ::PollUnitCleanup(0);
            return 0;
        }
        comMgr.*c.reading = value;
    }
    SetCtrlVal(mainPanel, PANEL_TEMP, static_cast<double>(::GetTemp()));
    SetCtrlVal(mainPanel, PANEL_HUM, static_cast<double>(::GetHumidity()));
    return 1;
}
} // namespace core

namespace core {
bool StoreUnitRegister(const char *text)
{
    const std::optional<std::uint8_t> code = RegisterUnitCode(text);
    if (code)
        comMgr.*CurrentEdition().handshake.unitField = *code;
    return code.has_value();
}
} // namespace core

bool StoreUnitRegister(const char *text) { return EditionOr<&EditionFunctions::StoreUnitRegister>()(text); }
int FindUnit(void) { return EditionOr<&EditionFunctions::FindUnit>()(); }
int QueryUnit(void) { return EditionOr<&EditionFunctions::QueryUnit>()(); }
ChannelReply ParseQueryReading(int channel, float &reading)
{
    return EditionOr<&EditionFunctions::ParseQueryReading>()(channel, reading);
}

// ---- Accessors ----------------------------------------------------------------

namespace core {
float GetTemp(void) { return comMgr.temperature; }
const char *GetTempUnitStr(void) { return comMgr.tempUnit == 1 ? UNIT_C : UNIT_F; }
// The humidity reading's entry is the interface services' GetHumidity, which
// reads it through the program description that UseEdition hands them.
float GetHumidity(void) { return comMgr.humidity; }
const char *GetHumidityUnitStr(void) { return UNIT_RH; }
float GetLal(void) { return comMgr.lal; }
float GetHal(void) { return comMgr.hal; }
float GetLal2(void) { return comMgr.lal2; }
float GetHal2(void) { return comMgr.hal2; }
} // namespace core

float GetTemp(void) { return EditionOr<&EditionFunctions::Reading1>()(); }
const char *GetTempUnitStr(void) { return EditionOr<&EditionFunctions::UnitText1>()(); }
const char *GetHumidityUnitStr(void)
{
    return EditionOr<&EditionFunctions::UnitText2>()();
}
float GetLal(void) { return EditionOr<&EditionFunctions::LowSetpoint1>()(); }
float GetHal(void) { return EditionOr<&EditionFunctions::HighSetpoint1>()(); }
float GetLal2(void) { return EditionOr<&EditionFunctions::LowSetpoint2>()(); }
float GetHal2(void) { return EditionOr<&EditionFunctions::HighSetpoint2>()(); }
float GetAlarmDeadband(void) { return CurrentEdition().alarmDeadband; }
float GetAlarmDeadband2(void) { return CurrentEdition().alarmDeadband2; }

void ResetIdentifyState(void)
{
    requestUnsent = false;
}
