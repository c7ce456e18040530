// The process-signal recorder (zelkkelt): the shared answers of recorder.cpp
// without the status requests and with the input-type command "ip".
//
// | command | answer                                        | notes                                  |
// |---------|-----------------------------------------------|----------------------------------------|
// | at / ah | ";45.5\r", ";100.0\r", ";-3.2\r"              | percent of span, one decimal           |
// | ip n    | ";Input type set, toggle power to apply\r"    | n 0..4; register 10 changes at the next power cycle; refusing (or n out of range): ";Input type not changed\r" |
// | st, sh  | nothing                                       | not commands of this recorder          |
//
// Memory map read by the handshake: 10 input type (0 "0 - 5v", 1 "0 - 1v",
// 2 "0 - 10v", 3 "4 - 20mA", 4 "0 - 20mA"); 64..67 channel 2 high and low,
// 68..71 channel 1 high and low (signed 16-bit whole percent); 72 channel 2
// arming, 73 channel 1 arming (0x20 low, 0x10 high).
#include "recorders.h"

#include <cstdio>

namespace unitsim {

const std::vector<CommandSpec> &KeltRecorder::commandTable()
{
    static const std::vector<CommandSpec> table = {
        {"sv", false},  {"at", false},  {"ah", false},  {"ma", true},   {"mo", false},
        {"ps", false},  {"put", true},  {"pub", true},  {"plt", true},  {"plb", true},
        {"pr0", false}, {"pr1", false}, {"hh", false},  {"hc", false},  {"hul", true},
        {"huh", true},  {"hdef", false}, {"md", false}, {"mi", false},  {"ip", true},
    };
    return table;
}

KeltRecorder::KeltRecorder()
    : Recorder("ZELK KELT V1.40", sampleDump("ZELK KELT MEMORY DUMP", "REC    CH1    CH2", 50.0, 30.0, 50.0, 25.0))
{
    // Both channels swing past their setpoints at the top and bottom of
    // their waves: channel 1 16..84 % against 80/20, channel 2 20..80 %
    // against 75/25.
    Signal a;
    a.base = 50.0;
    a.amplitude = 34.0;
    a.period = 60.0;
    setReading(1, a);
    Signal b;
    b.base = 50.0;
    b.amplitude = 30.0;
    b.period = 90.0;
    setReading(2, b);
    setInputType(3);
    setSetpoints(1, 80, 20);
    setSetpoints(2, 75, 25);
    setAlarmArming(1, true, true);
    setAlarmArming(2, true, true);
    setPenScales({100, 0, 100, 0});
    setFactoryPenScales({100, 0, 100, 0});
}

std::string KeltRecorder::readingBody(int, double value) const
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.1f", value);
    return buf;
}

} // namespace unitsim
