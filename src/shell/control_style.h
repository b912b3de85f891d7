#pragma once

// The application style: Fusion with the app's own check boxes, radio
// buttons, switches, sliders and drop-downs, drawn from the widget's palette (Highlight
// is the theme's accent), so no control shows the platform's grey look.

#include <QIcon>
#include <QProxyStyle>

namespace pelvaro {

class ControlStyle : public QProxyStyle {
public:
    // Takes ownership of `base` (Fusion when null).
    explicit ControlStyle(QStyle* base = nullptr);

    // A check box with this property set true is drawn as an on/off switch.
    static constexpr const char* kSwitchProperty = "switch";
    // Set on the style, so a reader of a widget tree can tell these controls are the app's own.
    static constexpr const char* kThemedControlsProperty = "themedControls";
    // Set on an area with colours of its own (useSheetControlColors): its
    // controls' tracks and rings (QColor), accent and the colour on the accent.
    static constexpr const char* kInkProperty = "controlInk";
    static constexpr const char* kAccentProperty = "controlAccent";
    static constexpr const char* kOnAccentProperty = "controlOnAccent";
    // A drop-down's corner radius in px (4 when unset), to match the fields beside it.
    static constexpr const char* kCornerRadiusProperty = "cornerRadius";

    // The ink role (a ThemeToken) of a widget's texts (setInk).
    static constexpr const char* kInkTokenProperty = "inkToken";
    static constexpr const char* kInkOpacityProperty = "inkOpacity";
    // A text colour its screen worked out (setTextColour), given again like a role after a repolish.
    static constexpr const char* kInkColourProperty = "inkColour";

    // The surface roles of a widget (setSurface): fill, border, hovered border
    // (ThemeToken or -1), their opacities (-1: the role's own) and the corner radius.
    static constexpr const char* kSurfaceProperty = "surfaceRoles";

    // A surface button with this property set true is as large as its text
    // or glyph and its padding, however small (a glyph button without a frame).
    static constexpr const char* kContentSizedProperty = "contentSized";

    // A surface's second fill role (a ThemeToken): the fill then runs from
    // its own role at the left to this one at the right.
    static constexpr const char* kSurfaceGradientEndProperty = "surfaceGradientEnd";

    // A surface's fill under the pointer and while pressed: [ThemeToken, opacity (-1: the role's own)].
    static constexpr const char* kSurfaceHoverFillProperty = "surfaceHoverFill";
    static constexpr const char* kSurfacePressedFillProperty = "surfacePressedFill";
    // A surface's fills as colours its screen worked out (setSurfaceColours):
    // [fill, hover fill, pressed fill, border], each a QColor, invalid for the role's.
    static constexpr const char* kSurfaceColoursProperty = "surfaceColours";

    // Gives a widget with an ink role that role's colour in its theme.
    static void paintInk(QWidget* widget);

    void polish(QWidget* widget) override;
    using QProxyStyle::polish;

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                            const QWidget* widget = nullptr) const override;
    int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                    const QWidget* widget = nullptr) const override;
    QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                           const QWidget* widget = nullptr) const override;
    QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl sub,
                         const QWidget* widget = nullptr) const override;
    QIcon standardIcon(StandardPixmap icon, const QStyleOption* option = nullptr,
                       const QWidget* widget = nullptr) const override;

private:
    mutable QIcon clearIcons_[2];  // the line edits' clear button, left to right and right to left
};

}  // namespace pelvaro
