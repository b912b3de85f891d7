#pragma once

#include "core/provider_container.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <stdexcept>

namespace pelvaro {

// The app's texts in one language, looked up by key (ids of translations/*.ts;
// core/text_translator.h).
class AppLocalizations {
public:
    // The two tables, created once.
    static const AppLocalizations& english();
    static const AppLocalizations& vietnamese();

    // The table for a supported locale ("en", "vi", with any country);
    // throws std::invalid_argument for any other locale.
    static const AppLocalizations& load(const QString& localeName);

    // The table in force: appLocalizationsProvider of the default scope's
    // container; nullptr before the first one is loaded or without a container.
    static const AppLocalizations* current();

    QString languageCode() const { return language_; }
    bool isVietnamese() const { return language_ == QLatin1String("vi"); }

    // The text for a key; the key itself when the table lacks it.
    QString text(const QString& key) const;
    bool contains(const QString& key) const;
    QStringList keys() const;

private:
    explicit AppLocalizations(QString language);
    QString language_;
};

// The Vietnamese text when the Vietnamese table is in force, else the English.
QString pickText(const QString& vietnamese, const QString& english);
// Of data that carries both languages (a bundled file's or the server's fields,
// never the app's own texts, which are qtTrId ids), the one of the app's language.
QString dataInAppLanguage(const QString& vietnamese, const QString& english);
// The key's text in the table in force (English when none is loaded yet).
QString appText(const QString& key);

// The app's title: "Ostravel" with the Vietnamese table or none, "Pelvaro" with English.
// Every screen that names the product shows this (docs/texts.md).
QString appTitle();
QString appTitle(bool vietnamese);  // the same in a language chosen by the caller (the sign-in screens)

// One name for each thing on every screen, in the language in force.
QString hiddenVariantName();         // "Cờ úp" / "Upturned Xiangqi"
QString hiddenVariantName(bool vietnamese);  // the same in a language chosen by the caller
QString sideName(bool red);          // "Đỏ" / "Red", "Đen" / "Black"
QString timeModeName(int timeMode);  // the server's time_mode: 1 bullet, 2 blitz, 3 rapid, 4 classical
// A count as qtTrId's plural argument, kept within int.
int pluralCount(qint64 count);
QString memberCountText(qint64 count);  // "%n thành viên" / "1 member", "3 members"
QString presenceName(bool online);   // "Trực tuyến" / "Online", "Ngoại tuyến" / "Offline"
QString gameCountText(qint64 count); // a record's items: "25 ván" / "25 games", "1 game"
// A time span in whole seconds, minutes first: "1 phút 30 giây" / "1 minute 30 seconds",
// "2 minutes", "45 seconds"; every time control and limit is written by it.
QString durationText(qint64 ms);
QString durationText(qint64 ms, bool vietnamese);  // in a language chosen by the caller

// The table in force, set by the app root from the locale; views listen to it to retranslate.
inline const StateProvider<const AppLocalizations*> appLocalizationsProvider{
    "appLocalizationsProvider", [](Ref&) -> const AppLocalizations* { return nullptr; }};

}  // namespace pelvaro
