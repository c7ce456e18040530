// The program's end of a simulated unit, with plain POSIX calls: write a
// command line, collect what comes back with the time each read brought it.
#pragma once

#include "unitsim.h"

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <string>
#include <termios.h>
#include <unistd.h>
#include <vector>

struct Arrival {
    std::string bytes;
    double time;
};

class SlavePort {
public:
    // keepSettings: use the line as the unit left it (no termios change).
    explicit SlavePort(const std::string &path, bool keepSettings = false)
    {
        fd_ = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        if (fd_ >= 0 && !keepSettings) {
            termios t{};
            tcgetattr(fd_, &t);
            cfmakeraw(&t);
            tcsetattr(fd_, TCSANOW, &t);
        }
    }
    ~SlavePort()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    SlavePort(const SlavePort &) = delete;
    SlavePort &operator=(const SlavePort &) = delete;

    bool ok() const { return fd_ >= 0; }
    // The line speed the program's end is set to.
    bool setSpeed(speed_t speed)
    {
        termios t{};
        return tcgetattr(fd_, &t) == 0 && cfsetspeed(&t, speed) == 0 && tcsetattr(fd_, TCSANOW, &t) == 0;
    }
    int fd() const { return fd_; }

    bool write(const std::string &bytes)
    {
        return ::write(fd_, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    }
    // Flushes what came before, as the program does, then writes the line.
    bool command(const std::string &line)
    {
        tcflush(fd_, TCIFLUSH);
        return write(line + "\r");
    }

    // Reads until `seconds` passed, or until the bytes end with `until`
    // (when given). Sets hungUp when the unit went away.
    std::vector<Arrival> collect(double seconds, const std::string &until = std::string())
    {
        std::vector<Arrival> got;
        std::string all;
        double end = unitsim::steadySeconds() + seconds;
        hungUp = false;
        for (;;) {
            double left = end - unitsim::steadySeconds();
            if (left <= 0)
                break;
            pollfd p{fd_, POLLIN, 0};
            int r = ::poll(&p, 1, static_cast<int>(left * 1000) + 1);
            if (r <= 0)
                continue;
            char buf[1024];
            ssize_t n = ::read(fd_, buf, sizeof buf);
            if (n > 0) {
                got.push_back(Arrival{std::string(buf, static_cast<size_t>(n)), unitsim::steadySeconds()});
                all.append(buf, static_cast<size_t>(n));
                if (!until.empty() && all.size() >= until.size() &&
                    all.compare(all.size() - until.size(), until.size(), until) == 0)
                    break;
            } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
                hungUp = true;
                break;
            }
        }
        return got;
    }
    std::string read(double seconds, const std::string &until = std::string())
    {
        std::string s;
        for (const Arrival &a : collect(seconds, until))
            s += a.bytes;
        return s;
    }
    // One framed reply line: everything up to and including the first CR.
    std::string reply(const std::string &line, double seconds = 3.0)
    {
        command(line);
        return read(seconds, "\r");
    }

    bool hungUp = false;

private:
    int fd_ = -1;
};
