// Draws the twenty portraits of the AI opponents: a robed figure on a silk
// ground tinted by the opponent's stage, each with its own headwear, held
// object and a large faint character behind it.
//
// Build and run (from the repository root):
//   g++ -std=c++20 -O2 -fPIC tools/assets/make_ai_portraits.cpp -o /tmp/make_ai_portraits \
//       $(pkg-config --cflags --libs Qt6Gui)
//   QT_QPA_PLATFORM=offscreen /tmp/make_ai_portraits assets
// Output is deterministic (fixed seeds).

#include <QDir>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cmath>
#include <cstdio>

#include "art_support.h"

namespace {

// Horizontal positions below are mostly offsets from W / 2, but many vertical ones are fixed
// pixels, so changing H alone would not rescale the figure.
constexpr int W = 320;
constexpr int H = 416;

// Deep and light are the two ends of the ground gradient; accent colours the halo, the large
// character, the collar and parts of the hats and held objects.
struct Stage {
    QColor deep, light, accent;
};
// Indexed by i / 5, so each row serves five consecutive portraits.
const Stage kStages[4] = {
    {QColor(0x12, 0x3A, 0x2A), QColor(0x5F, 0xA8, 0x7A), QColor(0xD8, 0xF0, 0xC8)},  // jade
    {QColor(0x10, 0x24, 0x4A), QColor(0x4A, 0x7C, 0xC8), QColor(0xC8, 0xDC, 0xF8)},  // river blue
    {QColor(0x2A, 0x10, 0x3A), QColor(0x7A, 0x48, 0xA8), QColor(0xE0, 0xC8, 0xF0)},  // night violet
    {QColor(0x4A, 0x10, 0x0C), QColor(0xC8, 0x6A, 0x20), QColor(0xFF, 0xE0, 0x90)},  // imperial gold
};

// Shares its index with kGlyphs, so both lists must keep the same order and length. The number in
// a name is the index plus one.
const char* kFiles[20] = {"1hocdong",   "2monsinh", "3kyhuu",    "4kythu",   "5kysi",    "6kysu",    "7quocthu",
                          "8kyhao",     "9daitongsu", "10kyba",  "11kyan",   "12kycuong", "13kyquy", "14kyma",
                          "15kytuyet",  "16kyton",  "17kytien",  "18kythanh", "19kythan", "20ostravel"};
const char* kGlyphs[20] = {"童", "生", "友", "手", "士", "师", "国", "豪", "宗", "霸",
                           "隐", "狂", "鬼", "魔", "绝", "尊", "仙", "圣", "神", "王"};

QColor mixc(const QColor& a, const QColor& b, double t) { return art::mix(a, b, t); }

void ground(QPainter& p, const Stage& s, unsigned seed) {
    art::Noise n(seed);
    QImage img(W, H, QImage::Format_ARGB32);
    for (int y = 0; y < H; ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < W; ++x) {
            // Dividing y by more than x stretches the noise vertically: about 8 cells span the
            // width but fewer than 5 the height.
            const double v = n.fbm(x / 40.0, y / 90.0, 4);
            // With v at 0.5, t falls from 0.70 in the top row to about 0.15 in the bottom one; the
            // noise moves it by at most 0.15 either way.
            const double t = std::clamp(0.15 + 0.55 * (1 - double(y) / H) + 0.3 * (v - 0.5), 0.0, 1.0);
            line[x] = mixc(s.deep, s.light, t).rgba();
        }
    }
    p.drawImage(0, 0, img);
    QRadialGradient halo(W / 2.0, H * 0.38, W * 0.55);
    halo.setColorAt(0, QColor(s.accent.red(), s.accent.green(), s.accent.blue(), 110));
    halo.setColorAt(1, QColor(0, 0, 0, 0));
    p.fillRect(QRect(0, 0, W, H), halo);
}

void glyph(QPainter& p, const QString& family, const char* text, const Stage& s) {
    QFont f(family);
    f.setPixelSize(250);
    p.setFont(f);
    QColor c = s.accent;
    // Alpha 40 of 255 is about 16% opacity, so the character stays faint; the figure is painted
    // over it afterwards.
    c.setAlpha(40);
    p.setPen(c);
    p.drawText(QRect(0, -10, W, H * 0.7), Qt::AlignCenter, QString::fromUtf8(text));
}

