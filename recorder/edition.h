// What makes one recorder program of the family: its data and the functions
// of its own that take the place of the core's. Each program's main hands
// its description to the core once, before anything else runs; the core
// calls through it, and a null function means the core's own.
//
// A program's version of a core function lives in its own folder and
// namespace (kelt::FindUnit, say) and goes into `functions`; it may call the
// core's steps it keeps by name (core::FindUnit, core::ShowPanelsAndOpenPort)
// and reaches the other entries as ::Name, so that they too run the
// program's versions. A callback of its own goes into `callbacks` under the
// name its panel file gives; its own controls' rows into `ownPanelIds`.
#pragma once

#include "comms.h"
#include "device_record.h"
#include "panels.h"
#include "program.h"

#include <array>
#include <cstdint>
#include <ctime>
#include <span>
#include <string>

enum class ChannelReply;  // identify.h

// A program's own versions of core functions. Each core function keeps its
// name and stays the entry that the rest of the core and the panels call; it
// runs the function given here when there is one, else the core's own (in
// namespace core, where a program's version can reuse the steps it keeps).
struct EditionFunctions {
    // Identification and the read accessors.
    int (*FindUnit)(void) = nullptr;
    int (*QueryUnit)(void) = nullptr;
    // QueryUnit's reading of a channel's framed reply in the receive buffer.
    ChannelReply (*ParseQueryReading)(int channel, float &reading) = nullptr;
    int (*CheckPenScale)(void) = nullptr;
    int (*CheckCalibration)(void) = nullptr;
    float (*GetTemp)(void) = nullptr;
    const char *(*GetTempUnitStr)(void) = nullptr;
    float (*GetHumidity)(void) = nullptr;
    const char *(*GetHumidityUnitStr)(void) = nullptr;
    float (*GetLal)(void) = nullptr;
    float (*GetHal)(void) = nullptr;
    float (*GetLal2)(void) = nullptr;
    float (*GetHal2)(void) = nullptr;
    // Start-up and settings.
    void (*copySettingDefaults)(void) = nullptr;
    void (*ShowProgramPanels)(void) = nullptr;
    void (*GetStartUpParms)(void) = nullptr;
    void (*SaveStartUpParms)(void) = nullptr;
    // A step of the settings dialog's OK: the program's own settings,
    // applied after the units (null: none).
    void (*ApplyOwnSettings)(void) = nullptr;
    // The monitoring run: the two timers' callbacks, the start and stop of a
    // run, the log step at its end, the clean-up after a failed poll.
    int (*RequestData)(int, int, int, void *, int, int) = nullptr;
    int (*PlotData)(int, int, int, void *, int, int) = nullptr;
    void (*startRun)(void) = nullptr;
    // Steps of the core's start of a run: the log file before the handshake
    // (0: the user cancelled, no run), and the start line once it runs.
    int (*OpenRunLog)(void) = nullptr;
    // A log the run opens without asking, once the receive callback is in
    // place (null: none).
    void (*OpenRunTempLog)(void) = nullptr;
    std::string (*RunStartLine)(void) = nullptr;
    void (*stopRun)(void) = nullptr;
    void (*CloseRunLog)(void) = nullptr;
    void (*PollUnitCleanup)(int mode) = nullptr;
    // What a quit does to a run under way, or to one whose end is still
    // asking the user (the core: nothing).
    void (*QuitRun)(void) = nullptr;
    // Charts, units, the alarm notifications and the setpoint readouts.
    void (*NotifyAlaram)(int high) = nullptr;
    void (*NotifyAlaram2)(int high) = nullptr;
    void (*ScaleChartTemp)(void) = nullptr;
    void (*ScaleChartHum)(void) = nullptr;
    void (*ChangeUnitsTemp)(int unit) = nullptr;
    void (*ChangeUnitsHum)(int unit) = nullptr;
    void (*UpdateLALQuartz)(void) = nullptr;
    void (*UpdateHALQuartz)(void) = nullptr;
    void (*UpdateLALQuartz2)(void) = nullptr;
    void (*UpdateHALQuartz2)(void) = nullptr;
    // The chart log's data line, for readings taken at a local time.
    std::string (*ChartLogDataLine)(const std::tm &when, double reading1, double reading2) = nullptr;
};

