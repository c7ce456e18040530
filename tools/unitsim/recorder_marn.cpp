// The dual-thermocouple recorder (zelkmarn): the shared answers of
// recorder.cpp with the thermocouple type and the two-point calibration.
//
// | command         | answer                                     | notes                                    |
// |-----------------|--------------------------------------------|------------------------------------------|
// | at / ah         | ";00234\r", ";-0012\r"                     | whole degrees, at least 5 characters     |
// | at / ah (open)  | ";OPEN\r" (";open\r" in lower case)        | the channel's thermocouple is open       |
// | it n            | ";Input type set, toggle power to apply\r" | n 0..7; register 10 at the next power cycle |
// | i1u/i2u/i1l/i2l n | ";OK\r"                                  | any value, logged                        |
// | i1c / i2c       | ";Done\r"                                  |                                          |
// | pr1             | after the homing time: ";Pens rescaled\r"  | factory scales                           |
//
// Memory map read by the handshake: 35 unit of both channels (1 = Celsius);
// 10 thermocouple type (0 has the high calibration point 1100, every other
// 500); 68..71 channel 1 high and low, 64..67 channel 2 (signed 16-bit whole
// degrees); 73 channel 1 arming, 72 channel 2 (0x20 low, 0x10 high).
#include "recorders.h"

#include <cmath>
#include <cstdio>

namespace unitsim {

const std::vector<CommandSpec> &MarnRecorder::commandTable()
{
    static const std::vector<CommandSpec> table = {
        {"sv", false},  {"at", false},  {"ah", false},  {"st", false},  {"sh", false},
        {"ma", true},   {"mo", false},  {"ps", false},  {"put", true},  {"pub", true},
        {"plt", true},  {"plb", true},  {"pr0", false}, {"pr1", false}, {"hh", false},
        {"hc", false},  {"hul", true},  {"huh", true},  {"hdef", false}, {"md", false},
        {"mi", false},  {"it", true},   {"i1u", true},  {"i2u", true},  {"i1l", true},
        {"i2l", true},  {"i1c", false}, {"i2c", false},
    };
    return table;
}

MarnRecorder::MarnRecorder()
    : Recorder("ZELK MARN V3.02", sampleDump("ZELK MARN MEMORY DUMP", "REC    CH1    CH2", 200.0, 40.0, 90.0, 20.0))
{
    // Channel 1 swings 140..260 against 250/150, channel 2 55..125 against
    // 120/60.
    Signal a;
    a.base = 200.0;
    a.amplitude = 60.0;
    a.period = 60.0;
    setReading(1, a);
    Signal b;
    b.base = 90.0;
    b.amplitude = 35.0;
    b.period = 90.0;
    setReading(2, b);
    setUnit(1);
    setInputType(1);
    setSetpoints(1, 250, 150);
    setSetpoints(2, 120, 60);
    setAlarmArming(1, true, true);
    setAlarmArming(2, true, true);
    setPenScales({300, 0, 300, 0});
    setFactoryPenScales({500, 0, 500, 0});
}

std::string MarnRecorder::readingBody(int, double value) const
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%05ld", std::lround(value));
    return buf;
}

bool MarnRecorder::answerOwn(const Command &c, Reply &r)
{
    if ((c.mnemonic == "at" && open_[0]) || (c.mnemonic == "ah" && open_[1])) {
        say(r, lowerCase_ ? "open" : "OPEN");
        return true;
    }
    return false;
}

void MarnRecorder::setOpenThermocouple(int channel, bool open)
{
    std::lock_guard<std::mutex> g(m_);
    open_[channel == 2 ? 1 : 0] = open;
}

bool MarnRecorder::openThermocouple(int channel) const
{
    std::lock_guard<std::mutex> g(m_);
    return open_[channel == 2 ? 1 : 0];
}

} // namespace unitsim
