// The temperature/humidity recorder's command table. A code is only an index
// into the table: the mnemonic and its argument go on the wire.
#pragma once

#include "comms.h"

#include <array>

extern const std::array<CommandRow, 21> FoskCommands;
