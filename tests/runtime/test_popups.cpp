/*
 * Checks the popup calls on two levels. With a PopupScript in place, queued answers stand in for
 * the dialogs and seen() gives back the requests. Without it the real Qt dialogs open, and
 * whenModal has to be armed before the popup call, because that call blocks until something ends
 * the dialog. FileSelectResolve is tested apart from any dialog, and the thread test uses first
 * the script and then a real message box.
 */
#include "popups.h"

#include "interface.h"
#include "popup_script.h"
#include "pump.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QTimer>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>


namespace {
// Acts on the modal dialog of type T once it is up (polled from the nested
// loop of the popup); a dialog still open after 10 s is closed, so a fault
// cannot hang the test.
template <class T, class F>
void whenModal(F act)
{
    // The timer lives on the heap because this function returns before the dialog opens. It
    // belongs to the thread that calls whenModal, which therefore must be the one running the
    // dialog's loop.
    auto *poll = new QTimer;
    auto start = std::make_shared<double>(Timer());
    QObject::connect(poll, &QTimer::timeout, [poll, act, start] {
        // The cast gives null both when no modal widget is up and when it is of another type; in
        // either case polling goes on until the time limit.
        if (auto *w = qobject_cast<T *>(QApplication::activeModalWidget())) {
            // Stopped before act runs, so a later tick cannot act twice. deleteLater is used since
            // the timer is still inside its own signal here, and deleting it would destroy the
            // running lambda.
            poll->stop();
            poll->deleteLater();
            act(w);
        } else if (Timer() - *start > 10) {
            poll->stop();
            poll->deleteLater();
            if (QWidget *m = QApplication::activeModalWidget())
                m->close();
            ADD_FAILURE() << "dialog not found";
        }
    });
    poll->start(50);
}
} // namespace

TEST(PopupSeam, ScriptedPopupsSeeTheRequestAndAnswer)
{
    PopupScript script;
    script.push(0);
    script.push(1);
    // Longer than the 25 characters the request allows. The answer must be cut to "a search text
    // longer than", exactly 25, and the 26th byte of the buffer holds the terminating zero.
    script.push(PopupAnswer{1, "a search text longer than twenty-five"});
    script.push(PopupAnswer{2, "/tmp/plot.log"});
    EXPECT_EQ(MessagePopup("Warning", "Open sensor detected!"), 0);
    EXPECT_EQ(ConfirmPopup("Erase History", "Are you sure?"), 1);
    char text[26] = {};
    EXPECT_EQ(GenericMessagePopup("Search History", "Search for:", "Search", "Forget it", "", text, 25,
                                  VAL_GENERIC_POPUP_NO_ICON, VAL_GENERIC_POPUP_INPUT_STRING,
                                  VAL_GENERIC_POPUP_BTN1, VAL_GENERIC_POPUP_BTN2),
              1);
    EXPECT_STREQ(text, "a search text longer than");
    char path[MAX_PATHNAME_LEN];
    EXPECT_EQ(FileSelectPopup("", ".log", "", "Save Plot Data", VAL_SAVE_BUTTON, 0, 1, 1, 0, path), 2);
    EXPECT_STREQ(path, "/tmp/plot.log");
    EXPECT_EQ(ConfirmPopup("Print", "Continue?"), 0);  // script empty: No

    auto seen = script.seen();
    // Five requests for four answers: a popup that finds the script empty is recorded too.
    ASSERT_EQ(seen.size(), 5u);
    EXPECT_EQ(seen[0].kind, "message");
    EXPECT_EQ(seen[0].text, "Open sensor detected!");
    EXPECT_EQ(seen[1].kind, "confirm");
    EXPECT_EQ(seen[2].kind, "generic");
    EXPECT_EQ(seen[2].buttons, (std::vector<std::string>{"Search", "Forget it"}));
    EXPECT_EQ(seen[2].maxInput, 25);
    EXPECT_EQ(seen[2].enterButton, 1);
    EXPECT_EQ(seen[2].escapeButton, 2);
    EXPECT_EQ(seen[3].kind, "file");
    EXPECT_EQ(seen[3].defaultName, ".log");
    EXPECT_TRUE(seen[3].save);
    EXPECT_TRUE(seen[3].restrictExtension);

    // A path that does not fit is a dialog error, and nothing is copied.
    script.push(PopupAnswer{2, "/" + std::string(300, 'x')});
    // The scripted path has 301 characters. The 2 pushed with it is dropped for a negative result,
    // and the earlier /tmp/plot.log in the buffer is replaced by an empty string.
    EXPECT_LT(FileSelectPopup("", ".log", "", "Save", VAL_SAVE_BUTTON, 0, 1, 1, 0, path), 0);
    EXPECT_STREQ(path, "");
}

