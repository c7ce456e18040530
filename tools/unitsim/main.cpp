// unitsim: a simulated recorder or wireless unit on a pseudo-terminal, listed
// as a COM port in the registry store so that the programs find it by number.
#include "unitsim.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <iostream>
#include <map>
#include <poll.h>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Describes three separate parsers: the option loop in main, wirelessOptions and the standard
// input lines in command. A change to one of them has to be repeated here by hand.
const char *const kHelp =
    "Usage: unitsim [options]\n"
    "Plays a recorder (or a wireless unit) on a pseudo-terminal, lists it as COM<N>\n"
    "in the registry store and answers the programs' commands until SIGINT or SIGTERM.\n"
    "Prints \"slave=<path>\" and \"com=<N>\" on start.\n"
    "\n"
    "  --com N               COM number to attach as (default 1; 0 = first free from 33)\n"
    "  --edition NAME        kind of recorder: fosk (temperature/humidity, the default),\n"
    "                        kelt (process signal), marn (thermocouple), sibo (pH)\n"
    "  --firmware TEXT       identification text (default \"ZELK FOSK V2.10\" and the like)\n"
    "  --ch1 V[:AMP[:PER]]   channel-1 reading (\"at\"): base, sine amplitude, period in s,\n"
    "                        in the edition's units: degrees, % of span, degrees, pH\n"
    "  --ch2 V[:AMP[:PER]]   channel-2 reading (\"ah\"): %RH, % of span, degrees, degrees\n"
    "  --ch1-ramp R          channel-1 change per second (adds to --ch1)\n"
    "  --ch1-script LIST     comma-separated values, one per \"at\", the last holds\n"
    "  --ch2-script LIST     the same for \"ah\"\n"
    "  --ch1-text TEXT       this body in place of every channel-1 reading ('' = empty)\n"
    "  --ch2-text TEXT       the same for channel 2\n"
    "  --temp, --hum, --temp-ramp, --temp-script, --hum-script\n"
    "                        the same as --ch1, --ch2, --ch1-ramp, --ch1-script, --ch2-script\n"
    "  --fahrenheit          unit register 35 = 0 (Fahrenheit)\n"
    "  --setpoints H,L,H2,L2 alarm setpoints: channel 1 high, low; channel 2 high, low\n"
    "  --alarm-regs R1,R2    alarm registers 72 and 73 (0x20 low armed, 0x10 high armed)\n"
    "  --register A=V        one byte of the memory map, repeatable\n"
    "  --input-type N        register 10 (kelt input type, marn thermocouple type)\n"
    "  --refuse-type         \"ip\"/\"it\" answered without asking for a power cycle\n"
    "  --refuse-cal          calibration points and saves answered \"Error\"\n"
    "  --lower-case          \"ok\", \"done\" and \"open\" in lower case\n"
    "  --open-tc N           marn: channel N (1 or 2) answers \"OPEN\"\n"
    "  --offset N            sibo: pH offset in hundredths\n"
    "  --ignore-of           sibo: \"of\" is answered but the offset stays\n"
    "  --pens UT,UB,LT,LB    pen scales, as numbers on the wire\n"
    "  --open-sensor         \"st\" reports an open sensor\n"
    "  --homing S            seconds before \"pr0\"/\"pr1\" report \"rescaled\" (3)\n"
    "  --erase S             seconds before \"mi\" reports \"done\" (3)\n"
    "  --dump-interval S     seconds between memory-dump lines (0.05)\n"
    "  --unknown-reply TEXT  answer to unknown commands (default none)\n"
    "  --fault SPEC          a fault, repeatable: [MNEMONIC:]KIND[=VALUE] with KIND\n"
    "                        silent | delay=S | split=S (seconds between bytes) |\n"
    "                        noise=N | long=N (body bytes) | nocr | reply=TEXT |\n"
    "                        twice | vanish-mid | vanish-after=K (commands)\n"
    "                        e.g. --fault at:silent --fault delay=0.5 --fault ps:reply=';12\\r'\n"
    "  --trace               print every line received and every write\n"
    "\n"
    "  --unit KIND           a wireless unit at 115200 baud instead of a recorder:\n"
    "                        transmitter | receiver\n"
    "  --band 900|868        its radio band (the first character of its unit text)\n"
    "  --unit-text TEXT      the unit text of \"vr\" (its first character: 0 receiver\n"
    "                        900 MHz, 1 transmitter 900, 3 receiver 868, other transmitter 868)\n"
    "  --sid N, --did N, --chn N, --itx N   radio parameters of \"vr\"\n"
    "  --temp V[:AMP[:PER]]  temperature in degrees F, --hum V[:AMP[:PER]] humidity in %RH\n"
    "  --ssi N               signal strength of a receiver (-40)\n"
    "  --ack TEXT            answer to \"si\", \"di\", \"tx\" (\"ok\"); --reset-text TEXT to \"ch\"\n"
    "  --restart S           seconds the unit is silent after \"ch\" (3)\n"
    "  --tag-fault KIND      lower | missing=TAG | past50=TAG (starts after byte 50) |\n"
    "                        semicolon=TAG (';' before the value) | long=TAG (30 digits)\n"
    "  --fault               as above: silent, delay=0.15 (late), noise=N, nocr, ...\n"
    "  --help                this text\n"
    "\n"
    "TEXT may hold \\r, \\n, \\t, \\\\ and \\xNN.\n"
    "\n"
    "While it runs, lines on standard input change it:\n"
    "  open [1|2] | closed | ch1 V | ch2 V | temp V | hum V | power (a power cycle) |\n"
    "  fault SPEC | nofaults | vanish | back | quit\n";

