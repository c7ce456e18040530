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
#include "ui_widgets.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QWidget>

#include <array>
#include <cstdlib>
#include <string>

namespace {

QWidget *shownPanel(const char *name)
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->objectName() == name && w->isVisible())
            return w;
    return nullptr;
}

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
    QWidget *about = shownPanel("ABOUT");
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
    EXPECT_EQ(shownPanel("ABOUT"), nullptr);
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
    auto *text = qobject_cast<QLabel *>(ControlWidget(b.child, b.marquee));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text(),
              QStringLiteral("TELMARIS\u00AE  LUMETRA Configurator  _Version 1.04  -  wireless units made simple"));
    EXPECT_EQ(text->pos(), QPoint(50, 5));
    int width = 0;
    GetTextDisplaySize(text->text().toLatin1().constData(), VAL_APP_META_FONT, nullptr, &width);
    EXPECT_EQ(b.textLength, width);
    EXPECT_GT(b.textLength, 200);
    // The whole text is drawn, wherever it stands.
    EXPECT_GE(text->width(), b.textLength);
    EXPECT_EQ(GetIdleEventRate(), 25);

    // The text is painted from a picture of itself: the same pixels as the
    // label draws directly, for the whole text and for a strip of it.
    auto *message = qobject_cast<KorvoTextMessage *>(text);
    ASSERT_NE(message, nullptr);
    EXPECT_TRUE(message->pictureMode());
    const QImage cached = text->grab().toImage();
    const QImage strip1 = text->grab(QRect(120, 0, 1, text->height())).toImage();
    message->setPictureMode(false);
    EXPECT_EQ(cached, text->grab().toImage());
    EXPECT_EQ(strip1, text->grab(QRect(120, 0, 1, text->height())).toImage());
    message->setPictureMode(true);
    EXPECT_EQ(cached, text->grab().toImage());

    // Driven by hand: -1 on the first event, then a pixel a time until the
    // text has left on the left; then it comes back at 400.
    InstallMainCallback(nullptr, nullptr, 0);
    MainCallback(0, 0, EVENT_IDLE, nullptr, 0, 0);
    EXPECT_EQ(text->x(), -1);
    MainCallback(0, 0, EVENT_COMMIT, nullptr, 0, 0);  // other events move nothing
    EXPECT_EQ(text->x(), -1);
    for (int i = 1; i < b.textLength - 1; ++i)
        MainCallback(0, 0, EVENT_IDLE, nullptr, 0, 0);
    EXPECT_EQ(text->x(), -(b.textLength - 1));
    MainCallback(0, 0, EVENT_IDLE, nullptr, 0, 0);
    EXPECT_EQ(text->x(), 400);
    MainCallback(0, 0, EVENT_IDLE, nullptr, 0, 0);
    EXPECT_EQ(text->x(), 399);

    // Driven by the idle events: 40 pixels a second.
    InstallMainCallback(MainCallback, nullptr, 1);
    PumpFor(0.5);
    const int moved = 399 - text->x();
    EXPECT_GE(moved, 12);
    EXPECT_LE(moved, 21);
    DiscardPanel(main);
}
