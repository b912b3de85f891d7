#pragma once

#include "core/provider_container.h"
#include "core/theme_storage.h"

#include <QObject>
#include <QString>

#include <memory>
#include <optional>

namespace pelvaro {

// A language code with a deprecated IANA subtag replaced by its preferred
// value ("iw" -> "he", "in" -> "id", "mo" -> "ro", ...); others unchanged.
QString canonicalLanguageCode(const QString& code);
// The language part of a locale name such as "en_GB", "vi-VN" or "en".
QString languageOfLocaleName(const QString& localeName);

// Supported languages in order: "en", then "vi".
const QStringList& supportedLanguages();
bool isSupportedLanguage(const QString& localeName);
// The language the app speaks for a chosen locale, or for the system's when
// none is chosen: a supported language, else the first supported one.
QString resolveLanguage(const std::optional<QString>& chosen, const QString& systemLocaleName);

// The canonical, lower-cased language in force: "vi", "en" and "zh" pass,
// every other code gives "vi" (appLanguageCode) or none (appLanguageCodeOrNull).
QString appLanguageCode(const QString& localeName);
std::optional<QString> appLanguageCodeOrNull(const QString& localeName);

// A text as a search compares it: case-folded, without diacritics, "đ" as "d",
// so "viet" finds "Việt Nam" and "aland" finds "Åland".
QString searchFolded(const QString& text);

// The chosen locale (a language code), or none to follow the system's.
// Stored under "settings.locale" as the canonical code, "" for none.
class LocaleNotifier : public QObject {
    Q_OBJECT
public:
    // With no initial locale the stored one is read once.
    LocaleNotifier(std::shared_ptr<TextSettings> store, std::optional<QString> initial = std::nullopt,
                   QObject* parent = nullptr);

    std::optional<QString> locale() const { return locale_; }
    void setLocale(std::optional<QString> locale);
    void load();

signals:
    void changed();

private:
    std::shared_ptr<TextSettings> store_;
    std::optional<QString> locale_;
};

// The chosen locale over the LocalStore; start-up overrides it with the locale it read.
inline const Provider<LocaleNotifier> localeProvider{"localeProvider", [](Ref& ref) {
    return std::make_shared<LocaleNotifier>(std::make_shared<LocalStoreTextSettings>(ref.read(localStoreProvider)));
}};

}  // namespace pelvaro
