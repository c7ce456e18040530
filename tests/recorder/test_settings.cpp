// The registry settings, the serial-port list and the settings dialog, on
// the real registry store, the real settings panel (offscreen) and, where the
// dialog reopens the port, simulated recorders.
#include "data/chartpanel_ids.h"
#include "program_state.h"
#include "recorder_settings_ids.h"

#include "charts.h"
#include "comms.h"
#include "controls.h"
#include "device_record.h"
#include "edition.h"
#include "histbuf.h"
#include "panels.h"
#include "popup_script.h"
#include "pump.h"
#include "registry.h"
#include "serial.h"
#include "serialcomm.h"
#include "settings.h"
#include "stripchart.h"
#include "unitsim.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <sys/file.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Backslashes are doubled for C++. DamagedStoreGivesTheDefaultsWithTheWarning spells the same path
// again under HKEY_LOCAL_MACHINE, so the two must change together.
const char *const kKey = "SOFTWARE\\Korvo\\ZELK Access\\FOSK";
const char *const kRetrieveText = "Some program information could not be retrieved. Defaults will be used.";

// Fixture for all the tests here. SetUp prepares files and global state but loads no panel; a test
// that needs the dialog calls loadPanels itself, and the pure registry tests run without one.
// Popups and history lines are collected in two members, which tests clear between steps so that a
// count covers one step only.
class Settings : public ::testing::Test {
protected:
    // KORVO_TEST_SOURCE_DIR must be set, because a path cannot be built from the null that getenv
    // returns otherwise. The strip-chart control is registered here, ahead of any LoadPanel a test
    // makes.
    void SetUp() override
    {
        // The program's own panel files beside the tests' small main panel.
        const fs::path src(std::getenv("KORVO_TEST_SOURCE_DIR"));
        const fs::path ui = fs::current_path() / "ui";
        fs::create_directories(ui);
        // Overwriting lets the tests run repeatedly in the same working directory and pick up
        // edited panel files.
        for (const fs::path &f : {src / "ui/zelkfosk.ui", src / "ui/zelkfosk-settings.ui",
                                  src / "tests/recorder/data/chartpanel.ui"})
            fs::copy_file(f, ui / f.filename(), fs::copy_options::overwrite_existing);
        setenv("KORVO_UI_DIR", ui.c_str(), 1);
        RegisterStripChartControl();
        ResetRecorderState();
        UseEdition(FoskEdition());
        // The observer captures this fixture by pointer, so it must be removed before the fixture
        // is destroyed; TearDown does that first.
        SetHistObserver([this](int kind, const std::string &line) { lines.emplace_back(kind, line); });
    }
    void TearDown() override
    {
        SetHistObserver(nullptr);
        // MAGICMSG is loaded as a child of the main panel, so it is discarded before its parent.
        // Handles of 0 or below mean the panel was not loaded, as in the registry tests.
        for (int *p : {&settingsPanel, &magicmsg__, &mainPanel})
            if (*p > 0)
                DiscardPanel(*p);
        // The handles are globals that outlive the fixture. Left as they are, they would make the
        // next TearDown discard panels that no longer exist.
        settingsPanel = magicmsg__ = mainPanel = 0;
        PumpFor(0.01);
        ResetDeviceRecord();
    }

