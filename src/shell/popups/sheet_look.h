#pragma once

// The colours of the app's wood sheets and cards: dark wood with gold in the
// dark theme (their original look), parchment with deep brown ink in the light.

#include <QColor>

class QObject;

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
};

SheetLook sheetLook(bool dark);
// The look of the brightness `context` is drawn in (its container's theme).
SheetLook sheetLook(const QObject* context);

}  // namespace pelvaro
