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

QImage field(int w, int h, const std::function<QColor(double, double)>& shade) {
    QImage img(w, h, QImage::Format_ARGB32);
    for (int y = 0; y < h; ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < w; ++x) line[x] = shade(x, y).rgba();
    }
    return img;
}

// A repeating cloud-and-lattice damask drawn with strokes over a base.
void damask(QPainter& p, int w, int h, double cell, const QColor& ink, double width) {
    p.setRenderHint(QPainter::Antialiasing);
    QPen pen(ink, width);
    pen.setCapStyle(Qt::RoundCap);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    for (double cy = -cell; cy < h + cell; cy += cell) {
        for (double cx = -cell; cx < w + cell; cx += cell) {
            const double ox = (int(std::round(cy / cell)) % 2) ? cell / 2 : 0;
            const QPointF c(cx + ox, cy);
            QPainterPath cloud;
            const double r = cell * 0.18;
            cloud.moveTo(c + QPointF(-2.2 * r, 0.4 * r));
            cloud.cubicTo(c + QPointF(-2.2 * r, -0.9 * r), c + QPointF(-0.9 * r, -1.2 * r), c + QPointF(-0.5 * r, -0.4 * r));
            cloud.cubicTo(c + QPointF(-0.3 * r, -1.5 * r), c + QPointF(1.3 * r, -1.5 * r), c + QPointF(1.0 * r, -0.2 * r));
            cloud.cubicTo(c + QPointF(2.3 * r, -0.6 * r), c + QPointF(2.6 * r, 0.9 * r), c + QPointF(1.2 * r, 0.6 * r));
            p.drawPath(cloud);
            p.drawEllipse(c + QPointF(0.2 * r, 0.1 * r), 0.35 * r, 0.35 * r);
            QPainterPath lattice;
            lattice.moveTo(c + QPointF(cell / 2, -cell * 0.1));
            lattice.lineTo(c + QPointF(cell / 2 + cell * 0.1, 0));
            lattice.lineTo(c + QPointF(cell / 2, cell * 0.1));
            lattice.lineTo(c + QPointF(cell / 2 - cell * 0.1, 0));
            lattice.closeSubpath();
            p.drawPath(lattice);
        }
    }
}

void vignette(QPainter& p, int w, int h, double strength) {
    QRadialGradient g(QPointF(w / 2.0, h / 2.0), std::hypot(w, h) / 2);
    g.setColorAt(0.0, QColor(0, 0, 0, 0));
    g.setColorAt(0.6, QColor(0, 0, 0, int(40 * strength)));
    g.setColorAt(1.0, QColor(0, 0, 0, int(170 * strength)));
    p.fillRect(QRect(0, 0, w, h), g);
}

QImage silk(int w, int h, unsigned seed, QColor dark, QColor light, QColor ink) {
    Noise n(seed);
    QImage img = field(w, h, [&](double x, double y) {
        const double sheen = 0.5 + 0.5 * std::sin((x * 0.9 + y * 0.35) / 38.0 + 2.0 * n.fbm(x / 90.0, y / 90.0, 3));
        const double grain = n.fbm(x / 3.0, y / 40.0, 2);
        return mix(dark, light, 0.15 + 0.55 * sheen * (0.8 + 0.2 * grain));
    });
    QPainter p(&img);
    damask(p, w, h, 128, ink, 2.2);
    vignette(p, w, h, 0.9);
    return img;
}

QImage wood(int w, int h, unsigned seed, QColor dark, QColor light) {
    Noise n(seed);
    QImage img = field(w, h, [&](double x, double y) {
        const double warp = 6.0 * n.fbm(x / 160.0, y / 30.0, 4);
        const double rings = 0.5 + 0.5 * std::sin((y + 14.0 * warp) / 6.5);
        const double streak = n.fbm(x / 220.0, y / 2.5, 3);
        return mix(dark, light, 0.2 + 0.45 * rings * rings + 0.35 * streak);
    });
    QPainter p(&img);
    vignette(p, w, h, 0.8);
    return img;
}

QImage parchment(int w, int h, unsigned seed, QColor base, QColor stain) {
    Noise n(seed);
    QImage img = field(w, h, [&](double x, double y) {
        const double cloud = n.fbm(x / 180.0, y / 180.0, 6);
        const double fibre = n.fbm(x / 1.5, y / 9.0, 2);
        return mix(base, stain, 0.75 * std::pow(cloud, 1.6) + 0.12 * fibre);
    });
    QPainter p(&img);
    vignette(p, w, h, 0.35);
    return img;
}

