/*
 * Plays a win or loss video across the widget and times the result card, the result word and the
 * fade-out against it. Construction opens the video at once. From then on the player's position
 * signals start the card and later the fade, while a separate timeline drives the word. Each of
 * the three animations runs from 0 to 1 and asks for a repaint on a change, and painting reads
 * their current values. Once `closing_` is set, further position and duration updates start
 * nothing, and the closed signal follows a moment later.
 */
#include "shared/media/game_result_video_overlay.h"

#include "shell/theme.h"
#include "board/easing.h"
#include "core/app_localizations.h"
#include "core/asset_paths.h"
#include "core/container_scope.h"
#include "core/text_translator.h"
#include "shared/widgets/widget_support.h"

#include <QGuiApplication>
#include <QLayout>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QtDebug>

#include <algorithm>
#include <cmath>

namespace pelvaro {

namespace {

// The two "back" curves leave the range 0..1: this one passes 1 before settling, and kInBack first
// dips below 0. Whatever is scaled with them briefly goes past its end values.
constexpr CubicEase kOutBack{0.175, 0.885, 0.32, 1.275};
constexpr CubicEase kOutCubic{0.215, 0.61, 0.355, 1.0};
constexpr CubicEase kInBack{0.6, -0.28, 0.735, 0.045};
constexpr CubicEase kEaseOut{0, 0, 0.58, 1};
constexpr CubicEase kEaseIn{0.42, 0, 1, 1};

double lerp(double a, double b, double t) { return a + (b - a) * t; }

const QColor kOutline = fixedRole(ThemeToken::resultVideoOutline);
const QColor kWinFill = fixedRole(ThemeToken::resultVideoWinFill);
const QColor kLoseFill = fixedRole(ThemeToken::resultVideoLossFill);
const QColor kShadow = fixedRole(ThemeToken::shadow, 0.8);
constexpr qreal kWordSize = 76;
constexpr qreal kStroke = 9;
constexpr qreal kShadowBlur = 18;
constexpr int kSideMargin = 24;
constexpr qint64 kMinimumExitMs = 160;

}  // namespace

QString resultVideoAsset(GameResultVideoEffect effect) {
    return effect == GameResultVideoEffect::win ? QStringLiteral("video/win.mp4") : QStringLiteral("video/lose.mp4");
}

qint64 resultTimelineDefaultMs(GameResultVideoEffect effect) {
    return effect == GameResultVideoEffect::lose ? 9000 : 7000;
}

qint64 resultStampCapMs(GameResultVideoEffect effect) { return effect == GameResultVideoEffect::lose ? 7000 : 5000; }

// Example for a win with a 1000 ms stamp: a 6000 ms video gives 6000 - 1000 - 800 = 4200; a 10000
// ms video gives 8200, cut to the cap of 5000; a 1500 ms video gives -300, so half the duration,
// 750, is used.
qint64 resultStampTimeMs(GameResultVideoEffect effect, qint64 knownMs, qint64 playerMs, qint64 stampMs) {
    const qint64 cap = resultStampCapMs(effect);
    const qint64 duration = knownMs > 0 ? knownMs : playerMs;
    if (duration <= 0) return cap;
    const qint64 candidate = duration - stampMs - 800;
    if (candidate > 0) return std::min(candidate, cap);
    return qRound64(duration / 2.0);
}

// With 6000 ms of video and the position at 5200, the fade lasts the remaining 800 ms. A position
// past the end, or an unknown duration of 0, counts as nothing left and gives the minimum, so the
// fade never has zero length.
qint64 resultExitLengthMs(qint64 durationMs, qint64 positionMs) {
    const qint64 remaining = std::max<qint64>(0, durationMs - positionMs);
    return remaining == 0 ? kMinimumExitMs : remaining;
}

// Position 1500 of 6000 gives 0.25. The clamp keeps a position reported past the end at 1.
double resultTimelineFraction(qint64 positionMs, qint64 durationMs) {
    if (durationMs <= 0) return 0;
    return std::clamp(double(positionMs) / double(durationMs), 0.0, 1.0);
}

// Four phases: grow past full size, settle back to 1, hold, shrink away. On a 7000 ms timeline
// they end at 1260, 2100, 5040 and 7000 ms. Neighbouring phases share their end values (1.16, then
// 1.0), so changing one number alone makes the word jump.
double resultWordScale(double t) {
    t = std::clamp(t, 0.0, 1.0);
    if (t < 0.18) return lerp(0.25, 1.16, kOutBack(t / 0.18));
    if (t < 0.30) return lerp(1.16, 1.0, kOutCubic((t - 0.18) / 0.12));
    if (t < 0.72) return 1.0;
    return lerp(1.0, 0.2, kInBack((t - 0.72) / 0.28));
}

// The fade-out starts at 0.72, the same point at which resultWordScale() begins to shrink, so the
// two thresholds must move together. Opacity is 0 at both ends of the timeline.
double resultWordOpacity(double t) {
    t = std::clamp(t, 0.0, 1.0);
    if (t < 0.12) return kEaseOut(t / 0.12);
    if (t < 0.72) return 1.0;
    return 1.0 - kEaseIn((t - 0.72) / 0.28);
}

QString resultWordText(GameResultVideoEffect effect, bool vietnamese) {
    const bool win = effect == GameResultVideoEffect::win;
    const QString word = win ? translatedText(/*% "Win" */ QT_TRID_NOOP("shared_result_word_win"), vietnamese)
                             : translatedText(/*% "Loss" */ QT_TRID_NOOP("shared_result_word_loss"), vietnamese);
    return word.toUpper();
}

GameResultVideoOverlay::GameResultVideoOverlay(GameResultVideoOptions options, QWidget* parent, AppLifecycle* lifecycle)
    : QWidget(parent), options_(std::move(options)) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    // The overlay takes ownership of the card but keeps it hidden; painting uses a picture of it,
    // which can be scaled as a whole.
    if (options_.child) {
        options_.child->setParent(this);
        options_.child->hide();
    }

