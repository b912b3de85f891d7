#pragma once

// The options of the ornate buttons and surfaces and their colour palettes.

#include "core/enums.h"

#include <QColor>
#include <QList>
#include <QString>

namespace pelvaro {

PELVARO_ENUM(OrnateButtonLayout, cta, wide, square, nav)
PELVARO_ENUM(OrnateButtonShape, chamfered, rounded, concave, nav)
PELVARO_ENUM(OrnateButtonFrameStyle, premium, balanced, simple, single)
PELVARO_ENUM(OrnateButtonCornerStyle, none, bracket, diamond, scroll, leaf, cloud, stepped)
PELVARO_ENUM(OrnateButtonBorderPlacement, edge, inset)

// Height a button takes when none is given: cta 58, wide 92, square 150, nav 74.
qreal ornateDefaultHeight(OrnateButtonLayout layout);
// Corner radius (or cut) when none is given: chamfered 8, rounded 18, concave 18, nav 3.
qreal ornateDefaultRadius(OrnateButtonShape shape);

// The five colours of an ornate button or surface.
struct OrnateButtonPalette {
    QColor textColor;         // title, label and chevron
    QColor iconColor;         // icon glyph
    QColor borderColor;       // frame strokes
    QColor borderShadeColor;  // wide outer frame stroke
    QColor tintColor;         // layer over the picture; medallion disc

    bool operator==(const OrnateButtonPalette&) const = default;

    static OrnateButtonPalette crimson();
    static OrnateButtonPalette light();
    static OrnateButtonPalette dark();
    static OrnateButtonPalette gold();
};

// A frame colour offered by the button designer.
struct NamedFrameColor {
    QString label;
    QString key;
    QString code;  // the C++ the designer prints for it
    QColor color;
};
const QList<NamedFrameColor>& namedFrameColors();

}  // namespace pelvaro
