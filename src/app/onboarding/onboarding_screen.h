#pragma once

// The first-run onboarding's face: the companion Ninavel talking in bubbles
// over a warm hall, and the guided board where the user plays a first move.

#include "app/onboarding/onboarding_controller.h"
#include "core/provider_container.h"
#include "shared/widgets/prepared_art.h"

#include <QImage>
#include <QPointer>
#include <QWidget>

#include <memory>

namespace pelvaro {

class AppRouter;
class CompanionChatBubble;
class XiangqiBoardV2;

// The text the companion says in a state, in Vietnamese or English.
QString onboardingText(const OnboardingState& state, bool vietnamese);

// The board of the guided game with its pulsing piece and pointing hand.
class GuidedFirstGame : public QWidget {
    Q_OBJECT
public:
    static constexpr int bobMs = 600;
    static constexpr int glideMs = 1500;
    static constexpr int replyDelayMs = 800;
    static constexpr int gameOverDelayMs = 600;

    explicit GuidedFirstGame(OnboardingController& controller, QWidget* parent = nullptr);
    ~GuidedFirstGame() override;

    XiangqiBoardV2* board() const { return board_; }
    // The hand glyph's view; hidden when there is no hand.
    QWidget* hand() const { return hand_; }
    std::optional<BoardSquare> localSelection() const { return selection_; }
    // The hand's left/top in grid coordinates now, and its opacity.
    std::optional<QPointF> handPosition() const;
    qreal handOpacity() const;

protected:
    void resizeEvent(QResizeEvent*) override;

private:
    void onState(const OnboardingState& previous);
    void rebuild();
    void placeHand();
    void playCompanionMove();
    // Grid origin (cells around the points) and cell size in this view.
    QRectF cellGrid() const;

    OnboardingController& controller_;
    XiangqiBoardV2* board_ = nullptr;
    QWidget* hand_ = nullptr;
    std::optional<BoardSquare> selection_;
    std::unique_ptr<CoachTicker> ticker_;
    qint64 animStart_ = 0;
};

class OnboardingScreen : public QWidget {
    Q_OBJECT
public:
    static constexpr int slideInMs = 600;
    static constexpr int fadeMs = 500;
    static constexpr int barEntranceMs = 500;

    // `clock` and `random` for tests; the app's by default.
    OnboardingScreen(ProviderContainer& container, AppRouter* router, QWidget* parent = nullptr,
                     OnboardingController::Random random = {});
    ~OnboardingScreen() override;

    OnboardingController& controller() const { return *controller_; }
    GuidedFirstGame* guidedGame() const { return game_; }
    CompanionChatBubble* companionBubble() const { return companionBubble_; }
    CompanionChatBubble* topBarBubble() const { return barBubble_; }
    QWidget* topBar() const { return bar_; }
    QWidget* skipButton() const { return skip_; }
    qreal companionOpacity() const;
    qreal companionOffset() const;  // the slide-in's horizontal offset
    qreal companionPresence() const;  // her fade alone, without the slide-in

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;

private:
    void onState(const OnboardingState& previous);
    void refresh();
    void layoutViews();

    ProviderContainer& container_;
    QPointer<AppRouter> router_;
    std::shared_ptr<CoachClock> clock_;
    std::unique_ptr<OnboardingController> controller_;
    GuidedFirstGame* game_ = nullptr;
    QWidget* skip_ = nullptr;
    QWidget* bar_ = nullptr;
    CompanionChatBubble* barBubble_ = nullptr;
    QWidget* companion_ = nullptr;
    CompanionChatBubble* companionBubble_ = nullptr;
    QImage background_;
    QImage hall_;
    PreparedArt hallArt_;
    std::unique_ptr<CoachTicker> ticker_;
    qint64 shownAt_ = 0;
    qint64 fadeAt_ = -1;  // when the companion layer's fade started
    qint64 barAt_ = -1;   // when the top bar's entrance started
    bool left_ = false;
};

}  // namespace pelvaro
