// The viewer's commands on the real panel: search, erase, arrow keys.
#include "hist_fixture.h"

#include "popup_script.h"

using namespace histtest;

namespace {

const char *END_TITLE = "Serach Info...";
const char *END_TEXT = "Nothing from here to the end of the viewer.";

// Ten lines; lines 3 and 7 (indexes 2 and 6) hold "ALARM", the last "LAST".
void writeTenLines()
{
    std::string s;
    for (int i = 0; i < 10; ++i) {
        std::string text = i == 2 || i == 6 ? "High ALARM " + std::to_string(i)
                           : i == 9         ? "LAST line"
                                            : "line " + std::to_string(i);
        s += "1/5 09:0" + std::to_string(i) + " " + ESC + "fgFFFFFFINFO: " + text + "\r\n";
    }
    writeBytes("hist.dat", s);
}

class Viewer : public HistPanel {
protected:
    // One press of Find: the button the user takes, the text, what is
    // selected afterwards and whether the end message showed.
    struct Step {
        int button;  // 1 Search, 2 Forget it
        const char *text;
        int selected;
        bool endMessage;
    };
    void run(const std::vector<Step> &steps)
    {
        for (size_t i = 0; i < steps.size(); ++i) {
            const Step &s = steps[i];
            SCOPED_TRACE("step " + std::to_string(i + 1) + " '" + s.text + "'");
            script.clear();
            script.push(s.button, s.text);
            EXPECT_EQ(SimulateUserEvent(historyHandle, HISTORY_FIND, EVENT_COMMIT, 0, 0), 0);
            std::vector<PopupRequest> seen = script.seen();
            ASSERT_GE(seen.size(), 1u);
            EXPECT_EQ(seen[0].kind, "generic");
            EXPECT_EQ(seen[0].title, "Search History");
            EXPECT_EQ(seen[0].text, "Search for:");
            EXPECT_EQ(seen[0].buttons, (std::vector<std::string>{"Search", "Forget it"}));
            EXPECT_EQ(seen[0].maxInput, 25);
            EXPECT_EQ(seen[0].enterButton, 1);
            EXPECT_EQ(seen[0].escapeButton, 2);
            ASSERT_EQ(seen.size(), s.endMessage ? 2u : 1u);
            if (s.endMessage) {
                EXPECT_EQ(seen[1].title, END_TITLE);
                EXPECT_EQ(seen[1].text, END_TEXT);
            }
            EXPECT_EQ(selected(), s.selected);
        }
    }
    PopupScript script;
};

TEST_F(Viewer, SearchFindsHitsInTurnAndRestartsAfterTheEnd)
{
    writeTenLines();
    InitHistoryViewer(1, 0);
    ASSERT_EQ(selected(), 0);
    run({
        {1, "alarm", 2, false},  // case is ignored
        {1, "alarm", 6, false},  // the same text goes on behind the last hit
        {1, "alarm", 6, true},   // no more: end message, nothing new selected
        {1, "alarm", 2, false},  // from the top again
        {2, "line", 2, false},   // Forget it changes nothing
        {1, "alarm", 6, false},
        {1, "ALARM", 2, false},  // a different text (case counts here) restarts
        {1, "last", 9, true},    // a hit on the last line also ends the search
        {1, "last", 9, true},    // ... and the next starts at the top
        {1, "fg", 0, false},     // the colour marker is part of every line
        {1, "fg", 1, false},
        {1, "1/5 09:04 ", 4, false},  // so is the time stamp
        {1, "nowhere", 4, true},
    });
}

TEST_F(Viewer, SearchTextIsLimitedTo25Characters)
{
    writeTenLines();
    InitHistoryViewer(1, 0);
    // The field holds 25 characters: a longer answer is cut, and the cut text
    // "High ALARM 6 and more tex" is not in any line.
    run({{1, "High ALARM 6 and more text than fits", 0, true}});
}

TEST_F(Viewer, SearchInAnEmptyListShowsNoPopup)
{
    InitHistoryViewer(1, 0);
    ASSERT_EQ(count(), 0);
    EXPECT_EQ(SimulateUserEvent(historyHandle, HISTORY_FIND, EVENT_COMMIT, 0, 0), 0);
    EXPECT_EQ(script.count(), 0u);
}

TEST_F(Viewer, EraseAsksThenLeavesOnlyItsWarningWithTheLedsOff)
{
    writeHistory(497);
    InitHistoryViewer(1, 0);
    SendStat(HIST_ERR, "e", 0, 0);
    SendStat(HIST_WARN, "w", 0, 0);
    SendStat(HIST_INFO, "i", 0, 0);
    ASSERT_EQ(count(), 500);

    script.push(0);  // No
    EXPECT_EQ(SimulateUserEvent(historyHandle, HISTORY_ERASE, EVENT_COMMIT, 0, 0), 1);
    EXPECT_EQ(count(), 500);
    EXPECT_EQ(led(HISTORY_ERR) + led(HISTORY_WARN) + led(HISTORY_INFO), 3);

    script.push(1);  // Yes
    EXPECT_EQ(SimulateUserEvent(historyHandle, HISTORY_ERASE, EVENT_COMMIT, 0, 0), 0);
    std::vector<PopupRequest> seen = script.seen();
    ASSERT_EQ(seen.size(), 2u);
    for (const PopupRequest &r : seen) {
        EXPECT_EQ(r.kind, "confirm");
        EXPECT_EQ(r.title, "Erase History");
        EXPECT_EQ(r.text, "Are you sure you want to delete all history events?");
    }
    std::vector<std::string> l = lines();
    ASSERT_EQ(l.size(), 1u);
    EXPECT_NE(l[0].find(ESC + "fgFFFF00WARN: History viewer events were erased!"), std::string::npos);
    EXPECT_EQ(selected(), 0);
    EXPECT_EQ(GetHistCount(), 1u);
    EXPECT_EQ(led(HISTORY_INFO), 0);
    EXPECT_EQ(led(HISTORY_WARN), 0);
    EXPECT_EQ(led(HISTORY_ERR), 0);

    // The file changes only at exit, to what the list then holds.
    CloseHistory();
    EXPECT_EQ(ReadText("hist.dat"), l[0] + "\r\n");
}

TEST_F(Viewer, SearchAfterAnEraseStartsPastTheEndThenAtTheTop)
{
    writeTenLines();
    InitHistoryViewer(1, 0);
    run({{1, "e", 0, false}, {1, "e", 1, false}, {1, "e", 3, false}});
    script.clear();
    script.push(1);
    SimulateUserEvent(historyHandle, HISTORY_ERASE, EVENT_COMMIT, 0, 0);
    SendStat(HIST_INFO, "after the erase", 0, 0);  // two lines, the last selected
    run({
        {1, "e", 1, true},   // the position lies past the shortened list
        {1, "e", 0, false},  // "History viewer events were erased!"
    });
}

TEST_F(Viewer, ArrowKeysMoveTheSelectionByOneLine)
{
    writeTenLines();
    InitHistoryViewer(1, 0);
    struct Case {
        int from, key, to;
    } cases[] = {
        {0, VAL_DOWN_ARROW_VKEY, 1},
        {5, VAL_DOWN_ARROW_VKEY, 6},
        {9, VAL_DOWN_ARROW_VKEY, 9},  // the last line stays
        {5, VAL_UP_ARROW_VKEY, 4},
        {0, VAL_UP_ARROW_VKEY, 0},    // the first line stays
        {5, 'a', 5},
        {5, VAL_LEFT_ARROW_VKEY, 5},
    };
    for (const Case &c : cases) {
        SetCtrlIndex(historyHandle, HISTORY_LIST, c.from);
        SimulateUserEvent(historyHandle, HISTORY_LIST, EVENT_KEYPRESS, c.key, 0);
        ProcessSystemEvents();
        EXPECT_EQ(selected(), c.to) << "from " << c.from << " key " << c.key;
    }
    // Other events leave the selection alone.
    SetCtrlIndex(historyHandle, HISTORY_LIST, 3);
    EXPECT_EQ(MsgBoxEvents(historyHandle, HISTORY_LIST, EVENT_COMMIT, nullptr, VAL_DOWN_ARROW_VKEY, 0), 0);
    EXPECT_EQ(selected(), 3);
}

} // namespace

