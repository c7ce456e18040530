// The service page's pen limits in every recorder program: each program's
// rule for each pen (whether a top equal to its bottom passes, where a wrong
// limit is set, the message) as the user meets it, committing a numeric of
// the program's own settings panel. One table over the programs, so that a
// change to one program's rule shows here as that program's row.
#include "kelt.h"
#include "marn.h"
#include "sibo.h"

#include "../../ui/recorder_ids.h"
#include "../../ui/recorder_settings_ids.h"
#include "controls.h"
#include "edition.h"
#include "panels.h"
#include "popup_script.h"
#include "program_state.h"
#include "stripchart.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

const std::string STRICT_UPPER = "Error|Upper limit must be higher than lower limit!";
const std::string STRICT_LOWER = "Error|Lower limit must be lower than upper limit!";
const std::string EQUAL_UPPER = "Error|Upper limit must be equal or higher than lower limit!";
const std::string EQUAL_LOWER = "Error|Lower limit must be equal or lower than upper limit!";

// What a program does with one pen's limits.
struct PenRule {
    bool equalPasses;
    double step;       // how far beyond its partner a wrong limit is set
    bool fractional;   // numerics of type double
    std::string upperMessage, lowerMessage;
};

struct Program {
    const char *name;
    const Edition &(*edition)();
    PenRule upperPen, lowerPen;
};

void PrintTo(const Program &p, std::ostream *os) { *os << p.name; }

const Program programs[] = {
    {"zelkfosk", FoskEdition, {false, 1, false, STRICT_UPPER, STRICT_LOWER}, {false, 1, false, STRICT_UPPER, STRICT_LOWER}},
    {"zelkkelt", kelt::KeltEdition, {true, 0, false, EQUAL_UPPER, EQUAL_LOWER}, {true, 0, false, EQUAL_UPPER, EQUAL_LOWER}},
    {"zelkmarn", marn::MarnEdition, {false, 1, false, STRICT_UPPER, STRICT_LOWER}, {false, 1, false, STRICT_UPPER, STRICT_LOWER}},
    {"zelksibo", sibo::SiboEdition, {false, 0.01, true, STRICT_UPPER, STRICT_LOWER}, {false, 1, false, STRICT_UPPER, STRICT_LOWER}},
};

class PenLimits : public ::testing::TestWithParam<Program> {
protected:
    void SetUp() override
    {
        setenv("KORVO_UI_DIR", (std::string(std::getenv("KORVO_TEST_SOURCE_DIR")) + "/ui").c_str(), 1);
        RegisterStripChartControl();
        ResetRecorderState();
        UseEdition(GetParam().edition());
        settingsPanel = LoadPanel(0, GetParam().edition().panelFile, SETTINGS);
        ASSERT_GT(settingsPanel, 0);
        ASSERT_EQ(GetPanelHandleFromTabPage(settingsPanel, SETTINGS_TAB, 2, &scaleTab), 0);
    }
    void TearDown() override
    {
        if (settingsPanel > 0)
            DiscardPanel(settingsPanel);
        settingsPanel = scaleTab = 0;
        UseEdition(FoskEdition());
    }

    void set(int control, double v, bool fractional)
    {
        if (fractional)
            SetCtrlVal(scaleTab, control, v);
        else
            SetCtrlVal(scaleTab, control, static_cast<int>(v));
    }
    double get(int control, bool fractional)
    {
        if (fractional) {
            double v = 0;
            GetCtrlVal(scaleTab, control, &v);
            return v;
        }
        int v = 0;
        GetCtrlVal(scaleTab, control, &v);
        return v;
    }
    std::vector<std::string> messages()
    {
        std::vector<std::string> out;
        for (const PopupRequest &r : popups.seen())
            out.push_back(r.title + "|" + r.text);
        return out;
    }

    PopupScript popups;
};

TEST_P(PenLimits, EachPenKeepsItsTopAboveItsBottomByTheProgramsRule)
{
    struct Pen {
        const char *name;
        int top, bottom;
        const PenRule &rule;
    } pens[] = {
        {"upper pen", SCALETAB_UPPERTOP, SCALETAB_UPPERBOTTOM, GetParam().upperPen},
        {"lower pen", SCALETAB_LOWERTOP, SCALETAB_LOWERBOTTOM, GetParam().lowerPen},
    };
    for (const Pen &pen : pens) {
        const PenRule &r = pen.rule;
        const double partner = r.fractional ? 5.25 : 50;
        const double apart = r.fractional ? 0.5 : 3;
        // The numeric committed, against its partner: below, equal, above.
        for (bool isTop : {true, false}) {
            for (int side : {-1, 0, 1}) {
                SCOPED_TRACE(std::string(pen.name) + (isTop ? " top " : " bottom ") + std::to_string(side));
                const int self = isTop ? pen.top : pen.bottom;
                const int other = isTop ? pen.bottom : pen.top;
                set(other, partner, r.fractional);
                set(self, partner + side * apart, r.fractional);
                popups.clear();
                SimulateUserEvent(scaleTab, self, EVENT_COMMIT, 0, 0);

                const bool passes = side == 0 ? r.equalPasses : (isTop ? side > 0 : side < 0);
                const double expected = passes ? partner + side * apart : (isTop ? partner + r.step : partner - r.step);
                EXPECT_NEAR(get(self, r.fractional), expected, 1e-9);
                EXPECT_EQ(get(other, r.fractional), partner);
                EXPECT_EQ(messages(), passes ? std::vector<std::string>{}
                                             : std::vector<std::string>{isTop ? r.upperMessage : r.lowerMessage});
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Programs, PenLimits, ::testing::ValuesIn(programs),
                         [](const ::testing::TestParamInfo<Program> &i) { return std::string(i.param.name); });

} // namespace
