/*
 * Draws the online game screen from the state its page model holds: two player panels, the board,
 * the move list and a message bar, with layers, prompt, search panel, result dialog and rematch
 * card over them. The model's signals, timers and theme or scale changes lead to render, which
 * takes one copy of the state and hands it to the parts in turn. Taps travel the other way, as
 * callbacks into the model. Costly parts are compared with what they last showed and left alone
 * when nothing changed. The board reads the model's position through a pointer, so the model must
 * outlive it.
 */
#include "online/online_game_page.h"

#include "core/app_localizations.h"
#include "board/board_geometry.h"
#include "board/xiangqi_board_v2.h"
#include "core/ahead_work.h"
#include "core/app_colors.h"
#include "core/scaling.h"
#include "core/structured_logger.h"
#include "core/text_translator.h"
#include "core/theme_controller.h"
#include "core/theme_tokens.h"
#include "online/chat_bubbles.h"
#include "online/game_action_bar.h"
#include "online/game_result_dialog.h"
#include "online/game_view_support.h"
#include "online/in_game_menu.h"
#include "online/in_game_chat_panel.h"
#include "online/matchmaking_search_panel.h"
#include "online/player_info_card.h"
#include "online/player_panel.h"
#include "online/quick_chat_sheet.h"
#include "online/spectators_panel.h"
#include "online/v2_controller.h"
#include "shared/media/game_result_video_overlay.h"
#include "shared/move_list/move_history_panel.h"
#include "shared/player/player_dialogs.h"
#include "shell/popups/layer_veil.h"
#include "shell/neighbour_dialogs.h"
#include "shell/popups/quick_settings_entry.h"
#include "shell/popups/sheet_look.h"
#include "shared/widgets/prepared_art.h"
#include "shared/widgets/widget_support.h"
#include "shell/theme.h"
#include "shell/theme_icons.h"

#include <QPointer>
#include <QBoxLayout>
#include <QDateTime>
#include <QFontMetricsF>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QResizeEvent>
#include <QTimer>
#include <QVariantAnimation>

#include <cmath>

