/*
 * Builds a fixed-size icon button and keeps its colouring in a separate function, so a theme
 * change can recolour an existing button through the same steps.
 */
#include "shared/widgets/round_icon_button.h"

#include "core/theme_tokens.h"
#include "shell/theme.h"

#include "shared/widgets/widget_support.h"

#include <QPushButton>

namespace pelvaro {

QPushButton* roundIconButton(uint glyph, const QString& name, const QString& tooltip, const QColor& ink) {
    // Made without a parent, so the caller must place it in a layout or parent that will own it.
    auto* b = new QPushButton(kitIconGlyph(glyph));
    b->setObjectName(name);
    b->setToolTip(tooltip);
    b->setCursor(Qt::PointingHandCursor);
    b->setFixedSize(44, 44);
    b->setFont(kitIconFont(24));
    setRoundIconInk(b, ink);
    return b;
}

void setRoundIconInk(QPushButton* b, const QColor& ink) {
    setTextColour(b, ink);
    // 22 is half the 44 px side set above; change the two together.
    setSurface(b, {ThemeToken::midGrey, ThemeToken::midGrey, std::nullopt, 22, 0, 0});
}

}  // namespace pelvaro
