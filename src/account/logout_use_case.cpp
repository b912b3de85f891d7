/*
 * Runs the logout as a chain of callbacks: the push deactivation first, then the read of the
 * refresh token, then the repository's logout with that token. Each step starts from the callback
 * of the one before, so the repository is not asked to log out until the push step has ended.
 * Trouble in the push step lets the chain go on, while a storage error or a later exception
 * reaches done as a failure.
 */
#include "account/logout_use_case.h"

#include "account/custom_auth_repo.h"
#include "account/push_token_service.h"
#include "core/structured_logger.h"
#include "services/auth_token_store.h"
#include "services/network_providers.h"

namespace pelvaro {

namespace {

const LogChannel& useCaseLog() {
    static const LogChannel channel(QStringLiteral("LogoutUseCase"));
    return channel;
}

}  // namespace

LogoutUseCase::LogoutUseCase(std::shared_ptr<CustomAuthRepo> repo, std::shared_ptr<AuthTokenStore> tokens,
                             std::shared_ptr<PushTokenService> push)
    : repo_(std::move(repo)), tokens_(std::move(tokens)), push_(std::move(push)) {}

void LogoutUseCase::call(std::function<void(Result<Unit>)> done) {
    useCaseLog().info(QStringLiteral("🔍 LogoutUseCase.call() được gọi"));
    // The callbacks may run after call() has returned, so they hold shared pointers of their own
    // and do not touch this.
    auto repo = repo_;
    auto tokens = tokens_;
    auto fail = [done](const QString& error) {
        useCaseLog().info(QStringLiteral("❌ LogoutUseCase lỗi ngoại lệ: ") + error);
        done(Result<Unit>::err(Failure::server(error)));
    };
    auto afterPush = [repo, tokens, done, fail] {
        try {
            tokens->readRefreshToken([repo, done, fail](std::optional<QString> token, StorageError error) {
                if (error) {
                    fail(*error);
                    return;
                }
                // The outer try does not cover this callback when it runs later, so what the
                // repository throws is caught here.
                try {
                    // A missing token is no error: it is passed as an empty string and the logout
                    // still runs.
                    repo->logout(token.value_or(QString()), [done](Result<Unit> result) {
                        if (!result.isOk()) {
                            useCaseLog().info(QStringLiteral("❌ LogoutUseCaseRepo lỗi: ") + result.failure().message);
                            done(result);
                            return;
                        }
                        useCaseLog().info(QStringLiteral("✅ LogoutUseCase thành công"));
                        done(Result<Unit>::ok({}));
                    });
                } catch (const std::exception& e) {
                    fail(QString::fromUtf8(e.what()));
                }
            });
        } catch (const std::exception& e) {
            fail(QString::fromUtf8(e.what()));
        }
    };
    try {
        // The service calls back after a refused request too, so both outcomes lead on to the
        // token.
        push_->deactivate([afterPush] {
            useCaseLog().info(QStringLiteral("🛑 Push notifications deactivated"));
            afterPush();
        });
    } catch (const std::exception& e) {
        useCaseLog().info(QStringLiteral("⚠️ Failed to deactivate push notifications (continuing): ") +
                          QString::fromUtf8(e.what()));
        afterPush();
    }
}

const Provider<LogoutUseCase> logoutUseCaseProvider{
    "logoutUseCaseProvider", [](Ref& ref) {
        return std::make_shared<LogoutUseCase>(ref.read(authRepositoryProvider), ref.read(authTokenStoreProvider),
                                               ref.read(pushTokenServiceProvider));
    }};

}  // namespace pelvaro
