// Shared by the panel tests: the test panel file, a recorder of callbacks.
#pragma once

#include "controls.h"
#include "data/testpanel_ids.h"
#include "panels.h"
#include "pump.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

// Panel events carry 0 in ctrl. For menu events d1 holds the menu bar and d2 is 0.
struct UiEvent {
    int panel, ctrl, event;
    void *data;
    int d1, d2;
};

// What the callbacks of the test panel saw.
struct UiRecord {
    std::mutex m;
    std::vector<UiEvent> events;
    // The answer CtrlCB gives to EVENT_KEYPRESS; clear() leaves it as it is.
    int ctrlReturn = 0;
    // Returns a copy in order of arrival, so the caller can walk it without holding the lock while
    // callbacks go on adding events.
    std::vector<UiEvent> of(int event)
    {
        std::lock_guard<std::mutex> g(m);
        std::vector<UiEvent> out;
        for (const UiEvent &e : events)
            if (e.event == event)
                out.push_back(e);
        return out;
    }
    void clear()
    {
        std::lock_guard<std::mutex> g(m);
        events.clear();
    }
};

// One record serves the whole process, built on first use, and is shared by all the callbacks and
// tests.
inline UiRecord &rec()
{
    static UiRecord r;
    return r;
}

inline int CtrlCB(int panel, int control, int event, void *data, int d1, int d2)
{
    std::lock_guard<std::mutex> g(rec().m);
    rec().events.push_back({panel, control, event, data, d1, d2});
    return event == EVENT_KEYPRESS ? rec().ctrlReturn : 0;
}

inline int PanelCB(int panel, int event, void *data, int d1, int d2)
{
    std::lock_guard<std::mutex> g(rec().m);
    rec().events.push_back({panel, 0, event, data, d1, d2});
    return 0;
}

// Menu events are recorded with event -1 and the menu item as the control.
inline void MenuCB(int menuBar, int item, void *, int panel)
{
    std::lock_guard<std::mutex> g(rec().m);
    rec().events.push_back({panel, item, -1, nullptr, menuBar, 0});
}

class UiTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // KORVO_TEST_SOURCE_DIR must be set, as a string cannot be built from a null pointer.
        std::string dir = std::string(std::getenv("KORVO_TEST_SOURCE_DIR")) + "/tests/runtime/data";
        setenv("KORVO_UI_DIR", dir.c_str(), 1);
        RegisterCallback("CtrlCB", CtrlCB);
        RegisterCallback("PanelCB", PanelCB);
        RegisterCallback("MenuCB", MenuCB);
        // Drops what an earlier test left. It comes before the load, so events raised while the
        // panel loads stay in the record.
        rec().clear();
        RegisterPanelIds("testpanel.uir", TestPanelIds, int(std::size(TestPanelIds)));
        panel = LoadPanel(0, "testpanel.uir", PANEL);
        // A failure here skips the test body, but TearDown still runs.
        ASSERT_GT(panel, 0);
    }
    void TearDown() override
    {
        DiscardPanel(panel);
        PumpFor(0.01);
    }
    int panel = 0;
};
