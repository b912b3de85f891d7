#pragma once

// The learn tab's large card into the Studio: a tap anywhere pushes
// "/create-board/xiangqi". Compact in narrow portrait windows, wide
// otherwise; its background drifts with a 4 s back-and-forth animation.

#include "core/provider_container.h"
#include "core/visual_style.h"

#include <QImage>
#include <QPointer>
#include <QWidget>

class QVariantAnimation;

namespace pelvaro {

class CreateAnalyzePromo : public QWidget {
    Q_OBJECT
public:
    static constexpr int kHalfPeriodMs = 4000;
    static inline const QString kIllustration = QStringLiteral("images/illustrations/analysis_hero.webp");

    CreateAnalyzePromo(ProviderContainer& container, QWidget* parent = nullptr);

    // Compact when the window is narrower than 600 and taller than wide.
    static bool compactFor(QSize window) { return window.width() < 600 && window.height() > window.width(); }
    bool compact() const;
    double t() const { return t_; }
    void setT(double t);
    // The gradient's middle colour at t (what moves and what stays).
    static QColor middleColor(bool compact, AppVisualStyle style, double t);
    QSize sizeHint() const override;
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;

protected:
    void paintEvent(QPaintEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void showEvent(QShowEvent*) override;
    void hideEvent(QHideEvent*) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The height follows the window's shape, which its own width may not show.
    void fitHeight();

    ProviderContainer& container_;
    QImage art_;
    QVariantAnimation* anim_ = nullptr;
    QPointer<QWidget> watched_;
    double t_ = 0;
};

}  // namespace pelvaro
