// Pen scaling and humidity calibration on the service page.
#include "service.h"

#include "callbacks.h"

#include "command_names.h"

#include "../ui/recorder_settings_ids.h"
#include "comms.h"
#include "controls.h"
#include "device_record.h"
#include "dialogs.h"
#include "edition.h"

#include <cmath>
#include "histbuf.h"
#include "identify.h"
#include "interface.h"
#include "panels.h"
#include "popups.h"

#include <array>
#include <cstdio>

namespace {

constexpr int FRAMED_SPAN = 50;   // framed replies are searched within these bytes
constexpr int STEP_SPAN = 100;    // "75%RH" and "done"
constexpr int WIDE_SPAN = 150;    // "rescaled", "00" and "default settings"
constexpr double STEP_PAUSE = 1.0;
constexpr double HOMING_PAUSE = 2.0;
constexpr double RAW_READ_SECONDS = 1.0;

constexpr std::array<int, 4> FACTORY_SCALES{120, 0, 120, 0};
constexpr std::array<int, 4> SCALE_CTRLS{SCALETAB_UPPERTOP, SCALETAB_UPPERBOTTOM,
                                         SCALETAB_LOWERTOP, SCALETAB_LOWERBOTTOM};

const char *const RESCALE_FAILED = "Pen rescaling ended or incomplete!";
const char *const CALIBRATION_FAILED = "Calibration ended or incomplete!";
const char *const CALIBRATION_DONE = "Calibration complete!";

// Sends a command and requires the word in its framed reply.
bool framedStep(const char *mnemonic, float value, const char *word)
{
    return SendCommand(mnemonic, value) && GetMsg() &&
           FindTextInRx(word, FRAMED_SPAN) >= 0;
}

// Sends a command and requires the word in the first bytes of a raw reply.
bool rawStep(const char *mnemonic, int value, const char *word, int span)
{
    return SendCommand(mnemonic, static_cast<float>(value)) && GetPort() == 1 &&
           FindTextInRx(word, span) >= 0;
}

int readInt(int panel, int control)
{
    int v = 0;
    GetCtrlVal(panel, control, &v);
    return v;
}

// Scales 0 and 1 are the upper pen's: fractions where the program's upper
// pen has fractional scales, in numerics of type double.
bool fractional(size_t scale)
{
    return scale < 2 && CurrentEdition().penScales.upperFractional;
}

std::array<double, 4> storedScales()
{
    return {comMgr.upperPenTop, comMgr.upperPenBottom, static_cast<double>(comMgr.lowerPenTop),
            static_cast<double>(comMgr.lowerPenBottom)};
}

} // namespace

void ShowStoredPenScales(int panel)
{
    const std::array<double, 4> s = storedScales();
    for (size_t i = 0; i < s.size(); ++i) {
        if (fractional(i))
            SetCtrlVal(panel, SCALE_CTRLS[i], s[i]);
        else
            SetCtrlVal(panel, SCALE_CTRLS[i], static_cast<int>(s[i]));
    }
}

