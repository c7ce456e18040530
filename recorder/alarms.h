// Alarm edge detection, notifications and the setpoint readouts.
#pragma once

void CheckAlarms(void);
void CheckAlarms2(void);
void NotifyAlaram(int high);
void NotifyAlaram2(int high);
void ClearAlarm(int high);
void ClearAlarm2(int high);
void UpdateLALQuartz(void);
void UpdateHALQuartz(void);
void UpdateLALQuartz2(void);
void UpdateHALQuartz2(void);

// The core's own versions, for a program's version to reuse.
namespace core {
void UpdateLALQuartz(void);
void UpdateHALQuartz(void);
void UpdateLALQuartz2(void);
void UpdateHALQuartz2(void);
} // namespace core
