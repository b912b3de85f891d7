#pragma once

// Whether a screen shows the UI kit's waiting ring.

#include "shared/widgets/progress_ring.h"

#include <QWidget>

namespace testsupport {

// A turning ring anywhere under `root`. The ring has no meta-object of its
// own, so findChildren<ProgressRing*> would match every widget.
inline bool kitRingShows(const QWidget* root) {
    if (!root) return false;
    for (auto* child : root->findChildren<QWidget*>())
        if (dynamic_cast<pelvaro::ProgressRing*>(child) && child->isVisible()) return true;
    return false;
}

}  // namespace testsupport
