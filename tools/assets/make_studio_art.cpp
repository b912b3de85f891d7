// Generates the Studio's card illustration: a board in perspective with a few
// pieces, an engine arrow with its glow, an evaluation bar and a camera
// viewfinder around the board, on a transparent background.
//
// Build and run (from the repository root):
//   g++ -std=c++20 -O2 -fPIC tools/assets/make_studio_art.cpp -o /tmp/make_studio_art \
//       $(pkg-config --cflags --libs Qt6Gui)
//   QT_QPA_PLATFORM=offscreen /tmp/make_studio_art assets
// Output is deterministic.

#include <QDir>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QTransform>

#include <cstdio>

#include "art_support.h"

namespace {

// Works in two stages: the board with its pieces and arrow is painted flat on its own image, then
// warped onto the canvas. The viewfinder, bar and lens follow in plain canvas coordinates, so the
// perspective doesn't touch them.
QImage heroBoard(const QString& cjk) {
    const int W = 1000, H = 1000;
    QImage img(W, H, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);

    // The flat board, drawn then put in perspective.
    const int bw = 720, bh = 800;
    QImage flat(bw, bh, QImage::Format_ARGB32_Premultiplied);
    flat.fill(Qt::transparent);
    {
        // The inner block ends this painter before flat is drawn onto the canvas below.
        QPainter f(&flat);
        f.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing);
        art::Noise grain(7, 128);
        QImage wood(bw, bh, QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < bh; ++y)
            for (int x = 0; x < bw; ++x) {
                // x is divided by 90 but y by 9, so the noise stretches into streaks ten times as
                // long as they are high, like grain running across the board.
                const double g = grain.fbm(x / 90.0, y / 9.0, 4);
                wood.setPixelColor(x, y, art::mix(QColor(0xE6, 0xC0, 0x86), QColor(0xC2, 0x8A, 0x4E), g));
            }
        QPainterPath rounded;
        rounded.addRoundedRect(QRectF(0, 0, bw, bh), 28, 28);
        // The clip cuts the wood's corners round and leaves them transparent; it is lifted again
        // before the lines are drawn.
        f.setClipPath(rounded);
        f.drawImage(0, 0, wood);
        f.setClipping(false);
        // Nine files and ten ranks of crossings leave 8 and 9 gaps: cw = 600 / 8 = 75 and ch = 680
        // / 9, about 75.6.
        const double m = 60, cw = (bw - 2 * m) / 8.0, ch = (bh - 2 * m) / 9.0;
        f.setPen(QPen(QColor(0x5A, 0x32, 0x18), 3));
        for (int r = 0; r < 10; ++r) f.drawLine(QPointF(m, m + r * ch), QPointF(bw - m, m + r * ch));
        for (int c = 0; c < 9; ++c) {
            // Only the two edge files run the full height; the others stop at rank 4 and resume at
            // rank 5, which leaves the river open.
            if (c == 0 || c == 8) {
                f.drawLine(QPointF(m + c * cw, m), QPointF(m + c * cw, bh - m));
            } else {
                f.drawLine(QPointF(m + c * cw, m), QPointF(m + c * cw, m + 4 * ch));
                f.drawLine(QPointF(m + c * cw, m + 5 * ch), QPointF(m + c * cw, bh - m));
            }
        }
        for (int k = 0; k < 2; ++k) {
            const double top = k == 0 ? m : m + 7 * ch;
            f.drawLine(QPointF(m + 3 * cw, top), QPointF(m + 5 * cw, top + 2 * ch));
            f.drawLine(QPointF(m + 5 * cw, top), QPointF(m + 3 * cw, top + 2 * ch));
        }
        f.setPen(QPen(QColor(0x5A, 0x32, 0x18), 6));
        f.setBrush(Qt::NoBrush);
        f.drawRoundedRect(QRectF(m - 14, m - 14, bw - 2 * m + 28, bh - 2 * m + 28), 6, 6);
        struct P {
            int r, c;
            bool red;
            const char16_t* glyph;
        };
        // r counts ranks from the top and c files from the left, both from 0, and they name
        // crossings, not squares.
        const P pieces[] = {{0, 4, false, u"將"}, {1, 4, false, u"士"}, {2, 1, false, u"砲"}, {3, 6, false, u"卒"},
                            {2, 6, false, u"馬"}, {9, 4, true, u"帥"},  {7, 4, true, u"炮"},  {6, 2, true, u"兵"},
                            {5, 6, true, u"傌"},  {9, 0, true, u"俥"}};
        QFont font(cjk);
        font.setPixelSize(int(cw * 0.5));
        font.setBold(true);
        f.setFont(font);
        for (const P& pc : pieces) {
            const QPointF c(m + pc.c * cw, m + pc.r * ch);
            // About 32, so discs on neighbouring crossings, 75 apart, don't touch.
            const double rad = cw * 0.43;
            f.setPen(Qt::NoPen);
            f.setBrush(QColor(0, 0, 0, 70));
            f.drawEllipse(c + QPointF(3, 6), rad, rad);
            QRadialGradient face(c - QPointF(rad * 0.3, rad * 0.3), rad * 1.4);
            face.setColorAt(0, QColor(0xFF, 0xF3, 0xD8));
            face.setColorAt(1, QColor(0xE2, 0xC2, 0x8C));
            f.setBrush(face);
            f.drawEllipse(c, rad, rad);
            const QColor ink = pc.red ? QColor(0xB0, 0x1E, 0x18) : QColor(0x22, 0x22, 0x22);
            f.setPen(QPen(ink, 3));
            f.setBrush(Qt::NoBrush);
            f.drawEllipse(c, rad * 0.82, rad * 0.82);
            f.setPen(ink);
            f.drawText(QRectF(c.x() - rad, c.y() - rad, 2 * rad, 2 * rad), Qt::AlignCenter,
                       QString::fromUtf16(pc.glyph));
        }
        // The engine's arrow: the horse's best move, glowing.
        const QPointF from(m + 6 * cw, m + 5 * ch), to(m + 5 * cw, m + 3 * ch);
        // Runs from the widest stroke (45) to the narrowest (10), so the nearly opaque core lands
        // on top and the faint strokes add up towards the middle. The arrow's ends are fixed to
        // the red horse at rank 5, file 6, and must change with that entry in pieces.
        for (int glow = 5; glow >= 0; --glow) {
            f.setPen(QPen(QColor(0x4C, 0xE0, 0x9A, glow == 0 ? 230 : 28), 10 + glow * 7, Qt::SolidLine, Qt::RoundCap));
            f.drawLine(from, to);
        }
        // Unit vectors along and across the arrow, so the head's sizes are in pixels: its tip lies
        // 26 past the target and its base is 48 wide. from and to must differ, or this divides by
        // zero.
        const QPointF dir = (to - from) / std::hypot(to.x() - from.x(), to.y() - from.y());
        const QPointF side(-dir.y(), dir.x());
        QPolygonF head{to + dir * 26, to - dir * 14 + side * 24, to - dir * 14 - side * 24};
        f.setPen(Qt::NoPen);
        f.setBrush(QColor(0x4C, 0xE0, 0x9A));
        f.drawPolygon(head);
    }
    QTransform t;
    const QPolygonF src{QPointF(0, 0), QPointF(bw, 0), QPointF(bw, bh), QPointF(0, bh)};
    const QPolygonF dst{QPointF(250, 170), QPointF(860, 200), QPointF(930, 900), QPointF(130, 850)};
    // Corners are paired by position, so src and dst must list them in the same order, here
    // clockwise from the top left. The bottom edge is about 800 wide against 610 at the top, which
    // makes the near side look larger.
    QTransform::quadToQuad(src, dst, t);
    // Shadow under the board.
    p.setPen(Qt::NoPen);
    // Twelve faint polygons, each 3 pixels further out at the sides and bottom, overlap under the
    // board and thin out to one layer at the rim, which gives a soft edge. They must come before
    // the board, or they would darken it.
    for (int i = 0; i < 12; ++i) {
        p.setBrush(QColor(0, 0, 0, 12));
        p.drawPolygon(QPolygonF{QPointF(250 - i * 3, 190 + i * 3), QPointF(870 + i * 3, 220 + i * 3),
                                QPointF(945 + i * 3, 925 + i * 3), QPointF(120 - i * 3, 875 + i * 3)});
    }
    p.setTransform(t);
    p.drawImage(0, 0, flat);
    // Back to canvas coordinates; without this the remaining shapes would be warped as well.
    p.resetTransform();