    // The panels as start-up loads them, and the settings controls' initial
    // values copied into the device record as main does.
    void loadPanels()
    {
        // Each panel is asserted before it is used as a parent or for its tabs. A failed ASSERT
        // leaves only this helper, not the test that called it.
        RegisterPanelIds("chartpanel.uir", ChartPanelIds, int(std::size(ChartPanelIds)));
        mainPanel = LoadPanel(0, "chartpanel.uir", PANEL);
        ASSERT_GT(mainPanel, 0);
        magicmsg__ = LoadPanel(mainPanel, "chartpanel.uir", MAGICMSG);
        ASSERT_GT(magicmsg__, 0);
        settingsPanel = LoadPanel(0, "zelkfosk.uir", SETTINGS);
        ASSERT_GT(settingsPanel, 0);
        // The tab page handles go into the program's own globals, in the fixed order general,
        // chart, scale. The reads below and the tests address controls through them.
        ASSERT_EQ(GetPanelHandleFromTabPage(settingsPanel, SETTINGS_TAB, 0, &genTab), 0);
        ASSERT_EQ(GetPanelHandleFromTabPage(settingsPanel, SETTINGS_TAB, 1, &chartTab), 0);
        ASSERT_EQ(GetPanelHandleFromTabPage(settingsPanel, SETTINGS_TAB, 2, &scaleTab), 0);
        // The COM number is read into a plain int first, since comPort is read through load() and
        // is no plain int whose address GetCtrlVal could fill.
        int v = 0;
        GetCtrlVal(genTab, GENTAB_COM, &v);
        comMgr.comPort = v;
        GetCtrlVal(genTab, GENTAB_SOUND, &comMgr.sound);
        GetCtrlVal(chartTab, CHARTTAB_TIME, &v);
        comMgr.chartTime = ChartTimeFrom32(static_cast<unsigned>(v));
        GetCtrlVal(chartTab, CHARTTAB_AUTOSCALE, &comMgr.autoScale);
        GetCtrlVal(chartTab, CHARTTAB_OPTION1, &comMgr.chartOption);
        GetCtrlVal(chartTab, CHARTTAB_OPTION2, &comMgr.chartOption2);
        GetCtrlVal(chartTab, CHARTTAB_PEN1, &comMgr.pen1Color);
        GetCtrlVal(chartTab, CHARTTAB_PEN2, &comMgr.pen2Color);
        // The record keeps the upper pen's limits as double, but these controls deliver an int.
        // GetCtrlVal writes through an untyped pointer, so handing it the double's address would
        // store the wrong bytes; hence the int pair and the conversion.
        int upper[2] = {0, 0};
        GetCtrlVal(scaleTab, SCALETAB_UPPERTOP, &upper[0]);
        GetCtrlVal(scaleTab, SCALETAB_UPPERBOTTOM, &upper[1]);
        comMgr.upperPenTop = static_cast<double>(upper[0]);
        comMgr.upperPenBottom = static_cast<double>(upper[1]);
        GetCtrlVal(scaleTab, SCALETAB_LOWERTOP, &comMgr.lowerPenTop);
        GetCtrlVal(scaleTab, SCALETAB_LOWERBOTTOM, &comMgr.lowerPenBottom);
        GetCtrlVal(scaleTab, SCALETAB_CAL33, &comMgr.cal33);
        GetCtrlVal(scaleTab, SCALETAB_CAL75, &comMgr.cal75);
        GetCtrlVal(genTab, GENTAB_HISTORY, &comMgr.showHistory);
        GetCtrlVal(genTab, GENTAB_MAXIMIZE, &comMgr.maximize);
        GetCtrlVal(genTab, GENTAB_LOGTOFILE, &comMgr.logToFile);
    }

    // The main panel's settings button.
    void openDialog() { ASSERT_EQ(core::SettingsCB(mainPanel, PANEL_SETTINGS, EVENT_COMMIT, nullptr, 0, 0), 0); }
    // The 0 says only that the event was handled. A refused OK returns it too, so tests look at
    // dialogVisible to learn whether the dialog accepted.
    void pressOk() { ASSERT_EQ(SimulateUserEvent(settingsPanel, SETTINGS_OK, EVENT_COMMIT, 0, 0), 0); }
    // A failed read leaves 0 and so counts as hidden.
    bool dialogVisible()
    {
        int visible = 0;
        GetPanelAttribute(settingsPanel, ATTR_VISIBLE, &visible);
        return visible != 0;
    }
    // For controls whose value is an int only. The range inputs of the chart tab are read into
    // float variables instead.
    int ctrlInt(int panel, int control)
    {
        int v = 0;
        GetCtrlVal(panel, control, &v);
        return v;
    }
    // The cast yields null if the control's widget is no strip chart. Callers use the result
    // unchecked, so pass only chart controls of the main panel.
    StripChartWidget *chart(int control)
    {
        return qobject_cast<StripChartWidget *>(ControlWidget(mainPanel, control));
    }

    // The eight values in a whole key, plus any extra ones.
    static void writeKey(const std::vector<std::pair<std::string, unsigned>> &values)
    {
        // Values are added to whatever the key already holds, so a second call with a new name
        // makes the key larger. The structured binding covers both the name and the number to
        // store.
        for (const auto &[name, v] : values)
            ASSERT_EQ(RegWriteULong(REGKEY_HKLM, kKey, name.c_str(), v, 0), 0);
    }
    // Gives -1 when the key cannot be queried, which keeps a missing key apart from an empty one
    // with 0 values.
    static int valueCount()
    {
        int n = -1;
        return RegQueryInfoOnKey(REGKEY_HKLM, kKey, nullptr, &n, nullptr, nullptr, nullptr) == 0 ? n : -1;
    }
    // History lines are compared by their ending, so whatever stands before the message does not
    // matter. The length test must come first: the unsigned subtraction would wrap for a line
    // shorter than the text.
    static bool endsWith(const std::string &line, const std::string &text)
    {
        return line.size() >= text.size() && line.compare(line.size() - text.size(), text.size(), text) == 0;
    }
    // A line counts only if both its kind and its ending match, so the same text logged as a
    // warning and as an error is told apart.
    int countLines(int kind, const std::string &text) const
    {
        int n = 0;
        for (const auto &[k, line] : lines)
            n += k == kind && endsWith(line, text);
        return n;
    }
    // The popups seen, as "title|text".
    std::vector<std::string> popupTexts() const
    {
        std::vector<std::string> out;
        for (const PopupRequest &r : popups.seen())
            out.push_back(r.title + "|" + r.text);
        return out;
    }

    // Kind and text of each history line, in order of arrival.
    std::vector<std::pair<int, std::string>> lines;
    PopupScript popups;
};

