// Service operations of the settings dialog's service page (scaleTab): pen
// scaling and its factory reset, humidity calibration and its factory reset,
// and the checks that keep the entered pen limits consistent. The memory
// download and erase are in memory.h. Everything here runs on the interface
// thread; each operation runs to its end inside the button's callback.
#pragma once

// Empty polls after which a wait for the pens to home, or to come back, is
// given up (one raw read of up to 1 s each).
inline constexpr int HOMING_EMPTY_POLLS = 61;
// Seconds added to twice the time that the empty polls would take, after
// which a wait is given up even while the recorder keeps answering without
// the word.
inline constexpr double POLL_TIME_MARGIN = 5.0;

// Keeps the settings dialog and the service page from user input and shows
// the wait message while an operation runs; finish() (or the end of its
// scope) hides the message and gives the input back. Given no wait text,
// it keeps only the page from input and processes the pending events, so
// that the page is drawn as blocked before the operation goes on.
class ServiceBusy {
public:
    ServiceBusy(int page, const char *waitText);
    explicit ServiceBusy(int page);
    ~ServiceBusy() { finish(); }
    ServiceBusy(const ServiceBusy &) = delete;
    ServiceBusy &operator=(const ServiceBusy &) = delete;
    void finish();

private:
    int page_;
    bool dialog_;  // the settings dialog too, and the wait message
    bool active_ = true;
};

// A calibration step of a program's service page: the chosen channel's
// command with its point (channel 1, else channel 2), then the word in the
// framed reply. The outcome is told in a popup: "Settings" with `done`
// (null: nothing on success) as a status line of the history, or "Warning"
// with `failed`, a warning line of the history where failureLogged. A
// command that cannot be written has told of itself. True when the word came.
struct CalibrationStep {
    const char *channel1;
    const char *channel2;
    const char *word;
    const char *done;
    const char *failed;
    bool failureLogged;
};
bool RunCalibrationStep(const CalibrationStep &step, int channel, float point);

enum PollResult { POLL_FOUND = 1, POLL_GAVE_UP = 0, POLL_READ_ERROR = -1 };

// Waits for a word from the recorder: processes pending events, reads a raw
// reply (1 s) and looks for `word` in its first `span` bytes, over and over.
// A poll that brings nothing counts; the `emptyLimit`-th such poll gives up.
// A reply without the word is not counted, but the whole wait never lasts
// longer than twice emptyLimit seconds plus POLL_TIME_MARGIN. A read error (the
// device link has shown its popup) ends the wait at once.
PollResult PollForWord(const char *word, int span, int emptyLimit);

// The service page's four pen scale numerics set to the stored scales (the
// upper pen's as fractions where the program's upper pen has fractional
// scales, whole numbers otherwise).
void ShowStoredPenScales(int panel);

// Service page buttons (commit only).
int RescalePen(int panel, int control, int event, void *callbackData, int eventData1,
               int eventData2);
int CalibrationSet(int panel, int control, int event, void *callbackData, int eventData1,
                   int eventData2);
int CalibrationReset(int panel, int control, int event, void *callbackData, int eventData1,
                     int eventData2);

// The four pen-scale numerics: upper pen top and bottom, lower pen top and
// bottom. On commit each keeps its top above its bottom; Enter moves the
// focus on to the next numeric (not from the last one).
int PaperChartRangeUpper(int panel, int control, int event, void *callbackData, int eventData1,
                         int eventData2);
int PaperChartRangeLower(int panel, int control, int event, void *callbackData, int eventData1,
                         int eventData2);
int PaperChartRangeUpper2(int panel, int control, int event, void *callbackData, int eventData1,
                          int eventData2);
int PaperChartRangeLower2(int panel, int control, int event, void *callbackData, int eventData1,
                          int eventData2);

// The service page's check of a pen-scale numeric against its partner (the
// pen-limit callbacks call it on commit), by the program's rule for the
// numeric's pen (Edition::penLimits): a wrong limit is reported and set
// beyond its partner by the rule's step.
void CheckPenLimit(int panel, int self, int partner, bool isTop);

// The core's own versions, for a program's version to reuse.
namespace core {
// The factory reset of the pens (a program may register its own under the
// same name).
int RescaleReset(int panel, int control, int event, void *callbackData, int eventData1,
                 int eventData2);
} // namespace core
