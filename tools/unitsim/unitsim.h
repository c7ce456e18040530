// Simulated units: a recorder of one of the editions (recorders.h) or a
// wireless unit (wireless.h), played on the master side of a pseudo-terminal.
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

#include "model.h"
#include "recorders.h"
#include "wireless.h"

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

struct RxByte {
    unsigned char byte = 0;
    double time = 0.0; // steadySeconds() at arrival
};

// Faults applied to the answers, in this order: silent, replace, longBody,
// dropCr, noise, twice, delay, byteGap, vanishMidReply.
struct Faults {
    bool silent = false;                // no answer at all
    std::optional<std::string> replace; // these bytes instead of the answer (";\r", ";12\r", "junk\r")
    int longBody = 0;                   // > 0: the start character, this many bytes, CR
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
    // The recorder of an edition (see makeRecorder); an unknown name gives
    // the zelkfosk recorder.
    explicit SimUnit(const std::string &edition);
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
    // The model as one kind of recorder, or null for another kind of unit.
    Recorder *recorder();
    FoskRecorder *fosk();
    KeltRecorder *kelt();
    MarnRecorder *marn();
    SiboRecorder *sibo();
    WirelessUnit *wireless();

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
    bool atModelSpeed() const;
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
