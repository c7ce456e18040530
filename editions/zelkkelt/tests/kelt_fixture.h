// The process-signal program with its real panels (offscreen), its
// description in use, the data lock, the scripted popups, the event history
// recorded, and a simulated process-signal recorder attached as COM9.
#pragma once

#include "kelt.h"

#include "comms.h"
#include "controls.h"
#include "device_record.h"
#include "histbuf.h"
#include "locks.h"
#include "panels.h"
#include "popup_script.h"
#include "pump.h"
#include "serial.h"
#include "stripchart.h"
#include "unitsim.h"

#include "../../../ui/zelkkelt_ids.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

class KeltTest : public ::testing::Test {
protected:
    static constexpr int COM = 9;

    KeltTest() : sim("kelt") {}

    void SetUp() override
    {
        const std::string dir = std::string(std::getenv("KORVO_TEST_SOURCE_DIR")) + "/ui";
        setenv("KORVO_UI_DIR", dir.c_str(), 1);
        RegisterStripChartControl();
        ResetDeviceRecord();
        kelt::keltMgr = kelt::KeltRecord{};
        UseEdition(kelt::KeltEdition());
        comMgr.comPort = COM;
        ASSERT_EQ(CmtNewLock(nullptr, 0, &lockHandle), 0);
        SetHistObserver([this](int kind, const std::string &line) {
            std::lock_guard<std::mutex> g(histMutex);
            hist.emplace_back(kind, line);
        });
        ASSERT_TRUE(sim.present());
        unit().setHomingSeconds(0.0);
        unit().setEraseSeconds(0.0);
        ASSERT_EQ(sim.attach(COM), COM);
    }
    void TearDown() override
    {
        comMgr.state = STATE_NO_UNIT;
        CloseCom(COM);
        SetHistObserver(nullptr);
        if (settingsPanel > 0)
            DiscardPanel(settingsPanel);
        if (mainPanel > 0)
            DiscardPanel(mainPanel);
        mainPanel = settingsPanel = genTab = chartTab = scaleTab = 0;
        magicmsg__ = 0;
        PumpFor(0.01);
        CmtDiscardLock(lockHandle);
        lockHandle = 0;
    }

    // The main panel, its wait message and the settings dialog of the
    // program's panel file.
    void loadPanels()
    {
        mainPanel = LoadPanel(0, "zelkkelt.uir", PANEL);
        ASSERT_GT(mainPanel, 0);
        magicmsg__ = LoadPanel(mainPanel, "zelkkelt.uir", MAGICMSG);
        settingsPanel = LoadPanel(0, "zelkkelt.uir", SETTINGS);
        ASSERT_GT(settingsPanel, 0);
        GetPanelHandleFromTabPage(settingsPanel, SETTINGS_TAB, 0, &genTab);
        GetPanelHandleFromTabPage(settingsPanel, SETTINGS_TAB, 1, &chartTab);
        GetPanelHandleFromTabPage(settingsPanel, SETTINGS_TAB, 2, &scaleTab);
    }
    void openPort() { ASSERT_EQ(OpenTheComport(COM, 9600), 0); }

    unitsim::KeltRecorder &unit() { return *sim.kelt(); }

    std::vector<std::pair<int, std::string>> histLines()
    {
        std::lock_guard<std::mutex> g(histMutex);
        return hist;
    }
    void clearHist()
    {
        std::lock_guard<std::mutex> g(histMutex);
        hist.clear();
    }
    static bool EndsWith(const std::string &line, const std::string &text)
    {
        return line.size() >= text.size() && line.compare(line.size() - text.size(), text.size(), text) == 0;
    }
    int countLines(int kind, const std::string &text)
    {
        int n = 0;
        for (auto &[k, line] : histLines())
            n += (k == kind && EndsWith(line, text));
        return n;
    }
    // The texts of the message popups shown, in order.
    std::vector<std::string> messages()
    {
        std::vector<std::string> out;
        for (const PopupRequest &r : popups.seen())
            if (r.kind == "message")
                out.push_back(r.title + ": " + r.text);
        return out;
    }

    static std::string text(int panel, int control)
    {
        char buf[256] = {};
        GetCtrlValString(panel, control, buf, sizeof buf);
        return buf;
    }
    template <typename T>
    static T value(int panel, int control)
    {
        T v{};
        GetCtrlVal(panel, control, &v);
        return v;
    }
    static void commit(int (*cb)(int, int, int, void *, int, int), int panel, int control)
    {
        cb(panel, control, EVENT_COMMIT, nullptr, 0, 0);
    }

    unitsim::SimUnit sim;
    PopupScript popups;
    std::mutex histMutex;
    std::vector<std::pair<int, std::string>> hist;
};
