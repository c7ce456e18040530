// The temperature/humidity recorder's command table. A code is only an index
// into the table: the mnemonic and its argument go on the wire.
#pragma once

#include "comms.h"

#include <array>

// The codes of the table, by mnemonic.
enum FoskCommand : int {
    CMD_SV = 1,
    CMD_AT = 2,
    CMD_AH = 3,
    CMD_ST = 4,
    CMD_SH = 5,
    CMD_MA = 6,
    CMD_MO = 7,
    CMD_PS = 8,
    CMD_PUT = 9,
    CMD_PUB = 10,
    CMD_PLT = 11,
    CMD_PLB = 12,
    CMD_PR0 = 13,
    CMD_PR1 = 14,
    CMD_HH = 15,
    CMD_HC = 16,
    CMD_HUL = 17,
    CMD_HUH = 18,
    CMD_HDEF = 19,
    CMD_MD = 20,
    CMD_MI = 21,
};

extern const std::array<CommandRow, 21> FoskCommands;
