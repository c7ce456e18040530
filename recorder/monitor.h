// Monitoring run control: the GO button, the end of a run, the looks of the
// main panel and the link LED.
#pragma once

int GoCB(int panel, int control, int event, void *callbackData, int eventData1, int eventData2);
// Hands the end of a run to the interface thread; callable from any thread.
// The end of one run is carried out once.
void MonitorEnded(int mode);
void PollUnitCleanup(int mode);
void DisableFind(void);
void EnableFind(void);
void DisableUser(void);
void EnableUser(void);
void CommLed(int code);
