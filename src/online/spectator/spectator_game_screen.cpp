/*
 * Shows a game being watched, live or as a replay: a board, two player cards with clocks, the
 * result, replay controls, the move list and a chat. SpectatorGameScreenState holds the data; the
 * screen builds its views once and then repaints from the state, with render choosing one of four
 * stacked views on the state's changed signal and renderGame filling the game view. Clicks on
 * moves, replay buttons, stickers and the input go to the state and come back as a new render. The
 * state has to exist before the game view is built, since the board points at the state's board,
 * and the signals are connected before _joinRoom starts.
 */
#include "online/spectator/spectator_game_screen.h"

#include "board/xiangqi_board_v2.h"
#include "core/ahead_work.h"
#include "core/app_colors.h"
#include "core/app_localizations.h"
#include "core/container_scope.h"
#include "core/scaling.h"
#include "core/theme_controller.h"
#include "core/theme_tokens.h"
#include "online/game_view_support.h"
#include "online/chat_template.h"
#include "online/live/active_games_controller.h"
#include "online/live/spectator_api_service.h"
#include "online/online_clock.h"
#include "online/ws_transport.h"
#include "services/network_providers.h"
#include "services/ws_providers.h"
#include "services/ws_repo.h"
#include "shell/keep_translated.h"
#include "shell/popups/sheet_look.h"
#include "shell/control_style.h"
#include "shell/retry_when_back.h"
#include "shared/media/sound_service.h"
#include "shared/move_list/move_history_panel.h"
#include "shared/player/player_dialogs.h"
#include "shared/widgets/avatar.h"
#include "shared/widgets/lottie_emote.h"
#include "shared/widgets/prepared_art.h"
#include "shared/widgets/underline_tab.h"
#include "shared/widgets/widget_support.h"
#include "shell/router.h"
#include "shell/theme.h"
#include "shell/theme_icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTextDocumentFragment>
#include <QVBoxLayout>

#include <algorithm>

