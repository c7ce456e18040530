// The pH program's settings dialog: the shared dialog with one temperature
// unit (channel 2), fractional upper pen scales, the calibration area of the
// service page, and chart ranges that are repaired rather than refused.
#include "sibo.h"

#include "controls.h"
#include "device_record.h"
#include "dialogs.h"
#include "settings.h"
#include "startup.h"

#include "../../ui/zelksibo_ids.h"

namespace sibo {

namespace {

double doubleValue(int panel, int control, double fallback)
{
    double v = fallback;
    return panel > 0 && GetCtrlVal(panel, control, &v) >= 0 ? v : fallback;
}

int intValue(int panel, int control, int fallback)
{
    int v = fallback;
    return panel > 0 && GetCtrlVal(panel, control, &v) >= 0 ? v : fallback;
}

// Corrects the bound that was just edited so that the pair is valid again.
void repairRange(int panel, int control, int lowerCtrl, int upperCtrl, float gap)
{
    float lower = 0, upper = 0;
    GetCtrlVal(panel, lowerCtrl, &lower);
    GetCtrlVal(panel, upperCtrl, &upper);
    if (upper > lower)
        return;
    MyMessageBox("Error", "Lower value must be lower than the upper value!", 0, 0);
    if (control == lowerCtrl)
        SetCtrlVal(panel, lowerCtrl, upper - gap);
    else
        SetCtrlVal(panel, upperCtrl, lower + gap);
}

} // namespace

void copySettingDefaults(void)
{
    core::copySettingDefaults();
    comMgr.upperPenTop = doubleValue(scaleTab, SCALETAB_UPPERTOP, 0);
    comMgr.upperPenBottom = doubleValue(scaleTab, SCALETAB_UPPERBOTTOM, 0);
    comMgr.humUnit = static_cast<std::uint8_t>(intValue(genTab, GENTAB_HUMUNIT, 1));
    phRecord.calChannel = intValue(scaleTab, SCALETAB_CALCHANNEL, 1);
}

int SettingsCB(int panel, int control, int event, void *callbackData, int eventData1, int eventData2)
{
    if (event != EVENT_COMMIT)
        return 0;
    core::SettingsCB(panel, control, event, callbackData, eventData1, eventData2);
    SetCtrlVal(scaleTab, SCALETAB_UPPERTOP, comMgr.upperPenTop);
    SetCtrlVal(scaleTab, SCALETAB_UPPERBOTTOM, comMgr.upperPenBottom);
    SetCtrlVal(scaleTab, SCALETAB_CALCHANNEL, phRecord.calChannel);
    SetCtrlVal(scaleTab, SCALETAB_HIGHTEXT, HighPointText(phRecord.calChannel));
    SetCtrlVal(scaleTab, SCALETAB_LOWTEXT, LowPointText(phRecord.calChannel));
    SetCtrlVal(scaleTab, SCALETAB_OFFSET, 0.0);
    SetCtrlVal(scaleTab, SCALETAB_OFFSETTEXT, phRecord.phOffsetText.data());
    // A calibration begun earlier must be set again before it can be stored.
    calFlags = 0;
    return 0;
}

int SettingsOkCB(int panel, int control, int event, void *callbackData, int eventData1, int eventData2)
{
    if (event != EVENT_COMMIT)
        return 0;
    // The dialog applies nothing while a range is wrong.
    if (!comMgr.settingsInvalid)
        phRecord.calChannel = intValue(scaleTab, SCALETAB_CALCHANNEL, phRecord.calChannel);
    return core::SettingsOkCB(panel, control, event, callbackData, eventData1, eventData2);
}

int ChartRange(int panel, int control, int event, void *, int, int)
{
    if (event == EVENT_COMMIT)
        repairRange(panel, control, CHARTTAB_MIN1, CHARTTAB_MAX1, 0.08f);
    return 0;
}

int ChartRange2(int panel, int control, int event, void *, int, int)
{
    if (event == EVENT_COMMIT)
        repairRange(panel, control, CHARTTAB_MIN2, CHARTTAB_MAX2, 0.5f);
    return 0;
}

} // namespace sibo
