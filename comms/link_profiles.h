// The device links of the programs other than the temperature/humidity
// program: command table, reply start character, receive watchdog reload and
// the link functions each takes in place of the link's own. The main-module
// functions (processComCallback, commLed) are the program's start-up's: a
// recorder program's are always the core's entries (UseEdition).
#pragma once

#include "comms.h"

#include <cstdint>

// Interface-timer ticks without a reply line before a run is stopped, as the
// receive callback reloads it in the process-signal, thermocouple and pH
// recorder programs (the temperature/humidity program waits 40).
constexpr std::uint8_t EDITION_WATCHDOG_RELOAD = 20;

// The process-signal recorder: its table, the link's own functions.
LinkProfile KeltLinkProfile(void);
// The thermocouple recorder: its table, the link's own functions.
LinkProfile MarnLinkProfile(void);
// The pH recorder: its table and the reporting link.
LinkProfile SiboLinkProfile(void);
// The wireless unit configurator: its table, '%' framing and the reporting
// link. It never installs the receive callback.
LinkProfile LumetraLinkProfile(void);
