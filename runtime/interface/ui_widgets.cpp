#include "ui_widgets.h"

#include <QBackingStore>
#include <QCoreApplication>
#include <QDir>
#include <QWindow>
#include <QEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>

#include <algorithm>
#include <cmath>
#include <cstring>

KorvoLed::KorvoLed(QWidget *parent) : QWidget(parent) {}

void KorvoLed::setOn(bool on)
{
    if (on_ != on) {
        on_ = on;
        update();
    }
}

void KorvoLed::setOnColor(const QColor &c)
{
    onColor_ = c;
    update();
}

void KorvoLed::setOffColor(const QColor &c)
{
    offColor_ = c;
    update();
}

void KorvoLed::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    int d = std::max(2, std::min(width(), height()) - 2);
    QRectF r((width() - d) / 2.0, (height() - d) / 2.0, d, d);
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(on_ ? onColor_ : offColor_);
    p.drawEllipse(r);
}

KorvoNumeric::KorvoNumeric(QWidget *parent) : QDoubleSpinBox(parent)
{
    setRange(-1e9, 1e9);
    setDecimals(0);
    setKeyboardTracking(true);
}

void KorvoNumeric::setIndicator(bool on)
{
    indicator_ = on;
    setReadOnly(on);
    setButtonSymbols(on ? QAbstractSpinBox::NoButtons : QAbstractSpinBox::UpDownArrows);
    setFocusPolicy(on ? Qt::NoFocus : Qt::StrongFocus);
}

namespace {
// What may have changed the windows since a count was read: every event
// of the application's objects but timers and posted calls, which change
// nothing by themselves (what they do sends the events of its own). A
// move, resize, show, hide, restacking, new child, palette, paint or
// exposure of any widget or window counts. Watched while a text slides.
class WindowChanges : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject *, QEvent *e) override
    {
        const QEvent::Type t = e->type();
        if (t != QEvent::Timer && t != QEvent::MetaCall)
            ++count;
        return false;
    }
    quint64 count = 1;
    int users = 0;
};
// Interface thread; the application's child, so it goes with it.
QPointer<WindowChanges> windowChanges;

void watchWindowChanges(bool on)
{
    if (on) {
        QCoreApplication *app = QCoreApplication::instance();
        if (!windowChanges && app) {
            windowChanges = new WindowChanges(app);
            app->installEventFilter(windowChanges);
        }
        if (windowChanges)
            ++windowChanges->users;
    } else if (windowChanges && --windowChanges->users == 0) {
        delete windowChanges;  // leaves the application's filters as it goes
        windowChanges = nullptr;
    }
}

// 0 when nothing counts them: no step may then trust an earlier look.
quint64 windowChangeCount() { return windowChanges ? windowChanges->count : 0; }
} // namespace

KorvoTextMessage::KorvoTextMessage(QWidget *parent) : QLabel(parent) {}

KorvoTextMessage::~KorvoTextMessage()
{
    if (sliding_)
        watchWindowChanges(false);
}

void KorvoTextMessage::setPictureMode(bool on)
{
    pictureMode_ = on;
    picture_ = QPixmap();
    if (!on && sliding_)
        setSliding(false);
    if (on)
        drawPicture();
    update();
}

void KorvoTextMessage::setSliding(bool on)
{
    if (on == sliding_)
        return;
    storeShows_ = NOWHERE;
    target_ = {};
    watchWindowChanges(on);
    if (on) {
        textPos_ = pos();
        textSize_ = size();
        pictureMode_ = true;
        picture_ = QPixmap();
        pictureText_ = text();
        sliding_ = true;
        drawPicture();
        const int parentWidth = parentWidget() ? parentWidget()->width() : width();
        setGeometry(0, textPos_.y(), parentWidth, textSize_.height());
        // What is not the text is the parent's own background.
        const QWidget *p = parentWidget();
        setAttribute(Qt::WA_OpaquePaintEvent, p && p->autoFillBackground());
    } else {
        sliding_ = false;
        picture_ = QPixmap();
        setAttribute(Qt::WA_OpaquePaintEvent, false);
        setGeometry(QRect(textPos_, textSize_));
    }
    update();
}

void KorvoTextMessage::slideTextTo(const QPoint &pos)
{
    if (!sliding_ || pos == textPos_)
        return;
    const QRect before(textPos_ - this->pos(), textSize_);
    textPos_ = pos;
    if (!isVisible())
        return;
    // What the text covered and covers now, within the widget.
    const QRect dirty = before.united(QRect(textPos_ - this->pos(), textSize_)) & rect();
    if (!copyToWindow(dirty))
        repaint(dirty);
}