// Carries a signal into the poll loop: the handler writes to [1] and run() waits on [0]. Both ends
// are -1 until main creates the pipe, which happens before the handlers are installed.
int sigPipe[2] = {-1, -1};

// Does nothing but write one byte, since write is among the few calls allowed in a signal handler.
// The pipe is non-blocking, so a full one can't hang the handler, and a lost byte doesn't matter
// when others are waiting.
void onSignal(int)
{
    char c = 1;
    [[maybe_unused]] ssize_t n = ::write(sigPipe[1], &c, 1);
}

// A backslash before a character with no meaning of its own is dropped and the character kept,
// which is also how a double backslash becomes one. A single backslash at the very end stays.
std::string unescape(const std::string &s)
{
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '\\' || i + 1 == s.size()) {
            out.push_back(s[i]);
            continue;
        }
        char c = s[++i];
        switch (c) {
        case 'r': out.push_back('\r'); break;
        case 'n': out.push_back('\n'); break;
        case 't': out.push_back('\t'); break;
        case 'x':
            // Exactly two hex digits are needed: \x41 gives 'A'. With fewer, as in \x4, the text
            // is kept as typed, because the "\x" is put back and the 4 is copied in the next
            // round.
            if (i + 2 < s.size() && std::isxdigit(static_cast<unsigned char>(s[i + 1])) &&
                std::isxdigit(static_cast<unsigned char>(s[i + 2]))) {
                // \x00 is possible too. std::string carries a zero byte like any other character.
                out.push_back(static_cast<char>(std::strtol(s.substr(i + 1, 2).c_str(), nullptr, 16)));
                i += 2;
            } else {
                out += "\\x";
            }
            break;
        default: out.push_back(c); break;
        }
    }
    return out;
}

// Makes received and sent bytes printable on one trace line: a carriage return shows as \r, the
// byte B0 as \xB0.
std::string visible(const std::string &s)
{
    std::string out;
    char buf[8];
    // Read as unsigned char. Where char is signed, bytes from 0x80 up would be negative, pass the
    // test below 0x20 and print with extra digits.
    for (unsigned char c : s) {
        if (c == '\r')
            out += "\\r";
        else if (c == '\n')
            out += "\\n";
        else if (c < 0x20 || c >= 0x7F) {
            std::snprintf(buf, sizeof buf, "\\x%02X", c);
            out += buf;
        } else
            out.push_back(static_cast<char>(c));
    }
    return out;
}

// The whole text has to be a number: "12" passes, "12x" and "" do not. strtod sets the syntax, so
// "1e3" and "0x20" pass as well. v may be changed even when the result is false.
bool toDouble(const std::string &s, double &v)
{
    if (s.empty())
        return false;
    char *end = nullptr;
    v = std::strtod(s.c_str(), &end);
    return end && *end == '\0';
}

