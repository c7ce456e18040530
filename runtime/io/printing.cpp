/*
 * Prints text files and panel controls through Qt, on a printer or into a PDF file. PrintTextFile
 * and PrintCtrl hand their work to the interface thread and return its result, while the attribute
 * functions only read or change the shared settings under settingsMutex. A print job takes one
 * copy of the settings, picks its target in choosePrinter, applies the page settings and only then
 * starts the painter. Settings changed during a job therefore affect later jobs only.
 */
#include "printing.h"

#include "interface.h"
#include "panels.h"
#include "stripchart.h"
#include "ui_internal.h"

#include <QFile>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QPageLayout>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QWidget>

#include <algorithm>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

using namespace korvo_ui;

namespace {
struct PrintSettings {
    int orientation = VAL_PORTRAIT;
    int areaHeight = VAL_USE_PRINTER_DEFAULT;
    int areaWidth = VAL_USE_PRINTER_DEFAULT;
    std::string font;
};
std::mutex settingsMutex;
PrintSettings settings;

// Returns a copy, so a job does not hold the mutex while it paints or shows a dialog.
PrintSettings current()
{
    std::lock_guard<std::mutex> g(settingsMutex);
    return settings;
}

const char *pdfTarget()
{
    const char *p = std::getenv("KORVO_PRINT_TO_PDF");
    return p && *p ? p : nullptr;
}

// Points the printer at the PDF file, the given file or the default printer.
int choosePrinter(QPrinter &printer, const char *fileName, bool *toFile)
{
    *toFile = true;
    // The order matters: a file name given by the caller wins over the environment, and the
    // environment over the default printer. toFile stays true in the first two cases, which keeps
    // printCtrl from showing the print dialog.
    if (fileName && *fileName) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromLocal8Bit(fileName));
        return 0;
    }
    if (const char *pdf = pdfTarget()) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromLocal8Bit(pdf));
        return 0;
    }
    *toFile = false;
    QPrinterInfo def = QPrinterInfo::defaultPrinter();
    if (def.isNull())
        return UIE_NO_PRINTER;
    printer.setPrinterName(def.printerName());
    return 0;
}

void applySettings(QPrinter &printer, const PrintSettings &s)
{
    printer.setPageOrientation(s.orientation == VAL_LANDSCAPE ? QPageLayout::Landscape
                                                              : QPageLayout::Portrait);
    // One of the two set to VAL_USE_ENTIRE_PAPER is enough to put the origin at the paper's edge
    // instead of at the margins.
    bool entire = s.areaHeight == VAL_USE_ENTIRE_PAPER || s.areaWidth == VAL_USE_ENTIRE_PAPER;
    printer.setFullPage(entire);
}

QFont printFont(const PrintSettings &s)
{
    QFont f = s.font.empty() ? QFontDatabase::systemFont(QFontDatabase::FixedFont)
                             : QFont(QString::fromStdString(s.font));
    f.setPointSize(10);
    return f;
}

// Splits the bytes at LF and drops every CR. A form feed becomes an entry of its own that
// printText takes as a page break: "a", form feed, "b" gives three entries. Empty lines are kept,
// but an LF at the very end adds no further line.
std::vector<QString> readLines(const QByteArray &data)
{
    std::vector<QString> lines;
    std::string cur;
    auto flush = [&] {
        std::string expanded;
        for (char c : cur) {
            // Fills up to the next multiple of 8: after 3 characters it adds 5 spaces, after 8 it
            // adds 8.
            if (c == '\t')
                expanded.append(8 - expanded.size() % 8, ' ');
            else
                expanded += c;
        }
        lines.push_back(fromCp1252(expanded));
        cur.clear();
    };
    for (qsizetype i = 0; i < data.size(); ++i) {
        char c = data[i];
        if (c == '\r')
            continue;
        if (c == '\n')
            flush();
        else if (c == '\f') {
            flush();
            lines.push_back(QStringLiteral("\f"));
        } else
            cur += c;
    }
    if (!cur.empty())
        flush();
    return lines;
}