namespace pelvaro {

namespace {

// Sizes below are written in design units, each worth 2.2 of what sr takes: u(10) is sr(22).
// Callers that need whole pixels cut the result with int, so two lengths that must agree have to
// be cut the same way.
qreal u(qreal v) { return sr(v * 2.2); }

using T = ThemeToken;
// Read once when the program starts, so these two colours stay put when the look changes. Colours
// that follow the look are asked for again at each paint or render instead.
const QColor kRedSide = fixedRole(T::spectatorRedSide);
const QColor kGold = fixedRole(T::gold);

// Asks for the light variant whatever brightness is in force; only the visual style changes the
// answer. A widget without a container gets the royal accent.
QColor styleAccent(ProviderContainer* c) {
    return themeToken(Brightness::light, c ? c->read(visualStyleProvider) : AppVisualStyle::royal, T::spectatorAccent);
}

// The text goes into the markup as it stands, so names typed by players must be escaped by the
// caller, as renderGame does for the result. Both values go through one arg call, so a "%1" inside
// the text is left alone. The colour's name is in #rrggbb form and drops its alpha.
QString coloured(const QString& text, const QColor& colour) {
    return QStringLiteral("<span style='color:%1'>%2</span>").arg(colour.name(), text);
}

// The screen's panels and cards: the sheets' wood (dark) or parchment (light).
void panelSurface(QWidget* w, qreal radius, qreal opacity, qreal edge) {
    setSurface(w, {T::sheetFill, T::sheetEdge, std::nullopt, radius, opacity, edge});
}
void accentButton(QPushButton* b, qreal radius, int padding) { setPrimaryLook(b, radius, QMargins(padding, 0, padding, 0)); }


// The language code is itself an entry of the translations, so it changes together with them. A
// translation has to put a code here that the chat templates know, not a word to be read, because
// textFor and chatDisplayFor choose their texts by it.
QString languageCode() {
    return /*% "en" */ qtTrId("common_en");
}

// A round button `units` across (design units), its glyph in `font` (the icon
// font by default), both again at each scaling.
QPushButton* roundButton(ProviderContainer& c, const QString& glyph, qreal units, QWidget* parent,
                         std::function<QFont()> font = {}) {
    auto* b = new QPushButton(glyph, parent);
    b->setCursor(Qt::PointingHandCursor);
    followLookAndLanguage(b, c, [b, units, font = std::move(font)] {
        b->setFont(font ? font() : AppFonts::iconFont(u(units) * 0.55));
        b->setFixedSize(int(u(units)), int(u(units)));
    });
    return b;
}

// A layout's margins and spacing (design units, spacing < 0 left alone) kept
// at the scaling in force, hidden views too (the page's container tells them).
void keepSpacing(ProviderContainer& c, QWidget* owner, QLayout* layout, QMarginsF margins, qreal spacing = -1) {
    followLookAndLanguage(owner, c, [layout, margins, spacing] {
        layout->setContentsMargins(int(u(margins.left())), int(u(margins.top())), int(u(margins.right())),
                                   int(u(margins.bottom())));
        if (spacing >= 0) layout->setSpacing(int(u(spacing)));
    });
}

// A panel's width bounds and a control's least height, in design units.
void keepWidths(ProviderContainer& c, QWidget* w, qreal least, qreal most) {
    followLookAndLanguage(w, c, [w, least, most] {
        w->setMinimumWidth(int(u(least)));
        w->setMaximumWidth(int(u(most)));
    });
}
void keepMinimumHeight(ProviderContainer& c, QWidget* w, qreal units) {
    followLookAndLanguage(w, c, [w, units] { w->setMinimumHeight(int(u(units))); });
}

}  // namespace

// Turns the reason a game ended into the text shown in brackets after the result. Reasons not
// listed give an empty string.
QString spectatorReasonText(TerminationReason reason) {
    using R = TerminationReason;
    switch (reason) {
    case R::checkmate: return /*% "Checkmate" */ qtTrId("online_checkmate");
    case R::stalemate: return /*% "Stalemate" */ qtTrId("online_stalemate");
    case R::timeOut: return /*% "Time out" */ qtTrId("online_time_out");
    case R::resignation: return /*% "Resign" */ qtTrId("online_resign");
    case R::drawAgreed: return /*% "Draw!" */ qtTrId("online_draw");
    case R::disconnection: return /*% "Disconnected" */ qtTrId("online_disconnected");
    case R::abandonment: return /*% "Abandoned" */ qtTrId("online_abandoned");
    default: return {};
    }
}

// The result is the score from red's side: "1-0" is a win for red, "0-1" for black, and any other
// string reads as a draw. A winner named Lan gives "Lan won"; when the player is not known, the
// side's name takes that place. The text is plain, so it needs escaping before it goes into a rich
// label.
QString spectatorResultTitle(const RoomGameResult& result, const std::optional<RoomPlayer>& red,
                             const std::optional<RoomPlayer>& black) {
    const QString won = /*% "won" */ qtTrId("online_won");
    if (result.result == QLatin1String("1-0"))
        return (red ? red->username : /*% "Red" */ qtTrId("side_red")) + u' ' + won;
    if (result.result == QLatin1String("0-1"))
        return (black ? black->username : /*% "Black" */ qtTrId("side_black")) + u' ' + won;
    return /*% "Draw!" */ qtTrId("online_draw");
}

// ---- Player card -------------------------------------------------------------

SpectatorPlayerCard::SpectatorPlayerCard(bool red, QWidget* parent) : QWidget(parent), red_(red) {
    setObjectName(red ? QStringLiteral("spectatorRedCard") : QStringLiteral("spectatorBlackCard"));
    setCursor(Qt::PointingHandCursor);
    followLookAndLanguage(this, [this] {
        setMinimumHeight(int(u(58)));
        // The avatar's size depends on the scaling too, so it is placed again here even when the
        // card's own size stays the same. The event is not read, which is why a null one will do.
        resizeEvent(nullptr);
        update();
    });
}

// Takes a full snapshot of one side and repaints. The avatar is built again only when the player's
// odId changes, so a clock tick for the same player costs just a repaint. This overload hides the
// plain show() of QWidget for callers that hold a SpectatorPlayerCard.
void SpectatorPlayerCard::show(const std::optional<RoomPlayer>& player, qint64 timeMs, qint64 baseMs, bool toMove) {
    const bool samePlayer = player_ && player && player_->odId == player->odId;
    player_ = player;
    name_ = player ? player->username : QStringLiteral("...");
    timeMs_ = timeMs;
    // A missing or zero base time becomes 300000 ms, five minutes. paintEvent divides by baseMs_,
    // so it must stay above zero.
    baseMs_ = baseMs < 1 ? 300000 : baseMs;
    toMove_ = toMove;
    // Two absent players also count as different: deleting the null avatar does nothing and
    // resizeEvent returns early, so the card just repaints with "..." as its name.
    if (!samePlayer) {
        delete avatar_;
        avatar_ = nullptr;
        if (player) {
            UserAvatar::Options o;
            o.avatarUrl = player->avatar;
            o.userId = player->odId;
            o.displayName = player->username;
            o.countryCode = player->country;
            o.showFlag = true;
            o.size = u(30);
            avatar_ = new UserAvatar(o, containerOf(this), this);
            // Clicks on the avatar have to reach the card, whose mouseReleaseEvent opens the
            // profile.
            avatar_->setAttribute(Qt::WA_TransparentForMouseEvents);
            // A child added to a parent that is already visible stays hidden until it is shown
            // itself.
            avatar_->show();
        }
        resizeEvent(nullptr);
    }
    update();
}

QString SpectatorPlayerCard::eloText() const { return QStringLiteral("ELO %1").arg(player_ ? player_->elo : 0); }
QString SpectatorPlayerCard::clockText() const { return spectatorClockText(timeMs_); }

// The side that waits has a gold border. The side to move has the ink colour down to 30000 ms and
// the error colour below it, so 30000 is still ink and 29999 is not.
QColor SpectatorPlayerCard::clockBorder() const {
    if (!toMove_) return kGold;
    return timeMs_ < 30000 ? fixedRole(T::errorMark) : sheetLook(this).ink;
}

// Does nothing for an empty seat or a player without an id. The game kind goes along so that the
// profile opens on the hidden or the ordinary variant, as last set through setHiddenGame.
void SpectatorPlayerCard::tap() {
    if (player_ && !player_->odId.isEmpty())
        openPlayerProfileDialog(this, player_->odId, hiddenGame_ ? GameKind::xiangqi_hidden : GameKind::xiangqi);
}

void SpectatorPlayerCard::mouseReleaseEvent(QMouseEvent* event) {
    // The click counts on release and only inside the card, so a press can be taken back by
    // dragging off it.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) tap();
}

void SpectatorPlayerCard::resizeEvent(QResizeEvent*) {
    if (!avatar_) return;
    const int s = int(u(30));
    const int m = int(u(6));
    avatar_->setDiameter(u(30));
    // Must match the ring that paintEvent draws, which uses the same 30 and 6 units. In a card 300
    // wide with m at 13 and s at 66, red's avatar starts at 13 and black's at 300 - 13 - 66 = 221.
    avatar_->setGeometry(red_ ? m : width() - m - s, (height() - s) / 2, s, s);
}

const QFont& SpectatorPlayerCard::clockFont() {
    // Resolving the family is a font-database search: once per size, not per tick.
    const int px = qMax(AppFonts::kSmallestTextPx, int(u(10)));
    // The cached font carries its own pixel size, so a new scaling is noticed here without any
    // signal. The size has a floor of kSmallestTextPx, below which the clock does not shrink.
    if (clockFont_.pixelSize() != px) {
        QFont cf(QStringLiteral("monospace"));
        cf.setStyleHint(QFont::Monospace);
        cf.setPixelSize(px);
        cf.setBold(true);
        clockFont_ = cf;
    }
    return clockFont_;
}

QFont SpectatorPlayerCard::nameFont() { return AppFonts::textFont(u(9.5), QFont::DemiBold); }
QFont SpectatorPlayerCard::eloFont() { return AppFonts::textFont(u(8)); }

// Loads exactly the fonts paintEvent draws with, through the same three functions. A font added to
// the painting belongs here too, or its first use will cost time in a frame.
void SpectatorPlayerCard::prepareFonts() { loadFonts({nameFont(), eloFont(), clockFont()}); }

// Everything is placed from the text box, the space left beside the avatar: name and rating run
// down from its top, while the bar and then the clock are stacked up from its bottom. The clock
// stands at the end away from the avatar.
void SpectatorPlayerCard::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const SheetLook look = sheetLook(this);
    ProviderContainer* c = containerOf(this);
    // The side's own colour, used for the tint behind the card and for the running bar. Black
    // takes the look's ink, so it stays visible on both a dark and a light ground.
    const QColor side = red_ ? kRedSide : look.ink;
    const QRectF card = QRectF(rect()).adjusted(1, 1, -1, -1);
    p.setPen(QPen(withOpacity(kGold, 0.45), 1));
    p.setBrush(toMove_ ? withOpacity(side, 0.12) : withOpacity(look.fill, 0.6));
    p.drawRoundedRect(card, u(10), u(10));
    const qreal s = u(30), m = u(6);
    const QRectF ring(red_ ? m : width() - m - s, (height() - s) / 2, s, s);
    p.setPen(QPen(red_ ? kRedSide : styleAccent(c), u(2)));
    p.setBrush(Qt::NoBrush);
    // The ring lies outside the avatar, which is a child widget and would cover anything painted
    // beneath it. An empty seat has no ring.
    if (player_) p.drawEllipse(ring.adjusted(-u(1.5), -u(1.5), u(1.5), u(1.5)));

    const qreal textLeft = red_ ? ring.right() + m : m;
    const qreal textRight = red_ ? width() - m : ring.left() - m;
    const QRectF textBox(textLeft, m, textRight - textLeft, height() - 2 * m);
    const Qt::Alignment align = red_ ? Qt::AlignLeft : Qt::AlignRight;
    const QFont nf = nameFont();
    p.setFont(nf);
    p.setPen(look.ink);
    const QFontMetricsF nm(nf);
    // A long name ends in an ellipsis inside the text box instead of running under the avatar or
    // out of the card.
    p.drawText(QRectF(textBox.left(), textBox.top(), textBox.width(), nm.height()), align | Qt::AlignVCenter,
               nm.elidedText(name_, Qt::ElideRight, textBox.width()));
    p.setFont(eloFont());
    p.setPen(look.mutedInk);
    p.drawText(QRectF(textBox.left(), textBox.top() + nm.height(), textBox.width(), nm.height()),
               align | Qt::AlignVCenter, eloText());

