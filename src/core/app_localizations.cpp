#include "core/app_localizations.h"

#include "core/container_scope.h"
#include "core/localization.h"
#include "core/text_translator.h"

#include <algorithm>
#include <limits>

namespace pelvaro {

namespace {

// The keys of the table; their texts are in translations/*.ts.
const char* const kIds[] = {
    // Common
    //% "OK"
    QT_TRID_NOOP("common_ok"),
    //% "Yes"
    QT_TRID_NOOP("common_yes"),
    //% "No"
    QT_TRID_NOOP("common_no"),
    //% "Cancel"
    QT_TRID_NOOP("common_cancel"),
    //% "Close"
    QT_TRID_NOOP("common_close"),
    //% "Back"
    QT_TRID_NOOP("common_back"),
    //% "Please try again later."
    QT_TRID_NOOP("try_again_later"),
    // What a failed server call means to the player, by kind; screens never show the server's own text
    //% "Network error"
    QT_TRID_NOOP("failure_network"),
    //% "Server error"
    QT_TRID_NOOP("failure_server"),
    //% "Cache error"
    QT_TRID_NOOP("failure_cache"),
    //% "Authentication error"
    QT_TRID_NOOP("failure_auth"),
    //% "Resource not found"
    QT_TRID_NOOP("failure_not_found"),
    //% "Unexpected error"
    QT_TRID_NOOP("failure_unexpected"),
    //% "Unknown error"
    QT_TRID_NOOP("failure_unknown"),
    //% "The request timed out. Please try again."
    QT_TRID_NOOP("failure_timeout"),
    // A player card for someone the server does not know (a bot, a removed account)
    //% "Player not found"
    QT_TRID_NOOP("player_card_unknown_title"),
    //% "This player has no profile to show."
    QT_TRID_NOOP("player_card_unknown_text"),
    // The opponent refused the player's draw offer
    //% "Your opponent declined the draw"
    QT_TRID_NOOP("draw_declined"),
    // The server cannot be reached; the app is trying again on its own
    //% "Cannot reach the server. Trying again…"
    QT_TRID_NOOP("server_unreachable_retrying"),
    // Session dialogs
    //% "Session Terminated"
    QT_TRID_NOOP("session_terminated_title"),
    //% "Your login session has been terminated. Please log in again."
    QT_TRID_NOOP("session_terminated_message"),
    //% "Account Disconnected"
    QT_TRID_NOOP("session_invalidated_title"),
    //% "Your account has been logged in on another device. The current session will be closed."
    QT_TRID_NOOP("session_invalidated_message"),
    // A session the server no longer accepts and a new sign-in could not renew
    //% "Session Expired"
    QT_TRID_NOOP("session_expired_title"),
    //% "Your login session has expired. Please log in again to continue using the app."
    QT_TRID_NOOP("session_expired_message"),
    // Secure storage
    //% "Staying signed in is unavailable: no system key store."
    QT_TRID_NOOP("secure_storage_unavailable"),
    // Loading tips (shown while an opponent is searched)
    //% "Tip: Replay games regularly so the system can accurately detect your strengths and weaknesses in every match phase"
    QT_TRID_NOOP("loading_tip_0"),
    //% "Tip: You cannot chase a piece or check the opponent's general continuously for more than 6 times"
    QT_TRID_NOOP("loading_tip_1"),
    //% "Tip: Reviewing match history helps you analyze mistakes and improve your tactics"
    QT_TRID_NOOP("loading_tip_2"),
    //% "Tip: You should master one type of opening before learning a new one"
    QT_TRID_NOOP("loading_tip_3"),
    //% "Tip: If you're on a losing streak, take a break and review your past games to analyze!"
    QT_TRID_NOOP("loading_tip_4"),
    //% "Tip: Try out different piece and board themes in the quick settings menu"
    QT_TRID_NOOP("loading_tip_5"),
    //% "Tip: If you find any game bugs or have questions, please contact Pelvaro Admin in your friend list"
    QT_TRID_NOOP("loading_tip_6"),
    // Forced update screen
    //% "Update Required"
    QT_TRID_NOOP("force_update_title"),
    //% "The current version of the application is outdated. Please update to the latest version to continue using the service."
    QT_TRID_NOOP("force_update_message"),
    //% "Update Now"
    QT_TRID_NOOP("force_update_button"),
    //% "Please download the latest installer from the website."
    QT_TRID_NOOP("force_update_footer"),
    // Placeholder pages of screens not built yet
    //% "NOT BUILT YET"
    QT_TRID_NOOP("placeholder_badge"),
    //% "This screen arrives in a later build. This is a placeholder page."
    QT_TRID_NOOP("placeholder_message"),
    //% "Location"
    QT_TRID_NOOP("placeholder_location"),
    //% "Parameters"
    QT_TRID_NOOP("placeholder_parameters"),
    //% "Back"
    QT_TRID_NOOP("placeholder_back"),
    //% "Home"
    QT_TRID_NOOP("placeholder_home"),
    //% "Settings"
    QT_TRID_NOOP("placeholder_settings"),
    // Settings screen
    //% "Settings"
    QT_TRID_NOOP("settings_title"),
    //% "Theme"
    QT_TRID_NOOP("settings_theme"),
    //% "System"
    QT_TRID_NOOP("settings_theme_system"),
    //% "Light"
    QT_TRID_NOOP("settings_theme_light"),
    //% "Dark"
    QT_TRID_NOOP("settings_theme_dark"),
    //% "Language"
    QT_TRID_NOOP("settings_language"),
    //% "System"
    QT_TRID_NOOP("settings_language_system"),
    //% "English"
    QT_TRID_NOOP("settings_language_english"),
    //% "Vietnamese"
    QT_TRID_NOOP("settings_language_vietnamese"),
    // One name for each thing
    //% "Upturned Xiangqi"
    QT_TRID_NOOP("variant_hidden"),
    //% "Red"
    QT_TRID_NOOP("side_red"),
    //% "Black"
    QT_TRID_NOOP("side_black"),
    //% "Bullet"
    QT_TRID_NOOP("time_mode_1"),
    //% "Blitz"
    QT_TRID_NOOP("time_mode_2"),
    //% "Rapid"
    QT_TRID_NOOP("time_mode_3"),
    //% "Classical"
    QT_TRID_NOOP("time_mode_4"),
    //% "Custom"
    QT_TRID_NOOP("time_mode_custom"),
    //% "Online"
    QT_TRID_NOOP("presence_online"),
    //% "Offline"
    QT_TRID_NOOP("presence_offline"),
};

}  // namespace

AppLocalizations::AppLocalizations(QString language) : language_(std::move(language)) {}

const AppLocalizations& AppLocalizations::english() {
    static const AppLocalizations t(QStringLiteral("en"));
    return t;
}

const AppLocalizations& AppLocalizations::vietnamese() {
    static const AppLocalizations t(QStringLiteral("vi"));
    return t;
}

const AppLocalizations& AppLocalizations::load(const QString& localeName) {
    const QString language = languageOfLocaleName(localeName);
    if (language == QLatin1String("en")) return english();
    if (language == QLatin1String("vi")) return vietnamese();
    throw std::invalid_argument(
        ("AppLocalizations.delegate failed to load unsupported locale \"" + localeName +
         "\". This is likely an issue with the localizations generation tool: the text tables were "
         "generated wrongly.")
            .toStdString());
}

const AppLocalizations* AppLocalizations::current() {
    ProviderContainer* container = defaultContainer();
    return container ? container->read(appLocalizationsProvider) : nullptr;
}

QString AppLocalizations::text(const QString& key) const {
    const QString found = translatedText(key.toUtf8().constData(), isVietnamese());
    return found.isNull() ? key : found;
}

bool AppLocalizations::contains(const QString& key) const {
    return !translatedText(key.toUtf8().constData(), isVietnamese()).isNull();
}

QStringList AppLocalizations::keys() const {
    QStringList all;
    for (const char* id : kIds) all << QString::fromLatin1(id);
    return all;
}

QString pickText(const QString& vietnamese, const QString& english) {
    const AppLocalizations* table = AppLocalizations::current();
    return table && table->isVietnamese() ? vietnamese : english;
}

QString dataInAppLanguage(const QString& vietnamese, const QString& english) { return pickText(vietnamese, english); }

QString appText(const QString& key) {
    const AppLocalizations* table = AppLocalizations::current();
    return (table ? *table : AppLocalizations::english()).text(key);
}

QString appTitle() {
    const AppLocalizations* table = AppLocalizations::current();
    return appTitle(!table || table->isVietnamese());
}
QString appTitle(bool vietnamese) { return vietnamese ? QStringLiteral("Ostravel") : QStringLiteral("Pelvaro"); }

QString hiddenVariantName() { return appText(QStringLiteral("variant_hidden")); }
QString hiddenVariantName(bool vietnamese) {
    return (vietnamese ? AppLocalizations::vietnamese() : AppLocalizations::english()).text(QStringLiteral("variant_hidden"));
}

QString sideName(bool red) { return appText(red ? QStringLiteral("side_red") : QStringLiteral("side_black")); }

QString presenceName(bool online) {
    return appText(online ? QStringLiteral("presence_online") : QStringLiteral("presence_offline"));
}

int pluralCount(qint64 count) { return int(std::clamp<qint64>(count, 0, std::numeric_limits<int>::max())); }

QString memberCountText(qint64 count) {
    //% "%n member(s)"
    return qtTrId("member_count", pluralCount(count));
}

QString gameCountText(qint64 count) {
    //% "%n game(s)"
    return qtTrId("game_count", pluralCount(count));
}

namespace {

template <typename Part>
QString composeDuration(qint64 ms, Part part) {
    const qint64 seconds = std::max<qint64>(0, ms) / 1000;
    const qint64 minutes = seconds / 60, rest = seconds % 60;
    if (minutes == 0) return part(false, rest);
    if (rest == 0) return part(true, minutes);
    return part(true, minutes) + QLatin1Char(' ') + part(false, rest);
}

}  // namespace

QString durationText(qint64 ms) {
    return composeDuration(ms, [](bool minutes, qint64 n) {
        return minutes ? /*% "%n minute(s)" */ qtTrId("duration_minutes", pluralCount(n))
                       : /*% "%n second(s)" */ qtTrId("duration_seconds", pluralCount(n));
    });
}

QString durationText(qint64 ms, bool vietnamese) {
    return composeDuration(ms, [vietnamese](bool minutes, qint64 n) {
        const int count = pluralCount(n);
        // The translator picks the plural form; %n is filled here, as qtTrId would.
        return translatedText(minutes ? "duration_minutes" : "duration_seconds", vietnamese, count)
            .replace(QLatin1String("%n"), QString::number(count));
    });
}

QString timeModeName(int timeMode) {
    if (timeMode >= 1 && timeMode <= 4) return appText(QStringLiteral("time_mode_%1").arg(timeMode));
    return appText(QStringLiteral("time_mode_custom"));
}

}  // namespace pelvaro