namespace {

// What a numeric of the service page sends: its scale times its pen's
// factor, taken as a single-precision value.
float wireScale(int panel, size_t scale)
{
    const PenScaleForm &form = CurrentEdition().penScales;
    if (fractional(scale)) {
        double v = 0;
        GetCtrlVal(panel, SCALE_CTRLS[scale], &v);
        // 2.10 x 100 is 209.99999...: rounded, so that 210 goes out.
        return static_cast<float>(std::lround(form.upperFactor * v));
    }
    return static_cast<float>((scale < 2 ? form.upperFactor : form.lowerFactor) * readInt(panel, SCALE_CTRLS[scale]));
}

// The INFO line of a rescale with the scales read back.
void logScales(const char *format)
{
    const std::array<double, 4> s = storedScales();
    char line[256];
    if (fractional(0))
        std::snprintf(line, sizeof line, format, s[0], s[1], static_cast<int>(s[2]), static_cast<int>(s[3]));
    else
        std::snprintf(line, sizeof line, format, static_cast<int>(s[0]), static_cast<int>(s[1]),
                      static_cast<int>(s[2]), static_cast<int>(s[3]));
    SendStat(HIST_INFO, line, 0, 0);
}

void showStoredCalibration(int panel)
{
    SetCtrlVal(panel, SCALETAB_CAL33, comMgr.cal33);
    SetCtrlVal(panel, SCALETAB_CAL75, comMgr.cal75);
}

// What tells a user rescale from a factory reset (RescalePlan): the core's
// plans, for a program whose description names none.
const RescalePlan USER_RESCALE{
    "Rescale Pen", "Rescale pens with these settings?", true, FACTORY_SCALES, "Sending parameters...", "pr0",
    "Restoring pens...",
    "Pen scaling changed: upper pen top %d, bottom %d, and lower pen top %d, bottom %d", "Rescale"};

const RescalePlan FACTORY_RESCALE{
    "Reset Pen", "Reset pens to factory settings?", false, FACTORY_SCALES, "Sending reset...", "pr1",
    "Restoring defaults...",
    "Pen scaling changed: upper pen top at %d, upper pen bottom at %d, lower pen top at %d, "
    "lower pen bottom at %d",
    "Warning"};

// The exchange of a rescale, from the first scale sent to the pens back in
// place; false at the first step that fails.
bool rescaleExchange(const RescalePlan &plan, const std::array<float, 4> &scales)
{
    static constexpr std::array<const char *, 4> codes{"put", "pub", "plt", "plb"};
    for (size_t i = 0; i < codes.size(); ++i) {
        if (!framedStep(codes[i], scales[i], "Pen Scale Set"))
            return false;
        if (i + 1 < codes.size())
            Delay(STEP_PAUSE);
    }
    DisplayMagicMsg("Set home position...");
    Delay(HOMING_PAUSE);
    if (!SendCommand(plan.homing, 0))
        return false;
    if (PollForWord("rescaled", WIDE_SPAN, HOMING_EMPTY_POLLS) != POLL_FOUND)
        return false;
    Delay(HOMING_PAUSE);
    DisplayMagicMsg(plan.restoringText);
    // The scales come back zero-padded once the pens are in place.
    if (!SendCommand("ps", 0))
        return false;
    return PollForWord("00", WIDE_SPAN, HOMING_EMPTY_POLLS) == POLL_FOUND;
}

int runRescale(int panel, const RescalePlan &plan)
{
    if (!ConfirmPopup(plan.question, plan.questionText))
        return 0;
    // The factory scales go on the wire as they are.
    std::array<float, 4> scales{};
    for (size_t i = 0; i < scales.size(); ++i)
        scales[i] = plan.fromNumerics ? wireScale(panel, i) : static_cast<float>(plan.factoryScales[i]);

    ServiceBusy busy(panel, plan.sendingText);
    if (rescaleExchange(plan, scales)) {
        DisplayMagicMsg("Rescaling complete!");
        Delay(STEP_PAUSE);
        CheckPenScale();
        ShowStoredPenScales(panel);
        logScales(plan.infoFormat);
        busy.finish();
        return 0;
    }
    busy.finish();
    MyMessageBox(plan.failTitle, RESCALE_FAILED, 1, HIST_WARN);
    CheckPenScale();
    ShowStoredPenScales(panel);
    return 0;
}

// The end of a calibration: the values read back, shown and, on success,
// logged; on failure one warning first.
void finishCalibration(int panel, ServiceBusy &busy, bool ok)
{
    if (ok) {
        DisplayMagicMsg(CALIBRATION_DONE);
        CheckCalibration();
        showStoredCalibration(panel);
        char line[160];
        std::snprintf(line, sizeof line, "Calibration parametrs changed: %d at 33%sRH and %d at 75%sRH",
                      comMgr.cal33, "%", comMgr.cal75, "%");
        SendStat(HIST_INFO, line, 0, 0);
        busy.finish();
        return;
    }
    busy.finish();
    MyMessageBox("Warning", CALIBRATION_FAILED, 1, HIST_WARN);
    CheckCalibration();
    showStoredCalibration(panel);
}

} // namespace

