// Our own control widgets, known to the panel loader by class name:
// KorvoLed, KorvoNumeric, KorvoTextMessage, KorvoPictureRing, KorvoTimer
// and the placeholder KorvoStripChart (replaced through RegisterCustomControl).
#pragma once

#include <QColor>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QPixmap>
#include <QRegion>
#include <QStringList>
#include <QTimer>
#include <QWidget>

class QBackingStore;
class QWindow;

#include <climits>
#include <functional>
#include <vector>

// A round lamp: on/off value, on and off colours.
class KorvoLed : public QWidget {
    Q_OBJECT
    Q_PROPERTY(bool on READ isOn WRITE setOn)
    Q_PROPERTY(QColor onColor READ onColor WRITE setOnColor)
    Q_PROPERTY(QColor offColor READ offColor WRITE setOffColor)
public:
    explicit KorvoLed(QWidget *parent = nullptr);
    bool isOn() const { return on_; }
    void setOn(bool on);
    QColor onColor() const { return onColor_; }
    void setOnColor(const QColor &c);
    QColor offColor() const { return offColor_; }
    void setOffColor(const QColor &c);
    QSize sizeHint() const override { return {16, 16}; }
protected:
    void paintEvent(QPaintEvent *) override;
private:
    bool on_ = false;
    QColor onColor_{Qt::red};
    QColor offColor_{0x40, 0x40, 0x40};
};

// A numeric input or readout. The value is a double; the data type
// (dynamic property korvoType) decides what the program reads and writes.
class KorvoNumeric : public QDoubleSpinBox {
    Q_OBJECT
    Q_PROPERTY(bool indicator READ isIndicator WRITE setIndicator)
    Q_PROPERTY(int precision READ decimals WRITE setDecimals)
public:
    explicit KorvoNumeric(QWidget *parent = nullptr);
    bool isIndicator() const { return indicator_; }
    void setIndicator(bool on);
private:
    bool indicator_ = false;
};

// A text message: a label that by default grows to fit its text.
//
// In picture mode (for a text that moves, such as a scrolling banner) it
// draws itself once into a picture and then paints from that picture: a
// repaint of a strip of it then costs a copy of that strip, not the layout
// of the whole text. The picture is drawn again when the text, size, font,
// palette or style changes.
//
// Sliding (in picture mode): the widget stays where it is, over the row the
// text stands in, across its parent's width, and the text, at its own size,
// is drawn from its picture at the position given, repainted at once. A
// step of a scrolling text is then one copy into the window, with no widget
// moved and no paint left for the event loop.
class KorvoTextMessage : public QLabel {
    Q_OBJECT
    Q_PROPERTY(bool sizeToText READ sizeToText WRITE setSizeToText)
public:
    explicit KorvoTextMessage(QWidget *parent = nullptr);
    ~KorvoTextMessage() override;
    bool sizeToText() const { return sizeToText_; }
    void setSizeToText(bool on) { sizeToText_ = on; }
    bool pictureMode() const { return pictureMode_; }
    void setPictureMode(bool on);
    // Starts sliding (picture mode on) with the text where it stands now;
    // the widget takes the text's row across its parent.
    void setSliding(bool on);
    bool sliding() const { return sliding_; }
    // The text's top left in the parent while sliding; repaints at once.
    void slideTextTo(const QPoint &pos);
    QPoint textPos() const { return textPos_; }
    QSize textSize() const { return textSize_; }
    // Steps copied straight into the window's store (for tests and tools);
    // the others went through the paint system.
    int windowCopies() const { return windowCopies_; }
    // Of those, the steps that moved the row in place.
    int copiesInPlace() const { return copiesInPlace_; }
protected:
    void paintEvent(QPaintEvent *e) override;
    void changeEvent(QEvent *e) override;
private:
    bool sizeToText_ = true;
    bool pictureMode_ = false;
    bool pictureCurrent() const;
    void drawPicture();
    bool drawingPicture_ = false;
    bool redrawPosted_ = false;
    QPixmap picture_;
    QString pictureText_;
    bool sliding_ = false;
    QPoint textPos_;
    QSize textSize_;
    int windowCopies_ = 0;
    int copiesInPlace_ = 0;
    QImage pictureImage_;  // the picture's pixels, for copying them into the window
    quint32 pictureFill_ = 0;  // the background they were read against
    QRect pictureInk_;         // where they differ from it
    void paintSliding(const QRect &r);
    bool copyToWindow(const QRect &changed);
    // Where a copy goes: the window's store, its image, this widget's place
    // in it and the background beside the text. It holds for the steps
    // that follow while the whole widget is clear and nothing in the
    // windows has changed since (the count of their changes then).
    struct Target {
        QBackingStore *store = nullptr;
        QWindow *handle = nullptr;
        QImage *image = nullptr;
        QPoint origin;
        quint32 fill = 0;
        quint64 changes = 0;
        bool holds = false;
    };
    Target target_;
    QRegion copyRegion_;  // the last copy's, kept for the next of the same place
    bool findTarget(const QRect &changed);
    bool copyInto(const QRect &changed);
    // What the window's store shows of this widget since the last copy into
    // it: the text's position, the store's pixels and where the widget's
    // dirty part landed (NOWHERE once anything else drew here).
    static constexpr QPoint NOWHERE{INT_MIN, INT_MIN};
    QPoint storeShows_ = NOWHERE;
    const uchar *storeBits_ = nullptr;
    QPoint storeOrigin_;
};

// Shows one of a list of pictures (property "images": file names relative
// to the panel file's folder). The value is the index of the picture shown.
class KorvoPictureRing : public QLabel {
    Q_OBJECT
    Q_PROPERTY(QStringList images READ images WRITE setImages)
    Q_PROPERTY(int index READ index WRITE setIndex)
public:
    explicit KorvoPictureRing(QWidget *parent = nullptr);
    QStringList images() const { return images_; }
    void setImages(const QStringList &files);
    int count() const { return static_cast<int>(pixmaps_.size()); }
    int index() const { return index_; }
    void setIndex(int i);
    // Folder the image names are relative to; set by the loader.
    void setBaseDir(const QString &dir);
private:
    void reload();
    QStringList images_;
    QString baseDir_;
    std::vector<QPixmap> pixmaps_;
    int index_ = 0;
};

// An invisible timer control: ticks every "interval" seconds while
// "timerEnabled" is set. A tick that arrives while the handler of the previous
// one is still running (in a nested event loop) is dropped.
class KorvoTimer : public QWidget {
    Q_OBJECT
    Q_PROPERTY(double interval READ interval WRITE setInterval)
    Q_PROPERTY(bool timerEnabled READ timerEnabled WRITE setTimerEnabled)
public:
    explicit KorvoTimer(QWidget *parent = nullptr);
    double interval() const { return interval_; }
    void setInterval(double seconds);
    bool timerEnabled() const { return enabled_; }
    void setTimerEnabled(bool on);
    void setTickHandler(std::function<void()> h) { handler_ = std::move(h); }
    int droppedTicks() const { return dropped_; }
    // One tick now, as the timer would deliver it.
    void fire() { tick(); }
private:
    void tick();
    QTimer timer_;
    double interval_ = 0.5;
    bool enabled_ = true;
    bool inTick_ = false;
    int dropped_ = 0;
    std::function<void()> handler_;
};

// Stand-in for the strip chart until the chart module registers its class.
class KorvoStripChart : public QWidget {
    Q_OBJECT
public:
    explicit KorvoStripChart(QWidget *parent = nullptr) : QWidget(parent) {}
};
