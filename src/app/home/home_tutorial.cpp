#include "app/home/home_tutorial.h"

#include "core/app_localizations.h"
#include "core/text_translator.h"
#include "shell/shell_state.h"

namespace pelvaro {

HomeTutorial::HomeTutorial(ProviderContainer& container, QWidget* shell)
    : QObject(shell), container_(container), shell_(shell) {}

QList<HomeTutorialStep> HomeTutorial::steps(bool vi) {
    return {
        {HomeTutorialTarget::ai,
         translatedText(/*% "Here, you can practice or compete with AI from easy to extremely hard levels" */ QT_TRID_NOOP("app_here_can_practice_or_compete"), vi)},
        {HomeTutorialTarget::puzzle, translatedText(/*% "and tens of thousands of tricky chess puzzles are waiting for you to explore here" */ QT_TRID_NOOP("app_tens_thousands_tricky_chess_puzzles"), vi)},
        {HomeTutorialTarget::offline,
         translatedText(/*% "You can also play offline Xiangqi and hidden pieces with friends right on this device" */ QT_TRID_NOOP("app_can_also_play_offline_xiangqi"), vi)},
        {HomeTutorialTarget::leaderboard,
         translatedText(/*% "Track your ranking and climb to the top with players all over the country and the world" */ QT_TRID_NOOP("app_track_ranking_climb_top_with"), vi)},
        {HomeTutorialTarget::arena, translatedText(/*% "Finally, the arena for you to compete with global chess players" */ QT_TRID_NOOP("app_finally_arena_compete_with_global"), vi)},
    };
}

void HomeTutorial::schedule() {
    if (container_.read(tutorialFlagsProvider)->hasShownHomeTutorial()) return;
    if (!shell_ || !shell_->isVisible()) return;
    QPointer<HomeTutorial> self(this);
    container_.read(coachClockProvider)->schedule(delayMs, this, [this] {
        // Offered again at the next start of the shell when the user moved on.
        if (!shell_ || !shell_->isVisible() || container_.read(homeTabIndexProvider) != 2) return;
        show();
    });
}

void HomeTutorial::show() {
    QWidget* host = findOverlayHost(shell_);
    if (!host || overlay_) return;
    auto clock = container_.read(coachClockProvider);
    auto targets = container_.read(homeTutorialTargetsProvider);
    overlay_ = CoachMarkOverlay::home(*clock, *targets, &HomeTutorial::steps, [this] { finish(); }, host);
}

void HomeTutorial::finish() {
    if (finished_) return;
    finished_ = true;
    container_.read(tutorialFlagsProvider)->markHomeTutorialShown();
    if (overlay_) overlay_->deleteLater();
    overlay_ = nullptr;
}

}  // namespace pelvaro

#include "moc_home_tutorial.cpp"
