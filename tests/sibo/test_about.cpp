// The pH program's about box: the thermocouple program's layout with this
// program's title and version.
#include "sibo_fixture.h"

#include "dialogs.h"

#include <QApplication>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

#include <cstdlib>

namespace {

// Opens the about box through its menu callback, finds its labels by object name, and checks text,
// visibility and position before closing it with a simulated OK. The dialog has to stay open until
// the last step, because the lookups go through its widget.
TEST_F(SiboTest, AboutBoxHasTheThermocoupleLayoutWithThisProgramsTitle)
{
    MenuAbout(0, 0, nullptr, 0);
    // A QPointer turns null if the widget is destroyed, so the last check can accept either a
    // deleted or a hidden box.
    QPointer<QWidget> about = QApplication::activeModalWidget();
    ASSERT_FALSE(about.isNull());
    ASSERT_EQ(about->objectName().toStdString(), "ABOUT");
    auto label = [&](const char *name) { return about->findChild<QLabel *>(name); };
    EXPECT_EQ(label("ABOUT_TITLE")->text(), QStringLiteral("TELMARIS\u00AE ZELK-SIBO Access"));
    EXPECT_EQ(label("ABOUT_VERSION")->text().toStdString(), "Software Version: 1.01");
    EXPECT_FALSE(label("ABOUT_COPYRIGHT")->isVisible());
    EXPECT_FALSE(label("ABOUT_SPARE")->isVisible());
    const std::pair<const char *, int> tops[] = {
        {"ABOUT_NOTICE", 100}, {"ABOUT_TITLE", 130}, {"ABOUT_FIRMWARE", 160}, {"ABOUT_VERSION", 190}};
    for (auto [name, top] : tops) {
        SCOPED_TRACE(name);
        EXPECT_EQ(label(name)->y(), top);
        // The centre is 220 + 130 = 350; one pixel of slack absorbs the integer halving of odd
        // widths.
        EXPECT_LE(std::abs(label(name)->x() + label(name)->width() / 2 - (220 + 260 / 2)), 1);
    }
    QWidget *ok = about->findChild<QPushButton *>("ABOUT_OK");
    ASSERT_NE(ok, nullptr);
    EXPECT_EQ(ok->y(), 260);
    EXPECT_LE(std::abs(ok->x() + ok->width() / 2 - (220 + 260 / 2)), 1);
    SimulateUserEvent(about->property("korvoPanelHandle").toInt(), ABOUT_OK, EVENT_COMMIT, 0, 0);
    EXPECT_TRUE(about.isNull() || !about->isVisible());
}

} // namespace
