/*
 * Plays one wave sound and one looping square-wave tone through Qt, and keeps a record of the
 * calls. Callers on any thread leave their wish in atomics (the wanted frequency, a rising number
 * per wave request) and hand the work to the interface thread, which alone touches the Qt audio
 * objects in backend. The wave path reports back by raising waveDone, which a synchronous
 * PlayWaveFile polls until its own number is reached. The tone path carries no value in the posted
 * call: applyTone reads the wanted frequency when it runs, so the latest wish wins.
 */
#include "sound.h"

#include "interface.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QAudioSink>
#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QIODevice>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QUrl>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace {
// ---- record of calls ----------------------------------------------------
constexpr std::size_t kLogLimit = 1000;
// Guards callLog, which callers on different threads append to, copy and clear.
std::mutex logMutex;
std::deque<std::string> callLog;

void logCall(std::string entry)
{
    std::lock_guard lk(logMutex);
    callLog.push_back(std::move(entry));
    while (callLog.size() > kLogLimit)
        callLog.pop_front();
}

// ---- state shared with the callers' threads ---------------------------
std::atomic<unsigned> toneWanted{0};        // 0 = off
// Set by the caller before the sound really starts, cleared by markWaveDone once the newest
// request has ended.
std::atomic<bool> wavePlaying{false};
std::atomic<std::uint64_t> waveIssued{0};   // sequence of the last play request
std::atomic<std::uint64_t> waveDone{0};     // every request up to this one has ended

// Raises waveDone to seq but never lowers it: a failed exchange reloads cur, and the loop ends
// once cur has reached seq. With waveIssued 5 and waveDone 3, seq 4 lifts waveDone to 4 and leaves
// wavePlaying set, since request 5 is still open.
void markWaveDone(std::uint64_t seq)
{
    std::uint64_t cur = waveDone.load();
    while (cur < seq && !waveDone.compare_exchange_weak(cur, seq)) {
    }
    if (seq >= waveIssued.load())
        wavePlaying = false;
}

void onInterface(std::function<void()> call)
{
    if (OnInterfaceThread())
        call();
    else
        PostToInterfaceThread(std::move(call));
}

// ---- the tone: one second of square wave, played round and round -------
class ToneSource : public QIODevice {
public:
    // Samples are high while floor(2*i*f/rate) is even. At 48000 samples and 1000 Hz that gives i
    // = 0..23 high, 24..47 low, then high again.
    ToneSource(const QAudioFormat &format, unsigned frequency)
    {
        const int rate = std::max(1, format.sampleRate());
        const int channels = std::max(1, format.channelCount());
        const int bytes = format.bytesPerSample();
        // Above half the sample rate a square wave can't be represented, so higher frequencies are
        // capped there.
        const std::uint64_t f = std::min<std::uint64_t>(frequency, rate / 2);
        // A whole second holds a whole number of periods of an integer
        // frequency, so the buffer loops without a click.
        buffer_.resize(qsizetype(rate) * channels * bytes);
        char *out = buffer_.data();
        constexpr double amplitude = 0.25;
        for (std::uint64_t i = 0; i < std::uint64_t(rate); ++i) {
            const bool high = ((2 * i * f) / rate) % 2 == 0;
            const double v = high ? amplitude : -amplitude;
            for (int c = 0; c < channels; ++c) {
                switch (format.sampleFormat()) {
                case QAudioFormat::UInt8: {
                    // Unsigned samples rest at 128, so the two levels are 159 and 96; the signed
                    // formats swing around 0.
                    auto s = std::uint8_t(128 + v * 127);
                    std::memcpy(out, &s, 1);
                    break;
                }
                case QAudioFormat::Int16: {
                    auto s = std::int16_t(v * 32767);
                    std::memcpy(out, &s, 2);
                    break;
                }
                case QAudioFormat::Int32: {
                    auto s = std::int32_t(v * 2147483647.0);
                    std::memcpy(out, &s, 4);
                    break;
                }
                case QAudioFormat::Float: {
                    auto s = float(v);
                    std::memcpy(out, &s, 4);
                    break;
                }
                default:
                    std::memset(out, 0, bytes);
                    break;
                }
                out += bytes;
            }
        }
        open(QIODevice::ReadOnly);
    }

