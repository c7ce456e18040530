// The interface services under a program description of their own, linked
// without the recorder core: the about box's layout, the program state the
// services read, the history wording and the title banner.
#include "../../ui/recorder_ids.h"
#include "controls.h"
#include "histbuf.h"
#include "idle.h"
#include "interface.h"
#include "panels.h"
#include "popup_script.h"
#include "pump.h"
#include "services.h"
#include "shown_panel.h"
#include "ui_widgets.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPainter>
#include <QScreen>
#include <QLabel>
#include <QWidget>

#include <array>
#include <cstdlib>
#include <string>

namespace {

// A configurator-like program: six placed lines in a band at 220, one hidden.
struct TestProgram {
    std::array<char, 50> firmware{};
    int showHistory = 1;
    int quits = 0;
    Program program;
};
TestProgram *running = nullptr;

float humidityOf(void) { return 45.6f; }
void quitOf(void) { ++running->quits; }

class Services : public ::testing::Test {
protected:
    void SetUp() override
    {
        setenv("KORVO_UI_DIR", (std::string(std::getenv("KORVO_TEST_SOURCE_DIR")) + "/ui").c_str(), 1);
        ResetTitleBannerState();
        // The dialogs every recorder program's panel file holds (a recorder
        // program registers them through UseEdition).
        RegisterPanelIds("zelkfosk.uir", RecorderDialogIds, int(std::size(RecorderDialogIds)));
        running = &t;
        Program &p = t.program;
        p.programName = "lumetra";
        p.panelFile = "zelkfosk.uir";
        p.about.notice = "Configuration software for wireless units";
        p.about.title = "TELMARIS\xAE  LUMETRA Configurator";
        p.about.version = "1.04";
        p.about.bandLeft = 220;
        p.about.bandWidth = 260;
        const int tops[6] = {100, 130, 160, 190, 220, 260};
        const int lines[6] = {ABOUT_NOTICE, ABOUT_TITLE, ABOUT_FIRMWARE, ABOUT_VERSION, ABOUT_COPYRIGHT, ABOUT_OK};
        std::copy(std::begin(tops), std::end(tops), p.about.tops);
        std::copy(std::begin(lines), std::end(lines), p.about.lines);
        p.about.panel = ABOUT;
        p.about.hidden[0] = ABOUT_SPARE;
        p.historyWording.eraseTitle = "Event Log";
        p.banner.format = "TELMARIS\xAE  LUMETRA Configurator  _Version %s  -  ";
        p.banner.tagLine = "wireless units made simple";
        p.banner.width = 350;
        p.banner.restart = 400;
        p.showHistory = &t.showHistory;
        p.firmwareInfo = t.firmware;
        p.humidity = humidityOf;
        p.quitRoutine = quitOf;
        UseProgram(p);
    }
    void TearDown() override
    {
        UseProgram(Program{});
        InstallMainCallback(nullptr, nullptr, 0);
    }
    TestProgram t;
    PopupScript popups;
};

} // namespace

TEST_F(Services, AboutBoxFollowsTheDescriptionsLayout)
{
    const std::string unit = "1 TX-900 V3.2";
    std::copy(unit.begin(), unit.end(), t.firmware.begin());
    AboutCB(0, 0, EVENT_COMMIT, nullptr, 0, 0);
    QWidget *about = ShownPanel("ABOUT");
    ASSERT_NE(about, nullptr);
    auto label = [&](const char *name) { return about->findChild<QWidget *>(name); };
    auto text = [&](const char *name) { return about->findChild<QLabel *>(name)->text(); };
    EXPECT_EQ(text("ABOUT_TITLE"), QStringLiteral("TELMARIS\u00AE  LUMETRA Configurator"));
    EXPECT_EQ(text("ABOUT_FIRMWARE").toStdString(), "Firmware Info: 1 TX-900 V3.2 ");
    EXPECT_EQ(text("ABOUT_VERSION").toStdString(), "Software Version: 1.04");
    EXPECT_FALSE(label("ABOUT_SPARE")->isVisible());
    const std::pair<const char *, int> tops[] = {{"ABOUT_NOTICE", 100},   {"ABOUT_TITLE", 130},
                                                 {"ABOUT_FIRMWARE", 160}, {"ABOUT_VERSION", 190},
                                                 {"ABOUT_COPYRIGHT", 220}, {"ABOUT_OK", 260}};
    for (auto [name, top] : tops) {
        SCOPED_TRACE(name);
        QWidget *line = label(name);
        EXPECT_EQ(line->y(), top);
        EXPECT_LE(std::abs(line->x() + line->width() / 2 - (220 + 260 / 2)), 1);
    }
    // Cancel has the body of the about box's OK.
    Cancel(about->property("korvoPanelHandle").toInt(), ABOUT_OK, EVENT_COMMIT, nullptr, 0, 0);
    EXPECT_EQ(ShownPanel("ABOUT"), nullptr);
    EXPECT_EQ(popups.count(), 0u);
}