// An empty item between separators fails, as in "1,,2", but a separator at the end is accepted
// because getline yields no item after it. An empty list is a failure, so callers may use the
// first element.
bool toList(const std::string &s, char sep, std::vector<double> &out)
{
    out.clear();
    std::stringstream ss(s);
    std::string item;
    while (std::getline(ss, item, sep)) {
        double v;
        if (!toDouble(item, v))
            return false;
        out.push_back(v);
    }
    return !out.empty();
}

// "20:5:60" means base 20, amplitude 5 and period 60. Without the third part the period already in
// sig stays, and it must be above zero in either case. sig may be partly changed when the result
// is false.
bool toSignal(const std::string &s, unitsim::Signal &sig)
{
    std::vector<double> v;
    if (!toList(s, ':', v) || v.size() > 3)
        return false;
    sig.base = v[0];
    sig.amplitude = v.size() > 1 ? v[1] : 0.0;
    if (v.size() > 2)
        sig.period = v[2];
    return sig.period > 0;
}

// Applies one fault spec to the unit; false when it does not parse.
bool applyFault(unitsim::SimUnit &sim, std::map<std::string, unitsim::Faults> &faults,
                const std::string &spec)
{
    std::string mnemonic, rest = spec;
    size_t colon = spec.find(':');
    size_t eq = spec.find('=');
    // A colon separates the mnemonic only when it stands before the first '='. In "ps:reply=a:b"
    // the mnemonic is "ps" and the rest "reply=a:b", while in "reply=a:b" the colon belongs to the
    // reply text.
    if (colon != std::string::npos && (eq == std::string::npos || colon < eq)) {
        mnemonic = spec.substr(0, colon);
        rest = spec.substr(colon + 1);
    }
    std::string kind = rest, value;
    // Searched again, because the position found in the full spec no longer fits once the mnemonic
    // is cut off.
    eq = rest.find('=');
    if (eq != std::string::npos) {
        kind = rest.substr(0, eq);
        value = rest.substr(eq + 1);
    }
    // The map remembers what was set for each mnemonic, so specs add up: "at:noise=3" followed by
    // "at:nocr" leaves both active. The empty key holds the faults that were given without a
    // mnemonic.
    unitsim::Faults &f = faults[mnemonic];
    double d = 0;
    // A kind that needs a number fails when its value is missing, malformed or out of range.
    // "reply=" with nothing after it is accepted as an empty reply, while "reply" without '=' is
    // refused. Counts are cut to whole numbers, so noise=2.7 gives 2.
    if (kind == "silent")
        f.silent = true;
    else if (kind == "delay" && toDouble(value, d) && d >= 0)
        f.delay = d;
    else if (kind == "split" && toDouble(value, d) && d > 0)
        f.byteGap = d;
    else if (kind == "noise" && toDouble(value, d) && d >= 0)
        f.noise = static_cast<int>(d);
    else if (kind == "long" && toDouble(value, d) && d > 0)
        f.longBody = static_cast<int>(d);
    else if (kind == "nocr")
        f.dropCr = true;
    else if (kind == "reply" && eq != std::string::npos)
        f.replace = unescape(value);
    else if (kind == "twice")
        f.twice = true;
    else if (kind == "vanish-mid")
        f.vanishMidReply = true;
    else if (kind == "vanish-after" && mnemonic.empty() && toDouble(value, d) && d >= 1) {
        // Counts commands of any kind and is a setting of the unit, not of a Faults record. It
        // therefore takes no mnemonic and returns before setFaults.
        sim.setVanishAfter(static_cast<int>(d));
        return true;
    } else
        return false;
    // The whole accumulated record is handed over again, not just the part this spec changed.
    if (mnemonic.empty())
        sim.setFaults(f);
    else
        sim.setFaults(mnemonic, f);
    return true;
}

void printStatus(unitsim::SimUnit &sim)
{
    // endl flushes, so a program that reads these lines through a pipe gets them at once.
    std::cout << "slave=" << sim.slavePath() << "\ncom=" << sim.comNumber() << std::endl;
}

