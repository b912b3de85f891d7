<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_GB" sourcelanguage="en_GB">
<context>
    <name></name>
    <message id="account_account_has_been_disabled">
        <source>This account has been disabled</source>
        <translation>This account has been disabled</translation>
    </message>
    <message id="account_adjust_avatar">
        <source>Adjust Avatar</source>
        <translation>Adjust Avatar</translation>
    </message>
    <message id="account_cannot_read_picture">
        <source>cannot read the picture </source>
        <translation>cannot read the picture </translation>
    </message>
    <message id="account_choose_avatar">
        <source>Choose Avatar</source>
        <translation>Choose Avatar</translation>
    </message>
    <message id="account_confirm_new_password">
        <source>Confirm new password</source>
        <translation>Confirm new password</translation>
    </message>
    <message id="account_could_not_take_photo">
        <source>Could not take the photo</source>
        <translation>Could not take the photo</translation>
    </message>
    <message id="account_country">
        <source>Country</source>
        <translation>Country</translation>
    </message>
    <message id="account_create_account">
        <source>Create Account</source>
        <translation>Create Account</translation>
    </message>
    <message id="account_deleting_account_not_supported_version">
        <source>Deleting an account is not supported in this version yet</source>
        <translation>Deleting an account is not supported in this version yet</translation>
    </message>
    <message id="account_dont_have_account">
        <source>Don&apos;t have an account? </source>
        <translation>Don&apos;t have an account? </translation>
    </message>
    <message id="account_email_already_use">
        <source>This email is already in use</source>
        <translation>This email is already in use</translation>
    </message>
    <message id="account_enter_6_digit_code">
        <source>Enter a 6-digit code</source>
        <translation>Enter a 6-digit code</translation>
    </message>
    <message id="account_enter_code_new_password">
        <source>Enter the code and your new password</source>
        <translation>Enter the code and your new password</translation>
    </message>
    <message id="account_enter_email_receive_verification_code">
        <source>Enter your email to receive a verification code</source>
        <translation>Enter your email to receive a verification code</translation>
    </message>
    <message id="account_enter_registered_email_receive_6">
        <source>Enter your registered email to receive a 6-digit code. The code is valid for 10 minutes.</source>
        <translation>Enter your registered email to receive a 6-digit code. The code is valid for 10 minutes.</translation>
    </message>
    <message id="account_error_loading_countries">
        <source>Error loading countries: </source>
        <translation>Error loading countries: </translation>
    </message>
    <message id="account_error_occurred_please_try_again">
        <source>An error occurred. Please try again.</source>
        <translation>An error occurred. Please try again.</translation>
    </message>
    <message id="account_forgot_password">
        <source>Forgot Password</source>
        <translation>Forgot Password</translation>
    </message>
    <message id="account_forgot_password_2">
        <source>Forgot Password?</source>
        <translation>Forgot Password?</translation>
    </message>
    <message id="account_guest_login_error">
        <source>Guest login error: </source>
        <translation>Guest login error: </translation>
    </message>
    <message id="account_incorrect_email_or_password">
        <source>Incorrect email or password</source>
        <translation>Incorrect email or password</translation>
    </message>
    <message id="account_invalid_email">
        <source>Invalid email</source>
        <translation>Invalid email</translation>
    </message>
    <message id="account_invalid_or_expired_verification_code">
        <source>Invalid or expired verification code.</source>
        <translation>Invalid or expired verification code.</translation>
    </message>
    <message id="account_join_begin_journey_as_pelvaro">
        <source>Join and begin your journey
as a %1 player!</source>
        <translation>Join and begin your journey
as a %1 player!</translation>
    </message>
    <message id="account_login">
        <source>Login</source>
        <translation>Login</translation>
    </message>
    <message id="account_min_6_characters">
        <source>Min 6 characters</source>
        <translation>Min 6 characters</translation>
    </message>
    <message id="account_new_password">
        <source>New password</source>
        <translation>New password</translation>
    </message>
    <message id="account_new_password_has_been_set">
        <source>Your new password has been set. Please log in with your new password.</source>
        <translation>Your new password has been set. Please log in with your new password.</translation>
    </message>
    <message id="account_no_cached_profile_found">
        <source>No cached profile found</source>
        <translation>No cached profile found</translation>
    </message>
    <message id="account_no_countries_found">
        <source>No countries found</source>
        <translation>No countries found</translation>
    </message>
    <message id="account_no_game_server_configured">
        <source>No game server is configured.</source>
        <translation>No game server is configured.</translation>
    </message>
    <message id="account_no_profile_found_update">
        <source>No profile found to update</source>
        <translation>No profile found to update</translation>
    </message>
    <message id="account_no_server_notice">
        <source>No game server is configured, so signing in and online play are not available; playing as a guest stays on this computer. Write the server&apos;s address as %1 in the %2 section of the file below, then start the app again:
%3</source>
        <translation>No game server is configured, so signing in and online play are not available; playing as a guest stays on this computer. Write the server&apos;s address as %1 in the %2 section of the file below, then start the app again:
