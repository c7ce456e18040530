#include "protocol.h"

#include "../ui/lumetra_ids.h"
#include "comms.h"
#include "controls.h"
#include "device_record.h"
#include "histbuf.h"
#include "services.h"
#include "tags.h"
#include "unit_controls.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr float READ_TIMEOUT = 0.1f;

void warnParameters()
{
    MyMessageBox("Warning", "Could not retrieve some or all of the parameters.", 1, HIST_WARN);
}

// Opens the port again; marks the link as it went.
bool reopen()
{
    if (OpenTheComport(comMgr.comPort, LUMETRA_BAUD) != 0) {
        SetLinkFailed(1);
        return false;
    }
    SetLinkFailed(0);
    return true;
}

// Sends a command, opening the port first when the link is down. A send
// that fails is tried once more on a port opened again, so that no reply is
// waited for a command that never went out.
bool sendCommand(int code)
{
    if (!comMgr.linkOk && !reopen())
        return false;
    if (SendMsg(code, 0) == 1)
        return true;
    if (!reopen())
        return false;
    return SendMsg(code, 0) == 1;
}

void showReadings()
{
    SetCtrlVal(mainPanel, PANEL_HUM, static_cast<double>(GetHumidity()));
    SetCtrlVal(mainPanel, PANEL_TEMP, GetTemp());
}

} // namespace

int FindUnit(void)
{
    if (!sendCommand(CMD_VR)) {
        warnParameters();
        return 0;
    }
    if (!GetMsg() && !reopen()) {
        warnParameters();
        return 0;
    }

    const Identification id = ParseIdentification(MsgRx);
    if (!id.found) {
        warnParameters();
        return 0;
    }
    comMgr.firmwareInfo.fill('\0');
    std::memcpy(comMgr.firmwareInfo.data(), id.unitText.data(),
                std::min(id.unitText.size(), comMgr.firmwareInfo.size() - 1));

    const UnitKind kind = UnitKindOf(id.unitText);
    SetUnitKind(kind.receiver ? 1 : 0);
    ClearListCtrl(mainPanel, PANEL_FREQ);
    for (const Channel &c : BandChannels(kind.band))
        InsertListItem(mainPanel, PANEL_FREQ, -1, c.label, c.value);

    int *fields[4] = {&comMgr.sid, &comMgr.did, &comMgr.chn, &comMgr.itx};
    for (int i = 0; i < id.read; ++i)
        *fields[i] = id.values[static_cast<size_t>(i)];
    if (id.read < 4) {
        warnParameters();
        return 0;
    }
    SetCtrlVal(mainPanel, PANEL_SID, comMgr.sid);
    SetCtrlVal(mainPanel, PANEL_DID, comMgr.did);
    SetCtrlVal(mainPanel, PANEL_FREQ, comMgr.chn);
    SetCtrlVal(mainPanel, PANEL_ITX, comMgr.itx);
    // Usable again, unless live reading keeps them dimmed.
    DimUnitControls(comMgr.running ? 1 : 0);
    return 1;
}

int QueryUnit(void)
{
    if (!sendCommand(CMD_RD))
        return 0;
    if (GetPort(READ_TIMEOUT) < 0 && !reopen())
        return 0;

    const bool receiver = comMgr.receiver != 0;
    const Reading r = ParseReading(MsgRx, receiver);
    // Values read before a missing one are kept; the readouts stay as they were.
    if (r.read >= 1)
        comMgr.humidity = r.humidity;
    if (r.read >= 2)
        comMgr.temperature = r.temperature;
    if (!r.complete)
        return 0;
    if (receiver) {
        comMgr.ssi = static_cast<std::int8_t>(static_cast<std::uint8_t>(r.ssi & 0xFF));
        SetCtrlVal(mainPanel, PANEL_SSI, SignalReadout(comMgr.ssi));
    }
    showReadings();
    return 1;
}

double GetTemp(void)
{
    if (comMgr.tempUnit == 1)
        return (comMgr.temperature - 32) / 1.8;
    return comMgr.temperature;
}

float RecordHumidity(void)
{
    return comMgr.humidity;
}
