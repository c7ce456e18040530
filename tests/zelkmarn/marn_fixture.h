// zelkmarn run whole in the test process (RecorderMain with its real panels)
// against the simulated thermocouple recorder attached as COM1, started
// without the splash.
#pragma once

#include "../recorder/frame_fixture.h"

#include "marn.h"

#include "../../ui/zelkmarn_ids.h"

#include <string>
#include <vector>

class MarnProgram : public FrameTest {
protected:
    MarnProgram() : FrameTest("marn", "zelkmarn-main.ui") {}
    int run(Script &script)
    {
        return FrameTest::run(script, [] { UseEdition(marn::MarnEdition()); });
    }
    void SetUp() override
    {
        FrameTest::SetUp();
        attach();
        withoutSplash();
    }
    unitsim::MarnRecorder &unit() { return *sim.marn(); }
    static std::string logPath(const char *name) { return (fs::current_path() / name).string(); }
    void go(const std::string &path)
    {
        popups.push(path.empty() ? 0 : VAL_NEW_FILE_SELECTED, path);
        press(PANEL_GO);
    }
    static std::string text(int panel, int control)
    {
        char buf[256] = {};
        GetCtrlValString(panel, control, buf, sizeof buf);
        return buf;
    }
    // The popups of a kind without the start's "defaults" warning.
    std::vector<std::string> messages()
    {
        std::vector<std::string> out;
        for (const std::string &m : popupTexts())
            if (m.rfind("Warning|Some program information", 0) != 0)
                out.push_back(m);
        return out;
    }
    // Command lines after the first `from`, in order.
    std::vector<std::string> commandsFrom(size_t from)
    {
        std::vector<std::string> all = sim.commands();
        return {all.begin() + static_cast<long>(std::min(from, all.size())), all.end()};
    }
};

// The command lines of this recorder's handshake, in its reading order.
inline std::vector<std::string> MarnHandshakeLines()
{
    std::vector<std::string> lines{"sv"};
    for (int a : {35, 10, 68, 69, 70, 71, 64, 65, 66, 67, 73, 72}) {
        lines.push_back("ma" + std::to_string(a));
        lines.push_back("mo");
    }
    lines.push_back("ps");
    return lines;
}
