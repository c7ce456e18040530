/*
 * Popups go through RaisePopup, which picks a handler per call: an installed responder first, else
 * the installed back end or the plain message box. The responder runs on the calling thread, the
 * back end through RunOnInterfaceThread. Both hooks are shared by all threads and guarded by
 * seamMutex.
 */
#include "popups.h"

#include "interface.h"

#include <QApplication>
#include <QMessageBox>
#include <QString>

#include <mutex>

namespace {
std::mutex seamMutex;
PopupResponder responder;
PopupBackend backend;

QString fromLatin1(const std::string &s)
{
    return QString::fromLatin1(s.data(), static_cast<qsizetype>(s.size()));
}

// Plain modal message box; the panel layer installs a fuller back end.
PopupAnswer defaultBackend(const PopupRequest &r)
{
    PopupAnswer a;
    QMessageBox box(QMessageBox::NoIcon, fromLatin1(r.title), fromLatin1(r.text));
    if (r.kind == "confirm") {
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        a.result = box.exec() == QMessageBox::Yes ? 1 : 0;
    } else {
        box.setStandardButtons(QMessageBox::Ok);
        box.exec();
        a.result = 0;
    }
    return a;
}
} // namespace

void SetPopupResponder(PopupResponder r)
{
    std::lock_guard<std::mutex> g(seamMutex);
    responder = std::move(r);
}

void SetPopupBackend(PopupBackend b)
{
    std::lock_guard<std::mutex> g(seamMutex);
    backend = std::move(b);
}

PopupAnswer RaisePopup(const PopupRequest &request)
{
    PopupRequest r = request;
    r.fromInterfaceThread = OnInterfaceThread();
    PopupResponder scripted;
    PopupBackend real;
    {
        // Copies are taken so that the mutex is free while the popup is open; a handler that
        // raises another popup or changes a hook would otherwise deadlock on it.
        std::lock_guard<std::mutex> g(seamMutex);
        scripted = responder;
        real = backend ? backend : PopupBackend(defaultBackend);
    }
    if (scripted)
        return scripted(r);
    // Checked after the responder, so scripted popups work without an application object;
    // otherwise the caller gets result 0 and empty text.
    if (!QCoreApplication::instance())
        return {};
    PopupAnswer answer;
    // Shown on the interface thread; a caller on another thread waits for
    // the user there, and only that caller blocks.
    RunOnInterfaceThread([&] { answer = real(r); });
    return answer;
}

int MessagePopup(const char *title, const char *message)
{
    PopupRequest r;
    r.kind = "message";
    r.title = title ? title : "";
    r.text = message ? message : "";
    r.buttons = {"OK"};
    return RaisePopup(r).result;
}
