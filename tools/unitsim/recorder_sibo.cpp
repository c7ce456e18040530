// The pH recorder (zelksibo): the shared answers of recorder.cpp with the pH
// offset and the fixed calibration points. The program raises a modal popup
// at every framed time-out, so every framed command is answered at once.
//
// | command         | answer                                   | notes                                        |
// |-----------------|------------------------------------------|----------------------------------------------|
// | at              | ";+0705\r", ";-0012\r"                   | pH in signed hundredths                      |
// | ah              | ";+0253\r"                               | temperature in signed tenths                 |
// | ps              | ";01400,00000,01200,00000\r"             | pH pen in hundredths, temperature pen in tenths |
// | ofc             | ";-015\r", ";0012\r"                     | the offset in hundredths of pH               |
// | ofd             | ";0000\r"                                | the offset becomes 0                         |
// | of n            | ";OK\r"                                  | the offset becomes n (unless ignoring)       |
// | i1u 7, i2u 80, i1l 4, i2l 20 | ";OK\r"                     | any other value: ";Error\r"                  |
// | i1c / i2c       | ";Done\r"                                |                                              |
// | pr0             | after the homing time: ";Pens rescaled\r" | raw polls                                   |
//
// Memory map read by the handshake: 35 temperature unit (1 = Celsius);
// 64..67 temperature high and low (signed 16-bit tenths); 68..71 pH high and
// low (signed 16-bit hundredths); 73 pH arming, 72 temperature arming (0x20
// low, 0x10 high).
#include "recorders.h"

#include <cmath>
#include <cstdio>

namespace unitsim {

const std::vector<CommandSpec> &SiboRecorder::commandTable()
{
    static const std::vector<CommandSpec> table = {
        {"sv", false},  {"at", false},  {"ah", false},  {"ma", true},   {"mo", false},
        {"ps", false},  {"put", true},  {"pub", true},  {"plt", true},  {"plb", true},
        {"pr0", false}, {"pr1", false}, {"hh", false},  {"hc", false},  {"hul", true},
        {"huh", true},  {"hdef", false}, {"md", false}, {"mi", false},  {"it", true},
        {"i1u", true},  {"i2u", true},  {"i1l", true},  {"i2l", true},  {"i1c", false},
        {"i2c", false}, {"ofc", false}, {"ofd", false}, {"of", true},
    };
    return table;
}

SiboRecorder::SiboRecorder()
    : Recorder("ZELK SIBO V1.05", sampleDump("ZELK SIBO MEMORY DUMP", "REC     PH   TEMP", 7.0, 0.8, 25.0, 4.0))
{
    // pH swings 5.9..8.1 against 8.00/6.00, temperature 19.5..30.5 C
    // against 30.0/20.0.
    Signal ph;
    ph.base = 7.0;
    ph.amplitude = 1.1;
    ph.period = 60.0;
    setPh(ph);
    Signal t;
    t.base = 25.0;
    t.amplitude = 5.5;
    t.period = 90.0;
    setTemperature(t);
    setUnit(1);
    setPhSetpoints(8.0, 6.0);
    setTempSetpoints(30.0, 20.0);
    setAlarmArming(1, true, true);
    setAlarmArming(2, true, true);
    setPenScales({1400, 0, 1200, 0});
}

std::string SiboRecorder::readingBody(int channel, double value) const
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%+05ld", std::lround(value * (channel == 1 ? 100.0 : 10.0)));
    return buf;
}

bool SiboRecorder::answerOwn(const Command &c, Reply &r)
{
    char buf[32];
    if (c.mnemonic == "ofc") {
        std::snprintf(buf, sizeof buf, "%04d", offset_);
        say(r, buf);
    } else if (c.mnemonic == "ofd") {
        offset_ = 0;
        say(r, "0000");
    } else if (c.mnemonic == "of") {
        if (!ignoreOffset_)
            offset_ = static_cast<int>(c.arg);
        say(r, "OK");
    } else {
        return false;
    }
    return true;
}

bool SiboRecorder::acceptsPoint(const Command &c) const
{
    const std::string &m = c.mnemonic;
    if (m == "i1u")
        return c.arg == 7;
    if (m == "i2u")
        return c.arg == 80;
    if (m == "i1l")
        return c.arg == 4;
    if (m == "i2l")
        return c.arg == 20;
    return true;
}

void SiboRecorder::setPhSetpoints(double high, double low)
{
    setSetpoints(1, static_cast<int>(std::lround(high * 100.0)), static_cast<int>(std::lround(low * 100.0)));
}

void SiboRecorder::setTempSetpoints(double high, double low)
{
    setSetpoints(2, static_cast<int>(std::lround(high * 10.0)), static_cast<int>(std::lround(low * 10.0)));
}

void SiboRecorder::setOffset(int hundredths)
{
    std::lock_guard<std::mutex> g(m_);
    offset_ = hundredths;
}

int SiboRecorder::offset() const
{
    std::lock_guard<std::mutex> g(m_);
    return offset_;
}

void SiboRecorder::setIgnoreOffset(bool ignore)
{
    std::lock_guard<std::mutex> g(m_);
    ignoreOffset_ = ignore;
}

} // namespace unitsim
