#pragma once

// The two pages on which two people play at one screen: "/offline/xiangqi"
// (either rule set, optionally from a FEN) and "/offline/xiangqi-hidden".

#include "local_play/offline/two_player_state.h"

#include <QPointer>
#include <QWidget>

class QLabel;
class QPushButton;

namespace pelvaro {

class AppRouter;
class LocalClockBar;
class LocalGameShellPage;
class MoveHistoryPanel;
class XiangqiBoardV2;

// Board, clock bar and move list, laid out by the space they get: side by
// side when width / height > 1.1, else stacked.
class TwoPlayerGameArea : public QWidget {
    Q_OBJECT
public:
    static constexpr double kWideRatio = 1.1;
    static constexpr int kGap = 16;
    static constexpr double kStripHeight = 106.6;

    explicit TwoPlayerGameArea(TwoPlayerGameState* state, QWidget* parent = nullptr);

    static bool isWide(QSize size) { return size.height() > 0 && double(size.width()) / size.height() > kWideRatio; }
    static int sideColumnWidth(int width) { return qBound(250, width / 2, 400); }
    bool wide() const { return isWide(size()); }

    XiangqiBoardV2* board() const { return board_; }
    LocalClockBar* clockBar() const { return clock_; }
    MoveHistoryPanel* moveList() const { return moves_; }
    // The board view follows a replaced or reset board.
    void rebindBoard();
    void refresh();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void layoutChildren();
    TwoPlayerGameState* state_;
    XiangqiBoardV2* board_ = nullptr;
    LocalClockBar* clock_ = nullptr;
    MoveHistoryPanel* moves_ = nullptr;
    bool lastWide_ = false;
};

class TwoPlayerPage : public QWidget {
    Q_OBJECT
public:
    TwoPlayerGameArea* gameArea() const { return area_; }
    TwoPlayerGameState& game() const { return *state_; }
    QPushButton* resetButton() const { return reset_; }
    // Leaving: the route builder pops the router; tests listen.
    void leave();

signals:
    void leaveRequested();

protected:
    TwoPlayerPage(TwoPlayerGameState* state, QWidget* parent);
    void build(QWidget* header);
    void confirmReset(std::function<void()> onYes);
    void paintEvent(QPaintEvent* event) override;

    TwoPlayerGameState* state_;
    TwoPlayerGameArea* area_ = nullptr;
    QPushButton* reset_ = nullptr;
};

class OfflineXiangqi : public TwoPlayerPage {
    Q_OBJECT
public:
    explicit OfflineXiangqi(QString routeFen = {}, LocalPlayHooks hooks = {}, QWidget* parent = nullptr);
    ~OfflineXiangqi() override;

    OfflineXiangqiState& state() const { return *offline_; }
    QPushButton* backButton() const { return back_; }
    QPushButton* settingsButton() const { return settings_; }

    void openGameSetup();
    void restart();

private:
    void showResultDialog();
    OfflineXiangqiState* offline_;
    QPushButton* back_ = nullptr;
    QPushButton* settings_ = nullptr;
};

class HiddenOffline : public TwoPlayerPage {
    Q_OBJECT
public:
    explicit HiddenOffline(LocalPlayHooks hooks = {}, QWidget* parent = nullptr);
    ~HiddenOffline() override;

    HiddenOfflineState& state() const { return *hidden_; }
    QString titleText() const;
    QPushButton* fullScreenButton() const { return fullScreen_; }
    LocalGameShellPage* fullScreenView() const;

    void openConfiguration();
    void openFullScreen();
    void resetGame();
    void startNewGame();

private:
    void showResultDialog();
    void refreshTitle();
    HiddenOfflineState* hidden_;
    QLabel* title_ = nullptr;
    QLabel* timeControl_ = nullptr;
    QPushButton* fullScreen_ = nullptr;
    QPointer<LocalGameShellPage> shell_;
};

// Registers the two routes ("fen" of the first taken from the query, trimmed);
// `hooks` gives each new page its hooks (the app's games-played counter).
void installLocalPlayPages(AppRouter& router, std::function<LocalPlayHooks()> hooks = {});

}  // namespace pelvaro