    // Clock box and its time bar.
    const QFont& cf = clockFont();
    const QFontMetricsF cm(cf);
    // The box is sized for "00:00" rather than for the time shown, so it keeps its width while the
    // digits change.
    const qreal cw = cm.horizontalAdvance(QStringLiteral("00:00")) + u(8);
    const qreal ch = cm.height() + u(3);
    const qreal barY = textBox.bottom() - u(4);
    const QRectF clock(red_ ? textBox.right() - cw : textBox.left(), barY - ch - u(3), cw, ch);
    p.setPen(QPen(clockBorder(), 1.5));
    // The side to move has the gold clock; the other its parchment.
    p.setBrush(fixedRole(toMove_ ? T::gold : T::headerCardTop));
    p.drawRoundedRect(clock, u(4), u(4));
    p.setFont(cf);
    p.setPen(toMove_ ? fixedRole(T::inkOnGold) : themeToken(Brightness::light, kAppVisualStyle, T::sheetMutedInk));
    p.drawText(clock, Qt::AlignCenter, clockText());
    // The share of the base time still left, held between 0 and 1: 75000 of 300000 ms gives 0.25.
    // A clock with more than its base time shows a full bar, and one below zero an empty bar.
    const qreal fraction = qBound(0.0, double(timeMs_) / double(baseMs_), 1.0);
    const QRectF bar(textBox.left(), barY, textBox.width(), u(4));
    p.setPen(Qt::NoPen);
    p.setBrush(withOpacity(look.mutedInk, 0.25));
    p.drawRoundedRect(bar, bar.height() / 2, bar.height() / 2);
    QRectF fill = bar;
    fill.setWidth(bar.width() * fraction);
    // The bar is anchored on the avatar's side. In a bar 200 wide at a fraction of 0.25 the fill
    // is 50 wide: red's covers 0 to 50, black's is moved to 150 to 200.
    if (!red_) fill.moveRight(bar.right());
    p.setBrush(toMove_ ? side : withOpacity(look.mutedInk, 0.5));
    if (fraction > 0) p.drawRoundedRect(fill, bar.height() / 2, bar.height() / 2);
}

// ---- Screen ------------------------------------------------------------------

SpectatorGameScreen::SpectatorGameScreen(ProviderContainer& container, QString roomId, std::optional<QString> gameId,
                                         QWidget* parent)
    : QWidget(parent), container_(container) {
    setObjectName(QStringLiteral("spectatorGameScreen"));
    attachContainer(this, container_);
    takeWindowSize(this, container_);
    SpectatorGameScreenState::Deps deps;
    auto repo = container_.read(wsRepositoryProvider);
    auto tokens = container_.read(authTokenStoreProvider);
    // The state receives bare pointers here, while the local handles end with this constructor.
    // The repository and the token store therefore have to live on elsewhere for as long as state_
    // uses them.
    deps.repo = repo.get();
    deps.tokens = tokens.get();
    deps.currentUserId = container_.read(spectatorUserIdProvider);
    deps.api = container_.read(spectatorApiServiceProvider);
    deps.clock = container_.read(onlineClockProvider);
    auto sound = container_.read(soundServiceProvider);
    deps.playMoveSound = [sound] { sound->playMove(); };
    // Lets the state put off work until the session is ready, with kSessionWaitMs handed over as
    // the limit of the wait. Without a connector the hook stays unset.
    if (auto connector = container_.read(wsAutoConnectorProvider))
        deps.whenSessionReady = [connector](QObject* context, std::function<void(bool)> run) {
            connector->whenSessionReady(context, int(SpectatorGameScreenState::kSessionWaitMs), std::move(run));
        };
    // Made before the views, because buildGameView gives the board a pointer to the state's
    // display board.
    state_ = std::make_unique<SpectatorGameScreenState>(std::move(roomId), std::move(gameId), deps);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    // Of the views added below, the first one, connecting_, becomes the current one, so it is what
    // shows until render picks another. The views are created without a parent; the stack takes
    // ownership when they are added.
    body_ = new QStackedWidget(this);
    column->addWidget(body_);

    connecting_ = new QWidget;
    {
        auto* l = new QVBoxLayout(connecting_);
        l->addStretch();
        auto* t = new QLabel(/*% "Connecting..." */ qtTrId("online_connecting"), connecting_);
        t->setObjectName(QStringLiteral("spectatorConnecting"));
        t->setAlignment(Qt::AlignCenter);
        keepFont(t, [] { return AppFonts::textFont(u(12)); });
        l->addWidget(t);
        l->addStretch();
    }
    body_->addWidget(connecting_);

    errorView_ = new QWidget;
    {
        auto* outer = new QVBoxLayout(errorView_);
        outer->addStretch();
        auto* panel = new QWidget(errorView_);
        panel->setObjectName(QStringLiteral("spectatorErrorPanel"));
        keepWidths(container_, panel, 240, 360);
        auto* l = new QVBoxLayout(panel);
        keepSpacing(container_, panel, l, {16, 14, 16, 14}, 8);
        auto* icon = new QLabel(iconGlyph(MaterialIcon::errorOutlineRounded), panel);
        keepFont(icon, [] { return AppFonts::iconFont(u(36)); });
        icon->setAlignment(Qt::AlignCenter);
        setInk(icon, T::errorMark);
        l->addWidget(icon);
        errorLabel_ = new QLabel(panel);
        errorLabel_->setObjectName(QStringLiteral("spectatorError"));
        errorLabel_->setWordWrap(true);
        errorLabel_->setAlignment(Qt::AlignCenter);
        keepFont(errorLabel_, [] { return AppFonts::textFont(u(11)); });
        l->addWidget(errorLabel_);
        auto* row = new QHBoxLayout;
        auto* back = new QPushButton(/*% "Back" */ qtTrId("common_back"), panel);
        back->setObjectName(QStringLiteral("spectatorBack"));
        retry_ = new QPushButton(/*% "Retry" */ qtTrId("common_retry"), panel);
        retry_->setObjectName(QStringLiteral("spectatorRetry"));
        keepSpacing(container_, panel, row, {}, 8);
        for (auto* b : {back, retry_}) {
            keepMinimumHeight(container_, b, 30);
            keepFont(b, [] { return AppFonts::textFont(u(10), QFont::DemiBold); });
            b->setCursor(Qt::PointingHandCursor);
            row->addWidget(b);
        }
        connect(back, &QPushButton::clicked, this, &SpectatorGameScreen::close);
        // Retry goes through the same _joinRoom as the first attempt, and the view changes when
        // the state signals it.
        connect(retry_, &QPushButton::clicked, this, [this] { state_->_joinRoom(); });
        retryWhenBack(container_, retry_);
        l->addLayout(row);
        outer->addWidget(panel, 0, Qt::AlignHCenter);
        outer->addStretch();
    }
    body_->addWidget(errorView_);
    buildEndedView();
    body_->addWidget(endedView_);

    buildGameView();
    body_->addWidget(game_);

    connect(state_.get(), &SpectatorGameScreenState::changed, this, &SpectatorGameScreen::render);
    // The live list that offered the ended room fetches its page again, so
    // the way back shows the games still played.
    connect(state_.get(), &SpectatorGameScreenState::roomEnded, this, [this] {
        if (container_.exists(activeGamesControllerProvider)) container_.read(activeGamesControllerProvider)->refresh();
    });
    connect(state_.get(), &SpectatorGameScreenState::chatAppended, this, [this] {
        // Put off to a later turn of the event loop: the new row has yet to be laid out when the
        // signal arrives, and maximum() would still be the old end of the list. The call is tied
        // to this screen and is dropped if the screen is gone by then.
        QMetaObject::invokeMethod(this, [this] {
            chatScroll_->verticalScrollBar()->setValue(chatScroll_->verticalScrollBar()->maximum());
        }, Qt::QueuedConnection);
    });
    // Sets again what does not follow the look or the language by itself: surfaces, inks and the
    // texts set by hand. render comes after applyLook, and renderChat is called separately because
    // render returns early while another view than the game is shown.
    followLookAndLanguage(this, [this] {
        applyLook();
        if (auto* t = connecting_->findChild<QLabel*>(QStringLiteral("spectatorConnecting")))
            t->setText(/*% "Connecting..." */ qtTrId("online_connecting"));
        if (auto* back = errorView_->findChild<QPushButton*>(QStringLiteral("spectatorBack")))
            back->setText(/*% "Back" */ qtTrId("common_back"));
        retry_->setText(/*% "Retry" */ qtTrId("common_retry"));
        retranslateEnded();
        input_->setPlaceholderText(/*% "Type a message..." */ qtTrId("common_type_message"));
        render();
        renderChat();
    });
    // Started once the connections and views above are in place, so an answer that arrives at once
    // is shown as well. prepareGameAhead then uses the time of the wait.
    state_->_joinRoom();
    prepareGameAhead();
}