TEST(PopupSeam, FileChoiceResolves)
{
    namespace fs = std::filesystem;
    fs::path dir = fs::current_path();
    std::ofstream(dir / "old.log") << "x";
    // A folder, not a file: the choice "folder" gets .log added and then names this folder, which
    // cannot be saved to and must fail.
    fs::create_directories(dir / "folder.log");
    // result is 0 for no choice, 1 for an existing file, 2 for a new one, or an error. With
    // restrict set, "old" becomes old.log and is found, while new.LOG keeps its spelling because
    // the extension is compared without case. The long name has 259 characters, 263 with .log, and
    // is refused.
    struct Case {
        std::string chosen;
        bool restrict;
        int result;
        std::string path;
    } cases[] = {
        {"", true, 0, ""},
        {(dir / "old.log").string(), true, 1, (dir / "old.log").string()},
        {(dir / "old").string(), true, 1, (dir / "old.log").string()},
        {(dir / "new").string(), true, 2, (dir / "new.log").string()},
        {(dir / "new.LOG").string(), true, 2, (dir / "new.LOG").string()},
        {(dir / "new.txt").string(), false, 2, (dir / "new.txt").string()},
        {(dir / "folder").string(), true, UIE_DIALOG_FAILED, ""},
        {"/" + std::string(258, 'a'), true, UIE_DIALOG_FAILED, ""},
    };
    for (const Case &c : cases) {
        // Starts with a text so that the empty paths expected for a cancelled or failed choice
        // prove that the call cleared it.
        std::string path = "unchanged";
        EXPECT_EQ(FileSelectResolve(c.chosen, ".log", c.restrict, &path), c.result) << c.chosen;
        EXPECT_EQ(path, c.path) << c.chosen;
    }
}

// The real dialogs run a nested loop: timers and posted calls go on.
TEST(PopupDialogs, MessageBoxKeepsTheLoopRunning)
{
    int ticks = 0;
    bool posted = false;
    QTimer other;
    QObject::connect(&other, &QTimer::timeout, [&] { ++ticks; });
    other.start(20);
    std::thread poster([] { PostToInterfaceThread([] {}); });
    PostToInterfaceThread([&] { posted = true; });
    // Holds the box open for about 300 ms. The 20 ms timer could tick some 15 times by then, so
    // asking for 5 ticks and 0.25 s leaves room for a slow machine and coarse timers.
    QTimer::singleShot(300, [] {
        whenModal<QMessageBox>([](QMessageBox *box) {
            EXPECT_EQ(box->windowTitle(), QString::fromUtf8("Temperature (°C)"));
            box->accept();
        });
    });
    double t0 = Timer();
    // The literal is split after \xB0 because C is a hex digit and would be read as part of the
    // escape. The title goes in with this single byte and must show as a degree sign.
    EXPECT_EQ(MessagePopup("Temperature (\xB0" "C)", "Lower value must be lower than the upper value!"), 0);
    EXPECT_GE(Timer() - t0, 0.25);
    poster.join();
    EXPECT_GE(ticks, 5);
    EXPECT_TRUE(posted);
}