// Pen-limit check of one numeric against its partner, by the program's rule
// for the numeric's pen; the upper pen's numerics hold fractions where its
// scales are fractional.
void CheckPenLimit(int panel, int self, int partner, bool isTop)
{
    const Edition &e = CurrentEdition();
    const bool upperPen = self == SCALETAB_UPPERTOP || self == SCALETAB_UPPERBOTTOM;
    const PenLimitRule &rule = upperPen ? e.penLimits.upperPen : e.penLimits.lowerPen;
    const bool fraction = upperPen && e.penScales.upperFractional;
    double v = 0, other = 0;
    if (fraction) {
        GetCtrlVal(panel, self, &v);
        GetCtrlVal(panel, partner, &other);
    } else {
        v = readInt(panel, self);
        other = readInt(panel, partner);
    }
    const bool apart = isTop ? v > other : v < other;
    if (apart || (rule.equalPasses && v == other))
        return;
    MyMessageBox("Error", isTop ? rule.upperText : rule.lowerText, 0, 0);
    const double to = isTop ? other + rule.step : other - rule.step;
    if (fraction)
        SetCtrlVal(panel, self, to);
    else
        SetCtrlVal(panel, self, static_cast<int>(to));
}

namespace {

bool isEnter(int keyCode)
{
    return (keyCode & (VAL_VKEY_MASK | VAL_ASCII_KEY_MASK)) == VAL_ENTER_VKEY;
}

int penLimit(int panel, int event, int keyCode, int self, int partner, bool isTop, int next)
{
    if (event == EVENT_COMMIT)
        CheckPenLimit(panel, self, partner, isTop);
    else if (event == EVENT_KEYPRESS && next != 0 && isEnter(keyCode))
        SetActiveCtrl(panel, next);
    return 0;  // the key goes on to the control
}

} // namespace

// ---- Busy state ------------------------------------------------------------------

ServiceBusy::ServiceBusy(int page, const char *waitText) : page_(page), dialog_(true)
{
    SetInputMode(settingsPanel, VAL_ALL_OBJECTS, 0);
    SetInputMode(page_, VAL_ALL_OBJECTS, 0);
    DisplayMagicMsg(waitText);
}

ServiceBusy::ServiceBusy(int page) : page_(page), dialog_(false)
{
    SetInputMode(page_, VAL_ALL_OBJECTS, 0);
    ProcessSystemEvents();
}

void ServiceBusy::finish()
{
    if (!active_)
        return;
    active_ = false;
    if (dialog_) {
        HideMagicMsg();
        SetInputMode(settingsPanel, VAL_ALL_OBJECTS, 1);
    }
    SetInputMode(page_, VAL_ALL_OBJECTS, 1);
}

// ---- Calibration steps of a program's own ----------------------------------------

bool RunCalibrationStep(const CalibrationStep &step, int channel, float point)
{
    if (!SendCommand(channel == 1 ? step.channel1 : step.channel2, point))
        return false;
    GetMsg();
    if (FindTextInRx(step.word, REPLY_SPAN) < 0) {
        MyMessageBox("Warning", step.failed, step.failureLogged ? 1 : 0, step.failureLogged ? HIST_WARN : 0);
        return false;
    }
    if (step.done)
        MyMessageBox("Settings", step.done, 1, HIST_STAT);
    return true;
}

// ---- Waiting for a word -------------------------------------------------------

PollResult PollForWord(const char *word, int span, int emptyLimit)
{
    // Twice the time the empty polls could take: a recorder that sends
    // progress lines between its empty polls must not be cut off while it
    // keeps within their count.
    const double deadline = Timer() + 2.0 * emptyLimit * RAW_READ_SECONDS + POLL_TIME_MARGIN;
    int empty = 0;
    for (;;) {
        ProcessSystemEvents();
        const int r = GetPort();
        if (r == 1) {
            if (FindTextInRx(word, span) >= 0)
                return POLL_FOUND;
        } else if (r == 0) {
            if (++empty >= emptyLimit)
                return POLL_GAVE_UP;
        } else {
            return POLL_READ_ERROR;
        }
        if (Timer() >= deadline)
            return POLL_GAVE_UP;
    }
}

// ---- Service page buttons -------------------------------------------------------

