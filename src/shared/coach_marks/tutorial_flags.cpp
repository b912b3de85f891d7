/*
 * Finds widgets for the tours: a target only while it exists and is visible, the overlay by its
 * object name.
 */
#include "shared/coach_marks/tutorial_flags.h"

namespace pelvaro {

QWidget* HomeTutorialTargets::view(HomeTutorialTarget target) const {
    QWidget* w = views_[std::size_t(target)];
    return w && w->isVisible() ? w : nullptr;
}

QWidget* findOverlayHost(QWidget* view) {
    if (!view) return nullptr;
    return view->window()->findChild<QWidget*>(QStringLiteral("overlayHost"));
}

}  // namespace pelvaro