    bool isSequential() const override { return true; }
    // The loop has no end, so the whole buffer counts as available whatever pos_ is.
    qint64 bytesAvailable() const override { return buffer_.size() + QIODevice::bytesAvailable(); }

protected:
    // Fills the request completely, wrapping as often as needed. With a 96000-byte buffer at pos_
    // 95000, a request of 4000 copies 1000 bytes, then 3000 from the start, and leaves pos_ at
    // 3000. An empty buffer must return early, or the loop would make no progress.
    qint64 readData(char *data, qint64 maxlen) override
    {
        if (buffer_.isEmpty())
            return 0;
        qint64 done = 0;
        while (done < maxlen) {
            qint64 n = std::min<qint64>(maxlen - done, buffer_.size() - pos_);
            std::memcpy(data + done, buffer_.constData() + pos_, size_t(n));
            done += n;
            pos_ = (pos_ + n) % buffer_.size();
        }
        return done;
    }
    qint64 writeData(const char *, qint64) override { return -1; }

private:
    QByteArray buffer_;
    qint64 pos_ = 0;
};

// ---- interface-thread back end -------------------------------------------
struct Backend {
    bool probed = false;
    bool haveOutput = false;
    QAudioDevice device;
    QSoundEffect *effect = nullptr;
    // A play is wanted but the file is still loading; the statusChanged handler starts it.
    bool pendingPlay = false;
    // The request that the effect is working for, which its signals mark as done.
    std::uint64_t currentSeq = 0;
    QAudioSink *sink = nullptr;
    ToneSource *tone = nullptr;
    // The frequency last applied, kept even when no output could be opened, so the same wish isn't
    // tried again.
    unsigned toneOn = 0;
};
Backend backend;  // touched on the interface thread only

// Runs on the interface thread and takes no lock. The sink goes first because it reads from the
// tone source.
void stopToneLocked()
{
    if (backend.sink) {
        backend.sink->stop();
        delete backend.sink;
        backend.sink = nullptr;
    }
    delete backend.tone;
    backend.tone = nullptr;
    backend.toneOn = 0;
}

// Runs while the application object is being destroyed. Resetting backend clears probed too, and
// marking the newest request done releases a thread that still waits for its sound.
void teardown()
{
    stopToneLocked();
    delete backend.effect;
    backend = Backend{};
    markWaveDone(waveIssued.load());
}

// Looks for the default output once and keeps the answer, so a device that appears later isn't
// picked up until teardown has reset backend.
bool probe()
{
    if (!backend.probed) {
        backend.probed = true;
        backend.device = QMediaDevices::defaultAudioOutput();
        backend.haveOutput = !backend.device.isNull();
        qAddPostRoutine(teardown);  // before the application goes away
    }
    return backend.haveOutput;
}

void applyTone()
{
    const unsigned want = toneWanted.load();
    // Posted calls may pile up: after 440 and 880 in quick succession the first run may already
    // apply 880, and the second ends here.
    if (want == backend.toneOn)
        return;
    stopToneLocked();
    if (want == 0)
        return;
    backend.toneOn = want;
    if (!probe())
        return;
    QAudioFormat format;
    format.setSampleRate(48000);
    format.setChannelCount(1);
    format.setSampleFormat(QAudioFormat::Int16);
    if (!backend.device.isFormatSupported(format))
        format = backend.device.preferredFormat();
    if (!format.isValid())
        return;
    backend.tone = new ToneSource(format, want);
    backend.sink = new QAudioSink(backend.device, format);
    backend.sink->start(backend.tone);  // a failure just leaves it silent
}

// Needs probe to have run, since the effect is bound to backend.device when it is created.
QSoundEffect *effect()
{
    if (!backend.effect) {
        backend.effect = new QSoundEffect(backend.device);
        QObject::connect(backend.effect, &QSoundEffect::statusChanged, [] {
            QSoundEffect *e = backend.effect;
            if (e->status() == QSoundEffect::Ready && backend.pendingPlay) {
                backend.pendingPlay = false;
                e->play();
            } else if (e->status() == QSoundEffect::Error) {
                // A file that can't be decoded ends its request here, so a synchronous caller
                // doesn't wait out its time limit.
                backend.pendingPlay = false;
                markWaveDone(backend.currentSeq);
            }
        });
        QObject::connect(backend.effect, &QSoundEffect::playingChanged, [] {
            if (!backend.effect->isPlaying() && !backend.pendingPlay)
                markWaveDone(backend.currentSeq);
        });
    }
    return backend.effect;
}

void stopWave()
{
    // Cleared before the stop, so a load that finishes later doesn't start the sound after all.
    backend.pendingPlay = false;
    if (backend.effect)
        backend.effect->stop();
    markWaveDone(waveIssued.load());
}