TEST_F(Services, ProgramStateIsReadAndChangedThroughTheDescription)
{
    EXPECT_FLOAT_EQ(GetHumidity(), 45.6f);
    QuitCB(0, 0, EVENT_VAL_CHANGED, nullptr, 0, 0);
    EXPECT_EQ(t.quits, 0);
    QuitCB(0, 0, EVENT_COMMIT, nullptr, 0, 0);
    EXPECT_EQ(t.quits, 1);
    AppHideHistory();
    EXPECT_EQ(t.showHistory, 0);
    EXPECT_STREQ(CurrentHistoryWording().eraseTitle, "Event Log");
    EXPECT_STREQ(CurrentHistoryWording().printTitle, "Print History");

    // A program without these hooks: nothing runs, nothing breaks.
    UseProgram(Program{});
    EXPECT_EQ(GetHumidity(), 0.0f);
    QuitCB(0, 0, EVENT_COMMIT, nullptr, 0, 0);
    AppHideHistory();
    DisplayMagicMsg("Please wait...");
    HideMagicMsg();
    EXPECT_EQ(ShowTitleBanner(0), 0);
    EXPECT_STREQ(CurrentHistoryWording().eraseTitle, "Erase History");
}

namespace {

// The text drawn directly by a label of its own, as the banner styles it.
QImage directText(const KorvoTextMessage &banner)
{
    KorvoTextMessage label;
    label.setStyleSheet(banner.styleSheet());
    label.setFont(banner.font());
    label.setPalette(banner.palette());
    label.setAutoFillBackground(banner.autoFillBackground());
    label.setText(banner.text());
    label.adjustSize();
    return label.grab().toImage();
}

// What the strip's text row must show with the text's left edge at x.
QImage expectedRow(const QImage &text, int x, const QSize &row, QColor back)
{
    QImage expected(row, QImage::Format_ARGB32_Premultiplied);
    expected.fill(back);
    QPainter p(&expected);
    p.drawImage(x, 0, text);
    p.end();
    return expected;
}

QImage asArgb(const QImage &image) { return image.convertToFormat(QImage::Format_ARGB32_Premultiplied); }

// What the window system was last given for a window.
QImage onScreen(QWidget *window)
{
    return asArgb(window->screen()->grabWindow(window->winId()).toImage());
}

} // namespace

