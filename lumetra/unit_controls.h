// The main panel's unit controls: the unit parameter group, the link state
// and the unit kind, and the callbacks of programming, reading and live
// reading.
#pragma once

#include <cstdint>

// Dims (1) or undims (0) the unit parameter group; the destination
// identifier is undimmed only for a transmitter.
void DimUnitControls(std::uint8_t dim);
// 1: the port could not be opened (live reading off, Program and Run/Stop
// dimmed); 0: it is open.
void SetLinkFailed(std::uint8_t failed);
// Receiver (1) or transmitter (0): the readouts and identifiers that apply,
// and the window title.
void SetUnitKind(std::uint8_t isReceiver);

int ProgramCB(int panel, int control, int event, void *callbackData, int eventData1, int eventData2);
int ReadCB(int panel, int control, int event, void *callbackData, int eventData1, int eventData2);
int RunCB(int panel, int control, int event, void *callbackData, int eventData1, int eventData2);
int IntervalSelect(int panel, int control, int event, void *callbackData, int eventData1,
                   int eventData2);
int FreqSelect(int panel, int control, int event, void *callbackData, int eventData1, int eventData2);
int SIDSelect(int panel, int control, int event, void *callbackData, int eventData1, int eventData2);
int DIDSelect(int panel, int control, int event, void *callbackData, int eventData1, int eventData2);

// The question asked before the destination identifier 0 (every receiver in
// range) is taken.
extern const char BROADCAST_QUESTION[];