// One line from standard input; false to quit.
bool command(unitsim::SimUnit &sim, std::map<std::string, unitsim::Faults> &faults, const std::string &line)
{
    std::stringstream ss(line);
    std::string word, arg;
    ss >> word;
    // The first word is the command and the rest of the line its argument, with leading blanks
    // skipped and inner ones kept. "fault ps:reply=a b" thus passes "ps:reply=a b" on.
    std::getline(ss >> std::ws, arg);
    // Either pointer can be null, depending on the kind of unit, hence the tests in the conditions
    // below. Without a recorder, words such as "ch1" or "power" fall through to the message at the
    // end.
    unitsim::Recorder *rec = sim.recorder();
    unitsim::MarnRecorder *marn = sim.marn();
    double v = 0;
    if (word.empty())
        return true;
    if (word == "quit")
        return false;
    if (word == "open" && marn && (arg.empty() || arg == "1" || arg == "2")) {
        // An empty argument differs from both "1" and "2", so a plain "open" opens both channels.
        // "1" skips the second call and "2" the first.
        if (arg != "2")
            marn->setOpenThermocouple(1, true);
        if (arg != "1")
            marn->setOpenThermocouple(2, true);
    } else if (word == "open" && rec && arg.empty()) {
        rec->setOpenSensor(true);
    } else if (word == "closed" && rec) {
        // Clears the sensor flag on a thermocouple recorder too, then its two channels, so one
        // "closed" undoes both kinds of open sensor.
        rec->setOpenSensor(false);
        if (marn) {
            marn->setOpenThermocouple(1, false);
            marn->setOpenThermocouple(2, false);
        }
    } else if ((word == "temp" || word == "ch1") && rec && toDouble(arg, v))
        rec->setReading(1, v);
    else if ((word == "hum" || word == "ch2") && rec && toDouble(arg, v))
        rec->setReading(2, v);
    else if (word == "power" && rec)
        rec->powerCycle();
    else if (word == "fault" && applyFault(sim, faults, arg)) {
    } else if (word == "nofaults") {
        // Both copies have to go. Clearing only the unit would leave the old settings in the map,
        // and the next fault for the same mnemonic would bring them back.
        faults.clear();
        sim.clearFaults();
    } else if (word == "vanish")
        sim.vanish();
    else if (word == "back") {
        if (!sim.reappear())
            std::cerr << "unitsim: no pseudo-terminal\n";
        // The path and the COM number are printed again for whoever has to open the port anew.
        // They take the place of the "ok" line, so this branch returns here.
        printStatus(sim);
        return true;
    } else {
        // Answers to typed lines go to standard error. Standard output is left to the "slave=" and
        // "com=" lines that other programs parse.
        std::cerr << "unitsim: not understood: " << line << "\n";
        return true;
    }
    std::cerr << "unitsim: ok\n";
    return true;
}

// The four setpoints in the edition's units, into its registers.
void applySetpoints(unitsim::SimUnit &sim, const std::vector<double> &v)
{
    // v holds high and low of channel 1, then high and low of channel 2. The caller has checked
    // that there are four. The general recorder comes last because the fosk and sibo editions are
    // recorders as well and would otherwise end up in that branch.
    if (unitsim::FoskRecorder *f = sim.fosk()) {
        f->setTempSetpoints(v[0], v[1]);
        // Humidity setpoints are whole numbers: 49.6 is stored as 50. The temperature pair is
        // passed on unrounded.
        f->setHumSetpoints(static_cast<int>(std::lround(v[2])), static_cast<int>(std::lround(v[3])));
    } else if (unitsim::SiboRecorder *p = sim.sibo()) {
        p->setPhSetpoints(v[0], v[1]);
        p->setTempSetpoints(v[2], v[3]);
    } else if (unitsim::Recorder *r = sim.recorder()) {
        r->setSetpoints(1, static_cast<int>(std::lround(v[0])), static_cast<int>(std::lround(v[1])));
        r->setSetpoints(2, static_cast<int>(std::lround(v[2])), static_cast<int>(std::lround(v[3])));
    }
}

// Returns the exit code 2 so that callers can write "return usage(...)". Failures to open or
// attach the unit end with 1 instead.
int usage(const std::string &why)
{
    std::cerr << "unitsim: " << why << "\n(unitsim --help for the options)\n";
    return 2;
}

