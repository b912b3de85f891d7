#include "shared/widgets/prepared_art.h"

#include "board/art_cache.h"
#include "core/work_pool.h"

#include <QFuture>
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

}  // namespace pelvaro
