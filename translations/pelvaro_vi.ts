<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="vi_VN" sourcelanguage="en_GB">
<context>
    <name></name>
    <message id="account_account_has_been_disabled">
        <source>This account has been disabled</source>
        <translation>Tài khoản đã bị vô hiệu hóa</translation>
    </message>
    <message id="account_adjust_avatar">
        <source>Adjust Avatar</source>
        <translation>Chỉnh ảnh đại diện</translation>
    </message>
    <message id="account_cannot_read_picture">
        <source>cannot read the picture </source>
        <translation>không đọc được ảnh </translation>
    </message>
    <message id="account_choose_avatar">
        <source>Choose Avatar</source>
        <translation>Chọn ảnh đại diện</translation>
    </message>
    <message id="account_confirm_new_password">
        <source>Confirm new password</source>
        <translation>Xác nhận mật khẩu mới</translation>
    </message>
    <message id="account_could_not_take_photo">
        <source>Could not take the photo</source>
        <translation>Không chụp được ảnh</translation>
    </message>
    <message id="account_country">
        <source>Country</source>
        <translation>Quốc gia</translation>
    </message>
    <message id="account_create_account">
        <source>Create Account</source>
        <translation>Tạo tài khoản</translation>
    </message>
    <message id="account_deleting_account_not_supported_version">
        <source>Deleting an account is not supported in this version yet</source>
        <translation>Xóa tài khoản chưa được hỗ trợ trong phiên bản này</translation>
    </message>
    <message id="account_dont_have_account">
        <source>Don&apos;t have an account? </source>
        <translation>Bạn chưa có tài khoản? </translation>
    </message>
    <message id="account_email_already_use">
        <source>This email is already in use</source>
        <translation>Email đã được sử dụng</translation>
    </message>
    <message id="account_enter_6_digit_code">
        <source>Enter a 6-digit code</source>
        <translation>Nhập đúng 6 chữ số</translation>
    </message>
    <message id="account_enter_code_new_password">
        <source>Enter the code and your new password</source>
        <translation>Nhập mã xác nhận và mật khẩu mới</translation>
    </message>
    <message id="account_enter_email_receive_verification_code">
        <source>Enter your email to receive a verification code</source>
        <translation>Nhập email để nhận mã xác nhận</translation>
    </message>
    <message id="account_enter_registered_email_receive_6">
        <source>Enter your registered email to receive a 6-digit code. The code is valid for 10 minutes.</source>
        <translation>Nhập email đăng ký để nhận mã xác nhận 6 số. Mã có hiệu lực trong 10 phút.</translation>
    </message>
    <message id="account_error_loading_countries">
        <source>Error loading countries: </source>
        <translation>Lỗi khi tải danh sách quốc gia: </translation>
    </message>
    <message id="account_error_occurred_please_try_again">
        <source>An error occurred. Please try again.</source>
        <translation>Có lỗi xảy ra. Vui lòng thử lại.</translation>
    </message>
    <message id="account_forgot_password">
        <source>Forgot Password</source>
        <translation>Quên mật khẩu</translation>
    </message>
    <message id="account_forgot_password_2">
        <source>Forgot Password?</source>
        <translation>Quên mật khẩu?</translation>
    </message>
    <message id="account_guest_login_error">
        <source>Guest login error: </source>
        <translation>Lỗi guest login: </translation>
    </message>
    <message id="account_incorrect_email_or_password">
        <source>Incorrect email or password</source>
        <translation>Email hoặc mật khẩu không đúng</translation>
    </message>
    <message id="account_invalid_email">
        <source>Invalid email</source>
        <translation>Email không hợp lệ</translation>
    </message>
    <message id="account_invalid_or_expired_verification_code">
        <source>Invalid or expired verification code.</source>
        <translation>Mã xác nhận không đúng hoặc đã hết hạn.</translation>
    </message>
    <message id="account_join_begin_journey_as_pelvaro">
        <source>Join and begin your journey
as a %1 player!</source>
        <translation>Tham gia và bắt đầu hành trình
trở thành kỳ thủ %1!</translation>
    </message>
    <message id="account_login">
        <source>Login</source>
        <translation>Đăng nhập</translation>
    </message>
    <message id="account_min_6_characters">
        <source>Min 6 characters</source>
        <translation>Tối thiểu 6 ký tự</translation>
    </message>
    <message id="account_new_password">
        <source>New password</source>
        <translation>Mật khẩu mới</translation>
    </message>
    <message id="account_new_password_has_been_set">
        <source>Your new password has been set. Please log in with your new password.</source>
        <translation>Mật khẩu mới của bạn đã được cập nhật. Hãy đăng nhập bằng mật khẩu mới.</translation>
    </message>
    <message id="account_no_cached_profile_found">
        <source>No cached profile found</source>
        <translation>Không tìm thấy profile trong cache</translation>
    </message>
    <message id="account_no_countries_found">
        <source>No countries found</source>
        <translation>Không tìm thấy quốc gia nào</translation>
    </message>
    <message id="account_no_game_server_configured">
        <source>No game server is configured.</source>
        <translation>Chưa cấu hình máy chủ trò chơi.</translation>
    </message>
    <message id="account_no_profile_found_update">
        <source>No profile found to update</source>
        <translation>Không tìm thấy profile để cập nhật</translation>
    </message>
    <message id="account_no_server_notice">
        <source>No game server is configured, so signing in and online play are not available; playing as a guest stays on this computer. Write the server&apos;s address as %1 in the %2 section of the file below, then start the app again:
%3</source>
        <translation>Chưa cấu hình máy chủ trò chơi nên chưa thể đăng nhập hay chơi trực tuyến; chơi với tư cách khách chỉ chơi trên máy này. Hãy ghi địa chỉ máy chủ vào khóa %1 trong mục %2 của tệp dưới đây rồi mở lại ứng dụng:
