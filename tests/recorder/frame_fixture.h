// The whole recorder program run in the test process: RecorderMain with its
// real panels, the simulated recorder attached as COM1 (the settings' default
// port), the scripted popups and the event history recorded. A Script runs
// steps inside the program's event loop: each waits for its condition, then
// acts; after the last step, or when a step times out, the program quits
// through its own quit path. RecorderMain closes the run-time when it
// returns, so a test checks Qt-free results after it (popups, wire, files).
#pragma once

#include "controls.h"
#include "file_text.h"
#include "device_record.h"
#include "edition.h"
#include "histbuf.h"
#include "interface.h"
#include "monitor.h"
#include "panels.h"
#include "popup_script.h"
#include "registry.h"
#include "program_state.h"
#include "pump.h"
#include "serial.h"
#include "sound.h"
#include "startup.h"
#include "unitsim.h"

#include "../../ui/recorder_ids.h"
#include "../../ui/recorder_main_ids.h"
#include "../../ui/recorder_settings_ids.h"

#include <QCoreApplication>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

inline double Now()
{
    return unitsim::steadySeconds();
}

class Script {
public:
    // Waits up to `timeout` seconds for `until`, then runs `act`.
    Script &step(std::string name, std::function<bool()> until, std::function<void()> act = {},
                 double timeout = 15.0)
    {
        steps_.push_back({std::move(name), std::move(until), std::move(act), timeout});
        return *this;
    }
    Script &then(std::string name, std::function<void()> act)
    {
        return step(std::move(name), [] { return true; }, std::move(act));
    }
    // Waits the given seconds, pumping the program's events.
    Script &pause(double seconds)
    {
        auto until = std::make_shared<double>(0.0);
        steps_.push_back({"pause", [until, seconds] {
                              if (*until == 0.0)
                                  *until = Now() + seconds;
                              return Now() >= *until;
                          },
                          {}, seconds + 5.0});
        return *this;
    }
    // Installs the runner; call right before RecorderMain.
    void arm()
    {
        auto *t = new QTimer(QCoreApplication::instance());
        t->setInterval(10);
        QObject::connect(t, &QTimer::timeout, t, [this, t] { tick(t); });
        t->start();
    }
    const std::string &failure() const { return failure_; }
    bool finished() const { return done_; }

private:
    struct Step {
        std::string name;
        std::function<bool()> until;
        std::function<void()> act;
        double timeout;
    };
    void tick(QTimer *t)
    {
        if (busy_ || done_)
            return;  // an action is still running (events processed inside it)
        busy_ = true;
        while (index_ < steps_.size()) {
            Step &s = steps_[index_];
            if (started_ == 0.0)
                started_ = Now();
            if (!s.until()) {
                if (Now() - started_ > s.timeout) {
                    failure_ = "timed out at step: " + s.name;
                    break;
                }
                busy_ = false;
                return;
            }
            if (s.act)
                s.act();
            ++index_;
            started_ = 0.0;
        }
        done_ = true;
        t->stop();
        busy_ = false;
        QuitRoutine();
    }
    std::vector<Step> steps_;
    size_t index_ = 0;
    double started_ = 0.0;
    bool busy_ = false;
    bool done_ = false;
    std::string failure_;
};

class FrameTest : public ::testing::Test {
protected:
    static constexpr int COM = 1;

    // The program's recorder ("fosk", "sibo", ...) and its main panel's part.
    explicit FrameTest(const std::string &edition = "fosk", std::string mainPart = "zelkfosk-main.ui")
        : sim(edition), mainPart_(std::move(mainPart))
    {
    }

    void SetUp() override
    {
        ResetRecorderState();
        SetHistObserver([this](int kind, const std::string &line) {
            std::lock_guard<std::mutex> g(histMutex_);
            hist_.emplace_back(kind, line);
        });
        ASSERT_TRUE(sim.present());
        sim.setTrace([this](const char *dir, const std::string &bytes) {
            if (std::string(dir) == "tx") {
                std::lock_guard<std::mutex> g(histMutex_);
                lastTx_ = Now();
            }
            (void)bytes;
        });
    }
    void TearDown() override { SetHistObserver(nullptr); }

    void attach() { ASSERT_EQ(sim.attach(COM), COM); }
    // COM1 names a device that does not exist: the port does not open, and
    // no serial device of the machine is reached.
    void noRecorder()
    {
        ASSERT_EQ(RegWriteString(REGKEY_HKLM, "HARDWARE\\DEVICEMAP\\SERIALCOMM", "/dev/korvo-absent",
                                 reinterpret_cast<const unsigned char *>("COM1")),
                  0);
    }
    // The program has finished what it was doing when the recorder last
    // answered (the start's handshake and reading, say): the steps act from
    // the event loop then, not from the events a device exchange processes.
    bool settled() { return Now() - lastTx() > 0.4; }
    bool idle() { return state(STATE_IDLE) && countCommand("ah") >= 1 && settled(); }

