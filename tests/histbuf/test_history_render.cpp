// Renders the history panel with lines of all four levels to a PNG file for a
// person to look at, and checks that the list shows the levels' colours.
#include "hist_fixture.h"

#include <QImage>
#include <QPixmap>
#include <QWidget>

using namespace histtest;

namespace {

TEST_F(HistPanel, PanelShowsEachLevelInItsColourOnADarkList)
{
    InitHistoryViewer(1, 0);
    SendStat(HIST_INFO, "Recorder found on COM1.", 0, 0);
    SendStat(HIST_WARN, "Settings could not be read, defaults used.", 0, 0);
    SendStat(HIST_ERR, "Communication error. Code ", -1, 0);
    SendStat(HIST_STAT, "Program started!", 0, 0);
    SendStat(HIST_STAT, "Monitoring started.", 0, 0);  // the selected line
    ShowHistoryPanel();
    ProcessSystemEvents();

    QWidget *panel = PanelWidget(historyHandle);
    ASSERT_NE(panel, nullptr);
    std::string out = std::string(std::getenv("KORVO_TEST_BINARY_DIR")) + "/history-panel.png";
    EXPECT_TRUE(panel->grab().save(QString::fromStdString(out), "PNG")) << out;

    QWidget *list = ControlWidget(historyHandle, HISTORY_LIST);
    ASSERT_NE(list, nullptr);
    QImage img = list->grab().toImage();
    int white = 0, yellow = 0, red = 0, dark = 0;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            QColor c = img.pixelColor(x, y);
            if (c.red() > 200 && c.green() > 200 && c.blue() > 200)
                ++white;
            else if (c.red() > 200 && c.green() > 200 && c.blue() < 80)
                ++yellow;
            else if (c.red() > 200 && c.green() < 60 && c.blue() < 60)
                ++red;
            else if (c.lightness() < 60)
                ++dark;
        }
    EXPECT_GT(white, 20);
    EXPECT_GT(yellow, 20);
    EXPECT_GT(red, 20);
    EXPECT_GT(dark, img.width() * img.height() / 2);  // the background
    // The markers are colours, not text.
    for (const std::string &l : lines())
        EXPECT_NE(l.find(ESC + "fg"), std::string::npos);
}

} // namespace
