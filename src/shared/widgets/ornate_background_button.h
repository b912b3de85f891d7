#pragma once

// The ornate look of panels and buttons: a picture, a tint, the gold frame and
// the content, clipped to the frame outline.

#include "shared/widgets/ornate_frame_painter.h"
#include "shared/widgets/ornate_types.h"

#include <QAbstractButton>
#include <QPixmap>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

namespace pelvaro {

// Size at which a picture is decoded: width round(w × ratio) in 160…1024 (the
// screen width stands in for an unbounded w); height round(h × ratio) in
// 80…1024, none when h is absent, not finite or not above 0.
struct OrnateDecodeSize {
    int width = 160;
    std::optional<int> height;
    bool operator==(const OrnateDecodeSize&) const = default;
};
OrnateDecodeSize ornateDecodeSize(qreal width, std::optional<qreal> height, qreal devicePixelRatio, qreal screenWidth);

// Paints the picture scaled to cover `rect`, centred, with low filter quality.
void paintCoverImage(QPainter& painter, const QRectF& rect, const QImage& image);

// The round icon badge of the wide layout: disc, ring and inner ring (no icon).
void paintOrnateMedallion(QPainter& painter, const QRectF& box, const OrnateButtonPalette& palette,
                          const std::optional<QColor>& frameColor);

struct OrnateButtonOptions {
    QString id;
    QString assetPath;
    QString title;
    uint icon = 0;  // Material icon code point; 0 for none
    std::optional<QString> subtitle;
    OrnateButtonPalette palette = OrnateButtonPalette::crimson();
    OrnateButtonLayout layout = OrnateButtonLayout::cta;
    std::optional<qreal> height;
    OrnateButtonShape shape = OrnateButtonShape::chamfered;
    OrnateButtonFrameStyle frameStyle = OrnateButtonFrameStyle::premium;
    OrnateButtonCornerStyle cornerStyle = OrnateButtonCornerStyle::stepped;
    OrnateButtonBorderPlacement borderPlacement = OrnateButtonBorderPlacement::edge;
    std::optional<qreal> cornerRadius;
    std::optional<QColor> frameColor;
    bool selected = false;
    bool showChevron = false;

    qreal effectiveHeight() const { return height.value_or(ornateDefaultHeight(layout)); }
    qreal effectiveRadius() const { return cornerRadius.value_or(ornateDefaultRadius(shape)); }
    OrnateFrameSpec frameSpec() const;
};

class OrnateBackgroundButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit OrnateBackgroundButton(OrnateButtonOptions options, std::function<void()> onTap = {},
                                    QWidget* parent = nullptr);

    const OrnateButtonOptions& options() const { return options_; }
    void setOptions(OrnateButtonOptions options);
    void setOnTap(std::function<void()> onTap);
    bool isTappable() const { return static_cast<bool>(onTap_); }

    OrnateDecodeSize decodeSize() const;
    QPainterPath clipPath() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool hitButton(const QPoint& pos) const override;

private:
    void applyOptions();
    void paintContent(QPainter& painter, const QRectF& rect) const;

    OrnateButtonOptions options_;
    std::function<void()> onTap_;
    QImage layerCache_;
};

struct OrnateSurfaceOptions {
    QString id;
    QString assetPath;
    OrnateButtonPalette palette = OrnateButtonPalette::dark();
    std::optional<qreal> height;
    OrnateButtonShape shape = OrnateButtonShape::rounded;
    OrnateButtonFrameStyle frameStyle = OrnateButtonFrameStyle::balanced;
    OrnateButtonCornerStyle cornerStyle = OrnateButtonCornerStyle::scroll;
    OrnateButtonBorderPlacement borderPlacement = OrnateButtonBorderPlacement::edge;
    qreal cornerRadius = 18;
    std::optional<QColor> frameColor;
    QColor overlayColor = QColor::fromRgba(0x00000000);
    Qt::Alignment alignment = Qt::AlignCenter;  // of the picture; callers pass centre
    bool showFrame = true;

    OrnateFrameSpec frameSpec() const;
};

// A keyed panel carrying any content (stretched over it).
class OrnateSurface : public QWidget {
    Q_OBJECT
public:
    OrnateSurface(OrnateSurfaceOptions options, QWidget* child, std::function<void()> onTap = {},
                  QWidget* parent = nullptr);

    const OrnateSurfaceOptions& options() const { return options_; }
    void setOptions(OrnateSurfaceOptions options);
    QWidget* child() const { return child_; }
    bool hasOverlayLayer() const { return options_.overlayColor.rgba() != 0x00000000; }
    OrnateDecodeSize decodeSize() const;
    QPainterPath clipPath() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void applyOptions();

    OrnateSurfaceOptions options_;
    QPointer<QWidget> child_;
    std::function<void()> onTap_;
    QImage layerCache_;
    // Painted from another size's picture: painted again on the next paint.
    bool layersStandIn_ = false;
    bool pressed_ = false;
    bool hovered_ = false;
};

}  // namespace pelvaro
