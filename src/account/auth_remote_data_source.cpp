/*
 * Builds the account requests as JSON bodies, sends them through the ApiClient and turns each
 * outcome into a value or an exception pointer for the caller's callback. Sign-in and registration
 * first collect the device descriptor, which arrives by callback, so their request leaves only
 * after that step. The other calls send their body directly. A failed request is reported as an
 * ApiRequestException, and a sign-in or profile reply that cannot be parsed comes through the same
 * callback as the parser's own exception. Logout alone reports no error.
 */
#include "account/auth_remote_data_source.h"

#include "services/device_identity.h"
#include "services/http_client.h"
#include "services/network_providers.h"

namespace pelvaro {

namespace {

constexpr int kSignInSendMs = 10'000;
constexpr int kSignInReceiveMs = 15'000;
constexpr int kLogoutSendMs = 5'000;
constexpr int kLogoutReceiveMs = 8'000;

// The client's connect limit runs until the request is out, so it is the send limit too.
void limit(ApiRequest& request, int sendMs, int receiveMs) {
    request.connectTimeoutMs = sendMs;
    request.sendTimeoutMs = sendMs;
    request.receiveTimeoutMs = receiveMs;
}

// Joins the non-empty string fields of the error body in the fixed order code, error, message:
// {"code": "E1", "message": "Bad"} gives "E1: Bad". A missing response, a body that is not an
// object and fields of another type add nothing, so the result may be empty.
QString serverDetail(const ApiError& error) {
    if (!error.response || !error.response->data.is_object()) return {};
    const Json& body = error.response->data;
    QStringList parts;
    for (const char* key : {"code", "error", "message"}) {
        const auto it = body.find(key);
        if (it != body.end() && it->is_string() && !it->get<std::string>().empty())
            parts << QString::fromStdString(it->get<std::string>());
    }
    return parts.join(QStringLiteral(": "));
}

}  // namespace

AuthRemoteDataSource::AuthRemoteDataSource(std::shared_ptr<ApiClient> client,
                                           std::shared_ptr<DeviceIdService> deviceIds, PackageInfo package)
    : client_(std::move(client)), deviceIds_(std::move(deviceIds)), package_(std::move(package)) {}

// Status 0 stands for a failure without a response and is left out of the text. With status 401
// and a body code of "E1" the text ends in "401: message (E1)".
std::exception_ptr AuthRemoteDataSource::exceptionOf(const ApiError& error) {
    const int status = error.response ? error.response->status : 0;
    QString text = QStringLiteral("ApiException [%1]").arg(apiErrorKindName(error.kind));
    if (status > 0) text += u' ' + QString::number(status);
    text += QStringLiteral(": ") + error.message;
    if (const QString detail = serverDetail(error); !detail.isEmpty()) text += QStringLiteral(" (") + detail + u')';
    return std::make_exception_ptr(ApiRequestException(text.toStdString(), status));
}

void AuthRemoteDataSource::withDeviceFields(Json body, std::function<void(Json)> done) {
    DescriptorSources sources;
    sources.pushToken = [] { return std::optional<QString>(); };  // no push messaging on this platform
    sources.appVersion = package_.version;
    buildDeviceDescriptor(*deviceIds_, sources, [body, done](Json descriptor) mutable {
        // Copies only these six keys. Null fields are left out, and a key the body already has is
        // overwritten.
        for (const char* key : {"deviceId", "deviceLanguage", "deviceCountry", "fcmToken", "platform", "appVersion"}) {
            const auto it = descriptor.find(key);
            if (it != descriptor.end() && !it->is_null()) body[key] = *it;
        }
        done(body);
    });
}

void AuthRemoteDataSource::postSignIn(const QString& path, Json body, ReplyDone done) {
    // The continuation holds the client itself and not this, so it does not depend on the data
    // source outliving the descriptor step.
    auto client = client_;
    withDeviceFields(std::move(body), [client, path, done](Json full) {
        auto request = ApiClient::makeRequest(QStringLiteral("POST"), path);
        request->body = full;
        limit(*request, kSignInSendMs, kSignInReceiveMs);
        client->send(request, [done](const ApiOutcome& outcome) {
            if (!outcome.ok()) {
                done(std::nullopt, exceptionOf(outcome.error()));
                return;
            }
            // The parse sits inside the try so that a body fromJson rejects by throwing reaches
            // done as an error instead of leaving the client's callback as an exception.
            try {
                const Json& data = outcome.response().data;
                done(AuthReply{AuthResponse::fromJson(data), data}, nullptr);
            } catch (...) {
                done(std::nullopt, std::current_exception());
            }
        });
    });
}

// For calls whose reply body does not matter: only success or failure is passed on. Unlike
// postSignIn it adds no device fields and sets no time limits of its own.
void AuthRemoteDataSource::postPlain(const QString& path, const Json& body, Done done) {
    client_->post(path, body,
                  [done](const ApiOutcome& outcome) { done(outcome.ok() ? nullptr : exceptionOf(outcome.error())); });
}

// Empty e-mail and password are left out rather than sent as empty strings, which is what makes
// the body a guest sign-in. Country and displayName are sent whenever they are set, even if empty,
// while firebaseUid must also be non-empty.
void AuthRemoteDataSource::login(const LoginFields& f, ReplyDone done) {
    Json body = Json::object();
    if (!f.email.isEmpty()) body["email"] = f.email.toStdString();
    if (!f.password.isEmpty()) body["password"] = f.password.toStdString();
    if (f.country) body["country"] = f.country->toStdString();
    if (f.displayName) body["displayName"] = f.displayName->toStdString();
    if (f.firebaseUid && !f.firebaseUid->isEmpty()) body["firebaseUid"] = f.firebaseUid->toStdString();
    postSignIn(QStringLiteral("/api/auth/login"), std::move(body), std::move(done));
}

void AuthRemoteDataSource::registerAccount(const QString& email, const QString& password, const QString& displayName,
                                           const std::optional<QString>& country, ReplyDone done) {
    Json body = Json::object();
    body["email"] = email.toStdString();
    body["password"] = password.toStdString();
    body["displayName"] = displayName.toStdString();
    if (country) body["country"] = country->toStdString();
    postSignIn(QStringLiteral("/api/auth/register"), std::move(body), std::move(done));
}

void AuthRemoteDataSource::forgotPassword(const QString& email, Done done) {
    postPlain(QStringLiteral("/api/auth/forgot-password"), Json{{"email", email.toStdString()}}, std::move(done));
}

void AuthRemoteDataSource::resetPassword(const QString& email, const QString& otp, const QString& newPassword,
                                         Done done) {
    postPlain(
        QStringLiteral("/api/auth/forgot-password/reset"),
        Json{{"email", email.toStdString()}, {"otp", otp.toStdString()}, {"newPassword", newPassword.toStdString()}},
        std::move(done));
}

void AuthRemoteDataSource::changePassword(const QString& currentPassword, const QString& newPassword, Done done) {
    postPlain(QStringLiteral("/api/auth/change-password"),
              Json{{"currentPassword", currentPassword.toStdString()}, {"newPassword", newPassword.toStdString()}},
              std::move(done));
}

void AuthRemoteDataSource::updateProfile(const std::optional<QString>& displayName,
                                         const std::optional<QString>& country, const std::optional<QString>& avatarUrl,
                                         ProfileDone done) {
    // An unset field leaves its key out, while one that is set but empty is sent as an empty
    // string.
    Json body = Json::object();
    if (displayName) body["displayName"] = displayName->toStdString();
    if (country) body["country"] = country->toStdString();
    if (avatarUrl) body["avatarUrl"] = avatarUrl->toStdString();
    client_->patch(QStringLiteral("/api/users/profile"), body, [done](const ApiOutcome& outcome) {
        if (!outcome.ok()) {
            done(std::nullopt, exceptionOf(outcome.error()));
            return;
        }
        try {
            const Json& data = outcome.response().data;
            // find is called only on an object; with any other type the whole reply goes to
            // fromJson. A "profile" that is null counts as absent too.
            const auto it = data.is_object() ? data.find("profile") : data.end();
            const bool nested = data.is_object() && it != data.end() && !it->is_null();
            const Json& source = nested ? *it : data;
            done(ProfileReply{UserProfile::fromJson(source), source}, nullptr);
        } catch (...) {
            done(std::nullopt, std::current_exception());
        }
    });
}

// Without a token done runs before this method returns; otherwise it runs once the request has
// ended, whatever the outcome. Callers must cope with both orders.
void AuthRemoteDataSource::logout(const QString& refreshToken, std::function<void()> done) {
    if (refreshToken.isEmpty()) {
        done();
        return;
    }
    auto request = ApiClient::makeRequest(QStringLiteral("POST"), QStringLiteral("/api/auth/logout"));
    request->body = Json{{"refreshToken", refreshToken.toStdString()}};
    limit(*request, kLogoutSendMs, kLogoutReceiveMs);
    client_->send(request, [done](const ApiOutcome&) { done(); });
}

const Provider<AuthRemoteDataSource> authRemoteDataSourceProvider{
    "authRemoteDataSourceProvider", [](Ref& ref) {
        return std::make_shared<AuthRemoteDataSource>(ref.read(apiClientProvider), ref.read(deviceIdServiceProvider));
    }};

}  // namespace pelvaro
