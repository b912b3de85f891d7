#pragma once

// Text that types itself out, a pulsing deadline countdown, a parchment icon
// button and mouse-drag scrolling for horizontal card lists.

#include "shared/widgets/prepared_art.h"

#include <QColor>
#include <QFont>
#include <QPointer>
#include <QTimer>
#include <QVariantAnimation>
#include <QWidget>

#include <functional>

class QAbstractScrollArea;

namespace pelvaro {

// Shows its text one code point at a time: nothing during the start delay,
// then one more character per interval; the skip flag shows everything at once.
// Its size is that of the whole text from the start.
class TypewriterText : public QWidget {
    Q_OBJECT
public:
    struct Options {
        int startDelayMs = 400;
        int intervalMs = 30;
        QFont font;
        QColor color = Qt::black;
        int maxLines = 0;  // 0: no limit
    };

    TypewriterText(QString text, Options options, std::function<void()> onComplete = {}, QWidget* parent = nullptr);

    // A different text starts over; the same text changes nothing.
    void setText(const QString& text);
    // Turning the flag on mid-typing shows the whole text and completes.
    void setSkip(bool skip);
    // Shows the rest of a text still being typed and completes, as its end
    // would (a screen check reads screens once they stop changing).
    Q_INVOKABLE void finishTyping();

    const QString& text() const { return text_; }
    int codePointCount() const { return count_; }
    int shownCount() const { return shown_; }
    bool isWaiting() const { return waiting_; }
    QString visibleText() const;

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void start();
    void step();
    void showWhole();
    void complete();
    QRectF textBounds(int width, const QString& text) const;

    QString text_;
    Options options_;
    std::function<void()> onComplete_;
    QTimer delay_;
    QTimer typing_;
    int count_ = 0;
    int shown_ = 0;
    bool waiting_ = false;
    bool skip_ = false;
};

// The plain variant of online play: no delay, no skip, no callback, four lines at most.
TypewriterText* makeTypewriterTextPlain(const QString& text, const QFont& font, const QColor& color,
                                        int intervalMs = 30, QWidget* parent = nullptr);

// Remaining time to a deadline (epoch milliseconds), updated every 500 ms, with
// an opacity pulse of 400 ms each way between 0.4 and 1.0.
class CountdownPulse : public QWidget {
    Q_OBJECT
public:
    using Clock = std::function<qint64()>;  // epoch milliseconds

    explicit CountdownPulse(qint64 deadlineMs, QWidget* parent = nullptr, Clock clock = {});

    void setDeadline(qint64 deadlineMs);
    qint64 deadline() const { return deadline_; }
    // remaining > 0: seconds = ceil(remaining / 1000), fraction = remaining / 60 000 in 0…1;
    // otherwise both 0 and the timer stops.
    void refresh();
    int seconds() const { return seconds_; }
    qreal fraction() const { return fraction_; }
    bool isTicking() const { return timer_.isActive(); }
    qreal pulseOpacity() const;

    QSize sizeHint() const override { return {56, 56}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    qint64 deadline_;
    Clock clock_;
    QTimer timer_;
    QVariantAnimation pulse_;
    qreal fraction_ = 1.0;
    int seconds_ = 60;
};

// A large parchment button with one icon, used in page headers.
class IconActionButton : public QWidget {
    Q_OBJECT
public:
    IconActionButton(uint icon, std::function<void()> onTap, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QString lookKey() const;
    void paintLook(QPainter& p);

    uint icon_;
    std::function<void()> onTap_;
    bool pressed_ = false;
    // Its shadow's blur and the large glyph cost milliseconds in a first frame.
    PreparedArt look_;
};

// Lets the mouse drag a scroll area's content, as touch does.
void enableDesktopDragScroll(QAbstractScrollArea* area);

}  // namespace pelvaro
