/*
 * Turns each popup call into a PopupRequest and sends it through RaisePopup, which gives it to the
 * installed responder or else runs a back end on the interface thread and waits for the answer.
 * The built-in back end picks a Qt dialog by the request's kind. A path chosen in its file dialog
 * goes through FileSelectResolve, which settles the extension and the result code. The responder
 * and back end are shared between threads under one mutex.
 */
#include "popups.h"

#include "interface.h"
#include "ui_internal.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QString>
#include <QVBoxLayout>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <mutex>

using korvo_ui::fromCp1252;
using korvo_ui::labelToQt;
using korvo_ui::toCp1252;

namespace {
std::mutex seamMutex;
PopupResponder responder;
PopupBackend backend;

// The generic popup: message, optional input field, up to three buttons;
// Enter and Escape press the buttons the caller names.
class GenericDialog : public QDialog {
public:
    GenericDialog(const PopupRequest &r)
    {
        setWindowTitle(fromCp1252(r.title));
        auto *v = new QVBoxLayout(this);
        auto *label = new QLabel(fromCp1252(r.text));
        // As plain text, a message containing characters such as < is shown literally and not read
        // as markup.
        label->setTextFormat(Qt::PlainText);
        v->addWidget(label);
        if (r.maxInput > 0) {
            input = new QLineEdit;
            input->setMaxLength(r.maxInput);
            v->addWidget(input);
        }
        auto *row = new QHBoxLayout;
        v->addLayout(row);
        for (size_t i = 0; i < r.buttons.size(); ++i) {
            // A skipped label keeps its number: "A", "", "C" gives buttons 1 and 3.
            if (r.buttons[i].empty())
                continue;
            auto *b = new QPushButton(labelToQt(r.buttons[i]));
            // Push buttons in a dialog are auto-default unless told otherwise, and Enter could
            // then press one the caller did not name.
            b->setAutoDefault(false);
            int number = static_cast<int>(i) + 1;
            if (number == r.enterButton)
                b->setDefault(true);
            connect(b, &QPushButton::clicked, this, [this, number] { done(number); });
            row->addWidget(b);
        }
        escape = r.escapeButton;
        if (input)
            input->setFocus();
    }
    QString text() const { return input ? input->text() : QString(); }
    // With escape at 0 the base reject() is not called either, so the dialog stays open until a
    // button is pressed.
    void reject() override
    {
        // Escape (and the close box) press the escape button, if there is one.
        if (escape > 0)
            done(escape);
    }
    QLineEdit *input = nullptr;
    int escape = 0;
};

PopupAnswer fileDialog(const PopupRequest &r)
{
    PopupAnswer a;
    QFileDialog dlg(nullptr, fromCp1252(r.title));
    dlg.setOption(QFileDialog::DontUseNativeDialog, true);
    dlg.setOption(QFileDialog::DontConfirmOverwrite, true);
    dlg.setAcceptMode(r.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dlg.setFileMode(r.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dlg.setDirectory(r.defaultDir.empty() ? QDir::currentPath() : fromCp1252(r.defaultDir));
    QStringList filters;
    QString spec = fromCp1252(r.defaultName);
    QString ext = QFileInfo(spec).suffix();
    // The default extension comes first, so it is the filter selected at the start. "run.log" with
    // types "*.log;*.txt" gives *.log, *.txt and, when unrestricted, *.
    if (!ext.isEmpty())
        filters << "*." + ext;
    for (const QString &t : fromCp1252(r.fileTypes).split(';', Qt::SkipEmptyParts))
        if (!filters.contains(t.trimmed()))
            filters << t.trimmed();
    if (!r.restrictExtension)
        filters << "*";
    dlg.setNameFilters(filters);
    if (r.restrictExtension && !ext.isEmpty())
        dlg.setDefaultSuffix(ext);
    // A spec that is only an extension, such as ".log", has an empty base name and preselects
    // nothing.
    if (!QFileInfo(spec).completeBaseName().isEmpty())
        dlg.selectFile(spec);
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return a;
    std::string path;
    // FileSelectResolve clears path first, so an error code comes with an empty text.
    a.result = FileSelectResolve(toCp1252(dlg.selectedFiles().first()), r.defaultName,
                                 r.restrictExtension, &path);
    a.text = path;
    return a;
}

// The dialogs of the run-time; a nested event loop runs while they are open.
PopupAnswer qtBackend(const PopupRequest &r)
{
    PopupAnswer a;
    if (r.kind == "generic") {
        GenericDialog dlg(r);
        a.result = dlg.exec();
        a.text = toCp1252(dlg.text());
        return a;
    }
    if (r.kind == "file")
        return fileDialog(r);
    QMessageBox box(QMessageBox::NoIcon, fromCp1252(r.title), fromCp1252(r.text));
    box.setTextFormat(Qt::PlainText);
    if (r.kind == "confirm") {
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        // Escape and the close box therefore count as No.
        box.setEscapeButton(QMessageBox::No);
        a.result = box.exec() == QMessageBox::Yes ? 1 : 0;
    } else {
        box.setStandardButtons(QMessageBox::Ok);
        box.exec();
        a.result = 0;
    }
    return a;
}

std::string str(const char *s)
{
    return s ? s : "";
}

void copyBounded(char *dst, size_t size, const std::string &s)
{
    if (!dst || size == 0)
        return;
    // One byte is kept for the terminator: with size 5, "abcdefg" is cut to "abcd".
    size_t n = std::min(size - 1, s.size());
    std::memcpy(dst, s.data(), n);
    dst[n] = 0;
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
    // Overwrites whatever the caller set, so the responder sees the thread that really raised the
    // popup.
    r.fromInterfaceThread = OnInterfaceThread();
    PopupResponder scripted;
    PopupBackend real;
    {
        // Only the copying is done under the lock. The mutex is not recursive, so a responder or
        // dialog callback that raises another popup would deadlock if it were still held.
        std::lock_guard<std::mutex> g(seamMutex);
        scripted = responder;
        real = backend ? backend : PopupBackend(qtBackend);
    }
    if (scripted)
        return scripted(r);
    // Without an application object even an installed back end is skipped, and the answer is
    // result 0 with no text.
    if (!QCoreApplication::instance())
        return {};
    // The lambda fills this by reference, so RunOnInterfaceThread must not return before it has
    // run.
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
    r.title = str(title);
    r.text = str(message);
    r.buttons = {"OK"};
    return RaisePopup(r).result;
}

int ConfirmPopup(const char *title, const char *message)
{
    PopupRequest r;
    r.kind = "confirm";
    r.title = str(title);
    r.text = str(message);
    r.buttons = {"Yes", "No"};
    return RaisePopup(r).result == 1 ? 1 : 0;
}

int GenericMessagePopup(const char *title, const char *message, const char *button1,
                        const char *button2, const char *button3, char *responseBuffer,
                        int maxResponseLength, int, int inputFieldFlags, int enterButton,
                        int escapeButton)
{
    PopupRequest r;
    r.kind = "generic";
    r.title = str(title);
    r.text = str(message);
    r.buttons = {str(button1), str(button2), str(button3)};
    // Only trailing empty labels are dropped; one in the middle holds its place so the later
    // numbers stay right. If none is left, a single OK becomes button 1.
    while (!r.buttons.empty() && r.buttons.back().empty())
        r.buttons.pop_back();
    if (r.buttons.empty())
        r.buttons = {"OK"};
    bool input = (inputFieldFlags & VAL_GENERIC_POPUP_INPUT_STRING) && responseBuffer &&
                 maxResponseLength > 0;
    r.maxInput = input ? maxResponseLength : 0;
    r.enterButton = enterButton;
    r.escapeButton = escapeButton;
    PopupAnswer a = RaisePopup(r);
    // The extra byte is for the terminator: a length of 10 needs an 11-byte buffer. The text is
    // copied whichever button closed the popup; without an input field the buffer is left
    // untouched.
    if (input)
        copyBounded(responseBuffer, static_cast<size_t>(maxResponseLength) + 1, a.text);
    return a.result;
}

int FileSelectResolve(const std::string &chosen, const std::string &defaultSpec,
                      bool restrictExtension, std::string *path)
{
    if (path)
        path->clear();
    if (chosen.empty())
        return VAL_NO_FILE_SELECTED;
    std::string p = chosen;
    // The extension includes its dot: "*.log" gives ".log", "data" gives none, and "*.*" counts as
    // none.
    size_t dot = defaultSpec.rfind('.');
    std::string ext = dot == std::string::npos ? std::string() : defaultSpec.substr(dot);
    if (ext == ".*")
        ext.clear();
    auto lower = [](std::string s) {
        for (char &c : s)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return s;
    };
    // Case is ignored: for ".log", "RUN.LOG" is kept, while "run.txt" becomes "run.txt.log".
    if (restrictExtension && !ext.empty() &&
        (p.size() < ext.size() || lower(p.substr(p.size() - ext.size())) != lower(ext)))
        p += ext;
    // Tested after the extension is added; the longest path accepted is 259 bytes, which leaves
    // room for the terminator.
    if (p.size() >= MAX_PATHNAME_LEN)
        return UIE_DIALOG_FAILED;
    std::error_code ec;
    std::filesystem::path fp(p);
    if (std::filesystem::is_directory(fp, ec))
        return UIE_DIALOG_FAILED;
    if (path)
        *path = p;
    return std::filesystem::exists(fp, ec) ? VAL_EXISTING_FILE_SELECTED : VAL_NEW_FILE_SELECTED;
}

int FileSelectPopup(const char *defaultDirectory, const char *defaultFileSpec,
                    const char *fileTypeList, const char *title, int buttonLabel, int,
                    int restrictExtension, int allowCancel, int, char pathName[])
{
    PopupRequest r;
    r.kind = "file";
    r.title = str(title);
    r.defaultName = str(defaultFileSpec);
    r.defaultDir = str(defaultDirectory);
    r.fileTypes = str(fileTypeList);
    r.save = buttonLabel == VAL_SAVE_BUTTON;
    r.restrictExtension = restrictExtension != 0;
    r.allowCancel = allowCancel != 0;
    r.buttons = {r.save ? "Save" : "Load"};
    PopupAnswer a = RaisePopup(r);
    // Emptied before the result is looked at, so a cancel or an error leaves an empty string.
    if (pathName)
        pathName[0] = 0;
    if (a.result > 0) {
        // A responder's path has not been through FileSelectResolve, so its length is tested here;
        // copyBounded would silently cut it.
        if (a.text.size() >= MAX_PATHNAME_LEN)
            return UIE_DIALOG_FAILED;
        copyBounded(pathName, MAX_PATHNAME_LEN, a.text);
    }
    return a.result;
}
