#include "shared/widgets/ornate_background_button.h"

#include "shared/widgets/widget_support.h"
#include "board/art_cache.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace pelvaro {

namespace {

// Replaces the colour's own alpha rather than multiplying it.
QColor atOpacity(QColor c, qreal opacity) {
    c.setAlphaF(std::clamp(opacity, 0.0, 1.0));
    return c;
}

// Draws one line of text in `rect`, shrunk (never grown) to fit its width.
void drawFittedText(QPainter& p, const QRectF& rect, const QString& text, const QFont& font, Qt::Alignment align) {
    const QFontMetricsF fm(font);
    const qreal natural = fm.horizontalAdvance(text);
    p.save();
    p.setFont(font);
    if (natural > rect.width() && natural > 0) {
        // Text 200 wide in a 150 wide box gets s = 0.75. The painter is scaled about the box's
        // centre, so a rectangle of the natural width lands exactly on the box's width. The text
        // fills that width, which is why `align` plays no part here.
        const qreal s = rect.width() / natural;
        const QPointF c = rect.center();
        p.translate(c);
        p.scale(s, s);
        p.translate(-c);
        QRectF wide(c.x() - natural / 2, rect.top(), natural, rect.height());
        p.drawText(wide, Qt::AlignCenter | Qt::TextSingleLine, text);
    } else {
        p.drawText(rect, align | Qt::TextSingleLine, text);
    }
    p.restore();
}

// At most `maxLines` lines broken at spaces, the last one elided.
QStringList wrapLines(const QString& text, const QFontMetricsF& fm, qreal width, int maxLines) {
    QStringList lines;
    const QStringList words = text.split(u' ', Qt::SkipEmptyParts);
    QString current;
    int i = 0;
    for (; i < words.size(); ++i) {
        const QString candidate = current.isEmpty() ? words[i] : current + u' ' + words[i];
        // The empty test lets a word wider than `width` take a line by itself; without it an empty
        // line would be added before that word.
        if (fm.horizontalAdvance(candidate) <= width || current.isEmpty()) {
            current = candidate;
            continue;
        }
        lines << current;
        current = words[i];
        // Stops with one line left to fill. With maxLines 2 this happens after the first full
        // line, and words[i] is already in `current`.
        if (lines.size() == maxLines - 1) break;
    }
    // Skips the word already held and joins the rest into the last line, where elidedText cuts
    // what does not fit. If the loop above ran to its end, this one does nothing.
    for (++i; i < words.size(); ++i) current += u' ' + words[i];
    if (!current.isEmpty()) lines << fm.elidedText(current, Qt::ElideRight, width);
    return lines;
}

void paintIcon(QPainter& p, const QRectF& box, uint icon, qreal size, const QColor& color) {
    // An icon code of 0 means no icon.
    if (!icon) return;
    p.save();
    p.setFont(kitIconFont(size));
    p.setPen(color);
    p.drawText(box, Qt::AlignCenter, kitIconGlyph(icon));
    p.restore();
}

// All four channels in hex, so colours that differ only in opacity get different keys.
QString colourKey(const QColor& c) { return QString::number(quint64(c.rgba64()), 16); }

// Everything the layers of a view are painted from: views built anew (a
// screen visited again) find their art already painted.
QString layersKey(const QString& asset, const OrnateDecodeSize& d, QSize size, qreal dpr,
                  const std::optional<QColor>& tint, const std::optional<OrnateFrameSpec>& frame,
                  const QString& clipKey) {
    // A height that was not given is written as 0.
    QString key = QStringLiteral("ornate:%1:%2x%3:%4x%5@%6:%7").arg(asset).arg(d.width).arg(d.height.value_or(0))
                      .arg(size.width()).arg(size.height()).arg(dpr).arg(clipKey);
    // The ":t" and ":f" marks keep a key with only a tint apart from one with only a frame.
    if (tint) key += QLatin1String(":t") + colourKey(*tint);
    if (frame) {
        const OrnateButtonPalette& pal = frame->palette;
        key += QStringLiteral(":f%1,%2,%3,%4,%5,%6,%7").arg(int(frame->selected)).arg(int(frame->layout))
                   .arg(int(frame->shape)).arg(int(frame->frameStyle)).arg(int(frame->cornerStyle))
                   .arg(int(frame->borderPlacement)).arg(frame->radius);
        for (const QColor& c : {pal.textColor, pal.iconColor, pal.borderColor, pal.borderShadeColor, pal.tintColor})
            key += QLatin1Char(',') + colourKey(c);
        // The dash stands for no frame colour and cannot equal a hex colour.
        key += frame->frameColor ? QLatin1Char(',') + colourKey(*frame->frameColor) : QStringLiteral(",-");
    }
    return key;
}

// Picture, tint and frame of a view, painted once per size and option set.
// The picture, tint and frame within the outline, on any painter.
void drawLayers(QPainter& p, const QSize& size, const QImage& picture, const std::optional<QColor>& tint,
                const std::optional<OrnateFrameSpec>& frame, const QPainterPath& clip) {
    // Picture first, then tint, then frame, so the tint does not dull the frame. The clip replaces
    // the painter's current one and is still set on return; a caller that goes on drawing must
    // save and restore around this call.
    p.setClipPath(clip);
    const QRectF rect(QPointF(0, 0), QSizeF(size));
    if (!picture.isNull()) paintCoverImage(p, rect, picture);
    if (tint) p.fillRect(rect, *tint);
    p.setClipping(false);
    // The frame strokes follow the outline; keep them within the clip as well.
    p.setClipPath(clip);
    if (frame) paintOrnateFrame(p, QSizeF(size), *frame);
}

QImage paintLayers(const QSize& size, qreal dpr, const QImage& picture, const std::optional<QColor>& tint,
                    const std::optional<OrnateFrameSpec>& frame, const QPainterPath& clip) {
    // Rounds up so that the image covers the last partial pixel: 101 by 40 at ratio 1.5 becomes
    // 152 by 60. The minimum of 1 keeps the image valid for an empty widget.
    QImage pixmap(QSize(std::max(1, qCeil(size.width() * dpr)), std::max(1, qCeil(size.height() * dpr))),
                  QImage::Format_ARGB32_Premultiplied);
    // Set before the painter opens, so the layers can be drawn in widget coordinates at any ratio.
    pixmap.setDevicePixelRatio(dpr);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing, true);
    drawLayers(p, size, picture, tint, frame, clip);
    return pixmap;
}

