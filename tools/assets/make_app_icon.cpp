// Makes the Windows program icon (resource 101) from the logo: one .ico with
// 16 … 64 px entries as 32-bit bitmaps (what every icon reader takes) and a
// 256 px entry as PNG (what Explorer shows at large sizes).
//
// Build and run (from the repository root):
//   g++ -std=c++20 -O2 -fPIC tools/assets/make_app_icon.cpp -o /tmp/make_app_icon $(pkg-config --cflags --libs Qt6Gui)
//   QT_QPA_PLATFORM=offscreen /tmp/make_app_icon assets/images/Icons/logo.webp assets/images/Icons/pelvaro.ico
// Output is deterministic.

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QGuiApplication>
#include <QImage>

#include <cstdint>
#include <cstdio>
#include <vector>

namespace {

void put16(QByteArray& out, uint16_t v) {
    out.append(char(v & 0xff));
    out.append(char(v >> 8));
}

void put32(QByteArray& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.append(char((v >> (8 * i)) & 0xff));
}

// An icon bitmap: the header gives twice the height (colour rows, then the
// 1-bit mask rows), both stored bottom-up.
QByteArray dibEntry(const QImage& image) {
    const int size = image.width();
    const int maskStride = ((size + 31) / 32) * 4;
    QByteArray out;
    put32(out, 40);
    put32(out, uint32_t(size));
    put32(out, uint32_t(size * 2));
    put16(out, 1);
    put16(out, 32);
    put32(out, 0);
    put32(out, uint32_t(size * size * 4 + maskStride * size));
    for (int i = 0; i < 4; ++i) put32(out, 0);
    // Format_ARGB32 lies in memory as B, G, R, A: the bitmap's own order.
    for (int y = size - 1; y >= 0; --y) out.append(reinterpret_cast<const char*>(image.constScanLine(y)), size * 4);
    for (int y = size - 1; y >= 0; --y) {
        QByteArray row(maskStride, '\0');
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < size; ++x)
            if (qAlpha(line[x]) == 0) row[x / 8] = char(row[x / 8] | (0x80 >> (x % 8)));
        out.append(row);
    }
    return out;
}

QByteArray pngEntry(const QImage& image) {
    QByteArray out;
    QBuffer buffer(&out);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: make_app_icon LOGO OUTPUT.ico\n");
        return 2;
    }
    const QImage logo = QImage(QString::fromLocal8Bit(argv[1])).convertToFormat(QImage::Format_ARGB32);
    if (logo.isNull() || logo.width() != logo.height()) {
        std::fprintf(stderr, "make_app_icon: %s is not a square image\n", argv[1]);
        return 1;
    }

    const std::vector<int> sizes{16, 24, 32, 48, 64, 256};
    std::vector<QByteArray> images;
    for (int size : sizes) {
        const QImage scaled = logo.scaled(size, size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                                  .convertToFormat(QImage::Format_ARGB32);
        images.push_back(size >= 256 ? pngEntry(scaled) : dibEntry(scaled));
    }

    QByteArray ico;
    put16(ico, 0);
    put16(ico, 1);
    put16(ico, uint16_t(sizes.size()));
    uint32_t offset = uint32_t(6 + 16 * sizes.size());
    for (size_t i = 0; i < sizes.size(); ++i) {
        const int size = sizes[i];
        ico.append(char(size >= 256 ? 0 : size));  // 0 stands for 256
        ico.append(char(size >= 256 ? 0 : size));
        ico.append('\0');
        ico.append('\0');
        put16(ico, 1);
        put16(ico, 32);
        put32(ico, uint32_t(images[i].size()));
        put32(ico, offset);
        offset += uint32_t(images[i].size());
    }
    for (const QByteArray& image : images) ico.append(image);

    QFile out(QString::fromLocal8Bit(argv[2]));
    if (!out.open(QIODevice::WriteOnly) || out.write(ico) != ico.size()) {
        std::fprintf(stderr, "make_app_icon: cannot write %s\n", argv[2]);
        return 1;
    }
    std::printf("%s: %d entries, %lld bytes\n", argv[2], int(sizes.size()), static_cast<long long>(ico.size()));
    return 0;
}
