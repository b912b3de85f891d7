// Makes the Windows installer's wizard pictures from the logo: the welcome
// and finish pages' side picture (164 × 314) and the other pages' header
// picture (150 × 57), as the 24-bit bitmaps the installer builder takes.
//
// Build and run (from the repository root):
//   g++ -std=c++20 -O2 -fPIC tools/assets/make_installer_art.cpp -o /tmp/make_installer_art \
//       $(pkg-config --cflags --libs Qt6Gui)
//   QT_QPA_PLATFORM=offscreen /tmp/make_installer_art assets packaging/windows
// Output is deterministic (a fixed seed, the bundled fonts).

#include <QDir>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>

#include <cstdio>

#include "art_support.h"

namespace {

// The logo's own colours: the general's crimson and the rim's gold.
const QColor kCrimsonDeep(0x4a, 0x0b, 0x0e);
const QColor kCrimson(0x8e, 0x17, 0x1b);
const QColor kGold(0xd9, 0xa8, 0x52);
const QColor kParchment(0xfb, 0xf5, 0xe8);

QString fontFamily(const QString& assets, const char* file) {
    const int id = QFontDatabase::addApplicationFont(QDir(assets).filePath(QString::fromLatin1(file)));
    const QStringList families = QFontDatabase::applicationFontFamilies(id);
    return families.isEmpty() ? QString() : families.first();
}

// Faint lines of a board's grid and river, as silk weave under the picture.
void drawBoardLines(QPainter& p, const QRectF& area, int columns, QColor colour) {
    p.save();
    p.setPen(QPen(colour, 1.0));
    const double step = area.width() / (columns - 1);
    for (int c = 0; c < columns; ++c) p.drawLine(QPointF(area.left() + c * step, area.top()), QPointF(area.left() + c * step, area.bottom()));
    for (double y = area.top(); y <= area.bottom() + 0.5; y += step) p.drawLine(QPointF(area.left(), y), QPointF(area.right(), y));
    p.restore();
}

QImage wizardPicture(const QImage& logo, const QString& bold, const QString& regular) {
    QImage image(164, 314, QImage::Format_RGB32);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient fall(0, 0, 0, 314);
    fall.setColorAt(0, kCrimson);
    fall.setColorAt(1, kCrimsonDeep);
    p.fillRect(image.rect(), fall);
    // Silk: low noise in the crimson.
    const art::Noise noise(7);
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const double n = noise.fbm(x / 18.0, y / 6.0, 4) - 0.5;
            const QColor c = QColor::fromRgb(line[x]);
            line[x] = QColor::fromRgbF(std::clamp(c.redF() + n * 0.06, 0.0, 1.0), std::clamp(c.greenF() + n * 0.03, 0.0, 1.0),
                                       std::clamp(c.blueF() + n * 0.03, 0.0, 1.0))
                          .rgb();
        }
    }
    QColor grid = kGold;
    grid.setAlphaF(0.13);
    drawBoardLines(p, QRectF(-6, 196, 176, 140), 9, grid);
    // A glow behind the piece.
    QRadialGradient glow(QPointF(82, 96), 86);
    QColor warm = kGold;
    warm.setAlphaF(0.35);
    glow.setColorAt(0, warm);
    glow.setColorAt(1, Qt::transparent);
    p.fillRect(image.rect(), glow);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(QRectF(22, 22, 120, 120), logo);
    QFont title(bold);
    title.setPixelSize(27);
    title.setBold(true);
    p.setFont(title);
    p.setPen(kGold);
    p.drawText(QRectF(0, 150, 164, 36), Qt::AlignCenter, QStringLiteral("Pelvaro"));
    p.setPen(QPen(kGold, 1.2));
    p.drawLine(QPointF(50, 190), QPointF(114, 190));
    QFont sub(regular);
    sub.setPixelSize(12);
    p.setFont(sub);
    p.setPen(kParchment);
    p.drawText(QRectF(0, 196, 164, 20), Qt::AlignCenter, QStringLiteral("Xiangqi"));
    return image;
}

QImage headerPicture(const QImage& logo) {
    QImage image(150, 57, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // Fades in from the page's white towards the logo on the right.
    QLinearGradient band(0, 0, 150, 0);
    band.setColorAt(0, Qt::white);
    band.setColorAt(0.45, Qt::white);
    band.setColorAt(1, kParchment);
    p.fillRect(image.rect(), band);
    QColor grid = kGold;
    grid.setAlphaF(0.25);
    drawBoardLines(p, QRectF(84, -2, 66, 61), 6, grid);
    p.drawImage(QRectF(93, 4, 49, 49), logo);
    return image;
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_installer_art ASSETS_DIR OUT_DIR\n");
        return 2;
    }
    const QString assets = QString::fromLocal8Bit(argv[1]);
    const QDir out(QString::fromLocal8Bit(argv[2]));
    const QImage logo(QDir(assets).filePath(QStringLiteral("images/Icons/logo.webp")));
    const QString bold = fontFamily(assets, "fonts/NotoSans-Bold.ttf");
    const QString regular = fontFamily(assets, "fonts/NotoSans-Regular.ttf");
    if (logo.isNull() || bold.isEmpty() || regular.isEmpty()) {
        std::fprintf(stderr, "make_installer_art: the logo or the bundled fonts are missing in %s\n", argv[1]);
        return 1;
    }
    const bool ok = wizardPicture(logo, bold, regular).save(out.filePath(QStringLiteral("wizard.bmp")), "BMP") &&
                    headerPicture(logo).save(out.filePath(QStringLiteral("header.bmp")), "BMP");
    if (!ok) {
        std::fprintf(stderr, "make_installer_art: cannot write into %s\n", argv[2]);
        return 1;
    }
    return 0;
}
