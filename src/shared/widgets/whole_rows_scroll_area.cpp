#include "shared/widgets/whole_rows_scroll_area.h"

#include <QCoreApplication>
#include <QEvent>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>

namespace pelvaro {

WholeRowsScrollArea::WholeRowsScrollArea(QWidget* parent) : QScrollArea(parent) {}

void WholeRowsScrollArea::setRows(QWidget* content) {
    setWidget(content);
    content->installEventFilter(this);
    askFit();
}

int WholeRowsScrollArea::cutFor(QList<QPair<int, int>> bands, int room) {
    std::sort(bands.begin(), bands.end());
    // Rows side by side (cells of a grid) are one row.
    QList<QPair<int, int>> merged;
    for (const auto& r : bands) {
        if (!merged.isEmpty() && r.first < merged.last().second) merged.last().second = std::max(merged.last().second, r.second);
        else merged << r;
    }
    for (const auto& r : merged)
        if (r.first < room && r.second > room) {
            const int cut = room - r.first;
            // A row taller than half the view is cut where it falls: ending above
            // it would leave the view half empty.
            return cut * 2 <= room ? cut : 0;
        }
    return 0;
}

bool WholeRowsScrollArea::eventFilter(QObject* watched, QEvent* event) {
    if (watched == widget()) {
        const QEvent::Type t = event->type();
        if (t == QEvent::Resize || t == QEvent::LayoutRequest || t == QEvent::ChildAdded || t == QEvent::ChildRemoved)
            askFit();
    }
    return QScrollArea::eventFilter(watched, event);
}

void WholeRowsScrollArea::resizeEvent(QResizeEvent* event) {
    QScrollArea::resizeEvent(event);
    askFit();
}

void WholeRowsScrollArea::askFit() {
    // After the content's layout has placed its rows.
    if (asked_) return;
    asked_ = true;
    QTimer::singleShot(0, this, [this] {
        asked_ = false;
        fit();
    });
}

QList<QPair<int, int>> WholeRowsScrollArea::rows() const {
    QList<QPair<int, int>> found;
    if (QWidget* content = widget())
        for (QObject* child : content->children())
            if (auto* w = qobject_cast<QWidget*>(child); w && w->isVisibleTo(content) && !w->isWindow())
                found << qMakePair(w->y(), w->y() + w->height());
    return found;
}

int WholeRowsScrollArea::cutIfGrown(int grow) const {
    const int room = viewport()->height() + cut_ + grow;
    QWidget* content = widget();
    return content && content->sizeHint().height() > room && room > 0 ? cutFor(rows(), room) : 0;
}

void WholeRowsScrollArea::fit() {
    const int cut = cutIfGrown(0);
    if (cut == cut_) return;
    cut_ = cut;
    setViewportMargins(0, 0, 0, cut);
    // A holder that sizes itself by its rows asks again (cutIfGrown).
    for (QWidget* up = parentWidget(); up && !up->isWindow(); up = up->parentWidget())
        QCoreApplication::postEvent(up, new QEvent(QEvent::LayoutRequest));
}

}  // namespace pelvaro
