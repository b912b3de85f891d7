#include "shared/widgets/prepared_art.h"

#include "board/art_cache.h"
#include "core/ahead_work.h"
#include "core/container_scope.h"
#include "core/provider_container.h"
#include "core/scaling.h"
#include "core/work_pool.h"
#include "shell/router.h"
#include "shared/widgets/widget_support.h"

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QFuture>
#include <QLayout>
#include <QPainter>
#include <QResizeEvent>
#include <QWidget>
#include <QtConcurrent>

namespace pelvaro {

bool takeWindowSize(QWidget* page, ProviderContainer& container) {
    if (page->parentWidget()) return false;
    const QSize window = container.read(screenScaleProvider).windowSize().toSize();
    if (window.isEmpty()) return false;
    page->resize(window);
    return true;
}

void layOutAhead(QWidget* root) {
    // Breadth first: a layout places its widgets, whose own layouts then run
    // at the sizes just given.
    QList<QWidget*> queue{root};
    for (qsizetype i = 0; i < queue.size(); ++i) {
        QWidget* w = queue[i];
        QLayout* l = w->layout();
        // Already run once: the size may have changed since, and a hidden
        // widget's resize waits for its show too.
        if (l && !l->activate()) l->setGeometry(w->contentsRect());
        // The resize its show would send, sent now that its children are
        // placed: a widget that starts its art when it learns its size (a
        // board, a card) starts it ahead.
        if (w->testAttribute(Qt::WA_PendingResizeEvent)) {
            w->setAttribute(Qt::WA_PendingResizeEvent, false);
            QResizeEvent resized(w->size(), QSize());
            QCoreApplication::sendEvent(w, &resized);
            if (l) l->activate();  // what the widget changed as it learnt its size
        }
        for (QObject* o : w->children())
            if (auto* child = qobject_cast<QWidget*>(o); child && !child->isHidden() && !child->isWindow())
                queue.append(child);
    }
}

void layOutForWindow(QWidget* page, ProviderContainer& container) {
    // A page given a parent is laid out by it, at a size only it knows.
    if (!takeWindowSize(page, container)) return;
    // Polished where the router is about to place it: moved there polished,
    // every widget under it would resolve the application's style sheet again.
    if (container.exists(routerProvider))
        if (const auto router = container.read(routerProvider); router && router->isBuilding() && router->navigator())
            page->setParent(router->navigator());
    // Polished first, as its show would: the style's fonts and margins move
    // the parts, and art made at unpolished sizes would be made again.
    page->ensurePolished();
    AheadScope finished;
    layOutAhead(page);
}

void layOutForWindow(QWidget* page) {
    if (ProviderContainer* container = containerOf(page)) layOutForWindow(page, *container);
}

void loadFonts(std::initializer_list<QFont> fonts, const QString& sample) {
    for (const QFont& f : fonts) QFontMetricsF(f).horizontalAdvance(sample);
}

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
        lookCache().insert(key, picture);
        return picture;
    });
    // A page laid out for the window waits for it before its first frame.
    AheadScope::join([picture = job->picture]() mutable { picture.waitForFinished(); });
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
    if (std::optional<QImage> hit = lookCache().find(key)) return *hit;
    QImage picture = make();
    lookCache().insert(key, picture);
    return picture;
}

bool PreparedArt::covers(const QString& key) const {
    return (job_ && job_->key == key) || lookCache().contains(key);
}

QImage keptLook(PreparedArt& art, const QWidget* widget, const QString& key, const std::function<void(QPainter&)>& paint) {
    const qreal ratio = devicePixelRatioOf(widget);
    const QSize size = widget->size();
    if (size.isEmpty()) return {};
    const QString sized = key + QStringLiteral("|%1x%2@%3").arg(size.width()).arg(size.height()).arg(ratio);
    // Never handed to prepare(): made here, so `paint` may read the widget.
    return art.take(sized, [&] {
        QImage picture((QSizeF(size) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
        picture.setDevicePixelRatio(ratio);
        picture.fill(Qt::transparent);
        QPainter into(&picture);
        paint(into);
        return picture;
    });
}

void paintKeptLook(QPainter& painter, PreparedArt& art, const QWidget* widget, const QString& key,
                   const std::function<void(QPainter&)>& paint) {
    painter.drawImage(QPointF(0, 0), keptLook(art, widget, key, paint));
}

}  // namespace pelvaro
