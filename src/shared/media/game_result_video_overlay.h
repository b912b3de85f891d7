#pragma once

// The full-area win or loss video laid over a game page: the video at 0.7
// opacity (fading out as it ends), the animated result word, and an optional
// result card that scales in at the stamp time. Transparent for the mouse;
// closes itself at completion, on an error or when the app comes back after
// losing focus, and then calls onClosed once.

#include "core/enums.h"
#include "shared/media/mpv_player.h"
#include "shell/app_lifecycle.h"

#include <QImage>
#include <QPixmap>
#include <QPointer>
#include <QVariantAnimation>
#include <QWidget>

#include <functional>

namespace pelvaro {

PELVARO_ENUM(GameResultVideoEffect, win, lose)

// "video/win.mp4", "video/lose.mp4" (relative to the assets directory).
QString resultVideoAsset(GameResultVideoEffect effect);
// The timeline's length while the video's is unknown: 7 s win, 9 s lose.
qint64 resultTimelineDefaultMs(GameResultVideoEffect effect);
// Latest stamp time: 5 s win, 7 s lose.
qint64 resultStampCapMs(GameResultVideoEffect effect);

// When the card scales in: duration − stamp − 800 ms, at most the cap; half
// the duration when that is not positive; the cap without a duration.
// `knownMs` wins over `playerMs`; 0 means unknown.
qint64 resultStampTimeMs(GameResultVideoEffect effect, qint64 knownMs, qint64 playerMs, qint64 stampMs = 1000);
// Length of the fade: what is left of the video, 160 ms when nothing is.
qint64 resultExitLengthMs(qint64 durationMs, qint64 positionMs);
// Where the timeline starts: position ÷ duration in 0..1 (0 without a duration).
double resultTimelineFraction(qint64 positionMs, qint64 durationMs);
// The result word's scale and opacity at timeline value t (0..1).
double resultWordScale(double t);
double resultWordOpacity(double t);
// "Thắng"/"Win", "Thua"/"Loss", in upper case.
QString resultWordText(GameResultVideoEffect effect, bool vietnamese);

struct GameResultVideoOptions {
    QString key;
    GameResultVideoEffect effect = GameResultVideoEffect::win;
    std::function<void()> onClosed;
    double opacity = 0.7;
    qint64 stampDurationMs = 1000;
    // The result card (owned by the overlay); drawn scaled, never shown itself.
    QWidget* child = nullptr;
};

class GameResultVideoOverlay : public QWidget {
    Q_OBJECT
public:
    // `lifecycle`: the app's lifecycle; when none is given the overlay looks
    // in its parent's container, else follows the application state itself.
    explicit GameResultVideoOverlay(GameResultVideoOptions options, QWidget* parent = nullptr,
                                    AppLifecycle* lifecycle = nullptr);
    ~GameResultVideoOverlay() override;

    QString key() const { return options_.key; }
    GameResultVideoEffect effect() const { return options_.effect; }
    // Replaces the effect and starts again from the beginning.
    void setEffect(GameResultVideoEffect effect);

    bool isShowing() const { return visible_; }
    bool isClosing() const { return closing_; }
    bool stampShown() const { return stampShown_; }
    bool exitStarted() const { return exitStarted_; }
    bool videoCompleted() const { return videoCompleted_; }
    // Media times (ms) at which the stamp and the exit began; -1 before.
    qint64 stampStartedAtMs() const { return stampAtMs_; }
    qint64 exitStartedAtMs() const { return exitAtMs_; }
    qint64 exitLengthMs() const { return exitLengthMs_; }
    double timelineValue() const;
    double stampValue() const;
    double exitValue() const;
    // The video's opacity now: opacity × (1 − exit), 0 when hidden.
    double videoOpacity() const;
    MpvPlayer& player() { return *player_; }

signals:
    void closed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void openVideo();
    void syncTimeline();
    void checkPosition(qint64 positionMs);
    void startExit(qint64 positionMs);
    void onCompleted();
    void onTimelineFinished();
    void onError(const QString& message);
    void onLifecycle(AppLifecycleState state);
    void close();
    qint64 duration() const;
    int wallMs(qint64 mediaMs) const;
    void rebuildWord();
    void regrabChild();

    GameResultVideoOptions options_;
    MpvPlayer* player_ = nullptr;
    QVariantAnimation stamp_;
    QVariantAnimation timeline_;
    QVariantAnimation exit_;
    QPointer<AppLifecycle> lifecycle_;
    QMetaObject::Connection lifecycleConnection_;

    bool visible_ = false;
    bool closing_ = false;
    bool videoCompleted_ = false;
    bool timelineDone_ = false;
    bool timelineStarted_ = false;
    bool stampShown_ = false;
    bool exitStarted_ = false;
    bool stoppedByLifecycle_ = false;
    bool closedCalled_ = false;
    qint64 knownDurationMs_ = 0;
    qint64 stampAtMs_ = -1;
    qint64 exitAtMs_ = -1;
    qint64 exitLengthMs_ = 0;

    QImage word_;           // outline, fill and shadow at full size
    bool wordVietnamese_ = false;
    QPixmap childPixmap_;
    bool childStale_ = true;
    bool grabbing_ = false;
};

}  // namespace pelvaro
