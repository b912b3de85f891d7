/*
 * Replaces a refused token through one silent sign-in and shares its outcome among the waiting
 * callers. A refusal enters at renew, which compares the stored token and parks the callback;
 * start runs the installed sign-in, finish records the outcome and settle answers everyone parked.
 * While renewing_ is set, further refusals join the list, and ended_ blocks renewal until a new
 * sign-in stores a token. fresh_ remembers a renewed token until noteAccepted sees it in use.
 */
#include "services/session_renewal.h"

#include "core/structured_logger.h"
#include "services/auth_token_store.h"
#include "services/network_providers.h"

#include <QPointer>

namespace pelvaro {

namespace {

const LogChannel& renewalLog() {
    static const LogChannel channel(QStringLiteral("SessionRenewal"));
    return channel;
}

}  // namespace

SessionRenewal::SessionRenewal(AuthTokenStore* tokens, QObject* parent) : QObject(parent), tokens_(tokens) {
    // A sign-in that stores a new token opens a new session.
    if (tokens_)
        connect(tokens_, &AuthTokenStore::hasTokenChanged, this, [this](bool has) {
            // A token stored during a silent sign-in must not reopen a session that was ended
            // while it ran, hence the test of renewing_.
            if (has && ended_ && !renewing_) {
                renewalLog().info("A new sign-in: sessions may be renewed again");
                ended_ = false;
            }
        });
}

void SessionRenewal::endSession(const QString& why) {
    if (ended_) return;
    renewalLog().info("Session ended (" + why + "): no silent sign-in until the next sign-in");
    ended_ = true;
}

void SessionRenewal::renew(const QString& staleToken, const QString& cause, std::function<void(bool)> done) {
    if (!done) done = [](bool) {};
    if (!signIn_ || !tokens_) return done(false);
    if (ended_) {
        renewalLog().info("The session is over: no silent sign-in (" + cause + ")");
        return done(false);
    }
    if (renewing_) {
        renewalLog().info("A silent sign-in is under way; " + cause + " waits for it");
        waiting_.push_back(std::move(done));
        return;
    }
    QPointer<SessionRenewal> self(this);
    tokens_->getAccessToken([self, staleToken, cause, done](std::optional<QString> token) {
        if (!self) return done(false);
        // The token arrives through a callback, so another refusal may have started a sign-in
        // since the first check. Without this second look two could run at once.
        if (self->renewing_) {
            self->waiting_.push_back(done);
            return;
        }
        if (!token || token->isEmpty()) {
            renewalLog().info("Signed out meanwhile: no silent sign-in (" + cause + ")");
            return done(false);
        }
        if (*token != staleToken) {
            // An earlier renewal replaced the refused token: the call may go again.
            return done(true);
        }
        // The renewed token was refused with no acceptance noted in between, so another sign-in
        // would likely go round in circles; the session is ended instead.
        if (self->fresh_ && *self->fresh_ == staleToken) {
            renewalLog().warning("The token of the last silent sign-in was refused before any use (" + cause +
                                 "): the session has expired");
            self->fresh_.reset();
            self->endSession(QStringLiteral("the renewed token was refused"));
            done(false);
            emit self->expired();
            return;
        }
        // Parked before the start, because a sign-in may answer within the call and settle must
        // already find this callback.
        self->waiting_.push_back(done);
        self->start(cause);
    });
}

void SessionRenewal::start(const QString& cause) {
    renewing_ = true;
    ++signIns_;
    renewalLog().info("The server refused the session (" + cause + "): signing in again with the saved credentials");
    emit renewalStarted(cause);
    QPointer<SessionRenewal> self(this);
    // Only the first answer counts; a second one, or an exception after an answer, is ignored.
    auto answered = std::make_shared<bool>(false);
    try {
        signIn_([self, answered](RenewalOutcome outcome) {
            if (*answered || !self) return;
            *answered = true;
            self->finish(outcome);
        });
    } catch (...) {
        // A throw before any answer counts as unreachable: the callers get false, but the session
        // stays open for a later try.
        if (!*answered) {
            *answered = true;
            finish(RenewalOutcome::unreachable);
        }
    }
}

void SessionRenewal::finish(RenewalOutcome outcome) {
    renewalLog().info("Silent sign-in ended: " + enumText(outcome));
    if (outcome != RenewalOutcome::renewed) {
        // Cleared before the callers are answered, so one that calls renew again is not parked
        // behind a finished sign-in.
        renewing_ = false;
        if (outcome == RenewalOutcome::refused) endSession(QStringLiteral("the silent sign-in was refused"));
        settle(false);
        if (outcome == RenewalOutcome::refused) emit expired();
        return;
    }
    QPointer<SessionRenewal> self(this);
    // The new token is read back from the store, so the sign-in must have saved it before
    // reporting success. renewing_ stays set during the read, and refusals arriving then still
    // join.
    tokens_->getAccessToken([self](std::optional<QString> token) {
        if (!self) return;
        self->fresh_ = token && !token->isEmpty() ? token : std::nullopt;
        ++self->renewals_;
        self->renewing_ = false;
        self->settle(true);
        emit self->renewed();
    });
}

void SessionRenewal::settle(bool renewed) {
    // The list is emptied before the calls, so a callback that parks a new waiter does not change
    // the vector being walked.
    auto waiting = std::exchange(waiting_, {});
    for (auto& done : waiting) done(renewed);
}

void SessionRenewal::noteAccepted(const QString& token) {
    // Accepting some other token, such as an older one, leaves the mark in place.
    if (fresh_ && *fresh_ == token) fresh_.reset();
}

const Provider<SessionRenewal> sessionRenewalProvider{"sessionRenewalProvider", [](Ref& ref) {
    auto tokens = ref.read(authTokenStoreProvider);
    auto renewal = std::make_shared<SessionRenewal>(tokens.get());
    // Dropping the sign-in releases what it captured, and renew answers false from then on.
    ref.onDispose([renewal, tokens] { renewal->setSignIn({}); });
    return renewal;
}};

}  // namespace pelvaro

#include "moc_session_renewal.cpp"
