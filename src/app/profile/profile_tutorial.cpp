#include "app/profile/profile_tutorial.h"

#include "analysis/statistics/analytics_overview.h"
#include "app/profile/profile_screen.h"
#include "core/app_localizations.h"
#include "shell/keep_translated.h"
#include "shell/shell_state.h"

#include <QEvent>
#include <QPushButton>
#include <QScrollArea>

namespace pelvaro {

ProfileTutorial::ProfileTutorial(ProviderContainer& container, ProfileScreen* screen)
    : QObject(screen), container_(container), screen_(screen) {
    // The home keeps its pages alive side by side: the tour's screen visit starts
    // when the profile tab is first opened.
    auto check = [this](int tab) {
        if (tab == 4 && !started_) {
            QPointer<ProfileTutorial> self(this);
            container_.read(coachClockProvider)->schedule(0, this, [this] { start(); });
        }
        // The veil sits on the app's overlay layer, above every page: it ends with a visit.
        if (tab != 4 && overlay_) finish();
    };
    container_.listen(homeTabIndexProvider, this, check);
    check(container_.read(homeTabIndexProvider));
    screen->installEventFilter(this);
}

bool ProfileTutorial::eventFilter(QObject* watched, QEvent* event) {
    // A page pushed over the profile hides it without a tab change (a minimised
    // window's hide is spontaneous and keeps the tour).
    if (watched == screen_ && event->type() == QEvent::Hide && !event->spontaneous() && overlay_) finish();
    return QObject::eventFilter(watched, event);
}

QList<ProfileTutorialStep> ProfileTutorial::steps() const {
    QPointer<ProfileScreen> screen = screen_;
    return {
        {[screen]() -> QWidget* { return screen ? screen->overviewTabButton() : nullptr; },
         /*% "The Overview tab sums up your rank and your win rate at a glance." */ qtTrId("app_overview_tab_sums_up_rank"),
         BubbleTailDirection::top, false},
        {[screen]() -> QWidget* { return screen ? screen->historyTabButton() : nullptr; },
         /*% "Next to it, the History tab lets you replay every game you played and find your mistakes." */ qtTrId("app_next_it_history_tab_lets"),
         BubbleTailDirection::top, false},
        {{},
         //% "Swipe up to see every metric of your form and the quality of your moves!"
         qtTrId("app_profile_tour_swipe_up"),
         BubbleTailDirection::right, true},
    };
}

void ProfileTutorial::start() {
    if (started_ || !screen_) return;
    started_ = true;
    if (container_.read(tutorialFlagsProvider)->hasShownProfileTutorial()) return;
    if (screen_->sectionIndex() != 0) screen_->setSectionIndex(0);
    container_.read(coachClockProvider)->schedule(delayMs, this, [this] { openWhenLoaded(); });
}

void ProfileTutorial::openWhenLoaded() {
    if (!screen_ || !screen_->isVisible() || container_.read(homeTabIndexProvider) != 4) return;
    // The tour shows the player's figures: it waits while they load (its
    // spotlight would fall on the spinner), and a failed load shows none to explain.
    // The overview's figures are what its first step points at.
    const QWidget* overview = screen_->analyticsOverview() ? screen_->analyticsOverview()->body() : nullptr;
    const QString figures = overview ? overview->objectName() : QString();
    if (screen_->loadingShown() || figures == QLatin1String("overviewLoading")) {
        container_.read(coachClockProvider)->schedule(loadPollMs, this, [this] { openWhenLoaded(); });
        return;
    }
    if (!screen_->profileShown() || figures == QLatin1String("overviewError")) {
        started_ = false;
        return;
    }
    {
        QWidget* host = findOverlayHost(screen_);
        if (!host || overlay_) return;
        overlay_ = new CoachMarkOverlay(*container_.read(coachClockProvider), CoachMarkConfig::profile(), steps(),
                                        [this] { finish(); }, host, screen_->overviewScrollArea());
        keepTranslated(overlay_.data(), [this] {
            QStringList texts;
            for (const ProfileTutorialStep& s : steps()) texts << s.text;
            if (overlay_) overlay_->retranslate(texts);
        });
    }
}

void ProfileTutorial::finish() {
    if (finished_) return;
    finished_ = true;
    container_.read(tutorialFlagsProvider)->markProfileTutorialShown();
    if (overlay_) {
        overlay_->hide();
        overlay_->deleteLater();
    }
    overlay_ = nullptr;
}

}  // namespace pelvaro

#include "moc_profile_tutorial.cpp"
