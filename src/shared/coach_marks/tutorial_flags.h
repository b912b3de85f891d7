#pragma once

// The flags that remember which coach-mark tours were shown, in the app's
// key-value store. Once true a flag stays true.

#include "core/enums.h"
#include "core/local_store.h"
#include "core/provider_container.h"

#include <QPointer>
#include <QWidget>

#include <array>
#include <memory>
#include <optional>

namespace pelvaro {

class TutorialFlags {
public:
    explicit TutorialFlags(std::shared_ptr<LocalStore> store) : store_(std::move(store)) {}

    static constexpr const char* homeKey = "shown_home_tutorial";
    static constexpr const char* learnKey = "shown_learn_tutorial";
    static constexpr const char* profileKey = "shown_profile_tutorial";

    bool hasShownHomeTutorial() const { return hasShown(QLatin1String(homeKey)); }
    bool hasShownLearnTutorial() const { return hasShown(QLatin1String(learnKey)); }
    bool hasShownProfileTutorial() const { return hasShown(QLatin1String(profileKey)); }
    // A stored value that is no boolean cannot be read: that tour is not started.
    bool hasShown(const QString& key) const {
        if (!store_) return false;
        if (const auto flag = store_->getBool(key)) return *flag;
        return store_->contains(key);
    }
    bool markHomeTutorialShown() { return setTrue(QLatin1String(homeKey)); }
    bool markLearnTutorialShown() { return setTrue(QLatin1String(learnKey)); }
    bool markProfileTutorialShown() { return setTrue(QLatin1String(profileKey)); }

    std::optional<bool> getBool(const QString& key) const { return store_ ? store_->getBool(key) : std::nullopt; }
    bool setTrue(const QString& key) { return store_ && store_->setBool(key, true); }

private:
    std::shared_ptr<LocalStore> store_;
};

inline const Provider<TutorialFlags> tutorialFlagsProvider{
    "tutorialFlagsProvider", [](Ref& ref) { return std::make_shared<TutorialFlags>(ref.read(localStoreProvider)); }};

PELVARO_ENUM(HomeTutorialTarget, ai, puzzle, offline, leaderboard, arena)

// The five views the home tour points at, filled by the home page's cards and
// the play panel. A target that is gone or hidden is attached to nothing.
class HomeTutorialTargets {
public:
    void attach(HomeTutorialTarget target, QWidget* view) { views_[std::size_t(target)] = view; }
    QWidget* view(HomeTutorialTarget target) const;

private:
    std::array<QPointer<QWidget>, 5> views_;
};

inline const Provider<HomeTutorialTargets> homeTutorialTargetsProvider{
    "homeTutorialTargetsProvider", [](Ref&) { return std::make_shared<HomeTutorialTargets>(); }};

// The app root's overlay layer of the window holding `view`; none without one.
QWidget* findOverlayHost(QWidget* view);

}  // namespace pelvaro
