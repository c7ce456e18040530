// Printing the history through hist.tmp, to a PDF file, read back as text.
#include "hist_fixture.h"

#include "fileio.h"
#include "popup_script.h"
#include "printing.h"

#include <array>
#include <ctime>
#include <memory>
#include <regex>

using namespace histtest;

namespace {

// The text lines of a PDF file (pdftotext keeps the blanks and empty lines).
std::vector<std::string> pdfLines(const std::string &pdf)
{
    // The path stands in single quotes for the shell, so it must not contain one itself. The
    // option -nopgbrk leaves out form feeds, which would otherwise stick to a line, and the last
    // "-" sends the text to standard output.
    std::string cmd = "pdftotext -layout -nopgbrk '" + pdf + "' -";
    std::unique_ptr<FILE, int (*)(FILE *)> p(popen(cmd.c_str(), "r"), pclose);
    std::string text;
    std::array<char, 4096> buf;
    size_t n;
    // If popen failed, p is null, the loop does not run and the result is empty; the size checks
    // in the tests then fail.
    while (p && (n = fread(buf.data(), 1, buf.size(), p.get())) > 0)
        text.append(buf.data(), n);
    std::vector<std::string> out;
    size_t start = 0;
    // Only text ended by a line feed becomes a line.
    for (size_t i; (i = text.find('\n', start)) != std::string::npos; start = i + 1)
        out.push_back(text.substr(start, i - start));
    // Empty lines at the end are dropped, so the expected line counts never include them.
    while (!out.empty() && out.back().empty())
        out.pop_back();
    return out;
}

class Print : public HistPanel {
protected:
    void SetUp() override
    {
        // The base class goes first because it loads the panel; TearDown runs in the reverse
        // order.
        HistPanel::SetUp();
        // An absolute path, so that the printing code and pdftotext mean the same file whatever
        // folder they work from.
        pdf = std::filesystem::absolute("printout.pdf").string();
        setenv("KORVO_PRINT_TO_PDF", pdf.c_str(), 1);
    }
    void TearDown() override
    {
        // The variable belongs to the whole process and would otherwise send later printouts to
        // this test's path.
        unsetenv("KORVO_PRINT_TO_PDF");
        HistPanel::TearDown();
    }
    // Returns what the print callback returns: 0 once the question was answered Yes, even if
    // printing then fails, and 1 after No.
    int press() { return SimulateUserEvent(historyHandle, HISTORY_PRINT, EVENT_COMMIT, 0, 0); }
    // Input to the panel works again: Find reaches its callback.
    void expectInputAllowed()
    {
        // The answer has to be waiting before the event, as the popup is answered while
        // SimulateUserEvent runs. With an empty list it may stay unused.
        script.push(2);  // Forget it, should the list have lines
        EXPECT_NE(SimulateUserEvent(historyHandle, HISTORY_FIND, EVENT_COMMIT, 0, 0), UIE_INPUT_BLOCKED);
    }
    std::string pdf;
    PopupScript script;
};

const std::string DASHES(32, '-');

TEST_F(Print, PrintoutHoldsTheHeaderAndTheLinesWithoutTheirColourMarkers)
{
    // The last line has no stamp and a second marker in the middle of its text. Both markers must
    // go, which leaves "INFO: no stamp here".
    writeBytes("hist.dat", "1/5 09:07 " + ESC + "fgFFFF00WARN: Pen scaling failed\r\n" +
                               "1/20 13:45 " + ESC + "fgFF0000ERR : Write error FFFFFFFF\r\n" +
                               "12/20 01:30 " + ESC + "fgFFFFFFSTAT: Program started!\r\n" +
                               ESC + "fgFFFFFFINFO: no stamp " + ESC + "fgFF0000here\r\n");
    InitHistoryViewer(1, 0);
    script.push(1);  // Yes
    // Taken before and after the press, as the clock may move on to another second while printing.
    std::time_t before = std::time(nullptr);
    EXPECT_EQ(press(), 0);
    std::time_t after = std::time(nullptr);

    std::vector<PopupRequest> seen = script.seen();
    // The question and the closing message; only the question takes an answer from the script.
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].kind, "confirm");
    EXPECT_EQ(seen[0].title, "Print History");
    EXPECT_EQ(seen[0].text, "Send history events to the default printer?");
    EXPECT_EQ(seen[1].kind, "message");
    EXPECT_EQ(seen[1].title, "Print History");
    EXPECT_EQ(seen[1].text, "History events printed successfully!");
    // The print file is temporary and must be gone after a printout that worked.
    EXPECT_FALSE(std::filesystem::exists("hist.tmp"));
    expectInputAllowed();

    std::vector<std::string> l = pdfLines(pdf);
    // Seven header lines, numbers 0 to 6, and the four history lines.
    ASSERT_EQ(l.size(), 11u);
    EXPECT_EQ(l[0], DASHES);
    EXPECT_EQ(l[1], "Report: Historys Viewer Printout");
    EXPECT_EQ(l[2], "");
    // "Time:   " and asctime of the moment of printing. The PDF's text
    // layout may widen the double blank of asctime, so blanks are compared
    // as runs.
    auto squeeze = [](std::string t) { return std::regex_replace(t, std::regex(" +"), " "); };
    ASSERT_TRUE(std::regex_search(l[3], std::regex("^Time:   [A-Z]"))) << l[3];
    bool match = false;
    // The printed time may be any second from before to after, so each one is tried and a single
    // match is enough.
    for (std::time_t t = before; t <= after; ++t) {
        std::tm tmv{};
        char text[64];
        localtime_r(&t, &tmv);
        asctime_r(&tmv, text);
        std::string stamp(text);
        stamp.pop_back();  // its line break
        // Position 8 is just behind "Time:" and its three blanks.
        match = match || squeeze(l[3].substr(8)) == squeeze(stamp);
    }
    EXPECT_TRUE(match) << l[3];
    EXPECT_EQ(l[4], "");
    EXPECT_EQ(l[5], DASHES);
    EXPECT_EQ(l[6], "");
    EXPECT_EQ(l[7], "1/5 09:07 WARN: Pen scaling failed");
    EXPECT_EQ(l[8], "1/20 13:45 ERR : Write error FFFFFFFF");
    EXPECT_EQ(l[9], "12/20 01:30 STAT: Program started!");
    EXPECT_EQ(l[10], "INFO: no stamp here");
    // Printing changes nothing in the list.
    EXPECT_EQ(count(), 4);
}

