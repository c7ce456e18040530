// The quit signals: a self-pipe written by the signal handler and read by a
// socket notifier of the interface thread, which runs the program's quit.
#include "signals.h"

#include "popups.h"

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QSocketNotifier>
#include <QWidget>

#include <array>
#include <cerrno>
#include <csignal>

#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr std::array<int, 3> kQuitSignals = {SIGTERM, SIGHUP, SIGINT};

int pipeFds[2] = {-1, -1};
// The write end as the handler sees it.
volatile sig_atomic_t wakeFd = -1;
std::array<struct sigaction, kQuitSignals.size()> previous{};
bool installed = false;
QPointer<QSocketNotifier> notifier;
void (*quitCall)(void) = nullptr;
bool quitDone = false;
bool popupsAnswered = false;

void onQuitSignal(int)
{
    const int saved = errno;
    const char byte = 1;
    // Non-blocking: a pipe already full holds a wake-up enough.
    [[maybe_unused]] ssize_t n = ::write(wakeFd, &byte, 1);
    errno = saved;
}

// What a popup answers when no one is left to answer it.
PopupAnswer answerAtOnce(const PopupRequest &r)
{
    PopupAnswer a;
    if (r.kind == "generic" && r.escapeButton > 0)
        a.result = r.escapeButton;
    return a;
}

// The popups open now end as if cancelled (their nested loops return once
// the quit has run); the ones raised later do not wait.
void stopWaitingForTheUser()
{
    SetPopupBackend(answerAtOnce);
    popupsAnswered = true;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        auto *dialog = qobject_cast<QDialog *>(w);
        if (!dialog || !dialog->isVisible())
            continue;
        dialog->reject();
        // A dialog that refuses Escape (no escape button) is ended all the same.
        if (dialog->isVisible())
            dialog->done(QDialog::Rejected);
    }
}

void onWake()
{
    char bytes[64];
    while (::read(pipeFds[0], bytes, sizeof bytes) > 0) {
    }
    if (quitDone)
        return;
    quitDone = true;
    stopWaitingForTheUser();
    if (quitCall)
        quitCall();
}

void closePipe()
{
    wakeFd = -1;
    for (int &fd : pipeFds) {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
}

} // namespace

int InstallQuitSignals(void (*quit)(void))
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app || installed)
        return -1;
    if (::pipe2(pipeFds, O_CLOEXEC | O_NONBLOCK) != 0)
        return -1;
    wakeFd = pipeFds[1];
    quitCall = quit;
    quitDone = false;
    notifier = new QSocketNotifier(pipeFds[0], QSocketNotifier::Read, app);
    QObject::connect(notifier.data(), &QSocketNotifier::activated, notifier.data(), [] { onWake(); });

    struct sigaction action{};
    action.sa_handler = onQuitSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (size_t i = 0; i < kQuitSignals.size(); ++i) {
        if (sigaction(kQuitSignals[i], &action, &previous[i]) != 0) {
            while (i-- > 0)
                sigaction(kQuitSignals[i], &previous[i], nullptr);
            delete notifier.data();
            closePipe();
            return -1;
        }
    }
    installed = true;
    return 0;
}

bool PopupsAnsweredByNobody(void)
{
    return popupsAnswered;
}

void RemoveQuitSignals(void)
{
    if (!installed)
        return;
    installed = false;
    for (size_t i = 0; i < kQuitSignals.size(); ++i)
        sigaction(kQuitSignals[i], &previous[i], nullptr);
    delete notifier.data();
    closePipe();
    quitCall = nullptr;
    if (popupsAnswered) {
        SetPopupBackend(nullptr);
        popupsAnswered = false;
    }
}