// `paint` runs at most once and before this returns, so the callback may capture the caller's
// locals by reference.
QImage sharedLayers(const QString& key, const std::function<QImage()>& paint) {
    if (std::optional<QImage> hit = lookCache().find(key)) return *hit;
    QImage made = paint();
    lookCache().insert(key, made);
    return made;
}

}  // namespace

OrnateDecodeSize ornateDecodeSize(qreal width, std::optional<qreal> height, qreal devicePixelRatio, qreal screenWidth) {
    OrnateDecodeSize out;
    // A width that is zero, negative or not finite, as before the first layout, falls back to the
    // screen's.
    const qreal w = (std::isfinite(width) && width > 0) ? width : screenWidth;
    // A width of 300 at ratio 2 decodes at 600; 50 at ratio 1 is raised to 160, and 800 at ratio 2
    // is held to 1024. The height is clamped on its own, so the pair need not keep the widget's
    // proportions. Without a usable height it stays empty.
    out.width = std::clamp(static_cast<int>(std::lround(w * devicePixelRatio)), 160, 1024);
    if (height && std::isfinite(*height) && *height > 0)
        out.height = std::clamp(static_cast<int>(std::lround(*height * devicePixelRatio)), 80, 1024);
    return out;
}

void paintCoverImage(QPainter& painter, const QRectF& rect, const QImage& image) {
    if (image.isNull() || rect.isEmpty()) return;
    // The larger ratio fills the box and lets the picture spill over. A 100 by 50 picture in a 200
    // by 200 box gets scale 4 and is drawn 400 by 200, with 100 beyond each side. Nothing here
    // cuts that off; the caller's clip must.
    const qreal scale = std::max(rect.width() / image.width(), rect.height() / image.height());
    const QSizeF drawn(image.width() * scale, image.height() * scale);
    const QRectF target(rect.center().x() - drawn.width() / 2, rect.center().y() - drawn.height() / 2, drawn.width(),
                        drawn.height());
    painter.save();
    // Smoothing is off for this draw only; restore() gives the caller's hint back.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(target, image);
    painter.restore();
}

