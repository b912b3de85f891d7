#pragma once

// The avatar chooser: the current avatar with "take a photo" and "select from
// gallery", then the adjust view where the picture is framed by hand in a
// circle. "Use this" uploads the square, writes the URL into the profile and
// closes with it; the profile card and the guest brand prompt both open it.

#include "core/provider_container.h"
#include "core/visual_style.h"

#include <QByteArray>
#include <QFuture>
#include <QImage>
#include <QPointF>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>
#include <vector>

class QLabel;
class QPushButton;
class QSlider;
class QStackedWidget;
class QToolButton;

namespace pelvaro {

// One frame of the default camera, PNG-encoded; fails with the camera's error.
class CameraFrameSource {
public:
    virtual ~CameraFrameSource() = default;
    virtual QFuture<QByteArray> takePhoto(QWidget* parent);
};
inline const Provider<CameraFrameSource> cameraFrameSourceProvider{
    "cameraFrameSourceProvider", [](Ref&) { return std::make_shared<CameraFrameSource>(); }};

inline constexpr double kAvatarMinZoom = 0.3;
inline constexpr double kAvatarMaxZoom = 8.0;

// The crop square's background: it ends up in the uploaded picture.
QColor avatarCropBackground(AppVisualStyle style);
// The accent for texts and outlines straight on a style's sheet: the style's
// own accent when it reads there, else a gold (dark sheet) or a darker accent.
QColor sheetAccentColor(AppVisualStyle style);
// The text on a button filled with the style's accent.
QColor onAccentTextColor(AppVisualStyle style);

// The crop square: background, the picture covering it, scaled by the zoom
// about the centre and moved by the offset; the circle guide over it.
class AvatarCropView : public QWidget {
    Q_OBJECT
public:
    explicit AvatarCropView(QWidget* parent = nullptr);
    void setImage(QImage image);
    // The picture at full resolution.
    const QImage& image() const { return levels_.empty() ? empty_ : levels_.front(); }
    // Halved copies of the picture, largest first (the first is the picture):
    // a frame draws from the smallest one that still has a pixel for each of
    // the pixels it fills, so a photo of many megapixels pans as fast as a small one.
    int levelCount() const { return int(levels_.size()); }
    const QImage& levelFor(double pixelsAcross) const;
    void setFrame(double zoom, QPointF offset);
    void setStyle(AppVisualStyle style, QColor surface, QColor accent);
    // The square without the guide, each side twice the logical side.
    QImage capture() const;
    // The capture as PNG (empty when it cannot be encoded).
    QByteArray capturePng() const;
    QSize sizeHint() const override { return {360, 360}; }

signals:
    void gestureStarted();
    // A pinch's total scale since its start, and the focal point's move since the last update.
    void gestureUpdated(double scale, QPointF focalDelta);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void paintPicture(QPainter& p, qreal side, qreal pixelRatio) const;

    std::vector<QImage> levels_;
    QImage empty_;
    double zoom_ = 1.0;
    QPointF offset_;
    AppVisualStyle style_ = AppVisualStyle::classic;
    QColor surface_, accent_;
    QPointF lastPoint_;
    double wheelScale_ = 1.0;
};

class AvatarPicker : public QWidget {
    Q_OBJECT
public:
    explicit AvatarPicker(ProviderContainer& container, QWidget* parent = nullptr);
    ~AvatarPicker() override;

    bool adjusting() const { return pickedBytes_.has_value(); }
    double zoom() const { return zoom_; }
    QPointF offset() const { return offset_; }
    AvatarCropView* cropView() const { return crop_; }
    QString title() const;
    QPushButton* cameraButton() const { return camera_; }
    QPushButton* galleryButton() const { return gallery_; }
    QToolButton* closeButton() const { return close_; }
    QToolButton* zoomOutButton() const { return zoomOut_; }
    QToolButton* zoomInButton() const { return zoomIn_; }
    QPushButton* resetButton() const { return reset_; }
    QPushButton* useButton() const { return use_; }

    void pickFromCamera();
    void pickFromGallery();
    // Sets the picture as a pick would (decoded once); false when it is no image.
    bool setPickedBytes(const QByteArray& bytes);
    void back();
    void setZoom(double zoom);
    void resetFrame();
    // What the crop square's gestures do.
    void beginGesture();
    void updateGesture(double scale, QPointF focalDelta);
    void confirmAndUpload();
    // Closes without a result.
    void closePicker();
    // The size its opener fixed (the modal layer places it by its hint).
    QSize sizeHint() const override;
    // Fixes its size for a window of `window`'s size, and again for each view shown.
    void fitInto(QSize window);

signals:
    // The new avatar URL, or none when closed without one. Emitted once.
    void finished(const std::optional<QString>& url);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void buildChoice(QWidget* page);
    void buildAdjust(QWidget* page);
    void showView();
    void refreshPreview();
    void applyFrame();
    void snack(const QString& text);
    void applyAvatar(const QString& url, std::function<void(bool)> done);
    void finish(std::optional<QString> url);

    ProviderContainer& container_;
    std::optional<QByteArray> pickedBytes_;
    double zoom_ = 1.0;
    QPointF offset_;
    double gestureBaseZoom_ = 1.0;
    bool finished_ = false;
    QString previewKind_ = QStringLiteral("placeholder");
    QImage previewImage_;
    int previewGeneration_ = 0;
    QStackedWidget* stack_ = nullptr;
    QSize fittedFor_;
    QLabel* title_ = nullptr;
    QToolButton* close_ = nullptr;
    QWidget* preview_ = nullptr;
    QPushButton* camera_ = nullptr;
    QPushButton* gallery_ = nullptr;
    AvatarCropView* crop_ = nullptr;
    QToolButton* zoomOut_ = nullptr;
    QToolButton* zoomIn_ = nullptr;
    QSlider* slider_ = nullptr;
    QPushButton* reset_ = nullptr;
    QPushButton* use_ = nullptr;
};

// Opens the picker over `context`'s window with a transparent barrier; the
// future gives the new URL, or none.
QFuture<std::optional<QString>> showAvatarPicker(ProviderContainer& container, QWidget* context);
// The open picker of that window, if any (tests).
AvatarPicker* openAvatarPicker(QWidget* window);

}  // namespace pelvaro
