/*
 * Lets the player take or choose a photo, frame it in a square crop and upload the result as the
 * new avatar. Setting or clearing pickedBytes_ and then calling showView moves the sheet between
 * its choice page and its adjust page. Zoom and offset belong to the picker, which pushes each
 * change to the crop view; that view paints the screen and the captured picture with one routine.
 * Confirming runs a chain of futures: compression, upload, profile update. The picker answers once
 * through finished, and showAvatarPicker turns that, or the closing of the layer, into the result
 * of its future.
 */
#include "account/avatar/avatar_picker.h"

#include "services/failure_text.h"
#include "support/future_callbacks.h"

#include "account/avatar/avatar_uploader.h"
#include "account/current_user.h"
#include "account/custom_auth_repo.h"
#include "account/stored_profile.h"
#include "core/app_analytics.h"
#include "core/app_localizations.h"
#include "core/asset_paths.h"
#include "core/theme_controller.h"
#include "shared/media/image_compress_helper.h"
#include "shared/media/image_file_picker.h"
#include "shared/widgets/avatar.h"
#include "shared/widgets/small_painters.h"
#include "shared/widgets/widget_support.h"
#include "shell/popups/loading_service.h"
#include "shell/popups/content_height.h"
#include "shell/popups/modal_layer.h"
#include "shell/popups/notices.h"
#include "shell/popups/sheet_look.h"
#include "shell/theme.h"

#include <QBuffer>
#include <QCamera>
#include <QDebug>
#include <QEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QGestureEvent>
#include <QHBoxLayout>
#include <QImageCapture>
#include <QImageReader>
#include <QLabel>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPinchGesture>
#include <QPromise>
#include <QPushButton>
#include <QSlider>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <array>
#include <cmath>
#include <stdexcept>

