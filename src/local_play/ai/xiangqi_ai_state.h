#pragma once

// The state behind the AI game page, without widgets: the board, the clock,
// the engine's turn, undo, reset, hints, puzzles and the end of the game with
// its stored progress. The page builds the views, the dialogs and the video.

#include "engine/ai_move_chooser.h"
#include "local_play/ai/ai_opponent.h"
#include "local_play/offline/local_game.h"
#include "local_play/offline/local_game_clock.h"
#include "rules/board_state.h"
#include "shared/media/game_result_video_overlay.h"
#include "shared/media/sound_service.h"
#include "shared/move_list/move_history_entry.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

namespace pelvaro {

class AiProgressStorage;

// What the page is opened with.
struct XiangqiAiPageArgs {
    std::optional<AiOpponent> opponent;
    std::optional<QString> initialFen;
    bool isPracticeMode = true;
    bool isOfflineLevel = false;
    std::optional<int> offlineLevel;
    bool isPuzzleMode = false;
    std::optional<QString> title;
    QStringList puzzleMoves;
    std::optional<QString> fromRoute;
    std::optional<QString> bookTitle;
    // Both languages of the two titles where the library sends them: a language
    // switch retitles the page.
    QString titleVi, titleEn, bookTitleVi, bookTitleEn;
    std::optional<QString> shownTitle() const;      // in the app's language, else "title"
    std::optional<QString> shownBookTitle() const;  // in the app's language, else "bookTitle"
};

// The puzzle route's extra: {"title" (default "Cờ thế"), "bookTitle", "fen", "moves", "fromRoute"},
// with "titleVi", "titleEn", "bookTitleVi", "bookTitleEn" where the library knows both languages.
XiangqiAiPageArgs puzzleArgs(const QVariant& extra);

// What the page takes from outside; tests replace every part.
struct XiangqiAiHooks {
    ClockTimerFactory timers;                    // empty: a QTimer
    std::function<void(SoundEffect)> playSound;  // empty: the container's sound service
    std::function<void()> countGamePlayed;       // empty: the container's review prompt counter
    std::shared_ptr<AiProgressStorage> progress; // empty: the container's
    AiMoveChooser::ConnectedCheck connected;     // empty: the container's WebSocket
    AiMoveChooser::EngineSource engine;          // empty: the container's engine wrapper
    AiMoveChooser::BuiltInRunner builtIn;        // empty: the built-in engine's worker
    std::optional<AiMoveTiming> moveTiming;
    int drawDialogDelayMs = 2000;
    std::optional<int> puzzleReplyDelayMs;  // none: clamp(think time of the level, 500, 3000)
};

class XiangqiAiPageState : public QObject, public AiMovePage {
    Q_OBJECT
public:
    static constexpr quint32 kHintColor = 0xFF4CAF50;

    XiangqiAiPageState(XiangqiAiPageArgs args, XiangqiAiHooks hooks, QObject* context, QObject* parent = nullptr);
    ~XiangqiAiPageState() override;

    const XiangqiAiPageArgs& args() const { return args_; }
    // Clamped to 1..20, 1 when missing.
    int offlineDepth() const;
    bool isPuzzleMode() const { return args_.isPuzzleMode; }

    LocalGameClock& clock() { return clock_; }
    const LocalGameClock& clock() const { return clock_; }
    bool redToMove() const { return clock_.isRedTurn(); }
    bool aiPlaysRed() const { return aiPlaysRed_; }
    bool isAiTurn() const { return redToMove() == aiPlaysRed_; }
    bool isAiThinking() const { return isAiThinking_; }
    const std::optional<QString>& startFen() const { return startFen_; }
    std::optional<int> selectedMoveIndex() const { return selected_; }
    const std::optional<LocalGameResult>& result() const { return result_; }
    std::optional<GameResultVideoEffect> resultVideo() const { return resultVideo_; }
    bool playerWon() const { return playerWon_; }
    int puzzleSolutionIndex() const { return puzzleSolutionIndex_; }
    AiMoveChooser& chooser() { return *chooser_; }
    QList<MoveHistoryEntry> moveEntries() const;

