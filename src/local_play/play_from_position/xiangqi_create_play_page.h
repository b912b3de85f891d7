/*
 * Declares the page widget, which owns its state object and child widgets through Qt parentage and
 * keeps plain pointers to them. The public accessors hand out those same objects, so callers must
 * not delete them or use them after the page is gone.
 */
#pragma once

// "/create-play/xiangqi": the play-from-position page. App bar (back, title,
// Analyze, reset), the board, the move list, the engine-sides panel and the
// controls panel over `XiangqiCreatePlayPageState`.

#include "local_play/play_from_position/xiangqi_create_play_page_state.h"

#include <QPointer>
#include <QWidget>

class QLabel;
class QPushButton;
class QTimer;

namespace pelvaro {

class AppRouter;
class EngineSidesPanel;
class MoveHistoryPanel;
class PlayControlsPanel;
class ProviderContainer;
class XiangqiBoardV2;

class XiangqiCreatePlayPage : public QWidget {
    Q_OBJECT
public:
    static constexpr double kWideRatio = 1.1;
    // The comparison is strict: 1100 by 1000 is exactly 1.1 and counts as narrow, 1200 by 1000 is
    // wide. A height of zero is narrow and avoids the division.
    static bool isWide(QSize size) { return size.height() > 0 && double(size.width()) / size.height() > kWideRatio; }

    // `leave` pops or goes to "/create-board/xiangqi"; `go` replaces the page.
    struct Navigation {
        std::function<void()> leave;
        std::function<void(const QString&)> go;
    };

    XiangqiCreatePlayPage(ProviderContainer& container, CreatePlayArgs args,
                          XiangqiCreatePlayPageState::Hooks hooks, Navigation navigation, QWidget* parent = nullptr);
    ~XiangqiCreatePlayPage() override;

    XiangqiCreatePlayPageState& state() const { return *state_; }
    XiangqiBoardV2* board() const { return board_; }
    MoveHistoryPanel* moveList() const { return moves_; }
    PlayControlsPanel* controls() const { return controls_; }
    QPushButton* analyzeButton() const { return analyze_; }
    QPushButton* resetButton() const { return reset_; }
    QPushButton* backButton() const { return back_; }
    QString snackText() const;

    void showSnack(const QString& text, int ms = 4000);

protected:
    void resizeEvent(QResizeEvent*) override;
    void paintEvent(QPaintEvent*) override;

private:
    void refresh();
    void layoutChildren();
    void showGameOver(const QString& messageKey);

    // Held by reference, so the container must outlive the page.
    ProviderContainer& container_;
    Navigation navigation_;
    XiangqiCreatePlayPageState* state_ = nullptr;
    QWidget* header_ = nullptr;
    QPushButton* back_ = nullptr;
    QPushButton* analyze_ = nullptr;
    QPushButton* reset_ = nullptr;
    QLabel* title_ = nullptr;
    XiangqiBoardV2* board_ = nullptr;
    MoveHistoryPanel* moves_ = nullptr;
    EngineSidesPanel* sides_ = nullptr;
    PlayControlsPanel* controls_ = nullptr;
    QLabel* snack_ = nullptr;
    QTimer* snackTimer_ = nullptr;
    // History version last copied into the move list. -1 matches no real version, which forces the
    // first copy.
    int shownVersion_ = -1;
};

// Installs "/create-play/xiangqi" in the router.
void installCreatePlayPage(AppRouter& router, ProviderContainer& container);

}  // namespace pelvaro
