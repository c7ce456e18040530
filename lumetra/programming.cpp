// Programming the unit's radio parameters, reading it again, and the
// parameter controls.
#include "unit_controls.h"

#include "../ui/lumetra_ids.h"
#include "comms.h"
#include "controls.h"
#include "device_record.h"
#include "panel_values.h"
#include "popups.h"
#include "protocol.h"
#include "services.h"
#include "tags.h"

#include <cctype>
#include <cstring>

const char BROADCAST_QUESTION[] =
    "When you select this option, the signal will be received by all of the receivers that\n"
    "are within range, including those that are already connected to their own transmitter,\n"
    "and may cause recorded data to be inconsistent. Do you want to proceed?";

namespace {

struct Step {
    int code;
    const char *word;  // expected in the reply
    float timeout;     // seconds the raw reply is read
    const char *warning;
};

const Step SOURCE{CMD_SI, "ok", 0.1f, "Source ID may have not been programmed."};
const Step DESTINATION{CMD_DI, "ok", 0.1f, "Destination ID may have not been programmed."};
const Step INTERVAL{CMD_TX, "ok", 0.1f, "TX interval may have not been programmed."};
const Step CHANNEL{CMD_CH, "resetting", 2.0f, "RF frequency may have not been programmed."};

// The word, in any letter case, within the first 50 bytes of the reply.
bool replyHolds(const char *word)
{
    return FindTag(MsgRx, word) >= 0;
}

// One parameter: sent, its reply read, and a warning unless the unit
// acknowledged it (a reply without the word, no reply at all, or a command
// that could not be sent).
void program(const Step &step, int value)
{
    bool acknowledged = false;
    if (SendMsg(step.code, static_cast<float>(value)) == 1)
        acknowledged = GetPort(step.timeout) == 1 && replyHolds(step.word);
    if (!acknowledged)
        MyMessageBox("Warning", step.warning, 0, 0);
}

// The controls that talk to the unit or change the link, besides the
// parameter group: dimmed while the unit is programmed, since the sender
// processes events before each write, and a reading (which takes the unit's
// parameters into the record) or another port would come between the
// exchanges.
constexpr int PROGRAMMING_DIMS[] = {PANEL_RUN, PANEL_READ, PANEL_SETTINGS};

// The controls dimmed for the duration of a programming, and undimmed again
// however it ends.
class Programming {
public:
    Programming() { dim(1); }
    ~Programming() { dim(0); }
    Programming(const Programming &) = delete;
    Programming &operator=(const Programming &) = delete;

private:
    static void dim(int dimmed)
    {
        DimUnitControls(static_cast<std::uint8_t>(dimmed));
        for (int control : PROGRAMMING_DIMS)
            SetCtrlAttribute(mainPanel, control, ATTR_DIMMED, dimmed);
    }
};

} // namespace

int ProgramCB(int, int, int event, void *, int, int)
{
    if (event != EVENT_COMMIT)
        return 0;
    const Programming programming;
    program(SOURCE, comMgr.sid);
    if (!comMgr.receiver)
        program(DESTINATION, comMgr.did);
    program(INTERVAL, comMgr.itx / 2);
    program(CHANNEL, comMgr.chn);
    return 0;
}

int ReadCB(int, int, int event, void *, int, int)
{
    if (event == EVENT_COMMIT && FindUnit())
        QueryUnit();
    return 0;
}

int IntervalSelect(int panel, int control, int event, void *, int, int)
{
    if (event == EVENT_COMMIT)
        comMgr.itx = CtrlInt(panel, control);
    return 0;
}

int FreqSelect(int panel, int control, int event, void *, int, int)
{
    if (event == EVENT_COMMIT)
        comMgr.chn = CtrlInt(panel, control);
    return 0;
}

int SIDSelect(int panel, int control, int event, void *, int, int)
{
    if (event == EVENT_COMMIT)
        comMgr.sid = CtrlInt(panel, control);
    return 0;
}

int DIDSelect(int panel, int control, int event, void *, int, int)
{
    if (event != EVENT_COMMIT)
        return 0;
    const int v = CtrlInt(panel, control);
    if (v != 0)
        comMgr.did = v;
    else if (ConfirmPopup("Warning", BROADCAST_QUESTION))
        comMgr.did = 0;
    else
        SetCtrlVal(panel, control, comMgr.did);
    return 0;
}
