/*
 * Floats a reference photo over a page in a frame that can be dragged, zoomed, turned and made
 * see-through. setImageBytes() takes a first shape from the photo's header, decodes on a worker
 * pool and hands the result to the viewer on the UI thread, laying the panel out at both points.
 * The overlay holds scale, opacity and turns and pushes them into the viewer; wheel zooming runs
 * the other way, with the viewer's signal making the overlay read the scale back. syncControls()
 * mirrors the state into sliders and labels with signals blocked, so the two directions don't feed
 * each other.
 */
#include "local_play/studio/studio_reference_overlay.h"

#include "core/app_colors.h"
#include "core/scaling.h"
#include "local_play/local_look.h"
#include "shared/widgets/fade_cover.h"
#include "shared/widgets/widget_support.h"
#include "shell/keep_translated.h"
#include "shell/popups/modal_layer.h"
#include "shell/popups/sheet_look.h"
#include "shell/theme.h"
#include "core/work_pool.h"

#include <QBuffer>
#include <QFutureWatcher>
#include <QtConcurrent>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>
#include <QVariantAnimation>
#include <QWheelEvent>

#include <cmath>

namespace pelvaro {

namespace {

constexpr uint kIconImage = 0xE3F4;
constexpr uint kIconDrag = 0xE945;
constexpr uint kIconClose = 0xE5CD;
constexpr uint kIconRotateLeft = 0xE419;
constexpr uint kIconRotateRight = 0xE41A;
constexpr uint kIconZoom = 0xE8FF;
constexpr uint kIconOpacity = 0xE91C;
constexpr uint kIconBroken = 0xE3AD;
// Largest side kept of the decoded photo: enough for a 5x zoom on screen.
constexpr int kDecodeSide = 2400;

// Runs on a pool thread, so it works from its argument alone and touches no widget. Bytes that
// don't decode give a null image, which is how the caller learns of the failure.
QImage decodePhoto(const QByteArray& bytes) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setAutoTransform(true);
    // This is the stored size, before any turn, but the limit is a square and so holds either way
    // up. 6000 x 4000 is read as 2400 x 1600; smaller photos, and formats that give no size in
    // advance, are read at full size.
    const QSize size = reader.size();
    if (size.isValid() && qMax(size.width(), size.height()) > kDecodeSide)
        reader.setScaledSize(size.scaled(kDecodeSide, kDecodeSide, Qt::KeepAspectRatio));
    return reader.read();
}

// The photo's shape as it will be shown (turned upright as its camera says), from its header alone.
QSize photoShape(const QByteArray& bytes) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    QSize size = reader.size();
    // The Rotate90 bit is also set for a 270 degree turn and for the mirrored quarter turns, so
    // one test finds each case where the sides swap: 4000 x 3000 becomes 3000 x 4000. An
    // unreadable header leaves the size invalid, which fit() takes as shape unknown.
    if (size.isValid() && reader.transformation().testFlag(QImageIOHandler::TransformationRotate90)) size.transpose();
    return size;
}

QEasingCurve easeOut() {
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(0, 0), QPointF(0.58, 1), QPointF(1, 1));
    return curve;
}

}  // namespace

// ---- viewer ----

StudioPhotoViewer::StudioPhotoViewer(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("studioPhotoViewer"));
    setAttribute(Qt::WA_NoSystemBackground);
    setCursor(Qt::OpenHandCursor);
}

void StudioPhotoViewer::setImage(QImage image) {
    image_ = std::move(image);
    update();
}

void StudioPhotoViewer::setQuarterTurns(int turns) {
    // C++ keeps the sign in a remainder, so -1 % 4 is -1; adding 4 and reducing again gives 3. The
    // odd-turn test in paintEvent() relies on 0 to 3.
    turns_ = ((turns % 4) + 4) % 4;
    update();
}

void StudioPhotoViewer::setOpacity(double opacity) {
    opacity_ = opacity;
    update();
}

void StudioPhotoViewer::setUniformScale(double scale) {
    transform_ = QTransform::fromScale(scale, scale);
    update();
}

double StudioPhotoViewer::currentScale() const {
    // transform_ is built only from uniform scales and shifts, so both lengths equal the zoom.
    // Shifts lie outside these four terms and quarter turns are applied apart, in paintEvent(), so
    // neither changes the result.
    return std::max(std::hypot(transform_.m11(), transform_.m12()), std::hypot(transform_.m21(), transform_.m22()));
}