namespace pelvaro {

using gameview::alpha;
using gameview::PaintedBox;
using gameview::textFont;
using gameview::u;

namespace {

constexpr uint kIconError = MaterialIcon::errorOutline;
constexpr uint kIconCloudOff = MaterialIcon::wifiOffRounded;
constexpr uint kIconWifiOff = MaterialIcon::wifiOff;
constexpr uint kIconFlag = MaterialIcon::flag;
constexpr uint kIconMenu = MaterialIcon::moreHoriz;

// Takes opacity from 0 to 255, as the drawing code below counts it, and turns it into the fraction
// roleColour expects: 70 becomes about 0.27.
QColor shade(const QObject* context, int alpha) { return roleColour(context, ThemeToken::shadow, alpha / 255.0); }

// Asks the container rather than a widget, and falls back to the brightness of default colours
// when there is no theme controller.
bool containerIsDark(ProviderContainer& c) {
    const ThemeController* theme = c.read(themeControllerProvider).get();
    return theme ? theme->colors().isDark() : AppColors().isDark();
}

// Calls `restore` when the style, polishing the widget again in a new parent, drops the font it was given.
class KeptFont : public QObject {
public:
    // Owned by the widget it watches, so it needs no member and goes away with it.
    KeptFont(QWidget* widget, std::function<void()> restore) : QObject(widget), restore_(std::move(restore)) {
        widget->installEventFilter(this);
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        // A font sized in points reports a pixel size of -1, which is how a dropped pixel-sized
        // font is noticed. Restoring sets a font and so raises this same event again; the flag
        // stops that from recursing.
        if (event->type() == QEvent::FontChange && !restoring_ && static_cast<QWidget*>(watched)->font().pixelSize() < 0) {
            restoring_ = true;
            restore_();
            restoring_ = false;
        }
        // The event is only observed: returning false lets the widget handle it as usual.
        return false;
    }

private:
    std::function<void()> restore_;
    bool restoring_ = false;
};

ThemeToken barFill(MessageBarRole role) {
    switch (role) {
    case MessageBarRole::primary: return ThemeToken::schemePrimary;
    case MessageBarRole::tertiary: return ThemeToken::schemeTertiary;
    // The theme's outline grey is lost on the wood; the sheets' gold reads on it in both themes.
    case MessageBarRole::outline: return ThemeToken::gold;
    case MessageBarRole::error: return ThemeToken::schemeError;
    }
    // Reached only by a value outside the four roles, since every case above returns.
    return ThemeToken::schemePrimary;
}

qint64 wallNow() { return QDateTime::currentMSecsSinceEpoch(); }

}  // namespace

// ---------------------------------------------------------------- phase layer

OnlinePhaseLayer::OnlinePhaseLayer(QWidget* parent) : QWidget(parent), ringTimer_(new QTimer(this)) {
    // Twenty repaints a second while the ring turns. The repaint is asked for before the check, so
    // the tick that finds zero still gets drawn, and only then does the timer rest.
    ringTimer_->setInterval(50);
    connect(ringTimer_, &QTimer::timeout, this, [this] {
        update();
        if (ringValue() <= 0) ringTimer_->stop();
    });
    hide();
}

// Replaces the whole look and builds the buttons anew, so callers compare first and call it only
// when the words changed or the layer was hidden. The look is stored before the buttons are placed
// because cardRect measures it.
void OnlinePhaseLayer::setLook(Look look) {
    look_ = std::move(look);
    // A heavy veil puts the game out of play: what is behind is not to be read.
    setProperty("dimsBehind", look_.veil >= 0.5);
    qDeleteAll(buttons_);
    buttons_.clear();
    for (const Button& b : look_.buttons) {
        auto* box = new PaintedBox(
            [this, label = b.label, color = b.color](QPainter& p, const QRectF& r) {
                QPainterPath path;
                path.addRoundedRect(r.adjusted(1, 1, -1, -1), r.height() / 2, r.height() / 2);
                gameview::drawSoftShadow(p, path, shade(this, 70), u(6), QPointF(0, u(3)));
                QLinearGradient g(r.topLeft(), r.bottomLeft());
                g.setColorAt(0, color.lighter(118));
                g.setColorAt(1, color);
                p.fillPath(path, g);
                p.setPen(QPen(alpha(Qt::white, 0.25), 1));
                p.drawPath(path);
                p.setPen(contrastingTextColor(color));
                p.setFont(textFont(u(24), QFont::DemiBold));
                p.drawText(r, Qt::AlignCenter, label);
            },
            b.onTap, this);
        box->setCursor(Qt::PointingHandCursor);
        box->setObjectName(QStringLiteral("phaseButton"));
        // A child added to a parent that is already visible stays hidden until it is shown.
        box->show();
        buttons_ << box;
    }
    placeButtons();
    update();
}

// Keeps the seconds left and the moment they were counted from; ringValue works out the rest. With
// zero or less no timer is started and the empty ring is painted once.
void OnlinePhaseLayer::startRing(double seconds) {
    ringStart_ = seconds;
    ringStartedAt_ = wallNow();
    if (seconds > 0) ringTimer_->start();
    update();
}

double OnlinePhaseLayer::ringValue() const {
    // Measured from the start time rather than by counting ticks, so late ticks do not slow the
    // ring. Started at 3.2 s, it stands at 2.0 after 1200 ms, and it is held at 0 from then on
    // once time is up.
    const double passed = double(wallNow() - ringStartedAt_) / 1000.0;
    return std::max(0.0, ringStart_ - passed);
}

int OnlinePhaseLayer::ringNumber() const { return onlinepage::matchReadyShownNumber(ringValue()); }

QStringList OnlinePhaseLayer::texts() const {
    // Listed in the order they stand on the card, from title to button labels; an empty accent
    // line is left out.
    QStringList out{look_.title};
    if (!look_.accentLine.isEmpty()) out << look_.accentLine;
    out << look_.lines;
    for (const Button& b : look_.buttons) out << b.label;
    return out;
}

// Adds up the heights that paintEvent later walks through, so a change to a step there needs the
// same change here. With an icon, two text lines at the 48 floor and buttons, that is 110 + 96 +
// 112 + 120 = 438 units, before the cap to the page height less 32.
QRectF OnlinePhaseLayer::cardRect() const {
    const qreal w = std::min<qreal>(width() - u(48), u(760));
    qreal lines = 0;
    // Must be the font and wrap width paintEvent uses for the lines. The 1e6 height leaves the
    // wrapped text room to grow, so the result is its true height.
    const QFontMetricsF metrics(textFont(u(26)));
    for (const QString& line : look_.lines)
        lines += std::max<qreal>(u(48), metrics.boundingRect(QRectF(0, 0, w - u(80), 1e6), Qt::AlignCenter | Qt::TextWordWrap, line).height() + u(12));
    qreal h = u(110) + lines + (look_.accentLine.isEmpty() ? 0 : u(56)) +
              (look_.ring ? u(240) : look_.icon ? u(112) : 0) + (look_.buttons.isEmpty() ? 0 : u(120));
    h = std::min<qreal>(h, height() - u(32));
    return QRectF((width() - w) / 2, (height() - h) / 2, w, h);
}

void OnlinePhaseLayer::placeButtons() {
    // Also keeps the division by the number of buttons below from meeting zero.
    if (buttons_.isEmpty()) return;
    const QRectF card = cardRect();
    const qreal bh = u(76), gap = u(20);
    // The buttons share the card's width less 64 for the sides and 20 between neighbours, up to
    // 300 each. On a 760 card two would get 338 and are cut to 300, while three get about 218.
    const qreal bw = std::min<qreal>((card.width() - u(64) - gap * (buttons_.size() - 1)) / buttons_.size(), u(300));
    const qreal total = bw * buttons_.size() + gap * (buttons_.size() - 1);
    // Centred as a group, so buttons cut to the maximum width do not drift to one side.
    qreal x = card.center().x() - total / 2;
    for (QWidget* b : buttons_) {
        b->setGeometry(QRectF(x, card.bottom() - u(36) - bh, bw, bh).toRect());
        x += bw + gap;
    }
}

// The card is worked out from the layer's size, so its buttons have to move with each resize.
void OnlinePhaseLayer::resizeEvent(QResizeEvent*) { placeButtons(); }

void OnlinePhaseLayer::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), roleColour(this, ThemeToken::shadow, look_.veil));
    // Worked out afresh at each paint, by the same sum that placed the buttons.
    const QRectF card = cardRect();
    QPainterPath path;
    path.addRoundedRect(card, u(28), u(28));
    gameview::drawSoftShadow(p, path, shade(this, 120), u(18), QPointF(0, u(6)));
    // Dark wood in the dark theme, the sheets' parchment in the light one.
    const bool dark = AppColors::of(this).isDark();
    const SheetLook paper = sheetLook(dark);
    const QColor top = paper.fill;
    const QColor foot = paper.fillEnd;
    const QColor ink = dark ? QColor(Qt::white) : paper.ink;
    // Marks keep their hue; on the parchment they are deepened until they read.
    const auto onCard = [&](const QColor& c) { return dark ? c : legibleOn(c, foot, 3.2); };
    QLinearGradient g(card.topLeft(), card.bottomLeft());
    g.setColorAt(0, top);
    g.setColorAt(1, foot);
    p.fillPath(path, g);
    p.setPen(QPen(roleColour(this, ThemeToken::mutedGold), u(2)));
    p.drawPath(path);

    // y is the top of the next part; each block draws itself and then moves y by the height
    // cardRect reserved for it, or a little less.
    qreal y = card.top() + u(36);
    // The ring takes the place of the icon: a look that sets both shows only the ring.
    if (!look_.ring && look_.icon) {
        gameview::drawIcon(p, QRectF(card.center().x() - u(48), y, u(96), u(96)), look_.icon,
                           onCard(look_.iconColor.isValid() ? look_.iconColor : roleColour(this, ThemeToken::errorMark)), u(88));
        y += u(112);
    }
    p.setPen(look_.titleColor.isValid() ? onCard(look_.titleColor) : ink);
    p.setFont(textFont(u(40), QFont::Bold));
    p.drawText(QRectF(card.left() + u(32), y, card.width() - u(64), u(64)), Qt::AlignCenter | Qt::TextWordWrap,
               look_.title);
    y += u(64);
    if (!look_.accentLine.isEmpty()) {
        p.setPen(onCard(look_.accentColor));
        p.setFont(textFont(u(32), QFont::DemiBold));
        p.drawText(QRectF(card.left() + u(32), y, card.width() - u(64), u(48)), Qt::AlignCenter, look_.accentLine);
        y += u(56);
    }
    if (look_.ring) {
        const qreal d = u(190);
        const QRectF ring(card.center().x() - d / 2, y + u(10), d, d);
        // Read once, so the arc and the number inside it belong to the same moment.
        const double value = ringValue();
        p.setPen(QPen(alpha(ink, 0.15), u(12), Qt::SolidLine, Qt::RoundCap));
        p.drawEllipse(ring);
        p.setPen(QPen(onCard(look_.accentColor.isValid() ? look_.accentColor : sheetLook(true).accentInk), u(12), Qt::SolidLine,
                      Qt::RoundCap));
        // Qt counts arcs in sixteenths of a degree, from three o'clock and anticlockwise. This one
        // starts at the top and runs clockwise, a full turn standing for 5 seconds: at 2.5 s left
        // the span is -2880, half the circle.
        p.drawArc(ring, 90 * 16, int(-360 * 16 * (value / 5.0)));
        p.setPen(ink);
        p.setFont(textFont(u(84), QFont::Bold));
        p.drawText(ring, Qt::AlignCenter, QString::number(onlinepage::matchReadyShownNumber(value)));
        y += u(230);
    }
    p.setFont(textFont(u(26)));
    p.setPen(dark ? alpha(Qt::white, 0.82) : paper.mutedInk);
    for (const QString& line : look_.lines) {
        // The same measurement as in cardRect, so a line that wraps gets the height already
        // counted for it and pushes the next one down.
        const QRectF box = QFontMetricsF(p.font()).boundingRect(QRectF(0, 0, card.width() - u(80), 1e6),
                                                                  Qt::AlignCenter | Qt::TextWordWrap, line);
        const qreal h = std::max<qreal>(u(48), box.height() + u(12));
        p.drawText(QRectF(card.left() + u(40), y, card.width() - u(80), h), Qt::AlignCenter | Qt::TextWordWrap, line);
        y += h;
    }
}

// ---------------------------------------------------------------- page

