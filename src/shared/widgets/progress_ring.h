#pragma once

#include <QColor>
#include <QWidget>

class QLabel;
class QVariantAnimation;

namespace pelvaro {

// An indeterminate progress indicator: an arc turning once a second.
class ProgressRing : public QWidget {
public:
    ProgressRing(qreal size, const QColor& colour, QWidget* parent = nullptr);
    QSize sizeHint() const override { return {int(size_), int(size_)}; }
    void setColour(const QColor& colour);

protected:
    void paintEvent(QPaintEvent* event) override;
    // A hidden ring stops turning: screens keep theirs for the next load.
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    qreal size_;
    QColor colour_;
    qreal angle_ = 0;
    QVariantAnimation* spin_;
};

// What a page shows while it waits for the server: a ring in the app's
// accent (following the theme), centred, with an optional line below. Built
// with the request, so it shows from the page's first frame; the page
// replaces it with its content, empty view or error view.
class LoadingView : public QWidget {
public:
    explicit LoadingView(QWidget* parent = nullptr, qreal ringSize = 40, const QString& text = {});
    ProgressRing* ring() const { return ring_; }

protected:
    void changeEvent(QEvent* event) override;

private:
    void applyLook();
    ProgressRing* ring_;
    QLabel* text_ = nullptr;
};

// Turns a ring centred in `host` (a label or button that shows no text
// meanwhile) on or off; the host keeps at least the ring's height.
void showBusyIn(QWidget* host, bool busy, const QColor& colour, qreal size = 28);

}  // namespace pelvaro
