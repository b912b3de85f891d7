#pragma once

#include <QPixmap>
#include <QPointer>
#include <QWidget>

#include <functional>

class QVariantAnimation;

namespace pelvaro {

// Fades a live widget over a still backdrop without an opacity effect, which
// would paint the whole subtree into a buffer on every frame. A cover above
// the widget paints the backdrop with the complementary opacity: backdrop at
// (1 - t) over the widget composes to exactly the widget at opacity t over the
// backdrop, while the widget paints and takes input as usual (the cover lets
// every mouse event through). The cover follows the widget's geometry and
// deletes itself when its animation is deleted (DeleteWhenStopped included).
class FadeCover : public QWidget {
    Q_OBJECT
    Q_PROPERTY(double opacity READ opacity WRITE setOpacity)

public:
    // Paints the backdrop in the cover's (the widget's) coordinates; drawn
    // once per place and size of the cover, it must stay still while it fades.
    using Backdrop = std::function<void(QPainter&)>;

    FadeCover(QWidget* target, Backdrop backdrop);
    ~FadeCover() override;

    QWidget* target() const { return target_; }

    // What the target beneath is seen with: 0 hidden behind the backdrop, 1 as it is.
    double opacity() const { return opacity_; }
    void setOpacity(double opacity);

    // An animation of `opacity` owned by the cover: its duration, curve and
    // end values are the caller's.
    QVariantAnimation* animation() const { return animation_; }

    // What lies behind `target` in its window now, the target left out.
    static QPixmap backdropBehind(QWidget* target);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void follow();
    // The backdrop drawn for the cover's place now, if it moved or is not drawn yet.
    const QPixmap& backdropPicture();

    QWidget* target_;
    Backdrop backdrop_;
    QPixmap cached_;  // the backdrop drawn once for the cover's place
    QRect cachedPlace_;
    double opacity_ = 0;
    QPointer<QVariantAnimation> animation_;
};

}  // namespace pelvaro
