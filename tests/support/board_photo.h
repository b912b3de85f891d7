#pragma once

// A "photo" of a position: the board drawn by the position thumbnail painter,
// then given a camera look (a table around it, a slight perspective, light
// falling off towards the corners, sensor noise). Deterministic for a seed.
// The recognition fixtures of the development server are made with it
// (tools/assets/make_board_photos.cpp), and tests make their own.

#include "board/board_thumbnail.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>
#include <QPolygonF>
#include <QRadialGradient>
#include <QTransform>

#include <cstdint>
#include <random>

namespace boardphoto {

inline QImage render(const QString& fen, QSize size, unsigned seed) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    QImage img(size, QImage::Format_RGB32);
    QPainter p(&img);
    p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);
    // The table: a colour and a grain direction per seed.
    const QColor table = QColor::fromHsvF(float(0.02 + 0.6 * unit(rng)), float(0.3 + 0.4 * unit(rng)),
                                          float(0.25 + 0.5 * unit(rng)));
    QLinearGradient tg(0, 0, size.width() * unit(rng), size.height());
    tg.setColorAt(0, table.lighter(130));
    tg.setColorAt(1, table.darker(140));
    p.fillRect(img.rect(), tg);
    // Things lying on the table around the board.
    for (int k = 0; k < 6; ++k) {
        const double r = size.height() * (0.08 + 0.12 * unit(rng));
        const QPointF at(size.width() * unit(rng), size.height() * unit(rng));
        const int v = unit(rng) < 0.5 ? int(20 * unit(rng)) : int(200 + 55 * unit(rng));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(v, v, v));
        p.drawEllipse(at, r, r * (0.6 + 0.4 * unit(rng)));
    }
    // The board, tilted away from the camera.
    const double h = size.height() * (0.72 + 0.12 * unit(rng));
    const double w = std::min(h * 0.9, size.width() * 0.9);
    const double cx = size.width() * (0.3 + 0.4 * unit(rng)), cy = size.height() * 0.5;
    const double lean = w * (0.04 + 0.06 * unit(rng));
    const QPolygonF quad{QPointF(cx - w / 2 + lean, cy - h / 2), QPointF(cx + w / 2 - lean, cy - h / 2),
                         QPointF(cx + w / 2, cy + h / 2), QPointF(cx - w / 2, cy + h / 2)};
    QImage flat(QSize(900, 1000), QImage::Format_RGB32);
    {
        QPainter fp(&flat);
        fp.setRenderHint(QPainter::Antialiasing);
        pelvaro::paintBoardThumbnail(fp, QRectF(0, 0, 900, 1000), fen);
    }
    QTransform t;
    const QPolygonF source{QPointF(0, 0), QPointF(flat.width(), 0), QPointF(flat.width(), flat.height()),
                           QPointF(0, flat.height())};
    QTransform::quadToQuad(source, quad, t);
    p.setTransform(t);
    p.drawImage(0, 0, flat);
    p.resetTransform();
    // Light falling off from a point near the top.
    QRadialGradient light(QPointF(size.width() * unit(rng), size.height() * unit(rng)),
                          std::max(size.width(), size.height()) * (0.6 + 0.4 * unit(rng)));
    light.setColorAt(0, QColor(255, 250, 235, 50));
    light.setColorAt(1, QColor(0, 0, 0, 170));
    p.fillRect(img.rect(), light);
    p.end();
    // Noise, a few grey levels either way.
    std::uniform_int_distribution<int> noise(-6, 6);
    for (int y = 0; y < img.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            const int n = noise(rng);
            const QRgb c = line[x];
            line[x] = qRgb(std::clamp(qRed(c) + n, 0, 255), std::clamp(qGreen(c) + n, 0, 255),
                           std::clamp(qBlue(c) + n, 0, 255));
        }
    }
    return img;
}

inline QByteArray jpeg(const QImage& image, int quality = 85) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", quality);
    return bytes;
}

}  // namespace boardphoto
