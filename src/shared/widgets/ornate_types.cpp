/*
 * Holds the fixed values of the ornate kit: default sizes looked up by enum value, the palettes
 * and the list of named frame colours.
 */
#include "shared/widgets/ornate_types.h"

namespace pelvaro {

namespace {
QColor argb(quint32 value) { return QColor::fromRgba(value); }
}  // namespace

qreal ornateDefaultHeight(OrnateButtonLayout layout) {
    switch (layout) {
    case OrnateButtonLayout::cta: return 58;
    case OrnateButtonLayout::wide: return 92;
    case OrnateButtonLayout::square: return 150;
    case OrnateButtonLayout::nav: return 74;
    }
    // Reached only by a value outside the enumerators. The switch has no default, so a compiler
    // can warn when a new layout lacks a case.
    return 58;
}

qreal ornateDefaultRadius(OrnateButtonShape shape) {
    switch (shape) {
    case OrnateButtonShape::chamfered: return 8;
    case OrnateButtonShape::rounded: return 18;
    case OrnateButtonShape::concave: return 18;
    case OrnateButtonShape::nav: return 3;
    }
    return 8;
}

OrnateButtonPalette OrnateButtonPalette::crimson() {
    // Filled by position in the order text, icon, border, shade, tint; all are QColor, so a swap
    // would still compile.
    return {argb(0xFFFFE5B8), argb(0xFFF1C77A), argb(0xFFDDA253), argb(0xAA160604), argb(0x88290905)};
}
OrnateButtonPalette OrnateButtonPalette::light() {
    return {argb(0xFF3B2516), argb(0xFF7B4722), argb(0xFF8C6C45), argb(0x55311C10), argb(0x10FFFFFF)};
}
OrnateButtonPalette OrnateButtonPalette::dark() {
    return {argb(0xFFFFDFAB), argb(0xFFE8BC76), argb(0xFFC58A42), argb(0x990B0704), argb(0x5532160B)};
}
OrnateButtonPalette OrnateButtonPalette::gold() {
    return {argb(0xFF3A210B), argb(0xFF5F3515), argb(0xFF7C4A1D), argb(0x66341B08), argb(0x18FFFFFF)};
}

const QList<NamedFrameColor>& namedFrameColors() {
    // Built on the first call and kept, so the returned reference stays valid.
    static const QList<NamedFrameColor> colors = [] {
        const auto make = [](const char* label, const char* key, quint32 value) {
            // Jade's code reads QColor::fromRgba(0xFF8FD8B3). The number is not zero-padded; its
            // eight digits rely on the leading FF alpha.
            return NamedFrameColor{QString::fromUtf8(label), QString::fromLatin1(key),
                                   QStringLiteral("QColor::fromRgba(0x") + QString::number(value, 16).toUpper() + u')',
                                   argb(value)};
        };
        return QList<NamedFrameColor>{make("Vàng sáng", "gold_light", 0xFFE8BC76), make("Vàng cổ", "gold_deep", 0xFFC58A42),
                                      make("Đỏ đồng", "copper_red", 0xFFD16A45), make("Ngọc", "jade", 0xFF8FD8B3),
                                      make("Lam", "royal_blue", 0xFF9FC2FF), make("Trắng ngà", "ivory", 0xFFFFE8BF)};
    }();
    return colors;
}

}  // namespace pelvaro