SpectatorGameScreen::~SpectatorGameScreen() = default;

void SpectatorGameScreen::prepareGameAhead() {
    // The game view waits behind "Connecting..." for the room's answer: filled
    // with what is known and laid out at the page's size meanwhile, its move
    // list's card is made on a worker and the fonts of its list and cards are
    // loaded, rather than in the view's first frame.
    if (body_->currentWidget() != game_) renderGame();
    // Polished as its show would, and the art started below finished here,
    // inside the navigation, so the first frame of either view only copies it.
    AheadScope finished;
    ensurePolished();
    // The steps build on each other: this gives body_ its real size, game_ then takes that size,
    // and laying out game_ gives the move list the size for which its background is prepared.
    layOutAhead(this);
    // The stack places only the view it shows.
    game_->resize(body_->size());
    layOutAhead(game_);
    moveList_->prepareBackground();
    moveList_->prepareFonts();
    // Both cards use the same font functions and sizes, so preparing the red one serves the black
    // one too.
    redCard_->prepareFonts();
}

void SpectatorGameScreen::close() {
    // Without a router, or with no page beneath this one, the button does nothing.
    if (auto router = container_.read(routerProvider); router && router->canPop()) router->pop();
}

void SpectatorGameScreen::buildEndedView() {
    endedView_ = new QWidget;
    auto* outer = new QVBoxLayout(endedView_);
    outer->addStretch();
    auto* panel = new QWidget(endedView_);
    panel->setObjectName(QStringLiteral("spectatorEndedPanel"));
    keepWidths(container_, panel, 240, 360);
    auto* l = new QVBoxLayout(panel);
    keepSpacing(container_, panel, l, {16, 14, 16, 14}, 8);
    auto* icon = new QLabel(iconGlyph(MaterialIcon::flag), panel);
    icon->setObjectName(QStringLiteral("spectatorEndedIcon"));
    keepFont(icon, [] { return AppFonts::iconFont(u(36)); });
    icon->setAlignment(Qt::AlignCenter);
    l->addWidget(icon);
    endedTitle_ = new QLabel(panel);
    endedTitle_->setObjectName(QStringLiteral("spectatorEndedTitle"));
    endedTitle_->setAlignment(Qt::AlignCenter);
    keepFont(endedTitle_, [] { return AppFonts::textFont(u(12), QFont::Bold); });
    l->addWidget(endedTitle_);
    endedLabel_ = new QLabel(panel);
    endedLabel_->setObjectName(QStringLiteral("spectatorEnded"));
    endedLabel_->setWordWrap(true);
    endedLabel_->setAlignment(Qt::AlignCenter);
    keepFont(endedLabel_, [] { return AppFonts::textFont(u(10.5)); });
    l->addWidget(endedLabel_);
    endedBack_ = new QPushButton(panel);
    endedBack_->setObjectName(QStringLiteral("spectatorEndedBack"));
    keepMinimumHeight(container_, endedBack_, 30);
    keepFont(endedBack_, [] { return AppFonts::textFont(u(10), QFont::DemiBold); });
    endedBack_->setCursor(Qt::PointingHandCursor);
    connect(endedBack_, &QPushButton::clicked, this, &SpectatorGameScreen::close);
    l->addWidget(endedBack_);
    outer->addWidget(panel, 0, Qt::AlignHCenter);
    outer->addStretch();
    // The labels and the button are created without text, so this has to come after the last of
    // them. The same function serves a language change, which keeps the texts in one place.
    retranslateEnded();
}

void SpectatorGameScreen::retranslateEnded() {
    endedTitle_->setText(/*% "This game has ended" */ qtTrId("online_game_has_ended_2"));
    endedLabel_->setText(/*% "It ended a moment ago and its players have left the room." */ qtTrId("online_it_ended_moment_ago_its"));
    endedBack_->setText(/*% "Watch another game" */ qtTrId("online_watch_another_game"));
}

// Stacks the header over main_, which holds the board and the side_ column. The column is filled
// in call order: the players here, then the banner and the replay bar, then the moves and the
// chat.
void SpectatorGameScreen::buildGameView() {
    game_ = new QWidget;
    auto* col = new QVBoxLayout(game_);
    // Tall windows stack the board over the rest; wide ones put them side by side.
    main_ = new QBoxLayout(QBoxLayout::TopToBottom);
    side_ = new QVBoxLayout;
    followLookAndLanguage(game_, container_, [col, m = main_, s = side_] {
        // The header's card keeps from the window's top the room it keeps from its sides.
        const int side = gameview::edgeGap(int(u(6)));
        col->setContentsMargins(side, side, side, side);
        col->setSpacing(int(u(4)));
        m->setSpacing(int(u(4)));
        s->setSpacing(int(u(4)));
    });

    col->addWidget(buildHeader());
    col->addLayout(main_, 1);

    XiangqiBoardV2::Params bp;
    // The board is given a pointer into the state, and renderGame hands over the current one again
    // at each render. The const is cast away to fit the parameter's type; the board is set up as
    // not interactive just below.
    bp.boardState = const_cast<BoardState*>(&state_->_displayBoard());
    bp.interactive = false;
    bp.scale = 0.67;
    bp.moveAnimationMs = 200;
    bp.showPiecePalette = false;
    // The board's size is only known once the game is in: its skin and
    // shadows at that size come from a worker rather than stall that frame.
    bp.warmArtAhead = true;
    board_ = new XiangqiBoardV2(bp, game_);
    board_->setObjectName(QStringLiteral("spectatorBoard"));
    // The board is item 0 of main_ and the side column item 1. resizeEvent sets the stretches by
    // those indices, so a widget added before or between them would take the wrong share.
    main_->addWidget(board_, 5);
    main_->addLayout(side_, 3);

    auto* players = new QHBoxLayout;
    redCard_ = new SpectatorPlayerCard(true, game_);
    blackCard_ = new SpectatorPlayerCard(false, game_);
    auto* vs = keptText(new QLabel(game_), /*% "vs" */ QT_TRID_NOOP("common_versus"));
    keepFont(vs, [] {
        QFont vf = AppFonts::textFont(u(10), QFont::Bold);
        vf.setItalic(true);
        return vf;
    });
    players->addWidget(redCard_, 1);
    players->addWidget(vs);
    players->addWidget(blackCard_, 1);
    side_->addLayout(players);

    buildResultAndReplay();
    buildMovesAndChat();
}

