// The state that the core's modules keep for the program's life, put back
// as a fresh start has it. A program starts once, so it never needs this;
// the tests run program after program in one process, and each begins with
// ResetRecorderState() so that none sees what the one before it left.
#pragma once

// The whole core: the device record, the event history, the title banner
// and every module below.
void ResetRecorderState(void);

// One module each.
void ResetAlarmState(void);
void ResetChartLogState(void);
void ResetCycleState(void);
void ResetDialogState(void);
void ResetIdentifyState(void);
void ResetMonitorState(void);
void ResetStartupState(void);
