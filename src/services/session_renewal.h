#pragma once

// A session the server no longer accepts (a REST 401 on a call that carried a
// token, or the socket's "auth_error"): one silent sign-in with what the
// device saved, shared by every failure that comes meanwhile. The sign-in
// itself belongs to the account layer, which installs it; without one nothing
// is renewed and the refusal stands. A session the server ended on purpose (a
// kick, "session_terminated") is never renewed.

#include "core/enums.h"
#include "core/provider_container.h"

#include <QObject>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace pelvaro {

class AuthTokenStore;

// How a silent sign-in ended: new tokens stored; the server refused the saved
// credentials (the session is over); or no answer (the session is kept, the
// failed calls fail, the next refusal tries again).
PELVARO_ENUM(RenewalOutcome, renewed, refused, unreachable)

class SessionRenewal : public QObject {
    Q_OBJECT
public:
    using SignIn = std::function<void(std::function<void(RenewalOutcome)> done)>;

    explicit SessionRenewal(AuthTokenStore* tokens, QObject* parent = nullptr);

    void setSignIn(SignIn signIn) { signIn_ = std::move(signIn); }
    bool canRenew() const { return bool(signIn_) && !ended_; }
    // The session is over (the server ended it on purpose, or the renewal was
    // refused): nothing is renewed until a sign-in stores a new token.
    void endSession(const QString& why);
    bool sessionEnded() const { return ended_; }

    // The server refused `staleToken` (`cause` is for the log). done(true) once a
    // newer token is stored, so the refused call may be made once more: at once
    // when another renewal already replaced it, else after the one sign-in that
    // every refusal arriving meanwhile shares. done(false) when no renewal
    // happened; a refused sign-in also emits `expired`. A token this renewal
    // handed out that is refused before the server ever accepted it counts as
    // a refused sign-in (the server takes the credentials but not its tokens).
    void renew(const QString& staleToken, const QString& cause, std::function<void(bool renewed)> done);
    // The server accepted the token (a welcome, a successful call).
    void noteAccepted(const QString& token);

    bool isRenewing() const { return renewing_; }
    int signInCount() const { return signIns_; }
    int renewedCount() const { return renewals_; }

signals:
    void renewalStarted(const QString& cause);
    void renewed();
    // The new sign-in was refused too: the session is over.
    void expired();

private:
    void start(const QString& cause);
    void finish(RenewalOutcome outcome);
    void settle(bool renewed);

    AuthTokenStore* tokens_;
    SignIn signIn_;
    bool ended_ = false;
    bool renewing_ = false;
    std::vector<std::function<void(bool)>> waiting_;
    std::optional<QString> fresh_;  // the last renewal's token, until the server accepts it
    int signIns_ = 0;
    int renewals_ = 0;
};

extern const Provider<SessionRenewal> sessionRenewalProvider;

}  // namespace pelvaro
