#pragma once

// The reference photo floating over the Studio: a movable panel (at most 61 %
// x 51 % of the page, its photo area of the photo's shape; centred when it
// first appears) with a zoom-and-pan viewer, quarter turns and a see-through
// slider. Only the panel takes input; the page around it stays usable.

#include <QByteArray>
#include <QImage>
#include <QPointer>
#include <QTransform>
#include <QWidget>

#include <functional>

class QLabel;
class QPushButton;
class QSlider;
class QVBoxLayout;
class QVariantAnimation;

namespace pelvaro {

class FadeCover;

// The zoom-and-pan viewer of the overlay's image area.
class StudioPhotoViewer : public QWidget {
    Q_OBJECT
public:
    static constexpr double kMinScale = 0.5;
    static constexpr double kMaxScale = 5.0;

    explicit StudioPhotoViewer(QWidget* parent = nullptr);
    void setImage(QImage image);
    bool hasImage() const { return !image_.isNull(); }
    void setQuarterTurns(int turns);
    void setOpacity(double opacity);
    // Replaced by a uniform scale about the top-left corner (panning dropped).
    void setUniformScale(double scale);
    // The largest axis scale of the transform.
    double currentScale() const;
    QTransform transform() const { return transform_; }

signals:
    // A wheel step or a drag ended.
    void interactionEnded();

protected:
    void paintEvent(QPaintEvent*) override;
    void wheelEvent(QWheelEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;

private:
    QImage image_;
    int turns_ = 0;
    double opacity_ = 1.0;
    QTransform transform_;
    bool dragging_ = false;
    QPointF last_;
};

class StudioReferenceOverlay : public QWidget {
    Q_OBJECT
public:
    static constexpr int kFadeMs = 250;
    // The narrowest panel: its sliders keep a usable length beside a narrow photo.
    static constexpr int kLeastWidth = 280;
    // What a panel grown for a narrow photo leaves of the page above and below it.
    static constexpr int kPageRoom = 16;

    StudioReferenceOverlay(QByteArray bytes, std::function<void()> onClose, QWidget* page);

    // A new photo: position, zoom, opacity and turns stay.
    void setImageBytes(QByteArray bytes);
    // Size from the page and the photo's shape; centred on the first call only.
    void relayout();

    double scale() const { return scale_; }
    double opacity() const { return opacity_; }
    int quarterTurns() const { return turns_; }
    QString scaleLabel() const;
    QString opacityLabel() const;
    void setScale(double value);
    void setOpacityValue(double value);
    void rotateClockwise();
    void rotateCounterClockwise();
    void requestClose();
    bool isClosing() const { return closing_; }
    // The last photo handed in has been decoded (or found undecodable).
    bool decoded() const { return decoded_; }

    StudioPhotoViewer* viewer() const { return viewer_; }
    QWidget* header() const { return header_; }
    QWidget* controls() const { return controls_; }
    QPushButton* closeButton() const { return close_; }
    QSlider* scaleSlider() const { return scaleSlider_; }
    QSlider* opacitySlider() const { return opacitySlider_; }
    QLabel* errorLabel() const { return error_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent*) override;

signals:
    void imageDecoded(bool ok);

private:
    void syncControls();
    // `keepFoot`: the panel's foot stays where it is, else its top-left corner.
    void fit(bool keepFoot);
    // The photo's area within `most`, taller up to `tallest` for a narrow photo.
    QSize photoArea(QSize most, int tallest) const;
    void onViewerInteractionEnded();
    void runFade(bool forward, std::function<void()> done);

    std::function<void()> onClose_;
    QByteArray bytes_;
    bool positioned_ = false;
    // The last drag left the panel partly off the page: a new size does not bring it back.
    bool draggedOff_ = false;
    bool closing_ = false;
    bool decoded_ = false;
    int decodeGeneration_ = 0;
    double scale_ = 1.0;
    double opacity_ = 1.0;
    int turns_ = 0;
    // The photo's size upright (its header's, then the decoded one); invalid when unknown.
    QSize photoSize_;
    QVBoxLayout* col_ = nullptr;
    QWidget* header_ = nullptr;
    QWidget* controls_ = nullptr;
    StudioPhotoViewer* viewer_ = nullptr;
    QWidget* errorBox_ = nullptr;
    QLabel* error_ = nullptr;
    QPushButton* close_ = nullptr;
    QSlider* scaleSlider_ = nullptr;
    QSlider* opacitySlider_ = nullptr;
    QLabel* scaleLabel_ = nullptr;
    QLabel* opacityLabel_ = nullptr;
    QPointer<FadeCover> fadeCover_;
    QVariantAnimation* fade_ = nullptr;
    bool draggingHeader_ = false;
    QPointF dragStart_;
};

}  // namespace pelvaro
