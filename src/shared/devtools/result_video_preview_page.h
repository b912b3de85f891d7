#pragma once

// "/win-video-test": the win or loss video over a board of the start
// position, with a sample result card, to check when the card scales in and
// when the video fades.

#include "rules/board_state.h"
#include "shared/devtools/fake_result_card.h"
#include "shared/media/game_result_video_overlay.h"

#include <QPointer>
#include <QWidget>

#include <optional>

class QHBoxLayout;
class QLabel;
class QPushButton;
class QToolButton;

namespace pelvaro {

class AppRouter;
class XiangqiBoardV2;

class ResultVideoPreviewPage : public QWidget {
    Q_OBJECT
public:
    explicit ResultVideoPreviewPage(AppRouter* router = nullptr, QWidget* parent = nullptr);

    void showEffect(GameResultVideoEffect effect);
    void hideVideo();
    void goBack();

    std::optional<GameResultVideoEffect> shownEffect() const { return shown_; }
    GameResultVideoOverlay* overlay() const { return overlay_; }
    QString caption() const;
    bool hideEnabled() const;
    XiangqiBoardV2* board() const { return board_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void rebuild();
    void layoutBoard();
    void fitBoardArea();

    QPointer<AppRouter> router_;
    BoardState boardState_;
    std::optional<GameResultVideoEffect> shown_;
    int counter_ = 0;
    QWidget* boardArea_ = nullptr;
    QHBoxLayout* titleRow_ = nullptr;
    QHBoxLayout* controls_ = nullptr;
    XiangqiBoardV2* board_ = nullptr;
    QPointer<GameResultVideoOverlay> overlay_;
    QLabel* caption_ = nullptr;
    QToolButton* hide_ = nullptr;
};

}  // namespace pelvaro