    // Camera viewfinder corners around the board.
    p.setPen(QPen(QColor(0xFF, 0xF1, 0xD6, 220), 10, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    const QRectF finder(90, 120, 880, 830);
    const double len = 90;
    for (int k = 0; k < 4; ++k) {
        const QPointF c = k == 0 ? finder.topLeft() : k == 1 ? finder.topRight() : k == 2 ? finder.bottomRight()
                                                                                         : finder.bottomLeft();
        // The signs turn both arms inward: right-hand corners (k = 1, 2) draw towards the left,
        // bottom ones (k = 2, 3) upwards.
        const double sx = (k == 1 || k == 2) ? -1 : 1, sy = k >= 2 ? -1 : 1;
        QPainterPath corner;
        corner.moveTo(c + QPointF(0, len * sy));
        corner.lineTo(c);
        corner.lineTo(c + QPointF(len * sx, 0));
        p.drawPath(corner);
    }
    // The evaluation bar on the left.
    const QRectF bar(40, 240, 34, 560);
    p.setPen(QPen(QColor(0xFF, 0xF1, 0xD6, 200), 3));
    p.setBrush(QColor(0x22, 0x22, 0x22));
    p.drawRoundedRect(bar, 17, 17);
    QLinearGradient red(bar.topLeft(), bar.bottomLeft());
    red.setColorAt(0, QColor(0xE5, 0x39, 0x35));
    red.setColorAt(1, QColor(0x8E, 0x1A, 0x14));
    p.setPen(Qt::NoPen);
    p.setBrush(red);
    // Fills the lower 62 % with a margin of 4: from y = 452.8 down to 796, inside a bar ending at
    // 800. The radius 13 is half the width of 26, so the ends are round.
    p.drawRoundedRect(QRectF(bar.left() + 4, bar.top() + bar.height() * 0.38, bar.width() - 8, bar.height() * 0.62 - 4),
                      13, 13);
    // A lens over a corner of the board.
    const QPointF lens(300, 330);
    // White at low alpha keeps the board visible through the glass; the tint is weakest at 80 % of
    // the radius and rises again towards the rim.
    QRadialGradient glass(lens, 120);
    glass.setColorAt(0, QColor(0xFF, 0xFF, 0xFF, 40));
    glass.setColorAt(0.8, QColor(0xFF, 0xFF, 0xFF, 18));
    glass.setColorAt(1, QColor(0xFF, 0xFF, 0xFF, 70));
    p.setBrush(glass);
    p.setPen(QPen(QColor(0xE8, 0xC0, 0x6A), 16));
    p.drawEllipse(lens, 110, 110);
    p.setPen(QPen(QColor(0xB0, 0x7A, 0x2A), 30, Qt::SolidLine, Qt::RoundCap));
    // Starts about 113 from the lens's centre, on the rim itself, and is drawn last so that it
    // overlaps the rim.
    p.drawLine(lens + QPointF(80, 80), lens + QPointF(170, 170));
    // Painting has to be finished before the image is handed back.
    p.end();
    return img;
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        std::printf("usage: make_studio_art <assets dir>\n");
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    const int id = QFontDatabase::addApplicationFont(QDir(out).filePath(QStringLiteral("fonts/NotoSansSC-Subset.otf")));
    // Empty both when the font fails to load and when it offers no family, so one check stops the
    // run before the pieces are drawn without their characters.
    const QString cjk = id < 0 ? QString() : QFontDatabase::applicationFontFamilies(id).value(0);
    if (cjk.isEmpty()) {
        std::printf("FAILED: no CJK font under %s/fonts\n", qPrintable(out));
        return 1;
    }
    const QString path = QDir(out).filePath(QStringLiteral("images/illustrations/analysis_hero.webp"));
    QDir().mkpath(QFileInfo(path).absolutePath());
    // A null format makes Qt choose by the suffix, and a failed write becomes exit code 1, apart
    // from the 2 for wrong usage.
    const bool ok = heroBoard(cjk).save(path, nullptr, 85);
    std::printf("%s %s\n", ok ? "wrote" : "FAILED", qPrintable(path));
    return ok ? 0 : 1;
}
