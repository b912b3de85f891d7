/*
 * Translates theme settings between enum values and the text a key-value store keeps, and offers a
 * store in memory with the same interface. ThemeStorage asks its TextSettings for each key
 * separately, so a missing or unreadable value leaves just that field empty and the controller
 * keeps its default. Without settings, loading gives an empty result and saving answers false.
 */
#include "core/theme_storage.h"

#include <QDebug>

namespace pelvaro {

std::optional<QString> MemoryTextSettings::getString(const QString& key) {
    auto it = values.constFind(key);
    if (it == values.cend()) return std::nullopt;
    return *it;
}

bool MemoryTextSettings::setString(const QString& key, const QString& value) {
    if (failWrites) return false;
    values.insert(key, value);
    return true;
}

ThemeStorage::ThemeStorage(std::shared_ptr<TextSettings> settings) : settings_(std::move(settings)) {}

ThemeStorage::Loaded ThemeStorage::loadTheme() const {
    Loaded loaded;
    if (!settings_) return loaded;
    if (const auto color = settings_->getString(QStringLiteral("theme_color"))) {
        loaded.themeColor = themeColorFromStorageKey(*color);
        if (!loaded.themeColor)
            qWarning().noquote() << "❌ Error parsing stored theme color: no colour theme named" << *color;
    }
    if (const auto brightness = settings_->getString(QStringLiteral("theme_brightness"))) {
        loaded.brightness = brightnessFromName(*brightness);
        if (!loaded.brightness)
            qWarning().noquote() << "❌ Error parsing stored brightness: no brightness named" << *brightness;
    }
    return loaded;
}

bool ThemeStorage::saveTheme(Brightness brightness, AppThemeColor themeColor) const {
    if (!settings_) return false;
    // Both writes run before their results are joined; calling them inside one && would skip the
    // brightness once the colour was refused.
    const bool colorSaved = settings_->setString(QStringLiteral("theme_color"), themeColorStorageKey(themeColor));
    const bool brightnessSaved = settings_->setString(QStringLiteral("theme_brightness"), brightnessName(brightness));
    return colorSaved && brightnessSaved;
}

bool ThemeStorage::saveVisualStyle(AppVisualStyle style) const {
    if (!settings_) return false;
    // Saved at every start: a stored file is rewritten (and synced) only when it differs.
    const QString key = QStringLiteral("visual_style"), value = visualStyleStorageKey(style);
    // An absent key compares unequal to any text, so a first save goes on to the write.
    if (settings_->getString(key) == value) return true;
    return settings_->setString(key, value);
}

}  // namespace pelvaro
