// The process-signal program with its real panels (offscreen), its
// description in use, the data lock, the scripted popups, the event history
// recorded, and a simulated process-signal recorder attached as COM9.
#pragma once

#include "kelt.h"

#include "edition_fixture.h"
#include "panels.h"
#include "pump.h"

#include "../../ui/zelkkelt_ids.h"

#include <string>
#include <vector>

class KeltTest : public EditionTest {
protected:
    static constexpr int COM = 9;

    KeltTest() : EditionTest("kelt", COM) {}

    void SetUp() override
    {
        EditionTest::SetUp();
        if (HasFatalFailure())
            return;
        kelt::keltMgr = kelt::KeltRecord{};
        UseEdition(kelt::KeltEdition());
        unit().setHomingSeconds(0.0);
        unit().setEraseSeconds(0.0);
        attach();
    }
    void TearDown() override
    {
        EditionTest::TearDown();
        if (settingsPanel > 0)
            DiscardPanel(settingsPanel);
        if (mainPanel > 0)
            DiscardPanel(mainPanel);
        mainPanel = settingsPanel = genTab = chartTab = scaleTab = 0;
        magicmsg__ = 0;
        PumpFor(0.01);
        discardLock();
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

    // The texts of the message popups shown, in order.
    std::vector<std::string> messages()
    {
        std::vector<std::string> out;
        for (const PopupRequest &r : popups.seen())
            if (r.kind == "message")
                out.push_back(r.title + ": " + r.text);
        return out;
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
};