TEST(PopupDialogs, GenericPopupFocusEnterAndEscape)
{
    auto press = [](Qt::Key key, const QString &typed) {
        whenModal<QDialog>([key, typed](QDialog *dlg) {
            auto *edit = dlg->findChild<QLineEdit *>();
            ASSERT_TRUE(edit);
            EXPECT_EQ(edit->maxLength(), 25);
            edit->setText(typed);
            QKeyEvent k(QEvent::KeyPress, key, Qt::NoModifier);
            // Sent to the widget with the focus, as a keyboard would, so that a wrong initial
            // focus in the popup shows up here.
            QCoreApplication::sendEvent(QApplication::focusWidget() ? QApplication::focusWidget() : edit, &k);
            if (dlg->isVisible())
                dlg->done(-1);  // the key did nothing: fail, but end the popup
        });
    };
    char text[26];
    // The last two arguments, 1 and 2, tie Enter to the first button and Escape to the second; the
    // returned button number shows which one the key reached.
    press(Qt::Key_Return, "STAT");
    EXPECT_EQ(GenericMessagePopup("Search History", "Search for:", "Search", "Forget it", nullptr, text, 25,
                                  0, VAL_GENERIC_POPUP_INPUT_STRING, 1, 2),
              1);
    EXPECT_STREQ(text, "STAT");
    press(Qt::Key_Escape, "ignored");
    EXPECT_EQ(GenericMessagePopup("Search History", "Search for:", "Search", "Forget it", nullptr, text, 25,
                                  0, VAL_GENERIC_POPUP_INPUT_STRING, 1, 2),
              2);
}

TEST(PopupDialogs, FileDialogNewAndExistingNames)
{
    std::ofstream("old.log") << "x";
    auto choose = [](const QString &name) {
        whenModal<QFileDialog>([name](QFileDialog *dlg) {
            EXPECT_EQ(dlg->acceptMode(), QFileDialog::AcceptSave);
            // The name of the line edit inside Qt's own file dialog; a native system dialog would
            // have no such child.
            auto *edit = dlg->findChild<QLineEdit *>("fileNameEdit");
            ASSERT_TRUE(edit);
            edit->setText(name);  // typed by the user
            // accept() is protected in QFileDialog, so it is called by name. The done() below goes
            // through a QDialog pointer for the same reason, and ends the dialog if the name was
            // not accepted.
            QMetaObject::invokeMethod(dlg, "accept");
            if (dlg->isVisible())
                static_cast<QDialog *>(dlg)->done(QDialog::Rejected);
        });
    };
    char path[MAX_PATHNAME_LEN];
    choose("fresh");
    EXPECT_EQ(FileSelectPopup("", ".log", "", "Save Plot Data", VAL_SAVE_BUTTON, 0, 1, 1, 0, path), 2);
    EXPECT_EQ(std::filesystem::path(path).filename(), "fresh.log");
    // An existing file: no overwrite question, result 1.
    choose("old.log");
    EXPECT_EQ(FileSelectPopup("", ".log", "", "Save Plot Data", VAL_SAVE_BUTTON, 0, 1, 1, 0, path), 1);
    EXPECT_EQ(std::filesystem::path(path).filename(), "old.log");
    whenModal<QFileDialog>([](QFileDialog *dlg) { dlg->close(); });
    EXPECT_EQ(FileSelectPopup("", ".txt", "", "Save Memory Dump", VAL_SAVE_BUTTON, 0, 1, 1, 0, path), 0);
}

// A popup raised on another thread blocks that thread only.
TEST(PopupThreads, PopupFromASecondThreadBlocksOnlyItsCaller)
{
    PopupScript script;
    script.push(1);
    std::atomic<int> result{-1};
    std::atomic<bool> onInterface{true};
    std::thread t([&] {
        result = ConfirmPopup("Warning", "Proceed?");
        onInterface = script.seen().at(0).fromInterfaceThread;
    });
    // This blocks the interface thread while the other one raises its popup, so a scripted answer
    // must come without help from this thread's loop.
    t.join();
    EXPECT_EQ(result, 1);
    EXPECT_FALSE(onInterface);

    // The real dialog: the interface thread runs on while the caller waits.
    SetPopupResponder(nullptr);
    std::atomic<bool> done{false};
    std::thread u([&] {
        MessagePopup("Error", "Communication error.");
        done = true;
    });
    bool wasWaiting = false;
    whenModal<QMessageBox>([&](QMessageBox *box) {
        wasWaiting = !done;
        box->close();
    });
    // The 20 s are longer than the 10 s after which whenModal gives up, so a missing dialog is
    // reported by the helper first.
    ASSERT_TRUE(PumpUntil([&] { return done.load(); }, 20));
    EXPECT_TRUE(wasWaiting);
    u.join();
}
