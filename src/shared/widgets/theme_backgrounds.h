#pragma once

// Full-page backgrounds, the colour-theme picker and the theme demo page.

#include "core/app_colors.h"
#include "core/visual_style.h"

#include <QImage>
#include <QLayout>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <optional>

namespace pelvaro {

class ThemeController;

// The background picture of a visual style and the tint laid over it.
QString themedBackgroundAsset(AppVisualStyle style);
QColor themedBackgroundTint(AppVisualStyle style);

// The style's background picture, blurred (sigma 1.5), under the style's tint.
class ThemedPageBackground : public QWidget {
    Q_OBJECT
public:
    explicit ThemedPageBackground(std::optional<AppVisualStyle> style = std::nullopt, QWidget* parent = nullptr);
    AppVisualStyle style() const;
    QString assetPath() const { return themedBackgroundAsset(style()); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    std::optional<AppVisualStyle> style_;
    QImage blurred_;
};

// "images/background/bg.webp" covering the area under a faint vertical
// gradient; a plain 0xFF140D09 box when the picture cannot be loaded.
class AppBackgroundImage : public QWidget {
    Q_OBJECT
public:
    enum class Overlay { standard, dim };
    explicit AppBackgroundImage(Overlay overlay = Overlay::standard, QWidget* parent = nullptr,
                                QString assetPath = QStringLiteral("images/background/bg.webp"));
    bool hasPicture() const { return !picture_.isNull(); }
    // The picture painted is another size's, stretched, until the size's is decoded.
    bool showsStandIn() const { return standIn_; }
    QSize pictureSize() const;
    static QGradientStops overlayStops(Overlay overlay);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QImage sizedPicture();

    Overlay overlay_;
    QString assetPath_;
    QImage picture_;
    bool painted_ = false;
    bool standIn_ = false;
};

// A row that wraps its items (spacing between items and between rows).
class FlowLayout : public QLayout {
public:
    explicit FlowLayout(QWidget* parent = nullptr, int hSpacing = 16, int vSpacing = 16);
    ~FlowLayout() override;
    void addItem(QLayoutItem* item) override;
    int count() const override { return int(items_.size()); }
    QLayoutItem* itemAt(int index) const override { return items_.value(index); }
    QLayoutItem* takeAt(int index) override;
    Qt::Orientations expandingDirections() const override { return {}; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override { return arrange(QRect(0, 0, width, 0), true); }
    QSize sizeHint() const override { return minimumSize(); }
    QSize minimumSize() const override;
    void setGeometry(const QRect& rect) override;

private:
    int arrange(const QRect& rect, bool testOnly) const;
    QList<QLayoutItem*> items_;
    int hSpacing_, vSpacing_;
};

// A 60 × 60 disc in the theme's primary shade; selected: white ring and a check.
class ColorThemeSwatch : public QWidget {
    Q_OBJECT
public:
    ColorThemeSwatch(AppThemeColor color, bool selected, std::function<void()> onTap, QWidget* parent = nullptr);
    AppThemeColor color() const { return color_; }
    bool isSelected() const { return selected_; }
    QSize sizeHint() const override { return {66, 66}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    AppThemeColor color_;
    bool selected_;
    std::function<void()> onTap_;
};

// The ten colour themes in order, each a swatch above its name.
class ColorThemePicker : public QWidget {
    Q_OBJECT
public:
    ColorThemePicker(AppThemeColor current, std::function<void(AppThemeColor)> onSelected, QWidget* parent = nullptr);
    QList<ColorThemeSwatch*> swatches() const { return swatches_; }

private:
    QList<ColorThemeSwatch*> swatches_;
};

// The developer page "/theme-demo": the current theme, the picker and sample controls.
class ThemeDemoPage : public QWidget {
    Q_OBJECT
public:
    // Without a controller, the one of the container owning `parent` (see containerOf).
    explicit ThemeDemoPage(ThemeController* controller = nullptr, QWidget* parent = nullptr);
    // Glyph of the brightness button: 0xE37A when dark, else 0xE1B0.
    uint brightnessIcon() const;
    QString infoText() const;

private:
    void rebuild();
    QPointer<ThemeController> controller_;
    QWidget* content_ = nullptr;
};

}  // namespace pelvaro
