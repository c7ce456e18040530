// What makes one recorder program of the family: its data and the functions
// of its own that take the place of the core's. Each program's main hands
// this one value to the start-up, and so do the tests and the benchmark
// that build a program; the core calls through it, and a null function
// means the core's own.
//
// A program's version of a core function lives in its own folder and
// namespace (kelt::FindUnit, say) and goes into `functions` under its
// qualified name or as a lambda; it may call the core's steps it keeps by
// name (core::FindUnit, core::ShowPanelsAndOpenPort) and reaches the other
// entries as ::Name, so that they too run the program's versions. ::Name is
// always the entry, core::Name always the core's own. A callback of its own
// goes into `functions.callbacks` under the name its panel file gives; its
// own controls' rows into `ownPanelIds`.
#pragma once

#include "comms.h"
#include "device_record.h"
#include "panels.h"
#include "program.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <ctime>
#include <span>
#include <string>
#include <type_traits>

enum class ChannelReply;  // identify.h

// Every core function that a program can replace, listed once: the slot
// of EditionFunctions that holds the program's version, the entry (the core
// function of that name, which the rest of the core and the panels call,
// and which runs the slot's function when there is one, else the core's own
// version core::Name), and its type. The slots are named by channel where
// the programs' channels differ (channel 1, channel 2: each program's
// description says what they are); the entries keep their names.
#define KORVO_EDITION_ENTRIES(X)                                                            \
    /* Identification, the unit register of the handshake, the read accessors. */          \
    X(FindUnit, FindUnit, int(void))                                                        \
    X(QueryUnit, QueryUnit, int(void))                                                      \
    /* QueryUnit's reading of a channel's framed reply in the receive buffer. */         \
    X(ParseQueryReading, ParseQueryReading, ChannelReply(int channel, float &reading))     \
    X(CheckPenScale, CheckPenScale, int(void))                                              \
    X(CheckCalibration, CheckCalibration, int(void))                                        \
    /* The value text of the unit register (false: no value of it); the core's */          \
    /* takes the unit code into HandshakeMap::unitField. */                                 \
    X(StoreUnitRegister, StoreUnitRegister, bool(const char *text))                         \
    X(Reading1, GetTemp, float(void))                                                       \
    X(UnitText1, GetTempUnitStr, const char *(void))                                        \
    X(Reading2, GetHumidity, float(void))                                                   \
    X(UnitText2, GetHumidityUnitStr, const char *(void))                                    \
    X(LowSetpoint1, GetLal, float(void))                                                    \
    X(HighSetpoint1, GetHal, float(void))                                                   \
    X(LowSetpoint2, GetLal2, float(void))                                                   \
    X(HighSetpoint2, GetHal2, float(void))                                                  \
    /* Start-up and settings; ApplyOwnSettings is a step of the settings */                \
    /* dialog's OK, after the units (the core's: none). */                                  \
    X(copySettingDefaults, copySettingDefaults, void(void))                                 \
    X(ShowProgramPanels, ShowProgramPanels, void(void))                                     \
    X(GetStartUpParms, GetStartUpParms, void(void))                                         \
    X(SaveStartUpParms, SaveStartUpParms, void(void))                                       \
    X(ApplyOwnSettings, ApplyOwnSettings, void(void))                                       \
    /* What a correct service password unlocks, before its panel goes */                   \
    /* away (the core's: nothing). */                                                       \
    X(PasswordAccepted, PasswordAccepted, void(void))                                       \
    /* The monitoring run: the two timers' callbacks, the receive callback's */            \
    /* reply handler, the start and stop of a run. The core's start takes */               \
    /* OpenRunLog (0: the user cancelled, no run), OpenRunTempLog once the */              \
    /* receive callback is in place (the core's: none) and RunStartLine. */                \
    X(RequestData, RequestData, int(int, int, int, void *, int, int))                       \
    X(PlotData, PlotData, int(int, int, int, void *, int, int))                             \
    X(ProcessComCallback, ProcessComCallback, int(void))                                    \
    X(startRun, startRun, void(void))                                                       \
    X(OpenRunLog, OpenRunLog, int(void))                                                    \
    X(OpenRunTempLog, OpenRunTempLog, void(void))                                           \
    X(RunStartLine, RunStartLine, std::string(void))                                        \
    X(stopRun, stopRun, void(void))                                                         \
    X(CloseRunLog, CloseRunLog, void(void))                                                 \
    X(PollUnitCleanup, PollUnitCleanup, void(int mode))                                     \
    /* What a quit does to a run under way, or to one whose end is still */                \
    /* asking the user (the core's: nothing). */                                            \
    X(QuitRun, QuitRun, void(void))                                                         \
    /* The chart log: the data line for readings taken at a local time, and */             \
    /* the end-of-run question's steps, the save once the user said yes (the */            \
    /* core's: none) and the closing step (the core's: ResetDataToFile). */                \
    X(ChartLogDataLine, ChartLogDataLine, std::string(const std::tm &, double, double))     \
    X(SaveChart, SaveChart, void(void))                                                     \
    X(CloseChartLog, CloseChartLog, void(void))                                             \
    /* Charts, units, the alarm notifications and the setpoint readouts. */                \
    X(NotifyAlarm1, NotifyAlaram, void(int high))                                           \
    X(NotifyAlarm2, NotifyAlaram2, void(int high))                                          \
    X(ScaleChart1, ScaleChartTemp, void(void))                                              \
    X(ScaleChart2, ScaleChartHum, void(void))                                               \
    X(ChangeUnits1, ChangeUnitsTemp, void(int unit))                                        \
    X(ChangeUnits2, ChangeUnitsHum, void(int unit))                                         \
    X(ShowLowSetpoint1, UpdateLALQuartz, void(void))                                        \
    X(ShowHighSetpoint1, UpdateHALQuartz, void(void))                                       \
    X(ShowLowSetpoint2, UpdateLALQuartz2, void(void))                                       \
    X(ShowHighSetpoint2, UpdateHALQuartz2, void(void))