    if (!lifecycle)
        if (ProviderContainer* container = containerOf(parent)) lifecycle = container->read(appLifecycleProvider).get();
    lifecycle_ = lifecycle;
    // Exactly one source of state changes is connected, and its handle is kept so that the
    // destructor can cut it whichever object sent it.
    if (lifecycle_)
        lifecycleConnection_ =
            connect(lifecycle_, &AppLifecycle::stateChanged, this, &GameResultVideoOverlay::onLifecycle);
    else
        lifecycleConnection_ = connect(qGuiApp, &QGuiApplication::applicationStateChanged, this,
                                       [this](Qt::ApplicationState state) {
                                           onLifecycle(AppLifecycle::fromApplicationState(state));
                                       });

    // Created before the durations are set below, because wallMs() takes the speed from the player
    // once there is one.
    player_ = new MpvPlayer(MpvPlayer::Kind::video, QStringLiteral("video"), this);
    for (QVariantAnimation* animation : {&stamp_, &timeline_, &exit_}) {
        animation->setStartValue(0.0);
        animation->setEndValue(1.0);
        connect(animation, &QVariantAnimation::valueChanged, this, qOverload<>(&QWidget::update));
    }
    stamp_.setDuration(wallMs(options_.stampDurationMs));
    timeline_.setDuration(wallMs(resultTimelineDefaultMs(options_.effect)));
    exit_.setDuration(wallMs(kMinimumExitMs));
    connect(&timeline_, &QVariantAnimation::finished, this, &GameResultVideoOverlay::onTimelineFinished);

    connect(player_, &MpvPlayer::completed, this, &GameResultVideoOverlay::onCompleted);
    connect(player_, &MpvPlayer::errorOccurred, this, &GameResultVideoOverlay::onError);
    connect(player_, &MpvPlayer::positionChanged, this, &GameResultVideoOverlay::checkPosition);
    // A newly learnt duration moves both the word's timeline and the stamp time. The position is
    // checked again at once, since the new stamp time may already have passed.
    connect(player_, &MpvPlayer::durationChanged, this, [this](qint64 ms) {
        knownDurationMs_ = ms;
        syncTimeline();
        checkPosition(player_->positionMs());
    });
    connect(player_, &MpvPlayer::frameReady, this, qOverload<>(&QWidget::update));
    // Last in the constructor, so that signals sent while the video opens already find their
    // handlers connected.
    openVideo();
}

