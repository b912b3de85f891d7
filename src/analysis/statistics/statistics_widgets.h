#pragma once

// Small pieces the statistics screens share: the busy ring, the animation
// timing tests shorten, and the theme colours of a card.

#include "core/app_colors.h"
#include "core/provider_container.h"
#include "shared/widgets/progress_ring.h"

#include <QEasingCurve>
#include <QLabel>
#include <QWidget>

#include <functional>

namespace pelvaro {

// Durations of the statistics animations; tests set them to 0.
struct StatisticsTiming {
    int chartMs = 150;     // rating chart and donut
    int ringMs = 1200;     // the overview's ring and count bars
    int fadeMs = 250;      // the moves-by-quality page's board and cards
};
inline const StateProvider<StatisticsTiming> statisticsTimingProvider{
    "statisticsTimingProvider", [](Ref&) { return StatisticsTiming{}; }};
StatisticsTiming statisticsTimingOf(const QObject* context);

// Ease-out cubic (0.215, 0.61, 0.355, 1) and ease-in-out (0.42, 0, 0.58, 1).
QEasingCurve easeOutCubicCurve();
QEasingCurve easeInOutCurve();

// The kit's ring at the statistics pages' sizes.
class StatsSpinner : public ProgressRing {
public:
    explicit StatsSpinner(QColor colour, int size = 40, QWidget* parent = nullptr);
};

// A label with a fixed pixel font and colour, plain text.
QLabel* statsLabel(const QString& text, qreal pixelSize, int weight, const QColor& colour, QWidget* parent = nullptr);
void setLabelColour(QLabel* label, const QColor& colour);
// An icon glyph of the icon font.
QLabel* statsIcon(uint codePoint, qreal pixelSize, const QColor& colour, QWidget* parent = nullptr);

// Paints `paint` (a card with its shadow, drawn into any rectangle) at `rect`
// through a cached nine-slice image named `key`: large antialiased rounded
// fills cost milliseconds on every frame. `margin` holds the corners and the
// shadow; smaller rectangles are painted directly.
void paintNineSlice(QPainter& p, const QRect& rect, int margin, const QString& key,
                    const std::function<void(QPainter&, const QRectF&)>& paint);

// The rounded card every statistics block sits in: inner margin, thin border,
// a soft shadow (stronger on the dark theme). Build the child with the surface
// as its parent: moving a built card re-resolves every style sheet in it.
class StatCardSurface : public QWidget {
public:
    explicit StatCardSurface(QWidget* parent);
    // Takes `child` into the surface's layout and returns it.
    template <class W>
    W* setChild(W* child) {
        place(child);
        return child;
    }
    QWidget* child() const { return child_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void place(QWidget* child);
    QWidget* child_ = nullptr;
};

}  // namespace pelvaro
