// The chart and chart-log tests: the small main panel of chartpanel.ui as
// the program's main panel, its callbacks, a plot timer, and the event
// history lines and popups that a test causes.
#pragma once

#include "chartpanel_ids.h"
#include "program_state.h"

#include "asynctimer.h"
#include "charts.h"
#include "controls.h"
#include "device_record.h"
#include "edition.h"
#include "histbuf.h"
#include "identify.h"
#include "panels.h"
#include "popup_script.h"
#include "pump.h"
#include "stripchart.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

// Gives each test a freshly loaded main panel and a plot timer whose callback does nothing, so
// chart code can change the timer's interval without a tick plotting anything. SetUp sets the
// panel directory, control type, callbacks and panel ids before LoadPanel, and starts recording
// history last. TearDown stops the recording first, then discards the timer and the panel. The
// helpers read results back through the program's globals mainPanel and plotTimer.
inline int IdlePlot(int, int, int, void *, int, int) { return 0; }

class ChartPanelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // KORVO_TEST_SOURCE_DIR must be set, since a std::string cannot be built from a null
        // pointer.
        std::string dir = std::string(std::getenv("KORVO_TEST_SOURCE_DIR")) + "/tests/recorder/data";
        setenv("KORVO_UI_DIR", dir.c_str(), 1);
        RegisterStripChartControl();
        UseEdition(FoskEdition());
        RegisterCallback("PrintChart", PrintChart);
        RegisterCallback("QuartzReadout", QuartzReadout);
        RegisterCallback("ChartTime", ChartTime);
        ResetRecorderState();
        RegisterPanelIds("chartpanel.uir", ChartPanelIds, int(std::size(ChartPanelIds)));
        mainPanel = LoadPanel(0, "chartpanel.uir", PANEL);
        ASSERT_GT(mainPanel, 0);
        DisplayPanel(mainPanel);
        // The plot timer as start-up makes it: 0.1 s, disabled.
        plotTimer = NewAsyncTimer(0.1, -1, 0, IdlePlot, &comMgr);
        ASSERT_GT(plotTimer, 0);
        // Installed last, so lines caused by the set-up itself stay out of `lines`.
        SetHistObserver([this](int kind, const std::string &line) { lines.emplace_back(kind, line); });
    }
    void TearDown() override
    {
        // The observer captures this fixture, so it must be gone before the fixture is destroyed.
        SetHistObserver(nullptr);
        DiscardAsyncTimer(plotTimer);
        DiscardPanel(mainPanel);
        // Lets events still pending after the discards run here, not in the next test.
        PumpFor(0.01);
        ResetDeviceRecord();
    }

    StripChartWidget *chart(int control)
    {
        // Null when the control's widget is not a strip chart.
        return qobject_cast<StripChartWidget *>(ControlWidget(mainPanel, control));
    }
    double plotInterval()
    {
        double interval = 0;
        GetAsyncTimerAttribute(plotTimer, ASYNC_ATTR_INTERVAL, &interval);
        return interval;
    }
    std::string text(int panel, int control)
    {
        char buffer[256] = {};
        GetCtrlValString(panel, control, buffer, sizeof buffer);
        return buffer;
    }

    std::vector<std::pair<int, std::string>> lines;
    PopupScript popups;
};
