// The temperature/humidity recorder (zelkfosk).
//
// Every command is one line ending with CR; the argument, where there is one,
// is a signed decimal integer right after the mnemonic. Answers are framed as
// ';' + body + CR, except the memory dump.
//
// | command     | answer                               | why this form                                   |
// |-------------|--------------------------------------|-------------------------------------------------|
// | sv          | ";ZELK FOSK V2.10\r"                 | firmware text, CR well inside the first 50 bytes |
// | ma n        | ";<n>\r" e.g. ";35\r"                | the program looks for the digits of n           |
// | mo          | ";<byte>\r" e.g. ";44\r"             | decimal 0..255 of the address selected by ma    |
// | at          | ";%05d\r" tenths, ";00215\r", ";-0123\r" | >= 5 body characters for the monitoring check |
// | ah          | ";%05.1f\r" %RH, ";045.0\r"          | same; decimals are kept by the program          |
// | st          | ";00001\r", open sensor ";00000\r"   | 0 means open sensor                             |
// | sh          | ";00001\r"                           | never asked by the program                      |
// | ps          | ";00120,00000,00120,00000\r"         | four fields; zero-padded so "00" is found after homing |
// | put/pub/plt/plb n | ";Pen Scale Set\r"             | stores a pending scale                          |
// | pr0         | after the homing time: ";Pens rescaled\r" | applies the pending scales                 |
// | pr1         | after the homing time: ";Pens rescaled\r" | applies the factory scales 120,0,120,0     |
// | hh          | ";HUM CAL:  33.00  75.00\r"          | 5-character numbers at ':'+3 and ':'+10         |
// | hc          | ";Calibration begin\r"               | "begin"                                         |
// | hul n       | ";33%RH set, enter 75%RH\r"          | "75%RH"; stores the 33 %RH value                |
// | huh n       | ";75%RH set, calibration done\r"     | "done"; stores the 75 %RH value                 |
// | hdef        | ";Calibration reset to default settings\r" | "default settings"; factory values       |
// | md          | the dump text, one line per interval, then silence | no framing; ends by silence       |
// | mi          | after the erase time: ";Memory erase done\r" | "done"; the dump text is emptied       |
// | other       | nothing (or the reply set for unknown commands) |                                      |
#include "unitsim.h"

#include <cmath>
#include <cstdint>
#include <cstdio>

