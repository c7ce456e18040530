// The unitsim command: its options, the edition it plays, its standard input.
#include "slave_port.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <cstdlib>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <vector>

// Runs the unitsim program as a child process and checks it from outside: its exit status, its
// start-up lines and its answers on a pseudo-terminal. Cli owns the process and the parent's two
// pipe ends. A test first reads the terminal's path from the child's "slave=" line, then opens it
// with a SlavePort and exchanges command lines there, while words such as "power" and "quit" go in
// by standard input. What the child prints gathers in one buffer, so a later search still finds
// what an earlier one read.
extern char **environ;

namespace {

// The test entry sets this variable unless it is already set. Without it the path would start at
// the current folder, which that entry changes for each test.
std::string unitsimPath()
{
    const char *dir = std::getenv("KORVO_TEST_BINARY_DIR");
    return std::string(dir ? dir : ".") + "/bin/unitsim";
}

// The command as a child, its standard input and output on pipes.
class Cli {
public:
    // When a pipe or the spawn fails, pid_ is -1 and started() returns false; the constructor does
    // not throw.
    explicit Cli(std::vector<std::string> args)
    {
        int in[2], out[2];
        if (pipe(in) != 0 || pipe(out) != 0)
            return;
        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_adddup2(&fa, in[0], 0);
        posix_spawn_file_actions_adddup2(&fa, out[1], 1);
        posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
        // If the child kept this write end, its own standard input could not reach end of file
        // when the parent closes the pipe.
        posix_spawn_file_actions_addclose(&fa, in[1]);
        posix_spawn_file_actions_addclose(&fa, out[0]);
        // The path goes in before the pointers are taken, because inserting may move the strings
        // and leave earlier pointers dangling.
        args.insert(args.begin(), unitsimPath());
        std::vector<char *> argv;
        for (std::string &a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        if (posix_spawn(&pid_, argv[0], &fa, nullptr, argv.data(), environ) != 0)
            pid_ = -1;
        // The parent then drops the child's pipe ends. While it held out[1], reading out[0] could
        // not report end of file after the child exits.
        posix_spawn_file_actions_destroy(&fa);
        ::close(in[0]);
        ::close(out[1]);
        in_ = in[1];
        out_ = out[0];
    }
    ~Cli()
    {
        // exitCode() sets pid_ to -1 once it has reaped the child, so a process number that may be
        // in use again is not signalled here. A child still running is ended and waited for, which
        // leaves no zombie.
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
        if (in_ >= 0)
            ::close(in_);
        if (out_ >= 0)
            ::close(out_);
    }
    // Standard output until it holds `until` or ends, at most `seconds`.
    std::string output(const std::string &until, double seconds = 5.0)
    {
        // The search covers everything read so far, and all of it is returned, also after a
        // time-out. Passing a byte the child does not print, as the tests do with "\x01", reads on
        // to end of file or time-out.
        double end = unitsim::steadySeconds() + seconds;
        while (text_.find(until) == std::string::npos && readSome(end)) {
        }
        return text_;
    }
    // The value of a "key=value" line of the start-up lines; "" when none came.
    std::string value(const std::string &key)
    {
        std::string k = key + "=";
        double end = unitsim::steadySeconds() + 5.0;
        // The text already held is searched before more is read, so asking for a line that came
        // earlier returns at once.
        do {
            size_t at = text_.find(k);
            // A value counts only once its newline is there, so half a line is not returned. For
            // "slave=/dev/pts/5" at position 0, the newline is at 16 and the key takes 6, which
            // leaves 10 characters.
            size_t nl = at == std::string::npos ? at : text_.find('\n', at);
            if (nl != std::string::npos)
                return text_.substr(at + k.size(), nl - at - k.size());
        } while (readSome(end));
        return "";
    }
    void say(const std::string &line)
    {
        std::string l = line + "\n";
        [[maybe_unused]] ssize_t n = ::write(in_, l.data(), l.size());
    }
    // The exit status, waiting at most `seconds`; -1 while still running.
    int exitCode(double seconds = 5.0)
    {
        double end = unitsim::steadySeconds() + seconds;
        int status = 0;
        while (pid_ > 0) {
            pid_t r = waitpid(pid_, &status, WNOHANG);
            if (r == pid_) {
                pid_ = -1;
                // A child ended by a signal gives 128 plus its number, 143 for SIGTERM. As pid_ is
                // cleared, a second call returns -1.
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            if (unitsim::steadySeconds() > end)
                return -1;
            usleep(10 * 1000);
        }
        return -1;
    }
    bool started() const { return pid_ > 0; }

private:
    bool readSome(double end)
    {
        double left = end - unitsim::steadySeconds();
        pollfd p{out_, POLLIN, 0};
        // The added millisecond rounds the wait up: with 0.4 ms left, poll would otherwise get 0
        // and return without waiting. At end of file poll reports the pipe ready and the read of 0
        // bytes gives false.
        if (left <= 0 || ::poll(&p, 1, static_cast<int>(left * 1000) + 1) <= 0)
            return false;
        char buf[4096];
        ssize_t n = ::read(out_, buf, sizeof buf);
        if (n <= 0)
            return false;
        text_.append(buf, static_cast<size_t>(n));
        return true;
    }

    pid_t pid_ = -1;
    int in_ = -1, out_ = -1;
    std::string text_;
};

TEST(SimCli, HelpListsTheOptionsAndUnknownEditionsAreRefused)
{
    ASSERT_EQ(access(unitsimPath().c_str(), X_OK), 0) << unitsimPath() << " is not built";
    Cli help({"--help"});
    std::string text = help.output("\x01", 3.0);
    EXPECT_EQ(help.exitCode(), 0);
    for (const char *word : {"--edition", "fosk", "kelt", "marn", "sibo", "--com", "--ch1", "--ch2-text",
                             "--setpoints", "--register", "--input-type", "--refuse-type", "--refuse-cal",
                             "--lower-case", "--open-tc", "--offset", "--ignore-of", "--fault", "power", "--unit",
                             "transmitter", "receiver", "--band", "--tag-fault", "--restart"})
        EXPECT_NE(text.find(word), std::string::npos) << word;

    // The first entry spells out its type, since a bare braced list has none to deduce; the others
    // convert to it. Two of the rows give an edition an option that belongs to another one.
    for (std::vector<std::string> bad : {std::vector<std::string>{"--edition", "zelk"},
                                         {"--edition", "kelt", "--open-tc", "1"},
                                         {"--edition", "marn", "--ignore-of"},
                                         {"--register", "300=1"}}) {
        Cli c(bad);
        EXPECT_EQ(c.exitCode(), 2) << bad.back();
    }
}

// The exchanges run in order on one child: "mo" answers for the register that the "ma" line before
// it selected.
struct Played {
    std::vector<std::string> args;
    std::vector<std::pair<const char *, const char *>> exchanges; // line, whole answer
};

// Each edition answers as itself, with the options that belong to it.
TEST(SimCli, EditionPicksTheRecorder)
{
    // Setpoints are held as two bytes, high one first. In the first case 31.5 is kept in tenths as
    // 315 = 1 * 256 + 59, hence 1 and 59; in the last, 7.5 is kept in hundredths as 750 = 2 * 256
    // + 238.
    const Played cases[] = {
        {{"--setpoints", "31.5,-2,75,20"},
         {{"sv", ";ZELK FOSK V2.10\r"}, {"ma64", ";64\r"}, {"mo", ";1\r"}, {"ma65", ";65\r"}, {"mo", ";59\r"}}},
        {{"--edition", "kelt", "--input-type", "1", "--ch1-text", "", "--setpoints", "90,10,70,30"},
         {{"sv", ";ZELK KELT V1.40\r"}, {"ma10", ";10\r"}, {"mo", ";1\r"}, {"at", ";\r"},
          {"ma69", ";69\r"}, {"mo", ";90\r"}, {"ma65", ";65\r"}, {"mo", ";70\r"}}},
        {{"--edition", "marn", "--open-tc", "2", "--lower-case", "--ch1", "234"},
         {{"sv", ";ZELK MARN V3.02\r"}, {"at", ";00234\r"}, {"ah", ";open\r"}, {"i1c", ";done\r"}}},
        {{"--edition", "sibo", "--offset", "-15", "--ignore-of", "--refuse-cal", "--setpoints", "7.5,6.5,30,20"},
         {{"sv", ";ZELK SIBO V1.05\r"}, {"of20", ";OK\r"}, {"ofc", ";-015\r"}, {"i1u7", ";Error\r"},
          {"ma69", ";69\r"}, {"mo", ";238\r"}}},
    };
    for (const Played &p : cases) {
        std::vector<std::string> args = {"--com", "0"};
        args.insert(args.end(), p.args.begin(), p.args.end());
        Cli c(args);
        ASSERT_TRUE(c.started());
        std::string slave = c.value("slave");
        ASSERT_FALSE(slave.empty()) << c.output("\x01", 0.5);
        SlavePort port(slave);
        for (auto [line, form] : p.exchanges)
            EXPECT_EQ(port.reply(line), form) << line;
    }
}

// "power" on standard input is the power cycle that applies a new type.
TEST(SimCli, PowerCycleFromStandardInput)
{
    Cli c({"--edition", "kelt", "--com", "0", "--input-type", "0"});
    std::string slave = c.value("slave");
    ASSERT_FALSE(slave.empty());
    SlavePort port(slave);
    EXPECT_NE(port.reply("ip4").find("toggle power"), std::string::npos);
    auto type = [&] {
        // This answer only echoes the address; the value comes with "mo".
        port.reply("ma10");
        return port.reply("mo");
    };
    EXPECT_EQ(type(), ";0\r");
    c.say("power");
    std::string now;
    // Standard input and the terminal are separate channels, so a command may be answered before
    // "power" has taken effect. The type is therefore asked again, up to 100 times.
    for (int i = 0; i < 100 && (now = type()) != ";4\r"; ++i)
        usleep(20 * 1000);
    EXPECT_EQ(now, ";4\r");
    c.say("quit");
    EXPECT_EQ(c.exitCode(), 0);
}

// --unit plays the configurator's wireless unit, at 115200 baud.
TEST(SimCli, UnitPlaysTheWirelessUnit)
{
    // Temperature and humidity come back in tenths: 72.3 as 723 and 45.6 as 456.
    Cli c({"--unit", "receiver", "--band", "868", "--com", "0", "--sid", "5", "--ssi", "-128", "--temp", "72.3",
           "--hum", "45.6", "--tag-fault", "lower", "--restart", "0"});
    std::string slave = c.value("slave");
    ASSERT_FALSE(slave.empty());
    SlavePort port(slave);
    port.setSpeed(B115200);
    EXPECT_EQ(port.reply("vr"), "%3 RX 868 V2.04;sid:5;did:34;chn:1;itx:10;\r");
    EXPECT_EQ(port.reply("rd"), "t:723;_rh:456;ssi:-128;\r");

    // An unknown unit, a recorder's option given to a wireless unit, and a value the option does
    // not take all end with status 2.
    for (std::vector<std::string> bad : {std::vector<std::string>{"--unit", "repeater"},
                                         {"--unit", "receiver", "--edition", "kelt"},
                                         {"--unit", "transmitter", "--band", "433"},
                                         {"--unit", "transmitter", "--open-tc", "1"},
                                         {"--unit", "transmitter", "--tag-fault", "missing"}}) {
        Cli b(bad);
        EXPECT_EQ(b.exitCode(), 2) << bad.back();
    }
}

} // namespace
