// Stand-ins for functions whose modules are being written; a module's own
// definition takes their place. This file goes once every module is in.
#include "alarms.h"
#include "charts.h"
#include "chartlog.h"
#include "cycle.h"
#include "identify.h"
#include "monitor.h"
#include "startup.h"

// Gives the linker a body for each function listed, so that a program links and runs before every
// module has its own. The bodies are weak: an ordinary definition elsewhere in the link wins
// without a duplicate-symbol error, and callers stay as they are. They keep no state and call
// nothing; those with a result return a constant.
#define PENDING __attribute__((weak))

PENDING int FindUnit(void) { return 0; }
PENDING int QueryUnit(void) { return 0; }
PENDING float GetTemp(void) { return 0; }
PENDING const char *GetTempUnitStr(void) { return "C"; }
PENDING float GetHumidity(void) { return 0; }
PENDING const char *GetHumidityUnitStr(void) { return "%RH"; }
PENDING float GetLal(void) { return 0; }
PENDING float GetHal(void) { return 0; }
PENDING float GetLal2(void) { return 0; }
PENDING float GetHal2(void) { return 0; }
PENDING float GetAlarmDeadband(void) { return 0.5f; }
PENDING float GetAlarmDeadband2(void) { return 3.0f; }
PENDING int CheckPenScale(void) { return 0; }
PENDING int CheckCalibration(void) { return 0; }
// The parameter types must stay as the header declares them: with other types C++ would make this
// a separate overload, and the declared function would have no body here.
PENDING int GoCB(int, int, int, void *, int, int) { return 0; }
PENDING void MonitorEnded(int) {}
PENDING void PollUnitCleanup(int) {}
PENDING void DisableFind(void) {}
PENDING void EnableFind(void) {}
PENDING void DisableUser(void) {}
PENDING void EnableUser(void) {}
PENDING void CommLed(int) {}
PENDING int RequestData(int, int, int, void *, int, int) { return 0; }
PENDING int ProcessComCallback(void) { return 0; }
PENDING int PlotData(int, int, int, void *, int, int) { return 0; }
PENDING void CheckAlarms(void) {}
PENDING void CheckAlarms2(void) {}
PENDING void UpdateLALQuartz(void) {}
PENDING void UpdateHALQuartz(void) {}
PENDING void UpdateLALQuartz2(void) {}
PENDING void UpdateHALQuartz2(void) {}
PENDING void ApplyChartTime(void) {}
PENDING void SetAxisLabels(void) {}
PENDING void ScaleChartTemp(void) {}
PENDING void ScaleChartHum(void) {}
PENDING void ChangeUnitsTemp(int) {}
PENDING void ChangeUnitsHum(int) {}
// With no row to give, the settings dialog leaves its total-time text alone, and a changed chart
// time is stored but not applied.
PENDING const ChartTimeRow *FindChartTime(std::uint16_t) { return nullptr; }
PENDING int prepareLogFile(int) { return 0; }
PENDING void StreamDataToFile(void) {}
PENDING void ResetDataToFile(void) {}
PENDING void ShowProgramPanels(void) {}
// settings.cpp has ordinary definitions of this function and the next, which win over these two.
PENDING void GetStartUpParms(void) {}
PENDING void SaveStartUpParms(void) {}
