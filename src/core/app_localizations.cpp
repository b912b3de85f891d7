#include "core/app_localizations.h"

#include "core/container_scope.h"
#include "core/localization.h"

namespace pelvaro {

namespace {

// key, Vietnamese, English
struct Row {
    const char* key;
    const char* vi;
    const char* en;
};

const Row kRows[] = {
    // Common
    {"common_ok", "Đồng ý", "OK"},
    {"common_yes", "Đồng ý", "Yes"},
    {"common_no", "Không", "No"},
    {"common_cancel", "Hủy", "Cancel"},
    {"common_close", "Đóng", "Close"},
    {"common_back", "Quay lại", "Back"},
    {"try_again_later", "Vui lòng thử lại sau.", "Please try again later."},
    // Session dialogs
    {"session_terminated_title", "Phiên đăng nhập bị chấm dứt", "Session Terminated"},
    {"session_terminated_message", "Phiên đăng nhập của bạn đã bị chấm dứt. Vui lòng đăng nhập lại.",
     "Your login session has been terminated. Please log in again."},
    {"session_invalidated_title", "Tài khoản mất kết nối", "Account Disconnected"},
    {"session_invalidated_message",
     "Tài khoản của bạn đã được đăng nhập trên thiết bị khác. Phiên đăng nhập hiện tại sẽ bị đóng.",
     "Your account has been logged in on another device. The current session will be closed."},
    // Secure storage
    {"secure_storage_unavailable", "Không thể giữ đăng nhập: máy không có kho khóa bảo mật.",
     "Staying signed in is unavailable: no system key store."},
    // Placeholder pages of screens not built yet
    {"placeholder_badge", "CHƯA XÂY DỰNG", "NOT BUILT YET"},
    {"placeholder_message", "Màn hình này sẽ có trong bản sau. Đây là trang giữ chỗ.",
     "This screen arrives in a later build. This is a placeholder page."},
    {"placeholder_location", "Địa chỉ", "Location"},
    {"placeholder_parameters", "Tham số", "Parameters"},
    {"placeholder_back", "Quay lại", "Back"},
    {"placeholder_home", "Trang chủ", "Home"},
    {"placeholder_settings", "Cài đặt", "Settings"},
    // Settings screen
    {"settings_title", "Cài đặt", "Settings"},
    {"settings_theme", "Giao diện", "Theme"},
    {"settings_theme_system", "Theo hệ thống", "System"},
    {"settings_theme_light", "Sáng", "Light"},
    {"settings_theme_dark", "Tối", "Dark"},
    {"settings_language", "Ngôn ngữ", "Language"},
    {"settings_language_system", "Theo hệ thống", "System"},
    {"settings_language_english", "Tiếng Anh", "English"},
    {"settings_language_vietnamese", "Tiếng Việt", "Vietnamese"},
};

QHash<QString, QString> table(bool vietnamese) {
    QHash<QString, QString> texts;
    for (const Row& row : kRows)
        texts.insert(QString::fromUtf8(row.key), QString::fromUtf8(vietnamese ? row.vi : row.en));
    return texts;
}

}  // namespace

AppLocalizations::AppLocalizations(QString language, QHash<QString, QString> texts)
    : language_(std::move(language)), texts_(std::move(texts)) {}

const AppLocalizations& AppLocalizations::english() {
    static const AppLocalizations t(QStringLiteral("en"), table(false));
    return t;
}

const AppLocalizations& AppLocalizations::vietnamese() {
    static const AppLocalizations t(QStringLiteral("vi"), table(true));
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

QString AppLocalizations::text(const QString& key) const { return texts_.value(key, key); }

QString pickText(const QString& vietnamese, const QString& english) {
    const AppLocalizations* table = AppLocalizations::current();
    return table && table->isVietnamese() ? vietnamese : english;
}

QString appText(const QString& key) {
    const AppLocalizations* table = AppLocalizations::current();
    return (table ? *table : AppLocalizations::english()).text(key);
}

QString appTitle() {
    const AppLocalizations* table = AppLocalizations::current();
    return !table || table->isVietnamese() ? QStringLiteral("Ostravel") : QStringLiteral("Pelvaro");
}

}  // namespace pelvaro
