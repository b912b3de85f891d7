#pragma once

// Everything the online game page knows and does without a widget: its own
// board kept in step with the controller's state, the player's optimistic
// move with its confirmation or rollback, the result stages, the offers and
// their message bars, and what the screen shows in each phase. The page
// widget only draws this and forwards input, so the tests drive it with
// states or with a real controller.

#include "core/provider_container.h"
#include "online/game_result_dialog.h"
#include "online/online_game_state.h"
#include "rules/board_state.h"
#include "shared/media/sound_service.h"
#include "shared/move_list/move_history_entry.h"
#include "shell/popups/popup_types.h"
#include "shell/route_table.h"

#include <QFuture>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

namespace pelvaro {

class OnlineClock;
class V2Controller;

PELVARO_ENUM(MessageBarRole, tertiary, primary, outline, error)

// One applied move as the move list keeps it.
struct PageMoveData {
    QString fen;  // the board's position after the move
    QString uci;
    int fromRow = 0, fromCol = 0, toRow = 0, toCol = 0;
};

// Which layers the screen stacks for a state (bottom to top).
struct OnlineScreenPlan {
    bool connectionErrorScreen = false;  // shown instead of the game layout
    bool actionBar = false;
    bool searchPanel = false;
    bool matchReady = false;
    bool reconnectOverlay = false;
    bool fatalScreen = false;
    bool errorOverlay = false;
    bool resultDialog = false;
    bool rematchCard = false;
    bool operator==(const OnlineScreenPlan&) const = default;
};

// The texts of the screen that never change language, and its pure rules.
namespace onlinepage {
// The layers for a state: `autoMatch` from the route, the text of a refused
// own move (a bar, never the room's error overlay) and the dialog stage.
OnlineScreenPlan planFor(const OnlineGameState& s, bool autoMatch, const std::optional<QString>& moveFailure,
                         bool showResultDialog);
// The chat messages beside the panels for the own id.
std::optional<RoomChatMessage> latestOwnMessage(const QList<RoomChatMessage>& messages, const QString& ownId);
std::optional<RoomChatMessage> latestOpponentMessage(const QList<RoomChatMessage>& messages, const QString& ownId);
std::optional<RoomChatMessage> latestSpectatorMessage(const QList<RoomChatMessage>& messages);
inline const QString kStandardStartFen =
    QStringLiteral("rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w - - 0 1");
inline const QString kHiddenStartFen = QStringLiteral(
    "uuuukuuuu/9/1u5u1/u1u1u1u1u/9/9/U1U1U1U1U/1U5U1/9/UUUUKUUUU w - - 0 1 "
    "rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR");

// Seconds the match-ready ring starts from: (ready time or now) − now + 5 s, within 0…5.
double matchReadyStartSeconds(std::optional<qint64> matchReadyAtMs, qint64 nowMs);
// What the ring's centre shows for a value: raised to the next whole number.
int matchReadyShownNumber(double seconds);
// Seconds left of the reconnect window, raised to the next whole number; 0 once passed.
int reconnectSecondsLeft(qint64 deadlineMs, qint64 nowMs);
QString reconnectLine(std::optional<qint64> deadlineMs, qint64 nowMs);
struct FatalLook {
    QString title;
    QString message;
    bool orange = false;  // the room is gone (else the error colour)
};
FatalLook fatalLook(const QString& endReason);
// The room configuration a route asks for (defaults for what it lacks).
RoomConfig roomConfigFromRoute(const OnlineGameArgs& args);
// The result video's effect for the own colour; none for a draw.
std::optional<bool> resultVideoIsWin(const RoomGameResult& result, const std::optional<QString>& myColor);
// The dialog's data from a state and the breakdown wait.
GameResultSummary buildResultSummary(const OnlineGameState& s, bool breakdownTimedOut, bool vietnamese);
// "a0" style text of a square (file letter, rank 9 − row).
QString squareText(const BoardSquare& square);
// The board field of a FEN (its first field).
QString placementOf(const QString& fen);
}  // namespace onlinepage

class OnlineGamePageModel : public QObject {
    Q_OBJECT
public:
    // The last message bar text in the current language, when it came in both.
    QString barTextIn(bool vietnamese, const QString& shown) const {
        if (shown != barPair_.first && shown != barPair_.second) return shown;
        return vietnamese ? barPair_.first : barPair_.second;
    }
    static constexpr qint64 kPendingMoveMs = 12000;
    static constexpr qint64 kBreakdownWaitMs = 10000;
    static constexpr int kBarAnswerMs = 2000;
    static constexpr int kBarMoveFailureMs = 3000;
    static constexpr int kBarStartErrorMs = 4000;

