#pragma once

#include <QLayout>
#include <QList>

namespace pelvaro {

// Lays its items out in rows that wrap at the available width, each row
// centred (or left-aligned), in insertion order.
class WrapLayout : public QLayout {
public:
    explicit WrapLayout(QWidget* parent = nullptr, int hSpacing = 8, int vSpacing = 8, bool centred = true);
    ~WrapLayout() override;

    void addItem(QLayoutItem* item) override;
    int count() const override { return int(items_.size()); }
    QLayoutItem* itemAt(int index) const override { return items_.value(index); }
    QLayoutItem* takeAt(int index) override;
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return arrange(QRect(0, 0, width, 0), false); }
    QSize minimumSize() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect& rect) override;
    // Rows that wrap run from edge to edge, the last one keeping its own
    // width: a wrapped block then shares its edges with what stands above it.
    void setFillWrappedRows(bool fill) { fillWrapped_ = fill; }

private:
    int arrange(const QRect& rect, bool apply) const;
    QList<QLayoutItem*> items_;
    int hSpacing_;
    int vSpacing_;
    bool centred_;
    bool fillWrapped_ = false;
};

}  // namespace pelvaro