    // Which buttons the control bar shows and whether each is on.
    bool canUndo() const;
    bool canHint() const;

    // The page's operations.
    bool onBoardMove(BoardSquare from, BoardSquare to);
    void selectMoveRow(int index);
    // The set-up dialog's answer.
    void applyGameConfig(bool unlimited, qint64 mainTimeMs, qint64 incrementMs);
    void resetGame();
    // Practice: back to the player's turn (one or two plies); false with nothing to take back.
    bool undoMove();
    void showHint();
    bool undoPuzzleMove();
    void reloadBoard();
    void showPuzzleHint();
    int matchedSolutionDepth() const;
    void onGameEnd(const GameOverResult& end);
    // The dialog is opened by the page; these keep the once-per-game rule.
    bool takeResultDialog();
    void clearResultVideo();

    // AiMovePage
    bool isMounted() const override { return mounted_; }
    bool isGameOver() const override { return gameOver_; }
    bool isOfflineMode() const override { return args_.isOfflineLevel; }
    std::optional<int> catalogueLevel() const override;
    std::optional<int> offlineLevel() const override;
    std::optional<int> catalogueBuiltInDepth() const override;
    bool aiThinking() const override { return isAiThinking_; }
    void setAiThinking(bool thinking) override;
    BoardState& boardState() override { return *board_; }
    const BoardState& boardState() const { return *board_; }
    void clearBoardSelection() override { emit selectionCleared(); }
    int gameGeneration() const override { return generation_; }
    void afterMove() override;
    void checkGameEnd() override;
    void playMoveSound() override;

    void setMounted(bool mounted) { mounted_ = mounted; }
    void playSound(SoundEffect effect);
    // The last notice in the language in force (a shown snack bar follows a language switch).
    QString noticeText() const;

signals:
    void changed();
    void selectionCleared();
    // A message for a snack bar and how long it stays.
    void notice(const QString& text, int ms);
    // The end of a game with a result video: the page lays it over the board.
    void resultVideoDue(pelvaro::GameResultVideoEffect effect);
    // 2 s after a draw, or when the video has closed.
    void resultDialogDue();

private:
    // `textId`: a QT_TRID_NOOP id, read again in the language in force.
    void emitNotice(const char* textId, int ms);
    void loadStart();
    void raiseGeneration();
    void schedulePuzzleSolutionReply();
    void requestPuzzleBestMove();
    void onPuzzleMoveApplied();
    // An engine move for a hint or a puzzle reply: server first (within the
    // time, level optional), else the built-in engine; dropped when the game
    // moved on meanwhile.
    void askEngine(int moveTimeMs, std::optional<int> level, std::optional<int> depth,
                   std::function<void(std::optional<QString> move, std::optional<QString> error)> done);
    void storeProgress(bool playerWin, LocalGameResult& result);
    std::optional<int> solutionDepthOf(int plies) const;

    XiangqiAiPageArgs args_;
    XiangqiAiHooks hooks_;
    QPointer<QObject> context_;
    std::unique_ptr<BoardState> board_;
    LocalGameClock clock_;
    std::unique_ptr<AiMoveChooser> chooser_;
    bool mounted_ = true;
    const char* noticeId_ = nullptr;
    bool aiPlaysRed_ = false;
    bool isAiThinking_ = false;
    bool gameOver_ = false;
    std::optional<QString> startFen_;
    std::optional<int> selected_;
    std::optional<LocalGameResult> result_;
    std::optional<GameResultVideoEffect> resultVideo_;
    bool playerWon_ = false;
    bool resultDialogShown_ = false;
    int puzzleSolutionIndex_ = 0;
    int generation_ = 0;
    int soundedPly_ = -1;
    QString soundedUci_;
    QTimer resultTimer_;
    QTimer puzzleTimer_;
};

}  // namespace pelvaro
