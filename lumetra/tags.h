// The replies of the wireless units: tags and their values in the receive
// buffer, the unit kind and band from the unit text, and the channels of
// each band. Pure functions of the bytes, so they can be checked without a
// port.
#pragma once

#include "comms.h"

#include <array>
#include <optional>
#include <string>

// Tags are looked for in the first 50 bytes of the buffer, in any letter case.
inline constexpr int TAG_SEARCH = 50;
// A value text is copied into a buffer of this size: at most 19 characters.
inline constexpr int TAG_VALUE_SIZE = 20;

using RxBuffer = std::array<char, MSG_RX_SIZE>;

// Where the tag begins (searched from the buffer's start, the whole tag
// within the first 50 bytes), or -1.
int FindTag(const RxBuffer &rx, const char *tag);

// The value of a tag: its text begins one separator character after the tag
// and ends before the first ';' within the 50 bytes that begin at the tag; at
// most 19 characters, read as a number (WireDecimal). No value when the tag
// is missing, no ';' follows it, the ';' comes before the value's first
// character, the text is longer than 19 characters or is no number.
std::optional<double> TagValue(const RxBuffer &rx, const char *tag);
// A tag's value truncated toward zero to an int; none when TagValue gives
// none or the value lies beyond the range of int.
std::optional<int> TagInteger(const RxBuffer &rx, const char *tag);

// A number of the unit as the record keeps it: truncated toward zero, held
// within an int.
int TruncatedValue(double v);

// What the first character of the unit text says.
struct UnitKind {
    bool receiver;
    int band;  // 900 or 868 (MHz)
};
UnitKind UnitKindOf(const std::string &unitText);

// The three channels of a band, in the order of the frequency list.
struct Channel {
    const char *label;
    int value;
};
const std::array<Channel, 3> &BandChannels(int band);

// The identification reply ("vr") as the buffer holds it: the unit text
// before "SID" (without the separator in front of the tag), then SID, DID,
// CHN and ITX in that order. `read` counts the values read before the first
// one that is missing; `found` is false without "SID".
struct Identification {
    bool found = false;
    std::string unitText;
    std::array<int, 4> values{};  // sid, did, chn, itx
    int read = 0;
};
Identification ParseIdentification(const RxBuffer &rx);

// The reading reply ("rd"): humidity ("_RH"), then temperature (the first
// 'T'), then, for a receiver, the signal strength ("SSI"), each in tenths
// but the signal strength. `read` counts the values read before the first
// missing one; complete when all that were asked for are there.
struct Reading {
    float humidity = 0;     // %RH
    float temperature = 0;  // degrees Fahrenheit
    int ssi = 0;            // truncated toward zero
    int read = 0;
    bool complete = false;
};
Reading ParseReading(const RxBuffer &rx, bool receiver);

// The signal-strength readout for a signal strength kept in 8 bits.
int SignalReadout(std::int8_t ssi);
