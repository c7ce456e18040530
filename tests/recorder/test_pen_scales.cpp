// A program whose upper pen has fractional scales (hundredths on the wire)
// and whose lower pen reports tenths: the shared service code reads, sends,
// shows and logs them in that form.
#include "service_fixture.h"

#include "service.h"

namespace {

// The first flag picks where the scales come from. With true they are read from the numerics, and
// with false the four numbers in braces are sent as they stand. Those numbers are already in wire
// units, so 120 means 1.20 on the upper pen and 12 on the lower. In the log texts the upper pen
// takes %.2f and the lower %d, matching a double and an int.
const RescalePlan FRACTIONAL_USER{
    "Rescale Pen", "Rescale pens with these settings?", true, {120, 0, 120, 0}, "Sending parameters...",
    "pr0", "Restoring pens...",
    "Pen scaling changed: upper pen top %.2f, bottom %.2f, and lower pen top %d, bottom %d", "Rescale"};
const RescalePlan FRACTIONAL_FACTORY{
    "Reset Pen", "Reset pens to factory settings?", false, {120, 0, 120, 0}, "Sending reset...", "pr0",
    "Restoring defaults...",
    "Pen scaling changed: upper pen top at %.2f, upper pen bottom at %.2f, lower pen top at %d, "
    "lower pen bottom at %d",
    "Warning"};

const Edition &fractionalEdition()
{
    // Built once, on the first call, and kept for the whole run, so the reference handed out stays
    // valid. What is not set here comes from the copied edition.
    static const Edition e = [] {
        Edition f = FoskEdition();
        f.penScales = PenScaleForm{100, 10, true};
        f.userRescale = &FRACTIONAL_USER;
        f.factoryRescale = &FRACTIONAL_FACTORY;
        return f;
    }();
    return e;
}

class FractionalPens : public ServicePageTest {
protected:
    void SetUp() override
    {
        // The base set-up goes first, because the loop below already works on scaleTab.
        ServicePageTest::SetUp();
        UseEdition(fractionalEdition());
        for (int c : {SCALETAB_UPPERTOP, SCALETAB_UPPERBOTTOM}) {
            // The tests write and read these two numerics as doubles, so they must hold doubles.
            SetCtrlAttribute(scaleTab, c, ATTR_DATA_TYPE, VAL_DOUBLE);
            SetCtrlAttribute(scaleTab, c, ATTR_PRECISION, 2);
        }
    }
    void TearDown() override
    {
        // The edition in force outlives a test, so the usual one is put back for the tests that
        // follow.
        UseEdition(FoskEdition());
        ServicePageTest::TearDown();
    }
};

TEST_F(FractionalPens, ReadsAreDividedByEachPensFactor)
{
    // 735 and 400 are divided by 100, giving 7.35 and 4.0, while 1009 is divided by 10 in whole
    // numbers, giving 100.
    unit().bendLine("ps", ";735,400,1009,0\r");
    ASSERT_EQ(CheckPenScale(), 1);
    EXPECT_DOUBLE_EQ(comMgr.upperPenTop, 7.35);
    EXPECT_DOUBLE_EQ(comMgr.upperPenBottom, 4.0);
    EXPECT_EQ(comMgr.lowerPenTop, 100);  // 1009 tenths: the remainder is dropped
    EXPECT_EQ(comMgr.lowerPenBottom, 0);
}

TEST_F(FractionalPens, RescaleSendsTheFactorsTimesTheNumericsAndLogsFractions)
{
    unit().setHomingSeconds(0.5);
    SetCtrlVal(scaleTab, SCALETAB_UPPERTOP, 8.25);
    SetCtrlVal(scaleTab, SCALETAB_UPPERBOTTOM, 3.5);
    SetCtrlVal(scaleTab, SCALETAB_LOWERTOP, 90);
    SetCtrlVal(scaleTab, SCALETAB_LOWERBOTTOM, 5);
    sim.clearReceived();
    popups.push(1);
    press(RescalePen);
    // 8.25 and 3.5 go out times 100, 90 and 5 times 10. The first "ps" ends the rescale and the
    // second is the read-back that fills comMgr and the numerics.
    EXPECT_EQ(sim.commands(),
              (std::vector<std::string>{"put825", "pub350", "plt900", "plb50", "pr0", "ps", "ps"}));
    EXPECT_DOUBLE_EQ(comMgr.upperPenTop, 8.25);
    EXPECT_DOUBLE_EQ(comMgr.upperPenBottom, 3.5);
    EXPECT_EQ(comMgr.lowerPenTop, 90);
    EXPECT_EQ(comMgr.lowerPenBottom, 5);
    EXPECT_DOUBLE_EQ(ctrlValue<double>(scaleTab, SCALETAB_UPPERTOP), 8.25);
    EXPECT_EQ(ctrlValue<int>(scaleTab, SCALETAB_LOWERTOP), 90);
    EXPECT_EQ(countLines(HIST_INFO, "Pen scaling changed: upper pen top 8.25, bottom 3.50, and lower pen top 90, "
                                    "bottom 5"),
              1);

    sim.clearReceived();
    popups.push(1);
    // The numerics still show 8.25 and its fellows. The reset must send its own numbers, which
    // come back as 120 / 100 = 1.2 and 120 / 10 = 12.
    press(core::RescaleReset);
    EXPECT_EQ(sim.commands(),
              (std::vector<std::string>{"put120", "pub0", "plt120", "plb0", "pr0", "ps", "ps"}));
    EXPECT_DOUBLE_EQ(comMgr.upperPenTop, 1.2);
    EXPECT_EQ(comMgr.lowerPenTop, 12);
    EXPECT_EQ(countLines(HIST_INFO, "Pen scaling changed: upper pen top at 1.20, upper pen bottom at 0.00, lower "
                                    "pen top at 12, lower pen bottom at 0"),
              1);
}

} // namespace