int printText(const char *fileName)
{
    QFile f(QString::fromLocal8Bit(fileName ? fileName : ""));
    if (!fileName || !*fileName || !f.open(QIODevice::ReadOnly))
        return UIE_CANNOT_OPEN_FILE;
    std::vector<QString> lines = readLines(f.readAll());
    PrintSettings s = current();
    QPrinter printer(QPrinter::HighResolution);
    bool toFile = false;
    if (int rc = choosePrinter(printer, nullptr, &toFile))
        return rc;
    applySettings(printer, s);
    printer.setDocName(QString::fromLocal8Bit(fileName));
    QPainter p;
    if (!p.begin(&printer))
        return UIE_PRINT_FAILED;
    p.setFont(printFont(s));
    // Measured for the printer, not the screen, so widths and heights are in the same units as
    // area.
    QFontMetrics fm(p.font(), &printer);
    QRect area = p.viewport();
    int lineH = fm.lineSpacing();
    // y is the baseline of the next line, so the first one lies an ascent below the top edge.
    int y = fm.ascent();
    auto newPage = [&] {
        printer.newPage();
        y = fm.ascent();
    };
    for (const QString &line : lines) {
        if (line == QStringLiteral("\f")) {
            newPage();
            continue;
        }
        // Long lines wrap at the right edge.
        QString rest = line;
        // Runs at least once, so an empty line still moves y down. n stops at 1 even if that
        // character is too wide, which guarantees progress and an end to the loop.
        do {
            int n = rest.size();
            while (n > 1 && fm.horizontalAdvance(rest.left(n)) > area.width())
                --n;
            if (y + fm.descent() > area.height())
                newPage();
            p.drawText(0, y, rest.left(n));
            y += lineH;
            rest = rest.mid(n);
        } while (!rest.isEmpty());
    }
    return p.end() ? 0 : UIE_PRINT_FAILED;
}

int printCtrl(int panel, int control, const char *fileName, int scaling, int confirmDialog)
{
    QWidget *w = ControlWidget(panel, control);
    if (!w)
        return PanelWidget(panel) ? UIE_INVALID_CONTROL : UIE_INVALID_PANEL;
    PrintSettings s = current();
    QPrinter printer(QPrinter::HighResolution);
    bool toFile = false;
    if (int rc = choosePrinter(printer, fileName, &toFile))
        return rc;
    applySettings(printer, s);
    // Shown before the painter begins, because the user may change the printer and the page there,
    // and area is measured from the result.
    if (confirmDialog && !toFile) {
        QPrintDialog dlg(&printer);
        if (dlg.exec() != QDialog::Accepted)
            return UIE_PRINT_CANCELLED;
    }
    QPainter p;
    if (!p.begin(&printer))
        return UIE_PRINT_FAILED;
    QRect area = p.viewport();
    QSize size = w->size();
    // Also keeps the divisions below from dividing by zero.
    if (size.isEmpty()) {
        p.end();
        return UIE_PRINT_FAILED;
    }
    double sx = static_cast<double>(area.width()) / size.width();
    double sy = static_cast<double>(area.height()) / size.height();
    // Full page takes the smaller factor to keep the proportions: an area of 4800 x 6600 and a
    // control of 400 x 300 give 12 and 22, so 12 is used. Otherwise the control keeps its screen
    // size: a 1200 dpi printer against 96 dpi gives 12.5 device dots per pixel.
    double k = scaling == VAL_FULLPAGE ? std::min(sx, sy)
                                       : printer.resolution() / std::max(1.0, w->logicalDpiX() * 1.0);
    if (auto *chart = qobject_cast<StripChartWidget *>(w)) {
        // A chart is drawn anew on the printer's painter: lines and text
        // stay sharp at any size, and the labels stay text.
        const QRect target(0, 0, std::max(1, int(size.width() * k)), std::max(1, int(size.height() * k)));
        RenderStripChart(chart, p, target);
    } else {
        // Other controls print as Qt renders them (pictures for some).
        p.scale(k, k);
        w->render(&p, QPoint(), QRegion(), QWidget::DrawChildren);
    }
    return p.end() ? 0 : UIE_PRINT_FAILED;
}

// The type read from ap depends on the attribute: ATTR_PRINT_FONT takes a const char *, anything
// else an int, unknown attributes included. A null font becomes the empty name, for which
// printFont uses the system's fixed-width font.
int setAttr(int attribute, va_list ap)
{
    std::lock_guard<std::mutex> g(settingsMutex);
    if (attribute == ATTR_PRINT_FONT) {
        const char *f = va_arg(ap, const char *);
        settings.font = f ? f : "";
        return 0;
    }
    int v = va_arg(ap, int);
    switch (attribute) {
    case ATTR_ORIENTATION:
        if (v != VAL_PORTRAIT && v != VAL_LANDSCAPE)
            return UIE_INVALID_VALUE;
        settings.orientation = v;
        return 0;
    case ATTR_PRINT_AREA_HEIGHT: settings.areaHeight = v; return 0;
    case ATTR_PRINT_AREA_WIDTH: settings.areaWidth = v; return 0;
    default: return UIE_INVALID_ATTRIBUTE;
    }
}
} // namespace