%3</translation>
    </message>
    <message id="account_or_continue_with">
        <source>Or continue with</source>
        <translation>Or continue with</translation>
    </message>
    <message id="account_password_must_at_least_6">
        <source>Password must be at least 6 characters.</source>
        <translation>Password must be at least 6 characters.</translation>
    </message>
    <message id="account_password_reset_successfully">
        <source>Password reset successfully!</source>
        <translation>Password reset successfully!</translation>
    </message>
    <message id="account_password_reset_successfully_2">
        <source>Password reset successfully</source>
        <translation>Password reset successfully</translation>
    </message>
    <message id="account_photo_could_not_read">
        <source>The photo could not be read</source>
        <translation>The photo could not be read</translation>
    </message>
    <message id="account_picture_could_not_captured">
        <source>The picture could not be captured</source>
        <translation>The picture could not be captured</translation>
    </message>
    <message id="account_play_as_guest">
        <source>Play as Guest</source>
        <translation>Play as Guest</translation>
    </message>
    <message id="account_play_as_guest_2">
        <source>Play as Guest</source>
        <translation>Play as Guest</translation>
    </message>
    <message id="account_please_enter_email">
        <source>Please enter your email</source>
        <translation>Please enter your email</translation>
    </message>
    <message id="account_please_fill_field">
        <source>Please fill in this field</source>
        <translation>Please fill in this field</translation>
    </message>
    <message id="account_please_select_country">
        <source>Please select a country</source>
        <translation>Please select a country</translation>
    </message>
    <message id="account_profile_update_failed">
        <source>Profile update failed</source>
        <translation>Profile update failed</translation>
    </message>
    <message id="account_profile_update_timed_out_please">
        <source>Profile update timed out. Please try again.</source>
        <translation>Profile update timed out. Please try again.</translation>
    </message>
    <message id="account_register">
        <source>Register</source>
        <translation>Register</translation>
    </message>
    <message id="account_register_now">
        <source>Register Now</source>
        <translation>Register Now</translation>
    </message>
    <message id="account_resend_code">
        <source>Resend code</source>
        <translation>Resend code</translation>
    </message>
    <message id="account_reset_password">
        <source>Reset Password</source>
        <translation>Reset Password</translation>
    </message>
    <message id="account_search_countries">
        <source>Search countries…</source>
        <translation>Search countries…</translation>
    </message>
    <message id="account_select_country">
        <source>Select country</source>
        <translation>Select country</translation>
    </message>
    <message id="account_select_from_gallery">
        <source>Select from gallery</source>
        <translation>Select from gallery</translation>
    </message>
    <message id="account_send_code">
        <source>Send Code</source>
        <translation>Send Code</translation>
    </message>
    <message id="account_sign">
        <source>Sign In</source>
        <translation>Sign In</translation>
    </message>
    <message id="account_start_playing">
        <source>Start Playing</source>
        <translation>Start Playing</translation>
    </message>
    <message id="account_start_playing_immediately_without_registration">
        <source>Start playing immediately without registration!</source>
        <translation>Start playing immediately without registration!</translation>
    </message>
    <message id="account_take_photo">
        <source>Take a photo</source>
        <translation>Take a photo</translation>
    </message>
    <message id="account_unexpected_error">
        <source>Unexpected error: </source>
        <translation>Unexpected error: </translation>
    </message>
    <message id="account_updating_profile">
        <source>Updating profile...</source>
        <translation>Updating profile...</translation>
    </message>
    <message id="account_uploading_avatar">
        <source>Uploading avatar...</source>
        <translation>Uploading avatar...</translation>
    </message>
    <message id="account_use">
        <source>Use this</source>
        <translation>Use this</translation>
    </message>
    <message id="account_verification_code_6_digits">
        <source>Verification code (6 digits)</source>
        <translation>Verification code (6 digits)</translation>
    </message>
    <message id="account_verification_code_sent_to">
        <source>A verification code was sent to %1. Check your inbox (including Spam).</source>
        <translation>A verification code was sent to %1. Check your inbox (including Spam).</translation>
    </message>
    <message id="account_zoom">
        <source>Zoom in</source>
        <translation>Zoom in</translation>
    </message>
    <message id="account_zoom_out">
        <source>Zoom out</source>
        <translation>Zoom out</translation>
    </message>
    <message id="analysis_accuracy">
        <source>Accuracy</source>
        <translation>Accuracy</translation>
    </message>
    <message id="analysis_accuracy_2">
        <source>Accuracy</source>
        <translation>Accuracy</translation>
    </message>
    <message id="analysis_all_time">
        <source>All Time</source>
        <translation>All Time</translation>
    </message>
    <message id="analysis_analysis">
        <source>Analysis</source>
        <translation>Analysis</translation>
    </message>
    <message id="analysis_best_move">
        <source>Best move</source>
        <translation>Best move</translation>
    </message>
    <message id="analysis_blunder">
        <source>Blunder</source>
        <translation>Blunder</translation>
    </message>
    <message id="analysis_blunders">
        <source>blunders</source>
        <translation>blunders</translation>
    </message>
    <message id="analysis_brilliant_move">
        <source>Brilliant Move</source>
        <translation>Brilliant Move</translation>
    </message>
    <message id="analysis_brilliant_moves">
        <source>brilliant moves</source>
        <translation>brilliant moves</translation>
    </message>
    <message id="analysis_copy_link">
        <source>Copy Link</source>
        <translation>Copy Link</translation>
    </message>
    <message id="analysis_could_not_load_data_please">
        <source>Could not load the data. Please check the connection and try again.</source>
        <translation>Could not load the data. Please check the connection and try again.</translation>
    </message>
    <message id="analysis_could_not_load_game">
        <source>Could not load the game</source>
        <translation>Could not load the game</translation>
    </message>
    <message id="analysis_could_not_save_game">
        <source>Could not save the game: </source>
        <translation>Could not save the game: </translation>
    </message>
    <message id="analysis_could_not_share_not_connected">
        <source>Could not share: not connected to the server</source>
        <translation>Could not share: not connected to the server</translation>
    </message>
    <message id="analysis_current_rating">
        <source>Current Rating</source>
        <translation>Current Rating</translation>
    </message>
    <message id="analysis_custom">
        <source>Custom...</source>
        <translation>Custom...</translation>
    </message>
    <message id="analysis_elo_info">
        <source>ELO Info</source>
        <translation>ELO Info</translation>
    </message>
    <message id="analysis_enter_branch_name">
        <source>Enter a branch name...</source>
        <translation>Enter a branch name...</translation>
    </message>
    <message id="analysis_error_loading_analytics">
        <source>Error loading analytics: </source>
        <translation>Error loading analytics: </translation>
    </message>
    <message id="analysis_error_occurred">
        <source>An error occurred</source>
        <translation>An error occurred</translation>
    </message>
    <message id="analysis_external_share">
        <source>External Share</source>
        <translation>External Share</translation>
    </message>
    <message id="analysis_game_was_overwritten">
        <source>The game was overwritten.</source>
        <translation>The game was overwritten.</translation>
    </message>
    <message id="analysis_game_was_overwritten_record">
        <source>The game was overwritten in the record.</source>
        <translation>The game was overwritten in the record.</translation>
    </message>
    <message id="analysis_games">
        <source>Games</source>
        <translation>Games</translation>
    </message>
    <message id="analysis_global_rank">
        <source>Global Rank</source>
        <translation>Global Rank</translation>
    </message>
    <message id="analysis_groups">
        <source>Groups</source>
        <translation>Groups</translation>
    </message>
    <message id="analysis_havent_joined_any_groups">
        <source>You haven&apos;t joined any groups</source>
        <translation>You haven&apos;t joined any groups</translation>
    </message>
    <message id="analysis_last_30_days">
        <source>Last 30 days</source>
        <translation>Last 30 days</translation>
    </message>
    <message id="analysis_last_7_days">
        <source>Last 7 days</source>
        <translation>Last 7 days</translation>
    </message>
    <message id="analysis_link_copied">
        <source>Link copied!</source>
        <translation>Link copied!</translation>
    </message>
    <message id="analysis_load_more">
        <source>Load more</source>
        <translation>Load more</translation>
    </message>
    <message id="analysis_match">
        <source>Match</source>
        <translation>Match</translation>
    </message>
    <message id="analysis_metrics_analysis">
        <source>Metrics analysis - </source>
        <translation>Metrics analysis - </translation>
    </message>
    <message id="analysis_mistake">
        <source>Mistake</source>
        <translation>Mistake</translation>
    </message>
    <message id="analysis_mistakes">
        <source>mistakes</source>
        <translation>mistakes</translation>
    </message>
    <message id="analysis_move">
        <source>Move </source>
        <translation>Move </translation>
    </message>
    <message id="analysis_move_count" numerus="yes">
        <source>%n move(s)</source>
        <translation>
            <numerusform>%n move</numerusform>
            <numerusform>%n moves</numerusform>
        </translation>
    </message>
    <message id="analysis_move_quality">
        <source>Move Quality</source>
        <translation>Move Quality</translation>
    </message>
    <message id="analysis_moves">
        <source>moves</source>
        <translation>moves</translation>
    </message>
    <message id="analysis_next">
        <source>Next</source>
        <translation>Next</translation>
    </message>
    <message id="analysis_no_blunders_found">
        <source>No blunders found! 🎉</source>
        <translation>No blunders found! 🎉</translation>
    </message>
    <message id="analysis_no_brilliant_moves_yet">
        <source>No brilliant moves yet</source>
        <translation>No brilliant moves yet</translation>
    </message>
    <message id="analysis_no_mistakes_found">
        <source>No mistakes found! 🎉</source>
        <translation>No mistakes found! 🎉</translation>
    </message>
    <message id="analysis_no_moves_found">
        <source>No moves found</source>
        <translation>No moves found</translation>
    </message>
    <message id="analysis_no_moves_type_found">
        <source>No moves of this type found</source>
        <translation>No moves of this type found</translation>
    </message>
    <message id="analysis_no_web_address_configured_games">
        <source>No web address is configured for games.</source>
        <translation>No web address is configured for games.</translation>
    </message>
    <message id="analysis_overview_statistics">
        <source>Overview statistics</source>
        <translation>Overview statistics</translation>
    </message>
    <message id="analysis_peak">
        <source>Peak</source>
        <translation>Peak</translation>
    </message>
    <message id="analysis_phase_endgame">
        <source>Endgame</source>
        <translation>Endgame</translation>
    </message>
    <message id="analysis_phase_middlegame">
        <source>Middlegame</source>
        <translation>Middlegame</translation>
    </message>
    <message id="analysis_phase_opening">
        <source>Opening</source>
        <translation>Opening</translation>
    </message>
    <message id="analysis_pick_start_day">
        <source>Pick a start day</source>
        <translation>Pick a start day</translation>
    </message>
    <message id="analysis_played">
        <source>Played: </source>
        <translation>Played: </translation>
    </message>
    <message id="analysis_playing">
        <source>Playing</source>
        <translation>Playing</translation>
    </message>
    <message id="analysis_position_cannot_shown">
        <source>This position cannot be shown</source>
        <translation>This position cannot be shown</translation>
    </message>
    <message id="analysis_prev">
        <source>Prev</source>
        <translation>Prev</translation>
    </message>
    <message id="analysis_rating_progress">
        <source>Rating Progress</source>
        <translation>Rating Progress</translation>
    </message>
    <message id="analysis_save_game">
        <source>Save game</source>
        <translation>Save game</translation>
    </message>
    <message id="analysis_select_date_range">
        <source>Select date range</source>
        <translation>Select date range</translation>
    </message>
    <message id="analysis_send">
        <source>Send</source>
        <translation>Send</translation>
    </message>
    <message id="analysis_share_game">
        <source>Share Game</source>
        <translation>Share Game</translation>
    </message>
    <message id="analysis_share_via_other_apps">
        <source>Share via other apps</source>
        <translation>Share via other apps</translation>
    </message>
    <message id="analysis_shared_successfully">
        <source>Shared successfully!</source>
        <translation>Shared successfully!</translation>
    </message>
    <message id="analysis_show_hidden_pieces">
        <source>Show hidden pieces</source>
        <translation>Show hidden pieces</translation>
    </message>
    <message id="analysis_skills_by_phase">
        <source>Skills by Phase</source>
        <translation>Skills by Phase</translation>
    </message>
    <message id="analysis_statistics_unfiltered">
        <source>The server did not apply the chosen time control and period: these figures count every game.</source>
        <translation>The server did not apply the chosen time control and period: these figures count every game.</translation>
    </message>
    <message id="analysis_today">
        <source>Today</source>
        <translation>Today</translation>
    </message>
    <message id="analysis_total_games">
        <source>Total Games</source>
        <translation>Total Games</translation>
    </message>
    <message id="analysis_variation_1">
        <source>Variation %1</source>
        <translation>Variation %1</translation>
    </message>
    <message id="analysis_view_details">
        <source>View details</source>
        <translation>View details</translation>
    </message>
    <message id="analysis_watch_game">
        <source>Watch Game</source>
        <translation>Watch Game</translation>
    </message>
    <message id="analysis_win_rate">
        <source>Win Rate</source>
        <translation>Win Rate</translation>
    </message>
    <message id="analysis_xiangqi">
        <source>Xiangqi · </source>
        <translation>Xiangqi · </translation>
    </message>
    <message id="analysis_yesterday">
        <source>Yesterday</source>
        <translation>Yesterday</translation>
    </message>
    <message id="app_account_deleted_successfully">
        <source>Account deleted successfully.</source>
        <translation>Account deleted successfully.</translation>
    </message>
    <message id="app_account_upgraded">
        <source>Account upgraded!</source>
        <translation>Account upgraded!</translation>
    </message>
    <message id="app_action_cannot_undone_are_sure">
        <source>This action cannot be undone. Are you sure you want to delete your account?</source>
        <translation>This action cannot be undone. Are you sure you want to delete your account?</translation>
    </message>
    <message id="app_affirm_brand">
        <source>Affirm Your Brand</source>
        <translation>Affirm Your Brand</translation>
    </message>
    <message id="app_awesome_keep_following_arrows_or">
        <source>Awesome! Keep following the arrows or create your own moves!</source>
        <translation>Awesome! Keep following the arrows or create your own moves!</translation>
    </message>
    <message id="app_beginner">
        <source>Beginner</source>
        <translation>Beginner</translation>
    </message>
    <message id="app_board_pieces">
        <source>Board &amp; Pieces</source>
        <translation>Board &amp; Pieces</translation>
    </message>
    <message id="app_brand_welcome">
        <source>Welcome to %1! Change your display name and avatar to make a unique impression on your opponents.</source>
        <translation>Welcome to %1! Change your display name and avatar to make a unique impression on your opponents.</translation>
    </message>
    <message id="app_can_also_play_offline_xiangqi">
        <source>You can also play offline Xiangqi and hidden pieces with friends right on this device</source>
        <translation>You can also play offline Xiangqi and hidden pieces with friends right on this device</translation>
    </message>
    <message id="app_can_also_swipe_drag_drop">
        <source>You can also swipe (drag and drop) the piece to your desired position for your next move!</source>
        <translation>You can also swipe (drag and drop) the piece to your desired position for your next move!</translation>
    </message>
    <message id="app_cannot_reach_server_online_features">
        <source>Cannot reach the server. Online features are unavailable while the app tries again…</source>
        <translation>Cannot reach the server. Online features are unavailable while the app tries again…</translation>
    </message>
    <message id="app_change_avatar">
        <source>Change Avatar</source>
        <translation>Change Avatar</translation>
    </message>
    <message id="app_changing_password">
        <source>Changing password...</source>
        <translation>Changing password...</translation>
    </message>
    <message id="app_community_coming_soon">
        <source>Friends, group chat and watched games — coming soon</source>
        <translation>Friends, group chat and watched games — coming soon</translation>
    </message>
    <message id="app_confirm_account_deletion">
        <source>Confirm Account Deletion</source>
        <translation>Confirm Account Deletion</translation>
    </message>
    <message id="app_copy_id">
        <source>Copy ID</source>
        <translation>Copy ID</translation>
    </message>
    <message id="app_could_not_change_password">
        <source>Could not change the password: </source>
        <translation>Could not change the password: </translation>
    </message>
    <message id="app_could_not_load_history">
        <source>Could not load history</source>
        <translation>Could not load history</translation>
    </message>
    <message id="app_could_not_update_country">
        <source>Could not update the country: </source>
        <translation>Could not update the country: </translation>
    </message>
    <message id="app_could_not_update_display_name">
        <source>Could not update the display name: </source>
        <translation>Could not update the display name: </translation>
    </message>
    <message id="app_could_not_upgrade_account">
        <source>Could not upgrade the account: </source>
        <translation>Could not upgrade the account: </translation>
    </message>
    <message id="app_country_updated">
        <source>Country updated!</source>
        <translation>Country updated!</translation>
    </message>
    <message id="app_delete_account">
        <source>Delete Account</source>
        <translation>Delete Account</translation>
    </message>
    <message id="app_detailed_analysis">
        <source>Detailed Analysis</source>
        <translation>Detailed Analysis</translation>
    </message>
    <message id="app_detailed_statistics">
        <source>Detailed statistics</source>
        <translation>Detailed statistics</translation>
    </message>
    <message id="app_display_name_updated">
        <source>Display name updated!</source>
        <translation>Display name updated!</translation>
    </message>
    <message id="app_dont_show_again">
        <source>Don&apos;t show again</source>
        <translation>Don&apos;t show again</translation>
    </message>
    <message id="app_draw">
        <source>DRAW</source>
        <translation>DRAW</translation>
    </message>
    <message id="app_error_occurred">
        <source>An error occurred: </source>
        <translation>An error occurred: </translation>
    </message>
    <message id="app_excellent_now_know_how_board">
        <source>Excellent, now you know how the board works. Let&apos;s explore the app and experience the best of Xiangqi!</source>
        <translation>Excellent, now you know how the board works. Let&apos;s explore the app and experience the best of Xiangqi!</translation>
    </message>
    <message id="app_failed_delete_account">
        <source>Failed to delete account: </source>
        <translation>Failed to delete account: </translation>
    </message>
    <message id="app_feature_ai">
        <source>AI Training</source>
        <translation>AI Training</translation>
    </message>
    <message id="app_feature_leaderboard">
        <source>Leaderboard</source>
        <translation>Leaderboard</translation>
    </message>
    <message id="app_feature_offline">
        <source>Offline Play</source>
        <translation>Offline Play</translation>
    </message>
    <message id="app_feature_puzzle">
        <source>Puzzles</source>
        <translation>Puzzles</translation>
    </message>
    <message id="app_feature_under_maintenance_please_try">
        <source>This feature is under maintenance, please try again later.</source>
        <translation>This feature is under maintenance, please try again later.</translation>
    </message>
    <message id="app_finally_arena_compete_with_global">
        <source>Finally, the arena for you to compete with global chess players</source>
        <translation>Finally, the arena for you to compete with global chess players</translation>
    </message>
    <message id="app_game">
        <source>Game </source>
        <translation>Game </translation>
    </message>
    <message id="app_game_history">
        <source>Game History</source>
        <translation>Game History</translation>
    </message>
    <message id="app_go_first_tap_piece_start">
        <source>You go first, tap on a piece to start 👆</source>
        <translation>You go first, tap on a piece to start 👆</translation>
    </message>
    <message id="app_great_now_its_my_turn">
        <source>Great! Now it&apos;s my turn!</source>
        <translation>Great! Now it&apos;s my turn!</translation>
    </message>
    <message id="app_hall_fame">
        <source>Hall of Fame.</source>
        <translation>Hall of Fame.</translation>
    </message>
    <message id="app_here_can_practice_or_compete">
        <source>Here, you can practice or compete with AI from easy to extremely hard levels</source>
        <translation>Here, you can practice or compete with AI from easy to extremely hard levels</translation>
    </message>
    <message id="app_hi_im_ninavel_companion_conquer">
        <source>Hi, I&apos;m Ninavel - your companion to conquer the chess arenas in Pelvaro!</source>
        <translation>Hi, I&apos;m Ninavel - your companion to conquer the chess arenas in Pelvaro!</translation>
    </message>
    <message id="app_id_copied">
        <source>ID Copied</source>
        <translation>ID Copied</translation>
    </message>
    <message id="app_learn_coming_soon">
        <source>Learn and library — coming soon</source>
        <translation>Learn and library — coming soon</translation>
    </message>
    <message id="app_lets_play_very_first_game">
        <source>Let&apos;s play your very first game together!</source>
        <translation>Let&apos;s play your very first game together!</translation>
    </message>
    <message id="app_logout_failed">
        <source>Logout failed: </source>
        <translation>Logout failed: </translation>
    </message>
    <message id="app_loss">
        <source>LOSS</source>
        <translation>LOSS</translation>
    </message>
    <message id="app_must_re_authenticate_before_deleting">
        <source>You must re-authenticate before deleting your account for security reasons.</source>
        <translation>You must re-authenticate before deleting your account for security reasons.</translation>
    </message>
    <message id="app_nav_home">
        <source>Home</source>
        <translation>Home</translation>
    </message>
    <message id="app_new_display_name">
        <source>New Display Name</source>
        <translation>New Display Name</translation>
    </message>
    <message id="app_new_passwords_do_not_match">
        <source>The new passwords do not match</source>
        <translation>The new passwords do not match</translation>
    </message>
    <message id="app_next_it_history_tab_lets">
        <source>Next to it, the History tab lets you replay every game you played and find your mistakes.</source>
        <translation>Next to it, the History tab lets you replay every game you played and find your mistakes.</translation>
    </message>
    <message id="app_no_history_data_available">
        <source>No history data available</source>
        <translation>No history data available</translation>
    </message>
    <message id="app_off">
        <source>Off</source>
        <translation>Off</translation>
    </message>
    <message id="app_on">
        <source>On</source>
        <translation>On</translation>
    </message>
    <message id="app_overview_tab_sums_up_rank">
        <source>The Overview tab sums up your rank and your win rate at a glance.</source>
        <translation>The Overview tab sums up your rank and your win rate at a glance.</translation>
    </message>
    <message id="app_password">
        <source>Password</source>
        <translation>Password</translation>
    </message>
    <message id="app_password_changed">
        <source>Password changed!</source>
        <translation>Password changed!</translation>
    </message>
    <message id="app_passwords_do_not_match">
        <source>Passwords do not match</source>
        <translation>Passwords do not match</translation>
    </message>
    <message id="app_pelvaro_assistant">
        <source>Pelvaro Assistant</source>
        <translation>Pelvaro Assistant</translation>
    </message>
    <message id="app_play_with_friends">
        <source>Play with friends.</source>
        <translation>Play with friends.</translation>
    </message>
    <message id="app_please_enter_display_name">
        <source>Please enter a display name</source>
        <translation>Please enter a display name</translation>
    </message>
    <message id="app_please_fill_all_fields">
        <source>Please fill in all fields</source>
        <translation>Please fill in all fields</translation>
    </message>
    <message id="app_practice_with_ai">
        <source>Practice with AI.</source>
        <translation>Practice with AI.</translation>
    </message>
    <message id="app_privacy_policy">
        <source>Privacy Policy</source>
        <translation>Privacy Policy</translation>
    </message>
    <message id="app_profile_coming_soon">
        <source>Your profile — coming soon</source>
        <translation>Your profile — coming soon</translation>
    </message>
    <message id="app_profile_tab_history">
        <source>History</source>
        <translation>History</translation>
    </message>
    <message id="app_profile_tab_overview">
        <source>Overview</source>
        <translation>Overview</translation>
    </message>
    <message id="app_profile_tab_settings">
        <source>Settings</source>
        <translation>Settings</translation>
    </message>
    <message id="app_profile_tour_swipe_up">
        <source>Swipe up to see every metric of your form and the quality of your moves!</source>
        <translation>Swipe up to see every metric of your form and the quality of your moves!</translation>
    </message>
    <message id="app_quick_settings">
        <source>Quick Settings</source>
        <translation>Quick Settings</translation>
    </message>
    <message id="app_report_issue_or_contact_us">
        <source>Report an issue or contact us</source>
        <translation>Report an issue or contact us</translation>
    </message>
    <message id="app_required">
        <source>Required</source>
        <translation>Required</translation>
    </message>
    <message id="app_rules_guide">
        <source>Rules &amp; Guide</source>
        <translation>Rules &amp; Guide</translation>
    </message>
    <message id="app_save_personal_game_records">
        <source>Save to Personal Game Records</source>
        <translation>Save to Personal Game Records</translation>
    </message>
    <message id="app_server_under_maintenance_online_features">
        <source>The server is under maintenance. Online features are unavailable for now.</source>
        <translation>The server is under maintenance. Online features are unavailable for now.</translation>
    </message>
    <message id="app_settings_account_update">
        <source>Account Update</source>
        <translation>Account Update</translation>
    </message>
    <message id="app_settings_change_password">
        <source>Change Password</source>
        <translation>Change Password</translation>
    </message>
    <message id="app_settings_confirm_new_password">
        <source>Confirm New Password</source>
        <translation>Confirm New Password</translation>
    </message>
    <message id="app_settings_confirm_password">
        <source>Confirm Password</source>
        <translation>Confirm Password</translation>
    </message>
    <message id="app_settings_country_area">
        <source>Country / Area</source>
        <translation>Country / Area</translation>
    </message>
    <message id="app_settings_current_password">
        <source>Current Password</source>
        <translation>Current Password</translation>
    </message>
    <message id="app_settings_display_name">
        <source>Display Name</source>
        <translation>Display Name</translation>
    </message>
    <message id="app_settings_email">
        <source>Email</source>
        <translation>Email</translation>
    </message>
    <message id="app_settings_enter_display_name">
        <source>Enter display name</source>
        <translation>Enter display name</translation>
    </message>
    <message id="app_settings_logout">
        <source>Logout</source>
        <translation>Logout</translation>
    </message>
    <message id="app_settings_new_password">
        <source>New Password</source>
        <translation>New Password</translation>
    </message>
    <message id="app_settings_save">
        <source>Save</source>
        <translation>Save</translation>
    </message>
    <message id="app_settings_save_protect_account">
        <source>Save &amp; Protect Account</source>
        <translation>Save &amp; Protect Account</translation>
    </message>
    <message id="app_settings_update_password">
        <source>Update Password</source>
        <translation>Update Password</translation>
    </message>
    <message id="app_settings_you_are_using_a_guest">
        <source>You are using a guest account. Please update your email and set a password to protect your data and login later.</source>
        <translation>You are using a guest account. Please update your email and set a password to protect your data and login later.</translation>
    </message>
    <message id="app_settings_your_name_example_com">
        <source>your.name@example.com</source>
        <translation>your.name@example.com</translation>
    </message>
    <message id="app_solve_chess_puzzles">
        <source>Solve chess puzzles.</source>
        <translation>Solve chess puzzles.</translation>
    </message>
    <message id="app_sound">
        <source>Sound</source>
        <translation>Sound</translation>
    </message>
    <message id="app_tap_board_where_want_move">
        <source>Tap on the board where you want to move the piece 👆</source>
        <translation>Tap on the board where you want to move the piece 👆</translation>
    </message>
    <message id="app_tens_thousands_tricky_chess_puzzles">
        <source>and tens of thousands of tricky chess puzzles are waiting for you to explore here</source>
        <translation>and tens of thousands of tricky chess puzzles are waiting for you to explore here</translation>
    </message>
    <message id="app_thinking">
        <source>Thinking...</source>
        <translation>Thinking...</translation>
    </message>
    <message id="app_toggle_light_dark">
        <source>Toggle light/dark</source>
        <translation>Toggle light/dark</translation>
    </message>
    <message id="app_track_ranking_climb_top_with">
        <source>Track your ranking and climb to the top with players all over the country and the world</source>
        <translation>Track your ranking and climb to the top with players all over the country and the world</translation>
    </message>
    <message id="app_track_results_quick_analysis">
        <source>Track results and quick analysis</source>
        <translation>Track results and quick analysis</translation>
    </message>
    <message id="app_unknown_time">
        <source>Unknown time</source>
        <translation>Unknown time</translation>
    </message>
    <message id="app_updating">
        <source>Updating...</source>
        <translation>Updating...</translation>
    </message>
    <message id="app_updating_country">
        <source>Updating country...</source>
        <translation>Updating country...</translation>
    </message>
    <message id="app_upgrading_account">
        <source>Upgrading account...</source>
        <translation>Upgrading account...</translation>
    </message>
    <message id="app_version">
        <source>Version</source>
        <translation>Version</translation>
    </message>
    <message id="app_win">
        <source>WIN</source>
        <translation>WIN</translation>
    </message>
    <message id="board_demo_black_side">
        <source>Black side</source>
        <translation>Black side</translation>
    </message>
    <message id="board_demo_red_side">
        <source>Red side</source>
        <translation>Red side</translation>
    </message>
    <message id="board_demo_title">
        <source>Xiangqi V2 Wood Board</source>
        <translation>Xiangqi V2 Wood Board</translation>
    </message>
    <message id="chat_system_mark">
        <source>QD-H</source>
        <translation>QD-H</translation>
    </message>
    <message id="common_apply">
        <source>Apply</source>
        <translation>Apply</translation>
    </message>
    <message id="common_back">
        <source>Back</source>
        <translation>Back</translation>
    </message>
    <message id="common_cancel">
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message id="common_chess">
        <source>Chess</source>
        <translation>Chess</translation>
    </message>
    <message id="common_close">
        <source>Close</source>
        <translation>Close</translation>
    </message>
    <message id="common_could_not_load_games">
        <source>Could not load the games</source>
        <translation>Could not load the games</translation>
    </message>
    <message id="common_delete">
        <source>Delete</source>
        <translation>Delete</translation>
    </message>
    <message id="common_draw">
        <source>Draw</source>
        <translation>Draw</translation>
    </message>
    <message id="common_en">
        <source>en</source>
        <translation>en</translation>
    </message>
    <message id="common_error">
        <source>Error</source>
        <translation>Error</translation>
    </message>
    <message id="common_error_2">
        <source>Error: </source>
        <translation>Error: </translation>
    </message>
    <message id="common_friends">
        <source>Friends</source>
        <translation>Friends</translation>
    </message>
    <message id="common_guest">
        <source>Guest</source>
        <translation>Guest</translation>
    </message>
    <message id="common_history">
        <source>History</source>
        <translation>History</translation>
    </message>
    <message id="common_leave">
        <source>Leave</source>
        <translation>Leave</translation>
    </message>
    <message id="common_loss">
        <source>Loss</source>
        <translation>Loss</translation>
    </message>
    <message id="common_main_branch">
        <source>Main branch</source>
        <translation>Main branch</translation>
    </message>
    <message id="common_minutes">
        <source> minutes</source>
        <translation> minutes</translation>
    </message>
    <message id="common_name_branch">
        <source>Name the branch</source>
        <translation>Name the branch</translation>
    </message>
    <message id="common_no">
        <source>No</source>
        <translation>No</translation>
    </message>
    <message id="common_no_friends_yet">
        <source>No friends yet</source>
        <translation>No friends yet</translation>
    </message>
    <message id="common_no_messages_yet">
        <source>No messages yet</source>
        <translation>No messages yet</translation>
    </message>
    <message id="common_no_messages_yet_2">
        <source>No messages yet</source>
        <translation>No messages yet</translation>
    </message>
    <message id="common_notice">
        <source>Notice</source>
        <translation>Notice</translation>
    </message>
    <message id="common_ok">
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message id="common_player_information">
        <source>Player Information</source>
        <translation>Player Information</translation>
    </message>
    <message id="common_pull_down_refresh">
        <source>Drag down or scroll up to refresh</source>
        <translation>Drag down or scroll up to refresh</translation>
    </message>
    <message id="common_report">
        <source>Report</source>
        <translation>Report</translation>
    </message>
    <message id="common_reset">
        <source>Reset</source>
        <translation>Reset</translation>
    </message>
    <message id="common_retry">
        <source>Retry</source>
        <translation>Retry</translation>
    </message>
    <message id="common_save">
        <source>Save</source>
        <translation>Save</translation>
    </message>
    <message id="common_search">
        <source>Search</source>
        <translation>Search</translation>
    </message>
    <message id="common_skip">
        <source>Skip</source>
        <translation>Skip</translation>
    </message>
    <message id="common_start_now">
        <source>Start Now</source>
        <translation>Start Now</translation>
    </message>
    <message id="common_stay">
        <source>Stay</source>
        <translation>Stay</translation>
    </message>
    <message id="common_submit_report">
        <source>Submit Report</source>
        <translation>Submit Report</translation>
    </message>
    <message id="common_success">
        <source>Success</source>
        <translation>Success</translation>
    </message>
    <message id="common_type_message">
        <source>Type a message...</source>
        <translation>Type a message...</translation>
    </message>
    <message id="common_upload_failed">
        <source>Upload failed</source>
        <translation>Upload failed</translation>
    </message>
    <message id="common_upload_timed_out_please_try">
        <source>Upload timed out. Please try again.</source>
        <translation>Upload timed out. Please try again.</translation>
    </message>
    <message id="common_variation">
        <source>Variation </source>
        <translation>Variation </translation>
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
        <translation>Warning</translation>
    </message>
    <message id="common_win">
        <source>Win</source>
        <translation>Win</translation>
    </message>
    <message id="common_xiangqi">
        <source>Xiangqi</source>
        <translation>Xiangqi</translation>
    </message>
    <message id="common_yes">
        <source>Yes</source>
        <translation>Yes</translation>
    </message>
    <message id="confirm_logout_message">
        <source>Are you sure you want to logout?</source>
        <translation>Are you sure you want to logout?</translation>
    </message>
    <message id="confirm_logout_title">
        <source>Confirm Logout</source>
        <translation>Confirm Logout</translation>
    </message>
    <message id="delete_account_confirm_message">
        <source>This action cannot be undone. Are you sure you want to delete your account?</source>
        <translation>This action cannot be undone. Are you sure you want to delete your account?</translation>
    </message>
    <message id="delete_account_confirm_title">
        <source>Confirm Account Deletion</source>
        <translation>Confirm Account Deletion</translation>
    </message>
    <message id="delete_account_reauth_message">
        <source>You must re-authenticate before deleting your account for security reasons.</source>
        <translation>You must re-authenticate before deleting your account for security reasons.</translation>
    </message>
    <message id="delete_account_reauth_title">
        <source>Re-authentication Required</source>
        <translation>Re-authentication Required</translation>
    </message>
    <message id="devtools_fake_result_caption">
        <source>Fake result card</source>
        <translation>Fake result card</translation>
    </message>
    <message id="devtools_fake_result_defeat">
        <source>DEFEAT</source>
        <translation>DEFEAT</translation>
    </message>
    <message id="devtools_fake_result_victory">
        <source>VICTORY</source>
        <translation>VICTORY</translation>
    </message>
    <message id="devtools_result_video_choose">
        <source>Choose Win or Lose to preview timing</source>
        <translation>Choose Win or Lose to preview timing</translation>
    </message>
    <message id="devtools_result_video_hide">
        <source>Hide video</source>
        <translation>Hide video</translation>
    </message>
    <message id="devtools_result_video_lose">
        <source>Lose</source>
        <translation>Lose</translation>
    </message>
    <message id="devtools_result_video_scales_in">
        <source>Fake result scales in from second %1 to %2</source>
        <translation>Fake result scales in from second %1 to %2</translation>
    </message>
    <message id="devtools_result_video_title">
        <source>Win/Lose Video Overlay Test</source>
        <translation>Win/Lose Video Overlay Test</translation>
    </message>
    <message id="devtools_result_video_win">
        <source>Win</source>
        <translation>Win</translation>
    </message>
    <message id="draw_declined">
        <source>Your opponent declined the draw</source>
        <translation>Your opponent declined the draw</translation>
    </message>
    <message id="duration_minutes" numerus="yes">
        <source>%n minute(s)</source>
        <translation>
            <numerusform>%n minute</numerusform>
            <numerusform>%n minutes</numerusform>
        </translation>
    </message>
    <message id="duration_seconds" numerus="yes">
        <source>%n second(s)</source>
        <translation>
            <numerusform>%n second</numerusform>
            <numerusform>%n seconds</numerusform>
        </translation>
    </message>
    <message id="error_network_offline_mode">
        <source>Offline Mode</source>
        <translation>Offline Mode</translation>
    </message>
    <message id="error_network_reload_app">
        <source>Reload App</source>
        <translation>Reload App</translation>
    </message>
    <message id="error_network_reload_message">
        <source>Cannot connect to server. Would you like to reload or continue in offline mode?</source>
        <translation>Cannot connect to server. Would you like to reload or continue in offline mode?</translation>
    </message>
    <message id="error_network_title">
        <source>Connection Error</source>
        <translation>Connection Error</translation>
    </message>
    <message id="failure_auth">
        <source>Authentication error</source>
        <translation>Authentication error</translation>
    </message>
    <message id="failure_cache">
        <source>Cache error</source>
        <translation>Cache error</translation>
    </message>
    <message id="failure_network">
        <source>Network error</source>
        <translation>Network error</translation>
    </message>
    <message id="failure_not_found">
        <source>Resource not found</source>
        <translation>Resource not found</translation>
    </message>
    <message id="failure_server">
        <source>Server error</source>
        <translation>Server error</translation>
    </message>
    <message id="failure_timeout">
        <source>The request timed out. Please try again.</source>
        <translation>The request timed out. Please try again.</translation>
    </message>
    <message id="failure_unexpected">
        <source>Unexpected error</source>
        <translation>Unexpected error</translation>
    </message>
    <message id="failure_unknown">
        <source>Unknown error</source>
        <translation>Unknown error</translation>
    </message>
    <message id="force_update_button">
        <source>Update Now</source>
        <translation>Update Now</translation>
    </message>
    <message id="force_update_footer">
        <source>Please download the latest installer from the website.</source>
        <translation>Please download the latest installer from the website.</translation>
    </message>
    <message id="force_update_message">
        <source>The current version of the application is outdated. Please update to the latest version to continue using the service.</source>
        <translation>The current version of the application is outdated. Please update to the latest version to continue using the service.</translation>
    </message>
    <message id="force_update_title">
        <source>Update Required</source>
        <translation>Update Required</translation>
    </message>
    <message id="game_count" numerus="yes">
        <source>%n game(s)</source>
        <translation>
            <numerusform>%n game</numerusform>
            <numerusform>%n games</numerusform>
        </translation>
    </message>
    <message id="game_over_analyze">
        <source>Analyze</source>
        <translation>Analyze</translation>
    </message>
    <message id="game_over_back_to_home">
        <source>Back to Home</source>
        <translation>Back to Home</translation>
    </message>
    <message id="game_over_black_wins">
        <source>Black wins!</source>
        <translation>Black wins!</translation>
    </message>
    <message id="game_over_checkmate">
        <source>Checkmate</source>
        <translation>Checkmate</translation>
    </message>
    <message id="game_over_draw">
        <source>Draw!</source>
        <translation>Draw!</translation>
    </message>
    <message id="game_over_fifty_move">
        <source>Fifty-move rule</source>
        <translation>Fifty-move rule</translation>
    </message>
    <message id="game_over_insufficient_material">
        <source>Insufficient material</source>
        <translation>Insufficient material</translation>
    </message>
    <message id="game_over_play_again">
        <source>Play Again</source>
        <translation>Play Again</translation>
    </message>
    <message id="game_over_red_wins">
        <source>Red wins!</source>
        <translation>Red wins!</translation>
    </message>
    <message id="game_over_stalemate">
        <source>Stalemate</source>
        <translation>Stalemate</translation>
    </message>
    <message id="game_over_threefold">
        <source>Threefold repetition</source>
        <translation>Threefold repetition</translation>
    </message>
    <message id="game_over_title">
        <source>Game Over</source>
        <translation>Game Over</translation>
    </message>
    <message id="game_over_white_wins">
        <source>Red wins!</source>
        <translation>Red wins!</translation>
    </message>
    <message id="history_card_opponent_elo">
        <source>ELO: %1</source>
        <translation>ELO: %1</translation>
    </message>
    <message id="history_total_games" numerus="yes">
        <source>Total %n game(s)</source>
        <translation>
            <numerusform>Total %n game</numerusform>
            <numerusform>Total %n games</numerusform>
        </translation>
    </message>
    <message id="home_create_board">
        <source>Back to Studio</source>
        <translation>Back to Studio</translation>
    </message>
    <message id="invalid_token_message">
        <source>Your authentication token is invalid. Please log in again.</source>
        <translation>Your authentication token is invalid. Please log in again.</translation>
    </message>
    <message id="invalid_token_title">
        <source>Invalid Token</source>
        <translation>Invalid Token</translation>
    </message>
    <message id="leaderboard_0_hours">
        <source>0 hours</source>
        <translation>0 hours</translation>
    </message>
    <message id="leaderboard_best_moves_of">
        <source>Best moves of the %1.</source>
        <translation>Best moves of the %1.</translation>
    </message>
    <message id="leaderboard_day">
        <source>Day</source>
        <translation>Day</translation>
    </message>
    <message id="leaderboard_day_2">
        <source>day</source>
        <translation>day</translation>
    </message>
    <message id="leaderboard_days">
        <source> days </source>
        <translation> days </translation>
    </message>
    <message id="leaderboard_games">
        <source>Games</source>
        <translation>Games</translation>
    </message>
    <message id="leaderboard_good_moves">
        <source>Good Moves</source>
        <translation>Good Moves</translation>
    </message>
    <message id="leaderboard_good_rate">
        <source>Good Rate</source>
        <translation>Good Rate</translation>
    </message>
    <message id="leaderboard_hours">
        <source> hours</source>
        <translation> hours</translation>
    </message>
    <message id="leaderboard_hours_2">
        <source> hours </source>
        <translation> hours </translation>
    </message>
    <message id="leaderboard_leaderboard">
        <source>LEADERBOARD</source>
        <translation>LEADERBOARD</translation>
    </message>
    <message id="leaderboard_loading_leaderboard">
        <source>Loading leaderboard...</source>
        <translation>Loading leaderboard...</translation>
    </message>
    <message id="leaderboard_minimum_valid_games">
        <source>Minimum %1 valid games to enter the leaderboard</source>
        <translation>Minimum %1 valid games to enter the leaderboard</translation>
    </message>
    <message id="leaderboard_month">
        <source>Month</source>
        <translation>Month</translation>
    </message>
    <message id="leaderboard_month_2">
        <source>month</source>
        <translation>month</translation>
    </message>
    <message id="leaderboard_more_games_needed">
        <source>%1 more games needed to enter the leaderboard</source>
        <translation>%1 more games needed to enter the leaderboard</translation>
    </message>
    <message id="leaderboard_more_good_moves_rank">
        <source>%1 more good moves to reach rank #%2</source>
        <translation>%1 more good moves to reach rank #%2</translation>
    </message>
    <message id="leaderboard_rank">
        <source>Your Rank</source>
        <translation>Your Rank</translation>
    </message>
    <message id="leaderboard_resets">
        <source> | Resets in </source>
        <translation> | Resets in </translation>
    </message>
    <message id="leaderboard_week">
        <source>Week</source>
        <translation>Week</translation>
    </message>
    <message id="leaderboard_week_2">
        <source>week</source>
        <translation>week</translation>
    </message>
    <message id="leaderboard_wins">
        <source>Wins</source>
        <translation>Wins</translation>
    </message>
    <message id="leaderboard_you">
        <source>You</source>
        <translation>You</translation>
    </message>
    <message id="library_1_games">
        <source>