OnlineGamePageV2::OnlineGamePageV2(ProviderContainer& container, OnlineGameArgs args, QWidget* parent)
    : QWidget(parent), container_(container),
      model_(std::make_unique<OnlineGamePageModel>(container, std::move(args))) {
    setObjectName(QStringLiteral("OnlineGamePageV2"));
    model_->setView(this);
    takeWindowSize(this, container_);


    // The game's own parts live under this widget and the covering layers directly under the page,
    // so the game can be hidden while a layer stays up.
    game_ = new QWidget(this);
    game_->setObjectName(QStringLiteral("onlineGameLayout"));
    topRow_ = new QWidget(game_);
    sideColumn_ = new QWidget(game_);
    opponentPanel_ = new PlayerPanel({.isOpponent = true}, topRow_);
    opponentPanel_->setObjectName(QStringLiteral("opponentPanel"));
    giveGround(opponentPanel_);
    chip_ = new AnimatedStatChip({}, topRow_);
    menu_ = new PaintedBox(
        [this](QPainter& p, const QRectF& r) {
            const AppVisualStyle style = gameview::styleOf(this);
            const qreal d = std::min(r.width(), r.height()) - 2;
            const QRectF c(r.center().x() - d / 2, r.center().y() - d / 2, d, d);
            // The gradient's centre is moved up and left by a fifth of the diameter, which puts
            // the bright spot there instead of in the middle.
            QRadialGradient g(c.center() - QPointF(d * 0.2, d * 0.2), d);
            // The wood is read for light brightness whatever the theme, so only the visual style
            // changes it.
            const QColor base = themeToken(Brightness::light, style, ThemeToken::menuButtonWood);
            g.setColorAt(0, base.lighter(150));
            g.setColorAt(1, base.darker(115));
            QPainterPath path;
            path.addEllipse(c);
            gameview::drawSoftShadow(p, path, shade(this, 90), u(6), QPointF(0, u(2)));
            p.fillPath(path, g);
            p.setPen(QPen(sheetLook(true).accentInk, u(2)));
            p.drawEllipse(c);
            gameview::drawIcon(p, c.adjusted(d * 0.22, d * 0.22, -d * 0.22, -d * 0.22), kIconMenu, sheetLook(true).ink);
        },
        [this] { openMenu(); }, topRow_);
    menu_->setObjectName(QStringLiteral("onlineMenuButton"));
    // Its soft shadow is the costliest part of the first frame: kept, and made as the page is shown.
    menu_->setCacheKey([this] { return gameview::lookKey(this) + QString::number(u(1)); });
    menu_->setFixedSize(int(u(92)), int(u(92)));
    menu_->setCursor(Qt::PointingHandCursor);
    auto* top = new QHBoxLayout(topRow_);
    top->setContentsMargins(0, 0, 0, 0);
    top->setSpacing(int(u(12)));
    top->addWidget(opponentPanel_, 1);
    top->addWidget(chip_, 0, Qt::AlignVCenter);
    top->addWidget(menu_, 0, Qt::AlignVCenter);

    XiangqiBoardV2::Params boardParams;
    // A pointer into the model, not a copy: the board sees moves without new params, and must be
    // deleted before the model.
    boardParams.boardState = &model_->board();
    // Its size is known only as the page enters: its art at that size comes
    // from workers rather than hold up the entrance's first frame.
    boardParams.warmArtAhead = true;
    board_ = new XiangqiBoardV2(boardParams, game_);
    board_->setObjectName(QStringLiteral("onlineBoard"));
    connect(board_, &XiangqiBoardV2::moveRequested, this, [this](BoardSquare from, BoardSquare to) {
        // An accepted move raises the version, since the params still hold the same pointer and
        // renderBoard would otherwise find nothing new. The selection is cleared in either case.
        if (model_->onBoardMove(from, to)) ++boardVersion_;
        board_->clearSelection();
        render();
    });
    moveList_ = new MoveHistoryPanel({}, game_);
    moveList_->setObjectName(QStringLiteral("onlineMoveList"));
    ownPanel_ = new PlayerPanel({}, game_);
    ownPanel_->setObjectName(QStringLiteral("ownPanel"));
    giveGround(ownPanel_);

    // These layers hide themselves when constructed; renderLayers decides which of them appear.
    connectionError_ = new OnlinePhaseLayer(this);
    connectionError_->setObjectName(QStringLiteral("connectionErrorScreen"));
    matchReady_ = new OnlinePhaseLayer(this);
    matchReady_->setObjectName(QStringLiteral("matchReadyLayer"));
    reconnect_ = new OnlinePhaseLayer(this);
    reconnect_->setObjectName(QStringLiteral("reconnectOverlay"));
    fatal_ = new OnlinePhaseLayer(this);
    fatal_->setObjectName(QStringLiteral("fatalErrorScreen"));
    errorOverlay_ = new OnlinePhaseLayer(this);
    errorOverlay_->setObjectName(QStringLiteral("errorOverlay"));

    // The message bar has its own row, between the moves and the own panel:
    // laid over the list it hid moves, over the board pieces.
    bar_ = new QLabel(game_);
    bar_->setObjectName(QStringLiteral("onlineMessageBar"));
    bar_->setAlignment(Qt::AlignCenter);
    bar_->setWordWrap(true);
    bar_->hide();
    new KeptFont(bar_, [this] { styleBar(); });
    barTimer_ = new QTimer(this);
    barTimer_->setSingleShot(true);
    connect(barTimer_, &QTimer::timeout, this, [this] {
        // uprightSplit counts the bar's row only while the bar is not hidden, so placing the
        // overlays again gives that height back to the board and list.
        bar_->hide();
        placeOverlays();
    });
    reconnectTimer_ = new QTimer(this);
    // Words the reconnect countdown again each second. renderLayers starts it with the overlay and
    // stops it when the overlay goes.
    reconnectTimer_->setInterval(1000);
    connect(reconnectTimer_, &QTimer::timeout, this, [this] { render(); });

    // Only this signal raises the board version, forcing the board to be set again. A plain state
    // change lets renderBoard compare and usually skip it.
    connect(model_.get(), &OnlineGamePageModel::redrawRequested, this, [this] {
        ++boardVersion_;
        render();
    });
    connect(model_.get(), &OnlineGamePageModel::stateApplied, this, [this] { render(); });
    connect(model_.get(), &OnlineGamePageModel::messageBar, this, &OnlineGamePageV2::showBar);

    // Resizing the window changes the scale after the page has laid itself out.
    container_.listen(screenScaleProvider, this, [this](const ScreenScale&) { rescale(); });
    // The layers keep their look until their state changes: a language switch redraws them.
    container_.listen(appLocalizationsProvider, this, [this](const auto&) {
        // renderLayers gives a hidden layer a new look before showing it, so hiding these is what
        // gets their texts made again in the new language.
        for (OnlinePhaseLayer* layer : {reconnect_, fatal_, errorOverlay_})
            if (layer) layer->hide();
        // Makes renderLayers treat a match-ready layer still due as newly entered. Its ring is
        // worked out again from matchReadyAt, not from a fresh full count.
        wasMatchReady_ = false;
        // A message still up is said again in the new language.
        if (bar_->isVisible()) bar_->setText(model_->barTextIn(gameview::vietnamese(this), bar_->text()));
        render();
    });

    // Builds the first layout, since root_ is still null, and draws the state as it is before the
    // model starts.
    relayout();
    // Started after the signals are connected and the parts laid out, so whatever it emits on the
    // way is heard by a page able to draw it.
    model_->start();
    render();
    prepareCardsAhead();
    // The page, its cards and the parts that keep pictures of their look
    // (keyed by brightness) are drawn again on a theme switch.
    followLookAndLanguage(this, container_, [this] {
        styleBar();
        const bool dark = containerIsDark(container_);
        // shownDark_ is empty until the first call, which only records the brightness: the page
        // has just been drawn in it. Later calls with the same brightness stop here, after the
        // bar's style is refreshed.
        if (shownDark_ == dark) return;
        const bool first = !shownDark_;
        shownDark_ = dark;
        if (first) return;
        // Repaints the child widgets too, as their own state may not have changed and render would
        // leave them alone.
        for (QWidget* w : findChildren<QWidget*>()) w->update();
        update();
        render();
    });
}

OnlineGamePageV2::~OnlineGamePageV2() {
    // First of all, so that any render set off during the teardown finds the model disposed and
    // returns.
    model_->dispose();
    // The board draws the model's board state: it goes first.
    delete board_;
    // render also tests this pointer, and the base class must not meet a stale one.
    board_ = nullptr;
}

QWidget* OnlineGamePageV2::menuButton() const { return menu_; }
// This and the next four accessors give null while their part is not up; render creates and drops
// those parts.
MatchmakingSearchPanel* OnlineGamePageV2::searchPanel() const { return search_; }
GameActionBar* OnlineGamePageV2::actionBar() const { return actionBar_; }
GameResultDialog* OnlineGamePageV2::resultDialog() const { return dialog_; }
GameResultVideoOverlay* OnlineGamePageV2::resultVideo() const { return video_; }
PlayerInfoCard* OnlineGamePageV2::rematchCard() const { return rematchCard_; }

// False too while the page itself is hidden, since a child is visible only when its parents are.
bool OnlineGamePageV2::showsGameLayout() const { return game_->isVisible(); }

QString OnlineGamePageV2::messageBarText() const { return bar_->isVisible() ? bar_->text() : QString(); }
// A new message takes the place of one still up, and its own duration restarts the timer. The role
// is stored first because styleBar reads it.
void OnlineGamePageV2::showBar(const QString& text, MessageBarRole role, int ms) {
    barRole_ = role;
    bar_->setText(text);
    styleBar();
    bar_->show();
    bar_->raise();
    // The bar takes a row of the layout, so in an upright page the board and list have to give up
    // height for it.
    placeOverlays();
    barTimer_->start(ms);
}

