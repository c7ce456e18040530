// The pH program's service page beyond the shared pen scaling: the pH
// offset, the two-point calibration of either channel, and the limits of
// the upper pen, whose scales are in pH with two decimals.
#include "sibo.h"

#include "command_names.h"
#include "comms.h"
#include "controls.h"
#include "device_record.h"
#include "dialogs.h"
#include "histbuf.h"
#include "identify.h"
#include "interface.h"
#include "panels.h"
#include "service.h"
#include "utility.h"
#include "wire_number.h"

#include "../../ui/zelksibo_ids.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <optional>
#include <string_view>

namespace sibo {

// Holds the offset text from the last reply that could be parsed; a failed read leaves the earlier
// text in place.
PhRecord phRecord;
// Remembers what has been set but not yet stored. CAL_HIGH and CAL_LOW are raised by a successful
// calibration point, CAL_OFFSET by AddPhOffset, and the two save callbacks refuse to run without
// their bits.
std::uint8_t calFlags = 0;

namespace {

constexpr double STORE_PAUSE = 0.5;
constexpr double OFFSET_PAUSE = 1.0;

// The offset the recorder reported last, in hundredths of pH.
int offsetHundredths = 0;

// The calibration controls that the service password opens.
constexpr int kCalibrationCtrls[] = {SCALETAB_CALCHANNEL, SCALETAB_HIGHTEXT, SCALETAB_LOWTEXT, SCALETAB_OFFSET,
                                     SCALETAB_CALHIGH,    SCALETAB_CALLOW,   SCALETAB_CALSAVE, SCALETAB_OFFSETSAVE};

// Channel 1 is preset, so it is the answer if the control's value is not filled in.
int channelOf(int panel)
{
    int channel = 1;
    GetCtrlVal(panel, SCALETAB_CALCHANNEL, &channel);
    return channel;
}

// Only presence within the first REPLY_SPAN characters counts; where the word stands there does
// not matter.
bool replyHas(const char *word)
{
    return FindTextInRx(word, REPLY_SPAN) >= 0;
}

const CalibrationStep HIGH_POINT{"i1u", "i2u", "OK", "High point calibration set.",
                                 "High point calibration was not set properly.\nPlease try again.", false};
const CalibrationStep LOW_POINT{"i1l", "i2l", "OK", "Low point calibration set.",
                                "Low point calibration was not set properly.\nPlease try again.", false};
// There is no success text because storeCalibration reports success itself, after the offset has
// been dealt with as well.
const CalibrationStep STORE{"i1c", "i2c", "Done", nullptr, "Calibration was not saved properly.\nPlease try again.",
                            false};

// Sets a calibration point of the channel that the ring shows: pH 7 and 4,
// or 80 and 20 degrees.
void setPoint(int panel, bool high)
{
    // The values must agree with HighPointText and LowPointText, which tell the user what to
    // apply. A high point on channel 2, for example, sends 80. The flag is raised only if the step
    // succeeds, so a failed point cannot unlock the save by itself.
    const int channel = channelOf(panel);
    const int value = high ? (channel == 1 ? 7 : 80) : (channel == 1 ? 4 : 20);
    if (RunCalibrationStep(high ? HIGH_POINT : LOW_POINT, channel, static_cast<float>(value)))
        calFlags |= high ? CAL_HIGH : CAL_LOW;
}

void storeCalibration(int panel)
{
    const ServiceBusy block(panel);  // the page's input is blocked while a store runs
    if (!RunCalibrationStep(STORE, channelOf(panel), 0))
        return;
    // Every stored calibration resets the pH offset, for either channel.
    Delay(STORE_PAUSE);
    if (SendCommand("ofd", 0)) {
        GetMsg();
        // Leaving here or at the check below keeps the point flags, so the user can press save
        // again without setting the points anew.
        if (!replyHas("0000")) {
            MyMessageBox("Settings", "pH offset was not reset properly.\nPlease try again.", 0, 0);
            return;
        }
        Delay(STORE_PAUSE);
        // Reads the offset back from the recorder, which also refreshes the text shown next.
        if (!::CheckCalibration()) {
            MyMessageBox("Settings", "pH offset was not set properly.\nPlease try again.", 0, 0);
            return;
        }
        SetCtrlVal(panel, SCALETAB_OFFSETTEXT, phRecord.phOffsetText.data());
    }
    // Only the point bits are dropped; an offset entered but not yet saved stays pending.
    calFlags &= static_cast<std::uint8_t>(~(CAL_LOW | CAL_HIGH));
    MyMessageBox("Settings", "Calibration saved successfully.", 1, HIST_STAT);
}

void storeOffset(int panel)
{
    const ServiceBusy block(panel);  // the page's input is blocked while a store runs
    double entry = 0;
    GetCtrlVal(panel, SCALETAB_OFFSET, &entry);
    // The offset travels in hundredths: an entry of 0.25 is sent as 25.
    const int sent = WireValue(entry, 100);
    if (!SendCommand("of", static_cast<float>(sent)))
        return;
    Delay(OFFSET_PAUSE);
    // The "ofc" exchange also takes whatever the recorder answered to "of".
    if (!::CheckCalibration()) {
        MyMessageBox("Settings", "pH offset was not set properly.\nPlease try again.", 0, 0);
        return;
    }
    SetCtrlVal(panel, SCALETAB_OFFSETTEXT, phRecord.phOffsetText.data());
    // The comparison is between whole hundredths, so no rounding of decimals can upset it. If 25
    // was sent and 20 comes back, the user reads 0.20 against 0.25; the entry and its flag stay
    // for another try.
    if (offsetHundredths != sent) {
        char text[160];
        std::snprintf(text, sizeof text,
                      "The recorder reports a pH offset of %s, not the %.2f entered.\nPlease try again.",
                      phRecord.phOffsetText.data(), sent / 100.0);
        MyMessageBox("Warning", text, 1, HIST_WARN);
        return;
    }
    // With the flag down and the entry back at zero, the same offset is not sent again by a second
    // press of save.
    calFlags &= static_cast<std::uint8_t>(~CAL_OFFSET);
    SetCtrlVal(panel, SCALETAB_OFFSET, 0.0);
    MyMessageBox("Settings", "Offset saved successfully.", 1, HIST_STAT);
}

} // namespace

// Rounding matters because a product can fall just under a whole number: 0.29 times 100 is
// slightly below 29 and would be cut to 28. NaN and infinity give 0, and finite values beyond the
// int range are held at its ends, since converting them directly is undefined.
int WireValue(double value, int factor)
{
    const double v = std::round(value * factor);
    if (!std::isfinite(v))
        return 0;
    if (v >= std::numeric_limits<int>::max())
        return std::numeric_limits<int>::max();
    if (v <= std::numeric_limits<int>::min())
        return std::numeric_limits<int>::min();
    return static_cast<int>(v);
}

// Every channel other than 1 gets the temperature text, which is in Celsius whatever display unit
// is chosen.
const char *HighPointText(int channel)
{
    return channel == 1 ? "(7pH @ 25\xB0" "C)" : "(80\xB0" "C @ 130.9 ohms)";
}

const char *LowPointText(int channel)
{
    return channel == 1 ? "(4pH @ 25\xB0" "C)" : "(20\xB0" "C @ 107.8 ohms)";
}

// The number must end in a carriage return within the first REPLY_SPAN characters; without one the
// reply counts as incomplete. On any failure both the stored number and its text keep their
// earlier values. A parsed 25 becomes the text "0.25".
bool OffsetFromReply(std::string_view reply)
{
    const std::string_view window = reply.substr(0, REPLY_SPAN);
    const size_t cr = window.find('\r');
    if (cr == std::string_view::npos)
        return false;
    const std::optional<double> v = WireDecimal(window.substr(0, cr));
    if (!v)
        return false;
    offsetHundredths = Low16(*v);
    std::snprintf(phRecord.phOffsetText.data(), phRecord.phOffsetText.size(), "%.2f", offsetHundredths / 100.0);
    return true;
}

// The view covers the whole receive buffer, not just the characters received, so the carriage
// return is what marks the end of the reply.
bool OffsetFromReply(void)
{
    return OffsetFromReply(std::string_view(MsgRx.data(), MsgRx.size()));
}

// The order matters: the reply is awaited only if the command went out, and parsed only if a
// message came. Failure is announced here, so a caller's own message comes as a second one.
int CheckCalibration(void)
{
    if (!SendCommand("ofc", 0) || !GetMsg() || !OffsetFromReply()) {
        MyMessageBox("Warning", "pH offset could not be read properly!", 1, HIST_WARN);
        return 0;
    }
    return 1;
}

void PasswordAccepted(void)
{
    // Without a valid page handle there are no controls to change.
    if (scaleTab <= 0)
        return;
    for (int control : kCalibrationCtrls)
        SetCtrlAttribute(scaleTab, control, ATTR_DIMMED, 0);
    SetCtrlAttribute(scaleTab, SCALETAB_CALPASS, ATTR_DIMMED, 1);
}

int ChannelSelect(int panel, int control, int event, void *, int, int)
{
    if (event != EVENT_COMMIT)
        return 0;
    int channel = 1;
    GetCtrlVal(panel, control, &channel);
    SetCtrlVal(panel, SCALETAB_HIGHTEXT, HighPointText(channel));
    SetCtrlVal(panel, SCALETAB_LOWTEXT, LowPointText(channel));
    // Points set on one channel are not stored as the other's.
    calFlags &= static_cast<std::uint8_t>(~(CAL_LOW | CAL_HIGH));
    return 0;
}

int CalibrateHigh(int panel, int, int event, void *, int, int)
{
    if (event == EVENT_COMMIT)
        setPoint(panel, true);
    return 0;
}

int CalibrateLow(int panel, int, int event, void *, int, int)
{
    if (event == EVENT_COMMIT)
        setPoint(panel, false);
    return 0;
}

int CalSave(int panel, int, int event, void *, int, int)
{
    if (event != EVENT_COMMIT)
        return 0;
    // One point is enough to allow a save; the other need not have been set.
    if (!(calFlags & (CAL_LOW | CAL_HIGH))) {
        MyMessageBox("Settings", "Please set either high or low points and then save.", 0, 0);
        return 0;
    }
    storeCalibration(panel);
    return 0;
}

// Only marks that an offset is wanted. The number itself is read from the entry control at
// OffsetSave, so edits made in between count.
int AddPhOffset(int, int, int event, void *, int, int)
{
    if (event == EVENT_COMMIT)
        calFlags |= CAL_OFFSET;
    return 0;
}

int OffsetSave(int panel, int, int event, void *, int, int)
{
    if (event != EVENT_COMMIT)
        return 0;
    if (!(calFlags & CAL_OFFSET)) {
        MyMessageBox("Settings", "Please add an offset and then save.", 0, 0);
        return 0;
    }
    storeOffset(panel);
    return 0;
}

} // namespace sibo