// Attaches the unit and serves it until a signal or "quit".
int run(unitsim::SimUnit &sim, std::map<std::string, unitsim::Faults> &faults, int com, bool trace)
{
    // A negative result is an error. On success the number in use is asked from the unit, since
    // com may be 0 for the first free one.
    int rc = sim.attach(com);
    if (rc < 0) {
        std::cerr << "unitsim: cannot attach " << sim.slavePath() << " as COM" << com << " (error " << rc
                  << ")\n";
        return 1;
    }
    if (trace)
        sim.setTrace([](const char *dir, const std::string &bytes) {
            // Written to standard error with a time in seconds, so tracing doesn't mix with the
            // lines on standard output.
            std::fprintf(stderr, "%.3f %s %s\n", unitsim::steadySeconds(), dir, visible(bytes).c_str());
        });

    // The braces set the members to zero, so no flags are passed. The pipe must exist by now,
    // since a signal may arrive as soon as the first handler is in place.
    struct sigaction sa {};
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    sigaction(SIGINT, &sa, nullptr);
    sigaction(SIGTERM, &sa, nullptr);
    // Run in the background, reading the terminal fails instead of stopping us.
    signal(SIGTTIN, SIG_IGN);
    // Comes after attaching and after the handlers, so a program that waits for these lines can
    // use the port or send a signal straight away.
    printStatus(sim);

    // Turned off at the end of input or on a read error. poll would otherwise report the closed
    // input again and again and the loop would spin without pause.
    bool readStdin = true;
    std::string inBuf;
    for (;;) {
        // The signal pipe has to stay in slot 0, because poll is given only the first entry once
        // standard input is finished.
        pollfd fds[2] = {{sigPipe[0], POLLIN, 0}, {STDIN_FILENO, POLLIN, 0}};
        int r = ::poll(fds, readStdin ? 2 : 1, -1);
        // A signal interrupts poll itself. The next call then finds the handler's byte in the pipe
        // and the loop ends by the test below.
        if (r < 0 && errno == EINTR)
            continue;
        if (r < 0 || (fds[0].revents & POLLIN))
            break;
        // A closed pipe may report only POLLHUP, without POLLIN. It is let through so that read
        // returns 0 and the input is switched off.
        if (readStdin && (fds[1].revents & (POLLIN | POLLHUP | POLLERR))) {
            char buf[512];
            ssize_t n = ::read(STDIN_FILENO, buf, sizeof buf);
            if (n <= 0) {
                readStdin = false;
                continue;
            }
            // A read can end in the middle of a line or bring several. Complete lines are taken
            // off the front and the rest waits for the next read, so a last line without a newline
            // is not carried out.
            inBuf.append(buf, static_cast<size_t>(n));
            size_t nl;
            bool quit = false;
            while (!quit && (nl = inBuf.find('\n')) != std::string::npos) {
                quit = !command(sim, faults, inBuf.substr(0, nl));
                inBuf.erase(0, nl + 1);
            }
            // The inner loop has already stopped at "quit", so lines typed after it are dropped.
            // This break leaves the outer loop.
            if (quit)
                break;
        }
    }
    // Reached after a signal, after "quit" and after a failed poll alike, so the unit is detached
    // in each of these cases.
    sim.detach();
    return 0;
}