void StudioPhotoViewer::paintEvent(QPaintEvent*) {
    if (image_.isNull()) return;
    QPainter p(this);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    p.setOpacity(opacity_);
    // Later painter calls act closer to the image: it is centred and turned first, and the user's
    // zoom and pan then apply in widget coordinates, whatever the turn.
    p.setTransform(transform_);
    const bool sideways = turns_ % 2 == 1;
    // Fitted by the turned shape, then swapped back for `drawn` because the painter itself is
    // rotated. A 300 x 200 image turned once in a 400 x 400 widget fits as 267 x 400, is drawn as
    // 400 x 267, and the rotation stands it upright.
    const QSizeF turned = sideways ? QSizeF(image_.height(), image_.width()) : QSizeF(image_.size());
    const QSizeF fitted = turned.scaled(size(), Qt::KeepAspectRatio);
    p.translate(width() / 2.0, height() / 2.0);
    p.rotate(90.0 * turns_);
    const QSizeF drawn = sideways ? QSizeF(fitted.height(), fitted.width()) : fitted;
    p.drawImage(QRectF(-drawn.width() / 2, -drawn.height() / 2, drawn.width(), drawn.height()), image_);
}

void StudioPhotoViewer::wheelEvent(QWheelEvent* e) {
    const double delta = e->angleDelta().y() != 0 ? e->angleDelta().y() : e->pixelDelta().y();
    if (delta == 0) return;
    const double current = currentScale();
    // The exponential makes equal wheel travel multiply the zoom equally, so a step back undoes a
    // step forward unless a limit cut it. One notch of 120 gives exp(0.6), about 1.82; three from
    // 1.0 would give 6.05 and stop at 5.0.
    const double target = std::clamp(current * std::exp(delta / 200.0), kMinScale, kMaxScale);
    const double factor = target / current;
    // Qt applies the leftmost matrix first, so the zoom comes after the transform so far: shift
    // the pointer's spot to the origin, scale, shift back. That spot stays where it was.
    const QPointF at = e->position();
    // Zoom about the pointer.
    transform_ = transform_ * QTransform::fromTranslate(-at.x(), -at.y()) * QTransform::fromScale(factor, factor) *
                 QTransform::fromTranslate(at.x(), at.y());
    update();
    e->accept();
    emit interactionEnded();
}

void StudioPhotoViewer::mousePressEvent(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton) return;
    dragging_ = true;
    last_ = e->position();
    setCursor(Qt::ClosedHandCursor);
}

void StudioPhotoViewer::mouseMoveEvent(QMouseEvent* e) {
    if (!dragging_) return;
    const QPointF d = e->position() - last_;
    last_ = e->position();
    transform_ = transform_ * QTransform::fromTranslate(d.x(), d.y());
    update();
}

void StudioPhotoViewer::mouseReleaseEvent(QMouseEvent*) {
    if (!dragging_) return;
    dragging_ = false;
    setCursor(Qt::OpenHandCursor);
    emit interactionEnded();
}

// ---- overlay ----

