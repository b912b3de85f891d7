/*
 * Paints a round button from theme tokens and opens the quick settings on a click. Every paint
 * looks the visual style up afresh and derives both colours from it, so no style is stored here
 * and a change shows at the next repaint.
 */
#include "shared/widgets/quick_settings_button.h"
#include "shell/theme.h"

#include "core/theme_tokens.h"

#include "core/container_scope.h"
#include "core/provider_container.h"
#include "core/theme_controller.h"
#include "core/visual_style.h"
#include "shared/widgets/widget_support.h"
#include "shell/popups/quick_settings_entry.h"

#include <QPainter>

namespace pelvaro {

namespace {

// Prefers the style held by the view's container; a view for which containerOf returns null falls
// back to visualStyleOf.
AppVisualStyle styleOf(const QObject* view) {
    ProviderContainer* c = containerOf(view);
    return c ? c->read(visualStyleProvider) : visualStyleOf(view);
}

}  // namespace

QuickSettingsButton::QuickSettingsButton(QWidget* parent) : QAbstractButton(parent) {
    setObjectName(QStringLiteral("quickSettingsButton"));
    setCursor(Qt::PointingHandCursor);
    setFixedSize(44, 44);
    connect(this, &QAbstractButton::clicked, this, [this] { openQuickSettings(this); });
}

// Reads the light-brightness token whatever the app's brightness, as iconColor does, then sets the
// alpha to 220 of 255 so a little of the background shows through.
QColor QuickSettingsButton::discColor(AppVisualStyle style) {
    QColor disc = themeToken(Brightness::light, style, ThemeToken::quickSettingsDisc);
    disc.setAlpha(220);
    return disc;
}

QColor QuickSettingsButton::iconColor(AppVisualStyle style) {
    return themeToken(Brightness::light, style, ThemeToken::quickSettingsInk);
}

void QuickSettingsButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const AppVisualStyle style = styleOf(this);
    QColor disc = discColor(style);
    // Pressed is tested first because the mouse is normally over the button during a press too.
    if (isDown()) disc = disc.darker(120);
    else if (underMouse()) disc = disc.lighter(115);
    p.setPen(QPen(fixedRole(ThemeToken::gold, 150 / 255.), 1.2));
    p.setBrush(disc);
    p.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
    p.setFont(kitIconFont(22));
    p.setPen(iconColor(style));
    p.drawText(rect(), Qt::AlignCenter, kitIconGlyph(0xE8B8));
}

}  // namespace pelvaro

#include "moc_quick_settings_button.cpp"