QWidget* SpectatorGameScreen::buildHeader() {
    // Header.
    auto* header = new QWidget(game_);
    header->setObjectName(QStringLiteral("spectatorHeader"));
    auto* hr = new QHBoxLayout(header);
    keepSpacing(container_, header, hr, {4, 2, 6, 2});
    auto* back = roundButton(container_, iconGlyph(MaterialIcon::chevronLeft), 26, header);
    back->setObjectName(QStringLiteral("spectatorHeaderBack"));
    connect(back, &QPushButton::clicked, this, &SpectatorGameScreen::close);
    hr->addWidget(back);
    auto* logo = new QLabel(header);
    // Decoded once and kept by the callback, so a new scaling starts from this image and not from
    // a pixmap that was already reduced. If the file cannot be decoded the label stays empty and
    // the header keeps its layout.
    const QImage logoImage = decodedImage(QStringLiteral("assets/images/Icons/logo.webp"), QSize(64, 64));
    if (!logoImage.isNull())
        followLookAndLanguage(logo, container_, [logo, logoImage] {
            logo->setPixmap(QPixmap::fromImage(logoImage).scaled(int(u(22)), int(u(22)), Qt::KeepAspectRatio,
                                                                  Qt::SmoothTransformation));
        });
    hr->addWidget(logo);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(0);
    title_ = new QLabel(header);
    title_->setObjectName(QStringLiteral("spectatorTitle"));
    title_->setTextFormat(Qt::RichText);
    keepFont(title_, [] { return AppFonts::textFont(u(11), QFont::Bold); });
    subtitle_ = new QLabel(header);
    subtitle_->setObjectName(QStringLiteral("spectatorSubtitle"));
    subtitle_->setWordWrap(true);
    // Two lines at most, at the font of the scaling in force.
    followLookAndLanguage(subtitle_, container_, [s = subtitle_] {
        s->setFont(AppFonts::textFont(u(9)));
        // With a line height of 18 this allows 2 * 18 + 2 = 38 pixels. The font must be set first,
        // because the height is measured from it.
        s->setMaximumHeight(int(QFontMetricsF(s->font()).height() * 2 + 2));
    });
    titles->addWidget(title_);
    titles->addWidget(subtitle_);
    hr->addLayout(titles, 1);
    // The eye of the icon font beside the count: the text font leaves "👁" to the colour emoji face.
    auto* eye = new QLabel(iconGlyph(MaterialIcon::visibility), header);
    eye->setObjectName(QStringLiteral("spectatorViewersIcon"));
    keepFont(eye, [] { return AppFonts::iconFont(u(12)); });
    viewers_ = new QLabel(header);
    viewers_->setObjectName(QStringLiteral("spectatorViewers"));
    keepFont(viewers_, [] { return AppFonts::textFont(u(10), QFont::DemiBold); });
    hr->addWidget(eye);
    hr->addWidget(viewers_);
    return header;
}

// Builds both the result banner and the replay bar for any game; renderGame shows the banner when
// there is a result and the bar when the game is a replay.
void SpectatorGameScreen::buildResultAndReplay() {
    banner_ = new QWidget(game_);
    banner_->setObjectName(QStringLiteral("spectatorBanner"));
    auto* br = new QHBoxLayout(banner_);
    keepSpacing(container_, banner_, br, {8, 3, 8, 3});
    bannerLabel_ = new QLabel(banner_);
    bannerLabel_->setTextFormat(Qt::RichText);
    keepFont(bannerLabel_, [] { return AppFonts::textFont(u(10.5), QFont::Bold); });
    br->addWidget(bannerLabel_, 1, Qt::AlignCenter);
    side_->addWidget(banner_);

    replayBar_ = new QWidget(game_);
    replayBar_->setObjectName(QStringLiteral("spectatorReplayBar"));
    auto* rr = new QHBoxLayout(replayBar_);
    keepSpacing(container_, replayBar_, rr, {8, 2, 8, 2});
    prev_ = roundButton(container_, iconGlyph(MaterialIcon::chevronLeft), 26, replayBar_);
    // This glyph comes from the text font, unlike the chevrons beside it, and so does the pause
    // mark renderGame swaps in. With the icon font it would need other characters.
    play_ = roundButton(container_, QStringLiteral("▶"), 34, replayBar_, [] { return AppFonts::textFont(u(14), QFont::Bold); });
    next_ = roundButton(container_, iconGlyph(MaterialIcon::chevronRight), 26, replayBar_);
    position_ = new QLabel(replayBar_);
    position_->setObjectName(QStringLiteral("spectatorPosition"));
    keepFont(position_, [] { return AppFonts::textFont(u(10), QFont::DemiBold); });
    rr->addStretch();
    rr->addWidget(prev_);
    rr->addWidget(play_);
    rr->addWidget(next_);
    auto* gap = new QSpacerItem(0, 0);
    rr->addItem(gap);
    rr->addWidget(position_);
    followLookAndLanguage(replayBar_, container_, [gap, rr] {
        gap->changeSize(int(u(8)), 0);
        // A spacer whose size was changed has no effect until its layout is told to compute again.
        rr->invalidate();
    });
    rr->addStretch();
    connect(prev_, &QPushButton::clicked, this, [this] { state_->_previous(); });
    connect(play_, &QPushButton::clicked, this, [this] { state_->_togglePlay(); });
    connect(next_, &QPushButton::clicked, this, [this] { state_->_next(); });
    side_->addWidget(replayBar_);

}

void SpectatorGameScreen::buildMovesAndChat() {
    auto* area = new QWidget(game_);
    area->setObjectName(QStringLiteral("spectatorMovesArea"));
    auto* al = new QVBoxLayout(area);
    keepSpacing(container_, area, al, {4, 4, 4, 4});
    tabBar_ = new QWidget(area);
    auto* tr = new QHBoxLayout(tabBar_);
    tr->setContentsMargins(0, 0, 0, 0);
    movesTab_ = new UnderlineTab(tabBar_);
    chatTab_ = new UnderlineTab(tabBar_);
    for (auto* b : {movesTab_, chatTab_}) {
        b->setCursor(Qt::PointingHandCursor);
        keepFont(b, [] { return AppFonts::textFont(u(10), QFont::DemiBold); });
        tr->addWidget(b, 1);
    }
    // The numbers are the page indices in pages_ and also the values _currentTab is compared with:
    // 0 is the moves, 1 the chat. The pages below must be added in that order.
    connect(movesTab_, &QPushButton::clicked, this, [this] { showTab(0); });
    connect(chatTab_, &QPushButton::clicked, this, [this] { showTab(1); });
    al->addWidget(tabBar_);
    pages_ = new QStackedWidget(area);
    MoveHistoryPanel::Params mp;
    mp.compact = true;
    mp.onMoveSelected = [this](int i) { state_->_onMoveSelected(i); };
    moveList_ = new MoveHistoryPanel(mp, pages_);
    pages_->addWidget(moveList_);

    pages_->addWidget(buildChatPage());
    al->addWidget(pages_, 1);
    side_->addWidget(area, 1);
}

