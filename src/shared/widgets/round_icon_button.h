#pragma once

// The round icon button of the page headers: an icon-font glyph in the page's
// ink on a transparent 44 px disc that greys on hover.

#include <QColor>
#include <QString>

class QPushButton;

namespace pelvaro {

QPushButton* roundIconButton(uint glyph, const QString& name, const QString& tooltip, const QColor& ink);
// The same button in another ink (after a theme change).
void setRoundIconInk(QPushButton* button, const QColor& ink);

}  // namespace pelvaro