bool KorvoTextMessage::copyToWindow(const QRect &changed)
{
    // Only an opaque text on an opaque background, at one device pixel a
    // pixel, into a window whose store is an image of 32-bit pixels; else
    // the paint system draws it.
    if (changed.isEmpty() || picture_.isNull() || pictureText_ != text() ||
        !testAttribute(Qt::WA_OpaquePaintEvent) || !updatesEnabled() || graphicsEffect())
        return false;
    // With nothing changed in the windows since the last look (and the
    // store's pixels where the last copy left them), the store, the place
    // and the background it found hold still.
    const bool still = target_.holds && target_.changes == windowChangeCount() &&
                       storeBits_ == target_.image->constBits() && !pictureImage_.isNull();
    if (!still && !findTarget(changed))
        return false;
    return copyInto(changed);
}

bool KorvoTextMessage::findTarget(const QRect &changed)
{
    target_ = {};
    QWidget *win = window();
    if (win == this)
        return false;
    QBackingStore *store = win->backingStore();
    QWindow *handle = win->windowHandle();
    QPaintDevice *device = store ? store->paintDevice() : nullptr;
    if (!handle || !handle->isExposed() || !device || device->devType() != QInternal::Image ||
        static_cast<QImage *>(device)->devicePixelRatio() != 1.0 || picture_.devicePixelRatio() != 1.0)
        return false;
    // Nothing may lie over it: a control above, or a parent that clips it,
    // leaves the step to the paint system, which keeps them in their order.
    // Each level is looked at in its parent's own coordinates. Where the
    // whole widget is clear, the steps that follow may trust that until
    // anything changes in the windows.
    auto *image = static_cast<QImage *>(device);
    auto clear = [&](QRect covered) {
        for (const QWidget *w = this, *parent = nullptr; w != win; w = parent) {
            parent = w->parentWidget();
            if (!parent)
                return false;
            covered.translate(w->pos());
            if (!parent->rect().contains(covered))
                return false;
            const QObjectList &kids = parent->children();
            for (qsizetype i = kids.indexOf(const_cast<QWidget *>(w)) + 1; i < kids.size(); ++i) {
                if (!kids[i]->isWidgetType())
                    continue;
                const auto *s = static_cast<const QWidget *>(kids[i]);
                if (!s->isWindow() && s->isVisible() && s->geometry().intersects(covered))
                    return false;
            }
        }
        return image->rect().contains(covered);
    };
    const QImage::Format f = image->format();
    if (f != QImage::Format_RGB32 && f != QImage::Format_ARGB32_Premultiplied && f != QImage::Format_ARGB32)
        return false;
    const bool wholeClear = clear(rect());
    if (!wholeClear && !clear(changed))
        return false;
    const QPoint origin = mapTo(win, QPoint());  // this widget's place in the window
    const QWidget *parent = parentWidget();
    const QColor back = parent->palette().color(parent->backgroundRole());
    const quint32 fill = back.rgba();
    if (pictureImage_.isNull() || pictureFill_ != fill) {
        pictureImage_ = picture_.toImage().convertToFormat(QImage::Format_RGB32);
        pictureFill_ = fill;
        // Where the picture differs from the background beside it.
        QRect ink;
        for (int y = 0; y < pictureImage_.height(); ++y) {
            const auto *line = reinterpret_cast<const quint32 *>(pictureImage_.constScanLine(y));
            for (int x = 0; x < pictureImage_.width(); ++x)
                if ((line[x] | 0xff000000u) != fill)
                    ink |= QRect(x, y, 1, 1);
        }
        pictureInk_ = ink;
    }
    if (back.alpha() != 255 || pictureImage_.hasAlphaChannel())
        return false;
    const quint64 changes = windowChangeCount();
    target_ = {store, handle, image, origin, fill, changes, wholeClear && changes != 0};
    return true;
}

