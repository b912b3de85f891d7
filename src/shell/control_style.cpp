/*
 * Paints check boxes, switches, radio buttons, sliders, plain drop-downs and surfaces described by
 * widget properties, and leaves the rest to the base style. Surface roles and sheet colours are
 * read from the properties at each paint, so a repaint is enough to show a change; text ink is
 * instead written into the widget's palette by paintInk, which has to run again when the ink
 * changes. The sizes given by pixelMetric and sizeFromContents are the room the drawing code
 * counts on, so the two sides must be changed together.
 */
#include "shell/control_style.h"

#include "core/container_scope.h"
#include "core/provider_container.h"
#include "core/theme_controller.h"
#include "core/theme_tokens.h"
#include "shell/theme.h"

#include <algorithm>
#include <tuple>

#include <QGuiApplication>
#include <QIcon>
#include <QPainter>
#include <QPainterPath>
#include <QSlider>
#include <QStyleFactory>
#include <QStyleOption>
#include <QWidget>

namespace pelvaro {

namespace {

// Sizes in pixels, used both for painting and for the room pixelMetric reserves, so changing one
// here keeps the two in step.
constexpr int kBox = 18;
constexpr int kSwitchW = 40;
constexpr int kSwitchH = 22;
constexpr int kHandle = 18;

// The controls' own colours are the same in every theme.
QColor controlToken(ThemeToken t) { return themeToken(Brightness::light, kAppVisualStyle, t); }

// A role in the theme and visual style the widget is drawn in: its
// container's, else the app's.
QColor widgetToken(const QWidget* w, ThemeToken t) { return themeTokenOf(w, t); }

// A check box becomes a switch through this property alone; a null widget or an unset property
// means an ordinary check box.
bool isSwitch(const QWidget* w) { return w && w->property(ControlStyle::kSwitchProperty).toBool(); }

// Blends all four channels, alpha included: t of 0 gives a, 1 gives b, and a red of 0.2 against
// 0.8 at 0.15 gives 0.29. Keep t within 0..1, as fromRgbF wants channels in that range.
QColor mix(const QColor& a, const QColor& b, qreal t) {
    return QColor::fromRgbF(a.redF() + (b.redF() - a.redF()) * t, a.greenF() + (b.greenF() - a.greenF()) * t,
                            a.blueF() + (b.blueF() - a.blueF()) * t, a.alphaF() + (b.alphaF() - a.alphaF()) * t);
}

// The colour of an unfilled track or ring: the text colour, faint, so it reads on light and dark pages alike.
QColor trackColor(const QPalette& pal, bool enabled) {
    QColor c = pal.color(QPalette::WindowText);
    c.setAlphaF(enabled ? 0.28 : 0.14);
    return c;
}

// The accent is read from the Active group whatever state the widget is in, so it does not change
// when the window loses focus. A disabled control differs by its alpha only.
QColor onColor(const QPalette& pal, bool enabled) {
    QColor c = pal.color(QPalette::Active, QPalette::Highlight);
    if (!enabled) c.setAlphaF(0.4);
    return c;
}

void drawCheck(QPainter* p, const QRectF& r, const QPalette& pal, bool enabled, Qt::CheckState state) {
    // The 18 px box is centred in the given rectangle and drawn 16 px wide. The 1 px inset holds
    // the outer half of the 1.6 px outline, which would otherwise be cut at the edge.
    const QRectF box = QRectF(r.center().x() - kBox / 2.0, r.center().y() - kBox / 2.0, kBox, kBox).adjusted(1, 1, -1, -1);
    if (state == Qt::Unchecked) {
        p->setPen(QPen(trackColor(pal, enabled), 1.6));
        p->setBrush(Qt::NoBrush);
        p->drawRoundedRect(box, 4, 4);
        return;
    }
    p->setPen(Qt::NoPen);
    p->setBrush(onColor(pal, enabled));
    p->drawRoundedRect(box, 4, 4);
    p->setPen(QPen(pal.color(QPalette::HighlightedText), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    if (state == Qt::PartiallyChecked) {
        // A dash for the mixed state, 4 px in from both sides, so 8 px long in the 16 px box.
        p->drawLine(QPointF(box.left() + 4, box.center().y()), QPointF(box.right() - 4, box.center().y()));
        return;
    }
    QPainterPath tick;
    // The corners are fractions of the box, so the tick scales with kBox: at 16 px they lie at
    // about (3.8, 8.3), (6.9, 11.2) and (12.3, 4.8).
    tick.moveTo(box.left() + box.width() * 0.24, box.top() + box.height() * 0.52);
    tick.lineTo(box.left() + box.width() * 0.43, box.top() + box.height() * 0.7);
    tick.lineTo(box.left() + box.width() * 0.77, box.top() + box.height() * 0.3);
    // The accent brush is still set from the box; without this the path would be filled as a
    // triangle.
    p->setBrush(Qt::NoBrush);
    p->drawPath(tick);
}

void drawSwitch(QPainter* p, const QRectF& r, const QPalette& pal, bool enabled, bool on) {
    const QRectF track(r.center().x() - kSwitchW / 2.0, r.center().y() - kSwitchH / 2.0, kSwitchW, kSwitchH);
    p->setPen(Qt::NoPen);
    p->setBrush(on ? onColor(pal, enabled) : trackColor(pal, enabled));
    p->drawRoundedRect(track, kSwitchH / 2.0, kSwitchH / 2.0);
    // The knob is 16 px with 3 px of track around it. In the 40 px track its left edge is at 3
    // when off and at 40 - 3 - 16 = 21 when on.
    const qreal knob = kSwitchH - 6;
    const qreal x = on ? track.right() - 3 - knob : track.left() + 3;
    QColor face = on ? pal.color(QPalette::HighlightedText) : controlToken(ThemeToken::switchKnob);
    if (!enabled) face.setAlphaF(0.7);
    // The shadow is the same disc 1 px lower and is painted first, so only its lower rim shows
    // under the face.
    p->setBrush(controlToken(ThemeToken::softShadow));
    p->drawEllipse(QRectF(x, track.top() + 4, knob, knob));
    p->setBrush(face);
    p->drawEllipse(QRectF(x, track.top() + 3, knob, knob));
}

void drawRadio(QPainter* p, const QRectF& r, const QPalette& pal, bool enabled, bool on) {
    const QRectF ring = QRectF(r.center().x() - kBox / 2.0, r.center().y() - kBox / 2.0, kBox, kBox).adjusted(1, 1, -1, -1);
    p->setBrush(Qt::NoBrush);
    p->setPen(QPen(on ? onColor(pal, enabled) : trackColor(pal, enabled), 1.8));
    p->drawEllipse(ring);
    if (!on) return;
    p->setPen(Qt::NoPen);
    p->setBrush(onColor(pal, enabled));
    // The dot is the 16 px ring's rectangle drawn in by 4 on each side, so 8 px across.
    p->drawEllipse(ring.adjusted(4, 4, -4, -4));
}

// The colours a sheet of its own gave its controls (useSheetControlColors):
// under a style sheet a parent's palette does not reach its children.
QPalette controlPalette(const QPalette& given, const QWidget* w) {
    // The nearest widget with an ink wins, starting with the control itself, so a sheet inside
    // another keeps its own colours. The accent and the colour on it are read from that same
    // widget: whoever sets the ink must set all three.
    for (const QWidget* x = w; x; x = x->parentWidget()) {
        const QVariant ink = x->property(ControlStyle::kInkProperty);
        if (!ink.isValid()) continue;
        QPalette pal = given;
        // trackColor reads the palette's current group and onColor the Active one, so all three
        // groups get the same colours. The disabled look then comes from the alpha those functions
        // apply.
        for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
            pal.setColor(group, QPalette::WindowText, ink.value<QColor>());
            pal.setColor(group, QPalette::Highlight, x->property(ControlStyle::kAccentProperty).value<QColor>());
            pal.setColor(group, QPalette::HighlightedText, x->property(ControlStyle::kOnAccentProperty).value<QColor>());
        }
        return pal;
    }
    return given;
}

}  // namespace

// QProxyStyle takes ownership of the base style, so the caller must not delete it. Fusion stands
// in when none is given.
ControlStyle::ControlStyle(QStyle* base) : QProxyStyle(base ? base : QStyleFactory::create(QStringLiteral("Fusion"))) {
    setProperty(kThemedControlsProperty, true);
}

void ControlStyle::paintInk(QWidget* widget) {
    const QVariant ink = widget->property(kInkTokenProperty);
    const QVariant given = widget->property(kInkColourProperty);
    if (!ink.isValid() && !given.isValid()) return;
    // A role wins over a fixed colour when both are set, and is looked up in the theme at this
    // moment. The result is a plain colour, so a later theme change needs another call.
    QColor colour = ink.isValid() ? widgetToken(widget, ThemeToken(ink.toInt())) : given.value<QColor>();
    // Only an opacity below 1 is applied; otherwise the colour keeps the alpha it came with.
    if (const QVariant opacity = widget->property(kInkOpacityProperty); opacity.isValid() && opacity.toReal() < 1)
        colour.setAlphaF(float(opacity.toReal()));
    // A palette that already carries the ink is left alone, so repeated polishing does not set it
    // again. Matching colours are not enough: isBrushSet also asks that the role was really set
    // rather than being a default that happens to agree.
    QPalette palette = widget->palette();
    // A sheet's repolish may have changed the text role alone (a field's colour).
    if (palette.color(QPalette::WindowText) == colour && palette.color(QPalette::Text) == colour &&
        palette.isBrushSet(QPalette::Active, QPalette::WindowText))
        return;
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
            palette.setColor(group, role, colour);
    widget->setPalette(palette);
}

void ControlStyle::polish(QWidget* widget) {
    QProxyStyle::polish(widget);
    // After the base style's polish, so that the ink is laid over whatever palette that leaves.
    paintInk(widget);
}

namespace {

// A surface's fill in its state: pressed over hovered over the plain fill, each
// from the colours its screen gave (setSurfaceColours), else from its roles.
QColor surfaceFill(const QStyleOption* option, const QWidget* w, const QColor& plain) {
    const bool enabled = option->state & QStyle::State_Enabled;
    const bool pressed = enabled && option->state & QStyle::State_Sunken;
    const bool hovered = enabled && option->state & QStyle::State_MouseOver;
    // Four colours in the order plain, hovered, pressed, border; the border is used by
    // drawSurface. A list of another length is ignored, and an invalid entry falls back to the
    // roles.
    const QVariantList given = w->property(ControlStyle::kSurfaceColoursProperty).toList();
    auto givenAt = [&](int i) { return given.size() == 4 ? given[i].value<QColor>() : QColor(); };
    auto role = [&](const char* property) {
        const QVariantList r = w->property(property).toList();
        // A state's role is a pair of token and opacity; a negative opacity keeps the token's own
        // alpha.
        if (r.size() != 2) return QColor();
        QColor c = widgetToken(w, ThemeToken(r[0].toInt()));
        if (r[1].toReal() >= 0) c.setAlphaF(float(r[1].toReal()));
        return c;
    };
    // Pressed is tried first, since a pressed button is usually hovered as well. A state with no
    // colour of its own falls through: pressed without a pressed fill shows the hover fill if
    // hovered, else the plain one.
    for (auto [on, index, property] : {std::tuple{pressed, 2, ControlStyle::kSurfacePressedFillProperty},
                                       std::tuple{hovered, 1, ControlStyle::kSurfaceHoverFillProperty}}) {
        if (!on) continue;
        if (const QColor c = givenAt(index); c.isValid()) return c;
        if (const QColor c = role(property); c.isValid()) return c;
    }
    if (const QColor c = givenAt(0); c.isValid()) return c;
    return plain;
}

// A widget's surface (setSurface) in the theme it is drawn in: a rounded box
// with a 1 px border, the way the style sheets drew them.
bool drawSurface(QPainter* p, const QStyleOption* option, const QWidget* w) {
    // Ten entries: 0 to 2 are the tokens of fill, border and hover border, 3 and 4 the opacities
    // of fill and border, 5 the corner radius, 6 and 8 the padding across, 7 and 9 the padding up
    // and down. False tells the caller to carry on with its usual drawing. Keep the length at ten,
    // as sizeFromContents reads up to index 9 once the property is set.
    const QVariantList roles = w ? w->property(ControlStyle::kSurfaceProperty).toList() : QVariantList();
    if (roles.size() != 10) return false;
    auto colour = [&](int token, qreal opacity) {
        QColor c = widgetToken(w, ThemeToken(token));
        if (opacity >= 0) c.setAlphaF(float(opacity));
        return c;
    };
    const bool hovered = option->state & QStyle::State_MouseOver && option->state & QStyle::State_Enabled;
    // A negative hover token means the border stays the same under the pointer.
    const int border = hovered && roles[2].toInt() >= 0 ? roles[2].toInt() : roles[1].toInt();
    const qreal radius = roles[5].toReal();
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    // An opacity of 0 removes the resting border only: with a different hover token the box has no
    // line at rest and gains one under the pointer.
    const bool noBorder = roles[4].toReal() == 0 && border == roles[1].toInt();
    QColor pen = colour(border, border == roles[1].toInt() ? roles[4].toReal() : -1);
    // The screen's own border colour replaces the resting border; a hover token that differs keeps
    // its role's colour.
    if (const QVariantList given = w->property(ControlStyle::kSurfaceColoursProperty).toList();
        given.size() == 4 && given[3].value<QColor>().isValid() && border == roles[1].toInt())
        pen = given[3].value<QColor>();
    p->setPen(noBorder ? QPen(Qt::NoPen) : QPen(pen, 1));
    const QColor fill = surfaceFill(option, w, colour(roles[0].toInt(), roles[3].toReal()));
    p->setBrush(fill);
    // The ramp runs from left to right and only while the fill is still the plain role's. A
    // hovered, pressed or given colour that differs is painted flat, so the state stays visible.
    if (const QVariant end = w->property(ControlStyle::kSurfaceGradientEndProperty);
        end.isValid() && fill == colour(roles[0].toInt(), roles[3].toReal())) {
        QLinearGradient ramp(option->rect.topLeft(), option->rect.topRight());
        ramp.setColorAt(0, colour(roles[0].toInt(), roles[3].toReal()));
        ramp.setColorAt(1, colour(end.toInt(), roles[3].toReal()));
        p->setBrush(ramp);
    }
    // The 1 px border sits on the pixel grid; a box without one fills its whole rectangle, as a sheet's
    // background did (a 1 px rule stays visible).
    const QRectF box = noBorder ? QRectF(option->rect) : QRectF(option->rect).adjusted(0.5, 0.5, -0.5, -0.5);
    p->drawRoundedRect(box, radius, radius);
    p->restore();
    return true;
}

bool hasSurface(const QWidget* w) { return w && w->property(ControlStyle::kSurfaceProperty).isValid(); }

}  // namespace

void ControlStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                                 const QWidget* widget) const {
    // Surfaces come before everything else. drawSurface paints nothing and returns false for a
    // widget without one, so ordinary buttons go on to the base style below.
    if ((element == PE_Widget || element == PE_PanelButtonCommand) && drawSurface(painter, option, widget)) return;
    // A tool button with a surface: its box in every state, raised or not.
    if (element == PE_PanelButtonTool && drawSurface(painter, option, widget)) return;
    // A surface is its own frame.
    if ((element == PE_FrameFocusRect || element == PE_FrameDefaultButton || element == PE_PanelButtonBevel) &&
        hasSurface(widget))
        return;
    if (element != PE_IndicatorCheckBox && element != PE_IndicatorRadioButton) {
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        return;
    }
    // Menus and item views draw their own marks.
    if (widget && !widget->inherits("QAbstractButton")) {
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        return;
    }
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const bool enabled = option->state & State_Enabled;
    const bool on = option->state & State_On;
    // A null widget gets this far too; controlPalette then returns the option's palette and
    // isSwitch says no.
    const QPalette palette = controlPalette(option->palette, widget);
    if (element == PE_IndicatorRadioButton) {
        drawRadio(painter, option->rect, palette, enabled, on);
    } else if (isSwitch(widget)) {
        drawSwitch(painter, option->rect, palette, enabled, on);
    } else {
        // State_On is asked before State_NoChange, so the dash appears only when the box is not
        // also marked as on.
        drawCheck(painter, option->rect, palette, enabled,
                  on ? Qt::Checked : option->state & State_NoChange ? Qt::PartiallyChecked : Qt::Unchecked);
    }
    // The ring shows only when focus came by keyboard, not after a click. It lies 1 px outside the
    // indicator, in the sheet's accent if it has one.
    if (option->state & State_HasFocus && option->state & State_KeyboardFocusChange) {
        QColor focus = palette.color(QPalette::Highlight);
        focus.setAlphaF(0.35);
        painter->setPen(QPen(focus, 2));
        painter->setBrush(Qt::NoBrush);
        painter->drawRoundedRect(QRectF(option->rect).adjusted(-1, -1, 1, 1), 6, 6);
    }
    painter->restore();
}

// A drop-down as the line edits look: the page's field colour, a thin outline
// (the accent when focused) and a chevron in the text colour.
static void drawComboBox(QPainter* p, const QStyleOptionComboBox* box, const QRect& arrowRect, const QWidget* widget) {
    const bool enabled = box->state & QStyle::State_Enabled;
    const QPalette& pal = box->palette;
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    // A drop-down without a frame gets neither field nor outline, just the chevron. The half pixel
    // inset puts the 1 px outline on whole pixels.
    if (box->frame) {
        const QRectF frame = QRectF(box->rect).adjusted(0.5, 0.5, -0.5, -0.5);
        const bool focus = box->state & QStyle::State_HasFocus;
        p->setPen(QPen(focus && enabled ? pal.color(QPalette::Highlight) : pal.color(QPalette::Mid), focus ? 1.5 : 1.0));
        p->setBrush(pal.color(enabled ? QPalette::Active : QPalette::Disabled, QPalette::Base));
        const QVariant radius = widget ? widget->property(ControlStyle::kCornerRadiusProperty) : QVariant();
        const qreal r = radius.isValid() ? radius.toReal() : 4.0;
        p->drawRoundedRect(frame, r, r);
    }
    const QPointF c = QRectF(arrowRect).center();
    QColor ink = pal.color(enabled ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText);
    p->setPen(QPen(ink, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p->setBrush(Qt::NoBrush);
    const qreal w = 4.5;
    const qreal h = 2.5;
    // Three points around the arrow area's centre, 9 px wide and 5 px high: a centre of (100, 20)
    // gives (95.5, 17.5), (100, 22.5) and (104.5, 17.5).
    const QPointF chevron[] = {{c.x() - w, c.y() - h}, {c.x(), c.y() + h}, {c.x() + w, c.y() - h}};
    p->drawPolyline(chevron, 3);
    p->restore();
}

void ControlStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                                      const QWidget* widget) const {
    if (const auto* box = qstyleoption_cast<const QStyleOptionComboBox*>(option);
        control == CC_ComboBox && box && !box->editable) {
        // Only the field and the chevron are painted here; QComboBox has the current text drawn in
        // a separate step, over this one.
        drawComboBox(painter, box, subControlRect(CC_ComboBox, box, SC_ComboBoxArrow, widget), widget);
        return;
    }
    const auto* slider = qstyleoption_cast<const QStyleOptionSlider*>(option);
    // An editable drop-down also ends up here and, not being a slider, goes to the base style.
    if (control != CC_Slider || !slider) {
        QProxyStyle::drawComplexControl(control, option, painter, widget);
        return;
    }
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    const bool enabled = option->state & State_Enabled;
    const QPalette palette = controlPalette(option->palette, widget);
    const bool horizontal = slider->orientation == Qt::Horizontal;
    const QRectF groove = subControlRect(control, slider, SC_SliderGroove, widget);
    const QRectF handle = subControlRect(control, slider, SC_SliderHandle, widget);
    const qreal thick = 4;
    // A 4 px line along the middle of the groove, 2 px short at both ends: a groove 200 px long
    // gets a line of 196.
    const QRectF line = horizontal ? QRectF(groove.left() + 2, groove.center().y() - thick / 2, groove.width() - 4, thick)
                                   : QRectF(groove.center().x() - thick / 2, groove.top() + 2, thick, groove.height() - 4);
    painter->setPen(Qt::NoPen);
    painter->setBrush(trackColor(palette, enabled));
    painter->drawRoundedRect(line, thick / 2, thick / 2);
    // The part from the minimum up to the handle in the accent. Qt marks an upright slider upside down when
    // its minimum is at the foot, as it is unless inverted.
    QRectF filled = line;
    // With a line from 2 to 198 and the handle's centre at 60, the filled part runs from 2 to 60,
    // or from 60 to 198 when the slider is upside down.
    if (horizontal) {
        if (slider->upsideDown) filled.setLeft(handle.center().x());
        else filled.setRight(handle.center().x());
    } else {
        if (slider->upsideDown) filled.setTop(handle.center().y());
        else filled.setBottom(handle.center().y());
    }
    painter->setBrush(onColor(palette, enabled));
    painter->drawRoundedRect(filled, thick / 2, thick / 2);
    if (slider->subControls & SC_SliderTickmarks && slider->tickPosition != QSlider::NoTicks) {
        // The base style draws the tick marks from a copy of the option that asks for nothing
        // else; with the full option it would paint its own groove and handle too. They come
        // before the knob so that it covers them.
        QStyleOptionSlider ticks = *slider;
        ticks.subControls = SC_SliderTickmarks;
        QProxyStyle::drawComplexControl(control, &ticks, painter, widget);
    }
    // The knob is a circle of at most 18 px that shrinks with a smaller handle area, so it stays
    // round and inside it.
    const qreal d = std::min<qreal>(kHandle, std::min(handle.width(), handle.height()));
    const QRectF knob(handle.center().x() - d / 2, handle.center().y() - d / 2, d, d);
    // A disabled knob lies flat: no shadow showing through its faded disc.
    if (enabled) {
        painter->setBrush(controlToken(ThemeToken::sliderShadow));
        painter->drawEllipse(knob.translated(0, 1));
    }
    painter->setBrush(onColor(palette, enabled));
    painter->drawEllipse(knob);
    const bool active = slider->activeSubControls & SC_SliderHandle && option->state & (State_MouseOver | State_Sunken);
    // The inner disc is 40% of the knob, 7.2 px at 18. It takes 15% of the accent while the handle
    // is hovered or held, which is the knob's only change of state besides being disabled.
    painter->setBrush(mix(palette.color(QPalette::HighlightedText), palette.color(QPalette::Highlight),
                          active ? 0.15 : 0.0));
    painter->drawEllipse(knob.adjusted(d * 0.3, d * 0.3, -d * 0.3, -d * 0.3));
    painter->restore();
}

// Drop-downs as tall as the line edits beside them, their text off the outline.
QSize ControlStyle::sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                                     const QWidget* widget) const {
    if (type == CT_PushButton && hasSurface(widget)) {
        // A surface's button is its text, its padding and its border, as a style sheet sized it.
        const QVariantList roles = widget->property(kSurfaceProperty).toList();
        const int border = roles[4].toReal() == 0 ? 0 : 2;
        // The border adds 1 px on each side. Text of 80 x 20 with 12 px padding across and 6 px up
        // and down becomes 106 x 34 with a border and 104 x 32 without. A surface with no padding
        // is not sized here.
        const QSize padded = size + QSize(roles[6].toInt() + roles[8].toInt() + border, roles[7].toInt() + roles[9].toInt() + border);
        if (roles[6].toInt() + roles[7].toInt() + roles[8].toInt() + roles[9].toInt() > 0) return padded;
    }
    if (type == CT_PushButton && hasSurface(widget) && widget->property(kContentSizedProperty).toBool()) {
        const QVariantList roles = widget->property(kSurfaceProperty).toList();
        return size + QSize(roles[6].toInt() + roles[8].toInt(), roles[7].toInt() + roles[9].toInt());
    }
    QSize s = QProxyStyle::sizeFromContents(type, option, size, widget);
    // Of the 12 px of extra width, subControlRect uses 6 to move the text off the left outline.
    if (type == CT_ComboBox) s += QSize(12, 10);
    return s;
}

QRect ControlStyle::subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl sub,
                                   const QWidget* widget) const {
    QRect r = QProxyStyle::subControlRect(control, option, sub, widget);
    // Only the left edge moves, so the text area becomes 6 px narrower while the arrow stays where
    // it was.
    if (control == CC_ComboBox && sub == SC_ComboBoxEditField) r.adjust(6, 0, 0, 0);
    return r;
}