StudioReferenceOverlay::StudioReferenceOverlay(QByteArray bytes, std::function<void()> onClose, QWidget* page)
    : QWidget(page), onClose_(std::move(onClose)) {
    setObjectName(QStringLiteral("studioReferenceOverlay"));
    // The labels and buttons drawn in the sheets' ink, restyled with the theme.
    QList<QLabel*> inked;
    QList<QPushButton*> leads;

    col_ = new QVBoxLayout(this);
    col_->setContentsMargins(2, 2, 2, 2);
    col_->setSpacing(0);

    header_ = new QWidget(this);
    header_->setObjectName(QStringLiteral("overlayHeader"));
    header_->setAttribute(Qt::WA_StyledBackground);
    header_->setCursor(Qt::SizeAllCursor);
    header_->installEventFilter(this);
    auto* headRow = new QHBoxLayout(header_);
    headRow->setContentsMargins(12, 0, 8, 0);
    auto* icon = new QLabel(kitIconGlyph(kIconImage), header_);
    icon->setFont(kitIconFont(20));
    auto* title = keptText(new QLabel(header_), /*% "Studio" */ QT_TRID_NOOP("studio_title"));
    title->setFont(AppFonts::textFont(16, QFont::Bold));
    inked << icon << title;
    auto* grip = new QLabel(kitIconGlyph(kIconDrag), header_);
    grip->setFont(kitIconFont(20));
    close_ = new QPushButton(kitIconGlyph(kIconClose), header_);
    close_->setObjectName(QStringLiteral("overlayClose"));
    close_->setFont(kitIconFont(20));
    close_->setFixedSize(32, 32);
    close_->setCursor(Qt::PointingHandCursor);
    setInk(close_, ThemeToken::onScheme);
    setSurface(close_, {ThemeToken::accentRed, ThemeToken::accentRed, ThemeToken::errorMark, 6, -1, 0});
    headRow->addWidget(icon);
    headRow->addWidget(title);
    headRow->addStretch(1);
    headRow->addWidget(grip);
    headRow->addStretch(1);
    headRow->addWidget(close_);
    col_->addWidget(header_);

    auto* area = new QWidget(this);
    area->setObjectName(QStringLiteral("overlayImageArea"));
    auto* areaLayout = new QVBoxLayout(area);
    areaLayout->setContentsMargins(0, 0, 0, 0);
    viewer_ = new StudioPhotoViewer(area);
    areaLayout->addWidget(viewer_);
    errorBox_ = new QWidget(area);
    auto* errorCol = new QVBoxLayout(errorBox_);
    errorCol->addStretch(1);
    auto* brokenIcon = new QLabel(kitIconGlyph(kIconBroken), errorBox_);
    brokenIcon->setFont(kitIconFont(48));
    error_ = keptText(new QLabel(errorBox_), /*% "Failed to load image" */ QT_TRID_NOOP("studio_image_load_failed"));
    error_->setObjectName(QStringLiteral("overlayImageError"));
    error_->setFont(AppFonts::textFont(14));
    for (QLabel* l : {brokenIcon, error_}) {
        l->setAlignment(Qt::AlignCenter);
        setInk(l, ThemeToken::onScheme, 138 / 255.0);
        errorCol->addWidget(l);
    }
    errorCol->addStretch(1);
    areaLayout->addWidget(errorBox_);
    col_->addWidget(area, 1);

    controls_ = new QWidget(this);
    controls_->setObjectName(QStringLiteral("overlayControls"));
    controls_->setAttribute(Qt::WA_StyledBackground);
    auto* rows = new QVBoxLayout(controls_);
    rows->setContentsMargins(10, 6, 14, 6);
    auto makeRow = [&](uint leadGlyph, const QString& leadName, uint rowGlyph, QSlider*& slider, QLabel*& label,
                       int min, int max, const QString& name) {
        auto* row = new QHBoxLayout;
        auto* lead = new QPushButton(kitIconGlyph(leadGlyph), controls_);
        lead->setObjectName(leadName);
        lead->setFont(kitIconFont(22));
        lead->setFixedSize(40, 40);
        lead->setCursor(Qt::PointingHandCursor);
        leads << lead;
        auto* rowIcon = new QLabel(kitIconGlyph(rowGlyph), controls_);
        rowIcon->setFont(kitIconFont(18));
        slider = new QSlider(Qt::Horizontal, controls_);
        slider->setObjectName(name);
        // Setting the range can lift the slider's value to the minimum and emit valueChanged. The
        // handlers are connected later, so this doesn't set the zoom to 0.5.
        slider->setRange(min, max);
        label = new QLabel(controls_);
        QFont lf = AppFonts::monoFont(14, QFont::Bold);
        label->setFont(lf);
        label->setFixedWidth(56);
        label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        inked << rowIcon << label;
        row->addWidget(lead);
        row->addWidget(rowIcon);
        row->addWidget(slider, 1);
        row->addWidget(label);
        rows->addLayout(row);
        return lead;
    };
    // Slider steps are hundredths and repeat the limits of setScale() and setOpacityValue(): 50 to
    // 500 is 0.5 to 5.0, and 1 to 100 is 0.01 to 1.0.
    QPushButton* left = makeRow(kIconRotateLeft, QStringLiteral("rotateLeft"), kIconZoom, scaleSlider_, scaleLabel_, 50,
                                500, QStringLiteral("scaleSlider"));
    QPushButton* right = makeRow(kIconRotateRight, QStringLiteral("rotateRight"), kIconOpacity, opacitySlider_,
                                 opacityLabel_, 1, 100, QStringLiteral("opacitySlider"));
    col_->addWidget(controls_);
    // The header and the controls are the wood sheets' body, painted with the frame; the zoom slider in ink, opacity in gold.
    for (QLabel* l : inked) setInk(l, ThemeToken::sheetInk);
    setInk(grip, ThemeToken::sheetMutedInk);
    for (QPushButton* b : leads) {
        setInk(b, ThemeToken::sheetInk);
        setBareSurface(b, 20, ThemeToken::woodCardEdge);
    }
    followLookAndLanguage(this, [this] {
        const SheetLook look = sheetLook(this);
        useSheetControlColors(scaleSlider_, look.edge, look.ink);
        useSheetControlColors(opacitySlider_, look.edge, localToken(this, ThemeToken::gold));
        update();
    });

    connect(left, &QPushButton::clicked, this, &StudioReferenceOverlay::rotateCounterClockwise);
    connect(right, &QPushButton::clicked, this, &StudioReferenceOverlay::rotateClockwise);
    connect(close_, &QPushButton::clicked, this, &StudioReferenceOverlay::requestClose);
    connect(scaleSlider_, &QSlider::valueChanged, this, [this](int v) {
        if (scaleSlider_->signalsBlocked()) return;
        setScale(v / 100.0);
    });
    connect(opacitySlider_, &QSlider::valueChanged, this, [this](int v) { setOpacityValue(v / 100.0); });
    connect(viewer_, &StudioPhotoViewer::interactionEnded, this, &StudioReferenceOverlay::onViewerInteractionEnded);

    viewer_->hide();
    errorBox_->hide();
    syncControls();
    setImageBytes(std::move(bytes));  // laid out and placed for the photo's shape
    show();
    raise();
    runFade(true, {});
}