// All eight values differ from the defaults, so a test can tell a value that was read from one
// that was left alone. The order is the registry order, and tests index into it: 0 is COM, 2 is
// CHRTT, 7 is PEN2COLOR.
const std::vector<std::pair<std::string, unsigned>> kStored = {
    {"COM", 10},     {"LOGTF", 0},    {"CHRTT", 32},         {"HIST", 1},
    {"SOUND", 0},    {"MAXIMIZE", 1}, {"PEN1COLOR", 0x00FF00}, {"PEN2COLOR", 0x123456},
};

// The device record's eight registry fields, in registry order.
std::vector<unsigned> recordValues()
{
    // Everything is cast to unsigned so that the fields, whatever their own types, compare
    // directly with the DWORD values of the store.
    return {unsigned(comMgr.comPort.load()), unsigned(comMgr.logToFile), unsigned(comMgr.chartTime),
            unsigned(comMgr.showHistory),    unsigned(comMgr.sound),     unsigned(comMgr.maximize),
            unsigned(comMgr.pen1Color),      unsigned(comMgr.pen2Color)};
}

} // namespace

// ---- Registry settings ---------------------------------------------------------

TEST_F(Settings, FirstStartWarnsUsesDefaultsAndTheSavedKeyReadsBackSilently)
{
    loadPanels();
    // The panel's initial values are the defaults.
    const std::vector<unsigned> defaults = {1, 1, 60, 0, 1, 0, 0xFF0000, 0x0000FF};
    ASSERT_EQ(recordValues(), defaults);
    EXPECT_EQ(comMgr.autoScale, 1);
    EXPECT_EQ((std::vector<int>{static_cast<int>(comMgr.upperPenTop), static_cast<int>(comMgr.upperPenBottom),
                                comMgr.lowerPenTop,
                                comMgr.lowerPenBottom, comMgr.cal33, comMgr.cal75}),
              (std::vector<int>{120, 0, 120, 0, 0, 0}));

    // This test has written nothing to the key so far, so the load has to warn once in a popup and
    // once in the history, and leave the record as the panel filled it.
    GetStartUpParms();
    EXPECT_EQ(popupTexts(), std::vector<std::string>{std::string("Warning|") + kRetrieveText});
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].first, HIST_WARN);
    EXPECT_EQ(recordValues(), defaults);

    // Quit with changed settings: exactly the eight values, in order.
    comMgr.comPort = 10;
    comMgr.chartTime = 32;
    comMgr.pen2Color = 0x123456;
    // Drops the warning from the load, so the count after saving covers the save alone.
    popups.clear();
    SaveStartUpParms();
    EXPECT_EQ(popups.count(), 0u);
    ASSERT_EQ(valueCount(), 8);
    for (int i = 0; i < 8; ++i) {
        char name[260];
        // The size is passed by address, so it is set to the full buffer again for each value.
        int nameSize = sizeof name;
        int type = 0;
        ASSERT_EQ(RegEnumerateValue(REGKEY_HKLM, kKey, i, name, &nameSize, nullptr, nullptr, &type), 0);
        EXPECT_STREQ(name, kSettingsValueNames[i]);
        EXPECT_EQ(type, REG_DWORD);
    }

    // The next start reads them without a message.
    const std::vector<unsigned> saved = recordValues();
    ResetDeviceRecord();
    lines.clear();
    GetStartUpParms();
    EXPECT_EQ(popups.count(), 0u);
    EXPECT_TRUE(lines.empty());
    EXPECT_EQ(recordValues(), saved);
}

TEST_F(Settings, KeyWithExtraValueWarnsAtEveryStartAndKeepsIt)
{
    // Eight known values and one unknown make nine. The wrong total alone causes the warning,
    // although every expected value is present and readable.
    writeKey(kStored);
    writeKey({{"EXTRA", 5}});
    // 3 is neither the stored 10 nor the default 1, so it survives only if the load leaves the
    // field untouched.
    comMgr.comPort = 3;
    // The second round shows that saving neither removes the extra value nor ends the warning: the
    // key still holds 8 + 1 = 9 values.
    for (int start = 0; start < 2; ++start) {
        SCOPED_TRACE(start);
        popups.clear();
        GetStartUpParms();
        EXPECT_EQ(popupTexts(), std::vector<std::string>{std::string("Warning|") + kRetrieveText});
        EXPECT_EQ(comMgr.comPort.load(), 3) << "nothing is read";
        SaveStartUpParms();
        EXPECT_EQ(valueCount(), 9);
    }
    // The history lines are not cleared between the rounds, so two starts leave two warnings.
    EXPECT_EQ(countLines(HIST_WARN, kRetrieveText), 2);
}

