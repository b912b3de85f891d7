/*
 * Keeps settings as text in one INI file, with typed getters and setters that convert to and from
 * that text. LocalStore opens a fresh QSettings for each read or write, while SlotStore keeps one
 * opened QSettings per tag in a map behind a mutex. Both open through openSettings and write
 * through commit, so a setter returns true only when the sync left no error. Changing the default
 * directory empties the map, so that the slots reopen in the new place.
 */
#include "core/local_store.h"

#include "core/structured_logger.h"

#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QStandardPaths>

#include <map>

namespace pelvaro {

namespace {

QString& directoryOverride() {
    static QString directory;
    return directory;
}

QString statusText(QSettings::Status status) {
    switch (status) {
    case QSettings::NoError: return QStringLiteral("no error");
    case QSettings::AccessError: return QStringLiteral("access error");
    case QSettings::FormatError: return QStringLiteral("[format error] the settings file cannot be parsed");
    }
    return QStringLiteral("unknown error");
}

// Opens the INI file in the directory, or prints why it cannot be opened.
std::unique_ptr<QSettings> openSettings(const QString& directory, const QString& tag) {
    const auto fail = [&](const QString& why) {
        consolePrint(tag + QStringLiteral(": key-value store failed to open: ") + why);
        return std::unique_ptr<QSettings>();
    };
    if (directory.isEmpty()) return fail(QStringLiteral("no data directory"));
    QDir dir(directory);
    if (!dir.exists() && !QDir().mkpath(directory)) return fail(QStringLiteral("cannot create ") + directory);
    const QFileInfo info(dir.filePath(LocalStore::fileName()));
    // A missing file passes, as QSettings starts empty and creates it on a write. Only a path that
    // exists but is no file, or cannot be read, is refused.
    if (info.exists() && (!info.isFile() || !info.isReadable()))
        return fail(QStringLiteral("cannot read ") + info.filePath());
    auto settings = std::make_unique<QSettings>(info.filePath(), QSettings::IniFormat);
    // The constructor has already loaded the file, so a parse error shows here and not at the
    // first read.
    if (settings->status() != QSettings::NoError) return fail(statusText(settings->status()));
    return settings;
}

bool commit(QSettings& settings) {
    // setValue reports nothing, so the write is forced out here to learn whether it worked.
    settings.sync();
    return settings.status() == QSettings::NoError;
}

std::optional<QString> readText(QSettings* settings, const QString& key) {
    if (!settings) return std::nullopt;
    const QVariant value = settings->value(key);
    if (!value.isValid()) return std::nullopt;
    // An unquoted comma in a hand-edited file makes QSettings read a list.
    if (value.typeId() == QMetaType::QStringList) return value.toStringList().join(QLatin1Char(','));
    return value.toString();
}

// " 42 " gives 42; "4.5", an empty text or a number beyond 64 bits gives none instead of
// toLongLong's 0.
std::optional<qint64> parseInt(const std::optional<QString>& text) {
    if (!text) return std::nullopt;
    bool ok = false;
    const qint64 value = text->trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

QMutex& slotMutex() {
    static QMutex mutex;
    return mutex;
}

// Stores with equal tags share one entry. Hold slotMutex() while touching the map.
std::map<QString, std::unique_ptr<QSettings>>& openedSlots() {
    static std::map<QString, std::unique_ptr<QSettings>> map;
    return map;
}

}  // namespace

void LocalStore::setDefaultDirectory(const QString& directory) {
    // Set before the reset, so that a slot reopened right after it already uses the new directory.
    directoryOverride() = directory;
    SlotStore::resetAllSlots();
}

QString LocalStore::defaultDirectory() {
    if (!directoryOverride().isEmpty()) return directoryOverride();
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
}

LocalStore::LocalStore(QString directory) : directory_(std::move(directory)) {}

// An empty directory_ is resolved at each call, so a store made before setDefaultDirectory follows
// the change.
QString LocalStore::directory() const { return directory_.isEmpty() ? defaultDirectory() : directory_; }

QString LocalStore::filePath() const { return QDir(directory()).filePath(fileName()); }

std::unique_ptr<QSettings> LocalStore::prefs() const { return openSettings(directory(), tag()); }

std::optional<QString> LocalStore::getString(const QString& key) const {
    const auto settings = prefs();
    return readText(settings.get(), key);
}

bool LocalStore::write(const QString& key, const QString& value) {
    const auto settings = prefs();
    if (!settings) return false;
    settings->setValue(key, value);
    return commit(*settings);
}

bool LocalStore::setString(const QString& key, const QString& value) { return write(key, value); }

std::optional<bool> LocalStore::getBool(const QString& key) const {
    const auto text = getString(key);
    // A missing key gives an empty optional, which equals neither text and ends as none. The match
    // is exact: "True" or "1" is none too.
    if (text == QLatin1String("true")) return true;
    if (text == QLatin1String("false")) return false;
    return std::nullopt;
}

bool LocalStore::setBool(const QString& key, bool value) {
    return write(key, value ? QStringLiteral("true") : QStringLiteral("false"));
}

std::optional<qint64> LocalStore::getInt(const QString& key) const { return parseInt(getString(key)); }

bool LocalStore::setInt(const QString& key, qint64 value) { return write(key, QString::number(value)); }

std::optional<double> LocalStore::getDouble(const QString& key) const {
    const auto text = getString(key);
    if (!text) return std::nullopt;
    bool ok = false;
    const double value = text->trimmed().toDouble(&ok);
    return ok ? std::optional<double>(value) : std::nullopt;
}

// 17 significant digits bring a double back exactly: 0.1 is stored as 0.10000000000000001 and
// reads as 0.1 again.
bool LocalStore::setDouble(const QString& key, double value) { return write(key, QString::number(value, 'g', 17)); }

bool LocalStore::contains(const QString& key) const {
    const auto settings = prefs();
    return settings && settings->contains(key);
}

bool LocalStore::remove(const QString& key) {
    const auto settings = prefs();
    if (!settings) return false;
    // QSettings also removes the keys below this one: "a" takes "a/b" along. Removing an absent
    // key still gives true if the sync succeeds.
    settings->remove(key);
    return commit(*settings);
}

QSettings* SlotStore::prefs() {
    QMutexLocker lock(&slotMutex());
    auto& slot = openedSlots()[tag_];
    // A failed open leaves the entry null, so the next call tries again. The map keeps ownership
    // of what is returned.
    if (!slot) slot = openSettings(LocalStore::defaultDirectory(), tag_);
    return slot.get();
}

void SlotStore::resetAllSlots() {
    QMutexLocker lock(&slotMutex());
    // Destroys the QSettings objects, so pointers obtained from prefs() before this call must not
    // be used after it.
    openedSlots().clear();
}

std::optional<QString> SlotStore::getString(const QString& key) {
    QSettings* settings = prefs();
    if (settings) settings->sync();  // pick up writes made through other stores
    return readText(settings, key);
}

bool SlotStore::setString(const QString& key, const QString& value) {
    QSettings* settings = prefs();
    if (!settings) return false;
    settings->setValue(key, value);
    return commit(*settings);
}

std::optional<qint64> SlotStore::getInt(const QString& key) { return parseInt(getString(key)); }

bool SlotStore::setInt(const QString& key, qint64 value) { return setString(key, QString::number(value)); }

}  // namespace pelvaro
