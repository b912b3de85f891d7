// The Studio's picture sources: the image file dialog, and the first camera
// in a preview dialog (frames through a video sink, so no video widget
// library is needed). The camera starts asynchronously: nothing here waits.

#include "local_play/studio/xiangqi_create.h"

#include "core/app_colors.h"
#include "core/app_localizations.h"
#include "core/container_scope.h"
#include "shared/media/image_file_picker.h"
#include "shared/widgets/widget_support.h"
#include "shell/popups/modal_layer.h"

#include "shell/theme.h"

#include <QCamera>
#include <QDir>
#include <QHBoxLayout>
#include <QImageCapture>
#include <QLabel>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QPromise>
#include <QPushButton>
#include <QVBoxLayout>
#include <QVideoFrame>
#include <QVideoSink>

#include <memory>

namespace pelvaro {

namespace {

// Shows a modal camera preview and gives a future for the saved picture. The result has no path
// when the user cancels, when saving fails or when the dialog cannot be shown; the second field
// tells the caller that no camera exists.
QFuture<StudioPickedImage> captureFromCamera(QWidget* parent) {
    auto promise = std::make_shared<QPromise<StudioPickedImage>>();
    promise->start();
    auto answer = [promise](StudioPickedImage value) {
        // The first answer wins. A successful shot answers and then closes the dialog, whose
        // closed handler answers again with an empty image; without this check that would add a
        // second result to a finished promise.
        if (promise->future().isFinished()) return;
        promise->addResult(std::move(value));
        promise->finish();
    };
    const QCameraDevice device = QMediaDevices::defaultVideoInput();
    if (device.isNull() || !parent) {
        // A missing camera sets the flag to true, while a missing parent with a camera present
        // gives a plain empty result. Both return a future that is already finished.
        answer(StudioPickedImage{std::nullopt, device.isNull()});
        return promise->future();
    }
    const AppColors colors = AppColors::of(parent);
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("studioCameraDialog"));
    content->setAttribute(Qt::WA_StyledBackground);
    setSurface(content, {colors.isDark() ? ThemeToken::sheetFillEnd : ThemeToken::sheetFill, ThemeToken::sheetFill,
                         std::nullopt, 16, -1, 0});
    content->setFixedSize(560, 480);
    auto* col = new QVBoxLayout(content);
    col->setContentsMargins(16, 16, 16, 16);
    auto* preview = new QLabel(/*% "Opening the camera..." */ qtTrId("local_play_opening_camera"));
    preview->setObjectName(QStringLiteral("cameraPreview"));
    preview->setAlignment(Qt::AlignCenter);
    preview->setMinimumHeight(360);
    setInk(preview, ThemeToken::onScheme, 0.8);
    setSurface(preview, {ThemeToken::shadow, ThemeToken::shadow, std::nullopt, 10, -1, 0});
    col->addWidget(preview, 1);
    auto* row = new QHBoxLayout;
    auto* cancel = new QPushButton(/*% "Cancel" */ qtTrId("common_cancel"));
    auto* shoot = new QPushButton(/*% "Capture" */ qtTrId("local_play_capture"));
    shoot->setProperty("accent", true);
    // Capture stays disabled until QImageCapture reports that it is ready; the
    // readyForCaptureChanged connection below then drives the button.
    shoot->setEnabled(false);
    for (QPushButton* b : {cancel, shoot}) {
        b->setMinimumHeight(44);
        b->setCursor(Qt::PointingHandCursor);
    }
    row->addWidget(cancel, 1);
    row->addWidget(shoot, 2);
    col->addLayout(row);

    ModalLayer::Options options;
    options.label = QStringLiteral("camera");
    auto* layer = new ModalLayer(parent, content, options);
    // The capture objects are children of the layer, so they live as long as the dialog and are
    // freed with it.
    auto* session = new QMediaCaptureSession(layer);
    auto* camera = new QCamera(device, layer);
    auto* capture = new QImageCapture(layer);
    auto* sink = new QVideoSink(layer);
    session->setCamera(camera);
    session->setImageCapture(capture);
    session->setVideoSink(sink);
    QObject::connect(sink, &QVideoSink::videoFrameChanged, preview, [preview](const QVideoFrame& frame) {
        // Frames that cannot be converted are skipped, which leaves the last picture or text in
        // place. The others are fitted inside the label without distortion: a 1280x720 frame in a
        // label 528 wide and at least 360 high becomes 528x297.
        const QImage image = frame.toImage();
        if (image.isNull()) return;
        preview->setPixmap(QPixmap::fromImage(
            image.scaled(preview->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    });
    QObject::connect(capture, &QImageCapture::readyForCaptureChanged, shoot, &QPushButton::setEnabled);
    QObject::connect(shoot, &QPushButton::clicked, capture, [capture, shoot] {
        // Disabled at once so that a second click cannot ask for another shot while this one is
        // being taken.
        shoot->setEnabled(false);
        capture->capture();
    });
    QObject::connect(capture, &QImageCapture::imageCaptured, layer, [answer, layer](int, const QImage& frame) {
        // The layer's address goes into the file name, so two dialogs open at the same time write
        // to different files.
        const QString path = QDir::temp().filePath(QStringLiteral("studio_capture_%1.jpg").arg(qintptr(layer)));
        // The answer is given before close() on the last line of this handler, since the closed
        // handler would otherwise settle the future with an empty image first.
        if (frame.save(path, "JPEG", 95)) answer(StudioPickedImage{path});
        else answer(StudioPickedImage{});
        layer->close();
    });
    // Errors replace the preview with their text and leave both the dialog and the future open;
    // the user ends it with Cancel.
    auto cameraFailed = [preview](const QString& text) { preview->setText(text); };
    QObject::connect(camera, &QCamera::errorOccurred, preview,
                     [cameraFailed](QCamera::Error, const QString& text) { cameraFailed(text); });
    QObject::connect(capture, &QImageCapture::errorOccurred, preview,
                     [cameraFailed](int, QImageCapture::Error, const QString& text) { cameraFailed(text); });
    QObject::connect(cancel, &QPushButton::clicked, layer, [layer] { layer->close(); });
    // Common exit for Cancel, a finished shot and other ways of closing the layer: the camera is
    // released, and the future is settled if no picture did so already.
    QObject::connect(layer, &ModalLayer::closed, layer, [answer, camera](const QVariant&) {
        camera->stop();
        answer(StudioPickedImage{});
    });
    // Opening and starting come after the connections, so an error raised during start already has
    // a handler to show it.
    layer->open();
    camera->start();
    return promise->future();
}

}  // namespace

// Camera requests go to the dialog above, the rest to the file picker. Without a provider
// container around the parent a picker is made on the spot. A dialog left without a choice passes
// through as an image with no path.
QFuture<StudioPickedImage> StudioImagePicker::pick(StudioImageSource source, QWidget* parent) {
    if (source == StudioImageSource::camera) return captureFromCamera(parent);
    ProviderContainer* container = containerOf(parent);
    auto files = container ? container->read(imageFilePickerProvider) : std::make_shared<ImageFilePicker>();
    return files->pickImage(parent).then([](std::optional<QString> path) { return StudioPickedImage{path}; });
}

}  // namespace pelvaro
