#include "shell/popups/popup_texts.h"

#include "core/app_localizations.h"
#include "core/text_translator.h"

#include <QHash>

namespace pelvaro {

namespace {

enum : unsigned { kTitle = 1, kMessage = 2, kButton = 4 };

// A popup's key is its text's id; `tables` says which of the three know it.
struct Row {
    const char* id;
    unsigned tables;
};

const Row kRows[] = {
    //% "Notice"
    {QT_TRID_NOOP("popup_notice"), kTitle | kMessage},
    //% "Warning"
    {QT_TRID_NOOP("popup_warning"), kTitle | kMessage},
    //% "Error"
    {QT_TRID_NOOP("popup_error"), kTitle | kMessage},
    //% "Success"
    {QT_TRID_NOOP("popup_success"), kTitle | kMessage},
    //% "Game Over"
    {QT_TRID_NOOP("game_over_title"), kTitle},
    //% "Reset game"
    {QT_TRID_NOOP("reset_confirm_title"), kTitle},
    //% "Leave Room"
    {QT_TRID_NOOP("room_leave_confirm_title"), kTitle},
    //% "Leave Room Warning"
    {QT_TRID_NOOP("room_leave_warning_title"), kTitle},
    //% "Confirm Logout"
    {QT_TRID_NOOP("confirm_logout_title"), kTitle},
    //% "Logout Guest"
    {QT_TRID_NOOP("logout_guest_warning_title"), kTitle},
    //% "Session Expired"
    {QT_TRID_NOOP("session_expired_title"), kTitle},
    //% "Session Terminated"
    {QT_TRID_NOOP("session_terminated_title"), kTitle},
    //% "Account Disconnected"
    {QT_TRID_NOOP("session_invalidated_title"), kTitle},
    //% "Confirm Account Deletion"
    {QT_TRID_NOOP("delete_account_confirm_title"), kTitle},
    //% "Re-authentication Required"
    {QT_TRID_NOOP("delete_account_reauth_title"), kTitle},
    //% "Invalid Token"
    {QT_TRID_NOOP("invalid_token_title"), kTitle},
    //% "Connection Error"
    {QT_TRID_NOOP("error_network_title"), kTitle},
    //% "Confirm Resign"
    {QT_TRID_NOOP("online_confirm_resign_title"), kTitle},
    //% "Leave Match"
    {QT_TRID_NOOP("online_leave_title"), kTitle},
    //% "Leave the game?"
    {QT_TRID_NOOP("local_leave_title"), kTitle},
    //% "Cancel"
    {QT_TRID_NOOP("common_cancel"), kTitle | kMessage | kButton},
    //% "OK"
    {QT_TRID_NOOP("common_ok"), kTitle | kMessage | kButton},
    //% "Yes"
    {QT_TRID_NOOP("common_yes"), kTitle | kMessage | kButton},
    //% "No"
    {QT_TRID_NOOP("common_no"), kTitle | kMessage | kButton},
    //% "Red wins!"
    {QT_TRID_NOOP("game_over_white_wins"), kMessage},
    //% "Black wins!"
    {QT_TRID_NOOP("game_over_black_wins"), kMessage},
    //% "Draw!"
    {QT_TRID_NOOP("game_over_draw"), kMessage},
    //% "Red wins!"
    {QT_TRID_NOOP("game_over_red_wins"), kMessage},
    //% "Checkmate"
    {QT_TRID_NOOP("game_over_checkmate"), kMessage},
    //% "Stalemate"
    {QT_TRID_NOOP("game_over_stalemate"), kMessage},
    //% "Threefold repetition"
    {QT_TRID_NOOP("game_over_threefold"), kMessage},
    //% "Fifty-move rule"
    {QT_TRID_NOOP("game_over_fifty_move"), kMessage},
    //% "Insufficient material"
    {QT_TRID_NOOP("game_over_insufficient_material"), kMessage},
    //% "Your login session has expired. Please log in again to continue using the app."
    {QT_TRID_NOOP("session_expired_message"), kMessage},
    //% "Your login session has been terminated. Please log in again."
    {QT_TRID_NOOP("session_terminated_message"), kMessage},
    //% "Your account has been logged in on another device. The current session will be closed."
    {QT_TRID_NOOP("session_invalidated_message"), kMessage},
    //% "Logging out a guest will erase local data and you won't be able to sign back in."
    {QT_TRID_NOOP("logout_guest_warning_message"), kMessage},
    //% "Are you sure you want to logout?"
    {QT_TRID_NOOP("confirm_logout_message"), kMessage},
    //% "This action cannot be undone. Are you sure you want to delete your account?"
    {QT_TRID_NOOP("delete_account_confirm_message"), kMessage},
    //% "You must re-authenticate before deleting your account for security reasons."
    {QT_TRID_NOOP("delete_account_reauth_message"), kMessage},
    //% "Are you sure you want to reset the current game? All progress will be lost."
    {QT_TRID_NOOP("reset_confirm_message"), kMessage},
    //% "Are you sure you want to leave the room?"
    {QT_TRID_NOOP("room_leave_confirm_message"), kMessage},
    //% "You will be forfeited if you leave the room, do you want to continue leaving?"
    {QT_TRID_NOOP("room_leave_warning_message"), kMessage},
    //% "Your authentication token is invalid. Please log in again."
    {QT_TRID_NOOP("invalid_token_message"), kMessage},
    //% "Cannot connect to server. Would you like to reload or continue in offline mode?"
    {QT_TRID_NOOP("error_network_reload_message"), kMessage},
    //% "Are you sure you want to resign?"
    {QT_TRID_NOOP("online_confirm_resign_content"), kMessage},
    //% "Leaving now will count as a loss. Are you sure?"
    {QT_TRID_NOOP("online_leave_content"), kMessage},
    //% "The game in progress will not be kept."
    {QT_TRID_NOOP("local_leave_message"), kMessage},
    //% "Close"
    {QT_TRID_NOOP("common_close"), kButton},
    //% "Yes, Reset"
    {QT_TRID_NOOP("reset_confirm_yes"), kButton},
    //% "Play Again"
    {QT_TRID_NOOP("game_over_play_again"), kButton},
    //% "Back to Studio"
    {QT_TRID_NOOP("home_create_board"), kButton},
    //% "Back to Home"
    {QT_TRID_NOOP("game_over_back_to_home"), kButton},
    //% "Analyze"
    {QT_TRID_NOOP("game_over_analyze"), kButton},
    //% "Resign"
    {QT_TRID_NOOP("online_resign"), kButton},
    //% "Stay"
    {QT_TRID_NOOP("common_stay"), kButton},
    //% "Leave"
    {QT_TRID_NOOP("common_leave"), kButton},
    //% "Reload App"
    {QT_TRID_NOOP("error_network_reload_app"), kButton},
    //% "Offline Mode"
    {QT_TRID_NOOP("error_network_offline_mode"), kButton},
};

// Short keys the callers use for the common texts.
struct Alias {
    const char* key;
    const char* id;
    unsigned tables;
};

const Alias kAliases[] = {
    {"cancel", "common_cancel", kTitle | kMessage | kButton},
    {"ok", "common_ok", kTitle | kMessage | kButton},
    {"yes", "common_yes", kTitle | kMessage | kButton},
    {"no", "common_no", kTitle | kMessage | kButton},
    {"reset_confirm_no", "common_cancel", kButton},
};

using Table = QHash<QString, Row>;  // key -> id and the tables that know it

const Table& table() {
    static const Table t = [] {
        Table out;
        for (const Row& row : kRows) out.insert(QString::fromLatin1(row.id), row);
        for (const Alias& alias : kAliases) out.insert(QString::fromLatin1(alias.key), Row{alias.id, alias.tables});
        return out;
    }();
    return t;
}

QString lookup(unsigned which, const QString& key, bool vietnamese) {
    const auto it = table().constFind(key);
    if (it == table().cend() || !(it->tables & which)) return key;
    return translatedText(it->id, vietnamese);
}

bool vietnameseInForce() {
    const AppLocalizations* texts = AppLocalizations::current();
    return texts && texts->isVietnamese();
}

}  // namespace

QString popupTitleIn(const QString& key, bool vi) { return lookup(kTitle, key, vi); }
QString popupMessageIn(const QString& key, bool vi) { return lookup(kMessage, key, vi); }
QString popupButtonLabelIn(const QString& key, bool vi) { return lookup(kButton, key, vi); }

QStringList popupTextKeys(PopupTextTable which) {
    const unsigned bit = which == PopupTextTable::titles ? kTitle : which == PopupTextTable::messages ? kMessage : kButton;
    QStringList keys;
    for (auto it = table().cbegin(); it != table().cend(); ++it)
        if (it->tables & bit) keys << it.key();
    return keys;
}

QString resolvePopupTitle(const QString& key) { return popupTitleIn(key, vietnameseInForce()); }
QString resolvePopupMessage(const QString& key) { return popupMessageIn(key, vietnameseInForce()); }
QString resolvePopupButtonLabel(const QString& key) { return popupButtonLabelIn(key, vietnameseInForce()); }

}  // namespace pelvaro
