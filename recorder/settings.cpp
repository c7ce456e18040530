// The registry settings, the serial-port list and the settings dialog.
#include "settings.h"

#include "callbacks.h"

#include "../ui/recorder_main_ids.h"
#include "../ui/recorder_settings_ids.h"
#include "charts.h"
#include "command_names.h"
#include "comms.h"
#include "controls.h"
#include "device_record.h"
#include "dialogs.h"
#include "edition.h"
#include "histbuf.h"
#include "identify.h"
#include "interface.h"
#include "panels.h"
#include "registry.h"
#include "serial.h"
#include "sound.h"
#include "stripchart.h"

#include <array>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// The eight settings in registry order, as 32-bit numbers.
std::array<unsigned int, 8> settingsValues()
{
    // The order is a contract: WriteSettingsValues pairs these by position with
    // kSettingsValueNames, and storeSetting takes them back by the same index. A setting moved
    // here must move in both other places.
    return {static_cast<unsigned int>(comMgr.comPort.load()),
            static_cast<unsigned int>(comMgr.logToFile),
            static_cast<unsigned int>(comMgr.chartTime),
            static_cast<unsigned int>(comMgr.showHistory),
            static_cast<unsigned int>(comMgr.sound),
            static_cast<unsigned int>(comMgr.maximize),
            static_cast<unsigned int>(comMgr.pen1Color),
            static_cast<unsigned int>(comMgr.pen2Color)};
}

// The inverse of settingsValues: puts the value at one registry position back in its field, and
// ignores an index outside 0 to 7. It only stores; no port is opened and no chart is redrawn.
void storeSetting(int index, unsigned int v)
{
    // Undoes the unsigned cast made when saving, so a negative number survives the round trip: -1
    // is written as 0xFFFFFFFF and comes back as -1.
    const int i = static_cast<int>(v);
    switch (index) {
    case 0: comMgr.comPort.store(i); break;
    case 1: comMgr.logToFile = i; break;
    // The field is narrower than the registry number, so the value goes through the same
    // conversion as a chart time chosen in the dialog.
    case 2: comMgr.chartTime = ChartTimeFrom32(v); break;
    case 3: comMgr.showHistory = i; break;
    case 4: comMgr.sound = i; break;
    case 5: comMgr.maximize = i; break;
    case 6: comMgr.pen1Color = i; break;
    case 7: comMgr.pen2Color = i; break;
    default: break;
    }
}

void logInfo(const char *text)
{
    SendStat(HIST_INFO, text, 0, 0);
}

// The four manual-range inputs of the chart page.
void dimManualRanges(int dimmed)
{
    // Callers also pass the auto-scale setting itself, so any non-zero value is folded to 1.
    for (int ctrl : {CHARTTAB_MIN1, CHARTTAB_MAX1, CHARTTAB_MIN2, CHARTTAB_MAX2})
        SetCtrlAttribute(chartTab, ctrl, ATTR_DIMMED, dimmed ? 1 : 0);
}

// True when the chart's manual range on the chart page is usable: the upper
// bound strictly above the lower one.
bool rangeIsGood(int panel, int lowerCtrl, int upperCtrl)
{
    float lower = 0, upper = 0;
    GetCtrlVal(panel, lowerCtrl, &lower);
    GetCtrlVal(panel, upperCtrl, &upper);
    // Equal bounds fail too, since they leave the axis no height: 20 and 20 is refused, 20 and 21
    // passes.
    return upper > lower;
}

// Sets a control from an int field; a ring or list without the value keeps
// its selection.
void showInt(int panel, int ctrl, int value)
{
    // The result is dropped on purpose of that rule; where a missing value needs a substitute,
    // SettingsCB calls SetCtrlVal itself and tests the result.
    SetCtrlVal(panel, ctrl, value);
}

