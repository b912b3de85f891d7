#pragma once

// The question laid along the bottom of the board: the opponent's draw offer,
// or the prompt to extend the time of the current move. No state: the page
// rebuilds it on every change of the game state.

#include <QWidget>

#include <functional>
#include <optional>

namespace pelvaro {

// The seconds the extension prompt names: ceil(ms / 1000) clamped to 0…999; 0 without a move time.
int moveSecondsLeft(std::optional<qint64> moveTimeRemainingMs);

class GameActionBar : public QWidget {
    Q_OBJECT
public:
    struct Params {
        bool hasPendingDrawOffer = false;
        bool showMoveTimeWarning = false;
        int extensionsRemaining = 0;
        int moveSecondsLeft = 0;
        std::function<void()> onAcceptDraw;
        std::function<void()> onDeclineDraw;
        std::function<void()> onRequestExtension;
        std::function<void()> onDismissExtension;
    };
    explicit GameActionBar(Params params, QWidget* parent = nullptr);
    void setParams(Params params);
    const Params& params() const { return params_; }

    bool showsDrawOffer() const { return params_.hasPendingDrawOffer; }
    QString title() const;
    QString message() const;
    QString refuseLabel() const;
    QString agreeLabel() const;
    void tapRefuse();
    void tapAgree();

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void layoutButtons();
    Params params_;
    QWidget* refuse_ = nullptr;
    QWidget* agree_ = nullptr;
};

}  // namespace pelvaro
