/*
 * Runs the two ways out of an account that start from the quick settings sheet: logging out and
 * deleting the account. Each asks for confirmation first, then has the session ended or the
 * account removed, then runs the sign-out cleanup and finally shows the login page. The steps are
 * chained through callbacks, so each one starts only after the previous one has answered, and a
 * refusal or failure ends the chain. The callbacks share the container by pointer and the sheet by
 * QPointer, because the user can close the sheet while an answer is pending.
 */
#include "app/settings/account_actions.h"

#include "services/result.h"
#include "support/future_callbacks.h"

#include "account/current_user.h"
#include "account/custom_auth_repo.h"
#include "account/logout_use_case.h"
#include "app/settings/delete_account_dialog.h"
#include "app/settings/quick_settings_sheet.h"
#include "app/settings/sign_out_cleanup.h"
#include "core/app_localizations.h"
#include "core/structured_logger.h"
#include "core/theme_controller.h"
#include "core/theme_tokens.h"
#include "services/auth_token_store.h"
#include "services/network_providers.h"
#include "shell/popups/notices.h"
#include "shell/popups/popup_controller.h"
#include "shell/router.h"

#include <QFutureWatcher>
#include <QPointer>

namespace pelvaro {

namespace {

const LogChannel& log() {
    static const LogChannel channel(QStringLiteral("QuickSettingsSheet"));
    return channel;
}

// Builds the notice by hand so that it can set its own fill. Any level other than success gets the
// "Error" title and the error colour.
void snackBar(ProviderContainer& c, NoticeLevel level, const QString& text) {
    AppNotice n = AppNotice::create(level, text,
                                    level == NoticeLevel::success ? /*% "Success" */ qtTrId("common_success")
                                                                  : /*% "Error" */ qtTrId("common_error"));
    const bool dark = c.read(themeControllerProvider)->brightness() == Brightness::dark;
    // The success fill is read from the light theme even in dark mode; only the error fill follows
    // the current brightness.
    n.fill = level == NoticeLevel::success ? themeToken(Brightness::light, kAppVisualStyle, ThemeToken::schemeTertiary)
                                           : themeToken(dark ? Brightness::dark : Brightness::light, kAppVisualStyle,
                                                        ThemeToken::error);
    NoticeList::add(&c, n);
}

// Closes the sheet when it is still open, then shows the login page either way.
void finishOnLogin(ProviderContainer& c, const QPointer<QuickSettingsSheet>& sheet) {
    // The QPointer reads as null once the sheet is destroyed, so it is tested before the sheet is
    // asked whether it is still shown.
    if (sheet && sheet->isStillShown()) sheet->closeSheet();
    c.read(routerProvider)->go(QStringLiteral("/login"));
}

// Diagnostic step between cleanup and navigation. It reads the two tokens one after the other and
// logs only whether each is present, never its value. Whatever it finds, it goes on to call then,
// so a leftover token does not stop the logout.
void logRemainingTokens(ProviderContainer& c, std::function<void()> then) {
    log().info(QStringLiteral("🔍 Checking if tokens are really deleted..."));
    auto tokens = c.read(authTokenStoreProvider);
    tokens->readAccessToken([tokens, then = std::move(then)](std::optional<QString> access, StorageError) {
        log().info(QStringLiteral("🔍 Remaining accessToken: ") +
                   (access && !access->isEmpty() ? QStringLiteral("still stored") : QStringLiteral("none")));
        tokens->readRefreshToken([then](std::optional<QString> refresh, StorageError) {
            log().info(QStringLiteral("🔍 Remaining refreshToken: ") +
                       (refresh && !refresh->isEmpty() ? QStringLiteral("still stored") : QStringLiteral("none")));
            then();
        });
    });
}

// The container outlives every sheet; the sheet may be gone when answers arrive.
void performLogout(ProviderContainer* c, QPointer<QuickSettingsSheet> sheet) {
    log().info(QStringLiteral("✅ User xác nhận logout, bắt đầu thực hiện"));
    // The catch below covers only what is thrown before call() returns; a callback that runs later
    // is outside this try block.
    try {
        log().info(QStringLiteral("📞 Gọi logoutUseCaseProvider.call()"));
        auto useCase = c->read(logoutUseCaseProvider);
        useCase->call([c, sheet, useCase](Result<Unit> result) {
            log().info(QStringLiteral("📥 LogoutUseCase result: ") +
                       (result.isOk() ? QStringLiteral("ok") : QStringLiteral("failure(") + result.failure().message + ")"));
            // A failed logout stops here: no cleanup and no navigation, and the sheet is left as
            // it was. The message goes through the container, so it appears even when the sheet
            // has gone.
            if (!result.isOk()) {
                const QString message = result.failure().message;
                log().info(QStringLiteral("❌ LogoutUseCase failed: ") + message);
                snackBar(*c, NoticeLevel::error, /*% "Logout failed: " */ qtTrId("app_logout_failed") + message);
                return;
            }
            log().info(QStringLiteral("✅ LogoutUseCase thành công, bắt đầu cleanup"));
            runSignOutCleanup(*c, [c, sheet] {
                logRemainingTokens(*c, [c, sheet] {
                    log().info(QStringLiteral("🚪 Closing bottom sheet"));
                    log().info(QStringLiteral("🎉 Logout hoàn tất thành công!"));
                    log().info(QStringLiteral("🧭 Navigating to /login"));
                    finishOnLogin(*c, sheet);
                });
            });
        });
    } catch (const std::exception& e) {
        const QString error = QString::fromUtf8(e.what());
        log().severe(QStringLiteral("💥 Unexpected error trong _confirmAndLogout: ") + error);
        snackBar(*c, NoticeLevel::error, failureMessage(FailureKind::Unexpected));
    }
}

}  // namespace

void confirmAndLogout(QuickSettingsSheet* sheetView) {
    if (!sheetView) return;
    log().info(QStringLiteral("🚀 _confirmAndLogout bắt đầu"));
    ProviderContainer* c = &sheetView->container();
    QPointer<QuickSettingsSheet> sheet(sheetView);
    const auto user = c->read(currentUserProvider).user();
    auto popups = c->read(popupControllerProvider);
    // With no current user this is false, so the ordinary logout question is asked instead of the
    // guest warning.
    const bool guest = user && user->isGuest;
    QFuture<PopupResult> answer =
        guest ? showConfirmPopup(*popups, sheetView, QStringLiteral("logout_guest_warning_message"),
                                 QStringLiteral("logout_guest_warning_title"), PopupType::warning, PopupStyle::center)
              : showConfirmPopup(*popups, sheetView, QStringLiteral("confirm_logout_message"),
                                 QStringLiteral("confirm_logout_title"), PopupType::confirm, PopupStyle::bottom);
    // The sheet may close before the answer comes, so the callback is tied to the container and
    // holds the sheet only weakly.
    whenResult(answer, c, [c, sheet, guest](PopupResult r) {
        if (r != PopupResult::yes) {
            if (!guest) log().info(QStringLiteral("❌ User không xác nhận logout"));
            return;
        }
        performLogout(c, sheet);
    });
}

// Splits by account type. A guest confirms in a popup and the deletion request is sent from here;
// anyone else, including a missing user, gets the delete dialog, which reports back whether the
// account was deleted.
void confirmAndDeleteAccount(QuickSettingsSheet* sheetView) {
    if (!sheetView) return;
    ProviderContainer* c = &sheetView->container();
    QPointer<QuickSettingsSheet> sheet(sheetView);
    const auto user = c->read(currentUserProvider).user();
    if (!(user && user->isGuest)) {
        // A missing user or an absent e-mail reaches the dialog as an empty string.
        whenResult(showDeleteAccountDialog(*c, sheetView, user ? user->email.value_or(QString()) : QString()), c,
                 [c, sheet](bool deleted) {
                     if (!deleted) return;
                     runSignOutCleanup(*c, [c, sheet] {
                         // The notice is added before the move to the login page. The guest path
                         // below ends without one.
                         snackBar(*c, NoticeLevel::success,
                                  /*% "Account deleted successfully." */ qtTrId("app_account_deleted_successfully"));
                         finishOnLogin(*c, sheet);
                     });
                 });
        return;
    }
    auto popups = c->read(popupControllerProvider);
    whenResult(showConfirmPopup(*popups, sheetView, QStringLiteral("delete_account_confirm_message"),
                              QStringLiteral("delete_account_confirm_title"), PopupType::warning, PopupStyle::bottom),
             c, [c, sheet](PopupResult r) {
                 if (r != PopupResult::yes) return;
                 c->read(authRepositoryProvider)->deleteAccount([c, sheet](Result<Unit> result) {
                     if (!result.isOk()) {
                         // Unlike a failed logout, a failed guest deletion is reported only while
                         // the sheet is still shown.
                         if (sheet && sheet->isStillShown())
                             snackBar(*c, NoticeLevel::error,
                                      /*% "Failed to delete account: " */ qtTrId("app_failed_delete_account") +
                                          result.failure().message);
                         return;
                     }
                     // Cleanup waits for a successful deletion, so after a failure the guest is
                     // not sent to the login page.
                     runSignOutCleanup(*c, [c, sheet] { finishOnLogin(*c, sheet); });
                 });
             });
}

}  // namespace pelvaro
