#pragma once

// Looping Lottie stickers played by rlottie. A sticker's frames are rendered
// once per file and pixel size and shared by every view that shows it, so a
// chat full of the same sticker costs one rendering.

#include <QElapsedTimer>
#include <QImage>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

namespace pelvaro {

// The frames of one animation file at one square pixel size, rendered on first
// use. Process-wide cache: pixels of read-only assets, the same for everyone.
class LottieFrames {
public:
    // None when the file cannot be read or is no animation rlottie accepts.
    static std::shared_ptr<LottieFrames> load(const QString& path, int pixelSize);

    int frameCount() const { return frameCount_; }
    double frameRate() const { return frameRate_; }
    int pixelSize() const { return size_; }
    // The frame shown after `elapsedMs` of looping play.
    int frameAt(qint64 elapsedMs) const;
    const QImage& frame(int index);
    int renderedFrames() const;

private:
    LottieFrames() = default;
    struct Impl;
    std::shared_ptr<Impl> impl_;
    int frameCount_ = 0;
    double frameRate_ = 30;
    int size_ = 0;
};

// Plays an animation in a loop, fitted inside its box and centred.
class LottieView : public QWidget {
    Q_OBJECT
public:
    LottieView(const QString& path, QWidget* parent = nullptr);

    bool isLoaded() const { return loadable_; }
    QString path() const { return path_; }
    int shownFrame() const { return shown_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void timerEvent(QTimerEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void reload();

    QString path_;
    bool loadable_ = false;
    std::shared_ptr<LottieFrames> frames_;
    QElapsedTimer clock_;
    int timer_ = 0;
    int shown_ = -1;
};

// The sticker view of an animation asset, or what `fallback` builds when the
// file cannot be loaded (an empty fallback, or one returning nullptr, leaves
// an empty box). The widget is `size` square.
QWidget* buildLottieEmote(const QString& assetPath, qreal size, std::function<QWidget*()> fallback = {},
                          QWidget* parent = nullptr);

// Whether an animation file can be played (read once and remembered).
bool lottieAssetLoads(const QString& assetPath);

}  // namespace pelvaro