// Font, padding and corner all come from the scale and the colours from the role, so this runs
// again after a new message, a theme change and a new layout.
void OnlineGamePageV2::styleBar() {
    const ThemeToken fill = barFill(barRole_);
    // The type shrinks with the scale, but not below 13.
    bar_->setFont(textFont(std::max<qreal>(13, u(26)), QFont::DemiBold));
    // White where it reads on the fill, else black.
    const bool whiteInk = contrastingTextColor(roleColour(this, fill)) == QColor(Qt::white);
    setInk(bar_, whiteInk ? ThemeToken::onScheme : ThemeToken::shadow);
    const int padX = int(u(28)), padY = int(u(16));
    setSurface(bar_, {fill, fill, std::nullopt, qreal(int(u(18))), -1, 0, QMargins(padX, padY, padX, padY)});
}

void OnlineGamePageV2::resizeEvent(QResizeEvent* event) {
    // relayout settles the orientation and the game's area; the overlays are outside any layout
    // and are placed by hand afterwards.
    QWidget::resizeEvent(event);
    relayout();
    placeOverlays();
}

void OnlineGamePageV2::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paintGround(p);
}

void OnlineGamePageV2::paintGround(QPainter& p) const {
    const AppVisualStyle style = gameview::styleOf(this);
    // The dark theme and the jade style get a flat colour, read for light brightness in both
    // cases; the rest get the drawn page ground.
    if (AppColors::of(this).isDark() || style == AppVisualStyle::jade) {
        p.fillRect(rect(), themeToken(Brightness::light, style, ThemeToken::onlinePageGround));
        return;
    }
    paintPageGround(p, rect(), false);
}

// Lets a panel paint the piece of page ground that lies behind it, together with a key telling it
// when a kept picture of that ground is out of date.
void OnlineGamePageV2::giveGround(PlayerPanel* panel) {
    panel->setGroundPainter(
        [this](QPainter& p, const QWidget* on) {
            // The painter starts at the panel's corner. For a panel at 20,40 the origin moves by
            // -20,-40 to the page's corner, so the ground drawn from there lines up with the page
            // around the panel.
            p.translate(-QPointF(on->mapTo(this, QPoint(0, 0))));
            paintGround(p);
        },
        [this](const QWidget* on) {
            const QPoint at = on->mapTo(this, QPoint(0, 0));
            // Holds all that paintGround depends on plus the panel's place, for example a start of
            // online-ground:1280x720:16,16. A new input to paintGround must be added here too.
            return QStringLiteral("online-ground:%1x%2:%3,%4:%5:%6")
                .arg(width())
                .arg(height())
                .arg(at.x())
                .arg(at.y())
                .arg(int(gameview::styleOf(this)))
                .arg(AppColors::of(this).isDark());
        });
}

void OnlineGamePageV2::prepareCardsAhead() {
    // Finished here, inside the navigation, as the board pages' art is.
    AheadScope finished;
    // Style first, then layout, then the cards: fonts decide the sizes, and the parts prepare
    // their pictures for the sizes they have been given.
    ensurePolished();
    layOutAhead(game_);
    for (PlayerPanel* panel : {opponentPanel_, ownPanel_}) panel->prepareCard();
    moveList_->prepareBackground();
}

QRect OnlineGamePageV2::gameArea() const {
    // The prompt takes the foot of the page and the game stands above it: it
    // hides no name or clock while the player decides.
    if (!actionBar_) return rect();
    // On a page 720 high with a prompt 100 high the game gets the upper 620. Both orientations
    // measure from this area, so the board shrinks rather than run under the prompt.
    return rect().adjusted(0, 0, 0, -actionBar_->sizeHint().height());
}

int OnlineGamePageV2::sideColumnWidth() const {
    // The starting wish: 38% of the page's width, held between 700 and 900 units.
    const int wanted = int(std::clamp<qreal>(width() * 0.38, u(700), u(900)));
    // The own panel's clock and buttons have fixed sizes: below their sum they
    // overlap and squeeze the name out, so the column is never narrower.
    const QLayout* own = ownPanel_ ? ownPanel_->layout() : nullptr;
    // The top row too: below its sum the viewer chip is squeezed out of its count.
    const QLayout* top = topRow_->layout();
    const int least = std::max(own ? own->minimumSize().width() : 0, top ? top->minimumSize().width() : 0);
    // All the room the board, as high as the page lets it be, leaves: the
    // same for every name, so the board does not move with the player's
    // name (one longer than the room is cut with an ellipsis).
    const int gap = gameview::edgeGap(int(u(16)));
    const QRect area = gameArea();
    // The height left for the squares once both margins and the strip the board reserves are taken
    // away; it is not allowed below 0.
    const qreal boardHeight = std::max<qreal>(0, area.height() - 2 * gap - board_->reservedHeight());
    // The three gaps are the two outer margins and the one between column and board. On 1600 by
    // 900 with gap 16, nothing reserved and an aspect of, say, 0.9, the board is 868 high and 782
    // wide, which leaves 1600 - 48 - 782 = 770.
    const int spare = area.width() - 3 * gap - int(std::ceil(boardHeight * kBoardAspect));
    return std::max({least, wanted, spare});
}

BoardColumnSplit OnlineGamePageV2::uprightSplit() const {
    // The board as high as it draws across the width; the move list the rest
    // (at least its own height), so no empty band opens between or in them.
    const int gap = gameview::edgeGap(int(u(16)));
    const QRect area = gameArea();
    // Tests isHidden, which tells the bar's own state even before the page is on screen. The extra
    // gap is the spacing that its row brings, as a box layout gives none to a hidden widget.
    const int bar = bar_->isHidden() ? 0 : bar_->heightForWidth(area.width() - 2 * gap) + gap;
    // Five gaps: the top and bottom margins and the three spaces between top row, board, list and
    // own panel.
    const int others = topRow_->minimumSizeHint().height() + ownPanel_->minimumHeight() + 5 * gap + bar;
    // Passes on the height left for board and list, the height the board can use at this width,
    // and the 200 units the list should keep.
    return splitBoardColumn(area.height() - others, board_->fittedHeight(area.width() - 2 * gap), int(u(200)));
}

// Adjusts sizes inside the layout that stands, without building a new one. Until relayout has made
// one there is nothing to fit.
void OnlineGamePageV2::fitParts() {
    if (!root_) return;
    if (landscape_) {
        sideColumn_->setFixedWidth(sideColumnWidth());
    } else {
        moveList_->setMinimumHeight(int(u(200)));
        const BoardColumnSplit split = uprightSplit();
        board_->setFixedHeight(split.board);
        // A list twice its own height shows rows with the header, as beside the board.
        const bool rows = split.list >= 2 * int(u(200));
        if (rows != listRows_) {
            listRows_ = rows;
            // renderList does not compare listRows_, so crossing the limit has to void what it
            // remembers. During a render the list is left to that pass.
            listShown_ = false;
            if (!model_->isDisposed() && !rendering_) renderList(model_->state());
        }
    }
}

void OnlineGamePageV2::relayout() {
    const bool landscape = width() > height();
    // With the orientation unchanged, only sizes are refreshed. A null root_, on the first call or
    // after rescale, always leads on to a full build.
    if (root_ && landscape == landscape_) {
        fitParts();
        game_->setGeometry(gameArea());
        return;
    }
    landscape_ = landscape;
    // A widget can carry only one layout, so both old ones go before new ones are made. Deleting a
    // layout leaves its widgets alive under their parents; on the first call both pointers are
    // null, which delete accepts.
    delete root_;
    delete sideColumn_->layout();
    const int gap = gameview::edgeGap(int(u(16)));
    if (landscape_) {
        auto* side = new QVBoxLayout(sideColumn_);
        side->setContentsMargins(0, 0, 0, 0);
        side->setSpacing(gap);
        // Adding to a layout also moves the widget under that layout's owner: beside the board it
        // is the side column, upright it is game_.
        side->addWidget(topRow_);
        // The move list fills the column between the two panels, so the
        // board gets the whole height beside it.
        side->addWidget(moveList_, 1);
        side->addWidget(bar_);
        side->addWidget(ownPanel_);
        sideColumn_->show();
        auto* row = new QHBoxLayout(game_);
        row->setContentsMargins(gap, gap, gap, gap);
        row->setSpacing(gap);
        row->addWidget(sideColumn_);
        row->addWidget(board_, 1);
        // Upright, fitParts fixed the board's height and gave the list a least height. Here both
        // must be free to stretch, so those limits are taken off again.
        board_->setMinimumHeight(0);
        board_->setMaximumHeight(QWIDGETSIZE_MAX);
        moveList_->setMinimumWidth(0);
        moveList_->setMaximumWidth(QWIDGETSIZE_MAX);
        moveList_->setMaximumHeight(QWIDGETSIZE_MAX);
        moveList_->setMinimumHeight(0);
        root_ = row;
    } else {
        sideColumn_->hide();
        auto* col = new QVBoxLayout(game_);
        col->setContentsMargins(gap, gap, gap, gap);
        col->setSpacing(gap);
        col->addWidget(topRow_);
        col->addWidget(board_);
        col->addWidget(moveList_, 1);
        col->addWidget(bar_);
        col->addWidget(ownPanel_);
        moveList_->setMinimumWidth(0);
        moveList_->setMaximumWidth(QWIDGETSIZE_MAX);
        moveList_->setMaximumHeight(QWIDGETSIZE_MAX);
        root_ = col;
    }
    // The layout is new after a scale change, whose type the bar takes.
    if (!bar_->isHidden()) styleBar();
    // The sizes are fitted only once root_ is set, since fitParts does nothing without it.
    fitParts();
    game_->setGeometry(gameArea());
    // Forces the list to be set again, as its form depends on the orientation.
    listShown_ = false;
    if (model_->isDisposed()) return;
    render();
}