namespace pelvaro {

namespace {

void say(const QString& line) { qDebug().noquote() << QStringLiteral("AvatarPicker: ") + line; }

// The error text of a finished future, empty when it holds a value.
template <class T>
QString failureText(QFuture<T>& future, bool* timedOut = nullptr) {
    // waitForFinished rethrows the exception stored in the future, and the catches turn it into
    // text. A future that finished without a result, as a cancelled one does, counts as a failure
    // too. timedOut is written only for an OperationTimeout, so the caller must start it at false.
    try {
        future.waitForFinished();
        if (future.resultCount() == 0) return QStringLiteral("cancelled");
        return {};
    } catch (const OperationTimeout&) {
        if (timedOut) *timedOut = true;
        return QStringLiteral("Operation timed out");
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}

AppVisualStyle styleOf(ProviderContainer& c) { return c.read(visualStyleProvider); }

// A button of the sheet: the sheet's filled choice, or outlined in the accent that reads on the sheet.
void styleSheetButton(QPushButton* button, bool filled) {
    setInk(button, filled ? ThemeToken::themedSheetOnPrimary : ThemeToken::themedSheetAccent);
    setSurface(button, {filled ? ThemeToken::themedSheetPrimary : ThemeToken::themedSheetAccent,
                        filled ? ThemeToken::themedSheetPrimaryEdge : ThemeToken::themedSheetAccent, std::nullopt, 12,
                        filled ? -1.0 : 0.0, -1, QMargins(18, 10, 18, 10)});
}

// Reads the token for the light brightness in every case, so the colour depends on the style alone
// and not on the sheet being dark.
QColor styleTone(AppVisualStyle style, ThemeToken t) { return themeToken(Brightness::light, style, t); }

}  // namespace

// ---------------------------------------------------------------- camera

QFuture<QByteArray> CameraFrameSource::takePhoto(QWidget* parent) {
    // Returns at once; the future later ends with PNG bytes or an exception. The session is a
    // child of parent and owns the camera and the capture, so deleting it frees all three. If
    // parent goes first, the handlers and their hold on the promise go too, and a QPromise
    // destroyed unfinished cancels its future.
    auto promise = std::make_shared<QPromise<QByteArray>>();
    promise->start();
    auto fail = [promise](const QString& text) {
        promise->setException(std::make_exception_ptr(std::runtime_error(text.toStdString())));
        promise->finish();
    };
    const QCameraDevice device = QMediaDevices::defaultVideoInput();
    if (device.isNull()) {
        fail(QStringLiteral("No camera available"));
        return promise->future();
    }
    auto* session = new QMediaCaptureSession(parent);
    auto* camera = new QCamera(device, session);
    auto* capture = new QImageCapture(session);
    session->setCamera(camera);
    session->setImageCapture(capture);
    // Shared by the three handlers below. The first outcome sets it, so a later error or a second
    // picture neither finishes the promise again nor deletes the session twice.
    auto done = std::make_shared<bool>(false);
    QObject::connect(capture, &QImageCapture::imageCaptured, session,
                     [promise, session, done](int, const QImage& frame) {
                         if (std::exchange(*done, true)) return;
                         QByteArray png;
                         QBuffer buffer(&png);
                         buffer.open(QIODevice::WriteOnly);
                         frame.save(&buffer, "PNG");
                         promise->addResult(png);
                         promise->finish();
                         // Deleted later and not at once, because this handler runs inside a
                         // signal of an object the session owns.
                         session->deleteLater();
                     });
    QObject::connect(capture, &QImageCapture::errorOccurred, session,
                     [fail, session, done](int, QImageCapture::Error, const QString& text) {
                         if (std::exchange(*done, true)) return;
                         fail(text);
                         session->deleteLater();
                     });
    QObject::connect(camera, &QCamera::errorOccurred, session,
                     [fail, session, done](QCamera::Error, const QString& text) {
                         if (std::exchange(*done, true)) return;
                         fail(text);
                         session->deleteLater();
                     });
    // A capture asked for before the camera is ready fails, so the shot waits for this signal. It
    // is connected before start() so that the first one is not missed. The signal may come again
    // after a shot; a picture that follows is dropped through done.
    QObject::connect(capture, &QImageCapture::readyForCaptureChanged, session, [capture](bool ready) {
        if (ready) capture->capture();
    });
    camera->start();
    return promise->future();
}

namespace {
// Halving stops before a copy's short side would drop under this.
constexpr int kSmallestLevel = 128;
// Half the size, each pixel the mean of a 2 x 2 block (32-bit formats; the
// mean of premultiplied pixels is premultiplied).
QImage halved(const QImage& source) {
    // Integer division drops an odd last row or column: 5 x 3 becomes 2 x 1. That way the rows 2y
    // and 2y + 1 and the columns 2x and 2x + 1 read below always exist.
    const int w = source.width() / 2, h = source.height() / 2;
    QImage out(w, h, source.format());
    for (int y = 0; y < h; ++y) {
        const auto* a = reinterpret_cast<const quint32*>(source.constScanLine(2 * y));
        const auto* b = reinterpret_cast<const quint32*>(source.constScanLine(2 * y + 1));
        auto* o = reinterpret_cast<quint32*>(out.scanLine(y));
        for (int x = 0; x < w; ++x) {
            // The four source pixels of one block. A channel sums to at most 1020, and the 2 added
            // before the shift rounds the mean: bytes 10, 11, 12 and 13 give (46 + 2) >> 2 = 12.
            const quint32 p[4] = {a[2 * x], a[2 * x + 1], b[2 * x], b[2 * x + 1]};
            // Two channels at a time: 0x00FF00FF lanes hold sums of four bytes without carrying over.
            const quint32 lo = ((p[0] & 0xFF00FF) + (p[1] & 0xFF00FF) + (p[2] & 0xFF00FF) + (p[3] & 0xFF00FF) + 0x20002) >> 2;
            const quint32 hi = (((p[0] >> 8) & 0xFF00FF) + ((p[1] >> 8) & 0xFF00FF) + ((p[2] >> 8) & 0xFF00FF) +
                                ((p[3] >> 8) & 0xFF00FF) + 0x20002) >> 2;
            // The shift by 2 moves the two lowest bits of the upper lane into the gap above the
            // lower one. The masks clear them; without that they would spill into the neighbouring
            // channel when lo and hi are joined.
            o[x] = (lo & 0xFF00FF) | ((hi & 0xFF00FF) << 8);
        }
    }
    return out;
}

// Table-driven CRC-32 as PNG chunks use it. The value is inverted on entry and on exit, so the
// result of one call can be passed as crc to the next to go on over split data. The table is
// filled on the first call and then kept.
quint32 crc32Of(const char* data, qsizetype size, quint32 crc = 0) {
    static const auto table = [] {
        std::array<quint32, 256> t{};
        for (quint32 n = 0; n < 256; ++n) {
            quint32 c = n;
            for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    crc = ~crc;
    for (qsizetype i = 0; i < size; ++i) crc = table[(crc ^ quint8(data[i])) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

// Shifts instead of copying memory, so the order is the same on every host: 258 gives the bytes 00
// 00 01 02.
void appendBigEndian(QByteArray& out, quint32 v) {
    const char b[4] = {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
    out.append(b, 4);
}

// Writes length, type, data and checksum. The length counts the data alone, while the checksum
// covers type and data, which is why start is taken after the length is out. type must hold at
// least four characters. A chunk without data is 12 bytes long.
void appendChunk(QByteArray& out, const char* type, const QByteArray& data) {
    appendBigEndian(out, quint32(data.size()));
    const qsizetype start = out.size();
    out.append(type, 4);
    out.append(data);
    appendBigEndian(out, crc32Of(out.constData() + start, out.size() - start));
}

// An RGB picture as PNG with its rows stored, unfiltered and undeflated: the
// size of the raw pixels, written at memory speed (a deflating coder spends
// most of a capture's time here, and the upload makes a JPEG of it anyway).
QByteArray storedPng(const QImage& rgb) {
    const int w = rgb.width(), h = rgb.height();
    // The bytes of a row that hold pixels, three for each. QImage pads its scan lines to a
    // multiple of four, so rows are copied one by one: a width of 5 uses 15 bytes of a 16-byte
    // line. Copying the image in one piece would put the padding into the picture.
    const qsizetype rowBytes = qsizetype(w) * 3;
    QByteArray raw;
    raw.reserve((rowBytes + 1) * h);
    for (int y = 0; y < h; ++y) {
        raw.append('\0');  // filter: none
        raw.append(reinterpret_cast<const char*>(rgb.constScanLine(y)), rowBytes);
    }
    QByteArray zlib;
    // Each full block of 65535 bytes adds a head of 5 bytes. The spare 16 cover the head of the
    // last partial block, the 2-byte zlib header and the 4-byte checksum, so the buffer need not
    // grow.
    zlib.reserve(raw.size() + raw.size() / 65535 * 5 + 16);
    // The zlib header: deflate with a 32 KB window and no preset dictionary. Read as one number
    // the two bytes must be a multiple of 31, and 0x7801 = 30721 = 31 * 991.
    zlib.append('\x78');
    zlib.append('\x01');
    // The two halves of the Adler-32 sum, which start at 1 and 0 and run over the raw bytes,
    // filter bytes included, not over the block heads.
    quint32 s1 = 1, s2 = 0;
    const auto* bytes = reinterpret_cast<const uchar*>(raw.constData());
    // Cuts the data into stored blocks: 150000 bytes give 65535, 65535 and 18930, and only the
    // last is marked final. The test for at == 0 lets empty data through once, since a deflate
    // stream needs a final block; the break at the end stops that case, where at would stay 0.
    for (qsizetype at = 0; at < raw.size() || at == 0;) {
        const qsizetype len = std::min<qsizetype>(65535, raw.size() - at);
        const bool last = at + len >= raw.size();
        // A stored block gives its length and the one's complement of it, low byte first: 18930 is
        // 0x49F2 and goes out as F2 49, then 0D B6. The cast back to 16 bits is needed because ~
        // works on an int.
        const quint16 n = quint16(len), inverse = quint16(~n);
        const char head[5] = {char(last ? 1 : 0), char(n & 0xFF), char(n >> 8), char(inverse & 0xFF), char(inverse >> 8)};
        zlib.append(head, 5);
        zlib.append(raw.constData() + at, len);
        for (qsizetype i = at; i < at + len;) {
            // Sums stay under 2^32 for 5552 bytes between reductions.
            const qsizetype end = std::min(at + len, i + 5552);
            for (; i < end; ++i) {
                s1 += bytes[i];
                s2 += s1;
            }
            s1 %= 65521;
            s2 %= 65521;
        }
        at += len;
        if (len == 0) break;
    }
    appendBigEndian(zlib, (s2 << 16) | s1);
    QByteArray header;
    appendBigEndian(header, quint32(w));
    appendBigEndian(header, quint32(h));
    // The explicit length keeps the zero bytes, which would end the literal if it were read as a C
    // string.
    header.append("\x08\x02\x00\x00\x00", 5);  // 8 bits, RGB, deflate, no filter set, no interlace
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    png.reserve(zlib.size() + 64);
    // The order is part of the format: the header comes first and the empty end chunk last.
    appendChunk(png, "IHDR", header);
    appendChunk(png, "IDAT", zlib);
    appendChunk(png, "IEND", QByteArray());
    return png;
}

}  // namespace

QColor avatarCropBackground(AppVisualStyle style) {
    return styleTone(style, style == AppVisualStyle::royal ? ThemeToken::styleSurface : ThemeToken::shadow);
}

QColor sheetAccentColor(AppVisualStyle style) { return styleTone(style, ThemeToken::styleSheetAccent); }

QColor onAccentTextColor(AppVisualStyle style) { return styleTone(style, ThemeToken::styleOnAccent); }

// ---------------------------------------------------------------- crop view

AvatarCropView::AvatarCropView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("avatarCropView"));
    // Without this grab Qt sends no pinch gestures to event().
    grabGesture(Qt::PinchGesture);
    setMinimumSize(120, 120);
}

void AvatarCropView::setImage(QImage image) {
    // Keeps the picture and a chain of halved copies, largest first. A 1000 x 600 picture gives
    // short sides of 600, 300 and 150: 300 is still at least 256 and is halved, 150 is not. A null
    // image leaves the list empty, and then only the background is painted.
    levels_.clear();
    if (!image.isNull()) {
        // One format the raster engine draws without converting each frame.
        image = image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
        levels_.push_back(std::move(image));
        while (std::min(levels_.back().width(), levels_.back().height()) >= 2 * kSmallestLevel) {
            levels_.push_back(halved(levels_.back()));
        }
    }
    update();
}

const QImage& AvatarCropView::levelFor(double pixelsAcross) const {
    // Walks from the smallest copy up and takes the first whose short side has the pixels asked
    // for: of 600, 300 and 150 a need of 200 takes 300. If even the full picture is too small, it
    // is used and enlarged. The reference points into levels_, so it holds only until the next
    // setImage.
    if (levels_.empty()) return empty_;
    // The short side is what covers the square.
    for (auto it = levels_.rbegin(); it != levels_.rend(); ++it)
        if (std::min(it->width(), it->height()) >= pixelsAcross) return *it;
    return levels_.front();
}

void AvatarCropView::setFrame(double zoom, QPointF offset) {
    zoom_ = zoom;
    offset_ = offset;
    update();
}

void AvatarCropView::setStyle(AppVisualStyle style, QColor surface, QColor accent) {
    style_ = style;
    surface_ = surface;
    accent_ = accent;
    update();
}

// Draws in a square of the given side with its origin at the painter's. At zoom 1 the short side
// of the picture just covers the square, and offset_ moves it from the centre in the same units as
// side. For a side of 250 a 1000 x 500 picture has a cover of 0.5 and is drawn 500 x 250, starting
// at x = -125.
void AvatarCropView::paintPicture(QPainter& p, qreal side, qreal pixelRatio) const {
    p.fillRect(QRectF(0, 0, side, side), avatarCropBackground(style_));
    if (levels_.empty()) return;
    const QImage& full = levels_.front();
    const qreal cover = side / std::min(full.width(), full.height());
    const qreal w = full.width() * cover * zoom_, h = full.height() * cover * zoom_;
    const QRectF target(side / 2 - w / 2 + offset_.x(), side / 2 - h / 2 + offset_.y(), w, h);
    // The copy is chosen by the pixels really drawn, not by logical units: a side of 250 at zoom 1
    // on a screen with ratio 2 asks for 500.
    const QImage& source = levelFor(side * zoom_ * pixelRatio);
    p.save();
    // The picture is usually larger than the square; without the clip it would cover the widget
    // beside it.
    p.setClipRect(QRectF(0, 0, side, side));
    p.setRenderHint(QPainter::SmoothPixmapTransform, true);
    p.drawImage(target, source);
    p.restore();
}

QImage AvatarCropView::capture() const {
    // Renders the square at twice its logical size, without veil or circle: 250 becomes 500 x 500.
    // The painter is scaled instead of the numbers, so offset_ keeps its meaning. The ratio of 2
    // makes levelFor choose for this output and not for the screen.
    const qreal side = std::min(width(), height());
    QImage out(QSize(qRound(side * 2), qRound(side * 2)), QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    QPainter p(&out);
    p.scale(2, 2);
    paintPicture(p, side, 2);
    p.end();
    return out;
}

QByteArray AvatarCropView::capturePng() const {
    // The square is opaque: RGB without an alpha channel.
    const QImage square = capture().convertToFormat(QImage::Format_RGB888);
    // A view without any size gives a null image. The empty array tells confirmAndUpload that
    // nothing was captured.
    if (square.isNull()) return {};
    return storedPng(square);
}

void AvatarCropView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const qreal side = std::min(width(), height());
    // Centres the square in a widget that is not square itself. capture() takes the same shorter
    // side, so the screen and the saved picture show the same part.
    p.translate((width() - side) / 2, (height() - side) / 2);
    paintPicture(p, side, devicePixelRatioF());
    QColor veil = surface_;
    veil.setAlphaF(style_ == AppVisualStyle::royal ? 0.8 : 0.7);
    CircleCropPainter{accent_, veil}.paint(p, QSizeF(side, side));
}

bool AvatarCropView::event(QEvent* e) {
    if (e->type() == QEvent::Gesture) {
        auto* ge = static_cast<QGestureEvent*>(e);
        if (auto* pinch = static_cast<QPinchGesture*>(ge->gesture(Qt::PinchGesture))) {
            if (pinch->state() == Qt::GestureStarted) emit gestureStarted();
            // The two values are of different kinds: the scale is the total since the pinch began,
            // the movement only the step since the last event. The picker therefore multiplies a
            // saved zoom but adds up the offsets.
            emit gestureUpdated(pinch->totalScaleFactor(), pinch->centerPoint() - pinch->lastCenterPoint());
            return true;
        }
    }
    return QWidget::event(e);
}

void AvatarCropView::mousePressEvent(QMouseEvent* e) {
    lastPoint_ = e->position();
    wheelScale_ = 1.0;
    emit gestureStarted();
}

void AvatarCropView::mouseMoveEvent(QMouseEvent* e) {
    // Dragging is a gesture with a scale of 1, which keeps the zoom saved at the press. lastPoint_
    // moves along with each event, so delta is one step and not the whole way.
    const QPointF delta = e->position() - lastPoint_;
    lastPoint_ = e->position();
    emit gestureUpdated(1.0, delta);
}

void AvatarCropView::wheelEvent(QWheelEvent* e) {
    // A wheel notch stands for a pinch step on a desktop.
    emit gestureStarted();
    // The gestureStarted before each notch makes the zoom reached so far the new base, so notches
    // multiply. A notch is an angle of 120 and gives 1.1; two of them give 1.21, and one the other
    // way divides by 1.1. There is no movement, so the offset stays.
    emit gestureUpdated(std::pow(1.1, e->angleDelta().y() / 120.0), QPointF());
}

// ---------------------------------------------------------------- picker

AvatarPicker::AvatarPicker(ProviderContainer& container, QWidget* parent) : QWidget(parent), container_(container) {
    setObjectName(QStringLiteral("avatarPicker"));
    setAttribute(Qt::WA_TranslucentBackground);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(24, 16, 24, 24);
    column->setSpacing(16);
    auto* header = new QHBoxLayout;
    title_ = new QLabel(this);
    title_->setObjectName(QStringLiteral("avatarPickerTitle"));
    title_->setFont(kitTextFont(22, QFont::Bold));
    close_ = new QToolButton(this);
    close_->setObjectName(QStringLiteral("avatarPickerClose"));
    close_->setFont(kitIconFont(24));
    close_->setAutoRaise(true);
    // One button with two roles: on the adjust page it returns to the choice, on the choice page
    // it closes the sheet.
    connect(close_, &QToolButton::clicked, this, [this] { adjusting() ? back() : closePicker(); });
    header->addWidget(close_);
    header->addWidget(title_, 1);
    column->addLayout(header);
    stack_ = new QStackedWidget(this);
    auto* choice = new QWidget;
    auto* adjust = new QWidget;
    // Both pages must be built before showView, refreshPreview or fitInto runs, because these
    // reach into widgets of either page whichever one is showing.
    buildChoice(choice);
    buildAdjust(adjust);
    stack_->addWidget(choice);
    stack_->addWidget(adjust);
    column->addWidget(stack_, 1);
    container_.listen(currentUserProvider, this, [this](const CurrentUserState&) { refreshPreview(); });
    container_.listen(visualStyleProvider, this, [this](AppVisualStyle) { showView(); });
    container_.listen(appLocalizationsProvider, this, [this](const auto&) { showView(); });
    refreshPreview();
    showView();
}

// A picker destroyed without a choice still answers, with nullopt. After an earlier answer this
// does nothing.
AvatarPicker::~AvatarPicker() { finish(std::nullopt); }

// At most 95 % of the window, as high as the view shown needs, so a tall
// window leaves no empty band above and below it.
void AvatarPicker::fitInto(QSize window) {
    // Kept so that showView can fit the sheet again when its page or texts change.
    fittedFor_ = window;
    const int width = std::min(int(window.width() * 0.95), 2000), most = std::min(int(window.height() * 0.95), 2500);
    // The crop takes 45 % of the height allowed, but no more than the width less the 24 pixel
    // margins on both sides, and no more than 1000. A window of 1000 x 800 gives a width of 950, a
    // height limit of 760 and a side of 342.
    const int side = std::min({int(most * 0.45), width - 48, 1000});
    // In a tiny window side can fall below zero, hence the 1. The crop view is sized before the
    // page is measured, because its height is part of that page's.
    crop_->setFixedSize(QSize(1, 1) * std::max(side, 1));
    const QMargins m = layout()->contentsMargins();
    const int inner = width - m.left() - m.right();
    const int header = layout()->itemAt(0)->sizeHint().height();
    const int page = contentHeight(stack_->currentWidget(), inner);
    setFixedSize(width, std::min(most, m.top() + header + layout()->spacing() + page + m.bottom()));
}

QSize AvatarPicker::sizeHint() const {
    // After fitInto the minimum and maximum agree, and that fixed size is the hint. Before that
    // the layout's own hint applies.
    return minimumSize() == maximumSize() ? minimumSize() : QWidget::sizeHint();
}

void AvatarPicker::buildChoice(QWidget* page) {
    auto* column = new QVBoxLayout(page);
    column->setSpacing(20);
    column->addStretch(1);
    // Only holds a place of 220 x 220 in the layout. The picker's paintEvent draws the avatar
    // there, in its own coordinates.
    preview_ = new QWidget(page);
    preview_->setObjectName(QStringLiteral("avatarPickerPreview"));
    preview_->setFixedSize(220, 220);
    column->addWidget(preview_, 0, Qt::AlignHCenter);
    camera_ = new QPushButton(page);
    camera_->setObjectName(QStringLiteral("avatarPickerCamera"));
    gallery_ = new QPushButton(page);
    gallery_->setObjectName(QStringLiteral("avatarPickerGallery"));
    for (auto* b : {camera_, gallery_}) {
        b->setMinimumWidth(280);
        b->setFont(kitTextFont(16, QFont::Bold));
        b->setCursor(Qt::PointingHandCursor);
        column->addWidget(b, 0, Qt::AlignHCenter);
    }
    connect(camera_, &QPushButton::clicked, this, &AvatarPicker::pickFromCamera);
    connect(gallery_, &QPushButton::clicked, this, &AvatarPicker::pickFromGallery);
    column->addStretch(1);
}

void AvatarPicker::buildAdjust(QWidget* page) {
    auto* column = new QVBoxLayout(page);
    column->setSpacing(14);
    crop_ = new AvatarCropView(page);
    column->addWidget(crop_, 1, Qt::AlignHCenter);
    // The crop view reports gestures but never changes its own frame. The picker works out and
    // limits the zoom, then sends the frame back through applyFrame.
    connect(crop_, &AvatarCropView::gestureStarted, this, &AvatarPicker::beginGesture);
    connect(crop_, &AvatarCropView::gestureUpdated, this, &AvatarPicker::updateGesture);
    auto* zoomRow = new QHBoxLayout;
    zoomOut_ = new QToolButton(page);
    zoomOut_->setObjectName(QStringLiteral("avatarZoomOut"));
    zoomIn_ = new QToolButton(page);
    zoomIn_->setObjectName(QStringLiteral("avatarZoomIn"));
    slider_ = new QSlider(Qt::Horizontal, page);
    slider_->setObjectName(QStringLiteral("avatarZoomSlider"));
    // Hundredths of the zoom, so the slider is continuous enough.
    slider_->setRange(qRound(kAvatarMinZoom * 100), qRound(kAvatarMaxZoom * 100));
    for (auto* b : {zoomOut_, zoomIn_}) {
        b->setFont(kitIconFont(22));
        b->setAutoRaise(true);
    }
    zoomOut_->setText(kitIconGlyph(0xe15b));
    zoomIn_->setText(kitIconGlyph(0xe145));
    connect(zoomOut_, &QToolButton::clicked, this, [this] { setZoom(zoom_ - 0.1); });
    connect(zoomIn_, &QToolButton::clicked, this, [this] { setZoom(zoom_ + 0.1); });
    // sliderMoved comes from dragging the handle and not from setValue, so the slider following a
    // new zoom does not call back here. A value of 150 is a zoom of 1.5.
    connect(slider_, &QSlider::sliderMoved, this, [this](int v) { setZoom(v / 100.0); });
    zoomRow->addWidget(zoomOut_);
    zoomRow->addWidget(slider_, 1);
    zoomRow->addWidget(zoomIn_);
    column->addLayout(zoomRow);
    auto* actions = new QHBoxLayout;
    reset_ = new QPushButton(page);
    reset_->setObjectName(QStringLiteral("avatarReset"));
    use_ = new QPushButton(page);
    use_->setObjectName(QStringLiteral("avatarUse"));
    for (auto* b : {reset_, use_}) {
        b->setFont(kitTextFont(16, QFont::Bold));
        b->setCursor(Qt::PointingHandCursor);
        actions->addWidget(b, 1);
    }
    connect(reset_, &QPushButton::clicked, this, &AvatarPicker::resetFrame);
    connect(use_, &QPushButton::clicked, this, &AvatarPicker::confirmAndUpload);
    column->addLayout(actions);
}

QString AvatarPicker::title() const {
    return adjusting() ? /*% "Adjust Avatar" */ qtTrId("account_adjust_avatar")
                       : /*% "Choose Avatar" */ qtTrId("account_choose_avatar");
}

void AvatarPicker::showView() {
    // Sets all texts, colours and the page afresh, so it can run again at any time. It is called
    // when the language or the style changes and when a picture is picked or dropped.
    const AppVisualStyle style = styleOf(container_);
    const QColor accent = themeTokenOf(this, ThemeToken::themedSheetAccent);
    title_->setText(title());
    setInk(title_, ThemeToken::themedSheetAccent);
    close_->setText(kitIconGlyph(adjusting() ? 0xe5c4 : 0xe5cd));
    close_->setToolTip(adjusting() ? /*% "Back" */ qtTrId("common_back")
                                   : /*% "Close" */ qtTrId("common_close"));
    setInk(close_, ThemeToken::themedSheetAccent);
    camera_->setText(/*% "Take a photo" */ qtTrId("account_take_photo"));
    gallery_->setText(/*% "Select from gallery" */ qtTrId("account_select_from_gallery"));
    styleSheetButton(camera_, true);
    styleSheetButton(use_, true);
    // Outlined buttons take the accent: it reads on every style's sheet.
    styleSheetButton(gallery_, false);
    styleSheetButton(reset_, false);
    reset_->setText(/*% "Reset" */ qtTrId("common_reset"));
    use_->setText(/*% "Use this" */ qtTrId("account_use"));
    zoomOut_->setToolTip(/*% "Zoom out" */ qtTrId("account_zoom_out"));
    zoomIn_->setToolTip(/*% "Zoom in" */ qtTrId("account_zoom"));
    for (auto* b : {zoomOut_, zoomIn_}) setInk(b, ThemeToken::themedSheetAccent);
    // The slider in the accent, drawn by the control style.
    useSheetControlColors(slider_, accent, accent, themedSheetGround(this));
    // The style's surface is cream in both themes: on the dark sheet the mask takes the sheet's ground, so
    // the photo outside the circle reads dimmed rather than washed out.
    const QColor veil = sheetLook(this).dark                 ? themedSheetGround(this)
                        : style == AppVisualStyle::royal ? styleTone(style, ThemeToken::styleSurface)
                                                         : styleSurfaceColor(style);
    crop_->setStyle(style, veil, accent);
    // The indexes follow the order in which the constructor added the pages: choice first, then
    // adjust.
    stack_->setCurrentIndex(adjusting() ? 1 : 0);
    // Skipped until fitInto has run once, since there is no window size before that. The two pages
    // differ in height, so a change of page needs a new fit, and the layer is told only after the
    // sheet has its new size.
    if (fittedFor_.isValid()) {
        fitInto(fittedFor_);
        if (auto* layer = qobject_cast<ModalLayer*>(parentWidget())) layer->refit();
    }
    applyFrame();
    update();
}

void AvatarPicker::refreshPreview() {
    const auto user = container_.read(currentUserProvider).user();
    const QString url = user ? user->avatarUrl.value_or(QString()) : QString();
    // Each call takes a new number. A web picture that arrives after a later call still carries
    // the old one and is dropped, so a slow load cannot replace a newer avatar.
    const int generation = ++previewGeneration_;
    previewImage_ = QImage();
    previewKind_ = QStringLiteral("placeholder");
    // Without a URL the placeholder set just above stays.
    if (url.isEmpty()) {
    } else if (isBuiltInAvatarUrl(url)) {
        const auto resolved = resolveAvatarUrl(url);
        QImage asset;
        if (resolved && resolved->startsWith(QLatin1String("assets/")))
            asset.load(assetPath(*resolved));
        if (!asset.isNull()) {
            previewImage_ = asset;
            previewKind_ = QStringLiteral("asset");
        }
    } else if (isLocalFileUrl(url)) {
        // Only a file picked here; a server's "file://" URL is never read.
        QImage file;
        if (isAllowedLocalAvatarFile(url)) file.load(url.mid(int(qstrlen("file://"))));
        if (!file.isNull()) {
            previewImage_ = file;
            previewKind_ = QStringLiteral("file");
        }
    } else {
        // The answer may come after the sheet is gone, so the callback tests a guarded pointer
        // before it touches anything.
        QPointer<AvatarPicker> self(this);
        loadWebAvatar(url, 400, this, [self, generation](const QImage& image) {
            if (!self || generation != self->previewGeneration_ || image.isNull()) return;
            self->previewImage_ = image;
            self->previewKind_ = QStringLiteral("web");
            self->preview_->update();
            self->update();
        });
    }
    update();
}

void AvatarPicker::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, true);
    const AppVisualStyle style = styleOf(container_);
    const QColor fill = themedSheetGround(this);
    p.setPen(QPen(styleAccentColor(style), 1.5));
    p.setBrush(fill);
    p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 24, 24);
    // The rest draws the avatar circle, which belongs to the choice page.
    if (adjusting() || !preview_ || !preview_->isVisible()) return;
    // preview_ lies inside the stack, so its corner is mapped into the picker's coordinates before
    // drawing there.
    const QRectF circle(preview_->mapTo(this, QPoint(0, 0)), QSizeF(preview_->size()));
    QPainterPath clip;
    clip.addEllipse(circle);
    p.save();
    p.setClipPath(clip);
    // The style's surface is cream in both themes: on the dark sheet the empty disc is the sheets' field.
    const SheetLook sheet = sheetLook(this);
    p.fillRect(circle, sheet.dark ? sheet.field : styleSurfaceColor(style));
    if (!previewImage_.isNull()) {
        // Fills the circle and lets the clip cut off what sticks out: a 400 x 200 picture is drawn
        // 440 x 220 around the centre of the 220 circle.
        const QSizeF s = QSizeF(previewImage_.size()).scaled(circle.size(), Qt::KeepAspectRatioByExpanding);
        p.drawImage(QRectF(circle.center() - QPointF(s.width() / 2, s.height() / 2), s), previewImage_);
    } else {
        p.setFont(kitIconFont(circle.height() * 0.6));
        p.setPen(styleSecondaryTextColor(style));
        p.drawText(circle, Qt::AlignCenter, kitIconGlyph(0xe7fd));
    }
    p.restore();
    p.setPen(QPen(styleAccentColor(style), 3));
    p.setBrush(Qt::NoBrush);
    // Moved in by half of the 3 pixel pen, so the ring's outer edge meets the circle's and is not
    // cut off.
    p.drawEllipse(circle.adjusted(1.5, 1.5, -1.5, -1.5));
}

void AvatarPicker::snack(const QString& text) {
    NoticeList::add(&container_, AppNotice::create(NoticeLevel::error, text, QStringLiteral("notice_error")));
}

bool AvatarPicker::setPickedBytes(const QByteArray& bytes) {
    QImage image;
    // Decodes before anything is changed: on false the page and the picture picked before stay as
    // they were, and the caller shows the notice.
    if (!image.loadFromData(bytes)) return false;
    pickedBytes_ = bytes;
    crop_->setImage(std::move(image));
    showView();
    return true;
}

void AvatarPicker::pickFromCamera() {
    say(QStringLiteral("Opening camera"));
    QPointer<AvatarPicker> self(this);
    QFuture<QByteArray> shot;
    // Covers a source that throws before it has a future to return. Failures after that arrive in
    // the callback below; both end in the same notice.
    try {
        shot = container_.read(cameraFrameSourceProvider)->takePhoto(this);
    } catch (const std::exception& e) {
        say(QStringLiteral("Camera failed: ") + QString::fromUtf8(e.what()));
        snack(/*% "Could not take the photo" */ qtTrId("account_could_not_take_photo"));
        return;
    }
    whenFinished(shot, this, [self](QFuture<QByteArray> done) {
        if (!self) return;
        // Must come before result(), which rethrows the stored exception and needs a result to be
        // there.
        const QString error = failureText(done);
        if (!error.isEmpty()) {
            self->snack(/*% "Could not take the photo" */ qtTrId("account_could_not_take_photo"));
            return;
        }
        if (!self->setPickedBytes(done.result()))
            self->snack(/*% "The photo could not be read" */ qtTrId("account_photo_could_not_read"));
    });
}

void AvatarPicker::pickFromGallery() {
    say(QStringLiteral("Opening gallery"));
    QPointer<AvatarPicker> self(this);
    auto picked = container_.read(imageFilePickerProvider)->pickImage(window());
    whenFinished(picked, this, [self](QFuture<std::optional<QString>> done) {
        if (!self) return;
        const QString error = failureText(done);
        // A failed picker and a cancelled choice are treated alike: the sheet stays as it is,
        // without a notice.
        if (!error.isEmpty() || !done.result()) return;  // cancelled
        const QString path = *done.result();
        QFile file(path);
        QByteArray bytes;
        if (file.open(QIODevice::ReadOnly)) bytes = file.readAll();
        // A file that cannot be opened leaves bytes empty, so it ends in the same notice as one
        // that is empty or does not decode.
        if (bytes.isEmpty() || !self->setPickedBytes(bytes)) {
            self->snack(/*% "Network error" */ qtTrId("failure_network") + QStringLiteral(": ") +
                        (/*% "cannot read the picture " */ qtTrId("account_cannot_read_picture")) + path);
            return;
        }
        // Entered only after the file has decoded, and under its absolute path. refreshPreview
        // shows a local file only if it is allowed.
        allowLocalAvatarFile(QStringLiteral("file://") + QFileInfo(path).absoluteFilePath());
        say(QStringLiteral("Picked ") + path + QStringLiteral(", ") + QString::number(bytes.size()) + QStringLiteral(" bytes"));
    });
}

void AvatarPicker::back() {
    // The crop view keeps its last picture until the next setPickedBytes; clearing the bytes is
    // enough to leave the page and to make confirmAndUpload do nothing.
    pickedBytes_.reset();
    showView();
}

void AvatarPicker::setZoom(double zoom) {
    zoom_ = std::clamp(zoom, kAvatarMinZoom, kAvatarMaxZoom);
    // 0.3 + 0.1 steps must land on the bounds exactly, not a hair inside.
    zoom_ = std::round(zoom_ * 1e6) / 1e6;
    applyFrame();
}

void AvatarPicker::resetFrame() {
    zoom_ = 1.0;
    offset_ = QPointF();
    applyFrame();
}

void AvatarPicker::beginGesture() { gestureBaseZoom_ = zoom_; }

void AvatarPicker::updateGesture(double scale, QPointF focalDelta) {
    zoom_ = std::clamp(gestureBaseZoom_ * scale, kAvatarMinZoom, kAvatarMaxZoom);
    offset_ += focalDelta;
    applyFrame();
}

void AvatarPicker::applyFrame() {
    crop_->setFrame(zoom_, offset_);
    // The slider follows the zoom silently while blocked, so nothing connected to it can take this
    // for a move by the user.
    const QSignalBlocker block(slider_);
    slider_->setValue(qRound(zoom_ * 100));
}

void AvatarPicker::finish(std::optional<QString> url) {
    // The first answer wins; later calls, the destructor's included, do nothing. The flag is set
    // before the signal goes out, because a slot may close the sheet and so lead back here.
    if (std::exchange(finished_, true)) return;
    emit finished(url);
}

void AvatarPicker::closePicker() { finish(std::nullopt); }

void AvatarPicker::applyAvatar(const QString& url, std::function<void(bool)> done) {
    // The callback holds the container and not this, so the user is updated even if the sheet
    // closes during the request. The container must therefore outlive it.
    ProviderContainer* c = &container_;
    try {
        c->read(authRepositoryProvider)->updateProfile(std::nullopt, std::nullopt, url, [c, done](Result<UserSession> r) {
            if (!r.isOk()) {
                done(false);
                return;
            }
            // An exception while the new user is set counts as a failed update, so the caller gets
            // false and not an exception out of the repository's callback.
            try {
                // The current user follows even when the picker has gone meanwhile.
                c->notifier(currentUserProvider).setUser(CurrentUser::fromSession(r.value()));
                c->invalidate(storedAvatarUrlProvider);
                c->invalidate(storedProfileProvider);
                done(true);
            } catch (...) {
                done(false);
            }
        });
    } catch (...) {
        // Reached when reading the repository or starting the update throws, so that the caller's
        // future still gets an answer.
        done(false);
    }
}

void AvatarPicker::confirmAndUpload() {
    if (!pickedBytes_) return;
    const QString networkError = /*% "Network error" */ qtTrId("failure_network");
    // Taken at once, while the view holds the frame the player confirmed. The steps below work on
    // these bytes and no longer on the view.
    const QByteArray png = crop_->capturePng();
    say(QStringLiteral("Image captured as PNG, size: ") + QString::number(png.size()) + QStringLiteral(" bytes"));
    if (png.isEmpty()) {
        snack(/*% "The picture could not be captured" */ qtTrId("account_picture_could_not_captured"));
        return;
    }
    // The compressor works on files: the PNG goes through a temporary copy.
    auto temp = std::make_shared<QTemporaryDir>();
    // Left empty if there is no temporary directory, and cleared if the file cannot be opened or
    // written in full. An empty path means: upload the PNG without compressing it.
    QString pngPath;
    if (temp->isValid()) {
        pngPath = temp->filePath(QStringLiteral("avatar.png"));
        // Local to this block, so the file is closed and its data written out before the
        // compressor opens it.
        QFile f(pngPath);
        if (!f.open(QIODevice::WriteOnly) || f.write(png) != png.size()) pngPath.clear();
    }
    QPointer<AvatarPicker> self(this);
    ProviderContainer* c = &container_;
    // Runs either at once with the PNG or later from the compressor's callback. It therefore holds
    // copies and checks first that the picker is still there.
    auto upload = [self, c, networkError](QByteArray bytes) {
        if (!self) return;
        const auto user = c->read(currentUserProvider).user();
        const std::optional<QString> userId = user ? std::optional<QString>(user->id) : std::nullopt;
        LoadingOptions uploading;
        uploading.message = /*% "Uploading avatar..." */ qtTrId("account_uploading_avatar");
        auto run = LoadingService::run<QString>(self, [c, bytes, userId] {
            // An upload without a URL becomes an empty string, which the callback below reports as
            // a failed upload.
            return c->notifier(avatarUploaderControllerProvider).upload(bytes, userId).then([](std::optional<AvatarUrl> u) {
                return u ? u->value : QString();
            });
        }, uploading);
        whenFinished(run, self, [self, c, networkError](QFuture<QString> done) {
            if (!self) return;
            bool timedOut = false;
            const QString error = failureText(done, &timedOut);
            // Tested before the general error, because failureText returns a text for a timeout
            // too and the player would get the wrong notice.
            if (timedOut) {
                self->snack(/*% "Upload timed out. Please try again." */ qtTrId("common_upload_timed_out_please_try"));
                return;
            }
            const QString failed = /*% "Upload failed" */ qtTrId("common_upload_failed");
            if (!error.isEmpty()) {
                self->snack(failed + QStringLiteral(": ") + failureMessageFor(error));
                return;
            }
            const QString url = done.result();
            if (url.isEmpty()) {
                self->snack(failed);
                return;
            }
            LoadingOptions applying;
            applying.message = /*% "Updating profile..." */ qtTrId("account_updating_profile");
            auto apply = LoadingService::run<bool>(self, [self, url] {
                // Turns applyAvatar's callback into the future that LoadingService::run takes.
                auto promise = std::make_shared<QPromise<bool>>();
                promise->start();
                auto future = promise->future();
                // The picker may have gone before this runs. A finished future holding false ends
                // the step here; one left open would never complete.
                if (!self) {
                    promise->addResult(false);
                    promise->finish();
                    return future;
                }
                self->applyAvatar(url, [promise](bool ok) {
                    promise->addResult(ok);
                    promise->finish();
                });
                return future;
            }, applying);
            whenFinished(apply, self, [self, c, url, networkError](QFuture<bool> applied) {
                if (!self) return;
                bool late = false;
                const QString applyError = failureText(applied, &late);
                if (late) {
                    self->snack(/*% "Profile update timed out. Please try again." */ qtTrId("account_profile_update_timed_out_please"));
                    return;
                }
                if (!applyError.isEmpty()) {
                    self->snack(networkError + QStringLiteral(": ") + failureMessageFor(applyError));
                    return;
                }
                // A false result is a failed update that came without an exception, so the error
                // text above was empty and this needs its own test.
                if (!applied.result()) {
                    self->snack(/*% "Profile update failed" */ qtTrId("account_profile_update_failed"));
                    return;
                }
                c->read(analyticsProvider)->logProfileChangeAvatar();
                // Answers with the URL the current user now carries, which need not be the one
                // just uploaded. The uploaded one serves when there is no user or the user has no
                // avatar URL.
                self->finish(c->read(currentUserProvider).user() ? c->read(currentUserProvider).user()->avatarUrl.value_or(url)
                                                                  : url);
            });
        });
    };
    if (pngPath.isEmpty()) {
        upload(png);
        return;
    }
    auto compressed = ImageCompressHelper::compressFiles({pngPath}, temp->path());
    // Capturing temp keeps the directory alive while the compressor works in it, as QTemporaryDir
    // deletes its files when the last holder goes.
    whenFinished(compressed, this, [temp, png, upload](QFuture<ImageCompressHelper::Results> done) {
        // Starts as the PNG and is replaced only by a compressed file that could be read and is
        // not empty. A failed compression thus makes the upload larger but does not stop it.
        QByteArray bytes = png;
        if (failureText(done).isEmpty() && !done.result().isEmpty() && done.result().first().second) {
            QFile f(*done.result().first().second);
            if (f.open(QIODevice::ReadOnly)) {
                const QByteArray small = f.readAll();
                if (!small.isEmpty()) bytes = small;
            }
        }
        upload(bytes);
    });
}

// ---------------------------------------------------------------- opening

namespace {
// Keeps the sheet inside its window, also when the window changes size after it opened.
class PickerFit : public QObject {
public:
    // A child of the picker, so it does not outlive it, and Qt drops the filter when this object
    // goes. The host is not owned and may go first, hence the guarded pointer.
    PickerFit(QWidget* host, AvatarPicker* picker) : QObject(picker), host_(host), picker_(picker) {
        // Qt calls the filter installed last first, so the moment of construction decides which
        // filter on the host sees a resize before the others.
        host->installEventFilter(this);
    }
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == host_ && event->type() == QEvent::Resize) fit(host_, picker_);
        // False lets the resize go on to the other filters and to the host itself.
        return false;
    }
    static void fit(const QWidget* host, AvatarPicker* picker) { picker->fitInto(host->size()); }

private:
    QPointer<QWidget> host_;
    AvatarPicker* picker_;
};
}  // namespace

