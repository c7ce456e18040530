// The whole pH program run in the test process against the simulated pH
// recorder, reading 7.05 pH and 25.3 degrees, attached as COM1 and started
// without the splash (see frame_fixture.h).
#pragma once

#include "../recorder/frame_fixture.h"

#include "chartlog.h"
#include "sibo.h"

#include <regex>

inline void useSibo()
{
    UseEdition(sibo::SiboEdition());
}

class SiboRun : public FrameTest {
protected:
    SiboRun() : FrameTest("sibo", "zelksibo-main.ui") {}
    void SetUp() override
    {
        FrameTest::SetUp();
        sim.recorder()->setReading(1, 7.05);
        sim.recorder()->setReading(2, 25.3);
        attach();
        withoutSplash();
    }
    static std::string path(const char *name) { return (fs::current_path() / name).string(); }
    // The run's data lines, each checked against the line's form.
    static std::vector<std::string> dataLines(const std::string &bytes, size_t from)
    {
        std::vector<std::string> lines;
        const std::regex form(R"(\d+/\d+ \d\d:\d\d:\d\d     7\.05               25\.3)");
        for (size_t at = from; at < bytes.size();) {
            size_t end = bytes.find("\r\n", at);
            if (end == std::string::npos)
                break;
            lines.push_back(bytes.substr(at, end - at));
            EXPECT_TRUE(std::regex_match(lines.back(), form)) << lines.back();
            at = end + 2;
        }
        return lines;
    }
};
