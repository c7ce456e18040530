// The settings dialog: unit texts and input type on the general page, the
// zoom box and zoom ranges on the chart page, the process ranges and the pen
// limits on the service page.
#include "kelt.h"

#include "charts.h"
#include "command_names.h"
#include "comms.h"
#include "controls.h"
#include "device_record.h"
#include "dialogs.h"
#include "histbuf.h"
#include "identify.h"
#include "locks.h"
#include "settings.h"
#include "stripchart.h"

#include "../../ui/zelkkelt_ids.h"

#include <cstdio>
#include <cstring>

namespace kelt {

namespace {

const char RANGE_TEXT[] = "Lower value must be lower than the upper value!";

// The input type the list showed when the dialog opened: the record's code
// when the list has its item, else the item the list stayed on.
int shownInput = 0;

struct Range {
    float lower = 0, upper = 0;
};

Range readRange(int panel, int lowerCtrl, int upperCtrl)
{
    Range r;
    GetCtrlVal(panel, lowerCtrl, &r.lower);
    GetCtrlVal(panel, upperCtrl, &r.upper);
    return r;
}

void logInfo(const char *text)
{
    SendStat(HIST_INFO, text, 0, 0);
}

void dimZoomRanges(int dimmed)
{
    for (int ctrl : {CHARTTAB_MIN2, CHARTTAB_MAX2, CHARTTAB_MIN1, CHARTTAB_MAX1})
        SetCtrlAttribute(chartTab, ctrl, ATTR_DIMMED, dimmed ? 1 : 0);
}

// Every range of the dialog as the controls hold it now: both process
// ranges, and the zoom ranges while the zoom box is on.
bool rangesGood()
{
    const Range p1 = readRange(scaleTab, SCALETAB_PROCLOWER1, SCALETAB_PROCUPPER1);
    const Range p2 = readRange(scaleTab, SCALETAB_PROCLOWER2, SCALETAB_PROCUPPER2);
    if (!RangeGood(p1.lower, p1.upper) || !RangeGood(p2.lower, p2.upper))
        return false;
    int zoom = 0;
    GetCtrlVal(chartTab, CHARTTAB_AUTOSCALE, &zoom);
    if (!zoom)
        return true;
    const Range z1 = readRange(chartTab, CHARTTAB_MIN1, CHARTTAB_MAX1);
    const Range z2 = readRange(chartTab, CHARTTAB_MIN2, CHARTTAB_MAX2);
    return RangeGood(z1.lower, z1.upper) && RangeGood(z2.lower, z2.upper);
}

// A chart with its option off shows its zoom range (zoom on) or its process
// range, which becomes its zoom range too.
void applyChart(int option, int chartCtrl, int companionCtrl, float &manualMin, float &manualMax,
                float procLower, float procUpper, float &chartMin, float &chartMax, const char *zoomLine)
{
    if (core::ApplyChartOption(option, chartCtrl, companionCtrl))
        return;
    if (keltMgr.zoom) {
        SetAxisScalingMode(mainPanel, chartCtrl, VAL_LEFT_YAXIS, VAL_MANUAL, manualMin, manualMax);
        {
            CmtLockGuard lock(lockHandle);
            chartMin = manualMin;
            chartMax = manualMax;
        }
        logInfo(zoomLine);
    } else {
        SetAxisScalingMode(mainPanel, chartCtrl, VAL_LEFT_YAXIS, VAL_MANUAL, procLower, procUpper);
        CmtLockGuard lock(lockHandle);
        chartMin = manualMin = procLower;
        chartMax = manualMax = procUpper;
    }
}

void unitsChanged(int chartCtrl, int labelCtrl, const char *text, const char *format)
{
    SetCtrlVal(mainPanel, labelCtrl, text);
    SetChartYName(chartCtrl, text);
    char line[96];  // the format and a unit text of at most 29 characters
    std::snprintf(line, sizeof line, format, text);
    logInfo(line);
}

// A unit text control's entry, at most 19 characters.
void readEntry(int control, char (&text)[UNIT_ENTRY_MAX + 1])
{
    std::memset(text, 0, sizeof text);
    GetCtrlValString(genTab, control, text, sizeof text);
}

} // namespace

void ChangeUnits1(const char *text)
{
    UpdateLALQuartz();
    UpdateHALQuartz();
    unitsChanged(PANEL_CHART1, PANEL_TEMP_UNIT, text, "Global channel 1 units: %s");
}

void ChangeUnits2(const char *text)
{
    UpdateLALQuartz2();
    UpdateHALQuartz2();
    unitsChanged(PANEL_CHART2, PANEL_HUM_UNIT, text, "Global channel 2 units: %s");
}

int SettingsCB(int, int, int event, void *, int, int)
{
    if (event != EVENT_COMMIT)
        return 0;
    core::ShowCommonSettings();
    SetCtrlVal(chartTab, CHARTTAB_AUTOSCALE, keltMgr.zoom);
    dimZoomRanges(keltMgr.zoom ? 0 : 1);
    SetCtrlVal(chartTab, CHARTTAB_MIN1, static_cast<double>(comMgr.chartMin));
    SetCtrlVal(chartTab, CHARTTAB_MAX1, static_cast<double>(comMgr.chartMax));
    SetCtrlVal(chartTab, CHARTTAB_MIN2, static_cast<double>(comMgr.chartMin2));
    SetCtrlVal(chartTab, CHARTTAB_MAX2, static_cast<double>(comMgr.chartMax2));
    SetCtrlVal(scaleTab, SCALETAB_PROCUPPER1, static_cast<double>(keltMgr.procUpper));
    SetCtrlVal(scaleTab, SCALETAB_PROCLOWER1, static_cast<double>(keltMgr.procLower));
    SetCtrlVal(scaleTab, SCALETAB_PROCUPPER2, static_cast<double>(keltMgr.procUpper2));
    SetCtrlVal(scaleTab, SCALETAB_PROCLOWER2, static_cast<double>(keltMgr.procLower2));
    // The entries take at most 19 characters: a longer text from the
    // registry is shown cut; it is kept whole unless the entry is edited.
    char entry[UNIT_ENTRY_MAX + 1] = {};
    std::memcpy(entry, keltMgr.unit1.data(), strnlen(keltMgr.unit1.data(), UNIT_ENTRY_MAX));
    SetCtrlVal(genTab, GENTAB_UNIT1, entry);
    std::memset(entry, 0, sizeof entry);
    std::memcpy(entry, keltMgr.unit2.data(), strnlen(keltMgr.unit2.data(), UNIT_ENTRY_MAX));
    SetCtrlVal(genTab, GENTAB_UNIT2, entry);
    SetCtrlVal(genTab, GENTAB_INPUT, keltMgr.inputType);
    // What the list shows now; only a choice of the user's changes the type.
    shownInput = keltMgr.inputType;
    GetCtrlVal(genTab, GENTAB_INPUT, &shownInput);
    InstallPopup(settingsPanel);
    return 0;
}

namespace {
// An entry differs from the record's text when the text shown for it does:
// a text longer than the entry holds, shown cut and left so, is no change.
bool entryChanged(const char *entry, const std::array<char, UNIT_TEXT_MAX + 1> &field)
{
    return std::strncmp(entry, field.data(), UNIT_ENTRY_MAX) != 0;
}
} // namespace

int SettingsOkCB(int, int, int event, void *, int, int)
{
    if (event != EVENT_COMMIT)
        return 0;
    // Each range check clears the one flag when its own range is good, so
    // every range is checked again here: a bad one applies nothing.
    if (!comMgr.settingsInvalid && !rangesGood()) {
        MyMessageBox("Settings", "Please review your settings and correct if necessary!", 0, 0);
        return 0;
    }
    if (!core::BeginApplySettings())
        return 0;

    const core::CommonSettings common = core::ReadCommonSettings();
    char unit1[UNIT_ENTRY_MAX + 1], unit2[UNIT_ENTRY_MAX + 1];
    readEntry(GENTAB_UNIT1, unit1);
    readEntry(GENTAB_UNIT2, unit2);
    int newType = keltMgr.inputType;
    GetCtrlVal(genTab, GENTAB_INPUT, &newType);
    GetCtrlVal(chartTab, CHARTTAB_AUTOSCALE, &keltMgr.zoom);
    const Range p1 = readRange(scaleTab, SCALETAB_PROCLOWER1, SCALETAB_PROCUPPER1);
    const Range p2 = readRange(scaleTab, SCALETAB_PROCLOWER2, SCALETAB_PROCUPPER2);
    const bool range1Changed = p1.lower != keltMgr.procLower || p1.upper != keltMgr.procUpper;
    const bool range2Changed = p2.lower != keltMgr.procLower2 || p2.upper != keltMgr.procUpper2;
    {
        CmtLockGuard lock(lockHandle);
        keltMgr.procLower = p1.lower;
        keltMgr.procUpper = p1.upper;
        keltMgr.procLower2 = p2.lower;
        keltMgr.procUpper2 = p2.upper;
    }

    core::ApplyPortSoundAndChartTime(common);

    if (entryChanged(unit2, keltMgr.unit2)) {
        SetUnitText(keltMgr.unit2, unit2);
        ChangeUnits2(keltMgr.unit2.data());
    } else if (range2Changed) {
        // The setpoints shown are engineering values of the range.
        UpdateLALQuartz2();
        UpdateHALQuartz2();
    }
    if (entryChanged(unit1, keltMgr.unit1)) {
        SetUnitText(keltMgr.unit1, unit1);
        ChangeUnits1(keltMgr.unit1.data());
    } else if (range1Changed) {
        UpdateLALQuartz();
        UpdateHALQuartz();
    }

    if (newType != shownInput && newType != keltMgr.inputType) {
        ChangeInputType(newType, keltMgr.inputType);
    }

    dimZoomRanges(keltMgr.zoom ? 0 : 1);
    applyChart(comMgr.chartOption, PANEL_CHART1, PANEL_COMP1, comMgr.manualMin, comMgr.manualMax,
               keltMgr.procLower, keltMgr.procUpper, comMgr.chartMin, comMgr.chartMax, "ZoomoScale is ON");
    applyChart(comMgr.chartOption2, PANEL_CHART2, PANEL_COMP2, comMgr.manualMin2, comMgr.manualMax2,
               keltMgr.procLower2, keltMgr.procUpper2, comMgr.chartMin2, comMgr.chartMax2, "ZoomScale is ON");

    core::FinishApplySettings(common);
    return 0;
}

int MSP430Cancel(int, int, int event, void *, int, int)
{
    if (event != EVENT_COMMIT)
        return 0;
    HidePanel(settingsPanel);
    SetCtrlAttribute(chartTab, CHARTTAB_MAX1, ATTR_MAX_VALUE, static_cast<double>(keltMgr.procUpper));
    SetCtrlAttribute(chartTab, CHARTTAB_MIN1, ATTR_MIN_VALUE, static_cast<double>(keltMgr.procLower));
    SetCtrlAttribute(chartTab, CHARTTAB_MAX2, ATTR_MAX_VALUE, static_cast<double>(keltMgr.procUpper2));
    SetCtrlAttribute(chartTab, CHARTTAB_MIN2, ATTR_MIN_VALUE, static_cast<double>(keltMgr.procLower2));
    comMgr.settingsInvalid = 0;
    return 0;
}

namespace {
int checkZoom(int panel, int event, int lowerCtrl, int upperCtrl, const char *title)
{
    if (event != EVENT_COMMIT)
        return 0;
    const Range r = readRange(panel, lowerCtrl, upperCtrl);
    if (RangeGood(r.lower, r.upper)) {
        comMgr.settingsInvalid = 0;
    } else {
        MyMessageBox(title, RANGE_TEXT, 0, 0);
        comMgr.settingsInvalid = 1;
    }
    return 0;
}

int checkProcess(int panel, int control, int event, int lowerCtrl, int upperCtrl, int zoomMin, int zoomMax)
{
    if (event != EVENT_COMMIT)
        return 0;
    const Range r = readRange(panel, lowerCtrl, upperCtrl);
    if (!RangeGood(r.lower, r.upper)) {
        MyMessageBox("Error", RANGE_TEXT, 0, 0);
        comMgr.settingsInvalid = 1;
        return 0;
    }
    comMgr.settingsInvalid = 0;
    if (control == upperCtrl)
        SetCtrlAttribute(chartTab, zoomMax, ATTR_MAX_VALUE, static_cast<double>(r.upper));
    else if (control == lowerCtrl)
        SetCtrlAttribute(chartTab, zoomMin, ATTR_MIN_VALUE, static_cast<double>(r.lower));
    return 0;
}
} // namespace

int ChartRange(int panel, int, int event, void *, int, int)
{
    return checkZoom(panel, event, CHARTTAB_MIN1, CHARTTAB_MAX1, "Problem");
}

int ChartRange2(int panel, int, int event, void *, int, int)
{
    return checkZoom(panel, event, CHARTTAB_MIN2, CHARTTAB_MAX2, "Error");
}

int ProcessRange(int panel, int control, int event, void *, int, int)
{
    return checkProcess(panel, control, event, SCALETAB_PROCLOWER1, SCALETAB_PROCUPPER1, CHARTTAB_MIN1,
                        CHARTTAB_MAX1);
}

int ProcessRange2(int panel, int control, int event, void *, int, int)
{
    return checkProcess(panel, control, event, SCALETAB_PROCLOWER2, SCALETAB_PROCUPPER2, CHARTTAB_MIN2,
                        CHARTTAB_MAX2);
}

int AvailableCom(int, int, int, void *, int, int)
{
    return 0;
}

} // namespace kelt
