/*
 * Defines the one device record and the globals around it, and returns them to their start values.
 */
#include "device_record.h"

#include <new>

ComManager comMgr;
std::atomic<int> type{REQ_NONE};
BlinkRegister blinks;

int mainPanel = 0;
int magicmsg__ = 0;
int intro = 0;
int settingsPanel = 0;
int genTab = 0, chartTab = 0, scaleTab = 0;
int plotTimer = 0;
int sendTimer = 0;
int lockHandle = 0;
int np = 0;
const char VERSION[] = "1_2_2";
std::array<char, 260> fileName{};

void ResetDeviceRecord(void)
{
    // Atomic members rule out copy assignment, so the record is destroyed and rebuilt at the same
    // address.
    comMgr.~ComManager();
    new (&comMgr) ComManager();
    type = REQ_NONE;
    blinks.reset();
    mainPanel = magicmsg__ = intro = settingsPanel = 0;
    genTab = chartTab = scaleTab = 0;
    plotTimer = sendTimer = lockHandle = 0;
    np = 0;
    fileName.fill(0);
}