// Applies one chart's option and, when it is off and auto-scale is off, its
// manual range. The option is the chart's own y autoscaling: while it is on
// the chart follows its points and no range is set here.
void applyChartOption(int option, int chartCtrl, int companionCtrl, float manualMin,
                      float manualMax, float &chartMin, float &chartMax)
{
    // True means that the chart now scales itself. Setting a range after that would switch its
    // autoscaling off again.
    if (core::ApplyChartOption(option, chartCtrl, companionCtrl))
        return;
    // The manual range also becomes the chart's current range through the two references. With 10
    // and 40 entered, the axis is fixed at 10 to 40, and the dialog offers 10 and 40 when it is
    // next opened.
    if (!comMgr.autoScale) {
        SetAxisScalingMode(mainPanel, chartCtrl, VAL_LEFT_YAXIS, VAL_MANUAL, manualMin, manualMax);
        chartMin = manualMin;
        chartMax = manualMax;
        logInfo("AutoScale is OFF!");
    } else if (chartMax > chartMin) {
        // Back to the range the chart was last scaled to (none before the
        // first scaling: the chart keeps what it shows).
        SetAxisScalingMode(mainPanel, chartCtrl, VAL_LEFT_YAXIS, VAL_MANUAL, chartMin, chartMax);
    }
}

} // namespace

// ---------------------------------------------------------------- registry

namespace core {
// Tells whether the registry key can be relied on: it must be readable and hold exactly the number
// of values that the program's description gives. One value too many fails like one too few, and
// either case shows the warning once.
bool SettingsKeyWhole(void)
{
    const Edition &edition = CurrentEdition();
    // Starts at a number that no real key can have, so a count that was never filled in cannot
    // look right.
    int count = -1;
    int rc = RegQueryInfoOnKey(REGKEY_HKLM, edition.registrySubKey, nullptr, &count, nullptr,
                               nullptr, nullptr);
    if (rc != 0 || count != edition.registryValueCount) {
        MyMessageBox("Warning", "Some program information could not be retrieved. Defaults will be used.",
                     1, HIST_WARN);
        return false;
    }
    return true;
}

// Loads the fields of comMgr one by one without a message. It does not check the key first;
// GetStartUpParms does that through SettingsKeyWhole.
void ReadSettingsValues(void)
{
    const Edition &edition = CurrentEdition();
    // A value that is missing or of another type keeps its default.
    int index = 0;
    for (const char *name : kSettingsValueNames) {
        unsigned int v = 0;
        if (RegReadULong(REGKEY_HKLM, edition.registrySubKey, name, &v, 0) == 0)
            storeSetting(index, v);
        // Advances after a failed read too, which keeps names and positions paired: if the second
        // value is missing, the third still goes to index 2.
        ++index;
    }
}

// Writes all eight values even when one fails, so that a single bad write does not cost the
// others. It shows nothing; the caller reports a false result, as SaveStartUpParms does with
// SettingsNotSaved.
bool WriteSettingsValues(void)
{
    const Edition &edition = CurrentEdition();
    const std::array<unsigned int, 8> values = settingsValues();
    bool failed = false;
    int index = 0;
    for (const char *name : kSettingsValueNames) {
        if (RegWriteULong(REGKEY_HKLM, edition.registrySubKey, name, values[index], 0) != 0)
            failed = true;
        ++index;
    }
    return !failed;
}

void SettingsNotSaved(void)
{
    MyMessageBox("Error", "Some program information could not be saved.", 1, HIST_ERR);
}

// All or nothing at the level of the key: if its check fails, not one value is read and every
// field stays as it was.
void GetStartUpParms(void)
{
    if (SettingsKeyWhole())
        ReadSettingsValues();
}

void SaveStartUpParms(void)
{
    if (!WriteSettingsValues())
        SettingsNotSaved();
}
} // namespace core

namespace core {
// The core has nothing to add at this point of SettingsOkCB; this empty body lets the step be
// called without a condition.
void ApplyOwnSettings(void) {}
} // namespace core

// These global versions ask EditionOr at each call which function to run. Calling a core:: version
// directly bypasses that choice.
void ApplyOwnSettings(void) { EditionOr<&EditionFunctions::ApplyOwnSettings>()(); }
void GetStartUpParms(void) { EditionOr<&EditionFunctions::GetStartUpParms>()(); }
void SaveStartUpParms(void) { EditionOr<&EditionFunctions::SaveStartUpParms>()(); }

