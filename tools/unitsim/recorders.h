// The simulated recorders: one base model with what every edition shares
// (identification, memory map, readings, pens and homing, humidity
// calibration, dump and erase, the input-type exchange with its power cycle,
// the two-point calibration) and one class per edition with its command
// table, reading formats and defaults. Every knob is safe to use from any
// thread while the unit runs.
#pragma once

#include "model.h"

#include <array>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace unitsim {

// A calibration command as the recorder took it ("i1u" 1100, "i2c" 0, ...).
struct CalPoint {
    std::string mnemonic;
    long value = 0;
    bool accepted = false;
};

class Recorder : public Model {
public:
    Reply answer(const std::string &line) override;

    // The commands this recorder knows; anything else gets no answer.
    virtual const std::vector<CommandSpec> &table() const = 0;
    virtual const char *edition() const = 0;

    // Identification ("sv"); at most 49 characters are useful to the programs.
    void setFirmware(const std::string &text);
    std::string firmware() const;

    // Memory map ("ma n" then "mo"): one byte per address 0..255.
    void setRegister(int address, int value);
    int registerValue(int address) const;
    // A signed 16-bit value in two registers, high byte at `address`.
    void setRegisterWord(int address, int value);
    int registerWord(int address) const;
    // Address 35: 1 = Celsius, anything else Fahrenheit.
    void setUnit(int code);
    // The alarm setpoints of a channel as raw register words (in the
    // edition's units on the wire) and its arming byte: bit 0x20 low armed,
    // 0x10 high armed. Where they live depends on the edition.
    void setSetpoints(int channel, int high, int low);
    void setAlarmArming(int channel, bool lowArmed, bool highArmed);

    // Readings: channel 1 answers "at", channel 2 "ah".
    void setReading(int channel, const Signal &s);
    void setReading(int channel, double fixed);
    double readingNow(int channel) const; // a script is not advanced by this
    // A body sent in place of the channel's reading ("" = an empty body,
    // "abc" a non-numeric one); nullopt gives the reading again.
    void setReadingText(int channel, std::optional<std::string> body);

    // Status ("st"): 0 reports an open sensor.
    void setOpenSensor(bool open);
    bool openSensor() const;

    // Pen scales: upper top, upper bottom, lower top, lower bottom, as
    // numbers on the wire. "put", "pub", "plt", "plb" store pending values,
    // "pr0" applies them and "pr1" the factory scales, each after the homing
    // time.
    void setPenScales(const std::array<int, 4> &scales);
    std::array<int, 4> penScales() const;
    std::array<int, 4> pendingPenScales() const;
    void setFactoryPenScales(const std::array<int, 4> &scales);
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

    // Exact bytes in place of the answer to one command line ("ma68"), or to
    // the "mo" that reads one address; "" = no answer, nullopt = the model's.
    void setLineAnswer(const std::string &line, std::optional<std::string> bytes);
    void setReadAnswer(int address, std::optional<std::string> bytes);

    // Input type, register 10 ("ip n" or "it n"): an accepted type waits for
    // a power cycle; the answer asks for one. Refusing, the recorder answers
    // without asking and keeps nothing.
    void setInputType(int code);
    int inputType() const;
    int pendingInputType() const; // -1 when none
    void powerCycle();
    void setRefuseInputType(bool refuse);
    // The body of the accepting answer; it must hold "toggle power" in some case.
    void setInputTypeAnswer(const std::string &body);

    // Two-point calibration: "i1u"/"i2u"/"i1l"/"i2l" n answer "OK", "i1c"/"i2c"
    // answer "Done"; refusing, they answer "Error" and keep nothing. Lower
    // case gives "ok" and "done" (and "open" where the edition reports it).
    std::vector<CalPoint> calibrationLog() const;
    void setRefuseCalibration(bool refuse);
    void setLowerCase(bool lower);

protected:
    Recorder(std::string firmware, std::string dump);

    // With m_ held: the framed body of a reading.
    virtual std::string readingBody(int channel, double value) const = 0;
    // With m_ held: the edition's own commands (or its own take on a shared
    // one); false leaves the command to the shared answers.
    virtual bool answerOwn(const Command &, Reply &) { return false; }
    // With m_ held: whether a calibration point is one the recorder takes.
    virtual bool acceptsPoint(const Command &) const { return true; }
    virtual int highestInputType() const { return 255; }
    // The first setpoint register and the arming register of a channel.
    virtual int setpointAddress(int channel) const { return channel == 2 ? 64 : 68; }
    virtual int armingAddress(int channel) const { return channel == 2 ? 72 : 73; }

    static std::string frame(const std::string &body);
    static void say(Reply &r, const std::string &body, double at = 0.0);

    mutable std::mutex m_;
    bool lowerCase_ = false;

private:
    void answerShared(const Command &c, Reply &r);
    void putWord(int address, int value);
    SignalSource &source(int channel) { return channel == 2 ? ch2_ : ch1_; }

