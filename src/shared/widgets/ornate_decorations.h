#pragma once

// The visual style turned into box decorations: the pill of primary buttons and
// input fields, and the decoration of panels, cards and dialogs; and the
// painting of any BoxDecoration (shadows blurred as box shadows are).

#include "core/visual_style.h"

#include <QWidget>

#include <optional>

class QPainter;

namespace pelvaro {

// A pill (radius = height / 2) with a gradient, a border and a glow.
BoxDecoration ornateFrameDecoration(std::optional<AppVisualStyle> style = std::nullopt, qreal height = 60);
// The pill of a painted primary button: the app's primary (appPrimaryColor, its ink
// appOnPrimaryColor) in the theme of `colors`, never the style's own brown or orange.
BoxDecoration primaryPillDecoration(const AppColors& colors, qreal height = 60);

// Panels, cards and dialogs. Jade and classic scale radius, border and shadow
// sizes by `scale` (the smaller screen-scaling factor when not given); royal
// uses them unscaled.
BoxDecoration themedPanelDecoration(qreal opacity, qreal radius = 20, qreal glow = 0.35,
                                    std::optional<AppVisualStyle> style = std::nullopt, qreal borderWidth = 2,
                                    std::optional<qreal> scale = std::nullopt);

// Shadows (outside the box), then the fill or gradient, then the border inside
// the box's edge.
void paintBoxDecoration(QPainter& painter, const QRectF& rect, const BoxDecoration& decoration);
// How far the shadows reach beyond the box on each side.
qreal boxDecorationOverhang(const BoxDecoration& decoration);

// A widget that paints a decoration behind its children.
class DecoratedBox : public QWidget {
    Q_OBJECT
public:
    explicit DecoratedBox(BoxDecoration decoration = {}, QWidget* parent = nullptr);
    const BoxDecoration& decoration() const { return decoration_; }
    void setDecoration(BoxDecoration decoration);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    BoxDecoration decoration_;
};

}  // namespace pelvaro
