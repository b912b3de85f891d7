<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_GB" sourcelanguage="en_GB">
<context>
    <name></name>
    <message id="common_back">
        <source>Back</source>
        <translation>Back</translation>
    </message>
    <message id="common_cancel">
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message id="common_close">
        <source>Close</source>
        <translation>Close</translation>
    </message>
    <message id="common_no">
        <source>No</source>
        <translation>No</translation>
    </message>
    <message id="common_ok">
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message id="common_yes">
        <source>Yes</source>
        <translation>Yes</translation>
    </message>
    <message id="draw_declined">
        <source>Your opponent declined the draw</source>
        <translation>Your opponent declined the draw</translation>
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
    <message id="presence_offline">
        <source>Offline</source>
        <translation>Offline</translation>
    </message>
    <message id="presence_online">
        <source>Online</source>
        <translation>Online</translation>
    </message>
    <message id="secure_storage_unavailable">
        <source>Staying signed in is unavailable: no system key store.</source>
        <translation>Staying signed in is unavailable: no system key store.</translation>
    </message>
    <message id="server_unreachable_retrying">
        <source>Cannot reach the server. Trying again…</source>
        <translation>Cannot reach the server. Trying again…</translation>
    </message>
    <message id="session_expired_message">
        <source>Your session has expired. Please sign in again.</source>
        <translation>Your session has expired. Please sign in again.</translation>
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
    <message id="side_black">
        <source>Black</source>
        <translation>Black</translation>
    </message>
    <message id="side_red">
        <source>Red</source>
        <translation>Red</translation>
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
</context>
</TS>
