#include "app/home/home_tutorial.h"

#include "core/app_localizations.h"
#include "shell/shell_state.h"

namespace pelvaro {

HomeTutorial::HomeTutorial(ProviderContainer& container, QWidget* shell)
    : QObject(shell), container_(container), shell_(shell) {}

QList<HomeTutorialStep> HomeTutorial::steps(bool vi) {
    auto t = [vi](const char* v, const char* e) { return QString::fromUtf8(vi ? v : e); };
    return {
        {HomeTutorialTarget::ai,
         t("Tại đây, bạn có thể tập luyện hoặc thi đấu với máy tính các cấp độ từ dễ đến trình độ cực kì khó",
           "Here, you can practice or compete with AI from easy to extremely hard levels")},
        {HomeTutorialTarget::puzzle, t("và hàng chục ngàn thế cờ hiểm hóc đang chờ bạn khám phá ở đây",
                                       "and tens of thousands of tricky chess puzzles are waiting for you to explore here")},
        {HomeTutorialTarget::offline,
         t("Bạn cũng có thể chơi offline cờ tướng, cờ úp với bạn bè ngay trên máy",
           "You can also play offline Xiangqi and hidden pieces with friends right on this device")},
        {HomeTutorialTarget::leaderboard,
         t("Theo dõi thứ hạng của mình, cùng leo top với khắp các kỳ thủ trên cả nước và thế giới",
           "Track your ranking and climb to the top with players all over the country and the world")},
        {HomeTutorialTarget::arena, t("Cuối cùng là đấu trường để bạn tranh tài với các kỳ sĩ toàn cầu",
                                      "Finally, the arena for you to compete with global chess players")},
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
