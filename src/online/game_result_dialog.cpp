/*
 * Builds and lays out the dialog shown over a finished game: a veil across the parent and, in its
 * middle, a scrollable panel with the result, two player cards, the analysis and the buttons. The
 * constructor makes the lasting frame, while rebuildBody and rebuildRematch replace the parts that
 * depend on params_, rematch_, language and scale. placePanel then measures the content and
 * chooses between the full and the compact form, which compact_ and fullHeight_ remember, so a
 * rebuild of the body has to be followed by it. The free functions turn raw result data into
 * outcome, text, trophy and rating colours and touch no widget. During the entrance the panel is
 * hidden and paintEvent draws from a picture of it, scaled by entrance_.
 */
#include "online/game_result_dialog.h"

#include "shell/theme.h"
#include "core/app_colors.h"
#include "core/app_localizations.h"
#include "core/container_scope.h"
#include "core/provider_container.h"
#include "core/scaling.h"
#include "core/text_translator.h"
#include "core/theme_tokens.h"
#include "online/game_buttons.h"
#include "online/game_view_support.h"
#include "online/online_game_state.h"
#include "online/v2_controller.h"
#include "online/view_clock.h"
#include "shared/move_list/move_quality.h"
#include "shared/widgets/avatar.h"
#include "shared/widgets/player_name_text.h"
#include "shared/widgets/widget_support.h"
#include "shell/popups/sheet_look.h"
#include "shell/theme_icons.h"

#include <QEasingCurve>

#include <algorithm>

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace pelvaro {

namespace {
// The dialog's colours: the sheets' wood or parchment of the brightness shown.
QColor inkOf(const QObject* context) { return sheetLook(context).ink; }
QColor mutedInkOf(const QObject* context) { return sheetLook(context).mutedInk; }
QColor accentOf(const QObject* context) { return sheetLook(context).accentInk; }
// These lookups run anew at each call. A paint lambda that calls them follows a switch of look at
// its next repaint, but a label or icon given the returned colour keeps it until it is built
// again.
QColor edgeOf(const QObject* context, qreal opacity) { return withOpacity(sheetLook(context).edge, opacity); }
}  // namespace


using namespace gameview;

namespace {

// Set once when the program's statics are initialised, so unlike the ink and edge colours above
// they stay the same when the look changes.
const QColor kAmber = fixedRole(ThemeToken::eloAmber);
const QColor kGreen = fixedRole(ThemeToken::noticeGreen);
const QColor kGrey = fixedRole(ThemeToken::neutralGrey);
const QColor kRed = fixedRole(ThemeToken::noticeRed);


QLabel* label(const QString& text, const QFont& font, const QColor& color, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setFont(font);
    setTextColour(l, color);
    return l;
}

// The colour is copied into the paint lambda, so another colour needs a new box; rebuildBody makes
// new ones. The empty second argument means the box has no action of its own, unlike the close
// button's.
PaintedBox* iconBox(uint icon, const QColor& color, qreal side, QWidget* parent) {
    auto* b = new PaintedBox([icon, color](QPainter& p, const QRectF& r) { drawIcon(p, r, icon, color); }, {}, parent);
    b->setFixedSize(int(side), int(side));
    return b;
}

// A rounded card drawn behind a layout of children.
PaintedBox* cardBox(QWidget* parent, std::function<QColor()> fill, std::function<QColor()> border) {
    // Fill and border come as functions, called at each paint, so a card takes on new colours with
    // a plain repaint. The pen is centred on the path: its half width of 0.6 lies within the inset
    // of 1, which keeps the outline from being clipped at the widget's edge.
    return new PaintedBox(
        [fill, border](QPainter& p, const QRectF& r) {
            QPainterPath path;
            path.addRoundedRect(r.adjusted(u(1), u(1), -u(1), -u(1)), u(18), u(18));
            p.fillPath(path, fill());
            p.setPen(QPen(border(), std::max<qreal>(1, u(1.2))));
            p.drawPath(path);
        },
        {}, parent);
}

// A turning arc while the analysis is on its way.
class Spinner : public QWidget {
public:
    explicit Spinner(QWidget* parent) : QWidget(parent), turn_(new QVariantAnimation(this)) {
        setFixedSize(int(u(40)), int(u(40)));
        // The view clock decides how long a turn lasts. With zero or less the animation is never
        // set up, its current value reads as 0, and the arc is drawn standing still.
        const int ms = viewClockOf(parent)->animationMs(1000);
        if (ms > 0) {
            turn_->setStartValue(0.0);
            turn_->setEndValue(360.0);
            turn_->setDuration(ms);
            // A loop count of -1 repeats until the animation is destroyed, which happens with the
            // spinner, its parent.
            turn_->setLoopCount(-1);
            connect(turn_, &QVariantAnimation::valueChanged, this, [this] { update(); });
            turn_->start();
        }
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor c = accentOf(this);
        p.setPen(QPen(alpha(c, 0.2), u(4)));
        // The ring's pen is centred on the ellipse, so the rectangle is pulled in by a full pen
        // width to keep the stroke inside the widget.
        const QRectF r = QRectF(rect()).adjusted(u(4), u(4), -u(4), -u(4));
        p.drawEllipse(r);
        p.setPen(QPen(c, u(4), Qt::SolidLine, Qt::RoundCap));
        // Qt counts arc angles in sixteenths of a degree, counter-clockwise from three o'clock.
        // The negated start makes the arc turn clockwise: at 90 it begins at -1440. Its length
        // stays 1600, which is 100 degrees.
        p.drawArc(r, int(-turn_->currentValue().toReal() * 16), 100 * 16);
    }

private:
    QVariantAnimation* turn_;
};

// The avatar square of a player card.
class CardAvatar : public QWidget {
public:
    CardAvatar(const std::optional<QString>& url, qreal side, QWidget* parent) : QWidget(parent) {
        setFixedSize(int(side), int(side));
        // A rebuild of the body deletes the card, possibly while its picture is still being
        // loaded. The guarded pointer turns null then, and the late answer is dropped instead of
        // writing into a deleted widget.
        QPointer<CardAvatar> guard(this);
        const auto show = [guard](const QImage& image) {
            if (!guard) return;
            guard->picture_ = image;
            guard->update();
        };
        loadAvatarPicture(url.value_or(QString()), avatarDecodeSize(side, devicePixelRatioOf(this)), this, show);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), u(22), u(22));
        // Until a picture has come, and if none does, the tinted square with the person icon below
        // stands in. The clip gives the picture the same rounded corners; it is stretched to the
        // widget's square, whatever its own proportions.
        if (!picture_.isNull()) {
            p.setClipPath(path);
            p.drawImage(QRectF(rect()), picture_);
            return;
        }
        p.fillPath(path, alpha(mutedInkOf(this), 0.18));
        drawIcon(p, QRectF(rect()), MaterialIcon::person, accentOf(this), u(64));
    }

private:
    QImage picture_;
};

}  // namespace