// The board's rectangle in page coordinates, empty while the board is not visible. The layout is
// activated first so that a change still pending does not yield the old position.
QRect OnlineGamePageV2::bubbleLane() const {
    if (QLayout* l = game_->layout()) l->activate();
    if (!board_->isVisible()) return {};
    return board_->boardRect().toAlignedRect().translated(board_->mapTo(this, QPoint(0, 0)));
}

// Looks for a place on the board where a bubble hides as little as possible, in window
// coordinates. It tries a grid of spots and takes the one with the lowest cost, the nearest to the
// wanted one among equals. With no lane the wanted place is returned unchanged.
QRectF OnlineGamePageV2::freeBubbleSpot(const QRectF& wanted, const BubbleHolder* self) const {
    QWidget* top = window();
    const QRect lane = bubbleLane().translated(mapTo(top, QPoint(0, 0)));
    if (lane.isEmpty()) return wanted;
    // What the bubble must leave in sight: the pieces, and the other bubbles.
    QList<QRectF> pieces;
    const QPoint boardAt = board_->mapTo(top, QPoint(0, 0));
    for (const QRectF& r : bubblePieces_) pieces << r.translated(boardAt);
    QList<QRectF> others;
    // The bubble being placed is left out, or its present position would count as an obstacle to
    // itself.
    for (const BubbleHolder* b : {ownPanel_->bubble(), opponentPanel_->bubble(), chip_->bubble()})
        if (b != self && b->overlay() && b->overlay()->isVisible() && b->card())
            others << QRectF(b->card()->mapTo(top, QPoint(0, 0)), b->card()->size());
    const auto cost = [&](const QRectF& c) {
        qreal hidden = 0;
        for (const QRectF& p : pieces) {
            const QRectF both = c & p;
            // Counts the share of each piece that is covered: half of one and a quarter of another
            // make 0.75. Touching another bubble adds 100, more than a full set of 32 pieces
            // entirely covered.
            if (!both.isEmpty()) hidden += both.width() * both.height() / (p.width() * p.height());
        }
        for (const QRectF& o : others)
            if (c.intersects(o)) hidden += 100;
        return hidden;
    };
    const qreal inset = u(8);
    const QSizeF size = wanted.size();
    // A bubble larger than the lane would put the far limit before the near one; std::max joins
    // them instead, as std::clamp below needs its bounds in order.
    const qreal leftMost = lane.left() + inset, rightMost = std::max(leftMost, lane.right() - inset - size.width());
    const qreal topMost = lane.top() + inset, bottomMost = std::max(topMost, lane.bottom() - inset - size.height());
    // Rows lie a sixth of the bubble's height apart, so a bubble 90 high is tried every 15, and
    // never closer than 4.
    const qreal step = std::max<qreal>(4, size.height() / 6);
    // The wanted spot starts as the best, at distance 0. If it hides nothing, no candidate can
    // beat it and the bubble stays put.
    QRectF best = wanted;
    qreal bestCost = cost(wanted), bestDistance = 0;
    // Four columns are tried for each row: the wanted one, brought inside the lane, then left,
    // middle and right.
    for (const qreal x : {wanted.left(), leftMost, (leftMost + rightMost) / 2, rightMost})
        for (qreal y = topMost; y <= bottomMost + 0.5; y += step) {
            const QRectF c(QPointF(std::clamp(x, leftMost, rightMost), y), size);
            const qreal hidden = cost(c);
            const qreal distance = std::abs(c.top() - wanted.top()) + std::abs(c.left() - wanted.left());
            // Costs are sums of fractions, so differences up to 1e-6 count as a tie and the
            // shorter way, sideways plus up or down, wins.
            if (hidden < bestCost - 1e-6 || (std::abs(hidden - bestCost) <= 1e-6 && distance < bestDistance)) {
                best = c;
                bestCost = hidden;
                bestDistance = distance;
            }
        }
    return best;
}

void OnlineGamePageV2::placeOverlays() {
    // No layout holds these children, hidden or not; they take the page's size here so that they
    // fit when shown.
    for (OnlinePhaseLayer* l : {connectionError_, matchReady_, reconnect_, fatal_, errorOverlay_}) l->setGeometry(rect());
    if (search_) search_->setGeometry(rect());
    if (actionBar_) {
        const int h = actionBar_->sizeHint().height();
        actionBar_->setGeometry(0, height() - h, width(), h);
    }
    fitParts();  // upright, the board makes room for the message bar
    // The video is a child of the board, so its place is given in the board's own coordinates.
    if (video_) video_->setGeometry(board_->rect());
    // A toast never lies over a layer that blocks the game (it would hide its text).
    if (bar_->isVisible())
        for (OnlinePhaseLayer* l : {connectionError_, reconnect_, fatal_, errorOverlay_})
            if (l->isVisible()) l->raise();
}

// The single way from state to screen. It may be called at any time: it does nothing once the
// model is disposed or the board gone, and a call made during a pass is put off until that pass
// ends.
void OnlineGamePageV2::render() {
    if (model_->isDisposed() || !board_) return;
    if (rendering_) {
        // Asked again while drawing (a view's callback changed the state): once more after this.
        renderAgain_ = true;
        return;
    }
    rendering_ = true;
    // A copy, so that a callback changing the model in the middle of the pass cannot give the
    // parts two different states.
    const OnlineGameState s = model_->state();
    try {
        // The order matters: panels and board come first because fitParts measures them, overlays
        // are placed once the layers exist, and the bubbles come last because they avoid the
        // pieces as just drawn.
        renderPanels(s);
        renderBoard(s);
        fitParts();  // the name and the board's strip may have changed their needs
        renderList(s);
        renderLayers(s);
        renderResult(s);
        placeOverlays();
        allowBubbles();
    } catch (const std::exception& e) {
        // The pass is cut short and logged, but control still reaches the line that clears
        // rendering_; left set, it would put off every later render.
        consolePrint(QStringLiteral("[OnlineGamePageV2] render error: ") + QString::fromUtf8(e.what()));
    }
    rendering_ = false;
    // The request is cleared before the new pass begins, so one made during that pass is noticed
    // in its turn.
    if (std::exchange(renderAgain_, false)) render();
}

// Replaces both player panels with new ones, which then have no state from before. The callers
// render afterwards to fill them.
void OnlineGamePageV2::freshPanels() {
    const QVariant gameKey = opponentPanel_->property("gameKey");
    auto* freshOpp = new PlayerPanel({.isOpponent = true}, topRow_);
    freshOpp->setObjectName(QStringLiteral("opponentPanel"));
    giveGround(freshOpp);
    // Carried over so that after a mere rescale renderPanels still recognises the same game.
    freshOpp->setProperty("gameKey", gameKey);
    // The new panel takes the old one's slot in the row, so order and stretch stay as they were.
    static_cast<QBoxLayout*>(topRow_->layout())->replaceWidget(opponentPanel_, freshOpp);
    delete opponentPanel_;
    opponentPanel_ = freshOpp;
    auto* freshOwn = new PlayerPanel({}, ownPanel_->parentWidget());
    freshOwn->setObjectName(QStringLiteral("ownPanel"));
    giveGround(freshOwn);
    if (QLayout* l = ownPanel_->parentWidget()->layout()) l->replaceWidget(ownPanel_, freshOwn);
    delete ownPanel_;
    ownPanel_ = freshOwn;
    freshOpp->show();
    freshOwn->show();
}

