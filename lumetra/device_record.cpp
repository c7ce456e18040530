/*
 * Defines the one device record and the panel handles the other files share; the reset zeroes the
 * record and the tick count but leaves the panel handles alone.
 */
#include "device_record.h"

ComManager comMgr;
int mainPanel = 0;
int magicmsg__ = 0;
int intro = 0;
int settingsPanel = 0;
int readTicks = 0;

void ResetDeviceRecord(void)
{
    comMgr.temperature = 0;
    comMgr.humidity = 0;
    comMgr.ssi = 0;
    comMgr.firmwareInfo.fill('\0');
    comMgr.tempUnit = 0;
    comMgr.sound = 0;
    comMgr.comPort = 0;
    comMgr.writeTimeout = 0.0;
    comMgr.showHistory = 0;
    comMgr.rxWatchdog = 0;
    comMgr.linkOk = 0;
    comMgr.sid = comMgr.did = comMgr.chn = comMgr.itx = 0;
    comMgr.receiver = 0;
    comMgr.running = 0;
    readTicks = 0;
}