int ControlStyle::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const {
    switch (metric) {
    // The base style lays out indicator and label from these numbers, so a switch must report its
    // full 40 x 22 or its track would run into the text.
    case PM_IndicatorWidth: return isSwitch(widget) ? kSwitchW : kBox;
    case PM_IndicatorHeight: return isSwitch(widget) ? kSwitchH : kBox;
    case PM_ExclusiveIndicatorWidth:
    case PM_ExclusiveIndicatorHeight: return kBox;
    case PM_SliderLength:
    case PM_SliderThickness:
    // The handle area is 22 px for an 18 px knob, which leaves 2 px all round for the shadow that
    // falls 1 px lower.
    case PM_SliderControlThickness: return kHandle + 4;
    default: return QProxyStyle::pixelMetric(metric, option, widget);
    }
}

// A line edit asks for its clear button's icon each time one is built, and the
// base style looks it up in the icon theme and reads its files on every call:
// it is looked up once for each direction.
QIcon ControlStyle::standardIcon(StandardPixmap icon, const QStyleOption* option, const QWidget* widget) const {
    if (icon != SP_LineEditClearButton) return QProxyStyle::standardIcon(icon, option, widget);
    // The direction comes from the option, else the widget, else the application, and selects one
    // of the two cached icons.
    const Qt::LayoutDirection direction =
        option ? option->direction : widget ? widget->layoutDirection() : QGuiApplication::layoutDirection();
    QIcon& made = clearIcons_[direction == Qt::RightToLeft ? 1 : 0];
    // A null result is not kept as an answer: the next call looks the icon up again. Once found,
    // it stays for as long as the style lives.
    if (made.isNull()) made = QProxyStyle::standardIcon(icon, option, widget);
    return made;
}

}  // namespace pelvaro
