// The pH program's functions against the simulated pH recorder on a
// pseudo-terminal attached as COM7, with the program's own panels, the
// data lock, the scripted popups and the event history recorded.
#pragma once

#include "chartlog.h"
#include "edition.h"
#include "edition_fixture.h"
#include "identify.h"
#include "panels.h"
#include "sibo.h"

#include "../../ui/recorder_ids.h"
#include "../../ui/zelksibo_ids.h"

#include <string>
#include <vector>

class SiboTest : public EditionTest {
protected:
    static constexpr int COM = 7;

    SiboTest() : EditionTest("sibo", COM) {}

    void SetUp() override
    {
        EditionTest::SetUp();
        if (HasFatalFailure())
            return;
        sibo::phRecord = {};
        sibo::calFlags = 0;
        UseEdition(sibo::SiboEdition());
        attach();
        ASSERT_EQ(OpenTheComport(COM, 9600), 0);
        mainPanel = LoadPanel(0, "zelksibo.uir", PANEL);
        ASSERT_GT(mainPanel, 0);
    }
    void TearDown() override
    {
        EditionTest::TearDown();
        if (settingsPanel > 0)
            DiscardPanel(settingsPanel);
        settingsPanel = genTab = chartTab = scaleTab = 0;
        DiscardPanel(mainPanel);
        mainPanel = 0;
        discardLock();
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
    // The command lines the recorder received since the last call.
    std::vector<std::string> wire() { return sim.takeCommands(); }

    static void commit(int panel, int control) { SimulateUserEvent(panel, control, EVENT_COMMIT, 0, 0); }
};

// Puts a line into the receive buffer as the receive callback leaves it.
inline void SetRx(const std::string &bytes)
{
    MsgRx.fill(static_cast<char>(0xFF));
    for (size_t i = 0; i < bytes.size() && i < MsgRx.size(); ++i)
        MsgRx[i] = bytes[i];
}
