// Generates the home screen's artwork: the top bar panel, the four feature
// card scenes (a sage opponent, a puzzle diagram, two players at one board, a
// podium), the online card, the start button's background and the two game
// icons, in the warm cream-and-brown look of the UI kit art.
//
// Build and run (from the repository root):
//   g++ -std=c++20 -O2 -fPIC tools/assets/make_home_art.cpp -o /tmp/make_home_art \
//       $(pkg-config --cflags --libs Qt6Gui)
//   QT_QPA_PLATFORM=offscreen /tmp/make_home_art assets
// Output is deterministic (fixed seeds).

#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cmath>
#include <cstdio>
#include <random>

#include "art_support.h"

namespace {

using art::mix;
using art::Noise;
// Same lattice as when the committed art was drawn.
constexpr int kNoisePeriod = 128;


// Parchment with soft stains.
QImage parchment(int w, int h, unsigned seed, QColor base, QColor stain) {
    Noise n(seed, kNoisePeriod);
    QImage img(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // One noise unit covers 90 pixels both ways, so the stains come out broad and without
            // a direction.
            const double v = n.fbm(x / 90.0, y / 90.0);
            // The power holds middling noise close to the base colour and lets just the peaks show
            // as stains: v = 0.5 gives a weight of about 0.2, v = 1 gives 0.9. A negative v would
            // break this, as std::pow with a fractional exponent then returns NaN.
            img.setPixelColor(x, y, mix(base, stain, std::pow(v, 2.2) * 0.9));
        }
    return img;
}

// Cloth is parchment's per-pixel method with stretched noise: a unit is 60 pixels wide but 140
// tall, and the y / 300 term slants the threads slightly.
QImage silk(int w, int h, unsigned seed, QColor dark, QColor light) {
    Noise n(seed, kNoisePeriod);
    QImage img(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const double v = n.fbm(x / 60.0 + y / 300.0, y / 140.0);
            // The sine adds upright folds about 113 pixels apart (18 × 2π), and v in its phase
            // bends them so they don't look ruled. The fold factor runs from 0.2 to 1, so v = 0.5
            // gives weights between about 0.33 and 0.63.
            img.setPixelColor(x, y, mix(dark, light, 0.25 + 0.75 * v * (0.6 + 0.4 * std::sin(x / 18.0 + v * 4))));
        }
    return img;
}

const QColor kInk(0x5A, 0x3A, 0x22);
const QColor kInkSoft(0x8B, 0x5E, 0x3C, 150);
const QColor kRed(0x8D, 0x2F, 0x20);

// The card scenes keep their subject in the right two fifths: the card's text
// takes the rest. Each subject is drawn at its own size and then shrunk about
// the card's bottom right corner until its left edge is at x = 300.
void subjectRight(QPainter& p, double scale) {
    // Painter transforms apply to a point in reverse order of the calls: move the corner to the
    // origin, scale, move back. So x becomes 480 - (480 - x) * scale, and x = 250 at scale 180 /
    // 230 lands on 300. The transform stays on the painter, so backdrops that must span the card
    // have to be drawn before this call.
    p.translate(480, 384);
    p.scale(scale, scale);
    p.translate(-480, -384);
}

// Draws a faint ridge across the whole w × h area and closes it along the bottom edge. It leaves
// its pen and brush set on the painter, as the other drawing helpers do, so each drawing step has
// to choose its own.
void mountains(QPainter& p, int w, int h) {
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x8B, 0x5E, 0x3C, 40));
    QPainterPath far;
    far.moveTo(0, h * 0.75);
    far.cubicTo(w * 0.25, h * 0.55, w * 0.4, h * 0.7, w * 0.6, h * 0.5);
    far.cubicTo(w * 0.75, h * 0.4, w * 0.9, h * 0.6, w, h * 0.55);
    far.lineTo(w, h);
    far.lineTo(0, h);
    p.drawPath(far);
}