// The options of the wireless unit; -1 when they all applied, else the exit code.
int wirelessOptions(unitsim::SimUnit &sim, unitsim::WirelessUnit &wu, const std::vector<std::string> &args,
                    std::map<std::string, unitsim::Faults> &faults, int &com, bool &trace)
{
    // The unit takes its four radio parameters in one call, so they start from its present values,
    // the options replace single ones and the set goes back at the end. "--sid 5" alone leaves the
    // other three as they were.
    int sid = wu.sid(), did = wu.did(), chn = wu.chn(), itx = wu.itx();
    unitsim::TagFaults tags;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string &a = args[i];
        std::string v;
        double d = 0;
        if (a == "--trace") {
            trace = true;
            continue;
        }
        // Beyond "--trace" each option takes a value, so the same message serves for an unknown
        // option at the end of the line and for one whose value is missing.
        if (i + 1 >= args.size())
            return usage("unknown option or missing value: " + a);
        v = args[++i];
        // Parsed once for all options. A numeric option whose value isn't a number matches no
        // branch and reaches the error at the end.
        bool num = toDouble(v, d);
        // Empty on purpose: main has used both to build the unit. They are accepted here only so
        // that they aren't reported as unknown.
        if (a == "--unit" || a == "--band") {
        } else if (a == "--com" && num && d >= 0 && d <= 255) {
            com = static_cast<int>(d);
        } else if (a == "--unit-text") {
            wu.setUnitText(unescape(v));
        } else if (a == "--sid" && num) {
            sid = static_cast<int>(d);
        } else if (a == "--did" && num) {
            did = static_cast<int>(d);
        } else if (a == "--chn" && num) {
            chn = static_cast<int>(d);
        } else if (a == "--itx" && num) {
            itx = static_cast<int>(d);
        } else if (a == "--ssi" && num) {
            wu.setSsi(static_cast<int>(d));
        } else if (a == "--temp" || a == "--hum") {
            // A new signal for each option, so a period given for the temperature doesn't carry
            // over to the humidity.
            unitsim::Signal s;
            if (!toSignal(v, s))
                return usage("bad " + a + ": " + v);
            if (a == "--temp")
                wu.setTemperature(s);
            else
                wu.setHumidity(s);
        } else if (a == "--ack") {
            wu.setAck(unescape(v));
        } else if (a == "--reset-text") {
            wu.setResetText(unescape(v));
        } else if (a == "--restart" && num && d >= 0) {
            wu.setRestartSeconds(d);
        } else if (a == "--tag-fault") {
            size_t eq = v.find('=');
            // Without '=' find gives npos and substr returns the whole text, so "lower" has the
            // kind "lower" and an empty tag. The kinds that need a tag refuse "missing=" in the
            // same way as "missing".
            std::string kind = v.substr(0, eq), tag = eq == std::string::npos ? "" : v.substr(eq + 1);
            if (kind == "lower" && tag.empty())
                tags.lowerCase = true;
            else if (kind == "missing" && !tag.empty())
                tags.missing.insert(tag);
            else if (kind == "past50" && !tag.empty())
                tags.pastByte50 = tag;
            else if (kind == "semicolon" && !tag.empty())
                tags.semicolonFirst = tag;
            else if (kind == "long" && !tag.empty())
                tags.longValue = tag;
            else
                return usage("bad --tag-fault: " + v);
        } else if (a == "--fault") {
            if (!applyFault(sim, faults, v))
                return usage("bad --fault: " + v);
        } else {
            return usage("not an option of the wireless unit, or a bad value: " + a + " " + v);
        }
    }
    // Reached only when all options were accepted. Fault specs and direct settings such as "--ssi"
    // have by then taken effect one by one.
    wu.setParameters(sid, did, chn, itx);
    wu.setTagFaults(tags);
    // Outside the range of the exit codes, so main can tell "go on" from a code to return.
    return -1;
}

} // namespace