// Robe and shoulders; `broad` widens the figure for the later stages.
void robe(QPainter& p, int i, const Stage& s) {
    // Grows within a stage and steps back a little at the next: i = 4 gives 1.20, i = 5 gives 1.05
    // and i = 19 gives 1.35. At 1.35 the hem reaches 189 pixels from the centre, past the 160
    // available, and is cut off by the image edge.
    const double broad = 1.0 + (i % 5) * 0.05 + (i / 5) * 0.05;
    const QColor cloth = mixc(s.deep, QColor(0x20, 0x18, 0x14), 0.35 + 0.05 * (i % 3));
    QPainterPath body;
    body.moveTo(W / 2.0 - 40, 250);
    // The hem lies 10 pixels below the image, so the lower edge of the robe never shows.
    body.cubicTo(W / 2.0 - 100 * broad, 262, W / 2.0 - 130 * broad, 320, W / 2.0 - 140 * broad, H + 10);
    body.lineTo(W / 2.0 + 140 * broad, H + 10);
    body.cubicTo(W / 2.0 + 130 * broad, 320, W / 2.0 + 100 * broad, 262, W / 2.0 + 40, 250);
    body.closeSubpath();
    QLinearGradient g(0, 250, 0, H);
    g.setColorAt(0, cloth.lighter(135));
    g.setColorAt(1, cloth.darker(140));
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawPath(body);
    // Crossed collar.
    p.setPen(QPen(s.accent, 7, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(W / 2.0 - 36, 254), QPointF(W / 2.0 + 18, 330));
    p.drawLine(QPointF(W / 2.0 + 36, 254), QPointF(W / 2.0 - 6, 300));
    // A sash whose colour walks along the level.
    p.setPen(QPen(mixc(s.light, QColor(0xB0, 0x20, 0x18), (i % 5) / 4.0), 12));
    p.drawLine(QPointF(W / 2.0 - 95 * broad, 372), QPointF(W / 2.0 + 95 * broad, 360));
}

void head(QPainter& p, int i) {
    const QColor skin(0xE8, 0xC4, 0x9A);
    p.setPen(Qt::NoPen);
    p.setBrush(skin.darker(112));
    // The neck runs from 222 to 256: the face, drawn next, hides its top, and its lower end
    // overlaps the robe that starts at 250, so no gap opens.
    p.drawRect(QRectF(W / 2.0 - 16, 222, 32, 34));
    QRadialGradient g(W / 2.0 - 10, 180, 60);
    g.setColorAt(0, skin.lighter(110));
    g.setColorAt(1, skin.darker(118));
    p.setBrush(g);
    p.drawEllipse(QPointF(W / 2.0, 190), 44, 52);
    // Eyes and brows: calmer at the start, sterner later.
    const double stern = (i % 10) / 9.0;
    p.setPen(QPen(QColor(0x2A, 0x18, 0x10), 3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(W / 2.0 - 26, 176 - 2 * stern), QPointF(W / 2.0 - 8, 178 + 3 * stern));
    p.drawLine(QPointF(W / 2.0 + 26, 176 - 2 * stern), QPointF(W / 2.0 + 8, 178 + 3 * stern));
    p.setBrush(QColor(0x2A, 0x18, 0x10));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPointF(W / 2.0 - 16, 190), 4, 3.2);
    p.drawEllipse(QPointF(W / 2.0 + 16, 190), 4, 3.2);
    p.setPen(QPen(QColor(0x8A, 0x40, 0x30), 2.5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(W / 2.0 - 9, 218), QPointF(W / 2.0 + 9, 218));
    if (i >= 5) {  // a beard from the second stage on, longer with the level
        const double len = 10 + (i - 5) * 3.5;
        QPainterPath beard;
        beard.moveTo(W / 2.0 - 22, 214);
        // A quadratic curve gets only halfway to its control point, so the tip is at 228 for i = 5
        // and near 252 for i = 19. The upper edge dips to 221, which leaves the mouth at 218
        // uncovered.
        beard.quadTo(W / 2.0, 232 + len, W / 2.0 + 22, 214);
        beard.quadTo(W / 2.0, 228, W / 2.0 - 22, 214);
        p.setPen(Qt::NoPen);
        p.setBrush(i >= 15 ? QColor(0xE8, 0xE4, 0xDC) : QColor(0x30, 0x22, 0x1A));
        p.drawPath(beard);
    }
}

void headwear(QPainter& p, int i, const Stage& s) {
    const QColor hair(0x22, 0x18, 0x12);
    p.setPen(Qt::NoPen);
    p.setBrush(hair);
    // drawChord counts in sixteenths of a degree, so 180 * 16 is a half turn: the upper half of
    // the ellipse, ending at 171, above the brows.
    p.drawChord(QRectF(W / 2.0 - 46, 136, 92, 70), 0, 180 * 16);
    const int kind = i % 5;
    // The last stage swaps the hair colour for a darkened accent. Cases 3 and 4 set their own
    // brush and ignore this one.
    const QColor hat = i / 5 == 3 ? s.accent.darker(110) : hair;
    p.setBrush(hat);
    switch (kind) {
    case 0:  // topknot
        p.drawEllipse(QPointF(W / 2.0, 130), 16, 16);
        p.setBrush(s.accent);
        p.drawRect(QRectF(W / 2.0 - 20, 136, 40, 6));
        break;
    case 1: {  // scholar's cap with wings
        p.drawRoundedRect(QRectF(W / 2.0 - 40, 118, 80, 32), 8, 8);
        // One bar crosses the whole cap in the same colour, so only its ends stand out, 46 pixels
        // on each side.
        p.drawRoundedRect(QRectF(W / 2.0 - 86, 132, 172, 8), 4, 4);
        break;
    }
    case 2: {  // wide conical hat
        QPainterPath cone;
        cone.moveTo(W / 2.0 - 96, 150);
        cone.lineTo(W / 2.0, 96);
        cone.lineTo(W / 2.0 + 96, 150);
        cone.closeSubpath();
        p.drawPath(cone);
        break;
    }
    case 3:  // headband with tails
        p.setBrush(mixc(s.light, QColor(0xC0, 0x20, 0x20), 0.6));
        p.drawRect(QRectF(W / 2.0 - 46, 150, 92, 12));
        p.drawRect(QRectF(W / 2.0 + 40, 152, 36, 6));
        p.drawRect(QRectF(W / 2.0 + 44, 162, 30, 6));
        break;
    case 4: {  // crown with points
        QPainterPath crown;
        crown.moveTo(W / 2.0 - 44, 146);
        for (int k = 0; k <= 4; ++k) {
            // Even k gives a tip at 100 and odd k a notch at 128, which makes three points, at k =
            // 0, 2 and 4.
            crown.lineTo(W / 2.0 - 44 + k * 22, k % 2 ? 128 : 100);
        }
        crown.lineTo(W / 2.0 + 44, 146);
        crown.closeSubpath();
        p.setBrush(i / 5 >= 2 ? s.accent : QColor(0xC8, 0xA0, 0x40));
        p.drawPath(crown);
        break;
    }
    }
}

// What the figure holds, by level.
void held(QPainter& p, int i, const Stage& s) {
    // Steps through 3, 2, 1, 0 as i grows. This cycle of four against the headwear's cycle of five
    // means no two of the twenty portraits share both hat and object.
    const int kind = (i * 7 + 3) % 4;
    // The shift and tilt below apply to everything drawn until restore(); without that call the
    // seal would land in the wrong place, tilted.
    p.save();
    p.translate(W / 2.0 + 92, 300);
    p.rotate(-18 + (i % 3) * 8);
    switch (kind) {
    case 0: {  // folding fan
        QPainterPath fan;
        fan.moveTo(0, 40);
        // arcTo takes whole degrees, unlike drawChord. The rectangle is centred on (0, 40), the
        // starting point, so the path is a true sector of radius 60 from 50 to 130 degrees.
        fan.arcTo(QRectF(-60, -20, 120, 120), 50, 80);
        fan.closeSubpath();
        p.setPen(QPen(s.deep, 2));
        p.setBrush(s.accent);
        p.drawPath(fan);
        break;
    }
    case 1:  // scroll
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xF0, 0xE2, 0xC0));
        p.drawRoundedRect(QRectF(-12, -50, 24, 100), 6, 6);
        p.setBrush(QColor(0x6A, 0x3A, 0x20));
        p.drawRoundedRect(QRectF(-16, -56, 32, 10), 4, 4);
        p.drawRoundedRect(QRectF(-16, 46, 32, 10), 4, 4);
        break;
    case 2:  // sword
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0xD8, 0xDC, 0xE0));
        p.drawRect(QRectF(-4, -90, 8, 110));
        p.setBrush(s.accent.darker(120));
        p.drawRect(QRectF(-18, 20, 36, 7));
        p.drawRect(QRectF(-4, 27, 8, 26));
        break;
    case 3: {  // a xiangqi piece
        p.setPen(QPen(QColor(0x8A, 0x20, 0x18), 3));
        p.setBrush(QColor(0xF2, 0xDC, 0xB0));
        p.drawEllipse(QPointF(0, 0), 30, 30);
        // The same brush fills both circles, so the inner one shows only as a ring.
        p.drawEllipse(QPointF(0, 0), 23, 23);
        break;
    }
    }
    p.restore();
}

