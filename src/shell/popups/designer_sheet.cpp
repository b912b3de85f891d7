/*
 * Opens a modal bottom sheet around a widget and hands back a future that finishes when the sheet
 * closes. A private host widget sits between the modal layer and the content and works out the
 * sheet's size from the content's own hints. The launcher page drives this once: showing it queues
 * the opening, and the sheet's future then makes the page leave through the router. Separately, a
 * nine-patch view reads its image on a worker pool and paints once it has arrived.
 */
#include "shell/popups/designer_sheet.h"

#include "core/asset_paths.h"
#include "shell/popups/modal_layer.h"
#include "shell/router.h"
#include "core/work_pool.h"

#include <QFutureWatcher>
#include <QPainter>
#include <QPromise>
#include <QTimer>
#include <QVBoxLayout>
#include <QtConcurrent>

namespace pelvaro {

// The product is cut to a whole number before the cap applies: a screen of 812 gives 779, one of
// 813 the full 780.
int designerSheetMaxWidth(int screenWidth) { return qMin(int(0.96 * screenWidth), 780); }

namespace {
class WidthLimited : public QWidget {
public:
    WidthLimited() {
        setAttribute(Qt::WA_TranslucentBackground);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
    }
    void setContent(QWidget* content) {
        content_ = content;
        layout()->addWidget(content);
    }
    // A content hint of 900 under a 700 wide parent gives 672. The height is then asked for at
    // that capped width, so content that wraps gets the extra rows it needs. Content without a
    // width hint takes the cap itself.
    QSize sizeHint() const override {
        if (!content_) return QWidget::sizeHint();
        const int screen = parentWidget() ? parentWidget()->width() : 780;
        const int w = qMin(content_->sizeHint().width() > 0 ? qMax(content_->sizeHint().width(), 1) : screen,
                           designerSheetMaxWidth(screen));
        const int h = content_->hasHeightForWidth() ? content_->heightForWidth(w) : content_->sizeHint().height();
        return QSize(w, h);
    }

private:
    QWidget* content_ = nullptr;
};
}  // namespace

QFuture<PopupResult> showOrnateDesignerSheet(QWidget* context, QWidget* content) {
    // With no context the factory below is never called, so the content is freed here instead of
    // being left without an owner.
    if (!context) delete content;
    return showOrnateDesignerSheet(context, [content](QWidget*) { return content; });
}

QFuture<PopupResult> showOrnateDesignerSheet(QWidget* context, const std::function<QWidget*(QWidget* parent)>& makeContent) {
    // Shared because QPromise can't be copied, and the closing handler has to keep it alive after
    // this function returns.
    auto promise = std::make_shared<QPromise<PopupResult>>();
    promise->start();
    QFuture<PopupResult> future = promise->future();
    if (!context) {
        promise->addResult(PopupResult::dismissed);
        promise->finish();
        return future;
    }
    ModalLayer::Options options;
    options.barrier = modalBarrier(89 / 255.0);
    options.durationMs = 250;
    options.reverseDurationMs = 200;
    options.transition = ModalLayer::Transition::sheet;
    options.placement = ModalLayer::Placement::bottom;
    options.dragToDismiss = true;
    options.label = QStringLiteral("designer_sheet");
    auto* host = new WidthLimited;
    auto* layer = new ModalLayer(context, host, options);
    host->setContent(makeContent ? makeContent(host) : new QWidget(host));
    // Connected before the layer opens, so no close can be missed. Closing without a value counts
    // as dismissed.
    QObject::connect(layer, &ModalLayer::closed, layer, [promise](const QVariant& r) {
        promise->addResult(r.isValid() ? PopupResult(r.toInt()) : PopupResult::dismissed);
        promise->finish();
    });
    layer->open();
    return future;
}

DesignerSheetLauncher::DesignerSheetLauncher(AppRouter* router, std::function<QWidget*(QWidget* parent)> makeDesigner,
                                             QWidget* parent)
    : QWidget(parent), router_(router), makeDesigner_(std::move(makeDesigner)) {
    setObjectName(QStringLiteral("DesignerSheetLauncher"));
}

void DesignerSheetLauncher::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (registered_) return;  // later builds register nothing
    registered_ = true;
    QPointer<DesignerSheetLauncher> self(this);
    // Waits for the event loop, so the sheet isn't built inside the show event; the timer is
    // dropped if the page dies first.
    QTimer::singleShot(0, this, [self] {
        if (!self) return;
        self->opened_ = true;
        auto* watcher = new QFutureWatcher<PopupResult>(self);
        QObject::connect(watcher, &QFutureWatcherBase::finished, self, [self, watcher] {
            watcher->deleteLater();
            if (!self || !self->router_) return;
            if (self->router_->canPop()) self->router_->pop();
            else self->router_->go(QStringLiteral("/"));
        });
        watcher->setFuture(showOrnateDesignerSheet(self, self->makeDesigner_));
    });
}

BoxButtonImage::BoxButtonImage(QString assetPath, QRect centreSlice, QWidget* parent)
    : QWidget(parent), path_(std::move(assetPath)), slice_(centreSlice) {
    auto* watcher = new QFutureWatcher<QImage>(this);  // goes with the view, so a late image is dropped
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher] {
        // A file that can't be read leaves a null image and still emits the signal, so loaded()
        // tells the two apart.
        image_ = watcher->result();
        watcher->deleteLater();
        update();
        emit imageLoaded();
    });
    const QString file = pelvaro::assetPath(path_);
    // The task captures only the path, by value, so it never touches the view from the worker
    // thread.
    watcher->setFuture(QtConcurrent::run(&workPool(), [file] { return QImage(file); }));
}

void BoxButtonImage::paintEvent(QPaintEvent*) {
    if (image_.isNull()) return;
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRect src = image_.rect();
    const QRect c = slice_.isValid() ? slice_ : src;
    // The borders keep their size and the middle stretches. A 100 wide image with a slice from 24
    // to 75 has borders of 24, so a 200 wide view is cut at 24 and 176. An invalid slice makes all
    // borders 0 and stretches the whole image.
    const int l = c.left(), t = c.top(), r = src.width() - c.right() - 1, b = src.height() - c.bottom() - 1;
    const QRect dst = rect();
    const int xs[] = {0, l, src.width() - r, src.width()};
    const int ys[] = {0, t, src.height() - b, src.height()};
    const int xd[] = {0, l, dst.width() - r, dst.width()};
    const int yd[] = {0, t, dst.height() - b, dst.height()};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            const QRect from(xs[i], ys[j], xs[i + 1] - xs[i], ys[j + 1] - ys[j]);
            const QRect to(xd[i], yd[j], xd[i + 1] - xd[i], yd[j + 1] - yd[j]);
            // Skips empty cells, such as zero borders or the middle of a view narrower than both
            // borders together.
            if (from.isValid() && to.isValid()) p.drawImage(to, image_, from);
        }
}

}  // namespace pelvaro

#include "moc_designer_sheet.cpp"