%1 games</source>
        <translation>
%1 games</translation>
    </message>
    <message id="library_add">
        <source>Add</source>
        <translation>Add</translation>
    </message>
    <message id="library_add_2">
        <source>＋  Add</source>
        <translation>＋  Add</translation>
    </message>
    <message id="library_add_first_game">
        <source>Add the first game</source>
        <translation>Add the first game</translation>
    </message>
    <message id="library_add_game">
        <source>Add game</source>
        <translation>Add game</translation>
    </message>
    <message id="library_added_record_successfully">
        <source>Added to record successfully!</source>
        <translation>Added to record successfully!</translation>
    </message>
    <message id="library_advanced_record">
        <source>Advanced record</source>
        <translation>Advanced record</translation>
    </message>
    <message id="library_book">
        <source>Book</source>
        <translation>Book</translation>
    </message>
    <message id="library_chess_black">
        <source>Black</source>
        <translation>Black</translation>
    </message>
    <message id="library_chess_white">
        <source>White</source>
        <translation>White</translation>
    </message>
    <message id="library_classic">
        <source>Classic</source>
        <translation>Classic</translation>
    </message>
    <message id="library_clear_filter">
        <source>✕ Clear filter</source>
        <translation>✕ Clear filter</translation>
    </message>
    <message id="library_could_not_create_game">
        <source>Could not create the game: </source>
        <translation>Could not create the game: </translation>
    </message>
    <message id="library_could_not_delete_game">
        <source>Could not delete the game: </source>
        <translation>Could not delete the game: </translation>
    </message>
    <message id="library_could_not_delete_record">
        <source>Could not delete the record: </source>
        <translation>Could not delete the record: </translation>
    </message>
    <message id="library_could_not_load_category">
        <source>Could not load category</source>
        <translation>Could not load category</translation>
    </message>
    <message id="library_could_not_load_library_data">
        <source>Could not load library data</source>
        <translation>Could not load library data</translation>
    </message>
    <message id="library_could_not_open_game">
        <source>Could not open the game: </source>
        <translation>Could not open the game: </translation>
    </message>
    <message id="library_could_not_process_servers_data">
        <source>Could not process the server&apos;s data (encoding). Please try again later.</source>
        <translation>Could not process the server&apos;s data (encoding). Please try again later.</translation>
    </message>
    <message id="library_could_not_rename_game">
        <source>Could not rename the game: </source>
        <translation>Could not rename the game: </translation>
    </message>
    <message id="library_cover_color">
        <source>Cover color</source>
        <translation>Cover color</translation>
    </message>
    <message id="library_create_blank_game_record_own">
        <source>Create a blank game to record your own moves and analyze them.</source>
        <translation>Create a blank game to record your own moves and analyze them.</translation>
    </message>
    <message id="library_create_new_game">
        <source>Create new game</source>
        <translation>Create new game</translation>
    </message>
    <message id="library_create_new_record">
        <source>Create New Record</source>
        <translation>Create New Record</translation>
    </message>
    <message id="library_create_new_record_2">
        <source>Create New Record</source>
        <translation>Create New Record</translation>
    </message>
    <message id="library_create_new_record_3">
        <source>＋  Create New Record</source>
        <translation>＋  Create New Record</translation>
    </message>
    <message id="library_create_now">
        <source>Create now</source>
        <translation>Create now</translation>
    </message>
    <message id="library_custom_game">
        <source>Custom game</source>
        <translation>Custom game</translation>
    </message>
    <message id="library_delete_game">
        <source>Delete game?</source>
        <translation>Delete game?</translation>
    </message>
    <message id="library_delete_game_2">
        <source>Delete game</source>
        <translation>Delete game</translation>
    </message>
    <message id="library_delete_record">
        <source>Delete record?</source>
        <translation>Delete record?</translation>
    </message>
    <message id="library_delete_record_2">
        <source>Delete record</source>
        <translation>Delete record</translation>
    </message>
    <message id="library_description_optional">
        <source>Description (optional)</source>
        <translation>Description (optional)</translation>
    </message>
    <message id="library_do_not_have_any_records">
        <source>You do not have any records yet</source>
        <translation>You do not have any records yet</translation>
    </message>
    <message id="library_do_not_have_any_records_2">
        <source>You do not have any records yet.