void StudioReferenceOverlay::setImageBytes(QByteArray bytes) {
    bytes_ = std::move(bytes);
    // A camera photo takes a while to decode: off the UI thread, the newest wins.
    const int generation = ++decodeGeneration_;
    // The watcher, a child of the overlay, reports through the event loop on the UI thread, so its
    // handler can't run before this method returns, nor once the overlay is gone. The decoding
    // itself needs nothing of the overlay and may outlive it.
    auto* watcher = new QFutureWatcher<QImage>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher, generation] {
        watcher->deleteLater();
        if (generation != decodeGeneration_) return;
        QImage image = watcher->future().result();
        const bool ok = !image.isNull();
        photoSize_ = image.size();
        viewer_->setImage(std::move(image));
        viewer_->setVisible(ok);
        errorBox_->setVisible(!ok);
        decoded_ = true;
        relayout();
        emit imageDecoded(ok);
    });
    decoded_ = false;
    // The header gives the shape at once, so the panel can take its place before the decode ends.
    // A previous photo stays in the viewer until then.
    photoSize_ = photoShape(bytes_);
    watcher->setFuture(QtConcurrent::run(&workPool(), decodePhoto, bytes_));
    relayout();
}

void StudioReferenceOverlay::relayout() { fit(false); }

void StudioReferenceOverlay::fit(bool keepFoot) {
    QWidget* page = parentWidget();
    if (!page) return;
    const QSize box(qRound(page->width() * 0.61), qRound(page->height() * 0.51));
    // The design heights, but the photo keeps at least half the panel. They scale no further than
    // the width does: a tall window's height factor would stretch the title bar and the slider rows
    // apart; never below what they hold.
    const ScreenScale scale = ScreenScale::forWindow(page->size());
    const int headerNeed = close_->height() + 16;
    const int controlsNeed = std::max(96, controls_->layout()->sizeHint().height());
    // On a 1280 x 800 page the box is 781 x 408, so the header is held between 48 and 68, and the
    // controls to 136 unless their content needs more. With both at those upper limits and a 4
    // pixel frame, 200 of the 408 remain for the photo.
    const int header = std::clamp(int(scale.r(88)), headerNeed, qMax(headerNeed, box.height() / 6));
    const int controls = std::clamp(int(scale.r(240)), controlsNeed, qMax(controlsNeed, box.height() / 3));
    header_->setFixedHeight(header);
    controls_->setFixedHeight(controls);
    const int frame = 2 * col_->contentsMargins().top();
    const int bars = header + controls + frame;
    const QSize area = photoArea(box - QSize(frame, bars), page->height() - 2 * kPageRoom - bars);
    const QSize s = area + QSize(frame, bars);
    if (!positioned_) {
        // Centred once the photo's shape is known, so its first frame is where it stays.
        positioned_ = decoded_ || !photoSize_.isEmpty();
        move((page->width() - s.width()) / 2, (page->height() - s.height()) / 2);
    } else if (keepFoot) {
        // A turn reshapes the panel: its sliders and turn buttons stay under the pointer, unless
        // its title bar would leave the page.
        move(x(), std::max(std::min(y(), kPageRoom), y() + height() - s.height()));
    }
    // The moves above need the old height: at y 100, a turn from 400 to 450 high puts the top at
    // 50, while 500 high stops it at 16. The clamp below needs the new size, so the resize stands
    // between: on a page 1000 wide, a panel at x 700 that becomes 400 wide goes back to 584.
    resize(s);
    // A new size keeps the top-left corner, but not past the page's right or foot: only a drag
    // puts the panel partly off the page.
    if (!draggedOff_)
        move(std::max(std::min(x(), page->width() - kPageRoom - width()), std::min(x(), kPageRoom)),
             std::max(std::min(y(), page->height() - kPageRoom - height()), std::min(y(), kPageRoom)));
}

