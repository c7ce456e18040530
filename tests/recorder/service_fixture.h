// The settings dialog's service page (pen scales, calibration, memory) on the
// real panels against the simulated recorder. The wait message on the screen
// is noted as each command line reaches the recorder. The panels go into the
// program's own handles (settingsPanel, scaleTab, magicmsg__).
#pragma once

#include "sim_fixture.h"

#include "../../ui/recorder_ids.h"
#include "../../ui/recorder_settings_ids.h"

#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

class ServicePageTest : public SimTest {
protected:
    void SetUp() override
    {
        SimTest::SetUp();
        std::string ui = std::string(std::getenv("KORVO_TEST_SOURCE_DIR")) + "/ui";
        setenv("KORVO_UI_DIR", ui.c_str(), 1);
        settingsPanel = LoadPanel(0, "zelkfosk.uir", SETTINGS);
        ASSERT_GT(settingsPanel, 0);
        ASSERT_EQ(GetPanelHandleFromTabPage(settingsPanel, SETTINGS_TAB, 2, &scaleTab), 0);
        magicmsg__ = LoadPanel(0, "zelkfosk.uir", MAGICMSG);
        ASSERT_GT(magicmsg__, 0);
        // Called on the unit's thread.
        sim.setTrace([this](const char *dir, const std::string &) {
            if (std::string(dir) != "rx")
                return;
            char text[128] = {};
            GetCtrlValString(magicmsg__, MAGICMSG_TEXT, text, sizeof text);
            std::lock_guard<std::mutex> g(waitMutex);
            waitTexts.push_back(text);
        });
    }
    void TearDown() override
    {
        sim.setTrace(nullptr);
        DiscardPanel(magicmsg__);
        DiscardPanel(settingsPanel);
        magicmsg__ = settingsPanel = scaleTab = 0;
        SimTest::TearDown();
    }

    void press(CtrlCallbackPtr cb, int control = 0) { cb(scaleTab, control, EVENT_COMMIT, nullptr, 0, 0); }
    void clearWaitTexts()
    {
        std::lock_guard<std::mutex> g(waitMutex);
        waitTexts.clear();
    }
    bool waitVisible()
    {
        int v = 0;
        GetPanelAttribute(magicmsg__, ATTR_VISIBLE, &v);
        return v != 0;
    }
    std::vector<std::string> popupTexts()
    {
        std::vector<std::string> out;
        for (auto &p : popups.seen())
            out.push_back(p.kind + ":" + p.title + ":" + p.text);
        return out;
    }

    std::mutex waitMutex;
    std::vector<std::string> waitTexts;  // the wait message as each line arrived
};
