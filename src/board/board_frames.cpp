#include "board/board_frames.h"

#include "board/art_cache.h"
#include "board/piece_views.h"
#include "board/soft_shapes.h"
#include "core/ahead_work.h"
#include "core/asset_paths.h"
#include "core/theme_tokens.h"
#include "core/work_pool.h"

#include <QCoreApplication>
#include <QHash>
#include <QMutex>
#include <QPaintEvent>
#include <QPainterPath>
#include <QRunnable>
#include <QSemaphore>
#include <QSet>
#include <QThreadPool>
#include <QWaitCondition>

#include <array>
#include <atomic>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace pelvaro {

BoardLineStyle boardLineStyle(PieceBoardBg bg) {
    auto c = [](QRgb rgb, double a) { return withOpacity(QColor::fromRgb(rgb), a); };
    using M = QPainter::CompositionMode;
    switch (bg) {
    case PieceBoardBg::bg1: return {c(0x3E2723, 0.82), M::CompositionMode_Multiply};
    case PieceBoardBg::bg2: return {c(0xD7B46A, 0.95), M::CompositionMode_SourceOver};
    case PieceBoardBg::bg3: return {c(0xC2935B, 0.95), M::CompositionMode_SourceOver};
    case PieceBoardBg::bg4: return {c(0x5F4A35, 0.82), M::CompositionMode_Multiply};
    case PieceBoardBg::bg5: return {c(0xA67843, 0.8), M::CompositionMode_Multiply};
    case PieceBoardBg::bg6: return {c(0xE0B85F, 0.95), M::CompositionMode_SourceOver};
    }
    return {};
}