void paintOrnateMedallion(QPainter& painter, const QRectF& box, const OrnateButtonPalette& palette,
                          const std::optional<QColor>& frameColor) {
    const QPointF c = box.center();
    // All three rings are sized from the shorter side: a 60 pixel box gets radii 29, 26 and 22.
    // The first is the filled disc, kept 1 pixel inside the box.
    const qreal s = std::min(box.width(), box.height());
    const QColor k = frameColor.value_or(palette.borderColor);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(Qt::NoPen);
    painter.setBrush(atOpacity(palette.tintColor, 0.72));
    painter.drawEllipse(c, s / 2 - 1, s / 2 - 1);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(k, 2));
    painter.drawEllipse(c, s / 2 - 4, s / 2 - 4);
    painter.setPen(QPen(atOpacity(k, 0.8), 0.8));
    painter.drawEllipse(c, s / 2 - 8, s / 2 - 8);
    painter.restore();
}

OrnateFrameSpec OrnateButtonOptions::frameSpec() const {
    // The values are given by position and must keep the order of the fields in OrnateFrameSpec.
    return OrnateFrameSpec{palette, selected, layout, shape, frameStyle, cornerStyle, borderPlacement,
                           effectiveRadius(), frameColor};
}

OrnateFrameSpec OrnateSurfaceOptions::frameSpec() const {
    // Surfaces draw their frame as for the wide layout, at the edge, never selected.
    return OrnateFrameSpec{palette, false, OrnateButtonLayout::wide, shape, frameStyle, cornerStyle,
                           OrnateButtonBorderPlacement::edge, cornerRadius, frameColor};
}

// ---------------------------------------------------------------- button

OrnateBackgroundButton::OrnateBackgroundButton(OrnateButtonOptions options, std::function<void()> onTap,
                                               QWidget* parent)
    : QAbstractButton(parent), options_(std::move(options)) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAttribute(Qt::WA_Hover, true);
    // Reads onTap_ at the moment of the click, so setOnTap() can swap the callback without
    // connecting again.
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (onTap_) onTap_();
    });
    applyOptions();
    setOnTap(std::move(onTap));
}

void OrnateBackgroundButton::setOptions(OrnateButtonOptions options) {
    // Both comparisons must run before options_ is overwritten by the move below.
    const bool frameChanged = options.frameSpec().shouldRepaint(options_.frameSpec());
    // Fields the frame spec does not carry. A change in any of them, such as the title, also drops
    // the layers; the next paint can find them again in the shared cache if their key is the same.
    const bool other = options.assetPath != options_.assetPath || options.icon != options_.icon ||
                       options.title != options_.title || options.subtitle != options_.subtitle ||
                       options.height != options_.height || options.showChevron != options_.showChevron;
    options_ = std::move(options);
    if (frameChanged || other) {
        layerCache_ = QImage();
        applyOptions();
        update();
    }
}

void OrnateBackgroundButton::applyOptions() {
    // Everything the base class and the layout know about the options is set here, so it must run
    // again whenever they change. The screen reader name is the id, while the title becomes the
    // button's text.
    setObjectName(QStringLiteral("ornate-button-") + options_.id);
    setAccessibleName(options_.id);
    setText(options_.title);
    setFixedHeight(qRound(options_.effectiveHeight()));
}