// Gives all of `most` while the shape is unknown and after a failed decode, when the error text
// takes the area. Only the ratio of photoSize_ counts, so the header's full size and the reduced
// decoded size serve equally.
QSize StudioReferenceOverlay::photoArea(QSize most, int tallest) const {
    if (photoSize_.isEmpty() || (decoded_ && !viewer_->hasImage()) || most.isEmpty()) return most;
    const QSizeF turned = turns_ % 2 ? QSizeF(photoSize_.height(), photoSize_.width()) : QSizeF(photoSize_);
    // The area takes the photo's shape, so no strip of the page stands beside it; the panel is no
    // narrower than its sliders need, and a narrow photo then takes more height where the page has it.
    const QSizeF fitted = turned.scaled(QSizeF(most), Qt::KeepAspectRatio);
    const int width = std::min(most.width(), std::max(qRound(fitted.width()), kLeastWidth));
    // With `most` 700 x 200 and `tallest` 560, a 3000 x 4000 photo fits as 150 x 200, is widened
    // to 280 and so becomes 373 high. A 1600 x 900 one fits as 356 x 200 and stays so. Where
    // `tallest` cuts the height, the viewer still keeps the proportions and leaves bare sides.
    const int height = qRound(width * turned.height() / turned.width());
    return {width, std::min(height, std::max(most.height(), tallest))};
}

QString StudioReferenceOverlay::scaleLabel() const { return QString::number(scale_, 'f', 1) + QStringLiteral("x"); }

QString StudioReferenceOverlay::opacityLabel() const {
    // 0.29 * 100 is 28.999999999999996 in a double, which floor() alone would turn into 28; the
    // tiny addition keeps the 29 the slider shows.
    return QString::number(int(std::floor(opacity_ * 100.0 + 1e-9))) + QStringLiteral("%");
}

void StudioReferenceOverlay::setScale(double value) {
    scale_ = std::clamp(value, StudioPhotoViewer::kMinScale, StudioPhotoViewer::kMaxScale);
    // Replaces the viewer's transform and with it the pan, so onViewerInteractionEnded(), which
    // only learns of a new zoom, sets scale_ directly instead of calling this.
    viewer_->setUniformScale(scale_);
    syncControls();
}

void StudioReferenceOverlay::setOpacityValue(double value) {
    opacity_ = std::clamp(value, 0.01, 1.0);
    viewer_->setOpacity(opacity_);
    syncControls();
}

void StudioReferenceOverlay::rotateClockwise() {
    turns_ = (turns_ + 1) % 4;
    viewer_->setQuarterTurns(turns_);
    fit(true);
}

void StudioReferenceOverlay::rotateCounterClockwise() {
    turns_ = (turns_ + 3) % 4;
    viewer_->setQuarterTurns(turns_);
    fit(true);
}

void StudioReferenceOverlay::onViewerInteractionEnded() {
    const double s = viewer_->currentScale();
    // Drags leave the scale alone and end here. Tiny wheel steps aren't lost: scale_ keeps its old
    // value, so they add up until the difference passes 0.01.
    if (std::abs(s - scale_) <= 0.01) return;
    scale_ = std::clamp(s, StudioPhotoViewer::kMinScale, StudioPhotoViewer::kMaxScale);
    syncControls();
}

void StudioReferenceOverlay::syncControls() {
    // Without the blockers a rounded slider value would return through setScale(): a pointer zoom
    // of 1.822 puts the slider at 182, and setScale(1.82) would throw away the pan.
    const QSignalBlocker a(scaleSlider_), b(opacitySlider_);
    scaleSlider_->setValue(qRound(scale_ * 100));
    opacitySlider_->setValue(qRound(opacity_ * 100));
    scaleLabel_->setText(scaleLabel());
    opacityLabel_->setText(opacityLabel());
}

