/*
 * Prints into PDF files and judges them with pdftotext, pdfimages and pdfinfo, which must be
 * installed. KORVO_PRINT_TO_PDF sends the default printer's output to a file; it holds for the
 * whole process, so the tests that set it unset it again, and the last test relies on its absence.
 * The text file, a plain control and a strip chart are printed in turn: the control may come out
 * as a picture, the chart must come out as text and lines.
 */
#include "printing.h"

#include "stripchart.h"
#include "ui_fixture.h"

#include <QPrinterInfo>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {
// Returns what the command wrote to its standard output. The exit status is not looked at: a tool
// that fails shows up as text missing from the result.
std::string run(const std::string &cmd)
{
    std::string out;
    FILE *p = popen(cmd.c_str(), "r");
    if (!p)
        return out;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0)
        out.append(buf, n);
    pclose(p);
    return out;
}

// The final "-" makes pdftotext write to standard output, where run() picks it up. The path stands
// in single quotes, so it may hold spaces but no single quote.
std::string pdfText(const std::string &pdf)
{
    return run("pdftotext -layout '" + pdf + "' -");
}
} // namespace

TEST(Printing, TextFileToPdf)
{
    std::string pdf = (std::filesystem::current_path() / "out.pdf").string();
    setenv("KORVO_PRINT_TO_PDF", pdf.c_str(), 1);
    {
        // Binary mode keeps the line ends and the lone B0 byte as written, and the inner block
        // closes the file before it is printed.
        std::ofstream f("hist.tmp", std::ios::binary);
        f << "Report: Historys Viewer Printout\r\n\r\n";
        for (int i = 1; i <= 150; ++i)
            f << "INFO line " << i << " 23.5 \xB0" "C\r\n";
    }
    ASSERT_EQ(PrintTextFile("hist.tmp", ""), 0);
    std::string text = pdfText(pdf);
    EXPECT_NE(text.find("Report: Historys Viewer Printout"), std::string::npos);
    EXPECT_NE(text.find("INFO line 1 23.5 \xC2\xB0" "C"), std::string::npos);  // UTF-8 from pdftotext
    // The last line must be there too, so nothing was cut at a page end.
    EXPECT_NE(text.find("INFO line 150 "), std::string::npos);
    // pdftotext ends each page with a form feed, so two of them mean two pages.
    EXPECT_GE(std::count(text.begin(), text.end(), '\f'), 2) << "150 lines take more than one page";

    EXPECT_EQ(PrintTextFile("no-such-file", ""), UIE_CANNOT_OPEN_FILE);
    unsetenv("KORVO_PRINT_TO_PDF");
}

TEST_F(UiTest, PrintCtrlLandscapeEntirePaper)
{
    std::string pdf = (std::filesystem::current_path() / "chart.pdf").string();
    setenv("KORVO_PRINT_TO_PDF", pdf.c_str(), 1);
    int orientation = -1, height = 0, width = 0;
    // Kept to be put back at the end, since the print attributes are not tied to one print call
    // and would carry over into later ones.
    GetPrintAttribute(ATTR_ORIENTATION, &orientation);
    GetPrintAttribute(ATTR_PRINT_AREA_HEIGHT, &height);
    EXPECT_EQ(orientation, VAL_PORTRAIT);
    SetPrintAttributeEx(ATTR_ORIENTATION, VAL_LANDSCAPE);
    SetPrintAttributeEx(ATTR_PRINT_AREA_HEIGHT, VAL_USE_ENTIRE_PAPER);
    SetPrintAttributeEx(ATTR_PRINT_AREA_WIDTH, VAL_USE_ENTIRE_PAPER);
    GetPrintAttribute(ATTR_PRINT_AREA_WIDTH, &width);
    EXPECT_EQ(width, VAL_USE_ENTIRE_PAPER);

    SetCtrlVal(panel, PANEL_MSG, "Strip chart text");
    DisplayPanel(panel);
    ASSERT_EQ(PrintCtrl(panel, PANEL_MSG, nullptr, VAL_FULLPAGE, 1), 0);  // no dialog for a PDF
    // The control's picture fills the page (Qt renders widgets as an image).
    std::string images = run("pdfimages -list '" + pdf + "'");
    EXPECT_NE(images.find("image"), std::string::npos) << images;
    std::string info = run("pdfinfo '" + pdf + "'");
    int w = 0, h = 0;
    auto at = info.find("Page size:");
    // Stops here when the line is missing, because the position is added to a pointer next.
    ASSERT_NE(at, std::string::npos);
    // A line such as "Page size: 842 x 595 pts" gives w 842 and h 595, wider than high.
    std::sscanf(info.c_str() + at, "Page size: %d x %d", &w, &h);
    EXPECT_GT(w, h) << "landscape";
    EXPECT_EQ(PrintCtrl(panel, 999, nullptr, VAL_FULLPAGE, 0), UIE_INVALID_CONTROL);
    SetPrintAttributeEx(ATTR_ORIENTATION, orientation);
    unsetenv("KORVO_PRINT_TO_PDF");
}