Create a new record to get started!</source>
        <translation>You do not have any records yet.
Create a new record to get started!</translation>
    </message>
    <message id="library_edit_name_cover">
        <source>Edit name &amp; cover</source>
        <translation>Edit name &amp; cover</translation>
    </message>
    <message id="library_edit_record">
        <source>Edit Record</source>
        <translation>Edit Record</translation>
    </message>
    <message id="library_endgame_books">
        <source>Endgame Books</source>
        <translation>Endgame Books</translation>
    </message>
    <message id="library_error_loading_game">
        <source>Error loading the game: </source>
        <translation>Error loading the game: </translation>
    </message>
    <message id="library_example_same_direction_cannon_opening">
        <source>Example: Same-direction cannon opening</source>
        <translation>Example: Same-direction cannon opening</translation>
    </message>
    <message id="library_failed_load_data">
        <source>Failed to load data</source>
        <translation>Failed to load data</translation>
    </message>
    <message id="library_famous_card_subtitle">
        <source>Games of famous Xiangqi players</source>
        <translation>Games of famous Xiangqi players</translation>
    </message>
    <message id="library_famous_game_count" numerus="yes">
        <source>%n game(s)</source>
        <translation>
            <numerusform>%n game</numerusform>
            <numerusform>%n games</numerusform>
        </translation>
    </message>
    <message id="library_famous_players">
        <source>Famous Players</source>
        <translation>Famous Players</translation>
    </message>
    <message id="library_first_page">
        <source>First page</source>
        <translation>First page</translation>
    </message>
    <message id="library_found_collections" numerus="yes">
        <source>Found %n collection(s)</source>
        <translation>
            <numerusform>Found %n collection</numerusform>
            <numerusform>Found %n collections</numerusform>
        </translation>
    </message>
    <message id="library_game">
        <source>Game</source>
        <translation>Game</translation>
    </message>
    <message id="library_game_1_will_removed_from">
        <source>Game &quot;%1&quot; will be removed from the record.</source>
        <translation>Game &quot;%1&quot; will be removed from the record.</translation>
    </message>
    <message id="library_game_already_record">
        <source>This game is already in the record.</source>
        <translation>This game is already in the record.</translation>
    </message>
    <message id="library_game_name">
        <source>Game name</source>
        <translation>Game name</translation>
    </message>
    <message id="library_game_vs">
        <source>Game vs </source>
        <translation>Game vs </translation>
    </message>
    <message id="library_games">
        <source>Games - </source>
        <translation>Games - </translation>
    </message>
    <message id="library_games_2">
        <source>games</source>
        <translation>games</translation>
    </message>
    <message id="library_introduction">
        <source>Introduction</source>
        <translation>Introduction</translation>
    </message>
    <message id="library_last_page">
        <source>Last page</source>
        <translation>Last page</translation>
    </message>
    <message id="library_loading">
        <source>Loading…</source>
        <translation>Loading…</translation>
    </message>
    <message id="library_mid_game_books">
        <source>Mid-game Books</source>
        <translation>Mid-game Books</translation>
    </message>
    <message id="library_my_bookshelf">
        <source>📚 My Bookshelf</source>
        <translation>📚 My Bookshelf</translation>
    </message>
    <message id="library_new_game_created">
        <source>New game created.</source>
        <translation>New game created.</translation>
    </message>
    <message id="library_next">
        <source>Next ›</source>
        <translation>Next ›</translation>
    </message>
    <message id="library_next_page">
        <source>Next page</source>
        <translation>Next page</translation>
    </message>
    <message id="library_no_data_category">
        <source>No data for this category</source>
        <translation>No data for this category</translation>
    </message>
    <message id="library_no_games">
        <source>No games</source>
        <translation>No games</translation>
    </message>
    <message id="library_no_games_played_yet">
        <source>No games played yet</source>
        <translation>No games played yet</translation>
    </message>
    <message id="library_no_games_yet">
        <source>No games yet</source>
        <translation>No games yet</translation>
    </message>
    <message id="library_no_moves">
        <source>No moves</source>
        <translation>No moves</translation>
    </message>
    <message id="library_no_players">
        <source>No players</source>
        <translation>No players</translation>
    </message>
    <message id="library_no_results">
        <source>No results for</source>
        <translation>No results for</translation>
    </message>
    <message id="library_notes_about_collection">
        <source>Notes about this collection...</source>
        <translation>Notes about this collection...</translation>
    </message>
    <message id="library_opening_books">
        <source>Opening Books</source>
        <translation>Opening Books</translation>
    </message>
    <message id="library_page">
        <source>Page </source>
        <translation>Page </translation>
    </message>
    <message id="library_page_1_2">
        <source>Page %1 / %2</source>
        <translation>Page %1 / %2</translation>
    </message>
    <message id="library_page_1_2_3_4">
        <source>Page %1 / %2  ·  %3 %4</source>
        <translation>Page %1 / %2  ·  %3 %4</translation>
    </message>
    <message id="library_personal_game_records">
        <source>Personal Game Records</source>
        <translation>Personal Game Records</translation>
    </message>
    <message id="library_personal_library">
        <source>Personal Library</source>
        <translation>Personal Library</translation>
    </message>
    <message id="library_personal_records_coming_soon">
        <source>Personal records — coming soon</source>
        <translation>Personal records — coming soon</translation>
    </message>
    <message id="library_played">
        <source>Played on </source>
        <translation>Played on </translation>
    </message>
    <message id="library_players">
        <source>players</source>
        <translation>players</translation>
    </message>
    <message id="library_please_try_again_later">
        <source>Please try again later</source>
        <translation>Please try again later</translation>
    </message>
    <message id="library_previous">
        <source>‹ Previous</source>
        <translation>‹ Previous</translation>
    </message>
    <message id="library_previous_page">
        <source>Previous page</source>
        <translation>Previous page</translation>
    </message>
    <message id="library_puzzles">
        <source>Puzzles</source>
        <translation>Puzzles</translation>
    </message>
    <message id="library_puzzles_2">
        <source> puzzles</source>
        <translation> puzzles</translation>
    </message>
    <message id="library_record_1_all_its_games">
        <source>Record &quot;%1&quot; and all of its games will be deleted.</source>
        <translation>Record &quot;%1&quot; and all of its games will be deleted.</translation>
    </message>
    <message id="library_record_name">
        <source>Record name</source>
        <translation>Record name</translation>
    </message>
    <message id="library_rename_game">
        <source>Rename game</source>
        <translation>Rename game</translation>
    </message>
    <message id="library_retry">
        <source>⟳ Retry</source>
        <translation>⟳ Retry</translation>
    </message>
    <message id="library_round">
        <source>Round </source>
        <translation>Round </translation>
    </message>
    <message id="library_sample_game">
        <source>Sample game </source>
        <translation>Sample game </translation>
    </message>
    <message id="library_save_personal_game_records">
        <source>Save to Personal Game Records</source>
        <translation>Save to Personal Game Records</translation>
    </message>
    <message id="library_saved">
        <source>Saved to &quot;</source>
        <translation>Saved to &quot;</translation>
    </message>
    <message id="library_score_sheet_fen">
        <source>FEN: %1</source>
        <translation>FEN: %1</translation>
    </message>
    <message id="library_search_by_name">
        <source>Search by name...</source>
        <translation>Search by name...</translation>
    </message>
    <message id="library_search_players">
        <source>Search players...</source>
        <translation>Search players...</translation>
    </message>
    <message id="library_section_library">
        <source>Library</source>
        <translation>Library</translation>
    </message>
    <message id="library_selected_games">
        <source>Selected Games</source>
        <translation>Selected Games</translation>
    </message>
    <message id="library_selected_games_from_famous_collections">
        <source>Selected games from famous collections.</source>
        <translation>Selected games from famous collections.</translation>
    </message>
    <message id="library_set_up_position_analyze_it">
        <source>Set up a position and analyze it with AI</source>
        <translation>Set up a position and analyze it with AI</translation>
    </message>
    <message id="library_shelf_end_games">
        <source>🏁 End-game</source>
        <translation>🏁 End-game</translation>
    </message>
    <message id="library_shelf_mid_games">
        <source>⚔️ Mid-game</source>
        <translation>⚔️ Mid-game</translation>
    </message>
    <message id="library_shelf_opening">
        <source>📖 Opening</source>
        <translation>📖 Opening</translation>
    </message>
    <message id="library_shelf_selected_games">
        <source>🏆 Selected Games</source>
        <translation>🏆 Selected Games</translation>
    </message>
    <message id="library_shelf_tournaments">
        <source>🏅 Tournaments</source>
        <translation>🏅 Tournaments</translation>
    </message>
    <message id="library_start_creating_own_chess_collection">
        <source>Start creating your own chess collection!</source>
        <translation>Start creating your own chess collection!</translation>
    </message>
    <message id="library_swipe_up_explore_thousands_chess">
        <source>Swipe up to explore thousands of chess books organized in detail in the Library.</source>
        <translation>Swipe up to explore thousands of chess books organized in detail in the Library.</translation>
    </message>
    <message id="library_system_records">
        <source>System Records</source>
        <translation>System Records</translation>
    </message>
    <message id="library_total_1_tournaments">
        <source>Total %1 tournaments</source>
        <translation>Total %1 tournaments</translation>
    </message>
    <message id="library_tour_create_board">
        <source>Use this button to create an empty board for setup, or scan a board image so AI can analyze the move.</source>
        <translation>Use this button to create an empty board for setup, or scan a board image so AI can analyze the move.</translation>
    </message>
    <message id="library_tour_records">
        <source>Save interesting positions and record your favorite games in your own Personal Game Records area.</source>
        <translation>Save interesting positions and record your favorite games in your own Personal Game Records area.</translation>
    </message>
    <message id="library_tournaments_events">
        <source>Tournaments &amp; Events</source>
        <translation>Tournaments &amp; Events</translation>
    </message>
    <message id="library_try_again">
        <source>⟳ Try again</source>
        <translation>⟳ Try again</translation>
    </message>
    <message id="library_try_again_2">
        <source>Try again</source>
        <translation>Try again</translation>
    </message>
    <message id="library_update">
        <source>Update</source>
        <translation>Update</translation>
    </message>
    <message id="library_view_all">
        <source>View All</source>
        <translation>View All</translation>
    </message>
    <message id="library_xiangqi_library">
        <source>Xiangqi Library</source>
        <translation>Xiangqi Library</translation>
    </message>
    <message id="loading_tip_0">
        <source>Tip: Replay games regularly so the system can accurately detect your strengths and weaknesses in every match phase</source>
        <translation>Tip: Replay games regularly so the system can accurately detect your strengths and weaknesses in every match phase</translation>
    </message>
    <message id="loading_tip_1">
        <source>Tip: You cannot chase a piece or check the opponent&apos;s general continuously for more than 6 times</source>
        <translation>Tip: You cannot chase a piece or check the opponent&apos;s general continuously for more than 6 times</translation>
    </message>
    <message id="loading_tip_2">
        <source>Tip: Reviewing match history helps you analyze mistakes and improve your tactics</source>
        <translation>Tip: Reviewing match history helps you analyze mistakes and improve your tactics</translation>
    </message>
    <message id="loading_tip_3">
        <source>Tip: You should master one type of opening before learning a new one</source>
        <translation>Tip: You should master one type of opening before learning a new one</translation>
    </message>
    <message id="loading_tip_4">
        <source>Tip: If you&apos;re on a losing streak, take a break and review your past games to analyze!</source>
        <translation>Tip: If you&apos;re on a losing streak, take a break and review your past games to analyze!</translation>
    </message>
    <message id="loading_tip_5">
        <source>Tip: Try out different piece and board themes in the quick settings menu</source>
        <translation>Tip: Try out different piece and board themes in the quick settings menu</translation>
    </message>
    <message id="loading_tip_6">
        <source>Tip: If you find any game bugs or have questions, please contact Pelvaro Admin in your friend list</source>
        <translation>Tip: If you find any game bugs or have questions, please contact Pelvaro Admin in your friend list</translation>
    </message>
    <message id="local_ai_cannot_undo">
        <source>Cannot Undo</source>
        <translation>Cannot Undo</translation>
    </message>
    <message id="local_ai_engine_error_continue">
        <source>Engine error. You can continue playing or try again!</source>
        <translation>Engine error. You can continue playing or try again!</translation>
    </message>
    <message id="local_ai_hint_error">
        <source>Hint Error</source>
        <translation>Hint Error</translation>
    </message>
    <message id="local_ai_left_solution">
        <source>You&apos;ve deviated from the solution. It&apos;s your turn to continue!</source>
        <translation>You&apos;ve deviated from the solution. It&apos;s your turn to continue!</translation>
    </message>
    <message id="local_leave_message">
        <source>The game in progress will not be kept.</source>
        <translation>The game in progress will not be kept.</translation>
    </message>
    <message id="local_leave_title">
        <source>Leave the game?</source>
        <translation>Leave the game?</translation>
    </message>
    <message id="local_play_accurate_board_recognition_from_images">
        <source>Accurate board recognition from images or camera</source>
        <translation>Accurate board recognition from images or camera</translation>
    </message>
    <message id="local_play_ai">
        <source>AI</source>
        <translation>AI</translation>
    </message>
    <message id="local_play_analyze">
        <source>Analyze</source>
        <translation>Analyze</translation>
    </message>
    <message id="local_play_analyzing">
        <source>Analyzing...</source>
        <translation>Analyzing...</translation>
    </message>
    <message id="local_play_back_home">
        <source>Back to Home</source>
        <translation>Back to Home</translation>
    </message>
    <message id="local_play_black_side">
        <source>Black Side</source>
        <translation>Black Side</translation>
    </message>
    <message id="local_play_bot_level">
        <source>Bot Level </source>
        <translation>Bot Level </translation>
    </message>
    <message id="local_play_capture">
        <source>Capture</source>
        <translation>Capture</translation>
    </message>
    <message id="local_play_challenge">
        <source>Challenge</source>
        <translation>Challenge</translation>
    </message>
    <message id="local_play_challenge_mode">
        <source>Challenge Mode</source>
        <translation>Challenge Mode</translation>
    </message>
    <message id="local_play_choose_another_opponent">
        <source>Choose Another Opponent</source>
        <translation>Choose Another Opponent</translation>
    </message>
    <message id="local_play_choose_side">
        <source>Choose Side</source>
        <translation>Choose Side</translation>
    </message>
    <message id="local_play_configuration">
        <source>Configuration</source>
        <translation>Configuration</translation>
    </message>
    <message id="local_play_configure_time_match">
        <source>Configure time for the match</source>
        <translation>Configure time for the match</translation>
    </message>
    <message id="local_play_copy">
        <source>Copy</source>
        <translation>Copy</translation>
    </message>
    <message id="local_play_create_analyze_positions">
        <source>Create &amp; Analyze
Positions</source>
        <translation>Create &amp; Analyze