// The entries and the core's own versions (declared here too, so that the
// slots can name them).
#define KORVO_DECLARE_ENTRY(slot, entry, ...)   \
    std::type_identity_t<__VA_ARGS__> entry;   \
    namespace core {                            \
    std::type_identity_t<__VA_ARGS__> entry;   \
    }
KORVO_EDITION_ENTRIES(KORVO_DECLARE_ENTRY)
#undef KORVO_DECLARE_ENTRY

// A slot for a program's version of the entry `Dispatcher`: a function given
// by its qualified name (kelt::GetTemp) or a captureless lambda. The entry
// itself is refused at compile time: a slot bound to ::GetTemp, or to an
// unqualified name that finds no function of the program's and so the
// entry, would have the entry call itself. (Where the compiler cannot tell
// two functions' addresses apart at compile time, as with the null-pointer
// sanitizers, which make any function's address possibly null, only the
// entry itself is refused: its address is the entry's whatever it is.)
template <auto Dispatcher>
struct Entry {
    using Function = decltype(Dispatcher);
    Function fn = nullptr;

    constexpr Entry() = default;
    constexpr Entry(std::nullptr_t) {}
    consteval Entry(Function f) : fn(f)
    {
        if (__builtin_constant_p(fn == Dispatcher) && fn == Dispatcher)
            throw "a program's slot names the core's entry itself, which would call itself";
    }
    // A lambda's function is never the entry. (Kept apart from the named
    // functions' constructor: one consteval constructor for both crashes
    // clang 14 where a table holds both.)
    template <class F>
        requires std::is_class_v<F>
    constexpr Entry(F f) : fn(+f)
    {
    }
};

// A program's own versions of core functions (null: the core's), and its
// own callbacks by name: registered after the core's, so a name that the
// core registers too runs the program's function.
struct EditionFunctions {
#define KORVO_SLOT(slot, entry, ...) Entry<&::entry> slot;
    KORVO_EDITION_ENTRIES(KORVO_SLOT)
#undef KORVO_SLOT
    std::span<const NamedCallback> callbacks;
};

// The core's own version of a slot's entry.
template <auto Slot>
struct CoreVersion;
#define KORVO_CORE_VERSION(slot, entry, ...)                                \
    template <>                                                             \
    struct CoreVersion<&EditionFunctions::slot> {                           \
        static constexpr std::add_pointer_t<__VA_ARGS__> fn = &core::entry; \
    };
KORVO_EDITION_ENTRIES(KORVO_CORE_VERSION)
#undef KORVO_CORE_VERSION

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
// A register read as a decimal whole number into the program's variable.
struct ValueRegister {
    int address;
    int *target;
    const char *warning;
};
struct HandshakeMap {
    double pause = 0.25;   // before each memory read
    int unitAddress = 35;  // the temperature unit's register; 0: none is read
    std::span<const SetpointRegister> setpoints;  // in reading order; empty: the core's
    std::span<const ArmingRegister> arming;       // empty: the core's
    // The register at unitAddress goes to StoreUnitRegister; its warning
    // when unread.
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
    // Command table, start character, watchdog reload and the link's own
    // frame functions; the receive callback's hooks are always the entries
    // ProcessComCallback and CommLed.
    LinkProfile link;
    AboutBox about;               // the about box's texts and layout
    const char *helpFile = nullptr;  // the help document, opened by the help menu
    // Played from the working directory when the splash comes up with sound
    // on: the branded one while the branding switch is on.
    const char *startSound = "Get Ready.wav";
    const char *brandedStartSound = "Vuzaz Ividuz.wav";
    TitleBanner banner;  // none unless the program has one
    // The rows of the program's own controls in its panel file, beside the
    // ones every recorder program shares.
    std::span<const PanelIdEntry> ownPanelIds;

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

    // The program's own functions in place of the core's (null: the core's),
    // and its own callbacks.
    EditionFunctions functions;
};

// The running program's description.
const Edition &CurrentEdition(void);

// Makes the description current: registers the core's callbacks and the
// shared panel constants under the program's panel file, then the program's
// own constants and callbacks, sets up the device link with it (the receive
// callback's hooks the entries ProcessComCallback and CommLed) and with the
// device record, and hands the interface services the program's
// description. RecorderMain calls it first; a test or the benchmark makes a
// program current with the same value.
void UseEdition(const Edition &edition);

// The temperature/humidity program's description.
const Edition &FoskEdition(void);

// The function that runs for a slot's entry: the running program's own when
// its description names one, else the core's.
template <auto Slot>
auto EditionOr()
{
    const auto own = (CurrentEdition().functions.*Slot).fn;
    return own ? own : CoreVersion<Slot>::fn;
}
