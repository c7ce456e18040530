// What the edition tests share: the program's panel files in use, the strip
// chart control registered, a fresh device record, the data lock, the
// scripted popups, the event history recorded, and a simulated recorder of
// the edition ready to be attached as the test's COM port.
#pragma once

#include "comms.h"
#include "controls.h"
#include "device_record.h"
#include "hist_record.h"
#include "locks.h"
#include "popup_script.h"
#include "program_state.h"
#include "serial.h"
#include "stripchart.h"
#include "unitsim.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

class EditionTest : public ::testing::Test {
protected:
    EditionTest(const char *edition, int com) : sim(edition), com_(com) {}

    // The common part of the set-up; the edition's own record and hooks come
    // after it, then attach().
    void SetUp() override
    {
        const std::string dir = std::string(std::getenv("KORVO_TEST_SOURCE_DIR")) + "/ui";
        setenv("KORVO_UI_DIR", dir.c_str(), 1);
        RegisterStripChartControl();
        ResetRecorderState();
        comMgr.comPort = com_;
        ASSERT_EQ(CmtNewLock(nullptr, 0, &lockHandle), 0);
        hist.start();
        ASSERT_TRUE(sim.present());
    }
    void TearDown() override
    {
        comMgr.state = STATE_NO_UNIT;
        CloseCom(com_);
        hist.stop();
    }
    // The last of the tear-down, once the edition's panels are gone.
    static void discardLock()
    {
        CmtDiscardLock(lockHandle);
        lockHandle = 0;
    }
    void attach() { ASSERT_EQ(sim.attach(com_), com_); }

    std::vector<HistRecord::Line> histLines() const { return hist.lines(); }
    void clearHist() { hist.clear(); }
    int countLines(int kind, const std::string &text) const { return hist.count(kind, text); }

    static std::string text(int panel, int control)
    {
        char buf[256] = {};
        GetCtrlValString(panel, control, buf, sizeof buf);
        return buf;
    }

    unitsim::SimUnit sim;
    PopupScript popups;
    HistRecord hist;

private:
    int com_;
};
