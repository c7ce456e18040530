#include "command_table.h"

const std::array<CommandRow, 21> FoskCommands{{
    {1, "sv", false},    // identification: firmware information
    {2, "at", false},    // temperature reading
    {3, "ah", false},    // humidity reading
    {4, "st", false},    // sensor status
    {5, "sh", false},
    {6, "ma", true},     // select device memory address n
    {7, "mo", false},    // read the byte at the selected address
    {8, "ps", false},    // read the four pen scales
    {9, "put", true},    // upper pen top scale
    {10, "pub", true},   // upper pen bottom scale
    {11, "plt", true},   // lower pen top scale
    {12, "plb", true},   // lower pen bottom scale
    {13, "pr0", false},  // apply the pen scales just set
    {14, "pr1", false},  // reset the pens to the factory scales
    {15, "hh", false},   // read the humidity calibration values
    {16, "hc", false},   // begin a humidity calibration
    {17, "hul", true},   // calibration value at 33 %RH
    {18, "huh", true},   // calibration value at 75 %RH
    {19, "hdef", false}, // restore the default humidity calibration
    {20, "md", false},   // dump the recorder memory
    {21, "mi", false},   // erase the recorder memory
}};
