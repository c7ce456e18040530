// The base model of the recorders: what every edition answers alike.
//
// Every command is one line ending with CR; the argument, where there is one,
// is a signed decimal integer right after the mnemonic. Answers are framed as
// ';' + body + CR, except the memory dump. Only the commands of the
// edition's table are answered.
//
// | command          | answer                                       | notes                                      |
// |------------------|----------------------------------------------|--------------------------------------------|
// | sv               | ";<firmware>\r"                              | CR well inside the first 50 bytes          |
// | ma n             | ";<n>\r" e.g. ";35\r"                        | the programs look for the digits of n      |
// | mo               | ";<byte>\r" e.g. ";44\r"                     | decimal 0..255 of the address selected     |
// | at / ah          | ";<reading>\r"                               | channel 1 / 2, in the edition's format     |
// | st, sh           | ";00001\r", open sensor ";00000\r" (st)      |                                            |
// | ps               | ";00120,00000,00120,00000\r"                 | zero-padded, so "00" is found after homing |
// | put/pub/plt/plb n| ";Pen Scale Set\r"                           | stores a pending scale                     |
// | pr0 / pr1        | after the homing time: ";Pens rescaled\r"    | pending / factory scales applied           |
// | hh               | ";HUM CAL:  33.00  75.00\r"                  | 5-character numbers at ':'+3 and ':'+10    |
// | hc               | ";Calibration begin\r"                       |                                            |
// | hul n / huh n    | ";33%RH set, enter 75%RH\r" / ";75%RH set, calibration done\r" | stores the value    |
// | hdef             | ";Calibration reset to default settings\r"   | factory values                             |
// | md               | the dump text, one line per interval         | no framing; ends by silence                |
// | mi               | after the erase time: ";Memory erase done\r" | the dump text is emptied                   |
// | ip n / it n      | ";Input type set, toggle power to apply\r"   | pending until a power cycle; refusing: ";Input type not changed\r" |
// | i1u/i2u/i1l/i2l n| ";OK\r" (";ok\r"), refusing ";Error\r"       | logged with the value                      |
// | i1c / i2c        | ";Done\r" (";done\r"), refusing ";Error\r"   | logged                                     |
// | other            | nothing (or the reply set for unknown commands) |                                         |
#include "recorders.h"

#include <cmath>
#include <cstdint>
#include <cstdio>