// A program's plan of a pen rescale: the user's, or the factory reset.
struct RescalePlan {
    const char *question;
    const char *questionText;
    bool fromNumerics;              // false: the factory scales
    std::array<int, 4> factoryScales;
    const char *sendingText;
    const char *homing;             // the command that moves the pens home
    const char *restoringText;
    const char *infoFormat;         // four %d: the scales read back
    const char *failTitle;
};

// The handshake's reads of the recorder's memory. A setpoint: its high
// byte's register (the low byte's is the next), the divisor of the signed
// 16-bit value, its field, and the warning when it cannot be read.
struct SetpointRegister {
    int highAddress;
    float divisor;
    float ComManager::*field;
    const char *warning;
};
// An alarm register of one channel: bit 0x20 arms the low alarm, 0x10 the high.
struct ArmingRegister {
    int address;
    std::uint8_t ComManager::*lowEnable;
    std::uint8_t ComManager::*highEnable;
};
// A register read as a decimal whole number, handed to its taker.
struct ValueRegister {
    int address;
    void (*store)(int value);
    const char *warning;
};
struct HandshakeMap {
    double pause = 0.25;   // before each memory read
    int unitAddress = 35;  // the temperature unit's register; 0: none is read
    std::span<const SetpointRegister> setpoints;  // in reading order; empty: the core's
    std::span<const ArmingRegister> arming;       // empty: the core's
    // Takes the value text of the register at unitAddress (false: no value
    // of it); null: the temperature unit code. Its warning when unread.
    bool (*unitRegister)(const char *text) = nullptr;
    const char *unitWarning = "Using default engineering units!";
    bool readsCalibration = true;  // the humidity calibration ("hh") after the pens
    double valuePause = 0; // before the value request ("mo") of each read
    std::uint8_t ComManager::*unitField = &ComManager::tempUnit;  // where the unit goes
    // Registers read as whole numbers after the unit, before the setpoints.
    std::span<const ValueRegister> values;
};

// The pens' scales on the wire: "ps" reports, and "put" to "plb" take, each
// scale times its pen's factor (the lower pen's report divided as a whole
// number). An upper pen with fractional scales keeps them as fractions in
// the record and in numerics of type double.
struct PenScaleForm {
    int upperFactor = 1;
    int lowerFactor = 1;
    bool upperFractional = false;
};

// The service page's rule for the two limits of a pen: whether a top equal
// to its bottom passes, how far beyond its partner a wrong limit is set, and
// the "Error" message for a wrong top and for a wrong bottom.
struct PenLimitRule {
    bool equalPasses = false;
    double step = 1;
    const char *upperText = "Upper limit must be higher than lower limit!";
    const char *lowerText = "Lower limit must be lower than upper limit!";
};
struct PenLimits {
    PenLimitRule upperPen;
    PenLimitRule lowerPen;
};

// How the two readings come in: the divisors of the recorder's numbers, and
// the monitoring cycle's requests.
struct ReadingForm {
    float divisor1 = 10.0f;      // channel 1, a signed 16-bit number
    float divisor2 = 1.0f;       // channel 2
    bool cutReply2 = false;      // the reply handler takes channel 2 as signed 16 bits too
    double queryPause = 0;       // QueryUnit: between the two readings
    bool statusRequests = true;  // "st" after every fifth channel-2 answer
    bool requestFailureEndsRun = true;  // a request that cannot be written ends the run
};

