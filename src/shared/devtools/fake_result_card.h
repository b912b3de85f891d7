#pragma once

// A fixed sample of the game-result card, stamped by the result video of the
// preview page so the card's timing against the video can be judged without a
// game. Its texts are Vietnamese only.

#include "shared/media/game_result_video_overlay.h"

#include <QWidget>

namespace pelvaro {

class FakeResultCard : public QWidget {
    Q_OBJECT
public:
    static constexpr qreal kScale = 0.78;

    explicit FakeResultCard(GameResultVideoEffect effect, QWidget* parent = nullptr);
    GameResultVideoEffect effect() const { return effect_; }
    void setEffect(GameResultVideoEffect effect);

    static QColor accent(GameResultVideoEffect effect);
    static uint iconCodePoint(GameResultVideoEffect effect);
    static QString titleText(GameResultVideoEffect effect);
    static QString ratingText(GameResultVideoEffect effect);
    static QString captionText();

    // The card at full size, centred in the widget; it is drawn at kScale of it.
    QSizeF cardSize() const;
    QRectF cardRect() const;
    QRectF drawnRect() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QFont titleFont() const;
    QFont ratingFont() const;
    QFont captionFont() const;

    GameResultVideoEffect effect_;
};

}  // namespace pelvaro
