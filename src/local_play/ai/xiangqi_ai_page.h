#pragma once

// The AI game page: a catalogue opponent, an offline engine level or a
// puzzle, on one board with its header, clock bar, move list and control bar.

#include "local_play/ai/xiangqi_ai_state.h"

#include <QPointer>
#include <QWidget>

class QLabel;
class QPushButton;
class QTimer;

namespace pelvaro {

class GameResultVideoOverlay;
class LocalClockBar;
class MoveHistoryPanel;
class XiangqiBoardV2;

struct XiangqiAiPageHooks {
    XiangqiAiHooks state;
    // After the dialog of a won game: the review prompt (empty: the container's).
    std::function<void(QWidget* context, int plies)> reviewAfterWin;
    // Leaving: pop, or go to the puzzle's route (empty: the container's router).
    std::function<void(const std::optional<QString>& route)> leave;
    bool openSetupOnStart = true;
};

class XiangqiAiPage : public QWidget {
    Q_OBJECT
public:
    static constexpr double kWideRatio = 1.1;

    using Hooks = XiangqiAiPageHooks;

    explicit XiangqiAiPage(XiangqiAiPageArgs args, Hooks hooks = {}, QWidget* parent = nullptr);
    ~XiangqiAiPage() override;

    static bool isWide(QSize size) { return size.height() > 0 && double(size.width()) / size.height() > kWideRatio; }

    XiangqiAiPageState& state() const { return *state_; }
    XiangqiBoardV2* board() const { return board_; }
    LocalClockBar* clockBar() const { return clock_; }
    MoveHistoryPanel* moveList() const { return moves_; }
    QList<QPushButton*> controlButtons() const { return controls_; }
    QPushButton* controlButton(const QString& objectName) const;
    QPushButton* backButton() const { return back_; }
    QPushButton* settingsButton() const { return settings_; }
    QString headerTitle() const;
    QString headerSubtitle() const;
    QString bannerText() const;  // empty when no banner shows
    QString snackText() const;   // empty when no snack bar shows
    QWidget* thinkingMark() const { return thinking_; }
    GameResultVideoOverlay* resultVideo() const { return video_.data(); }

    void openGameSetup();
    void confirmReset();
    void leavePage();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void buildHeader();
    void buildControls();
    // Texts and colours again, for the language and theme in force.
    void applyLook();
    static QString controlLabel(const QString& objectName);
    void refresh();
    void layoutChildren();
    void showSnack(const QString& text, int ms);
    void showResultVideo(GameResultVideoEffect effect);
    void onResultVideoClosed();
    void showResultDialog();

    Hooks hooks_;
    XiangqiAiPageState* state_ = nullptr;
    QWidget* header_ = nullptr;
    QPushButton* back_ = nullptr;
    QPushButton* settings_ = nullptr;
    QLabel* avatar_ = nullptr;
    QLabel* title_ = nullptr;
    QLabel* subtitle_ = nullptr;
    QWidget* thinking_ = nullptr;
    QLabel* banner_ = nullptr;
    XiangqiBoardV2* board_ = nullptr;
    LocalClockBar* clock_ = nullptr;
    MoveHistoryPanel* moves_ = nullptr;
    QWidget* controlBar_ = nullptr;
    QList<QPushButton*> controls_;
    QLabel* snack_ = nullptr;
    QTimer* snackTimer_ = nullptr;
    QPointer<GameResultVideoOverlay> video_;
};

// "/xiangqi/puzzle-play" builds the page from its extra.
class AppRouter;
void installAiPages(AppRouter& router, std::function<XiangqiAiPage::Hooks()> hooks = {});

}  // namespace pelvaro