struct Edition {
    const char *programName;      // "zelkfosk"
    const char *panelFile;        // the main panel definition, "zelkfosk.uir"
    const char *registrySubKey;   // settings key under HKEY_LOCAL_MACHINE
    int registryValueCount = 8;   // values the settings key holds when it is whole
    const char *defaultPassword;  // the service password's default
    LinkProfile link;             // command table, watchdog reload, link hooks
    AboutBox about;               // the about box's texts and layout
    const char *helpFile = nullptr;  // the help document, opened by the help menu
    // Runs when the service password was given correctly, before the password
    // panel goes away; null = a correct password unlocks nothing.
    void (*passwordAccepted)(void) = nullptr;
    // Played from the working directory when the splash comes up with sound
    // on: the branded one while the branding switch is on.
    const char *startSound = "Get Ready.wav";
    const char *brandedStartSound = "Vuzaz Ividuz.wav";
    TitleBanner banner;  // none unless the program has one
    // The rows of the program's own controls in its panel file, beside the
    // ones every recorder program shares.
    std::span<const PanelIdEntry> ownPanelIds;
    // The program's own callbacks by name: registered after the core's, so a
    // name that the core registers too runs the program's function.
    std::span<const NamedCallback> callbacks;

    // What the core functions take from the program where programs differ.
    HandshakeMap handshake;        // what FindUnit reads, and its pacing
    ReadingForm readings;          // QueryUnit, the request timer and the reply handler
    // Channel 2's unit code is coded as channel 1's (1 Celsius, any other
    // value Fahrenheit) and its selector compared by that meaning.
    bool humUnitIsDegrees = false;
    float alarmDeadband = 0.5f;    // channel 1 (GetAlarmDeadband)
    float alarmDeadband2 = 3.0f;   // channel 2
    const char *findLabel = "F__IND";  // the GO button while no recorder is found
    int findShortcutKey = 'I';     // with the menu modifier; 0 leaves the key as it is
    const char *manualRangeTitle = "Problem";  // AutoScaleCheck's message for a wrong range
    bool autoScaleMeansZoom = false;  // AutoScaleCheck: the box on uses the manual ranges (else off does)
    const char *inputTypeCommand = nullptr;  // ChangeInputType's mnemonic (null: the program has none)
    const char *downloadWaitText = "Download in progress...Please wait.";
    bool downloadBeep = true;      // a beep when the memory download completes
    // The memory download processes the pending events before each block read,
    // so that the main panel and the interface timer stay alive during a dump;
    // off, the windows only repaint until the dump is read.
    bool downloadProcessesEvents = false;
    const char *chartLogTitle = "Report: ZELK-FOSK Chart Data";
    // The log's header is written with its first data line; a program that
    // writes its header elsewhere (at the save of a run, say) sets this off.
    bool logHeaderWithFirstLine = true;
    // The chart log's column heading, filled with the two unit texts.
    const char *chartLogHeading = "                 TEMPERATURE(%s)     HUMIDITY(%s)";
    PenScaleForm penScales;
    PenLimits penLimits;           // CheckPenLimit
    // The rescale plans; their INFO format takes the upper pen's scales as
    // %f conversions when they are fractional, else as %d.
    const RescalePlan *userRescale = nullptr;     // null: the core's plans
    const RescalePlan *factoryRescale = nullptr;

    // The program's own functions in place of the core's (null: the core's).
    EditionFunctions functions;
};

// The running program's description.
const Edition &CurrentEdition(void);

// Makes the description current: registers the core's callbacks and the
// shared panel constants under the program's panel file, then the program's
// own constants and callbacks, sets up the device link with it and with the
// device record, and hands the interface services the program's
// description. Each program's main calls it first.
void UseEdition(const Edition &edition);

// The temperature/humidity program's description.
const Edition &FoskEdition(void);

// The function that runs for a core entry: the program's own when its
// description names one, else the core's.
template <typename F>
F EditionOr(F EditionFunctions::*own, F core)
{
    F f = CurrentEdition().functions.*own;
    return f ? f : core;
}