namespace {

// The skin, shadow and layer caches below are filled by paints and by
// warmSkinBoard on a worker thread.
QRecursiveMutex& artMutex() {
    static QRecursiveMutex m;
    return m;
}

// Box-shadow blur radius to a Gaussian sigma.
double blurSigma(double blur) { return blur > 0 ? blur * 0.57735 + 0.5 : 0; }

struct ShadowSpec {
    double alpha;
    QPointF offset;
    double blur;
    double spread;
};

// Rounded-box shadows, cached by box size. A wide blur is smooth, so it is
// drawn and blurred at a quarter of the size (half for a middling one) and
// scaled up when drawn: a board-sized shadow costs a millisecond or two
// instead of tens.
struct Shadow {
    QImage image;
    double scale = 1;  // image pixels per box pixel
    double pad = 0;    // box pixels around the box
};

QString shadowKey(QSize box, const ShadowSpec& s, double radius) {
    return QStringLiteral("shadow:%1x%2/%3/%4/%5/%6")
        .arg(box.width())
        .arg(box.height())
        .arg(s.alpha)
        .arg(s.blur)
        .arg(s.spread)
        .arg(radius);
}

Shadow boxShadow(QSize box, const ShadowSpec& s, double radius) {
    // Not under the art lock: a board's shadows are blurred on a worker
    // while its skin decodes under it.
    const QString key = shadowKey(box, s, radius);
    const double sigma = blurSigma(s.blur);
    const double k = sigma >= 6 ? 0.25 : sigma >= 3 ? 0.5 : 1.0;
    const int pad = int(std::ceil(3 * sigma + s.spread)) + 1;
    Shadow out;
    out.scale = k;
    out.pad = pad;
    if (std::optional<QImage> hit = artCache().find(key)) {
        out.image = *hit;
        return out;
    }
    out.image = QImage(QSize(int(std::ceil((box.width() + 2 * pad) * k)), int(std::ceil((box.height() + 2 * pad) * k))),
                       QImage::Format_ARGB32_Premultiplied);
    out.image.fill(Qt::transparent);
    {
        QPainter p(&out.image);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(k, k);
        p.setPen(Qt::NoPen);
        p.setBrush(withOpacity(Qt::black, s.alpha));
        p.drawRoundedRect(QRectF(pad - s.spread, pad - s.spread, box.width() + 2 * s.spread,
                                 box.height() + 2 * s.spread),
                          radius + s.spread, radius + s.spread);
    }
    blurImage(out.image, sigma * k);
    artCache().insert(key, out.image);
    return out;
}

void drawShadow(QPainter& p, const QRectF& box, const ShadowSpec& s) {
    if (box.width() < 1 || box.height() < 1) return;
    const QSize size = box.size().toSize();
    const Shadow shadow = boxShadow(size, s, 12);
    const QRectF target(box.topLeft() + s.offset - QPointF(shadow.pad, shadow.pad),
                        QSizeF(size.width() + 2 * shadow.pad, size.height() + 2 * shadow.pad));
    if (shadow.scale == 1) {
        p.drawImage(target.topLeft(), shadow.image);
        return;
    }
    p.save();
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.drawImage(target, shadow.image);
    p.restore();
}

QString sizeKey(const char* kind, const QString& path, QSize size) {
    return QLatin1String(kind) + path + QLatin1Char('@') + QString::number(size.width()) + 'x' +
           QString::number(size.height());
}

// The decoded skin images, by path. Decoding takes tens of milliseconds and
// needs no size, so the start-up does it on a worker while the splash shows.
QImage skinOriginal(const QString& path) {
    static QMutex m;
    static QWaitCondition decodedOne;
    static QSet<QString> decoding;
    // Full-size pictures: the skins shown lately stay, not every skin looked at in the chooser.
    const QString key = QStringLiteral("decoded:") + path;
    {
        QMutexLocker lock(&m);
        // A decode begun ahead on a worker is waited for, not done twice.
        while (decoding.contains(path)) decodedOne.wait(&m);
        if (std::optional<QImage> hit = artCache().find(key)) return *hit;
        decoding.insert(path);
    }
    const QImage img(assetPath(path));
    const QMutexLocker lock(&m);
    artCache().insert(key, img);
    decoding.remove(path);
    decodedOne.wakeAll();
    return img;
}

// The skin image scaled to the fitted size and clipped to the rounded box.
// Not kept: the pictures made from it are.
QImage roundedSkin(const QString& path, QSize size) {
    const QImage src = skinOriginal(path);
    QImage out;
    if (!src.isNull() && !size.isEmpty()) {
        out = QImage(size, QImage::Format_ARGB32_Premultiplied);
        out.fill(Qt::transparent);
        QPainter p(&out);
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        QPainterPath clip;
        clip.addRoundedRect(QRectF(QPointF(0, 0), QSizeF(size)), 12, 12);
        p.setClipPath(clip);
        p.drawImage(QRectF(QPointF(0, 0), QSizeF(size)),
                    src.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    }
    return out;
}

constexpr double kShadowStrength = 1.0;
constexpr double kShadowDepth = 1.5;

// The skin board's two shadows, wide and close.
std::array<ShadowSpec, 2> skinShadows(double a, double k) {
    return {ShadowSpec{0.28 * a, {-10 * k, 12 * k}, 24, 1}, ShadowSpec{0.12 * a, {-3 * k, 3 * k}, 6, 0}};
}

// The fitted skin and its shadows in one picture, so a frame costs one
// blit; null for a skin without its image.
QImage boardLayer(const QString& path, QSize size, double a, double k) {
    const QMutexLocker lock(&artMutex());
    const QString key = sizeKey("layer:", path, size);
    if (std::optional<QImage> cached = artCache().find(key)) return *cached;
    const QImage img = roundedSkin(path, size);
    if (img.isNull()) {
        artCache().insert(key, img);
        return img;
    }
    const int pad = int(std::ceil(3 * blurSigma(24) + 1 + 12 * k)) + 2;
    QImage out(img.size() + QSize(2 * pad, 2 * pad), QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    {
        QPainter p(&out);
        const QRectF box(pad, pad, img.width(), img.height());
        if (a > 0)
            for (const ShadowSpec& shadow : skinShadows(a, k)) drawShadow(p, box, shadow);
        p.drawImage(box.topLeft(), img);
    }
    // The shadows are in the layer now: their room goes to other boards' layers.
    for (const ShadowSpec& shadow : skinShadows(a, k)) artCache().remove(shadowKey(size, shadow, 12));
    artCache().insert(key, out);
    return out;
}

// The layer's foot (its rows under the board) with the shadow faded out
// `room` px under the board: a shadow running past what the widget shows
// would end in an edge, a pale band. Only the foot is kept, not a faded copy
// of the whole layer, which would keep each board twice. Null when the
// shadow ends within the room.
QImage fadedFoot(const QImage& layer, QSize size, const QString& path, int room) {
    if (layer.isNull() || room < 0) return {};
    const int pad = (layer.height() - size.height()) / 2;
    if (room >= pad) return {};
    const QMutexLocker lock(&artMutex());
    const QString key = sizeKey("layer:", path, size) + QStringLiteral("/fade%1").arg(room);
    if (std::optional<QImage> cached = artCache().find(key)) return *cached;
    const int foot = pad + size.height();
    QImage out = layer.copy(0, foot, layer.width(), layer.height() - foot);
    for (int y = 0; y < out.height(); ++y) {
        // To nothing on the last row shown.
        const int keep = y < room - 1 ? 256 * (room - 1 - y) / room : 0;
        // Premultiplied: every channel scales alike.
        uchar* row = out.scanLine(y);
        for (int i = 0; i < out.width() * 4; ++i) row[i] = uchar(row[i] * keep >> 8);
    }
    artCache().insert(key, out);
    return out;
}

}  // namespace

XiangqiBoardLayoutV3 paintSkinBoard(QPainter& p, const QRectF& space, const XiangqiBoardSkinV3& skin,
                                    const BoardLineStyle& lines, bool flipped, double roomBelow) {
    XiangqiBoardLayoutV3 layout = layoutSkinBoard(skin, space.size());
    const QPointF origin(space.left() + (space.width() - layout.imageSize.width()) / 2,
                         space.top() + (space.height() - layout.imageSize.height()) / 2);
    const QRectF box(origin, layout.imageSize);
    layout.grid.left += origin.x();
    layout.grid.top += origin.y();
    if (box.width() < 1 || box.height() < 1) return layout;
    const double a = std::clamp(kShadowStrength, 0.0, 1.0);
    const double k = std::clamp(kShadowDepth, 0.0, 2.0);
    const QSize size = box.size().toSize();
    const int room = roomBelow < 0 ? -1 : int(std::floor(roomBelow + space.bottom() - box.bottom()));
    const QImage layer = boardLayer(layout.skin->imagePath, size, a, k);
    const QImage foot = fadedFoot(layer, size, layout.skin->imagePath, room);
    p.save();
    if (!layer.isNull()) {
        const double pad = (layer.width() - size.width()) / 2.0;
        const QPointF at = box.topLeft() - QPointF(pad, pad);
        if (foot.isNull()) {
            blitImage(p, QRectF(at, QSizeF(layer.size())), layer);
        } else {
            // The layer down to its foot, read in place, then the faded foot.
            const int top = layer.height() - foot.height();
            const QImage upper(layer.constBits(), layer.width(), top, layer.bytesPerLine(), layer.format());
            blitImage(p, QRectF(at, QSizeF(layer.width(), top)), upper);
            blitImage(p, QRectF(at + QPointF(0, top), QSizeF(foot.size())), foot);
        }
    } else {
        // Painted fallback board.
        if (a > 0) drawShadow(p, box, {0.35 * a, {-8 * k, 10 * k}, 18, 0});
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor::fromRgba(0xFFD2B48C));
        p.drawRoundedRect(box, 12, 12);
        XiangqiGridPainter grid;
        grid.lineColor = lines.color;
        grid.blendMode = lines.blend;
        grid.flipped = flipped;
        p.translate(layout.grid.left, layout.grid.top);
        grid.paint(p, QSizeF(layout.grid.width, layout.grid.height));
    }
    p.restore();
    return layout;
}

bool skinBoardReady(const XiangqiBoardSkinV3& skin, QSizeF space) {
    const XiangqiBoardLayoutV3 layout = layoutSkinBoard(skin, space);
    const QSize size = layout.imageSize.toSize();
    if (size.isEmpty()) return true;
    // Held by a warm-up: not ready, and the caller must not wait for it.
    if (!artMutex().try_lock()) return false;
    // A skin without its image is painted without caches.
    const bool ready = artCache().contains(sizeKey("layer:", layout.skin->imagePath, size));
    artMutex().unlock();
    return ready;
}

void warmSkinBoard(const XiangqiBoardSkinV3& skin, QSizeF space) {
    const XiangqiBoardLayoutV3 layout = layoutSkinBoard(skin, space);
    const QSize size = layout.imageSize.toSize();
    if (size.isEmpty()) return;
    boardLayer(layout.skin->imagePath, size, std::clamp(kShadowStrength, 0.0, 1.0), std::clamp(kShadowDepth, 0.0, 2.0));
}

bool boardArtReady(const XiangqiBoardSkinV3& skin, const XiangqiPieceSetV3& set, QSizeF space, double dpr) {
    return skinBoardReady(skin, space) &&
           imageFacesReady(set, {}, layoutSkinBoard(skin, space).grid.cellWidth(), dpr);
}

void warmBoardArt(const XiangqiBoardSkinV3& skin, const XiangqiPieceSetV3& set, QSizeF space, double dpr) {
    warmSkinBoard(skin, space);
    prepareImageFaces(set, {}, layoutSkinBoard(skin, space).grid.cellWidth(), dpr);
}

namespace {

QStringList pieceImagePaths(const XiangqiPieceSetV3& set) {
    QStringList paths;
    for (const PieceFaceSpec& face : imageFaces(set)) paths << set.imagePath(face.faceDown, face.red, face.letter);
    return paths;
}

// Runs the first job on this thread and the others on the pool, and waits
// for them all; a job no worker has started yet runs on this thread too, so
// a busy pool costs no more than running them in turn, and the longest job
// (first) never waits for a worker to get a core.
void runTogether(const std::vector<std::function<void()>>& jobs) {
    if (jobs.empty()) return;
    QThreadPool* pool = &workPool();
    QSemaphore done;
    std::vector<std::unique_ptr<QRunnable>> runnables;
    for (size_t i = 1; i < jobs.size(); ++i) {
        runnables.emplace_back(QRunnable::create([&job = jobs[i], &done] {
            job();
            done.release();
        }));
        runnables.back()->setAutoDelete(false);
        pool->start(runnables.back().get());
    }
    jobs.front()();
    for (auto it = runnables.rbegin(); it != runnables.rend(); ++it)
        if (pool->tryTake(it->get())) (*it)->run();
    done.acquire(int(runnables.size()));
}

// A board painted before its art was ready (another skin, set or size than
// the start-up's): the skin is decoded and fitted on this thread while its
// shadows are blurred and the pieces decoded and sized on others, so the
// first paint waits for the slowest, not the sum.
std::vector<std::function<void()>> coldBoardJobs(const XiangqiBoardSkinV3& skin, const XiangqiPieceSetV3& set,
                                                QSizeF space, double dpr) {
    const XiangqiBoardLayoutV3 layout = layoutSkinBoard(skin, space);
    std::vector<std::function<void()>> jobs;
    if (!skinBoardReady(skin, space)) {
        jobs.emplace_back([skin, space] { warmSkinBoard(skin, space); });
        // The shadows need only the size.
        const QSize box = layout.imageSize.toSize();
        if (!box.isEmpty())
            jobs.emplace_back([box, layer = sizeKey("layer:", layout.skin->imagePath, box)] {
                const double a = std::clamp(kShadowStrength, 0.0, 1.0), k = std::clamp(kShadowDepth, 0.0, 2.0);
                for (const ShadowSpec& shadow : skinShadows(a, k)) boxShadow(box, shadow, 12);
                // Blurred after the layer took them in (and let them go): kept, they
                // would only hold the room of other boards' layers.
                if (artCache().contains(layer))
                    for (const ShadowSpec& shadow : skinShadows(a, k)) artCache().remove(shadowKey(box, shadow, 12));
            });
    }
    const double cell = layout.grid.cellWidth();
    const QList<PieceFaceSpec> faces = imageFaces(set);
    if (!imageFacesReady(set, faces, cell, dpr)) {
        const qsizetype part = (faces.size() + 3) / 4;
        for (qsizetype at = 0; at < faces.size(); at += part)
            jobs.emplace_back(
                [set, some = faces.mid(at, part), cell, dpr] { prepareImageFaces(set, some, cell, dpr); });
    }
    return jobs;
}

void prepareColdBoard(const XiangqiBoardSkinV3& skin, const XiangqiPieceSetV3& set, QSizeF space, double dpr) {
    // A warm frame skips the look-ups: what a cache dropped since, the
    // paint draws itself.
    thread_local QString lastReady;
    const QString key = skin.imagePath + '/' + set.id +
                        QStringLiteral("@%1x%2/%3").arg(space.width()).arg(space.height()).arg(dpr);
    if (key == lastReady) return;
    runTogether(coldBoardJobs(skin, set, space, dpr));
    lastReady = key;
}

}  // namespace

void prepareBoardArtAhead(const XiangqiBoardSkinV3& skin, const XiangqiPieceSetV3& set, QSizeF area, double dpr,
                          double roomBelow) {
    // A paint that comes first waits for the skin under the art lock and
    // finds what the other jobs finished.
    const QSizeF space = fitBoardBox(area, 0);
    for (auto& job : coldBoardJobs(skin, set, space, dpr)) startAhead(std::move(job));
    if (roomBelow < 0) return;
    // The room under the skin as the scene's paint counts it: under the
    // centred board box, then under the skin centred in that box.
    startAhead([skin, space, room = roomBelow + (area.height() - space.height()) / 2] {
        const XiangqiBoardLayoutV3 layout = layoutSkinBoard(skin, space);
        const QSize size = layout.imageSize.toSize();
        if (size.isEmpty()) return;
        const double a = std::clamp(kShadowStrength, 0.0, 1.0), k = std::clamp(kShadowDepth, 0.0, 2.0);
        const int below = int(std::floor(room + (space.height() - layout.imageSize.height()) / 2));
        (void)fadedFoot(boardLayer(layout.skin->imagePath, size, a, k), size, layout.skin->imagePath, below);
    });
}

void decodeBoardArt(const XiangqiBoardSkinV3& skin, const XiangqiPieceSetV3& set) {
    const XiangqiBoardLayoutV3 layout = layoutSkinBoard(skin, QSizeF(1000, 1000));
    (void)skinOriginal(layout.skin->imagePath);
    pieceImageCache().decode(pieceImagePaths(set));
}

// ---- XiangqiSkinBoardV3 ----

XiangqiSkinBoardV3::XiangqiSkinBoardV3(QWidget* parent)
    : QWidget(parent), skin_(XiangqiBoardSkinV3::byId(QStringLiteral("board4"))),
      lines_(boardLineStyle(PieceBoardBg::bg1)) {
    setAttribute(Qt::WA_TranslucentBackground);
}

void XiangqiSkinBoardV3::setSkin(const XiangqiBoardSkinV3& skin) {
    skin_ = skin;
    relayout();
    update();
}

void XiangqiSkinBoardV3::setLineStyle(const BoardLineStyle& lines) {
    lines_ = lines;
    update();
}

void XiangqiSkinBoardV3::setFlipped(bool flipped) {
    flipped_ = flipped;
    update();
}

void XiangqiSkinBoardV3::setGridLayerBuilder(GridLayerBuilder builder) {
    builder_ = std::move(builder);
    relayout();
}

QRectF XiangqiSkinBoardV3::boardRect() const {
    const auto layout = layoutSkinBoard(skin_, size());
    return {QPointF((width() - layout.imageSize.width()) / 2, (height() - layout.imageSize.height()) / 2),
            layout.imageSize};
}

GridRect XiangqiSkinBoardV3::grid() const {
    GridRect g = layoutSkinBoard(skin_, size()).grid;
    const QRectF box = boardRect();
    g.left += box.left();
    g.top += box.top();
    return g;
}

void XiangqiSkinBoardV3::relayout() {
    if (!builder_) return;
    QWidget* w = builder_(grid(), this);
    if (w) {
        if (w->parentWidget() != this) w->setParent(this);
        w->setGeometry(rect());
        w->raise();
        w->show();
    }
    if (layer_ && layer_ != w) layer_->deleteLater();
    layer_ = w;
}

void XiangqiSkinBoardV3::resizeEvent(QResizeEvent*) { relayout(); }

void XiangqiSkinBoardV3::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paintSkinBoard(p, rect(), skin_, lines_, flipped_);
}

