// A program of the tests' own: the temperature/humidity program's
// description with every core function it can replace replaced by a stub
// that notes its name, and three callbacks of its own by the core's names.
// It shows that each core entry hands over to a program's function.
#pragma once

#include "edition.h"
#include "identify.h"

#include <string>
#include <vector>

namespace testedition {

// The list lives inside an inline function, so every source file that includes this header shares
// the same one. Tests clear it before the calls they want to check.
inline std::vector<std::string> &Calls()
{
    static std::vector<std::string> calls;
    return calls;
}

// Returns 1, so a stub can note its name and form its result in one expression: plus 10 gives 11,
// times 41.5 gives 41.5, and greater than 1 gives false.
inline int note(const char *name)
{
    Calls().push_back(name);
    return 1;
}

inline int SettingsCB(int, int, int, void *, int, int) { return note("SettingsCB"); }
inline int GoCB(int, int, int, void *, int, int) { return note("GoCB"); }
inline void MenuAbout(int, int, void *, int) { note("MenuAbout"); }

// Control callbacks fill the first field after the name. The menu callback has another signature
// and goes into the last field, with the two between left null.
inline constexpr NamedCallback Callbacks[] = {
    {"SettingsCB", SettingsCB},
    {"GoCB", GoCB},
    {"MenuAbout", nullptr, nullptr, MenuAbout},
};

// Defined at namespace scope, so the pointer stored in the edition stays valid for the whole run.
inline constexpr RescalePlan UserRescale{
    "Q", "q", true, {1, 2, 3, 4}, "s", "pr0", "r", "%d %d %d %d", "f"};

// Built on the first call and kept, so each caller gets a reference to the same object.
inline const Edition &TestEdition()
{
    static const Edition e = [] {
        // Starts as a copy of the Fosk description, so whatever is not assigned below behaves as
        // in that program. The numbers and texts the tests check differ from the Fosk ones, or a
        // missed hand-over would go unseen.
        Edition t = FoskEdition();
        t.programName = "testedition";
        t.alarmDeadband = 0.25f;
        t.alarmDeadband2 = 7.0f;
        t.findLabel = "Find";
        // Zero leaves the button's shortcut as it is.
        t.findShortcutKey = 0;
        t.downloadWaitText = "Downloading recorder memory...";
        t.downloadBeep = false;
        t.downloadProcessesEvents = true;
        t.chartLogTitle = "Report: test";
        t.chartLogHeading = "CHANNEL 1(%s) CHANNEL 2(%s)";
        t.userRescale = &UserRescale;
        // A reference into t, so the assignments below change the description that is returned.
        EditionFunctions &f = t.functions;
        f.callbacks = Callbacks;
        f.FindUnit = [] { return note("FindUnit") + 10; };
        f.QueryUnit = [] { return note("QueryUnit") + 10; };
        f.ParseQueryReading = [](int channel, float &reading) {
            note("ParseQueryReading");
            // The result depends on the channel, which shows that the argument arrives: channel 2
            // reads 87.
            reading = 43.5f * static_cast<float>(channel);
            return ChannelReply::Open;
        };
        f.CheckPenScale = [] { return note("CheckPenScale") + 10; };
        f.CheckCalibration = [] { return note("CheckCalibration") + 10; };
        // The stubs note the name of the core function that calls them, not of the field they
        // fill. Reading1 therefore notes GetTemp, and the table in the test can use one name for
        // both.
        f.Reading1 = [] { return note("GetTemp") * 41.5f; };
        f.UnitText1 = [] { note("GetTempUnitStr"); return "degC"; };
        f.Reading2 = [] { return note("GetHumidity") * 42.5f; };
        f.UnitText2 = [] { note("GetHumidityUnitStr"); return "mA"; };
        f.LowSetpoint1 = [] { return note("GetLal") * 1.5f; };
        f.HighSetpoint1 = [] { return note("GetHal") * 2.5f; };
        f.LowSetpoint2 = [] { return note("GetLal2") * 3.5f; };
        f.HighSetpoint2 = [] { return note("GetHal2") * 4.5f; };
        f.copySettingDefaults = [] { note("copySettingDefaults"); };
        f.ShowProgramPanels = [] { note("ShowProgramPanels"); };
        // note returns 1, so this is false.
        f.StoreUnitRegister = [](const char *) { return note("StoreUnitRegister") > 1; };
        f.ApplyOwnSettings = [] { note("ApplyOwnSettings"); };
        f.PasswordAccepted = [] { note("PasswordAccepted"); };
        f.ProcessComCallback = [] { return note("ProcessComCallback") + 10; };
        f.OpenRunTempLog = [] { note("OpenRunTempLog"); };
        f.SaveChart = [] { note("SaveChart"); };
        f.CloseChartLog = [] { note("CloseChartLog"); };
        f.GetStartUpParms = [] { note("GetStartUpParms"); };
        f.SaveStartUpParms = [] { note("SaveStartUpParms"); };
        f.RequestData = [](int, int, int, void *, int, int) { return note("RequestData") + 10; };
        f.PlotData = [](int, int, int, void *, int, int) { return note("PlotData") + 10; };
        f.startRun = [] { note("startRun"); };
        // The result is 11, unlike the 0 with which another test makes the same step cancel a run.
        f.OpenRunLog = [] { return note("OpenRunLog") + 10; };
        f.RunStartLine = [] {
            note("RunStartLine");
            return std::string("started");
        };
        f.stopRun = [] { note("stopRun"); };
        f.CloseRunLog = [] { note("CloseRunLog"); };
        f.PollUnitCleanup = [](int) { note("PollUnitCleanup"); };
        f.QuitRun = [] { note("QuitRun"); };
        f.ScaleChart1 = [] { note("ScaleChartTemp"); };
        f.ScaleChart2 = [] { note("ScaleChartHum"); };
        f.ChangeUnits1 = [](int) { note("ChangeUnitsTemp"); };
        f.ChangeUnits2 = [](int) { note("ChangeUnitsHum"); };
        // The noted text has to match the core function's spelling letter for letter, since the
        // lists are compared as strings.
        f.NotifyAlarm1 = [](int) { note("NotifyAlaram"); };
        f.NotifyAlarm2 = [](int) { note("NotifyAlaram2"); };
        f.ShowLowSetpoint1 = [] { note("UpdateLALQuartz"); };
        f.ShowHighSetpoint1 = [] { note("UpdateHALQuartz"); };
        f.ShowLowSetpoint2 = [] { note("UpdateLALQuartz2"); };
        f.ShowHighSetpoint2 = [] { note("UpdateHALQuartz2"); };
        // The arguments are ignored and a fixed text comes back, which the core's own formatting
        // of a date and two numbers could not produce.
        f.ChartLogDataLine = [](const std::tm &, double, double) {
            note("ChartLogDataLine");
            return std::string("own line");
        };
        return t;
    }();
    return e;
}

} // namespace testedition