TEST_F(Services, TitleBannerScrollsOnePixelPerIdleEventAndComesBack)
{
    int main = NewPanel(0, "Main", 40, 40, 300, 500);
    DisplayPanel(main);
    ASSERT_EQ(ShowTitleBanner(main), 1);
    BannerState b = TitleBannerState();
    QWidget *strip = PanelWidget(b.child);
    ASSERT_NE(strip, nullptr);
    EXPECT_TRUE(strip->isVisible());
    EXPECT_EQ(strip->geometry(), QRect(0, 0, 350, 25));
    auto *text = qobject_cast<KorvoTextMessage *>(ControlWidget(b.child, b.marquee));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text(),
              QStringLiteral("TELMARIS\u00AE  LUMETRA Configurator  _Version 1.04  -  wireless units made simple"));
    int left = 0, top = 0;
    GetCtrlAttribute(b.child, b.marquee, ATTR_LEFT, &left);
    GetCtrlAttribute(b.child, b.marquee, ATTR_TOP, &top);
    EXPECT_EQ(QPoint(left, top), QPoint(50, 5));
    EXPECT_EQ(text->textPos(), QPoint(50, 5));
    int width = 0;
    GetTextDisplaySize(text->text().toLatin1().constData(), VAL_APP_META_FONT, nullptr, &width);
    EXPECT_EQ(b.textLength, width);
    EXPECT_GT(b.textLength, 200);
    // The whole text is drawn, wherever it stands; the widget it slides in
    // stays across the strip, on the text's row.
    EXPECT_GE(text->textSize().width(), b.textLength);
    EXPECT_EQ(text->geometry(), QRect(0, 5, 350, text->textSize().height()));
    EXPECT_EQ(GetIdleEventRate(), 25);

    // A control of the main panel over the strip stays above the banner.
    auto *above = new QLabel(QStringLiteral("over"), PanelWidget(main));
    above->setAutoFillBackground(true);
    above->setStyleSheet(QStringLiteral("QLabel { background: #20a040; color: #ffff00; }"));
    above->setGeometry(200, 2, 40, 20);
    above->raise();
    above->hide();  // shown half way
    QWidget *window = PanelWidget(main)->window();

    // Driven by hand: -1 on the first event, then a pixel a time until the
    // text has left on the left; then it comes back at 400. Where it stands,
    // the row shows the text as a label draws it directly, on the strip's
    // background, in the widget and on the screen.
    const QImage direct = asArgb(directText(*text));
    ASSERT_EQ(direct.size(), text->textSize());
    const QColor back = strip->palette().color(strip->backgroundRole());
    auto shows = [&](int x) {
        SCOPED_TRACE(x);
        const QImage expected = expectedRow(direct, x, text->size(), back);
        EXPECT_EQ(asArgb(text->grab().toImage()), expected);
        QImage screen = onScreen(window);
        const QPoint at = text->mapTo(window, QPoint());
        QImage row = screen.copy(QRect(at, text->size()));
        // Where the control above covers the row, the screen shows it.
        if (above->isVisible()) {
            QPainter p(&row);
            p.drawImage(above->geometry().topLeft() - at, asArgb(above->grab().toImage()));
        }
        EXPECT_EQ(screen.copy(QRect(at, text->size())), row) << "the control above is painted over";
        const QImage screenRow = screen.copy(QRect(at, text->size()));
        const QRect covered = above->isVisible() ? above->geometry() : QRect();
        for (int yy = 0; yy < row.height(); ++yy)
            for (int xx = 0; xx < row.width(); ++xx)
                if (!covered.contains(QPoint(xx, yy) + at)) {
                    ASSERT_EQ(screenRow.pixel(xx, yy), expected.pixel(xx, yy)) << xx << "," << yy;
                }
    };
    InstallMainCallback(nullptr, nullptr, 0);
    PumpFor(0.1);  // the window is drawn
    ASSERT_EQ(text->textPos().x(), 50);
    shows(50);
    const QPoint before = text->pos();
    MainCallback(0, 0, EVENT_IDLE, nullptr, 0, 0);
    EXPECT_EQ(text->textPos().x(), -1);
    EXPECT_EQ(text->pos(), before);  // no widget moves
    shows(-1);
    MainCallback(0, 0, EVENT_COMMIT, nullptr, 0, 0);  // other events move nothing
    EXPECT_EQ(text->textPos().x(), -1);
    int copies = 0;
    for (int i = 1; i < b.textLength - 1; ++i) {
        MainCallback(0, 0, EVENT_IDLE, nullptr, 0, 0);
        if (i == 120) {
            shows(-121);
            // Each step so far was one copy into the window; each moved the
            // row in place but the first two (the jump, and the step after
            // the look at the widget above, which paints it afresh).
            EXPECT_EQ(text->windowCopies(), 121);
            EXPECT_EQ(text->copiesInPlace(), 119);
        }
        if (i == 125) {
            // Shown between two steps of a still window: the very next step
            // already sees it.
            EXPECT_EQ(text->copiesInPlace(), 123);
            above->show();
        }
        if (i == 126) {
            EXPECT_EQ(text->windowCopies(), 126);
            PumpFor(0.05);
        }
        if (i == 140) {
            shows(-141);
            // With a control over the row, the paint system draws the steps.
            EXPECT_EQ(text->windowCopies(), 126);
            above->move(200, 60);  // off the row: copies again
            PumpFor(0.05);
        }
        if (i == 160)
            shows(-161);
        if (i == 165) {
            EXPECT_GT(text->copiesInPlace(), 123);
            copies = text->windowCopies();
            above->move(200, 2);  // back over the row, between two steps
        }
        if (i == 166) {
            EXPECT_EQ(text->windowCopies(), copies);
            PumpFor(0.05);
            shows(-167);
            above->hide();
            PumpFor(0.05);
        }
    }
    EXPECT_EQ(text->textPos().x(), -(b.textLength - 1));
    GetCtrlAttribute(b.child, b.marquee, ATTR_LEFT, &left);
    EXPECT_EQ(left, -(b.textLength - 1));
    shows(-(b.textLength - 1));
    MainCallback(0, 0, EVENT_IDLE, nullptr, 0, 0);
    EXPECT_EQ(text->textPos().x(), 400);
    shows(400);
    MainCallback(0, 0, EVENT_IDLE, nullptr, 0, 0);
    EXPECT_EQ(text->textPos().x(), 399);
    for (int i = 0; i < 60; ++i)
        MainCallback(0, 0, EVENT_IDLE, nullptr, 0, 0);
    shows(339);

    // Driven by the idle events: 40 pixels a second.
    InstallMainCallback(MainCallback, nullptr, 1);
    PumpFor(0.5);
    const int moved = 339 - text->textPos().x();
    EXPECT_GE(moved, 12);
    EXPECT_LE(moved, 21);
    DiscardPanel(main);
}