// ---------------------------------------------------------------- the dialog

namespace core {
// Fills the controls that do not depend on units or auto-scaling, from comMgr. It does not display
// the dialog; SettingsCB fills in the rest and then does so.
void ShowCommonSettings(void)
{
    // The three page handles are fetched before anything else because every later access to a
    // page's controls, here and when OK is pressed, goes through them.
    GetPanelHandleFromTabPage(settingsPanel, SETTINGS_TAB, 0, &genTab);
    GetPanelHandleFromTabPage(settingsPanel, SETTINGS_TAB, 1, &chartTab);
    GetPanelHandleFromTabPage(settingsPanel, SETTINGS_TAB, 2, &scaleTab);
    SetActiveTabPage(settingsPanel, SETTINGS_TAB, 0);
    chartTimeTextCtrl = CHARTTAB_TOTAL;

    // The list is rebuilt at each opening, and must be before the stored port is looked up in it,
    // since ports can come and go while the program runs.
    DetectSerialPorts(genTab, GENTAB_COM);
    int index = -1;
    // Only the selection falls back; comMgr keeps the old port until OK. With COM5 stored and
    // gone, the list is set to 1: OK then sees 1 against 5 and changes the port, while Cancel
    // leaves 5 in force.
    if (GetIndexFromValue(genTab, GENTAB_COM, &index, comMgr.comPort.load()) != 0 || index < 0) {
        MyMessageBox("Settings", "Your original COM port selection was not found, using COM1", 0, 0);
        showInt(genTab, GENTAB_COM, 1);
    } else {
        SetCtrlIndex(genTab, GENTAB_COM, index);
    }

    showInt(genTab, GENTAB_SOUND, comMgr.sound);
    showInt(genTab, GENTAB_HISTORY, comMgr.showHistory);
    showInt(genTab, GENTAB_MAXIMIZE, comMgr.maximize);
    showInt(genTab, GENTAB_LOGTOFILE, comMgr.logToFile);

    showInt(chartTab, CHARTTAB_TIME, comMgr.chartTime);
    if (const ChartTimeRow *row = FindChartTime(comMgr.chartTime))
        SetCtrlVal(chartTab, CHARTTAB_TOTAL, row->settingsText);
    showInt(chartTab, CHARTTAB_OPTION1, comMgr.chartOption);
    showInt(chartTab, CHARTTAB_OPTION2, comMgr.chartOption2);
    showInt(chartTab, CHARTTAB_PEN1, comMgr.pen1Color);
    showInt(chartTab, CHARTTAB_PEN2, comMgr.pen2Color);

    showInt(scaleTab, SCALETAB_UPPERTOP, static_cast<int>(comMgr.upperPenTop));
    showInt(scaleTab, SCALETAB_UPPERBOTTOM, static_cast<int>(comMgr.upperPenBottom));
    showInt(scaleTab, SCALETAB_LOWERTOP, comMgr.lowerPenTop);
    showInt(scaleTab, SCALETAB_LOWERBOTTOM, comMgr.lowerPenBottom);
}

// The gate in front of an apply. On false nothing has been read and the dialog stays open for
// correction. On true the dialog is locked under a wait message, and the caller must go on to
// FinishApplySettings, which unlocks it.
bool BeginApplySettings(void)
{
    if (comMgr.settingsInvalid) {
        MyMessageBox("Settings", "Please review your settings and correct if necessary!", 0, 0);
        return false;
    }
    DisplayMagicMsg("Please wait...");
    SetInputMode(settingsPanel, VAL_ALL_OBJECTS, 0);
    // The apply runs inside the button's callback, so pending events are handled here to let the
    // message be drawn before slower work such as opening a port.
    ProcessSystemEvents();
    return true;
}

// The five settings whose change triggers an action are returned, not stored, because later steps
// compare them with comMgr. Stored here, they would look unchanged: the port would not be
// reopened, nor a trace recoloured. The others go straight into comMgr.
CommonSettings ReadCommonSettings(void)
{
    // An empty port list (or an unreadable control) keeps what is in force.
    CommonSettings c{comMgr.comPort.load(), comMgr.sound, comMgr.chartTime, comMgr.pen1Color,
                     comMgr.pen2Color};
    GetCtrlVal(genTab, GENTAB_COM, &c.comPort);
    GetCtrlVal(genTab, GENTAB_SOUND, &c.sound);
    GetCtrlVal(genTab, GENTAB_HISTORY, &comMgr.showHistory);
    GetCtrlVal(genTab, GENTAB_MAXIMIZE, &comMgr.maximize);
    GetCtrlVal(genTab, GENTAB_LOGTOFILE, &comMgr.logToFile);
    GetCtrlVal(chartTab, CHARTTAB_TIME, &c.chartTime);
    GetCtrlVal(chartTab, CHARTTAB_OPTION1, &comMgr.chartOption);
    GetCtrlVal(chartTab, CHARTTAB_OPTION2, &comMgr.chartOption2);
    // Read even while the inputs are dimmed; applyChartOption uses them only when both the chart's
    // option and auto-scale are off.
    GetCtrlVal(chartTab, CHARTTAB_MIN1, &comMgr.manualMin);
    GetCtrlVal(chartTab, CHARTTAB_MAX1, &comMgr.manualMax);
    GetCtrlVal(chartTab, CHARTTAB_MIN2, &comMgr.manualMin2);
    GetCtrlVal(chartTab, CHARTTAB_MAX2, &comMgr.manualMax2);
    GetCtrlVal(chartTab, CHARTTAB_PEN1, &c.pen1Color);
    GetCtrlVal(chartTab, CHARTTAB_PEN2, &c.pen2Color);
    return c;
}

void ApplyPortSoundAndChartTime(const CommonSettings &c)
{
    // An unchanged port is left open, so pressing OK for another setting does not interrupt the
    // link.
    if (c.comPort != comMgr.comPort.load()) {
        // The old port is closed while its number is still in comMgr; the store after it
        // overwrites that number. The new number stays in force even if opening fails.
        CloseCom(comMgr.comPort.load());
        comMgr.comPort.store(c.comPort);
        char line[64];
        std::snprintf(line, sizeof line, "Global COM port change to: COM%d", c.comPort);
        logInfo(line);
        OpenTheComport(c.comPort, 9600);  // a failure is reported by the link
    }

    if (c.sound != comMgr.sound) {
        comMgr.sound = c.sound;
        if (c.sound == 1) {
            logInfo("Global sound enable change: ENABLED");
        } else {
            // Turning sound off also silences a tone that is playing at this moment.
            StopPCSound();
            logInfo("Global sound enable change: DISABLED");
        }
    }

    // Converted before the comparison, so that both sides have the stored form and width.
    const std::uint16_t chartTime = ChartTimeFrom32(static_cast<std::uint32_t>(c.chartTime));
    if (chartTime != comMgr.chartTime) {
        comMgr.chartTime = chartTime;
        // A time without a row in the table is kept as the setting, but is neither applied to the
        // charts nor logged.
        if (const ChartTimeRow *row = FindChartTime(chartTime)) {
            ApplyChartTime();
            std::string line = std::string("Global chart time change to: ") + row->xAxisName;
            logInfo(line.c_str());
        }
    }
}

// Switches one chart's own y autoscaling and shows its companion control only while that is on.
// When it returns false the axis has not been touched, and the caller has to set the range.
bool ApplyChartOption(int option, int chartCtrl, int companionCtrl)
{
    if (option) {
        // The two zeros are placeholders: bounds are not used with VAL_AUTOSCALE.
        SetAxisScalingMode(mainPanel, chartCtrl, VAL_LEFT_YAXIS, VAL_AUTOSCALE, 0.0, 0.0);
        SetCtrlAttribute(mainPanel, companionCtrl, ATTR_VISIBLE, 1);
        return true;
    }
    SetCtrlAttribute(mainPanel, companionCtrl, ATTR_VISIBLE, 0);
    return false;
}

// The last step of an apply, and the counterpart of BeginApplySettings. Pen colours are compared
// before they are stored, so an unchanged colour causes no log line.
void FinishApplySettings(const CommonSettings &c)
{
    if (c.pen1Color != comMgr.pen1Color) {
        comMgr.pen1Color = c.pen1Color;
        logInfo("Pen 1 color change");
        SetTraceAttribute(mainPanel, PANEL_CHART1, 1, ATTR_TRACE_COLOR, c.pen1Color);
    }
    if (c.pen2Color != comMgr.pen2Color) {
        comMgr.pen2Color = c.pen2Color;
        logInfo("Pen 2 color change");
        SetTraceAttribute(mainPanel, PANEL_CHART2, 1, ATTR_TRACE_COLOR, c.pen2Color);
    }

    if (comMgr.showHistory)
        ShowHistoryPanel();
    else if (historyHandle > 0)
        HidePanel(historyHandle);

    HideMagicMsg();
    // Input is given back before the panel is hidden: the blocked state belongs to the panel and
    // would still be there at its next opening.
    SetInputMode(settingsPanel, VAL_ALL_OBJECTS, 1);
    HidePanel(settingsPanel);
}

// Fills the whole dialog from the values in force and only then puts it up, so settings abandoned
// with Cancel are not seen again.
int SettingsCB(int /*panel*/, int /*control*/, int event, void * /*callbackData*/,
               int /*eventData1*/, int /*eventData2*/)
{
    if (event != EVENT_COMMIT)
        return 0;
    // Must come first: it sets the page handles that the lines below use.
    core::ShowCommonSettings();
    // Every unit code other than 1 is Fahrenheit, shown as its item.
    if (SetCtrlVal(genTab, GENTAB_TEMPUNIT, static_cast<int>(comMgr.tempUnit)) != 0)
        SetCtrlVal(genTab, GENTAB_TEMPUNIT, 0);
    if (!CurrentEdition().humUnitIsDegrees)
        showInt(genTab, GENTAB_HUMUNIT, comMgr.humUnit);
    else if (SetCtrlVal(genTab, GENTAB_HUMUNIT, static_cast<int>(comMgr.humUnit)) != 0)
        SetCtrlVal(genTab, GENTAB_HUMUNIT, 0);
    showInt(chartTab, CHARTTAB_AUTOSCALE, comMgr.autoScale);
    // The inputs start from the ranges the charts use now, not from the manual ranges last
    // entered.
    SetCtrlVal(chartTab, CHARTTAB_MIN1, static_cast<double>(comMgr.chartMin));
    SetCtrlVal(chartTab, CHARTTAB_MAX1, static_cast<double>(comMgr.chartMax));
    SetCtrlVal(chartTab, CHARTTAB_MIN2, static_cast<double>(comMgr.chartMin2));
    SetCtrlVal(chartTab, CHARTTAB_MAX2, static_cast<double>(comMgr.chartMax2));
    dimManualRanges(comMgr.autoScale);
    showInt(scaleTab, SCALETAB_CAL33, comMgr.cal33);
    showInt(scaleTab, SCALETAB_CAL75, comMgr.cal75);

    InstallPopup(settingsPanel);
    return 0;
}

// Applies the dialog in a fixed order: check and lock, read, port and sound, units, the program's
// own settings, axis ranges, then colours and unlock. Nothing is written to the registry here.
int SettingsOkCB(int /*panel*/, int /*control*/, int event, void * /*callbackData*/,
                 int /*eventData1*/, int /*eventData2*/)
{
    if (event != EVENT_COMMIT)
        return 0;
    if (!core::BeginApplySettings())
        return 0;

    const core::CommonSettings common = core::ReadCommonSettings();
    // Both start from the unit in force, so a control that cannot be read counts as no change.
    int newTempUnit = comMgr.tempUnit;
    int newHumUnit = comMgr.humUnit;
    GetCtrlVal(genTab, GENTAB_TEMPUNIT, &newTempUnit);
    GetCtrlVal(genTab, GENTAB_HUMUNIT, &newHumUnit);
    GetCtrlVal(chartTab, CHARTTAB_AUTOSCALE, &comMgr.autoScale);

    core::ApplyPortSoundAndChartTime(common);

    // A channel 2 in degrees is compared as channel 1 below.
    const bool humChanged = CurrentEdition().humUnitIsDegrees ? (newHumUnit == 1) != (comMgr.humUnit == 1)
                                                              : newHumUnit != comMgr.humUnit;
    if (humChanged) {
        // Stored before the charts are converted and rescaled. The leading :: on those calls picks
        // the global functions over any core version of the same name.
        comMgr.humUnit = static_cast<std::uint8_t>(newHumUnit);
        ::ChangeUnitsHum(comMgr.humUnit);
        ::ScaleChartHum();
    }

    // Every code other than 1 means Fahrenheit: a code the recorder gave
    // (2, say) shown as Fahrenheit and left so is no change.
    if ((newTempUnit == 1) != (comMgr.tempUnit == 1)) {
        // Reached only when the choice crosses between 1 and the other codes: from 2 to 0 is no
        // change and leaves 2 stored, while from 1 to 0 stores 0 and converts.
        comMgr.tempUnit = static_cast<std::uint8_t>(newTempUnit);
        ::ChangeUnitsTemp(comMgr.tempUnit);
        ::ScaleChartTemp();
    }

    // A program's own settings, applied right after the units.
    ::ApplyOwnSettings();

    dimManualRanges(comMgr.autoScale);

    // Comes after the unit steps, which rescale the charts, so that a range set here is the one
    // that stays on the axis.
    applyChartOption(comMgr.chartOption, PANEL_CHART1, PANEL_COMP1, comMgr.manualMin,
                     comMgr.manualMax, comMgr.chartMin, comMgr.chartMax);
    applyChartOption(comMgr.chartOption2, PANEL_CHART2, PANEL_COMP2, comMgr.manualMin2,
                     comMgr.manualMax2, comMgr.chartMin2, comMgr.chartMax2);

    core::FinishApplySettings(common);
    return 0;
}

// Closes the dialog without reading a control, so comMgr keeps its settings. The invalid mark is
// cleared because the bad range it stood for is discarded; left set, it would make the next OK
// refuse a freshly filled dialog.
int MSP430Cancel(int /*panel*/, int /*control*/, int event, void * /*callbackData*/,
                 int /*eventData1*/, int /*eventData2*/)
{
    if (event != EVENT_COMMIT)
        return 0;
    HidePanel(settingsPanel);
    comMgr.settingsInvalid = 0;
    return 0;
}
} // namespace core