Positions</translation>
    </message>
    <message id="local_play_defeat">
        <source>DEFEAT</source>
        <translation>DEFEAT</translation>
    </message>
    <message id="local_play_depth">
        <source>Depth </source>
        <translation>Depth </translation>
    </message>
    <message id="local_play_draw">
        <source>DRAW</source>
        <translation>DRAW</translation>
    </message>
    <message id="local_play_earlier_game_from_position_back">
        <source>Your earlier game from this position is back</source>
        <translation>Your earlier game from this position is back</translation>
    </message>
    <message id="local_play_earlier_lines_position_are_back">
        <source>Your earlier lines for this position are back</source>
        <translation>Your earlier lines for this position are back</translation>
    </message>
    <message id="local_play_engine">
        <source>Engine</source>
        <translation>Engine</translation>
    </message>
    <message id="local_play_enter_branch_name">
        <source>Enter branch name...</source>
        <translation>Enter branch name...</translation>
    </message>
    <message id="local_play_enter_fen_code_load_quickly">
        <source>Enter FEN code to load quickly:</source>
        <translation>Enter FEN code to load quickly:</translation>
    </message>
    <message id="local_play_error_occurred">
        <source>Error occurred</source>
        <translation>Error occurred</translation>
    </message>
    <message id="local_play_exit">
        <source>Exit</source>
        <translation>Exit</translation>
    </message>
    <message id="local_play_fen_copied_clipboard">
        <source>FEN copied to clipboard</source>
        <translation>FEN copied to clipboard</translation>
    </message>
    <message id="local_play_find_new_opponent">
        <source>Find new opponent</source>
        <translation>Find new opponent</translation>
    </message>
    <message id="local_play_full_screen">
        <source>Full screen</source>
        <translation>Full screen</translation>
    </message>
    <message id="local_play_game_configuration">
        <source>Game Configuration</source>
        <translation>Game Configuration</translation>
    </message>
    <message id="local_play_good_training">
        <source>Good for training</source>
        <translation>Good for training</translation>
    </message>
    <message id="local_play_got_it">
        <source>Got it</source>
        <translation>Got it</translation>
    </message>
    <message id="local_play_guide">
        <source>Guide</source>
        <translation>Guide</translation>
    </message>
    <message id="local_play_hint">
        <source>Hint</source>
        <translation>Hint</translation>
    </message>
    <message id="local_play_human">
        <source>Human</source>
        <translation>Human</translation>
    </message>
    <message id="local_play_image_too_large_20_mb">
        <source>Image too large (20 MB at most).</source>
        <translation>Image too large (20 MB at most).</translation>
    </message>
    <message id="local_play_increment">
        <source>Increment</source>
        <translation>Increment</translation>
    </message>
    <message id="local_play_increment_per_move_seconds">
        <source>Increment per move (seconds)</source>
        <translation>Increment per move (seconds)</translation>
    </message>
    <message id="local_play_invalid_xiangqi_fen">
        <source>Invalid Xiangqi FEN</source>
        <translation>Invalid Xiangqi FEN</translation>
    </message>
    <message id="local_play_level">
        <source>Level </source>
        <translation>Level </translation>
    </message>
    <message id="local_play_list">
        <source>List</source>
        <translation>List</translation>
    </message>
    <message id="local_play_load_board">
        <source>Load Board</source>
        <translation>Load Board</translation>
    </message>
    <message id="local_play_loading_opponents">
        <source>Loading opponents...</source>
        <translation>Loading opponents...</translation>
    </message>
    <message id="local_play_match_setup">
        <source>Match Setup</source>
        <translation>Match Setup</translation>
    </message>
    <message id="local_play_minutes">
        <source>minutes</source>
        <translation>minutes</translation>
    </message>
    <message id="local_play_need_defeat_previous_opponent_unlock">
        <source>You need to defeat the previous opponent to unlock this one</source>
        <translation>You need to defeat the previous opponent to unlock this one</translation>
    </message>
    <message id="local_play_no_camera_found">
        <source>No camera found.</source>
        <translation>No camera found.</translation>
    </message>
    <message id="local_play_offline_bot">
        <source>Offline Bot</source>
        <translation>Offline Bot</translation>
    </message>
    <message id="local_play_offline_mode">
        <source>Offline Mode</source>
        <translation>Offline Mode</translation>
    </message>
    <message id="local_play_online_mode">
        <source>Online Mode</source>
        <translation>Online Mode</translation>
    </message>
    <message id="local_play_opening_camera">
        <source>Opening the camera...</source>
        <translation>Opening the camera...</translation>
    </message>
    <message id="local_play_paste_fen">
        <source>Paste FEN</source>
        <translation>Paste FEN</translation>
    </message>
    <message id="local_play_play">
        <source>Play</source>
        <translation>Play</translation>
    </message>
    <message id="local_play_play_again">
        <source>Play Again</source>
        <translation>Play Again</translation>
    </message>
    <message id="local_play_play_mode">
        <source>PLAY MODE</source>
        <translation>PLAY MODE</translation>
    </message>
    <message id="local_play_play_settings">
        <source>Play Settings</source>
        <translation>Play Settings</translation>
    </message>
    <message id="local_play_play_with_unlocked_opponents">
        <source>Play with unlocked opponents</source>
        <translation>Play with unlocked opponents</translation>
    </message>
    <message id="local_play_practice">
        <source>Practice</source>
        <translation>Practice</translation>
    </message>
    <message id="local_play_practice_mode">
        <source>Practice Mode</source>
        <translation>Practice Mode</translation>
    </message>
    <message id="local_play_practice_with_ai">
        <source>Practice with AI</source>
        <translation>Practice with AI</translation>
    </message>
    <message id="local_play_progress_not_saved">
        <source>Progress not saved</source>
        <translation>Progress not saved</translation>
    </message>
    <message id="local_play_progress_saved">
        <source>Progress saved</source>
        <translation>Progress saved</translation>
    </message>
    <message id="local_play_puzzle">
        <source>Puzzle</source>
        <translation>Puzzle</translation>
    </message>
    <message id="local_play_real_challenge">
        <source>Real challenge</source>
        <translation>Real challenge</translation>
    </message>
    <message id="local_play_red_side">
        <source>Red Side</source>
        <translation>Red Side</translation>
    </message>
    <message id="local_play_restart">
        <source>Restart</source>
        <translation>Restart</translation>
    </message>
    <message id="local_play_seconds">
        <source>seconds</source>
        <translation>seconds</translation>
    </message>
    <message id="local_play_select_game_type">
        <source>SELECT GAME TYPE</source>
        <translation>SELECT GAME TYPE</translation>
    </message>
    <message id="local_play_send_rematch_request">
        <source>Send rematch request</source>
        <translation>Send rematch request</translation>
    </message>
    <message id="local_play_setup">
        <source>SETUP</source>
        <translation>SETUP</translation>
    </message>
    <message id="local_play_side_move">
        <source>Side to move</source>
        <translation>Side to move</translation>
    </message>
    <message id="local_play_solve_puzzles">
        <source>Solve Puzzles</source>
        <translation>Solve Puzzles</translation>
    </message>
    <message id="local_play_start">
        <source>Start</source>
        <translation>Start</translation>
    </message>
    <message id="local_play_start_match">
        <source>Start Match</source>
        <translation>Start Match</translation>
    </message>
    <message id="local_play_start_time_minutes">
        <source>Start time (minutes)</source>
        <translation>Start time (minutes)</translation>
    </message>
    <message id="local_play_studio_back">
        <source>Back</source>
        <translation>Back</translation>
    </message>
    <message id="local_play_studio_settings">
        <source>Settings</source>
        <translation>Settings</translation>
    </message>
    <message id="local_play_switch">
        <source>Switch</source>
        <translation>Switch</translation>
    </message>
    <message id="local_play_thinking_time_ai">
        <source>Thinking time (AI)</source>
        <translation>Thinking time (AI)</translation>
    </message>
    <message id="local_play_time">
        <source>Time</source>
        <translation>Time</translation>
    </message>
    <message id="local_play_time_settings">
        <source>TIME SETTINGS</source>
        <translation>TIME SETTINGS</translation>
    </message>
    <message id="local_play_tool_camera">
        <source>Camera</source>
        <translation>Camera</translation>
    </message>
    <message id="local_play_tool_default">
        <source>Default</source>
        <translation>Default</translation>
    </message>
    <message id="local_play_tool_fen">
        <source>FEN</source>
        <translation>FEN</translation>
    </message>
    <message id="local_play_tool_flip">
        <source>Flip</source>
        <translation>Flip</translation>
    </message>
    <message id="local_play_tool_photos">
        <source>Photos</source>
        <translation>Photos</translation>
    </message>
    <message id="local_play_undo">
        <source>Undo</source>
        <translation>Undo</translation>
    </message>
    <message id="local_play_unlimited_time">
        <source>Unlimited time</source>
        <translation>Unlimited time</translation>
    </message>
    <message id="local_play_unlock_progress">
        <source>Unlock Progress</source>
        <translation>Unlock Progress</translation>
    </message>
    <message id="local_play_unlocked">
        <source> unlocked!</source>
        <translation> unlocked!</translation>
    </message>
    <message id="local_play_use_powerful_ai_engine_decode">
        <source>Use powerful AI Engine to decode any difficult position</source>
        <translation>Use powerful AI Engine to decode any difficult position</translation>
    </message>
    <message id="local_play_victory">
        <source>VICTORY!</source>
        <translation>VICTORY!</translation>
    </message>
    <message id="local_play_win_advance_next_level">
        <source>Win to advance to next level</source>
        <translation>Win to advance to next level</translation>
    </message>
    <message id="local_play_win_matches_unlock">
        <source>Win Matches to unlock</source>
        <translation>Win Matches to unlock</translation>
    </message>
    <message id="local_play_win_unlock_new_opponents">
        <source>Win to unlock new opponents</source>
        <translation>Win to unlock new opponents</translation>
    </message>
    <message id="logout_guest_warning_message">
        <source>Logging out a guest will erase local data and you won&apos;t be able to sign back in.</source>
        <translation>Logging out a guest will erase local data and you won&apos;t be able to sign back in.</translation>
    </message>
    <message id="logout_guest_warning_title">
        <source>Logout Guest</source>
        <translation>Logout Guest</translation>
    </message>
    <message id="member_count" numerus="yes">
        <source>%n member(s)</source>
        <translation>
            <numerusform>%n member</numerusform>
            <numerusform>%n members</numerusform>
        </translation>
    </message>
    <message id="notice_demo_title">
        <source>Notice Demo</source>
        <translation>Notice Demo</translation>
    </message>
    <message id="online_50_move_rule">
        <source>50-move rule</source>
        <translation>50-move rule</translation>
    </message>
    <message id="online_abandoned">
        <source>Abandoned</source>
        <translation>Abandoned</translation>
    </message>
    <message id="online_abandonment">
        <source>Abandonment</source>
        <translation>Abandonment</translation>
    </message>
    <message id="online_back_lobby">
        <source>Back to Lobby</source>
        <translation>Back to Lobby</translation>
    </message>
    <message id="online_back_main_lobby">
        <source>Back to the main lobby</source>
        <translation>Back to the main lobby</translation>
    </message>
    <message id="online_cannot_connect_game_server">
        <source>Cannot connect to the game server.</source>
        <translation>Cannot connect to the game server.</translation>
    </message>
    <message id="online_cannot_reach_server_websocket_connection">
        <source>Cannot reach the server (WebSocket connection lost) - please try again later.</source>
        <translation>Cannot reach the server (WebSocket connection lost) - please try again later.</translation>
    </message>
    <message id="online_chat">
        <source>Chat</source>
        <translation>Chat</translation>
    </message>
    <message id="online_checkmate">
        <source>Checkmate</source>
        <translation>Checkmate</translation>
    </message>
    <message id="online_confirm_resign_content">
        <source>Are you sure you want to resign?</source>
        <translation>Are you sure you want to resign?</translation>
    </message>
    <message id="online_confirm_resign_title">
        <source>Confirm Resign</source>
        <translation>Confirm Resign</translation>
    </message>
    <message id="online_connecting">
        <source>Connecting...</source>
        <translation>Connecting...</translation>
    </message>
    <message id="online_connecting_server_failed">
        <source>Connecting to the server failed</source>
        <translation>Connecting to the server failed</translation>
    </message>
    <message id="online_connection_error">
        <source>Connection error</source>
        <translation>Connection error</translation>
    </message>
    <message id="online_could_not_connect">
        <source>Could not connect: </source>
        <translation>Could not connect: </translation>
    </message>
    <message id="online_could_not_join_game_as">
        <source>Could not join the game as a spectator</source>
        <translation>Could not join the game as a spectator</translation>
    </message>
    <message id="online_could_not_load_game_record">
        <source>Could not load the game record</source>
        <translation>Could not load the game record</translation>
    </message>
    <message id="online_could_not_load_viewers">
        <source>Could not load the viewers</source>
        <translation>Could not load the viewers</translation>
    </message>
    <message id="online_could_not_reconnect_server_after">
        <source>Could not reconnect to the server after several attempts. Please check your network and try again.</source>
        <translation>Could not reconnect to the server after several attempts. Please check your network and try again.</translation>
    </message>
    <message id="online_disconnected">
        <source>Disconnected</source>
        <translation>Disconnected</translation>
    </message>
    <message id="online_disconnection">
        <source>Disconnection</source>
        <translation>Disconnection</translation>
    </message>
    <message id="online_draw">
        <source>Draw!</source>
        <translation>Draw!</translation>
    </message>
    <message id="online_draw_agreed">
        <source>Draw agreed</source>
        <translation>Draw agreed</translation>
    </message>
    <message id="online_emotes_phrases">
        <source>Emotes &amp; Phrases</source>
        <translation>Emotes &amp; Phrases</translation>
    </message>
    <message id="online_error_joining_room">
        <source>Error joining room</source>
        <translation>Error joining room</translation>
    </message>
    <message id="online_filter_all">
        <source>All</source>
        <translation>All</translation>
    </message>
    <message id="online_finding_match">
        <source>Finding a match...</source>
        <translation>Finding a match...</translation>
    </message>
    <message id="online_game_ended_because_server_restarted">
        <source>The game ended because the server restarted.</source>
        <translation>The game ended because the server restarted.</translation>
    </message>
    <message id="online_game_has_ended">
        <source>The game has ended</source>
        <translation>The game has ended</translation>
    </message>
    <message id="online_game_has_ended_2">
        <source>This game has ended</source>
        <translation>This game has ended</translation>
    </message>
    <message id="online_game_was_not_found_or">
        <source>The game was not found or has not finished</source>
        <translation>The game was not found or has not finished</translation>
    </message>
    <message id="online_games_in_play" numerus="yes">
        <source>%n game(s) in play</source>
        <translation>
            <numerusform>%n game in play</numerusform>
            <numerusform>%n games in play</numerusform>
        </translation>
    </message>
    <message id="online_insufficient_material">
        <source>Insufficient material</source>
        <translation>Insufficient material</translation>
    </message>
    <message id="online_it_ended_moment_ago_its">
        <source>It ended a moment ago and its players have left the room.</source>
        <translation>It ended a moment ago and its players have left the room.</translation>
    </message>
    <message id="online_leave_content">
        <source>Leaving now will count as a loss. Are you sure?</source>
        <translation>Leaving now will count as a loss. Are you sure?</translation>
    </message>
    <message id="online_leave_title">
        <source>Leave Match</source>
        <translation>Leave Match</translation>
    </message>
    <message id="online_lost_connection_server">
        <source>Lost connection to the server</source>
        <translation>Lost connection to the server</translation>
    </message>
    <message id="online_match_about_start">
        <source>Match about to start!</source>
        <translation>Match about to start!</translation>
    </message>
    <message id="online_move_failed">
        <source>Move failed: </source>
        <translation>Move failed: </translation>
    </message>
    <message id="online_move_failed_no_answer_from">
        <source>The move failed - no answer from the server</source>
        <translation>The move failed - no answer from the server</translation>
    </message>
    <message id="online_move_time_limit">
        <source>Move time limit</source>
        <translation>Move time limit</translation>
    </message>
    <message id="online_moves">
        <source> moves</source>
        <translation> moves</translation>
    </message>
    <message id="online_moves_2">
        <source>Moves</source>
        <translation>Moves</translation>
    </message>
    <message id="online_no_connection_server">
        <source>No connection to the server.</source>
        <translation>No connection to the server.</translation>
    </message>
    <message id="online_no_games_are_being_played">
        <source>No games are being played</source>
        <translation>No games are being played</translation>
    </message>
    <message id="online_no_limit">
        <source>No limit</source>
        <translation>No limit</translation>
    </message>
    <message id="online_no_one_watching_right_now">
        <source>No one is watching right now.</source>
        <translation>No one is watching right now.</translation>
    </message>
    <message id="online_play_now">
        <source>Play Now</source>
        <translation>Play Now</translation>
    </message>
    <message id="online_please_check_network_connection_try">
        <source>Please check your network connection and try again.</source>
        <translation>Please check your network connection and try again.</translation>
    </message>
    <message id="online_reconnect_error">
        <source>Reconnect error: </source>
        <translation>Reconnect error: </translation>
    </message>
    <message id="online_reconnecting">
        <source>Reconnecting...</source>
        <translation>Reconnecting...</translation>
    </message>
    <message id="online_resign">
        <source>Resign</source>
        <translation>Resign</translation>
    </message>
    <message id="online_resignation">
        <source>Resignation</source>
        <translation>Resignation</translation>
    </message>
    <message id="online_server_restarted_game_cannot_continue">
        <source>The server restarted and the game cannot continue. Please start a new game.</source>
        <translation>The server restarted and the game cannot continue. Please start a new game.</translation>
    </message>
    <message id="online_server_took_too_long_answer">
        <source>The server took too long to answer; the game may have ended.</source>
        <translation>The server took too long to answer; the game may have ended.</translation>
    </message>
    <message id="online_spectator_title_live">
        <source>Live</source>
        <translation>Live</translation>
    </message>
    <message id="online_spectator_title_replay">
        <source>Replay</source>
        <translation>Replay</translation>
    </message>
    <message id="online_stalemate">
        <source>Stalemate</source>
        <translation>Stalemate</translation>
    </message>
    <message id="online_start_conversation">
        <source>Start the conversation!</source>
        <translation>Start the conversation!</translation>
    </message>
    <message id="online_time_each_player">
        <source>Time for each player</source>
        <translation>Time for each player</translation>
    </message>
    <message id="online_time_out">
        <source>Time out</source>
        <translation>Time out</translation>
    </message>
    <message id="online_trying_reconnect">
        <source>Trying to reconnect...</source>
        <translation>Trying to reconnect...</translation>
    </message>
    <message id="online_trying_reconnect_1_s_left">
        <source>Trying to reconnect... (%1 s left)</source>
        <translation>Trying to reconnect... (%1 s left)</translation>
    </message>
    <message id="online_viewers">
        <source>Viewers</source>
        <translation>Viewers</translation>
    </message>
    <message id="online_watch_another_game">
        <source>Watch another game</source>
        <translation>Watch another game</translation>
    </message>
    <message id="online_watch_chess">
        <source>Watch Chess</source>
        <translation>Watch Chess</translation>
    </message>
    <message id="online_won">
        <source>won</source>
        <translation>won</translation>
    </message>
    <message id="online_you">
        <source>You</source>
        <translation>You</translation>
    </message>
    <message id="placeholder_back">
        <source>Back</source>
        <translation>Back</translation>
    </message>
    <message id="placeholder_badge">
        <source>NOT BUILT YET</source>
        <translation>NOT BUILT YET</translation>
    </message>
    <message id="placeholder_home">
        <source>Home</source>
        <translation>Home</translation>
    </message>
    <message id="placeholder_location">
        <source>Location</source>
        <translation>Location</translation>
    </message>
    <message id="placeholder_message">
        <source>This screen arrives in a later build. This is a placeholder page.</source>
        <translation>This screen arrives in a later build. This is a placeholder page.</translation>
    </message>
    <message id="placeholder_parameters">
        <source>Parameters</source>
        <translation>Parameters</translation>
    </message>
    <message id="placeholder_settings">
        <source>Settings</source>
        <translation>Settings</translation>
    </message>
    <message id="player_card_unknown_text">
        <source>This player has no profile to show.</source>
        <translation>This player has no profile to show.</translation>
    </message>
    <message id="player_card_unknown_title">
        <source>Player not found</source>
        <translation>Player not found</translation>
    </message>
    <message id="popup_error">
        <source>Error</source>
        <translation>Error</translation>
    </message>
    <message id="popup_notice">
        <source>Notice</source>
        <translation>Notice</translation>
    </message>
    <message id="popup_success">
        <source>Success</source>
        <translation>Success</translation>
    </message>
    <message id="popup_warning">
        <source>Warning</source>
        <translation>Warning</translation>
    </message>
    <message id="presence_offline">
        <source>Offline</source>
        <translation>Offline</translation>
    </message>
    <message id="presence_online">
        <source>Online</source>
        <translation>Online</translation>
    </message>
    <message id="reset_confirm_message">
        <source>Are you sure you want to reset the current game? All progress will be lost.</source>
        <translation>Are you sure you want to reset the current game? All progress will be lost.</translation>
    </message>
    <message id="reset_confirm_title">
        <source>Reset game</source>
        <translation>Reset game</translation>
    </message>
    <message id="reset_confirm_yes">
        <source>Yes, Reset</source>
        <translation>Yes, Reset</translation>
    </message>
    <message id="room_leave_confirm_message">
        <source>Are you sure you want to leave the room?</source>
        <translation>Are you sure you want to leave the room?</translation>
    </message>
    <message id="room_leave_confirm_title">
        <source>Leave Room</source>
        <translation>Leave Room</translation>
    </message>
    <message id="room_leave_warning_message">
        <source>You will be forfeited if you leave the room, do you want to continue leaving?</source>
        <translation>You will be forfeited if you leave the room, do you want to continue leaving?</translation>
    </message>
    <message id="room_leave_warning_title">
        <source>Leave Room Warning</source>
        <translation>Leave Room Warning</translation>
    </message>
    <message id="secure_storage_unavailable">
        <source>Staying signed in is unavailable: no system key store.</source>
        <translation>Staying signed in is unavailable: no system key store.</translation>
    </message>
    <message id="server_unreachable_retrying">
        <source>Cannot reach the server. Trying again…</source>
        <translation>Cannot reach the server. Trying again…</translation>
    </message>
    <message id="services_lost_connection_server_after_6">
        <source>Lost the connection to the server after 6 attempts.</source>
        <translation>Lost the connection to the server after 6 attempts.</translation>
    </message>
    <message id="services_restoring_connection_attempt_1_2">
        <source>Restoring the connection (attempt %1/%2)...</source>
        <translation>Restoring the connection (attempt %1/%2)...</translation>
    </message>
    <message id="session_expired_message">
        <source>Your login session has expired. Please log in again to continue using the app.</source>
        <translation>Your login session has expired. Please log in again to continue using the app.</translation>
    </message>
    <message id="session_expired_title">
        <source>Session Expired</source>
        <translation>Session Expired</translation>
    </message>
    <message id="session_invalidated_message">
        <source>Your account has been logged in on another device. The current session will be closed.</source>
        <translation>Your account has been logged in on another device. The current session will be closed.</translation>
    </message>
    <message id="session_invalidated_title">
        <source>Account Disconnected</source>
        <translation>Account Disconnected</translation>
    </message>
    <message id="session_terminated_message">
        <source>Your login session has been terminated. Please log in again.</source>
        <translation>Your login session has been terminated. Please log in again.</translation>
    </message>
    <message id="session_terminated_title">
        <source>Session Terminated</source>
        <translation>Session Terminated</translation>
    </message>
    <message id="settings_button_background_test">
        <source>Button Background Test</source>
        <translation>Button Background Test</translation>
    </message>
    <message id="settings_button_background_test_about">
        <source>Preview button backgrounds and ornate frames</source>
        <translation>Preview button backgrounds and ornate frames</translation>
    </message>
    <message id="settings_debug">
        <source>Debug</source>
        <translation>Debug</translation>
    </message>
    <message id="settings_engine_test">
        <source>Engine Test</source>
        <translation>Engine Test</translation>
    </message>
    <message id="settings_engine_test_about">
        <source>Test Pikafish engine on this device</source>
        <translation>Test Pikafish engine on this device</translation>
    </message>
    <message id="settings_language">
        <source>Language</source>
        <translation>Language</translation>
    </message>
    <message id="settings_language_english">
        <source>English</source>
        <translation>English</translation>
    </message>
    <message id="settings_language_system">
        <source>System</source>
        <translation>System</translation>
    </message>
    <message id="settings_language_vietnamese">
        <source>Vietnamese</source>
        <translation>Vietnamese</translation>
    </message>
    <message id="settings_online_game_v2">
        <source>Online Game V2</source>
        <translation>Online Game V2</translation>
    </message>
    <message id="settings_online_game_v2_about">
        <source>Test new online game UI</source>
        <translation>Test new online game UI</translation>
    </message>
    <message id="settings_theme">
        <source>Theme</source>
        <translation>Theme</translation>
    </message>
    <message id="settings_theme_dark">
        <source>Dark</source>
        <translation>Dark</translation>
    </message>
    <message id="settings_theme_light">
        <source>Light</source>
        <translation>Light</translation>
    </message>
    <message id="settings_theme_system">
        <source>System</source>
        <translation>System</translation>
    </message>
    <message id="settings_title">
        <source>Settings</source>
        <translation>Settings</translation>
    </message>
    <message id="shared_action_cannot_undone">
        <source>This action cannot be undone.</source>
        <translation>This action cannot be undone.</translation>
    </message>
    <message id="shared_analyze_all_moves">
        <source>Analyze all moves</source>
        <translation>Analyze all moves</translation>
    </message>
    <message id="shared_analyze_best_move">
        <source>Analyze best move</source>
        <translation>Analyze best move</translation>
    </message>
    <message id="shared_analyze_best_moves">
        <source>Analyze %1 best moves</source>
        <translation>Analyze %1 best moves</translation>
    </message>
    <message id="shared_are_sure_want_delete_branch">
        <source>Are you sure you want to delete branch &quot;</source>
        <translation>Are you sure you want to delete branch &quot;</translation>
    </message>
    <message id="shared_choose_image">
        <source>Choose an image</source>
        <translation>Choose an image</translation>
    </message>
    <message id="shared_delete_branch">
        <source>Delete branch</source>
        <translation>Delete branch</translation>
    </message>
    <message id="shared_file_name">
        <source>File name:</source>
        <translation>File name:</translation>
    </message>
    <message id="shared_files_type">
        <source>Files of type:</source>
        <translation>Files of type:</translation>
    </message>
    <message id="shared_header_community">
        <source>Community</source>
        <translation>Community</translation>
    </message>
    <message id="shared_header_learn">
        <source>Learn</source>
        <translation>Learn</translation>
    </message>
    <message id="shared_header_profile">
        <source>Profile</source>
        <translation>Profile</translation>
    </message>
    <message id="shared_images">
        <source>Images</source>
        <translation>Images</translation>
    </message>
    <message id="shared_look">
        <source>Look in:</source>
        <translation>Look in:</translation>
    </message>
    <message id="shared_match">
        <source>Match</source>
        <translation>Match</translation>
    </message>
    <message id="shared_move_history">
        <source>Move History</source>
        <translation>Move History</translation>
    </message>
    <message id="shared_no_moves_yet">
        <source>No moves yet</source>
        <translation>No moves yet</translation>
    </message>
    <message id="shared_open">
        <source>Open</source>
        <translation>Open</translation>
    </message>
    <message id="shared_records_card_subtitle">
        <source>Create your own chess collection</source>
        <translation>Create your own chess collection</translation>
    </message>
    <message id="shared_select_variation_branch">
        <source>Select variation branch</source>
        <translation>Select variation branch</translation>
    </message>
    <message id="shared_tap_finish">
        <source>Tap to finish</source>
        <translation>Tap to finish</translation>
    </message>
    <message id="shared_tap_screen_continue">
        <source>Tap the screen to continue</source>
        <translation>Tap the screen to continue</translation>
    </message>
    <message id="shared_view_variations">
        <source>View variations</source>
        <translation>View variations</translation>
    </message>
    <message id="shell_are_enjoying_pelvaro">
        <source>Are you enjoying Pelvaro?</source>
        <translation>Are you enjoying Pelvaro?</translation>
    </message>
    <message id="shell_each_review_leave_move_that">
        <source>Each review you leave is a move that helps us perfect the chess hall.</source>
        <translation>Each review you leave is a move that helps us perfect the chess hall.</translation>
    </message>
    <message id="shell_feedback_precious_motivation_us_keep">
        <source>Your feedback is precious motivation for us to keep improving Pelvaro.</source>
        <translation>Your feedback is precious motivation for us to keep improving Pelvaro.</translation>
    </message>
    <message id="shell_later">
        <source>Later</source>
        <translation>Later</translation>
    </message>
    <message id="shell_not_quite_satisfied">
        <source>Not quite satisfied</source>
        <translation>Not quite satisfied</translation>
    </message>
    <message id="shell_rate_experience">
        <source>Rate your experience</source>
        <translation>Rate your experience</translation>
    </message>
    <message id="shell_review_google_play">
        <source>Review on Google Play</source>
        <translation>Review on Google Play</translation>
    </message>
    <message id="shell_send_feedback">
        <source>Send feedback</source>
        <translation>Send feedback</translation>
    </message>
    <message id="shell_share_thoughts">
        <source>Share your thoughts...</source>
        <translation>Share your thoughts...</translation>
    </message>
    <message id="shell_stars_rating_recorded">
        <source>stars — rating recorded</source>
        <translation>stars — rating recorded</translation>
    </message>
    <message id="shell_stay_with_app">
        <source>♟ Stay with the app</source>
        <translation>♟ Stay with the app</translation>
    </message>
    <message id="shell_submit">
        <source>Submit</source>
        <translation>Submit</translation>
    </message>
    <message id="shell_suggest_pelvaro">
        <source>Suggest to Pelvaro</source>
        <translation>Suggest to Pelvaro</translation>
    </message>
    <message id="shell_thank">
        <source>Thank you!</source>
        <translation>Thank you!</translation>
    </message>
    <message id="shell_thanks_rating">
        <source>Thanks for your rating!</source>
        <translation>Thanks for your rating!</translation>
    </message>
    <message id="shell_what_can_we_improve_give">
        <source>What can we improve to give you a better experience?</source>
        <translation>What can we improve to give you a better experience?</translation>
    </message>
    <message id="side_black">
        <source>Black</source>
        <translation>Black</translation>
    </message>
    <message id="side_red">
        <source>Red</source>
        <translation>Red</translation>
    </message>
    <message id="social_1_accepted_friend_request">
        <source>%1 accepted your friend request.</source>
        <translation>%1 accepted your friend request.</translation>
    </message>
    <message id="social_1_cancelled_friend_request">
        <source>%1 cancelled the friend request.</source>
        <translation>%1 cancelled the friend request.</translation>
    </message>
    <message id="social_1_declined_friend_request">
        <source>%1 declined your friend request.</source>
        <translation>%1 declined your friend request.</translation>
    </message>
    <message id="social_1_sent_friend_request">
        <source>%1 sent you a friend request.</source>
        <translation>%1 sent you a friend request.</translation>
    </message>
    <message id="social_accept">
        <source>Accept</source>
        <translation>Accept</translation>
    </message>
    <message id="social_accept_2">
        <source> to accept...</source>
        <translation> to accept...</translation>
    </message>
    <message id="social_accept_3">
        <source>Accept</source>
        <translation>Accept</translation>
    </message>
    <message id="social_accepted">
        <source>Accepted</source>
        <translation>Accepted</translation>
    </message>
    <message id="social_action_failed">
        <source>The action failed: </source>
        <translation>The action failed: </translation>
    </message>
    <message id="social_additional_details_optional_max_500">
        <source>Additional details (optional, max 500 characters)</source>
        <translation>Additional details (optional, max 500 characters)</translation>
    </message>
    <message id="social_admin">
        <source>Admin</source>
        <translation>Admin</translation>
    </message>
    <message id="social_already_friends">
        <source>Already friends</source>
        <translation>Already friends</translation>
    </message>
    <message id="social_approve">
        <source>Approve</source>
        <translation>Approve</translation>
    </message>
    <message id="social_are_sure_want_leave_1">
        <source>Are you sure you want to leave &quot;%1&quot;?</source>
        <translation>Are you sure you want to leave &quot;%1&quot;?</translation>
    </message>
    <message id="social_are_sure_want_remove_1">
        <source>Are you sure you want to remove &quot;%1&quot; from the group?</source>
        <translation>Are you sure you want to remove &quot;%1&quot; from the group?</translation>
    </message>
    <message id="social_ask_join">
        <source>Ask to join</source>
        <translation>Ask to join</translation>
    </message>
    <message id="social_base_time">
        <source>Base Time</source>
        <translation>Base Time</translation>
    </message>
    <message id="social_block">
        <source>Block</source>
        <translation>Block</translation>
    </message>
    <message id="social_blocked">
        <source>Blocked</source>
        <translation>Blocked</translation>
    </message>
    <message id="social_blocked_2">
        <source>Blocked</source>
        <translation>Blocked</translation>
    </message>
    <message id="social_blocked_by_user">
        <source>Blocked by user</source>
        <translation>Blocked by user</translation>
    </message>
    <message id="social_blocking_failed">
        <source>Blocking failed: </source>
        <translation>Blocking failed: </translation>
    </message>
    <message id="social_bonus_time">
        <source>Bonus Time</source>
        <translation>Bonus Time</translation>
    </message>
    <message id="social_cancel">
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message id="social_cancel_invitation">
        <source>✕  Cancel invitation</source>
        <translation>✕  Cancel invitation</translation>
    </message>
    <message id="social_cancel_request">
        <source>Cancel request</source>
        <translation>Cancel request</translation>
    </message>
    <message id="social_cancel_request_2">
        <source>Cancel Request</source>
        <translation>Cancel Request</translation>
    </message>
    <message id="social_cancelling_failed">
        <source>Cancelling failed: </source>
        <translation>Cancelling failed: </translation>
    </message>
    <message id="social_cannot_send_friend_request_yourself">
        <source>You cannot send a friend request to yourself</source>
        <translation>You cannot send a friend request to yourself</translation>
    </message>
    <message id="social_cannot_undone_all_messages_members">
        <source>This cannot be undone. All messages and members will be removed.</source>
        <translation>This cannot be undone. All messages and members will be removed.</translation>
    </message>
    <message id="social_card_losses">
        <source>LOSSES</source>
        <translation>LOSSES</translation>
    </message>
    <message id="social_card_total_matches">
        <source>TOTAL MATCHES</source>
        <translation>TOTAL MATCHES</translation>
    </message>
    <message id="social_card_win_rate">
        <source>WIN RATE</source>
        <translation>WIN RATE</translation>
    </message>
    <message id="social_card_wins">
        <source>WINS</source>
        <translation>WINS</translation>
    </message>
    <message id="social_category">
        <source>Category</source>
        <translation>Category</translation>
    </message>
    <message id="social_challenge">
        <source>Challenge</source>
        <translation>Challenge</translation>
    </message>
    <message id="social_change_group_picture">
        <source>Change group picture</source>
        <translation>Change group picture</translation>
    </message>
    <message id="social_cheating">
        <source>Cheating</source>
        <translation>Cheating</translation>
    </message>
    <message id="social_check_connection_then_try_again">
        <source>Check your connection, then try again.</source>
        <translation>Check your connection, then try again.</translation>
    </message>
    <message id="social_copy_group_id">
        <source>Copy group ID</source>
        <translation>Copy group ID</translation>
    </message>
    <message id="social_could_not_cancel_friend_request">
        <source>Could not cancel the friend request</source>
        <translation>Could not cancel the friend request</translation>
    </message>
    <message id="social_could_not_cancel_invitation">
        <source>Could not cancel the invitation: </source>
        <translation>Could not cancel the invitation: </translation>
    </message>
    <message id="social_could_not_join">
        <source>Could not join: </source>
        <translation>Could not join: </translation>
    </message>
    <message id="social_could_not_load_messages_please">
        <source>Could not load messages. Please try again later.</source>
        <translation>Could not load messages. Please try again later.</translation>
    </message>
    <message id="social_could_not_load_picture_please">
        <source>Could not load the picture. Please try again.</source>
        <translation>Could not load the picture. Please try again.</translation>
    </message>
    <message id="social_could_not_send_friend_request">
        <source>Could not send the friend request</source>
        <translation>Could not send the friend request</translation>
    </message>
    <message id="social_create_group">
        <source>Create group</source>
        <translation>Create group</translation>
    </message>
    <message id="social_create_new_group">
        <source>Create new group</source>
        <translation>Create new group</translation>
    </message>
    <message id="social_customize_time">
        <source>Customize Time</source>
        <translation>Customize Time</translation>
    </message>
    <message id="social_decline">
        <source>Decline</source>
        <translation>Decline</translation>
    </message>
    <message id="social_decline_2">
        <source>Decline</source>
        <translation>Decline</translation>
    </message>
    <message id="social_declined">
        <source>Declined</source>
        <translation>Declined</translation>
    </message>
    <message id="social_delete_group">
        <source>Delete group</source>
        <translation>Delete group</translation>
    </message>
    <message id="social_delete_group_2">
        <source>Delete group?</source>
        <translation>Delete group?</translation>
    </message>
    <message id="social_description_optional">
        <source>Description (optional)</source>
        <translation>Description (optional)</translation>
    </message>
    <message id="social_ended">
        <source>ENDED</source>
        <translation>ENDED</translation>
    </message>
    <message id="social_enter_e_mail_or_player">
        <source>Enter email or user ID</source>
        <translation>Enter email or user ID</translation>
    </message>
    <message id="social_enter_group_name">
        <source>Enter group name...</source>
        <translation>Enter group name...</translation>
    </message>
    <message id="social_enter_group_name_or_id">
        <source>Enter group name or ID...</source>
        <translation>Enter group name or ID...</translation>
    </message>
    <message id="social_enter_group_name_or_id_2">
        <source>Enter a group name or ID to search</source>
        <translation>Enter a group name or ID to search</translation>
    </message>
    <message id="social_error_could_not_read_picture">
        <source>Error: Could not read the picture</source>
        <translation>Error: Could not read the picture</translation>
    </message>
    <message id="social_error_loading_data">
        <source>Error loading data</source>
        <translation>Error loading data</translation>
    </message>
    <message id="social_error_loading_player_information">
        <source>Error loading player information</source>
        <translation>Error loading player information</translation>
    </message>
    <message id="social_error_occurred_please_try_again">
        <source>An error occurred, please try again.</source>
        <translation>An error occurred, please try again.</translation>
    </message>
    <message id="social_failed_load_messages">
        <source>Failed to load messages</source>
        <translation>Failed to load messages</translation>
    </message>
    <message id="social_failed_report">
        <source>Failed to report: </source>
        <translation>Failed to report: </translation>
    </message>
    <message id="social_failed_send_invitation">
        <source>Failed to send invitation: </source>
        <translation>Failed to send invitation: </translation>
    </message>
    <message id="social_failed_send_message">
        <source>Failed to send message</source>
        <translation>Failed to send message</translation>
    </message>
    <message id="social_find_group_join">
        <source>Find a group to join</source>
        <translation>Find a group to join</translation>
    </message>
    <message id="social_find_groups">
        <source>Find groups</source>
        <translation>Find groups</translation>
    </message>
    <message id="social_add_friend_title">
        <source>Add Friend</source>
        <translation>Add Friend</translation>
    </message>
    <message id="social_find_new_friends">
        <source>Find new friends</source>
        <translation>Find new friends</translation>
    </message>
    <message id="social_find_players_add_as_friends">
        <source>Find players to add as friends, chat with and invite to a game.</source>
        <translation>Find players to add as friends, chat with and invite to a game.</translation>
    </message>
    <message id="social_friend_notice">
        <source>Friend notice</source>
        <translation>Friend notice</translation>
    </message>
    <message id="social_friend_removed_successfully">
        <source>Friend removed successfully!</source>
        <translation>Friend removed successfully!</translation>
    </message>
    <message id="social_friend_request">
        <source>Friend request</source>
        <translation>Friend request</translation>
    </message>
    <message id="social_friend_request_accepted">
        <source>Friend request accepted</source>
        <translation>Friend request accepted</translation>
    </message>
    <message id="social_friend_request_already_exists">
        <source>The friend request already exists</source>
        <translation>The friend request already exists</translation>
    </message>
    <message id="social_friend_request_already_exists_or">
        <source>The friend request already exists or is not valid</source>
        <translation>The friend request already exists or is not valid</translation>
    </message>
    <message id="social_friend_request_cancelled">
        <source>Friend request cancelled</source>
        <translation>Friend request cancelled</translation>
    </message>
    <message id="social_friend_request_cancelled_2">
        <source>Friend request cancelled</source>
        <translation>Friend request cancelled</translation>
    </message>
    <message id="social_friend_request_cancelled_3">
        <source>Friend request cancelled</source>
        <translation>Friend request cancelled</translation>
    </message>
    <message id="social_friend_request_cannot_cancelled">
        <source>This friend request cannot be cancelled</source>
        <translation>This friend request cannot be cancelled</translation>
    </message>
    <message id="social_friend_request_declined">
        <source>Friend request declined</source>
        <translation>Friend request declined</translation>
    </message>
    <message id="social_friend_request_does_not_exist">
        <source>The friend request does not exist or has already been handled</source>
        <translation>The friend request does not exist or has already been handled</translation>
    </message>
    <message id="social_friend_request_not_found">
        <source>Friend request not found</source>
        <translation>Friend request not found</translation>
    </message>
    <message id="social_friend_request_received">
        <source>Friend request received</source>
        <translation>Friend request received</translation>
    </message>
    <message id="social_friend_request_sent">
        <source>Friend request sent</source>
        <translation>Friend request sent</translation>
    </message>
    <message id="social_friend_request_sent_2">
        <source>Friend request sent</source>
        <translation>Friend request sent</translation>
    </message>
    <message id="social_friend_request_sent_3">
        <source>Friend request sent</source>
        <translation>Friend request sent</translation>
    </message>
    <message id="social_friend_requests_id_was_not">
        <source>The friend request&apos;s ID was not found</source>
        <translation>The friend request&apos;s ID was not found</translation>
    </message>
    <message id="social_friends_coming_soon">
        <source>Friends and chat — coming soon</source>
        <translation>Friends and chat — coming soon</translation>
    </message>
    <message id="social_friends_could_not_loaded">
        <source>Your friends could not be loaded</source>
        <translation>Your friends could not be loaded</translation>
    </message>
    <message id="social_game">
        <source>Game: </source>
        <translation>Game: </translation>
    </message>
    <message id="social_game_about_start">
        <source>The game is about to start.</source>
        <translation>The game is about to start.</translation>
    </message>
    <message id="social_game_invitation">
        <source>Game invitation</source>
        <translation>Game invitation</translation>
    </message>
    <message id="social_group_1_created">
        <source>Group &quot;%1&quot; created!</source>
        <translation>Group &quot;%1&quot; created!</translation>
    </message>
    <message id="social_group_count" numerus="yes">
        <source>%n group(s)</source>
        <translation>
            <numerusform>%n group</numerusform>
            <numerusform>%n groups</numerusform>
        </translation>
    </message>
    <message id="social_group_description">
        <source>Group description...</source>
        <translation>Group description...</translation>
    </message>
    <message id="social_group_id_copied">
        <source>Group ID copied: </source>
        <translation>Group ID copied: </translation>
    </message>
    <message id="social_group_name">
        <source>Group name *</source>
        <translation>Group name *</translation>
    </message>
    <message id="social_group_name_can_at_most">
        <source>Group name can be at most 100 characters</source>
        <translation>Group name can be at most 100 characters</translation>
    </message>
    <message id="social_group_name_cannot_empty">
        <source>Group name cannot be empty</source>
        <translation>Group name cannot be empty</translation>
    </message>
    <message id="social_group_picture_updated">
        <source>Group picture updated!</source>
        <translation>Group picture updated!</translation>
    </message>
    <message id="social_harassing_threatening_or_unhealthy_behavior">
        <source>Harassing, threatening, or unhealthy behavior.</source>
        <translation>Harassing, threatening, or unhealthy behavior.</translation>
    </message>
    <message id="social_harassment">
        <source>Harassment</source>
        <translation>Harassment</translation>
    </message>
    <message id="social_id_copied">
        <source>ID copied: </source>
        <translation>ID copied: </translation>
    </message>
    <message id="social_inappropriate_language">
        <source>Inappropriate Language</source>
        <translation>Inappropriate Language</translation>
    </message>
    <message id="social_invalid_picture">
        <source>Invalid picture</source>
        <translation>Invalid picture</translation>
    </message>
    <message id="social_invitation_accepted">
        <source>Invitation accepted</source>
        <translation>Invitation accepted</translation>
    </message>
    <message id="social_invitation_cancelled">
        <source>Invitation cancelled</source>
        <translation>Invitation cancelled</translation>
    </message>
    <message id="social_invitation_cancelled_2">
        <source>Invitation cancelled</source>
        <translation>Invitation cancelled</translation>
    </message>
    <message id="social_invitation_declined">
        <source>Invitation declined</source>
        <translation>Invitation declined</translation>
    </message>
    <message id="social_invitation_has_expired">
        <source>The invitation has expired</source>
        <translation>The invitation has expired</translation>
    </message>
    <message id="social_invitation_older_than_5_minutes">
        <source>The invitation is older than 5 minutes.</source>
        <translation>The invitation is older than 5 minutes.</translation>
    </message>
    <message id="social_invite_accepted_starts">
        <source>%1 has accepted the invitation! The match will start in 5 seconds...</source>
        <translation>%1 has accepted the invitation! The match will start in 5 seconds...</translation>
    </message>
    <message id="social_invite_declined_by">
        <source>%1 has declined the invitation</source>
        <translation>%1 has declined the invitation</translation>
    </message>
    <message id="social_invite_play">
        <source>Invite to play</source>
        <translation>Invite to play</translation>
    </message>
    <message id="social_invite_play_2">
        <source>Invite to Play</source>
        <translation>Invite to Play</translation>
    </message>
    <message id="social_invite_time_increment">
        <source>Time: %1 · Increment: %2</source>
        <translation>Time: %1 · Increment: %2</translation>
    </message>
    <message id="social_join">
        <source>Join</source>
        <translation>Join</translation>
    </message>
    <message id="social_join_approval_turned">
        <source>Join approval turned on</source>
        <translation>Join approval turned on</translation>
    </message>
    <message id="social_join_approval_turned_off">
        <source>Join approval turned off</source>
        <translation>Join approval turned off</translation>
    </message>
    <message id="social_join_requests">
        <source>Join requests</source>
        <translation>Join requests</translation>
    </message>
    <message id="social_joined">
        <source>Joined</source>
        <translation>Joined</translation>
    </message>
    <message id="social_joined_1">
        <source>Joined &quot;%1&quot;!</source>
        <translation>Joined &quot;%1&quot;!</translation>
    </message>
    <message id="social_just_now">
        <source>Just now</source>
        <translation>Just now</translation>
    </message>
    <message id="social_last_online">
        <source>Last online</source>
        <translation>Last online</translation>
    </message>
    <message id="social_leave_group">
        <source>Leave group</source>
        <translation>Leave group</translation>
    </message>
    <message id="social_leave_group_2">
        <source>Leave group?</source>
        <translation>Leave group?</translation>
    </message>
    <message id="social_list_could_not_refreshed_showing">
        <source>The list could not be refreshed. Showing the one you had.</source>
        <translation>The list could not be refreshed. Showing the one you had.</translation>
    </message>
    <message id="social_live">
        <source>LIVE</source>
        <translation>LIVE</translation>
    </message>
    <message id="social_live_coming_soon">
        <source>Watch live games — coming soon</source>
        <translation>Watch live games — coming soon</translation>
    </message>
    <message id="social_loading_player_information">
        <source>Loading player information...</source>
        <translation>Loading player information...</translation>
    </message>
    <message id="social_members">
        <source>Members</source>
        <translation>Members</translation>
    </message>
    <message id="social_message">
        <source>Message</source>
        <translation>Message</translation>
    </message>
    <message id="social_message_was_blocked">
        <source>Your message was blocked</source>
        <translation>Your message was blocked</translation>
    </message>
    <message id="social_mode">
        <source> · Mode: </source>
        <translation> · Mode: </translation>
    </message>
    <message id="social_network_connection_error_please_check">
        <source>Network connection error. Please check your internet connection</source>
        <translation>Network connection error. Please check your internet connection</translation>
    </message>
    <message id="social_network_too_slow_please_check">
        <source>The network is too slow. Please check your connection.</source>
        <translation>The network is too slow. Please check your connection.</translation>
    </message>
    <message id="social_no_groups_found">
        <source>No groups found</source>
        <translation>No groups found</translation>
    </message>
    <message id="social_no_member_found">
        <source>No member found</source>
        <translation>No member found</translation>
    </message>
    <message id="social_no_requests">
        <source>No requests.</source>
        <translation>No requests.</translation>
    </message>
    <message id="social_no_users_found">
        <source>No users found</source>
        <translation>No users found</translation>
    </message>
    <message id="social_not_sent_not_connected_server">
        <source>Not sent: not connected to the server</source>
        <translation>Not sent: not connected to the server</translation>
    </message>
    <message id="social_not_supported_yet_or_failed">
        <source>Not supported yet or failed: </source>
        <translation>Not supported yet or failed: </translation>
    </message>
    <message id="social_online">
        <source>online</source>
        <translation>online</translation>
    </message>
    <message id="social_online_2">
        <source>Online</source>
        <translation>Online</translation>
    </message>
    <message id="social_opponent">
        <source>Opponent</source>
        <translation>Opponent</translation>
    </message>
    <message id="social_opponent_busy_or_already_has">
        <source>The opponent is busy or already has a pending invitation.</source>
        <translation>The opponent is busy or already has a pending invitation.</translation>
    </message>
    <message id="social_opponent_declined">
        <source>The opponent declined.</source>
        <translation>The opponent declined.</translation>
    </message>
    <message id="social_other">
        <source>Other</source>
        <translation>Other</translation>
    </message>
    <message id="social_pending">
        <source>Pending</source>
        <translation>Pending</translation>
    </message>
    <message id="social_picture_cannot_shown">
        <source>The picture cannot be shown</source>
        <translation>The picture cannot be shown</translation>
    </message>
    <message id="social_picture_too_large_send_768">
        <source>The picture is too large to send (768 KB at most).</source>
        <translation>The picture is too large to send (768 KB at most).</translation>
    </message>
    <message id="social_player">
        <source>Player</source>
        <translation>Player</translation>
    </message>
    <message id="social_please_provide_more_details_below">
        <source>Please provide more details below.</source>
        <translation>Please provide more details below.</translation>
    </message>
    <message id="social_private_groups">
        <source>Private Groups</source>
        <translation>Private Groups</translation>
    </message>
    <message id="social_received">
        <source>Received</source>
        <translation>Received</translation>
    </message>
    <message id="social_release_refresh">
        <source>Release to refresh</source>
        <translation>Release to refresh</translation>
    </message>
    <message id="social_remove">
        <source>Remove</source>
        <translation>Remove</translation>
    </message>
    <message id="social_remove_member">
        <source>Remove member?</source>
        <translation>Remove member?</translation>
    </message>
    <message id="social_removed_1_from_group">
        <source>Removed &quot;%1&quot; from the group</source>
        <translation>Removed &quot;%1&quot; from the group</translation>
    </message>
    <message id="social_report_submitted_successfully_thank">
        <source>Report submitted successfully! Thank you.</source>
        <translation>Report submitted successfully! Thank you.</translation>
    </message>
    <message id="social_report_violation">
        <source>Report Violation</source>
        <translation>Report Violation</translation>
    </message>
    <message id="social_request_approved">
        <source>Request approved</source>
        <translation>Request approved</translation>
    </message>
    <message id="social_request_declined">
        <source>Request declined</source>
        <translation>Request declined</translation>
    </message>
    <message id="social_request_join_1_sent_please">
        <source>Request to join &quot;%1&quot; sent. Please wait for an admin to approve!</source>
        <translation>Request to join &quot;%1&quot; sent. Please wait for an admin to approve!</translation>
    </message>
    <message id="social_request_sent">
        <source>Request sent</source>
        <translation>Request sent</translation>
    </message>
    <message id="social_search_error">
        <source>Search error: </source>
        <translation>Search error: </translation>
    </message>
    <message id="social_search_failed">
        <source>Search failed</source>
        <translation>Search failed</translation>
    </message>
    <message id="social_search_invalid_keyword">
        <source>Invalid search keyword</source>
        <translation>Invalid search keyword</translation>
    </message>
    <message id="social_search_members">
        <source>Search members...</source>
        <translation>Search members...</translation>
    </message>
    <message id="social_search_server_error">
        <source>Server error. Please try again later</source>
        <translation>Server error. Please try again later</translation>
    </message>
    <message id="social_search_timed_out_please_try">
        <source>The search timed out. Please try again</source>
        <translation>The search timed out. Please try again</translation>
    </message>
    <message id="social_searching">
        <source>Searching...</source>
        <translation>Searching...</translation>
    </message>
    <message id="social_select_time">
        <source>Select Time</source>
        <translation>Select Time</translation>
    </message>
    <message id="social_send_friend_request">
        <source>Send Friend Request</source>
        <translation>Send Friend Request</translation>
    </message>
    <message id="social_send_request">
        <source>Send request</source>
        <translation>Send request</translation>
    </message>
    <message id="social_sender_cancelled_invitation">
        <source>The sender cancelled the invitation</source>
        <translation>The sender cancelled the invitation</translation>
    </message>
    <message id="social_sending_failed">
        <source>Sending failed: </source>
        <translation>Sending failed: </translation>
    </message>
    <message id="social_sending_invitation_failed">
        <source>Sending the invitation failed</source>
        <translation>Sending the invitation failed</translation>
    </message>
    <message id="social_sending_too_many_messages_causing">
        <source>Sending too many messages causing a nuisance.</source>
        <translation>Sending too many messages causing a nuisance.</translation>
    </message>
    <message id="social_shared_by">
        <source>shared by </source>
        <translation>shared by </translation>
    </message>
    <message id="social_something_went_wrong">
        <source>Something went wrong: </source>
        <translation>Something went wrong: </translation>
    </message>
    <message id="social_spam">
        <source>Spam</source>
        <translation>Spam</translation>
    </message>
    <message id="social_start_chatting">
        <source>Start chatting</source>
        <translation>Start chatting</translation>
    </message>
    <message id="social_start_conversation">
        <source>Start a conversation!</source>
        <translation>Start a conversation!</translation>
    </message>
    <message id="social_system">
        <source>System</source>
        <translation>System</translation>
    </message>
    <message id="social_system_announcement">
        <source>System Announcement</source>
        <translation>System Announcement</translation>
    </message>
    <message id="social_tab_friends">
        <source>Friends</source>
        <translation>Friends</translation>
    </message>
    <message id="social_tab_group_chat">
        <source>Group Chat</source>
        <translation>Group Chat</translation>
    </message>
    <message id="social_tab_watch_chess">
        <source>Watch Chess</source>
        <translation>Watch Chess</translation>
    </message>
    <message id="social_turn_approval">
        <source>Turn on approval</source>
        <translation>Turn on approval</translation>
    </message>
    <message id="social_turn_off_approval">
        <source>Turn off approval</source>
        <translation>Turn off approval</translation>
    </message>
    <message id="social_unblock">
        <source>Unblock</source>
        <translation>Unblock</translation>
    </message>
    <message id="social_unblock_failed">
        <source>Unblock failed: </source>
        <translation>Unblock failed: </translation>
    </message>
    <message id="social_unblocking_failed">
        <source>Unblocking failed: </source>
        <translation>Unblocking failed: </translation>
    </message>
    <message id="social_unfriend">
        <source>Unfriend</source>
        <translation>Unfriend</translation>
    </message>
    <message id="social_user_blocked">
        <source>The user is blocked</source>
        <translation>The user is blocked</translation>
    </message>
    <message id="social_user_blocked_2">
        <source>User blocked</source>
        <translation>User blocked</translation>
    </message>
    <message id="social_user_not_found">
        <source>User not found</source>
        <translation>User not found</translation>
    </message>
    <message id="social_user_unblocked">
        <source>User unblocked</source>
        <translation>User unblocked</translation>
    </message>
    <message id="social_using_3rd_party_software_or">
        <source>Using 3rd-party software or receiving outside assistance.</source>
        <translation>Using 3rd-party software or receiving outside assistance.</translation>
    </message>
    <message id="social_using_profanity_or_insulting_other">
        <source>Using profanity or insulting other players.</source>
        <translation>Using profanity or insulting other players.</translation>
    </message>
    <message id="social_waiting">
        <source>Waiting for </source>
        <translation>Waiting for </translation>
    </message>
    <message id="social_wants_join_group">
        <source>Wants to join the group</source>
        <translation>Wants to join the group</translation>
    </message>
    <message id="social_watch_game">
        <source>Watch Game</source>
        <translation>Watch Game</translation>
    </message>
    <message id="social_watch_replay">
        <source>Watch Replay</source>
        <translation>Watch Replay</translation>
    </message>
    <message id="social_you">
        <source>You</source>
        <translation>You</translation>
    </message>
    <message id="studio_image_load_failed">
        <source>Failed to load image</source>
        <translation>Failed to load image</translation>
    </message>
    <message id="studio_title">
        <source>Studio</source>
        <translation>Studio</translation>
    </message>
    <message id="telemetry_account">
        <source>Account</source>
        <translation>Account</translation>
    </message>
    <message id="telemetry_bug_send_failed">
        <source>Could not send the bug report. Please try again.</source>
        <translation>Could not send the bug report. Please try again.</translation>
    </message>
    <message id="telemetry_bug_server_error">
        <source>Server error. Please try again later.</source>
        <translation>Server error. Please try again later.</translation>
    </message>
    <message id="telemetry_bug_session_expired">
        <source>Your session has expired. Please log in again.</source>
        <translation>Your session has expired. Please log in again.</translation>
    </message>
    <message id="telemetry_bug_thanks">
        <source>Thanks for reporting the bug!</source>
        <translation>Thanks for reporting the bug!</translation>
    </message>
    <message id="telemetry_bug_thanks_long">
        <source>Thanks for reporting the bug! We will look into it as soon as possible.</source>
        <translation>Thanks for reporting the bug! We will look into it as soon as possible.</translation>
    </message>
    <message id="telemetry_bug_title">
        <source>Bug Title *</source>
        <translation>Bug Title *</translation>
    </message>
    <message id="telemetry_bug_too_slow">
        <source>The connection is too slow. Please try again.</source>
        <translation>The connection is too slow. Please try again.</translation>
    </message>
    <message id="telemetry_bug_unknown_prefix">
        <source>Unknown error: </source>
        <translation>Unknown error: </translation>
    </message>
    <message id="telemetry_category">
        <source>Category *</source>
        <translation>Category *</translation>
    </message>
    <message id="telemetry_community_group_name">
        <source>Brovanh Community</source>
        <translation>Brovanh Community</translation>
    </message>
    <message id="telemetry_connect_with_us_through_official">
        <source>Connect with us through official channels for fastest support:</source>
        <translation>Connect with us through official channels for fastest support:</translation>
    </message>
    <message id="telemetry_contact">
        <source>Contact</source>
        <translation>Contact</translation>
    </message>
    <message id="telemetry_detailed_description">
        <source>Detailed Description *</source>
        <translation>Detailed Description *</translation>
    </message>
    <message id="telemetry_detailed_description_bug">
        <source>Detailed description of the bug...</source>
        <translation>Detailed description of the bug...</translation>
    </message>
    <message id="telemetry_enter_brief_title">
        <source>Enter a brief title...</source>
        <translation>Enter a brief title...</translation>
    </message>
    <message id="telemetry_facebook_fanpage">
        <source>Facebook Fanpage</source>
        <translation>Facebook Fanpage</translation>
    </message>
    <message id="telemetry_facebook_group">
        <source>Facebook Group</source>
        <translation>Facebook Group</translation>
    </message>
    <message id="telemetry_fanpage_name">
        <source>Brovanh - %1</source>
        <translation>Brovanh - %1</translation>
    </message>
    <message id="telemetry_gameplay_error">
        <source>Gameplay Error</source>
        <translation>Gameplay Error</translation>
    </message>
    <message id="telemetry_images_max_3">
        <source>Images (Max 3)</source>
        <translation>Images (Max 3)</translation>
    </message>
    <message id="telemetry_maximum_3_images">
        <source>Maximum 3 images</source>
        <translation>Maximum 3 images</translation>
    </message>
    <message id="telemetry_network_connection">
        <source>Network Connection</source>
        <translation>Network Connection</translation>
    </message>
    <message id="telemetry_other">
        <source>Other</source>
        <translation>Other</translation>
    </message>
    <message id="telemetry_performance">
        <source>Performance</source>
        <translation>Performance</translation>
    </message>
    <message id="telemetry_please_describe_bug_details">
        <source>Please describe the bug details</source>
        <translation>Please describe the bug details</translation>
    </message>
    <message id="telemetry_please_enter_bug_title">
        <source>Please enter bug title</source>
        <translation>Please enter bug title</translation>
    </message>
    <message id="telemetry_report_bug">
        <source>Report Bug</source>
        <translation>Report Bug</translation>
    </message>
    <message id="telemetry_support_email">
        <source>Support Email</source>
        <translation>Support Email</translation>
    </message>
    <message id="telemetry_support_feedback">
        <source>Support &amp; Feedback</source>
        <translation>Support &amp; Feedback</translation>
    </message>
    <message id="telemetry_telegram_channel_name">
        <source>%1 Channel</source>
        <translation>%1 Channel</translation>
    </message>
    <message id="telemetry_telegram_group">
        <source>Telegram Group</source>
        <translation>Telegram Group</translation>
    </message>
    <message id="telemetry_user_interface_ui">
        <source>User Interface (UI)</source>
        <translation>User Interface (UI)</translation>
    </message>
    <message id="telemetry_were_always_listening">
        <source>We&apos;re always listening</source>
        <translation>We&apos;re always listening</translation>
    </message>
    <message id="theme_demo_body">
        <source>Body Text - Lorem ipsum dolor sit amet</source>
        <translation>Body Text - Lorem ipsum dolor sit amet</translation>
    </message>
    <message id="theme_demo_caption">
        <source>Caption Text</source>
        <translation>Caption Text</translation>
    </message>
    <message id="theme_demo_example">
        <source>Theme Example</source>
        <translation>Theme Example</translation>
    </message>
    <message id="theme_demo_heading">
        <source>Heading Text</source>
        <translation>Heading Text</translation>
    </message>
    <message id="theme_demo_input">
        <source>Input Field</source>
        <translation>Input Field</translation>
    </message>
    <message id="theme_demo_outlined_button">
        <source>Outlined Button</source>
        <translation>Outlined Button</translation>
    </message>
    <message id="theme_demo_primary_button">
        <source>Primary Button</source>
        <translation>Primary Button</translation>
    </message>
    <message id="theme_demo_text_button">
        <source>Text Button</source>
        <translation>Text Button</translation>
    </message>
    <message id="time_mode_1">
        <source>Bullet</source>
        <translation>Bullet</translation>
    </message>
    <message id="time_mode_2">
        <source>Blitz</source>
        <translation>Blitz</translation>
    </message>
    <message id="time_mode_3">
        <source>Rapid</source>
        <translation>Rapid</translation>
    </message>
    <message id="time_mode_4">
        <source>Classical</source>
        <translation>Classical</translation>
    </message>
    <message id="time_mode_custom">
        <source>Custom</source>
        <translation>Custom</translation>
    </message>
    <message id="try_again_later">
        <source>Please try again later.</source>
        <translation>Please try again later.</translation>
    </message>
    <message id="variant_hidden">
        <source>Upturned Xiangqi</source>
        <translation>Upturned Xiangqi</translation>
    </message>
    <message id="online_draw_offer">
        <source>Draw Offer</source>
        <translation>Draw Offer</translation>
    </message>
    <message id="online_need_more_time">
        <source>Need more time?</source>
        <translation>Need more time?</translation>
    </message>
    <message id="online_opponent_wants_draw_match">
        <source>Opponent wants to draw this match</source>
        <translation>Opponent wants to draw this match</translation>
    </message>
    <message id="online_move_seconds_left_extend">
        <source>%1s left for this move. Tap OK to extend your thinking time. (%2 left)</source>
        <translation>%1s left for this move. Tap OK to extend your thinking time. (%2 left)</translation>
    </message>
    <message id="online_decline">
        <source>Decline</source>
        <translation>Decline</translation>
    </message>
    <message id="online_accept">
        <source>Accept</source>
        <translation>Accept</translation>
    </message>
    <message id="online_analyzing_game">
        <source>Analyzing game...</source>
        <translation>Analyzing game...</translation>
    </message>
    <message id="online_analysis_results">
        <source>Analysis Results</source>
        <translation>Analysis Results</translation>
    </message>
    <message id="online_calculating">
        <source>Calculating</source>
        <translation>Calculating</translation>
    </message>
    <message id="online_game_ended">
        <source>Game Ended</source>
        <translation>Game Ended</translation>
    </message>
    <message id="online_new_game">
        <source>New Game</source>
        <translation>New Game</translation>
    </message>
    <message id="online_analyze">
        <source>Analyze</source>
        <translation>Analyze</translation>
    </message>
    <message id="online_home">
        <source>Home</source>
        <translation>Home</translation>
    </message>
    <message id="online_server_under_maintenance_try_later">
        <source>The server is under maintenance, please try again later</source>
        <translation>The server is under maintenance, please try again later</translation>
    </message>
    <message id="online_evaluating_moves">
        <source>Evaluating moves...</source>
        <translation>Evaluating moves...</translation>
    </message>
    <message id="online_opponent_declined_rematch">
        <source>Opponent declined rematch</source>
        <translation>Opponent declined rematch</translation>
    </message>
    <message id="online_waiting_response">
        <source>Waiting for response...</source>
        <translation>Waiting for response...</translation>
    </message>
    <message id="online_request_new_game">
        <source>Request new game</source>
        <translation>Request new game</translation>
    </message>
    <message id="online_share_game">
        <source>Share Game</source>
        <translation>Share Game</translation>
    </message>
    <message id="online_searching_opponent">
        <source>Searching for opponent...</source>
        <translation>Searching for opponent...</translation>
    </message>
    <message id="online_opponent">
        <source>Opponent</source>
        <translation>Opponent</translation>
    </message>
    <message id="online_rematch_offer">
        <source>Rematch Offer</source>
        <translation>Rematch Offer</translation>
    </message>
    <message id="online_opponent_wants_play_again">
        <source>Opponent wants to play again with you</source>
        <translation>Opponent wants to play again with you</translation>
    </message>
    <message id="online_waiting_opponent">
        <source>Waiting for opponent</source>
        <translation>Waiting for opponent</translation>
    </message>
    <message id="online_draw_only_during_your_turn">
        <source>Draw can only be offered during your turn</source>
        <translation>Draw can only be offered during your turn</translation>
    </message>
    <message id="online_draw_offer_sent">
        <source>Draw offer sent</source>
        <translation>Draw offer sent</translation>
    </message>
    <message id="online_draw_accepted">
        <source>Draw accepted</source>
        <translation>Draw accepted</translation>
    </message>
    <message id="online_draw_declined">
        <source>Draw declined</source>
        <translation>Draw declined</translation>
    </message>
    <message id="online_rematch_accepted">
        <source>Rematch accepted</source>
        <translation>Rematch accepted</translation>
    </message>
    <message id="online_rematch_declined">
        <source>Rematch declined</source>
        <translation>Rematch declined</translation>
    </message>
    <message id="board_board_pieces">
        <source>Board &amp; Pieces</source>
        <translation>Board &amp; Pieces</translation>
    </message>
    <message id="board_board">
        <source>Board</source>
        <translation>Board</translation>
    </message>
    <message id="board_pieces">
        <source>Pieces</source>
        <translation>Pieces</translation>
    </message>
    <message id="local_play_checkmate">
        <source>Checkmate</source>
        <translation>Checkmate</translation>
    </message>
    <message id="local_play_stalemate">
        <source>Stalemate</source>
        <translation>Stalemate</translation>
    </message>
    <message id="local_play_time_out">
        <source>Time out</source>
        <translation>Time out</translation>
    </message>
    <message id="local_play_threefold_repetition">
        <source>Threefold repetition</source>
        <translation>Threefold repetition</translation>
    </message>
    <message id="local_play_fifty_move_rule">
        <source>Fifty-move rule</source>
        <translation>Fifty-move rule</translation>
    </message>
    <message id="local_play_insufficient_material">
        <source>Insufficient material</source>
        <translation>Insufficient material</translation>
    </message>
    <message id="local_play_draw_exclaimed">
        <source>Draw!</source>
        <translation>Draw!</translation>
    </message>
    <message id="shared_result_word_win">
        <source>Win</source>
        <translation>Win</translation>
    </message>
    <message id="shared_result_word_loss">
        <source>Loss</source>
        <translation>Loss</translation>
    </message>
    <message id="shared_move_count" numerus="yes">
        <source>%n move(s)</source>
        <translation>
            <numerusform>%n move</numerusform>
            <numerusform>%n moves</numerusform>
        </translation>
    </message>
    <message id="shared_chat_hello">
        <source>Hello!</source>
        <translation>Hello!</translation>
    </message>
    <message id="shared_chat_resign">
        <source>Just resign already.</source>
        <translation>Just resign already.</translation>
    </message>
    <message id="shared_chat_thinking">
        <source>Thinking too long?</source>
        <translation>Thinking too long?</translation>
    </message>
    <message id="shared_chat_nice">
        <source>Nice move!</source>
        <translation>Nice move!</translation>
    </message>
    <message id="shared_chat_play">
        <source>Let&apos;s play again!</source>
        <translation>Let&apos;s play again!</translation>
    </message>
    <message id="shared_chat_noob">
        <source>Too easy 😂</source>
        <translation>Too easy 😂</translation>
    </message>
    <message id="shared_chat_well">
        <source>Well played!</source>
        <translation>Well played!</translation>
    </message>
    <message id="shared_chat_good">
        <source>Good game!</source>
        <translation>Good game!</translation>
    </message>
    <message id="shared_chat_ouch">
        <source>Oops, my bad!...</source>
        <translation>Oops, my bad!...</translation>
    </message>
    <message id="shared_quality_brilliant">
        <source>Brilliant</source>
        <translation>Brilliant</translation>
    </message>
    <message id="shared_quality_excellent">
        <source>Excellent</source>
        <translation>Excellent</translation>
    </message>
    <message id="shared_quality_very_good">
        <source>Very Good</source>
        <translation>Very Good</translation>
    </message>
    <message id="shared_quality_good">
        <source>Good</source>
        <translation>Good</translation>
    </message>
    <message id="shared_quality_accurate">
        <source>Accurate</source>
        <translation>Accurate</translation>
    </message>
    <message id="shared_quality_inaccuracy">
        <source>Inaccuracy</source>
        <translation>Inaccuracy</translation>
    </message>
    <message id="shared_quality_mistake">
        <source>Mistake</source>
        <translation>Mistake</translation>
    </message>
    <message id="shared_quality_blunder">
        <source>Blunder</source>
        <translation>Blunder</translation>
    </message>
    <message id="shared_quality_missed_win">
        <source>Missed Win</source>
        <translation>Missed Win</translation>
    </message>
    <message id="shared_quality_book_move">
        <source>Book Move</source>
        <translation>Book Move</translation>
    </message>
    <message id="shared_quality_best_move">
        <source>Best Move</source>
        <translation>Best Move</translation>
    </message>
</context>
</TS>