// The lambda refers to locals, so RunOnInterfaceThread has to be finished with it before it
// returns. rc keeps UIE_NOT_INITIALISED if the lambda is not run. The second parameter is not
// used.
int PrintTextFile(const char *fileName, const char *)
{
    int rc = UIE_NOT_INITIALISED;
    std::string name = fileName ? fileName : "";
    RunOnInterfaceThread([&] { rc = printText(name.c_str()); });
    return rc;
}

// A null fileName becomes an empty one, which makes choosePrinter go on to the environment or the
// default printer.
int PrintCtrl(int panel, int control, const char *fileName, int scaling, int confirmDialog)
{
    int rc = UIE_NOT_INITIALISED;
    std::string name = fileName ? fileName : "";
    RunOnInterfaceThread([&] { rc = printCtrl(panel, control, name.c_str(), scaling, confirmDialog); });
    return rc;
}

// What value must point to depends on the attribute: an int for the orientation and the two area
// sizes, a char buffer for ATTR_PRINT_FONT, which receives the name with its terminating zero.
int GetPrintAttribute(int attribute, void *value)
{
    if (!value)
        return UIE_INVALID_VALUE;
    PrintSettings s = current();
    switch (attribute) {
    case ATTR_ORIENTATION: *static_cast<int *>(value) = s.orientation; return 0;
    case ATTR_PRINT_AREA_HEIGHT: *static_cast<int *>(value) = s.areaHeight; return 0;
    case ATTR_PRINT_AREA_WIDTH: *static_cast<int *>(value) = s.areaWidth; return 0;
    case ATTR_PRINT_FONT: std::memcpy(value, s.font.c_str(), s.font.size() + 1); return 0;
    default: return UIE_INVALID_ATTRIBUTE;
    }
}

int SetPrintAttribute(int attribute, ...)
{
    va_list ap;
    va_start(ap, attribute);
    int rc = setAttr(attribute, ap);
    va_end(ap);
    return rc;
}

int SetPrintAttributeEx(int attribute, ...)
{
    va_list ap;
    va_start(ap, attribute);
    int rc = setAttr(attribute, ap);
    va_end(ap);
    return rc;
}

// Returns whole sentences as literals, which the caller must not free or change.
const char *GetUILErrorString(int errorCode)
{
    switch (errorCode) {
    case UIE_NO_ERROR: return "No error.";
    case UIE_NOT_INITIALISED: return "The user interface is not running.";
    case UIE_FILE_NOT_FOUND: return "The panel file was not found.";
    case UIE_BAD_FILE: return "The panel file is damaged or not a panel file.";
    case UIE_NO_SUCH_PANEL: return "The panel is not in the panel file.";
    case UIE_NO_ID_TABLE: return "The panel file has no table of constants.";
    case UIE_INVALID_PANEL: return "The panel handle is not valid.";
    case UIE_INVALID_CONTROL: return "The control is not on this panel.";
    case UIE_INVALID_ATTRIBUTE: return "The attribute does not apply here.";
    case UIE_WRONG_CONTROL_TYPE: return "The operation does not apply to this kind of control.";
    case UIE_INDEX_OUT_OF_RANGE: return "The index is out of range.";
    case UIE_LIST_EMPTY: return "The list is empty.";
    case UIE_INVALID_VALUE: return "The value is not valid here.";
    case UIE_INVALID_MENU: return "The menu bar or menu item is not valid.";
    case UIE_NOT_A_POPUP: return "No popup is installed.";
    case UIE_INPUT_BLOCKED: return "The control does not take input now.";
    case UIE_NO_CALLBACK: return "No callback is installed.";
    case UIE_NO_PRINTER: return "No printer is available. Set up a default printer and try again.";
    case UIE_PRINT_CANCELLED: return "Printing was cancelled.";
    case UIE_PRINT_FAILED: return "The printer could not print.";
    case UIE_CANNOT_OPEN_FILE: return "The file to print could not be opened.";
    case UIE_DIALOG_FAILED: return "The dialog failed (the path may be too long).";
    default: return "Unknown user interface error.";
    }
}
