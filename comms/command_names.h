// Commands by mnemonic. The code that every recorder program shares names
// the commands it sends by their mnemonic ("ma", "ps", "md"...); each
// program's command table gives them its own codes, so the same exchange
// sends the same mnemonics under every table. SendMsg(code, value) stays for
// a program's own code-numbered calls.
#pragma once

// The code of a mnemonic in the current profile's table; 0 when the table
// has no such command.
int CommandCode(const char *mnemonic);

// Sends the command of that mnemonic with its argument, as SendMsg does;
// 0 (nothing sent) when the current table has no such command.
int SendCommand(const char *mnemonic, float value);