%3</translation>
    </message>
    <message id="account_or_continue_with">
        <source>Or continue with</source>
        <translation>Hoặc tiếp tục với</translation>
    </message>
    <message id="account_password_must_at_least_6">
        <source>Password must be at least 6 characters.</source>
        <translation>Mật khẩu phải có ít nhất 6 ký tự.</translation>
    </message>
    <message id="account_password_reset_successfully">
        <source>Password reset successfully!</source>
        <translation>Đặt lại mật khẩu thành công!</translation>
    </message>
    <message id="account_password_reset_successfully_2">
        <source>Password reset successfully</source>
        <translation>Đặt lại mật khẩu thành công</translation>
    </message>
    <message id="account_photo_could_not_read">
        <source>The photo could not be read</source>
        <translation>Không đọc được ảnh vừa chụp</translation>
    </message>
    <message id="account_picture_could_not_captured">
        <source>The picture could not be captured</source>
        <translation>Không lấy được ảnh đã cắt</translation>
    </message>
    <message id="account_play_as_guest">
        <source>Play as Guest</source>
        <translation>Chơi với tư cách Khách</translation>
    </message>
    <message id="account_play_as_guest_2">
        <source>Play as Guest</source>
        <translation>Chơi với tư cách khách</translation>
    </message>
    <message id="account_please_enter_email">
        <source>Please enter your email</source>
        <translation>Vui lòng điền email</translation>
    </message>
    <message id="account_please_fill_field">
        <source>Please fill in this field</source>
        <translation>Vui lòng điền thông tin</translation>
    </message>
    <message id="account_please_select_country">
        <source>Please select a country</source>
        <translation>Vui lòng chọn quốc gia</translation>
    </message>
    <message id="account_profile_update_failed">
        <source>Profile update failed</source>
        <translation>Cập nhật hồ sơ thất bại</translation>
    </message>
    <message id="account_profile_update_timed_out_please">
        <source>Profile update timed out. Please try again.</source>
        <translation>Cập nhật hồ sơ quá thời gian. Vui lòng thử lại.</translation>
    </message>
    <message id="account_register">
        <source>Register</source>
        <translation>Đăng ký</translation>
    </message>
    <message id="account_register_now">
        <source>Register Now</source>
        <translation>Đăng ký ngay</translation>
    </message>
    <message id="account_resend_code">
        <source>Resend code</source>
        <translation>Gửi lại mã</translation>
    </message>
    <message id="account_reset_password">
        <source>Reset Password</source>
        <translation>Đặt lại mật khẩu</translation>
    </message>
    <message id="account_search_countries">
        <source>Search countries…</source>
        <translation>Tìm kiếm quốc gia…</translation>
    </message>
    <message id="account_select_country">
        <source>Select country</source>
        <translation>Chọn quốc gia</translation>
    </message>
    <message id="account_select_from_gallery">
        <source>Select from gallery</source>
        <translation>Chọn từ thư viện</translation>
    </message>
    <message id="account_send_code">
        <source>Send Code</source>
        <translation>Gửi mã xác nhận</translation>
    </message>
    <message id="account_sign">
        <source>Sign In</source>
        <translation>Đăng nhập</translation>
    </message>
    <message id="account_start_playing">
        <source>Start Playing</source>
        <translation>Bắt đầu chơi</translation>
    </message>
    <message id="account_start_playing_immediately_without_registration">
        <source>Start playing immediately without registration!</source>
        <translation>Vào chơi ngay không cần đăng ký!</translation>
    </message>
    <message id="account_take_photo">
        <source>Take a photo</source>
        <translation>Chụp ảnh</translation>
    </message>
    <message id="account_unexpected_error">
        <source>Unexpected error: </source>
        <translation>Lỗi không xác định: </translation>
    </message>
    <message id="account_updating_profile">
        <source>Updating profile...</source>
        <translation>Đang cập nhật hồ sơ...</translation>
    </message>
    <message id="account_uploading_avatar">
        <source>Uploading avatar...</source>
        <translation>Đang tải ảnh đại diện...</translation>
    </message>
    <message id="account_use">
        <source>Use this</source>
        <translation>Dùng ảnh này</translation>
    </message>
    <message id="account_verification_code_6_digits">
        <source>Verification code (6 digits)</source>
        <translation>Mã xác nhận (6 số)</translation>
    </message>
    <message id="account_verification_code_sent_to">
        <source>A verification code was sent to %1. Check your inbox (including Spam).</source>
        <translation>Mã xác nhận đã được gửi đến %1. Kiểm tra hộp thư (kể cả Spam).</translation>
    </message>
    <message id="account_zoom">
        <source>Zoom in</source>
        <translation>Phóng to</translation>
    </message>
    <message id="account_zoom_out">
        <source>Zoom out</source>
        <translation>Thu nhỏ</translation>
    </message>
    <message id="analysis_accuracy">
        <source>Accuracy</source>
        <translation>Chính xác</translation>
    </message>
    <message id="analysis_accuracy_2">
        <source>Accuracy</source>
        <translation>Độ chính xác</translation>
    </message>
    <message id="analysis_all_time">
        <source>All Time</source>
        <translation>Toàn thời gian</translation>
    </message>
    <message id="analysis_analysis">
        <source>Analysis</source>
        <translation>Phân tích</translation>
    </message>
    <message id="analysis_best_move">
        <source>Best move</source>
        <translation>Nước tốt nhất</translation>
    </message>
    <message id="analysis_blunder">
        <source>Blunder</source>
        <translation>Sai lầm nghiêm trọng</translation>
    </message>
    <message id="analysis_blunders">
        <source>blunders</source>
        <translation>nước sai lầm nghiêm trọng</translation>
    </message>
    <message id="analysis_brilliant_move">
        <source>Brilliant Move</source>
        <translation>Nước đi thiên tài</translation>
    </message>
    <message id="analysis_brilliant_moves">
        <source>brilliant moves</source>
        <translation>nước thiên tài</translation>
    </message>
    <message id="analysis_copy_link">
        <source>Copy Link</source>
        <translation>Sao chép link</translation>
    </message>
    <message id="analysis_could_not_load_data_please">
        <source>Could not load the data. Please check the connection and try again.</source>
        <translation>Không thể tải dữ liệu. Vui lòng kiểm tra kết nối và thử lại.</translation>
    </message>
    <message id="analysis_could_not_load_game">
        <source>Could not load the game</source>
        <translation>Không tải được ván đấu</translation>
    </message>
    <message id="analysis_could_not_save_game">
        <source>Could not save the game: </source>
        <translation>Không thể lưu ván cờ: </translation>
    </message>
    <message id="analysis_could_not_share_not_connected">
        <source>Could not share: not connected to the server</source>
        <translation>Không thể chia sẻ: chưa kết nối máy chủ</translation>
    </message>
    <message id="analysis_current_rating">
        <source>Current Rating</source>
        <translation>Chỉ số hiện tại</translation>
    </message>
    <message id="analysis_custom">
        <source>Custom...</source>
        <translation>Tùy chọn...</translation>
    </message>
    <message id="analysis_elo_info">
        <source>ELO Info</source>
        <translation>Thông tin ELO</translation>
    </message>
    <message id="analysis_enter_branch_name">
        <source>Enter a branch name...</source>
        <translation>Nhập tên nhánh...</translation>
    </message>
    <message id="analysis_error_loading_analytics">
        <source>Error loading analytics: </source>
        <translation>Lỗi tải phân tích: </translation>
    </message>
    <message id="analysis_error_occurred">
        <source>An error occurred</source>
        <translation>Đã xảy ra lỗi</translation>
    </message>
    <message id="analysis_external_share">
        <source>External Share</source>
        <translation>Chia sẻ ngoài</translation>
    </message>
    <message id="analysis_game_was_overwritten">
        <source>The game was overwritten.</source>
        <translation>Đã lưu đè ván cờ.</translation>
    </message>
    <message id="analysis_game_was_overwritten_record">
        <source>The game was overwritten in the record.</source>
        <translation>Đã lưu đè ván cờ vào kỳ phổ.</translation>
    </message>
    <message id="analysis_games">
        <source>Games</source>
        <translation>Số ván</translation>
    </message>
    <message id="analysis_global_rank">
        <source>Global Rank</source>
        <translation>Hạng toàn cầu</translation>
    </message>
    <message id="analysis_groups">
        <source>Groups</source>
        <translation>Nhóm</translation>
    </message>
    <message id="analysis_havent_joined_any_groups">
        <source>You haven&apos;t joined any groups</source>
        <translation>Bạn chưa tham gia nhóm nào</translation>
    </message>
    <message id="analysis_last_30_days">
        <source>Last 30 days</source>
        <translation>30 ngày qua</translation>
    </message>
    <message id="analysis_last_7_days">
        <source>Last 7 days</source>
        <translation>7 ngày qua</translation>
    </message>
    <message id="analysis_link_copied">
        <source>Link copied!</source>
        <translation>Đã sao chép link!</translation>
    </message>
    <message id="analysis_load_more">
        <source>Load more</source>
        <translation>Tải thêm</translation>
    </message>
    <message id="analysis_match">
        <source>Match</source>
        <translation>Ván đấu</translation>
    </message>
    <message id="analysis_metrics_analysis">
        <source>Metrics analysis - </source>
        <translation>Phân tích chỉ số - </translation>
    </message>
    <message id="analysis_mistake">
        <source>Mistake</source>
        <translation>Sai lầm</translation>
    </message>
    <message id="analysis_mistakes">
        <source>mistakes</source>
        <translation>nước sai lầm</translation>
    </message>
    <message id="analysis_move">
        <source>Move </source>
        <translation>Nước </translation>
    </message>
    <message id="analysis_move_count" numerus="yes">
        <source>%n move(s)</source>
        <translation>
            <numerusform>%n nước đi</numerusform>
        </translation>
    </message>
    <message id="analysis_move_quality">
        <source>Move Quality</source>
        <translation>Chất lượng nước đi</translation>
    </message>
    <message id="analysis_moves">
        <source>moves</source>
        <translation>nước đi</translation>
    </message>
    <message id="analysis_next">
        <source>Next</source>
        <translation>Tiếp</translation>
    </message>
    <message id="analysis_no_blunders_found">
        <source>No blunders found! 🎉</source>
        <translation>Không có nước sai lầm nghiêm trọng! 🎉</translation>
    </message>
    <message id="analysis_no_brilliant_moves_yet">
        <source>No brilliant moves yet</source>
        <translation>Chưa có nước đi thiên tài</translation>
    </message>
    <message id="analysis_no_mistakes_found">
        <source>No mistakes found! 🎉</source>
        <translation>Không có nước đi sai lầm! 🎉</translation>
    </message>
    <message id="analysis_no_moves_found">
        <source>No moves found</source>
        <translation>Không tìm thấy nước đi nào</translation>
    </message>
    <message id="analysis_no_moves_type_found">
        <source>No moves of this type found</source>
        <translation>Không tìm thấy nước đi nào thuộc loại này</translation>
    </message>
    <message id="analysis_no_web_address_configured_games">
        <source>No web address is configured for games.</source>
        <translation>Chưa cấu hình địa chỉ web của ván đấu.</translation>
    </message>
    <message id="analysis_overview_statistics">
        <source>Overview statistics</source>
        <translation>Thống kê tổng quan</translation>
    </message>
    <message id="analysis_peak">
        <source>Peak</source>
        <translation>Cao nhất</translation>
    </message>
    <message id="analysis_phase_endgame">
        <source>Endgame</source>
        <translation>Tàn cuộc</translation>
    </message>
    <message id="analysis_phase_middlegame">
        <source>Middlegame</source>
        <translation>Trung cuộc</translation>
    </message>
    <message id="analysis_phase_opening">
        <source>Opening</source>
        <translation>Khai cuộc</translation>
    </message>
    <message id="analysis_pick_start_day">
        <source>Pick a start day</source>
        <translation>Chọn ngày bắt đầu</translation>
    </message>
    <message id="analysis_played">
        <source>Played: </source>
        <translation>Đã đi: </translation>
    </message>
    <message id="analysis_playing">
        <source>Playing</source>
        <translation>Đang chơi</translation>
    </message>
    <message id="analysis_position_cannot_shown">
        <source>This position cannot be shown</source>
        <translation>Không thể hiển thị thế cờ này</translation>
    </message>
    <message id="analysis_prev">
        <source>Prev</source>
        <translation>Trước</translation>
    </message>
    <message id="analysis_rating_progress">
        <source>Rating Progress</source>
        <translation>Diễn biến chỉ số</translation>
    </message>
    <message id="analysis_save_game">
        <source>Save game</source>
        <translation>Lưu ván cờ</translation>
    </message>
    <message id="analysis_select_date_range">
        <source>Select date range</source>
        <translation>Chọn khoảng ngày</translation>
    </message>
    <message id="analysis_send">
        <source>Send</source>
        <translation>Gửi</translation>
    </message>
    <message id="analysis_share_game">
        <source>Share Game</source>
        <translation>Chia sẻ ván đấu</translation>
    </message>
    <message id="analysis_share_via_other_apps">
        <source>Share via other apps</source>
        <translation>Chia sẻ qua ứng dụng khác</translation>
    </message>
    <message id="analysis_shared_successfully">
        <source>Shared successfully!</source>
        <translation>Đã chia sẻ thành công!</translation>
    </message>
    <message id="analysis_show_hidden_pieces">
        <source>Show hidden pieces</source>
        <translation>Xem quân úp</translation>
    </message>
    <message id="analysis_skills_by_phase">
        <source>Skills by Phase</source>
        <translation>Kỹ năng theo giai đoạn</translation>
    </message>
    <message id="analysis_statistics_unfiltered">
        <source>The server did not apply the chosen time control and period: these figures count every game.</source>
        <translation>Máy chủ chưa lọc theo thể thức thời gian và khoảng ngày đã chọn: số liệu dưới đây tính mọi ván.</translation>
    </message>
    <message id="analysis_today">
        <source>Today</source>
        <translation>Hôm nay</translation>
    </message>
    <message id="analysis_total_games">
        <source>Total Games</source>
        <translation>Tổng trận</translation>
    </message>
    <message id="analysis_variation_1">
        <source>Variation %1</source>
        <translation>Biến thể %1</translation>
    </message>
    <message id="analysis_view_details">
        <source>View details</source>
        <translation>Xem chi tiết</translation>
    </message>
    <message id="analysis_watch_game">
        <source>Watch Game</source>
        <translation>Xem ván đấu</translation>
    </message>
    <message id="analysis_win_rate">
        <source>Win Rate</source>
        <translation>Tỉ lệ thắng</translation>
    </message>
    <message id="analysis_xiangqi">
        <source>Xiangqi · </source>
        <translation>Cờ tướng · </translation>
    </message>
    <message id="analysis_yesterday">
        <source>Yesterday</source>
        <translation>Hôm qua</translation>
    </message>
    <message id="app_account_deleted_successfully">
        <source>Account deleted successfully.</source>
        <translation>Tài khoản đã được xóa thành công.</translation>
    </message>
    <message id="app_account_upgraded">
        <source>Account upgraded!</source>
        <translation>Nâng cấp tài khoản thành công!</translation>
    </message>
    <message id="app_action_cannot_undone_are_sure">
        <source>This action cannot be undone. Are you sure you want to delete your account?</source>
        <translation>Hành động này không thể hoàn tác. Bạn có chắc chắn muốn xóa tài khoản này không?</translation>
    </message>
    <message id="app_affirm_brand">
        <source>Affirm Your Brand</source>
        <translation>Khẳng định thương hiệu</translation>
    </message>
    <message id="app_awesome_keep_following_arrows_or">
        <source>Awesome! Keep following the arrows or create your own moves!</source>
        <translation>Tuyệt vời! Cứ tiếp tục làm theo mũi tên hoặc tự sáng tạo nước đi riêng nhé!</translation>
    </message>
    <message id="app_beginner">
        <source>Beginner</source>
        <translation>Nhập môn</translation>
    </message>
    <message id="app_board_pieces">
        <source>Board &amp; Pieces</source>
        <translation>Bàn cờ &amp; quân cờ</translation>
    </message>
    <message id="app_brand_welcome">
        <source>Welcome to %1! Change your display name and avatar to make a unique impression on your opponents.</source>
        <translation>Chào mừng bạn đến với %1! Hãy đổi tên hiển thị và ảnh đại diện để tạo ấn tượng riêng với đối thủ nhé.</translation>
    </message>
    <message id="app_can_also_play_offline_xiangqi">
        <source>You can also play offline Xiangqi and hidden pieces with friends right on this device</source>
        <translation>Bạn cũng có thể chơi offline cờ tướng, cờ úp với bạn bè ngay trên máy</translation>
    </message>
    <message id="app_can_also_swipe_drag_drop">
        <source>You can also swipe (drag and drop) the piece to your desired position for your next move!</source>
        <translation>Bạn cũng có thể vuốt (kéo thả) quân cờ đến vị trí mong muốn để đi bước tiếp theo nha!</translation>
    </message>
    <message id="app_cannot_reach_server_online_features">
        <source>Cannot reach the server. Online features are unavailable while the app tries again…</source>
        <translation>Không kết nối được máy chủ. Các tính năng trực tuyến tạm thời chưa dùng được, ứng dụng đang thử lại…</translation>
    </message>
    <message id="app_change_avatar">
        <source>Change Avatar</source>
        <translation>Đổi ảnh đại diện</translation>
    </message>
    <message id="app_changing_password">
        <source>Changing password...</source>
        <translation>Đang đổi mật khẩu...</translation>
    </message>
    <message id="app_community_coming_soon">
        <source>Friends, group chat and watched games — coming soon</source>
        <translation>Bạn bè, trò chuyện nhóm và xem ván — sắp có</translation>
    </message>
    <message id="app_confirm_account_deletion">
        <source>Confirm Account Deletion</source>
        <translation>Xác nhận xóa tài khoản</translation>
    </message>
    <message id="app_copy_id">
        <source>Copy ID</source>
        <translation>Sao chép ID</translation>
    </message>
    <message id="app_could_not_change_password">
        <source>Could not change the password: </source>
        <translation>Đổi mật khẩu thất bại: </translation>
    </message>
    <message id="app_could_not_load_history">
        <source>Could not load history</source>
        <translation>Không thể tải lịch sử</translation>
    </message>
    <message id="app_could_not_update_country">
        <source>Could not update the country: </source>
        <translation>Lỗi cập nhật quốc gia: </translation>
    </message>
    <message id="app_could_not_update_display_name">
        <source>Could not update the display name: </source>
        <translation>Cập nhật tên hiển thị thất bại: </translation>
    </message>
    <message id="app_could_not_upgrade_account">
        <source>Could not upgrade the account: </source>
        <translation>Nâng cấp tài khoản thất bại: </translation>
    </message>
    <message id="app_country_updated">
        <source>Country updated!</source>
        <translation>Cập nhật quốc gia thành công!</translation>
    </message>
    <message id="app_delete_account">
        <source>Delete Account</source>
        <translation>Xóa tài khoản</translation>
    </message>
    <message id="app_detailed_analysis">
        <source>Detailed Analysis</source>
        <translation>Phân tích chi tiết</translation>
    </message>
    <message id="app_detailed_statistics">
        <source>Detailed statistics</source>
        <translation>Xem thống kê chi tiết</translation>
    </message>
    <message id="app_display_name_updated">
        <source>Display name updated!</source>
        <translation>Cập nhật tên hiển thị thành công!</translation>
    </message>
    <message id="app_dont_show_again">
        <source>Don&apos;t show again</source>
        <translation>Không hiển thị lại lần sau</translation>
    </message>
    <message id="app_draw">
        <source>DRAW</source>
        <translation>HÒA</translation>
    </message>
    <message id="app_error_occurred">
        <source>An error occurred: </source>
        <translation>Đã xảy ra lỗi: </translation>
    </message>
    <message id="app_excellent_now_know_how_board">
        <source>Excellent, now you know how the board works. Let&apos;s explore the app and experience the best of Xiangqi!</source>
        <translation>Tuyệt lắm, giờ đây bạn đã hiểu cách bàn cờ hoạt động, giờ cùng tôi khám phá ứng dụng và trải nghiệm thứ cờ tướng tuyệt nhất nhé!</translation>
    </message>
    <message id="app_failed_delete_account">
        <source>Failed to delete account: </source>
        <translation>Xóa tài khoản thất bại: </translation>
    </message>
    <message id="app_feature_ai">
        <source>AI Training</source>
        <translation>Luyện với AI</translation>
    </message>
    <message id="app_feature_leaderboard">
        <source>Leaderboard</source>
        <translation>Bảng xếp hạng</translation>
    </message>
    <message id="app_feature_offline">
        <source>Offline Play</source>
        <translation>Chơi Offline</translation>
    </message>
    <message id="app_feature_puzzle">
        <source>Puzzles</source>
        <translation>Cờ Thế</translation>
    </message>
    <message id="app_feature_under_maintenance_please_try">
        <source>This feature is under maintenance, please try again later.</source>
        <translation>Tính năng đang bảo trì, bạn thử lại sau nhé.</translation>
    </message>
    <message id="app_finally_arena_compete_with_global">
        <source>Finally, the arena for you to compete with global chess players</source>
        <translation>Cuối cùng là đấu trường để bạn tranh tài với các kỳ sĩ toàn cầu</translation>
    </message>
    <message id="app_game">
        <source>Game </source>
        <translation>Ván cờ </translation>
    </message>
    <message id="app_game_history">
        <source>Game History</source>
        <translation>Lịch sử ván đấu</translation>
    </message>
    <message id="app_go_first_tap_piece_start">
        <source>You go first, tap on a piece to start 👆</source>
        <translation>Bạn đi trước nhé, hãy chạm vào quân cờ để bắt đầu 👆</translation>
    </message>
    <message id="app_great_now_its_my_turn">
        <source>Great! Now it&apos;s my turn!</source>
        <translation>Tốt lắm! Bây giờ đến lượt mình!</translation>
    </message>
    <message id="app_hall_fame">
        <source>Hall of Fame.</source>
        <translation>Vinh danh các bậc kỳ tài.</translation>
    </message>
    <message id="app_here_can_practice_or_compete">
        <source>Here, you can practice or compete with AI from easy to extremely hard levels</source>
        <translation>Tại đây, bạn có thể tập luyện hoặc thi đấu với máy tính các cấp độ từ dễ đến trình độ cực kì khó</translation>
    </message>
    <message id="app_hi_im_ninavel_companion_conquer">
        <source>Hi, I&apos;m Ninavel - your companion to conquer the chess arenas in Pelvaro!</source>
        <translation>Chào bạn, mình là Ninavel - người sẽ đồng hành cùng bạn chinh phục các kỳ đài tại Ostravel!</translation>
    </message>
    <message id="app_id_copied">
        <source>ID Copied</source>
        <translation>Đã sao chép ID</translation>
    </message>
    <message id="app_learn_coming_soon">
        <source>Learn and library — coming soon</source>
        <translation>Học cờ và thư viện — sắp có</translation>
    </message>
    <message id="app_lets_play_very_first_game">
        <source>Let&apos;s play your very first game together!</source>
        <translation>Nào, cùng mình chơi ván cờ đầu tiên nhé!</translation>
    </message>
    <message id="app_logout_failed">
        <source>Logout failed: </source>
        <translation>Đăng xuất thất bại: </translation>
    </message>
    <message id="app_loss">
        <source>LOSS</source>
        <translation>THUA</translation>
    </message>
    <message id="app_must_re_authenticate_before_deleting">
        <source>You must re-authenticate before deleting your account for security reasons.</source>
        <translation>Bạn cần đăng nhập lại trước khi thực hiện xóa tài khoản để đảm bảo tính bảo mật.</translation>
    </message>
    <message id="app_nav_home">
        <source>Home</source>
        <translation>Trang chủ</translation>
    </message>
    <message id="app_new_display_name">
        <source>New Display Name</source>
        <translation>Tên hiển thị mới</translation>
    </message>
    <message id="app_new_passwords_do_not_match">
        <source>The new passwords do not match</source>
        <translation>Mật khẩu mới không khớp</translation>
    </message>
    <message id="app_next_it_history_tab_lets">
        <source>Next to it, the History tab lets you replay every game you played and find your mistakes.</source>
        <translation>Bên cạnh đó là Tab Lịch sử, giúp xem lại mọi ván đã chơi và phân tích tìm ra sai lầm.</translation>
    </message>
    <message id="app_no_history_data_available">
        <source>No history data available</source>
        <translation>Chưa có dữ liệu lịch sử</translation>
    </message>
    <message id="app_off">
        <source>Off</source>
        <translation>Tắt</translation>
    </message>
    <message id="app_on">
        <source>On</source>
        <translation>Bật</translation>
    </message>
    <message id="app_overview_tab_sums_up_rank">
        <source>The Overview tab sums up your rank and your win rate at a glance.</source>
        <translation>Tab Tổng quan chính là nơi tóm tắt nhanh về đẳng cấp và tỉ lệ chiến thắng của bạn.</translation>
    </message>
    <message id="app_password">
        <source>Password</source>
        <translation>Mật khẩu</translation>
    </message>
    <message id="app_password_changed">
        <source>Password changed!</source>
        <translation>Đổi mật khẩu thành công!</translation>
    </message>
    <message id="app_passwords_do_not_match">
        <source>Passwords do not match</source>
        <translation>Mật khẩu không khớp</translation>
    </message>
    <message id="app_pelvaro_assistant">
        <source>Pelvaro Assistant</source>
        <translation>Trợ lý Ostravel</translation>
    </message>
    <message id="app_play_with_friends">
        <source>Play with friends.</source>
        <translation>Chơi cùng bạn bè trên một máy.</translation>
    </message>
    <message id="app_please_enter_display_name">
        <source>Please enter a display name</source>
        <translation>Vui lòng nhập tên hiển thị</translation>
    </message>
    <message id="app_please_fill_all_fields">
        <source>Please fill in all fields</source>
        <translation>Vui lòng nhập đầy đủ thông tin</translation>
    </message>
    <message id="app_practice_with_ai">
        <source>Practice with AI.</source>
        <translation>Rèn luyện kỹ năng cùng AI mạnh mẽ.</translation>
    </message>
    <message id="app_privacy_policy">
        <source>Privacy Policy</source>
        <translation>Chính sách bảo mật</translation>
    </message>
    <message id="app_profile_coming_soon">
        <source>Your profile — coming soon</source>
        <translation>Hồ sơ của bạn — sắp có</translation>
    </message>
    <message id="app_profile_tab_history">
        <source>History</source>
        <translation>Lịch sử</translation>
    </message>
    <message id="app_profile_tab_overview">
        <source>Overview</source>
        <translation>Tổng quan</translation>
    </message>
    <message id="app_profile_tab_settings">
        <source>Settings</source>
        <translation>Cài đặt</translation>
    </message>
    <message id="app_profile_tour_swipe_up">
        <source>Swipe up to see every metric of your form and the quality of your moves!</source>
        <translation>Hãy vuốt lên để xem chi tiết từng chỉ số phân tích về phong độ và chất lượng nước đi của bạn nhé!</translation>
    </message>
    <message id="app_quick_settings">
        <source>Quick Settings</source>
        <translation>Cài đặt nhanh</translation>
    </message>
    <message id="app_report_issue_or_contact_us">
        <source>Report an issue or contact us</source>
        <translation>Báo lỗi hoặc liên hệ với chúng tôi</translation>
    </message>
    <message id="app_required">
        <source>Required</source>
        <translation>Bắt buộc</translation>
    </message>
    <message id="app_rules_guide">
        <source>Rules &amp; Guide</source>
        <translation>Luật chơi &amp; Hướng dẫn</translation>
    </message>
    <message id="app_save_personal_game_records">
        <source>Save to Personal Game Records</source>
        <translation>Lưu vào kỳ phổ</translation>
    </message>
    <message id="app_server_under_maintenance_online_features">
        <source>The server is under maintenance. Online features are unavailable for now.</source>
        <translation>Máy chủ đang bảo trì. Các tính năng trực tuyến tạm thời chưa dùng được.</translation>
    </message>
    <message id="app_settings_account_update">
        <source>Account Update</source>
        <translation>Cập nhật tài khoản</translation>
    </message>
    <message id="app_settings_change_password">
        <source>Change Password</source>
        <translation>Đổi mật khẩu</translation>
    </message>
    <message id="app_settings_confirm_new_password">
        <source>Confirm New Password</source>
        <translation>Xác nhận mật khẩu mới</translation>
    </message>
    <message id="app_settings_confirm_password">
        <source>Confirm Password</source>
        <translation>Xác nhận mật khẩu</translation>
    </message>
    <message id="app_settings_country_area">
        <source>Country / Area</source>
        <translation>Quốc Gia / Khu Vực</translation>
    </message>
    <message id="app_settings_current_password">
        <source>Current Password</source>
        <translation>Mật khẩu hiện tại</translation>
    </message>
    <message id="app_settings_display_name">
        <source>Display Name</source>
        <translation>Tên hiển thị</translation>
    </message>
    <message id="app_settings_email">
        <source>Email</source>
        <translation>Email</translation>
    </message>
    <message id="app_settings_enter_display_name">
        <source>Enter display name</source>
        <translation>Nhập tên hiển thị</translation>
    </message>
    <message id="app_settings_logout">
        <source>Logout</source>
        <translation>Đăng xuất</translation>
    </message>
    <message id="app_settings_new_password">
        <source>New Password</source>
        <translation>Mật khẩu mới</translation>
    </message>
    <message id="app_settings_save">
        <source>Save</source>
        <translation>Lưu</translation>
    </message>
    <message id="app_settings_save_protect_account">
        <source>Save &amp; Protect Account</source>
        <translation>Lưu &amp; Bảo vệ tài khoản</translation>
    </message>
    <message id="app_settings_update_password">
        <source>Update Password</source>
        <translation>Cập nhật mật khẩu</translation>
    </message>
    <message id="app_settings_you_are_using_a_guest">
        <source>You are using a guest account. Please update your email and set a password to protect your data and login later.</source>
        <translation>Bạn đang sử dụng tài khoản khách. Vui lòng cập nhật email và đặt mật khẩu để bảo vệ dữ liệu và đăng nhập sau này.</translation>
    </message>
    <message id="app_settings_your_name_example_com">
        <source>your.name@example.com</source>
        <translation>ten.ban@email.vn</translation>
    </message>
    <message id="app_solve_chess_puzzles">
        <source>Solve chess puzzles.</source>
        <translation>Giải các thế cờ hóc búa.</translation>
    </message>
    <message id="app_sound">
        <source>Sound</source>
        <translation>Âm thanh</translation>
    </message>
    <message id="app_tap_board_where_want_move">
        <source>Tap on the board where you want to move the piece 👆</source>
        <translation>Hãy chạm vào vị trí trên bàn cờ mà bạn muốn di chuyển quân đến 👆</translation>
    </message>
    <message id="app_tens_thousands_tricky_chess_puzzles">
        <source>and tens of thousands of tricky chess puzzles are waiting for you to explore here</source>
        <translation>và hàng chục ngàn thế cờ hiểm hóc đang chờ bạn khám phá ở đây</translation>
    </message>
    <message id="app_thinking">
        <source>Thinking...</source>
        <translation>Đang suy nghĩ...</translation>
    </message>
    <message id="app_toggle_light_dark">
        <source>Toggle light/dark</source>
        <translation>Đổi sáng/tối</translation>
    </message>
    <message id="app_track_ranking_climb_top_with">
        <source>Track your ranking and climb to the top with players all over the country and the world</source>
        <translation>Theo dõi thứ hạng của mình, cùng leo top với khắp các kỳ thủ trên cả nước và thế giới</translation>
    </message>
    <message id="app_track_results_quick_analysis">
        <source>Track results and quick analysis</source>
        <translation>Theo dõi kết quả và phân tích nhanh</translation>
    </message>
    <message id="app_unknown_time">
        <source>Unknown time</source>
        <translation>Thời gian không xác định</translation>
    </message>
    <message id="app_updating">
        <source>Updating...</source>
        <translation>Đang cập nhật...</translation>
    </message>
    <message id="app_updating_country">
        <source>Updating country...</source>
        <translation>Đang cập nhật quốc gia...</translation>
    </message>
    <message id="app_upgrading_account">
        <source>Upgrading account...</source>
        <translation>Đang nâng cấp tài khoản...</translation>
    </message>
    <message id="app_version">
        <source>Version</source>
        <translation>Phiên bản</translation>
    </message>
    <message id="app_win">
        <source>WIN</source>
        <translation>THẮNG</translation>
    </message>
    <message id="board_demo_black_side">
        <source>Black side</source>
        <translation>Bên Đen</translation>
    </message>
    <message id="board_demo_red_side">
        <source>Red side</source>
        <translation>Bên Đỏ</translation>
    </message>
    <message id="board_demo_title">
        <source>Xiangqi V2 Wood Board</source>
        <translation>Bàn cờ gỗ Xiangqi V2</translation>
    </message>
    <message id="chat_system_mark">
        <source>QD-H</source>
        <translation>QD-H</translation>
    </message>
    <message id="common_apply">
        <source>Apply</source>
        <translation>Áp dụng</translation>
    </message>
    <message id="common_back">
        <source>Back</source>
        <translation>Quay lại</translation>
    </message>
    <message id="common_cancel">
        <source>Cancel</source>
        <translation>Hủy</translation>
    </message>
    <message id="common_chess">
        <source>Chess</source>
        <translation>Cờ vua</translation>
    </message>
    <message id="common_close">
        <source>Close</source>
        <translation>Đóng</translation>
    </message>
    <message id="common_could_not_load_games">
        <source>Could not load the games</source>
        <translation>Không thể tải danh sách ván</translation>
    </message>
    <message id="common_delete">
        <source>Delete</source>
        <translation>Xóa</translation>
    </message>
    <message id="common_draw">
        <source>Draw</source>
        <translation>Hòa</translation>
    </message>
    <message id="common_en">
        <source>en</source>
        <translation>vi</translation>
    </message>
    <message id="common_error">
        <source>Error</source>
        <translation>Lỗi</translation>
    </message>
    <message id="common_error_2">
        <source>Error: </source>
        <translation>Lỗi: </translation>
    </message>
    <message id="common_friends">
        <source>Friends</source>
        <translation>Bạn bè</translation>
    </message>
    <message id="common_guest">
        <source>Guest</source>
        <translation>Khách</translation>
    </message>
    <message id="common_history">
        <source>History</source>
        <translation>Lịch sử</translation>
    </message>
    <message id="common_leave">
        <source>Leave</source>
        <translation>Rời đi</translation>
    </message>
    <message id="common_loss">
        <source>Loss</source>
        <translation>Thua</translation>
    </message>
    <message id="common_main_branch">
        <source>Main branch</source>
        <translation>Nhánh chính</translation>
    </message>
    <message id="common_minutes">
        <source> minutes</source>
        <translation> phút</translation>
    </message>
    <message id="common_name_branch">
        <source>Name the branch</source>
        <translation>Đặt tên nhánh</translation>
    </message>
    <message id="common_no">
        <source>No</source>
        <translation>Không</translation>
    </message>
    <message id="common_no_friends_yet">
        <source>No friends yet</source>
        <translation>Chưa có bạn bè</translation>
    </message>
    <message id="common_no_messages_yet">
        <source>No messages yet</source>
        <translation>Chưa có tin nhắn</translation>
    </message>
    <message id="common_no_messages_yet_2">
        <source>No messages yet</source>
        <translation>Chưa có tin nhắn nào</translation>
    </message>
    <message id="common_notice">
        <source>Notice</source>
        <translation>Thông báo</translation>
    </message>
    <message id="common_ok">
        <source>OK</source>
        <translation>Đồng ý</translation>
    </message>
    <message id="common_player_information">
        <source>Player Information</source>
        <translation>Thông tin người chơi</translation>
    </message>
    <message id="common_pull_down_refresh">
        <source>Drag down or scroll up to refresh</source>
        <translation>Kéo xuống để làm mới</translation>
    </message>
    <message id="common_report">
        <source>Report</source>
        <translation>Báo cáo</translation>
    </message>
    <message id="common_reset">
        <source>Reset</source>
        <translation>Làm mới</translation>
    </message>
    <message id="common_retry">
        <source>Retry</source>
        <translation>Thử lại</translation>
    </message>
    <message id="common_save">
        <source>Save</source>
        <translation>Lưu</translation>
    </message>
    <message id="common_search">
        <source>Search</source>
        <translation>Tìm kiếm</translation>
    </message>
    <message id="common_skip">
        <source>Skip</source>
        <translation>Bỏ qua</translation>
    </message>
    <message id="common_start_now">
        <source>Start Now</source>
        <translation>Bắt đầu ngay</translation>
    </message>
    <message id="common_stay">
        <source>Stay</source>
        <translation>Ở lại</translation>
    </message>
    <message id="common_submit_report">
        <source>Submit Report</source>
        <translation>Gửi báo cáo</translation>
    </message>
    <message id="common_success">
        <source>Success</source>
        <translation>Thành công</translation>
    </message>
    <message id="common_type_message">
        <source>Type a message...</source>
        <translation>Nhập tin nhắn...</translation>
    </message>
    <message id="common_upload_failed">
        <source>Upload failed</source>
        <translation>Tải lên thất bại</translation>
    </message>
    <message id="common_upload_timed_out_please_try">
        <source>Upload timed out. Please try again.</source>
        <translation>Quá thời gian tải lên. Vui lòng thử lại.</translation>
    </message>
    <message id="common_variation">
        <source>Variation </source>
        <translation>Biến thể </translation>
    </message>
    <message id="common_versus">
        <source>vs</source>
        <translation>vs</translation>
    </message>
    <message id="common_versus_caps">
        <source>VS</source>
        <translation>VS</translation>
    </message>
    <message id="common_warning">
        <source>Warning</source>
        <translation>Cảnh báo</translation>
    </message>
    <message id="common_win">
        <source>Win</source>
        <translation>Thắng</translation>
    </message>
    <message id="common_xiangqi">
        <source>Xiangqi</source>
        <translation>Cờ tướng</translation>
    </message>
    <message id="common_yes">
        <source>Yes</source>
        <translation>Đồng ý</translation>
    </message>
    <message id="confirm_logout_message">
        <source>Are you sure you want to logout?</source>
        <translation>Bạn có chắc chắn muốn đăng xuất không?</translation>
    </message>
    <message id="confirm_logout_title">
        <source>Confirm Logout</source>
        <translation>Xác nhận đăng xuất</translation>
    </message>
    <message id="delete_account_confirm_message">
        <source>This action cannot be undone. Are you sure you want to delete your account?</source>
        <translation>Hành động này không thể hoàn tác. Bạn có chắc chắn muốn xóa tài khoản này không?</translation>
    </message>
    <message id="delete_account_confirm_title">
        <source>Confirm Account Deletion</source>
        <translation>Xác nhận xóa tài khoản</translation>
    </message>
    <message id="delete_account_reauth_message">
        <source>You must re-authenticate before deleting your account for security reasons.</source>
        <translation>Bạn cần đăng nhập lại trước khi thực hiện xóa tài khoản để đảm bảo tính bảo mật.</translation>
    </message>
    <message id="delete_account_reauth_title">
        <source>Re-authentication Required</source>
        <translation>Yêu cầu đăng nhập lại</translation>
    </message>
    <message id="devtools_fake_result_caption">
        <source>Fake result card</source>
        <translation>Bảng kết quả fake</translation>
    </message>
    <message id="devtools_fake_result_defeat">
        <source>DEFEAT</source>
        <translation>THUA CUỘC</translation>
    </message>
    <message id="devtools_fake_result_victory">
        <source>VICTORY</source>
        <translation>CHIẾN THẮNG</translation>
    </message>
    <message id="devtools_result_video_choose">
        <source>Choose Win or Lose to preview timing</source>
        <translation>Chọn Thắng hoặc Thua để xem thời điểm</translation>
    </message>
    <message id="devtools_result_video_hide">
        <source>Hide video</source>
        <translation>Ẩn video</translation>
    </message>
    <message id="devtools_result_video_lose">
        <source>Lose</source>
        <translation>Thua</translation>
    </message>
    <message id="devtools_result_video_scales_in">
        <source>Fake result scales in from second %1 to %2</source>
        <translation>Bảng kết quả giả hiện dần từ giây %1 đến giây %2</translation>
    </message>
    <message id="devtools_result_video_title">
        <source>Win/Lose Video Overlay Test</source>
        <translation>Thử video Thắng/Thua</translation>
    </message>
    <message id="devtools_result_video_win">
        <source>Win</source>
        <translation>Thắng</translation>
    </message>
    <message id="draw_declined">
        <source>Your opponent declined the draw</source>
        <translation>Đối thủ đã từ chối hòa</translation>
    </message>
    <message id="duration_minutes" numerus="yes">
        <source>%n minute(s)</source>
        <translation>
            <numerusform>%n phút</numerusform>
        </translation>
    </message>
    <message id="duration_seconds" numerus="yes">
        <source>%n second(s)</source>
        <translation>
            <numerusform>%n giây</numerusform>
        </translation>
    </message>
    <message id="error_network_offline_mode">
        <source>Offline Mode</source>
        <translation>Chế độ ngoại tuyến</translation>
    </message>
    <message id="error_network_reload_app">
        <source>Reload App</source>
        <translation>Tải lại ứng dụng</translation>
    </message>
    <message id="error_network_reload_message">
        <source>Cannot connect to server. Would you like to reload or continue in offline mode?</source>
        <translation>Không thể kết nối đến máy chủ. Bạn muốn tải lại hay tiếp tục ở chế độ ngoại tuyến?</translation>
    </message>
    <message id="error_network_title">
        <source>Connection Error</source>
        <translation>Lỗi kết nối</translation>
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
    <message id="game_over_analyze">
        <source>Analyze</source>
        <translation>Phân tích</translation>
    </message>
    <message id="game_over_back_to_home">
        <source>Back to Home</source>
        <translation>Về trang chủ</translation>
    </message>
    <message id="game_over_black_wins">
        <source>Black wins!</source>
        <translation>Đen thắng!</translation>
    </message>
    <message id="game_over_checkmate">
        <source>Checkmate</source>
        <translation>Chiếu hết</translation>
    </message>
    <message id="game_over_draw">
        <source>Draw!</source>
        <translation>Hòa!</translation>
    </message>
    <message id="game_over_fifty_move">
        <source>Fifty-move rule</source>
        <translation>Luật 50 nước</translation>
    </message>
    <message id="game_over_insufficient_material">
        <source>Insufficient material</source>
        <translation>Không đủ quân cờ</translation>
    </message>
    <message id="game_over_play_again">
        <source>Play Again</source>
        <translation>Chơi lại</translation>
    </message>
    <message id="game_over_red_wins">
        <source>Red wins!</source>
        <translation>Đỏ thắng!</translation>
    </message>
    <message id="game_over_stalemate">
        <source>Stalemate</source>
        <translation>Hết nước đi</translation>
    </message>
    <message id="game_over_threefold">
        <source>Threefold repetition</source>
        <translation>Lặp lại 3 lần</translation>
    </message>
    <message id="game_over_title">
        <source>Game Over</source>
        <translation>Kết thúc ván cờ</translation>
    </message>
    <message id="game_over_white_wins">
        <source>Red wins!</source>
        <translation>Đỏ thắng!</translation>
    </message>
    <message id="history_card_opponent_elo">
        <source>ELO: %1</source>
        <translation>ELO: %1</translation>
    </message>
    <message id="history_total_games" numerus="yes">
        <source>Total %n game(s)</source>
        <translation>
            <numerusform>Tổng %n ván</numerusform>
        </translation>
    </message>
    <message id="home_create_board">
        <source>Back to Studio</source>
        <translation>Về Studio</translation>
    </message>
    <message id="invalid_token_message">
        <source>Your authentication token is invalid. Please log in again.</source>
        <translation>Token xác thực của bạn không hợp lệ. Vui lòng đăng nhập lại.</translation>
    </message>
    <message id="invalid_token_title">
        <source>Invalid Token</source>
        <translation>Token không hợp lệ</translation>
    </message>
    <message id="leaderboard_0_hours">
        <source>0 hours</source>
        <translation>0 giờ</translation>
    </message>
    <message id="leaderboard_best_moves_of">
        <source>Best moves of the %1.</source>
        <translation>Nước đi tốt nhất %1.</translation>
    </message>
    <message id="leaderboard_day">
        <source>Day</source>
        <translation>Ngày</translation>
    </message>
    <message id="leaderboard_day_2">
        <source>day</source>
        <translation>ngày</translation>
    </message>
    <message id="leaderboard_days">
        <source> days </source>
        <translation> ngày </translation>
    </message>
    <message id="leaderboard_games">
        <source>Games</source>
        <translation>Ván</translation>
    </message>
    <message id="leaderboard_good_moves">
        <source>Good Moves</source>
        <translation>Nước tốt</translation>
    </message>
    <message id="leaderboard_good_rate">
        <source>Good Rate</source>
        <translation>Tỷ lệ tốt</translation>
    </message>
    <message id="leaderboard_hours">
        <source> hours</source>
        <translation> giờ</translation>
    </message>
    <message id="leaderboard_hours_2">
        <source> hours </source>
        <translation> giờ </translation>
    </message>
    <message id="leaderboard_leaderboard">
        <source>LEADERBOARD</source>
        <translation>BẢNG XẾP HẠNG</translation>
    </message>
    <message id="leaderboard_loading_leaderboard">
        <source>Loading leaderboard...</source>
        <translation>Đang tải bảng xếp hạng...</translation>
    </message>
    <message id="leaderboard_minimum_valid_games">
        <source>Minimum %1 valid games to enter the leaderboard</source>
        <translation>Tối thiểu %1 ván hợp lệ để vào BXH</translation>
    </message>
    <message id="leaderboard_month">
        <source>Month</source>
        <translation>Tháng</translation>
    </message>
    <message id="leaderboard_month_2">
        <source>month</source>
        <translation>tháng</translation>
    </message>
    <message id="leaderboard_more_games_needed">
        <source>%1 more games needed to enter the leaderboard</source>
        <translation>Cần thêm %1 ván để vào BXH</translation>
    </message>
    <message id="leaderboard_more_good_moves_rank">
        <source>%1 more good moves to reach rank #%2</source>
        <translation>Còn %1 nước tốt để vào thứ hạng #%2</translation>
    </message>
    <message id="leaderboard_rank">
        <source>Your Rank</source>
        <translation>Thứ hạng của bạn</translation>
    </message>
    <message id="leaderboard_resets">
        <source> | Resets in </source>
        <translation> | Làm mới sau </translation>
    </message>
    <message id="leaderboard_week">
        <source>Week</source>
        <translation>Tuần</translation>
    </message>
    <message id="leaderboard_week_2">
        <source>week</source>
        <translation>tuần</translation>
    </message>
    <message id="leaderboard_wins">
        <source>Wins</source>
        <translation>Thắng</translation>
    </message>
    <message id="leaderboard_you">
        <source>You</source>
        <translation>Bạn</translation>
    </message>
    <message id="library_1_games">
        <source>
