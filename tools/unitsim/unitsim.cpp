// SimUnit: the pseudo-terminal, the unit's thread, the logs and the faults.
#include "unitsim.h"

#include "serial.h"
#include "serialcomm.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace unitsim {

namespace {

// Logs are trimmed to half when they pass these sizes, so a unit that runs
// for days stays bounded.
constexpr size_t kByteLogCap = size_t(1) << 20;
constexpr size_t kLineLogCap = size_t(1) << 16;
// A line without CR is kept up to this length; the rest is logged as bytes only.
constexpr size_t kLineCap = 4096;

template <class V> void trim(V &v, size_t cap)
{
    if (v.size() > cap)
        v.erase(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2));
}

// Filler for over-long bodies: digits without two zeros in a row, so it is
// neither a word nor the "00" of a pen-scale reply.
std::string filler(int n)
{
    std::string s;
    for (int i = 0; i < n; ++i)
        s.push_back(static_cast<char>('0' + i % 10));
    return s;
}

speed_t speedCode(int baud)
{
    switch (baud) {
    case 1200: return B1200;
    case 2400: return B2400;
    case 4800: return B4800;
    case 9600: return B9600;
    case 19200: return B19200;
    case 38400: return B38400;
    case 57600: return B57600;
    case 115200: return B115200;
    case 230400: return B230400;
    default: return B0;
    }
}

int msUntil(double due, double now)
{
    double ms = std::ceil((due - now) * 1000.0);
    if (ms <= 0)
        return 0;
    return ms > 60000 ? 60000 : static_cast<int>(ms);
}

} // namespace

double steadySeconds()
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

std::optional<Command> parseCommand(const std::string &line, const std::vector<CommandSpec> &table)
{
    const CommandSpec *best = nullptr;
    size_t bestLen = 0;
    for (const CommandSpec &c : table) {
        std::string m(c.mnemonic);
        if (m.size() > bestLen && line.compare(0, m.size(), m) == 0) {
            // The rest must fit the row: empty, or a decimal argument.
            std::string rest = line.substr(m.size());
            bool ok;
            if (!c.takesArg) {
                ok = rest.empty();
            } else {
                size_t i = (!rest.empty() && rest[0] == '-') ? 1 : 0;
                ok = rest.size() > i && rest.size() - i <= 10 &&
                     std::all_of(rest.begin() + static_cast<std::ptrdiff_t>(i), rest.end(),
                                 [](char ch) { return ch >= '0' && ch <= '9'; });
            }
            if (ok) {
                best = &c;
                bestLen = m.size();
            }
        }
    }
    if (!best)
        return std::nullopt;
    Command cmd;
    cmd.mnemonic = best->mnemonic;
    cmd.hasArg = best->takesArg;
    if (cmd.hasArg)
        cmd.arg = std::strtol(line.c_str() + bestLen, nullptr, 10);
    return cmd;
}

SimUnit::SimUnit() : SimUnit(std::make_unique<FoskRecorder>()) {}

namespace {
std::unique_ptr<Model> recorderOrFosk(const std::string &edition)
{
    std::unique_ptr<Model> m = makeRecorder(edition);
    if (!m)
        m = std::make_unique<FoskRecorder>();
    return m;
}
} // namespace

SimUnit::SimUnit(const std::string &edition) : SimUnit(recorderOrFosk(edition)) {}

SimUnit::SimUnit(std::unique_ptr<Model> model) : model_(std::move(model))
{
    int p[2];
    if (pipe2(p, O_CLOEXEC | O_NONBLOCK) == 0) {
        wakeRead_ = p[0];
        wakeWrite_ = p[1];
    }
    {
        std::lock_guard<std::mutex> g(m_);
        openPty();
    }
    thread_ = std::thread([this] { run(); });
}

SimUnit::~SimUnit()
{
    {
        std::lock_guard<std::mutex> g(m_);
        stop_ = true;
    }
    wake();
    if (thread_.joinable())
        thread_.join();
    std::lock_guard<std::mutex> g(m_);
    closePty();
    com_ = 0;
    if (wakeRead_ >= 0)
        ::close(wakeRead_);
    if (wakeWrite_ >= 0)
        ::close(wakeWrite_);
}

