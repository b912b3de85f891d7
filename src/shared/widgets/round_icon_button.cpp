#include "shared/widgets/round_icon_button.h"

#include "shared/widgets/widget_support.h"

#include <QPushButton>

namespace pelvaro {

QPushButton* roundIconButton(uint glyph, const QString& name, const QString& tooltip, const QColor& ink) {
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
    b->setStyleSheet(QStringLiteral("QPushButton{background:transparent;color:%1;border:none;border-radius:22px;}"
                                    "QPushButton:hover{background:rgba(128,128,128,45);}")
                         .arg(ink.name()));
}

}  // namespace pelvaro
