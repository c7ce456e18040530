// Lines logged from two threads at once, while the interface thread logs and
// runs its events: no line is torn, the list, histCount and the widget agree.
#include "hist_fixture.h"

#include <QListWidget>

#include <atomic>
#include <thread>

using namespace histtest;

namespace {

class HistoryThreads : public HistPanel {};

TEST_F(HistoryThreads, LinesFromTwoThreadsNeverInterleaveAndCountMatches)
{
    writeHistory(990);  // the cap is crossed while the threads log
    ASSERT_EQ(InitHistoryViewer(1, 0), 0);
    ShowHistoryPanel();

    std::vector<std::string> seen;  // written under the history's lock
    SetHistObserver([&seen](int, const std::string &line) { seen.push_back(line); });

    constexpr int perThread = 300;
    std::atomic<int> done{0};
    auto worker = [&done](const std::string &tag, int kind) {
        for (int i = 0; i < perThread; ++i)
            SendStat(kind, (tag + " " + std::to_string(i)).c_str(), i, 0);
        ++done;
    };
    std::thread a(worker, "timer", HIST_ERR);
    std::thread b(worker, "other", HIST_STAT);
    for (int i = 0; done.load() < 2 || i < 100; ++i) {
        if (i < 100)
            SendStat(HIST_WARN, ("ui " + std::to_string(i)).c_str(), 0, 0);
        ProcessSystemEvents();
    }
    a.join();
    b.join();
    SetHistObserver(nullptr);
    ProcessSystemEvents();

    // The list is the newest 1001 of the stored lines and of the lines in the
    // order they were logged.
    std::vector<std::string> all;
    for (int i = 0; i < 990; ++i)
        all.push_back(storedLine(i));
    all.insert(all.end(), seen.begin(), seen.end());
    ASSERT_EQ(seen.size(), size_t(2 * perThread + 100));
    std::vector<std::string> expected(all.end() - 1001, all.end());
    EXPECT_EQ(lines(), expected);
    EXPECT_EQ(GetHistCount(), 1001u);
    EXPECT_EQ(selected(), 1000);

    // Each thread's lines keep their order and their code.
    for (const std::string tag : {"timer", "other"}) {
        int next = 0;
        for (const std::string &l : seen) {
            size_t at = l.find(tag + " ");
            if (at == std::string::npos)
                continue;
            char hex[16];
            std::snprintf(hex, sizeof hex, "%X", static_cast<unsigned>(next));
            EXPECT_EQ(l.substr(at), tag + " " + std::to_string(next) + (next ? hex : "")) << l;
            ++next;
        }
        EXPECT_EQ(next, perThread) << tag;
    }
    EXPECT_EQ(led(HISTORY_ERR), 1);
    EXPECT_EQ(led(HISTORY_WARN), 1);
    EXPECT_EQ(led(HISTORY_INFO), 0);

    // The widget shows what the model holds once the posted updates ran.
    auto *list = qobject_cast<QListWidget *>(ControlWidget(historyHandle, HISTORY_LIST));
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->count(), 1001);
    EXPECT_EQ(list->currentRow(), 1000);
    std::string last = expected.back();
    EXPECT_EQ(list->item(1000)->text().toStdString(), last.substr(0, last.find(ESC)) + last.substr(last.find(ESC) + 9));
}

} // namespace
