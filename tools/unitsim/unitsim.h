// Simulated units: a recorder played on the master side of a pseudo-terminal.
//
// A SimUnit owns one pseudo-terminal and one thread. The thread reads what the
// program writes to the slave, splits it into command lines at CR, asks the
// unit's model for the answer, bends the answer by the faults in force and
// writes it back on schedule. Every byte received is logged with its arrival
// time, so tests can check the wire and its timing.
//
// Attached as a COM number, the slave is listed in the registry store under
// HARDWARE\DEVICEMAP\SERIALCOMM, so the programs open it by number.
#pragma once

#include <array>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

struct termios;

namespace unitsim {

// Seconds on the steady clock (std::chrono::steady_clock since its epoch):
// the time base of every time stamp here.
double steadySeconds();

struct RxByte {
    unsigned char byte = 0;
    double time = 0.0; // steadySeconds() at arrival
};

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

// The temperature/humidity recorder. All knobs are safe to use from any
// thread while the unit runs. See recorder_fosk.cpp for the reply table.
class FoskRecorder : public Model {
public:
    FoskRecorder();

    Reply answer(const std::string &line) override;

    // Identification ("sv"); at most 49 characters are useful to the program.
    void setFirmware(const std::string &text);
    std::string firmware() const;

    // Memory map ("ma n" then "mo"): one byte per address 0..255.
    void setRegister(int address, int value);
    int registerValue(int address) const;
    // Address 35: 1 = Celsius, anything else Fahrenheit.
    void setTempUnit(int code);
    // Addresses 64..67: high and low temperature setpoints, signed 16-bit tenths.
    void setTempSetpoints(double high, double low);
    // Addresses 68..71: high and low humidity setpoints, whole %RH.
    void setHumSetpoints(int high, int low);
    // Address 72 (channel 1) or 73 (channel 2): bit 0x20 low armed, 0x10 high.
    void setAlarmArming(int channel, bool lowArmed, bool highArmed);

    // Readings ("at" in tenths of a degree, "ah" in %RH with one decimal).
    void setTemperature(const Signal &s);
    void setHumidity(const Signal &s);
    void setTemperature(double fixed);
    void setHumidity(double fixed);
    double temperatureNow() const; // the value the next "at" would give
    double humidityNow() const;    // (a script is not advanced by these)

    // Status ("st"): 0 reports an open sensor.
    void setOpenSensor(bool open);
    bool openSensor() const;

    // Pen scales: upper top, upper bottom, lower top, lower bottom. "put",
    // "pub", "plt", "plb" store pending values, "pr0" applies them and "pr1"
    // applies the factory scales 120, 0, 120, 0, each after the homing time.
    void setPenScales(const std::array<int, 4> &scales);
    std::array<int, 4> penScales() const;
    std::array<int, 4> pendingPenScales() const;
    void setHomingSeconds(double s);

    // Humidity calibration values at 33 %RH and 75 %RH ("hh", "hul", "huh",
    // "hdef"; factory 33 and 75).
    void setCalibration(double at33, double at75);
    std::array<double, 2> calibration() const;

    // Memory dump ("md"): the text is sent line by line (lines end with LF),
    // one line every lineInterval seconds. "mi" empties it and answers "done"
    // after eraseSeconds.
    void setDumpText(const std::string &text);
    std::string dumpText() const;
    void setDumpLineInterval(double s);
    void setEraseSeconds(double s);
    int eraseCount() const;

    // What an unknown command gets: nothing when empty (the default).
    void setUnknownReply(const std::string &bytes);

    static const std::vector<CommandSpec> &commandTable();

private:
    double readSignal(Signal &s, double startedAt, size_t &pos, bool advance) const;

