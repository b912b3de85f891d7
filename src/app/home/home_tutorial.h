#pragma once

// The home tab's coach-mark tour: once per installation, 600 ms after the
// shell's first frame, when the home tab is still the one shown.

#include "core/provider_container.h"
#include "shared/widgets/coach_mark_overlay.h"

#include <QObject>
#include <QPointer>

namespace pelvaro {

class HomeTutorial : public QObject {
    Q_OBJECT
public:
    static constexpr int delayMs = 600;

    HomeTutorial(ProviderContainer& container, QWidget* shell);

    // The five steps in the language in force.
    static QList<HomeTutorialStep> steps(bool vietnamese);

    void schedule();
    // Sets the flag and removes the overlay; only the first call does anything.
    void finish();
    CoachMarkOverlay* overlay() const { return overlay_; }

private:
    void show();

    ProviderContainer& container_;
    QPointer<QWidget> shell_;
    QPointer<CoachMarkOverlay> overlay_;
    bool finished_ = false;
};

}  // namespace pelvaro
