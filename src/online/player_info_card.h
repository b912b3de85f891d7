#pragma once

// The rematch offer card that slides up from the bottom after a finished
// game: who asks, Decline and Accept. It only reports the choice, after it
// has slid out again.

#include "online/room_models.h"

#include <QColor>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>
#include <utility>

class QVariantAnimation;

namespace pelvaro {

// The two colours of the rating chip's band (shade 700, then 500).
std::pair<QColor, QColor> eloBandColors(int elo);
// The chip's icon and digits: white, unless white would fall under 3:1 on
// either end of the band (the light bands), then black.
QColor eloChipInk(int elo);
// Regional indicators for a two-letter code (any case); the white flag for anything else.
QString countryFlagEmoji(const QString& code);

class PlayerInfoCard : public QWidget {
    Q_OBJECT
public:
    struct Params {
        std::optional<RoomPlayer> opponent;
        std::function<void()> onAccept;
        std::function<void()> onDecline;
    };
    // Pins itself to the bottom of `parent` across its width and slides in.
    explicit PlayerInfoCard(Params params, QWidget* parent);
    void setParams(Params params);
    const Params& params() const { return params_; }

    void accept();
    void decline();
    // 0 in place … 1 one card height below.
    qreal slideOffset() const { return offset_; }
    bool isLeaving() const { return leaving_; }
    QString name() const;
    QString flagText() const;  // empty when the opponent has no country
    int elo() const { return params_.opponent ? params_.opponent->elo : 1000; }
    QWidget* acceptButton() const { return accept_; }
    QWidget* declineButton() const { return decline_; }
    QWidget* closeButton() const { return close_; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void place();
    void leave(bool accepted);
    void loadPicture();
    Params params_;
    qreal offset_ = 1.0;
    bool leaving_ = false;
    QVariantAnimation* slide_;
    QWidget* accept_ = nullptr;
    QWidget* decline_ = nullptr;
    QWidget* close_ = nullptr;
    QImage picture_;
    QString pictureUrl_;
    QImage backdrop_;  // behind the resting place, blurred
    QString backdropKey_;
};

}  // namespace pelvaro
