#pragma once

// A coach-mark tour over the whole window: the screen dimmed, a spotlight on
// one control after another and the companion's bubble explaining each. The
// home, learn and profile tours are three configurations of this one view.

#include "shared/coach_marks/coach_clock.h"
#include "shared/coach_marks/tutorial_flags.h"
#include "shared/widgets/small_painters.h"
#include "shared/widgets/speech_bubble_border.h"

#include <QPixmap>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class QAbstractScrollArea;
class QLabel;
class QPushButton;

namespace pelvaro {

class CompanionChatBubble;

// One step; a step without a target (the swipe step) dims the screen evenly.
struct CoachMarkStep {
    std::function<QWidget*()> target;  // empty: no target; answering null: attached to nothing
    QString text;
    BubbleTailDirection tailDirection = BubbleTailDirection::top;
    bool swipeHint = false;
};

struct HomeTutorialStep {
    HomeTutorialTarget target = HomeTutorialTarget::ai;
    QString text;
};
using LearnTutorialStep = CoachMarkStep;
using ProfileTutorialStep = CoachMarkStep;

struct CoachMarkConfig {
    QString keyPrefix;
    SpotlightVariant variant = SpotlightVariant::home;
    bool swipeSteps = false;
    int swipeScrollTo = 0;

    static CoachMarkConfig home() { return {QStringLiteral("tutorial_step_"), SpotlightVariant::home, false, 0}; }
    static CoachMarkConfig learn() { return {QStringLiteral("learn_tutorial_step_"), SpotlightVariant::learn, true, 350}; }
    static CoachMarkConfig profile() {
        return {QStringLiteral("profile_tutorial_step_"), SpotlightVariant::profile, true, 400};
    }
};

class CoachMarkOverlay : public QWidget {
    Q_OBJECT
    // Where the spotlight falls, for the finish check.
    Q_PROPERTY(QRectF spotlight READ targetRect)
public:
    static constexpr int autoAdvanceMs = 6000;
    static constexpr int swipeCycleMs = 1500;
    static constexpr int scrollDelayMs = 800;
    static constexpr int scrollMs = 1000;

    // Placed over `host` (the app root's overlay layer), following its size and
    // taking every tap while shown. `scroll` is the host page's scroll view
    // (learn and profile), moved by a swipe step.
    CoachMarkOverlay(CoachClock& clock, CoachMarkConfig config, QList<CoachMarkStep> steps,
                     std::function<void()> onFinish, QWidget* host, QAbstractScrollArea* scroll = nullptr);
    ~CoachMarkOverlay() override;

    // The home tour; `stepsFor` gives the steps in Vietnamese (true) or English,
    // asked again whenever the language changes.
    static CoachMarkOverlay* home(CoachClock& clock, const HomeTutorialTargets& targets,
                                  const std::function<QList<HomeTutorialStep>(bool vietnamese)>& stepsFor,
                                  std::function<void()> onFinish, QWidget* host);

    int stepIndex() const { return index_; }
    bool stepReady() const { return ready_; }
    bool showFullText() const { return fullText_; }
    const QList<CoachMarkStep>& steps() const { return steps_; }
    const CoachMarkConfig& config() const { return config_; }
    // The current step's target in overlay coordinates (empty without a target).
    QRectF targetRect() const;
    CompanionChatBubble* bubble() const { return bubble_; }
    QPushButton* skipButton() const { return skip_; }
    QLabel* hintLabel() const { return hint_; }
    // The swipe hand's rise (0…150) and opacity now.
    qreal swipeOffset() const;
    qreal swipeOpacity() const;

    void tap();
    // The tour in another language: one text per step, in order; the step
    // shown stays.
    void retranslate(const QStringList& stepTexts);

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showStep();
    void layoutStep();
    void advance();
    void onTextComplete();
    void runStepMotion();
    void revealTarget(QWidget* target);
    // The spotlight's surroundings, painted once per step and size.
    const QPixmap& spotlight();
    QRectF swipeHandRect() const;
    QPoint skipPlace(QRect at) const;
    // The page's buttons as far as they show, in this overlay's coordinates.
    QList<QRect> pageControls() const;
    void placeHint();

    CoachClock& clock_;
    CoachMarkConfig config_;
    QList<CoachMarkStep> steps_;
    std::function<void()> onFinish_;
    QPointer<QWidget> host_;
    QPointer<QAbstractScrollArea> scroll_;
    int index_ = 0;
    bool ready_ = false;
    bool fullText_ = false;
    bool hostWasTransparent_ = false;
    CompanionChatBubble* bubble_ = nullptr;
    QPushButton* skip_ = nullptr;
    QLabel* hint_ = nullptr;
    CoachTimer advanceTimer_;
    CoachTimer scrollTimer_;
    std::unique_ptr<CoachTicker> ticker_;
    qint64 swipeStart_ = -1;
    QRect handPainted_;  // where the swipe hand was last asked to be drawn
    QPixmap spotlight_;
    struct SpotlightKey {
        QSize size;
        QRectF target;
        QRect area;  // what the pixmap covers
        qreal dpr = 0;
        bool operator==(const SpotlightKey&) const = default;
    } spotlightKey_;
    struct ScrollRun {
        qint64 start = 0;
        int from = 0;
        int to = 0;
    };
    std::optional<ScrollRun> scrollRun_;
};

}  // namespace pelvaro