// All measures derive from r, so one routine serves the small table pieces and the large icon. The
// gradient's centre sits up and left of c, which makes the disc look lit from that side.
void piece(QPainter& p, QPointF c, double r, bool red, const QString& glyph, const QString& cjk) {
    QRadialGradient g(c - QPointF(r * 0.3, r * 0.3), r * 1.3);
    g.setColorAt(0, QColor(0xF8, 0xE8, 0xC4));
    g.setColorAt(1, QColor(0xC8, 0x9A, 0x5C));
    p.setBrush(g);
    p.setPen(QPen(QColor(0x6A, 0x42, 0x24), r * 0.08));
    p.drawEllipse(c, r, r);
    p.setPen(QPen(red ? kRed : QColor(0x22, 0x15, 0x0D), r * 0.05));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(c, r * 0.8, r * 0.8);
    // An empty glyph gives a blank disc whose inner ring alone tells the side; offlineCard relies
    // on this for pieces too small to carry a character.
    if (glyph.isEmpty()) return;
    QFont f(cjk);
    f.setPixelSize(int(r * 1.05));
    f.setBold(true);
    p.setFont(f);
    p.drawText(QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r), Qt::AlignCenter, glyph);
}

// cols and rows count lines, not squares, and both must be at least 2 because the spacing divides
// by one less. 5 × 3 lines in a 200 × 100 rectangle give steps of 50 both ways.
void board(QPainter& p, QRectF r, int cols, int rows) {
    p.setPen(QPen(kInk, 2));
    p.setBrush(QColor(0xE8, 0xC8, 0x90, 200));
    p.drawRect(r);
    const double cw = r.width() / (cols - 1), rh = r.height() / (rows - 1);
    for (int i = 0; i < cols; ++i) p.drawLine(QPointF(r.left() + i * cw, r.top()), QPointF(r.left() + i * cw, r.bottom()));
    for (int j = 0; j < rows; ++j) p.drawLine(QPointF(r.left(), r.top() + j * rh), QPointF(r.right(), r.top() + j * rh));
}

// A seated figure: round head, topknot, long beard, wide robe.
void figure(QPainter& p, QPointF base, double s, QColor robe, bool beard) {
    // base is the middle of the robe's hem and s the unit of size: the robe is 1.8 s wide and the
    // topknot ends 2.27 s above the hem. Later shapes cover earlier ones, so the order robe, head,
    // topknot, beard matters.
    p.setPen(Qt::NoPen);
    p.setBrush(robe);
    QPainterPath body;
    body.moveTo(base.x() - s * 0.9, base.y());
    body.cubicTo(base.x() - s * 0.8, base.y() - s * 1.1, base.x() - s * 0.35, base.y() - s * 1.45, base.x(),
                 base.y() - s * 1.45);
    body.cubicTo(base.x() + s * 0.35, base.y() - s * 1.45, base.x() + s * 0.8, base.y() - s * 1.1,
                 base.x() + s * 0.9, base.y());
    body.closeSubpath();
    p.drawPath(body);
    p.setBrush(QColor(0xE8, 0xC8, 0xA0));
    p.drawEllipse(QPointF(base.x(), base.y() - s * 1.75), s * 0.34, s * 0.38);
    p.setBrush(QColor(0x2A, 0x1C, 0x12));
    p.drawEllipse(QPointF(base.x(), base.y() - s * 2.15), s * 0.14, s * 0.12);
    if (beard) {
        p.setBrush(QColor(0xF2, 0xEE, 0xE6));
        QPainterPath b;
        b.moveTo(base.x() - s * 0.22, base.y() - s * 1.62);
        // The control point isn't on the curve: the beard's tip reaches 1.26 s above the hem,
        // which is below the chin at 1.37 s and so overlaps the robe.
        b.quadTo(base.x(), base.y() - s * 0.9, base.x() + s * 0.22, base.y() - s * 1.62);
        b.closeSubpath();
        p.drawPath(b);
    }
}

// The size must stay 480 × 384, since subjectRight shrinks about that corner and the scenes pass
// the same numbers to mountains. The seed changes just the stains.
QImage card(unsigned seed) {
    QImage img = parchment(480, 384, seed, QColor(0xF3, 0xE4, 0xC4), QColor(0xC9, 0xA4, 0x6E));
    return img;
}

QImage aiCard(const QString& cjk) {
    QImage img = card(201);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    mountains(p, 480, 384);
    // The divisor is the distance from the subject's left edge to the card's right edge: the board
    // starts at x = 250, and 480 - 250 = 230. Moving the board's left edge means changing it too.
    subjectRight(p, 180.0 / 230);
    // The sage (sage-green robe) behind a corner of the board; the whole board
    // stays clear of the card's foot, which crops nothing from the bottom.
    figure(p, QPointF(360, 290), 84, QColor(0x6F, 0x86, 0x62), true);
    // Drawn after the sage so that it covers the lower robe; the board's fill is slightly
    // transparent, so the robe still shows through a little.
    board(p, QRectF(250, 256, 200, 100), 5, 3);
    piece(p, QPointF(300, 276), 24, true, QStringLiteral("炮"), cjk);
    piece(p, QPointF(400, 306), 24, false, QStringLiteral("馬"), cjk);
    return img;
}

