#pragma once

// The application style: Fusion with the app's own check boxes, radio
// buttons, switches and sliders, drawn from the widget's palette (Highlight
// is the theme's accent), so no control shows the platform's grey look.

#include <QProxyStyle>

namespace pelvaro {

class ControlStyle : public QProxyStyle {
public:
    // Takes ownership of `base` (Fusion when null).
    explicit ControlStyle(QStyle* base = nullptr);

    // A check box with this property set true is drawn as an on/off switch.
    static constexpr const char* kSwitchProperty = "switch";

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget = nullptr) const override;
    int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                    const QWidget* widget = nullptr) const override;
};

}  // namespace pelvaro