    std::string firmware_;
    std::array<int, 256> memory_{};
    int selected_ = 0;
    SignalSource ch1_, ch2_;
    std::array<std::optional<std::string>, 2> readingText_;
    bool openSensor_ = false;
    std::array<int, 4> scales_{120, 0, 120, 0};
    std::array<int, 4> pending_{120, 0, 120, 0};
    std::array<int, 4> factory_{120, 0, 120, 0};
    double homingSeconds_ = 3.0;
    std::array<double, 2> cal_{33.0, 75.0};
    std::string dump_;
    double dumpInterval_ = 0.05;
    double eraseSeconds_ = 3.0;
    int eraseCount_ = 0;
    std::string unknownReply_;
    std::map<std::string, std::string> lineAnswers_;
    std::map<int, std::string> readAnswers_;
    int pendingType_ = -1;
    bool refuseType_ = false;
    std::string typeAnswer_ = "Input type set, toggle power to apply";
    std::vector<CalPoint> calLog_;
    bool refuseCal_ = false;
};

// The temperature/humidity recorder (zelkfosk). See recorder_fosk.cpp.
class FoskRecorder : public Recorder {
public:
    FoskRecorder();
    const std::vector<CommandSpec> &table() const override { return commandTable(); }
    const char *edition() const override { return "fosk"; }
    static const std::vector<CommandSpec> &commandTable();

    void setTempUnit(int code) { setUnit(code); }
    // Addresses 64..67: high and low temperature setpoints, signed 16-bit tenths.
    void setTempSetpoints(double high, double low);
    // Addresses 68..71: high and low humidity setpoints, whole %RH.
    void setHumSetpoints(int high, int low);
    // "at" in tenths of a degree, "ah" in %RH with one decimal.
    void setTemperature(const Signal &s) { setReading(1, s); }
    void setHumidity(const Signal &s) { setReading(2, s); }
    void setTemperature(double fixed) { setReading(1, fixed); }
    void setHumidity(double fixed) { setReading(2, fixed); }
    double temperatureNow() const { return readingNow(1); }
    double humidityNow() const { return readingNow(2); }

protected:
    std::string readingBody(int channel, double value) const override;
    // Temperature at 64..67 and 72, humidity at 68..71 and 73.
    int setpointAddress(int channel) const override { return channel == 2 ? 68 : 64; }
    int armingAddress(int channel) const override { return channel == 2 ? 73 : 72; }
};

// The process-signal recorder (zelkkelt). See recorder_kelt.cpp.
class KeltRecorder : public Recorder {
public:
    KeltRecorder();
    const std::vector<CommandSpec> &table() const override { return commandTable(); }
    const char *edition() const override { return "kelt"; }
    static const std::vector<CommandSpec> &commandTable();

protected:
    std::string readingBody(int channel, double value) const override;
    int highestInputType() const override { return 4; }
};

// The dual-thermocouple recorder (zelkmarn). See recorder_marn.cpp.
class MarnRecorder : public Recorder {
public:
    MarnRecorder();
    const std::vector<CommandSpec> &table() const override { return commandTable(); }
    const char *edition() const override { return "marn"; }
    static const std::vector<CommandSpec> &commandTable();

    // An open thermocouple: the channel's reading answers "OPEN".
    void setOpenThermocouple(int channel, bool open);
    bool openThermocouple(int channel) const;

protected:
    std::string readingBody(int channel, double value) const override;
    bool answerOwn(const Command &c, Reply &r) override;
    int highestInputType() const override { return 7; }

private:
    std::array<bool, 2> open_{false, false};
};

// The pH recorder (zelksibo). See recorder_sibo.cpp.
class SiboRecorder : public Recorder {
public:
    SiboRecorder();
    const std::vector<CommandSpec> &table() const override { return commandTable(); }
    const char *edition() const override { return "sibo"; }
    static const std::vector<CommandSpec> &commandTable();

    // Setpoints: pH at 68..71 in hundredths, temperature at 64..67 in tenths.
    void setPhSetpoints(double high, double low);
    void setTempSetpoints(double high, double low);
    // "at" pH in signed hundredths, "ah" temperature in signed tenths.
    void setPh(const Signal &s) { setReading(1, s); }
    void setTemperature(const Signal &s) { setReading(2, s); }

    // The pH offset in hundredths of pH ("ofc" reads it, "ofd" clears it,
    // "of n" sets it). Ignoring, "of" is answered but changes nothing.
    void setOffset(int hundredths);
    int offset() const;
    void setIgnoreOffset(bool ignore);

protected:
    std::string readingBody(int channel, double value) const override;
    bool answerOwn(const Command &c, Reply &r) override;
    bool acceptsPoint(const Command &c) const override;

private:
    int offset_ = 0;
    bool ignoreOffset_ = false;
};

// The recorder of an edition ("fosk", "kelt", "marn", "sibo"); null for a
// name that is none of them.
std::unique_ptr<Recorder> makeRecorder(const std::string &edition);

// A memory dump text: a title, a heading and 24 records of two columns.
std::string sampleDump(const std::string &title, const std::string &heading, double base1, double swing1,
                       double base2, double swing2);

} // namespace unitsim
