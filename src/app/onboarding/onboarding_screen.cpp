/*
 * Draws the companion's talk and the guided first game, and hands taps, finished bubbles and board
 * moves to a controller that owns the phase. Its changes come back as stateChanged, and both the
 * board view and the screen compare the new state with the previous one to start fades, arrows,
 * replies or the final navigation, then rebuild from the current state. Animated positions and
 * opacities are computed from the coach clock and a stored start time, so a tick just lays out
 * again. The start times must therefore be set before the layout that reads them.
 */
#include "app/onboarding/onboarding_screen.h"

#include "board/easing.h"
#include "board/xiangqi_board_v2.h"
#include "core/app_localizations.h"
#include "core/asset_paths.h"
#include "core/text_translator.h"
#include "shell/keep_translated.h"
#include "shared/widgets/companion_chat_bubble.h"
#include "shell/router.h"
#include "core/theme_tokens.h"
#include "shell/theme_icons.h"
#include "shared/widgets/widget_support.h"

#include <QImageReader>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace pelvaro {

namespace {

// The onboarding's colours are the same in every theme.
QColor fixedTone(ThemeToken t, int alpha = 255) {
    QColor c = themeToken(Brightness::light, kAppVisualStyle, t);
    // The token's own alpha is replaced, so the default of 255 makes the colour opaque.
    c.setAlpha(alpha);
    return c;
}

// With no table loaded the answer is false, so the texts are then asked for in the other language.
bool vietnameseInForce() {
    const AppLocalizations* table = AppLocalizations::current();
    return table && table->isVietnamese();
}

// Soft drop shadow as stacked translucent copies of a path.
void paintShadow(QPainter& p, const QPainterPath& path, QPointF offset, qreal blur, qreal alpha) {
    p.save();
    p.translate(offset);
    // Each ring is a pen centred on the outline, and the overlapping rings grow darker towards it.
    // Blur 4 with alpha 0.38 gives 2 rings, of widths 4 and 2, each at alpha 48, and a fill at
    // alpha 58. The floor of one ring keeps the division by rings valid for a tiny blur.
    const int rings = std::max(1, int(blur / 2));
    for (int i = rings; i >= 1; --i) {
        QPen pen(fixedTone(ThemeToken::shadow, int(255 * alpha / rings)), i * 2.0);
        pen.setJoinStyle(Qt::RoundJoin);
        p.strokePath(path, pen);
    }
    p.fillPath(path, fixedTone(ThemeToken::shadow, int(255 * alpha * 0.6)));
    p.restore();
}

// /*% "Skip" */ qtTrId("common_skip") with its skip icon on a translucent white pill.
class SkipPill : public QWidget {
public:
    SkipPill(std::function<void()> onTap, QWidget* parent) : QWidget(parent), onTap_(std::move(onTap)) {
        setObjectName(QStringLiteral("onboardingSkip"));
        setCursor(Qt::PointingHandCursor);
        // The size is fixed from the label as translated now, so a change of language must set it
        // again, as the screen does in keepTranslated.
        setFixedSize(sizeHint());
    }
    QSize sizeHint() const override {
        QFont f = font();
        f.setPixelSize(14);
        f.setBold(true);
        // Measured in the same bold 14-pixel font that paintEvent draws with; if the two differ,
        // the label no longer fits its box.
        const int text = QFontMetrics(f).horizontalAdvance(/*% "Skip" */ qtTrId("common_skip"));
        // Padding, icon, gap, label, padding: a label 30 wide gives 16 + 14 + 6 + 30 + 16 = 82.
        return {16 + 14 + 6 + text + 16, 8 + QFontMetrics(f).height() + 8};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The half-pixel inset keeps the antialiased edge inside the widget.
        const QRectF r = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
        p.setPen(Qt::NoPen);
        p.setBrush(fixedTone(ThemeToken::shadow, 60));
        p.drawRoundedRect(r, 20, 20);
        p.setBrush(fixedTone(ThemeToken::onScheme, 61));
        p.drawRoundedRect(r, 20, 20);
        QFont icon(QStringLiteral("Material Icons"));
        icon.setPixelSize(14);
        p.setFont(icon);
        p.setPen(Qt::white);
        const bool rtl = layoutDirection() == Qt::RightToLeft;
        // From right to left the icon sits at the other end: in a pill 82 wide it starts at 52,
        // and the label at 16.
        const QRectF iconBox(rtl ? width() - 16 - 14 : 16, 0, 14, height());
        if (rtl) {
            p.save();
            // Mirrors the glyph about its own centre, so it turns round without leaving its box.
            // The painter is restored before the label, which must not be mirrored.
            p.translate(iconBox.center());
            p.scale(-1, 1);
            p.translate(-iconBox.center());
        }
        p.drawText(iconBox, Qt::AlignCenter, iconGlyph(0xE09C));
        if (rtl) p.restore();
        QFont f = font();
        f.setPixelSize(14);
        f.setBold(true);
        p.setFont(f);
        p.drawText(QRectF(rtl ? 16 : 16 + 14 + 6, 0, width() - 16 - 14 - 6 - 16, height()), Qt::AlignVCenter,
                   /*% "Skip" */ qtTrId("common_skip"));
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        // Accepting stops the release from reaching the screen, where it would also count as a tap
        // on the conversation. Letting go outside the pill does nothing, so a press can be called
        // off by dragging away.
        e->accept();
        if (rect().contains(e->position().toPoint()) && onTap_) onTap_();
    }
    // Accepting the press makes the pill the receiver of the matching release.
    void mousePressEvent(QMouseEvent* e) override { e->accept(); }

private:
    std::function<void()> onTap_;
};

// The gold name plate with the round portrait over its left end.
class NamePlate : public QWidget {
public:
    explicit NamePlate(QWidget* parent) : QWidget(parent), avatar_(companionAvatarImage()) {
        setObjectName(QStringLiteral("onboardingNamePlate"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setFixedSize(sizeHint());
    }
    // 224 by 76. The portrait spans 2 to 74 and the text starts at 36 + 44 = 80, so the names stay
    // clear of the circle; changing one of these numbers means checking the others in paintEvent.
    QSize sizeHint() const override { return {36 + 44 + 120 + 16 + 8, 76}; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        // The band is 46 high and centred, so the corner radius of 23 gives fully round ends.
        const QRectF plate(36, (height() - 46) / 2.0, width() - 36 - 8, 46);
        QPainterPath path;
        path.addRoundedRect(plate, 23, 23);
        paintShadow(p, path, {0, 2}, 4, 0.38);
        QLinearGradient g(plate.topLeft(), plate.bottomLeft());
        g.setColorAt(0, fixedTone(ThemeToken::onboardingGold));
        g.setColorAt(0.5, fixedTone(ThemeToken::onboardingGoldLight));
        g.setColorAt(1, fixedTone(ThemeToken::onboardingGold));
        p.fillPath(path, g);
        QFont name = font();
        name.setPixelSize(14);
        name.setWeight(QFont::ExtraBold);
        QFont sub = font();
        sub.setPixelSize(11);
        sub.setWeight(QFont::DemiBold);
        const qreal textLeft = plate.left() + 44;
        p.setFont(name);
        p.setPen(fixedTone(ThemeToken::plateInk));
        p.drawText(QRectF(textLeft, plate.top() + 5, plate.right() - 16 - textLeft, 18), Qt::AlignLeft | Qt::AlignVCenter,
                   QStringLiteral("Ninavel"));
        p.setFont(sub);
        p.setPen(fixedTone(ThemeToken::plateSubInk));
        p.drawText(QRectF(textLeft, plate.top() + 23, plate.right() - 16 - textLeft, 16), Qt::AlignLeft | Qt::AlignVCenter,
                   /*% "Pelvaro Assistant" */ qtTrId("app_pelvaro_assistant"));
        const QRectF circle(2, (height() - 72) / 2.0, 72, 72);
        QPainterPath disc;
        disc.addEllipse(circle);
        paintShadow(p, disc, {2, 2}, 6, 0.45);
        paintCompanionAvatar(p, circle, avatar_);
        // Drawn after the portrait to cover its edge. Half of the 2.5 pen falls outside the
        // circle, which fits in the 2 pixels left around it.
        p.setPen(QPen(fixedTone(ThemeToken::onboardingRim), 2.5));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(circle);
    }

private:
    QImage avatar_;
};

// The top bar of the guided game: the name plate and the bubble under it.
class TopBar : public QWidget {
public:
    explicit TopBar(QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("onboardingTopBar"));
        // The attribute covers the child widgets too, so taps on the plate or the bubble pass to
        // what lies behind.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    qreal scale = 1;

protected:
    void paintEvent(QPaintEvent*) override {}
};

// Her full figure, scaled once per size and kept with the looks; the view is just the figure's
// rectangle, so sliding it repaints only where it was and where it is.
class CompanionLayer : public QWidget {
public:
    explicit CompanionLayer(QWidget* parent)
        : QWidget(parent), file_(assetPath(QStringLiteral("images/Patterns/Ninavel.webp"))),
          figureSize_(QImageReader(file_).size()) {
        setObjectName(QStringLiteral("onboardingCompanion"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    // Written by layoutViews, which also asks for the repaint; at 0 paintEvent draws nothing.
    qreal opacity = 1;
    // The figure standing at the bottom right of `area`: its full height, at
    // most half its width.
    QRectF figureRect(const QRectF& area) const {
        // With an unreadable picture the figure still takes up half as much width as height, so
        // the layout has a place to work from although nothing is painted there.
        if (figureSize_.isEmpty()) return {area.right() - area.height() * 0.5, area.top(), area.height() * 0.5, area.height()};
        const qreal aspect = qreal(figureSize_.width()) / figureSize_.height();
        qreal h = area.height();
        qreal w = h * aspect;
        // Too wide a figure is shrunk by its width and keeps its aspect. With aspect 0.5 in an
        // area of 400 by 450, the width 225 exceeds 200, so the figure becomes 200 by 400 and
        // starts 50 lower, its feet still on the bottom edge.
        if (w > area.width() * 0.5) {
            w = area.width() * 0.5;
            h = w / aspect;
        }
        return {area.left() + area.width() - w, area.top() + area.height() - h, w, h};
    }
    // Given its size, hidden or not: the figure is decoded and scaled to it on
    // the work pool (inside the navigation, waited for there), not in a frame.
    void prepareFigure() {
        if (!figureSize_.isEmpty() && !size().isEmpty()) art_.prepare(figureKey(), figureMaker());
    }

protected:
    void paintEvent(QPaintEvent*) override {
        if (figureSize_.isEmpty() || opacity <= 0) return;
        // Must ask with the same key and maker as prepareFigure, or the picture prepared there
        // would not be the one looked up here.
        const QImage figure = art_.take(figureKey(), figureMaker());
        QPainter p(this);
        p.setOpacity(opacity);
        p.drawImage(QPointF(0, 0), figure);
    }

private:
    // Device pixels: a view of 200 by 400 at ratio 1.5 needs a picture of 300 by 600.
    QSize pixels() const { return (QSizeF(size()) * devicePixelRatioOf(this)).toSize(); }
    QString figureKey() const {
        // Names everything the maker's result depends on besides the fixed file: the pixel size
        // and the ratio.
        return QStringLiteral("onboardingCompanion|%1x%2@%3").arg(pixels().width()).arg(pixels().height()).arg(devicePixelRatioOf(this));
    }
    PreparedArt::Maker figureMaker() const {
        // Everything is captured by value, because the maker may run on another thread and must
        // not touch the widget.
        return [file = file_, pixels = pixels(), dpr = devicePixelRatioOf(this)] {
            QImage figure = QImage(file).scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            // With the ratio set, drawing at (0, 0) covers the view's logical size instead of the
            // larger pixel size.
            figure.setDevicePixelRatio(dpr);
            return figure;
        };
    }

    // Must stay declared before figureSize_, whose initialiser reads the path.
    QString file_;
    QSize figureSize_;
    PreparedArt art_;
};

// "👆" at size 40, ignoring taps.
class HandGlyph : public QWidget {
public:
    explicit HandGlyph(QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("pointingHand"));
        setAttribute(Qt::WA_TransparentForMouseEvents);
        setAttribute(Qt::WA_NoSystemBackground);
        resize(48, 56);
    }
    qreal opacity = 1;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setOpacity(opacity);
        QFont f(QStringLiteral("Noto Color Emoji"));
        f.setPixelSize(40);
        p.setFont(f);
        p.drawText(QRectF(0, 0, 48, 56), Qt::AlignLeft | Qt::AlignTop, QString::fromUtf8("👆"));
    }
};

}  // namespace

QString onboardingText(const OnboardingState& state, bool vi) {
    switch (state.phase) {
    case OnboardingPhase::greeting:
        return translatedText(/*% "Hi, I'm Ninavel - your companion to conquer the chess arenas in Pelvaro!" */ QT_TRID_NOOP("app_hi_im_ninavel_companion_conquer"), vi);
    case OnboardingPhase::reward:
        return translatedText(/*% "Let's play your very first game together!" */ QT_TRID_NOOP("app_lets_play_very_first_game"), vi);
    case OnboardingPhase::gameplay:
        // Only the first step has two lines, and choosing or dropping a piece switches between
        // them without a change of step.
        if (state.step == 0)
            return state.selectedSquare
                       ? translatedText(/*% "Tap on the board where you want to move the piece 👆" */ QT_TRID_NOOP("app_tap_board_where_want_move"), vi)
                       : translatedText(/*% "You go first, tap on a piece to start 👆" */ QT_TRID_NOOP("app_go_first_tap_piece_start"), vi);
        if (state.step == 1) return translatedText(/*% "Great! Now it's my turn!" */ QT_TRID_NOOP("app_great_now_its_my_turn"), vi);
        if (state.step == 2)
            return translatedText(/*% "You can also swipe (drag and drop) the piece to your desired position for your next move!" */ QT_TRID_NOOP("app_can_also_swipe_drag_drop"), vi);
        // Reached from step 3 on, so a game set to more steps keeps this line.
        return translatedText(/*% "Awesome! Keep following the arrows or create your own moves!" */ QT_TRID_NOOP("app_awesome_keep_following_arrows_or"), vi);
    case OnboardingPhase::celebration:
        return translatedText(/*% "Excellent, now you know how the board works. Let's explore the app and experience the best of Xiangqi!" */ QT_TRID_NOOP("app_excellent_now_know_how_board"), vi);
    }
    // Only a value outside the enum gets here, and it gives an empty text.
    return {};
}

// ---- GuidedFirstGame ----

GuidedFirstGame::GuidedFirstGame(OnboardingController& controller, QWidget* parent)
    : QWidget(parent), controller_(controller) {
    setObjectName(QStringLiteral("guidedFirstGame"));
    XiangqiBoardV2::Params params;
    // The view works on the controller's own board through this pointer, so the controller has to
    // outlive this widget.
    params.boardState = &controller_.board();
    params.playerSide = Side::red;
    params.interactive = true;
    params.moveAnimationMs = 200;
    params.showPiecePalette = true;
    board_ = new XiangqiBoardV2(params, this);
    hand_ = new HandGlyph(this);
    hand_->hide();
    connect(board_, &XiangqiBoardV2::selectionChanged, this, [this](std::optional<BoardSquare> square) {
        // Stored before the controller is told, because its stateChanged can run onState and
        // rebuild, which read selection_. The rebuild afterwards covers a selection that leaves
        // the controller's state as it was.
        selection_ = square;
        controller_.selectSquare(square);
        rebuild();
    });
    connect(board_, &XiangqiBoardV2::moveRequested, this, [this](BoardSquare from, BoardSquare to) {
        if (controller_.state().phase != OnboardingPhase::gameplay) return;
        // tryMoveWithRules both checks and plays the move. A refused one returns here, with the
        // arrows, the selection and the step untouched.
        if (!controller_.board().tryMoveWithRules(from, to)) return;
        controller_.board().clearArrows();
        // Dropped before onUserMoved, whose state change would otherwise highlight squares for a
        // piece that has already moved.
        selection_.reset();
        controller_.onUserMoved();
        rebuild();
    });
    connect(&controller_, &OnboardingController::stateChanged, this, &GuidedFirstGame::onState);
    // Has to exist before the first rebuild, which ends in placeHand and starts or stops the
    // ticker.
    ticker_ = std::make_unique<CoachTicker>(controller_.clock(), this, 16, [this] { placeHand(); });
    animStart_ = controller_.clock().now();
    rebuild();
}

GuidedFirstGame::~GuidedFirstGame() = default;

void GuidedFirstGame::onState(const OnboardingState& previous) {
    const OnboardingState& now = controller_.state();
    BoardState& board = controller_.board();
    // Acts on the change of the flag, not on its value, so the arrow is worked out once per hint
    // and other state changes leave it alone.
    if (now.idleHint && !previous.idleHint && board.isRedToMove()) {
        if (const auto arrow = controller_.idleArrow()) board.setArrows({*arrow});
    } else if (!now.idleHint && previous.idleHint) {
        board.clearArrows();
    }
    // The companion replies once her line is fully shown and it is Black's turn. Testing for the
    // moment of completion gives one reply per finished bubble, although this slot runs on every
    // change.
    if (now.bubbleComplete && !previous.bubbleComplete && now.phase == OnboardingPhase::gameplay &&
        !board.isRedToMove() && !board.bridge().isGameOver()) {
        CoachClock& clock = controller_.clock();
        // Deferred with a delay of 0 so that showTyping does not change the state while this
        // change is still being delivered to the other listeners.
        clock.schedule(0, this, [this] {
            controller_.showTyping();
            controller_.clock().schedule(replyDelayMs, this, [this] { playCompanionMove(); });
        });
    }
    // A new suggestion or step starts the hand's movement from its beginning instead of somewhere
    // in mid-glide.
    if (now.suggestedMove != previous.suggestedMove || now.step != previous.step) animStart_ = controller_.clock().now();
    rebuild();
}

void GuidedFirstGame::playCompanionMove() {
    BoardState& board = controller_.board();
    // This runs after a delay, so the position is checked again: if Red is to move there is
    // nothing to answer.
    if (board.isRedToMove()) return;
    if (board.bridge().isGameOver()) {
        controller_.restartPhase();
        return;
    }
    const auto move = controller_.pickCompanionMove();
    // Without a move the function ends before advanceBubble, so the step stays where it is.
    if (!move) return;
    applyUciMove(board, *move);
    // The move is on the board before the step advances, because the listeners read the side to
    // move along with the new state.
    controller_.advanceBubble();
    rebuild();
    // If the reply ended the game, the final position stays visible for a moment before the phase
    // starts over.
    if (board.bridge().isGameOver())
        controller_.clock().schedule(gameOverDelayMs, this, [this] { controller_.restartPhase(); });
}

void GuidedFirstGame::rebuild() {
    const bool playing = controller_.state().phase == OnboardingPhase::gameplay;
    // Outside the game the board lets taps through to the screen.
    board_->setAttribute(Qt::WA_TransparentForMouseEvents, !playing);
    // Starts from the board's current parameters, so the settings made in the constructor survive
    // and only interactivity and highlights change.
    XiangqiBoardV2::Params params = board_->params();
    params.interactive = playing;
    params.highlightedSquares = controller_.highlightSquares(selection_);
    // Otherwise a piece would stay marked on a board that no longer takes taps.
    if (!playing && board_->selectedSquare()) board_->clearSelection();
    board_->setParams(params);
    placeHand();
}

// Returns a single cell, not the whole grid: the one centred on the first crossing. With the
// grid's left and top at 30 and cells of 50, it starts at (5, 5). The hand's grid coordinates
// count from that corner.
QRectF GuidedFirstGame::cellGrid() const {
    const GridRect g = board_->grid();
    const double cw = g.cellWidth(), ch = g.cellHeight();
    const QPointF origin = board_->mapTo(this, QPointF(g.left - cw / 2, g.top - ch / 2).toPoint());
    return {origin, QSizeF(cw, ch)};
}

std::optional<QPointF> GuidedFirstGame::handPosition() const {
    const QRectF cells = cellGrid();
    const auto hand = controller_.pointingHand(cells.width(), cells.height());
    if (!hand) return std::nullopt;
    const qreal ms = qreal(controller_.clock().now() - animStart_);
    if (hand->glide) {
        // Runs from 0 to 1 over glideMs and then jumps back to 0, so the hand travels one way and
        // starts again.
        const qreal v = std::fmod(ms, qreal(glideMs)) / glideMs;
        return hand->from + (hand->to - hand->from) * v;
    }
    // Runs from 0 to 2 and is folded into a triangle: 0.5 and 1.5 both lift the hand by 7.5
    // pixels, and the top of 15 is reached at 1.
    const qreal phase = std::fmod(ms, 2.0 * bobMs) / bobMs;
    const qreal v = phase <= 1 ? phase : 2 - phase;
    return hand->from - QPointF(0, 15 * v);
}

qreal GuidedFirstGame::handOpacity() const {
    const QRectF cells = cellGrid();
    const auto hand = controller_.pointingHand(cells.width(), cells.height());
    if (!hand) return 0;
    if (!hand->glide) return 1;
    // Uses the same start and period as handPosition, so the fade stays in step with the glide.
    const qreal v = std::fmod(qreal(controller_.clock().now() - animStart_), qreal(glideMs)) / glideMs;
    // Fades in over the first fifth and out over the last, which hides the jump back to the start:
    // both 0.1 and 0.9 give half opacity.
    if (v < 0.2) return v / 0.2;
    if (v > 0.8) return (1 - v) / 0.2;
    return 1;
}

void GuidedFirstGame::placeHand() {
    const auto pos = handPosition();
    if (!pos) {
        hand_->hide();
        // With no hand to show the ticker rests; the next rebuild that has one starts it again.
        ticker_->stop();
        return;
    }
    const QPointF origin = cellGrid().topLeft();
    hand_->move((origin + *pos).toPoint());
    static_cast<HandGlyph*>(hand_)->opacity = handOpacity();
    hand_->show();
    // Keeps the hand above the board, its sibling.
    hand_->raise();
    hand_->update();
    ticker_->start();
}

void GuidedFirstGame::resizeEvent(QResizeEvent*) {
    // The board comes first, because the hand's place is worked out from its cell size.
    board_->setGeometry(rect());
    placeHand();
}

// ---- OnboardingScreen ----

namespace {

// The hall covering the screen at a size: the background scaled to cover,
// centred, kept in the shared art cache, so a visit again only copies it.
struct HallJob {
    QString key;
    PreparedArt::Maker make;
};

HallJob hallJob(const QImage& background, QSize logical, qreal dpr) {
    const QSize pixels = (QSizeF(logical) * dpr).toSize();
    const QColor wood = fixedTone(ThemeToken::woodDeep);
    HallJob job;
    // The wood colour is part of the key since it is painted into the picture.
    job.key = QStringLiteral("onboardingHall|%1x%2@%3|%4").arg(pixels.width()).arg(pixels.height()).arg(dpr).arg(wood.rgba());
    job.make = [background, logical, pixels, dpr, wood] {
        // Opaque, as the window's own pixels.
        QImage hall(pixels, QImage::Format_RGB32);
        hall.setDevicePixelRatio(dpr);
        // Shows by itself if the background could not be loaded.
        hall.fill(wood);
        if (!background.isNull()) {
            QPainter h(&hall);
            h.setRenderHint(QPainter::SmoothPixmapTransform);
            // The larger ratio makes the picture cover both sides. A 1600 by 900 background in a
            // 400 by 800 window is scaled by 0.889 to about 1422 by 800, and 511 are cut off at
            // the left and at the right.
            const qreal s = std::max(qreal(logical.width()) / background.width(), qreal(logical.height()) / background.height());
            const QSizeF size(background.width() * s, background.height() * s);
            h.drawImage(QRectF(QPointF((logical.width() - size.width()) / 2, (logical.height() - size.height()) / 2), size),
                        background);
        }
        return hall;
    };
    return job;
}

}  // namespace


OnboardingScreen::OnboardingScreen(ProviderContainer& container, AppRouter* router, QWidget* parent,
                                   OnboardingController::Random random)
    : QWidget(parent), container_(container), router_(router), clock_(container.read(coachClockProvider)) {
    setObjectName(QStringLiteral("onboardingScreen"));
    // Qt does not clear the widget before painting, so paintEvent has to fill every exposed pixel,
    // which the opaque hall does.
    setAttribute(Qt::WA_OpaquePaintEvent);
    background_ = QImage(assetPath(QStringLiteral("images/Patterns/kyduong.webp")));
    controller_ = std::make_unique<OnboardingController>(*clock_, container.read(localStoreProvider),
                                                         container.read(analyticsProvider), std::move(random));
    // Created first, so it lies under its later siblings: the figure, the bubbles' bar and the
    // skip pill.
    game_ = new GuidedFirstGame(*controller_, this);
    companion_ = new CompanionLayer(this);
    companionBubble_ = new CompanionChatBubble(*clock_, this);
    companionBubble_->setObjectName(QStringLiteral("companionBubble"));
    companionBubble_->setOnTextComplete([this] { controller_->onBubbleComplete(); });
    bar_ = new TopBar(this);
    new NamePlate(bar_);
    barBubble_ = new CompanionChatBubble(*clock_, bar_);
    barBubble_->setObjectName(QStringLiteral("topBarBubble"));
    barBubble_->setOnTextComplete([this] { controller_->onBubbleComplete(); });
    bar_->hide();
    skip_ = new SkipPill([this] { controller_->skip(); }, this);
    // Connected after the board view's own slot, which was connected in its constructor and so
    // runs first; the board is up to date when the screen lays out.
    connect(controller_.get(), &OnboardingController::stateChanged, this, &OnboardingScreen::onState);
    // The bubbles, the plate and the skip pill speak the language in force.
    keepTranslated(this, [this] {
        // The label's width changes with the language, so the pill is measured again before
        // refresh places it.
        skip_->setFixedSize(skip_->sizeHint());
        bar_->update();
        skip_->update();
        refresh();
    });
    shownAt_ = clock_->now();
    ticker_ = std::make_unique<CoachTicker>(*clock_, this, 16, [this] {
        // Laid out before the check for movement, so the last tick after an animation's end still
        // puts everything in its final place.
        layoutViews();
        const qint64 now = clock_->now();
        // A negative fadeAt_ or barAt_ means that the animation has not begun.
        const bool moving = now - shownAt_ < slideInMs || (fadeAt_ >= 0 && now - fadeAt_ < fadeMs) ||
                            (barAt_ >= 0 && now - barAt_ < barEntranceMs);
        if (!moving) ticker_->stop();
    });
    ticker_->start();
    refresh();
    layOutForWindow(this, container_);
}

// The base class deletes child widgets only after the members are gone, controller_ among them.
// The board view holds a reference to that controller, so it is deleted here first.
OnboardingScreen::~OnboardingScreen() {
    // The views below read the controller until they go.
    delete game_;
    game_ = nullptr;
}

qreal OnboardingScreen::companionOpacity() const {
    const qreal entrance = kEaseOutCubic(clamp01(qreal(clock_->now() - shownAt_) / slideInMs));
    const bool playing = controller_->state().phase == OnboardingPhase::gameplay;
    qreal fade = playing ? 0 : 1;
    if (fadeAt_ >= 0) {
        const qreal t = clamp01(qreal(clock_->now() - fadeAt_) / fadeMs);
        // The phase has already changed when the fade starts, so it gives the direction: out
        // during the game, in otherwise.
        fade = playing ? 1 - t : t;
    }
    return entrance * fade;
}

// The same fade without the slide-in. The board's room depends on this, so it is kept free for her
// from the first frame and the board does not change size while she slides in.
qreal OnboardingScreen::companionPresence() const {
    const bool playing = controller_->state().phase == OnboardingPhase::gameplay;
    if (fadeAt_ < 0) return playing ? 0 : 1;
    const qreal t = clamp01(qreal(clock_->now() - fadeAt_) / fadeMs);
    return playing ? 1 - t : t;
}

qreal OnboardingScreen::companionOffset() const {
    const qreal t = kEaseOutCubic(clamp01(qreal(clock_->now() - shownAt_) / slideInMs));
    // Starts 30 percent of the width to the right and eases to 0: in a window 1000 wide, from 300.
    return width() * 0.3 * (1 - t);
}

void OnboardingScreen::onState(const OnboardingState& previous) {
    const OnboardingState& now = controller_->state();
    // True on entering and on leaving the game, since she fades both ways; the bar has an entrance
    // only.
    if ((now.phase == OnboardingPhase::gameplay) != (previous.phase == OnboardingPhase::gameplay)) {
        fadeAt_ = clock_->now();
        if (now.phase == OnboardingPhase::gameplay) barAt_ = clock_->now();
        ticker_->start();
    }
    refresh();
    if (now.completed && !previous.completed && !left_) {
        // Set before scheduling, so the screen navigates away at most once.
        left_ = true;
        // The callback runs later, when the router may already be gone; the guarded pointer is
        // then null.
        QPointer<AppRouter> router = router_;
        clock_->schedule(0, this, [router] {
            if (router) router->go(QStringLiteral("/"));
        });
    }
}

void OnboardingScreen::refresh() {
    const OnboardingState& s = controller_->state();
    const QString text = onboardingText(s, vietnameseInForce());
    const bool playing = s.phase == OnboardingPhase::gameplay;
    CompanionChatBubble::Params side;
    side.key = enumName(s.phase);
    side.text = text;
    side.isTyping = s.isTyping;
    side.tailDirection = BubbleTailDirection::right;
    side.tailOffset = 0.25;
    side.showFullText = s.bubbleComplete;
    companionBubble_->setParams(side);
    // Set before layoutViews, which makes room above the board only for a visible bar.
    bar_->setVisible(playing);
    if (playing) {
        CompanionChatBubble::Params top;
        // Step and selection are both in the key, because each can change the line: at step 0 the
        // text differs before and after a piece is chosen.
        top.key = QStringLiteral("phase3_bubble_%1_%2_%3")
                      .arg(enumName(s.phase))
                      .arg(s.step)
                      .arg(s.selectedSquare ? OnboardingController::squareText(*s.selectedSquare) : QStringLiteral("-"));
        top.text = text;
        top.tailDirection = BubbleTailDirection::top;
        top.tailOffset = 0.25;
        top.showFullText = s.bubbleComplete;
        barBubble_->setParams(top);
    }
    layoutViews();
}

void OnboardingScreen::layoutViews() {
    const int w = width(), h = height();
    skip_->move(w - 8 - skip_->width(), 8);
    const int gap = int(h * 0.11);
    // The bar sits beside the board when the window is wide, above it otherwise.
    const int barWidth = std::min(w - 32, 520);
    // The limit is set before the height is asked for, since the wrapping of the text depends on
    // it.
    barBubble_->setMaxBubbleWidth(barWidth - 24);
    const int bubbleH = barBubble_->heightForWidth(barWidth);
    // The plate's 76 and a gap of 4 put the bubble at 80, the same offset its geometry uses below.
    const int barH = 76 + 4 + bubbleH;
    // At 1000 by 700 the limit is 875, so the window counts as wide; at 800 by 700 it does not.
    const bool wide = w > h * 1.25;
    int boardTop = gap;
    // The bar starts at 10. In a tall window 800 high with a bubble of 60, the gap is 88 and the
    // bar ends at 150, so the board starts at 150.
    if (!wide && bar_->isVisible()) boardTop = std::max(gap, 10 + barH);

    // Her figure and bubble first: the board keeps clear of both while she is
    // shown, beside them in a wide window and above them in a tall one.
    auto* layer = static_cast<CompanionLayer*>(companion_);
    const int layerH = int(h * (wide ? 0.85 : 0.45));
    const qreal opacity = companionOpacity();
    // The area ends 20 below the window, so her lower edge is cut off by the window's edge.
    const auto figureAt = [&](qreal offset) { return layer->figureRect(QRectF(offset, h + 20 - layerH, w, layerH)); };
    const QRectF figure = figureAt(companionOffset());
    // Her place at rest. The board and the bubble's size are worked out from it, so the slide does
    // not disturb them.
    const QRectF standing = figureAt(0);
    // The room to her left, less 12 at the window's edge and 8 beside her; a figure at 600 leaves
    // 580.
    const int slot = std::max(0, int(standing.left()) - 12 - 8);
    qreal bubbleMax = std::min<qreal>(slot - 40, w * 0.8);
    // In a wide window the bubble may take 26 percent of the width but at least 260, if the slot
    // allows: 1400 gives 364.
    if (wide) bubbleMax = std::min(bubbleMax, std::max<qreal>(260, w * 0.26));
    companionBubble_->setMaxBubbleWidth(bubbleMax);
    const int bw = std::min(slot, companionBubble_->sizeHint().width());
    const int bh = companionBubble_->heightForWidth(bw);
    const QRect bubbleAt(int(standing.left()) - 8 - bw, int(standing.top() + standing.height() * 0.12), bw, bh);
    // The board keeps 16 from the window's sides, as from its bottom.
    constexpr int kSide = 16;
    QRect area(kSide, boardTop, std::max(0, w - 2 * kSide), std::max(0, h - boardTop - 16));
    const qreal presence = companionPresence();
    if (presence > 0) {
        if (wide) {
            // Clear of her bubble at its widest: a short line would otherwise give a larger board.
            const int widest = std::min(slot, companionBubble_->widestWidth());
            const int right = int(standing.left()) - 8 - widest - 16;
            const int full = w - kSide;
            // Blends between the full width and the room beside her. With the full edge at 984 and
            // her edge at 416, a presence of 0.5 gives 700, so the board grows as she fades.
            area.setRight(std::max(kSide, int(full + (right - full) * presence)));
        } else {
            // In a tall window the board ends 8 above whichever is higher, her bubble or her head.
            const int bottom = std::min(bubbleAt.top(), int(standing.top())) - 8;
            area.setBottom(std::max(area.top(), int(area.bottom() + (bottom - area.bottom()) * presence)));
        }
    }
    // On a visible view this resizes the board at once, so the boardRect read below belongs to the
    // new area.
    game_->setGeometry(area);
    int barW = barWidth;
    if (wide) {
        const QRectF board = game_->board()->boardRect();
        // Fits the bar into the room left of the board, between 240 and barWidth: a left edge of
        // 300 gives 268.
        barW = std::max(240, std::min(barWidth, int(board.left()) - 32));
    }
    bar_->setGeometry(16, 10, barW, barH);
    if (auto* plate = bar_->findChild<QWidget*>(QStringLiteral("onboardingNamePlate"))) plate->move(0, 0);
    barBubble_->setMaxBubbleWidth(barW - 24);
    barBubble_->setGeometry(0, 80, barW, barBubble_->heightForWidth(barW));
    // The bar's entrance: scale 0 → 1 about its top-left corner.
    if (barAt_ >= 0) {
        // The curve rises above 1 before it settles; such values keep the full size, as only t
        // below 1 changes the geometry.
        const qreal t = CubicEase{0.175, 0.885, 0.32, 1.275}(clamp01(qreal(clock_->now() - barAt_) / barEntranceMs));
        bar_->setProperty("entrance", t);
        const int sw = std::max(1, int(barW * t)), sh = std::max(1, int(barH * t));
        if (t < 1) bar_->setGeometry(16, 10, sw, sh);
    }

    // A constant size while it slides: a new size would scale the figure again.
    layer->setGeometry(QRect(QPoint(qRound(figure.x()), qRound(figure.y())),
                             QSize(qRound(figure.width()), qRound(figure.height()))));
    // Comes after setGeometry, because the picture's key is made from the view's size.
    layer->prepareFigure();
    // Repaints only on a real change, since this layout runs on every tick.
    if (opacity != layer->opacity) {
        layer->opacity = opacity;
        layer->update();
    }
    layer->setVisible(opacity > 0);
    // Her bubble beside the figure, sliding with it.
    companionBubble_->setGeometry(bubbleAt.translated(int(figure.left() - standing.left()), 0));
    companionBubble_->setVisible(opacity > 0);
    skip_->raise();
}

void OnboardingScreen::resizeEvent(QResizeEvent*) {
    layoutViews();
    // Told its size before it is shown: the hall is made on the work pool meanwhile.
    if (!size().isEmpty()) {
        HallJob job = hallJob(background_, size(), devicePixelRatioF());
        // Uses the same key as paintEvent, so the first paint at this size can take the prepared
        // hall.
        hallArt_.prepare(job.key, std::move(job.make));
    }
}

void OnboardingScreen::mouseReleaseEvent(QMouseEvent* e) {
    e->accept();
    // Gets the releases that the children let through or do not accept; the skip pill keeps its
    // own.
    controller_->onScreenTap();
}

void OnboardingScreen::paintEvent(QPaintEvent* e) {
    const qreal dpr = devicePixelRatioF();
    const QSize pixels = (QSizeF(size()) * dpr).toSize();
    // The hall is fetched again only when the pixel size or the ratio changes; other paints copy
    // from the one at hand.
    if (hall_.size() != pixels || hall_.devicePixelRatio() != dpr) {
        const HallJob job = hallJob(background_, size(), dpr);
        hall_ = hallArt_.take(job.key, job.make);
    }
    QPainter p(this);
    // Copies just the exposed rectangles. The source is in image pixels, so at ratio 2 a rectangle
    // at (10, 20) of 30 by 40 reads from (20, 40), 60 by 80.
    for (const QRect& r : e->region())
        p.drawImage(QRectF(r), hall_, QRectF(QPointF(r.topLeft()) * dpr, QSizeF(r.size()) * dpr));
}

}  // namespace pelvaro

#include "moc_onboarding_screen.cpp"
