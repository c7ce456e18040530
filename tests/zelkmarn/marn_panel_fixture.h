// The thermocouple program's functions with its real main panel (offscreen)
// and its description in use, the data lock, the scripted popups and the
// event history recorded; no recorder attached.
#pragma once

#include "../recorder/sim_fixture.h"

#include "marn.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

class MarnPanelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        setenv("KORVO_UI_DIR", (std::string(std::getenv("KORVO_TEST_SOURCE_DIR")) + "/ui").c_str(), 1);
        RegisterStripChartControl();
        ResetRecorderState();
        UseEdition(marn::MarnEdition());
        ASSERT_EQ(CmtNewLock(nullptr, 0, &lockHandle), 0);
        mainPanel = LoadPanel(0, "zelkmarn.uir", PANEL);
        ASSERT_GT(mainPanel, 0);
        SetHistObserver([this](int kind, const std::string &line) { hist.emplace_back(kind, line); });
    }
    void TearDown() override
    {
        SetHistObserver(nullptr);
        comMgr.state = STATE_NO_UNIT;
        DiscardPanel(mainPanel);
        mainPanel = 0;
        CmtDiscardLock(lockHandle);
        lockHandle = 0;
    }
    PopupScript popups;
    std::vector<std::pair<int, std::string>> hist;
};
