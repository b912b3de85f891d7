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
    // What a failed server call means to the player, by kind; screens never show the server's own text
    {"failure_network", "Lỗi mạng", "Network error"},
    {"failure_server", "Lỗi máy chủ", "Server error"},
    {"failure_cache", "Lỗi bộ nhớ cache", "Cache error"},
    {"failure_auth", "Lỗi xác thực", "Authentication error"},
    {"failure_not_found", "Không tìm thấy tài nguyên", "Resource not found"},
    {"failure_unexpected", "Lỗi không xác định", "Unexpected error"},
    {"failure_unknown", "Lỗi không xác định", "Unknown error"},
    {"failure_timeout", "Hết thời gian chờ. Vui lòng thử lại.", "The request timed out. Please try again."},
    // A player card for someone the server does not know (a bot, a removed account)
    {"player_card_unknown_title", "Không tìm thấy người chơi", "Player not found"},
    {"player_card_unknown_text", "Người chơi này không có hồ sơ để xem.", "This player has no profile to show."},
    // The opponent refused the player's draw offer
    {"draw_declined", "Đối thủ đã từ chối hòa", "Your opponent declined the draw"},
    // The server cannot be reached; the app is trying again on its own
    {"server_unreachable_retrying", "Không kết nối được máy chủ. Đang thử lại…", "Cannot reach the server. Trying again…"},
    // Session dialogs
    {"session_terminated_title", "Phiên đăng nhập bị chấm dứt", "Session Terminated"},
    {"session_terminated_message", "Phiên đăng nhập của bạn đã bị chấm dứt. Vui lòng đăng nhập lại.",
     "Your login session has been terminated. Please log in again."},
    {"session_invalidated_title", "Tài khoản mất kết nối", "Account Disconnected"},
    {"session_invalidated_message",
     "Tài khoản của bạn đã được đăng nhập trên thiết bị khác. Phiên đăng nhập hiện tại sẽ bị đóng.",
     "Your account has been logged in on another device. The current session will be closed."},
    // A session the server no longer accepts and a new sign-in could not renew
    {"session_expired_title", "Phiên đăng nhập hết hạn", "Session Expired"},
    {"session_expired_message", "Phiên đăng nhập đã hết hạn, vui lòng đăng nhập lại.",
     "Your session has expired. Please sign in again."},
    // Secure storage
    {"secure_storage_unavailable", "Không thể giữ đăng nhập: máy không có kho khóa bảo mật.",
     "Staying signed in is unavailable: no system key store."},
    // Loading tips (shown while an opponent is searched)
    {"loading_tip_0",
     "Mẹo: Chơi càng nhiều thì số liệu phân tích thế mạnh, điểm yếu theo từng giai đoạn càng chính xác",
     "Tip: Replay games regularly so the system can accurately detect your strengths and weaknesses in every match phase"},
    {"loading_tip_1", "Mẹo: Không được dùng 1 quân đuổi bắt 1 quân hoặc chiếu tướng liên tục quá 6 lần",
     "Tip: You cannot chase a piece or check the opponent's general continuously for more than 6 times"},
    {"loading_tip_2", "Mẹo: Xem lại ván đấu lịch sử sẽ giúp bạn phân tích được sai lầm và cải thiện chiến thuật",
     "Tip: Reviewing match history helps you analyze mistakes and improve your tactics"},
    {"loading_tip_3", "Mẹo: Nên tập luyện thành thạo 1 loại khai cuộc trước rồi mới học sang khai cuộc mới",
     "Tip: You should master one type of opening before learning a new one"},
    {"loading_tip_4", "Mẹo: Nếu thua liên tục, hãy tạm dừng lại và xem lại các ván cờ lịch sử để phân tích bạn nhé!",
     "Tip: If you're on a losing streak, take a break and review your past games to analyze!"},
    {"loading_tip_5", "Mẹo: Hãy trải nghiệm nhiều loại quân cờ, bàn cờ khác nhau trong menu cài đặt nhanh",
     "Tip: Try out different piece and board themes in the quick settings menu"},
    {"loading_tip_6",
     "Mẹo: Nếu phát hiện lỗi game hoặc có bất kỳ câu hỏi nào, hãy liên hệ Ostravel Admin trong danh sách bạn bè bạn nhé",
     "Tip: If you find any game bugs or have questions, please contact Pelvaro Admin in your friend list"},
    // Forced update screen
    {"force_update_title", "Yêu cầu cập nhật", "Update Required"},
    {"force_update_message",
     "Phiên bản hiện tại của ứng dụng đã cũ. Vui lòng cập nhật lên phiên bản mới nhất để tiếp tục sử dụng dịch vụ.",
     "The current version of the application is outdated. Please update to the latest version to continue using the service."},
    {"force_update_button", "Cập nhật ngay", "Update Now"},
    {"force_update_footer", "Vui lòng tải bản cài đặt mới nhất từ website.",
     "Please download the latest installer from the website."},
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
    // One name for each thing
    {"variant_hidden", "Cờ úp", "Upturned Xiangqi"},
    {"side_red", "Đỏ", "Red"},
    {"side_black", "Đen", "Black"},
    {"time_mode_1", "Siêu chớp", "Bullet"},
    {"time_mode_2", "Cờ chớp", "Blitz"},
    {"time_mode_3", "Cờ nhanh", "Rapid"},
    {"time_mode_4", "Cờ chậm", "Classical"},
    {"time_mode_custom", "Tùy chỉnh", "Custom"},
    {"presence_online", "Trực tuyến", "Online"},
    {"presence_offline", "Ngoại tuyến", "Offline"},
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

QString hiddenVariantName() { return appText(QStringLiteral("variant_hidden")); }

QString sideName(bool red) { return appText(red ? QStringLiteral("side_red") : QStringLiteral("side_black")); }

QString presenceName(bool online) {
    return appText(online ? QStringLiteral("presence_online") : QStringLiteral("presence_offline"));
}

QString gameCountText(qint64 count) {
    return QString::number(count) +
           pickText(QStringLiteral(" ván"), count == 1 ? QStringLiteral(" game") : QStringLiteral(" games"));
}

QString timeModeName(int timeMode) {
    if (timeMode >= 1 && timeMode <= 4) return appText(QStringLiteral("time_mode_%1").arg(timeMode));
    return appText(QStringLiteral("time_mode_custom"));
}

}  // namespace pelvaro
