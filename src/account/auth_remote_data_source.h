#pragma once

// The REST requests of the "/api/auth/" endpoints and the profile endpoint.

#include "account/account_models.h"
#include "core/provider_container.h"
#include "services/app_version.h"

#include <QString>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace pelvaro {

class ApiClient;
class DeviceIdService;
struct ApiError;

// A sign-in or registration reply: the record and the body it was read from
// (the app configuration takes the body as it came).
struct AuthReply {
    AuthResponse response;
    Json body;
};

// A profile update's answer: the profile and the object it was read from (to
// tell which fields the server sent).
struct ProfileReply {
    UserProfile profile;
    Json source;
};

class AuthRemoteDataSource {
public:
    // A null error is success.
    using Done = std::function<void(std::exception_ptr error)>;
    using ReplyDone = std::function<void(std::optional<AuthReply> reply, std::exception_ptr error)>;
    using ProfileDone = std::function<void(std::optional<ProfileReply> reply, std::exception_ptr error)>;

    AuthRemoteDataSource(std::shared_ptr<ApiClient> client, std::shared_ptr<DeviceIdService> deviceIds,
                         PackageInfo package = PackageInfo::current());

    struct LoginFields {
        QString email;
        QString password;
        std::optional<QString> country;
        std::optional<QString> displayName;
        std::optional<QString> firebaseUid;
    };
    // E-mail sign-in, or a guest sign-in without e-mail and password.
    void login(const LoginFields& fields, ReplyDone done);
    // POST "/api/auth/register" ("register" is a C++ keyword).
    void registerAccount(const QString& email, const QString& password, const QString& displayName,
                         const std::optional<QString>& country, ReplyDone done);
    void forgotPassword(const QString& email, Done done);
    void resetPassword(const QString& email, const QString& otp, const QString& newPassword, Done done);
    void changePassword(const QString& currentPassword, const QString& newPassword, Done done);
    // The reply's "profile" when it has one, else the whole reply, read as a profile.
    void updateProfile(const std::optional<QString>& displayName, const std::optional<QString>& country,
                       const std::optional<QString>& avatarUrl, ProfileDone done);
    // Tells the server to revoke the refresh token; sends nothing for an empty
    // one; never fails (errors are dropped).
    void logout(const QString& refreshToken, std::function<void()> done);

    // The exception a failed call raises: its text form carries the status and the server's error code.
    static std::exception_ptr exceptionOf(const ApiError& error);

private:
    void withDeviceFields(Json body, std::function<void(Json)> done);
    void postSignIn(const QString& path, Json body, ReplyDone done);
    void postPlain(const QString& path, const Json& body, Done done);

    std::shared_ptr<ApiClient> client_;
    std::shared_ptr<DeviceIdService> deviceIds_;
    PackageInfo package_;
};

extern const Provider<AuthRemoteDataSource> authRemoteDataSourceProvider;

}  // namespace pelvaro
