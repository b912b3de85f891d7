/*
 * Paints xiangqi pieces in code: a styled disc, then a tinted SVG glyph, in a 60 by 60 unit box
 * centred on C. loadMissingGlyphs must have run first, as preload and preloadNow see to; with no
 * glyphs loaded, getTexture and pieceImage return nothing. getTexture keeps 300-pixel textures
 * with a margin around the piece, while pieceImage draws at the pixel size asked for and keeps
 * results in a cost-limited cache. Both build the same kind of key, look the glyph up with
 * glyphFor and hand over to draw.
 */
#include "board/piece_texture_manager.h"

#include "board/soft_shapes.h"
#include "core/asset_paths.h"
#include "core/theme_tokens.h"

#include <algorithm>
#include <QConicalGradient>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QSvgRenderer>
#include <QTimer>

#include <cmath>

namespace pelvaro {

size_t qHash(const PieceTextureKey& key, size_t seed) {
    return qHashMulti(seed, key.letter, key.isRed, key.faceDown, key.highlight, int(key.pieceStyle),
                      int(key.pieceFont));
}

// File names use e for the elephant, while callers pass b. Red glyphs are upper case and black
// ones lower case with a b suffix, so the elephant is E.svg for red and eb.svg for black. The
// suffix belongs to the black branch alone, as + binds tighter than the conditional.
QString PieceTextureManager::glyphPath(PieceFont font, const QString& letter, bool red) {
    QString l = letter;
    if (l == QLatin1String("b")) l = QStringLiteral("e");
    const QString glyph = red ? l.toUpper() : l.toLower() + QLatin1Char('b');
    return QStringLiteral("assets/images/") + pieceFontName(font) + QLatin1Char('/') + glyph +
           QStringLiteral(".svg");
}

namespace {

// These must match the names glyphPath builds, since loaded glyphs are stored under their path and
// found again by it.
const char* const kGlyphOrder[] = {"K", "A", "E", "N", "R", "C", "P", "kb", "ab", "eb", "nb", "rb", "cb", "pb"};
const char kLetters[] = {'k', 'a', 'b', 'n', 'r', 'c', 'p'};

using Tk = ThemeToken;

// The piece sets' art is the same in every theme; a texture build reads its
// few roles once, never per pixel or frame.
QColor art(Tk role) { return themeToken(Brightness::light, kAppVisualStyle, role); }
QColor art(Tk role, double alpha) { return withOpacity(art(role), alpha); }

QColor black(double alpha) { return QColor::fromRgbF(0, 0, 0, float(alpha)); }
QColor white(double alpha) { return QColor::fromRgbF(1, 1, 1, float(alpha)); }

// Centre of the 60-unit box. With a radius of 27 the disc leaves 3 units free on each side.
const QPointF C(30, 30);
constexpr double kRadius = 27;

// Canvas sweeps run clockwise from +x; Qt's conical gradient runs the other way.
QConicalGradient sweep(std::initializer_list<std::pair<double, QColor>> stops) {
    // Mirroring the position turns the direction: a stop at 0.25, straight down on a canvas, goes
    // to 0.75, which Qt also puts straight down. The lists passed in start and end with the same
    // colour so that no seam shows at +x.
    QConicalGradient g(C, 0);
    for (const auto& [pos, colour] : stops) g.setColorAt(std::clamp(1.0 - pos, 0.0, 1.0), colour);
    return g;
}

void strokeRing(QPainter& p, double radius, double width, const QBrush& brush) {
    QPen pen(brush, width);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(C, radius, radius);
}

void fillDisc(QPainter& p, const QBrush& brush, double radius = kRadius) {
    p.setPen(Qt::NoPen);
    p.setBrush(brush);
    p.drawEllipse(C, radius, radius);
}

QRadialGradient radial(QPointF centre, double radius, std::initializer_list<std::pair<double, QColor>> stops) {
    QRadialGradient g(centre, radius);
    for (const auto& [pos, colour] : stops) g.setColorAt(pos, colour);
    return g;
}

// Clockwise arc (canvas angles, radians) as a path.
QPainterPath arcPath(double radius, double start, double sweepRad) {
    QPainterPath path;
    const QRectF box(C.x() - radius, C.y() - radius, 2 * radius, 2 * radius);
    // Qt measures arcs in degrees counter-clockwise, hence the conversion and the minus signs.
    // arcMoveTo starts the path on the arc; without it arcTo would add a line from the origin.
    path.arcMoveTo(box, -start * 180 / M_PI);
    path.arcTo(box, -start * 180 / M_PI, -sweepRad * 180 / M_PI);
    return path;
}

void shadow(QPainter& p, QPointF offset, double alpha, double blur) {
    drawSoftDisc(p, C + offset, kRadius, blur, black(alpha));
}

QColor sideColour(bool red) { return art(red ? Tk::pieceClassicRedInk : Tk::pieceClassicBlackInk); }

// Paints from the bottom up, starting with the shadow that the disc then partly covers. Many later
// layers are translucent and tint what lies below, so their order is part of the look. Positions
// are in units of the box; the caller's transform sets the real size.
void drawDisc(QPainter& p, PieceStyle style, bool red) {
    switch (style) {
    case PieceStyle::classic: {
        shadow(p, {2, 4}, 0.3, 4);
        fillDisc(p, art(Tk::pieceClassicDisc));
        strokeRing(p, 23.625, 1.5, withOpacity(sideColour(red), 0.6));
        QPainterPath clip;
        clip.addEllipse(C, kRadius, kRadius);
        // save and restore keep the clip out of later drawing, such as the glyph that draw adds
        // with the same painter.
        p.save();
        p.setClipPath(clip);
        QLinearGradient g(0, 6, 0, 21);
        g.setColorAt(0, white(0.4));
        g.setColorAt(1, white(0));
        p.setPen(Qt::NoPen);
        p.setBrush(g);
        p.drawEllipse(QRectF(12, 6, 36, 15));
        p.restore();
        break;
    }
    case PieceStyle::wood:
        shadow(p, {2, 6}, 0.4, 5);
        fillDisc(p, art(red ? Tk::pieceWoodRedDisc : Tk::pieceWoodBlackDisc));
        // Clear up to 70% of the radius, 18.9 units, then darkening towards the rim, which makes
        // the flat disc look domed.
        fillDisc(p, radial(C, kRadius, {{0.0, black(0)}, {0.7, black(0)}, {1.0, black(0.3)}}));
        strokeRing(p, 22.95, 2.4, art(red ? Tk::pieceWoodRedInk : Tk::pieceWoodBlackInk, 0.7));
        break;
    case PieceStyle::modern:
        shadow(p, {0, 4}, 0.5, 4);
        fillDisc(p, art(red ? Tk::pieceModernRedDisc : Tk::pieceModernBlackDisc));
        strokeRing(p, 22.95, 2.1, white(0.8));
        strokeRing(p, 25.38, 0.6, white(0.2));
        fillDisc(p, radial(C - QPointF(0, 13.5), kRadius, {{0.0, white(0.2)}, {1.0, white(0)}}));
        break;
    case PieceStyle::premium:
        shadow(p, {0, 8}, 0.6, 8);
        fillDisc(p, art(red ? Tk::piecePremiumRedDisc : Tk::piecePremiumBlackDisc));
        fillDisc(p, sweep({{0, black(0)}, {0.125, black(0.15)}, {0.25, white(0.2)}, {0.375, black(0.15)},
                           {0.5, black(0)}, {0.75, white(0.2)}, {0.875, black(0.15)}, {1.0, black(0)}}));
        // The rings sit 1.35 units apart but are 2 wide, so neighbours overlap and darken each
        // other into fine concentric lines.
        for (int j = 1; j < 20; ++j) strokeRing(p, j * kRadius / 20, 2.0, black(0.04));
        strokeRing(p, 22.14, 2.4, art(red ? Tk::piecePremiumRedRing : Tk::piecePremiumBlackRing, 0.4));
        p.setPen(QPen(white(0.6), 0.3));
        p.setBrush(Qt::NoBrush);
        p.drawPath(arcPath(22.68, 0, 3.14));
        break;
    case PieceStyle::porcelain:
        shadow(p, {2, 5}, 0.36, 6);
        fillDisc(p, radial(C - QPointF(5.4, 6.75), 32.4,
                           {{0.0, art(Tk::piecePorcelainGlazeLight)}, {0.68, art(Tk::piecePorcelainGlaze)},
                            {1.0, art(Tk::piecePorcelainGlazeEdge)}}));
        strokeRing(p, 24.84, 3.3,
                   sweep({{0, art(Tk::piecePorcelainRim)}, {0.24, art(Tk::piecePorcelainRimLight)},
                          {0.52, art(Tk::piecePorcelainRimDeep)}, {0.78, art(Tk::piecePorcelainRimMid)},
                          {1.0, art(Tk::piecePorcelainRim)}}));
        strokeRing(p, 19.44, 1.32, art(Tk::piecePorcelainInnerRing, 0.72));
        fillDisc(p, radial(C - QPointF(7.56, 11.34), 20.25, {{0.0, white(0.64)}, {1.0, white(0)}}));
        break;
    case PieceStyle::lacquer: {
        shadow(p, {2, 6}, 0.5, 7);
        // Moved up and left so that the light seems to come from there. The opposite rim is about
        // 36.4 units away, past the gradient's radius of 31.05, and so takes the last colour.
        const QPointF focus = C - QPointF(4.86, 8.1);
        if (red)
            fillDisc(p, radial(focus, 31.05, {{0.0, art(Tk::pieceLacquerRedLight)}, {0.7, art(Tk::pieceLacquerRed)},
                                              {1.0, art(Tk::pieceLacquerRedEdge)}}));
        else
            fillDisc(p, radial(focus, 31.05, {{0.0, art(Tk::pieceLacquerBlackLight)}, {0.7, art(Tk::pieceLacquerBlack)},
                                              {1.0, art(Tk::pieceLacquerBlackEdge)}}));
        strokeRing(p, 24.3, 3.6,
                   sweep({{0, art(Tk::pieceLacquerRim)}, {0.25, art(Tk::pieceLacquerRimLight)},
                          {0.5, art(Tk::pieceLacquerRimMid)}, {0.76, art(Tk::pieceLacquerRimBright)},
                          {1.0, art(Tk::pieceLacquerRim)}}));
        strokeRing(p, 19.98, 1.08, white(0.28));
        QLinearGradient g(30, 3, 30, 30);
        g.setColorAt(0, white(0.36));
        g.setColorAt(1, white(0));
        QPen pen(QBrush(g), 3.3);
        pen.setCapStyle(Qt::RoundCap);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        // 3.45 rad is about 198 degrees and 1.75 about 100, so the gloss line runs clockwise from
        // just above the left side over the top to about 298 degrees.
        p.drawPath(arcPath(19.44, 3.45, 1.75));
        break;
    }
    case PieceStyle::obsidian: {
        shadow(p, {2, 7}, 0.64, 8);
        const QPointF focus = C - QPointF(5.94, 6.75);
        if (red)
            fillDisc(p, radial(focus, 31.32, {{0.0, art(Tk::pieceObsidianRedLight)}, {0.62, art(Tk::pieceObsidianRed)},
                                              {1.0, art(Tk::pieceObsidianRedEdge)}}));
        else
            fillDisc(p, radial(focus, 31.32, {{0.0, art(Tk::pieceObsidianBlackLight)}, {0.62, art(Tk::pieceObsidianBlack)},
                                              {1.0, art(Tk::pieceObsidianBlackEdge)}}));
        strokeRing(p, 24.57, 3.3,
                   sweep({{0, art(Tk::pieceObsidianRim)}, {0.24, art(Tk::pieceObsidianRimGold)},
                          {0.5, art(Tk::pieceObsidianRimMid)}, {0.77, art(Tk::pieceObsidianRimBright)},
                          {1.0, art(Tk::pieceObsidianRim)}}));
        strokeRing(p, 19.71, 1.2, art(Tk::pieceObsidianInnerRing, 0.78));
        fillDisc(p, radial(C - QPointF(9.45, 12.15), 18.9, {{0.0, white(0.28)}, {1.0, white(0)}}));
        break;
    }
    }
}

// Modern has one ink for both sides, as its disc already carries the side's colour. The black
// after the switch is for a value that matches no case.
QColor glyphColour(PieceStyle style, bool red) {
    switch (style) {
    case PieceStyle::classic: return sideColour(red);
    case PieceStyle::wood: return art(red ? Tk::pieceWoodRedInk : Tk::pieceWoodBlackInk);
    case PieceStyle::modern: return art(Tk::pieceModernInk);
    case PieceStyle::premium: return art(red ? Tk::piecePremiumRedInk : Tk::piecePremiumBlackInk);
    case PieceStyle::porcelain: return art(red ? Tk::piecePorcelainRedInk : Tk::piecePorcelainBlackInk);
    case PieceStyle::lacquer: return art(red ? Tk::pieceLacquerRedInk : Tk::pieceLacquerBlackInk);
    case PieceStyle::obsidian: return art(red ? Tk::pieceObsidianRedInk : Tk::pieceObsidianBlackInk);
    }
    return Qt::black;
}

// Goes over the glyph, unlike the gloss in drawDisc, so the character seems to lie under a
// polished dome.
void premiumOverlay(QPainter& p, bool red) {
    fillDisc(p, radial(C, kRadius, {{0.0, black(0)}, {0.8, black(0)}, {1.0, black(0.4)}}));
    QPainterPath clip;
    clip.addEllipse(C, kRadius, kRadius);
    p.save();
    p.setClipPath(clip);
    QLinearGradient g(0, 6, 0, 21);
    g.setColorAt(0, white(0.7));
    g.setColorAt(1, white(0));
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawEllipse(QRectF(9, 6, 42, 18));
    p.restore();
    QPainterPath lower = arcPath(22.95, 0, 3.14);
    // Closing the lower arc with a straight chord gives a half disc to fill with the glow.
    lower.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(radial(C + QPointF(0, 13.5), kRadius,
                      {{0.0, art(red ? Tk::piecePremiumRedGlow : Tk::piecePremiumBlackGlow, 0.4)}, {1.0, white(0)}}));
    p.drawPath(lower);
    drawSoftRing(p, C, 24.3, 3.0, 8, white(0.15));
}

}  // namespace

// Can be called again: loaded glyphs are skipped, and those that failed are tried and logged
// again. A failure leaves out just that glyph, so the other pieces still draw.
void PieceTextureManager::loadMissingGlyphs() {
    for (PieceFont font : {PieceFont::yuji, PieceFont::wenkai}) {
        for (const char* glyph : kGlyphOrder) {
            const QString path = QStringLiteral("assets/images/") + pieceFontName(font) + QLatin1Char('/') +
                                 QLatin1String(glyph) + QStringLiteral(".svg");
            if (glyphs_.contains(path)) continue;
            // mid(7) drops the leading "assets/", so a custom root stands for the assets folder
            // itself.
            const QString file = assetRoot_.isEmpty() ? assetPath(path)
                                                      : QDir(assetRoot_).filePath(path.mid(7));
            QString error;
            QFile f(file);
            if (!f.open(QIODevice::ReadOnly)) {
                error = f.errorString();
            } else {
                QSvgRenderer renderer(f.readAll());
                if (!renderer.isValid()) {
                    error = QStringLiteral("not a valid SVG");
                } else {
                    Glyph g;
                    g.size = renderer.viewBoxF().size();
                    // draw divides by this size, so an SVG without a usable view box needs its
                    // default size instead.
                    if (g.size.isEmpty()) g.size = renderer.defaultSize();
                    g.picture = std::make_shared<QSvgRenderer>(f.fileName());
                    glyphs_.insert(path, std::move(g));
                    continue;
                }
            }
            qWarning().noquote() << "[PieceTextureManager] CRITICAL ERROR loading vector " + path + ": " + error;
        }
    }
}

// A null result has two meanings, which ok tells apart: true for a face-down piece, which needs no
// glyph, and false when the glyph is not loaded. With no glyphs loaded at all, face-down pieces
// are refused as well.
const PieceTextureManager::Glyph* PieceTextureManager::glyphFor(const PieceTextureKey& key, bool* ok) const {
    *ok = false;
    if (glyphs_.isEmpty()) return nullptr;
    if (key.faceDown) {
        *ok = true;
        return nullptr;
    }
    auto it = glyphs_.constFind(glyphPath(key.pieceFont, key.letter, key.isRed));
    if (it == glyphs_.constEnd()) return nullptr;
    *ok = true;
    return &*it;
}

// A missing glyph returns null and stores nothing, so a later call can succeed once it is loaded.
// Otherwise repeated calls share one immutable image.
std::shared_ptr<const QImage> PieceTextureManager::getTexture(const BoardStyleSettings& settings,
                                                              const QString& letter, bool red, bool faceDown,
                                                              bool highlight) {
    const PieceTextureKey key{letter, red, faceDown, highlight, settings.pieceStyle, settings.pieceFont};
    bool ok = false;
    const Glyph* glyph = glyphFor(key, &ok);
    if (!ok) return nullptr;
    if (auto it = textures_.constFind(key); it != textures_.constEnd()) return *it;
    QImage image(kTextureSize, kTextureSize, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        // Three pixels per unit on a 100-unit canvas. The translation is in units, so the 60-unit
        // box covers pixels 60 to 240 and leaves 20 units around it for the shadow and highlight.
        p.scale(3, 3);
        p.translate(20, 20);
        draw(p, key, glyph);
    }
    auto shared = std::make_shared<const QImage>(std::move(image));
    textures_.insert(key, shared);
    return shared;
}

// Unlike in getTexture, the 60-unit box fills the whole image with no margin. An unloaded glyph or
// a px of 0 or less gives a null image.
QImage PieceTextureManager::pieceImage(const BoardStyleSettings& settings, const QString& letter, bool red,
                                       bool faceDown, bool highlight, int px) {
    const PieceTextureKey key{letter, red, faceDown, highlight, settings.pieceStyle, settings.pieceFont};
    bool ok = false;
    const Glyph* glyph = glyphFor(key, &ok);
    if (!ok || px <= 0) return {};
    const SizedKey sized{key, px};
    if (const QImage* hit = sized_.object(sized)) return *hit;
    // Drawn straight at the size shown: a fraction of the pixels of a
    // 300 x 300 texture, and no resampling afterwards.
    QImage image(px, px, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter p(&image);
        p.scale(px / 60.0, px / 60.0);
        draw(p, key, glyph);
    }
    // The cost is in KiB, so 60 px gives 14400 / 1024 = 14. It is at least 1, so tiny images count
    // too, and at most the cache's limit, because QCache deletes an object dearer than that at
    // once. The cache owns its copy, which shares pixels with the returned image.
    sized_.insert(sized, new QImage(image), std::clamp<qsizetype>(image.sizeInBytes() / 1024, 1, sized_.maxCost()));
    return image;
}

size_t qHash(const PieceTextureManager::SizedKey& key, size_t seed) { return qHashMulti(seed, key.key, key.px); }

// Draws the piece in its 60-unit box through the painter's transform.
void PieceTextureManager::draw(QPainter& p, const PieceTextureKey& key, const Glyph* glyph) const {
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // The halo has the disc's own radius, so mainly its 12-unit blur shows around the piece.
    if (key.highlight) drawSoftDisc(p, C, kRadius, 12, art(Tk::pieceHighlight, 0.3));
    drawDisc(p, key.pieceStyle, key.isRed);
    if (key.faceDown) {
        const QColor side = withOpacity(sideColour(key.isRed), 0.4);
        strokeRing(p, 24, 1.0, side);
        strokeRing(p, 15, 1.0, side);
        // Leaves before the glyph and the premium overlay, so a covered piece shows its style's
        // disc and two rings but nothing of its letter.
        return;
    }
    if (!glyph) {
        qWarning().noquote() << "[PieceTextureManager] BUG: SVG missing in cache for " +
                                    glyphPath(key.pieceFont, key.letter, key.isRed);
    } else {
        // Each pass renders the glyph into its own layer in device pixels, so it is as sharp as
        // the target allows, then stamps it on. Under getTexture's transform the square 15..45
        // maps to pixels 105..195; with the 2-pixel border the layer is 94 by 94.
        const QTransform device = p.transform();
        auto pass = [&](const QColor& colour, QPointF offset) {
            // The tinted layer only needs the glyph's square (15..45 plus the offset).
            const QRect area = device.mapRect(QRectF(15 + offset.x(), 15 + offset.y(), 30, 30))
                                   .toAlignedRect()
                                   .adjusted(-2, -2, 2, 2);
            QImage layer(area.size(), QImage::Format_ARGB32_Premultiplied);
            layer.fill(Qt::transparent);
            QPainter lp(&layer);
            lp.setRenderHint(QPainter::Antialiasing);
            lp.setRenderHint(QPainter::SmoothPixmapTransform);
            // Together with the next line, points go through the piece's transform first and are
            // then shifted, so that the layer's corner matches that of area.
            lp.translate(-area.topLeft());
            lp.setTransform(device, true);
            lp.save();
            lp.translate(15 + offset.x(), 15 + offset.y());
            lp.scale(30 / glyph->size.width(), 30 / glyph->size.height());
            glyph->picture->render(&lp, QRectF(QPointF(0, 0), glyph->size));
            lp.restore();
            // SourceIn keeps the glyph's alpha and replaces its colours with the tint. Done on the
            // piece itself it would paint over the disc too, hence the separate layer.
            lp.setCompositionMode(QPainter::CompositionMode_SourceIn);
            lp.fillRect(QRectF(-20, -20, 100, 100), colour);
            lp.end();
            p.save();
            // The layer is already in device pixels; with the transform left on it would be scaled
            // twice.
            p.resetTransform();
            p.drawImage(area.topLeft(), layer);
            p.restore();
        };
        // The offset shadow copies come first so that the real glyph covers them. Lacquer gets one
        // for red pieces only, obsidian for both sides.
        if (key.pieceStyle == PieceStyle::premium) pass(art(Tk::shadow, 0xDD / 255.0), {2, 3});
        if ((key.pieceStyle == PieceStyle::lacquer && key.isRed) || key.pieceStyle == PieceStyle::obsidian)
            pass(black(0.55), {1.5, 2.2});
        pass(glyphColour(key.pieceStyle, key.isRed), {0, 0});
    }
    if (key.pieceStyle == PieceStyle::premium) premiumOverlay(p, key.isRed);
}

// Asks for one letter's eight textures per step; seven letters make 56. The event loop runs
// between steps, so the interface can respond. The step after the last letter calls done, even
// when glyphs are missing and textures could not be made.
void PieceTextureManager::drawLetters(const BoardStyleSettings& settings, int index, std::function<void()> done) {
    if (index >= int(std::size(kLetters))) {
        if (done) done();
        return;
    }
    const QString letter(QChar::fromLatin1(kLetters[index]));
    for (bool red : {true, false})
        for (bool faceDown : {true, false})
            for (bool highlight : {true, false}) getTexture(settings, letter, red, faceDown, highlight);
    // With this as context the timer dies with the manager, and done is then not called. settings
    // is captured by copy because the caller's object may be gone by then.
    QTimer::singleShot(2, this, [this, settings, index, done = std::move(done)]() mutable {
        drawLetters(settings, index + 1, std::move(done));
    });
}

// Loading the glyphs and drawing the first letter happen inside this call; the rest follows from
// timers.
void PieceTextureManager::preload(const BoardStyleSettings& settings, std::function<void()> done) {
    loadMissingGlyphs();
    drawLetters(settings, 0, std::move(done));
}

// Does in one call what preload spreads out, blocking the calling thread; on return each texture
// whose glyph loaded is ready.
void PieceTextureManager::preloadNow(const BoardStyleSettings& settings) {
    loadMissingGlyphs();
    for (char l : kLetters)
        for (bool red : {true, false})
            for (bool faceDown : {true, false})
                for (bool highlight : {true, false})
                    getTexture(settings, QString(QChar::fromLatin1(l)), red, faceDown, highlight);
}

}  // namespace pelvaro

#include "moc_piece_texture_manager.cpp"
