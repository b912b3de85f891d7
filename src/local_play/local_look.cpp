/*
 * Turns theme roles into colours, fonts and surfaces for the local game screens. Colours that
 * follow the theme take their brightness from the widget passed in; fixedToken reads the light
 * table whatever the theme.
 */
#include "local_play/local_look.h"

#include "core/app_colors.h"
#include "shared/widgets/widget_support.h"
#include "shell/popups/sheet_look.h"
#include "shell/theme.h"

#include <QPainter>
#include <QPushButton>

namespace pelvaro {

QColor localToken(const QWidget* widget, ThemeToken role) {
    return themeToken(AppColors::of(widget).isDark() ? Brightness::dark : Brightness::light, kAppVisualStyle, role);
}

QColor fixedToken(ThemeToken role, qreal opacity) {
    QColor c = themeToken(Brightness::light, kAppVisualStyle, role);
    // The opacity multiplies the role's own alpha: a role at alpha 0.5 asked for at 0.5 comes out
    // at 0.25.
    if (opacity < 1) c.setAlphaF(float(c.alphaF() * opacity));
    return c;
}

void paintLocalGround(QPainter& painter, const QRectF& rect, const QWidget* widget) {
    paintPageGround(painter, rect, AppColors::of(widget).isDark());
}

QPushButton* localIconButton(uint glyph, const QString& name, const QString& tooltip, ThemeToken ink) {
    auto* b = new QPushButton(kitIconGlyph(glyph));
    b->setObjectName(name);
    b->setToolTip(tooltip);
    b->setCursor(Qt::PointingHandCursor);
    b->setFocusPolicy(Qt::NoFocus);
    b->setFixedSize(44, 44);
    b->setFont(kitIconFont(24));
    setInk(b, ink);
    // Radius 22 is half the fixed 44 side, so the hover ring is a circle; change both together.
    setBareSurface(b, 22, ThemeToken::woodCardEdge);
    return b;
}

void setBareSurface(QWidget* widget, qreal radius, std::optional<ThemeToken> hover) {
    setSurface(widget, {ThemeToken::sheetFill, ThemeToken::sheetFill, hover, radius, 0, 0});
}

}  // namespace pelvaro
