#pragma once

// The own profile's coach-mark tour: the Overview and History tabs, then a
// swipe up through the Overview. Once per installation, started the first
// time the profile tab is opened.

#include "core/provider_container.h"
#include "shared/widgets/coach_mark_overlay.h"

#include <QObject>
#include <QPointer>

namespace pelvaro {

class ProfileScreen;

class ProfileTutorial : public QObject {
    Q_OBJECT
public:
    static constexpr int delayMs = 600;
    static constexpr int loadPollMs = 100;

    ProfileTutorial(ProviderContainer& container, ProfileScreen* screen);

    QList<ProfileTutorialStep> steps() const;
    void finish();
    CoachMarkOverlay* overlay() const { return overlay_; }
    bool started() const { return started_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void start();
    void openWhenLoaded();

    ProviderContainer& container_;
    QPointer<ProfileScreen> screen_;
    QPointer<CoachMarkOverlay> overlay_;
    bool started_ = false;
    bool finished_ = false;
};

}  // namespace pelvaro
