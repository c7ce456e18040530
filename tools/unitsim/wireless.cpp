// The wireless unit. Commands are one line ending with CR, the argument in
// decimal right after the mnemonic.
//
// | command | answer                                               | notes                                |
// |---------|------------------------------------------------------|--------------------------------------|
// | vr      | "%1 TX 900 V2.04;SID:12;DID:34;CHN:167;ITX:10;\r"     | framed with '%'; every tag well inside the first 50 bytes; DID from a receiver too |
// | rd      | "T:723;_RH:456;SSI:-40;\r" (receiver), "T:723;_RH:456;\r" (transmitter) | raw, at once; tenths of F and of %RH |
// | si n    | "ok\r"                                               | sid := n                             |
// | di n    | "ok\r" (transmitters; a receiver does not know it)   | did := n                             |
// | tx n    | "ok\r"                                               | itx := n, as sent                    |
// | ch n    | "resetting\r" after 0.05 s, then silent for the restart time | chn := n                     |
// | other   | nothing                                              |                                      |
#include "wireless.h"

#include <cmath>

namespace unitsim {

namespace {

std::string lower(std::string s)
{
    for (char &c : s)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return s;
}

} // namespace

const std::vector<CommandSpec> &WirelessUnit::commandTable()
{
    static const std::vector<CommandSpec> table = {
        {"vr", false}, {"rd", false}, {"si", true}, {"di", true}, {"ch", true}, {"tx", true},
    };
    return table;
}

WirelessUnit::WirelessUnit(Kind kind, int band)
{
    bool rx = kind == Kind::Receiver;
    bool b900 = band != 868;
    text_ = std::string(1, rx ? (b900 ? '0' : '3') : (b900 ? '1' : '2')) + (rx ? " RX " : " TX ") +
            (b900 ? "900" : "868") + " V2.04";
    chn_ = b900 ? 167 : 1;
    Signal t;
    t.base = 72.3;
    t.amplitude = 2.0;
    t.period = 60.0;
    temp_.set(t);
    Signal h;
    h.base = 45.6;
    h.amplitude = 4.0;
    h.period = 90.0;
    hum_.set(h);
}

std::string WirelessUnit::field(const std::string &tag, const std::string &value) const
{
    if (tags_.missing.count(tag))
        return "";
    std::string f;
    if (tags_.pastByte50 == tag)
        f = std::string(52, '.');
    f += tags_.lowerCase ? lower(tag) : tag;
    f += tags_.semicolonFirst == tag ? ';' : ':';
    f += tags_.longValue == tag ? std::string("123456789012345678901234567890") : value;
    return f + ";";
}

Reply WirelessUnit::answer(const std::string &line)
{
    std::lock_guard<std::mutex> g(m_);
    Reply r;
    double now = steadySeconds();
    if (now < restartUntil_)
        return r; // restarting: deaf
    std::optional<Command> c = parseCommand(line, commandTable());
    bool rx = isReceiver();
    if (!c || (rx && c->mnemonic == "di"))
        return r;
    r.mnemonic = c->mnemonic;
    const std::string &m = c->mnemonic;
    if (m == "vr") {
        std::string body = text_ + ";" + field("SID", std::to_string(sid_)) + field("DID", std::to_string(did_)) +
                           field("CHN", std::to_string(chn_)) + field("ITX", std::to_string(itx_));
        r.pieces.push_back(Piece{0.0, "%" + body + "\r"});
    } else if (m == "rd") {
        std::string body = field("T", std::to_string(std::lround(temp_.read(true) * 10.0))) +
                           field("_RH", std::to_string(std::lround(hum_.read(true) * 10.0)));
        if (rx)
            body += field("SSI", std::to_string(ssi_));
        r.pieces.push_back(Piece{0.0, body + "\r"});
    } else {
        programmed_.push_back(*c);
        if (programmed_.size() > 1000)
            programmed_.erase(programmed_.begin(), programmed_.begin() + 500);
        int v = static_cast<int>(c->arg);
        if (m == "ch") {
            chn_ = v;
            r.pieces.push_back(Piece{0.05, reset_ + "\r"});
            restartUntil_ = now + 0.05 + restartSeconds_;
        } else {
            (m == "si" ? sid_ : m == "di" ? did_ : itx_) = v;
            r.pieces.push_back(Piece{0.0, ack_ + "\r"});
        }
    }
    return r;
}

void WirelessUnit::setUnitText(const std::string &text)
{
    std::lock_guard<std::mutex> g(m_);
    text_ = text;
}

std::string WirelessUnit::unitText() const
{
    std::lock_guard<std::mutex> g(m_);
    return text_;
}

bool WirelessUnit::isReceiver() const
{
    return !text_.empty() && (text_[0] == '0' || text_[0] == '3');
}

bool WirelessUnit::receiver() const
{
    std::lock_guard<std::mutex> g(m_);
    return isReceiver();
}

void WirelessUnit::setParameters(int sid, int did, int chn, int itx)
{
    std::lock_guard<std::mutex> g(m_);
    sid_ = sid;
    did_ = did;
    chn_ = chn;
    itx_ = itx;
}

int WirelessUnit::sid() const
{
    std::lock_guard<std::mutex> g(m_);
    return sid_;
}

int WirelessUnit::did() const
{
    std::lock_guard<std::mutex> g(m_);
    return did_;
}

int WirelessUnit::chn() const
{
    std::lock_guard<std::mutex> g(m_);
    return chn_;
}

int WirelessUnit::itx() const
{
    std::lock_guard<std::mutex> g(m_);
    return itx_;
}

std::vector<Command> WirelessUnit::programmed() const
{
    std::lock_guard<std::mutex> g(m_);
    return programmed_;
}

void WirelessUnit::setTemperature(const Signal &s)
{
    std::lock_guard<std::mutex> g(m_);
    temp_.set(s);
}

void WirelessUnit::setHumidity(const Signal &s)
{
    std::lock_guard<std::mutex> g(m_);
    hum_.set(s);
}

void WirelessUnit::setTemperature(double fixed)
{
    Signal s;
    s.base = fixed;
    setTemperature(s);
}

void WirelessUnit::setHumidity(double fixed)
{
    Signal s;
    s.base = fixed;
    setHumidity(s);
}

void WirelessUnit::setSsi(int ssi)
{
    std::lock_guard<std::mutex> g(m_);
    ssi_ = ssi;
}

void WirelessUnit::setAck(const std::string &text)
{
    std::lock_guard<std::mutex> g(m_);
    ack_ = text;
}

void WirelessUnit::setResetText(const std::string &text)
{
    std::lock_guard<std::mutex> g(m_);
    reset_ = text;
}

void WirelessUnit::setRestartSeconds(double s)
{
    std::lock_guard<std::mutex> g(m_);
    restartSeconds_ = s < 0 ? 0 : s;
}

bool WirelessUnit::restarting() const
{
    std::lock_guard<std::mutex> g(m_);
    return steadySeconds() < restartUntil_;
}

void WirelessUnit::setTagFaults(const TagFaults &f)
{
    std::lock_guard<std::mutex> g(m_);
    tags_ = f;
}

} // namespace unitsim