void StudioReferenceOverlay::requestClose() {
    // A second tap while the fade runs would close twice.
    if (closing_) return;
    // Not reset anywhere, so an overlay closes once. It neither hides nor deletes itself: that is
    // left to onClose_, called when the fade has ended.
    closing_ = true;
    QPointer<StudioReferenceOverlay> guard(this);
    runFade(false, [guard] {
        if (guard && guard->onClose_) guard->onClose_();
    });
}

void StudioReferenceOverlay::runFade(bool forward, std::function<void()> done) {
    // The page beneath, as it is now, drawn over the live overlay.
    const double from = fadeCover_ ? fadeCover_->opacity() : forward ? 0.0 : 1.0;
    // `from` was read before this, so a fade cut short hands its state to the next one. fade_
    // pointed to the old cover's animation and is cleared along with it.
    delete fadeCover_;
    fade_ = nullptr;
    const QPixmap beneath = FadeCover::backdropBehind(this);
    fadeCover_ = new FadeCover(this, [beneath](QPainter& p) { p.drawPixmap(0, 0, beneath); });
    fadeCover_->setOpacity(from);
    fade_ = fadeCover_->animation();
    fade_->setStartValue(from);
    fade_->setEndValue(forward ? 1.0 : 0.0);
    // Only the remaining part is timed, so an interrupted fade keeps its pace: closing at 0.4
    // takes 250 * 0.4 = 100 ms, before animationScale is applied.
    const double share = forward ? 1.0 - from : from;
    fade_->setDuration(int(kFadeMs * share * popupTimingOf(this).animationScale));
    fade_->setEasingCurve(easeOut());
    // After closing, the cover is kept at 0, still showing the page, so the panel doesn't flash up
    // again before onClose_ has acted.
    connect(fade_, &QVariantAnimation::finished, this, [this, forward, done] {
        // Opaque: nothing left to cover.
        if (forward) fadeCover_->deleteLater();
        if (done) done();
    });
    fade_->start();
}

bool StudioReferenceOverlay::eventFilter(QObject* watched, QEvent* event) {
    if (watched == header_) {
        if (event->type() == QEvent::MouseButtonPress) {
            auto* e = static_cast<QMouseEvent*>(event);
            draggingHeader_ = e->button() == Qt::LeftButton;
            // Global coordinates, because the header moves along with the panel: local ones would
            // shift under the pointer with each step.
            dragStart_ = e->globalPosition();
            return true;
        }
        if (event->type() == QEvent::MouseMove && draggingHeader_) {
            auto* e = static_cast<QMouseEvent*>(event);
            const QPointF d = e->globalPosition() - dragStart_;
            dragStart_ = e->globalPosition();
            move(pos() + d.toPoint());
            positioned_ = true;
            // Judged anew at each step, so dragging the panel fully back onto the page lets fit()
            // hold it there again.
            draggedOff_ = !parentWidget() || !parentWidget()->rect().contains(geometry());
            return true;
        }
        if (event->type() == QEvent::MouseButtonRelease) {
            draggingHeader_ = false;
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void StudioReferenceOverlay::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    // The 2 pixel pen runs along the middle of this path, so an inset of 1 keeps its whole width
    // inside the widget, on the margin of 2 that the layout leaves free.
    shape.addRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 14, 14);
    // The image area stays clear: the page shows through it.
    const SheetLook look = sheetLook(this);
    p.save();
    // Rounds the corners of the bands. restore() lifts the clip before the frame is drawn, or it
    // would cut off the outer half of that line.
    p.setClipPath(shape);
    for (const QWidget* band : {static_cast<const QWidget*>(header_), static_cast<const QWidget*>(controls_)})
        if (band && band->isVisible()) p.fillRect(band->geometry(), look.fill);
    p.setPen(QPen(look.edge, 1));
    if (header_) p.drawLine(QPointF(0, header_->geometry().bottom() + 0.5), QPointF(width(), header_->geometry().bottom() + 0.5));
    if (controls_ && controls_->isVisible())
        p.drawLine(QPointF(0, controls_->geometry().top() - 0.5), QPointF(width(), controls_->geometry().top() - 0.5));
    p.restore();
    p.setPen(QPen(look.edge, 2));
    p.setBrush(Qt::NoBrush);
    p.drawPath(shape);
}

}  // namespace pelvaro

#include "moc_studio_reference_overlay.cpp"
