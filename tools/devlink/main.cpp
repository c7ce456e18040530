// devlink: talks to a temperature/humidity recorder through the device link
// from a terminal. It identifies the recorder, then reads temperature and
// humidity once a second, or sends the command lines given.
//
//   devlink [--com N] [--count K] [command ...]
//
// A command is a mnemonic of the recorder's table with its argument, e.g.
// "sv", "ps", "ma35". Errors that the programs show in a popup are printed.
#include "command_table.h"
#include "comms.h"
#include "popups.h"
#include "serial.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {
// The link is given the addresses of these three objects, so they have static storage and outlive
// its use in main.
std::atomic<int> comPort{1};
const double writeTimeout = 0.0;
std::atomic<std::uint8_t> watchdog{0};

void usage()
{
    std::puts("usage: devlink [--com N] [--count K] [command ...]\n"
              "  --com N    COM port number (default 1)\n"
              "  --count K  readings to take when no command is given (default 10)\n"
              "  command    a mnemonic with its argument, e.g. sv, ps, ma35");
}

// Finds the table row of a command text such as "ma35".
bool parseCommand(const std::string &text, int &code, float &value)
{
    // The longest matching mnemonic wins, so a short one can't take the text of a longer one that
    // begins alike. For "ma35" the row "ma" matches and "35" is left as the argument.
    const CommandRow *best = nullptr;
    for (const CommandRow &r : FoskCommands) {
        size_t len = std::strlen(r.mnemonic);
        if (text.compare(0, len, r.mnemonic) != 0)
            continue;
        // A row without an argument must match the whole text. Trailing characters rule it out.
        if (!r.hasArgument && text.size() != len)
            continue;
        if (!best || len > std::strlen(best->mnemonic))
            best = &r;
    }
    if (!best)
        return false;
    code = best->code;
    std::string arg = text.substr(std::strlen(best->mnemonic));
    // strtof stops at the first character that doesn't fit and gives 0 when there is no number, so
    // a malformed argument is sent as a value and not reported.
    value = arg.empty() ? 0.0f : std::strtof(arg.c_str(), nullptr);
    return true;
}

std::string replyText()
{
    std::string s;
    // Ends at the carriage return or at the first zero byte, whichever comes first, so bytes
    // behind the reply are not printed.
    for (char c : MsgRx) {
        if (c == '\r' || c == '\0')
            break;
        s += c;
    }
    return s;
}

bool exchange(int code, float value, std::string &reply)
{
    // When sending or receiving fails the function returns before touching reply, which then still
    // holds the previous text. Callers must look at the result first.
    if (!SendMsg(code, value))
        return false;
    if (!GetMsg())
        return false;
    reply = replyText();
    return true;
}
} // namespace

int main(int argc, char **argv)
{
    int count = 10;
    std::vector<std::string> commands;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // The value has to follow. As the last argument "--com" falls through to the command list
        // and is later printed as an unknown command.
        if (a == "--com" && i + 1 < argc)
            comPort = std::atoi(argv[++i]);
        else if (a == "--count" && i + 1 < argc)
            count = std::atoi(argv[++i]);
        else if (a == "--help" || a == "-h") {
            usage();
            return 0;
        } else
            commands.push_back(a);
    }
    // Installed before the port is opened, so that messages raised while opening already go to
    // standard error. An empty answer is returned without waiting for anyone.
    SetPopupResponder([](const PopupRequest &r) {
        std::fprintf(stderr, "[%s] %s\n", r.title.c_str(), r.text.c_str());
        return PopupAnswer{};
    });
    LinkProfile profile;
    profile.commands = FoskCommands;
    LinkSetup(profile, LinkDevice{&comPort, &writeTimeout, &watchdog});
    if (OpenTheComport(comPort, 9600) != 0)
        return 1;
    std::printf("COM%d: %s\n", comPort.load(), ComPortDevicePath(comPort).c_str());
    std::string reply;
    if (!commands.empty()) {
        for (const std::string &c : commands) {
            int code;
            float value;
            if (!parseCommand(c, code, value)) {
                std::fprintf(stderr, "unknown command: %s\n", c.c_str());
                // An unknown command is skipped and the rest are still sent.
                continue;
            }
            if (exchange(code, value, reply))
                std::printf("%s -> %s\n", c.c_str(), reply.c_str());
            else
                std::printf("%s -> (no reply)\n", c.c_str());
        }
    } else {
        if (exchange(1, 0, reply))
            std::printf("recorder: %s\n", reply.c_str());
        for (int i = 0; i < count; ++i) {
            std::string t, h;
            // Humidity is not requested when the temperature failed. A reading counts only when
            // both replies arrived.
            bool ok = exchange(2, 0, t) && exchange(3, 0, h);
            // The temperature reply is in tenths, so "235" prints as 23.5. Humidity is printed as
            // received.
            if (ok)
                std::printf("temperature %.1f  humidity %.0f %%RH\n",
                            static_cast<short>(std::strtod(t.c_str(), nullptr)) / 10.0,
                            std::strtod(h.c_str(), nullptr));
            else
                std::printf("no reading\n");
            // Standard output is buffered when it goes to a pipe or a file. The flush lets a
            // reader see each reading as it is taken.
            std::fflush(stdout);
            // The pause comes on top of the time of the exchanges, so readings are a little more
            // than a second apart.
            std::this_thread::sleep_for(std::chrono::seconds(1));
        }
    }
    CloseCom(comPort);
    return 0;
}
