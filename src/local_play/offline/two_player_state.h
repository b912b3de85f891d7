#pragma once

// The game state behind the two pages on which two people play at one
// screen: the board, the clock, the end of the game and the move list rows,
// without widgets. The page builds the views and opens the dialogs.

#include "local_play/offline/local_game.h"
#include "local_play/offline/local_game_clock.h"
#include "rules/board_state.h"
#include "shared/media/sound_service.h"
#include "shared/move_list/move_history_entry.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

namespace pelvaro {

// What the pages take from outside, replaceable in tests.
struct LocalPlayHooks {
    ClockTimerFactory timers;                    // empty: a QTimer
    int resultDelayMs = 2000;                    // from the end to the result dialog
    std::function<void(SoundEffect)> playSound;  // empty: the sound service of the container
    // One more game played: the app points it at the review prompt's counter.
    std::function<void()> countGamePlayed;
};

// The rows of the two-player page: the revealed type when known, face-down
// when the recorded type is unknown, with the type before the move and the move text.
QList<MoveHistoryEntry> offlineMoveEntries(const QList<MoveRecord>& history);
// The rows of the hidden-piece page: face-down when the record says so (or
// its notation begins with "U" or "u").
QList<MoveHistoryEntry> hiddenOfflineMoveEntries(const QList<MoveRecord>& history);

// The sound of a played move by its notation: "#" game end, "!" check, a capture, else a move.
SoundEffect moveSoundFor(const MoveRecord& record);
// The result sound by the winner, from Red's side.
SoundEffect resultSoundFor(GameResult winner);

class TwoPlayerGameState : public QObject {
    Q_OBJECT
public:
    ~TwoPlayerGameState() override;

    BoardState& board() { return *board_; }
    const BoardState& board() const { return *board_; }
    LocalGameClock& clock() { return clock_; }
    const LocalGameClock& clock() const { return clock_; }
    bool isRedTurn() const { return clock_.isRedTurn(); }
    bool isGameOver() const { return gameOver_; }
    std::optional<int> selectedMoveIndex() const { return selected_; }
    std::optional<GameOverResult> lastResult() const { return result_; }
    bool isResultPending() const { return resultTimer_.isActive(); }
    virtual QList<MoveHistoryEntry> moveEntries() const = 0;

    // The board view's move; false (and nothing happens) when the rules refuse it.
    bool onBoardMove(BoardSquare from, BoardSquare to);
    void selectMove(int index);
    void endGame(const GameOverResult& result);
    // Not over, Red to move, full clocks, a fresh board of the same rule set; the clock
    // stands until a time control is applied.
    void restart();
    // A new time control with full clocks; the clock starts.
    void applyTimeControl(bool unlimited, qint64 startTimeMs, qint64 incrementMs);
    // Sounds and counters go through the container of this widget's window.
    void setContext(QObject* context) { context_ = context; }
    void playSound(SoundEffect effect);

signals:
    void changed();
    // The board was replaced or reset: the view forgets its selection.
    void boardReset();
    // 2 s after the end: the page opens its result dialog.
    void resultDue(const pelvaro::GameOverResult& result);

protected:
    TwoPlayerGameState(std::unique_ptr<BoardState> board, LocalGameClock::Settings clock, LocalPlayHooks hooks,
                       QString logTag, QString fenLinePrefix, QObject* parent);
    void replaceBoard(std::unique_ptr<BoardState> board);

private:
    void logPerspectiveFens();

    std::unique_ptr<BoardState> board_;
    LocalPlayHooks hooks_;
    LocalGameClock clock_;
    QString logTag_;
    QString fenLinePrefix_;
    bool gameOver_ = false;
    std::optional<int> selected_;
    std::optional<GameOverResult> result_;
    QTimer resultTimer_;
    QPointer<QObject> context_;
};

// "/offline/xiangqi": standard or hidden-piece, 10 minutes and no increment
// until the setup dialog says otherwise; pauses in the background.
class OfflineXiangqiState : public TwoPlayerGameState {
    Q_OBJECT
public:
    explicit OfflineXiangqiState(QString routeFen = {}, LocalPlayHooks hooks = {}, QObject* parent = nullptr);

    const QString& routeFen() const { return routeFen_; }
    QList<MoveHistoryEntry> moveEntries() const override;
    LocalGameResult localResult() const;
    // The setup dialog's answer: its time control, and a new board (with the
    // route's FEN tried on it) when the rule set changed.
    void applySetup(bool hidden, bool unlimited, qint64 mainTimeMs, qint64 incrementMs);

private:
    void loadRouteFen();
    QString routeFen_;
};

// "/offline/xiangqi-hidden": hidden-piece only, 5 minutes and 3 s; keeps
// counting in the background.
class HiddenOfflineState : public TwoPlayerGameState {
    Q_OBJECT
public:
    explicit HiddenOfflineState(LocalPlayHooks hooks = {}, QObject* parent = nullptr);

    QList<MoveHistoryEntry> moveEntries() const override;
    // "∞" untimed, else minutes "|" seconds.
    QString timeControlLabel() const;
};

}  // namespace pelvaro