bool SimUnit::openPty()
{
    int m = posix_openpt(O_RDWR | O_NOCTTY);
    if (m < 0)
        return false;
    char name[128];
    if (grantpt(m) != 0 || unlockpt(m) != 0 || ptsname_r(m, name, sizeof name) != 0) {
        ::close(m);
        return false;
    }
    fcntl(m, F_SETFL, fcntl(m, F_GETFL) | O_NONBLOCK);
    fcntl(m, F_SETFD, FD_CLOEXEC);
    // Raw line on the slave side, so CR reaches us as CR and nothing echoes.
    // The settings stay with the pty while the master is open.
    int s = ::open(name, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (s >= 0) {
        termios t{};
        if (tcgetattr(s, &t) == 0) {
            cfmakeraw(&t);
            cfsetspeed(&t, B9600);
            tcsetattr(s, TCSANOW, &t);
        }
        ::close(s);
    }
    master_ = m;
    slave_ = name;
    return true;
}

void SimUnit::closePty()
{
    if (master_ >= 0) {
        ::close(master_);
        master_ = -1;
    }
    unlist();
    out_.clear();
    lineBuf_.clear();
    cv_.notify_all();
}

void SimUnit::list()
{
    if (com_ <= 0 || master_ < 0)
        return;
    listed_ = AttachDeviceAsCom(slave_, com_) == com_;
}

void SimUnit::unlist()
{
    if (listed_)
        DetachDevice(slave_);
    listed_ = false;
}

bool SimUnit::present() const
{
    std::lock_guard<std::mutex> g(m_);
    return master_ >= 0;
}

std::string SimUnit::slavePath() const
{
    std::lock_guard<std::mutex> g(m_);
    return slave_;
}

bool SimUnit::slaveSettings(termios &out) const
{
    std::lock_guard<std::mutex> g(m_);
    // On Linux the master reports the slave's settings.
    return master_ >= 0 && tcgetattr(master_, &out) == 0;
}

Recorder *SimUnit::recorder()
{
    return dynamic_cast<Recorder *>(model_.get());
}

FoskRecorder *SimUnit::fosk()
{
    return dynamic_cast<FoskRecorder *>(model_.get());
}

KeltRecorder *SimUnit::kelt()
{
    return dynamic_cast<KeltRecorder *>(model_.get());
}

MarnRecorder *SimUnit::marn()
{
    return dynamic_cast<MarnRecorder *>(model_.get());
}

SiboRecorder *SimUnit::sibo()
{
    return dynamic_cast<SiboRecorder *>(model_.get());
}

WirelessUnit *SimUnit::wireless()
{
    return dynamic_cast<WirelessUnit *>(model_.get());
}

int SimUnit::attach(int comNumber)
{
    std::lock_guard<std::mutex> g(m_);
    if (master_ < 0)
        return RS232_NO_DEVICE;
    unlist();
    int rc = AttachDeviceAsCom(slave_, comNumber);
    if (rc < 0) {
        com_ = 0;
        return rc;
    }
    com_ = rc;
    listed_ = true;
    return rc;
}

void SimUnit::detach()
{
    std::lock_guard<std::mutex> g(m_);
    unlist();
    com_ = 0;
}

int SimUnit::comNumber() const
{
    std::lock_guard<std::mutex> g(m_);
    return com_;
}

std::vector<RxByte> SimUnit::received() const
{
    std::lock_guard<std::mutex> g(m_);
    return rx_;
}

std::string SimUnit::receivedText() const
{
    std::lock_guard<std::mutex> g(m_);
    std::string s;
    s.reserve(rx_.size());
    for (const RxByte &b : rx_)
        s.push_back(static_cast<char>(b.byte));
    return s;
}

std::vector<std::string> SimUnit::commands() const
{
    std::lock_guard<std::mutex> g(m_);
    return lines_;
}

std::vector<RxByte> SimUnit::sent() const
{
    std::lock_guard<std::mutex> g(m_);
    return tx_;
}

bool SimUnit::waitForCommands(size_t n, double timeoutSeconds)
{
    std::unique_lock<std::mutex> lk(m_);
    return cv_.wait_for(lk, std::chrono::duration<double>(timeoutSeconds),
                        [&] { return lines_.size() >= n; });
}

bool SimUnit::waitForCommand(const std::string &line, double timeoutSeconds)
{
    std::unique_lock<std::mutex> lk(m_);
    return cv_.wait_for(lk, std::chrono::duration<double>(timeoutSeconds), [&] {
        return std::find(lines_.begin(), lines_.end(), line) != lines_.end();
    });
}

void SimUnit::clearReceived()
{
    std::lock_guard<std::mutex> g(m_);
    rx_.clear();
    tx_.clear();
    lines_.clear();
    lineBuf_.clear();
}

std::vector<std::string> SimUnit::takeCommands()
{
    std::lock_guard<std::mutex> g(m_);
    std::vector<std::string> taken;
    taken.swap(lines_);
    rx_.clear();
    tx_.clear();
    return taken;
}

void SimUnit::sendRaw(const std::string &bytes)
{
    {
        std::lock_guard<std::mutex> g(m_);
        if (master_ < 0 || bytes.empty())
            return;
        double due = steadySeconds();
        if (!out_.empty())
            due = std::max(due, out_.back().due);
        out_.push_back(Out{due, bytes});
    }
    wake();
}

void SimUnit::setFaults(const Faults &f)
{
    std::lock_guard<std::mutex> g(m_);
    allFaults_ = f;
}

void SimUnit::setFaults(const std::string &mnemonic, const Faults &f)
{
    std::lock_guard<std::mutex> g(m_);
    cmdFaults_[mnemonic] = f;
}

void SimUnit::clearFaults()
{
    std::lock_guard<std::mutex> g(m_);
    allFaults_ = Faults{};
    cmdFaults_.clear();
    vanishAfter_ = 0;
}

void SimUnit::setVanishAfter(int commands)
{
    std::lock_guard<std::mutex> g(m_);
    vanishAfter_ = commands > 0 ? commands : 0;
}

void SimUnit::setTrace(std::function<void(const char *, const std::string &)> trace)
{
    std::lock_guard<std::mutex> g(m_);
    trace_ = std::move(trace);
}

void SimUnit::vanish()
{
    std::unique_lock<std::mutex> lk(m_);
    if (master_ < 0)
        return;
    if (!thread_.joinable() || std::this_thread::get_id() == thread_.get_id()) {
        closePty();
        return;
    }
    // The unit thread may be polling the master: it closes it itself.
    vanishReq_ = true;
    lk.unlock();
    wake();
    lk.lock();
    cv_.wait(lk, [&] { return master_ < 0 || stop_; });
}

bool SimUnit::reappear()
{
    vanish();
    {
        std::lock_guard<std::mutex> g(m_);
        std::string old = slave_;
        if (!openPty())
            return false;
        if (slave_ == old) {
            // The kernel gave the old number again: take the next one, so
            // the device really comes back somewhere else.
            int first = master_;
            bool again = openPty();
            ::close(first);
            if (!again) {
                master_ = -1;
                return false;
            }
        }
        list();
    }
    wake();
    return true;
}

void SimUnit::wake()
{
    if (wakeWrite_ >= 0) {
        char c = 1;
        [[maybe_unused]] ssize_t n = ::write(wakeWrite_, &c, 1);
    }
}

const Faults *SimUnit::faultsFor(const std::string &mnemonic) const
{
    auto it = cmdFaults_.find(mnemonic);
    return it != cmdFaults_.end() ? &it->second : &allFaults_;
}

void SimUnit::onBytes(const char *data, size_t n, double now)
{
    for (size_t i = 0; i < n && master_ >= 0; ++i) {
        rx_.push_back(RxByte{static_cast<unsigned char>(data[i]), now});
        if (data[i] == '\r') {
            std::string line;
            line.swap(lineBuf_);
            onLine(line, now);
        } else if (lineBuf_.size() < kLineCap) {
            lineBuf_.push_back(data[i]);
        }
    }
    trim(rx_, kByteLogCap);
}

void SimUnit::onLine(const std::string &line, double now)
{
    lines_.push_back(line);
    trim(lines_, kLineLogCap);
    cv_.notify_all();
    if (trace_)
        trace_("rx", line);
    if (vanishAfter_ > 0 && --vanishAfter_ == 0) {
        closePty();
        return;
    }
    if (!atModelSpeed())
        return; // garbage to a unit at another speed
    schedule(model_->answer(line), now);
}

bool SimUnit::atModelSpeed() const
{
    int baud = model_->lineSpeed();
    termios t{};
    if (baud == 0 || master_ < 0 || tcgetattr(master_, &t) != 0)
        return true;
    return cfgetospeed(&t) == speedCode(baud);
}

void SimUnit::schedule(const Reply &r, double now)
{
    const Faults &f = *faultsFor(r.mnemonic);
    std::vector<Piece> pieces = r.pieces;
    if (f.silent)
        return;
    if (f.replace)
        pieces = {Piece{0.0, *f.replace}};
    if (pieces.empty())
        return;
    if (f.longBody > 0)
        pieces = {Piece{pieces.front().at, model_->startChar() + filler(f.longBody) + "\r"}};
    if (f.dropCr)
        for (Piece &p : pieces)
            if (!p.bytes.empty() && p.bytes.back() == '\r')
                p.bytes.pop_back();
    if (f.noise > 0)
        pieces.front().bytes.insert(0, std::string(static_cast<size_t>(f.noise), '*'));
    if (f.twice) {
        // The copy leaves with the last bytes of the answer, in the same
        // write, as a recorder that repeats itself at once puts it on the
        // line; with a byte gap it follows byte by byte.
        std::string copy;
        for (const Piece &p : pieces)
            copy += p.bytes;
        if (f.byteGap > 0)
            pieces.push_back(Piece{pieces.back().at, copy});
        else
            pieces.back().bytes += copy;
    }

    // Into the output queue, keeping it in order: the line carries one
    // answer after the other.
    std::vector<Out> outs;
    double last = out_.empty() ? now : out_.back().due;
    for (const Piece &p : pieces) {
        double due = std::max(now + f.delay + p.at, last);
        if (f.byteGap > 0) {
            for (size_t i = 0; i < p.bytes.size(); ++i) {
                if (!outs.empty() || !out_.empty())
                    due = std::max(due, last + f.byteGap);
                outs.push_back(Out{due, std::string(1, p.bytes[i])});
                last = due;
            }
        } else if (!p.bytes.empty()) {
            outs.push_back(Out{due, p.bytes});
            last = due;
        }
    }
    if (f.vanishMidReply) {
        size_t total = 0;
        for (const Out &o : outs)
            total += o.bytes.size();
        size_t cut = std::max<size_t>(1, total / 2), seen = 0;
        for (size_t i = 0; i < outs.size(); ++i) {
            if (seen + outs[i].bytes.size() >= cut) {
                outs[i].bytes.resize(cut - seen);
                outs.resize(i + 1);
                // A moment later, so the bytes sent before really arrive.
                outs.push_back(Out{outs[i].due + 0.1, std::string(), true});
                break;
            }
            seen += outs[i].bytes.size();
        }
    }
    for (Out &o : outs)
        out_.push_back(std::move(o));
}

void SimUnit::writeDue(double now)
{
    while (master_ >= 0 && !out_.empty() && out_.front().due <= now) {
        Out &o = out_.front();
        if (o.vanish) {
            closePty();
            return;
        }
        ssize_t n = o.bytes.empty() ? 0 : ::write(master_, o.bytes.data(), o.bytes.size());
        if (n < 0) {
            if (errno == EAGAIN || errno == EINTR)
                return; // the pty is full: go on when it takes more
            out_.pop_front(); // nobody to take it
            continue;
        }
        std::string done = o.bytes.substr(0, static_cast<size_t>(n));
        for (char ch : done)
            tx_.push_back(RxByte{static_cast<unsigned char>(ch), now});
        trim(tx_, kByteLogCap);
        if (trace_ && !done.empty())
            trace_("tx", done);
        if (static_cast<size_t>(n) < o.bytes.size()) {
            o.bytes.erase(0, static_cast<size_t>(n));
            return;
        }
        out_.pop_front();
    }
}

void SimUnit::run()
{
    std::unique_lock<std::mutex> lk(m_);
    bool hungUp = false;
    while (!stop_) {
        if (vanishReq_) {
            vanishReq_ = false;
            closePty();
        }
        double now = steadySeconds();
        int fd = master_;
        // Output already due at this point is output the pty would not take.
        bool pendingWrite = fd >= 0 && !out_.empty() && out_.front().due <= now;
        int timeout = -1;
        if (fd >= 0 && !out_.empty())
            timeout = pendingWrite ? 20 : msUntil(out_.front().due, now);
        // No program on the slave: the master reports a hang-up until one
        // opens it, so look again in a while instead of spinning.
        if (hungUp && fd >= 0)
            timeout = timeout < 0 ? 20 : std::min(timeout, 20);
        pollfd fds[2];
        nfds_t nfds = 1;
        fds[0] = pollfd{wakeRead_, POLLIN, 0};
        if (fd >= 0 && !hungUp) {
            fds[1] = pollfd{fd, static_cast<short>(POLLIN | (pendingWrite ? POLLOUT : 0)), 0};
            nfds = 2;
        }
        lk.unlock();
        int r = ::poll(fds, nfds, timeout);
        lk.lock();
        if (stop_)
            break;
        if (r > 0 && (fds[0].revents & POLLIN)) {
            char buf[64];
            while (::read(wakeRead_, buf, sizeof buf) > 0) {
            }
        }
        hungUp = false;
        if (fd >= 0 && fd == master_) {
            char buf[4096];
            ssize_t n = ::read(fd, buf, sizeof buf);
            if (n > 0)
                onBytes(buf, static_cast<size_t>(n), steadySeconds());
            else if (n < 0 && errno == EIO)
                hungUp = true;
        }
        if (master_ >= 0)
            writeDue(steadySeconds());
    }
}

} // namespace unitsim
