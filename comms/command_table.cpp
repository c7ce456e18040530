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

const std::array<CommandRow, 20> KeltCommands{{
    {1, "sv", false},    // identification: firmware information
    {2, "at", false},    // channel 1 reading
    {3, "ah", false},    // channel 2 reading
    {4, "ma", true},     // select device memory address n
    {5, "mo", false},    // read the byte at the selected address
    {6, "ps", false},    // read the four pen scales
    {7, "put", true},    // upper pen top scale
    {8, "pub", true},    // upper pen bottom scale
    {9, "plt", true},    // lower pen top scale
    {10, "plb", true},   // lower pen bottom scale
    {11, "pr0", false},  // apply the pen scales just set
    {12, "pr1", false},  // reset the pens to the factory scales
    {13, "hh", false},
    {14, "hc", false},
    {15, "hul", true},
    {16, "huh", true},
    {17, "hdef", false},
    {18, "md", false},   // dump the recorder memory
    {19, "mi", false},   // erase the recorder memory
    {20, "ip", true},    // set the input type to n
}};

const std::array<CommandRow, 28> MarnCommands{{
    {1, "sv", false},    // identification: firmware information
    {2, "at", false},    // channel 1 temperature
    {3, "ah", false},    // channel 2 temperature
    {4, "st", false},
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
    {15, "hh", false},
    {16, "hc", false},
    {17, "hul", true},
    {18, "huh", true},
    {19, "hdef", false},
    {20, "md", false},   // dump the recorder memory
    {21, "mi", false},   // erase the recorder memory
    {22, "it", true},    // set the thermocouple type to n
    {23, "i1u", true},   // channel 1 high calibration point, n degrees
    {24, "i2u", true},   // channel 2 high calibration point
    {25, "i1l", true},   // channel 1 low calibration point
    {26, "i2l", true},   // channel 2 low calibration point
    {27, "i1c", false},  // save the channel 1 calibration
    {28, "i2c", false},  // save the channel 2 calibration
}};

const std::array<CommandRow, 29> SiboCommands{{
    {1, "sv", false},    // identification: firmware information
    {2, "at", false},    // channel 1 reading: pH in hundredths
    {3, "ah", false},    // channel 2 reading: temperature in tenths
    {4, "ma", true},     // select device memory address n
    {5, "mo", false},    // read the byte at the selected address
    {6, "ps", false},    // read the four pen scales
    {7, "put", true},    // upper (pH) pen top scale, hundredths
    {8, "pub", true},    // upper pen bottom scale, hundredths
    {9, "plt", true},    // lower (temperature) pen top scale, tenths
    {10, "plb", true},   // lower pen bottom scale, tenths
    {11, "pr0", false},  // apply the pen scales just set
    {12, "pr1", false},
    {13, "hh", false},
    {14, "hc", false},
    {15, "hul", true},
    {16, "huh", true},
    {17, "hdef", false},
    {18, "md", false},   // dump the recorder memory
    {19, "mi", false},   // erase the recorder memory
    {20, "it", true},
    {21, "i1u", true},   // calibrate the channel 1 high point
    {22, "i2u", true},   // calibrate the channel 2 high point
    {23, "i1l", true},   // calibrate the channel 1 low point
    {24, "i2l", true},   // calibrate the channel 2 low point
    {25, "i1c", false},  // store the channel 1 calibration
    {26, "i2c", false},  // store the channel 2 calibration
    {27, "ofc", false},  // read the pH offset, hundredths
    {28, "ofd", false},  // reset the pH offset
    {29, "of", true},    // set the pH offset, hundredths
}};

const std::array<CommandRow, 6> LumetraCommands{{
    {1, "vr", false},  // identification and radio parameters
    {2, "rd", false},  // measurements
    {3, "si", true},   // program the source identifier
    {4, "di", true},   // program the destination identifier
    {5, "ch", true},   // program the radio channel; the unit restarts
    {6, "tx", true},   // program the transmit interval
}};