    using Confirmer = std::function<QFuture<PopupResult>(const PopupConfig&)>;
    // (location, extra, push on top) — the router by default.
    using Navigator = std::function<void(const QString&, const QVariant&, bool)>;

    OnlineGamePageModel(ProviderContainer& container, OnlineGameArgs args, QObject* parent = nullptr);
    ~OnlineGamePageModel() override;

    // The page's start: listens to the controller, catches up with a game in
    // progress, then starts the controller (not awaited).
    void start();
    // Stops listening and cancels the timers; nothing runs afterwards.
    void dispose();
    bool isDisposed() const { return disposed_; }

    // Hooks for the widget (and the tests): a view for popups and the review
    // prompt, the confirmation popups and the navigation.
    void setView(QWidget* view) { view_ = view; }
    void setConfirmer(Confirmer confirmer) { confirmer_ = std::move(confirmer); }
    void setNavigator(Navigator navigator) { navigator_ = std::move(navigator); }

    V2Controller& controller() const;
    const OnlineGameState& state() const;
    const OnlineGameArgs& args() const { return args_; }
    QString ownId() const;

    // ---- The board ----
    BoardState& board() { return *board_; }
    const BoardState& board() const { return *board_; }
    bool isBlindChess() const { return currentIsBlindChess_; }
    bool boardInitialized() const { return boardInitialized_; }
    const QSet<BoardSquare>& revealedPositions() const { return revealedPositions_; }
    const std::optional<QString>& pendingMoveUci() const { return pendingMoveUci_; }
    bool isPendingTimerRunning() const { return pendingMoveTimer_ != 0; }
    QList<MoveHistoryEntry> moveEntries() const;
    // What the list's rows are made of: the earlier moves, then the board's history.
    const QList<MoveRecord>& earlierMoveRecords() const { return baseRecords_; }
    // The moves the board has taken from the server, in order.
    const QStringList& appliedMoves() const { return appliedMoves_; }
    bool isResyncInFlight() const { return resyncInFlight_; }

    // The board's move callback: shows the move at once and sends it; false when refused here.
    bool onBoardMove(BoardSquare from, BoardSquare to);
    void rollbackOptimisticMove();

    // ---- Result stages and offers ----
    bool showResultVideo() const { return showResultVideo_; }
    bool showResultDialog() const { return showResultDialog_; }
    bool gamesPlayedCounted() const { return gamesPlayedCounted_; }
    bool breakdownTimedOut() const { return breakdownTimedOut_; }
    // The video the board shows now (none when no video is due): win or lose.
    std::optional<bool> resultVideoWin() const;
    void onResultVideoClosed();
    GameResultSummary resultSummary() const;

    void offerDraw();
    void acceptDraw();
    void declineDraw();
    void requestExtension();
    void dismissExtension();
    void acceptRematch();
    void declineRematch();
    void requestRematch();
    void openAnalysis();

    // ---- The page's flows ----
    void confirmResign();
    void confirmLeave();
    void cancelSearch();
    void goHome();
    void leaveAndGoHome();
    void goHomeAfterGame();
    void findNewGameAfterGame();
    void retryConnection();
    void resetBoardForNewGame(bool isBlind);

    // ---- What the screen shows ----
    OnlineScreenPlan plan() const;
    std::optional<RoomChatMessage> latestOwnMessage() const;
    std::optional<RoomChatMessage> latestOpponentMessage() const;
    std::optional<RoomChatMessage> latestSpectatorMessage() const;
    qint64 nowMs() const;

