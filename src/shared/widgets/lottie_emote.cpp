/*
 * Plays a Lottie file as a series of square images that rlottie renders. A view checks at
 * construction that the file loads, fetches frames for its pixel size when it is shown or resized,
 * and lets a timer ask for a repaint once the clock reaches another frame. Painting picks the
 * frame from the elapsed time and renders it then if no view has drawn it yet. Two process-wide
 * tables, one of weak pointers to frames and one of load results, are shared without a lock, so
 * these calls belong on one thread.
 */
#include "shared/widgets/lottie_emote.h"

#include "core/asset_paths.h"
#include "shared/widgets/widget_support.h"

#include <QFileInfo>
#include <QHash>
#include <QPainter>
#include <QTimerEvent>
#include <QVBoxLayout>

#include <rlottie.h>

#include <cmath>
#include <vector>

namespace pelvaro {

// A null image in `frames` marks a frame not rendered yet; `rendered` counts those that have been.
struct LottieFrames::Impl {
    std::unique_ptr<rlottie::Animation> animation;
    std::vector<QImage> frames;
    int rendered = 0;
};

namespace {

// Both caches key on the result, so a relative path and its resolved form share one entry.
QString resolve(const QString& path) {
    if (path.startsWith(u':') || QFileInfo(path).isAbsolute()) return path;
    return assetPath(path);
}

// Weak entries: the frames live while some view shows them.
QHash<QString, std::weak_ptr<LottieFrames>>& framesCache() {
    static QHash<QString, std::weak_ptr<LottieFrames>> cache;
    return cache;
}

// Failures are remembered too: a file that could not be read the first time stays unloadable until
// the process ends.
QHash<QString, bool>& loadableCache() {
    static QHash<QString, bool> cache;
    return cache;
}

}  // namespace

std::shared_ptr<LottieFrames> LottieFrames::load(const QString& path, int pixelSize) {
    if (pixelSize <= 0) return nullptr;
    const QString file = resolve(path);
    // One file at 64 and at 128 pixels gets two entries, ending in @64 and @128. An expired entry
    // locks to null, and the load below replaces it.
    const QString key = file + u'@' + QString::number(pixelSize);
    if (auto cached = framesCache().value(key).lock()) return cached;
    // The false turns off rlottie's own model cache.
    auto animation = rlottie::Animation::loadFromFile(file.toStdString(), false);
    if (!animation || animation->totalFrame() == 0) return nullptr;
    std::shared_ptr<LottieFrames> frames(new LottieFrames());
    frames->impl_ = std::make_shared<Impl>();
    frames->frameCount_ = int(animation->totalFrame());
    frames->frameRate_ = animation->frameRate() > 0 ? animation->frameRate() : 30;
    frames->size_ = pixelSize;
    frames->impl_->frames.resize(size_t(frames->frameCount_));
    frames->impl_->animation = std::move(animation);
    framesCache().insert(key, frames);
    return frames;
}

int LottieFrames::frameAt(qint64 elapsedMs) const {
    if (frameCount_ <= 0) return 0;
    // At 30 frames a second, 2500 ms gives n = 75; in a 60-frame animation that wraps to frame 15.
    const auto n = qint64(std::floor(double(elapsedMs) * frameRate_ / 1000.0));
    return int(n % frameCount_);
}

// The vector gets its full size in load() and is not resized later, so the returned reference
// holds as long as this object lives.
const QImage& LottieFrames::frame(int index) {
    QImage& image = impl_->frames[size_t(qBound(0, index, frameCount_ - 1))];
    if (image.isNull()) {
        // rlottie writes premultiplied 32-bit ARGB straight into these bits, so the format must
        // match.
        image = QImage(size_, size_, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        rlottie::Surface surface(reinterpret_cast<uint32_t*>(image.bits()), size_t(size_), size_t(size_),
                                 size_t(image.bytesPerLine()));
        impl_->animation->renderSync(size_t(qBound(0, index, frameCount_ - 1)), surface, true);
        ++impl_->rendered;
    }
    return image;
}

int LottieFrames::renderedFrames() const { return impl_->rendered; }

bool lottieAssetLoads(const QString& assetPath) {
    const QString file = resolve(assetPath);
    auto it = loadableCache().find(file);
    if (it != loadableCache().end()) return *it;
    auto animation = rlottie::Animation::loadFromFile(file.toStdString(), false);
    const bool ok = animation && animation->totalFrame() > 0;
    loadableCache().insert(file, ok);
    return ok;
}

LottieView::LottieView(const QString& path, QWidget* parent) : QWidget(parent), path_(path) {
    setAttribute(Qt::WA_TranslucentBackground);
    loadable_ = lottieAssetLoads(path);
    // The clock also runs while the view is hidden, so a view shown again continues where
    // uninterrupted play would be.
    clock_.start();
}

void LottieView::reload() {
    const qreal ratio = devicePixelRatioOf(this);
    // Frames are made in device pixels: a 40 by 50 view at ratio 1.5 asks for 60.
    const int side = int(std::ceil(qMin(width(), height()) * ratio));
    if (!loadable_ || side <= 0) {
        frames_.reset();
        return;
    }
    if (frames_ && frames_->pixelSize() == side) return;
    frames_ = LottieFrames::load(path_, side);
}

void LottieView::resizeEvent(QResizeEvent*) { reload(); }

void LottieView::showEvent(QShowEvent*) {
    reload();
    // The bounds keep the interval between 16 and 100 ms; 24 frames a second gives 41 ms.
    if (frames_ && !timer_) timer_ = startTimer(int(1000 / qBound(10.0, frames_->frameRate(), 60.0)), Qt::PreciseTimer);
}

void LottieView::hideEvent(QHideEvent*) {
    if (timer_) killTimer(timer_);
    timer_ = 0;
}

void LottieView::timerEvent(QTimerEvent* event) {
    if (event->timerId() != timer_ || !frames_) return;
    // A tick that lands on the frame already painted costs no repaint.
    if (frames_->frameAt(clock_.elapsed()) != shown_) update();
}

void LottieView::paintEvent(QPaintEvent*) {
    if (!frames_) return;
    shown_ = frames_->frameAt(clock_.elapsed());
    const QImage& image = frames_->frame(shown_);
    const qreal side = qMin(width(), height());
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(QRectF((width() - side) / 2, (height() - side) / 2, side, side), image);
}

QWidget* buildLottieEmote(const QString& assetPath, qreal size, std::function<QWidget*()> fallback, QWidget* parent) {
    const int side = int(std::round(size));
    if (lottieAssetLoads(assetPath)) {
        auto* view = new LottieView(assetPath, parent);
        view->setObjectName(QStringLiteral("lottieEmote"));
        view->setFixedSize(side, side);
        return view;
    }
    auto* box = new QWidget(parent);
    box->setObjectName(QStringLiteral("lottieFallback"));
    box->setFixedSize(side, side);
    // `fallback` runs only on this path, so its widget is not built when the animation loads.
    if (QWidget* shown = fallback ? fallback() : nullptr) {
        auto* layout = new QVBoxLayout(box);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(shown, 0, Qt::AlignCenter);
    }
    return box;
}

}  // namespace pelvaro

#include "moc_lottie_emote.cpp"