bool KorvoTextMessage::copyInto(const QRect &changed)
{
    QBackingStore *store = target_.store;
    QImage *image = target_.image;
    const QPoint origin = target_.origin;
    const quint32 fill = target_.fill;

    // The copy: the text's pixels where it stands, the background beside it.
    // When the store still shows this widget as the last copy left it, with
    // the text a pixel to the right (the step of a scrolling text), the
    // pixels that differ from the background move left by a pixel in place
    // and only the last column is drawn: the picture is not read again, and
    // the rows and columns of background alone are left as they are.
    const QRect text(textPos_ - pos(), textSize_);
    const bool inPlace = storeShows_ == textPos_ + QPoint(1, 0) && storeBits_ == image->constBits() &&
                         storeOrigin_ == origin;
    const QRect dirty =
        inPlace ? changed & pictureInk_.translated(text.topLeft()).adjusted(0, 0, 1, 0) : changed;
    const QRect target(origin + dirty.topLeft(), dirty.size());
    if (target != copyRegion_.boundingRect() || copyRegion_.rectCount() != 1)
        copyRegion_ = QRegion(target);
    const QRegion &region = copyRegion_;
    store->beginPaint(region);
    uchar *bits = image->bits();
    const qsizetype stride = image->bytesPerLine();
    const int from = std::clamp(text.left(), dirty.left(), dirty.right() + 1);
    const int to = std::clamp(text.right() + 1, dirty.left(), dirty.right() + 1);
    for (int y = dirty.top(); y <= dirty.bottom(); ++y) {
        auto *row = reinterpret_cast<quint32 *>(bits + (target.top() + y - dirty.top()) * stride) + target.left();
        const bool inText = y >= text.top() && y <= text.bottom() && to > from;
        const auto *source =
            inText ? reinterpret_cast<const quint32 *>(pictureImage_.constScanLine(y - text.top())) : nullptr;
        if (inPlace) {
            const int last = dirty.right() - dirty.left();
            std::memmove(row, row + 1, size_t(last) * 4);
            row[last] = inText && dirty.right() < to ? source[dirty.right() - text.left()] : fill;
            continue;
        }
        for (int x = dirty.left(); x < (inText ? from : dirty.right() + 1); ++x)
            row[x - dirty.left()] = fill;
        if (!inText)
            continue;
        std::memcpy(row + (from - dirty.left()), source + (from - text.left()), size_t(to - from) * 4);
        for (int x = to; x <= dirty.right(); ++x)
            row[x - dirty.left()] = fill;
    }
    store->endPaint();
    store->flush(region, target_.handle);
    storeShows_ = textPos_;
    storeBits_ = image->constBits();
    storeOrigin_ = origin;
    ++windowCopies_;
    copiesInPlace_ += inPlace ? 1 : 0;
    return true;
}

bool KorvoTextMessage::pictureCurrent() const
{
    const QSize shown = sliding_ ? textSize_ : size();
    return !picture_.isNull() && picture_.size() == shown * devicePixelRatioF() && pictureText_ == text();
}

void KorvoTextMessage::drawPicture()
{
    if (!pictureMode_ || pictureCurrent())
        return;
    const qreal ratio = devicePixelRatioF();
    if (sliding_) {
        // The widget is not the text's size now: a label like this one, of
        // the text's own size, draws the picture.
        KorvoTextMessage label;
        label.setStyleSheet(styleSheet());
        label.setFont(font());
        label.setPalette(palette());
        label.setAutoFillBackground(autoFillBackground());
        label.setAlignment(alignment());
        label.setMargin(margin());
        label.setIndent(indent());
        label.setContentsMargins(contentsMargins());
        label.setTextFormat(textFormat());
        label.setEnabled(isEnabled());
        label.setText(text());
        if (pictureText_ != text() && sizeToText_)
            textSize_ = label.sizeHint();  // a new text keeps fitting its size
        label.resize(textSize_);
        QPixmap picture(textSize_ * ratio);
        picture.setDevicePixelRatio(ratio);
        // A text on a background of its own is opaque: each step is then a
        // plain copy of its pixels, with no blending.
        picture.fill(autoFillBackground() ? palette().color(backgroundRole()) : QColor(Qt::transparent));
        label.render(&picture, QPoint(), QRegion(label.rect()), QWidget::DrawWindowBackground);
        picture_ = picture;
        pictureImage_ = QImage();
        pictureText_ = text();
        storeShows_ = NOWHERE;
        return;
    }
    if (size().isEmpty())
        return;
    // What the label itself draws, background included, once.
    QPixmap picture(size() * ratio);
    picture.setDevicePixelRatio(ratio);
    picture.fill(Qt::transparent);
    drawingPicture_ = true;
    render(&picture, QPoint(), QRegion(rect()), QWidget::DrawWindowBackground);
    drawingPicture_ = false;
    picture_ = picture;
    pictureText_ = text();
}

