// The real history panel, loaded offscreen, with helpers to read its list and
// LEDs and to write hist.dat. Each test runs in a working folder of its own.
#pragma once

#include <gtest/gtest.h>

#include "../../ui/history_ids.h"
#include "file_text.h"
#include "controls.h"
#include "histbuf.h"
#include "interface.h"
#include "panels.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace histtest {

// Begins a colour marker: this byte, "fg" and six hex digits, nine bytes in all.
inline const std::string ESC = "\x1b";

inline void writeBytes(const std::string &name, const std::string &bytes)
{
    // Binary mode writes CR LF and NUL bytes exactly as given, and trunc drops what an earlier
    // call left in the file.
    std::ofstream f(name, std::ios::binary | std::ios::trunc);
    f << bytes;
}

// A stored history line as the program writes it.
inline std::string storedLine(int i)
{
    // For i = 0 this gives 30 bytes: 10 of stamp, 9 of marker, 11 of text. That is well below the
    // 100 bytes at which loading cuts a line.
    return "1/5 09:07 " + ESC + "fgFFFFFFINFO: old " + std::to_string(i);
}

// hist.dat of n stored lines, CR LF ended.
inline void writeHistory(int n)
{
    std::string s;
    for (int i = 0; i < n; ++i)
        s += storedLine(i) + "\r\n";
    writeBytes("hist.dat", s);
}

class HistPanel : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!std::getenv("KORVO_UI_DIR")) {
            std::string dir = std::string(std::getenv("KORVO_TEST_SOURCE_DIR")) + "/ui";
            setenv("KORVO_UI_DIR", dir.c_str(), 1);
        }
        loadPanel();
    }
    void TearDown() override
    {
        // CloseHistory sets the handle to 0, so a test that has closed the history does not
        // discard its panel twice here.
        if (historyHandle > 0)
            DiscardPanel(historyHandle);
        historyHandle = 0;
    }

    // A failed ASSERT leaves only this function. Called from SetUp it keeps the test body from
    // running, but a test that calls it in its own body goes on.
    static void loadPanel()
    {
        RegisterPanelIds("history.uir", HistoryIds, int(std::size(HistoryIds)));
        historyHandle = LoadPanel(0, "history.uir", HISTORY);
        ASSERT_GT(historyHandle, 0) << "history.uir did not load";
    }

    static std::vector<std::string> lines()
    {
        int n = 0;
        GetNumListItems(historyHandle, HISTORY_LIST, &n);
        std::vector<std::string> out;
        for (int i = 0; i < n; ++i) {
            int len = 0;
            GetLabelLengthFromIndex(historyHandle, HISTORY_LIST, i, &len);
            // One byte more than the label, for the terminating NUL; the resize below takes it off
            // again.
            std::string s(static_cast<size_t>(len) + 1, '\0');
            GetLabelFromIndex(historyHandle, HISTORY_LIST, i, s.data());
            s.resize(static_cast<size_t>(len));
            out.push_back(s);
        }
        return out;
    }
    static int count()
    {
        // Starts at -1, so a call that leaves n alone cannot pass for an empty list.
        int n = -1;
        GetNumListItems(historyHandle, HISTORY_LIST, &n);
        return n;
    }
    static int selected()
    {
        int i = -2;
        GetCtrlIndex(historyHandle, HISTORY_LIST, &i);
        return i;
    }
    static int led(int id)
    {
        int v = -1;
        GetCtrlVal(historyHandle, id, &v);
        return v;
    }
    static bool endsWith(const std::string &s, const std::string &tail)
    {
        // The size check must come first: the unsigned difference would wrap for a short s, and
        // compare would throw.
        return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
    }
};

} // namespace histtest
