// The device link: opens the serial port, writes one-line commands built
// from a program's command table, and reads the unit's replies into MsgRx.
//
// Each program describes its link once (LinkProfile): its command table,
// the reply start character, the watchdog reload, the main-module functions
// that the receive callback calls, and, where a program has its own, the
// functions that take the place of the link's frame reader, frame writer and
// error popup.
#pragma once

#include "serial.h"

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
// The raw reader with a time-out of the caller's, in seconds: 1 when data
// came, 0 when nothing came, negative after a read error (popup shown).
int GetPort(float timeout);
int GetFromPort(int count);
void Event_Char_Detect_Func(int port, int eventMask, void *callbackData);
void commMessageBox(const char *title, int status, char log);

// While one lives, the receive callback leaves the input queue alone: the
// bytes belong to raw reads that process the pending events between them (a
// memory dump, say), and the callback must not take them from under those.
class RawReadsOwnQueue {
public:
    RawReadsOwnQueue();
    ~RawReadsOwnQueue();
    RawReadsOwnQueue(const RawReadsOwnQueue &) = delete;
    RawReadsOwnQueue &operator=(const RawReadsOwnQueue &) = delete;
};

// The hold of the port's lock under which a framed or raw reader reads (a
// program's own reader too): it sets the time-out that GetMsg or GetPort
// handed to the reader, so that the time-out and the reads go together. A
// reader gives the hold back before it shows a popup.
class LinkReadHold {
public:
    explicit LinkReadHold(int port);
    LinkReadHold(const LinkReadHold &) = delete;
    LinkReadHold &operator=(const LinkReadHold &) = delete;
private:
    ComPortLock lock_;
};

// The framed reader's work on the bytes it has read, one byte at a time, so
// that it can be checked without a port. The start character is looked for
// in the first 50 bytes (each stored at index 0 of the buffer), then the body
// goes from index 0 up, at most maxLen bytes, ended by a carriage return that
// stays stored behind it.
struct FrameScan {
    char startChar = ';';
    int maxLen = MSG_RX_SIZE;  // body bytes allowed, 0 to MSG_RX_SIZE
    int searched = 0;          // bytes of the start search read so far
    bool framed = false;       // the start character has come
    int length = 0;            // body bytes stored so far
};
enum class FrameStep {
    More,     // read the next byte
    Done,     // the carriage return came: the body is `length` bytes
    NoFrame,  // no start character in 50 bytes, or no carriage return in maxLen
};
FrameStep FrameReaderStep(FrameScan &scan, std::array<char, MSG_RX_SIZE> &buffer, char byte);
// The framed reader's loop on the link's port: under the read's hold it
// clears MsgRx and feeds FrameReaderStep one byte read at a time (the start
// character of the link's profile, at most maxLen body bytes). A read that
// does not give its byte ends it: readResult is then what the read returned
// and readError the port's error after it (no popup is shown here).
struct FrameRead {
    FrameStep step = FrameStep::More;  // More: a read failed
    int length = 0;                    // body bytes stored (Done)
    int readResult = 1;
    int readError = 0;
};
FrameRead ReadFrameFromPort(int maxLen);

// The raw reader's judgement of one read: what it returns, and the error
// popup it shows first (popup false: none).
struct RawReadVerdict {
    int result;
    bool popup;
    int status;
};
// count: what the read returned; lastError: the port's last RS-232 error.
RawReadVerdict JudgeRawRead(int count, int lastError);

// Builds the command line for a code and its argument by the current
// profile's table (mnemonic, decimal argument truncated toward zero, CR).
// Returns the line's length, or 0 for a code outside the table.
int BuildCommandLine(int code, float value, std::array<char, MSG_TX_SIZE> &line);

// The port the link addresses now (the device record's COM number).
int LinkPort(void);
// The write time-out the link sets before each command line.
double LinkWriteTimeout(void);

// One command line on its way out, as every writer sends it: both queues
// emptied, pending events processed without the port's lock, then the line
// written under the write time-out.
struct LineWrite {
    int written = 0;
    int inFlush = 0, outFlush = 0;
    int writeError = 0;
};
LineWrite WriteLineToPort(const char *line, int length);
