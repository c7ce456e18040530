// What a simulated unit is made of: a model that turns each command line into
// an answer, timed in pieces. The models run on the SimUnit's thread.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace unitsim {

// Seconds on the steady clock (std::chrono::steady_clock since its epoch):
// the time base of every time stamp here.
double steadySeconds();

// One piece of an answer: bytes sent `at` seconds after the command arrived.
struct Piece {
    double at = 0.0;
    std::string bytes;
};

// A model's answer to one command line.
struct Reply {
    std::string mnemonic;      // the command recognised; empty when unknown
    std::vector<Piece> pieces; // nothing = no answer
};

// A command line split into its mnemonic and decimal argument.
struct Command {
    std::string mnemonic;
    bool hasArg = false;
    long arg = 0;
};
struct CommandSpec {
    const char *mnemonic;
    bool takesArg;
};
// Matches a line (without its CR) against a table: the longest mnemonic that
// the line starts with, followed by nothing (no argument) or by a signed
// decimal integer (argument). Nothing else matches.
std::optional<Command> parseCommand(const std::string &line, const std::vector<CommandSpec> &table);

// The behaviour of one kind of unit. answer() runs on the unit's thread.
class Model {
public:
    virtual ~Model() = default;
    virtual Reply answer(const std::string &line) = 0;
    // The character that opens this unit's framed answers; the faults that
    // build a framed answer of their own use it.
    virtual char startChar() const { return ';'; }
    // The line speed the unit talks at, in baud: lines that arrive while the
    // program's end is set to another speed get no answer. 0 = any speed.
    virtual int lineSpeed() const { return 0; }
};

// A reading that moves: base + ramp * t + amplitude * sin(2 pi t / period),
// t in seconds since the signal was set. A non-empty script overrides that:
// each request takes the next value, the last one holds.
struct Signal {
    double base = 0.0;
    double amplitude = 0.0;
    double period = 60.0;
    double ramp = 0.0;
    std::vector<double> script;
};

// A signal with its start time and script position.
class SignalSource {
public:
    SignalSource();
    void set(const Signal &s);
    // The value now; `advance` moves a script on by one.
    double read(bool advance);
    double peek() const;

private:
    double valueAt(size_t pos) const;
    Signal s_;
    double start_ = 0.0;
    size_t pos_ = 0;
};

} // namespace unitsim