namespace {
// The test panel with its strip chart built as the programs build it.
class PrintChartTest : public UiTest {
protected:
    void SetUp() override
    {
        // The chart control has to be registered before the fixture loads the panel; otherwise the
        // cast to StripChartWidget in the test would find another kind of widget.
        RegisterStripChartControl();
        UiTest::SetUp();
    }
};
} // namespace

// A chart prints as a drawing: its axis names, custom labels and y numbers
// are text in the PDF, and the page holds no picture of it, whatever the
// scaling.
TEST_F(PrintChartTest, ChartPrintsAsTextAndLines)
{
    auto *chart = qobject_cast<StripChartWidget *>(ControlWidget(panel, PANEL_CHART));
    ASSERT_NE(chart, nullptr);
    ASSERT_EQ(SetStripChartAttribute(chart, ATTR_POINTS_PER_SCREEN, 601), 0);
    ASSERT_EQ(SetStripChartAttribute(chart, ATTR_YNAME, "Temperature \xB0" "C"), 0);
    ASSERT_EQ(SetStripChartAttribute(chart, ATTR_XNAME, "Chart time"), 0);
    // A fixed range from -15 to 55 makes the axis numbers predictable: -10 and 50 are looked for
    // in the PDF.
    ASSERT_EQ(SetAxisScalingMode(panel, PANEL_CHART, VAL_LEFT_YAXIS, VAL_MANUAL, -15, 55), 0);
    // Puts "0m" at 0, "10s" at 100 and so on up to "60s" at 600, the last of the 601 points. The
    // string behind c_str() is a temporary that lives until the end of the statement, long enough
    // for the call.
    for (int k = 0; k <= 6; ++k)
        InsertAxisItem(panel, PANEL_CHART, VAL_BOTTOM_XAXIS, -1, k ? (std::to_string(k * 10) + "s").c_str() : "0m",
                       k * 100.0);
    for (int i = 0; i < 300; ++i) {
        const float v[3] = {float(20 + i % 7), 10, 30};
        ASSERT_EQ(PlotStripChart(panel, PANEL_CHART, v, 3, 0, 0, VAL_FLOAT), 0);
    }
    DisplayPanel(panel);
    const std::string dir = std::filesystem::current_path().string();
    for (int scaling : {VAL_FULLPAGE, VAL_INTEGRAL_SCALE}) {
        SCOPED_TRACE(scaling);
        const std::string pdf = dir + "/chart-" + std::to_string(scaling) + ".pdf";
        // Removes the result of an earlier run, so that the text found below comes from this
        // print.
        std::filesystem::remove(pdf);
        // As a program prints to a file, and as the PDF setting prints for
        // the default printer.
        ASSERT_EQ(PrintCtrl(panel, PANEL_CHART, pdf.c_str(), scaling, 0), 0);
        const std::string viaPrinter = dir + "/printer-" + std::to_string(scaling) + ".pdf";
        setenv("KORVO_PRINT_TO_PDF", viaPrinter.c_str(), 1);
        ASSERT_EQ(PrintCtrl(panel, PANEL_CHART, nullptr, scaling, 1), 0);
        unsetenv("KORVO_PRINT_TO_PDF");
        for (const std::string &file : {pdf, viaPrinter}) {
            const std::string text = pdfText(file);
            for (const char *label : {"Temperature \xC2\xB0" "C", "Chart time", "0m", "10s", "30s", "60s", "-10",
                                      "50"})
                EXPECT_NE(text.find(label), std::string::npos) << label << " in\n" << text;
            const std::string images = run("pdfimages -list '" + file + "'");
            // pdfimages -list starts with two lines, the column names and a rule, and adds one for
            // each picture. Two line ends therefore mean no picture; a tool that failed to run
            // would give none and fail here too.
            EXPECT_EQ(std::count(images.begin(), images.end(), '\n'), 2) << "only the header:\n" << images;
        }
    }
}

TEST(Printing, NoPrinterIsAnErrorWithAText)
{
    unsetenv("KORVO_PRINT_TO_PDF");
    std::ofstream("hist.tmp") << "x\r\n";
    // The error can be provoked only where no default printer is set up; elsewhere the test would
    // send a real page.
    if (!QPrinterInfo::defaultPrinter().isNull())
        GTEST_SKIP() << "this machine has a printer";
    int rc = PrintTextFile("hist.tmp", "");
    EXPECT_EQ(rc, UIE_NO_PRINTER);
    EXPECT_NE(std::string(GetUILErrorString(rc)).find("printer"), std::string::npos);
    // 12345 is no known code, so a text that differs from its text shows that the cancelled print
    // has a message of its own.
    EXPECT_STRNE(GetUILErrorString(UIE_PRINT_CANCELLED), GetUILErrorString(12345));
}
