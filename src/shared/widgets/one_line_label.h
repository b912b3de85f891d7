#pragma once

// A label whose text is one line whatever it holds: line breaks read as
// spaces, and a text wider than the label ends in an ellipsis. Its height is
// one line and a long text does not widen the row that holds it, so a
// preview or a name never changes a list's row height. text() stays the
// whole text; a cut text shows whole in the tooltip.

#include <QLabel>

namespace pelvaro {

class OneLineLabel : public QLabel {
    Q_OBJECT
public:
    explicit OneLineLabel(const QString& text = {}, QWidget* parent = nullptr);

    // What is drawn at the current width.
    QString shownText() const;
    bool isCut() const { return shownText() != oneLine(text()); }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;
    // The text with every run of line breaks and tabs as one space.
    static QString oneLine(const QString& text);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;

private:
    int textWidth() const;
};

}  // namespace pelvaro