TEST_F(Settings, EightValuesWithOneUnreadableKeepThatDefaultOnly)
{
    struct Case {
        const char *what;
        int odd;  // index of the value stored otherwise
        bool asText;
    };
    // Every case keeps the total at eight, so the load goes on to the single values. A renamed
    // value is stored as OTHER, which leaves its own name missing; the text case has the right
    // name but the wrong type.
    const Case cases[] = {{"COM renamed", 0, false}, {"CHRTT a text", 2, true}, {"PEN2COLOR renamed", 7, false}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Without a fresh store the cases would add up: after the first, OTHER would remain, and
        // the second would find nine values and warn.
        fs::remove(RegistryStorePath());
        for (int i = 0; i < 8; ++i) {
            const auto &[name, v] = kStored[i];
            if (i != c.odd)
                writeKey({{name, v}});
            else if (c.asText)
                ASSERT_EQ(RegWriteString(REGKEY_HKLM, kKey, name.c_str(),
                                         reinterpret_cast<const unsigned char *>("32")), 0);
            else
                writeKey({{"OTHER", v}});
        }
        // The defaults are put into the record by hand, as no panel is loaded. History and
        // maximize are left out because no case makes them the odd value, so they always come from
        // the store.
        ResetDeviceRecord();
        const std::vector<unsigned> defaults = {1, 1, 60, 0, 1, 0, 0xFF0000, 0x0000FF};
        comMgr.comPort = 1;
        comMgr.logToFile = 1;
        comMgr.chartTime = 60;
        comMgr.sound = 1;
        comMgr.pen1Color = 0xFF0000;
        comMgr.pen2Color = 0x0000FF;
        popups.clear();
        GetStartUpParms();
        EXPECT_EQ(popups.count(), 0u);
        // Only the odd position keeps its default. For the second case that is 60 at index 2, with
        // the other seven taken from kStored.
        std::vector<unsigned> expected;
        for (int i = 0; i < 8; ++i)
            expected.push_back(i == c.odd ? defaults[i] : kStored[i].second);
        EXPECT_EQ(recordValues(), expected);
    }
    EXPECT_TRUE(lines.empty());
}

TEST_F(Settings, ChartTimeKeepsTheLow16BitsOfItsValue)
{
    std::vector<std::pair<std::string, unsigned>> values = kStored;
    // 0x0001003C is 65596; its low 16 bits are 0x003C, which is 60. Saving then writes 60, so the
    // high part is gone from the store too.
    values[2].second = 0x0001003C;
    writeKey(values);
    GetStartUpParms();
    EXPECT_EQ(comMgr.chartTime, 60);
    SaveStartUpParms();
    unsigned v = 0;
    ASSERT_EQ(RegReadULong(REGKEY_HKLM, kKey, "CHRTT", &v, 0), 0);
    EXPECT_EQ(v, 60u);
}

TEST_F(Settings, DamagedStoreGivesTheDefaultsWithTheWarning)
{
    const std::string whole = [] {
        std::string s = "Windows Registry Editor Version 5.00\r\n\r\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Korvo\\ZELK Access\\FOSK]\r\n";
        for (const auto &[name, v] : kStored) {
            // The longest line, the one for PEN2COLOR, takes 28 characters, so 64 leaves ample
            // room.
            char line[64];
            std::snprintf(line, sizeof line, "\"%s\"=dword:%08x\r\n", name.c_str(), v);
            s += line;
        }
        return s;
    }();
    struct Case {
        const char *what;
        std::string bytes;
    };
    // The garbage needs its length of 30 given, since the string holds a zero byte that would
    // otherwise end it. Cutting 12 bytes removes the line end, the eight digits and the last two
    // characters of dword:, so PEN2COLOR has no value. The third case swaps only the header line,
    // and the last adds 5 MiB behind content that is otherwise whole.
    const Case cases[] = {
        {"garbage", std::string("\x01\xFF garbage\0\n[[[\"COM\"=dword:zz\n", 30)},
        {"truncated last line", whole.substr(0, whole.size() - 12)},
        {"wrong first line", "REGEDIT4\r\n" + whole.substr(whole.find("\r\n") + 2)},
        {"huge file", whole + std::string(5 * 1024 * 1024, 'x')},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // The file is written directly, not through the registry functions, so its folder must be
        // made here.
        fs::create_directories(fs::path(RegistryStorePath()).parent_path());
        // The stream is a temporary, closed at the end of the statement, so the bytes are in the
        // file before the load reads it.
        std::ofstream(RegistryStorePath(), std::ios::binary | std::ios::trunc) << c.bytes;
        ResetDeviceRecord();
        comMgr.comPort = 1;
        comMgr.chartTime = 60;
        popups.clear();
        GetStartUpParms();
        EXPECT_EQ(popupTexts(), std::vector<std::string>{std::string("Warning|") + kRetrieveText});
        EXPECT_EQ(comMgr.comPort.load(), 1);
        EXPECT_EQ(comMgr.chartTime, 60);
        // Quitting repairs the key.
        SaveStartUpParms();
        // The popups were not cleared since the load, so a count of 1 means that the save added
        // none.
        EXPECT_EQ(popups.count(), 1u);
        EXPECT_EQ(valueCount(), 8);
    }
}

