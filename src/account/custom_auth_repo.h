#pragma once

// The one place where the client signs in, signs up, recovers and changes a
// password, edits the profile on the server, reads the stored profile back as
// a session and signs out. Every operation answers a Result whose failure
// message is already a user-facing text; none throws.

#include "account/account_models.h"
#include "account/auth_remote_data_source.h"
#include "core/provider_container.h"
#include "services/result.h"
#include "services/session_renewal.h"

#include <QObject>
#include <QString>

#include <deque>
#include <functional>
#include <memory>
#include <optional>

namespace pelvaro {

class AppConfigService;
class AuthTokenStore;
class UserStorage;

// What the device saved for the automatic sign-in, read as start-up reads it:
// saved e-mail credentials, else the guest credential (the saved guest id, or
// the stored guest profile's id of an older version).
struct SavedSignIn {
    bool useGuest = true;
    std::optional<QString> guestId;
    QString identifier;
    QString password;
    std::optional<QString> country;
    std::optional<QString> displayName;
    // Nothing was saved at all (no credentials and no stored guest).
    bool nothingSaved = false;

    static SavedSignIn from(const std::optional<Json>& credentials, const std::optional<UserProfile>& storedProfile);
};

class CustomAuthRepo : public QObject {
    Q_OBJECT
public:
    template <class T>
    using Done = std::function<void(Result<T>)>;

    CustomAuthRepo(std::shared_ptr<AuthRemoteDataSource> remote, std::shared_ptr<AuthTokenStore> tokenStore,
                   std::shared_ptr<UserStorage> storage, std::shared_ptr<AppConfigService> config,
                   QObject* parent = nullptr);

    // Sign-ins (login, guestLogin, register) run one at a time, in call order:
    // each starts once the one before it has ended, request and storing included,
    // whatever its caller's own time limit did meanwhile.
    void login(const QString& email, const QString& password, const std::optional<QString>& country,
               Done<LoginResult> done);
    // Without a guest id it sends the stored guest profile's id, so the server
    // signs that guest in again.
    void guestLogin(const std::optional<QString>& country, const std::optional<QString>& displayName,
                    const std::optional<QString>& firebaseUid, Done<LoginResult> done);
    // "register" of the endpoint table; with a guest's token the guest becomes the account.
    void registerAccount(const QString& email, const QString& password, const QString& displayName,
                         const std::optional<QString>& country, Done<LoginResult> done);
    void forgotPassword(const QString& email, Done<Unit> done);
    void resetPassword(const QString& email, const QString& newPassword, const QString& otp, Done<Unit> done);
    // On success the saved credentials of an e-mail sign-in get the new password.
    void changePassword(const QString& currentPassword, const QString& newPassword, Done<Unit> done);
    void updateProfile(const std::optional<QString>& displayName, const std::optional<QString>& countryCode,
                       const std::optional<QString>& avatarUrl, Done<UserSession> done);
    void syncProfile(Done<UserSession> done);
    void deleteAccount(Done<Unit> done);
    // Tells the server (best effort), then clears the tokens and the stored user data.
    void logout(const QString& refreshToken, Done<Unit> done);
    // The silent sign-in of a session the server no longer accepts: the saved
    // credentials (SavedSignIn), through the same queue and storing as login
    // and guestLogin. refused: the server turned the credentials down (a 4xx),
    // or nothing was saved; unreachable: no answer, a server fault or a reply
    // that could not be stored.
    void signInAgain(std::function<void(RenewalOutcome, std::optional<LoginResult>)> done);


    // "[CustomAuthRepo] [<local ISO time>] [<event>] <message>" and " | <meta>" with
    // the meta masked (secrets hidden, e-mail addresses reduced to their domain).
    static void log(const QString& event, const QString& message, const Json& meta = Json());

private:
    using Finish = std::function<void()>;
    using SignInDone = std::function<void(std::optional<LoginResult> result, std::exception_ptr error)>;
    using StoreDone = std::function<void(std::exception_ptr error)>;
    void enqueueSignIn(std::function<void(Finish)> operation);
    void runNextSignIn();
    // Request, then store the reply, then save the credentials.
    void signInWith(const std::function<void(AuthRemoteDataSource::ReplyDone)>& request,
                    std::function<void(const LoginResult&, StoreDone)> saveCredentials, SignInDone done);
    void storeReply(const AuthReply& reply, SignInDone done);

    std::shared_ptr<AuthRemoteDataSource> remote_;
    std::shared_ptr<AuthTokenStore> tokenStore_;
    std::shared_ptr<UserStorage> storage_;
    std::shared_ptr<AppConfigService> config_;
    std::deque<std::function<void(Finish)>> signIns_;
    bool signInRunning_ = false;
};

extern const Provider<CustomAuthRepo> authRepositoryProvider;

}  // namespace pelvaro
