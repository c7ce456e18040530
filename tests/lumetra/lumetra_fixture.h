// The configurator's modules with its real main panel and event log, the
// scripted popups, and a simulated wireless unit on a pseudo-terminal
// attached as COM7 at 115200 baud.
#pragma once

#include "../../ui/history_ids.h"
#include "../../ui/lumetra_ids.h"
#include "comms.h"
#include "controls.h"
#include "device_record.h"
#include "hist_record.h"
#include "histbuf.h"
#include "interface.h"
#include "panels.h"
#include "popup_script.h"
#include "protocol.h"
#include "pump.h"
#include "serial.h"
#include "startup.h"
#include "unit_controls.h"
#include "unitsim.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

// SetUp loads the panels and attaches the simulated unit but leaves the port closed, so a test can
// set up the unit or its faults first. It then opens the port itself or calls identify(), acts
// through press() or the protocol calls, and compares the controls, popups, history lines and
// received commands.
class LumetraTest : public ::testing::Test {
protected:
    static constexpr int COM = 7;
    using Kind = unitsim::WirelessUnit::Kind;

    explicit LumetraTest(Kind kind = Kind::Transmitter, int band = 900)
        : sim(std::make_unique<unitsim::WirelessUnit>(kind, band))
    {
    }

    void SetUp() override
    {
        // KORVO_TEST_SOURCE_DIR has to be set: a std::string cannot be built from the null that
        // getenv gives otherwise.
        setenv("KORVO_UI_DIR", (std::string(std::getenv("KORVO_TEST_SOURCE_DIR")) + "/ui").c_str(), 1);
        ResetDeviceRecord();
        UseLumetra(LumetraProgram());
        comMgr.comPort = COM;
        histRecord.start();
        mainPanel = LoadPanel(0, "lumetra.uir", PANEL);
        ASSERT_GT(mainPanel, 0);
        historyHandle = LoadPanel(0, "history.uir", HISTORY);
        ASSERT_GT(historyHandle, 0);
        magicmsg__ = LoadPanel(mainPanel, "lumetra.uir", MAGICMSG);
        comMgr.itx = ctrlInt(PANEL_ITX);
        ASSERT_TRUE(sim.present());
        ASSERT_EQ(sim.attach(COM), COM);
    }
    void TearDown() override
    {
        // A test may have pointed comPort elsewhere, such as at 29, so the unit's own port is
        // closed as well.
        CloseCom(comMgr.comPort);
        CloseCom(COM);
        histRecord.stop();
        // TearDown also runs when an ASSERT ended SetUp early, so a panel may not have been
        // loaded. The handles are zeroed afterwards because they outlive the fixture.
        if (mainPanel > 0)
            DiscardPanel(mainPanel);
        if (historyHandle > 0)
            DiscardPanel(historyHandle);
        mainPanel = historyHandle = magicmsg__ = 0;
    }

    unitsim::WirelessUnit &unit() { return *sim.wireless(); }
    // The port opened as the start-up opens it, and the unit identified.
    void identify()
    {
        // A failed ASSERT leaves only identify(), not the test that called it; the test goes on
        // with a unit that was not identified.
        ASSERT_EQ(OpenTheComport(COM, LUMETRA_BAUD), 0);
        ASSERT_EQ(FindUnit(), 1);
        // Drops the "vr" that FindUnit just sent, so that a test's list of commands starts with
        // its own.
        sim.clearReceived();
        popups.clear();
        clearHist();
    }

    std::vector<std::pair<int, std::string>> histLines() { return histRecord.lines(); }
    void clearHist() { histRecord.clear(); }
    static bool EndsWith(const std::string &line, const std::string &text)
    {
        return HistRecord::endsWith(line, text);
    }
    int countLines(int kind, const std::string &text) { return histRecord.count(kind, text); }
    // The texts of the popups seen so far, in order.
    std::vector<std::string> popupTexts()
    {
        std::vector<std::string> out;
        for (const PopupRequest &r : popups.seen())
            out.push_back(r.text);
        return out;
    }

    double ctrlDouble(int control, int panel = 0)
    {
        double v = 0;
        GetCtrlVal(panel ? panel : mainPanel, control, &v);
        return v;
    }
    int ctrlInt(int control, int panel = 0)
    {
        int v = 0;
        GetCtrlVal(panel ? panel : mainPanel, control, &v);
        return v;
    }
    std::string ctrlText(int control, int panel = 0)
    {
        char buf[256] = {};
        GetCtrlValString(panel ? panel : mainPanel, control, buf, sizeof buf);
        return buf;
    }
    int dimmed(int control)
    {
        // -1 is neither dimmed nor undimmed, so a read that leaves d untouched fails a check for 0
        // or 1.
        int d = -1;
        GetCtrlAttribute(mainPanel, control, ATTR_DIMMED, &d);
        return d;
    }
    std::string runLabel()
    {
        // This call is given no buffer size, unlike the one in ctrlText: the label and its
        // terminator have to fit in 64 bytes.
        char buf[64] = {};
        GetCtrlAttribute(mainPanel, PANEL_RUN, ATTR_LABEL_TEXT, buf);
        return buf;
    }
    std::string title()
    {
        char buf[256] = {};
        GetPanelAttribute(mainPanel, ATTR_TITLE, buf);
        return buf;
    }
    int press(int control) { return SimulateUserEvent(mainPanel, control, EVENT_COMMIT, 0, 0); }

    // Members are destroyed in reverse order, so the simulated unit goes last, after the history
    // record and the popup script.
    unitsim::SimUnit sim;
    PopupScript popups;
    HistRecord histRecord;
};

class ReceiverTest : public LumetraTest {
protected:
    ReceiverTest() : LumetraTest(Kind::Receiver, 868) {}
};