void OrnateBackgroundButton::setOnTap(std::function<void()> onTap) {
    onTap_ = std::move(onTap);
    // Without a callback the button turns into decoration: the mouse passes through to what lies
    // beneath and the keyboard skips it.
    const bool tappable = static_cast<bool>(onTap_);
    setAttribute(Qt::WA_TransparentForMouseEvents, !tappable);
    setFocusPolicy(tappable ? Qt::StrongFocus : Qt::NoFocus);
    setCursor(tappable ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

OrnateDecodeSize OrnateBackgroundButton::decodeSize() const {
    return ornateDecodeSize(width(), options_.effectiveHeight(), devicePixelRatioOf(this), screenWidthOf(this));
}

QPainterPath OrnateBackgroundButton::clipPath() const {
    // Uses the height from the options, which may be fractional, where the widget's own height is
    // rounded.
    return ornateFramePath(QRectF(0, 0, width(), options_.effectiveHeight()), options_.shape, options_.effectiveRadius());
}

// The extra widths follow the pieces paintContent() places: icon 25 and gap 12, or medallion 60,
// gap 14 and chevron 34. A wide button with a 100 pixel title and a chevron asks for 100 + 60 + 74
// + 34 = 268. The title is the only text measured, so a long subtitle does not widen the hint.
QSize OrnateBackgroundButton::sizeHint() const {
    const QFontMetrics fm(kitTextFont(kTitleMediumSize, QFont::ExtraBold));
    int w = fm.horizontalAdvance(options_.title) + 60;
    switch (options_.layout) {
    case OrnateButtonLayout::cta: w += 25 + 12; break;
    case OrnateButtonLayout::wide: w += 60 + 14 + (options_.showChevron ? 34 : 0); break;
    case OrnateButtonLayout::square: w = std::max(w, 150); break;
    case OrnateButtonLayout::nav: w = std::max(w, 74); break;
    }
    return QSize(w, qRound(options_.effectiveHeight()));
}

// Clicks in the corners outside the outline do not press the button.
bool OrnateBackgroundButton::hitButton(const QPoint& pos) const { return clipPath().contains(QPointF(pos)); }

void OrnateBackgroundButton::resizeEvent(QResizeEvent* event) {
    layerCache_ = QImage();
    QAbstractButton::resizeEvent(event);
}

void OrnateBackgroundButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    const QRectF rect(0, 0, width(), height());
    const QPainterPath clip = clipPath();
    const qreal dpr = devicePixelRatioOf(this);
    // The cache is null after a resize or a change of options; otherwise the paint goes straight
    // to drawing it.
    if (layerCache_.isNull() || layerCache_.deviceIndependentSize() != QSizeF(size())) {
        const OrnateDecodeSize d = decodeSize();
        const OrnateFrameSpec frame = options_.frameSpec();
        const QString clipKey = QStringLiteral("%1:%2:%3").arg(options_.effectiveHeight()).arg(int(options_.shape))
                                    .arg(options_.effectiveRadius());
        // The key must cover everything the callback paints from. A new input left out of it would
        // let a button show layers made for other options. On a hit the picture is not requested
        // at all.
        layerCache_ = sharedLayers(layersKey(options_.assetPath, d, size(), dpr, options_.palette.tintColor, frame, clipKey), [&] {
            const QImage picture = decodedImage(options_.assetPath, QSize(d.width, d.height.value_or(0)));
            return paintLayers(size(), dpr, picture, options_.palette.tintColor, frame, clip);
        });
    }
    p.drawImage(0, 0, layerCache_);
    // The cached layers are already cut to the outline; this clip holds the highlights and the
    // content to it.
    p.setClipPath(clip);
    if (isTappable()) {
        // Ink: hover and press highlights, and a focus glow, in the palette's text colour.
        QColor ink = options_.palette.textColor;
        // A press takes the place of the hover tint, while focus adds its own: a pressed button
        // with focus gets 0.16 and then 0.06 over it.
        if (isDown())
            p.fillRect(rect, atOpacity(ink, 0.16));
        else if (underMouse())
            p.fillRect(rect, atOpacity(ink, 0.08));
        if (hasFocus()) p.fillRect(rect, atOpacity(ink, 0.06));
    }
    paintContent(p, rect);
}

void OrnateBackgroundButton::paintContent(QPainter& p, const QRectF& rect) const {
    const OrnateButtonOptions& o = options_;
    p.setPen(o.palette.textColor);
    switch (o.layout) {
    case OrnateButtonLayout::cta: {
        const QRectF area = rect.adjusted(26, 9, -26, -9);
        const QFont font = kitTextFont(kTitleMediumSize, QFont::ExtraBold);
        const qreal iconW = o.icon ? 25 + 12 : 0;
        // The title may use what the icon leaves. In an area 300 wide, a 120 pixel title with an
        // icon makes a group of 37 + 120 = 157, which starts 71.5 from the left edge so that the
        // pair is centred together. A longer title is capped here and shrunk by drawFittedText().
        const qreal textW = std::min(QFontMetricsF(font).horizontalAdvance(o.title), area.width() - iconW);
        const qreal x0 = area.center().x() - (iconW + textW) / 2;
        if (o.icon) paintIcon(p, QRectF(x0, area.top(), 25, area.height()), o.icon, 25, o.palette.iconColor);
        p.setPen(o.palette.textColor);
        drawFittedText(p, QRectF(x0 + iconW, area.top(), std::max(0.0, textW), area.height()), o.title, font,
                       Qt::AlignCenter);
        break;
    }
    case OrnateButtonLayout::wide: {
        const QRectF area = rect.adjusted(20, 13, -16, -13);
        // The medallion keeps its 60 pixels whatever the button's height, centred vertically.
        const QRectF medallion(area.left(), area.center().y() - 30, 60, 60);
        paintOrnateMedallion(p, medallion, o.palette, o.frameColor);
        paintIcon(p, medallion, o.icon, 60 * 0.48, o.palette.iconColor);
        qreal right = area.right();
        if (o.showChevron) {
            // The chevron takes its width off the right edge first, and the text column below gets
            // what remains.
            right -= 34;
            paintIcon(p, QRectF(right, area.center().y() - 17, 34, 34), 0xF63B, 34, o.palette.textColor);
        }
        // On a button 360 wide with a chevron, the medallion ends at 80 and the chevron starts at
        // 310, so the column runs from 94 to 310. On a very narrow button the width stops at 0
        // instead of going negative.
        const QRectF column(medallion.right() + 14, area.top(), std::max(0.0, right - medallion.right() - 14),
                            area.height());
        const QFont titleFont = kitTextFont(kTitleMediumSize, QFont::ExtraBold);
        const QFontMetricsF tfm(titleFont);
        QStringList sub;
        QFont subFont = kitTextFont(kBodyMediumSize);
        const qreal subLine = kBodyMediumSize * 1.18;
        if (o.subtitle) sub = wrapLines(*o.subtitle, QFontMetricsF(subFont), column.width(), 2);
        // The 4 pixel gap counts only when there is a subtitle, so a lone title sits in the
        // middle.
        const qreal blockH = tfm.height() + (sub.isEmpty() ? 0 : 4 + subLine * sub.size());
        qreal y = column.center().y() - blockH / 2;
        p.setFont(titleFont);
        p.setPen(o.palette.textColor);
        // This layout cuts a long title with an ellipsis; the others shrink it.
        p.drawText(QRectF(column.left(), y, column.width(), tfm.height()), Qt::AlignLeft | Qt::AlignVCenter,
                   tfm.elidedText(o.title, Qt::ElideRight, column.width()));
        y += tfm.height() + 4;
        p.setFont(subFont);
        p.setPen(atOpacity(o.palette.textColor, 0.84));
        for (const QString& line : sub) {
            p.drawText(QRectF(column.left(), y, column.width(), subLine), Qt::AlignLeft | Qt::AlignVCenter, line);
            y += subLine;
        }
        break;
    }
    case OrnateButtonLayout::square:
    case OrnateButtonLayout::nav: {
        // Both layouts stack the icon over the title and differ only in measures. Selection
        // changes size and weight in the nav layout alone; a square button shows it through its
        // frame, if at all.
        const bool nav = o.layout == OrnateButtonLayout::nav;
        const QRectF area = nav ? rect.adjusted(8, 8, -8, -8) : rect.adjusted(14, 16, -14, -16);
        const qreal iconSize = nav ? (o.selected ? 30 : 27) : 40;
        const qreal gap = nav ? 4 : 12;
        const QFont font = nav ? kitTextFont(kLabelMediumSize, o.selected ? QFont::ExtraBold : QFont::DemiBold)
                               : kitTextFont(kTitleMediumSize, QFont::ExtraBold);
        const qreal textH = QFontMetricsF(font).height();
        // The gap goes together with the icon, so a title without one is centred by itself. A
        // selected nav button reserves 30 + 4 = 34.
        const qreal iconH = o.icon ? iconSize + gap : 0;
        const qreal y0 = area.center().y() - (iconH + textH) / 2;
        if (o.icon) paintIcon(p, QRectF(area.left(), y0, area.width(), iconSize), o.icon, iconSize, o.palette.iconColor);
        p.setPen(o.palette.textColor);
        drawFittedText(p, QRectF(area.left(), y0 + iconH, area.width(), textH), o.title, font, Qt::AlignCenter);
        break;
    }
    }
}

// ---------------------------------------------------------------- surface

OrnateSurface::OrnateSurface(OrnateSurfaceOptions options, QWidget* child, std::function<void()> onTap, QWidget* parent)
    : QWidget(parent), options_(std::move(options)), child_(child), onTap_(std::move(onTap)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // A null child is allowed and leaves a surface with only its background.
    if (child) layout->addWidget(child);
    setAttribute(Qt::WA_Hover, true);
    if (onTap_) {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::StrongFocus);
    }
    applyOptions();
}