// Reacts to the box while the dialog is open: dims or frees the range inputs and decides whether
// OK may go on. The setting itself changes only when OK reads the box.
int AutoScaleCheck(int panel, int control, int event, void * /*callbackData*/,
                   int /*eventData1*/, int /*eventData2*/)
{
    if (event != EVENT_COMMIT)
        return 0;
    int on = 0;
    GetCtrlVal(panel, control, &on);
    // The box turns automatic scaling on, or (where it means zoom) the
    // manual ranges: those are usable, and checked, only while they are used.
    const bool manual = CurrentEdition().autoScaleMeansZoom ? on != 0 : on == 0;
    dimManualRanges(manual ? 0 : 1);
    if (!manual) {
        // Ranges that are not in use must not hold up OK, even if they are the wrong way round.
        comMgr.settingsInvalid = 0;
        return 0;
    }
    bool bad = false;
    for (auto [lower, upper] : {std::pair{CHARTTAB_MIN1, CHARTTAB_MAX1},
                                std::pair{CHARTTAB_MIN2, CHARTTAB_MAX2}}) {
        if (!rangeIsGood(panel, lower, upper)) {
            MyMessageBox(CurrentEdition().manualRangeTitle, "Lower value must be lower than the upper value!", 0, 0);
            bad = true;
        }
    }
    // Set once from both charts, after the loop, so a good second range cannot hide a bad first
    // one. Two bad ranges give two popups.
    comMgr.settingsInvalid = bad ? 1 : 0;
    return 0;
}