    mutable std::mutex m_;
    std::string firmware_;
    std::array<int, 256> memory_{};
    int selected_ = 0;
    Signal temp_, hum_;
    double tempStart_ = 0.0, humStart_ = 0.0;
    size_t tempPos_ = 0, humPos_ = 0;
    bool openSensor_ = false;
    std::array<int, 4> scales_{120, 0, 120, 0};
    std::array<int, 4> pending_{120, 0, 120, 0};
    double homingSeconds_ = 3.0;
    std::array<double, 2> cal_{33.0, 75.0};
    std::string dump_;
    double dumpInterval_ = 0.05;
    double eraseSeconds_ = 3.0;
    int eraseCount_ = 0;
    std::string unknownReply_;
};

// Faults applied to the answers, in this order: silent, replace, longBody,
// dropCr, noise, twice, delay, byteGap, vanishMidReply.
struct Faults {
    bool silent = false;                // no answer at all
    std::optional<std::string> replace; // these bytes instead of the answer (";\r", ";12\r", "junk\r")
    int longBody = 0;                   // > 0: the answer is ';', this many bytes, CR
    bool dropCr = false;                // the answer's final CR is left off
    int noise = 0;                      // this many junk bytes ('*') before the answer
    bool twice = false;                 // the answer is sent twice
    double delay = 0.0;                 // seconds added before the answer
    double byteGap = 0.0;               // > 0: one byte at a time, this many seconds apart
    bool vanishMidReply = false;        // the device goes away half-way through the answer
};

class SimUnit {
public:
    // A zelkfosk recorder by default.
    SimUnit();
    explicit SimUnit(std::unique_ptr<Model> model);
    ~SimUnit();
    SimUnit(const SimUnit &) = delete;
    SimUnit &operator=(const SimUnit &) = delete;

    // False when no pseudo-terminal could be opened (or it has vanished).
    bool present() const;
    std::string slavePath() const;
    // The line settings in force on the slave (what the program set).
    bool slaveSettings(termios &out) const;

    Model &model() { return *model_; }
    // The model as a FoskRecorder, or null for another kind of unit.
    FoskRecorder *fosk();

    // Lists the slave as COM<n> in the registry store (an entry of another
    // device with that number gives way). Returns n or a negative error.
    int attach(int comNumber);
    void detach();
    int comNumber() const; // 0 when not attached

    std::vector<RxByte> received() const;
    std::string receivedText() const;
    std::vector<std::string> commands() const; // complete lines, without CR
    // Waits until at least n lines are in the log.
    bool waitForCommands(size_t n, double timeoutSeconds);
    // Waits until the log holds this line (already there counts).
    bool waitForCommand(const std::string &line, double timeoutSeconds);
    void clearReceived();
    // The lines logged since the last take, oldest first; the byte logs are
    // emptied with them (a line in progress stays), so that a long run can
    // count what it needs and keep the logs small.
    std::vector<std::string> takeCommands();
    // Every byte written to the program, with its time.
    std::vector<RxByte> sent() const;

    void sendRaw(const std::string &bytes);

    void setFaults(const Faults &f);                             // every command
    void setFaults(const std::string &mnemonic, const Faults &f); // one command
    void clearFaults();
    // The device vanishes when the k-th command from now arrives (0 = never).
    void setVanishAfter(int commands);

    // The device goes away: the master closes, pending output is dropped.
    void vanish();
    // A new pseudo-terminal (new slave path), attached under the same number
    // when the unit was attached. False when none could be opened.
    bool reappear();

    // Called on the unit's thread for every line received ("rx") and every
    // write ("tx"); for tracing. Keep it short.
    void setTrace(std::function<void(const char *dir, const std::string &bytes)> trace);

private:
    struct Out {
        double due;
        std::string bytes;
        bool vanish = false;
    };
    void run();
    void wake();
    void onBytes(const char *data, size_t n, double now);
    void onLine(const std::string &line, double now);
    void schedule(const Reply &r, double now);
    bool openPty();
    void closePty();
    void list();
    void unlist();
    void writeDue(double now);
    const Faults *faultsFor(const std::string &mnemonic) const;

    std::unique_ptr<Model> model_;
    mutable std::mutex m_;
    std::condition_variable cv_;
    int master_ = -1;
    std::string slave_;
    int com_ = 0;            // the number asked for, kept across a vanish
    bool listed_ = false;    // the slave is in the registry store now
    bool vanishReq_ = false; // another thread asks the unit thread to vanish
    int wakeRead_ = -1, wakeWrite_ = -1;
    bool stop_ = false;
    std::string lineBuf_;
    std::vector<RxByte> rx_;
    std::vector<RxByte> tx_;
    std::vector<std::string> lines_;
    std::deque<Out> out_; // in order of due time
    Faults allFaults_;
    std::map<std::string, Faults> cmdFaults_;
    int vanishAfter_ = 0;
    std::function<void(const char *, const std::string &)> trace_;
    std::thread thread_;
};

} // namespace unitsim