QImage puzzleCard(const QString& cjk) {
    QImage img = card(202);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    subjectRight(p, 180.0 / 250);
    const QRectF b(230, 70, 210, 280);
    board(p, b, 5, 7);
    // The palace diagonals and a mating pattern.
    p.setPen(QPen(kInk, 2));
    // These steps must match the 5 × 7 lines passed to board (4 gaps across, 6 down), or the
    // diagonals and pieces slip off the crossings.
    const double cw = b.width() / 4, rh = b.height() / 6;
    p.drawLine(QPointF(b.left() + cw, b.top()), QPointF(b.left() + 3 * cw, b.top() + 2 * rh));
    p.drawLine(QPointF(b.left() + 3 * cw, b.top()), QPointF(b.left() + cw, b.top() + 2 * rh));
    piece(p, QPointF(b.left() + 2 * cw, b.top()), 22, false, QStringLiteral("將"), cjk);
    piece(p, QPointF(b.left() + 2 * cw, b.top() + 3 * rh), 22, true, QStringLiteral("車"), cjk);
    piece(p, QPointF(b.left() + 3 * cw, b.top() + 2 * rh), 22, true, QStringLiteral("馬"), cjk);
    piece(p, QPointF(b.left() + cw, b.top() + rh), 22, false, QStringLiteral("士"), cjk);
    // The move arrow.
    p.setPen(QPen(kRed, 5, Qt::SolidLine, Qt::RoundCap));
    // The shaft starts 26 above the chariot's centre, just clear of its radius of 22, and ends
    // inside the arrowhead, which is drawn next and hides the round cap.
    p.drawLine(QPointF(b.left() + 2 * cw, b.top() + 3 * rh - 26), QPointF(b.left() + 2 * cw, b.top() + rh + 26));
    QPainterPath head;
    head.moveTo(b.left() + 2 * cw, b.top() + rh + 14);
    head.lineTo(b.left() + 2 * cw - 12, b.top() + rh + 34);
    head.lineTo(b.left() + 2 * cw + 12, b.top() + rh + 34);
    head.closeSubpath();
    p.setBrush(kRed);
    p.setPen(Qt::NoPen);
    p.drawPath(head);
    return img;
}

QImage offlineCard(const QString& cjk) {
    QImage img = card(203);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    mountains(p, 480, 384);
    subjectRight(p, 180.0 / 290);
    // The left robe reaches 0.9 × 62 = 56 left of x = 250, to about 194, which is what the divisor
    // 290 above allows for. Both figures come before the table so that its top covers their robes.
    figure(p, QPointF(250, 330), 62, QColor(0x8D, 0x2F, 0x20), false);
    figure(p, QPointF(430, 330), 62, QColor(0x3E, 0x4A, 0x5A), false);
    // The one board between them, seen from the side.
    p.setPen(QPen(QColor(0x5A, 0x3A, 0x22), 2));
    p.setBrush(QColor(0xC8, 0x94, 0x5A));
    QPainterPath table;
    // The far edge is 120 long and the near edge 160, which gives the side view its depth.
    table.moveTo(280, 300);
    table.lineTo(400, 300);
    table.lineTo(420, 330);
    table.lineTo(260, 330);
    table.closeSubpath();
    p.drawPath(table);
    p.setBrush(QColor(0x6A, 0x42, 0x24));
    p.drawRect(QRectF(262, 330, 156, 14));
    piece(p, QPointF(310, 306), 11, true, QString(), cjk);
    piece(p, QPointF(345, 312), 11, false, QString(), cjk);
    piece(p, QPointF(380, 304), 11, true, QString(), cjk);
    return img;
}