namespace {
// Marks a range as good or bad when an input is committed. The numbers are left as typed; a bad
// one is held back by BeginApplySettings, which refuses OK while the mark is set.
int checkRange(int panel, int event, int lowerCtrl, int upperCtrl)
{
    if (event != EVENT_COMMIT)
        return 0;
    if (rangeIsGood(panel, lowerCtrl, upperCtrl)) {
        comMgr.settingsInvalid = 0;
    } else {
        MyMessageBox("Error", "Lower value must be lower than the upper value!", 0, 0);
        comMgr.settingsInvalid = 1;
    }
    return 0;
}
} // namespace

namespace core {
int ChartRange(int panel, int /*control*/, int event, void * /*callbackData*/,
               int /*eventData1*/, int /*eventData2*/)
{
    return checkRange(panel, event, CHARTTAB_MIN1, CHARTTAB_MAX1);
}

int ChartRange2(int panel, int /*control*/, int event, void * /*callbackData*/,
                int /*eventData1*/, int /*eventData2*/)
{
    return checkRange(panel, event, CHARTTAB_MIN2, CHARTTAB_MAX2);
}
} // namespace core

// Ignores every event; a port picked in the dialog takes effect at OK, through ReadCommonSettings.
int AdcComSelect(int, int, int, void *, int, int)
{
    return 0;
}