QWidget* SpectatorGameScreen::buildChatPage() {
    chatPage_ = new QWidget;
    auto* cl = new QVBoxLayout(chatPage_);
    keepSpacing(container_, chatPage_, cl, {}, 3);
    chatScroll_ = new QScrollArea(chatPage_);
    chatScroll_->setWidgetResizable(true);
    chatScroll_->setFrameShape(QFrame::NoFrame);
    chatList_ = new QWidget;
    chatList_->setObjectName(QStringLiteral("spectatorChatList"));
    // The column starts with the "no messages" label and ends with a stretch that pushes the rows
    // to the top. renderChat relies on that last stretch when it inserts a row.
    chatLayout_ = new QVBoxLayout(chatList_);
    keepSpacing(container_, chatList_, chatLayout_, {2, 2, 2, 2});
    chatEmpty_ = new QLabel(chatList_);
    chatEmpty_->setAlignment(Qt::AlignCenter);
    setInk(chatEmpty_, T::sheetMutedInk);
    chatLayout_->addWidget(chatEmpty_, 1);
    chatLayout_->addStretch();
    chatScroll_->setWidget(chatList_);
    cl->addWidget(chatScroll_, 1);

    stickers_ = new QWidget(chatPage_);
    stickers_->setObjectName(QStringLiteral("spectatorStickers"));
    // Named sr0 because a local called sr would hide the function sr that is used in this block.
    // The sticker sizes are passed to sr directly and not through u, so 70 here is less than
    // u(70).
    auto* sr0 = new QHBoxLayout(stickers_);
    sr0->setContentsMargins(0, 0, 0, 0);
    followLookAndLanguage(stickers_, container_, [sr0] { sr0->setSpacing(int(sr(24))); });
    for (const ChatTemplate* t : chatStickers()) {
        auto* holder = new QPushButton(stickers_);
        holder->setObjectName(QStringLiteral("spectatorSticker"));
        holder->setFlat(true);
        followLookAndLanguage(holder, container_, [holder] { holder->setFixedSize(int(sr(70)), int(sr(70))); });
        holder->setCursor(Qt::PointingHandCursor);
        auto* lay = new QVBoxLayout(holder);
        lay->setContentsMargins(0, 0, 0, 0);
        QWidget* emote = buildLottieEmote(Sticker::lottiePath(*t).value_or(QString()), sr(70), [] {
            auto* l = new QLabel(QStringLiteral("🙂"));
            l->setAlignment(Qt::AlignCenter);
            return l;
        });
        // The animation covers its button, so it has to let the mouse through for the click to be
        // noticed.
        emote->setAttribute(Qt::WA_TransparentForMouseEvents);
        lay->addWidget(emote);
        const QString text = ChatTemplate::messageText(*t);
        connect(holder, &QPushButton::clicked, this, [this, text] { state_->sendTemplate(text); });
        sr0->addWidget(holder);
    }
    sr0->addStretch();
    cl->addWidget(stickers_);
    auto* phraseScroll = new QScrollArea(chatPage_);
    phraseScroll->setFrameShape(QFrame::NoFrame);
    phraseScroll->setWidgetResizable(true);
    phraseScroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    phrases_ = new QWidget;
    phrases_->setObjectName(QStringLiteral("spectatorPhrases"));
    auto* pr = new QHBoxLayout(phrases_);
    keepSpacing(container_, phrases_, pr, {}, 5);
    for (const ChatTemplate* t : chatPhrases()) {
        auto* chip = new QPushButton(ChatTemplate::emojiFor(t->key) + QStringLiteral(" ") +
                                         ChatTemplate::textFor(*t, languageCode()),
                                     phrases_);
        chip->setObjectName(QStringLiteral("spectatorPhrase-") + t->key);
        chip->setCursor(Qt::PointingHandCursor);
        keepFont(chip, [] { return AppFonts::textFont(u(9)); });
        // The chip shows the phrase in the app's language but sends messageText. On arrival
        // renderChat passes the message to chatDisplayFor, which picks what to show for the
        // reader's own language.
        const QString text = ChatTemplate::messageText(*t);
        connect(chip, &QPushButton::clicked, this, [this, text] { state_->sendTemplate(text); });
        pr->addWidget(chip);
    }
    phraseScroll->setWidget(phrases_);
    followLookAndLanguage(phraseScroll, container_, [phraseScroll] { phraseScroll->setFixedHeight(int(u(30))); });
    phraseScroll->setObjectName(QStringLiteral("spectatorPhraseScroll"));
    cl->addWidget(phraseScroll);
    // The page can change height without the screen changing size, and when the screen does
    // resize, the page gets its new height only afterwards. Watching the page itself catches both.
    chatPage_->installEventFilter(this);

    auto* inputRow = new QHBoxLayout;
    input_ = new QLineEdit(chatPage_);
    input_->setObjectName(QStringLiteral("spectatorInput"));
    input_->setPlaceholderText(/*% "Type a message..." */ qtTrId("common_type_message"));
    keepFont(input_, [] { return AppFonts::textFont(u(10)); });
    send_ = roundButton(container_, iconGlyph(MaterialIcon::sendRounded), 28, chatPage_);
    send_->setObjectName(QStringLiteral("spectatorSend"));
    // The text is handed to the state first, since _sendMessage takes it from there. If the
    // state's text is empty afterwards, "hi" was sent and the field clears; otherwise "hi" stays
    // for another try. The comparison with typed keeps anything that changed in the field
    // meanwhile.
    auto submit = [this] {
        const QString typed = input_->text();
        state_->setMessageText(typed);
        state_->_sendMessage();
        // Sent: the field empties; a send that failed keeps what was typed.
        if (state_->messageText().isEmpty() && input_->text() == typed) input_->clear();
    };
    connect(input_, &QLineEdit::returnPressed, this, submit);
    connect(send_, &QPushButton::clicked, this, submit);
    inputRow->addWidget(input_, 1);
    inputRow->addWidget(send_);
    cl->addLayout(inputRow);
    return chatPage_;
}

void SpectatorGameScreen::showTab(int index) {
    state_->setCurrentTab(index);
    // A replay has no chat, so it stays on the move list whatever tab is asked for; the state
    // still remembers the index.
    pages_->setCurrentIndex(state_->_isReplay() ? 0 : index);
}

// Also called with a null event by renderGame, so the event's sizes must not be read here. It uses
// main_ and the chat page and must not run before buildGameView.
void SpectatorGameScreen::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // At 1200 by 1000 the width is over 1150, so board and column stand side by side and share it
    // 11 to 9. At 1100 by 1000 they are stacked and share the height 5 to 3.
    const bool wide = width() > height() * 1.15;
    main_->setDirection(wide ? QBoxLayout::LeftToRight : QBoxLayout::TopToBottom);
    main_->setStretch(0, wide ? 11 : 5);
    main_->setStretch(1, wide ? 9 : 3);
    placeChatRows();
}

bool SpectatorGameScreen::eventFilter(QObject* watched, QEvent* event) {
    if (watched == chatPage_ && event->type() == QEvent::Resize) placeChatRows();
    return QWidget::eventFilter(watched, event);
}

void SpectatorGameScreen::placeChatRows() {
    // The sticker and phrase rows need room; the input row always stays.
    const bool roomy = chatPage_->height() >= sh(280);
    // Both rows also need a transport, since they do nothing but send. It may be missing at first,
    // so renderGame leads here again after each change.
    stickers_->setVisible(roomy && state_->_transport());
    if (auto* ps = chatPage_->findChild<QScrollArea*>(QStringLiteral("spectatorPhraseScroll")))
        ps->setVisible(roomy && state_->_transport());
}

