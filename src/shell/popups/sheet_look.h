#pragma once

// The colours of the app's wood sheets and cards: dark wood with gold in the
// dark theme (their original look), parchment with deep brown ink in the light.

#include "core/visual_style.h"

#include <QColor>
#include <QGradientStops>
#include <QLinearGradient>

class QObject;
class QPainter;
class QRectF;
class QWidget;

namespace pelvaro {

struct SheetLook {
    bool dark = true;
    QColor fill, fillEnd;     // the body, top to foot
    QColor header;            // the header band
    QColor edge;              // outline and the header's foot line
    QColor handle;            // the drag handle
    QColor title;             // titles
    QColor ink, mutedInk;     // texts, secondary texts
    QColor accentInk;         // gold titles and icons, legible on the body
    QColor closeInk;          // close glyphs
    QColor field, fieldInk, fieldBorder, placeholder;  // search fields
    QColor track;             // the groove of segmented controls
};

SheetLook sheetLook(bool dark);
// The look of the brightness `context` is drawn in (its container's theme).
SheetLook sheetLook(const QObject* context);

// The body's wood or parchment over `rect`, top to foot.
QLinearGradient sheetBodyGradient(const SheetLook& look, const QRectF& rect);

// The ground of a whole page under its cards, top to foot: the game pages'
// warm paper in the light theme, the darkest wood in the dark one.
QGradientStops pageGroundStops(bool dark);
void paintPageGround(QPainter& painter, const QRectF& rect, bool dark);
// A visual style's own sheet (whose style roles are alike in both themes) in the theme `context` is drawn in:
// the style's wood in the dark theme, parchment in the light one (jade's cream stays). Its inks are the
// `themedSheetAccent` and `themedSheetInk` roles.
QColor themedSheetGround(const QWidget* context);
// The style family a sheet drawn from a style's roles takes: the royal wood in the dark theme; in the light
// theme the style's own, save the dark royal, which takes classic's cream cards.
AppVisualStyle sheetStyleIn(AppVisualStyle style, bool dark);

}  // namespace pelvaro