XiangqiBoardFrameV3::XiangqiBoardFrameV3(const XiangqiBoardSkinV3& skin, GridLayerBuilder builder, bool flipped,
                                         const BoardLineStyle& lines, QWidget* parent)
    : XiangqiSkinBoardV3(parent) {
    setSkin(skin);
    setFlipped(flipped);
    setLineStyle(lines);
    setGridLayerBuilder(std::move(builder));
}

// ---- XiangqiWoodBoardFrame ----

namespace {

const QString& woodSkinPath() {
    static const QString path = QStringLiteral("assets/images/xiangqi/boardBG.webp");
    return path;
}

// The wood frame's art by size and side, shared by every frame: a page
// opened again draws the art of its last visit.
QString woodArtKey(QSize pixels, qreal dpr, bool flipped) {
    return QStringLiteral("wood:%1x%2@%3/%4").arg(pixels.width()).arg(pixels.height()).arg(dpr).arg(flipped);
}

QRectF woodBoardRect(QSizeF area) {
    const auto layout = woodFrameLayout(area);
    return {QPointF((area.width() - layout.size.width()) / 2, (area.height() - layout.size.height()) / 2), layout.size};
}

GridRect woodGrid(QSizeF area) {
    GridRect g = woodFrameLayout(area).grid;
    const QRectF box = woodBoardRect(area);
    g.left += box.left();
    g.top += box.top();
    return g;
}

// The wood's mean colour, for the stand-in drawn until the art is made;
// the plain board's tan until the skin has been seen once.
std::atomic<QRgb> woodTone{0xFFD2B48C};

// Shadow, skin and grid: a window-sized smooth scale of the skin, tens of
// milliseconds, so made on a worker.
QImage woodFrameArt(QSize area, qreal dpr, bool flipped) {
    QImage art((QSizeF(area) * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
    art.setDevicePixelRatio(dpr);
    art.fill(Qt::transparent);
    QPainter p(&art);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = woodBoardRect(area);
    const QImage bg = roundedSkin(woodSkinPath(), box.size().toSize());
    drawShadow(p, box, {0.3, {-6, 8}, 16, 0});
    if (!bg.isNull()) {
        p.drawImage(box.topLeft(), bg);
        woodTone = bg.scaled(1, 1, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).pixel(0, 0) | 0xFF000000;
    } else {
        p.setPen(Qt::NoPen);
        p.setBrush(QColor::fromRgba(0xFFD2B48C));
        p.drawRoundedRect(box, 12, 12);
    }
    const GridRect g = woodGrid(area);
    XiangqiGridPainter painter;
    painter.flipped = flipped;
    p.translate(g.left, g.top);
    painter.paint(p, QSizeF(g.width, g.height));
    return art;
}

// Frames waiting for art being made, by its key (UI thread only).
QHash<QString, QList<QPointer<QWidget>>>& woodArtWaiting() {
    static QHash<QString, QList<QPointer<QWidget>>> waiting;
    return waiting;
}

}  // namespace

XiangqiWoodBoardFrame::XiangqiWoodBoardFrame(QWidget* parent) : QWidget(parent) {
    // Its skin decodes while the page is laid out, before its first paint.
    workPool().start([] { (void)skinOriginal(woodSkinPath()); });
}

void XiangqiWoodBoardFrame::setFlipped(bool flipped) {
    flipped_ = flipped;
    update();
}

void XiangqiWoodBoardFrame::setGridLayerBuilder(GridLayerBuilder builder) {
    builder_ = std::move(builder);
    resizeEvent(nullptr);
}

QRectF XiangqiWoodBoardFrame::boardRect() const { return woodBoardRect(size()); }

GridRect XiangqiWoodBoardFrame::grid() const { return woodGrid(size()); }

bool XiangqiWoodBoardFrame::artReady() const {
    const qreal dpr = devicePixelRatioF();
    const QSize pixels = (QSizeF(size()) * dpr).toSize();
    if (art_.size() == pixels && art_.devicePixelRatio() == dpr && artFlipped_ == flipped_) return true;
    return artCache().find(woodArtKey(pixels, dpr, flipped_)).has_value();
}

void XiangqiWoodBoardFrame::resizeEvent(QResizeEvent*) {
    if (!builder_) return;
    QWidget* w = builder_(grid(), this);
    if (w) {
        if (w->parentWidget() != this) w->setParent(this);
        w->setGeometry(rect());
        w->raise();
        w->show();
    }
    if (layer_ && layer_ != w) layer_->deleteLater();
    layer_ = w;
}

// The art changes only with the size or the side: made once, on a worker,
// and copied after. Until it comes, the board is a plain box of its wood's
// colour under the pieces.
void XiangqiWoodBoardFrame::paintEvent(QPaintEvent*) {
    const qreal dpr = devicePixelRatioF();
    const QSize pixels = (QSizeF(size()) * dpr).toSize();
    auto current = [&] { return art_.size() == pixels && art_.devicePixelRatio() == dpr && artFlipped_ == flipped_; };
    if (!current()) {
        const QString key = woodArtKey(pixels, dpr, flipped_);
        if (std::optional<QImage> shared = artCache().find(key)) {
            art_ = *shared;
            artFlipped_ = flipped_;
        } else if (!pixels.isEmpty()) {
            auto& waiting = woodArtWaiting();
            const bool started = waiting.contains(key);
            waiting[key].append(QPointer<QWidget>(this));
            if (!started) {
                workPool().start([key, area = size(), dpr, flipped = flipped_] {
                    artCache().insert(key, woodFrameArt(area, dpr, flipped));
                    QMetaObject::invokeMethod(QCoreApplication::instance(), [key] {
                        for (const QPointer<QWidget>& frame : woodArtWaiting().take(key))
                            if (frame) frame->update();
                    });
                });
            }
        }
    }
    QPainter p(this);
    if (current()) {
        p.drawImage(QPointF(0, 0), art_);
        return;
    }
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor::fromRgba(woodTone.load()));
    p.drawRoundedRect(boardRect(), 12, 12);
}

// ---- scene ----

BoardScene BoardScene::fromFen(const QString& fen) {
    BoardScene scene;
    const QString placement = fen.section(QLatin1Char(' '), 0, 0);
    const QStringList ranks = placement.split(QLatin1Char('/'));
    for (int row = 0; row < std::min<int>(10, int(ranks.size())); ++row) {
        int col = 0;
        for (QChar ch : ranks[row]) {
            if (ch.isDigit()) {
                col += ch.digitValue();
                continue;
            }
            if (col > 8) break;
            ScenePiece piece;
            piece.red = ch.isUpper();
            piece.letter = normalizePieceLetter(QString(ch));
            piece.faceDown = piece.letter == QLatin1String("u");
            scene.at({row, col}) = piece;
            ++col;
        }
    }
    return scene;
}

namespace {

DisplayCell sceneCell(BoardCell c, bool flipped) { return DisplayCell{displayCol(c.col, flipped), displayRow(c.row, flipped)}; }

// One piece of the scene at its cell, with its offset, scale, squash and opacity.
void paintScenePiece(QPainter& p, BoardCell cell, const ScenePiece& piece, const BoardScene& scene, const GridRect& g,
                     const XiangqiPieceSetV3& set) {
    const double cw = g.cellWidth();
    const bool f = scene.flipped;
    PieceFaceSpec spec;
    spec.letter = piece.shownLetter.isEmpty() ? piece.letter : piece.shownLetter;
    spec.red = piece.red;
    spec.faceDown = piece.shownFaceDown.value_or(piece.faceDown);
    spec.highlight = piece.highlight;
    spec.pieceSet = &set;
    spec.pulse = piece.pulse ? scene.selectionPulse : 0;
    spec.score = piece.score;
    spec.bestScore = scene.bestScore;
    spec.horizontalScale = piece.flipScale;
    const QPointF centre = g.pointOf(cell, f) + piece.offset;
    const bool transformed = piece.scale != 1 || piece.squashX != 1 || piece.squashY != 1;
    if (piece.opacity < 1) p.setOpacity(piece.opacity);
    if (transformed) {
        p.save();
        const QPointF bottom = centre + QPointF(0, cw / 2);
        p.translate(bottom);
        p.scale(piece.squashX, piece.squashY);
        p.translate(-bottom);
        p.translate(centre);
        p.scale(piece.scale, piece.scale);
        p.translate(-centre);
    }
    paintPieceFace(p, centre, cw, spec, scene.art);
    if (transformed) p.restore();
    if (piece.opacity < 1) p.setOpacity(1);
}

// The arrows, kept as one layer while they do not change.
void paintSceneArrows(QPainter& p, const BoardScene& scene, const GridRect& g) {
    const QSizeF gridSize(g.width, g.height);
    auto arrows = std::make_shared<std::vector<DisplayArrow>>();
    QString key = QStringLiteral("%1x%2/%3/").arg(g.width).arg(g.height).arg(scene.arrowProgress);
    for (size_t i = 0; i < scene.arrowSquares.size(); ++i) {
        const auto a = sceneCell(scene.arrowSquares[i].first, scene.flipped);
        const auto b = sceneCell(scene.arrowSquares[i].second, scene.flipped);
        const QRgb colour = i < scene.arrowColours.size() ? scene.arrowColours[i] : kArrowGreen;
        arrows->push_back({a.col, a.row, b.col, b.row, colour});
        key += QStringLiteral("%1%2%3%4:%5,").arg(a.col).arg(a.row).arg(b.col).arg(b.row).arg(colour, 0, 16);
    }
    const double dpr = p.device() ? p.device()->devicePixelRatioF() : 1.0;
    static QString cachedKey;
    static QImage cached;
    static QPointF cachedAt;  // top-left of the cached crop, relative to the grid
    if (key != cachedKey || cached.devicePixelRatio() != dpr) {
        // Paint only the arrows' bounding box (plus the soft shadows).
        QRectF bounds;
        for (const DisplayArrow& a : *arrows) {
            const auto sh = MoveArrowsPainter::shapeOf(a, scene.arrowProgress, gridSize);
            if (!sh.visible) continue;
            bounds |= QPolygonF({sh.start, sh.tip, sh.headLeft, sh.headRight}).boundingRect();
        }
        const double pad = 0.12 * g.cellWidth() + 16;
        bounds = bounds.adjusted(-pad, -pad, pad, pad);
        cached = QImage();
        cachedAt = bounds.topLeft();
        if (!bounds.isEmpty()) {
            cached = QImage(QSize(int(std::ceil(bounds.width() * dpr)), int(std::ceil(bounds.height() * dpr))),
                            QImage::Format_ARGB32_Premultiplied);
            cached.fill(Qt::transparent);
            QPainter ap(&cached);
            ap.scale(dpr, dpr);
            ap.translate(-bounds.topLeft());
            MoveArrowsPainter{arrows, scene.arrowProgress}.paint(ap, gridSize);
            ap.end();
            cached.setDevicePixelRatio(dpr);
        }
        cachedKey = key;
    }
    if (!cached.isNull())
        blitImage(p, QRectF(g.left + cachedAt.x(), g.top + cachedAt.y(), cached.width() / dpr, cached.height() / dpr),
                  cached);
}

// Edit mode's delete button above the selected piece at `pt`, of side `side`.
void paintDeleteButton(QPainter& p, QPointF pt, double side) {
    const double b = 0.4 * side;
    const QRectF button(pt.x() - b / 2, pt.y() - side / 2 - b / 3, b, b);
    drawSoftDisc(p, button.center() + QPointF(0, 2), b / 2, 2.5, withOpacity(Qt::black, 0.3));
    p.setPen(QPen(Qt::white, 2));
    p.setBrush(themeToken(Brightness::light, kAppVisualStyle, ThemeToken::errorMark));
    p.drawEllipse(button);
    QPen cross(Qt::white, std::max(1.5, b * 0.1));
    cross.setCapStyle(Qt::RoundCap);
    p.setPen(cross);
    const double a = b * 0.2;
    p.drawLine(button.center() + QPointF(-a, -a), button.center() + QPointF(a, a));
    p.drawLine(button.center() + QPointF(-a, a), button.center() + QPointF(a, -a));
}

}  // namespace

GridRect paintBoardScene(QPainter& p, const QRectF& area, const BoardScene& scene) {
    const BoardStyleSettings& settings = scene.art.style;
    const XiangqiBoardSkinV3& skin = scene.skin ? *scene.skin : XiangqiBoardSkinV3::byId(settings.boardSkinId);
    const XiangqiPieceSetV3& set = scene.pieceSet ? *scene.pieceSet : XiangqiPieceSetV3::byId(settings.pieceSetId);
    const QSizeF box = fitBoardBox(area.size(), 0);
    const QRectF boardArea(area.left() + (area.width() - box.width()) / 2, area.top() + (area.height() - box.height()) / 2,
                           box.width(), box.height());
    prepareColdBoard(skin, set, boardArea.size(), p.device() ? p.device()->devicePixelRatioF() : 1.0);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    const auto layout = paintSkinBoard(p, boardArea, skin, boardLineStyle(scene.boardBg.value_or(settings.boardBg)),
                                       scene.flipped,
                                       scene.roomBelow < 0 ? -1 : scene.roomBelow + area.bottom() - boardArea.bottom());
    const GridRect g = layout.grid;
    const bool f = scene.flipped;
    auto disp = [f](BoardCell c) { return sceneCell(c, f); };
    const QSizeF gridSize(g.width, g.height);

    // Grid layers.
    p.save();
    p.translate(g.left, g.top);
    if (scene.selected) {
        const auto d = disp(*scene.selected);
        SelectedSquarePainter{d.col, d.row, scene.selectionPulse}.paint(p, gridSize);
    }
    if (scene.lastFrom && scene.lastTo && !scene.editMode)
        LastMoveHighlightPainter{disp(*scene.lastFrom), disp(*scene.lastTo), scene.lastMoveProgress, scene.inCheck}
            .paint(p, gridSize);
    if (scene.impact) {
        const auto d = disp(*scene.impact);
        CaptureImpactPainter{d.col, d.row, scene.impactProgress}.paint(p, gridSize);
    }
    // Marks on occupied squares (the checked general, capture targets) have
    // the radius of a piece, so they go over the pieces, below the dragged one.
    LegalMoveTargetsPainter quietTargets, captureTargets;
    if (!scene.editMode)
        for (const BoardCell& t : scene.targets) {
            LegalMoveTargetsPainter& layer = scene.at(t) ? captureTargets : quietTargets;
            layer.targets.append(disp(t));
            if (scene.at(t)) layer.captures.insert(disp(t));
        }
    quietTargets.progress = captureTargets.progress = scene.selectionPulse;
    quietTargets.paint(p, gridSize);
    if (scene.dropTarget) {
        const auto d = disp(*scene.dropTarget);
        DropTargetPainter{d.col, d.row, scene.selectionPulse}.paint(p, gridSize);
    }
    p.restore();

    // Pieces, row-major, the dragged one last.
    const double cw = g.cellWidth();
    for (int row = 0; row < 10; ++row)
        for (int col = 0; col < 9; ++col) {
            const BoardCell cell{row, col};
            if (scene.dragSource && *scene.dragSource == cell) continue;
            if (const auto& piece = scene.at(cell)) paintScenePiece(p, cell, *piece, scene, g, set);
        }
    p.save();
    p.translate(g.left, g.top);
    if (scene.checkedGeneral && !scene.editMode) {
        const auto d = disp(*scene.checkedGeneral);
        CheckWarningPainter{d.col, d.row, scene.checkPulse}.paint(p, gridSize);
    }
    captureTargets.paint(p, gridSize);
    p.restore();
    if (scene.dragSource)
        if (const auto& piece = scene.at(*scene.dragSource)) paintScenePiece(p, *scene.dragSource, *piece, scene, g, set);

    // Arrows, kept as one layer while they do not change.
    if (!scene.arrowSquares.empty() && !scene.editMode) paintSceneArrows(p, scene, g);
    // Edit-mode delete button above the selected piece.
    if (scene.showDeleteButton && scene.selected) paintDeleteButton(p, g.pointOf(*scene.selected, f), 1.035 * cw);
    // Piece score labels while nothing is selected or dragged, on the rim: inside the box they hid
    // the top of the glyph.
    if (!scene.selected && !scene.dragSource) {
        for (auto it = scene.pieceScores.constBegin(); it != scene.pieceScores.constEnd(); ++it)
            if (const auto cell = cellFromSquareText(it.key()))
                paintScoreLabel(p, g.labelBox(*cell, f), it.value(), scene.bestScore, ScoreLabelPlace::onTopEdge);
    }
    // Move score labels on the targets of the selected or dragged piece.
    if (const auto source = scene.moveLabelSource ? scene.moveLabelSource : scene.selected) {
        for (const BoardCell& t : scene.targets) {
            auto it = scene.moveScores.constFind(squareText(*source) + '-' + squareText(t));
            if (it != scene.moveScores.constEnd())
                paintScoreLabel(p, g.labelBox(t, f), *it, scene.bestScore, ScoreLabelPlace::onTopEdge);
        }
    }
    p.restore();
    return g;
}

}  // namespace pelvaro

#include "moc_board_frames.cpp"
