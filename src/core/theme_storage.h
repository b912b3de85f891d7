#pragma once

#include "core/app_colors.h"
#include "core/local_store.h"
#include "core/visual_style.h"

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

// The app's LocalStore ("settings." keys; opens the store on every call).
class LocalStoreTextSettings : public TextSettings {
public:
    explicit LocalStoreTextSettings(std::shared_ptr<LocalStore> store) : store_(std::move(store)) {}
    std::optional<QString> getString(const QString& key) override { return store_->getString(key); }
    bool setString(const QString& key, const QString& value) override { return store_->setString(key, value); }

private:
    std::shared_ptr<LocalStore> store_;
};

// The theme store's slot: keeps the opened store after the first success.
class SlotTextSettings : public TextSettings {
public:
    explicit SlotTextSettings(QString tag) : store_(std::move(tag)) {}
    std::optional<QString> getString(const QString& key) override { return store_.getString(key); }
    bool setString(const QString& key, const QString& value) override { return store_.setString(key, value); }

private:
    SlotStore store_;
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