// The player is a child object and is deleted only after this class's own members are gone.
// Releasing it and stopping the animations here ends their work while those members still exist.
GameResultVideoOverlay::~GameResultVideoOverlay() {
    disconnect(lifecycleConnection_);
    stamp_.stop();
    timeline_.stop();
    exit_.stop();
    player_->release();
}

// Converts media time to real time: 7000 ms at speed 2 runs for 3500 ms. The lower bound of 1
// keeps an animation from getting a zero duration.
int GameResultVideoOverlay::wallMs(qint64 mediaMs) const {
    const double speed = player_ ? player_->speed() : mediaSpeed();
    return std::max(1, int(std::lround(double(mediaMs) / speed)));
}

// May still be 0 when neither source knows the length; callers must cope with that.
qint64 GameResultVideoOverlay::duration() const {
    return knownDurationMs_ > 0 ? knownDurationMs_ : player_->durationMs();
}

double GameResultVideoOverlay::timelineValue() const { return timeline_.currentValue().toDouble(); }
double GameResultVideoOverlay::stampValue() const { return stamp_.currentValue().toDouble(); }
double GameResultVideoOverlay::exitValue() const { return exit_.currentValue().toDouble(); }

// With the default opacity of 0.7 and the fade halfway, this gives 0.35.
double GameResultVideoOverlay::videoOpacity() const {
    return visible_ ? options_.opacity * (1.0 - exitValue()) : 0.0;
}

// Setting the effect already in use does nothing, so it does not restart the video. Clearing
// `word_` makes the next paint build the other word.
void GameResultVideoOverlay::setEffect(GameResultVideoEffect effect) {
    if (effect == options_.effect) return;
    options_.effect = effect;
    word_ = {};
    timeline_.setDuration(wallMs(resultTimelineDefaultMs(effect)));
    openVideo();
}

void GameResultVideoOverlay::openVideo() {
    closing_ = videoCompleted_ = timelineDone_ = timelineStarted_ = false;
    stampShown_ = exitStarted_ = stoppedByLifecycle_ = false;
    closedCalled_ = false;
    knownDurationMs_ = 0;
    stampAtMs_ = exitAtMs_ = -1;
    // Stopping alone would keep the last values. Going back to time 0 also resets the fade, so a
    // second video starts at full opacity and not faded out.
    for (QVariantAnimation* animation : {&stamp_, &timeline_, &exit_}) {
        animation->stop();
        animation->setCurrentTime(0);
    }
    visible_ = true;
    update();
    player_->open(assetPath(resultVideoAsset(options_.effect)));
    // open() may report an error before it returns, which closes the overlay; the timeline must
    // not start then. Until the flag is set, syncTimeline() ignores duration changes that arrive
    // during the opening.
    if (!closing_ && !timelineStarted_) {
        timelineStarted_ = true;
        syncTimeline();
    }
}

// Restarts the word's timeline at the place that matches the video. At position 1500 of 6000 the
// fraction is 0.25, which at normal speed is 1500 ms into a 6000 ms animation.
void GameResultVideoOverlay::syncTimeline() {
    if (!timelineStarted_ || closing_) return;
    qint64 length = duration();
    if (length <= 0) length = resultTimelineDefaultMs(options_.effect);
    const double fraction = resultTimelineFraction(player_->positionMs(), length);
    timeline_.stop();
    timeline_.setDuration(wallMs(length));
    timeline_.start();
    // Must follow start(), which rewinds a stopped animation to 0. The fraction is applied to the
    // timeline's own duration because that is already adjusted for speed.
    timeline_.setCurrentTime(int(fraction * timeline_.duration()));
}