TEST_F(Settings, UnwritableStoreGivesOneSaveError)
{
    // The store's folder cannot be made: a plain file holds its name.
    const fs::path dir = fs::path(RegistryStorePath()).parent_path();
    // The folder has to go first, because a file cannot be created under the name of an existing
    // directory.
    fs::remove_all(dir);
    std::ofstream(dir.string()) << "not a folder";
    SaveStartUpParms();
    EXPECT_EQ(popupTexts(), std::vector<std::string>{"Error|Some program information could not be saved."});
    EXPECT_EQ(countLines(HIST_ERR, "Some program information could not be saved."), 1);
    // A failed save is reported once as a whole, not once for each of the eight values.
    EXPECT_EQ(lines.size(), 1u);
}

// ---- Serial-port list -----------------------------------------------------------

TEST_F(Settings, PortListTakesComDataOfTextValuesOnly)
{
    loadPanels();
    // Taken before the test adds its own values, so that later counts and positions can be given
    // relative to it.
    const size_t machine = SerialCommValues().size();  // the machine's own ports come first
    if (machine == 0) {
        // No port list at all: the list keeps its initial item.
        EXPECT_EQ(DetectSerialPorts(genTab, GENTAB_COM), -1);
        int n = 0;
        GetNumListItems(genTab, GENTAB_COM, &n);
        EXPECT_EQ(n, 1);
        EXPECT_EQ(ctrlInt(genTab, GENTAB_COM), 1);
    }
    const char *key = "HARDWARE\\DEVICEMAP\\SERIALCOMM";
    auto text = [&](const char *name, const char *data) {
        ASSERT_EQ(RegWriteString(REGKEY_HKLM, key, name, reinterpret_cast<const unsigned char *>(data)), 0);
    };
    text("/dev/korvo-a", "COM10");
    // A number instead of a text: it must be skipped even though 3 would make a plausible port.
    ASSERT_EQ(RegWriteULong(REGKEY_HKLM, key, "/dev/korvo-b", 3, 0), 0);
    text("/dev/korvo-c", "com4");
    text("/dev/korvo-d", "ttyS9");
    text("/dev/korvo-e", "COM2");
    // Of the five values added, three count. The DWORD is no text and ttyS9 does not begin with
    // COM, while com4 shows that the case of the letters is ignored.
    ASSERT_EQ(DetectSerialPorts(genTab, GENTAB_COM), static_cast<int>(machine) + 3);
    int n = 0;
    GetNumListItems(genTab, GENTAB_COM, &n);
    ASSERT_EQ(n, static_cast<int>(machine) + 3);
    // The label keeps the spelling from the registry, and the item's value is the number behind
    // the prefix.
    const std::pair<std::string, int> expected[] = {{"COM10", 10}, {"com4", 4}, {"COM2", 2}};
    for (int i = 0; i < 3; ++i) {
        char label[64] = {};
        int value = 0;
        GetLabelFromIndex(genTab, GENTAB_COM, int(machine) + i, label);
        GetValueFromIndex(genTab, GENTAB_COM, int(machine) + i, &value);
        EXPECT_EQ(std::make_pair(std::string(label), value), expected[i]) << i;
    }
}

// ---- The settings dialog ------------------------------------------------------------

TEST_F(Settings, DialogShowsTheRecordAndCancelAppliesNothing)
{
    loadPanels();
    // These values go into the record only, not into the controls, so seeing them in the dialog
    // proves that opening it copies the record.
    comMgr.chartTime = 32;
    comMgr.chartMin = -15;
    comMgr.chartMax = 55;
    comMgr.upperPenTop = 100;
    comMgr.cal75 = 80;
    comMgr.tempUnit = 2;  // the recorder's code for Fahrenheit
    // Set as if an earlier check had failed; Cancel must clear it again.
    comMgr.settingsInvalid = 1;
    openDialog();
    EXPECT_TRUE(dialogVisible());
    int page = -1;
    GetActiveTabPage(settingsPanel, SETTINGS_TAB, &page);
    EXPECT_EQ(page, 0);
    EXPECT_EQ(ctrlInt(chartTab, CHARTTAB_TIME), 32);
    char total[64] = {};
    GetCtrlValString(chartTab, CHARTTAB_TOTAL, total, sizeof total);
    EXPECT_STREQ(total, "Total Chart time: 32 Days");
    float lower = 0, upper = 0;
    GetCtrlVal(chartTab, CHARTTAB_MIN1, &lower);
    GetCtrlVal(chartTab, CHARTTAB_MAX1, &upper);
    EXPECT_EQ(std::make_pair(lower, upper), std::make_pair(-15.0f, 55.0f));
    int dimmed = 0;
    GetCtrlAttribute(chartTab, CHARTTAB_MIN1, ATTR_DIMMED, &dimmed);
    EXPECT_EQ(dimmed, 1) << "auto-scale is on";
    EXPECT_EQ(ctrlInt(scaleTab, SCALETAB_UPPERTOP), 100);
    EXPECT_EQ(ctrlInt(scaleTab, SCALETAB_CAL75), 80);
    // The record's 2 appears as item value 0, so the two sides use different numbers for the same
    // unit. The OK at the end of the test checks that this difference is not taken for a change.
    EXPECT_EQ(ctrlInt(genTab, GENTAB_TEMPUNIT), 0);

    // The user changes things and cancels.
    SimulateUserEvent(genTab, GENTAB_SOUND, EVENT_COMMIT, 0, 0);
    // SetCtrlVal changes the control without raising an event, whereas the simulated commit above
    // also toggles its control.
    SetCtrlVal(chartTab, CHARTTAB_PEN1, 0x00FF00);
    ASSERT_EQ(SimulateUserEvent(settingsPanel, SETTINGS_CANCEL, EVENT_COMMIT, 0, 0), 0);
    EXPECT_FALSE(dialogVisible());
    EXPECT_EQ(comMgr.settingsInvalid, 0);
    EXPECT_EQ(comMgr.sound, 1);
    EXPECT_EQ(comMgr.pen1Color, 0xFF0000);
    EXPECT_TRUE(lines.empty());

    // OK with the Fahrenheit item left as shown is no unit change.
    openDialog();
    pressOk();
    EXPECT_EQ(comMgr.tempUnit, 2);
    EXPECT_TRUE(lines.empty()) << (lines.empty() ? "" : lines[0].second);
}