QFuture<std::optional<QString>> showAvatarPicker(ProviderContainer& container, QWidget* context) {
    auto promise = std::make_shared<QPromise<std::optional<QString>>>();
    promise->start();
    QWidget* host = context ? context->window() : nullptr;
    auto* picker = new AvatarPicker(container);
    // Fitted before the layer is built, so the sheet already has its fixed size when the layer
    // takes it over.
    if (host) PickerFit::fit(host, picker);
    ModalLayer::Options options;
    // The sheet takes nearly the whole window: the page behind is shaded deeper
    // than under a small sheet, so its cards show round the edge as ground, not
    // as a light strip above and below.
    QColor shade = themeTokenOf(host, ThemeToken::backdropDim);
    shade.setAlphaF(0.82);
    options.barrier = shade;
    options.dismissible = false;
    options.escapeCloses = true;
    options.label = QStringLiteral("avatar_picker");
    auto* layer = new ModalLayer(host, picker, options);
    layer->setObjectName(QStringLiteral("avatarPickerLayer"));
    // Installed after the layer's own: the sheet takes its new size before the layer places it.
    if (host) new PickerFit(host, picker);
    // The answer comes from the picker's finished or the layer's closed signal, whichever is
    // first. The flag keeps the other from adding a second result to a finished promise.
    auto answered = std::make_shared<bool>(false);
    QPointer<ModalLayer> guard(layer);
    QObject::connect(picker, &AvatarPicker::finished, layer, [promise, answered, guard](const std::optional<QString>& url) {
        if (std::exchange(*answered, true)) return;
        promise->addResult(url);
        promise->finish();
        // By now answered is set, so the closed signal this causes adds nothing. The tests skip a
        // layer that is gone or already closing, as when the picker answers from its destructor.
        if (guard && !guard->isClosing()) guard->close();
    });
    // Closing the layer without an answer, for instance with Escape, gives nullopt, so the
    // caller's future does not stay open.
    QObject::connect(layer, &ModalLayer::closed, layer, [promise, answered](const QVariant&) {
        if (std::exchange(*answered, true)) return;
        promise->addResult(std::nullopt);
        promise->finish();
    });
    layer->open();
    return promise->future();
}

AvatarPicker* openAvatarPicker(QWidget* window) {
    if (!window) return nullptr;
    // Returns the first picker in the window that is not marked as closing. A picker without the
    // "closing" property counts as open, since a missing property reads as false.
    const auto pickers = window->findChildren<AvatarPicker*>();
    for (auto* p : pickers)
        if (!p->property("closing").toBool()) return p;
    return nullptr;
}

}  // namespace pelvaro

#include "moc_avatar_picker.cpp"