namespace unitsim {

namespace {

constexpr double kPi = 3.14159265358979323846;

// A number in exactly five characters, as the calibration answer lays them out.
std::string five(double v)
{
    char buf[32];
    for (int prec = 2; prec >= 0; --prec) {
        std::snprintf(buf, sizeof buf, "%5.*f", prec, v);
        if (std::string(buf).size() <= 5)
            return buf;
    }
    return v < 0 ? "-9999" : "99999";
}

int clampByte(int v)
{
    return v < 0 ? 0 : (v > 255 ? 255 : v);
}

} // namespace

SignalSource::SignalSource() : start_(steadySeconds()) {}

void SignalSource::set(const Signal &s)
{
    s_ = s;
    start_ = steadySeconds();
    pos_ = 0;
}

double SignalSource::valueAt(size_t pos) const
{
    if (!s_.script.empty())
        return s_.script[pos < s_.script.size() ? pos : s_.script.size() - 1];
    double t = steadySeconds() - start_;
    double v = s_.base + s_.ramp * t;
    if (s_.amplitude != 0.0 && s_.period > 0.0)
        v += s_.amplitude * std::sin(2.0 * kPi * t / s_.period);
    return v;
}

double SignalSource::read(bool advance)
{
    double v = valueAt(pos_);
    if (advance && pos_ < s_.script.size())
        ++pos_;
    return v;
}

double SignalSource::peek() const
{
    return valueAt(pos_);
}

std::string sampleDump(const std::string &title, const std::string &heading, double base1, double swing1,
                       double base2, double swing2)
{
    std::string s = title + "\r\n" + heading + "\r\n";
    char buf[64];
    for (int i = 1; i <= 24; ++i) {
        double a = base1 + swing1 * std::sin(i / 4.0);
        double b = base2 + swing2 * std::cos(i / 5.0);
        std::snprintf(buf, sizeof buf, "%04d %6.1f %6.1f\r\n", i, a, b);
        s += buf;
    }
    return s;
}

std::unique_ptr<Recorder> makeRecorder(const std::string &edition)
{
    if (edition == "fosk")
        return std::make_unique<FoskRecorder>();
    if (edition == "kelt")
        return std::make_unique<KeltRecorder>();
    if (edition == "marn")
        return std::make_unique<MarnRecorder>();
    if (edition == "sibo")
        return std::make_unique<SiboRecorder>();
    return nullptr;
}

Recorder::Recorder(std::string firmware, std::string dump) : firmware_(std::move(firmware)), dump_(std::move(dump)) {}

std::string Recorder::frame(const std::string &body)
{
    return ";" + body + "\r";
}

void Recorder::say(Reply &r, const std::string &body, double at)
{
    r.pieces.push_back(Piece{at, frame(body)});
}

Reply Recorder::answer(const std::string &line)
{
    std::lock_guard<std::mutex> g(m_);
    Reply r;
    std::optional<Command> c = parseCommand(line, table());
    if (c) {
        r.mnemonic = c->mnemonic;
        if (!answerOwn(*c, r))
            answerShared(*c, r);
    } else if (!unknownReply_.empty()) {
        r.pieces.push_back(Piece{0.0, unknownReply_});
    }
    const std::string *bent = nullptr;
    if (auto it = lineAnswers_.find(line); it != lineAnswers_.end())
        bent = &it->second;
    else if (c && c->mnemonic == "mo")
        if (auto a = readAnswers_.find(selected_); a != readAnswers_.end())
            bent = &a->second;
    if (bent) {
        r.pieces.clear();
        if (!bent->empty())
            r.pieces.push_back(Piece{0.0, *bent});
    }
    return r;
}

void Recorder::answerShared(const Command &c, Reply &r)
{
    const std::string &m = c.mnemonic;
    char buf[64];
    if (m == "sv") {
        say(r, firmware_);
    } else if (m == "ma") {
        selected_ = static_cast<int>(c.arg);
        say(r, std::to_string(c.arg));
    } else if (m == "mo") {
        say(r, std::to_string(selected_ >= 0 && selected_ < 256 ? memory_[static_cast<size_t>(selected_)] : 0));
    } else if (m == "at" || m == "ah") {
        int ch = m == "at" ? 1 : 2;
        const std::optional<std::string> &text = readingText_[static_cast<size_t>(ch - 1)];
        say(r, text ? *text : readingBody(ch, source(ch).read(true)));
    } else if (m == "st") {
        say(r, openSensor_ ? "00000" : "00001");
    } else if (m == "sh") {
        say(r, "00001");
    } else if (m == "ps") {
        std::snprintf(buf, sizeof buf, "%05d,%05d,%05d,%05d", scales_[0], scales_[1], scales_[2], scales_[3]);
        say(r, buf);
    } else if (m == "put" || m == "pub" || m == "plt" || m == "plb") {
        size_t i = m == "put" ? 0 : m == "pub" ? 1 : m == "plt" ? 2 : 3;
        pending_[i] = static_cast<int>(c.arg);
        say(r, "Pen Scale Set");
    } else if (m == "pr0" || m == "pr1") {
        if (m == "pr1")
            pending_ = factory_;
        scales_ = pending_;
        say(r, "Pens rescaled", homingSeconds_);
    } else if (m == "hh") {
        say(r, "HUM CAL:  " + five(cal_[0]) + "  " + five(cal_[1]));
    } else if (m == "hc") {
        say(r, "Calibration begin");
    } else if (m == "hul") {
        cal_[0] = static_cast<double>(c.arg);
        say(r, "33%RH set, enter 75%RH");
    } else if (m == "huh") {
        cal_[1] = static_cast<double>(c.arg);
        say(r, "75%RH set, calibration done");
    } else if (m == "hdef") {
        cal_ = {33.0, 75.0};
        say(r, "Calibration reset to default settings");
    } else if (m == "md") {
        double at = 0.0;
        size_t start = 0;
        while (start < dump_.size()) {
            size_t end = dump_.find('\n', start);
            end = end == std::string::npos ? dump_.size() : end + 1;
            r.pieces.push_back(Piece{at, dump_.substr(start, end - start)});
            at += dumpInterval_;
            start = end;
        }
    } else if (m == "mi") {
        dump_.clear();
        ++eraseCount_;
        say(r, "Memory erase done", eraseSeconds_);
    } else if (m == "ip" || m == "it") {
        if (refuseType_ || c.arg < 0 || c.arg > highestInputType()) {
            say(r, "Input type not changed");
        } else {
            pendingType_ = static_cast<int>(c.arg);
            say(r, typeAnswer_);
        }
    } else if (m == "i1u" || m == "i2u" || m == "i1l" || m == "i2l" || m == "i1c" || m == "i2c") {
        bool save = m == "i1c" || m == "i2c";
        bool ok = !refuseCal_ && acceptsPoint(c);
        calLog_.push_back(CalPoint{m, c.hasArg ? c.arg : 0, ok});
        if (calLog_.size() > 1000)
            calLog_.erase(calLog_.begin(), calLog_.begin() + 500);
        if (!ok)
            say(r, "Error");
        else if (save)
            say(r, lowerCase_ ? "done" : "Done");
        else
            say(r, lowerCase_ ? "ok" : "OK");
    }
}

void Recorder::setFirmware(const std::string &text)
{
    std::lock_guard<std::mutex> g(m_);
    firmware_ = text;
}

std::string Recorder::firmware() const
{
    std::lock_guard<std::mutex> g(m_);
    return firmware_;
}

void Recorder::setRegister(int address, int value)
{
    std::lock_guard<std::mutex> g(m_);
    if (address >= 0 && address < 256)
        memory_[static_cast<size_t>(address)] = clampByte(value);
}

int Recorder::registerValue(int address) const
{
    std::lock_guard<std::mutex> g(m_);
    return address >= 0 && address < 256 ? memory_[static_cast<size_t>(address)] : 0;
}

void Recorder::putWord(int address, int value)
{
    if (address < 0 || address > 254)
        return;
    auto w = static_cast<std::uint16_t>(static_cast<std::int16_t>(value));
    memory_[static_cast<size_t>(address)] = w >> 8;
    memory_[static_cast<size_t>(address) + 1] = w & 0xFF;
}

void Recorder::setRegisterWord(int address, int value)
{
    std::lock_guard<std::mutex> g(m_);
    putWord(address, value);
}

int Recorder::registerWord(int address) const
{
    std::lock_guard<std::mutex> g(m_);
    if (address < 0 || address > 254)
        return 0;
    size_t a = static_cast<size_t>(address);
    return static_cast<std::int16_t>(static_cast<std::uint16_t>((memory_[a] << 8) | memory_[a + 1]));
}

void Recorder::setUnit(int code)
{
    setRegister(35, code);
}

void Recorder::setSetpoints(int channel, int high, int low)
{
    std::lock_guard<std::mutex> g(m_);
    int a = setpointAddress(channel);
    putWord(a, high);
    putWord(a + 2, low);
}

void Recorder::setAlarmArming(int channel, bool lowArmed, bool highArmed)
{
    setRegister(armingAddress(channel), (lowArmed ? 0x20 : 0) | (highArmed ? 0x10 : 0));
}

void Recorder::setReading(int channel, const Signal &s)
{
    std::lock_guard<std::mutex> g(m_);
    source(channel).set(s);
}

void Recorder::setReading(int channel, double fixed)
{
    Signal s;
    s.base = fixed;
    setReading(channel, s);
}

double Recorder::readingNow(int channel) const
{
    std::lock_guard<std::mutex> g(m_);
    return (channel == 2 ? ch2_ : ch1_).peek();
}

void Recorder::setReadingText(int channel, std::optional<std::string> body)
{
    std::lock_guard<std::mutex> g(m_);
    readingText_[channel == 2 ? 1 : 0] = std::move(body);
}

void Recorder::setOpenSensor(bool open)
{
    std::lock_guard<std::mutex> g(m_);
    openSensor_ = open;
}

bool Recorder::openSensor() const
{
    std::lock_guard<std::mutex> g(m_);
    return openSensor_;
}

void Recorder::setPenScales(const std::array<int, 4> &scales)
{
    std::lock_guard<std::mutex> g(m_);
    scales_ = pending_ = scales;
}

std::array<int, 4> Recorder::penScales() const
{
    std::lock_guard<std::mutex> g(m_);
    return scales_;
}

std::array<int, 4> Recorder::pendingPenScales() const
{
    std::lock_guard<std::mutex> g(m_);
    return pending_;
}

void Recorder::setFactoryPenScales(const std::array<int, 4> &scales)
{
    std::lock_guard<std::mutex> g(m_);
    factory_ = scales;
}

void Recorder::setHomingSeconds(double s)
{
    std::lock_guard<std::mutex> g(m_);
    homingSeconds_ = s < 0 ? 0 : s;
}

void Recorder::setCalibration(double at33, double at75)
{
    std::lock_guard<std::mutex> g(m_);
    cal_ = {at33, at75};
}

std::array<double, 2> Recorder::calibration() const
{
    std::lock_guard<std::mutex> g(m_);
    return cal_;
}

void Recorder::setDumpText(const std::string &text)
{
    std::lock_guard<std::mutex> g(m_);
    dump_ = text;
}

std::string Recorder::dumpText() const
{
    std::lock_guard<std::mutex> g(m_);
    return dump_;
}

void Recorder::setDumpLineInterval(double s)
{
    std::lock_guard<std::mutex> g(m_);
    dumpInterval_ = s < 0 ? 0 : s;
}

void Recorder::setEraseSeconds(double s)
{
    std::lock_guard<std::mutex> g(m_);
    eraseSeconds_ = s < 0 ? 0 : s;
}

int Recorder::eraseCount() const
{
    std::lock_guard<std::mutex> g(m_);
    return eraseCount_;
}

void Recorder::setUnknownReply(const std::string &bytes)
{
    std::lock_guard<std::mutex> g(m_);
    unknownReply_ = bytes;
}

void Recorder::setLineAnswer(const std::string &line, std::optional<std::string> bytes)
{
    std::lock_guard<std::mutex> g(m_);
    if (bytes)
        lineAnswers_[line] = *bytes;
    else
        lineAnswers_.erase(line);
}

void Recorder::setReadAnswer(int address, std::optional<std::string> bytes)
{
    std::lock_guard<std::mutex> g(m_);
    if (bytes)
        readAnswers_[address] = *bytes;
    else
        readAnswers_.erase(address);
}

void Recorder::setInputType(int code)
{
    setRegister(10, code);
}

int Recorder::inputType() const
{
    return registerValue(10);
}

int Recorder::pendingInputType() const
{
    std::lock_guard<std::mutex> g(m_);
    return pendingType_;
}

void Recorder::powerCycle()
{
    std::lock_guard<std::mutex> g(m_);
    if (pendingType_ >= 0)
        memory_[10] = pendingType_;
    pendingType_ = -1;
    pending_ = scales_;
    selected_ = 0;
}

void Recorder::setRefuseInputType(bool refuse)
{
    std::lock_guard<std::mutex> g(m_);
    refuseType_ = refuse;
}

void Recorder::setInputTypeAnswer(const std::string &body)
{
    std::lock_guard<std::mutex> g(m_);
    typeAnswer_ = body;
}

std::vector<CalPoint> Recorder::calibrationLog() const
{
    std::lock_guard<std::mutex> g(m_);
    return calLog_;
}

void Recorder::setRefuseCalibration(bool refuse)
{
    std::lock_guard<std::mutex> g(m_);
    refuseCal_ = refuse;
}

void Recorder::setLowerCase(bool lower)
{
    std::lock_guard<std::mutex> g(m_);
    lowerCase_ = lower;
}

} // namespace unitsim