QImage leaderboardCard() {
    QImage img = card(204);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // Rays behind the podium.
    QRadialGradient glow(QPointF(390, 250), 180);
    glow.setColorAt(0, QColor(0xFF, 0xD7, 0x00, 90));
    glow.setColorAt(1, QColor(0xFF, 0xD7, 0x00, 0));
    // Filled before subjectRight, so the glow keeps its card coordinates and isn't shrunk with the
    // podium.
    p.fillRect(img.rect(), glow);
    subjectRight(p, 180.0 / 230);
    // The podium stands on a shadow above the card's foot, whole.
    constexpr double floor = 354, lift = 384 - floor;
    p.setPen(Qt::NoPen);
    QRadialGradient shade(QPointF(355, floor + 2), 130);
    shade.setColorAt(0, QColor(0x5A, 0x3A, 0x22, 70));
    shade.setColorAt(1, QColor(0x5A, 0x3A, 0x22, 0));
    p.setBrush(shade);
    // The ellipse is only 12 high while the gradient's radius is 130, so the shadow fades towards
    // its ends and hardly at all from top to bottom.
    p.drawEllipse(QPointF(355, floor + 2), 130, 12);
    // Left edge, height, colour and label of each step. The edges lie 70 apart, equal to the drawn
    // width, so the steps touch.
    const struct { double x, h; QColor c; const char* n; } steps[] = {
        {250, 110, QColor(0xC0, 0xC0, 0xC0), "2"}, {320, 160, QColor(0xE6, 0xB8, 0x2E), "1"},
        {390, 80, QColor(0xCD, 0x7F, 0x32), "3"}};
    for (const auto& s : steps) {
        QLinearGradient g(QPointF(s.x, floor - s.h), QPointF(s.x + 70, floor));
        g.setColorAt(0, s.c.lighter(120));
        g.setColorAt(1, s.c.darker(130));
        p.setBrush(g);
        p.setPen(QPen(kInk, 2));
        // Each step is drawn 30 taller than h and still ends on the floor: the first place has its
        // top at 354 - 30 - 160 = 164 and is 190 high, which brings it to 354.
        p.drawRect(QRectF(s.x, floor - 30 - s.h, 70, s.h + 30));
        QFont f;
        f.setPixelSize(40);
        f.setBold(true);
        p.setFont(f);
        p.setPen(QColor(0x3A, 0x22, 0x14));
        p.drawText(QRectF(s.x, floor - 30 - s.h + 8, 70, 50), Qt::AlignCenter, QString::fromLatin1(s.n));
    }
    // A cup on the top step.
    p.setBrush(QColor(0xE6, 0xB8, 0x2E));
    p.setPen(QPen(kInk, 2));
    QPainterPath cup;
    // Centred on x = 355, the middle of the tallest step. With lift = 30 the foot spans y 162 to
    // 170, so it overlaps the step's top at 164 but stays above the label's box, which starts at
    // 172.
    cup.moveTo(330, 130 - lift);
    cup.lineTo(380, 130 - lift);
    cup.quadTo(378, 175 - lift, 355, 180 - lift);
    cup.quadTo(332, 175 - lift, 330, 130 - lift);
    p.drawPath(cup);
    p.drawRect(QRectF(347, 180 - lift, 16, 12));
    p.drawRect(QRectF(337, 192 - lift, 36, 8));
    return img;
}

QImage onlineCard(const QString& cjk) {
    // Plain silk: the panel's controls cover the whole card, so pieces drawn
    // here only showed through as stray rings behind them.
    Q_UNUSED(cjk);
    return silk(720, 384, 205, QColor(0x3A, 0x12, 0x0A), QColor(0x8D, 0x2F, 0x20));
}

QImage topBar() {
    QImage img = parchment(1040, 400, 206, QColor(0xF5, 0xE8, 0xCC), QColor(0xC9, 0xA4, 0x6E));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // Thin double border and cloud scrolls at the corners.
    p.setPen(QPen(kInkSoft, 3));
    p.setBrush(Qt::NoBrush);
    // Both frames are written out for 1040 × 400: this one leaves 14 on each side and the next one
    // 24, so a new picture size needs new numbers here and in the scroll centres.
    p.drawRoundedRect(QRectF(14, 14, 1012, 372), 28, 28);
    p.setPen(QPen(kInkSoft, 1.5));
    p.drawRoundedRect(QRectF(24, 24, 992, 352), 22, 22);
    for (const QPointF c : {QPointF(60, 60), QPointF(980, 60), QPointF(60, 340), QPointF(980, 340)}) {
        // Qt counts arc angles in sixteenths of a degree, counter-clockwise from three o'clock.
        // The outer arc is open at the lower right and the inner one at the upper right, which
        // reads as a scroll.
        p.drawArc(QRectF(c.x() - 22, c.y() - 22, 44, 44), 0, 270 * 16);
        p.drawArc(QRectF(c.x() - 11, c.y() - 11, 22, 22), 90 * 16, 270 * 16);
    }
    return img;
}

