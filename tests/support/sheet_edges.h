#pragma once
// Where a slide-up sheet's title row shows its edges, as a player sees them.

#include "shell/popups/drag_to_close_sheet.h"

#include <QImage>
#include <QToolButton>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <utility>

namespace testsupport {

// In `to`'s coordinates: the left of the title row's first piece (an icon
// before the title, or the title) and the right of the close sign's ink,
// the glyph itself, not its button's box.
inline std::pair<int, int> sheetTitleEdges(pelvaro::DragToCloseSheet* sheet, QWidget* to) {
    pelvaro::DragSheetHeader* header = sheet->header();
    const QWidget* title = header->findChild<QWidget*>(QStringLiteral("sheetTitle"));
    int left = INT_MAX;
    for (QWidget* w : header->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (w->isVisible() && w->geometry().bottom() >= title->y() && w->y() <= title->geometry().bottom())
            left = std::min(left, w->mapTo(to, QPoint(0, 0)).x());
    QToolButton* close = header->closeButton();
    const QImage shot = close->grab().toImage();
    const QColor ground = shot.pixelColor(0, 0);
    int ink = 0;
    for (int x = shot.width() - 1; x >= 0 && !ink; --x)
        for (int y = 0; y < shot.height() && !ink; ++y) {
            const QColor c = shot.pixelColor(x, y);
            if (std::abs(c.red() - ground.red()) + std::abs(c.green() - ground.green()) + std::abs(c.blue() - ground.blue()) > 90)
                ink = x + 1;
        }
    return {left, close->mapTo(to, QPoint(int(ink / shot.devicePixelRatio()), 0)).x()};
}

}  // namespace testsupport
