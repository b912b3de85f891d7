// Generates the UI kit's procedural artwork (ornate button backgrounds, page
// backgrounds, the box button frame, built-in avatars) into an assets directory.
//
// Build and run (from the repository root):
//   g++ -std=c++20 -O2 -fPIC tools/assets/make_ui_art.cpp -o /tmp/make_ui_art \
//       $(pkg-config --cflags --libs Qt6Gui)
//   QT_QPA_PLATFORM=offscreen /tmp/make_ui_art assets
// Output is deterministic (fixed seeds).

#include <QDir>
#include <QFontDatabase>
#include <QLocale>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QtMath>

#include <cmath>
#include <cstdio>
#include <functional>
#include <random>
#include <QSet>

#include "art_support.h"

namespace {

using art::mix;
using art::Noise;

// Builds an opaque or translucent image by calling shade once per pixel, row by row, with the
// pixel's column and row as doubles. The texture functions below pass lambdas that depend only on
// position and seeded noise, so the same arguments give the same picture.
QImage field(int w, int h, const std::function<QColor(double, double)>& shade) {
    // Format_ARGB32 holds unpremultiplied colour, which is what QColor::rgba() returns. A
    // premultiplied format would need each value converted before it is stored.
    QImage img(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y) {
        // Each pixel is one 32-bit QRgb in this format, so the row can be indexed directly by x.
        // The row pointer must be fetched again for every y.
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < w; ++x) line[x] = shade(x, y).rgba();
    }
    return img;
}

// A repeating cloud-and-lattice damask drawn with strokes over a base.
void damask(QPainter& p, int w, int h, double cell, const QColor& ink, double width) {
    // The antialiasing hint, pen and empty brush set here stay on the painter after the return.
    // Callers pass an ink with a low alpha (30 to 52), so the texture underneath shows through the
    // strokes.
    p.setRenderHint(QPainter::Antialiasing);
    QPen pen(ink, width);
    pen.setCapStyle(Qt::RoundCap);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    // Both loops start one cell before the image and run past its far edge, so motifs cut by a
    // border are still drawn in part. With h = 512 and cell = 128 the rows sit at -128, 0, 128,
    // 256, 384 and 512.
    for (double cy = -cell; cy < h + cell; cy += cell) {
        for (double cx = -cell; cx < w + cell; cx += cell) {
            // Odd rows move right by half a cell, giving a brick-like layout. Rounding absorbs the
            // error of the accumulated double, and row -1 also counts as odd because -1 % 2 is -1,
            // which is not zero.
            const double ox = (int(std::round(cy / cell)) % 2) ? cell / 2 : 0;
            const QPointF c(cx + ox, cy);
            QPainterPath cloud;
            // The cloud is measured in units of r, so it scales with the cell. A cell of 128 gives
            // r = 23.04, and the left tip lies 2.2 * r, about 51 pixels, from the centre.
            const double r = cell * 0.18;
            cloud.moveTo(c + QPointF(-2.2 * r, 0.4 * r));
            cloud.cubicTo(c + QPointF(-2.2 * r, -0.9 * r), c + QPointF(-0.9 * r, -1.2 * r), c + QPointF(-0.5 * r, -0.4 * r));
            cloud.cubicTo(c + QPointF(-0.3 * r, -1.5 * r), c + QPointF(1.3 * r, -1.5 * r), c + QPointF(1.0 * r, -0.2 * r));
            cloud.cubicTo(c + QPointF(2.3 * r, -0.6 * r), c + QPointF(2.6 * r, 0.9 * r), c + QPointF(1.2 * r, 0.6 * r));
            p.drawPath(cloud);
            p.drawEllipse(c + QPointF(0.2 * r, 0.1 * r), 0.35 * r, 0.35 * r);
            QPainterPath lattice;
            // A small diamond half a cell to the right of the cloud, midway to the next cloud in
            // the same row. Its tips lie a tenth of a cell from its own centre.
            lattice.moveTo(c + QPointF(cell / 2, -cell * 0.1));
            lattice.lineTo(c + QPointF(cell / 2 + cell * 0.1, 0));
            lattice.lineTo(c + QPointF(cell / 2, cell * 0.1));
            lattice.lineTo(c + QPointF(cell / 2 - cell * 0.1, 0));
            lattice.closeSubpath();
            p.drawPath(lattice);
        }
    }
}

// Darkens the picture towards its corners by laying a translucent black radial gradient over
// whatever is already painted. The radius is half the diagonal, so the last stop falls exactly on
// the corners. A strength of 0.9 gives alpha 36 at 60% of the way and 153 at the corners; strength
// must not go above 1.5, where the corner alpha reaches 255.
void vignette(QPainter& p, int w, int h, double strength) {
    QRadialGradient g(QPointF(w / 2.0, h / 2.0), std::hypot(w, h) / 2);
    g.setColorAt(0.0, QColor(0, 0, 0, 0));
    g.setColorAt(0.6, QColor(0, 0, 0, int(40 * strength)));
    g.setColorAt(1.0, QColor(0, 0, 0, int(170 * strength)));
    p.fillRect(QRect(0, 0, w, h), g);
}