QImage startButton() {
    QImage img = silk(1040, 136, 207, QColor(0x5A, 0x14, 0x0C), QColor(0xB0, 0x3A, 0x22));
    QPainter p(&img);
    QLinearGradient sheen(0, 0, 0, 136);
    sheen.setColorAt(0, QColor(255, 230, 180, 70));
    // Alpha 0 here leaves the silk's middle as it is: the warm light fades out above it and the
    // shade builds up below.
    sheen.setColorAt(0.5, QColor(255, 230, 180, 0));
    sheen.setColorAt(1, QColor(0, 0, 0, 60));
    p.fillRect(img.rect(), sheen);
    return img;
}

QImage gameIcon(const QString& cjk, bool hidden) {
    QImage img(112, 112, QImage::Format_ARGB32);
    // A new QImage holds undefined pixels, and the disc doesn't reach the corners, so the picture
    // has to be cleared first.
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    if (!hidden) {
        piece(p, QPointF(56, 56), 50, true, QStringLiteral("帥"), cjk);
        return img;
    }
    // A face-down piece: the plain back with a question mark.
    QRadialGradient g(QPointF(40, 40), 70);
    g.setColorAt(0, QColor(0xB0, 0x84, 0x4C));
    g.setColorAt(1, QColor(0x5A, 0x3A, 0x22));
    p.setBrush(g);
    p.setPen(QPen(QColor(0x3A, 0x22, 0x14), 4));
    // Radius, pen widths and the ring at 40 equal what piece() works out for r = 50, so both icons
    // share one outline.
    p.drawEllipse(QPointF(56, 56), 50, 50);
    p.setPen(QPen(QColor(0xF5, 0xE6, 0xC8, 180), 2.5));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(56, 56), 40, 40);
    QFont f;
    f.setPixelSize(54);
    f.setBold(true);
    p.setFont(f);
    p.setPen(QColor(0xF5, 0xE6, 0xC8));
    p.drawText(QRectF(0, 0, 112, 112), Qt::AlignCenter, QStringLiteral("?"));
    return img;
}

// Creates missing folders and lets Qt choose the format from the file's suffix. A failure is
// printed and returned, not fatal, so the caller can go on with the other pictures.
bool save(const QImage& img, const QString& dir, const QString& rel, int quality = 82) {
    const QString path = QDir(dir).filePath(rel);
    QDir().mkpath(QFileInfo(path).absolutePath());
    const bool ok = img.save(path, nullptr, quality);
    std::printf("%s %s\n", ok ? "wrote" : "FAILED", qPrintable(path));
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("assets");
    // Needs the QGuiApplication above. A failed load gives id -1, and a font without families
    // gives an empty string from value(0), so the one isEmpty check below covers both.
    const int id = QFontDatabase::addApplicationFont(QDir(out).filePath(QStringLiteral("fonts/NotoSansSC-Subset.otf")));
    const QString cjk = id < 0 ? QString() : QFontDatabase::applicationFontFamilies(id).value(0);
    if (cjk.isEmpty()) {
        std::printf("FAILED: no CJK font under %s/fonts\n", qPrintable(out));
        return 1;
    }
    bool ok = true;
    // &= doesn't short-circuit: each picture is still written after a failure, and a single
    // failure makes the exit code 1.
    ok &= save(topBar(), out, "images/home/top.webp");
    ok &= save(aiCard(cjk), out, "images/home/vsAIBG.webp");
    ok &= save(puzzleCard(cjk), out, "images/home/puzzleBG.webp");
    ok &= save(offlineCard(cjk), out, "images/home/offlineBG.webp");
    ok &= save(leaderboardCard(), out, "images/home/LeaderboadBG.webp");
    ok &= save(onlineCard(cjk), out, "images/home/onlineBG.webp");
    ok &= save(startButton(), out, "images/background/bg13.webp");
    ok &= save(gameIcon(cjk, false), out, "images/Icons/king.webp", 90);
    ok &= save(gameIcon(cjk, true), out, "images/Icons/hide.webp", 90);
    return ok ? 0 : 1;
}