void OrnateSurface::setOptions(OrnateSurfaceOptions options) {
    options_ = std::move(options);
    // Dropped without comparing old and new options; the key lookup in paintEvent finds the layers
    // again if nothing visible changed.
    layerCache_ = QImage();
    applyOptions();
    update();
}

void OrnateSurface::applyOptions() {
    setObjectName(QStringLiteral("ornate-surface-") + options_.id);
    if (options_.height) {
        setFixedHeight(qRound(*options_.height));
    } else {
        // Undoes an earlier setFixedHeight(). Without these two calls a surface whose new options
        // have no height would stay at the old one.
        setMinimumHeight(0);
        setMaximumHeight(QWIDGETSIZE_MAX);
    }
}

OrnateDecodeSize OrnateSurface::decodeSize() const {
    std::optional<qreal> h = options_.height;
    // Without a height in the options the current one is used; before the first layout it is 0 and
    // the decode size carries a width only.
    if (!h && height() > 0) h = height();
    return ornateDecodeSize(width(), h, devicePixelRatioOf(this), screenWidthOf(this));
}

QPainterPath OrnateSurface::clipPath() const {
    // Follows the live height, since a surface may grow with its child.
    return ornateFramePath(QRectF(0, 0, width(), height()), options_.shape, options_.cornerRadius);
}

