#include "shared/widgets/quick_settings_button.h"

#include "core/container_scope.h"
#include "core/provider_container.h"
#include "core/theme_controller.h"
#include "core/visual_style.h"
#include "shared/widgets/widget_support.h"
#include "shell/popups/quick_settings_entry.h"

#include <QPainter>

namespace pelvaro {

namespace {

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

QColor QuickSettingsButton::discColor(AppVisualStyle style) {
    switch (style) {
    case AppVisualStyle::jade: return QColor(0x2D, 0x6A, 0x4F, 220);
    case AppVisualStyle::royal: return QColor(0x1E, 0x29, 0x3B, 220);
    case AppVisualStyle::classic: break;
    }
    return QColor(0x5D, 0x40, 0x37, 220);
}

QColor QuickSettingsButton::iconColor(AppVisualStyle style) {
    return style == AppVisualStyle::royal ? QColor(0x22, 0xD3, 0xEE) : QColor(0xF5, 0xE6, 0xC8);
}

void QuickSettingsButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const AppVisualStyle style = styleOf(this);
    QColor disc = discColor(style);
    if (isDown()) disc = disc.darker(120);
    else if (underMouse()) disc = disc.lighter(115);
    p.setPen(QPen(QColor(0xD4, 0xA5, 0x4A, 150), 1.2));
    p.setBrush(disc);
    p.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
    p.setFont(kitIconFont(22));
    p.setPen(iconColor(style));
    p.drawText(rect(), Qt::AlignCenter, kitIconGlyph(0xE8B8));
}

}  // namespace pelvaro

#include "moc_quick_settings_button.cpp"
