// The temperature/humidity recorder (zelkfosk): the shared answers of
// recorder.cpp with these readings and this memory map.
//
// | command | answer                                   | why this form                                  |
// |---------|------------------------------------------|------------------------------------------------|
// | at      | ";%05d\r" tenths, ";00215\r", ";-0123\r" | >= 5 body characters for the monitoring check  |
// | ah      | ";%05.1f\r" %RH, ";045.0\r"              | same; decimals are kept by the program         |
// | st      | ";00001\r", open sensor ";00000\r"       | 0 means open sensor                            |
//
// Memory map read by the handshake: 35 unit (1 = Celsius); 64..67 high and
// low temperature setpoints (signed 16-bit tenths); 68..71 high and low
// humidity setpoints (whole %RH); 72 temperature arming, 73 humidity arming
// (0x20 low, 0x10 high).
#include "recorders.h"

#include <cmath>
#include <cstdio>

namespace unitsim {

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

FoskRecorder::FoskRecorder()
    : Recorder("ZELK FOSK V2.10", sampleDump("ZELK FOSK MEMORY DUMP", "REC   TEMP     RH", 21.5, 1.0, 45.0, 5.0))
{
    Signal t;
    t.base = 21.5;
    t.amplitude = 1.0;
    t.period = 60.0;
    setTemperature(t);
    Signal h;
    h.base = 45.0;
    h.amplitude = 5.0;
    h.period = 90.0;
    setHumidity(h);
    // Celsius; setpoints 30.0/10.0 C and 80/20 %RH; every alarm armed.
    setUnit(1);
    setTempSetpoints(30.0, 10.0);
    setHumSetpoints(80, 20);
    setAlarmArming(1, true, true);
    setAlarmArming(2, true, true);
}

std::string FoskRecorder::readingBody(int channel, double value) const
{
    char buf[64];
    if (channel == 1)
        std::snprintf(buf, sizeof buf, "%05ld", std::lround(value * 10.0));
    else
        std::snprintf(buf, sizeof buf, "%05.1f", value);
    return buf;
}

void FoskRecorder::setTempSetpoints(double high, double low)
{
    setSetpoints(1, static_cast<int>(std::lround(high * 10.0)), static_cast<int>(std::lround(low * 10.0)));
}

void FoskRecorder::setHumSetpoints(int high, int low)
{
    setSetpoints(2, high, low);
}

} // namespace unitsim
