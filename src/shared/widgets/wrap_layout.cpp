/*
 * Breaks child items into rows wherever the next one would not fit. Measuring and placing share
 * one calculation, arrange: heightForWidth runs it without moving anything, and setGeometry runs
 * it again with the real rectangle, so the height promised matches the rows placed. The items
 * belong to the layout until takeAt hands one to its caller.
 */
#include "shared/widgets/wrap_layout.h"

#include <QWidget>

namespace pelvaro {

WrapLayout::WrapLayout(QWidget* parent, int hSpacing, int vSpacing, bool centred)
    : QLayout(parent), hSpacing_(hSpacing), vSpacing_(vSpacing), centred_(centred) {
    setContentsMargins(0, 0, 0, 0);
}

// QLayout's destructor cannot reach this class's list, so the items are deleted here; takeAt's
// null for an empty list ends the loop. The widgets stay with their parent widget.
WrapLayout::~WrapLayout() {
    while (QLayoutItem* item = takeAt(0)) delete item;
}

void WrapLayout::addItem(QLayoutItem* item) { items_.append(item); }

QLayoutItem* WrapLayout::takeAt(int index) {
    if (index < 0 || index >= items_.size()) return nullptr;
    return items_.takeAt(index);
}

// The widest and the tallest minimum, as if each item had a row to itself; the height of wrapped
// rows comes from heightForWidth.
QSize WrapLayout::minimumSize() const {
    QSize size;
    for (const QLayoutItem* item : items_) size = size.expandedTo(item->minimumSize());
    const QMargins m = contentsMargins();
    return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

QSize WrapLayout::sizeHint() const {
    int width = 0;
    for (const QLayoutItem* item : items_) width += item->sizeHint().width() + hSpacing_;
    // Everything in one row up to 900 px; beyond that, the hint is a 900 px block as tall as its
    // wrapped rows.
    width = qMin(width, 900);
    return QSize(width, heightForWidth(width));
}

void WrapLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

int WrapLayout::arrange(const QRect& rect, bool apply) const {
    const QRect area = rect.marginsRemoved(contentsMargins());
    const int maxWidth = qMax(1, area.width());
    int y = area.y();
    int total = 0;
    QList<QLayoutItem*> row;
    int rowWidth = 0, rowHeight = 0;
    auto flush = [&](bool wrapped) {
        if (row.isEmpty()) return;
        QList<int> widths;
        for (QLayoutItem* item : row) widths << item->sizeHint().boundedTo(QSize(maxWidth, QWIDGETSIZE_MAX)).width();
        int gap = hSpacing_;
        int x = area.x() + (centred_ ? qMax(0, (maxWidth - rowWidth) / 2) : 0);
        if (wrapped && fillWrapped_) {
            // The row meets both edges: the items that may grow share what is
            // left over, the gaps take what they cannot.
            int left = maxWidth - rowWidth;
            // With 300 px, a gap of 8 and two items of 100, 92 is left and each grows by 46. If
            // the first may only reach 110 it takes 10, and the second pass gives the other the
            // remaining 36.
            for (int pass = 0; pass < 2 && left > 0; ++pass) {
                QList<int> growable;
                for (int i = 0; i < row.size(); ++i)
                    if (row[i]->maximumSize().width() > widths[i]) growable << i;
                if (growable.isEmpty()) break;
                const int share = left / int(growable.size()), odd = left % int(growable.size());
                for (int k = 0; k < growable.size(); ++k) {
                    const int i = growable[k];
                    const int grown = qMin(row[i]->maximumSize().width(), widths[i] + share + (k < odd ? 1 : 0));
                    left -= grown - widths[i];
                    widths[i] = grown;
                }
            }
            if (row.size() > 1) gap += left / int(row.size() - 1);
            x = area.x();
        }
        for (int i = 0; i < row.size(); ++i) {
            const QSize hint = row[i]->sizeHint().boundedTo(QSize(maxWidth, QWIDGETSIZE_MAX));
            const QSize s(widths[i], hint.height());
            if (apply) row[i]->setGeometry(QRect(QPoint(x, y + (rowHeight - s.height()) / 2), s));
            x += s.width() + gap;
        }
        y += rowHeight + vSpacing_;
        // Gaps count between rows only: two rows of 30 with a gap of 8 make 30, then 68.
        total += rowHeight + (total ? vSpacing_ : 0);
        row.clear();
        rowWidth = rowHeight = 0;
    };
    for (QLayoutItem* item : items_) {
        // isHidden is false for a child whose parent is not shown yet, so rows can be measured
        // before the first show.
        if (item->widget() && item->widget()->isHidden()) continue;
        const QSize s = item->sizeHint().boundedTo(QSize(maxWidth, QWIDGETSIZE_MAX));
        const int needed = row.isEmpty() ? s.width() : rowWidth + hSpacing_ + s.width();
        if (!row.isEmpty() && needed > maxWidth) flush(true);
        rowWidth = row.isEmpty() ? s.width() : rowWidth + hSpacing_ + s.width();
        rowHeight = qMax(rowHeight, s.height());
        row.append(item);
    }
    flush(false);
    const QMargins m = contentsMargins();
    return total + m.top() + m.bottom();
}

}  // namespace pelvaro
