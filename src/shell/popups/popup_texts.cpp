#include "shell/popups/popup_texts.h"

#include "core/app_localizations.h"

#include <QHash>
#include <QPair>

namespace pelvaro {

namespace {

using Table = QHash<QString, QPair<QString, QString>>;  // key -> (Vietnamese, English)

struct Row {
    const char* keys;  // one or more keys, separated by "|"
    const char* vi;
    const char* en;
};

Table makeTable(std::initializer_list<Row> rows) {
    Table table;
    for (const Row& row : rows)
        for (const QString& key : QString::fromUtf8(row.keys).split(QLatin1Char('|')))
            table.insert(key, {QString::fromUtf8(row.vi), QString::fromUtf8(row.en)});
    return table;
}

const Table& titles() {
    static const Table t = makeTable({
        {"popup_notice", "Thông báo", "Notice"},
        {"popup_warning", "Cảnh báo", "Warning"},
        {"popup_error", "Lỗi", "Error"},
        {"popup_success", "Thành công", "Success"},
        {"game_over_title", "Kết thúc ván cờ", "Game Over"},
        {"reset_confirm_title", "Khởi động lại ván cờ", "Reset game"},
        {"room_leave_confirm_title", "Rời phòng", "Leave Room"},
        {"room_leave_warning_title", "Cảnh báo rời phòng", "Leave Room Warning"},
        {"confirm_logout_title", "Xác nhận đăng xuất", "Confirm Logout"},
        {"logout_guest_warning_title", "Đăng xuất tài khoản Khách", "Logout Guest"},
        {"session_expired_title", "Phiên đăng nhập hết hạn", "Session Expired"},
        {"session_terminated_title", "Phiên đăng nhập bị chấm dứt", "Session Terminated"},
        {"session_invalidated_title", "Tài khoản mất kết nối", "Account Disconnected"},
        {"delete_account_confirm_title", "Xác nhận xóa tài khoản", "Confirm Account Deletion"},
        {"delete_account_reauth_title", "Yêu cầu đăng nhập lại", "Re-authentication Required"},
        {"invalid_token_title", "Token không hợp lệ", "Invalid Token"},
        {"error_network_title", "Lỗi kết nối", "Connection Error"},
        {"online_confirm_resign_title", "Xác nhận đầu hàng", "Confirm Resign"},
        {"online_leave_title", "Rời trận đấu", "Leave Match"},
        {"local_leave_title", "Rời ván đấu?", "Leave the game?"},
        {"common_cancel|cancel", "Hủy", "Cancel"},
        {"common_ok|ok", "Đồng ý", "OK"},
        {"common_yes|yes", "Đồng ý", "Yes"},
        {"common_no|no", "Không", "No"},
    });
    return t;
}

const Table& messages() {
    static const Table t = makeTable({
        {"popup_notice", "Thông báo", "Notice"},
        {"popup_warning", "Cảnh báo", "Warning"},
        {"popup_error", "Lỗi", "Error"},
        {"popup_success", "Thành công", "Success"},
        {"game_over_white_wins", "Trắng thắng!", "White wins!"},
        {"game_over_black_wins", "Đen thắng!", "Black wins!"},
        {"game_over_draw", "Hòa!", "Draw!"},
        {"game_over_red_wins", "Đỏ thắng!", "Red wins!"},
        {"game_over_checkmate", "Chiếu hết", "Checkmate"},
        {"game_over_stalemate", "Hết nước đi", "Stalemate"},
        {"game_over_threefold", "Lặp lại 3 lần", "Threefold repetition"},
        {"game_over_fifty_move", "Luật 50 nước", "Fifty-move rule"},
        {"game_over_insufficient_material", "Không đủ quân cờ", "Insufficient material"},
        {"session_expired_message",
         "Phiên đăng nhập của bạn đã hết hạn. Vui lòng đăng nhập lại để tiếp tục sử dụng ứng dụng.",
         "Your login session has expired. Please log in again to continue using the app."},
        {"session_terminated_message", "Phiên đăng nhập của bạn đã bị chấm dứt. Vui lòng đăng nhập lại.",
         "Your login session has been terminated. Please log in again."},
        {"session_invalidated_message",
         "Tài khoản của bạn đã được đăng nhập trên thiết bị khác. Phiên đăng nhập hiện tại sẽ bị đóng.",
         "Your account has been logged in on another device. The current session will be closed."},
        {"logout_guest_warning_message",
         "Đăng xuất tài khoản khách sẽ xoá dữ liệu cục bộ và bạn sẽ không thể đăng nhập lại.",
         "Logging out a guest will erase local data and you won't be able to sign back in."},
        {"confirm_logout_message", "Bạn có chắc chắn muốn đăng xuất không?", "Are you sure you want to logout?"},
        {"delete_account_confirm_message",
         "Hành động này không thể hoàn tác. Bạn có chắc chắn muốn xóa tài khoản này không?",
         "This action cannot be undone. Are you sure you want to delete your account?"},
        {"delete_account_reauth_message",
         "Bạn cần đăng nhập lại trước khi thực hiện xóa tài khoản để đảm bảo tính bảo mật.",
         "You must re-authenticate before deleting your account for security reasons."},
        {"reset_confirm_message",
         "Bạn có chắc chắn muốn khởi động lại ván cờ hiện tại? Tất cả tiến trình sẽ bị mất.",
         "Are you sure you want to reset the current game? All progress will be lost."},
        {"room_leave_confirm_message", "Bạn có chắc chắn muốn rời phòng?", "Are you sure you want to leave the room?"},
        {"room_leave_warning_message", "Bạn sẽ bị xử thua nếu rời phòng, có tiếp tục rời phòng không?",
         "You will be forfeited if you leave the room, do you want to continue leaving?"},
        {"invalid_token_message", "Token xác thực của bạn không hợp lệ. Vui lòng đăng nhập lại.",
         "Your authentication token is invalid. Please log in again."},
        {"error_network_reload_message",
         "Không thể kết nối đến máy chủ. Bạn muốn tải lại hay tiếp tục ở chế độ ngoại tuyến?",
         "Cannot connect to server. Would you like to reload or continue in offline mode?"},
        {"online_confirm_resign_content", "Bạn có chắc chắn muốn đầu hàng?", "Are you sure you want to resign?"},
        {"online_leave_content", "Rời đi ngay lúc này sẽ được tính là thua. Bạn có chắc?",
         "Leaving now will count as a loss. Are you sure?"},
        {"local_leave_message", "Ván đấu đang diễn ra sẽ không được giữ lại.",
         "The game in progress will not be kept."},
        {"common_cancel|cancel", "Hủy", "Cancel"},
        {"common_ok|ok", "Đồng ý", "OK"},
        {"common_yes|yes", "Đồng ý", "Yes"},
        {"common_no|no", "Không", "No"},
    });
    return t;
}

const Table& buttons() {
    static const Table t = makeTable({
        {"common_ok|ok", "Đồng ý", "OK"},
        {"common_yes|yes", "Đồng ý", "Yes"},
        {"common_no|no", "Không", "No"},
        {"common_close", "Đóng", "Close"},
        {"common_cancel|cancel|reset_confirm_no", "Hủy", "Cancel"},
        {"reset_confirm_yes", "Có, khởi động lại", "Yes, Reset"},
        {"game_over_play_again", "Chơi lại", "Play Again"},
        {"home_create_board", "Về Studio", "Back to Studio"},
        {"game_over_back_to_home", "Về trang chủ", "Back to Home"},
        {"game_over_analyze", "Phân tích", "Analyze"},
        {"online_resign", "Đầu hàng", "Resign"},
        {"common_stay", "Ở lại", "Stay"},
        {"common_leave", "Rời đi", "Leave"},
        {"error_network_reload_app", "Tải lại ứng dụng", "Reload App"},
        {"error_network_offline_mode", "Chế độ ngoại tuyến", "Offline Mode"},
    });
    return t;
}

QString lookup(const Table& table, const QString& key, bool vietnamese) {
    const auto it = table.constFind(key);
    if (it == table.cend()) return key;
    return vietnamese ? it->first : it->second;
}

bool vietnameseInForce() {
    const AppLocalizations* table = AppLocalizations::current();
    return table && table->isVietnamese();
}

}  // namespace

QString popupTitleIn(const QString& key, bool vi) { return lookup(titles(), key, vi); }
QString popupMessageIn(const QString& key, bool vi) { return lookup(messages(), key, vi); }
QString popupButtonLabelIn(const QString& key, bool vi) { return lookup(buttons(), key, vi); }

QStringList popupTextKeys(PopupTextTable table) {
    switch (table) {
    case PopupTextTable::titles: return titles().keys();
    case PopupTextTable::messages: return messages().keys();
    case PopupTextTable::buttonLabels: return buttons().keys();
    }
    return {};
}

QString resolvePopupTitle(const QString& key) { return popupTitleIn(key, vietnameseInForce()); }
QString resolvePopupMessage(const QString& key) { return popupMessageIn(key, vietnameseInForce()); }
QString resolvePopupButtonLabel(const QString& key) { return popupButtonLabelIn(key, vietnameseInForce()); }

}  // namespace pelvaro