int main(int argc, char **argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string edition, unit, band = "900";
    // A first pass that only looks for what decides the kind of unit, because the other options
    // are applied to a unit that must exist first. Help is answered here too, before anything is
    // opened. If an option is repeated, the last value counts.
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--help" || args[i] == "-h") {
            std::cout << kHelp;
            return 0;
        }
        if (i + 1 < args.size() && args[i] == "--edition")
            edition = args[i + 1];
        if (i + 1 < args.size() && args[i] == "--unit")
            unit = args[i + 1];
        if (i + 1 < args.size() && args[i] == "--band")
            band = args[i + 1];
    }
    // Has to come before the default edition is filled in below. After that edition is no longer
    // empty, and each "--unit" would seem to clash with it.
    if (!unit.empty() && !edition.empty())
        return usage("--unit and --edition exclude each other");
    if (!unit.empty() && unit != "transmitter" && unit != "receiver")
        return usage("no such unit: " + unit + " (transmitter or receiver)");
    if (band != "900" && band != "868")
        return usage("no such band: " + band + " (900 or 868)");
    if (edition.empty())
        edition = "fosk";
    // The recorder made here is dropped at once. The call only tests the name, so that a wrong one
    // is reported before a pseudo-terminal is opened.
    if (!unitsim::makeRecorder(edition))
        return usage("no such edition: " + edition + " (fosk, kelt, marn or sibo)");

    // Made before run() installs the handlers that write to it. Non-blocking keeps the handler
    // from waiting, and close-on-exec keeps the ends out of other programs.
    if (pipe2(sigPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return 1;
    std::unique_ptr<unitsim::SimUnit> unitOwner;
    if (unit.empty())
        unitOwner = std::make_unique<unitsim::SimUnit>(edition);
    else
        unitOwner = std::make_unique<unitsim::SimUnit>(std::make_unique<unitsim::WirelessUnit>(
            unit == "receiver" ? unitsim::WirelessUnit::Kind::Receiver : unitsim::WirelessUnit::Kind::Transmitter,
            band == "868" ? 868 : 900));
    unitsim::SimUnit &sim = *unitOwner;
    // Checked before any option is applied. The text comes from errno, so no other call should be
    // put in between.
    if (!sim.present()) {
        std::cerr << "unitsim: cannot open a pseudo-terminal: " << std::strerror(errno) << "\n";
        return 1;
    }
    std::map<std::string, unitsim::Faults> faults;
    int com = 1;
    bool trace = false;
    if (sim.wireless()) {
        // A result of 0 or more is an exit code. Only -1 goes on to run().
        int rc = wirelessOptions(sim, *sim.wireless(), args, faults, com, trace);
        if (rc >= 0)
            return rc;
        return run(sim, faults, com, trace);
    }
    unitsim::Recorder &rec = *sim.recorder();
    // Base and ramp of channel 1 come from different options in either order, so they are
    // collected here and handed over after the loop. Channel 2 has no ramp and is set at once.
    unitsim::Signal ch1;
    bool ch1Set = false;
    double ramp = 0.0;

    for (size_t i = 0; i < args.size(); ++i) {
        const std::string &a = args[i];
        // Moves i on to the option's value and fails at the end of the list without changing
        // anything. The loop's own ++i then steps past the value.
        auto next = [&](std::string &out) {
            if (i + 1 >= args.size())
                return false;
            out = args[++i];
            return true;
        };
        std::string v;
        std::vector<double> list;
        double d = 0;
        // Switches without a value must stand above the "!next(v)" test. That test fetches the
        // value as a side effect, so a switch placed below it would swallow the following
        // argument, while the branches below it can rely on v.
        if (a == "--trace") {
            trace = true;
        } else if (a == "--fahrenheit") {
            rec.setUnit(0);
        } else if (a == "--open-sensor") {
            rec.setOpenSensor(true);
        } else if (a == "--refuse-type") {
            rec.setRefuseInputType(true);
        } else if (a == "--refuse-cal") {
            rec.setRefuseCalibration(true);
        } else if (a == "--lower-case") {
            rec.setLowerCase(true);
        } else if (a == "--ignore-of") {
            // The pointer is null for other editions, so it is tested before use. The same holds
            // for "--open-tc" and "--offset".
            if (!sim.sibo())
                return usage("--ignore-of is for --edition sibo");
            sim.sibo()->setIgnoreOffset(true);
        } else if (!next(v)) {
            return usage("unknown option or missing value: " + a);
        } else if (a == "--com") {
            // Also refuses text that is not a number. 0 is allowed and leaves the choice of the
            // port to attach.
            if (!toDouble(v, d) || d < 0 || d > 255)
                return usage("bad COM number: " + v);
            com = static_cast<int>(d);
        } else if (a == "--edition") {
            // taken before the unit was made
        } else if (a == "--firmware") {
            rec.setFirmware(unescape(v));
        } else if (a == "--ch1" || a == "--temp") {
            if (!toSignal(v, ch1))
                return usage("bad " + a + ": " + v);
            ch1Set = true;
        } else if (a == "--ch2" || a == "--hum") {
            unitsim::Signal s;
            if (!toSignal(v, s))
                return usage("bad " + a + ": " + v);
            rec.setReading(2, s);
        } else if (a == "--ch1-ramp" || a == "--temp-ramp") {
            if (!toDouble(v, ramp))
                return usage("bad " + a + ": " + v);
        } else if (a == "--ch1-script" || a == "--temp-script" || a == "--ch2-script" || a == "--hum-script") {
            unitsim::Signal s;
            // Only the script is filled in, the other members of the signal keep their defaults.
            if (!toList(v, ',', s.script))
                return usage("bad " + a + ": " + v);
            rec.setReading(a == "--ch1-script" || a == "--temp-script" ? 1 : 2, s);
        } else if (a == "--ch1-text" || a == "--ch2-text") {
            rec.setReadingText(a == "--ch1-text" ? 1 : 2, unescape(v));
        } else if (a == "--setpoints") {
            // Exactly four values, because applySetpoints reads v[0] to v[3] without looking at
            // the size.
            if (!toList(v, ',', list) || list.size() != 4)
                return usage("bad --setpoints: " + v);
            applySetpoints(sim, list);
        } else if (a == "--alarm-regs") {
            if (!toList(v, ',', list) || list.size() != 2)
                return usage("bad --alarm-regs: " + v);
            // Hexadecimal works here because strtod reads it: "0x30,0" stores 48 in register 72,
            // which has both the 0x20 and the 0x10 bit set.
            rec.setRegister(72, static_cast<int>(list[0]));
            rec.setRegister(73, static_cast<int>(list[1]));
        } else if (a == "--register") {
            size_t eq = v.find('=');
            double addr = 0, value = 0;
            // The test for npos comes first and ends the evaluation. With npos, eq + 1 would wrap
            // to 0 and the whole text would be taken as the value. "10=3" sets register 10 to 3.
            if (eq == std::string::npos || !toDouble(v.substr(0, eq), addr) || !toDouble(v.substr(eq + 1), value) ||
                addr < 0 || addr > 255 || value < 0 || value > 255)
                return usage("bad --register: " + v);
            rec.setRegister(static_cast<int>(addr), static_cast<int>(value));
        } else if (a == "--input-type") {
            if (!toDouble(v, d) || d < 0 || d > 255)
                return usage("bad --input-type: " + v);
            rec.setInputType(static_cast<int>(d));
        } else if (a == "--open-tc") {
            if (!sim.marn() || (v != "1" && v != "2"))
                return usage("--open-tc takes 1 or 2, with --edition marn");
            sim.marn()->setOpenThermocouple(v == "2" ? 2 : 1, true);
        } else if (a == "--offset") {
            if (!sim.sibo() || !toDouble(v, d))
                return usage("--offset takes hundredths of pH, with --edition sibo");
            sim.sibo()->setOffset(static_cast<int>(d));
        } else if (a == "--pens") {
            if (!toList(v, ',', list) || list.size() != 4)
                return usage("bad --pens: " + v);
            // Same order as on the command line: upper top, upper bottom, lower top, lower bottom.
            // Fractions are cut off.
            rec.setPenScales({static_cast<int>(list[0]), static_cast<int>(list[1]),
                              static_cast<int>(list[2]), static_cast<int>(list[3])});
        } else if (a == "--homing" && toDouble(v, d)) {
            // The number is parsed in the condition itself, so a bad value matches no branch and
            // is reported by the last one. The next two options work the same way.
            rec.setHomingSeconds(d);
        } else if (a == "--erase" && toDouble(v, d)) {
            rec.setEraseSeconds(d);
        } else if (a == "--dump-interval" && toDouble(v, d)) {
            rec.setDumpLineInterval(d);
        } else if (a == "--unknown-reply") {
            rec.setUnknownReply(unescape(v));
        } else if (a == "--fault") {
            if (!applyFault(sim, faults, v))
                return usage("bad --fault: " + v);
        } else {
            return usage("unknown option or bad value: " + a + " " + v);
        }
    }
    // A ramp of 0 counts as not given. With neither option, channel 1 keeps what the unit or an
    // earlier option set.
    if (ch1Set || ramp != 0.0) {
        // A ramp without "--ch1" starts from the value the unit reads now. It has to be fetched
        // before setReading replaces the signal.
        if (!ch1Set)
            ch1.base = rec.readingNow(1);
        ch1.ramp = ramp;
        rec.setReading(1, ch1);
    }

    return run(sim, faults, com, trace);
}