QImage goldLeaf(int w, int h, unsigned seed) {
    Noise n(seed);
    const QColor deep(0x9A, 0x6B, 0x26), bright(0xF2, 0xCF, 0x7E);
    QImage img = field(w, h, [&](double x, double y) {
        const double leaf = n.fbm(x / 70.0, y / 70.0, 4);
        const double cells = std::fmod(std::floor(x / 64) + std::floor(y / 64), 2.0) * 0.06;
        return mix(deep, bright, 0.25 + 0.7 * leaf + cells);
    });
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x6E, 0x45, 0x14, 70), 1));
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
    p.drawRoundedRect(QRectF(1, 1, 98, 98), 14, 14);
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
    const double hue = std::fmod(index * 0.137 + 0.02, 1.0);
    const QColor bg = QColor::fromHsvF(hue, 0.55, 0.55);
    const QColor bg2 = QColor::fromHsvF(hue, 0.65, 0.32);
    QRadialGradient g(QPointF(s * 0.4, s * 0.35), s * 0.7);
    g.setColorAt(0, bg);
    g.setColorAt(1, bg2);
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawEllipse(QRectF(0, 0, s, s));
    // Shoulders and head.
    const QColor skin = QColor::fromHsvF(0.07, 0.25 + 0.05 * (index % 3), 0.93 - 0.08 * (index % 4));
    const QColor cloth = QColor::fromHsvF(std::fmod(hue + 0.5, 1.0), 0.5, 0.75);
    p.setBrush(cloth);
    p.drawEllipse(QRectF(s * 0.18, s * 0.68, s * 0.64, s * 0.5));
    p.setBrush(skin);
    p.drawEllipse(QRectF(s * 0.33, s * 0.24, s * 0.34, s * 0.4));
    // Hair or hat by index.
    p.setBrush(QColor::fromHsvF(0.08, 0.5, 0.18 + 0.05 * (index % 5)));
    QPainterPath hair;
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
    p.drawArc(QRectF(s * 0.44, s * 0.48, s * 0.12, s * 0.08), 200 * 16, 140 * 16);
    // Gold ring.
    p.setPen(QPen(QColor(0xDD, 0xA2, 0x53), 8));
    p.drawEllipse(QRectF(6, 6, s - 12, s - 12));
    p.setPen(QPen(QColor(0xDD, 0xA2, 0x53, 140), 2));
    p.drawEllipse(QRectF(16, 16, s - 32, s - 32));
    return img;
}

// Flags rendered from the bundled colour emoji font, 96 x 64, cropped to cover.
QImage flag(const QString& code, const QString& family) {
    const QString regional = [&] {
        QString out;
        for (QChar c : code.toUpper()) {
            const char32_t cp = 0x1F1E6 + (c.unicode() - 'A');
            out += QString::fromUcs4(&cp, 1);
        }
        return out;
    }();
    QImage canvas(200, 200, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    {
        QPainter p(&canvas);
        QFont font(family);
        font.setPixelSize(109);
        p.setFont(font);
        p.drawText(QRect(0, 0, 200, 200), Qt::AlignCenter, regional);
    }
    QRect bounds;
    for (int y = 0; y < canvas.height(); ++y)
        for (int x = 0; x < canvas.width(); ++x)
            if (qAlpha(canvas.pixel(x, y)) > 40) bounds |= QRect(x, y, 1, 1);
    if (bounds.isEmpty()) return {};
    const QImage cropped = canvas.copy(bounds.adjusted(2, 2, -2, -2));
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
    p.drawText(QRect(0, -8, s, s), Qt::AlignCenter, QString::fromUtf8("帥"));
    return img;
}

bool save(const QImage& img, const QString& dir, const QString& rel, int quality = 82) {
    const QString path = QDir(dir).filePath(rel);
    QDir().mkpath(QFileInfo(path).absolutePath());
    const bool ok = img.save(path, nullptr, quality);
    std::printf("%s %s\n", ok ? "wrote" : "FAILED", qPrintable(path));
    return ok;
}

}  // namespace

#include <QFileInfo>

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    const QString out = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral("assets");
    bool ok = true;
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
        damask(p, classic.width(), classic.height(), 160, QColor(0x77, 0x52, 0x35, 30), 2.0);
        ok &= save(classic, out, "images/Patterns/classicTheme/bg.webp", 78);
    }
    ok &= save(silk(1600, 900, 83, QColor(0x1A, 0x0E, 0x08), QColor(0x4E, 0x2C, 0x18), QColor(0xD4, 0xA8, 0x43, 34)), out,
               "images/Patterns/mainBG.webp", 78);
    // The twelve ornate button backgrounds of the designer (bg1, bg2 and bg12
    // light, for the light palette; the others dark under a crimson palette).
    {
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
    const auto family = [&](const char* file) {
        const int id = QFontDatabase::addApplicationFont(QDir(out).filePath(QStringLiteral("fonts/") + QString::fromLatin1(file)));
        return id < 0 ? QString() : QFontDatabase::applicationFontFamilies(id).value(0);
    };
    const QString emoji = family("NotoColorEmoji.ttf");
    const QString cjk = family("NotoSansSC-Subset.otf");
    ok &= save(logo(cjk), out, "images/Icons/logo.webp", 90);
    if (emoji.isEmpty()) {
        std::printf("FAILED: no emoji font under %s/fonts\n", qPrintable(out));
        return 1;
    }
    QSet<QString> done;
    for (int t = 1; t <= int(QLocale::LastTerritory); ++t) {
        const QString code = QLocale::territoryToCode(QLocale::Territory(t)).toLower();
        if (code.size() != 2 || done.contains(code)) continue;
        done.insert(code);
        const QImage f = flag(code, emoji);
        if (f.isNull()) continue;
        const QString path = QDir(out).filePath(QStringLiteral("images/flags/") + code + QStringLiteral(".webp"));
        QDir().mkpath(QFileInfo(path).absolutePath());
        if (!f.save(path, nullptr, 85)) ok = false;
    }
    std::printf("flags: %d\n", int(done.size()));
    return ok ? 0 : 1;
}
