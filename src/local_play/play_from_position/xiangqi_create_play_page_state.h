#pragma once

// The play-from-position page's state ("/create-play/xiangqi"): a game from
// any position with the server's engine on none, one or both sides, hints
// with the expected reply, undo, restart and flip. Headless: the page widget
// draws it and forwards the user's actions. An engine or hint reply is only
// applied while the board still shows the position it was asked for. The
// engine's turns are the shared play engine's (engine/create_play_engine.h),
// with this page's waits and its engine tasks as the only move source.

#include "engine/builtin_engine.h"
#include "engine/create_play_engine.h"
#include "rules/board_state.h"
#include "shared/media/sound_service.h"
#include "shared/move_list/move_history_entry.h"
#include "shell/route_table.h"

#include <QFuture>
#include <QObject>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

#include <nlohmann/json.hpp>

namespace pelvaro {

class ProviderContainer;

class XiangqiCreatePlayPageState : public QObject, public CreatePlayPage {
    Q_OBJECT
public:
    using Json = nlohmann::ordered_json;

    struct Timing {
        int bothSidesDelayMs = 200;  // before each move when the engine plays both sides
        int chainDelayMs = 150;      // between consecutive engine moves
        int pulseMs = 600;           // the engine's from square pulses before its move
        int hintReplyWaitMs = 700;   // between the hint's two arrows
        int gameOverDelayMs = 2000;
    };
    struct Hooks {
        std::function<QFuture<Json>(Json&)> request;  // an engine task; fails when not connected
        std::function<void(SoundEffect)> playSound;
        // The board view shows the engine's move (its from square pulses); optional.
        std::function<void(BoardSquare from, BoardSquare to)> showMoveHint;
        std::function<void()> clearBoardSelection;
        Timing timing;
    };
    static Hooks hooksFrom(ProviderContainer& container);

    XiangqiCreatePlayPageState(CreatePlayArgs args, Hooks hooks, QObject* parent = nullptr);
    ~XiangqiCreatePlayPageState() override;

    // Loads the start FEN; after the first frame the engine moves when it
    // plays the side to move. False (and `invalidFen`) for a FEN that fails.
    bool start();

    // ---- engine replies ----
    static std::optional<QString> extractBestMoveUci(const Json& reply);
    static std::optional<QString> extractPonderMove(const Json& reply);
    // The side to move's thinking time as "movetime".
    Json moveRequest(const QString& fen) const;
    static Json moveRequest(const QString& fen, int thinkMs);
    static Json replyRequest(const QString& fen);

    // ---- actions ----
    // The engine moves when it plays the side to move.
    void maybeAutoPlay();
    void onUserMove(BoardSquare from, BoardSquare to);
    void onUndo();
    void onHint();
    void resetGame();
    void onFlip();
    void selectRow(int row);
    void setAiRed(bool on);
    void setAiBlack(bool on);
    void setRedTime(double s);
    void setBlackTime(double s);
    void onNoEngineSide();
    bool checkGameEnd();

    // ---- state ----
    BoardState& board() { return state_; }
    const BoardState& board() const { return state_; }
    QString startFen() const { return args_.fen.value_or(QString()); }
    int historyVersion() const { return historyVersion_; }
    std::optional<int> selectedRow() const { return selectedRow_; }
    bool hintLoading() const { return hintLoading_; }
    bool flipped() const { return flipped_; }
    bool aiRed() const { return aiRed_; }
    bool aiBlack() const { return aiBlack_; }
    double redTime() const { return redTime_; }
    double blackTime() const { return blackTime_; }
    bool aiThinking() const override { return aiThinking_; }
    bool gameOverHandled() const { return gameOverHandled_; }
    CreatePlayEngine& engine() { return *engine_; }
    bool busy() const { return hintLoading_ || aiThinking_; }
    bool enginesTurn() const { return state_.isRedToMove() ? aiRed_ : aiBlack_; }
    QList<MoveHistoryEntry> moveRows() const;
    QString analysisLocation() const;

    // ---- CreatePlayPage ----
    bool isMounted() const override { return true; }
    bool playMode() const override { return true; }
    bool aiPlaysRed() const override { return aiRed_; }
    bool aiPlaysBlack() const override { return aiBlack_; }
    double redThinkSeconds() const override { return redTime_; }
    double blackThinkSeconds() const override { return blackTime_; }
    void setAiThinking(bool thinking) override;
    bool gameOverShown() const override { return gameOverHandled_; }
    EngineBridge* gameBridge() override { return nullptr; }
    BuiltinEngine& moveGenEngine() override { return lister_; }
    BoardState& boardState() override { return state_; }
    int gameGeneration() const override { return generation_; }
    bool maybeShowGameOver() override { return checkGameEnd(); }
    void clearAnalysisResult() override;
    void showEngineMove(const BoardSquare& from, const BoardSquare& to) override;

signals:
    void changed();
    void snack(const QString& text);
    void invalidFen();
    void gameOverPopup(const QString& messageKey);

private:
    void clearThinking();
    void after(int ms, std::function<void()> fn);
    QFuture<std::optional<QString>> engineMove(const QString& fen, int thinkMs);
    void finishHint(quint64 run);
    void play(SoundEffect e);

    CreatePlayArgs args_;
    Hooks hooks_;
    BoardState state_;
    QTimer gameOverTimer_;
    QString pendingKey_;
    int historyVersion_ = 0;
    std::optional<int> selectedRow_;
    bool hintLoading_ = false;
    bool flipped_ = false;
    bool aiRed_ = false;
    bool aiBlack_ = false;
    double redTime_ = 5;
    double blackTime_ = 5;
    bool aiThinking_ = false;
    bool gameOverHandled_ = false;
    quint64 hintRun_ = 0;
    int generation_ = 0;  // raised by undo and restart
    BuiltinEngine lister_;
    std::unique_ptr<CreatePlayEngine> engine_;
};

}  // namespace pelvaro