// The draw is tested first, so it holds even when the viewer's colour is not known. Without a
// colour any other result counts as a loss. A colour other than "w" is taken as Black: "0-1" is
// then a win, and "1-0" or an unfamiliar text is a loss.
GameOutcome gameOutcome(const QString& resultText, const std::optional<QString>& myColor) {
    if (resultText == QLatin1String("1/2-1/2")) return GameOutcome::draw;
    if (!myColor) return GameOutcome::loss;
    const bool won = *myColor == QLatin1String("w") ? resultText == QLatin1String("1-0")
                                                    : resultText == QLatin1String("0-1");
    return won ? GameOutcome::win : GameOutcome::loss;
}

// Takes the language as a parameter instead of asking a widget for it, so it can be used without a
// dialog.
QString terminationReasonText(TerminationReason reason, bool vi) {
    switch (reason) {
    case TerminationReason::checkmate: return translatedText(/*% "Checkmate" */ QT_TRID_NOOP("game_over_checkmate"), vi);
    case TerminationReason::stalemate: return translatedText(/*% "Stalemate" */ QT_TRID_NOOP("game_over_stalemate"), vi);
    case TerminationReason::timeOut: return translatedText(/*% "Time out" */ QT_TRID_NOOP("online_time_out"), vi);
    case TerminationReason::resignation: return translatedText(/*% "Resignation" */ QT_TRID_NOOP("online_resignation"), vi);
    case TerminationReason::drawAgreed: return translatedText(/*% "Draw agreed" */ QT_TRID_NOOP("online_draw_agreed"), vi);
    case TerminationReason::insufficientMaterial: return translatedText(/*% "Insufficient material" */ QT_TRID_NOOP("online_insufficient_material"), vi);
    case TerminationReason::fiftyMoveRule: return translatedText(/*% "50-move rule" */ QT_TRID_NOOP("online_50_move_rule"), vi);
    case TerminationReason::threeFoldRepetition: return translatedText(/*% "Threefold repetition" */ QT_TRID_NOOP("game_over_threefold"), vi);
    case TerminationReason::disconnection: return translatedText(/*% "Disconnection" */ QT_TRID_NOOP("online_disconnection"), vi);
    case TerminationReason::abandonment: return translatedText(/*% "Abandonment" */ QT_TRID_NOOP("online_abandonment"), vi);
    }
    // Reached for a value outside the listed reasons, which then gives an empty text. The switch
    // has no default, so that a compiler can warn when a new reason is added without a case.
    return {};
}

// Joins the outcome as the viewer sees it with the reason. For example "1-0" by checkmate, seen by
// "w", reads "Win - Checkmate" in English, and the same game seen by the other side reads "Loss -
// Checkmate".
QString resultBannerText(const RoomGameResult& result, const std::optional<QString>& myColor, bool vi) {
    QString outcome;
    switch (gameOutcome(result.result, myColor)) {
    case GameOutcome::draw: outcome = translatedText(/*% "Draw" */ QT_TRID_NOOP("common_draw"), vi); break;
    case GameOutcome::win: outcome = translatedText(/*% "Win" */ QT_TRID_NOOP("common_win"), vi); break;
    case GameOutcome::loss: outcome = translatedText(/*% "Loss" */ QT_TRID_NOOP("common_loss"), vi); break;
    }
    return outcome + QStringLiteral(" - ") + terminationReasonText(result.reason, vi);
}

TrophyCard trophyCard(GameOutcome outcome, std::optional<double> myAccuracy, std::optional<double> opponentAccuracy) {
    if (outcome == GameOutcome::draw || myAccuracy.value_or(0) == opponentAccuracy.value_or(0)) return TrophyCard::none;
    return outcome == GameOutcome::win ? TrophyCard::mine : TrophyCard::opponent;
}

// A gain needs its plus sign added, while a loss brings its own minus: 12 becomes "+12" and -8
// becomes "-8".
ResultEloLook resultEloLook(int change) {
    if (change >= 1) return {MaterialIcon::trendingUp, kGreen, QStringLiteral("+%1").arg(change)};
    if (change == 0) return {MaterialIcon::remove, kGrey, QStringLiteral("0")};
    return {MaterialIcon::trendingDown, kRed, QString::number(change)};
}

namespace {

// A panel shorter than its content keeps the rows off its edge.
class ResultPanel : public QScrollArea {
public:
    using QScrollArea::QScrollArea;
    using QAbstractScrollArea::setViewportMargins;
};

}  // namespace

