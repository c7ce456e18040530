// The simulated wireless unit of the configurator: a transmitter or a
// receiver, talking at 115200 baud. See wireless.cpp for the replies.
#pragma once

#include "model.h"

#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace unitsim {

// Ways the tags of "vr" and "rd" can come out wrong.
struct TagFaults {
    std::set<std::string> missing; // these tags are left out ("DID", "SSI")
    bool lowerCase = false;        // every tag in lower case
    std::string pastByte50;        // this tag starts after byte 50 of the body
    std::string semicolonFirst;    // this tag is followed by ';' before its value ("SID;12;")
    std::string longValue;         // this tag's value is 30 digits long
};

class WirelessUnit : public Model {
public:
    enum class Kind { Transmitter, Receiver };
    // band 900 or 868 (MHz): the first character of the unit text.
    explicit WirelessUnit(Kind kind = Kind::Transmitter, int band = 900);

    Reply answer(const std::string &line) override;
    char startChar() const override { return '%'; }
    int lineSpeed() const override { return 115200; }
    static const std::vector<CommandSpec> &commandTable();

    // The unit text; its first character gives the kind and band: '0'
    // receiver 900 MHz, '1' transmitter 900, '3' receiver 868, any other
    // transmitter 868.
    void setUnitText(const std::string &text);
    std::string unitText() const;
    bool receiver() const;

    // Radio parameters, as "vr" reports them and "si", "di", "ch", "tx" set them.
    void setParameters(int sid, int did, int chn, int itx);
    int sid() const;
    int did() const;
    int chn() const;
    int itx() const;
    // Every programming command taken, with its argument as sent.
    std::vector<Command> programmed() const;

    // Readings of "rd": temperature in degrees Fahrenheit and humidity in %RH
    // (sent in tenths), signal strength (receivers only).
    void setTemperature(const Signal &s);
    void setHumidity(const Signal &s);
    void setTemperature(double fixed);
    void setHumidity(double fixed);
    void setSsi(int ssi);

    // The acknowledgement of "si", "di" and "tx" ("ok"); of "ch" ("resetting").
    void setAck(const std::string &text);
    void setResetText(const std::string &text);
    // After "ch" the unit restarts: silent this long after its answer.
    void setRestartSeconds(double s);
    bool restarting() const;

    void setTagFaults(const TagFaults &f);

private:
    bool isReceiver() const;
    std::string field(const std::string &tag, const std::string &value) const;

    mutable std::mutex m_;
    std::string text_;
    int sid_ = 12, did_ = 34, chn_ = 167, itx_ = 10;
    SignalSource temp_, hum_;
    int ssi_ = -40;
    std::string ack_ = "ok";
    std::string reset_ = "resetting";
    double restartSeconds_ = 3.0;
    double restartUntil_ = 0.0;
    std::vector<Command> programmed_;
    TagFaults tags_;
};

} // namespace unitsim