void OnlineGamePageV2::rescale() {
    // The parts take their fixed sizes from the scale when they are made: made
    // again. An open menu is opened again on the new panel, over its button.
    const bool menuOpen = ownPanel_->menu() && ownPanel_->menu()->isOpen();
    freshPanels();
    delete moveList_;
    moveList_ = new MoveHistoryPanel({}, game_);
    moveList_->setObjectName(QStringLiteral("onlineMoveList"));
    moveList_->show();
    menu_->setFixedSize(int(u(92)), int(u(92)));
    delete root_;
    // Makes relayout build from nothing even though the orientation has not changed; otherwise the
    // new list would have no place.
    root_ = nullptr;
    static_cast<QBoxLayout*>(topRow_->layout())->setSpacing(int(u(12)));
    relayout();
    if (!model_->isDisposed()) render();
    if (menuOpen && ownPanel_->menu()) {
        // The new panel needs its final position before the menu opens at its button.
        if (QLayout* l = game_->layout()) l->activate();
        ownPanel_->menu()->openMenu();
    }
}

void OnlineGamePageV2::allowBubbles() {
    // The chat bubbles stand on the window's top layer: they wait while a
    // card or veil covers the page.
    const OnlineScreenPlan plan = model_->plan();
    const bool covered = plan.resultDialog || plan.rematchCard || plan.matchReady || plan.reconnectOverlay ||
                         plan.fatalScreen || plan.errorOverlay || plan.connectionErrorScreen || plan.searchPanel;
    // Beside their panels they would cover names and clocks, and on the move
    // list its moves: they stand on the board, which shows through around them.
    const auto lane = [this]() -> QRect {
        const QRect r = bubbleLane();
        return r.isEmpty() ? r : r.translated(mapTo(window(), QPoint(0, 0)));
    };
    // The pieces as this render drew them: a bubble may move while the board's state is being replaced.
    bubblePieces_.clear();
    for (const QVariant& v : board_->pieceRects()) bubblePieces_ << v.toRectF();
    // Given again at each render, since freshPanels may have replaced the panels and their bubbles
    // in the meantime.
    for (BubbleHolder* b : {ownPanel_->bubble(), opponentPanel_->bubble(), chip_->bubble()}) {
        b->setLane(lane);
        b->setPlacement([this, b](const QRectF& wanted) { return freeBubbleSpot(wanted, b); });
    }
    ownPanel_->bubble()->setAllowed(!covered);
    opponentPanel_->bubble()->setAllowed(!covered);
    chip_->bubble()->setAllowed(!covered && chip_->isDrawn());
}

// Turns the state into params for both player panels and the spectator chip. The two panels get
// mirrored values: only the side to move is active and is given its remaining move time.
void OnlineGamePageV2::renderPanels(const OnlineGameState& s) {
    // Under the fatal screen the game is over, whatever phase was last heard.
    const bool playing = s.phase == GamePhase::playing && !s.errorCode;
    // The panels count between the controller's ticks only while it charges:
    // a count of their own while the connection is restored would show time
    // the game never took, and fall back to the game's clock when it ends.
    const bool charging = playing && !s.isReconnecting;
    const bool white = s.myColor == QStringLiteral("w");
    // Before the game's clocks are known, both sides show 0.
    const qint64 whiteMs = s.timeRemaining ? s.timeRemaining->whiteMs : 0;
    const qint64 blackMs = s.timeRemaining ? s.timeRemaining->blackMs : 0;
    const qint64 limit = s.roomConfig ? s.roomConfig->moveTimeLimitMs : 0;
    const QString own = model_->ownId();
    // Gives no value both when there is no player and when nothing has been heard of that player's
    // connection.
    auto status = [&](const std::optional<RoomPlayer>& p) -> std::optional<QString> {
        if (!p) return std::nullopt;
        const auto it = s.networkStatusByUser.constFind(p->odId);
        return it == s.networkStatusByUser.constEnd() ? std::nullopt : std::optional<QString>(*it);
    };
    // Without a game the key is empty, so going from no game to one counts as a change and builds
    // new panels. At the first render no key has been set at all, and the constructor's panels are
    // kept.
    const QString gameKey = s.gameId.value_or(QString());
    // A new game builds fresh panels (their clocks and bubbles start over).
    if (opponentPanel_->property("gameKey").toString() != gameKey && opponentPanel_->property("gameKey").isValid())
        freshPanels();
    opponentPanel_->setProperty("gameKey", gameKey);

    PlayerPanelParams opp;
    opp.player = s.opponent;
    opp.isDisconnected = s.opponentDisconnected;
    opp.isOpponent = true;
    opp.isActive = !s.isMyTurn;
    opp.timeMs = s.timeRemaining ? (white ? blackMs : whiteMs) : 0;
    if (!s.isMyTurn) opp.moveTimeRemainingMs = s.moveTimeRemainingMs;
    opp.moveTimeLimitMs = limit;
    opp.isClockRunning = charging && !s.isMyTurn;
    opp.networkStatus = status(s.opponent);
    opp.forfeitAt = s.opponentForfeitAt;
    opp.lastMessage = model_->latestOpponentMessage();
    if (landscape_) opp.onOpenChat = [this] { openRoomChat(); };
    // The id is copied into the callback, so a tap opens the profile of the player this panel was
    // drawn for; without an opponent it is empty and the tap does nothing.
    const QString oppId = s.opponent ? s.opponent->odId : QString();
    opp.onTapPlayer = [this, oppId] { showPlayerProfile(oppId); };
    opponentPanel_->setParams(std::move(opp));

    PlayerPanelParams mine;
    mine.player = s.me;
    mine.isActive = s.isMyTurn;
    mine.timeMs = s.timeRemaining ? (white ? whiteMs : blackMs) : 0;
    if (s.isMyTurn) mine.moveTimeRemainingMs = s.moveTimeRemainingMs;
    mine.moveTimeLimitMs = limit;
    mine.isClockRunning = charging && s.isMyTurn;
    mine.networkStatus = s.networkStatusByUser.contains(own) ? std::optional<QString>(s.networkStatusByUser.value(own))
                                                             : std::nullopt;
    mine.forfeitAt = s.me ? s.me->forfeitAt : std::nullopt;
    mine.lastMessage = model_->latestOwnMessage();
    mine.isPlaying = playing;
    mine.unreadCount = s.unreadChatCount;
    mine.onOpenChat = [this] { openRoomChat(); };
    mine.onOpenQuickChat = [this] { openQuickChat(); };
    mine.onResign = [this] { model_->confirmResign(); };
    mine.onOfferDraw = [this] { model_->offerDraw(); };
    mine.onShareGame = [this] { shareGame(); };
    mine.onTapPlayer = [this, own] { showPlayerProfile(own); };
    ownPanel_->setParams(std::move(mine));

    chip_->setParams({s.spectatorCount, model_->latestSpectatorMessage(), [this] { showSpectators(); }});
}

void OnlineGamePageV2::renderBoard(const OnlineGameState& s) {
    XiangqiBoardV2::Params p;
    p.boardState = &model_->board();
    p.flipped = s.myColor == QStringLiteral("b");
    p.playerSide = s.myColor == QStringLiteral("w") ? Side::red : Side::black;
    // The board is also closed while a move is pending, so a second one cannot be made before the
    // first is settled.
    p.interactive = s.phase == GamePhase::playing && s.isMyTurn && !model_->pendingMoveUci();
    p.moveAnimationMs = 300;
    if (s.isBlindChess) {
        p.showCapturedPieces = true;
        p.capturedPieceLetters = s.revealedPieces;
    }
    p.showPiecePalette = false;
    p.warmArtAhead = true;
    // boardState is compared as a pointer and stays equal however the position changes. The
    // version stands in for the position, so whoever changes it must raise boardVersion_ or the
    // board is not set again.
    const auto& old = board_->params();
    const bool same = old.boardState == p.boardState && old.flipped == p.flipped && old.playerSide == p.playerSide &&
                      old.interactive == p.interactive && old.capturedPieceLetters == p.capturedPieceLetters &&
                      old.showCapturedPieces == p.showCapturedPieces;
    if (same && shownBoardVersion_ == boardVersion_) return;
    shownBoardVersion_ = boardVersion_;
    ++boardBuilds_;
    board_->setParams(std::move(p));
}