TEST_F(Settings, BadManualRangesRefuseOkUntilCorrected)
{
    loadPanels();
    comMgr.chartMin = 50;  // chart 1: lower above upper
    comMgr.chartMax = 10;
    comMgr.chartMin2 = 0;
    comMgr.chartMax2 = 100;
    openDialog();

    // Turning auto-scale off checks both pairs: one bad one, one message.
    ASSERT_EQ(SimulateUserEvent(chartTab, CHARTTAB_AUTOSCALE, EVENT_COMMIT, 0, 0), 0);
    EXPECT_EQ(ctrlInt(chartTab, CHARTTAB_AUTOSCALE), 0);
    EXPECT_EQ(popupTexts(), std::vector<std::string>{"Problem|Lower value must be lower than the upper value!"});
    EXPECT_EQ(comMgr.settingsInvalid, 1);
    // Starts at 1 so that a failed read cannot pass for an enabled input.
    int dimmed = 1;
    GetCtrlAttribute(chartTab, CHARTTAB_MAX1, ATTR_DIMMED, &dimmed);
    EXPECT_EQ(dimmed, 0);

    popups.clear();
    // The sound switch is changed so that a refused OK has something it could wrongly apply; the
    // record must keep 1.
    SimulateUserEvent(genTab, GENTAB_SOUND, EVENT_COMMIT, 0, 0);
    pressOk();
    EXPECT_EQ(popupTexts(), std::vector<std::string>{"Settings|Please review your settings and correct if necessary!"});
    EXPECT_TRUE(dialogVisible());
    EXPECT_EQ(comMgr.sound, 1);
    EXPECT_EQ(comMgr.autoScale, 1);

    // The range inputs judge their own pair; equal bounds are wrong.
    struct Case {
        int lowerCtrl, upperCtrl;
        CtrlCallbackPtr cb;
        double lower, upper;
        bool bad;
    };
    // The flag follows the pair committed last: the fourth case expects 0 while chart 1 still
    // holds 10 and 9.9. The fifth case then gives chart 1 a valid 10 to 60, so the OK below starts
    // from two good pairs.
    const Case cases[] = {
        {CHARTTAB_MIN1, CHARTTAB_MAX1, core::ChartRange, 10, 10, true},
        {CHARTTAB_MIN1, CHARTTAB_MAX1, core::ChartRange, 10, 9.9, true},
        {CHARTTAB_MIN2, CHARTTAB_MAX2, core::ChartRange2, 5, 5, true},
        {CHARTTAB_MIN2, CHARTTAB_MAX2, core::ChartRange2, 0, 100, false},
        {CHARTTAB_MIN1, CHARTTAB_MAX1, core::ChartRange, 10, 60, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.lower << " " << c.upper);
        popups.clear();
        // Setting both bounds runs no check; only the commit below does, which is why a bad pair
        // gives exactly one message.
        SetCtrlVal(chartTab, c.lowerCtrl, c.lower);
        SetCtrlVal(chartTab, c.upperCtrl, c.upper);
        ASSERT_EQ(SimulateUserEvent(chartTab, c.upperCtrl, EVENT_COMMIT, 0, 0), 0);
        EXPECT_EQ(comMgr.settingsInvalid, c.bad ? 1 : 0);
        EXPECT_EQ(popupTexts(), c.bad ? std::vector<std::string>{"Error|Lower value must be lower than the upper value!"}
                                      : std::vector<std::string>{});
    }

    popups.clear();
    pressOk();
    EXPECT_EQ(popups.count(), 0u);
    EXPECT_FALSE(dialogVisible());
    EXPECT_EQ(comMgr.autoScale, 0);
    EXPECT_EQ(std::make_pair(comMgr.chartMin, comMgr.chartMax), std::make_pair(10.0f, 60.0f));
    EXPECT_EQ(chart(PANEL_CHART1)->yMin(), 10.0);
    EXPECT_EQ(chart(PANEL_CHART1)->yMax(), 60.0);
    // The sound change made before the refused OK stayed in the dialog and takes effect only now,
    // so it is logged once.
    EXPECT_EQ(countLines(HIST_INFO, "Global sound enable change: DISABLED"), 1);
    // One line for each of the two charts, as neither keeps auto-scaling here.
    EXPECT_EQ(countLines(HIST_INFO, "AutoScale is OFF!"), 2);
}