// Draws the panel's background in the dialog's own coordinates. paintEvent uses it for the
// standing panel and for the growing one, so both look alike.
void GameResultDialog::paintBox(QPainter& p, const QRectF& r) const {
    QPainterPath path;
    path.addRoundedRect(r.adjusted(u(2), u(2), -u(2), -u(2)), u(30), u(30));
    const SheetLook look = sheetLook(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillPath(path, sheetBodyGradient(look, r));
    p.setPen(QPen(edgeOf(this, 0.5), u(2)));
    p.drawPath(path);
}

GameResultDialog::GameResultDialog(Params params, QWidget* parent)
    : QWidget(parent), params_(std::move(params)), grow_(new QVariantAnimation(this)) {
    setObjectName(QStringLiteral("gameResultDialog"));
    setAttribute(Qt::WA_TranslucentBackground);
    // Its veil puts the board out of play: what is behind is not to be read.
    setProperty("dimsBehind", true);
    // The dialog covers its parent completely. It is not in the parent's layout, so it watches the
    // parent's events to follow a resize; see eventFilter.
    if (parent) {
        setGeometry(parent->rect());
        parent->installEventFilter(this);
    }
    panel_ = new ResultPanel(this);
    panel_->setObjectName(QStringLiteral("resultPanel"));
    panel_->setFrameShape(QFrame::NoFrame);
    panel_->setWidgetResizable(true);
    // Sideways scrolling is not needed, because placePanel fixes the content's width to that of
    // the panel.
    panel_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    panel_->viewport()->setAutoFillBackground(false);
    useThinScrollBars(panel_);
    // The box is drawn around the panel, not the content (see paintEvent).
    content_ = new QWidget;
    content_->setObjectName(QStringLiteral("resultContent"));
    auto* column = new QVBoxLayout(content_);
    column->setContentsMargins(int(u(36)), int(u(28)), int(u(36)), int(u(32)));
    column->setSpacing(int(u(20)));

    // Header.
    auto* header = new QHBoxLayout;
    header->setSpacing(int(u(16)));
    titleIcon_ = new PaintedBox(
        [this](QPainter& p, const QRectF& r) {
            // Style and icon are read at paint time, so after a change of look or of the pending
            // state an update() of this box is enough.
            const AppVisualStyle style = styleOf(this);
            QPainterPath path;
            path.addRoundedRect(r, u(16), u(16));
            p.fillPath(path, gradientOver(r, styleHeaderGradient(style)));
            drawIcon(p, r, params_.summary.isAnalysisPending ? MaterialIcon::analyticsOutlined : MaterialIcon::emojiEvents,
                     styleSurfaceColor(style), r.width() * 0.6);
        },
        {}, content_);
    titleIcon_->setFixedSize(int(u(64)), int(u(64)));
    header->addWidget(titleIcon_);
    titleLabel_ = label({}, textFont(u(36), QFont::Bold), inkOf(this), content_);
    titleLabel_->setObjectName(QStringLiteral("resultTitle"));
    // A long title in a narrow window takes a second line rather than losing its end.
    titleLabel_->setWordWrap(true);
    // The stretch gives the title the width left over between the icon and the close button, which
    // have fixed sizes.
    header->addWidget(titleLabel_, 1);
    close_ = new PaintedBox(
        [this](QPainter& p, const QRectF& r) {
            p.setPen(Qt::NoPen);
            p.setBrush(edgeOf(this, 0.25));
            p.drawEllipse(r.adjusted(u(2), u(2), -u(2), -u(2)));
            drawIcon(p, r, MaterialIcon::close, inkOf(this), r.width() * 0.5);
        },
        [this] {
            // The handler is looked up in params_ when it runs, so one replaced through setParams
            // takes effect at once and an empty one is ignored. The dialog does not close itself;
            // leaving is up to the handler, the same one the Home button uses.
            if (params_.onGoHome) params_.onGoHome();
        },
        content_);
    close_->setObjectName(QStringLiteral("resultClose"));
    close_->setFixedSize(int(u(60)), int(u(60)));
    header->addWidget(close_);
    column->addLayout(header);

    // This host and the rematch host below stay for the dialog's life and hold the places in the
    // column. Rebuilding swaps what is inside them and leaves the order of header, body, rematch
    // and navigation alone.
    bodyHost_ = new QWidget(content_);
    bodyHost_->setAttribute(Qt::WA_TranslucentBackground);
    body_ = new QVBoxLayout(bodyHost_);
    body_->setContentsMargins(0, 0, 0, 0);
    body_->setSpacing(int(u(20)));
    column->addWidget(bodyHost_);

    rematchHost_ = new QWidget(content_);
    rematchHost_->setAttribute(Qt::WA_TranslucentBackground);
    auto* rematchLayout = new QVBoxLayout(rematchHost_);
    rematchLayout->setContentsMargins(0, 0, 0, 0);
    column->addWidget(rematchHost_);

    auto* nav = new QHBoxLayout;
    nav->setSpacing(int(u(14)));
    // The action is passed as a pointer to a member of Params and resolved when the button runs. A
    // copy of the function taken here would go stale after setParams.
    const auto navButton = [this, nav](uint icon, const QString& text, std::function<void()> Params::*action) {
        auto* b = new EndDialogNavButton(
            [this, action] {
                if (params_.*action) (params_.*action)();
            },
            icon, text, content_);
        nav->addWidget(b, 1);
        nav_.append(b);
    };
    // The order of these three calls must match the array of labels in rebuildAll, which assigns
    // the texts by position. They start empty for that reason.
    navButton(MaterialIcon::addCircle, {}, &Params::onNewGame);
    navButton(MaterialIcon::analyticsOutlined, {}, &Params::onAnalyze);
    navButton(MaterialIcon::home, {}, &Params::onGoHome);
    column->addLayout(nav);
    // The scroll area takes ownership of content_, which was created without a parent.
    panel_->setWidget(content_);

    // The app can switch theme or language while the dialog is up: every text
    // and colour is made again in the new ones.
    followLookAndLanguage(this, [this] { rebuildAll(); });
    // A window of another shape brings another scale (a language switch may
    // have built the body before it came): the body is built again at the
    // scale in force and measured afresh, the full form first.
    if (ProviderContainer* container = containerOf(parent ? static_cast<QObject*>(parent) : this))
        container->listen(screenScaleProvider, this, [this](const ScreenScale&) {
            compact_ = false;
            fullHeight_ = 0;
            rebuildAll();
        });

    grow_->setEasingCurve([] {
        QEasingCurve c(QEasingCurve::BezierSpline);
        c.addCubicBezierSegment(QPointF(0.175, 0.885), QPointF(0.32, 1.275), QPointF(1, 1));
        return c;
    }());
    connect(grow_, &QVariantAnimation::valueChanged, this, [this](const QVariant& v) {
        entrance_ = v.toReal();
        // paintEvent draws the box at full size whenever the panel is visible, so the panel must
        // be hidden while it grows. The last value of the animation hides it as well, which is why
        // the finished handler has to show it again.
        panel_->setVisible(false);
        update();
    });
    connect(grow_, &QVariantAnimation::finished, this, [this] {
        entrance_ = 1;
        panel_->setVisible(true);
        update();
    });
    const int ms = viewClockOf(this)->animationMs(1000);
    // Without an animation no finished signal would come, so the end state is set here and the
    // panel is not hidden.
    if (ms <= 0) {
        entrance_ = 1;
    } else {
        panel_->setVisible(false);
        grow_->setStartValue(0.0);
        grow_->setEndValue(1.0);
        grow_->setDuration(ms);
        grow_->start();
    }
    raise();
}

// Replaces results and handlers together. The parts are rebuilt before placePanel, since that
// measures what is in the layout, and placePanel may go back to the compact form in the same call.
// The navigation buttons need no rebuild because they read params_ when used.
void GameResultDialog::setParams(Params params) {
    params_ = std::move(params);
    // New contents: measure the full form again.
    compact_ = false;
    fullHeight_ = 0;
    rebuildBody();
    rebuildRematch();
    placePanel();
}

void GameResultDialog::setRematch(RematchStatus status) {
    // The controller's state can change for reasons that have nothing to do with the rematch.
    // Stopping at an equal status keeps those changes from setting up the button again.
    if (status == rematch_) return;
    rematch_ = status;
    rebuildRematch();
}

void GameResultDialog::followControllerState(ProviderContainer& container) {
    // The state returned is applied directly below, and the callback handles the later ones.
    // Without that second step a request already pending or declined would not show until the next
    // change.
    const OnlineGameState state = container.watch(v2ControllerProvider, this, [this](const OnlineGameState& next) {
        setRematch(RematchStatus{next.rematchDeclined, next.isWaitingForRematchResponse});
    });
    setRematch(RematchStatus{state.rematchDeclined, state.isWaitingForRematchResponse});
}

QString GameResultDialog::title() const {
    return params_.summary.isAnalysisPending ? /*% "Analyzing game..." */ qtTrId("online_analyzing_game")
                                             : /*% "Analysis Results" */ qtTrId("online_analysis_results");
}

QString GameResultDialog::bannerText() const { return resultBannerText(params_.result, params_.myColor, vietnamese(this)); }

// Uses the same outcome as the banner, so the trophy cannot contradict the result text.
TrophyCard GameResultDialog::trophy() const {
    return trophyCard(gameOutcome(params_.result.result, params_.myColor), params_.summary.myAccuracy,
                      params_.summary.opponentAccuracy);
}

namespace {
// Shown, or about to be: nothing on the way up to `root` was hidden on purpose
// (replaced parts are hidden before they go).
bool shownIn(const QWidget* w, const QWidget* root) {
    // A widget that was made but not yet shown also reports isHidden(). The attribute tells it
    // from one hidden by a call to hide(), which is how rebuilds mark the parts they discard.
    for (; w && w != root; w = w->parentWidget())
        if (w->testAttribute(Qt::WA_WState_ExplicitShowHide) && w->isHidden()) return false;
    // The walk ends at null when `root` is not an ancestor, and the widget then counts as not
    // shown.
    return w == root;
}
}  // namespace

// Collects by kind of widget, not in reading order: labels first, then names, then the rematch
// button, then the navigation row. Discarded parts remain children until the event loop deletes
// them, so shownIn has to filter them out. Buttons give their full label, even where the drawn one
// is shortened.
QStringList GameResultDialog::shownTexts() const {
    QStringList texts;
    for (QLabel* l : content_->findChildren<QLabel*>())
        if (shownIn(l, content_)) texts << l->text();
    for (PlayerNameText* n : content_->findChildren<PlayerNameText*>())
        if (shownIn(n, content_)) texts << n->name();
    for (EndDialogActionButton* b : content_->findChildren<EndDialogActionButton*>())
        if (shownIn(b, content_)) texts << b->label();
    for (EndDialogNavButton* b : content_->findChildren<EndDialogNavButton*>())
        if (shownIn(b, content_)) texts << b->label();
    return texts;
}

namespace {
// Works out the opaque colour seen when `top` lies over `base`; the alpha of `base` is ignored.
// For a channel of 0.2 under 1.0 at alpha 0.12 the result is 0.2 * 0.88 + 0.12 = 0.296.
QColor underTint(const QColor& base, const QColor& top) {
    const qreal a = top.alphaF();
    return QColor::fromRgbF(base.redF() * (1 - a) + top.redF() * a, base.greenF() * (1 - a) + top.greenF() * a,
                            base.blueF() * (1 - a) + top.blueF() * a);
}
}  // namespace

// Builds one side's card for the form given by compact_ at this moment; a change of form needs a
// new card. Both sides share this code, and `mine` picks the fields, the object name and the
// trophy side.
QWidget* GameResultDialog::playerCard(bool mine) {
    const GameResultSummary& s = params_.summary;
    // What the card's texts stand on: the dialog's surface under the card's tint.
    const QColor ground = underTint(sheetLook(this).fillEnd, alpha(accentOf(this), 0.12));
    auto* card = cardBox(bodyHost_, [this] { return alpha(accentOf(this), 0.12); },
                         [this] { return edgeOf(this, 0.4); });
    card->setObjectName(mine ? QStringLiteral("myResultCard") : QStringLiteral("opponentResultCard"));
    auto* avatar = new CardAvatar(mine ? s.myAvatarUrl : s.opponentAvatarUrl, compact_ ? u(80) : u(120), card);
    auto* nameRow = new QHBoxLayout;
    nameRow->setSpacing(int(u(8)));
    // Stretches on both sides centre the name under the avatar. In the compact form just the one
    // at the end is added, so the name starts at the left, next to the avatar. The rating row does
    // the same.
    if (!compact_) nameRow->addStretch(1);
    const QString name = mine ? s.myName : s.opponentName;
    auto* nameText = new PlayerNameText(name, textFont(u(28), QFont::Bold), inkOf(this), card);
    nameRow->addWidget(nameText, 0);
    if (trophy() == (mine ? TrophyCard::mine : TrophyCard::opponent)) {
        auto* trophy = iconBox(MaterialIcon::emojiEvents, kAmber, u(34), card);
        trophy->setObjectName(QStringLiteral("trophy"));
        nameRow->addWidget(trophy);
    }
    nameRow->addStretch(1);
    const std::optional<int> elo = mine ? s.myElo : s.opponentElo;
    const std::optional<int> change = mine ? s.myEloChange : s.opponentEloChange;
    QHBoxLayout* eloRow = nullptr;
    // Without a rating the whole row is left out, and with it a rating change, even if one was
    // given.
    if (elo) {
        eloRow = new QHBoxLayout;
        eloRow->setSpacing(int(u(6)));
        if (!compact_) eloRow->addStretch(1);
        eloRow->addWidget(label(QStringLiteral("ELO: %1").arg(*elo), textFont(u(22), QFont::DemiBold),
                                legibleOn(mutedInkOf(this), ground), card));
        if (change) {
            const ResultEloLook look = resultEloLook(*change);
            // Contrast is judged against the tinted card rather than the bare dialog, because that
            // is what lies behind the text. Icon and number share the adjusted colour.
            const QColor ink = legibleOn(look.color, ground);
            eloRow->addWidget(iconBox(look.icon, ink, u(28), card));
            QLabel* changeLabel = label(look.text, textFont(u(22), QFont::Bold), ink, card);
            changeLabel->setObjectName(QStringLiteral("eloChange"));
            eloRow->addWidget(changeLabel);
        }
        eloRow->addStretch(1);
    }
    const std::optional<double> accuracy = mine ? s.myAccuracy : s.opponentAccuracy;
    // One decimal is shown, so 91.26 reads "91.3%". As long as the accuracy is missing, a smaller
    // text in the accent colour holds its place.
    QLabel* acc = accuracy ? label(QString::number(*accuracy, 'f', 1) + u'%',
                                   textFont(compact_ ? u(34) : u(46), QFont::Black), inkOf(this), card)
                           : label(/*% "Calculating" */ qtTrId("online_calculating") + QStringLiteral("..."),
                                   textFont(compact_ ? u(22) : u(28), QFont::Bold), accentOf(this), card);
    acc->setObjectName(QStringLiteral("accuracy"));
    if (compact_) {
        // One row: avatar, name over rating, accuracy; the card costs one avatar's height.
        auto* row = new QHBoxLayout(card);
        row->setContentsMargins(int(u(14)), int(u(12)), int(u(16)), int(u(12)));
        row->setSpacing(int(u(10)));
        row->addWidget(avatar, 0, Qt::AlignVCenter);
        auto* texts = new QVBoxLayout;
        texts->setSpacing(int(u(2)));
        texts->addStretch(1);
        texts->addLayout(nameRow);
        if (eloRow) texts->addLayout(eloRow);
        texts->addStretch(1);
        // The stretch hands spare width to the name and rating, while the accuracy label gets no
        // share of it.
        row->addLayout(texts, 1);
        acc->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        row->addWidget(acc);
        return card;
    }
    auto* col = new QVBoxLayout(card);
    col->setContentsMargins(int(u(22)), int(u(22)), int(u(22)), int(u(22)));
    col->setSpacing(int(u(10)));
    col->addWidget(avatar, 0, Qt::AlignHCenter);
    col->addLayout(nameRow);
    if (eloRow) col->addLayout(eloRow);
    acc->setAlignment(Qt::AlignCenter);
    col->addWidget(acc);
    return card;
}

// Each class of move becomes a line with the viewer's count on the left, icon and name in the
// middle and the opponent's count on the right, in the order of moveClassCounts. Like the cards,
// it is laid out for the current compact_.
QWidget* GameResultDialog::moveClassTable() {
    const GameResultSummary& s = params_.summary;
    auto* box = cardBox(bodyHost_, [this] { return alpha(mutedInkOf(this), 0.08); },
                        [this] { return edgeOf(this, 0.3); });
    box->setObjectName(QStringLiteral("moveClassTable"));
    auto* col = new QVBoxLayout(box);
    col->setContentsMargins(int(u(26)), int(u(compact_ ? 12 : 18)), int(u(26)), int(u(compact_ ? 12 : 18)));
    col->setSpacing(int(u(compact_ ? 4 : 8)));
    //% "Game Ended"
    QLabel* heading = label(qtTrId("online_game_ended"), textFont(u(compact_ ? 26 : 28), QFont::Bold),
                            inkOf(this), box);
    heading->setAlignment(Qt::AlignCenter);
    col->addWidget(heading);
    // The dense form reads the list down the left half, then down the right.
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(int(u(compact_ ? 28 : 12)));
    grid->setVerticalSpacing(int(u(compact_ ? 4 : 8)));
    // Rounded up, so with an odd number the left half gets the extra line: 7 classes give 4 on the
    // left and 3 on the right. In the full form all lines go into one column.
    const int perColumn = compact_ ? int((s.moveClassCounts.size() + 1) / 2) : int(s.moveClassCounts.size());
    const qreal countW = u(compact_ ? 56 : 90);
    const qreal countFont = u(compact_ ? 24 : 26), labelFont = u(compact_ ? 22 : 24), icon = u(compact_ ? 28 : 32);
    for (int i = 0; i < s.moveClassCounts.size(); ++i) {
        const MoveClassCount& row = s.moveClassCounts[i];
        auto* line = new QHBoxLayout;
        line->setSpacing(int(u(compact_ ? 8 : 12)));
        QLabel* mine = label(QString::number(row.myCount), textFont(countFont, QFont::Bold), inkOf(this), box);
        // The same fixed width for the counts on each line makes the numbers stand under one
        // another, whatever their digits.
        mine->setFixedWidth(int(countW));
        mine->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        line->addWidget(mine);
        line->addStretch(1);
        // A class without a colour of its own falls back to the text colour.
        const QColor color = moveQualityColor(row.label).value_or(inkOf(this));
        line->addWidget(iconBox(moveQualityIcon(row.label), color, icon, box));
        line->addWidget(label(moveQualityLabel(row.label, vietnamese(this)), textFont(labelFont, QFont::DemiBold),
                              inkOf(this), box));
        line->addStretch(1);
        QLabel* theirs = label(QString::number(row.opponentCount), textFont(countFont, QFont::Bold),
                               inkOf(this), box);
        theirs->setFixedWidth(int(countW));
        theirs->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        line->addWidget(theirs);
        // Grid columns 0 and 2 hold the halves and column 1 is kept for the rule. With 4 per
        // column, entry 5 goes to row 1, column 2. An empty list never gets here, so there is no
        // division by zero.
        grid->addLayout(line, i % perColumn, 2 * (i / perColumn));
    }
    if (perColumn < s.moveClassCounts.size()) {
        // A rule between the halves, so the counts beside it are not read as one pair.
        auto* rule = new PaintedBox(
            [this](QPainter& p, const QRectF& r) {
                const qreal w = std::max<qreal>(1, u(2));
                p.fillRect(QRectF(r.center().x() - w / 2, r.top(), w, r.height()), edgeOf(this, 0.5));
            },
            {}, box);
        rule->setObjectName(QStringLiteral("moveClassRule"));
        // At a small scale the width could be cut to 0 and the rule would vanish, so it is kept at
        // one pixel or more.
        rule->setFixedWidth(std::max(1, int(u(2))));
        grid->addWidget(rule, 0, 1, perColumn, 1);
    }
    col->addLayout(grid);
    return box;
}

// Brings texts, colours and sizes up to date after a change of language, look or scale. The parts
// are renewed first and placePanel comes after them, as it has to measure the new ones.
void GameResultDialog::rebuildAll() {
    const QString labels[] = {/*% "New Game" */ qtTrId("online_new_game"), /*% "Analyze" */ qtTrId("online_analyze"),
                              /*% "Home" */ qtTrId("online_home")};
    for (int i = 0; i < nav_.size() && i < 3; ++i) static_cast<EndDialogNavButton*>(nav_[i])->setLabel(labels[i]);
    rebuildBody();
    // rebuildRematch keeps a declined banner that already exists, with its old language and sizes.
    // Removing it here forces a new one. The rematch button needs no such step, because setAction
    // gives it the new text.
    if (declined_) {
        rematchHost_->layout()->removeWidget(declined_);
        declined_->hide();
        declined_->deleteLater();
        declined_ = nullptr;
    }
    rebuildRematch();
    // The buttons' heights follow the scale, which they do not watch: their
    // layout items would keep the sizes measured at the first scale and the
    // rows squash them.
    if (rematchButton_) rematchButton_->updateGeometry();
    for (QWidget* b : std::as_const(nav_)) b->updateGeometry();
    placePanel();
    update();
}

// Throws away the body and builds it again from params_ in the form set by compact_. It does not
// place the panel: placePanel calls this function itself when it changes the form, so a call back
// from here would recurse. Other callers do that step afterwards.
void GameResultDialog::rebuildBody() {
    // takeAt passes the layout item to the caller but leaves its widget a child of the host, so
    // each must be dealt with separately. The widgets are hidden at once, which takes them out of
    // shownTexts, and are deleted later from the event loop.
    while (QLayoutItem* item = body_->takeAt(0)) {
        if (QWidget* w = item->widget()) {
            w->hide();
            w->deleteLater();
        }
        // One level of nesting is enough, as the row with the two player cards is the one layout
        // added straight to body_, and it holds nothing but widgets.
        if (QLayout* l = item->layout()) {
            while (QLayoutItem* inner = l->takeAt(0)) {
                if (inner->widget()) {
                    inner->widget()->hide();
                    inner->widget()->deleteLater();
                }
                delete inner;
            }
        }
        delete item;
    }
    const GameResultSummary& s = params_.summary;
    // The column belongs to the lasting frame, but its margins depend on the form and the scale,
    // so they are set again with each body.
    if (auto* column = static_cast<QVBoxLayout*>(content_->layout())) {
        column->setContentsMargins(int(u(36)), int(u(compact_ ? 18 : 28)), int(u(36)), int(u(compact_ ? 20 : 32)));
        column->setSpacing(int(u(compact_ ? 12 : 20)));
    }
    body_->setSpacing(int(u(compact_ ? 12 : 20)));
    titleLabel_->setText(title());
    setTextColour(titleLabel_, inkOf(this));
    titleIcon_->update();

    // Banner.
    const GameOutcome outcome = gameOutcome(params_.result.result, params_.myColor);
    const QColor tone = outcome == GameOutcome::win ? kAmber : outcome == GameOutcome::draw ? kGrey : kRed;
    auto* banner = cardBox(bodyHost_, [tone] { return alpha(tone, 0.14); }, [tone] { return alpha(tone, 0.5); });
    banner->setObjectName(QStringLiteral("resultBanner"));
    auto* bannerRow = new QHBoxLayout(banner);
    bannerRow->setContentsMargins(int(u(22)), int(u(compact_ ? 10 : 16)), int(u(22)), int(u(compact_ ? 10 : 16)));
    bannerRow->setSpacing(int(u(14)));
    bannerRow->addStretch(1);
    bannerRow->addWidget(iconBox(outcome == GameOutcome::draw  ? MaterialIcon::handshake
                                 : outcome == GameOutcome::win ? MaterialIcon::emojiEvents
                                                               : MaterialIcon::sentimentDissatisfied,
                                 tone, u(44), banner));
    // The local label hides the method of the same name, so the call needs `this->`.
    QLabel* bannerText = label(this->bannerText(), textFont(u(32), QFont::Bold), inkOf(this), banner);
    bannerText->setObjectName(QStringLiteral("bannerText"));
    bannerRow->addWidget(bannerText);
    bannerRow->addStretch(1);
    body_->addWidget(banner);

    auto* cards = new QHBoxLayout;
    cards->setSpacing(int(u(20)));
    // Equal stretch shares the row's spare width evenly between the two cards.
    cards->addWidget(playerCard(true), 1);
    cards->addWidget(playerCard(false), 1);
    body_->addLayout(cards);

    // Analysis area.
    if (s.isAnalysisPending) {
        auto* box = cardBox(bodyHost_, [this] { return alpha(mutedInkOf(this), 0.08); },
                            [this] { return edgeOf(this, 0.3); });
        box->setObjectName(QStringLiteral("analysisState"));
        auto* row = new QHBoxLayout(box);
        row->setContentsMargins(int(u(22)), int(u(18)), int(u(22)), int(u(18)));
        row->setSpacing(int(u(14)));
        row->addStretch(1);
        // An unavailable analysis is looked at just while it is still pending: a notice then takes
        // the place of the spinner. Once it is no longer pending the table is shown, or nothing at
        // all if there are no counts.
        if (s.isAnalysisUnavailable) {
            row->addWidget(iconBox(MaterialIcon::errorOutline, roleColour(this, ThemeToken::alertOrange), u(36), box));
            //% "The server is under maintenance, please try again later"
            row->addWidget(label(qtTrId("online_server_under_maintenance_try_later"), textFont(u(24)), inkOf(this), box));
        } else {
            row->addWidget(new Spinner(box));
            row->addWidget(label(/*% "Evaluating moves..." */ qtTrId("online_evaluating_moves"), textFont(u(24)),
                                 inkOf(this), box));
        }
        row->addStretch(1);
        body_->addWidget(box);
    } else if (!s.moveClassCounts.isEmpty()) {
        body_->addWidget(moveClassTable());
    }
}

// Keeps one of two parts in the host: the declined banner or the button. The one not wanted is
// removed and its pointer cleared, since deleteLater would otherwise leave it pointing to freed
// memory and the checks below would trust it.
void GameResultDialog::rebuildRematch() {
    QLayout* layout = rematchHost_->layout();
    if (rematch_.rematchDeclined) {
        if (rematchButton_) {
            rematchButton_->hide();
            rematchButton_->deleteLater();
            layout->removeWidget(rematchButton_);
            rematchButton_ = nullptr;
        }
        // An existing banner is kept, so repeated calls with a declined status change nothing.
        if (!declined_) {
            auto* banner = cardBox(rematchHost_, [] { return alpha(kRed, 0.12); }, [] { return alpha(kRed, 0.45); });
            banner->setObjectName(QStringLiteral("rematchDeclined"));
            auto* row = new QHBoxLayout(banner);
            row->setContentsMargins(int(u(22)), int(u(18)), int(u(22)), int(u(18)));
            row->addStretch(1);
            row->addWidget(iconBox(MaterialIcon::close, kRed, u(34), banner));
            row->addWidget(label(/*% "Opponent declined rematch" */ qtTrId("online_opponent_declined_rematch"),
                                 textFont(u(26), QFont::Bold), kRed, banner));
            row->addStretch(1);
            layout->addWidget(banner);
            declined_ = banner;
        }
        return;
    }
    if (declined_) {
        layout->removeWidget(declined_);
        declined_->hide();
        declined_->deleteLater();
        declined_ = nullptr;
    }
    // The action stays empty while an answer is awaited, and that is what disables the button. It
    // is filled in just when a request can be made, together with the matching icon and text.
    std::function<void()> action;
    uint icon = MaterialIcon::hourglassEmpty;
    QString text = /*% "Waiting for response..." */ qtTrId("online_waiting_response");
    if (!rematch_.isWaitingForRematchResponse) {
        action = [this] {
            if (params_.onRequestRematch) params_.onRequestRematch();
        };
        icon = MaterialIcon::sportsEsports;
        text = /*% "Request new game" */ qtTrId("online_request_new_game");
    }
    if (!rematchButton_) {
        rematchButton_ = new EndDialogActionButton(std::move(action), icon, text, rematchHost_);
        layout->addWidget(rematchButton_);
    } else {
        // The existing button is changed instead of replaced, so it can fade between enabled and
        // disabled; a new one would have no earlier level to fade from.
        rematchButton_->setAction(std::move(action), icon, text);
    }
}

// Gives the height the content needs at its present width. The caller must have fixed that width
// and built the body first. Although const, it shows child widgets and resizes the content, so it
// is not a mere query.
int GameResultDialog::wantedHeight() const {
    // Parts made since the last show are still hidden, and a layout leaves
    // hidden widgets out of its size: show all that were not hidden on purpose.
    content_->show();
    for (QWidget* w : content_->findChildren<QWidget*>())
        if (!w->testAttribute(Qt::WA_WState_ExplicitShowHide)) w->show();
    // The column caches the body's old size: a rebuilt body must be measured afresh.
    body_->invalidate();
    bodyHost_->updateGeometry();
    if (QLayout* l = content_->layout()) l->invalidate();
    content_->adjustSize();
    // Wrapped texts make the height depend on the width: ask at the panel's width.
    QLayout* column = content_->layout();
    // Here width() is the fixed width set by placePanel, which adjustSize has just applied. A
    // title that wraps to a second line is therefore counted in the height.
    if (column && column->hasHeightForWidth()) return column->totalHeightForWidth(content_->width());
    return content_->sizeHint().height();
}

// Chooses the form, measures it and centres the panel. It runs on a resize and after a rebuild,
// and changes the form at most once per call, so the two forms cannot keep replacing each other.
void GameResultDialog::placePanel() {
    // The compact form lays each player's card out in one row beside the other:
    // in a wide window it takes more of the width, so the names show whole.
    const auto widthFor = [this](bool compact) {
        // Full form: u(950), but at most 950 pixels. The compact form may also take 60% of the
        // window: if u(950) is 700 and the window is 1500 wide, full gives 700 and compact 900.
        // The next line keeps a margin at the sides in narrow windows.
        const qreal maxW = std::min(compact ? std::max(u(950), width() * 0.6) : u(950), 950.0);
        return std::min<qreal>(maxW, width() - u(40));
    };
    qreal w = widthFor(compact_);
    content_->setFixedWidth(int(w));
    const int above = height();
    const int room = int(above - u(40));
    int wanted = wantedHeight();
    // The first thing a player meets after a game should fit without scrolling.
    if (!compact_ && wanted > room) {
        // The height of the full form is kept because it cannot be measured while the compact one
        // is built. It decides later whether the full form would fit again.
        fullHeight_ = wanted;
        compact_ = true;
        w = widthFor(true);
        content_->setFixedWidth(int(w));
        rebuildBody();
        wanted = wantedHeight();
    } else if (compact_ && fullHeight_ > 0 && fullHeight_ <= room) {
        // Return to the full form when its remembered height fits. With 900 remembered, a room of
        // 860 stays compact and one of 920 switches back. A height of 0 means it was never
        // measured, and then the form stays.
        compact_ = false;
        w = widthFor(false);
        content_->setFixedWidth(int(w));
        rebuildBody();
        wanted = wantedHeight();
    }
    const int h = std::min(wanted, room);
    // Even the compact form can be too tall; just then may a scroll bar appear, and the panel is
    // cut to the room there is.
    panel_->setVerticalScrollBarPolicy(wanted > room ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    // Cut short, the panel's box keeps its edge and the rows scroll inside it.
    const int inset = wanted > room ? int(u(16)) : 0;
    // The cast holds because the constructor makes panel_ a ResultPanel, which exposes the
    // otherwise protected setter.
    static_cast<ResultPanel*>(panel_)->setViewportMargins(0, inset, 0, inset);
    panel_->setGeometry(int((width() - w) / 2), int((above - h) / 2), int(w), h);
    // The panel may keep its size while the form changes: size the content to the form measured.
    content_->resize(int(w), wanted);
}

bool GameResultDialog::eventFilter(QObject* watched, QEvent* event) {
    // Setting the geometry leads to resizeEvent when the size changes, and so to placePanel.
    // Returning false lets the parent handle its own event as usual.
    if (watched == parentWidget() && event->type() == QEvent::Resize) setGeometry(parentWidget()->rect());
    return false;
}

void GameResultDialog::resizeEvent(QResizeEvent*) { placePanel(); }

// An ignored press would travel on to the parent; accepting it keeps clicks on the veil from
// reaching what lies behind.
void GameResultDialog::mousePressEvent(QMouseEvent* event) { event->accept(); }

void GameResultDialog::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), roleColour(this, ThemeToken::shadow, 138 / 255.0));
    // The dialog draws just the box here. The panel's contents are child widgets, which Qt paints
    // afterwards on top of it.
    if (panel_->isVisible()) {
        paintBox(p, QRectF(panel_->geometry()));
        return;
    }
    if (entrance_ >= 1 || entrance_ <= 0) return;
    // grab() renders the panel although it is hidden, so the text and buttons grow along with the
    // box. The picture is taken anew at each step and thus shows the current contents.
    const QPixmap picture = panel_->grab();
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.setOpacity(std::clamp(entrance_, 0.0, 1.0));
    const QPointF c = QRectF(panel_->geometry()).center();
    // Moving the origin to the panel's centre and back makes it grow from there: at 0.5 a point
    // 200 left of the centre is drawn 100 left of it.
    p.translate(c);
    p.scale(entrance_, entrance_);
    p.translate(-c);
    // The box belongs to the dialog and is not part of the grabbed picture, so it is drawn first,
    // under the same scaling.
    paintBox(p, QRectF(panel_->geometry()));
    p.drawPixmap(panel_->geometry().topLeft(), picture);
}

}  // namespace pelvaro

#include "moc_game_result_dialog.cpp"