void GameResultVideoOverlay::checkPosition(qint64 positionMs) {
    if (closing_) return;
    // Worked out anew on each call, since the duration may become known during playback.
    const qint64 stampAt = resultStampTimeMs(options_.effect, knownDurationMs_, player_->durationMs(),
                                             options_.stampDurationMs);
    if (options_.child && !stampShown_ && positionMs >= stampAt) {
        stampShown_ = true;
        stampAtMs_ = positionMs;
        regrabChild();
        stamp_.stop();
        stamp_.start();
    }
    // The fade begins when the stamp time is over, even without a card. A 6000 ms win video stamps
    // at 4200, fades from 5200 and so has 800 ms left for it.
    if (!exitStarted_ && positionMs >= stampAt + options_.stampDurationMs) startExit(positionMs);
}

void GameResultVideoOverlay::startExit(qint64 positionMs) {
    exitStarted_ = true;
    exitAtMs_ = positionMs;
    exitLengthMs_ = resultExitLengthMs(duration(), positionMs);
    exit_.stop();
    exit_.setDuration(wallMs(exitLengthMs_));
    exit_.start();
}

// The word's timeline is put at its end by hand. A stopped animation does not send finished() when
// moved there, so `timelineDone_` is set here too.
void GameResultVideoOverlay::onCompleted() {
    videoCompleted_ = true;
    if (!timelineDone_) {
        timeline_.stop();
        timeline_.setCurrentTime(timeline_.duration());
        timelineDone_ = true;
    }
    close();
}

void GameResultVideoOverlay::onTimelineFinished() {
    timelineDone_ = true;
    // The word may end before the video; only the video's end closes.
    if (videoCompleted_) close();
}

void GameResultVideoOverlay::onError(const QString& message) {
    qWarning().noquote() << "[GameResultVideoOverlay] " + message;
    close();
}

// Any state other than resumed stops the video, but only the first one counts. A resume without
// such a stop before it changes nothing.
void GameResultVideoOverlay::onLifecycle(AppLifecycleState state) {
    if (state == AppLifecycleState::resumed) {
        if (stoppedByLifecycle_ && !closing_) close();
        return;
    }
    if (stoppedByLifecycle_ || closing_) return;
    stoppedByLifecycle_ = true;
    // A stopped video is never resumed: coming back closes the overlay.
    player_->stop();
}

void GameResultVideoOverlay::close() {
    if (closing_) return;
    closing_ = true;
    visible_ = false;
    update();
    // A receiver of closed() may delete the overlay, so the pointer is tested again before the
    // callback in `options_` is touched.
    QPointer<GameResultVideoOverlay> self(this);
    // After the frame that hides the overlay.
    QTimer::singleShot(16, this, [self] {
        if (!self || self->closedCalled_) return;
        self->closedCalled_ = true;
        emit self->closed();
        if (self && self->options_.onClosed) self->options_.onClosed();
    });
}

// Both pictures are only marked as outdated; the next paint that needs them makes them again.
void GameResultVideoOverlay::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    word_ = {};
    childStale_ = true;
}

void GameResultVideoOverlay::regrabChild() {
    // Without a size there is nothing to grab. `childStale_` stays as it was, so a later paint can
    // try again.
    if (!options_.child || width() <= 0 || height() <= 0 || grabbing_) return;
    // Grabbing delivers the child's pending resize events, which must not grab again.
    grabbing_ = true;
    childStale_ = false;
    options_.child->resize(size());
    // A hidden widget does not lay itself out on a resize, so this is done by hand before the
    // picture is taken.
    if (QLayout* layout = options_.child->layout()) layout->activate();
    options_.child->ensurePolished();
    childPixmap_ = options_.child->grab();
    grabbing_ = false;
}

