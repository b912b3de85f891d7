#pragma once

// The online game page: draws an OnlineGamePageModel and forwards input to
// it. The board, both player panels, the move list and the layers of the
// phases (search, match ready, reconnect, errors, prompt, result, rematch)
// are composed here; all the decisions live in the model.

#include "core/provider_container.h"
#include "online/online_game_page_model.h"

#include <QPointer>
#include <QWidget>

class QBoxLayout;
class QLabel;
class QPainter;
class QTimer;

namespace pelvaro {

class AnimatedStatChip;
class BubbleHolder;
class GameActionBar;
class GameResultDialog;
class GameResultVideoOverlay;
class MatchmakingSearchPanel;
class MoveHistoryPanel;
class PlayerInfoCard;
class PlayerPanel;
class XiangqiBoardV2;
struct BoardColumnSplit;

namespace gameview {
class PaintedBox;
}

// The veil of one phase: a title, lines, a ring or an icon and its buttons.
class OnlinePhaseLayer : public QWidget {
    Q_OBJECT
public:
    struct Button {
        QString label;
        QColor color;
        std::function<void()> onTap;
    };
    struct Look {
        qreal veil = 0.8;
        uint icon = 0;
        QColor iconColor;
        QString title;
        QColor titleColor;  // the card's own ink when not set
        QStringList lines;
        QString accentLine;  // drawn in the accent colour under the title
        QColor accentColor;
        bool ring = false;   // the match-ready countdown ring instead of the icon
        QList<Button> buttons;
    };
    explicit OnlinePhaseLayer(QWidget* parent = nullptr);
    void setLook(Look look);
    const Look& look() const { return look_; }
    // The ring counts down from `seconds` (0…5) over that many seconds.
    void startRing(double seconds);
    double ringValue() const;
    int ringNumber() const;
    QList<QWidget*> buttons() const { return buttons_; }
    // Every text drawn (for the tests).
    QStringList texts() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeButtons();
    QRectF cardRect() const;
    Look look_;
    QList<QWidget*> buttons_;
    double ringStart_ = 0;
    qint64 ringStartedAt_ = 0;
    QTimer* ringTimer_;
};

class OnlineGamePageV2 : public QWidget {
    Q_OBJECT
public:
    OnlineGamePageV2(ProviderContainer& container, OnlineGameArgs args, QWidget* parent = nullptr);
    ~OnlineGamePageV2() override;

    OnlineGamePageModel& model() { return *model_; }

    // Parts, for the tests.
    XiangqiBoardV2* board() const { return board_; }
    PlayerPanel* ownPanel() const { return ownPanel_; }
    PlayerPanel* opponentPanel() const { return opponentPanel_; }
    MoveHistoryPanel* moveList() const { return moveList_; }
    AnimatedStatChip* spectatorChip() const { return chip_; }
    QWidget* menuButton() const;
    MatchmakingSearchPanel* searchPanel() const;
    OnlinePhaseLayer* matchReadyLayer() const { return visibleOrNull(matchReady_); }
    OnlinePhaseLayer* reconnectLayer() const { return visibleOrNull(reconnect_); }
    OnlinePhaseLayer* fatalLayer() const { return visibleOrNull(fatal_); }
    OnlinePhaseLayer* errorLayer() const { return visibleOrNull(errorOverlay_); }
    OnlinePhaseLayer* connectionErrorLayer() const { return visibleOrNull(connectionError_); }
    GameActionBar* actionBar() const;
    GameResultDialog* resultDialog() const;
    GameResultVideoOverlay* resultVideo() const;
    PlayerInfoCard* rematchCard() const;
    bool showsGameLayout() const;
    bool isLandscape() const { return landscape_; }
    QString messageBarText() const;
    // How many times the board and the move list were given new inputs.
    int boardBuilds() const { return boardBuilds_; }
    int listBuilds() const { return listBuilds_; }

    void openRoomChat();
    void openQuickChat();
    void openMenu();
    void shareGame();
    void showPlayerProfile(const QString& userId);
    void showSpectators();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    static OnlinePhaseLayer* visibleOrNull(OnlinePhaseLayer* layer) {
        return layer && layer->isVisible() ? layer : nullptr;
    }
    void render();
    void renderPanels(const OnlineGameState& s);
    void renderBoard(const OnlineGameState& s);
    void renderList(const OnlineGameState& s);
    void renderLayers(const OnlineGameState& s);
    void renderResult(const OnlineGameState& s);
    // The page less the prompt at its foot: where the game stands.
    QRect gameArea() const;
    int sideColumnWidth() const;
    BoardColumnSplit uprightSplit() const;
    void fitParts();
    // The board's drawn area, where the chat bubbles stand, in page coordinates.
    QRect bubbleLane() const;
    // Where in the lane a bubble wanted at `wanted` (window coordinates)
    // covers the fewest pieces and no other bubble.
    QRectF freeBubbleSpot(const QRectF& wanted, const BubbleHolder* self) const;
    void relayout();
    void freshPanels();
    // The page's ground, which is all that lies behind its player panels.
    void paintGround(QPainter& p) const;
    void giveGround(PlayerPanel* panel);
    // Lays the hidden page out and starts its panels' cards on the workers.
    void prepareCardsAhead();
    void allowBubbles();
    void rescale();
    void placeOverlays();
    void showBar(const QString& text, MessageBarRole role, int ms);
    // The bar's type, padding and fill at the scale and theme in force.
    void styleBar();

    ProviderContainer& container_;
    std::unique_ptr<OnlineGamePageModel> model_;
    bool landscape_ = false;
    QWidget* game_;
    QBoxLayout* root_ = nullptr;
    QWidget* topRow_;
    QWidget* sideColumn_;
    PlayerPanel* opponentPanel_;
    PlayerPanel* ownPanel_ = nullptr;
    AnimatedStatChip* chip_;
    gameview::PaintedBox* menu_;
    XiangqiBoardV2* board_;
    MoveHistoryPanel* moveList_;
    QPointer<MatchmakingSearchPanel> search_;
    OnlinePhaseLayer* matchReady_;
    OnlinePhaseLayer* reconnect_;
    OnlinePhaseLayer* fatal_;
    OnlinePhaseLayer* errorOverlay_;
    OnlinePhaseLayer* connectionError_;
    QPointer<GameActionBar> actionBar_;
    QPointer<GameResultDialog> dialog_;
    QPointer<GameResultVideoOverlay> video_;
    QPointer<PlayerInfoCard> rematchCard_;
    QLabel* bar_;
    QList<QRectF> bubblePieces_;  // board coordinates
    QTimer* barTimer_;
    MessageBarRole barRole_ = MessageBarRole::tertiary;
    QTimer* reconnectTimer_;
    bool wasMatchReady_ = false;
    quint64 boardVersion_ = 1, shownBoardVersion_ = 0;
    // The list's inputs when it was last given rows.
    bool listShown_ = false;
    bool shownListLandscape_ = false;
    bool listRows_ = false;  // an upright list tall enough for rows
    bool shownListPlaying_ = false;
    QList<MoveRecord> shownEarlier_, shownPlayed_;
    int boardBuilds_ = 0;
    int listBuilds_ = 0;
    bool rendering_ = false;
    bool renderAgain_ = false;
    std::optional<bool> shownDark_;
};

}  // namespace pelvaro
