#pragma once

// The first-run onboarding's state machine: the phases of the companion's
// talk, the guided game's board, its suggestions and the companion's replies.
// The screen and the guided board only show its state and report to it.

#include "core/app_analytics.h"
#include "core/enums.h"
#include "core/local_store.h"
#include "rules/board_state.h"
#include "shared/coach_marks/coach_clock.h"

#include <QObject>
#include <QPointF>

#include <functional>
#include <memory>
#include <optional>
#include <random>

namespace pelvaro {

PELVARO_ENUM(OnboardingPhase, greeting, reward, gameplay, celebration)

struct OnboardingState {
    OnboardingPhase phase = OnboardingPhase::greeting;
    int step = 0;
    bool isTyping = false;
    bool bubbleComplete = false;
    bool idleHint = false;
    bool completed = false;
    std::optional<QString> suggestedMove;
    std::optional<BoardSquare> selectedSquare;
    bool suggestionPending = false;
    friend bool operator==(const OnboardingState&, const OnboardingState&) = default;
};

// The pointing hand over the guided board, in grid coordinates: its left/top
// at `from` (and gliding to `to` on the drag demonstration).
struct PointingHand {
    QPointF from;
    QPointF to;
    bool glide = false;
};

class OnboardingController : public QObject {
    Q_OBJECT
public:
    using Random = std::function<double()>;  // uniform in [0, 1)

    static constexpr int greetingDwellMs = 1500;
    static constexpr int rewardDwellMs = 1500;
    static constexpr int celebrationDwellMs = 2000;
    static constexpr int idleHintMs = 10000;
    static constexpr int suggestionDelayMs = 300;
    static constexpr const char* completedKey = "onboarding_completed";

    OnboardingController(CoachClock& clock, std::shared_ptr<LocalStore> store, std::shared_ptr<AppAnalytics> analytics,
                         Random random = {}, QObject* parent = nullptr);
    ~OnboardingController() override;

    // A generator of the given seed (the default is seeded from the device).
    static Random seededRandom(quint32 seed);

    const OnboardingState& state() const { return state_; }
    BoardState& board() { return board_; }
    const BoardState& board() const { return board_; }
    CoachClock& clock() const { return clock_; }
    // Moves of the guided game before the celebration (2; tests play longer scripts).
    void setGameplaySteps(int steps) { gameplaySteps_ = steps; }

    void onScreenTap();
    void onBubbleComplete();
    void selectSquare(std::optional<BoardSquare> square);
    void onUserMoved();
    void showTyping();
    void advanceBubble();
    void restartPhase();
    void skip();
    void finish();
    void suggestNextMove();
    std::optional<QString> pickCompanionMove();
    QStringList legalMovesIccs();

    // Guidance of the guided board, worked out from the state.
    static QString squareText(BoardSquare square);
    static std::optional<BoardSquare> readSquare(const QString& text);
    static QPointF handAnchor(BoardSquare square, double cellWidth, double cellHeight);
    // The pulsing squares; `localSelection` is the board view's own selection.
    QList<BoardSquare> highlightSquares(std::optional<BoardSquare> localSelection) {
        return highlightSquaresFor(state_, board_, localSelection);
    }
    std::optional<PointingHand> pointingHand(double cellWidth, double cellHeight) const {
        return pointingHandFor(state_, cellWidth, cellHeight);
    }
    static QList<BoardSquare> highlightSquaresFor(const OnboardingState& state, BoardState& board,
                                                  std::optional<BoardSquare> localSelection);
    static std::optional<PointingHand> pointingHandFor(const OnboardingState& state, double cellWidth,
                                                       double cellHeight);
    // The idle hint's arrow: the first Red piece (rows from Black's side, then
    // columns) with a legal target, to its first target.
    std::optional<BoardArrow> idleArrow();

    static QString pickOpeningMove(const QStringList& moves, const Random& random);
    static QString pickShortMove(const QStringList& moves, const Random& random);

signals:
    // After every change, with the state before it.
    void stateChanged(const pelvaro::OnboardingState& previous);

private:
    void replace(const std::function<void(OnboardingState&)>& change);
    void nextPhase();
    void maybeAdvancePhase(int step);
    void scheduleAfterBubble();
    void cancelTimers();
    void logStep(const QString& step);
    void saveCompleted();

    CoachClock& clock_;
    std::shared_ptr<LocalStore> store_;
    std::shared_ptr<AppAnalytics> analytics_;
    Random random_;
    OnboardingState state_;
    BoardState board_;
    CoachTimer phaseTimer_;
    CoachTimer idleTimer_;
    CoachTimer typingTimer_;
    int gameplaySteps_ = 2;
};

}  // namespace pelvaro