TEST_F(Print, EmptyListPrintsTheHeaderOnly)
{
    InitHistoryViewer(1, 0);
    script.push(1);
    EXPECT_EQ(press(), 0);
    std::vector<std::string> l = pdfLines(pdf);
    ASSERT_EQ(l.size(), 6u);  // the empty line behind the last dashes is trailing
    EXPECT_EQ(l[0], DASHES);
    EXPECT_EQ(l[5], DASHES);
}

TEST_F(Print, DeclinedPrintDoesNothing)
{
    writeHistory(3);
    InitHistoryViewer(1, 0);
    script.push(0);  // No
    EXPECT_EQ(press(), 1);
    // One popup only: after No there is neither a success nor an error message.
    EXPECT_EQ(script.count(), 1u);
    EXPECT_FALSE(std::filesystem::exists(pdf));
    EXPECT_FALSE(std::filesystem::exists("hist.tmp"));
}

TEST_F(Print, PrintFileThatCannotBeWrittenGivesPrintErrorAndPrintsNothing)
{
    writeHistory(3);
    InitHistoryViewer(1, 0);
    // A folder in its place makes opening the print file fail, so the error comes before anything
    // is sent to the printer.
    std::filesystem::create_directory("hist.tmp");  // hist.tmp cannot be created
    script.push(1);
    EXPECT_EQ(press(), 0);
    std::vector<PopupRequest> seen = script.seen();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1].title, "Print Error");
    EXPECT_EQ(seen[1].text, GetFmtIOErrorString(FIO_ERR_IS_DIRECTORY));
    EXPECT_FALSE(std::filesystem::exists(pdf));
    // The error path must let input through again as well, or the panel would stay dead after a
    // failed print.
    expectInputAllowed();
}

TEST_F(Print, FailedPrintShowsTheInterfaceErrorAndRemovesThePrintFile)
{
    writeHistory(3);
    InitHistoryViewer(1, 0);
    // Replaces the path set in SetUp. Here hist.tmp can be written and the failure comes later, in
    // printing itself, so the text is an interface error and not a file error, and the print file
    // has to be removed.
    setenv("KORVO_PRINT_TO_PDF", "/nonexistent-folder/printout.pdf", 1);
    script.push(1);
    EXPECT_EQ(press(), 0);
    std::vector<PopupRequest> seen = script.seen();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[1].title, "Print Error");
    EXPECT_EQ(seen[1].text, GetUILErrorString(UIE_PRINT_FAILED));
    EXPECT_FALSE(std::filesystem::exists("hist.tmp"));
    expectInputAllowed();
}

TEST_F(Print, ProgramsWordingTitlesTheQuestionsAndThePrintout)
{
    HistoryWording log;
    log.printTitle = "Print Log";
    log.printQuestion = "Send log events to the default printer?";
    log.printHeading = "Report: Event Log Printout";
    log.printedTitle = "Print Log";
    log.printedText = "Log events printed successfully!";
    SetHistoryWording(log);
    writeHistory(2);
    InitHistoryViewer(1, 0);
    script.push(1);
    EXPECT_EQ(press(), 0);
    // The wording is shared by the whole process. It is set back before the ASSERTs below, any of
    // which could leave the test early.
    SetHistoryWording(HistoryWording{});

    std::vector<PopupRequest> seen = script.seen();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].title, "Print Log");
    EXPECT_EQ(seen[0].text, "Send log events to the default printer?");
    EXPECT_EQ(seen[1].title, "Print Log");
    EXPECT_EQ(seen[1].text, "Log events printed successfully!");
    std::vector<std::string> l = pdfLines(pdf);
    ASSERT_EQ(l.size(), 9u);
    EXPECT_EQ(l[1], "Report: Event Log Printout");
    EXPECT_EQ(l[7], "1/5 09:07 INFO: old 0");
}

} // namespace
