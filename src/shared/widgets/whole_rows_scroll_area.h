#pragma once

// A scroll area whose view, at rest, ends between two of its rows and not
// through one: a row cut at the foot of a card or a search reads as the
// card's own end, cut by mistake. The room left under the last whole row
// shows the holder's ground; rows scrolled into view are cut as any list's.
// Rows are the content's direct children (a grid's cells side by side make
// one row).

#include <QScrollArea>

namespace pelvaro {

class WholeRowsScrollArea : public QScrollArea {
public:
    explicit WholeRowsScrollArea(QWidget* parent = nullptr);
    // As setWidget, and the view follows the content's rows as they change.
    void setRows(QWidget* content);
    // The height the view gives up at its foot to end between rows.
    int rowCut() const { return cut_; }
    // What a holder that sizes itself (a panel as tall as its rows) gives up so
    // that the view, `grow` px taller than its room now, ends between rows:
    // then the view itself gives up nothing and no band stays under it.
    int cutIfGrown(int grow) const;
    // The cut that makes a view `room` high end between `bands` (rows' top and
    // bottom, in the content's coordinates at the top of the list).
    static int cutFor(QList<QPair<int, int>> bands, int room);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void askFit();
    void fit();
    QList<QPair<int, int>> rows() const;
    int cut_ = 0;
    bool asked_ = false;
};

}  // namespace pelvaro