void SpectatorGameScreen::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paintPageGround(p, rect(), AppColors::of(this).isDark());
}

// The title is held as markup with a coloured span; this returns it as the reader sees it.
QString SpectatorGameScreen::titleText() const { return QTextDocumentFragment::fromHtml(title_->text()).toPlainText(); }
QString SpectatorGameScreen::subtitleText() const { return subtitle_->text(); }
QString SpectatorGameScreen::viewersText() const { return viewers_->text(); }
QString SpectatorGameScreen::errorText() const { return errorLabel_->text(); }
QString SpectatorGameScreen::bannerText() const {
    // Asks whether the banner would show if game_ did. isVisible would say no whenever the screen
    // itself is hidden or another view is in front.
    return banner_->isVisibleTo(game_) ? QTextDocumentFragment::fromHtml(bannerLabel_->text()).toPlainText() : QString();
}
QString SpectatorGameScreen::positionText() const { return position_->text(); }
QString SpectatorGameScreen::movesTabText() const { return movesTab_->text(); }
QString SpectatorGameScreen::chatTabText() const { return chatTab_->text(); }
bool SpectatorGameScreen::showsConnecting() const { return body_->currentWidget() == connecting_; }
bool SpectatorGameScreen::showsError() const { return body_->currentWidget() == errorView_; }
bool SpectatorGameScreen::showsEnded() const { return body_->currentWidget() == endedView_; }
QString SpectatorGameScreen::endedText() const { return endedTitle_->text() + u'\n' + endedLabel_->text(); }
bool SpectatorGameScreen::showsGame() const { return body_->currentWidget() == game_; }
QList<QWidget*> SpectatorGameScreen::chatRows() const {
    return chatList_->findChildren<QWidget*>(QStringLiteral("spectatorChatRow"), Qt::FindDirectChildrenOnly);
}

// Gives panels, labels and buttons their surfaces and inks. Several are found by object name and
// passed over when missing, so a name changed in one of the build functions must be changed here
// too.
void SpectatorGameScreen::applyLook() {
    for (QWidget* w : {errorView_->findChild<QWidget*>(QStringLiteral("spectatorErrorPanel")),
                       endedView_->findChild<QWidget*>(QStringLiteral("spectatorEndedPanel"))})
        if (w) panelSurface(w, 12, -1, 0.35);
    for (const char* name : {"spectatorHeader", "spectatorReplayBar", "spectatorMovesArea"})
        if (auto* w = game_->findChild<QWidget*>(QLatin1String(name))) panelSurface(w, 10, 0.9, 0);
    // Every text in the sheets' ink unless it has a role of its own.
    for (QWidget* view : {connecting_, errorView_, endedView_, game_})
        for (QLabel* l : view->findChildren<QLabel*>())
            if (!l->property(ControlStyle::kInkTokenProperty).isValid()) setInk(l, T::sheetInk);
    if (auto* icon = endedView_->findChild<QLabel*>(QStringLiteral("spectatorEndedIcon"))) setInk(icon, T::spectatorAccent);
    // A radius of 15 units is half the least height of 30 these buttons are given, so their ends
    // are fully round.
    accentButton(retry_, int(u(15)), int(u(14)));
    accentButton(endedBack_, int(u(15)), int(u(14)));
    if (auto* back = errorView_->findChild<QPushButton*>(QStringLiteral("spectatorBack"))) {
        setInk(back, T::sheetInk);
        const int pad = int(u(14));
        setSurface(back, {T::sheetFill, T::sheetEdge, std::nullopt, qreal(int(u(15))), 0, 0.35, QMargins(pad, 0, pad, 0)});
    }
    if (auto* back = game_->findChild<QPushButton*>(QStringLiteral("spectatorHeaderBack"))) {
        setInk(back, T::sheetInk);
        // Half the width roundButton gives for 26 units, cut to whole pixels in the same way, so
        // the surface is a full circle.
        setSurface(back, {T::sheetFill, T::sheetEdge, std::nullopt, int(u(26)) / 2.0, -1, 0.5});
    }
}

// The order of the checks is the order of precedence: loading, then an error, then an ended room,
// then the game. A room that ended but also has an error shows the error. The game view is filled
// only when it is shown, and it is brought up to date at that moment.
void SpectatorGameScreen::render() {
    const SpectatorGameScreenState& s = *state_;
    if (s._isLoading()) {
        body_->setCurrentWidget(connecting_);
        return;
    }
    if (s._error()) {
        errorLabel_->setText(*s._error());
        body_->setCurrentWidget(errorView_);
        return;
    }
    if (s._roomEnded()) {
        body_->setCurrentWidget(endedView_);
        return;
    }
    body_->setCurrentWidget(game_);
    renderGame();
}

