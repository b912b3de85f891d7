#pragma once

// The app's key-value settings on QSettings (an INI file in the app's data
// directory). Tokens and credentials never go here: they live in secure storage.

#include "core/provider_container.h"

#include <QSettings>
#include <QString>

#include <memory>
#include <optional>

namespace pelvaro {

class LocalStore {
public:
    // The directory of the settings file; tests point it at a temporary directory.
    // An empty text restores the app's data directory.
    static void setDefaultDirectory(const QString& directory);
    static QString defaultDirectory();
    static QString fileName() { return QStringLiteral("settings.ini"); }

    // A store on the default directory, or on the given one.
    explicit LocalStore(QString directory = {});
    virtual ~LocalStore() = default;

    QString directory() const;
    QString filePath() const;

    // The key-value store, or none when it cannot be opened (the failure is
    // printed as "LocalStore: …"). Every call tries again.
    std::unique_ptr<QSettings> prefs() const;

    std::optional<QString> getString(const QString& key) const;
    bool setString(const QString& key, const QString& value);

    // Booleans are stored as "true" or "false"; anything else reads as none.
    std::optional<bool> getBool(const QString& key) const;
    bool setBool(const QString& key, bool value);

    // Whole numbers as decimal text; a text that is not one reads as none.
    std::optional<qint64> getInt(const QString& key) const;
    bool setInt(const QString& key, qint64 value);

    std::optional<double> getDouble(const QString& key) const;
    bool setDouble(const QString& key, double value);

    bool contains(const QString& key) const;
    bool remove(const QString& key);

protected:
    // The log prefix of open failures ("LocalStore: ").
    virtual QString tag() const { return QStringLiteral("LocalStore"); }

private:
    bool write(const QString& key, const QString& value);

    QString directory_;
};

// A store that keeps the opened settings in a process-wide slot after the first
// success (the theme and home stores work this way); a failed open is retried on
// the next use. Opening failures print "<tag>: …".
class SlotStore {
public:
    explicit SlotStore(QString tag) : tag_(std::move(tag)) {}
    // The shared settings, or nullptr when the store cannot be opened.
    QSettings* prefs();
    // Drops every slot (tests that change the default directory).
    static void resetAllSlots();

    std::optional<QString> getString(const QString& key);
    bool setString(const QString& key, const QString& value);
    std::optional<qint64> getInt(const QString& key);
    bool setInt(const QString& key, qint64 value);

private:
    QString tag_;
};

inline const Provider<LocalStore> localStoreProvider{"localStoreProvider",
                                                     [](Ref&) { return std::make_shared<LocalStore>(); }};

}  // namespace pelvaro
