// The device end of a pseudo-terminal, attached to the programs as a COM
// port. Tests write what the device sends and read what the program wrote.
#pragma once

#include "serialcomm.h"

#include <chrono>
#include <fcntl.h>
#include <poll.h>
#include <stdexcept>
#include <string>
#include <termios.h>
#include <thread>
#include <unistd.h>

class PtyPeer {
public:
    explicit PtyPeer(int comNumber) : com_(comNumber)
    {
        master_ = posix_openpt(O_RDWR | O_NOCTTY);
        if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0)
            throw std::runtime_error("no pseudo-terminal");
        slave_ = ptsname(master_);
        // Keep the line raw on the device side as well, so CR stays CR.
        int s = open(slave_.c_str(), O_RDWR | O_NOCTTY);
        if (s >= 0) {
            termios t{};
            tcgetattr(s, &t);
            cfmakeraw(&t);
            tcsetattr(s, TCSANOW, &t);
            close(s);
        }
        if (AttachDeviceAsCom(slave_, com_) < 0)
            throw std::runtime_error("cannot attach the pseudo-terminal");
    }
    ~PtyPeer()
    {
        DetachDevice(slave_);
        vanish();
    }
    PtyPeer(const PtyPeer &) = delete;
    PtyPeer &operator=(const PtyPeer &) = delete;

    int com() const { return com_; }
    const std::string &slavePath() const { return slave_; }

    void send(const std::string &bytes)
    {
        size_t off = 0;
        while (off < bytes.size()) {
            ssize_t n = ::write(master_, bytes.data() + off, bytes.size() - off);
            if (n <= 0)
                return;
            off += static_cast<size_t>(n);
        }
    }

    // Everything that arrives within `seconds`, or until `until` bytes came.
    std::string receive(double seconds, size_t until = SIZE_MAX)
    {
        std::string out;
        auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (out.size() < until && master_ >= 0) {
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                end - std::chrono::steady_clock::now());
            if (left.count() <= 0)
                break;
            pollfd p{master_, POLLIN, 0};
            if (poll(&p, 1, static_cast<int>(left.count())) <= 0)
                break;
            char buf[512];
            ssize_t n = ::read(master_, buf, sizeof buf);
            if (n <= 0)
                break;
            out.append(buf, static_cast<size_t>(n));
        }
        return out;
    }

    // The device goes away: the master side closes.
    void vanish()
    {
        if (master_ >= 0) {
            ::close(master_);
            master_ = -1;
        }
    }

private:
    int com_;
    int master_ = -1;
    std::string slave_;
};
