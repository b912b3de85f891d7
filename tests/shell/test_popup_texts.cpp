#include <QtTest>

#include "core/app_localizations.h"
#include "core/container_scope.h"
#include "shell/popups/app_popup.h"
#include "shell/popups/popup_texts.h"

using namespace pelvaro;

class PopupTextsTest : public QObject {
    Q_OBJECT
private:
    ProviderContainer scope_;  // the default scope, whose table the texts come from

    void addRows(std::initializer_list<std::array<const char*, 3>> rows) {
        for (const auto& r : rows) QTest::newRow(r[0]) << QString(r[0]) << QString::fromUtf8(r[1]) << QString::fromUtf8(r[2]);
    }

private slots:
    void initTestCase() { setDefaultContainer(&scope_); }

    void titles_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("vi");
        QTest::addColumn<QString>("en");
        addRows({{"popup_notice", "Thông báo", "Notice"}, {"popup_warning", "Cảnh báo", "Warning"},
                 {"popup_error", "Lỗi", "Error"}, {"popup_success", "Thành công", "Success"},
                 {"game_over_title", "Kết thúc ván cờ", "Game Over"}, {"room_leave_confirm_title", "Rời phòng", "Leave Room"},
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
                 {"online_leave_title", "Rời trận đấu", "Leave Match"}, {"common_cancel", "Hủy", "Cancel"},
                 {"cancel", "Hủy", "Cancel"}, {"common_ok", "Đồng ý", "OK"}, {"ok", "Đồng ý", "OK"},
                 {"common_yes", "Đồng ý", "Yes"}, {"yes", "Đồng ý", "Yes"}, {"common_no", "Không", "No"},
                 {"no", "Không", "No"}, {"missing_key", "missing_key", "missing_key"}});
    }
    void titles() {
        QFETCH(QString, key);
        QTEST(popupTitleIn(key, true), "vi");
        QTEST(popupTitleIn(key, false), "en");
    }

    void messages_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("vi");
        QTest::addColumn<QString>("en");
        addRows({{"popup_notice", "Thông báo", "Notice"}, {"popup_warning", "Cảnh báo", "Warning"},
                 {"popup_error", "Lỗi", "Error"}, {"popup_success", "Thành công", "Success"},
                 {"game_over_white_wins", "Trắng thắng!", "White wins!"}, {"game_over_black_wins", "Đen thắng!", "Black wins!"},
                 {"game_over_draw", "Hòa!", "Draw!"}, {"game_over_red_wins", "Đỏ thắng!", "Red wins!"},
                 {"game_over_checkmate", "Chiếu hết", "Checkmate"}, {"game_over_stalemate", "Hết nước đi", "Stalemate"},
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
                 {"common_cancel", "Hủy", "Cancel"}, {"cancel", "Hủy", "Cancel"}, {"common_ok", "Đồng ý", "OK"},
                 {"ok", "Đồng ý", "OK"}, {"common_yes", "Đồng ý", "Yes"}, {"yes", "Đồng ý", "Yes"},
                 {"common_no", "Không", "No"}, {"no", "Không", "No"},
                 {"A finished text.", "A finished text.", "A finished text."}});
    }
    void messages() {
        QFETCH(QString, key);
        QTEST(popupMessageIn(key, true), "vi");
        QTEST(popupMessageIn(key, false), "en");
    }

    void buttonLabels_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("vi");
        QTest::addColumn<QString>("en");
        addRows({{"common_ok", "Đồng ý", "OK"}, {"ok", "Đồng ý", "OK"}, {"common_yes", "Đồng ý", "Yes"},
                 {"yes", "Đồng ý", "Yes"}, {"common_no", "Không", "No"}, {"no", "Không", "No"},
                 {"common_close", "Đóng", "Close"}, {"common_cancel", "Hủy", "Cancel"}, {"cancel", "Hủy", "Cancel"},
                 {"reset_confirm_no", "Hủy", "Cancel"}, {"reset_confirm_yes", "Có, khởi động lại", "Yes, Reset"},
                 {"game_over_play_again", "Chơi lại", "Play Again"},
                 {"game_over_back_to_home", "Về trang chủ", "Back to Home"},
                 {"game_over_analyze", "Phân tích", "Analyze"}, {"online_resign", "Đầu hàng", "Resign"},
                 {"common_stay", "Ở lại", "Stay"}, {"common_leave", "Rời đi", "Leave"},
                 {"error_network_reload_app", "Tải lại ứng dụng", "Reload App"},
                 {"error_network_offline_mode", "Chế độ ngoại tuyến", "Offline Mode"}, {"OK", "OK", "OK"}});
    }
    void buttonLabels() {
        QFETCH(QString, key);
        QTEST(popupButtonLabelIn(key, true), "vi");
        QTEST(popupButtonLabelIn(key, false), "en");
    }

    void shownTitles_data() {
        QTest::addColumn<bool>("vietnamese");
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("titleKey");
        QTest::addColumn<QString>("shown");
        QTest::newRow("empty notice vi") << true << int(PopupType::notice) << "" << QString::fromUtf8("KẾT THÚC VÁN CỜ");
        QTest::newRow("empty notice en") << false << int(PopupType::notice) << "" << "GAME OVER";
        QTest::newRow("empty warning") << false << int(PopupType::warning) << "" << "";
        QTest::newRow("missing key upper-cased") << false << int(PopupType::error) << "some_title" << "SOME_TITLE";
        QTest::newRow("known key") << true << int(PopupType::confirm) << "confirm_logout_title"
                                   << QString::fromUtf8("XÁC NHẬN ĐĂNG XUẤT");
    }
    void shownTitles() {
        QFETCH(bool, vietnamese);
        QFETCH(int, type);
        QFETCH(QString, titleKey);
        scope_.set(appLocalizationsProvider, vietnamese ? &AppLocalizations::vietnamese() : &AppLocalizations::english());
        PopupConfig config;
        config.type = PopupType(type);
        config.titleKey = titleKey;
        QTEST(AppPopup::displayedTitle(config), "shown");
    }

    void otherLanguagesGetEnglish() {
        scope_.set(appLocalizationsProvider, static_cast<const AppLocalizations*>(nullptr));
        QCOMPARE(resolvePopupTitle("popup_error"), QString("Error"));
        scope_.set(appLocalizationsProvider, &AppLocalizations::vietnamese());
        QCOMPARE(resolvePopupButtonLabel("reset_confirm_no"), QString::fromUtf8("Hủy"));
    }
};

QTEST_MAIN(PopupTextsTest)
#include "test_popup_texts.moc"