void seal(QPainter& p, int i, const QString& family) {
    // Leaves 18 pixels to the right edge and 26 to the bottom.
    QRectF box(W - 62, H - 70, 44, 44);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0xB0, 0x20, 0x18, 220));
    p.drawRoundedRect(box, 6, 6);
    QFont f(family);
    f.setPixelSize(30);
    f.setBold(true);
    p.setFont(f);
    p.setPen(QColor(0xFF, 0xF0, 0xE0));
    p.drawText(box, Qt::AlignCenter, QString::fromUtf8(kGlyphs[i]));
}

// Paints back to front, so the order of calls decides what covers what: the head must follow the
// robe, and the hat the head. Index i must be 0 to 19, since it selects the stage and the
// character.
QImage portrait(int i, const QString& family) {
    const Stage& s = kStages[i / 5];
    QImage img(W, H, QImage::Format_ARGB32);
    img.fill(Qt::black);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    // The seed depends on i alone, so each portrait has its own ground, repeated on every run: 101
    // for i = 0, 424 for i = 19.
    ground(p, s, 101 + i * 17);
    glyph(p, family, kGlyphs[i], s);
    robe(p, i, s);
    head(p, i);
    headwear(p, i, s);
    held(p, i, s);
    seal(p, i, family);
    // Closes the painter before the image is returned, so nothing is still drawing on it.
    p.end();
    return img;
}

}  // namespace

int main(int argc, char** argv) {
    // Qt needs the application object before fonts can be loaded or text painted.
    QGuiApplication app(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("assets");
    // The font is looked up inside the output directory. If it fails to load, id is -1 and drawing
    // goes on with the "sans" family instead of stopping.
    const int id = QFontDatabase::addApplicationFont(QDir(out).filePath(QStringLiteral("fonts/NotoSansSC-Subset.otf")));
    const QString family = id >= 0 ? QFontDatabase::applicationFontFamilies(id).value(0) : QStringLiteral("sans");
    QDir().mkpath(QDir(out).filePath(QStringLiteral("images/avatar")));
    bool ok = true;
    for (int i = 0; i < 20; ++i) {
        const QString path =
            QDir(out).filePath(QStringLiteral("images/avatar/") + QString::fromLatin1(kFiles[i]) + QStringLiteral(".webp"));
        const bool saved = portrait(i, family).save(path, "WEBP", 80);
        std::printf("%s %s\n", saved ? "wrote" : "FAILED", qPrintable(path));
        // A failed save does not end the loop: the remaining portraits are still written, and the
        // exit code becomes 1.
        ok &= saved;
    }
    return ok ? 0 : 1;
}