// Callbacks named in the settings panel's definitions (the chart page's ring
// and the unit selectors belong to the chart module).
void RegisterSettingsCallbacks(void)
{
    // The strings must match the callback names in the panel definitions exactly, since a control
    // finds its function by name.
    RegisterCallback("SettingsCB", static_cast<CtrlCallbackPtr>(core::SettingsCB));
    RegisterCallback("SettingsOkCB", static_cast<CtrlCallbackPtr>(core::SettingsOkCB));
    RegisterCallback("MSP430Cancel", static_cast<CtrlCallbackPtr>(core::MSP430Cancel));
    RegisterCallback("AutoScaleCheck", static_cast<CtrlCallbackPtr>(AutoScaleCheck));
    RegisterCallback("ChartRange", static_cast<CtrlCallbackPtr>(core::ChartRange));
    RegisterCallback("ChartRange2", static_cast<CtrlCallbackPtr>(core::ChartRange2));
    RegisterCallback("AdcComSelect", static_cast<CtrlCallbackPtr>(AdcComSelect));
    RegisterCallback("ChartTime", static_cast<CtrlCallbackPtr>(ChartTime));
    RegisterCallback("UnitSelect", static_cast<CtrlCallbackPtr>(UnitSelect));
    RegisterCallback("UnitSelect2", static_cast<CtrlCallbackPtr>(UnitSelect2));
}

// Asks the recorder to change its input type and believes it only when the reply tells the user to
// toggle the power. On any failure inputType keeps its value and false is returned.
bool ChangeInputType(int type, int &inputType)
{
    const char *command = CurrentEdition().inputTypeCommand;
    bool taken = false;
    // A program whose description has no such command sends nothing and ends in the same failure
    // message.
    if (command && SendCommand(command, static_cast<float>(type))) {
        // Cleared first, so that text left by an earlier reply cannot pass for the answer if
        // nothing arrives; the search below decides, not GetMsg's result.
        MsgRx.fill('\0');
        GetMsg();
        taken = FindTextInRx("toggle power", REPLY_SPAN) >= 0;
    }
    if (taken) {
        inputType = type;
        MyMessageBox("Settings", "You must toggle the recorder power for this change to take effect.", 0, 0);
        char line[64];
        std::snprintf(line, sizeof line, "Global input type change: %d", type);
        // The popup is shown without a history entry of its own, so the line with the new type is
        // sent separately.
        SendStat(HIST_INFO, line, 0, 0);
    } else {
        MyMessageBox("Settings", "Could not set new input type.", 0, 0);
        SendStat(HIST_WARN, "Could not set new input type.", 0, 0);
    }
    return taken;
}