TEST_F(Settings, OkLogsAndAppliesOnlyWhatChanged)
{
    loadPanels();
    comMgr.chartMin = 0;
    comMgr.chartMax = 100;
    comMgr.chartMin2 = 0;
    comMgr.chartMax2 = 100;
    const double points[3] = {20, 10, 30};
    // The three values make one plot. That count must still be 1 after the colour change, which
    // shows that the chart was not cleared.
    PlotStripChart(mainPanel, PANEL_CHART1, points, 3, 0, 0, VAL_DOUBLE);
    PumpFor(0.01);
    ASSERT_EQ(chart(PANEL_CHART1)->plotCount(), 1);

    // Only the colours: their two lines, the traces recoloured, nothing cleared.
    openDialog();
    SetCtrlVal(chartTab, CHARTTAB_PEN1, 0x00FF00);
    SetCtrlVal(chartTab, CHARTTAB_PEN2, 0x808000);
    pressOk();
    PumpFor(0.01);
    EXPECT_FALSE(dialogVisible());
    EXPECT_EQ(popups.count(), 0u);
    // Exact count and order matter: pen 1 comes before pen 2, and no scaling line appears while
    // auto-scale stays on.
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_TRUE(endsWith(lines[0].second, "Pen 1 color change"));
    EXPECT_TRUE(endsWith(lines[1].second, "Pen 2 color change"));
    EXPECT_EQ(comMgr.pen1Color, 0x00FF00);
    EXPECT_EQ(chart(PANEL_CHART1)->traceColor(1), QColor(0x00, 0xFF, 0x00));
    EXPECT_EQ(chart(PANEL_CHART2)->traceColor(1), QColor(0x80, 0x80, 0x00));
    EXPECT_EQ(chart(PANEL_CHART1)->plotCount(), 1);

    // Nothing changed: nothing logged.
    lines.clear();
    openDialog();
    pressOk();
    EXPECT_TRUE(lines.empty());

    // Chart time, sound, auto-scale off with chart 2's option on.
    openDialog();
    SetCtrlVal(chartTab, CHARTTAB_TIME, 32);
    SimulateUserEvent(genTab, GENTAB_SOUND, EVENT_COMMIT, 0, 0);
    SimulateUserEvent(chartTab, CHARTTAB_AUTOSCALE, EVENT_COMMIT, 0, 0);
    SetCtrlVal(chartTab, CHARTTAB_MIN1, -20.0);
    SetCtrlVal(chartTab, CHARTTAB_MAX1, 40.0);
    SimulateUserEvent(chartTab, CHARTTAB_OPTION2, EVENT_COMMIT, 0, 0);
    pressOk();
    PumpFor(0.01);
    EXPECT_EQ(comMgr.chartTime, 32);
    EXPECT_EQ(countLines(HIST_INFO, "Global chart time change to: 1 Day/Div (32 Days/Frame)"), 1);
    EXPECT_EQ(countLines(HIST_INFO, "Global sound enable change: DISABLED"), 1);
    EXPECT_EQ(countLines(HIST_INFO, "AutoScale is OFF!"), 1) << "chart 2 follows its own option";
    EXPECT_EQ(chart(PANEL_CHART1)->yScalingMode(), VAL_MANUAL);
    EXPECT_EQ(chart(PANEL_CHART1)->yMin(), -20.0);
    EXPECT_EQ(chart(PANEL_CHART2)->yScalingMode(), VAL_AUTOSCALE);
    // One line each for chart time, sound and chart 1's scaling. The new limits and chart 2's
    // option produce no line of their own.
    EXPECT_EQ(lines.size(), 3u);

    // The scaling options are applied at every OK.
    lines.clear();
    openDialog();
    SimulateUserEvent(chartTab, CHARTTAB_OPTION2, EVENT_COMMIT, 0, 0);
    pressOk();
    // The first press has already closed the dialog, but the simulated event still reaches the OK
    // callback. Two charts times two presses give the four lines expected below.
    pressOk();
    EXPECT_EQ(countLines(HIST_INFO, "AutoScale is OFF!"), 4);
    EXPECT_EQ(lines.size(), 4u);
    EXPECT_EQ(chart(PANEL_CHART2)->yScalingMode(), VAL_MANUAL);
}

// ---- Port changes, against simulated recorders ---------------------------------------