%1 games</source>
        <translation>
%1 ván</translation>
    </message>
    <message id="library_add">
        <source>Add</source>
        <translation>Thêm</translation>
    </message>
    <message id="library_add_2">
        <source>＋  Add</source>
        <translation>＋  Thêm</translation>
    </message>
    <message id="library_add_first_game">
        <source>Add the first game</source>
        <translation>Thêm ván cờ đầu tiên</translation>
    </message>
    <message id="library_add_game">
        <source>Add game</source>
        <translation>Thêm ván cờ</translation>
    </message>
    <message id="library_added_record_successfully">
        <source>Added to record successfully!</source>
        <translation>Đã thêm vào kỳ phổ thành công!</translation>
    </message>
    <message id="library_advanced_record">
        <source>Advanced record</source>
        <translation>Kỳ phổ chuyên sâu</translation>
    </message>
    <message id="library_book">
        <source>Book</source>
        <translation>Sách</translation>
    </message>
    <message id="library_chess_black">
        <source>Black</source>
        <translation>Đen</translation>
    </message>
    <message id="library_chess_white">
        <source>White</source>
        <translation>Trắng</translation>
    </message>
    <message id="library_classic">
        <source>Classic</source>
        <translation>Tác phẩm kinh điển</translation>
    </message>
    <message id="library_clear_filter">
        <source>✕ Clear filter</source>
        <translation>✕ Xóa bộ lọc</translation>
    </message>
    <message id="library_could_not_create_game">
        <source>Could not create the game: </source>
        <translation>Không thể tạo ván cờ: </translation>
    </message>
    <message id="library_could_not_delete_game">
        <source>Could not delete the game: </source>
        <translation>Không thể xóa ván cờ: </translation>
    </message>
    <message id="library_could_not_delete_record">
        <source>Could not delete the record: </source>
        <translation>Không thể xóa kỳ phổ: </translation>
    </message>
    <message id="library_could_not_load_category">
        <source>Could not load category</source>
        <translation>Không thể tải danh mục</translation>
    </message>
    <message id="library_could_not_load_library_data">
        <source>Could not load library data</source>
        <translation>Không thể tải dữ liệu thư viện</translation>
    </message>
    <message id="library_could_not_open_game">
        <source>Could not open the game: </source>
        <translation>Không thể mở ván cờ: </translation>
    </message>
    <message id="library_could_not_process_servers_data">
        <source>Could not process the server&apos;s data (encoding). Please try again later.</source>
        <translation>Lỗi xử lý dữ liệu từ server (encoding). Vui lòng thử lại sau.</translation>
    </message>
    <message id="library_could_not_rename_game">
        <source>Could not rename the game: </source>
        <translation>Không thể đổi tên ván cờ: </translation>
    </message>
    <message id="library_cover_color">
        <source>Cover color</source>
        <translation>Màu sắc bìa</translation>
    </message>
    <message id="library_create_blank_game_record_own">
        <source>Create a blank game to record your own moves and analyze them.</source>
        <translation>Tạo một ván cờ trống để tự ghi lại nước đi và phân tích.</translation>
    </message>
    <message id="library_create_new_game">
        <source>Create new game</source>
        <translation>Tạo ván cờ mới</translation>
    </message>
    <message id="library_create_new_record">
        <source>Create New Record</source>
        <translation>Tạo kỳ phổ mới</translation>
    </message>
    <message id="library_create_new_record_2">
        <source>Create New Record</source>
        <translation>Tạo Kỳ Phổ Mới</translation>
    </message>
    <message id="library_create_new_record_3">
        <source>＋  Create New Record</source>
        <translation>＋  Tạo kỳ phổ mới</translation>
    </message>
    <message id="library_create_now">
        <source>Create now</source>
        <translation>Tạo ngay</translation>
    </message>
    <message id="library_custom_game">
        <source>Custom game</source>
        <translation>Ván cờ tùy chỉnh</translation>
    </message>
    <message id="library_delete_game">
        <source>Delete game?</source>
        <translation>Xóa ván cờ?</translation>
    </message>
    <message id="library_delete_game_2">
        <source>Delete game</source>
        <translation>Xóa ván cờ</translation>
    </message>
    <message id="library_delete_record">
        <source>Delete record?</source>
        <translation>Xóa kỳ phổ?</translation>
    </message>
    <message id="library_delete_record_2">
        <source>Delete record</source>
        <translation>Xóa kỳ phổ</translation>
    </message>
    <message id="library_description_optional">
        <source>Description (optional)</source>
        <translation>Mô tả (tùy chọn)</translation>
    </message>
    <message id="library_do_not_have_any_records">
        <source>You do not have any records yet</source>
        <translation>Bạn chưa có kỳ phổ nào</translation>
    </message>
    <message id="library_do_not_have_any_records_2">
        <source>You do not have any records yet.
