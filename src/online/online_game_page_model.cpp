/*
 * Keeps the screen of an online xiangqi game in step with the room state held by the V2
 * controller. After start(), each published state goes first through _onControllerStateChanged,
 * which brings the board to the server's position, and then through _onControllerChanged, which
 * handles results, offers and the wait for analysis. Own moves are shown at once and later
 * confirmed, rolled back or replaced by a resync. The board, baseRecords_, moveData_,
 * appliedMoves_ and revealedPositions_ together describe one game, so code that replaces the
 * position has to bring the others along.
 */
#include "online/online_game_page_model.h"

#include "services/failure_text.h"

#include "core/app_localizations.h"
#include "core/json_reader.h"
#include "core/structured_logger.h"
#include "core/text_translator.h"
#include "online/online_clock.h"
#include "online/spectator/spectator_game_state.h"
#include "online/v2_controller.h"
#include "services/account_access.h"
#include "services/player_figures.h"
#include "shell/popups/popup_controller.h"
#include "shell/review/review_prompt_service.h"
#include "shell/router.h"
#include "shared/move_list/move_quality.h"

#include <QPromise>

#include <nlohmann/json.hpp>

#include <cmath>

namespace pelvaro {

namespace {

const QString kTag = QStringLiteral("[OnlineGamePageV2] ");

void log(const QString& line) { consolePrint(kTag + line); }
void logReveal(const QString& line) { consolePrint(QStringLiteral("[BLIND_REVEAL] ") + line); }

// An absent type gives an empty string, so log lines can pass an optional without testing it
// first.
QString typeName(std::optional<PieceType> t) {
    if (!t) return QString();
    return QString(QChar::fromLatin1(pieceTypeLetter(*t)));
}

QString sideName(Side s) { return s == Side::red ? QStringLiteral("red") : QStringLiteral("black"); }

// Reads only the first four characters, so "b2e2" gives b2 and e2, and a fifth character, the
// reveal letter, is ignored. Short or unreadable text gives nullopt instead of an exception, which
// lets each caller decide whether to skip the move or to fail.
std::optional<std::pair<BoardSquare, BoardSquare>> squaresOf(const QString& move) {
    if (move.size() < 4) return std::nullopt;
    try {
        return std::make_pair(parseAlgebraicSquare(move.left(2).toStdString()),
                              parseAlgebraicSquare(move.mid(2, 2).toStdString()));
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

// Wraps a value already at hand in a finished future, so confirm() can answer without a popup
// while its callers chain then() as usual.
template <class T>
QFuture<T> readyFuture(T value) {
    QPromise<T> p;
    p.start();
    p.addResult(value);
    // A QPromise destroyed before finish() cancels its future, and the continuations waiting on
    // the value would then be skipped.
    p.finish();
    return p.future();
}

// A draw, a missing result and an unknown own colour all count as not won, so goHomeAfterGame asks
// for a review only after a definite win.
bool won(const std::optional<OnlineGameState>& s) {
    if (!s || !s->result || !s->myColor) return false;
    return (*s->myColor == QLatin1String("w") && s->result->result == QLatin1String("1-0")) ||
           (*s->myColor == QLatin1String("b") && s->result->result == QLatin1String("0-1"));
}

}  // namespace

// ---------------------------------------------------------------- pure parts

namespace onlinepage {

// The countdown runs for five seconds from the moment the match became ready. Ready at 10000 and
// now 12000 gives 10000 - 12000 + 5000 = 3000 ms, so 3.0 seconds remain. Without a ready time it
// starts at the full 5.0. The clamp absorbs clocks that disagree, so the result stays between 0
// and 5.
double matchReadyStartSeconds(std::optional<qint64> matchReadyAtMs, qint64 nowMs) {
    const qint64 e = matchReadyAtMs.value_or(nowMs) - nowMs + 5000;
    return std::clamp(double(e) / 1000.0, 0.0, 5.0);
}

// Rounds up, so 2.4 shows 3 and the number 0 appears only when the time is used up. The tiny
// subtraction keeps floating-point noise from adding a second: 3.0000000001 still shows 3 rather
// than 4.
int matchReadyShownNumber(double seconds) { return int(std::ceil(seconds - 1e-9)); }

// Rounds up to whole seconds: 1 ms left gives (1 + 999) / 1000 = 1, 2000 ms gives 2 and 2001 ms
// gives 3. Zero therefore means that the deadline has been reached or passed.
int reconnectSecondsLeft(qint64 deadlineMs, qint64 nowMs) {
    const qint64 left = deadlineMs - nowMs;
    if (left < 1) return 0;
    return int((left + 999) / 1000);
}

// Without a deadline there is nothing to count down to, so the line carries no number.
QString reconnectLine(std::optional<qint64> deadlineMs, qint64 nowMs) {
    if (!deadlineMs) return /*% "Trying to reconnect..." */ qtTrId("online_trying_reconnect");
    return /*% "Trying to reconnect... (%1 s left)" */ qtTrId("online_trying_reconnect_1_s_left").arg(reconnectSecondsLeft(*deadlineMs, nowMs));
}

// Only room_not_found gets the wording for an ended game. Any other reason, an empty one included,
// falls through to the text about a failed connection.
FatalLook fatalLook(const QString& endReason) {
    if (endReason == QLatin1String("room_not_found"))
        return {/*% "The game has ended" */ qtTrId("online_game_has_ended"),
                /*% "The server restarted and the game cannot continue. Please start a new game." */ qtTrId("online_server_restarted_game_cannot_continue"),
                true};
    return {/*% "Connecting to the server failed" */ qtTrId("online_connecting_server_failed"),
            /*% "Could not reconnect to the server after several attempts. Please check your network and try again." */ qtTrId("online_could_not_reconnect_server_after"),
            false};
}

// Used both for starting a search and for describing a resumed room of which only the id is known,
// so missing route values need usable defaults. A game type that is absent or other than 3 gives
// plain xiangqi.
RoomConfig roomConfigFromRoute(const OnlineGameArgs& a) {
    RoomConfig c;
    c.gameType = a.gameType == 3 ? GameVariant::xiangqiHide : GameVariant::xiangqi;
    // An absent time mode is read as 3, which has no case of its own: it ends in the default
    // branch as rapid, together with numbers that are not listed.
    switch (a.timeMode.value_or(3)) {
    case 1: c.timeMode = TimeMode::bullet; break;
    case 2: c.timeMode = TimeMode::blitz; break;
    case 4: c.timeMode = TimeMode::classical; break;
    default: c.timeMode = TimeMode::rapid; break;
    }
    // The fallbacks are in milliseconds: ten minutes on the clock, five seconds of bonus and sixty
    // seconds for a single move.
    c.baseTimeMs = a.baseTimeMs.value_or(600000);
    c.bonusTimeMs = a.bonusTimeMs.value_or(5000);
    c.moveTimeLimitMs = a.moveTimeLimitMs.value_or(60000);
    return c;
}

// The answer has three values: nullopt for a draw, true for a win and false otherwise. With colour
// "b" the result "0-1" gives true and "1-0" gives false. An unknown colour matches neither side
// and so gives false.
std::optional<bool> resultVideoIsWin(const RoomGameResult& result, const std::optional<QString>& myColor) {
    if (result.result == QLatin1String("1/2-1/2")) return std::nullopt;
    const QString color = myColor.value_or(QString());
    return (color == QLatin1String("w") && result.result == QLatin1String("1-0")) ||
           (color == QLatin1String("b") && result.result == QLatin1String("0-1"));
}

// Fills in names, ratings and rating changes first, because these are known as soon as the game
// ends. The analysis part follows only if the breakdown has arrived, so an early return still
// leaves a summary that can be shown. resultSummary() may afterwards replace myElo with the
// account's rating.
GameResultSummary buildResultSummary(const OnlineGameState& s, bool breakdownTimedOut, bool vi) {
    GameResultSummary sum;
    const QString own = s.myColor.value_or(QStringLiteral("w"));
    const QString other = own == QLatin1String("w") ? QStringLiteral("b") : QStringLiteral("w");
    sum.myName = s.me ? s.me->username : (translatedText(/*% "You" */ QT_TRID_NOOP("online_you"), vi));
    sum.opponentName = s.opponent ? s.opponent->username : (translatedText(/*% "Opponent" */ QT_TRID_NOOP("social_opponent"), vi));
    if (s.me) {
        sum.myElo = s.me->elo;
        sum.myAvatarUrl = s.me->avatar;
    }
    if (s.opponent) {
        sum.opponentElo = s.opponent->elo;
        sum.opponentAvatarUrl = s.opponent->avatar;
    }
    if (s.result) {
        sum.myEloChange = s.result->eloChangeFor(own);
        sum.opponentEloChange = s.result->eloChangeFor(other);
    }
    // An empty object counts as no breakdown at all, otherwise the dialog would show zeros as if
    // they were results.
    const bool present = s.analysisBreakdown && s.analysisBreakdown->json().is_object() &&
                         !s.analysisBreakdown->json().empty();
    if (!present) {
        // The pending flag stays set after the time-out as well. The second flag is what tells a
        // wait that was given up from one still running.
        sum.isAnalysisPending = true;
        sum.isAnalysisUnavailable = breakdownTimedOut;
        return sum;
    }
    const Json& b = s.analysisBreakdown->json();
    // Both sides are checked before either is read, because operator[] on a const nlohmann object
    // requires the key to exist.
    if (!b.contains("white") || !b.contains("black") || !b["white"].is_object() || !b["black"].is_object()) {
        sum.isAnalysisPending = true;
        return sum;
    }
    const bool white = s.myColor == QStringLiteral("w");
    const Json& mine = white ? b["white"] : b["black"];
    const Json& theirs = white ? b["black"] : b["white"];
    // A missing "counts" object, a missing label and a value that cannot be read as an integer all
    // give 0, so one incomplete entry does not spoil the rest of the table.
    auto count = [](const Json& side, const QString& label) {
        if (!side.contains("counts") || !side["counts"].is_object()) return 0;
        const Json& c = side["counts"];
        const auto it = c.find(label.toStdString());
        if (it == c.end()) return 0;
        return jsonInteger<int>(*it, "counts").value_or(0);
    };
    // Uses find() and a type check instead of a direct get, which would throw on a missing or
    // non-numeric value. Such a side shows 0.0.
    auto accuracy = [](const Json& side) {
        const auto it = side.find("accuracyPercent");
        return it != side.end() && it->is_number() ? it->get<double>() : 0.0;
    };
    sum.myAccuracy = accuracy(mine);
    sum.opponentAccuracy = accuracy(theirs);
    // The label list, not the server's data, decides the rows and their order. A label the server
    // left out still gets its row, with 0 for both players.
    for (const QString& label : moveClassLabels(MoveClassOrder::display)) sum.moveClassCounts.append({label, count(mine, label), count(theirs, label)});
    return sum;
}

QString squareText(const BoardSquare& s) { return QString::fromStdString(squareToCoordinate(s)); }

// Takes the first FEN field only. Two positions that differ just in the side to move or in the
// counters therefore compare as equal, which is what catchUp and rebuildFromMoves rely on when
// they check a replay against the server.
QString placementOf(const QString& fen) { return fen.section(QLatin1Char(' '), 0, 0); }

// Works from its arguments alone, so the choice of panels depends on the state and on two facts
// the page keeps itself: the text of the last refused move and whether the result dialog is due.
OnlineScreenPlan planFor(const OnlineGameState& s, bool autoMatch, const std::optional<QString>& moveFailure,
                         bool showResultDialog) {
    OnlineScreenPlan p;
    // The same status message is shown in two ways: while idle it takes the whole screen, and in
    // later phases it can only become the error overlay further down.
    p.connectionErrorScreen = s.statusMessage && s.phase == GamePhase::idle;
    // An offer or a move-time warning means nothing once the game is over.
    p.actionBar = !p.connectionErrorScreen && s.phase == GamePhase::playing &&
                  (s.hasPendingDrawOffer || s.showMoveTimeWarning);
    // With autoMatch the panel also appears while the phase is still idle, so the screen is not
    // blank before the search has begun. A status message takes that place away again, since the
    // connection error screen is then shown.
    p.searchPanel = s.phase == GamePhase::matching || (s.phase == GamePhase::idle && !s.statusMessage && autoMatch);
    p.matchReady = s.phase == GamePhase::ready;
    // The three covers exclude one another in this order: a running reconnect hides an error code,
    // and an error code hides a plain message. A message equal to moveFailure is left out because
    // the message bar already tells the player about that move.
    if (s.isReconnecting) p.reconnectOverlay = true;
    else if (s.errorCode) p.fatalScreen = true;
    else if (s.phase != GamePhase::matching && s.phase != GamePhase::idle && s.statusMessage &&
             s.statusMessage != moveFailure)
        p.errorOverlay = true;
    p.resultDialog = showResultDialog && s.result;
    p.rematchCard = s.hasRematchRequest;
    return p;
}

// Messages without a sender id count as the player's own when the own id is empty.
std::optional<RoomChatMessage> latestOwnMessage(const QList<RoomChatMessage>& list, const QString& id) {
    // The walk starts at the back of the list, so the last matching message wins and the search
    // stops there.
    for (auto it = list.crbegin(); it != list.crend(); ++it)
        if (!it->isSpectator && !it->isSystem() && it->userId == id) return *it;
    return std::nullopt;
}

// Spectator and system lines have to be ruled out explicitly, since both could pass a test that
// only asks whether the sender is somebody else.
std::optional<RoomChatMessage> latestOpponentMessage(const QList<RoomChatMessage>& list, const QString& id) {
    for (auto it = list.crbegin(); it != list.crend(); ++it)
        if (!it->isSpectator && !it->isSystem() && it->userId != id) return *it;
    return std::nullopt;
}

std::optional<RoomChatMessage> latestSpectatorMessage(const QList<RoomChatMessage>& list) {
    for (auto it = list.crbegin(); it != list.crend(); ++it)
        if (it->isSpectator) return *it;
    return std::nullopt;
}

}  // namespace onlinepage

using namespace onlinepage;

// ---------------------------------------------------------------- lifecycle

OnlineGamePageModel::OnlineGamePageModel(ProviderContainer& container, OnlineGameArgs args, QObject* parent)
    : QObject(parent), container_(container), args_(std::move(args)), clock_(container.read(onlineClockProvider)) {
    // The parameter args has been moved from at this point, so the log reads the member args_
    // instead.
    log(QStringLiteral("route: odId=%1 gameType=%2 autoMatch=%3 roomId=%4")
            .arg(args_.odId, args_.gameType ? QString::number(*args_.gameType) : QStringLiteral("-"),
                 args_.autoMatch ? QStringLiteral("true") : QStringLiteral("false"), args_.roomId.value_or(QString())));
    // The route's game type only gives a first setting for the board. Once a room state arrives,
    // _forceSyncBoard or _onControllerStateChanged builds a new board if the room says otherwise.
    currentIsBlindChess_ = args_.gameType == 3;
    board_ = std::make_unique<BoardState>(currentIsBlindChess_, false);
}

OnlineGamePageModel::~OnlineGamePageModel() { dispose(); }

// May be called by hand before the destructor calls it again; the second call returns at once. The
// flag is set before anything is torn down, so a callback that still arrives in between sees it
// and stops.
void OnlineGamePageModel::dispose() {
    if (disposed_) return;
    disposed_ = true;
    cancelPendingMoveTimer();
    // A handle of 0 means that no timer is running. The exchange clears the field in the same step
    // that hands the old handle to cancel(), so a handle is not cancelled twice.
    if (breakdownTimer_) clock_->cancel(std::exchange(breakdownTimer_, 0));
    subscription_.close();
    figuresSubscription_.close();
}

V2Controller& OnlineGamePageModel::controller() const { return container_.notifier(v2ControllerProvider); }
// Returns a reference to the controller's state rather than a copy. Code that needs the values
// after an asynchronous step has to copy them first, as goHomeAfterGame does.
const OnlineGameState& OnlineGamePageModel::state() const { return controller().state(); }
qint64 OnlineGamePageModel::nowMs() const { return clock_->nowMs(); }

// The id from the route comes first and the provider is asked only when that is empty. The
// provider may hold no function, in which case the id is an empty string.
QString OnlineGamePageModel::ownId() const {
    if (!args_.odId.isEmpty()) return args_.odId;
    const auto current = container_.read(spectatorUserIdProvider);
    return current ? current() : QString();
}

// Without loaded localizations the answer is Vietnamese, the same fallback that start() uses for
// the text of a declined draw.
bool OnlineGamePageModel::vietnamese() const {
    const AppLocalizations* l = container_.read(appLocalizationsProvider);
    return !l || l->languageCode() == QLatin1String("vi");
}

// Runs once. The subscriptions are made before initializeGame(), so that states published while
// the room is being joined already reach the board.
void OnlineGamePageModel::start() {
    if (started_ || disposed_) return;
    started_ = true;
    // The order inside the listener matters: the board is brought up to date first, then the
    // result and offer steps run, and stateApplied goes out last so that a view reading the model
    // finds both done.
    subscription_ = container_.listen(v2ControllerProvider,
                                      [this](const std::optional<OnlineGameState>& previous, const OnlineGameState& next) {
                                          if (disposed_) return;
                                          _onControllerStateChanged(previous, next);
                                          _onControllerChanged(next);
                                          emit stateApplied();
                                      });
    // The result dialog shows the player's rating as the account holds it.
    figuresSubscription_ = container_.listen(playerFiguresProvider, [this](const PlayerFigures&) {
        // A rating change concerns the result dialog only, so before the game has ended no redraw
        // is asked for.
        if (!disposed_ && state().phase == GamePhase::ended) emit redrawRequested();
    });
    // Passing this as the context object makes Qt drop the connection when the model is destroyed,
    // so the lambda cannot run on a dead page.
    connect(&controller(), &V2Controller::drawDeclined, this, [this] {
        const AppLocalizations* l = container_.read(appLocalizationsProvider);
        barText((l ? *l : AppLocalizations::vietnamese()).text(QStringLiteral("draw_declined")), MessageBarRole::tertiary,
                kBarAnswerMs);
    });
    // A game already under way when the page opens.
    const OnlineGameState& s = state();
    // boardInitialized_ is tested because a listener call may already have loaded this position;
    // the board is then not loaded a second time.
    if (!boardInitialized_ && s.phase == GamePhase::playing && s.currentFen && !s.currentFen->isEmpty()) _forceSyncBoard();
    initializeGame();
}

// retryConnection() calls this again, so everything is worked out anew from args_ and ownId(), and
// nothing here may depend on being run for the first time.
void OnlineGamePageModel::initializeGame() {
    const QString id = ownId();
    QString name = args_.username;
    // Makes a guest name from the first four characters of the id: "u12345" becomes "G-u123". A
    // shorter id is used whole.
    if (name.isEmpty()) name = QStringLiteral("G-") + (id.size() > 4 ? id.left(4) : id);
    const QString avatar = args_.avatar && !args_.avatar->isEmpty() ? *args_.avatar : QStringLiteral("default_avatar.png");
    // A rating of zero or below is taken as not given and replaced by 1000.
    const int elo = args_.elo <= 0 ? 1000 : int(args_.elo);
    log(QStringLiteral("_initializeGame: odId=%1, username=%2, matchConfig=null").arg(id, name));

    // The room to resume is looked for in three places, in this order: the route's room id, the
    // reconnect game id and the id inside a passed snapshot. If all three are empty, this is not a
    // resume.
    QString resume = args_.roomId.value_or(QString());
    if (resume.isEmpty()) resume = args_.reconnectGameId.value_or(QString());
    std::optional<RoomSnapshot> snapshot;
    if (args_.snapshot.canConvert<RoomSnapshot>()) snapshot = args_.snapshot.value<RoomSnapshot>();
    if (resume.isEmpty() && snapshot) resume = snapshot->roomId;
    const bool isResume = !resume.isEmpty();
    // When just an id is known, a minimal snapshot is made from it and from the route's time
    // settings, so that initialize() gets a snapshot for every resume.
    if (!snapshot && isResume) {
        RoomSnapshot placeholder;
        placeholder.roomId = resume;
        placeholder.status = RoomStatus::playing;
        placeholder.spectatorCount = 0;
        placeholder.roomConfig = roomConfigFromRoute(args_);
        snapshot = placeholder;
    }
    // The answer may come after the page has gone. QPointer then reads as null, while the
    // disposed_ test covers a page that was torn down but not yet deleted.
    QPointer<OnlineGamePageModel> self(this);
    controller().initialize(id, name, avatar, elo, snapshot, isResume).then(this, [self] {
        if (!self || self->disposed_) return;
        const OnlineGameState& s = self->state();
        log(QStringLiteral("_initializeGame: AFTER initialize. phase=%1, currentFen=%2, boardInit=%3, boardPieces=%4")
                .arg(enumName(s.phase), s.currentFen.value_or(QString()).left(30),
                     self->boardInitialized_ ? "true" : "false")
                .arg(self->occupiedSquares()));
        // The controller may have received a running game during initialize(). The board is loaded
        // here only if no listener call has done so yet.
        if (!self->boardInitialized_ && s.phase == GamePhase::playing && s.currentFen && !s.currentFen->isEmpty()) {
            log(QStringLiteral("_initializeGame: Controller has data after init! Force-syncing board."));
            self->_forceSyncBoard();
        }
        // The search starts after initialize() has finished, because findMatch() uses the player
        // given to it there. A route without the full set of match settings starts no search, even
        // with autoMatch.
        if (self->args_.autoMatch && self->routeHasMatchSettings()) {
            log(QStringLiteral("Auto-starting matchmaking via old properties"));
            self->startMatchmakingFromRoute();
        }
    }).onFailed(this, [self](const std::exception& e) {
        // This handler receives a failure of initialize() and also anything derived from
        // std::exception that the continuation above throws, since both travel along the same
        // future.
        const QString error = QString::fromUtf8(e.what());
        log(QStringLiteral("initialization error: ") + error);
        if (self && !self->disposed_) self->barText(/*% "Could not connect: " */ qtTrId("online_could_not_connect") +
                                                        failureMessageFor(error),
                                                    MessageBarRole::error,
                                                    kBarStartErrorMs);
    }).onFailed(this, [self] {
        // Reached for failures that are not a std::exception, which the handler above does not
        // match. There is no text to show for them, so the general message is used.
        log(QStringLiteral("initialization error: unknown"));
        if (self && !self->disposed_)
            self->barText(/*% "Could not connect: " */ qtTrId("online_could_not_connect") +
                              failureMessage(FailureKind::Unexpected),
                          MessageBarRole::error, kBarStartErrorMs);
    });
}

// The limit for a single move is not required here; roomConfigFromRoute fills it in when the route
// leaves it out.
bool OnlineGamePageModel::routeHasMatchSettings() const {
    return args_.gameType && args_.timeMode && args_.baseTimeMs && args_.bonusTimeMs;
}

// The returned future is not waited for. The page follows the search through the phase in the
// controller's state.
void OnlineGamePageModel::startMatchmakingFromRoute() { (void)controller().findMatch(roomConfigFromRoute(args_)); }

// ---------------------------------------------------------------- board helpers

int OnlineGamePageModel::occupiedSquares() const {
    int n = 0;
    // An entry can stand for an empty square, so only entries that hold a piece are counted.
    for (const auto& e : board_->pieceEntries())
        if (e.second) ++n;
    return n;
}

// Replaces the whole board object, so its position, records and highlight are lost. Callers have
// to load a position afterwards, and revealedPositions_ still describes the old board until it is
// rebuilt or cleared.
void OnlineGamePageModel::newBoard(bool hidden) {
    currentIsBlindChess_ = hidden;
    board_ = std::make_unique<BoardState>(hidden, false);
}

// Callers run this inside a try block, so a FEN that makes the load throw is logged and the page
// keeps running.
void OnlineGamePageModel::loadForced(const QString& fen) { board_->loadFromFen(fen, true); }

// Every occupied square whose type is known counts as revealed. It has to run after a position is
// loaded, because the set would otherwise name squares of the previous one. In a plain game this
// would take in all pieces, which is why callers test the mode or empty the set again.
void OnlineGamePageModel::rebuildRevealedFromBoard() {
    revealedPositions_.clear();
    for (const auto& [square, piece] : board_->pieceEntries())
        if (piece && piece->type != PieceType::unknown) revealedPositions_.insert(square);
}

// An empty list removes the mark. A last move that cannot be read leaves the present mark as it
// is.
void OnlineGamePageModel::markLastMove(const QStringList& moves) {
    if (moves.isEmpty()) {
        board_->clearHighlight();
        return;
    }
    if (const auto sq = squaresOf(moves.last())) board_->setHighlight(sq->first, sq->second);
}

// Has to be called after the move is on the board, because it stores the FEN that results from the
// move. The coordinates keep their defaults when the text cannot be read. Both lists grow by one,
// which keeps entry i of each on the same move.
void OnlineGamePageModel::appendMoveData(const QString& uci) {
    PageMoveData d;
    d.fen = board_->fen();
    d.uci = uci;
    if (const auto sq = squaresOf(uci)) {
        d.fromRow = sq->first.row;
        d.fromCol = sq->first.col;
        d.toRow = sq->second.row;
        d.toCol = sq->second.col;
    }
    moveData_.append(d);
    appliedMoves_.append(uci);
}

// Removes every trace of earlier moves but leaves the pieces where they are, so a freshly loaded
// position survives the call. It also empties revealedPositions_, which a hidden-piece game then
// has to rebuild.
void OnlineGamePageModel::clearBoardHistory() {
    moveData_.clear();
    appliedMoves_.clear();
    baseRecords_.clear();
    revealedPositions_.clear();
    board_->clearHistory();
    board_->clearHighlight();
}

// The full list is baseRecords_, the moves made before the board was last loaded, followed by the
// board's own history. With 30 base records and 4 on the board it has 34 entries, and index 30 is
// the first one from the board.
QList<MoveHistoryEntry> OnlineGamePageModel::moveEntries() const {
    QList<MoveRecord> records = baseRecords_;
    records.append(board_->history());
    QList<MoveHistoryEntry> out;
    out.reserve(records.size());
    for (int i = 0; i < records.size(); ++i) {
        const MoveRecord& r = records[i];
        MoveHistoryEntry e;
        e.notation = r.notation;
        // An own move that the server has not confirmed is in the history but not yet in
        // moveData_, so it takes the FEN of the board as it stands.
        e.fen = moveData_.size() > i ? moveData_[i].fen : board_->fen();
        // Two half-moves share one number: indexes 0 and 1 give 1, indexes 2 and 3 give 2.
        e.moveNumber = (i + 2) / 2;
        e.isRed = r.side == Side::red;
        // For a piece that was turned over by this move the revealed type is shown, while
        // pieceBeforeMove below keeps it unknown, so the list can tell the two apart.
        e.piece = r.revealedType ? r.revealedType : std::optional<PieceType>(r.pieceType);
        e.side = r.side;
        e.wasHidden = r.wasHidden;
        e.pieceBeforeMove = r.wasHidden ? PieceType::unknown : r.pieceType;
        // Rebuilt from the squares, so it always has four characters and carries no reveal letter.
        e.uci = squareText({r.fromRow, r.fromCol}) + squareText({r.toRow, r.toCol});
        out.append(e);
    }
    return out;
}

// ---------------------------------------------------------------- own move

bool OnlineGamePageModel::onBoardMove(BoardSquare from, BoardSquare to) {
    // Plays the move on the board at once and then sends it. The answer comes later:
    // _confirmPendingMove accepts the move, while _handleMoveError, _onPendingMoveTimeout or a
    // resync can take it back. A return of false means that nothing was sent.
    const OnlineGameState& s = state();
    log(QStringLiteral("_onBoardMove called: from=%1, to=%2").arg(squareText(from), squareText(to)));
    log(QStringLiteral("State: phase=%1, isMyTurn=%2, myColor=%3")
            .arg(enumName(s.phase), s.isMyTurn ? "true" : "false", s.myColor.value_or(QString())));
    log(QStringLiteral("State: roomId=%1, currentFen=%2").arg(s.roomId.value_or(QString()), s.currentFen.value_or(QString())));
    if (s.phase != GamePhase::playing) {
        log(QStringLiteral("Cannot make move: phase is %1, not playing").arg(enumName(s.phase)));
        return false;
    }
    if (!s.isMyTurn) {
        log(QStringLiteral("Cannot make move: not my turn"));
        return false;
    }
    // One move may be open at a time, because pendingMoveUci_ and fenBeforeOptimisticMove_ can
    // describe just one. A second move would overwrite the position needed to undo the first.
    if (pendingMoveUci_) {
        log(QStringLiteral("Cannot make move: previous move still pending"));
        return false;
    }
    const QString uci = squareText(from) + squareText(to);
    log(QStringLiteral("Optimistic move: ") + uci);
    // Taken before the board changes, as this is the position that rollbackOptimisticMove() loads
    // again.
    fenBeforeOptimisticMove_ = board_->fen();
    try {
        QHash<BoardSquare, BoardPiece> saved;
        bool fromWasRevealed = false;
        if (currentIsBlindChess_) {
            // The faces known so far are copied before the engine moves and put back afterwards,
            // so that whatever the engine does with hidden pieces cannot alter what the server has
            // revealed.
            for (const auto& [square, piece] : board_->pieceEntries())
                if (piece && revealedPositions_.contains(square)) {
                    saved.insert(square, *piece);
                    logReveal(QStringLiteral("OwnMove: Saving revealed piece at %1: %2")
                                  .arg(squareText(square), typeName(piece->type)));
                }
            // The tracking follows the piece: the start square leaves the set now and the target
            // square is added after the move. saved still holds the piece under its old square,
            // which is how the code below knows it was face up.
            if (revealedPositions_.remove(from)) {
                fromWasRevealed = true;
                logReveal(QStringLiteral("OwnMove: Moving revealed piece from %1, tracking updated").arg(squareText(from)));
            }
        }
        if (!applyUciMove(*board_, uci)) {
            log(QStringLiteral("Move rejected by board engine"));
            // The piece did not move, so its square has to go back into the set or it would be
            // treated as hidden from now on.
            if (fromWasRevealed) revealedPositions_.insert(from);
            fenBeforeOptimisticMove_.reset();
            return false;
        }
        if (currentIsBlindChess_) {
            for (auto it = saved.cbegin(); it != saved.cend(); ++it) {
                // The start square is empty now and the target holds the moved piece. Restoring
                // either would bring back the piece that left or the one that was captured.
                if (it.key() == from || it.key() == to) continue;
                board_->setPieceAt(it.key(), it.value(), false);
                logReveal(QStringLiteral("OwnMove: Restored revealed piece at %1: %2")
                              .arg(squareText(it.key()), typeName(it.value().type)));
            }
            if (const auto moved = board_->pieceAt(to)) {
                // A piece that was already face up keeps its type on the new square. The side is
                // read from the board, not from the saved copy.
                if (saved.contains(from)) {
                    const BoardPiece keep{saved.value(from).type, moved->side};
                    board_->setPieceAt(to, keep, true);
                    revealedPositions_.insert(to);
                    logReveal(QStringLiteral("Keeping revealed piece type at %1: %2").arg(squareText(to), typeName(keep.type)));
                } else {
                    logReveal(QStringLiteral("Before reset - piece at %1: type=%2, side=%3")
                                  .arg(squareText(to), typeName(moved->type), sideName(moved->side)));
                    // The first move of a hidden piece turns it over, but its type is the server's
                    // to tell. It stays unknown until the confirmed move arrives with a fifth
                    // character, which _revealPieceAt then applies.
                    board_->setPieceAt(to, BoardPiece{PieceType::unknown, moved->side}, true);
                    logReveal(QStringLiteral("After reset - piece at %1 reset to unknown, waiting for server reveal")
                                  .arg(squareText(to)));
                }
            }
        }
        emit redrawRequested();
        // The sound belongs to this moment. The branch that later confirms the move plays none, so
        // an own move is not heard twice.
        _playLastMoveSound();
    } catch (const std::exception& e) {
        log(QStringLiteral("Error applying optimistic move: ") + QString::fromUtf8(e.what()));
        fenBeforeOptimisticMove_.reset();
        return false;
    }
    // Set before the request goes out, so that a state published during makeMove() can already be
    // matched with this move.
    pendingMoveUci_ = uci;
    QPointer<OnlineGamePageModel> self(this);
    controller().makeMove(uci).then(this, [self, uci](bool ok) {
        // A refusal's text belongs to the bar, not to the room's error overlay.
        if (!self || ok) return;
        // planFor compares this text with the status message and keeps the error overlay closed
        // while they are equal. The signal makes the view work out its plan again with the new
        // value.
        self->moveFailureMessage_ = self->state().statusMessage;
        emit self->stateApplied();
    });
    cancelPendingMoveTimer();
    pendingMoveTimer_ = clock_->schedule(kPendingMoveMs, [self] {
        if (!self) return;
        // The timer has fired, so its handle is dropped first; otherwise a later cancel would be
        // aimed at a timer that no longer exists.
        self->pendingMoveTimer_ = 0;
        self->_onPendingMoveTimeout();
    });
    return true;
}

void OnlineGamePageModel::cancelPendingMoveTimer() {
    if (pendingMoveTimer_) clock_->cancel(std::exchange(pendingMoveTimer_, 0));
}

// Takes the open move back. Without a saved FEN the board is left alone and only the timer and the
// pending fields are cleared, so callers can use it even when no move is open.
void OnlineGamePageModel::rollbackOptimisticMove() {
    cancelPendingMoveTimer();
    if (fenBeforeOptimisticMove_) {
        log(QStringLiteral("Rolling back to FEN: ") + *fenBeforeOptimisticMove_);
        try {
            // Reloading drops the board's records; the list keeps the ones it had.
            QList<MoveRecord> records = baseRecords_;
            records.append(board_->history());
            // The last record is the open move itself. With 20 base records and 1 on the board, 21
            // are joined and 20 remain.
            if (!records.isEmpty()) records.removeLast();
            loadForced(*fenBeforeOptimisticMove_);
            // The kept records now live in baseRecords_, so the board's own history has to be
            // empty or moves would be listed twice.
            board_->clearHistory();
            baseRecords_ = records;
            // appliedMoves_ receives a move only once the server has confirmed it, so its last
            // entry is the move before the one taken back.
            markLastMove(appliedMoves_);
            if (currentIsBlindChess_) rebuildRevealedFromBoard();
            emit redrawRequested();
        } catch (const std::exception& e) {
            log(QStringLiteral("Error during rollback: ") + QString::fromUtf8(e.what()));
        }
    }
    // Cleared even if the reload above failed, because a move left pending would block every
    // further move in onBoardMove.
    pendingMoveUci_.reset();
    fenBeforeOptimisticMove_.reset();
}

// ---------------------------------------------------------------- server moves

bool OnlineGamePageModel::_applyServerMove(const QString& m) {
    // Text that is too short and a move the rules refuse both return false, while four or more
    // characters that name no squares throw. Callers treat both outcomes as a sign that the board
    // and the server no longer agree.
    if (m.size() < 4) return false;
    const auto sq = squaresOf(m);
    if (!sq) throw InvalidArgument(("Invalid algebraic notation: " + m).toStdString());
    const auto [from, to] = *sq;
    // The optional fifth character names the type of a piece turned over by this move. A
    // four-character move carries no such news.
    const std::optional<PieceType> t = m.size() >= 5 ? revealedTypeFromLetter(m.at(4).unicode()) : std::nullopt;
    QHash<BoardSquare, BoardPiece> saved;
    bool fromWasRevealed = false;
    if (currentIsBlindChess_) {
        for (const auto& [square, piece] : board_->pieceEntries())
            if (piece && revealedPositions_.contains(square)) {
                saved.insert(square, *piece);
                logReveal(QStringLiteral("Saving revealed piece at %1: %2").arg(squareText(square), typeName(piece->type)));
            }
        logReveal(QStringLiteral("Saved %1 revealed pieces before engine move").arg(saved.size()));
        if (revealedPositions_.remove(from)) {
            fromWasRevealed = true;
            logReveal(QStringLiteral("Moving revealed piece from %1, tracking updated").arg(squareText(from)));
        }
    }
    // The move still goes through the rules, although it comes from the server. A refusal shows
    // that this board holds a different position, and playing on would only widen the gap.
    if (!board_->tryMoveWithRules(from, to, t)) {
        logReveal(QStringLiteral("FAILED: tryMoveWithRules returned false for ") + m);
        if (fromWasRevealed) revealedPositions_.insert(from);
        return false;
    }
    const auto moved = board_->pieceAt(to);
    log(QStringLiteral("Applied move successfully: %1, realType: %2").arg(m, typeName(t)));
    logReveal(QStringLiteral("After engine move - piece at %1: %2, side=%3, asset=")
                  .arg(squareText(to), moved ? typeName(moved->type) : QString(), moved ? sideName(moved->side) : QString()));
    // A plain game has no faces to look after, so the engine's result stands as it is.
    if (!currentIsBlindChess_) return true;
    for (auto it = saved.cbegin(); it != saved.cend(); ++it) {
        if (it.key() == from || it.key() == to) continue;
        board_->setPieceAt(it.key(), it.value(), false);
        logReveal(QStringLiteral("Restored revealed piece at %1: %2").arg(squareText(it.key()), typeName(it.value().type)));
    }
    const auto now = board_->pieceAt(to);
    if (!now) {
        logReveal(QStringLiteral("WARNING: No piece at destination %1 after move!").arg(squareText(to)));
        return true;
    }
    if (!t) {
        // A piece that was already face up keeps its type (the server names
        // only first reveals).
        if (saved.contains(from)) {
            board_->setPieceAt(to, BoardPiece{saved.value(from).type, now->side}, true);
            revealedPositions_.insert(to);
            return true;
        }
        // A hidden piece moved and the server named no type, so the square is set to unknown
        // instead of keeping whatever type the engine placed there.
        logReveal(QStringLiteral("No reveal info - resetting piece at %1 to unknown").arg(squareText(to)));
        board_->setPieceAt(to, BoardPiece{PieceType::unknown, now->side}, true);
        logReveal(QStringLiteral("After reset - piece at %1: u, asset=").arg(squareText(to)));
    } else {
        logReveal(QStringLiteral("Applying server reveal: %1 at %2").arg(typeName(t), squareText(to)));
        // The server's type replaces the one the engine left on the square, and the side is kept
        // from the board. From here on the piece is tracked as face up.
        board_->setPieceAt(to, BoardPiece{*t, now->side}, true);
        revealedPositions_.insert(to);
        logReveal(QStringLiteral("After apply reveal - piece at %1: %2, asset=").arg(squareText(to), typeName(t)));
    }
    return true;
}

// Compares by prefix, because the server may add a reveal letter: a pending "b2e2" is confirmed by
// "b2e2" and also by "b2e2" with one more character. The move is already on the board, so callers
// still have to apply the reveal and record the move.
void OnlineGamePageModel::_confirmPendingMove(const QString& m) {
    if (!pendingMoveUci_ || !m.startsWith(*pendingMoveUci_)) return;
    log(QStringLiteral("Move confirmed: %1 (matched %2)").arg(m, *pendingMoveUci_));
    cancelPendingMoveTimer();
    pendingMoveUci_.reset();
    fenBeforeOptimisticMove_.reset();
}

// Does nothing without an open move, so an error that arrives after a confirmation or a time-out
// does not undo anything. The rollback clears the pending move, which gives the same protection
// against a repeated message.
void OnlineGamePageModel::_handleMoveError(const QString& e) {
    if (!pendingMoveUci_) return;
    log(QStringLiteral("Move error: ") + e);
    moveFailureMessage_ = e;
    rollbackOptimisticMove();
    // The server's refusal is written for the player; the transport's own time-out is not.
    const QString why = e == QLatin1String("Request timeout") ? appText(QStringLiteral("failure_timeout")) : e;
    barText(/*% "Move failed: " */ qtTrId("online_move_failed") + why, MessageBarRole::error,
            kBarMoveFailureMs);
}

void OnlineGamePageModel::_onPendingMoveTimeout() {
    // The move may have been settled in the meantime, and there is then nothing to undo.
    if (!pendingMoveUci_) return;
    if (state().isReconnecting) {
        // No answer can come while the socket is away; the room's state after it returns settles the move.
        QPointer<OnlineGamePageModel> self(this);
        pendingMoveTimer_ = clock_->schedule(kPendingMoveMs, [self] {
            if (!self) return;
            self->pendingMoveTimer_ = 0;
            self->_onPendingMoveTimeout();
        });
        return;
    }
    // Logged before the rollback, which empties pendingMoveUci_.
    log(QStringLiteral("Move timeout: ") + *pendingMoveUci_);
    rollbackOptimisticMove();
    // If the controller has left a message, that is shown as the reason; the general text about a
    // missing answer is used otherwise.
    barText(state().statusMessage.value_or(/*% "The move failed - no answer from the server" */ qtTrId("online_move_failed_no_answer_from")),
            MessageBarRole::error, kBarMoveFailureMs);
}

// The order of the tests decides which sound wins. A capture that also gives check has '!' in its
// notation and sounds as a check, and '#' comes before both. A board without a last move stays
// silent.
void OnlineGamePageModel::_playLastMoveSound() {
    const auto& last = board_->lastMove();
    if (!last) return;
    if (last->notation.contains(QLatin1Char('#'))) play(SoundEffect::gameEnd);
    else if (last->notation.contains(QLatin1Char('!'))) play(SoundEffect::check);
    else if (!last->capturedType) play(SoundEffect::move);
    else play(SoundEffect::capture);
}

// Serves the confirmation of an own move, where the piece already stands on its square and only
// its face is missing. An empty square or a piece that already shows this type is left alone.
void OnlineGamePageModel::_revealPieceAt(const BoardSquare& square, PieceType type) {
    const auto piece = board_->pieceAt(square);
    if (!piece || piece->type == type) return;
    board_->setPieceAt(square, BoardPiece{type, piece->side}, true);
    revealedPositions_.insert(square);
}

// The signal goes out in every case, whereas the sound service is asked only while the container
// is still able to provide it.
void OnlineGamePageModel::play(SoundEffect effect) {
    emit soundRequested(effect);
    if (container_.isDisposing()) return;
    if (auto sound = container_.read(soundServiceProvider)) (void)sound->play(effect);
}

void OnlineGamePageModel::_handlePhaseChange(std::optional<GamePhase> old, GamePhase next, const OnlineGameState& s) {
    log(QStringLiteral("Phase changed: %1 -> %2").arg(old ? enumName(*old) : QStringLiteral("null"), enumName(next)));
    log(QStringLiteral("State: gameId=%1, transportType=%2, roomId=%3")
            .arg(s.gameId.value_or(QStringLiteral("null")), enumName(s.transportType), s.roomId.value_or(QStringLiteral("null"))));
    if (next == GamePhase::playing) {
        if (!s.gameId && !s.roomId) {
            log(QStringLiteral("WARNING: Game started but no gameId or roomId available"));
            return;
        }
        if (!s.gameId) log(QStringLiteral("Game started, using roomId as gameId for UserStorage"));
        else log(QStringLiteral("Game started with gameId, saving to UserStorage"));
        log(QStringLiteral("Skip saving game_playing; active room is restored from WS welcome."));
    } else if (next == GamePhase::ended || next == GamePhase::idle) {
        log(QStringLiteral("Game ended, clearing UserStorage"));
        // Both ended and idle clear the account's note of a running game, so a room that goes
        // straight back to idle leaves none behind.
        if (auto account = container_.read(accountAccessProvider)) account->clearGamePlaying();
        // A move with '#' already plays this sound through _playLastMoveSound, so here it is
        // limited to draws and to endings without a result.
        if (next == GamePhase::ended && (!s.result || s.result->result == QLatin1String("1/2-1/2")))
            play(SoundEffect::gameEnd);
    }
}

// ---------------------------------------------------------------- sync

void OnlineGamePageModel::_forceSyncBoard() {
    // Loads the server's position directly and uses the replay only to fill the move list, so the
    // player sees the right board even when the moves cannot be replayed. The mode has to be
    // settled before the FEN is loaded, and the revealed squares are read from the board after
    // that.
    const OnlineGameState& s = state();
    try {
        if (s.isBlindChess != currentIsBlindChess_) {
            newBoard(s.isBlindChess);
            log(QStringLiteral("_forceSyncBoard: Recreated boardState with isHiddenMode=%1").arg(s.isBlindChess));
        }
        // Thrown to reach the one handler below. boardInitialized_ then keeps its value, so a page
        // that has no board yet tries again with a later state.
        if (!s.currentFen) throw std::runtime_error("no currentFen");
        log(QStringLiteral("_forceSyncBoard: Loading FEN: ") + *s.currentFen);
        loadForced(*s.currentFen);
        boardInitialized_ = true;
        log(QStringLiteral("_forceSyncBoard: Board synced! pieceCount=%1").arg(occupiedSquares()));
        if (currentIsBlindChess_) rebuildRevealedFromBoard();
        rebuildFromMoves(s, false);
        markLastMove(s.moveHistory);
        emit redrawRequested();
    } catch (const std::exception& e) {
        log(QStringLiteral("_forceSyncBoard: ERROR: ") + QString::fromUtf8(e.what()));
    }
}

// Returns true when the replay ends on the server's piece placement. With adoptBoard set and a
// replay that ends elsewhere, the page's board object stays in use and the caller has to load
// currentFen itself. Without adoptBoard the position on the board is kept in either case and only
// the list of moves changes.
bool OnlineGamePageModel::rebuildFromMoves(const OnlineGameState& s, bool adoptBoard) {
    // Replays the game on a scratch board so the list has every move; the
    // board itself is replaced only when asked and when the replay lands on
    // the server's position.
    auto scratch = std::make_unique<BoardState>(s.isBlindChess, false);
    if (!s.moveHistory.isEmpty()) {
        const QStringList fields = s.currentFen.value_or(QString()).split(QLatin1Char(' '), Qt::SkipEmptyParts);
        log(QStringLiteral("Reconnection sync: Board empty but history has %1 moves. Board current move: %2")
                .arg(s.moveHistory.size())
                .arg(fields.size() >= 6 ? fields[5] : QStringLiteral("?")));
    }
    QString base = s.startFen.value_or(QString());
    // A start position equal to the current one after moves cannot be where they began.
    const bool suspect = s.currentFen && !base.isEmpty() && base == *s.currentFen && !s.moveHistory.isEmpty();
    if (suspect) log(QStringLiteral("startFen suspect, using initial FEN as base for replay"));
    if (base.isEmpty() || suspect) base = s.isBlindChess ? onlinepage::kHiddenStartFen : onlinepage::kStandardStartFen;
    // loadForced, _applyServerMove and appendMoveData all work on the members, so the scratch
    // board takes the place of the page's board for the length of the replay. The mode and the
    // revealed squares are saved for the same reason.
    std::swap(board_, scratch);
    const bool hidden = std::exchange(currentIsBlindChess_, s.isBlindChess);
    const QSet<BoardSquare> revealed = revealedPositions_;
    QList<PageMoveData> data;
    QStringList applied;
    bool ok = true;
    try {
        log(QStringLiteral("Reloading baseFen: ") + base);
        try {
            loadForced(base);
        } catch (const std::exception& e) {
            log(QStringLiteral("EXCEPTION loading baseFen: ") + QString::fromUtf8(e.what()));
            throw;
        }
        log(QStringLiteral("BaseFen loaded successfully."));
        revealedPositions_.clear();
        if (s.isBlindChess) rebuildRevealedFromBoard();
        // From here until the swap back, the locals hold the page's own lists and the members
        // collect the replayed moves.
        moveData_.swap(data);
        appliedMoves_.swap(applied);
        log(QStringLiteral("Replaying %1 moves on top of baseFen").arg(s.moveHistory.size()));
        for (const QString& m : s.moveHistory) {
            if (m.size() < 4) continue;
            // One refused move ends the replay, since the moves after it would start from a wrong
            // position.
            if (!_applyServerMove(m)) {
                ok = false;
                break;
            }
            appendMoveData(m);
        }
        moveData_.swap(data);
        appliedMoves_.swap(applied);
    } catch (const std::exception&) {
        ok = false;
        moveData_.swap(data);
        appliedMoves_.swap(applied);
    }
    // A replay can run without a refusal and still end elsewhere, for instance when it began from
    // the wrong start position. Only the piece placement is compared, so differing counters do not
    // reject it.
    const bool lands = ok && s.currentFen && placementOf(board_->fen()) == placementOf(*s.currentFen);
    std::swap(board_, scratch);  // board_ is the page's board again, scratch the replay
    if (adoptBoard && lands) {
        board_ = std::move(scratch);
        moveData_ = data;
        appliedMoves_ = applied;
        // The adopted board carries the records of all replayed moves in its own history. Base
        // records kept beside it would list the same moves twice.
        baseRecords_.clear();
        if (currentIsBlindChess_) rebuildRevealedFromBoard();
        return true;
    }
    currentIsBlindChess_ = adoptBoard ? s.isBlindChess : hidden;
    revealedPositions_ = revealed;
    if (lands || !adoptBoard) {
        // The board keeps the loaded position; the list shows the replayed moves.
        baseRecords_ = lands ? scratch->history() : QList<MoveRecord>();
        moveData_ = lands ? data : QList<PageMoveData>();
        // The server's moves count as applied even if they could not be replayed, because the
        // loaded position already contains them. catchUp then goes on with the first move after
        // them.
        appliedMoves_ = s.moveHistory;
        board_->clearHistory();
    }
    return lands;
}

// Checks the board's records against the server's list. An open move is allowed for: with 6
// records, one of them pending, 5 server moves fit. It is the last record, so the loop does not
// reach it. Just the squares are compared, since records hold no reveal letter.
bool OnlineGamePageModel::sameOrder(const QStringList& moves) const {
    QList<MoveRecord> records = baseRecords_;
    records.append(board_->history());
    const int pending = pendingMoveUci_ ? 1 : 0;
    if (records.size() - pending != moves.size()) return false;
    for (int i = 0; i < moves.size(); ++i)
        if (squareText({records[i].fromRow, records[i].fromCol}) + squareText({records[i].toRow, records[i].toCol}) !=
            moves[i].left(4))
            return false;
    return true;
}

// Plays the moves the board lacks on top of the present position, which keeps the records and
// avoids a reload. It can stop halfway and return false with some moves already played, so the
// caller must then replace the position and not carry on from it.
bool OnlineGamePageModel::catchUp(const OnlineGameState& s) {
    if (!boardInitialized_ || !s.currentFen) return false;
    const QStringList& next = s.moveHistory;
    // A list shorter than what is already on the board cannot be reached by adding moves.
    if (next.size() < appliedMoves_.size()) return false;
    // The known moves have to be the same ones in the same order. Reveal letters are left out of
    // the comparison, as they do not change the squares.
    for (int i = 0; i < appliedMoves_.size(); ++i)
        if (next[i].left(4) != appliedMoves_[i].left(4)) return false;
    try {
        for (int i = int(appliedMoves_.size()); i < next.size(); ++i) {
            const QString& m = next[i];
            if (m.size() < 4) return false;
            // This is the own move coming back. It already stands on the board, so it is confirmed
            // and its face is set, but it is not played again.
            if (pendingMoveUci_ && m.startsWith(*pendingMoveUci_)) {
                _confirmPendingMove(m);
                if (currentIsBlindChess_ && m.size() >= 5)
                    if (const auto t = revealedTypeFromLetter(m.at(4).unicode()))
                        if (const auto sq = squaresOf(m)) _revealPieceAt(sq->second, *t);
            } else if (pendingMoveUci_) {
                return false;  // the server played something else first
            } else if (!_applyServerMove(m)) {
                return false;
            }
            appendMoveData(m);
        }
    } catch (const std::exception&) {
        return false;
    }
    // An own move that is still open puts the board one move ahead of the server, so the position
    // cannot match.
    if (pendingMoveUci_) return false;
    return placementOf(board_->fen()) == placementOf(*s.currentFen);
}

void OnlineGamePageModel::requestResync() {
    const OnlineGameState& s = state();
    const QString room = s.roomId.value_or(s.gameId.value_or(QString()));
    // One request at a time: states that arrive while the answer is awaited would each find the
    // board out of step and ask again. Without a room or game id there is nothing to ask for.
    if (resyncInFlight_ || room.isEmpty()) return;
    resyncInFlight_ = true;
    log(QStringLiteral("Board out of step with the server; asking for the room again"));
    QPointer<OnlineGamePageModel> self(this);
    controller().reconnectToRoom(room).then(this, [self](const std::optional<RoomSnapshot>&) {
        if (!self || self->disposed_) return;
        self->resyncInFlight_ = false;
        // The state is read again here, because the one seen when the request was made may have
        // been replaced by the answer.
        const OnlineGameState& now = self->state();
        if (!now.currentFen || now.currentFen->isEmpty()) return;
        // The answer may just supply the moves that were missing. In that case they are played on
        // the present board and nothing has to be rebuilt.
        if (self->catchUp(now)) {
            self->markLastMove(now.moveHistory);
            emit self->redrawRequested();
            return;
        }
        // The open move is taken back before the rebuild, so that neither its timer nor its saved
        // position can act on the board that comes next.
        self->rollbackOptimisticMove();
        // A replay keeps the full move list and is tried first. If it does not end on the server's
        // position, that position is loaded directly, because agreeing with the server matters
        // more than the list.
        if (!self->rebuildFromMoves(now, true)) {
            try {
                self->loadForced(*now.currentFen);
            } catch (const std::exception& e) {
                log(QStringLiteral("Error loading FEN: ") + QString::fromUtf8(e.what()));
            }
            if (self->currentIsBlindChess_) self->rebuildRevealedFromBoard();
        }
        self->markLastMove(now.moveHistory);
        emit self->redrawRequested();
    });
}

// A state whose FEN changed is handled by step 6, and one that only adds moves by step 7, which is
// skipped once step 6 has dealt with them. Step 2 has to come before both, since its answer
// decides whether the old moves still count.
void OnlineGamePageModel::_onControllerStateChanged(const std::optional<OnlineGameState>& previous,
                                                    const OnlineGameState& next) {
    // 1. Phase.
    if (!previous || previous->phase != next.phase)
        _handlePhaseChange(previous ? std::optional<GamePhase>(previous->phase) : std::nullopt, next.phase, next);

    // 2. Fresh game.
    const int prevMoves = previous ? int(previous->moveHistory.size()) : 0;
    // A game that starts out of a search is new whatever its id: a restarted
    // server may give an id the lost game had.
    const bool started = previous && next.phase == GamePhase::playing &&
                         (previous->phase == GamePhase::matching || previous->phase == GamePhase::ready);
    // Two further signs of a new game: both ids are known and differ, or the move count falls to
    // zero while playing, for example from 40 to 0. The second sign also works when the id is the
    // same or missing.
    const bool fresh = previous && ((previous->gameId && next.gameId && *previous->gameId != *next.gameId) ||
                                    (prevMoves > 0 && next.moveHistory.isEmpty() && next.phase == GamePhase::playing) ||
                                    started);
    if (fresh) {
        log(QStringLiteral("Fresh online game detected: oldGame=%1, newGame=%2, oldMoves=%3, newMoves=%4. Resetting board history.")
                .arg(previous->gameId.value_or(QStringLiteral("null")), next.gameId.value_or(QStringLiteral("null")))
                .arg(prevMoves)
                .arg(next.moveHistory.size()));
        // The result flags are lowered so that the new game can show its own ending and be counted
        // once more. The pending fields go too, because a late time-out for the old game would
        // otherwise roll its position onto the new board.
        showResultVideo_ = showResultDialog_ = gamesPlayedCounted_ = false;
        pendingMoveUci_.reset();
        fenBeforeOptimisticMove_.reset();
        cancelPendingMoveTimer();
        moveFailureMessage_.reset();
    }

    // 3. Hidden-piece switch.
    const bool hasFen = next.currentFen && !next.currentFen->isEmpty();
    if (next.isBlindChess != currentIsBlindChess_) {
        log(QStringLiteral("Blind chess mode changed: %1 -> %2").arg(currentIsBlindChess_).arg(next.isBlindChess));
        // The new board holds no position, so the current FEN is loaded at once, without waiting
        // for step 6, which may find the FEN unchanged and do nothing.
        newBoard(next.isBlindChess);
        if (hasFen) try {
                loadForced(*next.currentFen);
            } catch (const std::exception& e) {
                log(QStringLiteral("Error loading FEN after mode change: ") + QString::fromUtf8(e.what()));
            }
    }

    // 4-5.
    const bool firstLoad = !boardInitialized_ && hasFen;
    // A board that already holds a position is not loaded again by the first state that carries a
    // FEN. Steps 6 to 9 are left out for that state unless the game is fresh.
    if (boardInitialized_ && (!previous || !previous->currentFen) && hasFen && !fresh) return;

    // 6. Position.
    bool handledMoves = false;
    const bool fenChanged = !previous || previous->currentFen != next.currentFen;
    if ((fresh || fenChanged || firstLoad) && hasFen) {
        try {
            if (next.isBlindChess != currentIsBlindChess_) {
                newBoard(next.isBlindChess);
                log(QStringLiteral("Mode updated from state to blind=%1").arg(next.isBlindChess));
            }
            // Catching up makes sense only within the same game and on a loaded board. A fresh
            // game or a first load goes to the full load below.
            if (!fresh && !firstLoad && catchUp(next)) {
                // A reconnect's snapshot that only adds moves: they are on the board now.
                handledMoves = true;
                markLastMove(next.moveHistory);
                emit redrawRequested();
            } else {
                if (fresh && next.moveHistory.isEmpty()) {
                    // Step 2 has already dropped the saved FEN, so this reloads nothing and the
                    // server's position is loaded on the next line.
                    rollbackOptimisticMove();
                    loadForced(*next.currentFen);
                    clearBoardHistory();
                    // clearBoardHistory() empties the revealed squares, so they can be read from
                    // the board only after it.
                    if (currentIsBlindChess_) rebuildRevealedFromBoard();
                    log(QStringLiteral("Fresh game direct-load branch - cleared board history"));
                } else {
                    log(QStringLiteral("Reconnect/Reload: Loading currentFen directly (skip replay). moves=%1")
                            .arg(next.moveHistory.size()));
                    // The open move is dropped without a rollback, because the whole position is
                    // about to be replaced.
                    pendingMoveUci_.reset();
                    fenBeforeOptimisticMove_.reset();
                    cancelPendingMoveTimer();
                    // If the replay ends on the server's position, the board and the list both
                    // come from it. Otherwise currentFen is loaded and the records start empty,
                    // while appliedMoves_ still takes the server's list so that later moves can be
                    // added by catchUp.
                    if (!rebuildFromMoves(next, true)) {
                        loadForced(*next.currentFen);
                        board_->clearHistory();
                        baseRecords_.clear();
                        appliedMoves_ = next.moveHistory;
                    }
                    log(QStringLiteral("Reconnect/Reload: FEN loaded successfully. Skipping move replay."));
                    rebuildRevealedFromBoard();
                    log(QStringLiteral("Reconnect/Reload: populated %1 revealed positions from FEN").arg(revealedPositions_.size()));
                    // In a plain game the rebuild above has put every piece into the set, which
                    // has a meaning only for hidden pieces.
                    if (!currentIsBlindChess_) revealedPositions_.clear();
                }
                boardInitialized_ = true;
                handledMoves = true;
                markLastMove(next.moveHistory);
                emit redrawRequested();
            }
        } catch (const std::exception& e) {
            log(QStringLiteral("Error loading FEN: ") + QString::fromUtf8(e.what()));
        }
    }

    // 7. New moves.
    if (!handledMoves && next.moveHistory.size() > prevMoves) {
        bool refused = false;
        // Starts at the previous state's move count: going from 10 to 12 moves handles indexes 10
        // and 11.
        for (int i = prevMoves; i < next.moveHistory.size(); ++i) {
            const QString& m = next.moveHistory[i];
            logReveal(QStringLiteral("Processing move: ") + m);
            if (m.size() < 4) continue;
            try {
                if (!pendingMoveUci_ || !m.startsWith(*pendingMoveUci_)) {
                    // After one refusal the remaining foreign moves are not tried, since they
                    // would be played from a wrong position. The resync below brings them in.
                    if (refused || !_applyServerMove(m)) {
                        refused = true;
                        continue;
                    }
                    // Several moves arriving together are heard as one sound, that of the last.
                    if (i == next.moveHistory.size() - 1) _playLastMoveSound();
                    appendMoveData(m);
                } else {
                    // The own move is already on the board and has been heard, so only its
                    // confirmation, the revealed face and the record are left to do.
                    _confirmPendingMove(m);
                    if (currentIsBlindChess_ && m.size() >= 5)
                        if (const auto t = revealedTypeFromLetter(m.at(4).unicode()))
                            if (const auto sq = squaresOf(m)) _revealPieceAt(sq->second, *t);
                    appendMoveData(m);
                }
            } catch (const std::exception& e) {
                log(QStringLiteral("Error applying move %1: %2").arg(m, QString::fromUtf8(e.what())));
                refused = true;
            }
        }
        if (next.gameId) log(QStringLiteral("Skip saving game_playing; active room is restored from WS welcome."));
        // The rules refused what the server played, or the moves came in
        // another order than the board played them: the board or the state is
        // no longer the server's, so ask for the room and take its position.
        if (refused || !sameOrder(next.moveHistory)) requestResync();
        emit redrawRequested();
    }

    // 8. Move error. While the connection is restored the message is about the
    // connection, not the move: the move stays pending until the room answers.
    if (next.statusMessage && (!previous || previous->statusMessage != next.statusMessage) && pendingMoveUci_ &&
        !next.isReconnecting)
        _handleMoveError(*next.statusMessage);
    // Once the message is gone the remembered refusal goes too. If the same text appears again
    // later, planFor may treat it as a new room error.
    if (!next.statusMessage) moveFailureMessage_.reset();

    // 9. Last-move mark.
    markLastMove(next.moveHistory);
}

void OnlineGamePageModel::_onControllerChanged(const OnlineGameState& s) {
    ++changeCount_;
    // Logs the first call and then each tenth one after it, so calls 1, 11 and 21, which keeps
    // clock ticks and chat from filling the log.
    if (changeCount_ % 10 == 1)
        log(QStringLiteral("_onControllerChanged #%1: phase=%2, boardInit=%3, hasFen=%4, piecesOnBoard=%5, boardHash=%6")
                .arg(changeCount_)
                .arg(enumName(s.phase), boardInitialized_ ? "true" : "false", s.currentFen ? "true" : "false")
                .arg(occupiedSquares())
                .arg(quintptr(board_.get()), 0, 16));
    // A running game without a loaded board comes first. The result, offer and analysis steps are
    // left to the next state.
    if (!boardInitialized_ && s.phase == GamePhase::playing && s.currentFen && !s.currentFen->isEmpty()) {
        log(QStringLiteral("_onControllerChanged: RECONNECT SYNC detected! FEN=") + s.currentFen->left(30));
        _forceSyncBoard();
        return;
    }
    resultSteps(s);
    offerSteps(s);
    breakdownSteps(s);
}

// ---------------------------------------------------------------- results and offers

void OnlineGamePageModel::resultSteps(const OnlineGameState& s) {
    // The ending is shown only if this page has seen the game being played, so opening a room that
    // is already over brings up nothing. sawPlaying_ is lowered at once, so further states of the
    // same ended game do not open the dialog again after it was closed.
    if (sawPlaying_ && s.phase == GamePhase::ended && s.result && !showResultVideo_ && !showResultDialog_) {
        sawPlaying_ = false;
        // A draw has no winner's or loser's video and goes straight to the dialog. Other results
        // show the video first, and onResultVideoClosed() then opens the dialog.
        if (s.result->result == QLatin1String("1/2-1/2")) showResultDialog_ = true;
        else showResultVideo_ = true;
        // A full copy, because goHomeAfterGame still has to know who won when the controller may
        // have moved on.
        dialogState_ = s;
        if (!gamesPlayedCounted_) {
            gamesPlayedCounted_ = true;
            if (auto review = container_.read(reviewPromptServiceProvider)) review->incrementGamesPlayed();
        }
        emit redrawRequested();
    }
    if (s.phase == GamePhase::playing) sawPlaying_ = true;
    // Playing is left out of this test because step 2 of _onControllerStateChanged lowers the
    // flags when a new game begins.
    if (s.phase != GamePhase::ended && s.phase != GamePhase::playing && (showResultVideo_ || showResultDialog_)) {
        showResultVideo_ = showResultDialog_ = false;
        emit redrawRequested();
    }
}

// The last value of each flag is kept so that a redraw is asked for only when one of them changes.
// Several changes in one state lead to a single redraw.
void OnlineGamePageModel::offerSteps(const OnlineGameState& s) {
    bool changed = false;
    auto step = [&](bool& last, bool now, const char* what) {
        if (last == now) return;
        log(QStringLiteral("%1%2 -> %3, forcing rebuild").arg(QLatin1String(what), last ? "true" : "false", now ? "true" : "false"));
        last = now;
        changed = true;
    };
    step(lastDrawOffer_, s.hasPendingDrawOffer, "Draw offer state changed: ");
    step(lastRematchRequest_, s.hasRematchRequest, "Rematch request state changed: ");
    step(lastWaitingForRematch_, s.isWaitingForRematchResponse, "Waiting for rematch response changed: ");
    step(lastRematchDeclined_, s.rematchDeclined, "Rematch declined changed: ");
    if (changed) emit redrawRequested();
}

// Gives the analysis a limited time to arrive after the game. The timer handle and
// breakdownTimedOut_ together mark the stage: neither set means not yet waiting, the handle means
// waiting, and the flag means given up. Leaving the ended phase resets both for the next game.
void OnlineGamePageModel::breakdownSteps(const OnlineGameState& s) {
    const bool endedWithResult = s.phase == GamePhase::ended && s.result;
    if (!endedWithResult) {
        if (breakdownTimer_ || breakdownTimedOut_) {
            if (breakdownTimer_) clock_->cancel(std::exchange(breakdownTimer_, 0));
            breakdownTimedOut_ = false;
        }
        return;
    }
    // The test of both marks keeps later states of the same ended game from starting the wait
    // again.
    if (!s.analysisBreakdown && !breakdownTimer_ && !breakdownTimedOut_) {
        QPointer<OnlineGamePageModel> self(this);
        breakdownTimer_ = clock_->schedule(kBreakdownWaitMs, [self] {
            if (!self || self->disposed_) return;
            self->breakdownTimer_ = 0;
            self->breakdownTimedOut_ = true;
            emit self->redrawRequested();
        });
    } else if (s.analysisBreakdown && (breakdownTimer_ || breakdownTimedOut_)) {
        if (breakdownTimer_) clock_->cancel(std::exchange(breakdownTimer_, 0));
        // The exchange lowers the flag and tells whether the dialog was showing the analysis as
        // unavailable. Only then is a redraw needed from here.
        if (std::exchange(breakdownTimedOut_, false)) emit redrawRequested();
    }
}

// nullopt covers two cases: no video is due, or the result is a draw.
std::optional<bool> OnlineGamePageModel::resultVideoWin() const {
    const OnlineGameState& s = state();
    if (!showResultVideo_ || !s.result) return std::nullopt;
    return resultVideoIsWin(*s.result, s.myColor);
}

// When the dialog is already open and no video is showing, the call is ignored, so a second close
// signal causes no further redraw.
void OnlineGamePageModel::onResultVideoClosed() {
    if (disposed_ || !(showResultVideo_ || !showResultDialog_)) return;
    showResultVideo_ = false;
    showResultDialog_ = true;
    emit redrawRequested();
}

GameResultSummary OnlineGamePageModel::resultSummary() const {
    const OnlineGameState& s = state();
    log(QStringLiteral("GameResultDialog: hasBreakdown=%1").arg(s.analysisBreakdown ? "true" : "false"));
    if (s.analysisBreakdown && s.analysisBreakdown->json().is_object()) {
        QStringList keys;
        for (auto it = s.analysisBreakdown->json().begin(); it != s.analysisBreakdown->json().end(); ++it)
            keys << QString::fromStdString(it.key());
        log(QStringLiteral("Breakdown keys: ") + keys.join(QStringLiteral(", ")));
    }
    GameResultSummary sum = buildResultSummary(s, breakdownTimedOut_, vietnamese());
    // The change is the result's; the rating after it is the account's, as
    // every other screen shows it (the result's own until the account has it).
    const PlayerFigures& figures = container_.read(playerFiguresProvider);
    const RoomConfig config = s.roomConfig.value_or(RoomConfig{});
    // The figures are used only if they belong to the player of this game; an empty user id
    // matches nobody. Without a rating for this kind of game and time mode, the value from the
    // room stays.
    if (!figures.userId.isEmpty() && figures.userId == controller().myUserId())
        if (const auto elo = figures.rating(gameKindOf(config.gameType), timeTypeOf(config.timeMode))) sum.myElo = *elo;
    return sum;
}

void OnlineGamePageModel::bar(const char* id, MessageBarRole role, int ms) {
    // barText() clears barPair_, so the pair has to be stored after this call and not before it.
    barText(translatedText(id, vietnamese()), role, ms);
    // Kept in both languages so a language switch can set the shown bar again.
    barPair_ = {translatedText(id, true), translatedText(id, false)};
}

// Text that comes in one language only has no pair. Clearing the old one keeps a language switch
// from replacing this bar with the text of an earlier one.
void OnlineGamePageModel::barText(const QString& text, MessageBarRole role, int ms) {
    if (disposed_) return;
    barPair_ = {};
    emit messageBar(text, role, ms);
}

void OnlineGamePageModel::offerDraw() {
    const OnlineGameState& s = state();
    if (s.phase != GamePhase::playing) return;
    // Outside the own turn the player gets an explanation and no offer is sent.
    if (!s.isMyTurn) {
        bar(/*% "Draw can only be offered during your turn" */ QT_TRID_NOOP("online_draw_only_during_your_turn"),
            MessageBarRole::tertiary, kBarAnswerMs);
        return;
    }
    controller().offerDraw();
    bar(/*% "Draw offer sent" */ QT_TRID_NOOP("online_draw_offer_sent"), MessageBarRole::tertiary, kBarAnswerMs);
}

void OnlineGamePageModel::acceptDraw() {
    controller().respondToDraw(true);
    bar(/*% "Draw accepted" */ QT_TRID_NOOP("online_draw_accepted"), MessageBarRole::primary, kBarAnswerMs);
}

void OnlineGamePageModel::declineDraw() {
    controller().respondToDraw(false);
    bar(/*% "Draw declined" */ QT_TRID_NOOP("online_draw_declined"), MessageBarRole::outline, kBarAnswerMs);
}

void OnlineGamePageModel::requestExtension() { controller().requestMoveTimeExtension(); }
void OnlineGamePageModel::dismissExtension() { controller().dismissMoveTimeWarning(); }

void OnlineGamePageModel::acceptRematch() {
    log(QStringLiteral("Accept rematch"));
    controller().respondToRematch(true);
    bar(/*% "Rematch accepted" */ QT_TRID_NOOP("online_rematch_accepted"), MessageBarRole::primary, kBarAnswerMs);
}

void OnlineGamePageModel::declineRematch() {
    log(QStringLiteral("Decline rematch"));
    controller().respondToRematch(false);
    bar(/*% "Rematch declined" */ QT_TRID_NOOP("online_rematch_declined"), MessageBarRole::outline, kBarAnswerMs);
}

void OnlineGamePageModel::requestRematch() { controller().requestRematch(); }

void OnlineGamePageModel::openAnalysis() {
    const OnlineGameState& s = state();
    // The analysis page finds the game by its id, so without one there is nothing to open.
    if (!s.gameId) {
        log(QStringLiteral("Analyze tapped but gameId is null"));
        return;
    }
    // The number 3 for hidden pieces is the one this page's own route uses. The board is flipped
    // for black, so the player keeps the same view as during the game.
    QVariantMap extra{{QStringLiteral("gameId"), *s.gameId},
                      {QStringLiteral("gameTypeId"), s.isBlindChess ? 3 : 2},
                      {QStringLiteral("flipped"), s.myColor == QStringLiteral("b")}};
    navigate(QStringLiteral("/analytic/xiangqi"), extra, true);
}

// ---------------------------------------------------------------- flows

void OnlineGamePageModel::navigate(const QString& location, const QVariant& extra, bool push) {
    // A navigator that was set on the model takes precedence, and the router is then not touched
    // at all.
    if (navigator_) {
        navigator_(location, extra, push);
        return;
    }
    if (container_.isDisposing()) return;
    auto router = container_.read(routerProvider);
    if (push) (void)router->push(location, extra);
    else router->go(location, extra);
}

QFuture<PopupResult> OnlineGamePageModel::confirm(const PopupConfig& config) {
    // A confirmer that was set on the model answers first. Without a view there is nowhere to show
    // a popup, and the result is dismissed, which callers treat like a refusal because they act on
    // yes alone.
    if (confirmer_) return confirmer_(config);
    if (!view_) return readyFuture(PopupResult::dismissed);
    return container_.read(popupControllerProvider)->show(view_, config);
}

void OnlineGamePageModel::confirmResign() {
    PopupConfig c;
    c.type = PopupType::confirm;
    c.titleKey = QStringLiteral("online_confirm_resign_title");
    c.messageKey = QStringLiteral("online_confirm_resign_content");
    c.buttons = {{QStringLiteral("common_cancel"), PopupResult::no, false},
                 {QStringLiteral("online_resign"), PopupResult::yes, true}};
    QPointer<OnlineGamePageModel> self(this);
    confirm(c).then(this, [self](PopupResult r) {
        // The page may have closed while the question was open, so it is checked again. Anything
        // but a clear yes lets the game go on.
        if (self && !self->disposed_ && r == PopupResult::yes) self->controller().resign();
    });
}

void OnlineGamePageModel::confirmLeave() {
    // Outside a running game leaving costs nothing, so no question is asked.
    if (state().phase != GamePhase::playing) {
        (void)controller().leaveRoom();
        navigate(QStringLiteral("/"));
        return;
    }
    PopupConfig c;
    c.type = PopupType::warning;
    c.titleKey = QStringLiteral("online_leave_title");
    c.messageKey = QStringLiteral("online_leave_content");
    c.buttons = {{QStringLiteral("common_stay"), PopupResult::no, false},
                 {QStringLiteral("common_leave"), PopupResult::yes, true}};
    QPointer<OnlineGamePageModel> self(this);
    confirm(c).then(this, [self](PopupResult r) {
        if (!self || self->disposed_ || r != PopupResult::yes) return;
        // Leaving during play counts as resigning, which is why the popup is a warning.
        self->controller().resign();
        self->navigate(QStringLiteral("/"));
    });
}

void OnlineGamePageModel::cancelSearch() {
    QPointer<OnlineGamePageModel> self(this);
    // The page goes home only when the cancellation succeeded. On false it stays where it is and
    // keeps following the controller's state.
    controller().cancelMatch().then(this, [self](bool ok) {
        if (self && !self->disposed_ && ok) self->navigate(QStringLiteral("/"));
    });
}

void OnlineGamePageModel::goHome() { navigate(QStringLiteral("/")); }

void OnlineGamePageModel::leaveAndGoHome() {
    (void)controller().leaveRoom();
    navigate(QStringLiteral("/"));
}

// Waits for leaveRoom() before going home, unlike leaveAndGoHome(), so that the review prompt can
// be shown in between while the view still exists.
void OnlineGamePageModel::goHomeAfterGame() {
    // Both values are taken before the room is left, because the state and the board may no longer
    // describe this game when the answer arrives. The copy made when the result appeared is
    // preferred to the present state.
    const std::optional<OnlineGameState> atDialog = dialogState_ ? dialogState_ : std::optional(state());
    // Moves from before the last load count as well: 40 base records and 3 on the board make 43.
    const int halfMoves = int(baseRecords_.size() + board_->history().size());
    QPointer<OnlineGamePageModel> self(this);
    controller().leaveRoom().then(this, [self, atDialog, halfMoves](bool) {
        if (!self || self->disposed_) return;
        if (won(atDialog) && self->view_) {
            if (auto review = self->container_.read(reviewPromptServiceProvider)) {
                review->maybeShowAfterGame(self->view_, halfMoves, 15).then(self.data(), [self] {
                    if (self && !self->disposed_) self->navigate(QStringLiteral("/"));
                });
                // The prompt's continuation goes home by itself, so falling through would navigate
                // at once and cut the prompt short.
                return;
            }
        }
        self->navigate(QStringLiteral("/"));
    });
}

void OnlineGamePageModel::findNewGameAfterGame() {
    const OnlineGameState& s = state();
    // Worked out before leaving, since the room's state may be reset by then. Any one of the three
    // sources is enough to choose the hidden-piece board.
    const bool hidden = s.isBlindChess || (s.roomConfig && s.roomConfig->gameType == GameVariant::xiangqiHide) ||
                        args_.gameType == 3;
    QPointer<OnlineGamePageModel> self(this);
    controller().leaveRoom().then(this, [self, hidden](bool) {
        if (!self || self->disposed_) return;
        // The old game is cleared from the board before the search begins, so its position and
        // moves are not on screen while waiting.
        self->resetBoardForNewGame(hidden);
        self->showResultDialog_ = self->showResultVideo_ = false;
        emit self->redrawRequested();
        if (self->routeHasMatchSettings()) self->startMatchmakingFromRoute();
        else self->navigate(QStringLiteral("/"));
    });
}

void OnlineGamePageModel::retryConnection() { initializeGame(); }

void OnlineGamePageModel::resetBoardForNewGame(bool isBlind) {
    // Makes the next state that carries a FEN count as a first load, so the start position set
    // here is replaced by the server's.
    boardInitialized_ = false;
    // The flag and the board are tested separately, as either alone could differ from the wanted
    // mode; newBoard() sets both.
    if (isBlind != currentIsBlindChess_ || isBlind != board_->isHiddenMode()) newBoard(isBlind);
    try {
        board_->loadFromFen(isBlind ? onlinepage::kHiddenStartFen : onlinepage::kStandardStartFen, isBlind);
    } catch (const std::exception& e) {
        log(QStringLiteral("Error loading FEN: ") + QString::fromUtf8(e.what()));
    }
    // Runs after the load, so nothing the load may have recorded or marked remains in the new
    // game.
    clearBoardHistory();
    pendingMoveUci_.reset();
    cancelPendingMoveTimer();
    emit redrawRequested();
}

// ---------------------------------------------------------------- screen

OnlineScreenPlan OnlineGamePageModel::plan() const {
    // Nothing is stored: the plan is worked out at each call, so a view has to ask again after
    // stateApplied or redrawRequested.
    return planFor(state(), args_.autoMatch, moveFailureMessage_, showResultDialog_);
}

std::optional<RoomChatMessage> OnlineGamePageModel::latestOwnMessage() const {
    // The namespace is needed here, because inside the class the plain name would find the member
    // itself and not the free function.
    return onlinepage::latestOwnMessage(state().chatMessages, ownId());
}

std::optional<RoomChatMessage> OnlineGamePageModel::latestOpponentMessage() const {
    return onlinepage::latestOpponentMessage(state().chatMessages, ownId());
}

std::optional<RoomChatMessage> OnlineGamePageModel::latestSpectatorMessage() const {
    return onlinepage::latestSpectatorMessage(state().chatMessages);
}

}  // namespace pelvaro

#include "moc_online_game_page_model.cpp"