TEST_F(Settings, StoredPortMissingFallsBackToCom1AndOkSwitchesThePort)
{
    unitsim::SimUnit unitA, unitB;
    ASSERT_TRUE(unitA.present() && unitB.present());
    ASSERT_EQ(unitA.attach(1), 1);
    ASSERT_EQ(unitB.attach(10), 10);
    loadPanels();
    comMgr.comPort = 1;
    // COM1 is really opened, so that the later switch has an open port to close.
    ASSERT_EQ(OpenTheComport(1, 9600), 0);

    // COM7 is not listed: the message, then COM1 is selected.
    comMgr.comPort = 7;
    openDialog();
    EXPECT_EQ(popupTexts(), std::vector<std::string>{"Settings|Your original COM port selection was not found, using COM1"});
    EXPECT_TRUE(lines.empty()) << "the message is not logged";
    EXPECT_EQ(ctrlInt(genTab, GENTAB_COM), 1);
    ASSERT_EQ(SimulateUserEvent(settingsPanel, SETTINGS_CANCEL, EVENT_COMMIT, 0, 0), 0);

    // The stored port is listed: it is selected; the user picks COM10.
    comMgr.comPort = 1;
    popups.clear();
    openDialog();
    EXPECT_EQ(popups.count(), 0u);
    EXPECT_EQ(ctrlInt(genTab, GENTAB_COM), 1);
    ASSERT_EQ(SetCtrlVal(genTab, GENTAB_COM, 10), 0);
    pressOk();
    EXPECT_EQ(comMgr.comPort.load(), 10);
    EXPECT_EQ(countLines(HIST_INFO, "Global COM port change to: COM10"), 1);
    EXPECT_EQ(popups.count(), 0u);
    // A negative queue length stands for a port that is not open, and 0 or more for an open one.
    EXPECT_LT(GetInQLen(1), 0) << "the old port is closed";
    EXPECT_GE(GetInQLen(10), 0) << "the new port is open";
    // No handshake follows: the new recorder hears nothing.
    PumpFor(0.2);
    EXPECT_TRUE(unitB.commands().empty());
    // The three bytes are s, v and the carriage return. Sending them without naming a port shows
    // that messages now go to the new recorder, and the old one must stay silent.
    ASSERT_EQ(SendMsgToPort("sv\r", 3), 3);
    EXPECT_TRUE(unitB.waitForCommand("sv", 5.0));
    EXPECT_TRUE(unitA.commands().empty());
    // TearDown closes no ports, so the test closes the one the dialog opened.
    CloseCom(10);
}

TEST_F(Settings, NewPortThatCannotBeOpenedGivesTheLinkErrorAndStaysUsable)
{
    loadPanels();
    enum Fault { Vanished, HeldByAnother };
    // The simulated recorder is made inside the loop, so each fault starts with a fresh device on
    // COM9.
    for (Fault fault : {Vanished, HeldByAnother}) {
        SCOPED_TRACE(fault == Vanished ? "vanished" : "held by another program");
        unitsim::SimUnit unit;
        ASSERT_TRUE(unit.present());
        ASSERT_EQ(unit.attach(9), 9);
        // The first round leaves 9 in the record. Without going back to 1, picking COM9 in the
        // second round would be no change and the port would not be opened.
        comMgr.comPort = 1;
        openDialog();
        ASSERT_EQ(SetCtrlVal(genTab, GENTAB_COM, 9), 0);
        // Stays -1 in the vanished case, where there is no descriptor to close at the end.
        int holder = -1;
        if (fault == Vanished) {
            unit.vanish();  // the device goes away before OK
            unit.detach();
        } else {
            // O_NOCTTY keeps the device from becoming the test's controlling terminal. The
            // exclusive lock plays the other program, and LOCK_NB makes a lock that is already
            // taken fail the test instead of blocking it.
            holder = ::open(unit.slavePath().c_str(), O_RDWR | O_NOCTTY);
            ASSERT_GE(holder, 0);
            ASSERT_EQ(::flock(holder, LOCK_EX | LOCK_NB), 0);
        }
        popups.clear();
        lines.clear();
        pressOk();
        EXPECT_FALSE(dialogVisible());
        EXPECT_EQ(comMgr.comPort.load(), 9) << "kept, and saved at quit";
        ASSERT_EQ(popups.count(), 1u);
        EXPECT_EQ(popups.seen()[0].title, "Error");
        EXPECT_EQ(countLines(HIST_INFO, "Global COM port change to: COM9"), 1);
        ASSERT_FALSE(lines.empty());
        // The port change is logged even though opening fails, and the error comes last.
        EXPECT_EQ(lines.back().first, HIST_ERR);
        EXPECT_LT(GetInQLen(9), 0);

        // The dialog still opens and closes.
        openDialog();
        EXPECT_TRUE(dialogVisible());
        ASSERT_EQ(SimulateUserEvent(settingsPanel, SETTINGS_CANCEL, EVENT_COMMIT, 0, 0), 0);
        EXPECT_FALSE(dialogVisible());
        // Closing the descriptor also releases the lock, so it is held until all checks of this
        // round are done.
        if (holder >= 0)
            ::close(holder);
        CloseCom(9);
    }
    SaveStartUpParms();
    unsigned v = 0;
    ASSERT_EQ(RegReadULong(REGKEY_HKLM, kKey, "COM", &v, 0), 0);
    // The port that could not be opened is still the user's choice and is what the next start will
    // read.
    EXPECT_EQ(v, 9u);
}