void OnlineGamePageV2::renderList(const OnlineGameState& s) {
    // Compared as the records themselves, before any row is made: a clock tick
    // finds them shared with the shown copies and costs nothing here.
    const bool playing = s.phase == GamePhase::playing;
    const QList<MoveRecord>& earlier = model_->earlierMoveRecords();
    const QList<MoveRecord>& played = model_->board().history();
    // listRows_ is not part of this test; fitParts clears listShown_ when it changes.
    if (listShown_ && shownListLandscape_ == landscape_ && shownListPlaying_ == playing && shownEarlier_ == earlier &&
        shownPlayed_ == played)
        return;
    listShown_ = true;
    shownListLandscape_ = landscape_;
    shownListPlaying_ = playing;
    shownEarlier_ = earlier;
    shownPlayed_ = played;
    const QList<MoveHistoryEntry> entries = model_->moveEntries();
    ++listBuilds_;
    MoveHistoryPanel::Params p;
    p.moves = entries;
    // The last move is the current one: with 12 entries the index is 11, with none there is no
    // current move.
    p.currentIndex = entries.isEmpty() ? std::nullopt : std::optional<int>(int(entries.size()) - 1);
    p.vertical = landscape_ || listRows_;
    p.compact = !p.vertical;
    moveList_->setParams(std::move(p));
}

void OnlineGamePageV2::renderLayers(const OnlineGameState& s) {
    // The plan says which parts are due and this method only follows it: it makes or shows those
    // and hides or drops the rest, so calling it again with the same plan is harmless.
    const OnlineScreenPlan plan = model_->plan();
    const bool vi = gameview::vietnamese(this);
    const AppColors colors = AppColors::of(this);
    game_->setVisible(!plan.connectionErrorScreen);

    // The fatal screen, when both are due, is the one that says what happened:
    // two layers of buttons on top of each other would be a puzzle.
    if (plan.connectionErrorScreen && !plan.fatalScreen) {
        OnlinePhaseLayer::Look look;
        look.veil = 0.55;
        look.icon = kIconCloudOff;
        look.iconColor = roleColour(this, ThemeToken::softErrorMark);
        look.title = /*% "Connection error" */ qtTrId("online_connection_error");
        look.lines = {/*% "Cannot connect to the game server." */ qtTrId("online_cannot_connect_game_server"),
                      /*% "Please check your network connection and try again." */ qtTrId("online_please_check_network_connection_try")};
        look.buttons = {{/*% "Back" */ qtTrId("common_back"), roleColour(this, ThemeToken::mutedWood), [this] { model_->goHome(); }},
                        {/*% "Retry" */ qtTrId("common_retry"), roleColour(this, ThemeToken::mutedGold),
                         [this] { model_->retryConnection(); }}};
        // A new look replaces the buttons, so a layer already showing this title is left alone and
        // a press in progress on it is not lost.
        if (!connectionError_->isVisible() || connectionError_->look().title != look.title) connectionError_->setLook(look);
        connectionError_->show();
    } else {
        connectionError_->hide();
    }

    // The prompt along the bottom.
    if (plan.actionBar) {
        GameActionBar::Params p;
        p.hasPendingDrawOffer = s.hasPendingDrawOffer;
        p.showMoveTimeWarning = s.showMoveTimeWarning;
        p.extensionsRemaining = s.extensionsRemaining;
        p.moveSecondsLeft = moveSecondsLeft(s.moveTimeRemainingMs);
        p.onAcceptDraw = [this] { model_->acceptDraw(); };
        p.onDeclineDraw = [this] { model_->declineDraw(); };
        p.onRequestExtension = [this] { model_->requestExtension(); };
        p.onDismissExtension = [this] { model_->dismissExtension(); };
        // actionBar_ is set before relayout, since gameArea reads it to make room. placeOverlays
        // then gives the bar its final place, which the slide takes as its end.
        if (!actionBar_) {
            actionBar_ = new GameActionBar(p, this);
            actionBar_->setObjectName(QStringLiteral("onlineActionBar"));
            actionBar_->show();
            relayout();
            placeOverlays();
            // Slides up from below its place.
            const QRect end = actionBar_->geometry();
            auto* slide = new QVariantAnimation(actionBar_);
            slide->setDuration(240);
            slide->setEasingCurve(QEasingCurve::OutCubic);
            // Starts 180 units below its place and rises to it. The animation is a child of the
            // bar and dies with it.
            slide->setStartValue(end.translated(0, int(u(180))));
            slide->setEndValue(end);
            connect(slide, &QVariantAnimation::valueChanged, actionBar_,
                    [bar = actionBar_.data()](const QVariant& v) { bar->setGeometry(v.toRect()); });
            slide->start(QAbstractAnimation::DeleteWhenStopped);
        } else {
            actionBar_->setParams(p);
        }
        actionBar_->raise();
    } else if (actionBar_) {
        // Deleted later, as this render may have been set off by a tap on the bar itself. The
        // pointer is cleared at once so that relayout gives the game the whole page back.
        actionBar_->deleteLater();
        actionBar_ = nullptr;
        relayout();
    }

    // The search.
    if (plan.searchPanel) {
        MatchmakingSearchPanel::Params p;
        // Until the state carries a room's settings, the search shows those the page was opened
        // with.
        p.roomConfig = s.roomConfig.value_or(onlinepage::roomConfigFromRoute(model_->args()));
        p.statusText = s.statusMessage;
        p.onCancel = [this] { model_->cancelSearch(); };
        if (!search_) {
            search_ = new MatchmakingSearchPanel(p, this);
            search_->setObjectName(QStringLiteral("onlineSearchPanel"));
            search_->show();
        } else {
            search_->setParams(p);
        }
        search_->raise();
    } else if (search_) {
        search_->deleteLater();
        search_ = nullptr;
    }

    // Match ready.
    if (plan.matchReady) {
        // Only on entering the phase: setting the ring at each render would rebuild the layer over
        // and over while it counts.
        if (!wasMatchReady_) {
            OnlinePhaseLayer::Look look;
            look.veil = 0.87;
            look.ring = true;
            look.title = translatedText(/*% "Match about to start!" */ QT_TRID_NOOP("online_match_about_start"), vi);
            if (s.opponent) look.accentLine = QStringLiteral("vs ") + s.opponent->username;
            // The app's own primary for the name and the ring (crimson on the parchment, gold on the
            // wood), not the colour theme's green or teal, which clashed with the card.
            look.accentColor = roleColour(this, ThemeToken::woodAccent);
            matchReady_->setLook(look);
            // The time already gone is taken off through the model's clock; from here the ring
            // counts down by itself.
            matchReady_->startRing(onlinepage::matchReadyStartSeconds(s.matchReadyAt, model_->nowMs()));
        }
        matchReady_->show();
        matchReady_->raise();
    } else {
        matchReady_->hide();
    }
    wasMatchReady_ = plan.matchReady;

    // At most one of reconnect, fatal and error.
    if (plan.reconnectOverlay) {
        OnlinePhaseLayer::Look look;
        look.veil = 0.6;
        look.icon = kIconWifiOff;
        look.iconColor = roleColour(this, ThemeToken::warningMark);
        look.title = /*% "Lost connection to the server" */ qtTrId("online_lost_connection_server");
        look.lines = {onlinepage::reconnectLine(s.reconnectDeadlineMs, model_->nowMs())};
        look.buttons = {{/*% "Back to Lobby" */ qtTrId("online_back_lobby"), roleColour(this, ThemeToken::mutedGold), [this] { model_->goHome(); }}};
        // The line is worded from the deadline and the present time, so it changes as the
        // countdown goes and the look is then renewed.
        if (reconnect_->look().lines != look.lines || !reconnect_->isVisible()) reconnect_->setLook(look);
        reconnect_->show();
        reconnect_->raise();
        // Starting a running timer begins its interval again, so renders coming faster than one a
        // second would keep it from ever firing.
        if (!reconnectTimer_->isActive()) reconnectTimer_->start();
    } else {
        reconnect_->hide();
        reconnectTimer_->stop();
    }
    if (plan.fatalScreen) {
        const auto f = onlinepage::fatalLook(s.errorCode.value_or(QString()));
        OnlinePhaseLayer::Look look;
        look.veil = 0.85;
        // One flag picks the icon, its colour and the button's colour together, so a notice and an
        // error cannot be mixed.
        look.icon = f.orange ? kIconFlag : kIconError;
        look.iconColor = roleColour(this, f.orange ? ThemeToken::noticeOrange : ThemeToken::errorMark);
        look.title = f.title;
        look.lines = {f.message};
        look.buttons = {{/*% "Back to the main lobby" */ qtTrId("online_back_main_lobby"), f.orange ? roleColour(this, ThemeToken::noticeOrange) : colors.colorScheme().error,
                         [this] { model_->goHome(); }}};
        if (fatal_->look().title != look.title || !fatal_->isVisible()) fatal_->setLook(look);
        fatal_->show();
        fatal_->raise();
    } else {
        fatal_->hide();
    }
    if (plan.errorOverlay) {
        OnlinePhaseLayer::Look look;
        look.veil = 0.8;
        look.icon = kIconError;
        look.iconColor = roleColour(this, ThemeToken::errorMark);
        look.title = /*% "Connection error" */ qtTrId("online_connection_error");
        look.lines = {s.statusMessage.value_or(QString())};
        look.buttons = {{/*% "Back to Lobby" */ qtTrId("online_back_lobby"), roleColour(this, ThemeToken::mutedGold), [this] { model_->leaveAndGoHome(); }}};
        // The title is the same each time here, so it is the message that shows whether the look
        // is out of date.
        if (errorOverlay_->look().lines != look.lines || !errorOverlay_->isVisible()) errorOverlay_->setLook(look);
        errorOverlay_->show();
        errorOverlay_->raise();
    } else {
        errorOverlay_->hide();
    }
}

