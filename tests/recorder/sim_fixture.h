// The recorder program's link to a simulated temperature/humidity recorder
// on a pseudo-terminal attached as COM7, with the data lock, a small main
// panel, the scripted popups and the event history recorded.
#pragma once

#include "comms.h"
#include "program_state.h"
#include "controls.h"
#include "cycle.h"
#include "device_record.h"
#include "edition.h"
#include "hist_record.h"
#include "histbuf.h"
#include "identify.h"
#include "interface.h"
#include "locks.h"
#include "monitor.h"
#include "panels.h"
#include "popup_script.h"
#include "pump.h"
#include "serial.h"
#include "stripchart.h"
#include "unitsim.h"

#include "data/cycpanel_ids.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <initializer_list>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

// A recorder whose answers to chosen lines are bent: `lines` replaces the
// answer to one exact command line ("ma35"), `afterMa` the answer to the
// "mo" that reads the address selected by that "ma" (keyed by address).
class BentRecorder : public unitsim::FoskRecorder {
public:
    unitsim::Reply answer(const std::string &line) override
    {
        unitsim::Reply r = FoskRecorder::answer(line);
        std::lock_guard<std::mutex> g(m);
        if (line.rfind("ma", 0) == 0)
            selected = line.substr(2);
        auto bend = [&](const std::string &bytes) {
            r.pieces.clear();
            if (!bytes.empty())
                r.pieces.push_back(unitsim::Piece{0.0, bytes});
        };
        if (auto it = lines.find(line); it != lines.end())
            bend(it->second);
        else if (line == "mo")
            if (auto a = afterMa.find(selected); a != afterMa.end())
                bend(a->second);
        return r;
    }
    void bendLine(const std::string &line, const std::string &bytes)
    {
        std::lock_guard<std::mutex> g(m);
        lines[line] = bytes;
    }
    void bendRead(int address, const std::string &bytes)
    {
        std::lock_guard<std::mutex> g(m);
        afterMa[std::to_string(address)] = bytes;
    }

private:
    std::mutex m;
    std::map<std::string, std::string> lines, afterMa;
    std::string selected;
};

class SimTest : public ::testing::Test {
protected:
    static constexpr int COM = 7;

    SimTest() : sim(std::make_unique<BentRecorder>()) {}

    void SetUp() override
    {
        std::string dir = std::string(std::getenv("KORVO_TEST_SOURCE_DIR")) + "/tests/recorder/data";
        setenv("KORVO_UI_DIR", dir.c_str(), 1);
        RegisterStripChartControl();
        ResetRecorderState();
        UseEdition(FoskEdition());
        comMgr.comPort = COM;
        ASSERT_EQ(CmtNewLock(nullptr, 0, &lockHandle), 0);
        histRecord.start();
        ASSERT_TRUE(sim.present());
        ASSERT_EQ(sim.attach(COM), COM);
        ASSERT_EQ(OpenTheComport(COM, 9600), 0);
    }
    void TearDown() override
    {
        comMgr.state = STATE_NO_UNIT;
        CloseCom(COM);
        histRecord.stop();
        if (mainPanel > 0)
            DiscardPanel(mainPanel);
        mainPanel = 0;
        CmtDiscardLock(lockHandle);
        lockHandle = 0;
    }

    void loadPanel()
    {
        RegisterPanelIds("cycpanel.uir", CycPanelIds, int(std::size(CycPanelIds)));
        mainPanel = LoadPanel(0, "cycpanel.uir", PANEL);
        ASSERT_GT(mainPanel, 0);
    }
    BentRecorder &unit() { return static_cast<BentRecorder &>(sim.model()); }

    std::vector<std::pair<int, std::string>> histLines() { return histRecord.lines(); }
    void clearHist() { histRecord.clear(); }
    static bool EndsWith(const std::string &line, const std::string &text)
    {
        return HistRecord::endsWith(line, text);
    }
    int countLines(int kind, const std::string &text) { return histRecord.count(kind, text); }

    template <typename T>
    static T ctrlValue(int panel, int control)
    {
        T v{};
        GetCtrlVal(panel, control, &v);
        return v;
    }
    double ctrlDouble(int control) { return ctrlValue<double>(mainPanel, control); }
    int ctrlInt(int control) { return ctrlValue<int>(mainPanel, control); }
    std::string ctrlText(int control)
    {
        char buf[256] = {};
        GetCtrlValString(mainPanel, control, buf, sizeof buf);
        return buf;
    }

    unitsim::SimUnit sim;
    PopupScript popups;
    HistRecord histRecord;
};

// The command lines of a handshake that reads every register: the
// identification, then "ma"/"mo" for each register of the memory map, the
// pen scales and the calibration.
inline std::vector<std::string> HandshakeLines(
    std::initializer_list<int> addresses = {35, 64, 65, 66, 67, 68, 69, 70, 71, 72, 73})
{
    std::vector<std::string> lines{"sv"};
    for (int a : addresses) {
        lines.push_back("ma" + std::to_string(a));
        lines.push_back("mo");
    }
    lines.push_back("ps");
    lines.push_back("hh");
    return lines;
}

// Puts a line into the receive buffer as the receive callback leaves it: the
// bytes read, then the buffer's fill (no terminating zero).
inline void SetRx(const std::string &bytes)
{
    MsgRx.fill(static_cast<char>(0xFF));
    for (size_t i = 0; i < bytes.size() && i < MsgRx.size(); ++i)
        MsgRx[i] = bytes[i];
}
