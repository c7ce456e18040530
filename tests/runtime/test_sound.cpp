// Sound: wave files and the alarm tone degrade silently without audio, never
// block, and every call is recorded.
#include <gtest/gtest.h>

#include "sound.h"
#include "pump.h"

#include <chrono>
#include <cstdint>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {
// A mono 16-bit PCM wave file of the given length, in the working directory.
void writeWave(const std::string &name, double seconds)
{
    const std::uint32_t rate = 8000, frames = std::uint32_t(rate * seconds), data = frames * 2;
    std::ofstream f(name, std::ios::binary);
    auto u32 = [&](std::uint32_t v) { f.write(reinterpret_cast<const char *>(&v), 4); };
    auto u16 = [&](std::uint16_t v) { f.write(reinterpret_cast<const char *>(&v), 2); };
    f.write("RIFF", 4);
    u32(36 + data);
    f.write("WAVEfmt ", 8);
    u32(16);
    u16(1);
    u16(1);
    u32(rate);
    u32(rate * 2);
    u16(2);
    u16(16);
    f.write("data", 4);
    u32(data);
    for (std::uint32_t i = 0; i < frames; ++i)
        u16(std::uint16_t((i / 8) % 2 ? 3000 : -3000));
}

double timed(const std::function<void()> &call)
{
    auto t0 = std::chrono::steady_clock::now();
    call();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}
} // namespace

TEST(Sound, WaveFilesFromTheWorkingDirectory)
{
    ClearSoundCallLog();
    writeWave("Get Ready.wav", 0.3);

    // A missing file plays nothing, not even a default sound.
    EXPECT_EQ(PlayWaveFile("Vuzaz Ividuz.wav", 1, 0, 1), 0);
    EXPECT_EQ(PlayWaveFile("Get Ready.wav", 1, 0, 1), 1);
    PumpFor(0.1);
    // Synchronous play returns once the sound is over at the latest (or at
    // once without an audio output); looping and stopping never block.
    EXPECT_LT(timed([] { EXPECT_EQ(PlayWaveFile("Get Ready.wav", 0, 0, 1), 1); }), 1.5);
    EXPECT_LT(timed([] { EXPECT_EQ(PlayWaveFile("Get Ready.wav", 1, 1, 1), 1); }), 0.2);
    PumpFor(0.1);
    EXPECT_EQ(PlayWaveFile(nullptr, 0, 0, 0), 1);
    PumpFor(0.1);

    EXPECT_EQ(SoundCallLog(),
              (std::vector<std::string>{"wave:Vuzaz Ividuz.wav", "wave:Get Ready.wav", "wave:Get Ready.wav",
                                        "wave:Get Ready.wav", "wave:stop"}));
}

TEST(Sound, ToneStartAndStopAreIdempotentAndRecorded)
{
    ClearSoundCallLog();
    EXPECT_FALSE(PCSoundPlaying());
    StopPCSound();  // nothing playing: harmless
    for (int i = 0; i < 3; ++i) {
        StartPCSound(2500);
        EXPECT_TRUE(PCSoundPlaying());
        PumpFor(0.05);
    }
    StopPCSound();
    StopPCSound();
    EXPECT_FALSE(PCSoundPlaying());
    StartPCSound(2500);
    StartPCSound(0);  // no frequency: silence
    EXPECT_FALSE(PCSoundPlaying());
    PumpFor(0.05);
    EXPECT_EQ(SoundCallLog(), (std::vector<std::string>{"tone:stop", "tone:2500", "tone:2500", "tone:2500",
                                                        "tone:stop", "tone:stop", "tone:2500", "tone:stop"}));

    // The record keeps the latest calls only, so a 32-day run of ticks
    // cannot grow it without bound.
    for (int i = 0; i < 3000; ++i)
        i % 2 ? StopPCSound() : StartPCSound(2500);
    StartPCSound(1234);
    auto log = SoundCallLog();
    EXPECT_LE(log.size(), 1000u);
    EXPECT_GE(log.size(), 100u);
    EXPECT_EQ(log.back(), "tone:1234");
    StopPCSound();
    PumpFor(0.05);
}

TEST(SoundThreads, CallsFromAnotherThreadWhileTheInterfaceRuns)
{
    ClearSoundCallLog();
    writeWave("Get Ready.wav", 0.2);
    std::thread worker([] {
        for (int i = 0; i < 50; ++i) {
            i % 2 ? StopPCSound() : StartPCSound(2500);
            if (i % 10 == 0)
                PlayWaveFile("Get Ready.wav", 1, 0, 1);
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    });
    PumpUntil([] { return SoundCallLog().size() >= 55; }, 5.0);
    worker.join();
    PumpFor(0.1);
    EXPECT_FALSE(PCSoundPlaying());
    EXPECT_EQ(SoundCallLog().size(), 55u);
}