    // ---- Steps, public for the tests that drive them with states ----
    void _onControllerStateChanged(const std::optional<OnlineGameState>& previous, const OnlineGameState& next);
    void _onControllerChanged(const OnlineGameState& s);
    void _forceSyncBoard();
    bool _applyServerMove(const QString& move);
    void _confirmPendingMove(const QString& move);
    void _handleMoveError(const QString& error);
    void _onPendingMoveTimeout();
    void _playLastMoveSound();
    void _revealPieceAt(const BoardSquare& square, PieceType type);
    void _handlePhaseChange(std::optional<GamePhase> previous, GamePhase next, const OnlineGameState& s);

signals:
    // The board, the list or a stage changed: the page redraws.
    void redrawRequested();
    // The screen's data changed with the controller's state.
    void stateApplied();
    void messageBar(const QString& text, pelvaro::MessageBarRole role, int durationMs);
    void soundRequested(pelvaro::SoundEffect effect);

private:
    void newBoard(bool hidden);
    void loadForced(const QString& fen);
    void rebuildRevealedFromBoard();
    void markLastMove(const QStringList& moves);
    void appendMoveData(const QString& uci);
    void clearBoardHistory();
    // The list of a game joined in progress (or after a resync): the moves
    // replayed on a scratch board; adopted as the board when it reaches the
    // state's position.
    bool rebuildFromMoves(const OnlineGameState& s, bool adoptBoard);
    // Brings missing moves onto the board when the new history extends what
    // it holds; false when the histories diverge or the result differs.
    bool catchUp(const OnlineGameState& s);
    void requestResync();
    // The board's moves are the state's, in the same order (a pending own move aside).
    bool sameOrder(const QStringList& moves) const;
    void cancelPendingMoveTimer();
    void resultSteps(const OnlineGameState& s);
    void offerSteps(const OnlineGameState& s);
    void breakdownSteps(const OnlineGameState& s);
    void bar(const char* id, MessageBarRole role, int ms);
    void barText(const QString& text, MessageBarRole role, int ms);
    std::pair<QString, QString> barPair_;
    void play(SoundEffect effect);
    void navigate(const QString& location, const QVariant& extra = {}, bool push = false);
    QFuture<PopupResult> confirm(const PopupConfig& config);
    bool vietnamese() const;
    void initializeGame();
    void startMatchmakingFromRoute();
    bool routeHasMatchSettings() const;
    int occupiedSquares() const;

    ProviderContainer& container_;
    OnlineGameArgs args_;
    std::shared_ptr<OnlineClock> clock_;
    ProviderSubscription subscription_;
    ProviderSubscription figuresSubscription_;
    QPointer<QWidget> view_;
    Confirmer confirmer_;
    Navigator navigator_;
    bool started_ = false;
    bool disposed_ = false;

    std::unique_ptr<BoardState> board_;
    bool currentIsBlindChess_ = false;
    bool boardInitialized_ = false;
    std::optional<QString> pendingMoveUci_;
    int pendingMoveTimer_ = 0;
    std::optional<QString> fenBeforeOptimisticMove_;
    QList<PageMoveData> moveData_;
    QStringList appliedMoves_;
    QList<MoveRecord> baseRecords_;  // moves the list shows before the board's own history
    QSet<BoardSquare> revealedPositions_;
    bool resyncInFlight_ = false;
    std::optional<QString> moveFailureMessage_;

    bool lastDrawOffer_ = false, lastRematchRequest_ = false, lastWaitingForRematch_ = false,
         lastRematchDeclined_ = false;
    bool showResultVideo_ = false, showResultDialog_ = false;
    bool sawPlaying_ = false, gamesPlayedCounted_ = false;
    int breakdownTimer_ = 0;
    bool breakdownTimedOut_ = false;
    int changeCount_ = 0;
    std::optional<OnlineGameState> dialogState_;  // the state when the dialog opened
};

}  // namespace pelvaro
