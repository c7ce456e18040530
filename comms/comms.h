// The device link: opens the serial port, writes one-line commands built
// from a program's command table, and reads the unit's replies into MsgRx.
//
// Each program describes its link once (LinkProfile): its command table,
// the reply start character, the watchdog reload, the main-module functions
// that the receive callback calls, and, where a program has its own, the
// functions that take the place of the link's frame reader, frame writer and
// error popup.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <span>

struct CommandRow {
    int code;
    const char *mnemonic;
    bool hasArgument;
};

struct LinkProfile {
    std::span<const CommandRow> commands;
    char startChar = ';';
    std::uint8_t watchdogReload = 40;
    // Main-module functions called by the receive callback.
    int (*processComCallback)() = nullptr;
    void (*commLed)(int code) = nullptr;
    // A program's own link functions; null takes the link's.
    int (*getMsgFromPort)(int maxLen) = nullptr;
    int (*sendMsgToPort)(const char *line, int length) = nullptr;
    void (*commMessageBox)(const char *title, int status, char log) = nullptr;
};

// The device record fields the link works with; they belong to the program.
struct LinkDevice {
    std::atomic<int> *comPort = nullptr;
    const double *writeTimeout = nullptr;
    std::atomic<std::uint8_t> *rxWatchdog = nullptr;
};

// Hands the link the program's profile and device record fields. Called once
// at start, before any other link function.
void LinkSetup(const LinkProfile &profile, const LinkDevice &device);
const LinkProfile &CurrentLinkProfile(void);

constexpr int MSG_RX_SIZE = 300;
constexpr int MSG_TX_SIZE = 300;

// The receive buffer: one for the whole program, overwritten by every read.
extern std::array<char, MSG_RX_SIZE> MsgRx;
// Set once the receive callback has logged a read error; never cleared.
extern std::atomic<std::uint8_t> rxErrLogged;

// Sending half.
int OpenTheComport(int port, int baud);
int SendMsg(int code, float value);
int SendMsgToPort(const char *line, int length);
void DoChecksum(const char *text, int length, char *out);

// Receiving half.
int GetMsg(void);
int GetMsgFromPort(int maxLen);
int GetPort(void);
int GetFromPort(int count);
void Event_Char_Detect_Func(int port, int eventMask, void *callbackData);
void commMessageBox(const char *title, int status, char log);

// Builds the command line for a code and its argument by the current
// profile's table (mnemonic, decimal argument truncated toward zero, CR).
// Returns the line's length, or 0 for a code outside the table.
int BuildCommandLine(int code, float value, std::array<char, MSG_TX_SIZE> &line);

// The port the link addresses now (the device record's COM number).
int LinkPort(void);
