<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="vi_VN" sourcelanguage="en_GB">
<context>
    <name></name>
    <message id="common_back">
        <source>Back</source>
        <translation>Quay lại</translation>
    </message>
    <message id="common_cancel">
        <source>Cancel</source>
        <translation>Hủy</translation>
    </message>
    <message id="common_close">
        <source>Close</source>
        <translation>Đóng</translation>
    </message>
    <message id="common_no">
        <source>No</source>
        <translation>Không</translation>
    </message>
    <message id="common_ok">
        <source>OK</source>
        <translation>Đồng ý</translation>
    </message>
    <message id="common_yes">
        <source>Yes</source>
        <translation>Đồng ý</translation>
    </message>
    <message id="draw_declined">
        <source>Your opponent declined the draw</source>
        <translation>Đối thủ đã từ chối hòa</translation>
    </message>
    <message id="failure_auth">
        <source>Authentication error</source>
        <translation>Lỗi xác thực</translation>
    </message>
    <message id="failure_cache">
        <source>Cache error</source>
        <translation>Lỗi bộ nhớ cache</translation>
    </message>
    <message id="failure_network">
        <source>Network error</source>
        <translation>Lỗi mạng</translation>
    </message>
    <message id="failure_not_found">
        <source>Resource not found</source>
        <translation>Không tìm thấy tài nguyên</translation>
    </message>
    <message id="failure_server">
        <source>Server error</source>
        <translation>Lỗi máy chủ</translation>
    </message>
    <message id="failure_timeout">
        <source>The request timed out. Please try again.</source>
        <translation>Hết thời gian chờ. Vui lòng thử lại.</translation>
    </message>
    <message id="failure_unexpected">
        <source>Unexpected error</source>
        <translation>Lỗi không xác định</translation>
    </message>
    <message id="failure_unknown">
        <source>Unknown error</source>
        <translation>Lỗi không xác định</translation>
    </message>
    <message id="force_update_button">
        <source>Update Now</source>
        <translation>Cập nhật ngay</translation>
    </message>
    <message id="force_update_footer">
        <source>Please download the latest installer from the website.</source>
        <translation>Vui lòng tải bản cài đặt mới nhất từ website.</translation>
    </message>
    <message id="force_update_message">
        <source>The current version of the application is outdated. Please update to the latest version to continue using the service.</source>
        <translation>Phiên bản hiện tại của ứng dụng đã cũ. Vui lòng cập nhật lên phiên bản mới nhất để tiếp tục sử dụng dịch vụ.</translation>
    </message>
    <message id="force_update_title">
        <source>Update Required</source>
        <translation>Yêu cầu cập nhật</translation>
    </message>
    <message id="game_count" numerus="yes">
        <source>%n game(s)</source>
        <translation>
            <numerusform>%n ván</numerusform>
        </translation>
    </message>
    <message id="loading_tip_0">
        <source>Tip: Replay games regularly so the system can accurately detect your strengths and weaknesses in every match phase</source>
        <translation>Mẹo: Chơi càng nhiều thì số liệu phân tích thế mạnh, điểm yếu theo từng giai đoạn càng chính xác</translation>
    </message>
    <message id="loading_tip_1">
        <source>Tip: You cannot chase a piece or check the opponent&apos;s general continuously for more than 6 times</source>
        <translation>Mẹo: Không được dùng 1 quân đuổi bắt 1 quân hoặc chiếu tướng liên tục quá 6 lần</translation>
    </message>
    <message id="loading_tip_2">
        <source>Tip: Reviewing match history helps you analyze mistakes and improve your tactics</source>
        <translation>Mẹo: Xem lại ván đấu lịch sử sẽ giúp bạn phân tích được sai lầm và cải thiện chiến thuật</translation>
    </message>
    <message id="loading_tip_3">
        <source>Tip: You should master one type of opening before learning a new one</source>
        <translation>Mẹo: Nên tập luyện thành thạo 1 loại khai cuộc trước rồi mới học sang khai cuộc mới</translation>
    </message>
    <message id="loading_tip_4">
        <source>Tip: If you&apos;re on a losing streak, take a break and review your past games to analyze!</source>
        <translation>Mẹo: Nếu thua liên tục, hãy tạm dừng lại và xem lại các ván cờ lịch sử để phân tích bạn nhé!</translation>
    </message>
    <message id="loading_tip_5">
        <source>Tip: Try out different piece and board themes in the quick settings menu</source>
        <translation>Mẹo: Hãy trải nghiệm nhiều loại quân cờ, bàn cờ khác nhau trong menu cài đặt nhanh</translation>
    </message>
    <message id="loading_tip_6">
        <source>Tip: If you find any game bugs or have questions, please contact Pelvaro Admin in your friend list</source>
        <translation>Mẹo: Nếu phát hiện lỗi game hoặc có bất kỳ câu hỏi nào, hãy liên hệ Ostravel Admin trong danh sách bạn bè bạn nhé</translation>
    </message>
    <message id="placeholder_back">
        <source>Back</source>
        <translation>Quay lại</translation>
    </message>
    <message id="placeholder_badge">
        <source>NOT BUILT YET</source>
        <translation>CHƯA XÂY DỰNG</translation>
    </message>
    <message id="placeholder_home">
        <source>Home</source>
        <translation>Trang chủ</translation>
    </message>
    <message id="placeholder_location">
        <source>Location</source>
        <translation>Địa chỉ</translation>
    </message>
    <message id="placeholder_message">
        <source>This screen arrives in a later build. This is a placeholder page.</source>
        <translation>Màn hình này sẽ có trong bản sau. Đây là trang giữ chỗ.</translation>
    </message>
    <message id="placeholder_parameters">
        <source>Parameters</source>
        <translation>Tham số</translation>
    </message>
    <message id="placeholder_settings">
        <source>Settings</source>
        <translation>Cài đặt</translation>
    </message>
    <message id="player_card_unknown_text">
        <source>This player has no profile to show.</source>
        <translation>Người chơi này không có hồ sơ để xem.</translation>
    </message>
    <message id="player_card_unknown_title">
        <source>Player not found</source>
        <translation>Không tìm thấy người chơi</translation>
    </message>
    <message id="presence_offline">
        <source>Offline</source>
        <translation>Ngoại tuyến</translation>
    </message>
    <message id="presence_online">
        <source>Online</source>
        <translation>Trực tuyến</translation>
    </message>
    <message id="secure_storage_unavailable">
        <source>Staying signed in is unavailable: no system key store.</source>
        <translation>Không thể giữ đăng nhập: máy không có kho khóa bảo mật.</translation>
    </message>
    <message id="server_unreachable_retrying">
        <source>Cannot reach the server. Trying again…</source>
        <translation>Không kết nối được máy chủ. Đang thử lại…</translation>
    </message>
    <message id="session_expired_message">
        <source>Your session has expired. Please sign in again.</source>
        <translation>Phiên đăng nhập đã hết hạn, vui lòng đăng nhập lại.</translation>
    </message>
    <message id="session_expired_title">
        <source>Session Expired</source>
        <translation>Phiên đăng nhập hết hạn</translation>
    </message>
    <message id="session_invalidated_message">
        <source>Your account has been logged in on another device. The current session will be closed.</source>
        <translation>Tài khoản của bạn đã được đăng nhập trên thiết bị khác. Phiên đăng nhập hiện tại sẽ bị đóng.</translation>
    </message>
    <message id="session_invalidated_title">
        <source>Account Disconnected</source>
        <translation>Tài khoản mất kết nối</translation>
    </message>
    <message id="session_terminated_message">
        <source>Your login session has been terminated. Please log in again.</source>
        <translation>Phiên đăng nhập của bạn đã bị chấm dứt. Vui lòng đăng nhập lại.</translation>
    </message>
    <message id="session_terminated_title">
        <source>Session Terminated</source>
        <translation>Phiên đăng nhập bị chấm dứt</translation>
    </message>
    <message id="settings_language">
        <source>Language</source>
        <translation>Ngôn ngữ</translation>
    </message>
    <message id="settings_language_english">
        <source>English</source>
        <translation>Tiếng Anh</translation>
    </message>
    <message id="settings_language_system">
        <source>System</source>
        <translation>Theo hệ thống</translation>
    </message>
    <message id="settings_language_vietnamese">
        <source>Vietnamese</source>
        <translation>Tiếng Việt</translation>
    </message>
    <message id="settings_theme">
        <source>Theme</source>
        <translation>Giao diện</translation>
    </message>
    <message id="settings_theme_dark">
        <source>Dark</source>
        <translation>Tối</translation>
    </message>
    <message id="settings_theme_light">
        <source>Light</source>
        <translation>Sáng</translation>
    </message>
    <message id="settings_theme_system">
        <source>System</source>
        <translation>Theo hệ thống</translation>
    </message>
    <message id="settings_title">
        <source>Settings</source>
        <translation>Cài đặt</translation>
    </message>
    <message id="side_black">
        <source>Black</source>
        <translation>Đen</translation>
    </message>
    <message id="side_red">
        <source>Red</source>
        <translation>Đỏ</translation>
    </message>
    <message id="time_mode_1">
        <source>Bullet</source>
        <translation>Siêu chớp</translation>
    </message>
    <message id="time_mode_2">
        <source>Blitz</source>
        <translation>Cờ chớp</translation>
    </message>
    <message id="time_mode_3">
        <source>Rapid</source>
        <translation>Cờ nhanh</translation>
    </message>
    <message id="time_mode_4">
        <source>Classical</source>
        <translation>Cờ chậm</translation>
    </message>
    <message id="time_mode_custom">
        <source>Custom</source>
        <translation>Tùy chỉnh</translation>
    </message>
    <message id="try_again_later">
        <source>Please try again later.</source>
        <translation>Vui lòng thử lại sau.</translation>
    </message>
    <message id="variant_hidden">
        <source>Upturned Xiangqi</source>
        <translation>Cờ úp</translation>
    </message>
</context>
</TS>