namespace unitsim {

namespace {

constexpr double kPi = 3.14159265358979323846;

std::string frame(const std::string &body)
{
    return ";" + body + "\r";
}

// A number in exactly five characters, as the calibration answer lays them out.
std::string five(double v)
{
    char buf[32];
    for (int prec = 2; prec >= 0; --prec) {
        std::snprintf(buf, sizeof buf, "%5.*f", prec, v);
        if (std::string(buf).size() <= 5)
            return buf;
    }
    return v < 0 ? "-9999" : "99999";
}

int clampByte(int v)
{
    return v < 0 ? 0 : (v > 255 ? 255 : v);
}

std::string defaultDump()
{
    std::string s = "ZELK FOSK MEMORY DUMP\r\nREC   TEMP     RH\r\n";
    char buf[64];
    for (int i = 1; i <= 24; ++i) {
        double t = 21.5 + std::sin(i / 4.0);
        double h = 45.0 + 5.0 * std::cos(i / 5.0);
        std::snprintf(buf, sizeof buf, "%04d %6.1f %6.1f\r\n", i, t, h);
        s += buf;
    }
    return s;
}

} // namespace

const std::vector<CommandSpec> &FoskRecorder::commandTable()
{
    static const std::vector<CommandSpec> table = {
        {"sv", false},  {"at", false},  {"ah", false},  {"st", false},  {"sh", false},
        {"ma", true},   {"mo", false},  {"ps", false},  {"put", true},  {"pub", true},
        {"plt", true},  {"plb", true},  {"pr0", false}, {"pr1", false}, {"hh", false},
        {"hc", false},  {"hul", true},  {"huh", true},  {"hdef", false}, {"md", false},
        {"mi", false},
    };
    return table;
}

FoskRecorder::FoskRecorder() : firmware_("ZELK FOSK V2.10"), dump_(defaultDump())
{
    double now = steadySeconds();
    tempStart_ = humStart_ = now;
    temp_.base = 21.5;
    temp_.amplitude = 1.0;
    temp_.period = 60.0;
    hum_.base = 45.0;
    hum_.amplitude = 5.0;
    hum_.period = 90.0;
    // Celsius; setpoints 30.0/10.0 C and 80/20 %RH; every alarm armed.
    memory_[35] = 1;
    memory_[64] = 0x01; memory_[65] = 0x2C; // 300 tenths
    memory_[66] = 0x00; memory_[67] = 0x64; // 100 tenths
    memory_[68] = 0;    memory_[69] = 80;
    memory_[70] = 0;    memory_[71] = 20;
    memory_[72] = 0x30;
    memory_[73] = 0x30;
}

double FoskRecorder::readSignal(Signal &s, double startedAt, size_t &pos, bool advance) const
{
    if (!s.script.empty()) {
        size_t i = pos < s.script.size() ? pos : s.script.size() - 1;
        if (advance && pos < s.script.size())
            ++pos;
        return s.script[i];
    }
    double t = steadySeconds() - startedAt;
    double v = s.base + s.ramp * t;
    if (s.amplitude != 0.0 && s.period > 0.0)
        v += s.amplitude * std::sin(2.0 * kPi * t / s.period);
    return v;
}

Reply FoskRecorder::answer(const std::string &line)
{
    std::lock_guard<std::mutex> g(m_);
    Reply r;
    std::optional<Command> c = parseCommand(line, commandTable());
    if (!c) {
        if (!unknownReply_.empty())
            r.pieces.push_back(Piece{0.0, unknownReply_});
        return r;
    }
    r.mnemonic = c->mnemonic;
    const std::string &m = c->mnemonic;
    auto say = [&](const std::string &body, double at = 0.0) { r.pieces.push_back(Piece{at, frame(body)}); };
    char buf[64];

    if (m == "sv") {
        say(firmware_);
    } else if (m == "ma") {
        selected_ = static_cast<int>(c->arg);
        say(std::to_string(c->arg));
    } else if (m == "mo") {
        say(std::to_string(selected_ >= 0 && selected_ < 256 ? memory_[static_cast<size_t>(selected_)] : 0));
    } else if (m == "at") {
        long tenths = std::lround(readSignal(temp_, tempStart_, tempPos_, true) * 10.0);
        std::snprintf(buf, sizeof buf, "%05ld", tenths);
        say(buf);
    } else if (m == "ah") {
        std::snprintf(buf, sizeof buf, "%05.1f", readSignal(hum_, humStart_, humPos_, true));
        say(buf);
    } else if (m == "st") {
        say(openSensor_ ? "00000" : "00001");
    } else if (m == "sh") {
        say("00001");
    } else if (m == "ps") {
        std::snprintf(buf, sizeof buf, "%05d,%05d,%05d,%05d", scales_[0], scales_[1], scales_[2], scales_[3]);
        say(buf);
    } else if (m == "put" || m == "pub" || m == "plt" || m == "plb") {
        size_t i = m == "put" ? 0 : m == "pub" ? 1 : m == "plt" ? 2 : 3;
        pending_[i] = static_cast<int>(c->arg);
        say("Pen Scale Set");
    } else if (m == "pr0" || m == "pr1") {
        if (m == "pr1")
            pending_ = {120, 0, 120, 0};
        scales_ = pending_;
        say("Pens rescaled", homingSeconds_);
    } else if (m == "hh") {
        say("HUM CAL:  " + five(cal_[0]) + "  " + five(cal_[1]));
    } else if (m == "hc") {
        say("Calibration begin");
    } else if (m == "hul") {
        cal_[0] = static_cast<double>(c->arg);
        say("33%RH set, enter 75%RH");
    } else if (m == "huh") {
        cal_[1] = static_cast<double>(c->arg);
        say("75%RH set, calibration done");
    } else if (m == "hdef") {
        cal_ = {33.0, 75.0};
        say("Calibration reset to default settings");
    } else if (m == "md") {
        double at = 0.0;
        size_t start = 0;
        while (start < dump_.size()) {
            size_t end = dump_.find('\n', start);
            end = end == std::string::npos ? dump_.size() : end + 1;
            r.pieces.push_back(Piece{at, dump_.substr(start, end - start)});
            at += dumpInterval_;
            start = end;
        }
    } else if (m == "mi") {
        dump_.clear();
        ++eraseCount_;
        say("Memory erase done", eraseSeconds_);
    }
    return r;
}

void FoskRecorder::setFirmware(const std::string &text)
{
    std::lock_guard<std::mutex> g(m_);
    firmware_ = text;
}

std::string FoskRecorder::firmware() const
{
    std::lock_guard<std::mutex> g(m_);
    return firmware_;
}

void FoskRecorder::setRegister(int address, int value)
{
    std::lock_guard<std::mutex> g(m_);
    if (address >= 0 && address < 256)
        memory_[static_cast<size_t>(address)] = clampByte(value);
}

int FoskRecorder::registerValue(int address) const
{
    std::lock_guard<std::mutex> g(m_);
    return address >= 0 && address < 256 ? memory_[static_cast<size_t>(address)] : 0;
}

void FoskRecorder::setTempUnit(int code)
{
    setRegister(35, code);
}

void FoskRecorder::setTempSetpoints(double high, double low)
{
    auto word = [](double v) { return static_cast<std::uint16_t>(static_cast<std::int16_t>(std::lround(v * 10.0))); };
    std::uint16_t h = word(high), l = word(low);
    std::lock_guard<std::mutex> g(m_);
    memory_[64] = h >> 8;
    memory_[65] = h & 0xFF;
    memory_[66] = l >> 8;
    memory_[67] = l & 0xFF;
}

void FoskRecorder::setHumSetpoints(int high, int low)
{
    auto h = static_cast<std::uint16_t>(static_cast<std::int16_t>(high));
    auto l = static_cast<std::uint16_t>(static_cast<std::int16_t>(low));
    std::lock_guard<std::mutex> g(m_);
    memory_[68] = h >> 8;
    memory_[69] = h & 0xFF;
    memory_[70] = l >> 8;
    memory_[71] = l & 0xFF;
}

void FoskRecorder::setAlarmArming(int channel, bool lowArmed, bool highArmed)
{
    setRegister(channel == 2 ? 73 : 72, (lowArmed ? 0x20 : 0) | (highArmed ? 0x10 : 0));
}

void FoskRecorder::setTemperature(const Signal &s)
{
    std::lock_guard<std::mutex> g(m_);
    temp_ = s;
    tempStart_ = steadySeconds();
    tempPos_ = 0;
}

void FoskRecorder::setHumidity(const Signal &s)
{
    std::lock_guard<std::mutex> g(m_);
    hum_ = s;
    humStart_ = steadySeconds();
    humPos_ = 0;
}

void FoskRecorder::setTemperature(double fixed)
{
    Signal s;
    s.base = fixed;
    setTemperature(s);
}

void FoskRecorder::setHumidity(double fixed)
{
    Signal s;
    s.base = fixed;
    setHumidity(s);
}

double FoskRecorder::temperatureNow() const
{
    std::lock_guard<std::mutex> g(m_);
    Signal s = temp_;
    size_t pos = tempPos_;
    return readSignal(s, tempStart_, pos, false);
}

double FoskRecorder::humidityNow() const
{
    std::lock_guard<std::mutex> g(m_);
    Signal s = hum_;
    size_t pos = humPos_;
    return readSignal(s, humStart_, pos, false);
}

void FoskRecorder::setOpenSensor(bool open)
{
    std::lock_guard<std::mutex> g(m_);
    openSensor_ = open;
}

bool FoskRecorder::openSensor() const
{
    std::lock_guard<std::mutex> g(m_);
    return openSensor_;
}

void FoskRecorder::setPenScales(const std::array<int, 4> &scales)
{
    std::lock_guard<std::mutex> g(m_);
    scales_ = pending_ = scales;
}

std::array<int, 4> FoskRecorder::penScales() const
{
    std::lock_guard<std::mutex> g(m_);
    return scales_;
}

std::array<int, 4> FoskRecorder::pendingPenScales() const
{
    std::lock_guard<std::mutex> g(m_);
    return pending_;
}

void FoskRecorder::setHomingSeconds(double s)
{
    std::lock_guard<std::mutex> g(m_);
    homingSeconds_ = s < 0 ? 0 : s;
}

void FoskRecorder::setCalibration(double at33, double at75)
{
    std::lock_guard<std::mutex> g(m_);
    cal_ = {at33, at75};
}

std::array<double, 2> FoskRecorder::calibration() const
{
    std::lock_guard<std::mutex> g(m_);
    return cal_;
}

void FoskRecorder::setDumpText(const std::string &text)
{
    std::lock_guard<std::mutex> g(m_);
    dump_ = text;
}

std::string FoskRecorder::dumpText() const
{
    std::lock_guard<std::mutex> g(m_);
    return dump_;
}

void FoskRecorder::setDumpLineInterval(double s)
{
    std::lock_guard<std::mutex> g(m_);
    dumpInterval_ = s < 0 ? 0 : s;
}

void FoskRecorder::setEraseSeconds(double s)
{
    std::lock_guard<std::mutex> g(m_);
    eraseSeconds_ = s < 0 ? 0 : s;
}

int FoskRecorder::eraseCount() const
{
    std::lock_guard<std::mutex> g(m_);
    return eraseCount_;
}

void FoskRecorder::setUnknownReply(const std::string &bytes)
{
    std::lock_guard<std::mutex> g(m_);
    unknownReply_ = bytes;
}

} // namespace unitsim