void OnlineGamePageV2::renderResult(const OnlineGameState& s) {
    // The video over the board.
    const std::optional<bool> win = model_->resultVideoWin();
    if (win) {
        const GameResultVideoEffect effect = *win ? GameResultVideoEffect::win : GameResultVideoEffect::lose;
        // Made once per result: later renders leave a running video alone rather than start it
        // again.
        if (!video_) {
            GameResultVideoOptions o;
            o.key = QStringLiteral("online_result_") + s.gameId.value_or(QString());
            o.effect = effect;
            o.opacity = 0.7;
            // Held weakly, so a video that closes after the model is gone calls nothing.
            QPointer<OnlineGamePageModel> m(model_.get());
            o.onClosed = [m] {
                if (m) m->onResultVideoClosed();
            };
            video_ = new GameResultVideoOverlay(o, board_);
            video_->setObjectName(QStringLiteral("onlineResultVideo"));
            video_->setGeometry(board_->rect());
            video_->show();
            video_->raise();
        }
    } else if (video_) {
        video_->deleteLater();
        video_ = nullptr;
    }

    // The dialog.
    const OnlineScreenPlan plan = model_->plan();
    if (plan.resultDialog) {
        GameResultDialog::Params p;
        p.result = *s.result;
        p.myColor = s.myColor;
        p.summary = model_->resultSummary();
        p.onRequestRematch = [this] { model_->requestRematch(); };
        p.onNewGame = [this] { model_->findNewGameAfterGame(); };
        p.onGoHome = [this] { model_->goHomeAfterGame(); };
        p.onAnalyze = [this] { model_->openAnalysis(); };
        if (!dialog_) {
            dialog_ = new GameResultDialog(p, this);
            dialog_->setObjectName(QStringLiteral("onlineResultDialog"));
            dialog_->followControllerState(container_);
            dialog_->show();
        } else if (dialog_->params().summary != p.summary || !(dialog_->params().result == p.result)) {
            // Set again only when the summary or the result differs. The rematch state goes in
            // separately below, because it changes while the result stays the same.
            dialog_->setParams(p);
        }
        dialog_->setRematch({s.rematchDeclined, s.isWaitingForRematchResponse});
        dialog_->raise();
    } else if (dialog_) {
        // Deferred, since the dialog's own buttons may have led to this render.
        dialog_->deleteLater();
        dialog_ = nullptr;
    }

    // The rematch card.
    if (plan.rematchCard) {
        PlayerInfoCard::Params p;
        p.opponent = s.opponent;
        p.onAccept = [this] { model_->acceptRematch(); };
        p.onDecline = [this] { model_->declineRematch(); };
        if (!rematchCard_) {
            rematchCard_ = new PlayerInfoCard(p, this);
            rematchCard_->setObjectName(QStringLiteral("onlineRematchCard"));
            rematchCard_->show();
        } else if (!rematchCard_->isLeaving()) {
            // A card already sliding out is left as it is until its answer takes it away.
            rematchCard_->setParams(p);
        }
        rematchCard_->raise();
    } else if (rematchCard_) {
        // An answered card has slid out already (it answers at the end of its exit).
        rematchCard_->deleteLater();
        rematchCard_ = nullptr;
    }
    // A sheet over the result dialog dims it, as any layer over a dialog does;
    // the dialog keeps its place behind it rather than squeezing above it.
    if (rematchCard_) veilUnder(rematchCard_, dialog_ != nullptr);
    if (bar_->isVisible()) bar_->raise();
}

// ---------------------------------------------------------------- controls

void OnlineGamePageV2::openRoomChat() {
    // Opening the chat counts as reading it, so this is done here and not left to the sheet.
    model_->controller().markChatRead();
    showInGameChatSheet(container_, this, model_->ownId(),
                        model_->state().isBlindChess ? GameKind::xiangqi_hidden : GameKind::xiangqi);
}

void OnlineGamePageV2::openQuickChat() {
    // The sheet keeps the callback and may still send after the page is gone, so the page is held
    // weakly.
    QPointer<OnlineGamePageV2> self(this);
    showQuickChatSheet(container_, this, [self](const QString& text) {
        if (self) self->model_->controller().sendChatMessage(text);
    });
}

void OnlineGamePageV2::openMenu() {
    const QuickSettingsLauncher launcher = container_.read(quickSettingsLauncherProvider);
    QPointer<OnlineGamePageV2> self(this);
    auto leave = [self] {
        if (self) self->model_->confirmLeave();
    };
    // The in-game launcher is preferred because it takes the action for leaving the game. The
    // plain one opens without it, and with neither set the tap does nothing.
    if (launcher.openInGame) launcher.openInGame(this, leave);
    else if (launcher.open) launcher.open(this);
}

void OnlineGamePageV2::shareGame() {
    const OnlineGameState& s = model_->state();
    // Without a room there is nothing to point the share at, so no sheet is shown.
    if (!s.roomId) return;
    ShareGameArgs a;
    a.roomId = *s.roomId;
    a.gameId = s.gameId;
    a.gameType = s.isBlindChess ? 3 : 2;
    // White is the Red player: whichever of the two holds "w".
    const bool meWhite = s.myColor != QStringLiteral("b");
    const std::optional<RoomPlayer>& white = meWhite ? s.me : s.opponent;
    const std::optional<RoomPlayer>& black = meWhite ? s.opponent : s.me;
    a.whiteName = white && !white->username.isEmpty() ? white->username : QStringLiteral("Player 1");
    a.blackName = black && !black->username.isEmpty() ? black->username : QStringLiteral("Player 2");
    container_.read(shareGameSheetProvider)->show(this, a);
}

void OnlineGamePageV2::showPlayerProfile(const QString& userId) {
    // An empty id comes from a panel drawn while its player was unknown.
    if (userId.isEmpty()) return;
    openPlayerProfileDialog(this, userId,
                            model_->state().isBlindChess ? GameKind::xiangqi_hidden : GameKind::xiangqi);
}

void OnlineGamePageV2::showSpectators() {
    const OnlineGameState& s = model_->state();
    // The spectators are looked up by room, so before there is one the chip's tap does nothing.
    if (!s.roomId) return;
    showSpectatorsDialog(this, *s.roomId);
}

}  // namespace pelvaro

#include "moc_online_game_page.cpp"