TEST_F(Viewer, ProgramsWordingTitlesEraseAndSearch)
{
    HistoryWording log;
    log.eraseTitle = "Event Log";
    log.eraseQuestion = "Are you sure you want to delete all log events?";
    log.erasedLine = "Log events were erased!";
    log.searchTitle = "Search Log";
    SetHistoryWording(log);
    writeTenLines();
    InitHistoryViewer(1, 0);

    script.push(1, "ALARM");
    EXPECT_EQ(SimulateUserEvent(historyHandle, HISTORY_FIND, EVENT_COMMIT, 0, 0), 0);
    script.push(1);
    EXPECT_EQ(SimulateUserEvent(historyHandle, HISTORY_ERASE, EVENT_COMMIT, 0, 0), 0);
    SetHistoryWording(HistoryWording{});

    std::vector<PopupRequest> seen = script.seen();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].title, "Search Log");
    EXPECT_EQ(seen[0].text, "Search for:");
    EXPECT_EQ(seen[1].title, "Event Log");
    EXPECT_EQ(seen[1].text, "Are you sure you want to delete all log events?");
    std::vector<std::string> l = lines();
    ASSERT_EQ(l.size(), 1u);
    EXPECT_NE(l[0].find(ESC + "fgFFFF00WARN: Log events were erased!"), std::string::npos);
    // A wording that leaves a text out keeps the history's own.
    HistoryWording partial;
    partial.eraseTitle = nullptr;
    SetHistoryWording(partial);
    EXPECT_STREQ(CurrentHistoryWording().eraseTitle, "Erase History");
    SetHistoryWording(HistoryWording{});
}
