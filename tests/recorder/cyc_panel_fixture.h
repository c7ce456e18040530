// The recorder program's functions on the small main panel of cycpanel.ui,
// with a program's description in use, the data lock and the event history
// recorded; no recorder attached.
#pragma once

#include "sim_fixture.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

class CycPanelTest : public ::testing::Test {
protected:
    explicit CycPanelTest(const Edition &(*edition)() = FoskEdition) : edition_(edition) {}

    void SetUp() override
    {
        std::string dir = std::string(std::getenv("KORVO_TEST_SOURCE_DIR")) + "/tests/recorder/data";
        setenv("KORVO_UI_DIR", dir.c_str(), 1);
        RegisterStripChartControl();
        ResetRecorderState();
        UseEdition(edition_());
        ASSERT_EQ(CmtNewLock(nullptr, 0, &lockHandle), 0);
        RegisterPanelIds("cycpanel.uir", CycPanelIds, int(std::size(CycPanelIds)));
        mainPanel = LoadPanel(0, "cycpanel.uir", PANEL);
        ASSERT_GT(mainPanel, 0);
        SetHistObserver([this](int kind, const std::string &line) { hist.emplace_back(kind, line); });
    }
    void TearDown() override
    {
        SetHistObserver(nullptr);
        DiscardPanel(mainPanel);
        mainPanel = 0;
        CmtDiscardLock(lockHandle);
        lockHandle = 0;
    }

    std::vector<std::pair<int, std::string>> hist;

private:
    const Edition &(*edition_)();
};