    // The panel files of the build, copied to ./ui with the main panel file
    // bent by `edit`; the program then loads them from there.
    void usePanelCopy(const std::function<void(std::string &)> &edit)
    {
        fs::path from = fs::path(std::getenv("KORVO_TEST_BINARY_DIR")) / "bin" / "ui";
        fs::create_directories("ui");
        for (const auto &e : fs::directory_iterator(from))
            fs::copy_file(e.path(), fs::path("ui") / e.path().filename(), fs::copy_options::overwrite_existing);
        std::string text = ReadText(fs::path("ui") / mainPart_);
        edit(text);
        WriteText(fs::path("ui") / mainPart_, text);
        setenv("KORVO_UI_DIR", fs::absolute("ui").c_str(), 1);
    }
    // Without the splash panel the working window comes at once.
    void withoutSplash()
    {
        usePanelCopy([](std::string &t) {
            size_t a = t.find("<!-- splash -->"), b = t.find("<!-- /splash -->");
            ASSERT_NE(a, std::string::npos);
            ASSERT_NE(b, std::string::npos);
            t.erase(a, b - a);
        });
    }

    // `use` hands the program's description to the core, as its main does.
    int run(Script &script, void (*use)(void) = [] { UseEdition(FoskEdition()); })
    {
        use();
        script.arm();
        char name[] = "zelkfosk";
        char *argv[] = {name, nullptr};
        int rc = RecorderMain(CurrentEdition(), 1, argv);
        EXPECT_EQ(script.failure(), "");
        return rc;
    }

    // Popups seen, in order, as "title|text".
    std::vector<std::string> popupTexts(const std::string &kind = "message")
    {
        std::vector<std::string> out;
        for (const PopupRequest &r : popups.seen())
            if (r.kind == kind)
                out.push_back(r.title + "|" + r.text);
        return out;
    }
    int countLines(int kind, const std::string &text)
    {
        std::lock_guard<std::mutex> g(histMutex_);
        int n = 0;
        for (auto &[k, line] : hist_)
            n += k == kind && line.size() >= text.size() &&
                 line.compare(line.size() - text.size(), text.size(), text) == 0;
        return n;
    }
    double lastTx()
    {
        std::lock_guard<std::mutex> g(histMutex_);
        return lastTx_;
    }
    size_t countCommand(const std::string &line)
    {
        size_t n = 0;
        for (const std::string &c : sim.commands())
            n += c == line;
        return n;
    }

    // Interface-thread helpers for the steps.
    static std::string label(int control)
    {
        char buf[256] = {};
        GetCtrlAttribute(mainPanel, control, ATTR_LABEL_TEXT, buf);
        return buf;
    }
    static int attr(int panel, int control, int attribute)
    {
        int v = 0;
        GetCtrlAttribute(panel, control, attribute, &v);
        return v;
    }
    static int value(int control)
    {
        int v = 0;
        GetCtrlVal(mainPanel, control, &v);
        return v;
    }
    static bool shown(int panel)
    {
        QWidget *w = PanelWidget(panel);
        return w && w->isVisible();
    }
    static void press(int control) { SimulateUserEvent(mainPanel, control, EVENT_COMMIT, 0, 0); }
    static bool state(int s) { return comMgr.state.load() == s; }

private:
    // Declared before the unit, whose thread reports into them.
    std::mutex histMutex_;
    std::vector<std::pair<int, std::string>> hist_;
    double lastTx_ = 0.0;

protected:
    unitsim::SimUnit sim;
    PopupScript popups;

private:
    std::string mainPart_;
};

// The program against a recorder that reads 22.5 and 45.7, attached as COM1,
// started without the splash.
class ReadyFrameTest : public FrameTest {
protected:
    void SetUp() override
    {
        FrameTest::SetUp();
        sim.fosk()->setTemperature(22.5);
        sim.fosk()->setHumidity(45.7);
        attach();
        withoutSplash();
    }
    static std::string logPath(const char *name) { return (fs::current_path() / name).string(); }
    // GO, with the log dialog answered by `path` (empty: cancelled).
    void go(const std::string &path)
    {
        popups.push(path.empty() ? 0 : VAL_NEW_FILE_SELECTED, path);
        press(PANEL_GO);
    }
};
