// A device link set up as the temperature/humidity program sets it up, on a
// pseudo-terminal attached as COM5, with the popups and the event history
// recorded.
#pragma once

#include "comms.h"
#include "command_table.h"
#include "histbuf.h"
#include "interface.h"
#include "popup_script.h"
#include "pty_peer.h"
#include "pump.h"
#include "serial.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// Gives each link test its own device record and pseudo-terminal peer, and records history lines,
// popups and handled messages. SetUp points the link at the record's fields and the static
// handlers; the test then calls open() itself, after any change to the profile. TearDown closes
// the port while those members still exist.
struct LinkRecord {
    std::atomic<int> comPort{5};
    double writeTimeout = 0.0;
    std::atomic<std::uint8_t> rxWatchdog{0};
};

class LinkTest : public ::testing::Test {
protected:
    // Written by static handlers that have no fixture object; they outlive a test, so SetUp resets
    // them.
    static inline std::atomic<int> handled{0};
    static inline std::atomic<int> ledRed{0};
    static inline std::string lastHandled;

    static int countingHandler()
    {
        lastHandled.assign(MsgRx.data(), MsgRx.size());
        // Raised after the copy, so a test that waits on this count finds lastHandled already
        // filled.
        ++handled;
        return 0;
    }
    static void countingLed(int code)
    {
        if (code == 2)
            ++ledRed;
    }

    void SetUp() override
    {
        handled = 0;
        ledRed = 0;
        lastHandled.clear();
        LinkProfile p;
        p.commands = FoskCommands;
        p.watchdogReload = 40;
        p.processComCallback = countingHandler;
        p.commLed = countingLed;
        LinkSetup(p, LinkDevice{&rec.comPort, &rec.writeTimeout, &rec.rxWatchdog});
        SetHistObserver([this](int kind, const std::string &line) {
            std::lock_guard<std::mutex> g(histMutex);
            hist.push_back({kind, line});
        });
        peer = std::make_unique<PtyPeer>(5);
    }
    void TearDown() override
    {
        CloseCom(5);
        // The observer captured this fixture's address, so it must be gone before the fixture is
        // destroyed.
        SetHistObserver(nullptr);
    }

    void open() { ASSERT_EQ(OpenTheComport(5, 9600), 0); }

    std::vector<std::pair<int, std::string>> histLines()
    {
        // The copy is made under the lock, so callers can walk it while another thread logs.
        std::lock_guard<std::mutex> g(histMutex);
        return hist;
    }
    int errLines()
    {
        int n = 0;
        for (auto &l : histLines())
            n += l.first == HIST_ERR;
        return n;
    }

    LinkRecord rec;
    PopupScript popups;
    std::unique_ptr<PtyPeer> peer;
    std::mutex histMutex;
    std::vector<std::pair<int, std::string>> hist;
};