void OrnateSurface::resizeEvent(QResizeEvent* event) {
    layerCache_ = QImage();
    QWidget::resizeEvent(event);
}

void OrnateSurface::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, true);
    const QPainterPath clip = clipPath();
    if (layerCache_.isNull() || layersStandIn_ || layerCache_.deviceIndependentSize() != QSizeF(size())) {
        const OrnateDecodeSize d = decodeSize();
        const std::optional<QColor> overlay = hasOverlayLayer() ? std::optional<QColor>(options_.overlayColor) : std::nullopt;
        const std::optional<OrnateFrameSpec> frame =
            options_.showFrame ? std::optional<OrnateFrameSpec>(options_.frameSpec()) : std::nullopt;
        const qreal dpr = devicePixelRatioOf(this);
        // The outline's height is left out because the widget's size is already in the key.
        const QString clipKey = QStringLiteral("%1:%2").arg(int(options_.shape)).arg(options_.cornerRadius);
        const QString key = layersKey(options_.assetPath, d, size(), dpr, overlay, frame, clipKey);
        if (std::optional<QImage> hit = lookCache().find(key)) {
            layerCache_ = *hit;
            // Layers found in the cache were made from the size's own picture, so the retry on
            // each paint ends here.
            layersStandIn_ = false;
        } else {
            // Its size follows the window: a dragged edge paints the last
            // picture until the size's own is decoded off this thread.
            const QImage picture =
                fittedImage(options_.assetPath, QSize(d.width, d.height.value_or(0)), this, &layersStandIn_);
            if (layersStandIn_) {
                // A size passed through: drawn straight, nothing made or kept
                // for it; the repaint its picture brings makes the layers.
                layerCache_ = QImage();
                // drawLayers() leaves its clip on the painter; restoring keeps it from reaching
                // the steps below.
                p.save();
                drawLayers(p, size(), picture, overlay, frame, clip);
                p.restore();
            } else {
                layerCache_ = paintLayers(size(), dpr, picture, overlay, frame, clip);
                lookCache().insert(key, layerCache_);
            }
        }
    }
    if (!layerCache_.isNull()) p.drawImage(0, 0, layerCache_);
    if (onTap_ && (pressed_ || hovered_)) {
        p.setClipPath(clip);
        // A press outweighs hover. The child paints after its parent, so this tint lies behind it.
        p.fillRect(rect(), atOpacity(options_.palette.textColor, pressed_ ? 0.12 : 0.06));
    }
}

