// The pH program's functions against the simulated pH recorder on a
// pseudo-terminal attached as COM7, with the program's own panels, the
// data lock, the scripted popups and the event history recorded.
#pragma once

#include "chartlog.h"
#include "comms.h"
#include "controls.h"
#include "device_record.h"
#include "edition.h"
#include "histbuf.h"
#include "identify.h"
#include "locks.h"
#include "panels.h"
#include "popup_script.h"
#include "serial.h"
#include "sibo.h"
#include "stripchart.h"
#include "unitsim.h"

#include "../../ui/recorder_ids.h"
#include "../../ui/zelksibo_ids.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

class SiboTest : public ::testing::Test {
protected:
    static constexpr int COM = 7;

    SiboTest() : sim("sibo") {}

    void SetUp() override
    {
        std::string dir = std::string(std::getenv("KORVO_TEST_SOURCE_DIR")) + "/ui";
        setenv("KORVO_UI_DIR", dir.c_str(), 1);
        RegisterStripChartControl();
        ResetDeviceRecord();
        sibo::phRecord = {};
        sibo::calFlags = 0;
        UseEdition(sibo::SiboEdition());
        SetChartLogHooks({sibo::SaveChart, sibo::CloseChartLog});
        comMgr.comPort = COM;
        ASSERT_EQ(CmtNewLock(nullptr, 0, &lockHandle), 0);
        SetHistObserver([this](int kind, const std::string &line) {
            std::lock_guard<std::mutex> g(histMutex);
            hist.emplace_back(kind, line);
        });
        ASSERT_TRUE(sim.present());
        ASSERT_EQ(sim.attach(COM), COM);
        ASSERT_EQ(OpenTheComport(COM, 9600), 0);
        mainPanel = LoadPanel(0, "zelksibo.uir", PANEL);
        ASSERT_GT(mainPanel, 0);
    }
    void TearDown() override
    {
        comMgr.state = STATE_NO_UNIT;
        CloseCom(COM);
        SetHistObserver(nullptr);
        SetChartLogHooks({});
        if (settingsPanel > 0)
            DiscardPanel(settingsPanel);
        settingsPanel = genTab = chartTab = scaleTab = 0;
        DiscardPanel(mainPanel);
        mainPanel = 0;
        CmtDiscardLock(lockHandle);
        lockHandle = 0;
    }

    // The settings dialog with its three pages, as the program loads it.
    void loadSettings()
    {
        settingsPanel = LoadPanel(0, "zelksibo.uir", SETTINGS);
        ASSERT_GT(settingsPanel, 0);
        GetPanelHandleFromTabPage(settingsPanel, SETTINGS_TAB, 0, &genTab);
        GetPanelHandleFromTabPage(settingsPanel, SETTINGS_TAB, 1, &chartTab);
        GetPanelHandleFromTabPage(settingsPanel, SETTINGS_TAB, 2, &scaleTab);
        ASSERT_GT(scaleTab, 0);
    }
    // The settings dialog with the calibration area opened by the password.
    void loadUnlockedSettings()
    {
        loadSettings();
        sibo::PasswordAccepted();
    }

    // Popups seen, in order, as "title|text".
    std::vector<std::string> popupTexts()
    {
        std::vector<std::string> out;
        for (const PopupRequest &r : popups.seen())
            if (r.kind == "message")
                out.push_back(r.title + "|" + r.text);
        return out;
    }
    std::string lastPopup()
    {
        std::vector<std::string> all = popupTexts();
        return all.empty() ? std::string() : all.back();
    }
    int countLines(int kind, const std::string &text)
    {
        std::lock_guard<std::mutex> g(histMutex);
        int n = 0;
        for (auto &[k, line] : hist)
            n += k == kind && line.size() >= text.size() &&
                 line.compare(line.size() - text.size(), text.size(), text) == 0;
        return n;
    }
    // The command lines the recorder received since the last call.
    std::vector<std::string> wire() { return sim.takeCommands(); }

    static void commit(int panel, int control) { SimulateUserEvent(panel, control, EVENT_COMMIT, 0, 0); }
    static std::string text(int panel, int control)
    {
        char buf[256] = {};
        GetCtrlValString(panel, control, buf, sizeof buf);
        return buf;
    }

    unitsim::SimUnit sim;
    PopupScript popups;
    std::mutex histMutex;
    std::vector<std::pair<int, std::string>> hist;
};

// Puts a line into the receive buffer as the receive callback leaves it.
inline void SetRx(const std::string &bytes)
{
    MsgRx.fill(static_cast<char>(0xFF));
    for (size_t i = 0; i < bytes.size() && i < MsgRx.size(); ++i)
        MsgRx[i] = bytes[i];
}
