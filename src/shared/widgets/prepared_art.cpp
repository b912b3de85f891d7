#include "shared/widgets/prepared_art.h"

#include "board/art_cache.h"
#include "core/work_pool.h"
#include "shared/widgets/widget_support.h"

#include <QFuture>
#include <QPainter>
#include <QWidget>
#include <QtConcurrent>

namespace pelvaro {

struct PreparedArt::Job {
    QString key;
    QFuture<QImage> picture;
};

PreparedArt::PreparedArt() = default;
PreparedArt::~PreparedArt() = default;

void PreparedArt::prepare(const QString& key, Maker make) {
    if (key.isEmpty() || covers(key)) return;
    auto job = std::make_shared<Job>();
    job->key = key;
    // The job owns what it draws from: the widget may be gone when it runs.
    job->picture = QtConcurrent::run(&workPool(), [key, make = std::move(make)] {
        QImage picture = make();
        artCache().insert(key, picture);
        return picture;
    });
    job_ = std::move(job);
}

QImage PreparedArt::take(const QString& key, const Maker& make) {
    if (job_ && job_->key == key) {
        // A job still queued is taken off the pool and run on this thread.
        const QImage picture = job_->picture.result();
        job_.reset();
        return picture;
    }
    job_.reset();
    if (std::optional<QImage> hit = artCache().find(key)) return *hit;
    QImage picture = make();
    artCache().insert(key, picture);
    return picture;
}

bool PreparedArt::covers(const QString& key) const {
    return (job_ && job_->key == key) || artCache().contains(key);
}

void paintKeptLook(QPainter& painter, PreparedArt& art, const QWidget* widget, const QString& key,
                   const std::function<void(QPainter&)>& paint) {
    const qreal ratio = devicePixelRatioOf(widget);
    const QSize size = widget->size();
    const QString sized = key + QStringLiteral("|%1x%2@%3").arg(size.width()).arg(size.height()).arg(ratio);
    // Never handed to prepare(): made here, so `paint` may read the widget.
    const QImage look = art.take(sized, [&] {
        QImage picture((QSizeF(size) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
        picture.setDevicePixelRatio(ratio);
        picture.fill(Qt::transparent);
        QPainter into(&picture);
        paint(into);
        return picture;
    });
    painter.drawImage(QPointF(0, 0), look);
}

}  // namespace pelvaro