void OrnateSurface::mousePressEvent(QMouseEvent* event) {
    // An ignored press goes on to the parent widget, so a surface without a callback, or a click
    // outside the outline, does not swallow it.
    if (!onTap_ || event->button() != Qt::LeftButton || !clipPath().contains(event->position())) {
        event->ignore();
        return;
    }
    pressed_ = true;
    update();
}

void OrnateSurface::mouseReleaseEvent(QMouseEvent* event) {
    if (!onTap_ || !pressed_) {
        event->ignore();
        return;
    }
    // The press ends and the repaint is queued before the callback, which comes last so that no
    // member is touched after it. Letting go outside the outline ends the press without a tap.
    pressed_ = false;
    update();
    if (clipPath().contains(event->position())) onTap_();
}

void OrnateSurface::keyPressEvent(QKeyEvent* event) {
    // The keys act on press and do not set pressed_, so no press highlight appears. Other keys
    // keep their usual handling.
    if (onTap_ && (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)) {
        onTap_();
        return;
    }
    QWidget::keyPressEvent(event);
}

void OrnateSurface::enterEvent(QEnterEvent* event) {
    // Hover is recorded even without a callback, but then it changes nothing on screen and needs
    // no repaint.
    hovered_ = true;
    if (onTap_) update();
    QWidget::enterEvent(event);
}

void OrnateSurface::leaveEvent(QEvent* event) {
    hovered_ = false;
    // Leaving also cancels the press: a release that comes after this is ignored until there is a
    // new press.
    pressed_ = false;
    if (onTap_) update();
    QWidget::leaveEvent(event);
}

}  // namespace pelvaro

#include "moc_ornate_background_button.cpp"
