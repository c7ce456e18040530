// The command tables of the programs. A code is only an index into its
// table: the mnemonic and its argument go on the wire. Each table is numbered
// from 1 in the order of its rows.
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

// The process-signal recorder's table: no status requests, "ip" at the end.
extern const std::array<CommandRow, 20> KeltCommands;
// The thermocouple recorder's table: the temperature/humidity table, then
// the thermocouple type and the two-point calibration commands.
extern const std::array<CommandRow, 28> MarnCommands;
// The pH recorder's table: the process-signal table up to "mi", then the
// type, calibration and pH offset commands.
extern const std::array<CommandRow, 29> SiboCommands;
// The wireless unit configurator's table.
extern const std::array<CommandRow, 6> LumetraCommands;