// Writes the whole game view from the state, with no record of what changed. prepareGameAhead also
// calls it before the room has answered, so players, result and selection may each be missing
// here.
void SpectatorGameScreen::renderGame() {
    const SpectatorGameScreenState& s = *state_;
    const SheetLook look = sheetLook(this);
    // The product's one name, then the state's mark in the app language.
    title_->setText(appTitle() + u' ' +
                    (s._isReplay() ? coloured(/*% "Replay" */ qtTrId("online_spectator_title_replay"), roleColour(this, T::replayMark))
                                   : coloured(/*% "Live" */ qtTrId("online_spectator_title_live"), roleColour(this, T::liveMark))));
    subtitle_->setText((s._redPlayer() ? s._redPlayer()->username : /*% "Red" */ qtTrId("side_red")) +
                       QStringLiteral(" vs ") +
                       (s._blackPlayer() ? s._blackPlayer()->username
                                         : /*% "Black" */ qtTrId("side_black")));
    viewers_->setText(QString::number(s._spectatorCount()));

    // Starts from the board's present parameters, so the settings made in buildGameView stay and
    // just the board pointer is renewed.
    auto params = board_->params();
    params.boardState = const_cast<BoardState*>(&s._displayBoard());
    board_->setParams(params);

    redCard_->setHiddenGame(s._isHidden());
    blackCard_->setHiddenGame(s._isHidden());
    // A replay runs no clock, so neither side is marked to move.
    redCard_->show(s._redPlayer(), s._redTimeMs(), s._baseTimeMs(),
                   !s._isReplay() && s._sideToMove() == QLatin1String("w"));
    blackCard_->show(s._blackPlayer(), s._blackTimeMs(), s._baseTimeMs(),
                     !s._isReplay() && s._sideToMove() == QLatin1String("b"));

    if (const auto& r = s._result()) {
        const T role = r->result == QLatin1String("1-0")   ? T::spectatorRedSide
                       : r->result == QLatin1String("0-1") ? T::spectatorAccent
                                                           : T::noticeOrange;
        const QColor c = role == T::spectatorAccent ? styleAccent(&container_) : fixedRole(role);
        // On the banner's pale (or, in dark, deep) tint of the result colour.
        const QColor card = look.fill;
        // The banner is painted in the result colour at 0.15 opacity, and this is the solid colour
        // that gives over the card. A channel of 1.0 on the card and 0.6 in the result colour
        // makes 0.85 + 0.09 = 0.94. The ink is chosen against it, so the 0.15 here and in
        // setSurface below must stay equal.
        const QColor tint = QColor::fromRgbF(card.redF() * 0.85 + c.redF() * 0.15, card.greenF() * 0.85 + c.greenF() * 0.15,
                                             card.blueF() * 0.85 + c.blueF() * 0.15);
        const QColor ink = legibleOn(c, tint, 4.0);
        // The title can hold a player's name, and the label reads rich text: unescaped, a name
        // with angle brackets would be taken for a tag.
        const QString won = coloured(QStringLiteral("🏆 ") + spectatorResultTitle(*r, s._redPlayer(), s._blackPlayer()).toHtmlEscaped(), ink);
        const QString why = coloured(u'(' + spectatorReasonText(r->reason).toHtmlEscaped() + u')', look.mutedInk);
        bannerLabel_->setText(won + u' ' + why);
        setSurface(banner_, {role, role, std::nullopt, 10, 0.15, 0});
        banner_->show();
    } else {
        banner_->hide();
    }

    const int rows = int(s._moves().size());
    replayBar_->setVisible(s._isReplay());
    // No selected index stands for the position before the first move. The counter shows it as 0,
    // and there is nothing further back to go to. Index 4 of 30 moves reads "5 / 30", and at index
    // 29 the way forward is closed.
    prev_->setEnabled(s._selectedIndex().has_value());
    play_->setEnabled(rows > 0);
    play_->setText(s._isPlaying() ? QStringLiteral("❚❚") : QStringLiteral("▶"));
    next_->setEnabled(!(s._selectedIndex() && *s._selectedIndex() == rows - 1));
    position_->setText(s._selectedIndex() ? QStringLiteral("%1 / %2").arg(*s._selectedIndex() + 1).arg(rows)
                                          : QStringLiteral("0 / %1").arg(rows));
    // The look depends on isEnabled, so this loop has to follow the setEnabled calls above. Half
    // the button's width makes each surface a circle.
    for (auto* b : {prev_, play_, next_}) {
        if (b->isEnabled()) {
            setPrimaryLook(b, b->width() / 2.0);
            continue;
        }
        setInk(b, T::sheetMutedInk);
        setSurface(b, {T::sheetMutedInk, T::sheetMutedInk, std::nullopt, b->width() / 2.0, 0.25, 0});
    }

    tabBar_->setVisible(!s._isReplay());
    movesTab_->setText(/*% "Moves" */ qtTrId("online_moves_2") + QStringLiteral(": ") +
                       QString::number(rows));
    chatTab_->setText(/*% "Chat" */ qtTrId("online_chat") +
                      (s._unreadCount() > 0 ? QStringLiteral("  (%1)").arg(s._unreadCount()) : QString()));
    const QColor ink = look.ink;
    // The last number is the underline: 2 under the tab in front, 0 under the other. The chat tab
    // also turns to the error colour while messages are unread.
    static_cast<UnderlineTab*>(movesTab_)->setLook(ink, kGold, s._currentTab() == 0 ? 2 : 0);
    static_cast<UnderlineTab*>(chatTab_)->setLook(s._unreadCount() > 0 ? fixedRole(T::errorMark) : ink, kGold,
                                                  s._currentTab() == 1 ? 2 : 0);
    if (s._isReplay()) pages_->setCurrentIndex(0);

    if (rows != shownMoves_ || true) {
        // Taken from the panel's own parameters, so the onMoveSelected callback set when the list
        // was built is kept.
        MoveHistoryPanel::Params mp = moveList_->params();
        mp.moves = s._moves();
        mp.currentIndex = s._selectedIndex();
        mp.showTitle = !s._isReplay();
        mp.compact = true;
        moveList_->setParams(mp);
        shownMoves_ = rows;
    }
    send_->setEnabled(!s._isSending());
    renderChat();
    // The size is the same, but the transport may have come or gone, and this is what shows or
    // hides the sticker and phrase rows accordingly.
    resizeEvent(nullptr);
}

// Adds rows for the messages that have none yet and leaves the earlier rows untouched. shownChat_
// counts the messages already shown: with 5 shown and 7 in the list, 5 and 6 are added. This holds
// only as long as the state appends at the end and does not remove or reorder.
void SpectatorGameScreen::renderChat() {
    const auto& messages = state_->_chatMessages();
    chatEmpty_->setText(/*% "No messages yet" */ qtTrId("common_no_messages_yet_2"));
    chatEmpty_->setVisible(messages.isEmpty());
    for (; shownChat_ < messages.size(); ++shownChat_) {
        const RoomChatMessage& m = messages[shownChat_];
        // With no user id of our own, no message counts as ours; otherwise one that came without a
        // sender id would match the empty string.
        const bool own = !state_->myUserId().isEmpty() && m.userId == state_->myUserId();
        auto* row = new QWidget(chatList_);
        row->setObjectName(QStringLiteral("spectatorChatRow"));
        row->setProperty("own", own);
        auto* rl = new QHBoxLayout(row);
        rl->setContentsMargins(0, 0, 0, 0);
        // Our own messages are pushed to the right by a stretch in front. The others start at the
        // left with an avatar and get their stretch after the bubble.
        if (own) rl->addStretch();
        if (!own) {
            UserAvatar::Options o;
            o.userId = m.userId;
            o.displayName = m.username;
            o.size = u(18);
            rl->addWidget(new UserAvatar(o, &container_, row), 0, Qt::AlignTop);
        }
        auto* bubble = new QWidget(row);
        bubble->setObjectName(QStringLiteral("spectatorBubble"));
        auto* bl = new QVBoxLayout(bubble);
        bl->setContentsMargins(int(u(6)), int(u(3)), int(u(6)), int(u(3)));
        bl->setSpacing(1);
        if (!own) {
            auto* name = new QLabel(m.username, bubble);
            name->setObjectName(QStringLiteral("spectatorSender"));
            name->setFont(AppFonts::textFont(u(8), QFont::DemiBold));
            setInk(name, T::gold);
            bl->addWidget(name);
        }
        const ChatDisplay d = chatDisplayFor(m.message, languageCode());
        // A phrase with an animation shows it at 44 units above its text. A sticker has the larger
        // size of 64 and no text, because the block below leaves that kind out.
        if (d.entry && Sticker::hasLottie(*d.entry)) {
            const qreal size = ChatTemplate::isPhrase(*d.entry) ? u(44) : u(64);
            bl->addWidget(buildLottieEmote(d.lottiePath, size, {}, bubble));
        }
        if (d.kind != ChatDisplay::Kind::sticker) {
            auto* t = new QLabel(d.text, bubble);
            t->setObjectName(QStringLiteral("spectatorMessage"));
            t->setWordWrap(true);
            t->setFont(AppFonts::textFont(u(9.5)));
            setInk(t, own ? T::sheetInk : T::ivoryInk);
            bl->addWidget(t);
        }
        if (own) setSurface(bubble, {T::gold, T::gold, std::nullopt, 8, 0.15, 0.4});
        else setSurface(bubble, {T::spectatorBubble, T::gold, std::nullopt, 8, 0.8, 0.2});
        bubble->setMaximumWidth(int(u(220)));
        rl->addWidget(bubble);
        if (!own) rl->addStretch();
        // Inserts just before the closing stretch. At first the column holds the empty label and
        // the stretch, a count of 2, so the row goes to index 1; the next one goes to index 2,
        // below it.
        chatLayout_->insertWidget(chatLayout_->count() - 1, row);
    }
}

}  // namespace pelvaro

#include "moc_spectator_game_screen.cpp"
