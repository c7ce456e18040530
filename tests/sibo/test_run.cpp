// The built program's runs against the simulated pH recorder: GO keeps the
// readings in "localfile.txt", every end of a run offers to save them, and
// the saved file is the temporary file with its header in the reserve.
#include "run_fixture.h"

namespace {

TEST_F(SiboRun, StopSavesTheRunIntoTheChosenFileAndDiscardsTheTemporaryOne)
{
    const std::string saved = path("run.log");
    WriteText(saved, std::string(2000, 'x'));  // replaced, not appended to
    std::string localAtStop;
    int linesAtStop = 0;
    Script s;
    s.step("idle", [&] { return idle(); }, [&] { press(PANEL_GO); });
    s.step("three pairs", [&] { return comMgr.logLines >= 3 && settled(); }, [&] {
        localAtStop = ReadText("localfile.txt");
        linesAtStop = comMgr.logLines;
        popups.push(1);                                   // "Save chart data to a file?"
        popups.push(VAL_EXISTING_FILE_SELECTED, saved);  // the file dialog
        press(PANEL_GO);                                  // STOP
    }, 30.0);
    s.pause(0.5);
    EXPECT_EQ(run(s, useSibo), 0);

    EXPECT_FALSE(fs::exists("localfile.txt"));
    EXPECT_FALSE(fs::exists(saved + ".part"));
    const std::string bytes = ReadText(saved);
    ASSERT_GT(bytes.size(), 303u);
    // Before the save the reserve is zero bytes, then the line of one zero byte.
    ASSERT_GT(localAtStop.size(), 303u);
    EXPECT_EQ(localAtStop.substr(0, 300), std::string(300, '\0'));
    EXPECT_EQ(localAtStop.substr(300, 3), std::string("\0\r\n", 3));
    // The saved file: the header over the reserve, the rest as it was.
    const std::string header = bytes.substr(0, bytes.find(std::string("\0\r\n", 3)) + 3);
    std::vector<std::string> h;
    for (size_t at = 0; at < header.size();) {
        size_t end = header.find("\r\n", at);
        h.push_back(header.substr(at, end - at));
        at = end + 2;
    }
    ASSERT_EQ(h.size(), 7u);
    EXPECT_EQ(h[0], std::string(43, '-'));
    EXPECT_EQ(h[1], "Report: Chart Data");
    EXPECT_TRUE(std::regex_match(h[2], std::regex(R"(Log start time:   \w{3} \w{3} [ \d]\d \d\d:\d\d:\d\d \d{4})"))) << h[2];
    EXPECT_TRUE(std::regex_match(h[3], std::regex(R"(Log end time:     \w{3} \w{3} [ \d]\d \d\d:\d\d:\d\d \d{4})"))) << h[3];
    EXPECT_EQ(h[4], "Time Interval:    2 s");
    EXPECT_EQ(h[5], std::string(43, '-'));
    EXPECT_EQ(h[6], std::string(1, '\0'));
    const std::string heading = "                  PH (pH)     TEMPERATURE (C)\r\n";
    EXPECT_EQ(bytes.substr(header.size(), heading.size()), heading);
    const size_t headerEnd = header.size() + heading.size();
    EXPECT_EQ(headerEnd, 268u + 3u);
    EXPECT_EQ(bytes.substr(headerEnd, 300 - headerEnd), std::string(300 - headerEnd, '\0'));
    EXPECT_EQ(bytes.substr(300), localAtStop.substr(300)) << "the data part is the temporary file's";
    EXPECT_EQ(static_cast<int>(dataLines(bytes, 303).size()), linesAtStop);
    EXPECT_GE(linesAtStop, 3);

    const std::vector<std::string> texts = popupTexts();
    EXPECT_NE(std::find(texts.begin(), texts.end(), "Save Chart|Chart data saved successfully!"), texts.end());
    EXPECT_EQ(popupTexts("confirm"), std::vector<std::string>{"Save Chart|Save chart data to a file?"});
    EXPECT_EQ(countLines(HIST_STAT, "Monitoring stopped!"), 1);
    EXPECT_EQ(countLines(HIST_STAT, "Monitoring started, Channel 1 Temp: 7.1 \xB0pH, Channel 2 Temp: 25.3 \xB0" "C"), 1);
}

// The copy fails: the readings are moved aside under a name of when they
// were kept, the message says where, and the next GO leaves them whole.
TEST_F(SiboRun, AFailedSaveKeepsTheReadingsAndSaysWhereTheyAre)
{
    const std::string saved = path("no-such-folder/run.log");
    std::string keptBytes;
    Script s;
    s.step("idle", [&] { return idle(); }, [&] { press(PANEL_GO); });
    s.step("a pair", [&] { return comMgr.logLines >= 1 && settled(); }, [&] {
        popups.push(1);
        popups.push(VAL_NEW_FILE_SELECTED, saved);
        press(PANEL_GO);
    }, 30.0);
    s.step("saved or not", [&] { return state(STATE_IDLE); }, [&] {
        for (const auto &e : fs::directory_iterator("."))
            if (e.path().filename().string().rfind("localfile-", 0) == 0)
                keptBytes = ReadText(e.path());
        press(PANEL_GO);
    });
    s.step("a pair of the next run", [&] { return comMgr.logLines >= 2 && settled(); }, [&] {
        popups.push(0);
        press(PANEL_GO);
    }, 30.0);
    EXPECT_EQ(run(s, useSibo), 0);

    EXPECT_FALSE(fs::exists(saved));
    EXPECT_FALSE(fs::exists("localfile.txt"));
    std::string kept;
    for (const auto &e : fs::directory_iterator("."))
        if (std::regex_match(e.path().filename().string(), std::regex(R"(localfile-\d{8}-\d{6}\.txt)")))
            kept = fs::absolute(e.path().filename()).string();
    ASSERT_FALSE(kept.empty());
    EXPECT_GE(dataLines(keptBytes, 303).size(), 1u);
    EXPECT_EQ(ReadText(kept), keptBytes) << "the next run left it whole";
    bool told = false;
    for (const std::string &t : popupTexts())
        told = told || (t.rfind("Error|Status error (", 0) == 0 &&
                        t.find("The chart data is kept in " + kept + ".") != std::string::npos);
    EXPECT_TRUE(told);
}

TEST_F(SiboRun, StopWithoutSavingDiscardsTheReadings)
{
    Script s;
    s.step("idle", [&] { return idle(); }, [&] { press(PANEL_GO); });
    s.step("a pair", [&] { return comMgr.logLines >= 1 && settled(); }, [&] {
        popups.push(0);  // no
        press(PANEL_GO);
    }, 30.0);
    s.pause(0.5);
    EXPECT_EQ(run(s, useSibo), 0);
    EXPECT_FALSE(fs::exists("localfile.txt"));
    EXPECT_TRUE(popupTexts("file").empty());
}

TEST_F(SiboRun, QuittingDuringARunAsksTheSaveQuestionAndNothingElse)
{
    const std::string saved = path("quit.log");
    Script s;
    s.step("idle", [&] { return idle(); }, [&] { press(PANEL_GO); });
    s.step("a pair", [&] { return comMgr.logLines >= 1 && settled(); }, [&] {
        popups.push(1);
        popups.push(VAL_NEW_FILE_SELECTED, saved);
    }, 30.0);
    EXPECT_EQ(run(s, useSibo), 0);  // the script's end quits through the quit path

    EXPECT_EQ(popupTexts("confirm"), std::vector<std::string>{"Save Chart|Save chart data to a file?"});
    ASSERT_TRUE(fs::exists(saved));
    EXPECT_GE(dataLines(ReadText(saved), 303).size(), 1u);
    EXPECT_FALSE(fs::exists("localfile.txt"));
    EXPECT_EQ(countLines(HIST_STAT, "Monitoring stopped!"), 0);
    for (const std::string &t : popupTexts())
        EXPECT_EQ(t.find("Real-time monitoring has ended!"), std::string::npos);
}

} // namespace