void KorvoTextMessage::changeEvent(QEvent *e)
{
    switch (e->type()) {
    case QEvent::FontChange:
    case QEvent::PaletteChange:
    case QEvent::StyleChange:
    case QEvent::EnabledChange:
        picture_ = QPixmap();
        pictureImage_ = QImage();
        storeShows_ = NOWHERE;
        break;
    default:
        break;
    }
    QLabel::changeEvent(e);
}

void KorvoTextMessage::paintSliding(const QRect &r)
{
    drawPicture();
    QPainter p(this);
    const QRect text(textPos_ - pos(), textSize_);
    const QRect shown = r & text;
    if (testAttribute(Qt::WA_OpaquePaintEvent) && shown != r) {
        // What the text does not cover: the strips left and right of it.
        const QWidget *parent = parentWidget();
        const QBrush back = parent->palette().brush(parent->backgroundRole());
        const QRect left(r.left(), r.top(), std::min(r.right() + 1, text.left()) - r.left(), r.height());
        const QRect right(std::max(r.left(), text.right() + 1), r.top(),
                          r.right() + 1 - std::max(r.left(), text.right() + 1), r.height());
        if (left.width() > 0)
            p.fillRect(left, back);
        if (right.width() > 0)
            p.fillRect(right, back);
        if (shown.isEmpty() && text.top() > r.top())
            p.fillRect(r, back);
    }
    if (shown.isEmpty())
        return;
    const qreal ratio = devicePixelRatioF();
    if (!picture_.hasAlphaChannel())
        p.setCompositionMode(QPainter::CompositionMode_Source);
    p.drawPixmap(shown, picture_,
                 QRectF(QPointF(shown.topLeft() - text.topLeft()) * ratio, QSizeF(shown.size()) * ratio));
}

void KorvoTextMessage::paintEvent(QPaintEvent *e)
{
    storeShows_ = NOWHERE;  // the paint system drew here: the next copy is whole
    if (sliding_) {
        paintSliding(e->rect());
        return;
    }
    if (!pictureMode_ || drawingPicture_ || !pictureCurrent()) {
        QLabel::paintEvent(e);
        // A picture cannot be drawn while the widget paints: draw it next.
        if (pictureMode_ && !drawingPicture_ && !redrawPosted_) {
            redrawPosted_ = true;
            QTimer::singleShot(0, this, [this] {
                redrawPosted_ = false;
                drawPicture();
            });
        }
        return;
    }
    QPainter p(this);
    const QRect r = e->rect();
    const qreal ratio = devicePixelRatioF();
    p.drawPixmap(r, picture_, QRectF(QPointF(r.topLeft()) * ratio, QSizeF(r.size()) * ratio));
}

KorvoPictureRing::KorvoPictureRing(QWidget *parent) : QLabel(parent)
{
    setAlignment(Qt::AlignCenter);
}

void KorvoPictureRing::setImages(const QStringList &files)
{
    images_ = files;
    reload();
}

void KorvoPictureRing::setBaseDir(const QString &dir)
{
    baseDir_ = dir;
    reload();
}

void KorvoPictureRing::reload()
{
    pixmaps_.clear();
    for (const QString &f : images_) {
        QString path = QDir::isAbsolutePath(f) || baseDir_.isEmpty() ? f : QDir(baseDir_).filePath(f);
        pixmaps_.emplace_back(path);
    }
    setIndex(std::clamp(index_, 0, std::max(0, count() - 1)));
}

void KorvoPictureRing::setIndex(int i)
{
    if (i < 0 || (count() > 0 && i >= count()))
        return;
    index_ = i;
    if (count() > 0)
        setPixmap(pixmaps_[static_cast<size_t>(i)]);
}

KorvoTimer::KorvoTimer(QWidget *parent) : QWidget(parent)
{
    setVisible(false);
    setAttribute(Qt::WA_DontShowOnScreen);
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, [this] { tick(); });
}

void KorvoTimer::setInterval(double seconds)
{
    interval_ = seconds;
    timer_.setInterval(static_cast<int>(std::lround(std::max(0.001, seconds) * 1000.0)));
}

void KorvoTimer::setTimerEnabled(bool on)
{
    enabled_ = on;
    if (on) {
        setInterval(interval_);
        timer_.start();
    } else {
        timer_.stop();
    }
}

void KorvoTimer::tick()
{
    if (inTick_) {
        ++dropped_;
        return;
    }
    if (!handler_)
        return;
    inTick_ = true;
    handler_();
    inTick_ = false;
}
