/*
 * Holds the colour theme, brightness and visual style of one app in memory, announces changes
 * through changed() and saves them through an optional ThemeStorage. A setter changes its field,
 * saves, then emits, so listeners read the new value; load() lays the stored values over the
 * defaults once. setStorage() has to come before load(), because a load without storage still
 * marks the controller as loaded and later calls return at once.
 */
#include "core/theme_controller.h"

#include "core/container_scope.h"

#include <QDebug>

namespace pelvaro {

ThemeController::ThemeController(QObject* parent) : QObject(parent) {}

void ThemeController::setStorage(std::shared_ptr<ThemeStorage> storage) { storage_ = std::move(storage); }

void ThemeController::setBrightness(Brightness brightness) {
    if (brightness == brightness_) return;
    brightness_ = brightness;
    persist();
    emit changed();
}

void ThemeController::toggleBrightness() {
    setBrightness(brightness_ == Brightness::light ? Brightness::dark : Brightness::light);
}

void ThemeController::setThemeColor(AppThemeColor color) {
    if (color == themeColor_) return;
    themeColor_ = color;
    persist();
    emit changed();
}

void ThemeController::load() {
    if (loaded_) return;
    if (storage_) {
        const ThemeStorage::Loaded stored = storage_->loadTheme();
        if (stored.themeColor) themeColor_ = *stored.themeColor;
        if (stored.brightness) brightness_ = *stored.brightness;
    }
    visualStyle_ = kAppVisualStyle;
    if (storage_) storage_->saveVisualStyle(visualStyle_);
    loaded_ = true;
    emit changed();
}

QJsonObject ThemeController::toJson() const {
    return QJsonObject{{QStringLiteral("themeColor"), themeColorStorageKey(themeColor_)},
                       {QStringLiteral("brightness"), brightnessName(brightness_)}};
}

void ThemeController::persist() {
    if (!storage_) return;
    // Both settings go out together, so a colour change writes the brightness again too. A refused
    // write is logged and the new value stays in force.
    if (!storage_->saveTheme(brightness_, themeColor_))
        qWarning().noquote() << "❌ Error saving theme settings to storage: the store refused the write";
}

ThemeController* themeControllerOf(const QObject* context) {
    ProviderContainer* container = containerOf(context);
    return container ? container->read(themeControllerProvider).get() : nullptr;
}

AppVisualStyle visualStyleOf(const QObject* context) {
    const ThemeController* theme = themeControllerOf(context);
    return theme ? theme->visualStyle() : kAppVisualStyle;
}

}  // namespace pelvaro

#include "moc_theme_controller.cpp"
