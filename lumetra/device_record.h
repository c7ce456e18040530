// The configurator's device record and the main module's state: the panels,
// the interface timer's counters and the version.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>

struct ComManager {
    float temperature = 0;   // degrees Fahrenheit, as the unit reports it (tenths / 10)
    float humidity = 0;      // %RH
    std::int8_t ssi = 0;     // signal strength of a receiver
    std::array<char, 50> firmwareInfo{};  // the unit text of "vr", NUL-terminated
    std::uint8_t tempUnit = 0;            // 0 Fahrenheit, 1 Celsius; not saved
    int sound = 0;                        // registry "SOUND"
    std::atomic<int> comPort{0};          // registry "COM"; read by the device link
    double writeTimeout = 0.0;            // set by the link before each write; never assigned
    int showHistory = 0;                  // registry "HIST"
    std::atomic<std::uint8_t> rxWatchdog{0};  // the receive callback is never installed
    std::uint8_t linkOk = 0;  // 1 once the port opened at 115200, 0 after a failed opening
    int sid = 0;              // source identifier
    int did = 0;              // destination identifier (transmitters)
    int chn = 0;              // radio channel value
    int itx = 0;              // transmit interval; live reading every 2 x itx timer ticks
    std::uint8_t receiver = 0;  // 1 receiver, 0 transmitter
    std::uint8_t running = 0;   // live reading on
};

extern ComManager comMgr;

// Panels: main window, wait message (a child of the main panel), splash
// (0 once discarded) and the settings dialog (0 while it is closed).
extern int mainPanel;
extern int magicmsg__;
extern int intro;
extern int settingsPanel;

// Interface-timer ticks since the last live reading.
extern int readTicks;

inline constexpr const char VERSION[] = "1.04";
inline constexpr int LUMETRA_BAUD = 115200;

// Back to the state at load (for tests).
void ResetDeviceRecord(void);