Create a new record to get started!</source>
        <translation>Bạn chưa có kỳ phổ nào.
Hãy tạo một kỳ phổ mới để bắt đầu!</translation>
    </message>
    <message id="library_edit_name_cover">
        <source>Edit name &amp; cover</source>
        <translation>Sửa tên &amp; nền bìa</translation>
    </message>
    <message id="library_edit_record">
        <source>Edit Record</source>
        <translation>Sửa Kỳ Phổ</translation>
    </message>
    <message id="library_endgame_books">
        <source>Endgame Books</source>
        <translation>Sách tàn cuộc</translation>
    </message>
    <message id="library_error_loading_game">
        <source>Error loading the game: </source>
        <translation>Lỗi khi tải ván đấu: </translation>
    </message>
    <message id="library_example_same_direction_cannon_opening">
        <source>Example: Same-direction cannon opening</source>
        <translation>Ví dụ: Khai cuộc thuận pháo</translation>
    </message>
    <message id="library_failed_load_data">
        <source>Failed to load data</source>
        <translation>Lỗi tải dữ liệu</translation>
    </message>
    <message id="library_famous_card_subtitle">
        <source>Games of famous Xiangqi players</source>
        <translation>Ván đấu của các kỳ thủ cờ tướng nổi tiếng</translation>
    </message>
    <message id="library_famous_game_count" numerus="yes">
        <source>%n game(s)</source>
        <translation>
            <numerusform>%n ván đấu</numerusform>
        </translation>
    </message>
    <message id="library_famous_players">
        <source>Famous Players</source>
        <translation>Kỳ thủ nổi tiếng</translation>
    </message>
    <message id="library_first_page">
        <source>First page</source>
        <translation>Trang đầu</translation>
    </message>
    <message id="library_found_collections" numerus="yes">
        <source>Found %n collection(s)</source>
        <translation>
            <numerusform>Tìm thấy %n tuyển tập</numerusform>
        </translation>
    </message>
    <message id="library_game">
        <source>Game</source>
        <translation>Ván đấu</translation>
    </message>
    <message id="library_game_1_will_removed_from">
        <source>Game &quot;%1&quot; will be removed from the record.</source>
        <translation>Ván &quot;%1&quot; sẽ bị xóa khỏi kỳ phổ.</translation>
    </message>
    <message id="library_game_already_record">
        <source>This game is already in the record.</source>
        <translation>Ván cờ này đã có trong kỳ phổ.</translation>
    </message>
    <message id="library_game_name">
        <source>Game name</source>
        <translation>Tên ván cờ</translation>
    </message>
    <message id="library_game_vs">
        <source>Game vs </source>
        <translation>Ván đấu với </translation>
    </message>
    <message id="library_games">
        <source>Games - </source>
        <translation>Ván đấu - </translation>
    </message>
    <message id="library_games_2">
        <source>games</source>
        <translation>ván</translation>
    </message>
    <message id="library_introduction">
        <source>Introduction</source>
        <translation>Giới thiệu</translation>
    </message>
    <message id="library_last_page">
        <source>Last page</source>
        <translation>Trang cuối</translation>
    </message>
    <message id="library_loading">
        <source>Loading…</source>
        <translation>Đang tải…</translation>
    </message>
    <message id="library_mid_game_books">
        <source>Mid-game Books</source>
        <translation>Sách trung cuộc</translation>
    </message>
    <message id="library_my_bookshelf">
        <source>📚 My Bookshelf</source>
        <translation>📚 Tủ sách sưu tầm</translation>
    </message>
    <message id="library_new_game_created">
        <source>New game created.</source>
        <translation>Đã tạo ván cờ mới.</translation>
    </message>
    <message id="library_next">
        <source>Next ›</source>
        <translation>Sau ›</translation>
    </message>
    <message id="library_next_page">
        <source>Next page</source>
        <translation>Trang sau</translation>
    </message>
    <message id="library_no_data_category">
        <source>No data for this category</source>
        <translation>Chưa có dữ liệu cho danh mục này</translation>
    </message>
    <message id="library_no_games">
        <source>No games</source>
        <translation>Không có ván đấu nào</translation>
    </message>
    <message id="library_no_games_played_yet">
        <source>No games played yet</source>
        <translation>Chưa có ván đấu nào</translation>
    </message>
    <message id="library_no_games_yet">
        <source>No games yet</source>
        <translation>Chưa có ván cờ nào</translation>
    </message>
    <message id="library_no_moves">
        <source>No moves</source>
        <translation>Không có nước đi nào</translation>
    </message>
    <message id="library_no_players">
        <source>No players</source>
        <translation>Không có kỳ thủ nào</translation>
    </message>
    <message id="library_no_results">
        <source>No results for</source>
        <translation>Không tìm thấy kết quả cho</translation>
    </message>
    <message id="library_notes_about_collection">
        <source>Notes about this collection...</source>
        <translation>Ghi chú về bộ sưu tập này...</translation>
    </message>
    <message id="library_opening_books">
        <source>Opening Books</source>
        <translation>Sách khai cuộc</translation>
    </message>
    <message id="library_page">
        <source>Page </source>
        <translation>Trang </translation>
    </message>
    <message id="library_page_1_2">
        <source>Page %1 / %2</source>
        <translation>Trang %1 / %2</translation>
    </message>
    <message id="library_page_1_2_3_4">
        <source>Page %1 / %2  ·  %3 %4</source>
        <translation>Trang %1 / %2  ·  %3 %4</translation>
    </message>
    <message id="library_personal_game_records">
        <source>Personal Game Records</source>
        <translation>Kỳ phổ cá nhân</translation>
    </message>
    <message id="library_personal_library">
        <source>Personal Library</source>
        <translation>Thư viện cá nhân</translation>
    </message>
    <message id="library_personal_records_coming_soon">
        <source>Personal records — coming soon</source>
        <translation>Kỳ phổ cá nhân — sắp có</translation>
    </message>
    <message id="library_played">
        <source>Played on </source>
        <translation>Chơi ngày </translation>
    </message>
    <message id="library_players">
        <source>players</source>
        <translation>kỳ thủ</translation>
    </message>
    <message id="library_please_try_again_later">
        <source>Please try again later</source>
        <translation>Vui lòng thử lại sau</translation>
    </message>
    <message id="library_previous">
        <source>‹ Previous</source>
        <translation>‹ Trước</translation>
    </message>
    <message id="library_previous_page">
        <source>Previous page</source>
        <translation>Trang trước</translation>
    </message>
    <message id="library_puzzles">
        <source>Puzzles</source>
        <translation>Cờ thế</translation>
    </message>
    <message id="library_puzzles_2">
        <source> puzzles</source>
        <translation> thế cờ</translation>
    </message>
    <message id="library_record_1_all_its_games">
        <source>Record &quot;%1&quot; and all of its games will be deleted.</source>
        <translation>Kỳ phổ &quot;%1&quot; và toàn bộ ván cờ trong đó sẽ bị xóa.</translation>
    </message>
    <message id="library_record_name">
        <source>Record name</source>
        <translation>Tên kỳ phổ</translation>
    </message>
    <message id="library_rename_game">
        <source>Rename game</source>
        <translation>Sửa tên ván cờ</translation>
    </message>
    <message id="library_retry">
        <source>⟳ Retry</source>
        <translation>⟳ Thử lại</translation>
    </message>
    <message id="library_round">
        <source>Round </source>
        <translation>Ván </translation>
    </message>
    <message id="library_sample_game">
        <source>Sample game </source>
        <translation>Ván cờ mẫu </translation>
    </message>
    <message id="library_save_personal_game_records">
        <source>Save to Personal Game Records</source>
        <translation>Lưu vào kỳ phổ cá nhân</translation>
    </message>
    <message id="library_saved">
        <source>Saved to &quot;</source>
        <translation>Đã lưu vào &quot;</translation>
    </message>
    <message id="library_score_sheet_fen">
        <source>FEN: %1</source>
        <translation>FEN: %1</translation>
    </message>
    <message id="library_search_by_name">
        <source>Search by name...</source>
        <translation>Tìm kiếm theo tên...</translation>
    </message>
    <message id="library_search_players">
        <source>Search players...</source>
        <translation>Tìm kiếm kỳ thủ...</translation>
    </message>
    <message id="library_section_library">
        <source>Library</source>
        <translation>Thư Viện</translation>
    </message>
    <message id="library_selected_games">
        <source>Selected Games</source>
        <translation>Tuyển tập ván hay</translation>
    </message>
    <message id="library_selected_games_from_famous_collections">
        <source>Selected games from famous collections.</source>
        <translation>Tuyển tập các thế cờ chọn lọc từ các kỳ phổ danh tiếng.</translation>
    </message>
    <message id="library_set_up_position_analyze_it">
        <source>Set up a position and analyze it with AI</source>
        <translation>Tạo thế cờ và phân tích cùng AI</translation>
    </message>
    <message id="library_shelf_end_games">
        <source>🏁 End-game</source>
        <translation>🏁 Tàn Cuộc</translation>
    </message>
    <message id="library_shelf_mid_games">
        <source>⚔️ Mid-game</source>
        <translation>⚔️ Trung Cuộc</translation>
    </message>
    <message id="library_shelf_opening">
        <source>📖 Opening</source>
        <translation>📖 Khai Cuộc</translation>
    </message>
    <message id="library_shelf_selected_games">
        <source>🏆 Selected Games</source>
        <translation>🏆 Tuyển Tập Danh Thủ</translation>
    </message>
    <message id="library_shelf_tournaments">
        <source>🏅 Tournaments</source>
        <translation>🏅 Giải Đấu</translation>
    </message>
    <message id="library_start_creating_own_chess_collection">
        <source>Start creating your own chess collection!</source>
        <translation>Bắt đầu tạo bộ sưu tập cờ của riêng bạn!</translation>
    </message>
    <message id="library_swipe_up_explore_thousands_chess">
        <source>Swipe up to explore thousands of chess books organized in detail in the Library.</source>
        <translation>Hãy vuốt lên để khám phá hàng ngàn sách cờ được phân loại chi tiết trong Thư viện nhé!</translation>
    </message>
    <message id="library_system_records">
        <source>System Records</source>
        <translation>Kỳ phổ hệ thống</translation>
    </message>
    <message id="library_total_1_tournaments">
        <source>Total %1 tournaments</source>
        <translation>Tổng %1 giải đấu</translation>
    </message>
    <message id="library_tour_create_board">
        <source>Use this button to create an empty board for setup, or scan a board image so AI can analyze the move.</source>
        <translation>Nút này giúp bạn tạo một bàn cờ trống để tự thiết lập hoặc quét hình ảnh bàn cờ để AI phân tích nước đi.</translation>
    </message>
    <message id="library_tour_records">
        <source>Save interesting positions and record your favorite games in your own Personal Game Records area.</source>
        <translation>Lưu thế cờ hay, ghi chép lại những ván cờ tâm đắc vào góc Kỳ phổ cá nhân của riêng bạn.</translation>
    </message>
    <message id="library_tournaments_events">
        <source>Tournaments &amp; Events</source>
        <translation>Giải đấu &amp; sự kiện</translation>
    </message>
    <message id="library_try_again">
        <source>⟳ Try again</source>
        <translation>⟳ Thử lại</translation>
    </message>
    <message id="library_try_again_2">
        <source>Try again</source>
        <translation>Thử lại</translation>
    </message>
    <message id="library_update">
        <source>Update</source>
        <translation>Cập nhật</translation>
    </message>
    <message id="library_view_all">
        <source>View All</source>
        <translation>Xem Tất Cả</translation>
    </message>
    <message id="library_xiangqi_library">
        <source>Xiangqi Library</source>
        <translation>Thư viện cờ tướng</translation>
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
    <message id="local_ai_cannot_undo">
        <source>Cannot Undo</source>
        <translation>Không thể Undo</translation>
    </message>
    <message id="local_ai_engine_error_continue">
        <source>Engine error. You can continue playing or try again!</source>
        <translation>Engine gặp lỗi. Bạn có thể tiếp tục đi hoặc thử lại!</translation>
    </message>
    <message id="local_ai_hint_error">
        <source>Hint Error</source>
        <translation>Lỗi gợi ý</translation>
    </message>
    <message id="local_ai_left_solution">
        <source>You&apos;ve deviated from the solution. It&apos;s your turn to continue!</source>
        <translation>Bạn đã ra khỏi lời giải. Đến lượt bạn đi tiếp!</translation>
    </message>
    <message id="local_leave_message">
        <source>The game in progress will not be kept.</source>
        <translation>Ván đấu đang diễn ra sẽ không được giữ lại.</translation>
    </message>
    <message id="local_leave_title">
        <source>Leave the game?</source>
        <translation>Rời ván đấu?</translation>
    </message>
    <message id="local_play_accurate_board_recognition_from_images">
        <source>Accurate board recognition from images or camera</source>
        <translation>Khả năng nhận diện bàn cờ từ hình ảnh hoặc camera chính xác</translation>
    </message>
    <message id="local_play_ai">
        <source>AI</source>
        <translation>Máy</translation>
    </message>
    <message id="local_play_analyze">
        <source>Analyze</source>
        <translation>Phân tích</translation>
    </message>
    <message id="local_play_analyzing">
        <source>Analyzing...</source>
        <translation>Đang phân tích...</translation>
    </message>
    <message id="local_play_back_home">
        <source>Back to Home</source>
        <translation>Về Home</translation>
    </message>
    <message id="local_play_black_side">
        <source>Black Side</source>
        <translation>Bên Đen</translation>
    </message>
    <message id="local_play_bot_level">
        <source>Bot Level </source>
        <translation>Máy cấp </translation>
    </message>
    <message id="local_play_capture">
        <source>Capture</source>
        <translation>Chụp</translation>
    </message>
    <message id="local_play_challenge">
        <source>Challenge</source>
        <translation>Thi đấu</translation>
    </message>
    <message id="local_play_challenge_mode">
        <source>Challenge Mode</source>
        <translation>Chế độ Thi đấu</translation>
    </message>
    <message id="local_play_choose_another_opponent">
        <source>Choose Another Opponent</source>
        <translation>Chọn đối thủ khác</translation>
    </message>
    <message id="local_play_choose_side">
        <source>Choose Side</source>
        <translation>Chọn bên</translation>
    </message>
    <message id="local_play_configuration">
        <source>Configuration</source>
        <translation>Cấu hình</translation>
    </message>
    <message id="local_play_configure_time_match">
        <source>Configure time for the match</source>
        <translation>Thiết lập thời gian và chế độ chơi</translation>
    </message>
    <message id="local_play_copy">
        <source>Copy</source>
        <translation>Sao chép</translation>
    </message>
    <message id="local_play_create_analyze_positions">
        <source>Create &amp; Analyze
Positions</source>
        <translation>Tạo &amp; Phân Tích
