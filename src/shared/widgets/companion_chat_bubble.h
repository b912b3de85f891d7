#pragma once

// The companion's speech bubble: the text typed out after an entrance, or the
// three typing dots, with her round portrait beside it when asked.

#include "shared/coach_marks/coach_clock.h"
#include "shared/widgets/speech_bubble_border.h"

#include <QImage>
#include <QPixmap>
#include <QTextLayout>
#include <QWidget>

#include <functional>
#include <memory>

namespace pelvaro {

class AppLocalizations;

// Three dots lighting up one after the other on a 960 ms cycle.
struct TypingIndicator {
    static constexpr int cycleMs = 960;
    static constexpr qreal dotSize = 7;
    static constexpr qreal dotGap = 3;  // each side
    // Opacity of dot i (0…2) at controller value v (0…1).
    static qreal dotOpacity(int i, qreal v);
    static QSizeF size() { return {3 * (dotSize + 2 * dotGap), dotSize}; }
    static void paint(QPainter& p, QPointF topLeft, const QColor& color, qreal v);
};

class CompanionChatBubble : public QWidget {
    Q_OBJECT
public:
    struct Params {
        QString key;
        QString text;
        bool isTyping = false;
        bool showAvatar = false;
        qreal tailOffset = 0.25;
        BubbleTailDirection tailDirection = BubbleTailDirection::left;
        bool showFullText = false;
    };
    static constexpr int entranceMs = 700;
    static constexpr int typeDelayMs = 400;
    static constexpr int charMs = 30;
    static constexpr qreal avatarSize = 72;

    CompanionChatBubble(CoachClock& clock, QWidget* parent = nullptr);
    ~CompanionChatBubble() override;

    // A new key replays the entrance; a new text types again; the rest applies as is.
    void setParams(const Params& params);
    const Params& params() const { return params_; }
    void setOnTextComplete(std::function<void()> onComplete) { onComplete_ = std::move(onComplete); }
    // The widest the bubble box may be (80 % of the screen by default).
    void setMaxBubbleWidth(qreal width);
    // The width it takes at its widest, whatever it says: what a view beside it keeps clear.
    int widestWidth() const;
    // Ends the entrance and shows the whole text, completing as the typing's
    // end would (a screen check reads screens once they stop changing; the
    // clock they run on may be one it cannot move).
    Q_INVOKABLE void finishTyping();

    // The entrance as drawn now.
    qreal entranceOpacity() const;
    qreal entranceScale() const;
    qreal entranceSlide() const;
    int shownCharacters() const;
    QString visibleText() const;
    qreal avatarScale() const;
    // The bubble box in widget coordinates (the tail outside it).
    QRectF bubbleRect() const;

    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    qreal elapsed(qint64 since) const;
    QSizeF bubbleSizeFor(qreal maxBox) const;
    QRectF textArea(const QRectF& box) const;
    QFont textFont() const;
    void tick();
    void checkComplete();
    // The whole text laid out in `area`'s width, so typed characters land where
    // they stay and a frame repaints only the line that grew.
    const QTextLayout& fullLayout(const QRectF& area) const;
    void paintText(QPainter& p, const QRectF& area) const;
    QRect typedRect(int fromChars, int toChars) const;
    SpeechBubbleBorder border() const;
    QRect bodyBounds(const QRectF& box) const;
    const QPixmap& bodyPixmap(const QRectF& box) const;
    const QPixmap& avatarPixmap() const;
    void updateAll();

    CoachClock& clock_;
    Params params_;
    std::function<void()> onComplete_;
    qint64 entranceStart_ = 0;
    qint64 typeStart_ = 0;
    bool completed_ = false;
    bool shownWhole_ = false;
    const AppLocalizations* textLanguage_ = nullptr;
    qreal maxBubbleWidth_ = -1;
    std::unique_ptr<CoachTicker> ticker_;
    QImage avatar_;
    bool entranceSettled_ = false;  // the entrance's last frame is asked for
    int tickedChars_ = 0;           // characters shown when the last repaint was asked
    struct LaidOut {
        QString text;
        qreal width = -1;
        QFont font;
        std::unique_ptr<QTextLayout> layout;
    };
    mutable LaidOut laidOut_;
    struct Measured {
        QString text;
        qreal maxBox = -1;
        QFont font;
        QSizeF size;
    };
    mutable Measured measured_;
    struct Body {
        QRectF box;
        BubbleTailDirection tail = BubbleTailDirection::left;
        qreal tailOffset = 0;
        qreal dpr = 1;
        QPixmap pixmap;
    };
    mutable Body body_;
    mutable QPixmap avatarPixmap_;
    mutable QColor avatarGlow_;
};

// The companion's round portrait (cover), shared by the bubble and the name plate.
QImage companionAvatarImage();
void paintCompanionAvatar(QPainter& p, const QRectF& circle, const QImage& image);

}  // namespace pelvaro
