// Every recorder program's panel files: each constant resolves, each
// control that the shared code and the program's own code read or write
// resolves in the program's loaded panels, and each callback the files name
// runs that program's function (its own where it has one, else the core's).
#include "test_edition.h"

#include "kelt.h"
#include "marn.h"
#include "sibo.h"

#include "../../ui/recorder_ids.h"
#include "../../ui/recorder_main_ids.h"
#include "../../ui/recorder_settings_ids.h"
#include "panel_controls.h"
#include "panels.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>

#include <cstdlib>
#include <map>
#include <span>
#include <utility>
#include <filesystem>
#include <set>
#include <string>

// Each program's own controls (program_controls_*.cpp, one file a program,
// since the programs' own constants share names).
std::span<const UsedControl> FoskControls();
std::span<const UsedControl> KeltControls();
std::span<const UsedControl> MarnControls();
std::span<const UsedControl> SiboControls();

namespace {

// The controls the shared code reads or writes in every recorder program.
const UsedControl kShared[] = {
    CONTROL(PANEL, PANEL_ABOUTBTN), CONTROL(PANEL, PANEL_ALM_HH), CONTROL(PANEL, PANEL_ALM_HL),
    CONTROL(PANEL, PANEL_ALM_TH), CONTROL(PANEL, PANEL_ALM_TL), CONTROL(PANEL, PANEL_CHART1),
    CONTROL(PANEL, PANEL_CHART2), CONTROL(PANEL, PANEL_COMP1), CONTROL(PANEL, PANEL_COMP2),
    CONTROL(PANEL, PANEL_GO), CONTROL(PANEL, PANEL_HUM), CONTROL(PANEL, PANEL_HUM_UNIT),
    CONTROL(PANEL, PANEL_INTERVAL), CONTROL(PANEL, PANEL_LINK), CONTROL(PANEL, PANEL_LOGFULL),
    CONTROL(PANEL, PANEL_PRINT1), CONTROL(PANEL, PANEL_PRINT2), CONTROL(PANEL, PANEL_QUIT),
    CONTROL(PANEL, PANEL_RANGE1), CONTROL(PANEL, PANEL_RANGE2), CONTROL(PANEL, PANEL_SETTINGS),
    CONTROL(PANEL, PANEL_SP_HH), CONTROL(PANEL, PANEL_SP_HL), CONTROL(PANEL, PANEL_SP_TH),
    CONTROL(PANEL, PANEL_SP_TL), CONTROL(PANEL, PANEL_TEMP), CONTROL(PANEL, PANEL_TEMP_UNIT),
    CONTROL(PANEL, PANEL_TIMER), CONTROL(PANEL, PANEL_TOTAL), CONTROL(PANEL, PANEL_WRAP1),
    CONTROL(PANEL, PANEL_WRAP2), CONTROL(SPLASH, SPLASH_PICTURE), CONTROL(MAGICMSG, MAGICMSG_TEXT),
    CONTROL(SETTINGS, SETTINGS_OK), CONTROL(SETTINGS, SETTINGS_TAB), CONTROL(GENTAB, GENTAB_COM),
    CONTROL(GENTAB, GENTAB_HISTORY), CONTROL(GENTAB, GENTAB_LOGTOFILE), CONTROL(GENTAB, GENTAB_MAXIMIZE),
    CONTROL(GENTAB, GENTAB_SOUND), CONTROL(CHARTTAB, CHARTTAB_AUTOSCALE), CONTROL(CHARTTAB, CHARTTAB_MAX1),
    CONTROL(CHARTTAB, CHARTTAB_MAX2), CONTROL(CHARTTAB, CHARTTAB_MIN1), CONTROL(CHARTTAB, CHARTTAB_MIN2),
    CONTROL(CHARTTAB, CHARTTAB_OPTION1), CONTROL(CHARTTAB, CHARTTAB_OPTION2), CONTROL(CHARTTAB, CHARTTAB_PEN1),
    CONTROL(CHARTTAB, CHARTTAB_PEN2), CONTROL(CHARTTAB, CHARTTAB_TIME), CONTROL(CHARTTAB, CHARTTAB_TOTAL),
    CONTROL(SCALETAB, SCALETAB_LOWERBOTTOM), CONTROL(SCALETAB, SCALETAB_LOWERTOP),
    CONTROL(SCALETAB, SCALETAB_MEMORY), CONTROL(SCALETAB, SCALETAB_UPPERBOTTOM),
    CONTROL(SCALETAB, SCALETAB_UPPERTOP), CONTROL(ABOUT, ABOUT_COPYRIGHT), CONTROL(ABOUT, ABOUT_FIRMWARE),
    CONTROL(ABOUT, ABOUT_NOTICE), CONTROL(ABOUT, ABOUT_OK), CONTROL(ABOUT, ABOUT_SPARE),
    CONTROL(ABOUT, ABOUT_TITLE), CONTROL(ABOUT, ABOUT_VERSION), CONTROL(ERRPANEL, ERRPANEL_MSG),
    CONTROL(ERRPANEL, ERRPANEL_OK), CONTROL(PASSWORD, PASSWORD_ENTRY),
};

// One row of the table. The edition is kept as a function and called inside the tests, and the
// controls are a view, so the array behind it has to live as long as the program. An empty view
// marks the test edition, which has no controls of its own to check.
struct Program {
    const char *name;
    const Edition &(*edition)();
    std::span<const UsedControl> own;
};

// GoogleTest finds this by argument lookup and prints the name when a row fails, in place of the
// raw bytes of the struct.
void PrintTo(const Program &p, std::ostream *os) { *os << p.name; }

// The names become test name suffixes, so they must differ from each other and hold nothing but
// letters, digits and underscores.
const Program programs[] = {
    {"zelkfosk", FoskEdition, FoskControls()},
    {"zelkkelt", kelt::KeltEdition, KeltControls()},
    {"zelkmarn", marn::MarnEdition, MarnControls()},
    {"zelksibo", sibo::SiboEdition, SiboControls()},
    {"testedition", testedition::TestEdition, {}},
};

// KORVO_TEST_SOURCE_DIR has to be set before the tests start and name the directory that holds
// "ui".
std::string uiDir() { return std::string(std::getenv("KORVO_TEST_SOURCE_DIR")) + "/ui"; }

// The callback names of a panel file and its parts ("<file>-<part>.ui").
std::set<std::string> callbackNames(const std::string &panelFile)
{
    // Cuts the extension off, so "x.ui" gives "x", and a name without a dot is kept whole.
    const std::string base = panelFile.substr(0, panelFile.rfind('.'));
    std::set<std::string> names;
    // The pattern lets the property carry further attributes and lets white space stand before the
    // string. It wants at least one character in the string, so a control with an empty callback
    // name adds nothing.
    const QRegularExpression re(R"(<property name="korvoCallback"[^>]*>\s*<string>([^<]+)</string>)");
    for (const auto &entry : std::filesystem::directory_iterator(uiDir())) {
        const std::string file = entry.path().filename().string();
        // The dash belongs to the prefix test. With the base "x", the files "x.ui" and "x-main.ui"
        // are taken, while "xy.ui", which belongs to another panel file, is not.
        if (entry.path().extension() != ".ui" || (file != base + ".ui" && file.rfind(base + "-", 0) != 0))
            continue;
        QFile f(QString::fromStdString(entry.path().string()));
        if (!f.open(QIODevice::ReadOnly))
            continue;
        const QString text = QString::fromUtf8(f.readAll());
        for (auto it = re.globalMatch(text); it.hasNext();)
            names.insert(it.next().captured(1).toStdString());
    }
    // Being a set, it holds a name once even if several controls or parts share it.
    return names;
}

class ProgramPanels : public ::testing::TestWithParam<Program> {
protected:
    void SetUp() override
    {
        // The last argument replaces a value that is already in the environment, so a directory
        // set by the caller does not win over the source tree.
        setenv("KORVO_UI_DIR", uiDir().c_str(), 1);
        UseEdition(GetParam().edition());
    }
    // Puts the usual edition back, since the one in force is shared by all tests of the process.
    void TearDown() override { UseEdition(FoskEdition()); }
};

TEST_P(ProgramPanels, EveryConstantResolves)
{
    std::string missing;
    // The message is put together after the call has filled `missing`, so a failure lists the
    // constants concerned.
    EXPECT_EQ(CheckPanelIds(GetParam().edition().panelFile, &missing), 0) << missing;
}

// Through the ids the code uses, as it reaches them: a control whose
// constant is not known for the program's panel file is not reached at all
// (a read fails, a write does nothing).
TEST_P(ProgramPanels, EveryControlTheCodeUsesResolves)
{
    const Program &p = GetParam();
    if (p.own.empty())
        GTEST_SKIP() << "a test program's panel file";
    const char *file = p.edition().panelFile;
    const int panels[] = {PANEL, SPLASH, SETTINGS, ABOUT, PASSWORD, ERRPANEL};
    // Maps a panel constant to the handle it was loaded under. The controls are listed by
    // constant, so the check can look up the handle for each.
    std::map<int, int> h;
    for (int panel : panels)
        h[panel] = LoadPanel(0, file, panel);
    // This panel is loaded as a child of the main panel, so the main panel's handle must exist
    // already.
    h[MAGICMSG] = LoadPanel(h[PANEL], file, MAGICMSG);
    // The three pages are not loaded by themselves. They come with the settings panel, and their
    // handles are asked of its tab control by position, which is why this follows the loading.
    const std::pair<int, int> pages[] = {{GENTAB, 0}, {CHARTTAB, 1}, {SCALETAB, 2}};
    for (auto [page, index] : pages)
        GetPanelHandleFromTabPage(h[SETTINGS], SETTINGS_TAB, index, &h[page]);
    // An empty text means that nothing was left unresolved. These are expectations and not
    // assertions, so that the panels below are discarded after a failure too.
    EXPECT_EQ(UnresolvedControls(h, kShared), "");
    EXPECT_EQ(UnresolvedControls(h, p.own), "");
    for (int panel : panels)
        if (h[panel] > 0)
            DiscardPanel(h[panel]);
}

TEST_P(ProgramPanels, EveryCallbackNameRunsTheProgramsFunction)
{
    const Edition &e = GetParam().edition();
    const std::set<std::string> names = callbackNames(e.panelFile);
    // Without this, a panel file that was not found would give an empty set and the loop below
    // would pass without checking a thing.
    ASSERT_FALSE(names.empty());
    for (const std::string &name : names) {
        const char *n = name.c_str();
        // The name alone does not tell whether a control, a panel or a menu uses it, so a hit in
        // one of the three lookups is enough.
        EXPECT_TRUE(FindCtrlCallback(n) || FindPanelCallback(n) || FindMenuCallback(n)) << name;
    }
    for (const NamedCallback &own : e.functions.callbacks) {
        SCOPED_TRACE(own.name);
        // The other direction: a function the program registers under a name that its panel files
        // do not mention would not be reached from them.
        EXPECT_TRUE(names.count(own.name));
        // An entry may fill some of the three kinds and leave the rest null. Those that are filled
        // must be what the lookup returns, and not the core's function of the same name.
        if (own.ctrl) {
            EXPECT_EQ(FindCtrlCallback(own.name), own.ctrl);
        }
        if (own.panel) {
            EXPECT_EQ(FindPanelCallback(own.name), own.panel);
        }
        if (own.menu) {
            EXPECT_EQ(FindMenuCallback(own.name), own.menu);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Programs, ProgramPanels, ::testing::ValuesIn(programs),
                         [](const ::testing::TestParamInfo<Program> &i) { return std::string(i.param.name); });

} // namespace
