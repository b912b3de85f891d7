#pragma once

#include "core/app_colors.h"
#include "core/provider_container.h"
#include "core/theme_storage.h"

#include <QObject>

#include <functional>
#include <memory>
#include <optional>

namespace pelvaro {

class ThemeController;

enum class ThemeMode { system, light, dark };

QString themeModeName(ThemeMode mode);
// "light" and "dark" name their modes; anything else, or nothing, is system.
ThemeMode themeModeFromStored(const std::optional<QString>& stored);

// The theme mode chosen on the settings screens, stored under "settings.theme_mode".
class ThemeModeNotifier : public QObject {
    Q_OBJECT
public:
    // With no initial mode it starts at system and reads the stored one.
    ThemeModeNotifier(std::shared_ptr<TextSettings> store, std::optional<ThemeMode> initial = std::nullopt,
                      QObject* parent = nullptr);

    ThemeMode mode() const { return mode_; }
    // Replaces the state at once, then stores it.
    void setThemeMode(ThemeMode mode);

signals:
    void changed(pelvaro::ThemeMode mode);

private:
    std::shared_ptr<TextSettings> store_;
    ThemeMode mode_ = ThemeMode::system;
};

// The operating system's preferred brightness, asynchronously: the desktop
// portal's colour scheme on Linux, AppsUseLightTheme on Windows, light when
// neither answers.
using SystemBrightnessProbe = std::function<void(std::function<void(Brightness)> done)>;
SystemBrightnessProbe defaultSystemBrightnessProbe();
// Reads the portal's "color-scheme" answer (1 prefers dark, 2 light).
std::optional<Brightness> brightnessFromPortalReply(const QString& reply);

// Makes the theme mode drive the controller's brightness: light and dark set
// it, system follows the OS. The controller then stores "theme_brightness".
class ThemeModeBinding : public QObject {
    Q_OBJECT
public:
    ThemeModeBinding(ThemeModeNotifier* modes, ThemeController* theme, SystemBrightnessProbe probe,
                     QObject* parent = nullptr);
    // Applies the current mode now (at start, after the stored theme is read).
    void apply();

private:
    ThemeModeNotifier* modes_;
    ThemeController* theme_;
    SystemBrightnessProbe probe_;
    int generation_ = 0;
};

// The theme mode over the LocalStore; start-up overrides it with the mode it read.
inline const Provider<ThemeModeNotifier> themeModeProvider{"themeModeProvider", [](Ref& ref) {
    return std::make_shared<ThemeModeNotifier>(std::make_shared<LocalStoreTextSettings>(ref.read(localStoreProvider)));
}};

}  // namespace pelvaro