void startWave(const QString &path, bool loop, std::uint64_t seq)
{
    if (seq < waveIssued.load())
        return;  // a later request has superseded this one
    if (!probe()) {
        markWaveDone(seq);
        return;
    }
    QSoundEffect *e = effect();
    backend.pendingPlay = false;
    e->stop();  // the previous sound ends here
    // Also ends requests that were skipped as superseded: if 4 and 5 were overtaken by 6, marking
    // 5 releases the waiters of both.
    markWaveDone(seq - 1);
    // Set only after the stop, so that a signal raised by stopping is credited to the older
    // request.
    backend.currentSeq = seq;
    e->setLoopCount(loop ? QSoundEffect::Infinite : 1);
    const QUrl url = QUrl::fromLocalFile(path);
    if (e->source() != url)
        e->setSource(url);
    if (e->status() == QSoundEffect::Ready) {
        e->play();
    } else if (e->status() == QSoundEffect::Error) {
        markWaveDone(seq);
    } else {
        backend.pendingPlay = true;
    }
}

// Length of a PCM wave file from its header, in seconds; -1 if unknown.
double waveSeconds(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    // Only the first 4096 bytes are searched; a data chunk that begins later gives -1.
    const QByteArray head = f.read(4096);
    auto u32 = [&](qsizetype at) -> std::uint32_t {
        if (at + 4 > head.size())
            return 0;
        auto p = reinterpret_cast<const unsigned char *>(head.constData() + at);
        return p[0] | (p[1] << 8) | (p[2] << 16) | (std::uint32_t(p[3]) << 24);
    };
    if (head.size() < 12 || !head.startsWith("RIFF") || head.mid(8, 4) != "WAVE")
        return -1;
    std::uint32_t byteRate = 0;
    for (qsizetype at = 12; at + 8 <= head.size();) {
        const QByteArray id = head.mid(at, 4);
        const std::uint32_t size = u32(at + 4);
        // The byte rate lies 8 bytes into the chunk's body, after its 8-byte header. A rate of
        // 88200 and a data size of 44100 give 0.5 s.
        if (id == "fmt ")
            byteRate = u32(at + 16);
        else if (id == "data")
            return byteRate ? double(size) / byteRate : -1;
        // RIFF chunks are padded to an even length, hence the extra byte after an odd size.
        at += 8 + qsizetype(size) + (size & 1);
    }
    return -1;
}
} // namespace

int PlayWaveFile(const char *file, int async, int loop, int interrupt)
{
    if (!file || !*file) {
        logCall("wave:stop");
        onInterface(stopWave);
        return 1;
    }
    logCall(std::string("wave:") + file);
    const QFileInfo info(QString::fromLocal8Bit(file));
    if (!info.isFile() || !info.isReadable())
        return 0;  // no default sound
    if (!interrupt && wavePlaying)
        return 0;
    if (!QCoreApplication::instance())
        return 1;  // nothing to play on; the call itself is fine
    // Made absolute now, because the working directory may change before the interface thread gets
    // to the file.
    const QString path = info.absoluteFilePath();
    const std::uint64_t seq = ++waveIssued;
    // Set before posting, so that an interrupt 0 call made right afterwards already finds a sound
    // playing.
    wavePlaying = true;
    onInterface([path, loop, seq] { startWave(path, loop != 0, seq); });
    if (async || loop)
        return 1;

    // Synchronous: wait for the end, no longer than the file lasts (plus a
    // margin; 10 s when its header gives no length).
    double limit = waveSeconds(path);
    // A 2 s file waits at most 2.5 s, a 90 s file at most 60 s.
    limit = limit < 0 ? 10.0 : std::min(limit + 0.5, 60.0);
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(limit);
    const bool interfaceThread = OnInterfaceThread();
    while (waveDone.load() < seq && std::chrono::steady_clock::now() < end) {
        // The sound is driven by this very thread, so its events must be processed or the end
        // would never be seen. User input is left out of it.
        if (interfaceThread)
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 10);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (interfaceThread)
        HandBackHeldInput();
    return 1;
}

int StartPCSound(unsigned int frequency)
{
    if (frequency == 0)
        return StopPCSound();
    logCall("tone:" + std::to_string(frequency));
    // The exchange yields the previous frequency, so only a real change costs a call to the
    // interface thread.
    if (toneWanted.exchange(frequency) != frequency)
        onInterface(applyTone);
    return 0;
}

int StopPCSound(void)
{
    logCall("tone:stop");
    if (toneWanted.exchange(0) != 0)
        onInterface(applyTone);
    return 0;
}

bool PCSoundPlaying(void)
{
    return toneWanted.load() != 0;
}

std::vector<std::string> SoundCallLog(void)
{
    std::lock_guard lk(logMutex);
    return {callLog.begin(), callLog.end()};
}

void ClearSoundCallLog(void)
{
    std::lock_guard lk(logMutex);
    callLog.clear();
}
