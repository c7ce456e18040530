// The link functions of the programs whose device link reports every
// failure to the user: the pH recorder program and the wireless unit
// configurator. Each takes the place of the link's function of the same name
// when a program's profile selects it (UseReportingLink).
#pragma once

#include "comms.h"

namespace reportinglink {

// Writes a command line: the port's time-out is the write time-out, both
// queues are emptied (their results are not looked at), pending events run,
// then the line is written. A short write shows the error popup. Returns the
// number of bytes the port accepted, whether or not that is `length`.
int SendMsgToPort(const char *line, int length);

// The framed reader: as the link's, with the profile's start character, but
// a byte read that does not return exactly one byte shows the error popup
// (its status the port's last error, the time-out's included) before the
// read's own result is returned.
int GetMsgFromPort(int maxLen);

// The error popup: beep, log the text at ERR when `log` is set, show it. The
// text for status -1 is "Unknown system error.".
void commMessageBox(const char *title, int status, char log);

} // namespace reportinglink

// Selects the three functions above in a profile.
void UseReportingLink(LinkProfile &profile);
