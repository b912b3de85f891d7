#pragma once

#include "app/app_colors.h"
#include "app/visual_style.h"

#include <QHash>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace pelvaro {

// String access to the key-value preferences: reads give none when the key is
// absent or the store cannot be opened; writes answer false then.
class TextSettings {
public:
    virtual ~TextSettings() = default;
    virtual std::optional<QString> getString(const QString& key) = 0;
    virtual bool setString(const QString& key, const QString& value) = 0;
};

// Text settings kept in memory only (tests, and when no store can be opened).
class MemoryTextSettings : public TextSettings {
public:
    std::optional<QString> getString(const QString& key) override;
    bool setString(const QString& key, const QString& value) override;
    bool failWrites = false;
    QHash<QString, QString> values;
};

// Text settings in the platform's preferences file.
class PreferencesTextSettings : public TextSettings {
public:
    PreferencesTextSettings();
    std::optional<QString> getString(const QString& key) override;
    bool setString(const QString& key, const QString& value) override;
};

// The stored colour theme, brightness and visual style ("theme_color",
// "theme_brightness", "visual_style").
class ThemeStorage {
public:
    explicit ThemeStorage(std::shared_ptr<TextSettings> settings);

    struct Loaded {
        std::optional<AppThemeColor> themeColor;
        std::optional<Brightness> brightness;
    };
    Loaded loadTheme() const;
    // True only when both values were stored.
    bool saveTheme(Brightness brightness, AppThemeColor themeColor) const;
    bool saveVisualStyle(AppVisualStyle style) const;

private:
    std::shared_ptr<TextSettings> settings_;
};

}  // namespace pelvaro