Thế Cờ</translation>
    </message>
    <message id="local_play_defeat">
        <source>DEFEAT</source>
        <translation>THUA CUỘC</translation>
    </message>
    <message id="local_play_depth">
        <source>Depth </source>
        <translation>Độ sâu </translation>
    </message>
    <message id="local_play_draw">
        <source>DRAW</source>
        <translation>HÒA CỜ</translation>
    </message>
    <message id="local_play_earlier_game_from_position_back">
        <source>Your earlier game from this position is back</source>
        <translation>Đã mở lại ván cờ trước của thế cờ này</translation>
    </message>
    <message id="local_play_earlier_lines_position_are_back">
        <source>Your earlier lines for this position are back</source>
        <translation>Đã mở lại các nhánh phân tích trước của thế cờ này</translation>
    </message>
    <message id="local_play_engine">
        <source>Engine</source>
        <translation>Máy</translation>
    </message>
    <message id="local_play_enter_branch_name">
        <source>Enter branch name...</source>
        <translation>Nhập tên nhánh...</translation>
    </message>
    <message id="local_play_enter_fen_code_load_quickly">
        <source>Enter FEN code to load quickly:</source>
        <translation>Nhập mã FEN của thế cờ để tải nhanh:</translation>
    </message>
    <message id="local_play_error_occurred">
        <source>Error occurred</source>
        <translation>Có lỗi xảy ra</translation>
    </message>
    <message id="local_play_exit">
        <source>Exit</source>
        <translation>Thoát</translation>
    </message>
    <message id="local_play_fen_copied_clipboard">
        <source>FEN copied to clipboard</source>
        <translation>Đã sao chép FEN vào khay nhớ tạm</translation>
    </message>
    <message id="local_play_find_new_opponent">
        <source>Find new opponent</source>
        <translation>Tìm đối thủ khác</translation>
    </message>
    <message id="local_play_full_screen">
        <source>Full screen</source>
        <translation>Toàn màn hình</translation>
    </message>
    <message id="local_play_game_configuration">
        <source>Game Configuration</source>
        <translation>Cấu hình ván đấu</translation>
    </message>
    <message id="local_play_good_training">
        <source>Good for training</source>
        <translation>Phù hợp để luyện tập</translation>
    </message>
    <message id="local_play_got_it">
        <source>Got it</source>
        <translation>Đã hiểu</translation>
    </message>
    <message id="local_play_guide">
        <source>Guide</source>
        <translation>Hướng dẫn</translation>
    </message>
    <message id="local_play_hint">
        <source>Hint</source>
        <translation>Gợi ý</translation>
    </message>
    <message id="local_play_human">
        <source>Human</source>
        <translation>Người</translation>
    </message>
    <message id="local_play_image_too_large_20_mb">
        <source>Image too large (20 MB at most).</source>
        <translation>Ảnh quá lớn (tối đa 20 MB).</translation>
    </message>
    <message id="local_play_increment">
        <source>Increment</source>
        <translation>Thời gian cộng thêm</translation>
    </message>
    <message id="local_play_increment_per_move_seconds">
        <source>Increment per move (seconds)</source>
        <translation>Cộng thêm mỗi nước (giây)</translation>
    </message>
    <message id="local_play_invalid_xiangqi_fen">
        <source>Invalid Xiangqi FEN</source>
        <translation>FEN cờ tướng không hợp lệ</translation>
    </message>
    <message id="local_play_level">
        <source>Level </source>
        <translation>Cấp </translation>
    </message>
    <message id="local_play_list">
        <source>List</source>
        <translation>Danh sách</translation>
    </message>
    <message id="local_play_load_board">
        <source>Load Board</source>
        <translation>Tải bàn cờ</translation>
    </message>
    <message id="local_play_loading_opponents">
        <source>Loading opponents...</source>
        <translation>Đang tải danh sách đối thủ...</translation>
    </message>
    <message id="local_play_match_setup">
        <source>Match Setup</source>
        <translation>Cấu hình trận đấu</translation>
    </message>
    <message id="local_play_minutes">
        <source>minutes</source>
        <translation>phút</translation>
    </message>
    <message id="local_play_need_defeat_previous_opponent_unlock">
        <source>You need to defeat the previous opponent to unlock this one</source>
        <translation>Bạn cần thắng đối thủ trước để mở khóa</translation>
    </message>
    <message id="local_play_no_camera_found">
        <source>No camera found.</source>
        <translation>Không tìm thấy máy ảnh.</translation>
    </message>
    <message id="local_play_offline_bot">
        <source>Offline Bot</source>
        <translation>Bot Offline</translation>
    </message>
    <message id="local_play_offline_mode">
        <source>Offline Mode</source>
        <translation>Chế độ Offline</translation>
    </message>
    <message id="local_play_online_mode">
        <source>Online Mode</source>
        <translation>Chế độ Online</translation>
    </message>
    <message id="local_play_opening_camera">
        <source>Opening the camera...</source>
        <translation>Đang mở máy ảnh...</translation>
    </message>
    <message id="local_play_paste_fen">
        <source>Paste FEN</source>
        <translation>Dán FEN</translation>
    </message>
    <message id="local_play_play">
        <source>Play</source>
        <translation>Chơi</translation>
    </message>
    <message id="local_play_play_again">
        <source>Play Again</source>
        <translation>Chơi lại</translation>
    </message>
    <message id="local_play_play_mode">
        <source>PLAY MODE</source>
        <translation>CHẾ ĐỘ CHƠI</translation>
    </message>
    <message id="local_play_play_settings">
        <source>Play Settings</source>
        <translation>Cài đặt chơi</translation>
    </message>
    <message id="local_play_play_with_unlocked_opponents">
        <source>Play with unlocked opponents</source>
        <translation>Chơi với đối thủ đã mở khóa</translation>
    </message>
    <message id="local_play_practice">
        <source>Practice</source>
        <translation>Thực hành</translation>
    </message>
    <message id="local_play_practice_mode">
        <source>Practice Mode</source>
        <translation>Chế độ Thực hành</translation>
    </message>
    <message id="local_play_practice_with_ai">
        <source>Practice with AI</source>
        <translation>Luyện với AI</translation>
    </message>
    <message id="local_play_progress_not_saved">
        <source>Progress not saved</source>
        <translation>Không ảnh hưởng tiến độ</translation>
    </message>
    <message id="local_play_progress_saved">
        <source>Progress saved</source>
        <translation>Tiến độ được lưu lại</translation>
    </message>
    <message id="local_play_puzzle">
        <source>Puzzle</source>
        <translation>Cờ thế</translation>
    </message>
    <message id="local_play_real_challenge">
        <source>Real challenge</source>
        <translation>Thử thách thực sự</translation>
    </message>
    <message id="local_play_red_side">
        <source>Red Side</source>
        <translation>Bên Đỏ</translation>
    </message>
    <message id="local_play_restart">
        <source>Restart</source>
        <translation>Chơi lại</translation>
    </message>
    <message id="local_play_seconds">
        <source>seconds</source>
        <translation>giây</translation>
    </message>
    <message id="local_play_select_game_type">
        <source>SELECT GAME TYPE</source>
        <translation>Chọn loại hình ván đấu</translation>
    </message>
    <message id="local_play_send_rematch_request">
        <source>Send rematch request</source>
        <translation>Gửi lời mời chơi ván mới</translation>
    </message>
    <message id="local_play_setup">
        <source>SETUP</source>
        <translation>THIẾT LẬP</translation>
    </message>
    <message id="local_play_side_move">
        <source>Side to move</source>
        <translation>Bên đi</translation>
    </message>
    <message id="local_play_solve_puzzles">
        <source>Solve Puzzles</source>
        <translation>Giải cờ thế</translation>
    </message>
    <message id="local_play_start">
        <source>Start</source>
        <translation>Bắt đầu</translation>
    </message>
    <message id="local_play_start_match">
        <source>Start Match</source>
        <translation>Bắt đầu ván đấu</translation>
    </message>
    <message id="local_play_start_time_minutes">
        <source>Start time (minutes)</source>
        <translation>Thời gian bắt đầu (phút)</translation>
    </message>
    <message id="local_play_studio_back">
        <source>Back</source>
        <translation>Quay lại</translation>
    </message>
    <message id="local_play_studio_settings">
        <source>Settings</source>
        <translation>Cài đặt</translation>
    </message>
    <message id="local_play_switch">
        <source>Switch</source>
        <translation>Đổi bên</translation>
    </message>
    <message id="local_play_thinking_time_ai">
        <source>Thinking time (AI)</source>
        <translation>Thời gian suy nghĩ (Máy)</translation>
    </message>
    <message id="local_play_time">
        <source>Time</source>
        <translation>Thời gian chính</translation>
    </message>
    <message id="local_play_time_settings">
        <source>TIME SETTINGS</source>
        <translation>Thiết lập thời gian</translation>
    </message>
    <message id="local_play_tool_camera">
        <source>Camera</source>
        <translation>Máy ảnh</translation>
    </message>
    <message id="local_play_tool_default">
        <source>Default</source>
        <translation>Mặc định</translation>
    </message>
    <message id="local_play_tool_fen">
        <source>FEN</source>
        <translation>FEN</translation>
    </message>
    <message id="local_play_tool_flip">
        <source>Flip</source>
        <translation>Đảo</translation>
    </message>
    <message id="local_play_tool_photos">
        <source>Photos</source>
        <translation>Ảnh</translation>
    </message>
    <message id="local_play_undo">
        <source>Undo</source>
        <translation>Hoàn tác</translation>
    </message>
    <message id="local_play_unlimited_time">
        <source>Unlimited time</source>
        <translation>Không giới hạn thời gian</translation>
    </message>
    <message id="local_play_unlock_progress">
        <source>Unlock Progress</source>
        <translation>Tiến độ mở khóa</translation>
    </message>
    <message id="local_play_unlocked">
        <source> unlocked!</source>
        <translation> đã mở khóa!</translation>
    </message>
    <message id="local_play_use_powerful_ai_engine_decode">
        <source>Use powerful AI Engine to decode any difficult position</source>
        <translation>Dùng Engine AI mạnh mẽ để giải mã mọi thế cờ khó</translation>
    </message>
    <message id="local_play_victory">
        <source>VICTORY!</source>
        <translation>CHIẾN THẮNG!</translation>
    </message>
    <message id="local_play_win_advance_next_level">
        <source>Win to advance to next level</source>
        <translation>Thắng để tiến lên cấp tiếp theo</translation>
    </message>
    <message id="local_play_win_matches_unlock">
        <source>Win Matches to unlock</source>
        <translation>Thắng Thi Đấu để mở khóa</translation>
    </message>
    <message id="local_play_win_unlock_new_opponents">
        <source>Win to unlock new opponents</source>
        <translation>Thắng để mở khóa đối thủ mới</translation>
    </message>
    <message id="logout_guest_warning_message">
        <source>Logging out a guest will erase local data and you won&apos;t be able to sign back in.</source>
        <translation>Đăng xuất tài khoản khách sẽ xoá dữ liệu cục bộ và bạn sẽ không thể đăng nhập lại.</translation>
    </message>
    <message id="logout_guest_warning_title">
        <source>Logout Guest</source>
        <translation>Đăng xuất tài khoản Khách</translation>
    </message>
    <message id="member_count" numerus="yes">
        <source>%n member(s)</source>
        <translation>
            <numerusform>%n thành viên</numerusform>
        </translation>
    </message>
    <message id="notice_demo_title">
        <source>Notice Demo</source>
        <translation>Thử thông báo</translation>
    </message>
    <message id="online_50_move_rule">
        <source>50-move rule</source>
        <translation>Luật 50 nước</translation>
    </message>
    <message id="online_abandoned">
        <source>Abandoned</source>
        <translation>Bỏ cuộc</translation>
    </message>
    <message id="online_abandonment">
        <source>Abandonment</source>
        <translation>Bỏ cuộc</translation>
    </message>
    <message id="online_back_lobby">
        <source>Back to Lobby</source>
        <translation>Quay về Sảnh</translation>
    </message>
    <message id="online_back_main_lobby">
        <source>Back to the main lobby</source>
        <translation>Về sảnh chính</translation>
    </message>
    <message id="online_cannot_connect_game_server">
        <source>Cannot connect to the game server.</source>
        <translation>Không thể kết nối đến máy chủ trận đấu.</translation>
    </message>
    <message id="online_cannot_reach_server_websocket_connection">
        <source>Cannot reach the server (WebSocket connection lost) - please try again later.</source>
        <translation>Server chưa thể kết nối (WebSocket rớt mạng) - xin vui lòng thử lại sau.</translation>
    </message>
    <message id="online_chat">
        <source>Chat</source>
        <translation>Trò chuyện</translation>
    </message>
    <message id="online_checkmate">
        <source>Checkmate</source>
        <translation>Chiếu hết</translation>
    </message>
    <message id="online_confirm_resign_content">
        <source>Are you sure you want to resign?</source>
        <translation>Bạn có chắc chắn muốn đầu hàng?</translation>
    </message>
    <message id="online_confirm_resign_title">
        <source>Confirm Resign</source>
        <translation>Xác nhận đầu hàng</translation>
    </message>
    <message id="online_connecting">
        <source>Connecting...</source>
        <translation>Đang kết nối...</translation>
    </message>
    <message id="online_connecting_server_failed">
        <source>Connecting to the server failed</source>
        <translation>Kết nối máy chủ thất bại</translation>
    </message>
    <message id="online_connection_error">
        <source>Connection error</source>
        <translation>Lỗi kết nối</translation>
    </message>
    <message id="online_could_not_connect">
        <source>Could not connect: </source>
        <translation>Không thể kết nối: </translation>
    </message>
    <message id="online_could_not_join_game_as">
        <source>Could not join the game as a spectator</source>
        <translation>Không thể vào phòng xem</translation>
    </message>
    <message id="online_could_not_load_game_record">
        <source>Could not load the game record</source>
        <translation>Không thể tải lịch sử ván đấu</translation>
    </message>
    <message id="online_could_not_load_viewers">
        <source>Could not load the viewers</source>
        <translation>Không thể tải danh sách người xem</translation>
    </message>
    <message id="online_could_not_reconnect_server_after">
        <source>Could not reconnect to the server after several attempts. Please check your network and try again.</source>
        <translation>Không thể kết nối lại máy chủ sau nhiều lần thử. Vui lòng kiểm tra mạng và thử lại.</translation>
    </message>
    <message id="online_disconnected">
        <source>Disconnected</source>
        <translation>Mất kết nối</translation>
    </message>
    <message id="online_disconnection">
        <source>Disconnection</source>
        <translation>Mất kết nối</translation>
    </message>
    <message id="online_draw">
        <source>Draw!</source>
        <translation>Hòa!</translation>
    </message>
    <message id="online_draw_agreed">
        <source>Draw agreed</source>
        <translation>Hòa thỏa thuận</translation>
    </message>
    <message id="online_emotes_phrases">
        <source>Emotes &amp; Phrases</source>
        <translation>Biểu cảm &amp; Mẫu Câu</translation>
    </message>
    <message id="online_error_joining_room">
        <source>Error joining room</source>
        <translation>Lỗi khi tham gia phòng</translation>
    </message>
    <message id="online_filter_all">
        <source>All</source>
        <translation>Tất cả</translation>
    </message>
    <message id="online_finding_match">
        <source>Finding a match...</source>
        <translation>Đang tìm trận...</translation>
    </message>
    <message id="online_game_ended_because_server_restarted">
        <source>The game ended because the server restarted.</source>
        <translation>Ván đấu đã kết thúc do server khởi động lại.</translation>
    </message>
    <message id="online_game_has_ended">
        <source>The game has ended</source>
        <translation>Ván đấu đã kết thúc</translation>
    </message>
    <message id="online_game_has_ended_2">
        <source>This game has ended</source>
        <translation>Ván đấu đã kết thúc</translation>
    </message>
    <message id="online_game_was_not_found_or">
        <source>The game was not found or has not finished</source>
        <translation>Ván đấu không tìm thấy hoặc chưa hoàn thành</translation>
    </message>
    <message id="online_games_in_play" numerus="yes">
        <source>%n game(s) in play</source>
        <translation>
            <numerusform>%n ván đang chơi</numerusform>
        </translation>
    </message>
    <message id="online_insufficient_material">
        <source>Insufficient material</source>
        <translation>Không đủ quân</translation>
    </message>
    <message id="online_it_ended_moment_ago_its">
        <source>It ended a moment ago and its players have left the room.</source>
        <translation>Ván này vừa kết thúc và người chơi đã rời phòng.</translation>
    </message>
    <message id="online_leave_content">
        <source>Leaving now will count as a loss. Are you sure?</source>
        <translation>Rời đi ngay lúc này sẽ được tính là thua. Bạn có chắc?</translation>
    </message>
    <message id="online_leave_title">
        <source>Leave Match</source>
        <translation>Rời trận đấu</translation>
    </message>
    <message id="online_lost_connection_server">
        <source>Lost connection to the server</source>
        <translation>Mất kết nối server</translation>
    </message>
    <message id="online_match_about_start">
        <source>Match about to start!</source>
        <translation>Trận đấu sắp bắt đầu!</translation>
    </message>
    <message id="online_move_failed">
        <source>Move failed: </source>
        <translation>Di chuyển thất bại: </translation>
    </message>
    <message id="online_move_failed_no_answer_from">
        <source>The move failed - no answer from the server</source>
        <translation>Di chuyển thất bại - không nhận được phản hồi từ server</translation>
    </message>
    <message id="online_move_time_limit">
        <source>Move time limit</source>
        <translation>Giới hạn thời gian nghĩ mỗi nước</translation>
    </message>
    <message id="online_moves">
        <source> moves</source>
        <translation> nước</translation>
    </message>
    <message id="online_moves_2">
        <source>Moves</source>
        <translation>Nước đi</translation>
    </message>
    <message id="online_no_connection_server">
        <source>No connection to the server.</source>
        <translation>Không có kết nối tới máy chủ.</translation>
    </message>
    <message id="online_no_games_are_being_played">
        <source>No games are being played</source>
        <translation>Không có ván nào đang chơi</translation>
    </message>
    <message id="online_no_limit">
        <source>No limit</source>
        <translation>Không giới hạn</translation>
    </message>
    <message id="online_no_one_watching_right_now">
        <source>No one is watching right now.</source>
        <translation>Hiện không có ai đang xem.</translation>
    </message>
    <message id="online_play_now">
        <source>Play Now</source>
        <translation>Chơi ngay</translation>
    </message>
    <message id="online_please_check_network_connection_try">
        <source>Please check your network connection and try again.</source>
        <translation>Vui lòng kiểm tra kết nối mạng và thử lại.</translation>
    </message>
    <message id="online_reconnect_error">
        <source>Reconnect error: </source>
        <translation>Lỗi kết nối lại: </translation>
    </message>
    <message id="online_reconnecting">
        <source>Reconnecting...</source>
        <translation>Đang kết nối lại...</translation>
    </message>
    <message id="online_resign">
        <source>Resign</source>
        <translation>Đầu hàng</translation>
    </message>
    <message id="online_resignation">
        <source>Resignation</source>
        <translation>Đầu hàng</translation>
    </message>
    <message id="online_server_restarted_game_cannot_continue">
        <source>The server restarted and the game cannot continue. Please start a new game.</source>
        <translation>Server đã khởi động lại và ván đấu không thể tiếp tục. Vui lòng bắt đầu ván mới.</translation>
    </message>
    <message id="online_server_took_too_long_answer">
        <source>The server took too long to answer; the game may have ended.</source>
        <translation>Thời gian kết nối máy chủ quá lâu, ván đấu có thể đã kết thúc.</translation>
    </message>
    <message id="online_spectator_title_live">
        <source>Live</source>
        <translation>Trực tiếp</translation>
    </message>
    <message id="online_spectator_title_replay">
        <source>Replay</source>
        <translation>Xem lại</translation>
    </message>
    <message id="online_stalemate">
        <source>Stalemate</source>
        <translation>Hết nước đi</translation>
    </message>
    <message id="online_start_conversation">
        <source>Start the conversation!</source>
        <translation>Hãy bắt đầu cuộc trò chuyện!</translation>
    </message>
    <message id="online_time_each_player">
        <source>Time for each player</source>
        <translation>Thời gian mỗi người chơi</translation>
    </message>
    <message id="online_time_out">
        <source>Time out</source>
        <translation>Hết thời gian</translation>
    </message>
    <message id="online_trying_reconnect">
        <source>Trying to reconnect...</source>
        <translation>Đang thử kết nối lại...</translation>
    </message>
    <message id="online_trying_reconnect_1_s_left">
        <source>Trying to reconnect... (%1 s left)</source>
        <translation>Đang thử kết nối lại... (còn %1 giây)</translation>
    </message>
    <message id="online_viewers">
        <source>Viewers</source>
        <translation>Người xem</translation>
    </message>
    <message id="online_watch_another_game">
        <source>Watch another game</source>
        <translation>Xem ván khác</translation>
    </message>
    <message id="online_watch_chess">
        <source>Watch Chess</source>
        <translation>Xem Cờ</translation>
    </message>
    <message id="online_won">
        <source>won</source>
        <translation>thắng</translation>
    </message>
    <message id="online_you">
        <source>You</source>
        <translation>Bạn</translation>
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
    <message id="popup_error">
        <source>Error</source>
        <translation>Lỗi</translation>
    </message>
    <message id="popup_notice">
        <source>Notice</source>
        <translation>Thông báo</translation>
    </message>
    <message id="popup_success">
        <source>Success</source>
        <translation>Thành công</translation>
    </message>
    <message id="popup_warning">
        <source>Warning</source>
        <translation>Cảnh báo</translation>
    </message>
    <message id="presence_offline">
        <source>Offline</source>
        <translation>Ngoại tuyến</translation>
    </message>
    <message id="presence_online">
        <source>Online</source>
        <translation>Trực tuyến</translation>
    </message>
    <message id="reset_confirm_message">
        <source>Are you sure you want to reset the current game? All progress will be lost.</source>
        <translation>Bạn có chắc chắn muốn khởi động lại ván cờ hiện tại? Tất cả tiến trình sẽ bị mất.</translation>
    </message>
    <message id="reset_confirm_title">
        <source>Reset game</source>
        <translation>Khởi động lại ván cờ</translation>
    </message>
    <message id="reset_confirm_yes">
        <source>Yes, Reset</source>
        <translation>Có, khởi động lại</translation>
    </message>
    <message id="room_leave_confirm_message">
        <source>Are you sure you want to leave the room?</source>
        <translation>Bạn có chắc chắn muốn rời phòng?</translation>
    </message>
    <message id="room_leave_confirm_title">
        <source>Leave Room</source>
        <translation>Rời phòng</translation>
    </message>
    <message id="room_leave_warning_message">
        <source>You will be forfeited if you leave the room, do you want to continue leaving?</source>
        <translation>Bạn sẽ bị xử thua nếu rời phòng, có tiếp tục rời phòng không?</translation>
    </message>
    <message id="room_leave_warning_title">
        <source>Leave Room Warning</source>
        <translation>Cảnh báo rời phòng</translation>
    </message>
    <message id="secure_storage_unavailable">
        <source>Staying signed in is unavailable: no system key store.</source>
        <translation>Không thể giữ đăng nhập: máy không có kho khóa bảo mật.</translation>
    </message>
    <message id="server_unreachable_retrying">
        <source>Cannot reach the server. Trying again…</source>
        <translation>Không kết nối được máy chủ. Đang thử lại…</translation>
    </message>
    <message id="services_lost_connection_server_after_6">
        <source>Lost the connection to the server after 6 attempts.</source>
        <translation>Mất kết nối với máy chủ sau 6 lần thử.</translation>
    </message>
    <message id="services_restoring_connection_attempt_1_2">
        <source>Restoring the connection (attempt %1/%2)...</source>
        <translation>Đang khôi phục kết nối (Lần %1/%2)...</translation>
    </message>
    <message id="session_expired_message">
        <source>Your login session has expired. Please log in again to continue using the app.</source>
        <translation>Phiên đăng nhập của bạn đã hết hạn. Vui lòng đăng nhập lại để tiếp tục sử dụng ứng dụng.</translation>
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
    <message id="settings_button_background_test">
        <source>Button Background Test</source>
        <translation>Kiểm tra nền nút</translation>
    </message>
    <message id="settings_button_background_test_about">
        <source>Preview button backgrounds and ornate frames</source>
        <translation>Xem trước nền nút và khung trang trí</translation>
    </message>
    <message id="settings_debug">
        <source>Debug</source>
        <translation>Gỡ lỗi</translation>
    </message>
    <message id="settings_engine_test">
        <source>Engine Test</source>
        <translation>Kiểm tra engine</translation>
    </message>
    <message id="settings_engine_test_about">
        <source>Test Pikafish engine on this device</source>
        <translation>Kiểm tra engine Pikafish trên thiết bị này</translation>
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
    <message id="settings_online_game_v2">
        <source>Online Game V2</source>
        <translation>Ván trực tuyến V2</translation>
    </message>
    <message id="settings_online_game_v2_about">
        <source>Test new online game UI</source>
        <translation>Thử giao diện ván trực tuyến mới</translation>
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
    <message id="shared_action_cannot_undone">
        <source>This action cannot be undone.</source>
        <translation>Hành động này không thể hoàn tác.</translation>
    </message>
    <message id="shared_analyze_all_moves">
        <source>Analyze all moves</source>
        <translation>Phân tích tất cả nước đi</translation>
    </message>
    <message id="shared_analyze_best_move">
        <source>Analyze best move</source>
        <translation>Phân tích nước đi tốt nhất</translation>
    </message>
    <message id="shared_analyze_best_moves">
        <source>Analyze %1 best moves</source>
        <translation>Phân tích %1 nước đi tốt nhất</translation>
    </message>
    <message id="shared_are_sure_want_delete_branch">
        <source>Are you sure you want to delete branch &quot;</source>
        <translation>Bạn có chắc chắn muốn xóa nhánh &quot;</translation>
    </message>
    <message id="shared_choose_image">
        <source>Choose an image</source>
        <translation>Chọn ảnh</translation>
    </message>
    <message id="shared_delete_branch">
        <source>Delete branch</source>
        <translation>Xóa nhánh</translation>
    </message>
    <message id="shared_file_name">
        <source>File name:</source>
        <translation>Tên tệp:</translation>
    </message>
    <message id="shared_files_type">
        <source>Files of type:</source>
        <translation>Loại tệp:</translation>
    </message>
    <message id="shared_header_community">
        <source>Community</source>
        <translation>Cộng Đồng</translation>
    </message>
    <message id="shared_header_learn">
        <source>Learn</source>
        <translation>Học Cờ</translation>
    </message>
    <message id="shared_header_profile">
        <source>Profile</source>
        <translation>Hồ sơ</translation>
    </message>
    <message id="shared_images">
        <source>Images</source>
        <translation>Ảnh</translation>
    </message>
    <message id="shared_look">
        <source>Look in:</source>
        <translation>Tìm trong:</translation>
    </message>
    <message id="shared_match">
        <source>Match</source>
        <translation>Ván đấu</translation>
    </message>
    <message id="shared_move_history">
        <source>Move History</source>
        <translation>Lịch sử nước đi</translation>
    </message>
    <message id="shared_no_moves_yet">
        <source>No moves yet</source>
        <translation>Chưa có nước đi nào</translation>
    </message>
    <message id="shared_open">
        <source>Open</source>
        <translation>Mở</translation>
    </message>
    <message id="shared_records_card_subtitle">
        <source>Create your own chess collection</source>
        <translation>Tự tạo bộ sưu tập cờ của riêng bạn</translation>
    </message>
    <message id="shared_select_variation_branch">
        <source>Select variation branch</source>
        <translation>Chọn nhánh biến thể</translation>
    </message>
    <message id="shared_tap_finish">
        <source>Tap to finish</source>
        <translation>Chạm để hoàn tất</translation>
    </message>
    <message id="shared_tap_screen_continue">
        <source>Tap the screen to continue</source>
        <translation>Chạm vào màn hình để tiếp tục</translation>
    </message>
    <message id="shared_view_variations">
        <source>View variations</source>
        <translation>Xem biến thể</translation>
    </message>
    <message id="shell_are_enjoying_pelvaro">
        <source>Are you enjoying Pelvaro?</source>
        <translation>Bạn có hài lòng với Ostravel?</translation>
    </message>
    <message id="shell_each_review_leave_move_that">
        <source>Each review you leave is a move that helps us perfect the chess hall.</source>
        <translation>Mỗi đánh giá của bạn là một nước đi giúp chúng tôi hoàn thiện kỳ đài tốt hơn.</translation>
    </message>
    <message id="shell_feedback_precious_motivation_us_keep">
        <source>Your feedback is precious motivation for us to keep improving Pelvaro.</source>
        <translation>Phản hồi của bạn là nguồn động lực quý giá để chúng tôi không ngừng cải thiện Ostravel.</translation>
    </message>
    <message id="shell_later">
        <source>Later</source>
        <translation>Để sau</translation>
    </message>
    <message id="shell_not_quite_satisfied">
        <source>Not quite satisfied</source>
        <translation>Chưa hài lòng lắm</translation>
    </message>
    <message id="shell_rate_experience">
        <source>Rate your experience</source>
        <translation>Đánh giá trải nghiệm của bạn</translation>
    </message>
    <message id="shell_review_google_play">
        <source>Review on Google Play</source>
        <translation>Đánh giá trên Google Play</translation>
    </message>
    <message id="shell_send_feedback">
        <source>Send feedback</source>
        <translation>Gửi góp ý</translation>
    </message>
    <message id="shell_share_thoughts">
        <source>Share your thoughts...</source>
        <translation>Chia sẻ cảm nhận của bạn...</translation>
    </message>
    <message id="shell_stars_rating_recorded">
        <source>stars — rating recorded</source>
        <translation>sao — đánh giá đã được ghi nhận</translation>
    </message>
    <message id="shell_stay_with_app">
        <source>♟ Stay with the app</source>
        <translation>♟ Đồng hành cùng app</translation>
    </message>
    <message id="shell_submit">
        <source>Submit</source>
        <translation>Gửi</translation>
    </message>
    <message id="shell_suggest_pelvaro">
        <source>Suggest to Pelvaro</source>
        <translation>Góp ý cho Ostravel</translation>
    </message>
    <message id="shell_thank">
        <source>Thank you!</source>
        <translation>Cảm ơn bạn!</translation>
    </message>
    <message id="shell_thanks_rating">
        <source>Thanks for your rating!</source>
        <translation>Cảm ơn bạn đã đánh giá!</translation>
    </message>
    <message id="shell_what_can_we_improve_give">
        <source>What can we improve to give you a better experience?</source>
        <translation>Chúng tôi có thể cải thiện điều gì để bạn có trải nghiệm tốt hơn?</translation>
    </message>
    <message id="side_black">
        <source>Black</source>
        <translation>Đen</translation>
    </message>
    <message id="side_red">
        <source>Red</source>
        <translation>Đỏ</translation>
    </message>
    <message id="social_1_accepted_friend_request">
        <source>%1 accepted your friend request.</source>
        <translation>%1 đã đồng ý lời mời kết bạn của bạn.</translation>
    </message>
    <message id="social_1_cancelled_friend_request">
        <source>%1 cancelled the friend request.</source>
        <translation>%1 đã hủy lời mời kết bạn.</translation>
    </message>
    <message id="social_1_declined_friend_request">
        <source>%1 declined your friend request.</source>
        <translation>%1 đã từ chối lời mời kết bạn của bạn.</translation>
    </message>
    <message id="social_1_sent_friend_request">
        <source>%1 sent you a friend request.</source>
        <translation>%1 đã gửi cho bạn một lời mời kết bạn.</translation>
    </message>
    <message id="social_accept">
        <source>Accept</source>
        <translation>Đồng ý</translation>
    </message>
    <message id="social_accept_2">
        <source> to accept...</source>
        <translation> chấp nhận...</translation>
    </message>
    <message id="social_accept_3">
        <source>Accept</source>
        <translation>Chấp nhận</translation>
    </message>
    <message id="social_accepted">
        <source>Accepted</source>
        <translation>Đã đồng ý</translation>
    </message>
    <message id="social_action_failed">
        <source>The action failed: </source>
        <translation>Thao tác thất bại: </translation>
    </message>
    <message id="social_additional_details_optional_max_500">
        <source>Additional details (optional, max 500 characters)</source>
        <translation>Mô tả thêm (không bắt buộc, tối đa 500 ký tự)</translation>
    </message>
    <message id="social_admin">
        <source>Admin</source>
        <translation>Quản trị viên</translation>
    </message>
    <message id="social_already_friends">
        <source>Already friends</source>
        <translation>Đã là bạn bè</translation>
    </message>
    <message id="social_approve">
        <source>Approve</source>
        <translation>Duyệt</translation>
    </message>
    <message id="social_are_sure_want_leave_1">
        <source>Are you sure you want to leave &quot;%1&quot;?</source>
        <translation>Bạn có chắc muốn rời khỏi &quot;%1&quot;?</translation>
    </message>
    <message id="social_are_sure_want_remove_1">
        <source>Are you sure you want to remove &quot;%1&quot; from the group?</source>
        <translation>Bạn có chắc muốn xóa &quot;%1&quot; khỏi nhóm?</translation>
    </message>
    <message id="social_ask_join">
        <source>Ask to join</source>
        <translation>Xin vào nhóm</translation>
    </message>
    <message id="social_base_time">
        <source>Base Time</source>
        <translation>Thời gian cơ bản</translation>
    </message>
    <message id="social_block">
        <source>Block</source>
        <translation>Chặn</translation>
    </message>
    <message id="social_blocked">
        <source>Blocked</source>
        <translation>Bị chặn</translation>
    </message>
    <message id="social_blocked_2">
        <source>Blocked</source>
        <translation>Đã chặn</translation>
    </message>
    <message id="social_blocked_by_user">
        <source>Blocked by user</source>
        <translation>Bị người dùng chặn</translation>
    </message>
    <message id="social_blocking_failed">
        <source>Blocking failed: </source>
        <translation>Chặn thất bại: </translation>
    </message>
    <message id="social_bonus_time">
        <source>Bonus Time</source>
        <translation>Thời gian bổ sung</translation>
    </message>
    <message id="social_cancel">
        <source>Cancel</source>
        <translation>Huỷ</translation>
    </message>
    <message id="social_cancel_invitation">
        <source>✕  Cancel invitation</source>
        <translation>✕  Hủy lời mời</translation>
    </message>
    <message id="social_cancel_request">
        <source>Cancel request</source>
        <translation>Hủy yêu cầu</translation>
    </message>
    <message id="social_cancel_request_2">
        <source>Cancel Request</source>
        <translation>Hủy yêu cầu</translation>
    </message>
    <message id="social_cancelling_failed">
        <source>Cancelling failed: </source>
        <translation>Hủy thất bại: </translation>
    </message>
    <message id="social_cannot_send_friend_request_yourself">
        <source>You cannot send a friend request to yourself</source>
        <translation>Không thể gửi lời mời kết bạn cho chính mình</translation>
    </message>
    <message id="social_cannot_undone_all_messages_members">
        <source>This cannot be undone. All messages and members will be removed.</source>
        <translation>Hành động này không thể hoàn tác. Toàn bộ tin nhắn và thành viên sẽ bị xóa.</translation>
    </message>
    <message id="social_card_losses">
        <source>LOSSES</source>
        <translation>THUA</translation>
    </message>
    <message id="social_card_total_matches">
        <source>TOTAL MATCHES</source>
        <translation>TỔNG TRẬN</translation>
    </message>
    <message id="social_card_win_rate">
        <source>WIN RATE</source>
        <translation>TỈ LỆ THẮNG</translation>
    </message>
    <message id="social_card_wins">
        <source>WINS</source>
        <translation>THẮNG</translation>
    </message>
    <message id="social_category">
        <source>Category</source>
        <translation>Danh mục</translation>
    </message>
    <message id="social_challenge">
        <source>Challenge</source>
        <translation>Thách đấu</translation>
    </message>
    <message id="social_change_group_picture">
        <source>Change group picture</source>
        <translation>Đổi ảnh nhóm</translation>
    </message>
    <message id="social_cheating">
        <source>Cheating</source>
        <translation>Gian lận</translation>
    </message>
    <message id="social_check_connection_then_try_again">
        <source>Check your connection, then try again.</source>
        <translation>Hãy kiểm tra kết nối mạng rồi thử lại.</translation>
    </message>
    <message id="social_copy_group_id">
        <source>Copy group ID</source>
        <translation>Sao chép ID nhóm</translation>
    </message>
    <message id="social_could_not_cancel_friend_request">
        <source>Could not cancel the friend request</source>
        <translation>Hủy lời mời kết bạn thất bại</translation>
    </message>
    <message id="social_could_not_cancel_invitation">
        <source>Could not cancel the invitation: </source>
        <translation>Không thể hủy lời mời: </translation>
    </message>
    <message id="social_could_not_join">
        <source>Could not join: </source>
        <translation>Không thể tham gia: </translation>
    </message>
    <message id="social_could_not_load_messages_please">
        <source>Could not load messages. Please try again later.</source>
        <translation>Không thể lấy tin nhắn. Vui lòng thử lại sau.</translation>
    </message>
    <message id="social_could_not_load_picture_please">
        <source>Could not load the picture. Please try again.</source>
        <translation>Lỗi tải ảnh. Vui lòng thử lại.</translation>
    </message>
    <message id="social_could_not_send_friend_request">
        <source>Could not send the friend request</source>
        <translation>Gửi lời mời kết bạn thất bại</translation>
    </message>
    <message id="social_create_group">
        <source>Create group</source>
        <translation>Tạo nhóm</translation>
    </message>
    <message id="social_create_new_group">
        <source>Create new group</source>
        <translation>Tạo nhóm mới</translation>
    </message>
    <message id="social_customize_time">
        <source>Customize Time</source>
        <translation>Tùy chỉnh thời gian</translation>
    </message>
    <message id="social_decline">
        <source>Decline</source>
        <translation>Từ chối</translation>
    </message>
    <message id="social_decline_2">
        <source>Decline</source>
        <translation>Không đồng ý</translation>
    </message>
    <message id="social_declined">
        <source>Declined</source>
        <translation>Đã từ chối</translation>
    </message>
    <message id="social_delete_group">
        <source>Delete group</source>
        <translation>Xóa nhóm</translation>
    </message>
    <message id="social_delete_group_2">
        <source>Delete group?</source>
        <translation>Xóa nhóm?</translation>
    </message>
    <message id="social_description_optional">
        <source>Description (optional)</source>
        <translation>Mô tả (tuỳ chọn)</translation>
    </message>
    <message id="social_ended">
        <source>ENDED</source>
        <translation>ĐÃ KẾT THÚC</translation>
    </message>
    <message id="social_enter_e_mail_or_player">
        <source>Enter email or user ID</source>
        <translation>Nhập email hoặc user ID</translation>
    </message>
    <message id="social_enter_group_name">
        <source>Enter group name...</source>
        <translation>Nhập tên nhóm...</translation>
    </message>
    <message id="social_enter_group_name_or_id">
        <source>Enter group name or ID...</source>
        <translation>Nhập tên nhóm hoặc ID nhóm...</translation>
    </message>
    <message id="social_enter_group_name_or_id_2">
        <source>Enter a group name or ID to search</source>
        <translation>Nhập tên hoặc ID nhóm để tìm kiếm</translation>
    </message>
    <message id="social_error_could_not_read_picture">
        <source>Error: Could not read the picture</source>
        <translation>Lỗi: Không đọc được ảnh</translation>
    </message>
    <message id="social_error_loading_data">
        <source>Error loading data</source>
        <translation>Lỗi khi tải dữ liệu</translation>
    </message>
    <message id="social_error_loading_player_information">
        <source>Error loading player information</source>
        <translation>Lỗi tải thông tin người chơi</translation>
    </message>
    <message id="social_error_occurred_please_try_again">
        <source>An error occurred, please try again.</source>
        <translation>Có lỗi xảy ra, vui lòng thử lại sau.</translation>
    </message>
    <message id="social_failed_load_messages">
        <source>Failed to load messages</source>
        <translation>Không thể tải tin nhắn</translation>
    </message>
    <message id="social_failed_report">
        <source>Failed to report: </source>
        <translation>Lỗi khi báo cáo: </translation>
    </message>
    <message id="social_failed_send_invitation">
        <source>Failed to send invitation: </source>
        <translation>Gửi lời mời thất bại: </translation>
    </message>
    <message id="social_failed_send_message">
        <source>Failed to send message</source>
        <translation>Gửi tin nhắn thất bại</translation>
    </message>
    <message id="social_find_group_join">
        <source>Find a group to join</source>
        <translation>Tìm nhóm để tham gia</translation>
    </message>
    <message id="social_find_groups">
        <source>Find groups</source>
        <translation>Tìm nhóm</translation>
    </message>
    <message id="social_add_friend_title">
        <source>Add Friend</source>
        <translation>Thêm bạn</translation>
    </message>
    <message id="social_find_new_friends">
        <source>Find new friends</source>
        <translation>Tìm bạn mới</translation>
    </message>
    <message id="social_find_players_add_as_friends">
        <source>Find players to add as friends, chat with and invite to a game.</source>
        <translation>Tìm người chơi để kết bạn, trò chuyện và mời chơi cờ.</translation>
    </message>
    <message id="social_friend_notice">
        <source>Friend notice</source>
        <translation>Thông báo bạn bè</translation>
    </message>
    <message id="social_friend_removed_successfully">
        <source>Friend removed successfully!</source>
        <translation>Hủy kết bạn thành công!</translation>
    </message>
    <message id="social_friend_request">
        <source>Friend request</source>
        <translation>Yêu cầu kết bạn</translation>
    </message>
    <message id="social_friend_request_accepted">
        <source>Friend request accepted</source>
        <translation>Đã chấp nhận lời mời kết bạn</translation>
    </message>
    <message id="social_friend_request_already_exists">
        <source>The friend request already exists</source>
        <translation>Lời mời kết bạn đã tồn tại</translation>
    </message>
    <message id="social_friend_request_already_exists_or">
        <source>The friend request already exists or is not valid</source>
        <translation>Lời mời kết bạn đã tồn tại hoặc không hợp lệ</translation>
    </message>
    <message id="social_friend_request_cancelled">
        <source>Friend request cancelled</source>
        <translation>Hủy lời mời kết bạn thành công</translation>
    </message>
    <message id="social_friend_request_cancelled_2">
        <source>Friend request cancelled</source>
        <translation>Hủy lời mời kết bạn</translation>
    </message>
    <message id="social_friend_request_cancelled_3">
        <source>Friend request cancelled</source>
        <translation>Đã hủy lời mời kết bạn</translation>
    </message>
    <message id="social_friend_request_cannot_cancelled">
        <source>This friend request cannot be cancelled</source>
        <translation>Không thể hủy lời mời kết bạn này</translation>
    </message>
    <message id="social_friend_request_declined">
        <source>Friend request declined</source>
        <translation>Đã từ chối lời mời kết bạn</translation>
    </message>
    <message id="social_friend_request_does_not_exist">
        <source>The friend request does not exist or has already been handled</source>
        <translation>Lời mời kết bạn không tồn tại hoặc đã được xử lý</translation>
    </message>
    <message id="social_friend_request_not_found">
        <source>Friend request not found</source>
        <translation>Không tìm thấy lời mời kết bạn</translation>
    </message>
    <message id="social_friend_request_received">
        <source>Friend request received</source>
        <translation>Nhận được lời mời kết bạn</translation>
    </message>
    <message id="social_friend_request_sent">
        <source>Friend request sent</source>
        <translation>Lời mời kết bạn đã được gửi thành công</translation>
    </message>
    <message id="social_friend_request_sent_2">
        <source>Friend request sent</source>
        <translation>Đã gửi lời mời kết bạn</translation>
    </message>
    <message id="social_friend_request_sent_3">
        <source>Friend request sent</source>
        <translation>Đã gửi yêu cầu kết bạn</translation>
    </message>
    <message id="social_friend_requests_id_was_not">
        <source>The friend request&apos;s ID was not found</source>
        <translation>Không tìm thấy ID lời mời kết bạn</translation>
    </message>
    <message id="social_friends_coming_soon">
        <source>Friends and chat — coming soon</source>
        <translation>Bạn bè và trò chuyện — sắp có</translation>
    </message>
    <message id="social_friends_could_not_loaded">
        <source>Your friends could not be loaded</source>
        <translation>Chưa tải được danh sách bạn bè</translation>
    </message>
    <message id="social_game">
        <source>Game: </source>
        <translation>Loại cờ: </translation>
    </message>
    <message id="social_game_about_start">
        <source>The game is about to start.</source>
        <translation>Trận đấu sẽ bắt đầu.</translation>
    </message>
    <message id="social_game_invitation">
        <source>Game invitation</source>
        <translation>Lời mời chơi</translation>
    </message>
    <message id="social_group_1_created">
        <source>Group &quot;%1&quot; created!</source>
        <translation>Đã tạo nhóm &quot;%1&quot; thành công!</translation>
    </message>
    <message id="social_group_count" numerus="yes">
        <source>%n group(s)</source>
        <translation>
            <numerusform>%n nhóm</numerusform>
        </translation>
    </message>
    <message id="social_group_description">
        <source>Group description...</source>
        <translation>Mô tả nhóm...</translation>
    </message>
    <message id="social_group_id_copied">
        <source>Group ID copied: </source>
        <translation>Đã sao chép ID nhóm: </translation>
    </message>
    <message id="social_group_name">
        <source>Group name *</source>
        <translation>Tên nhóm *</translation>
    </message>
    <message id="social_group_name_can_at_most">
        <source>Group name can be at most 100 characters</source>
        <translation>Tên nhóm tối đa 100 ký tự</translation>
    </message>
    <message id="social_group_name_cannot_empty">
        <source>Group name cannot be empty</source>
        <translation>Tên nhóm không được để trống</translation>
    </message>
    <message id="social_group_picture_updated">
        <source>Group picture updated!</source>
        <translation>Cập nhật ảnh nhóm thành công!</translation>
    </message>
    <message id="social_harassing_threatening_or_unhealthy_behavior">
        <source>Harassing, threatening, or unhealthy behavior.</source>
        <translation>Quấy rối, đe dọa hoặc có hành vi không lành mạnh.</translation>
    </message>
    <message id="social_harassment">
        <source>Harassment</source>
        <translation>Quấy rối</translation>
    </message>
    <message id="social_id_copied">
        <source>ID copied: </source>
        <translation>Đã copy ID: </translation>
    </message>
    <message id="social_inappropriate_language">
        <source>Inappropriate Language</source>
        <translation>Ngôn từ thô tục</translation>
    </message>
    <message id="social_invalid_picture">
        <source>Invalid picture</source>
        <translation>Ảnh không hợp lệ</translation>
    </message>
    <message id="social_invitation_accepted">
        <source>Invitation accepted</source>
        <translation>Lời mời được chấp nhận</translation>
    </message>
    <message id="social_invitation_cancelled">
        <source>Invitation cancelled</source>
        <translation>Đã hủy lời mời</translation>
    </message>
    <message id="social_invitation_cancelled_2">
        <source>Invitation cancelled</source>
        <translation>Đã hủy lời mời thành công</translation>
    </message>
    <message id="social_invitation_declined">
        <source>Invitation declined</source>
        <translation>Lời mời bị từ chối</translation>
    </message>
    <message id="social_invitation_has_expired">
        <source>The invitation has expired</source>
        <translation>Lời mời đã hết hạn</translation>
    </message>
    <message id="social_invitation_older_than_5_minutes">
        <source>The invitation is older than 5 minutes.</source>
        <translation>Lời mời đã quá 5 phút.</translation>
    </message>
    <message id="social_invite_accepted_starts">
        <source>%1 has accepted the invitation! The match will start in 5 seconds...</source>
        <translation>%1 đã chấp nhận lời mời! Trận đấu sẽ bắt đầu sau 5 giây...</translation>
    </message>
    <message id="social_invite_declined_by">
        <source>%1 has declined the invitation</source>
        <translation>%1 đã từ chối lời mời</translation>
    </message>
    <message id="social_invite_play">
        <source>Invite to play</source>
        <translation>Mời chơi</translation>
    </message>
    <message id="social_invite_play_2">
        <source>Invite to Play</source>
        <translation>Mời chơi</translation>
    </message>
    <message id="social_invite_time_increment">
        <source>Time: %1 · Increment: %2</source>
        <translation>Thời gian: %1 · Cộng: %2</translation>
    </message>
    <message id="social_join">
        <source>Join</source>
        <translation>Tham gia</translation>
    </message>
    <message id="social_join_approval_turned">
        <source>Join approval turned on</source>
        <translation>Đã bật phê duyệt tham gia nhóm</translation>
    </message>
    <message id="social_join_approval_turned_off">
        <source>Join approval turned off</source>
        <translation>Đã tắt phê duyệt</translation>
    </message>
    <message id="social_join_requests">
        <source>Join requests</source>
        <translation>Yêu cầu tham gia</translation>
    </message>
    <message id="social_joined">
        <source>Joined</source>
        <translation>Tham gia</translation>
    </message>
    <message id="social_joined_1">
        <source>Joined &quot;%1&quot;!</source>
        <translation>Đã tham gia nhóm &quot;%1&quot;!</translation>
    </message>
    <message id="social_just_now">
        <source>Just now</source>
        <translation>Vừa xong</translation>
    </message>
    <message id="social_last_online">
        <source>Last online</source>
        <translation>Lần cuối online</translation>
    </message>
    <message id="social_leave_group">
        <source>Leave group</source>
        <translation>Rời nhóm</translation>
    </message>
    <message id="social_leave_group_2">
        <source>Leave group?</source>
        <translation>Rời nhóm?</translation>
    </message>
    <message id="social_list_could_not_refreshed_showing">
        <source>The list could not be refreshed. Showing the one you had.</source>
        <translation>Không làm mới được danh sách. Đang hiện danh sách đã có.</translation>
    </message>
    <message id="social_live">
        <source>LIVE</source>
        <translation>ĐANG DIỄN RA</translation>
    </message>
    <message id="social_live_coming_soon">
        <source>Watch live games — coming soon</source>
        <translation>Xem các ván đang diễn ra — sắp có</translation>
    </message>
    <message id="social_loading_player_information">
        <source>Loading player information...</source>
        <translation>Đang tải thông tin...</translation>
    </message>
    <message id="social_members">
        <source>Members</source>
        <translation>Thành viên</translation>
    </message>
    <message id="social_message">
        <source>Message</source>
        <translation>Nhắn tin</translation>
    </message>
    <message id="social_message_was_blocked">
        <source>Your message was blocked</source>
        <translation>Tin nhắn của bạn đã bị chặn</translation>
    </message>
    <message id="social_mode">
        <source> · Mode: </source>
        <translation> · Chế độ: </translation>
    </message>
    <message id="social_network_connection_error_please_check">
        <source>Network connection error. Please check your internet connection</source>
        <translation>Lỗi kết nối mạng. Vui lòng kiểm tra kết nối internet</translation>
    </message>
    <message id="social_network_too_slow_please_check">
        <source>The network is too slow. Please check your connection.</source>
        <translation>Kết nối mạng quá chậm. Vui lòng kiểm tra lại.</translation>
    </message>
    <message id="social_no_groups_found">
        <source>No groups found</source>
        <translation>Không tìm thấy nhóm nào</translation>
    </message>
    <message id="social_no_member_found">
        <source>No member found</source>
        <translation>Không tìm thấy thành viên nào</translation>
    </message>
    <message id="social_no_requests">
        <source>No requests.</source>
        <translation>Không có yêu cầu nào.</translation>
    </message>
    <message id="social_no_users_found">
        <source>No users found</source>
        <translation>Không tìm thấy người dùng nào</translation>
    </message>
    <message id="social_not_sent_not_connected_server">
        <source>Not sent: not connected to the server</source>
        <translation>Không gửi được: chưa kết nối máy chủ</translation>
    </message>
    <message id="social_not_supported_yet_or_failed">
        <source>Not supported yet or failed: </source>
        <translation>Tính năng chưa hỗ trợ hoặc lỗi: </translation>
    </message>
    <message id="social_online">
        <source>online</source>
        <translation>trực tuyến</translation>
    </message>
    <message id="social_online_2">
        <source>Online</source>
        <translation>Đang online</translation>
    </message>
    <message id="social_opponent">
        <source>Opponent</source>
        <translation>Đối thủ</translation>
    </message>
    <message id="social_opponent_busy_or_already_has">
        <source>The opponent is busy or already has a pending invitation.</source>
        <translation>Đối phương đang bận hoặc đã có pending.</translation>
    </message>
    <message id="social_opponent_declined">
        <source>The opponent declined.</source>
        <translation>Đối phương đã từ chối.</translation>
    </message>
    <message id="social_other">
        <source>Other</source>
        <translation>Lý do khác</translation>
    </message>
    <message id="social_pending">
        <source>Pending</source>
        <translation>Đang chờ duyệt</translation>
    </message>
    <message id="social_picture_cannot_shown">
        <source>The picture cannot be shown</source>
        <translation>Lỗi hiển thị ảnh</translation>
    </message>
    <message id="social_picture_too_large_send_768">
        <source>The picture is too large to send (768 KB at most).</source>
        <translation>Ảnh quá lớn để gửi (tối đa 768 KB).</translation>
    </message>
    <message id="social_player">
        <source>Player</source>
        <translation>Người chơi</translation>
    </message>
    <message id="social_please_provide_more_details_below">
        <source>Please provide more details below.</source>
        <translation>Vui lòng mô tả chi tiết ở phần bên dưới.</translation>
    </message>
    <message id="social_private_groups">
        <source>Private Groups</source>
        <translation>Nhóm Cá Nhân</translation>
    </message>
    <message id="social_received">
        <source>Received</source>
        <translation>Nhận được</translation>
    </message>
    <message id="social_release_refresh">
        <source>Release to refresh</source>
        <translation>Thả để làm mới</translation>
    </message>
    <message id="social_remove">
        <source>Remove</source>
        <translation>Xóa</translation>
    </message>
    <message id="social_remove_member">
        <source>Remove member?</source>
        <translation>Xóa thành viên?</translation>
    </message>
    <message id="social_removed_1_from_group">
        <source>Removed &quot;%1&quot; from the group</source>
        <translation>Đã xóa &quot;%1&quot; khỏi nhóm</translation>
    </message>
    <message id="social_report_submitted_successfully_thank">
        <source>Report submitted successfully! Thank you.</source>
        <translation>Đã gửi báo cáo thành công! Cảm ơn bạn.</translation>
    </message>
    <message id="social_report_violation">
        <source>Report Violation</source>
        <translation>Báo cáo vi phạm</translation>
    </message>
    <message id="social_request_approved">
        <source>Request approved</source>
        <translation>Đã duyệt yêu cầu</translation>
    </message>
    <message id="social_request_declined">
        <source>Request declined</source>
        <translation>Đã từ chối yêu cầu</translation>
    </message>
    <message id="social_request_join_1_sent_please">
        <source>Request to join &quot;%1&quot; sent. Please wait for an admin to approve!</source>
        <translation>Đã gửi yêu cầu tham gia nhóm &quot;%1&quot;. Vui lòng chờ quản trị viên duyệt!</translation>
    </message>
    <message id="social_request_sent">
        <source>Request sent</source>
        <translation>Đã gửi lời mời</translation>
    </message>
    <message id="social_search_error">
        <source>Search error: </source>
        <translation>Lỗi tìm kiếm: </translation>
    </message>
    <message id="social_search_failed">
        <source>Search failed</source>
        <translation>Tìm kiếm thất bại</translation>
    </message>
    <message id="social_search_invalid_keyword">
        <source>Invalid search keyword</source>
        <translation>Từ khóa tìm kiếm không hợp lệ</translation>
    </message>
    <message id="social_search_members">
        <source>Search members...</source>
        <translation>Tìm kiếm thành viên...</translation>
    </message>
    <message id="social_search_server_error">
        <source>Server error. Please try again later</source>
        <translation>Lỗi máy chủ. Vui lòng thử lại sau</translation>
    </message>
    <message id="social_search_timed_out_please_try">
        <source>The search timed out. Please try again</source>
        <translation>Tìm kiếm quá thời gian. Vui lòng thử lại</translation>
    </message>
    <message id="social_searching">
        <source>Searching...</source>
        <translation>Đang tìm kiếm...</translation>
    </message>
    <message id="social_select_time">
        <source>Select Time</source>
        <translation>Chọn thời gian</translation>
    </message>
    <message id="social_send_friend_request">
        <source>Send Friend Request</source>
        <translation>Gửi lời mời kết bạn</translation>
    </message>
    <message id="social_send_request">
        <source>Send request</source>
        <translation>Gửi lời mời</translation>
    </message>
    <message id="social_sender_cancelled_invitation">
        <source>The sender cancelled the invitation</source>
        <translation>Người gửi đã hủy lời mời</translation>
    </message>
    <message id="social_sending_failed">
        <source>Sending failed: </source>
        <translation>Gửi thất bại: </translation>
    </message>
    <message id="social_sending_invitation_failed">
        <source>Sending the invitation failed</source>
        <translation>Gửi lời mời thất bại</translation>
    </message>
    <message id="social_sending_too_many_messages_causing">
        <source>Sending too many messages causing a nuisance.</source>
        <translation>Nhắn tin quá nhiều gây khó chịu cho người khác.</translation>
    </message>
    <message id="social_shared_by">
        <source>shared by </source>
        <translation>được chia sẻ bởi </translation>
    </message>
    <message id="social_something_went_wrong">
        <source>Something went wrong: </source>
        <translation>Đã có lỗi xảy ra: </translation>
    </message>
    <message id="social_spam">
        <source>Spam</source>
        <translation>Spam tin nhắn</translation>
    </message>
    <message id="social_start_chatting">
        <source>Start chatting</source>
        <translation>Bắt đầu trò chuyện</translation>
    </message>
    <message id="social_start_conversation">
        <source>Start a conversation!</source>
        <translation>Hãy bắt đầu cuộc trò chuyện!</translation>
    </message>
    <message id="social_system">
        <source>System</source>
        <translation>Hệ thống</translation>
    </message>
    <message id="social_system_announcement">
        <source>System Announcement</source>
        <translation>Thông Báo Hệ Thống</translation>
    </message>
    <message id="social_tab_friends">
        <source>Friends</source>
        <translation>Bạn bè</translation>
    </message>
    <message id="social_tab_group_chat">
        <source>Group Chat</source>
        <translation>Nhóm Chat</translation>
    </message>
    <message id="social_tab_watch_chess">
        <source>Watch Chess</source>
        <translation>Xem Cờ</translation>
    </message>
    <message id="social_turn_approval">
        <source>Turn on approval</source>
        <translation>Bật phê duyệt</translation>
    </message>
    <message id="social_turn_off_approval">
        <source>Turn off approval</source>
        <translation>Tắt phê duyệt</translation>
    </message>
    <message id="social_unblock">
        <source>Unblock</source>
        <translation>Bỏ chặn</translation>
    </message>
    <message id="social_unblock_failed">
        <source>Unblock failed: </source>
        <translation>Bỏ chặn thất bại: </translation>
    </message>
    <message id="social_unblocking_failed">
        <source>Unblocking failed: </source>
        <translation>Bỏ chặn thất bại: </translation>
    </message>
    <message id="social_unfriend">
        <source>Unfriend</source>
        <translation>Hủy kết bạn</translation>
    </message>
    <message id="social_user_blocked">
        <source>The user is blocked</source>
        <translation>Người dùng đã bị chặn</translation>
    </message>
    <message id="social_user_blocked_2">
        <source>User blocked</source>
        <translation>Đã chặn người dùng</translation>
    </message>
    <message id="social_user_not_found">
        <source>User not found</source>
        <translation>Không tìm thấy người dùng</translation>
    </message>
    <message id="social_user_unblocked">
        <source>User unblocked</source>
        <translation>Đã bỏ chặn người dùng</translation>
    </message>
    <message id="social_using_3rd_party_software_or">
        <source>Using 3rd-party software or receiving outside assistance.</source>
        <translation>Sử dụng phần mềm thứ 3 hoặc được sự trợ giúp từ người khác.</translation>
    </message>
    <message id="social_using_profanity_or_insulting_other">
        <source>Using profanity or insulting other players.</source>
        <translation>Sử dụng từ ngữ thô tục, xúc phạm người chơi.</translation>
    </message>
    <message id="social_waiting">
        <source>Waiting for </source>
        <translation>Đang chờ </translation>
    </message>
    <message id="social_wants_join_group">
        <source>Wants to join the group</source>
        <translation>Muốn tham gia nhóm</translation>
    </message>
    <message id="social_watch_game">
        <source>Watch Game</source>
        <translation>Xem trận đấu</translation>
    </message>
    <message id="social_watch_replay">
        <source>Watch Replay</source>
        <translation>Xem lại</translation>
    </message>
    <message id="social_you">
        <source>You</source>
        <translation>Chính bạn</translation>
    </message>
    <message id="studio_image_load_failed">
        <source>Failed to load image</source>
        <translation>Không tải được ảnh</translation>
    </message>
    <message id="studio_title">
        <source>Studio</source>
        <translation>Studio</translation>
    </message>
    <message id="telemetry_account">
        <source>Account</source>
        <translation>Tài khoản</translation>
    </message>
    <message id="telemetry_bug_send_failed">
        <source>Could not send the bug report. Please try again.</source>
        <translation>Không thể gửi báo lỗi. Vui lòng thử lại.</translation>
    </message>
    <message id="telemetry_bug_server_error">
        <source>Server error. Please try again later.</source>
        <translation>Lỗi server. Vui lòng thử lại sau.</translation>
    </message>
    <message id="telemetry_bug_session_expired">
        <source>Your session has expired. Please log in again.</source>
        <translation>Phiên đăng nhập hết hạn. Vui lòng đăng nhập lại.</translation>
    </message>
    <message id="telemetry_bug_thanks">
        <source>Thanks for reporting the bug!</source>
        <translation>Cảm ơn bạn đã báo lỗi!</translation>
    </message>
    <message id="telemetry_bug_thanks_long">
        <source>Thanks for reporting the bug! We will look into it as soon as possible.</source>
        <translation>Cảm ơn bạn đã báo lỗi! Chúng tôi sẽ xem xét và xử lý sớm nhất có thể.</translation>
    </message>
    <message id="telemetry_bug_title">
        <source>Bug Title *</source>
        <translation>Tiêu đề lỗi *</translation>
    </message>
    <message id="telemetry_bug_too_slow">
        <source>The connection is too slow. Please try again.</source>
        <translation>Kết nối quá chậm. Vui lòng thử lại.</translation>
    </message>
    <message id="telemetry_bug_unknown_prefix">
        <source>Unknown error: </source>
        <translation>Lỗi không xác định: </translation>
    </message>
    <message id="telemetry_category">
        <source>Category *</source>
        <translation>Phân loại lỗi *</translation>
    </message>
    <message id="telemetry_community_group_name">
        <source>Brovanh Community</source>
        <translation>Cộng đồng Brovanh</translation>
    </message>
    <message id="telemetry_connect_with_us_through_official">
        <source>Connect with us through official channels for fastest support:</source>
        <translation>Kết nối với chúng tôi qua các kênh chính thức để được hỗ trợ nhanh nhất:</translation>
    </message>
    <message id="telemetry_contact">
        <source>Contact</source>
        <translation>Liên hệ</translation>
    </message>
    <message id="telemetry_detailed_description">
        <source>Detailed Description *</source>
        <translation>Mô tả chi tiết *</translation>
    </message>
    <message id="telemetry_detailed_description_bug">
        <source>Detailed description of the bug...</source>
        <translation>Mô tả chi tiết lỗi...</translation>
    </message>
    <message id="telemetry_enter_brief_title">
        <source>Enter a brief title...</source>
        <translation>Nhập tiêu đề ngắn gọn...</translation>
    </message>
    <message id="telemetry_facebook_fanpage">
        <source>Facebook Fanpage</source>
        <translation>Trang Facebook</translation>
    </message>
    <message id="telemetry_facebook_group">
        <source>Facebook Group</source>
        <translation>Nhóm Facebook</translation>
    </message>
    <message id="telemetry_fanpage_name">
        <source>Brovanh - %1</source>
        <translation>Brovanh - %1</translation>
    </message>
    <message id="telemetry_gameplay_error">
        <source>Gameplay Error</source>
        <translation>Lỗi chơi game</translation>
    </message>
    <message id="telemetry_images_max_3">
        <source>Images (Max 3)</source>
        <translation>Hình ảnh (Tối đa 3)</translation>
    </message>
    <message id="telemetry_maximum_3_images">
        <source>Maximum 3 images</source>
        <translation>Tối đa 3 ảnh</translation>
    </message>
    <message id="telemetry_network_connection">
        <source>Network Connection</source>
        <translation>Kết nối mạng</translation>
    </message>
    <message id="telemetry_other">
        <source>Other</source>
        <translation>Khác</translation>
    </message>
    <message id="telemetry_performance">
        <source>Performance</source>
        <translation>Hiệu năng</translation>
    </message>
    <message id="telemetry_please_describe_bug_details">
        <source>Please describe the bug details</source>
        <translation>Vui lòng mô tả chi tiết lỗi</translation>
    </message>
    <message id="telemetry_please_enter_bug_title">
        <source>Please enter bug title</source>
        <translation>Vui lòng nhập tiêu đề lỗi</translation>
    </message>
    <message id="telemetry_report_bug">
        <source>Report Bug</source>
        <translation>Báo lỗi</translation>
    </message>
    <message id="telemetry_support_email">
        <source>Support Email</source>
        <translation>Email Hỗ Trợ</translation>
    </message>
    <message id="telemetry_support_feedback">
        <source>Support &amp; Feedback</source>
        <translation>Hỗ trợ &amp; Góp ý</translation>
    </message>
    <message id="telemetry_telegram_channel_name">
        <source>%1 Channel</source>
        <translation>Kênh %1</translation>
    </message>
    <message id="telemetry_telegram_group">
        <source>Telegram Group</source>
        <translation>Nhóm Telegram</translation>
    </message>
    <message id="telemetry_user_interface_ui">
        <source>User Interface (UI)</source>
        <translation>Giao diện (UI)</translation>
    </message>
    <message id="telemetry_were_always_listening">
        <source>We&apos;re always listening</source>
        <translation>Chúng tôi luôn lắng nghe bạn</translation>
    </message>
    <message id="theme_demo_body">
        <source>Body Text - Lorem ipsum dolor sit amet</source>
        <translation>Văn bản - Lorem ipsum dolor sit amet</translation>
    </message>
    <message id="theme_demo_caption">
        <source>Caption Text</source>
        <translation>Chú thích</translation>
    </message>
    <message id="theme_demo_example">
        <source>Theme Example</source>
        <translation>Ví dụ giao diện</translation>
    </message>
    <message id="theme_demo_heading">
        <source>Heading Text</source>
        <translation>Tiêu đề</translation>
    </message>
    <message id="theme_demo_input">
        <source>Input Field</source>
        <translation>Ô nhập</translation>
    </message>
    <message id="theme_demo_outlined_button">
        <source>Outlined Button</source>
        <translation>Nút viền</translation>
    </message>
    <message id="theme_demo_primary_button">
        <source>Primary Button</source>
        <translation>Nút chính</translation>
    </message>
    <message id="theme_demo_text_button">
        <source>Text Button</source>
        <translation>Nút chữ</translation>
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
    <message id="online_draw_offer">
        <source>Draw Offer</source>
        <translation>Đề nghị hòa</translation>
    </message>
    <message id="online_need_more_time">
        <source>Need more time?</source>
        <translation>Sắp hết thời gian</translation>
    </message>
    <message id="online_opponent_wants_draw_match">
        <source>Opponent wants to draw this match</source>
        <translation>Đối thủ muốn hòa ván này</translation>
    </message>
    <message id="online_move_seconds_left_extend">
        <source>%1s left for this move. Tap OK to extend your thinking time. (%2 left)</source>
        <translation>Còn %1 giây cho nước đi này. Nhấn OK để gia hạn thời gian suy nghĩ. (còn %2 lần)</translation>
    </message>
    <message id="online_decline">
        <source>Decline</source>
        <translation>Từ chối</translation>
    </message>
    <message id="online_accept">
        <source>Accept</source>
        <translation>Đồng ý</translation>
    </message>
    <message id="online_analyzing_game">
        <source>Analyzing game...</source>
        <translation>Đang phân tích ván đấu...</translation>
    </message>
    <message id="online_analysis_results">
        <source>Analysis Results</source>
        <translation>Kết quả phân tích</translation>
    </message>
    <message id="online_calculating">
        <source>Calculating</source>
        <translation>Đang tính</translation>
    </message>
    <message id="online_game_ended">
        <source>Game Ended</source>
        <translation>Ván đấu kết thúc</translation>
    </message>
    <message id="online_new_game">
        <source>New Game</source>
        <translation>Ván mới</translation>
    </message>
    <message id="online_analyze">
        <source>Analyze</source>
        <translation>Phân tích</translation>
    </message>
    <message id="online_home">
        <source>Home</source>
        <translation>Trang chủ</translation>
    </message>
    <message id="online_server_under_maintenance_try_later">
        <source>The server is under maintenance, please try again later</source>
        <translation>Máy chủ đang bảo trì, vui lòng thử lại sau</translation>
    </message>
    <message id="online_evaluating_moves">
        <source>Evaluating moves...</source>
        <translation>Đang đánh giá các nước đi...</translation>
    </message>
    <message id="online_opponent_declined_rematch">
        <source>Opponent declined rematch</source>
        <translation>Đối thủ đã từ chối tái đấu</translation>
    </message>
    <message id="online_waiting_response">
        <source>Waiting for response...</source>
        <translation>Đang chờ phản hồi...</translation>
    </message>
    <message id="online_request_new_game">
        <source>Request new game</source>
        <translation>Mời đối thủ chơi ván mới</translation>
    </message>
    <message id="online_share_game">
        <source>Share Game</source>
        <translation>Chia sẻ ván đấu</translation>
    </message>
    <message id="online_searching_opponent">
        <source>Searching for opponent...</source>
        <translation>Đang tìm đối thủ...</translation>
    </message>
    <message id="online_opponent">
        <source>Opponent</source>
        <translation>Đối thủ</translation>
    </message>
    <message id="online_rematch_offer">
        <source>Rematch Offer</source>
        <translation>Đề nghị đấu lại</translation>
    </message>
    <message id="online_opponent_wants_play_again">
        <source>Opponent wants to play again with you</source>
        <translation>Đối thủ muốn chơi lại với bạn</translation>
    </message>
    <message id="online_waiting_opponent">
        <source>Waiting for opponent</source>
        <translation>Đang chờ đối thủ</translation>
    </message>
    <message id="online_draw_only_during_your_turn">
        <source>Draw can only be offered during your turn</source>
        <translation>Chỉ có thể đề nghị hòa trong lượt đi của bạn</translation>
    </message>
    <message id="online_draw_offer_sent">
        <source>Draw offer sent</source>
        <translation>Đã gửi đề nghị hòa</translation>
    </message>
    <message id="online_draw_accepted">
        <source>Draw accepted</source>
        <translation>Đã chấp nhận hòa</translation>
    </message>
    <message id="online_draw_declined">
        <source>Draw declined</source>
        <translation>Đã từ chối hòa</translation>
    </message>
    <message id="online_rematch_accepted">
        <source>Rematch accepted</source>
        <translation>Đã chấp nhận tái đấu</translation>
    </message>
    <message id="online_rematch_declined">
        <source>Rematch declined</source>
        <translation>Đã từ chối tái đấu</translation>
    </message>
    <message id="board_board_pieces">
        <source>Board &amp; Pieces</source>
        <translation>Bàn cờ &amp; quân cờ</translation>
    </message>
    <message id="board_board">
        <source>Board</source>
        <translation>Bàn cờ</translation>
    </message>
    <message id="board_pieces">
        <source>Pieces</source>
        <translation>Quân cờ</translation>
    </message>
    <message id="local_play_checkmate">
        <source>Checkmate</source>
        <translation>Chiếu hết</translation>
    </message>
    <message id="local_play_stalemate">
        <source>Stalemate</source>
        <translation>Hết nước đi</translation>
    </message>
    <message id="local_play_time_out">
        <source>Time out</source>
        <translation>Hết thời gian</translation>
    </message>
    <message id="local_play_threefold_repetition">
        <source>Threefold repetition</source>
        <translation>Lặp lại 3 lần</translation>
    </message>
    <message id="local_play_fifty_move_rule">
        <source>Fifty-move rule</source>
        <translation>Luật 50 nước</translation>
    </message>
    <message id="local_play_insufficient_material">
        <source>Insufficient material</source>
        <translation>Không đủ quân cờ</translation>
    </message>
    <message id="local_play_draw_exclaimed">
        <source>Draw!</source>
        <translation>Hòa!</translation>
    </message>
    <message id="shared_result_word_win">
        <source>Win</source>
        <translation>Thắng</translation>
    </message>
    <message id="shared_result_word_loss">
        <source>Loss</source>
        <translation>Thua</translation>
    </message>
    <message id="shared_move_count" numerus="yes">
        <source>%n move(s)</source>
        <translation>
            <numerusform>%n nước</numerusform>
        </translation>
    </message>
    <message id="shared_chat_hello">
        <source>Hello!</source>
        <translation>Xin chào!</translation>
    </message>
    <message id="shared_chat_resign">
        <source>Just resign already.</source>
        <translation>Thua đi bác.</translation>
    </message>
    <message id="shared_chat_thinking">
        <source>Thinking too long?</source>
        <translation>Nghĩ lâu thế?</translation>
    </message>
    <message id="shared_chat_nice">
        <source>Nice move!</source>
        <translation>Nước cờ cao đấy!</translation>
    </message>
    <message id="shared_chat_play">
        <source>Let&apos;s play again!</source>
        <translation>Làm ván nữa nhé!</translation>
    </message>
    <message id="shared_chat_noob">
        <source>Too easy 😂</source>
        <translation>Non và xanh lắm 😂</translation>
    </message>
    <message id="shared_chat_well">
        <source>Well played!</source>
        <translation>Chơi hay lắm!</translation>
    </message>
    <message id="shared_chat_good">
        <source>Good game!</source>
        <translation>Ván này hay đấy!</translation>
    </message>
    <message id="shared_chat_ouch">
        <source>Oops, my bad!...</source>
        <translation>Ouch, nhầm rồi!...</translation>
    </message>
    <message id="shared_quality_brilliant">
        <source>Brilliant</source>
        <translation>Thiên tài</translation>
    </message>
    <message id="shared_quality_excellent">
        <source>Excellent</source>
        <translation>Rất tốt</translation>
    </message>
    <message id="shared_quality_very_good">
        <source>Very Good</source>
        <translation>Rất tốt</translation>
    </message>
    <message id="shared_quality_good">
        <source>Good</source>
        <translation>Tốt</translation>
    </message>
    <message id="shared_quality_accurate">
        <source>Accurate</source>
        <translation>Chính xác</translation>
    </message>
    <message id="shared_quality_inaccuracy">
        <source>Inaccuracy</source>
        <translation>Thiếu chính xác</translation>
    </message>
    <message id="shared_quality_mistake">
        <source>Mistake</source>
        <translation>Sai lầm</translation>
    </message>
    <message id="shared_quality_blunder">
        <source>Blunder</source>
        <translation>Sai lầm nghiêm trọng</translation>
    </message>
    <message id="shared_quality_missed_win">
        <source>Missed Win</source>
        <translation>Bỏ lỡ cơ hội thắng</translation>
    </message>
    <message id="shared_quality_book_move">
        <source>Book Move</source>
        <translation>Nước đi lý thuyết</translation>
    </message>
    <message id="shared_quality_best_move">
        <source>Best Move</source>
        <translation>Tốt nhất</translation>
    </message>
</context>
</TS>
