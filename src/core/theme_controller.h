#pragma once

#include "core/app_colors.h"
#include "core/provider_container.h"
#include "core/theme_storage.h"
#include "core/visual_style.h"

#include <QJsonObject>
#include <QObject>

#include <memory>

namespace pelvaro {

// The chosen colour theme, brightness and visual style of one app (themeControllerProvider).
class ThemeController : public QObject {
    Q_OBJECT
public:
    explicit ThemeController(QObject* parent = nullptr);

    AppThemeColor themeColor() const { return themeColor_; }
    Brightness brightness() const { return brightness_; }
    AppVisualStyle visualStyle() const { return visualStyle_; }
    bool loaded() const { return loaded_; }
    AppColors colors() const { return AppColors(brightness_, themeColor_); }

    // Where the theme settings are saved; without one nothing is persisted.
    void setStorage(std::shared_ptr<ThemeStorage> storage);

    // An equal value changes nothing; otherwise saves and notifies.
    void setBrightness(Brightness brightness);
    void toggleBrightness();
    void setThemeColor(AppThemeColor color);

    // Reads the stored colour theme and brightness once, then fixes the
    // visual style at classic and stores it.
    void load();

    // {"themeColor": storage key, "brightness": "light" | "dark"}
    QJsonObject toJson() const;

signals:
    void changed();

private:
    void persist();

    AppThemeColor themeColor_ = AppThemeColor::green;
    Brightness brightness_ = Brightness::light;
    AppVisualStyle visualStyle_ = kAppVisualStyle;
    bool loaded_ = false;
    std::shared_ptr<ThemeStorage> storage_;
};

// The app's theme; the root gives it its storage and loads it after the first frames.
inline const Provider<ThemeController> themeControllerProvider{
    "themeControllerProvider", [](Ref&) { return std::make_shared<ThemeController>(); }};

// The visual style as the controller held it at the first read; nothing replaces it later.
inline const StateProvider<AppVisualStyle> visualStyleProvider{
    "visualStyleProvider", [](Ref& ref) { return ref.read(themeControllerProvider)->visualStyle(); }};

// The controller of the container that owns `context` (see containerOf); nullptr without one.
ThemeController* themeControllerOf(const QObject* context);
// Its visual style, the app's fixed one without a container.
AppVisualStyle visualStyleOf(const QObject* context);

}  // namespace pelvaro