// Woven cloth in three layers: shaded pixels, the damask in ink, then the vignette. The vignette
// comes last so that it darkens the pattern together with the cloth.
QImage silk(int w, int h, unsigned seed, QColor dark, QColor light, QColor ink) {
    Noise n(seed);
    QImage img = field(w, h, [&](double x, double y) {
        // Slanted bands of light, about 265 pixels apart along x (2 * pi * 38 / 0.9). The noise is
        // added to the phase, so it bends the bands without changing their brightness range, which
        // stays within 0 to 1.
        const double sheen = 0.5 + 0.5 * std::sin((x * 0.9 + y * 0.35) / 38.0 + 2.0 * n.fbm(x / 90.0, y / 90.0, 3));
        // Dividing x by 3 but y by 40 makes this noise change fast sideways and slowly downwards,
        // which reads as vertical threads.
        const double grain = n.fbm(x / 3.0, y / 40.0, 2);
        // Grain only scales the sheen, so the darkest part of a band stays at 0.15 whatever the
        // grain. With sheen and grain both at 1 the mix reaches 0.70.
        return mix(dark, light, 0.15 + 0.55 * sheen * (0.8 + 0.2 * grain));
    });
    QPainter p(&img);
    damask(p, w, h, 128, ink, 2.2);
    vignette(p, w, h, 0.9);
    return img;
}

// Horizontal timber grain: a sine over y makes the rings, low-frequency noise bends them, and fine
// noise stretched along x adds streaks.
QImage wood(int w, int h, unsigned seed, QColor dark, QColor light) {
    Noise n(seed);
    QImage img = field(w, h, [&](double x, double y) {
        const double warp = 6.0 * n.fbm(x / 160.0, y / 30.0, 4);
        // Unbent rings repeat about every 41 pixels (2 * pi * 6.5). One unit of the noise behind
        // warp moves them by 6 * 14 = 84 pixels, about two rings, which gives the wavy look.
        const double rings = 0.5 + 0.5 * std::sin((y + 14.0 * warp) / 6.5);
        const double streak = n.fbm(x / 220.0, y / 2.5, 3);
        // Squaring the rings narrows the bright bands and widens the dark ones: a value of 0.5
        // counts as 0.25. The weights add up to 1 when rings and streak are both 1.
        return mix(dark, light, 0.2 + 0.45 * rings * rings + 0.35 * streak);
    });
    QPainter p(&img);
    vignette(p, w, h, 0.8);
    return img;
}

// Aged paper: broad stains from slow noise, plus faint fibres that are longer vertically than
// horizontally.
QImage parchment(int w, int h, unsigned seed, QColor base, QColor stain) {
    Noise n(seed);
    QImage img = field(w, h, [&](double x, double y) {
        const double cloud = n.fbm(x / 180.0, y / 180.0, 6);
        const double fibre = n.fbm(x / 1.5, y / 9.0, 2);
        // The power keeps middling noise close to the base colour, so only strong peaks show as
        // stains: 0.5 becomes about 0.33 and then 0.25 after the weight. A fractional power needs
        // cloud to be zero or more, otherwise the result is NaN.
        return mix(base, stain, 0.75 * std::pow(cloud, 1.6) + 0.12 * fibre);
    });
    QPainter p(&img);
    vignette(p, w, h, 0.35);
    return img;
}

// Sheets of leaf in a 64-pixel grid, with noise for the metal's uneven shine and thin brown seams
// between the sheets.
QImage goldLeaf(int w, int h, unsigned seed) {
    Noise n(seed);
    const QColor deep(0x9A, 0x6B, 0x26), bright(0xF2, 0xCF, 0x7E);
    QImage img = field(w, h, [&](double x, double y) {
        const double leaf = n.fbm(x / 70.0, y / 70.0, 4);
        // Brightens alternate squares by 0.06 in a checkerboard. Pixel (70, 10) is in column 1,
        // row 0, so the sum is odd and it is lifted; pixel (70, 70) has the sum 2 and is not.
        const double cells = std::fmod(std::floor(x / 64) + std::floor(y / 64), 2.0) * 0.06;
        return mix(deep, bright, 0.25 + 0.7 * leaf + cells);
    });
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x6E, 0x45, 0x14, 70), 1));
    // The seams use the same 64-pixel step as the checkerboard above, so they fall on the borders
    // of its squares. Change both together.
    for (int x = 0; x < w; x += 64) p.drawLine(x, 0, x, h);
    for (int y = 0; y < h; y += 64) p.drawLine(0, y, w, y);
    vignette(p, w, h, 0.45);
    return img;
}

// The 100 x 100 box frame whose centre slice is (24, 24)-(76, 76).
QImage boxFrame() {
    QImage img(100, 100, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient wood(0, 0, 0, 100);
    wood.setColorAt(0, QColor(0x6B, 0x3E, 0x1E));
    wood.setColorAt(1, QColor(0x3C, 0x20, 0x0E));
    p.setPen(Qt::NoPen);
    p.setBrush(wood);
    // Every rounded corner in this frame must end before pixel 24, where the stretched slice
    // begins. This one ends at 1 + 14 = 15, the cream panel's at 20 and the two gold lines' at 15
    // and 18, so stretching the middle does not distort a curve.
    p.drawRoundedRect(QRectF(1, 1, 98, 98), 14, 14);
    // The cream panel covers the middle of the wood and leaves a 13-pixel border. Both gold lines
    // are drawn afterwards and lie on that border, outside the panel.
    p.setBrush(QColor(0xF4, 0xE6, 0xC8));
    p.drawRoundedRect(QRectF(14, 14, 72, 72), 6, 6);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(0xDD, 0xA2, 0x53), 2));
    p.drawRoundedRect(QRectF(5, 5, 90, 90), 10, 10);
    p.setPen(QPen(QColor(0xDD, 0xA2, 0x53, 150), 1));
    p.drawRoundedRect(QRectF(10, 10, 80, 80), 8, 8);
    return img;
}

