// The pH program's title banner: its text, and its scroll of one pixel per
// idle event, back at x = 750 once it has left the strip on the left.
#include "sibo_fixture.h"

#include "services.h"

namespace {

TEST_F(SiboTest, TheBannerScrollsOnePixelPerIdleEventAndComesBackAt750)
{
    ASSERT_EQ(ShowTitleBanner(mainPanel), 1);
    const BannerState b = TitleBannerState();
    ASSERT_GT(b.child, 0);
    EXPECT_EQ(text(b.child, b.marquee),
              "TELMARIS\xAE ZELK Access  _Version 1.01  -  www.telmaris.example  -  Every reading on record");
    int width = 0, height = 0, top = -1, left = -1;
    GetPanelAttribute(b.child, ATTR_WIDTH, &width);
    GetPanelAttribute(b.child, ATTR_HEIGHT, &height);
    EXPECT_EQ(width, 850);
    EXPECT_EQ(height, 25);
    GetCtrlAttribute(b.child, b.marquee, ATTR_LEFT, &left);
    EXPECT_EQ(left, 50);
    ASSERT_GT(b.textLength, 100);

    auto idle = [] { MainCallback(0, 0, EVENT_IDLE, nullptr, 0, 0); };
    auto leftNow = [&] {
        GetCtrlAttribute(b.child, b.marquee, ATTR_LEFT, &left);
        return left;
    };
    idle();
    EXPECT_EQ(leftNow(), -1);
    idle();
    EXPECT_EQ(leftNow(), -2);
    // Until its right end has passed the strip's left edge...
    for (int x = -3; x > -b.textLength; --x) {
        idle();
        ASSERT_EQ(leftNow(), x);
    }
    // ...then it comes back 100 pixels short of the strip's right end.
    idle();
    EXPECT_EQ(leftNow(), 750);
    idle();
    EXPECT_EQ(leftNow(), 749);
    GetCtrlAttribute(b.child, b.marquee, ATTR_TOP, &top);
    EXPECT_EQ(top, 5);
}

} // namespace