void GameResultVideoOverlay::rebuildWord() {
    const bool vietnamese = AppLocalizations::current() && AppLocalizations::current()->isVietnamese();
    QFont font = kitTextFont(kWordSize, QFont::Bold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 5);
    QPainterPath path;
    path.addText(0, 0, font, resultWordText(options_.effect, vietnamese));
    const QRectF bounds = path.boundingRect();
    // Room for the outline and the blur on each side, 9 + 18 + 8 = 35. The extra 7 in the image
    // height is for the shadow, which is drawn 7 lower.
    const qreal pad = kStroke + kShadowBlur + 8;
    const qreal dpr = devicePixelRatioOf(this);
    QImage image(QSize(int(std::ceil((bounds.width() + 2 * pad) * dpr)),
                       int(std::ceil((bounds.height() + 2 * pad + 7) * dpr))),
                 QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    image.fill(Qt::transparent);
    path.translate(pad - bounds.left(), pad - bounds.top());

    // The shadow: the fill drawn small and scaled up again, a cheap blur.
    const qreal shrink = 6;
    QImage small((image.size() / shrink).expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
    small.fill(Qt::transparent);
    {
        QPainter p(&small);
        p.setRenderHint(QPainter::Antialiasing);
        // Maps the path's logical units to the small image's pixels. At a pixel ratio of 2 this is
        // 2 / 6, so a 540 pixel wide image has a 90 pixel wide shadow.
        p.scale(dpr / shrink, dpr / shrink);
        p.translate(0, 7);
        p.setPen(QPen(kShadow, kShadowBlur * 0.6));
        p.setBrush(kShadow);
        p.drawPath(path);
    }
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(QRectF(QPointF(0, 0), QSizeF(image.size()) / dpr), small);
    QPen outline(kOutline, kStroke);
    outline.setJoinStyle(Qt::RoundJoin);
    // The outline is centred on the path, and the fill painted after it covers the inner half. In
    // the other order the stroke would eat into the letters.
    p.strokePath(path, outline);
    p.fillPath(path, options_.effect == GameResultVideoEffect::win ? kWinFill : kLoseFill);
    p.end();
    word_ = image;
    wordVietnamese_ = vietnamese;
}

void GameResultVideoOverlay::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QRectF area = rect();
    const double videoAlpha = videoOpacity();
    const QImage& frame = player_->currentFrame();
    if (videoAlpha > 0 && !frame.isNull()) {
        // Cover: fill the area, centred, cropped.
        const qreal scale = std::max(area.width() / frame.width(), area.height() / frame.height());
        const QSizeF drawn(frame.width() * scale, frame.height() * scale);
        const QRectF target(area.center() - QPointF(drawn.width() / 2, drawn.height() / 2), drawn);
        painter.save();
        painter.setClipRect(area);
        painter.setOpacity(videoAlpha);
        painter.setRenderHint(QPainter::SmoothPixmapTransform, true);
        painter.drawImage(target, frame);
        painter.restore();
    }
    if (!visible_) return;
    // Catches a resize after the stamp began, and a grab that failed earlier for lack of size.
    if (options_.child && stampShown_ && (childStale_ || childPixmap_.isNull())) regrabChild();
    if (options_.child && stampShown_ && !childPixmap_.isNull()) {
        const double scale = std::max(0.0, kOutBack(stampValue()));
        if (scale > 0) {
            painter.save();
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            // Moves the origin to the centre and back around the scaling, so the card grows from
            // the middle and not from the top left corner.
            painter.translate(area.center());
            painter.scale(scale, scale);
            painter.translate(-area.center());
            painter.drawPixmap(area.topLeft(), childPixmap_);
            painter.restore();
        }
    }
    const bool vietnamese = AppLocalizations::current() && AppLocalizations::current()->isVietnamese();
    // The language is compared on each paint, so a switch while the overlay is showing replaces
    // the word.
    if (word_.isNull() || wordVietnamese_ != vietnamese) rebuildWord();
    const double t = timelineValue();
    const double opacity = resultWordOpacity(t);
    if (opacity <= 0 || word_.isNull()) return;
    const QSizeF wordSize = QSizeF(word_.size()) / word_.devicePixelRatio();
    // An area 300 wide leaves 252, so a word image 504 wide is halved. The word is never enlarged
    // to fit, and the minimum of 1 keeps the scale positive in a very narrow area.
    const qreal room = std::max<qreal>(1, area.width() - 2 * kSideMargin);
    const qreal fit = std::min<qreal>(1.0, room / wordSize.width());
    const qreal scale = fit * resultWordScale(t);
    painter.save();
    painter.setOpacity(opacity);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.translate(area.center());
    painter.scale(scale, scale);
    painter.drawImage(QPointF(-wordSize.width() / 2, -wordSize.height() / 2), word_);
    painter.restore();
}

}  // namespace pelvaro

#include "moc_game_result_video_overlay.cpp"