int RescalePen(int panel, int, int event, void *, int, int)
{
    if (event == EVENT_COMMIT)
        runRescale(panel, CurrentEdition().userRescale ? *CurrentEdition().userRescale : USER_RESCALE);
    return 0;
}

namespace core {
int RescaleReset(int panel, int, int event, void *, int, int)
{
    if (event == EVENT_COMMIT)
        runRescale(panel, CurrentEdition().factoryRescale ? *CurrentEdition().factoryRescale : FACTORY_RESCALE);
    return 0;
}
} // namespace core

int CalibrationSet(int panel, int, int event, void *, int, int)
{
    if (event != EVENT_COMMIT)
        return 0;
    if (!ConfirmPopup("Calibrate", "Calibrate with these settings?"))
        return 0;
    const int at33 = readInt(panel, SCALETAB_CAL33);
    const int at75 = readInt(panel, SCALETAB_CAL75);
    ServiceBusy busy(panel, "Sending parameters...");
    bool ok = framedStep("hc", 0, "begin");
    if (ok) {
        Delay(STEP_PAUSE);
        ok = rawStep("hul", at33, "75%RH", STEP_SPAN);
    }
    if (ok) {
        Delay(STEP_PAUSE);
        ok = rawStep("huh", at75, "done", STEP_SPAN);
    }
    if (ok)
        Delay(STEP_PAUSE);
    finishCalibration(panel, busy, ok);
    return 0;
}

int CalibrationReset(int panel, int, int event, void *, int, int)
{
    if (event != EVENT_COMMIT)
        return 0;
    if (!ConfirmPopup("Calibrate", "Reset calibration values to factory settings?"))
        return 0;
    ServiceBusy busy(panel, "Sending parameters...");
    const bool ok = rawStep("hdef", 0, "default settings", WIDE_SPAN);
    if (ok) {
        DisplayMagicMsg(CALIBRATION_DONE);
        Delay(STEP_PAUSE);
    }
    finishCalibration(panel, busy, ok);
    return 0;
}

// ---- Pen limits -------------------------------------------------------------------

int PaperChartRangeUpper(int panel, int, int event, void *, int eventData1, int)
{
    return penLimit(panel, event, eventData1, SCALETAB_UPPERTOP, SCALETAB_UPPERBOTTOM, true,
                    SCALETAB_UPPERBOTTOM);
}

int PaperChartRangeLower(int panel, int, int event, void *, int eventData1, int)
{
    return penLimit(panel, event, eventData1, SCALETAB_UPPERBOTTOM, SCALETAB_UPPERTOP, false,
                    SCALETAB_LOWERTOP);
}

int PaperChartRangeUpper2(int panel, int, int event, void *, int eventData1, int)
{
    return penLimit(panel, event, eventData1, SCALETAB_LOWERTOP, SCALETAB_LOWERBOTTOM, true,
                    SCALETAB_LOWERBOTTOM);
}

int PaperChartRangeLower2(int panel, int, int event, void *, int eventData1, int)
{
    return penLimit(panel, event, eventData1, SCALETAB_LOWERBOTTOM, SCALETAB_LOWERTOP, false, 0);
}

void RegisterServiceCallbacks(void)
{
    RegisterCallback("RescalePen", static_cast<CtrlCallbackPtr>(RescalePen));
    RegisterCallback("RescaleReset", static_cast<CtrlCallbackPtr>(core::RescaleReset));
    RegisterCallback("CalibrationSet", static_cast<CtrlCallbackPtr>(CalibrationSet));
    RegisterCallback("CalibrationReset", static_cast<CtrlCallbackPtr>(CalibrationReset));
    RegisterCallback("PaperChartRangeUpper", static_cast<CtrlCallbackPtr>(PaperChartRangeUpper));
    RegisterCallback("PaperChartRangeLower", static_cast<CtrlCallbackPtr>(PaperChartRangeLower));
    RegisterCallback("PaperChartRangeUpper2", static_cast<CtrlCallbackPtr>(PaperChartRangeUpper2));
    RegisterCallback("PaperChartRangeLower2", static_cast<CtrlCallbackPtr>(PaperChartRangeLower2));
}
