#pragma once

#include "shell/theme.h"

#include <QMargins>

namespace pelvaro {

// A box in colours its screen works out (a move quality's tint, a result's
// colour, a style's accent), drawn by the control style like a theme
// surface: a 1 px border only where a border colour is given.
inline void setColourBox(QWidget* widget, const SurfaceColours& colours, qreal radius,
                         const QMargins& padding = QMargins()) {
    // The roles carry only the shape: the colours given are drawn in their place.
    setSurface(widget, {ThemeToken::surface, ThemeToken::border, std::nullopt, radius, -1,
                        colours.border.isValid() ? -1.0 : 0.0, padding});
    setSurfaceColours(widget, colours);
}

}  // namespace pelvaro