// A built-in avatar: a lacquered disc with a carved Xiangqi-style ring and a
// simple face silhouette, varied by index.
QImage avatar(int index) {
    const int s = 256;
    QImage img(s, s, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // Steps the hue by 0.137 for each index and wraps it, since fromHsvF takes hues from 0 to 1.
    // Index 0 gives 0.02, index 7 gives 0.979 and index 8 wraps to 0.116.
    const double hue = std::fmod(index * 0.137 + 0.02, 1.0);
    const QColor bg = QColor::fromHsvF(hue, 0.55, 0.55);
    const QColor bg2 = QColor::fromHsvF(hue, 0.65, 0.32);
    QRadialGradient g(QPointF(s * 0.4, s * 0.35), s * 0.7);
    g.setColorAt(0, bg);
    g.setColorAt(1, bg2);
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawEllipse(QRectF(0, 0, s, s));
    // The figure stays inside the disc: a card that rounds the picture's
    // corners instead of cutting a circle would show shoulders past the ring.
    QPainterPath disc;
    disc.addEllipse(QRectF(0, 0, s, s));
    p.setClipPath(disc);
    // Shoulders and head.
    const QColor skin = QColor::fromHsvF(0.07, 0.25 + 0.05 * (index % 3), 0.93 - 0.08 * (index % 4));
    // Half a turn round the colour wheel from the disc, so the clothes stand out against it: a
    // disc hue of 0.02 gives cloth at 0.52.
    const QColor cloth = QColor::fromHsvF(std::fmod(hue + 0.5, 1.0), 0.5, 0.75);
    p.setBrush(cloth);
    // The ellipse runs from y = 174 to about 302, past the bottom of the 256-pixel image. The clip
    // trims it to the disc, leaving only the curve of the shoulders.
    p.drawEllipse(QRectF(s * 0.18, s * 0.68, s * 0.64, s * 0.5));
    p.setBrush(skin);
    p.drawEllipse(QRectF(s * 0.33, s * 0.24, s * 0.34, s * 0.4));
    // Hair or hat by index.
    p.setBrush(QColor::fromHsvF(0.08, 0.5, 0.18 + 0.05 * (index % 5)));
    QPainterPath hair;
    // Even indexes get a cap of hair curving over the forehead, odd ones a hat made of a brim and
    // a crown. Both use the dark brown set just above.
    if (index % 2 == 0) {
        hair.moveTo(s * 0.31, s * 0.42);
        hair.cubicTo(s * 0.28, s * 0.16, s * 0.72, s * 0.16, s * 0.69, s * 0.42);
        hair.cubicTo(s * 0.62, s * 0.30, s * 0.40, s * 0.30, s * 0.31, s * 0.42);
    } else {
        hair.addRoundedRect(QRectF(s * 0.30, s * 0.18, s * 0.40, s * 0.12), 10, 10);
        hair.addRect(QRectF(s * 0.36, s * 0.1, s * 0.28, s * 0.12));
    }
    p.drawPath(hair);
    // Eyes.
    p.setBrush(QColor(40, 28, 20));
    p.drawEllipse(QPointF(s * 0.44, s * 0.45), 5, 6);
    p.drawEllipse(QPointF(s * 0.56, s * 0.45), 5, 6);
    p.setPen(QPen(QColor(120, 50, 40), 3, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    // Qt measures arcs in sixteenths of a degree, anticlockwise from three o'clock. Starting at
    // 200 and sweeping 140 degrees passes the bottom at 270, so the mouth curves up into a smile.
    p.drawArc(QRectF(s * 0.44, s * 0.48, s * 0.12, s * 0.08), 200 * 16, 140 * 16);
    p.setClipping(false);
    // Gold ring.
    p.setPen(QPen(QColor(0xDD, 0xA2, 0x53), 8));
    // The pen is centred on the outline, so this 8-pixel ring covers the band from 2 to 10 pixels
    // inside the edge. The thinner ring at 16 leaves a gap of disc colour between them.
    p.drawEllipse(QRectF(6, 6, s - 12, s - 12));
    p.setPen(QPen(QColor(0xDD, 0xA2, 0x53, 140), 2));
    p.drawEllipse(QRectF(16, 16, s - 32, s - 32));
    return img;
}

// Flags rendered from the bundled colour emoji font, 96 x 64, cropped to cover.
QImage flag(const QString& code, const QString& family) {
    // Turns a two-letter code into a pair of regional indicator symbols, which an emoji font joins
    // into one flag. U+1F1E6 stands for A, so "vn" becomes U+1F1FB U+1F1F3. The arithmetic holds
    // only for the letters A to Z, and toUpper is needed because main passes lower case.
    const QString regional = [&] {
        QString out;
        for (QChar c : code.toUpper()) {
            const char32_t cp = 0x1F1E6 + (c.unicode() - 'A');
            // These code points lie above U+FFFF and take two QChars each, so they go through
            // fromUcs4 instead of being appended as a single QChar.
            out += QString::fromUcs4(&cp, 1);
        }
        return out;
    }();
    QImage canvas(200, 200, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    {
        // The inner scope ends the painter before the pixels are read back below.
        QPainter p(&canvas);
        QFont font(family);
        font.setPixelSize(109);
        p.setFont(font);
        p.drawText(QRect(0, 0, 200, 200), Qt::AlignCenter, regional);
    }
    // Finds the smallest rectangle around the drawn glyph by uniting one-pixel rectangles. Pixels
    // with alpha 40 or less are ignored, so a faint soft edge does not widen it.
    QRect bounds;
    for (int y = 0; y < canvas.height(); ++y)
        for (int x = 0; x < canvas.width(); ++x)
            if (qAlpha(canvas.pixel(x, y)) > 40) bounds |= QRect(x, y, 1, 1);
    // Nothing visible was drawn, so the result is a null image, which main checks for and skips.
    if (bounds.isEmpty()) return {};
    // Trims two more pixels from each side so that half-transparent edge pixels do not become a
    // pale border after scaling.
    const QImage cropped = canvas.copy(bounds.adjusted(2, 2, -2, -2));
    // Scales until both sides are covered, then keeps the top left 96 x 64. A 150 x 75 crop grows
    // to 128 x 64 and loses 32 columns on the right; a crop that is too tall loses rows at the
    // bottom.
    return cropped.scaled(96, 64, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation).copy(0, 0, 96, 64);
}

// The round app logo: a red general's piece on an ivory disc with a gold rim.
QImage logo(const QString& cjkFamily) {
    const int s = 512;
    QImage img(s, s, QImage::Format_ARGB32);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QRadialGradient rim(QPointF(s * 0.4, s * 0.35), s * 0.7);
    rim.setColorAt(0, QColor(0xF6, 0xD3, 0x86));
    rim.setColorAt(1, QColor(0x9A, 0x62, 0x1E));
    p.setPen(Qt::NoPen);
    p.setBrush(rim);
    // The piece is built from the outside in, each disc covering the middle of the one before. The
    // ivory disc starts 32 pixels further in, and that difference is the visible width of the gold
    // rim.
    p.drawEllipse(QRectF(8, 8, s - 16, s - 16));
    QRadialGradient ivory(QPointF(s * 0.45, s * 0.4), s * 0.5);
    ivory.setColorAt(0, QColor(0xFF, 0xF6, 0xE2));
    ivory.setColorAt(1, QColor(0xE8, 0xD2, 0xA6));
    p.setBrush(ivory);
    p.drawEllipse(QRectF(40, 40, s - 80, s - 80));
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(0xA8, 0x1C, 0x14), 10));
    p.drawEllipse(QRectF(78, 78, s - 156, s - 156));
    QFont font(cjkFamily);
    font.setPixelSize(230);
    font.setBold(true);
    p.setFont(font);
    p.setPen(QColor(0xA8, 0x1C, 0x14));
    // The text box starts 8 pixels above the image but keeps its full size, so the centred
    // character sits 8 pixels higher than the true centre.
    p.drawText(QRect(0, -8, s, s), Qt::AlignCenter, QString::fromUtf8("帥"));
    return img;
}


// ---- The onboarding's companion and her hall ----

// The companion in a 600 x 1000 frame: a smiling girl with dark brown hair in
// a crimson and gold tunic over a cream skirt, one hand raised in greeting.
void drawCompanion(QPainter& p) {
    // Paint order is depth order: back hair, clothes, arms, neck, face, then fringe and features,
    // so moving a block changes what covers what. No transform or clip is set here, which lets
    // companionAvatar reuse the same drawing scaled and cut to a circle.
    p.setRenderHint(QPainter::Antialiasing);
    const QColor hair(0x3B, 0x22, 0x16), hairLight(0x6A, 0x40, 0x28), skin(0xF6, 0xD5, 0xB8),
        skinShade(0xE8, 0xB8, 0x98), crimson(0xA8, 0x22, 0x16), crimsonDark(0x6E, 0x12, 0x0C),
        gold(0xD4, 0xAF, 0x37), cream(0xFB, 0xF1, 0xDC), creamShade(0xE6, 0xD2, 0xAE), ink(0x3E, 0x27, 0x23);
    // Fills a path and outlines it only when a valid line colour is given; the default QColor() is
    // invalid and means no outline. The pen and brush stay set afterwards, so direct draw calls
    // below set their own first.
    auto fill = [&](const QPainterPath& path, const QBrush& brush, const QColor& line = QColor(), qreal w = 0) {
        p.setPen(line.isValid() ? QPen(line, w, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin) : QPen(Qt::NoPen));
        p.setBrush(brush);
        p.drawPath(path);
    };
    // Long hair behind.
    QPainterPath back;
    back.moveTo(190, 190);
    back.cubicTo(120, 330, 140, 520, 175, 600);
    back.lineTo(430, 600);
    back.cubicTo(465, 520, 480, 330, 410, 190);
    back.closeSubpath();
    fill(back, hair);
    // Skirt.
    QPainterPath skirt;
    skirt.moveTo(215, 560);
    skirt.cubicTo(170, 760, 130, 900, 110, 985);
    skirt.lineTo(490, 985);
    skirt.cubicTo(470, 900, 430, 760, 385, 560);
    skirt.closeSubpath();
    QLinearGradient sk(0, 560, 0, 985);
    sk.setColorAt(0, cream);
    sk.setColorAt(1, creamShade);
    fill(skirt, sk, QColor(0xC9, 0xA4, 0x6E), 3);
    for (int i = 0; i < 5; ++i) {
        QPainterPath fold;
        const qreal x = 200 + i * 50;
        fold.moveTo(x + 20, 600);
        // The (2 - i) terms fan the folds out towards the hem, following the flare of the skirt.
        // The first fold ends at x = 136, the middle one at 280 and the last at 424.
        fold.cubicTo(x + 10, 760, x - 10 - (2 - i) * 12, 880, x - 20 - (2 - i) * 22, 975);
        p.setPen(QPen(QColor(0xC9, 0xA4, 0x6E, 120), 2));
        p.setBrush(Qt::NoBrush);
        p.drawPath(fold);
    }
    // Tunic (long panels of an ao dai).
    QPainterPath tunic;
    tunic.moveTo(238, 330);
    tunic.cubicTo(200, 360, 196, 460, 205, 560);
    tunic.cubicTo(215, 700, 235, 820, 262, 930);
    tunic.lineTo(338, 930);
    tunic.cubicTo(365, 820, 385, 700, 395, 560);
    tunic.cubicTo(404, 460, 400, 360, 362, 330);
    tunic.closeSubpath();
    QLinearGradient tg(200, 0, 400, 0);
    tg.setColorAt(0, crimsonDark);
    tg.setColorAt(0.45, crimson);
    tg.setColorAt(1, crimsonDark);
    fill(tunic, tg, crimsonDark, 2);
    // Gold trim down the middle and a sash.
    p.setPen(QPen(gold, 5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(300, 345), QPointF(300, 925));
    QPainterPath sash;
    sash.addRoundedRect(QRectF(207, 540, 186, 26), 10, 10);
    fill(sash, gold, QColor(0xA8, 0x82, 0x2A), 2);
    for (int i = 0; i < 6; ++i) {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xFB, 0xE7, 0x96));
        // The buttons sit 80 pixels apart from y = 420 to 820. The sash spans 540 to 566, so it
        // falls between the buttons at 500 and 580 and hides neither.
        p.drawEllipse(QPointF(300, 420 + i * 80), 6, 6);
    }
    // Left arm down, right arm raised in a wave.
    QPainterPath armL;
    armL.moveTo(238, 340);
    armL.cubicTo(195, 380, 180, 480, 190, 560);
    armL.lineTo(222, 560);
    armL.cubicTo(220, 480, 232, 410, 262, 370);
    armL.closeSubpath();
    fill(armL, crimson, crimsonDark, 2);
    QPainterPath handL;
    handL.addEllipse(QPointF(205, 575), 20, 22);
    fill(handL, skin, skinShade, 2);
    QPainterPath armR;
    armR.moveTo(362, 340);
    armR.cubicTo(410, 330, 450, 280, 468, 215);
    armR.lineTo(440, 202);
    armR.cubicTo(425, 255, 395, 300, 345, 312);
    armR.closeSubpath();
    fill(armR, crimson, crimsonDark, 2);
    p.setPen(QPen(gold, 4));
    p.drawLine(QPointF(440, 204), QPointF(468, 216));
    QPainterPath palm;
    palm.addEllipse(QPointF(458, 180), 24, 28);
    // Four fingers, 10 pixels wide with a 1-pixel gap, the middle two raised by 8. Their lower
    // ends reach into the palm ellipse so that the shapes can merge.
    for (int i = 0; i < 4; ++i) palm.addRoundedRect(QRectF(436 + i * 11, 138 - (i == 1 || i == 2 ? 8 : 0), 10, 34), 5, 5);
    palm.addRoundedRect(QRectF(474, 170, 30, 11), 5, 5);
    // Winding fill counts the overlaps of palm and fingers as inside, where the default odd-even
    // rule would leave holes. simplified() then joins them into one outline, so no lines are
    // stroked across the hand; the rule must be set before that call.
    palm.setFillRule(Qt::WindingFill);
    fill(palm.simplified(), skin, skinShade, 2);
    // Neck and collar.
    QPainterPath neck;
    // Drawn over the tunic but before the face, so the chin, which reaches y = 300, hides the top
    // of the neck at 280.
    neck.addRoundedRect(QRectF(278, 280, 44, 60), 14, 14);
    fill(neck, skinShade);
    QPainterPath collar;
    collar.moveTo(262, 330);
    collar.cubicTo(275, 318, 325, 318, 338, 330);
    collar.lineTo(330, 350);
    collar.cubicTo(315, 342, 285, 342, 270, 350);
    collar.closeSubpath();
    fill(collar, gold, QColor(0xA8, 0x82, 0x2A), 2);
    // Face.
    QPainterPath face;
    face.moveTo(300, 300);
    face.cubicTo(240, 298, 212, 250, 214, 195);
    face.cubicTo(216, 130, 255, 98, 300, 98);
    face.cubicTo(345, 98, 384, 130, 386, 195);
    face.cubicTo(388, 250, 360, 298, 300, 300);
    face.closeSubpath();
    QRadialGradient fg(QPointF(290, 190), 120);
    fg.setColorAt(0, skin);
    fg.setColorAt(1, QColor(0xF0, 0xC8, 0xA8));
    fill(face, fg, skinShade, 2);
    // Fringe and side locks.
    QPainterPath fringe;
    fringe.moveTo(205, 205);
    fringe.cubicTo(195, 110, 255, 70, 305, 72);
    fringe.cubicTo(365, 74, 408, 115, 396, 210);
    fringe.cubicTo(380, 170, 360, 150, 335, 138);
    fringe.cubicTo(330, 160, 300, 170, 282, 150);
    fringe.cubicTo(270, 168, 245, 172, 232, 160);
    fringe.cubicTo(222, 178, 214, 190, 205, 205);
    fringe.closeSubpath();
    QLinearGradient hg(0, 70, 0, 210);
    hg.setColorAt(0, hairLight);
    hg.setColorAt(1, hair);
    fill(fringe, hg);
    // Both side locks share one path and mirror each other about x = 300: 210 pairs with 390 and
    // 236 with 364. A change to one half needs the mirrored change in the other.
    QPainterPath locks;
    locks.moveTo(210, 190);
    locks.cubicTo(200, 250, 205, 300, 222, 340);
    locks.lineTo(236, 336);
    locks.cubicTo(226, 290, 224, 240, 226, 200);
    locks.closeSubpath();
    locks.moveTo(390, 190);
    locks.cubicTo(400, 250, 395, 300, 378, 340);
    locks.lineTo(364, 336);
    locks.cubicTo(374, 290, 376, 240, 374, 200);
    locks.closeSubpath();
    fill(locks, hair);
    // A gold hair pin with a small plum blossom.
    p.setPen(QPen(gold, 5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(352, 96), QPointF(392, 70));
    // Five petals, 72 degrees apart on a circle of radius 10 around (350, 100). They follow the
    // pin so that they cover its lower end, and the gold centre goes on top.
    for (int i = 0; i < 5; ++i) {
        const qreal a = i * 2 * M_PI / 5;
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xE8, 0x5A, 0x4F));
        p.drawEllipse(QPointF(350 + 10 * std::cos(a), 100 + 10 * std::sin(a)), 7, 7);
    }
    p.setBrush(gold);
    p.drawEllipse(QPointF(350, 100), 4, 4);
    // Eyes: big and friendly, looking at the viewer.
    for (int side = -1; side <= 1; side += 2) {
        const QPointF c(300 + side * 42, 205);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawEllipse(c, 17, 20);
        QRadialGradient iris(c + QPointF(0, 2), 15);
        iris.setColorAt(0, QColor(0x8A, 0x52, 0x2A));
        iris.setColorAt(1, QColor(0x3E, 0x22, 0x12));
        p.setBrush(iris);
        p.drawEllipse(c + QPointF(0, 2), 13, 16);
        p.setBrush(QColor(0x1E, 0x10, 0x08));
        p.drawEllipse(c + QPointF(0, 3), 6, 8);
        p.setBrush(Qt::white);
        p.drawEllipse(c + QPointF(-5, -5), 4.5, 4.5);
        p.drawEllipse(c + QPointF(5, 7), 2, 2);
        p.setPen(QPen(ink, 4, Qt::SolidLine, Qt::RoundCap));
        p.setBrush(Qt::NoBrush);
        // The upper lash line, from 25 to 155 degrees over the top of the eye. The brow below uses
        // the same method, from 40 to 140 degrees.
        p.drawArc(QRectF(c.x() - 19, c.y() - 22, 38, 40), 25 * 16, 130 * 16);
        p.setPen(QPen(hair, 3.5, Qt::SolidLine, Qt::RoundCap));
        p.drawArc(QRectF(c.x() - 18, c.y() - 46, 36, 30), 40 * 16, 100 * 16);
    }
    // Blush, nose and smile.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xF0, 0x8C, 0x84, 90));
    p.drawEllipse(QPointF(248, 245), 18, 10);
    p.drawEllipse(QPointF(352, 245), 18, 10);
    p.setPen(QPen(skinShade.darker(115), 2.5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(300, 230), QPointF(297, 240));
    QPainterPath smile;
    smile.moveTo(278, 258);
    // The mouth is a crescent: the first curve dips to control points at y = 276 and the second
    // returns along a shallower one at 266. The gap between them is the filled part.
    smile.cubicTo(288, 276, 312, 276, 322, 258);
    smile.cubicTo(312, 266, 288, 266, 278, 258);
    fill(smile, QColor(0xB8, 0x3A, 0x32), QColor(0x8A, 0x2A, 0x22), 2);
}

QImage companionFigure() {
    QImage img(600, 1000, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    drawCompanion(p);
    return img;
}

// Her face, framed for a round avatar on a warm cream ground.
QImage companionAvatar() {
    QImage img(256, 256, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QRadialGradient bg(QPointF(128, 110), 150);
    bg.setColorAt(0, QColor(0xFF, 0xF7, 0xDF));
    bg.setColorAt(1, QColor(0xE9, 0xC9, 0x8A));
    p.setPen(Qt::NoPen);
    p.setBrush(bg);
    p.drawEllipse(QRectF(0, 0, 256, 256));
    QPainterPath clip;
    clip.addEllipse(QRectF(0, 0, 256, 256));
    // The clip is set before the transform, so its circle is read in image pixels and matches the
    // disc just painted. After the scaling it would shrink and move with the figure.
    p.setClipPath(clip);
    // The calls apply to points in reverse order: the figure's (300, 200), near the middle of the
    // face, moves to the origin, shrinks to 82% and lands on (128, 140). The chin at y = 300 ends
    // up at 222, inside the circle, and most of the body falls outside the image.
    p.translate(128, 140);
    p.scale(0.82, 0.82);
    p.translate(-300, -200);
    drawCompanion(p);
    return img;
}

// A warm chess hall: wood panels, lanterns' glow and a floor of board squares.
QImage hallBackground(int w, int h) {
    QImage img = wood(w, h, 131, QColor(0x2A, 0x16, 0x0C), QColor(0x6E, 0x42, 0x22));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // Vertical panels.
    for (int x = 0; x < w; x += w / 8) {
        p.setPen(QPen(QColor(0x1A, 0x0C, 0x06, 120), 6));
        p.drawLine(x, 0, x, int(h * 0.62));
        p.setPen(QPen(QColor(0xD4, 0xA8, 0x43, 40), 2));
        p.drawLine(x + 5, 0, x + 5, int(h * 0.62));
    }
    // Lantern glows along the top.
    for (int i = 0; i < 4; ++i) {
        // At 1600 x 1000 the lanterns hang at x = 200, 600, 1000 and 1400, y = 160. Each glow is
        // painted before its lantern so that it does not wash out the red body.
        const QPointF c(w * (0.125 + i * 0.25), h * 0.16);
        QRadialGradient g(c, h * 0.32);
        g.setColorAt(0, QColor(0xFF, 0xC8, 0x6A, 150));
        g.setColorAt(0.4, QColor(0xE8, 0x8A, 0x30, 60));
        // The same orange as the stop before, but with alpha 0, so the glow fades out without
        // leaving an edge.
        g.setColorAt(1, QColor(0xE8, 0x8A, 0x30, 0));
        p.setPen(Qt::NoPen);
        p.setBrush(g);
        p.drawEllipse(c, h * 0.32, h * 0.32);
        p.setBrush(QColor(0xB8, 0x26, 0x18));
        p.drawRoundedRect(QRectF(c.x() - 18, c.y() - 26, 36, 52), 16, 16);
        p.setBrush(QColor(0xFF, 0xD8, 0x8A, 200));
        p.drawRoundedRect(QRectF(c.x() - 10, c.y() - 18, 20, 36), 9, 9);
        p.setPen(QPen(QColor(0xD4, 0xAF, 0x37), 3));
        p.drawLine(QPointF(c.x(), 0), QPointF(c.x(), c.y() - 26));
    }
    // Floor: a warm parquet in perspective.
    const qreal horizon = h * 0.62;
    QLinearGradient floor(0, horizon, 0, h);
    floor.setColorAt(0, QColor(0x5A, 0x34, 0x1A));
    floor.setColorAt(1, QColor(0x8A, 0x5A, 0x30));
    p.fillRect(QRectF(0, horizon, w, h - horizon), floor);
    p.setPen(QPen(QColor(0x3A, 0x20, 0x10, 110), 2));
    // Lines spread from 30 pixels apart at the horizon to a tenth of the width at the bottom,
    // which suggests depth. The outer ones end far outside the image, so the near corners are
    // covered too.
    for (int i = -12; i <= 12; ++i) p.drawLine(QPointF(w / 2.0 + i * 30, horizon), QPointF(w / 2.0 + i * w / 10.0, h));
    for (int j = 1; j < 8; ++j) {
        // The power squeezes the cross lines together near the horizon and spreads them towards
        // the viewer. At h = 1000 the first lies about 14 pixels below the horizon at 620, and the
        // seventh near y = 927.
        const qreal y = horizon + (h - horizon) * std::pow(j / 8.0, 1.6);
        p.drawLine(QPointF(0, y), QPointF(w, y));
    }
    vignette(p, w, h, 0.55);
    return img;
}

// Writes one image to rel under dir, creating its folders first, and prints the outcome. The null
// format makes Qt choose the encoder from the file suffix, so a WebP path fails if Qt has no WebP
// plugin. The result is returned for main to collect.
bool save(const QImage& img, const QString& dir, const QString& rel, int quality = 82) {
    const QString path = QDir(dir).filePath(rel);
    QDir().mkpath(QFileInfo(path).absolutePath());
    const bool ok = img.save(path, nullptr, quality);
    std::printf("%s %s\n", ok ? "wrote" : "FAILED", qPrintable(path));
    return ok;
}

}  // namespace

#include <QFileInfo>

// Writes the artwork in sequence into the directory given as the first argument, or "assets" under
// the working directory. The application object must exist before any font is loaded or text
// drawn. Failures are gathered in ok, so one bad file does not stop the rest but still makes the
// exit code 1.
int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("assets");
    bool ok = true;
    ok &= save(hallBackground(1600, 1000), out, "images/Patterns/kyduong.webp", 80);
    ok &= save(companionFigure(), out, "images/Patterns/Ninavel.webp", 90);
    ok &= save(companionAvatar(), out, "images/Patterns/NinavelAvatar.webp", 90);
    // "--companion-only": just the three above.
    if (argc > 2 && QString::fromLocal8Bit(argv[2]) == QLatin1String("--companion-only")) return ok ? 0 : 1;
    // Each texture has its own seed, so it can be altered without disturbing the others. The
    // fourth value of the last colour is the alpha of the damask ink.
    ok &= save(silk(1024, 512, 11, QColor(0x3A, 0x08, 0x06), QColor(0xA8, 0x22, 0x16), QColor(0xE8, 0xA0, 0x50, 46)),
               out, "images/ornate/crimson_silk.webp");
    ok &= save(wood(1024, 512, 23, QColor(0x1E, 0x10, 0x08), QColor(0x6A, 0x3E, 0x20)), out, "images/ornate/dark_wood.webp");
    ok &= save(parchment(1024, 512, 31, QColor(0xF3, 0xE4, 0xC4), QColor(0xC9, 0xA4, 0x6E)), out,
               "images/ornate/parchment.webp");
    ok &= save(goldLeaf(1024, 512, 47), out, "images/ornate/gold_leaf.webp");
    ok &= save(silk(1024, 512, 53, QColor(0x06, 0x2A, 0x22), QColor(0x2E, 0x7D, 0x5F), QColor(0xC8, 0xE8, 0xB0, 40)), out,
               "images/ornate/jade_silk.webp");
    {
        QImage bg = wood(1600, 900, 61, QColor(0x14, 0x0D, 0x09), QColor(0x4A, 0x2A, 0x16));
        ok &= save(bg, out, "images/background/bg.webp", 78);
    }
    {
        QImage classic = parchment(1600, 900, 71, QColor(0xEE, 0xE1, 0xC8), QColor(0xB8, 0x93, 0x62));
        QPainter p(&classic);
        // parchment() has already applied its vignette, so this pattern lies on top and keeps an
        // even tone out to the corners, unlike the one in silk().
        damask(p, classic.width(), classic.height(), 160, QColor(0x77, 0x52, 0x35, 30), 2.0);
        ok &= save(classic, out, "images/Patterns/classicTheme/bg.webp", 78);
    }
    ok &= save(silk(1600, 900, 83, QColor(0x1A, 0x0E, 0x08), QColor(0x4E, 0x2C, 0x18), QColor(0xD4, 0xA8, 0x43, 34)), out,
               "images/Patterns/mainBG.webp", 78);
    // The twelve ornate button backgrounds of the designer (bg1, bg2 and bg12
    // light, for the light palette; the others dark under a crimson palette).
    {
        // The position in this array decides the file name: entry 0 becomes bg1 and entry 11
        // becomes bg12. Inserting an entry renumbers all those after it, and the loop bound below
        // must match the count.
        const QImage backgrounds[] = {
            parchment(768, 384, 101, QColor(0xF5, 0xE8, 0xCC), QColor(0xC9, 0xA4, 0x6E)),
            parchment(768, 384, 102, QColor(0xEC, 0xE2, 0xD0), QColor(0xA8, 0x9A, 0x7E)),
            silk(768, 384, 103, QColor(0x3A, 0x08, 0x06), QColor(0x9A, 0x1E, 0x14), QColor(0xE8, 0xA0, 0x50, 46)),
            wood(768, 384, 104, QColor(0x1E, 0x10, 0x08), QColor(0x5A, 0x34, 0x1A)),
            silk(768, 384, 105, QColor(0x06, 0x2A, 0x22), QColor(0x2E, 0x7D, 0x5F), QColor(0xC8, 0xE8, 0xB0, 40)),
            silk(768, 384, 106, QColor(0x2C, 0x06, 0x05), QColor(0x7E, 0x16, 0x10), QColor(0xF0, 0xC0, 0x70, 52)),
            goldLeaf(768, 384, 107),
            silk(768, 384, 108, QColor(0x0C, 0x12, 0x2E), QColor(0x2C, 0x3E, 0x7A), QColor(0xD8, 0xC8, 0x90, 40)),
            wood(768, 384, 109, QColor(0x24, 0x0A, 0x06), QColor(0x7A, 0x2A, 0x18)),
            silk(768, 384, 110, QColor(0x20, 0x0C, 0x24), QColor(0x5E, 0x2A, 0x62), QColor(0xE8, 0xC0, 0x80, 40)),
            wood(768, 384, 111, QColor(0x10, 0x10, 0x0C), QColor(0x46, 0x3E, 0x2C)),
            parchment(768, 384, 112, QColor(0xF8, 0xEF, 0xDC), QColor(0xD8, 0xB0, 0x78)),
        };
        for (int i = 0; i < 12; ++i)
            ok &= save(backgrounds[i], out, QStringLiteral("images/background/bg%1.webp").arg(i + 1), 78);
    }
    ok &= save(boxFrame(), out, "images/boxbutton/box2.webp", 95);
    for (int i = 0; i < 16; ++i) ok &= save(avatar(i), out, QStringLiteral("images/avatar/avatar%1.png").arg(i));
    // Loads a font from the fonts folder of the output directory, which must therefore hold the
    // fonts before the run, and returns its first family name. A font that cannot be loaded gives
    // an empty string.
    const auto family = [&](const char* file) {
        const int id = QFontDatabase::addApplicationFont(QDir(out).filePath(QStringLiteral("fonts/") + QString::fromLatin1(file)));
        return id < 0 ? QString() : QFontDatabase::applicationFontFamilies(id).value(0);
    };
    const QString emoji = family("NotoColorEmoji.ttf");
    const QString cjk = family("NotoSansSC-Subset.otf");
    ok &= save(logo(cjk), out, "images/Icons/logo.webp", 90);
    // Without the emoji font no flag can be drawn, so the run ends with an error here. The images
    // above have already been written by then.
    if (emoji.isEmpty()) {
        std::printf("FAILED: no emoji font under %s/fonts\n", qPrintable(out));
        return 1;
    }
    QSet<QString> done;
    // Starts at 1 because 0 is QLocale::AnyTerritory, which is not a country.
    for (int t = 1; t <= int(QLocale::LastTerritory); ++t) {
        const QString code = QLocale::territoryToCode(QLocale::Territory(t)).toLower();
        // flag() needs two letters, so empty codes and three-digit area codes such as 001 for the
        // world are passed over. The set keeps a code from being drawn twice.
        if (code.size() != 2 || done.contains(code)) continue;
        done.insert(code);
        const QImage f = flag(code, emoji);
        // A code for which nothing was drawn is skipped without counting as a failure. It is
        // already in the set, so the total printed at the end includes it.
        if (f.isNull()) continue;
        const QString path = QDir(out).filePath(QStringLiteral("images/flags/") + code + QStringLiteral(".webp"));
        QDir().mkpath(QFileInfo(path).absolutePath());
        // Flags bypass save(), so they print no line of their own; a failed write shows only in
        // the exit code.
        if (!f.save(path, nullptr, 85)) ok = false;
    }
    std::printf("flags: %d\n", int(done.size()));
    return ok ? 0 : 1;
}
