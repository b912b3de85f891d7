#pragma once

// The Studio's play mode: the composed position played out with the engine
// on none, one or both sides, undo, play again, the puzzle start and the
// game-over notice. It drives the create-board play engine, which asks the
// server's engine (or the built-in one) and plays on the Studio's board.

#include "engine/builtin_engine.h"
#include "engine/create_play_engine.h"
#include "rules/engine_bridge.h"
#include "shared/media/sound_service.h"
#include "shared/move_list/move_history_entry.h"

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

namespace pelvaro {

class ProviderContainer;
class XiangqiCreate;
struct StudioKeptWork;

class StudioPlay : public QObject, public CreatePlayPage {
    Q_OBJECT
public:
    struct Hooks {
        std::function<bool()> connected;  // the WebSocket is up
        std::function<std::shared_ptr<ChessEngineService>()> engine;
        std::function<void(SoundEffect)> playSound;
        int gameOverDelayMs = 2000;
    };

    StudioPlay(XiangqiCreate& page, Hooks hooks, QObject* parent = nullptr);
    ~StudioPlay() override;
    // The app's hooks: the container's WebSocket, engine and sounds.
    static Hooks hooksFrom(ProviderContainer& container);

    CreatePlayEngine& engine() { return *engine_; }

    // ---- entering ----
    void startPlay(bool redIsAi, bool blackIsAi, double thinkSeconds);
    void startPuzzle(const QString& fen);
    // The back action has left play mode.
    void onLeft();
    // The game as it stands, for the page's return; and the game taken back
    // (false when its start no longer loads).
    void keep(StudioKeptWork& work) const;
    bool resume(const StudioKeptWork& work);

    // ---- actions ----
    void onBoardMove();  // a move the board just made by the rules
    void undo();
    void restart();
    void setAiRed(bool ai);
    void setAiBlack(bool ai);
    void setRedTime(double s);
    void setBlackTime(double s);
    void tapHistory(int index);

    QList<MoveHistoryEntry> moveEntries() const;
    std::optional<int> highlightedRow() const { return highlighted_; }
    bool sideToMoveIsAi() const;

    // ---- CreatePlayPage ----
    bool isMounted() const override { return true; }
    bool playMode() const override;
    bool aiPlaysRed() const override { return redAi_; }
    bool aiPlaysBlack() const override { return blackAi_; }
    double redThinkSeconds() const override { return redSeconds_; }
    double blackThinkSeconds() const override { return blackSeconds_; }
    bool aiThinking() const override { return thinking_; }
    void setAiThinking(bool thinking) override;
    bool gameOverShown() const override { return gameOverShown_; }
    EngineBridge* gameBridge() override { return game_.get(); }
    BuiltinEngine& moveGenEngine() override { return lister_; }
    BoardState& boardState() override;
    int gameGeneration() const override { return generation_; }
    bool maybeShowGameOver() override;
    void clearAnalysisResult() override;

signals:
    void changed();
    // The game-over notice is due: its title key is "game_over_title".
    void gameOverPopup(const QString& messageKey);

private:
    void makeGame(const QString& fen, const QString& errorText);
    void resyncGame(const QString& errorText);
    void play(SoundEffect effect);

    XiangqiCreate& page_;
    Hooks hooks_;
    std::unique_ptr<CreatePlayEngine> engine_;
    BuiltinEngine lister_;
    std::unique_ptr<EngineBridge> game_;
    QString startFen_;
    QTimer gameOverTimer_;
    QString pendingKey_;
    bool redAi_ = false;
    bool blackAi_ = false;
    double redSeconds_ = 2.0;
    double blackSeconds_ = 2.0;
    bool thinking_ = false;
    bool gameOverShown_ = false;
    int generation_ = 0;
    std::optional<int> highlighted_;
};

}  // namespace pelvaro
