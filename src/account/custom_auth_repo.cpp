/*
 * Runs the account operations: sign-ins, password changes, profile updates and logout, answered
 * through callbacks. Email, guest, registration and silent sign-ins share one queue, so one ends
 * before the next begins, and they share signInWith, which sends the request, stores the reply
 * through storeReply and then saves credentials for a later silent sign-in. The token store and
 * user storage hold the lasting state; updateProfile and syncProfile work from the profile kept
 * there. Callbacks that need the repository hold a QPointer and check it, while others copy the
 * shared pointers and can finish without it.
 */
#include "account/custom_auth_repo.h"
#include "account/account_providers.h"

#include "account/user_storage.h"
#include "core/app_localizations.h"
#include "core/json_reader.h"
#include "core/log_masking.h"
#include "core/structured_logger.h"
#include "core/text_translator.h"
#include "services/app_config_service.h"
#include "services/auth_token_store.h"
#include "services/network_providers.h"
#include "services/session_state.h"

#include <QDateTime>
#include <QPointer>

namespace pelvaro {

namespace {

// Flattens metadata by recursion: strings lose their JSON quotes, objects become {key: value}, and
// the rest, arrays included, is dumped as JSON. So {"isGuest":true} gives {isGuest: true}, while a
// string inside an array keeps its quotes.
QString metaText(const Json& value) {
    if (value.is_string()) return QString::fromStdString(value.get<std::string>());
    if (value.is_object()) {
        QStringList parts;
        for (auto it = value.begin(); it != value.end(); ++it)
            parts << QString::fromStdString(it.key()) + QStringLiteral(": ") + metaText(it.value());
        return u'{' + parts.join(QStringLiteral(", ")) + u'}';
    }
    return QString::fromStdString(value.dump());
}

// Wraps a storage error so that it travels the same std::exception_ptr path as a failed request;
// outcomeOf later counts such an error as unreachable.
std::exception_ptr storageException(const QString& what, const QString& error) {
    return std::make_exception_ptr(std::runtime_error((what + QStringLiteral(": ") + error).toStdString()));
}

// Keeps the sign-in that just succeeded for the next start's automatic sign-in.
void saveCredentials(UserStorage& storage, const UserStorage::Credentials& credentials,
                     std::function<void(std::exception_ptr)> stored) {
    // The storage answers with a bare bool, so false becomes an exception here; a null pointer
    // means stored, which is what signInWith checks for.
    storage.saveAuthCredentials(credentials, [stored = std::move(stored)](bool ok) {
        stored(ok ? nullptr
                  : storageException(QStringLiteral("saved_auth_credentials"), QStringLiteral("could not be stored")));
    });
}

// Leaves displayName unset; callers that have one, such as registerAccount, add it before saving.
UserStorage::Credentials emailCredentials(const QString& email, const QString& password,
                                          const std::optional<QString>& country) {
    UserStorage::Credentials c;
    c.isGuest = false;
    c.country = country;
    c.loginIdentifier = email;
    c.password = password;
    return c;
}

// Several steps started together; `done` runs once all have reported, with the first error.
class Join {
public:
    // `count` must equal the number of reports that will come and be at least 1, because only a
    // report can bring the counter to zero. Callers keep the shared pointer in their callbacks,
    // which keeps the Join alive until the last answer.
    static std::shared_ptr<Join> of(int count, std::function<void(std::exception_ptr)> done) {
        auto join = std::make_shared<Join>();
        join->remaining_ = count;
        join->done_ = std::move(done);
        return join;
    }
    // Each step calls this once, with null for success. With a count of 3 and the reports null,
    // error A, error B, the counter goes 2, 1, 0 and `done` gets A. The counter is a plain int, so
    // reports must not overlap across threads.
    void report(std::exception_ptr error) {
        if (error && !error_) error_ = error;
        // Emptying done_ before the call rules out a second run and releases what it captured once
        // it has run.
        if (--remaining_ == 0 && done_) std::exchange(done_, nullptr)(error_);
    }

private:
    int remaining_ = 0;
    std::exception_ptr error_;
    std::function<void(std::exception_ptr)> done_;
};

}  // namespace

// `config` may be null, since storeReply checks it; the other three are used without a check and
// must be set.
CustomAuthRepo::CustomAuthRepo(std::shared_ptr<AuthRemoteDataSource> remote, std::shared_ptr<AuthTokenStore> tokenStore,
                               std::shared_ptr<UserStorage> storage, std::shared_ptr<AppConfigService> config,
                               QObject* parent)
    : QObject(parent),
      remote_(std::move(remote)),
      tokenStore_(std::move(tokenStore)),
      storage_(std::move(storage)),
      config_(std::move(config)) {}

// Lambdas that capture no `this` call this too, so it must not come to depend on the state of one
// repository.
void CustomAuthRepo::log(const QString& event, const QString& message, const Json& meta) {
    QString line = QStringLiteral("[CustomAuthRepo] [") + QDateTime::currentDateTime().toString(Qt::ISODateWithMs) +
                   QStringLiteral("] [") + event + QStringLiteral("] ") + message;
    // Masking has to come before flattening: maskSensitive takes the Json with its keys, and
    // metaText leaves only plain text.
    if (!meta.is_null()) line += QStringLiteral(" | ") + metaText(maskSensitive(meta));
    consolePrint(line);
}

// ------------------------------------------------------------- sign-in queue

void CustomAuthRepo::enqueueSignIn(std::function<void(Finish)> operation) {
    // The operation must call its Finish at the end, after a failure too, or the sign-ins behind
    // it never get their turn.
    signIns_.push_back(std::move(operation));
    // With an idle queue the operation starts at once, inside this call; otherwise it waits until
    // the Finish of those before it brings its turn.
    if (!signInRunning_) runNextSignIn();
}

void CustomAuthRepo::runNextSignIn() {
    if (signIns_.empty()) {
        signInRunning_ = false;
        return;
    }
    // Stays true until the queue is found empty, also between a Finish and the queued call that
    // follows it, so a sign-in added in that gap waits instead of starting beside another.
    signInRunning_ = true;
    auto operation = std::move(signIns_.front());
    // Taken off before it runs, since the operation may add further sign-ins to the queue while it
    // is running.
    signIns_.pop_front();
    QPointer<CustomAuthRepo> self(this);
    // Shared by all copies of `finish`, so only the first call moves the queue on; a second one
    // would start another sign-in beside the running one.
    auto ended = std::make_shared<bool>(false);
    Finish finish = [self, ended] {
        if (*ended) return;
        *ended = true;
        // The next one starts from the event loop, never inside the caller's answer.
        if (self)
            QMetaObject::invokeMethod(
                self.data(),
                [self] {
                    if (self) self->runNextSignIn();
                },
                Qt::QueuedConnection);
    };
    try {
        operation(finish);
    } catch (...) {
        // An operation that throws must still release the queue. If it had already called finish,
        // `ended` makes this call do nothing.
        finish();
    }
}

// Three steps in a fixed order: the request, storeReply, then the saveCredentials argument, which
// hides the free function of that name in this body. The first step to fail answers `done` with
// its error and the later ones do not run; the result is handed over only after all three
// succeeded.
void CustomAuthRepo::signInWith(const std::function<void(AuthRemoteDataSource::ReplyDone)>& request,
                                std::function<void(const LoginResult&, StoreDone)> saveCredentials, SignInDone done) {
    QPointer<CustomAuthRepo> self(this);
    request([self, saveCredentials, done](std::optional<AuthReply> reply, std::exception_ptr error) {
        // Once the repository is gone the reply is dropped: nothing is stored and `done` is not
        // called.
        if (!self) return;
        if (error) {
            done(std::nullopt, error);
            return;
        }
        // A call without an error has to carry a reply, as it is dereferenced here.
        self->storeReply(*reply,
                         [saveCredentials, done](std::optional<LoginResult> result, std::exception_ptr storeError) {
                             if (storeError) {
                                 done(std::nullopt, storeError);
                                 return;
                             }
                             saveCredentials(*result, [done, result](std::exception_ptr saveError) {
                                 if (saveError)
                                     done(std::nullopt, saveError);
                                 else
                                     done(result, nullptr);
                             });
                         });
    });
}

// Stores the tokens, the profile and the update time, and answers when all three have reported.
// The secret values are registered ahead of every other step, because the later ones may already
// write to the log.
void CustomAuthRepo::storeReply(const AuthReply& reply, SignInDone done) {
    const AuthResponse& r = reply.response;
    // Tokens and a guest's id open the account: no log line may show them.
    registerSecretValue(r.accessToken);
    registerSecretValue(r.refreshToken);
    if (r.profile.isGuest) registerSecretValue(r.profile.id);
    try {
        // Built before anything is stored: if this throws, the catch below answers and neither
        // tokens nor profile have been written.
        LoginResult result{UserSession::fromProfile(r.profile), TokenPair{r.accessToken, r.refreshToken}, r.quests,
                           r.checkin};
        if (config_) config_->applySignInReply(reply.body);
        // Three reports are due: the token store's, which may come later, and one after each of
        // the two storage calls. If the tokens fail while both storage calls succeed, the counter
        // still reaches 0 and `done` gets the token error.
        auto join = Join::of(3, [done, result](std::exception_ptr error) {
            if (error)
                done(std::nullopt, error);
            else
                done(result, nullptr);
        });
        tokenStore_->setTokens(r.accessToken, r.refreshToken, [join](StorageError error) {
            join->report(error ? storageException(QStringLiteral("Could not store the tokens"), *error) : nullptr);
        });
        storage_->saveUserProfile(r.profile);
        join->report(nullptr);
        storage_->saveLastUpdateTime(UserStorage::nowLocalIso());
        join->report(nullptr);
    } catch (...) {
        // A storage call that threw has skipped its report, so the Join can no longer reach zero
        // and its callback will not answer as well.
        done(std::nullopt, std::current_exception());
    }
}

// ------------------------------------------------------------- sign-ins

void CustomAuthRepo::login(const QString& email, const QString& password, const std::optional<QString>& country,
                           Done<LoginResult> done) {
    QPointer<CustomAuthRepo> self(this);
    // The body runs when the queue reaches this sign-in, possibly long after login has returned,
    // so the arguments are copied into the lambda.
    enqueueSignIn([self, email, password, country, done](Finish finish) {
        if (!self) return finish();
        log(QStringLiteral("login"), QStringLiteral("Starting email login"), Json{{"email", email.toStdString()}});
        auto fail = [done, finish](std::exception_ptr error) {
            log(QStringLiteral("login"), QStringLiteral("Login failed"),
                Json{{"error", errorText(error).toStdString()}});
            // The caller is answered before finish, so it has dealt with this outcome before the
            // next sign-in can start. The success path below keeps the same order.
            done(Result<LoginResult>::err(authFailure(error)));
            finish();
        };
        // Copies of the shared pointers keep both objects alive for the steps below, which may run
        // after the repository is gone.
        auto storage = self->storage_;
        auto remote = self->remote_;
        self->signInWith(
            [remote, email, password, country](AuthRemoteDataSource::ReplyDone answer) {
                remote->login({email, password, country, std::nullopt, std::nullopt}, std::move(answer));
            },
            [storage, email, password, country](const LoginResult&, StoreDone stored) {
                // Reached only after the server accepted the sign-in and the reply was stored, so
                // a mistyped password does not replace credentials that work.
                saveCredentials(*storage, emailCredentials(email, password, country), std::move(stored));
            },
            [done, finish, fail](std::optional<LoginResult> result, std::exception_ptr error) {
                if (error) {
                    fail(error);
                    return;
                }
                log(QStringLiteral("login"), QStringLiteral("Login successful"),
                    Json{{"uid", result->session.id.toStdString()}});
                done(Result<LoginResult>::ok(*result));
                finish();
            });
    });
}

void CustomAuthRepo::guestLogin(const std::optional<QString>& country, const std::optional<QString>& displayName,
                                const std::optional<QString>& firebaseUid, Done<LoginResult> done) {
    QPointer<CustomAuthRepo> self(this);
    enqueueSignIn([self, country, displayName, firebaseUid, done](Finish finish) {
        if (!self) return finish();
        auto fail = [done, finish](const QString& message) {
            log(QStringLiteral("guestLogin"), QStringLiteral("Guest login failed"),
                Json{{"error", message.toStdString()}});
            done(Result<LoginResult>::err(Failure::auth(message)));
            finish();
        };
        // Decided when this sign-in starts, so it sees what an earlier one stored.
        std::optional<QString> uid = firebaseUid && !firebaseUid->isEmpty() ? firebaseUid : std::nullopt;
        std::optional<QString> storedGuestUid;
        // A profile that cannot be read counts as no stored guest, so the sign-in goes on instead
        // of failing.
        try {
            if (const auto stored = self->storage_->loadUserProfile();
                stored && stored->isGuest && !stored->id.isEmpty())
                storedGuestUid = stored->id;
        } catch (...) {
        }
        // The caller's id wins, then the stored guest's, then none. With an empty firebaseUid and
        // a stored guest "g1", the request carries "g1".
        if (!uid) uid = storedGuestUid;
        log(QStringLiteral("guestLogin"), QStringLiteral("Starting guest login"),
            Json{{"country", strictjson::textOrNull(country)}, {"hasFirebaseUid", uid.has_value()}});
        auto storage = self->storage_;
        auto remote = self->remote_;
        self->signInWith(
            [remote, country, displayName, uid](AuthRemoteDataSource::ReplyDone answer) {
                // A guest uses the same login call as an email user, with an empty email and
                // password and the id in the last place.
                remote->login({QString(), QString(), country, displayName, uid}, std::move(answer));
            },
            [storage, country, displayName](const LoginResult& result, StoreDone stored) {
                UserStorage::Credentials c;
                // The reply, not the call, decides whether this is a guest. Only a guest session's
                // id is saved, and it is the one the server returned, which may differ from the
                // one sent.
                c.isGuest = result.session.isGuest;
                c.country = country;
                c.displayName = displayName;
                if (result.session.isGuest) c.firebaseUid = result.session.id;
                saveCredentials(*storage, c, std::move(stored));
            },
            [done, finish, fail, uid, storedGuestUid](std::optional<LoginResult> result, std::exception_ptr error) {
                if (error) {
                    // Request, time-out and parsing errors keep their text; program faults say so.
                    fail(isProgramFault(error) ? /*% "Guest login error: " */ qtTrId("account_guest_login_error") + errorText(error)
                                               : errorText(error));
                    return;
                }
                const UserSession& s = result->session;
                log(QStringLiteral("guestLogin"), QStringLiteral("Guest login successful"),
                    Json{{"uid", s.id.toStdString()},
                         {"isGuest", s.isGuest},
                         {"sentFirebaseUid", strictjson::textOrNull(uid)},
                         {"storedGuestUid", strictjson::textOrNull(storedGuestUid)}});
                done(Result<LoginResult>::ok(*result));
                finish();
            });
    });
}

// Takes its turn in the sign-in queue like login, because a successful registration also signs in:
// its reply goes through storeReply and replaces the stored tokens and profile.
void CustomAuthRepo::registerAccount(const QString& email, const QString& password, const QString& displayName,
                                     const std::optional<QString>& country, Done<LoginResult> done) {
    QPointer<CustomAuthRepo> self(this);
    enqueueSignIn([self, email, password, displayName, country, done](Finish finish) {
        if (!self) return finish();
        log(QStringLiteral("register"), QStringLiteral("Starting registration"), Json{{"email", email.toStdString()}});
        auto fail = [done, finish](std::exception_ptr error) {
            log(QStringLiteral("register"), QStringLiteral("Registration failed"),
                Json{{"error", errorText(error).toStdString()}});
            done(Result<LoginResult>::err(authFailure(error)));
            finish();
        };
        auto storage = self->storage_;
        auto remote = self->remote_;
        self->signInWith(
            [remote, email, password, displayName, country](AuthRemoteDataSource::ReplyDone answer) {
                remote->registerAccount(email, password, displayName, country, std::move(answer));
            },
            [storage, email, password, displayName, country](const LoginResult&, StoreDone stored) {
                UserStorage::Credentials c = emailCredentials(email, password, country);
                // Saved beside the email and password so that signInAgain can carry the name on.
                c.displayName = displayName;
                saveCredentials(*storage, c, std::move(stored));
            },
            [done, finish, fail](std::optional<LoginResult> result, std::exception_ptr error) {
                if (error) {
                    fail(error);
                    return;
                }
                log(QStringLiteral("register"), QStringLiteral("Registration successful"),
                    Json{{"uid", result->session.id.toStdString()}});
                done(Result<LoginResult>::ok(*result));
                finish();
            });
    });
}

// ------------------------------------------------------------- passwords

void CustomAuthRepo::forgotPassword(const QString& email, Done<Unit> done) {
    log(QStringLiteral("forgotPassword"), QStringLiteral("Starting forgot password"),
        Json{{"email", email.toStdString()}});
    // Needs no turn in the sign-in queue, as it touches neither the tokens nor the stored profile.
    remote_->forgotPassword(email, [done](std::exception_ptr error) {
        done(error ? Result<Unit>::err(authFailure(error)) : Result<Unit>::ok({}));
    });
}

void CustomAuthRepo::resetPassword(const QString& email, const QString& newPassword, const QString& otp,
                                   Done<Unit> done) {
    log(QStringLiteral("resetPassword"), QStringLiteral("Starting reset password"),
        Json{{"email", email.toStdString()}});
    // The data source takes otp before newPassword, the reverse of this method's order. Both are
    // text, so a swap would still compile.
    remote_->resetPassword(email, otp, newPassword, [done](std::exception_ptr error) {
        done(error ? Result<Unit>::err(authFailure(error)) : Result<Unit>::ok({}));
    });
}

void CustomAuthRepo::changePassword(const QString& currentPassword, const QString& newPassword, Done<Unit> done) {
    log(QStringLiteral("changePassword"), QStringLiteral("Starting password change"));
    auto storage = storage_;
    remote_->changePassword(currentPassword, newPassword, [storage, newPassword, done](std::exception_ptr error) {
        // If the server refuses the change, the saved credentials stay as they are, so they keep
        // the password that is still valid.
        if (error) {
            done(Result<Unit>::err(authFailure(error)));
            return;
        }
        // The next automatic sign-in uses the saved credentials: they must hold the new password.
        storage->loadSavedCredentials([storage, newPassword, done](std::optional<Json> saved) {
            // Read as the silent sign-in reads them: a flag of another type must not throw here.
            const Json& fields = strictjson::fields(saved ? &*saved : nullptr);
            // Only the text "true" marks a guest. A missing flag or any other text does not, and
            // then the identifier decides.
            const bool savedAsGuest = strictjson::textOfAny(fields, {"isGuest"}) == QStringLiteral("true");
            const QString identifier = strictjson::looseText(fields, {"loginIdentifier"}).value_or(QString());
            const bool emailSignIn = !savedAsGuest && !identifier.isEmpty();
            // Guest credentials, and ones without an identifier, have no email password to
            // replace, so nothing is written and the change counts as done.
            if (!emailSignIn) {
                done(Result<Unit>::ok({}));
                return;
            }
            // Built afresh rather than edited, so each field to keep has to be copied over from
            // the saved ones.
            UserStorage::Credentials c;
            c.isGuest = false;
            c.loginIdentifier = identifier;
            c.password = newPassword;
            c.country = strictjson::looseText(fields, {"country"});
            c.displayName = strictjson::looseText(fields, {"displayName"});
            storage->saveAuthCredentials(c, [done](bool ok) {
                // The server already has the new password, so a failed save is only logged and the
                // caller still gets success.
                if (!ok) log(QStringLiteral("changePassword"), QStringLiteral("Saved credentials not updated"));
                done(Result<Unit>::ok({}));
            });
        });
    });
}

// ------------------------------------------------------------- profile

void CustomAuthRepo::updateProfile(const std::optional<QString>& displayName, const std::optional<QString>& countryCode,
                                   const std::optional<QString>& avatarUrl, Done<UserSession> done) {
    const QString event = QStringLiteral("updateProfile");
    log(event, QStringLiteral("Starting profile update"),
        Json{{"displayName", strictjson::textOrNull(displayName)},
             {"countryCode", strictjson::textOrNull(countryCode)},
             {"avatarUrl", strictjson::textOrNull(avatarUrl)}});
    auto fail = [event, done](std::exception_ptr error) {
        log(event, QStringLiteral("Profile update failed"), Json{{"error", errorText(error).toStdString()}});
        done(Result<UserSession>::err(authFailure(error)));
    };
    // Read before the request, so the merge below works on the profile as it was when the call
    // began. Without one there is nothing to merge into, and no request is sent.
    std::optional<UserProfile> stored;
    try {
        stored = storage_->loadUserProfile();
    } catch (...) {
        fail(std::current_exception());
        return;
    }
    if (!stored) {
        log(event, QStringLiteral("Profile update failed"), Json{{"error", "no stored profile"}});
        done(Result<UserSession>::err(Failure::worded(FailureKind::Auth, [](bool vi) {
            return translatedText(/*% "No profile found to update" */ QT_TRID_NOOP("account_no_profile_found_update"), vi);
        })));
        return;
    }
    auto storage = storage_;
    remote_->updateProfile(
        displayName, countryCode, avatarUrl,
        [storage, stored, displayName, countryCode, avatarUrl, event, done, fail](std::optional<ProfileReply> reply,
                                                                                  std::exception_ptr error) {
            if (error) {
                fail(error);
                return;
            }
            try {
                // A reply with an id is taken as the whole profile and replaces the stored one.
                // Without an id, the stored profile is the base and only the fields that came are
                // laid over it.
                UserProfile result = reply->profile;
                if (result.id.isEmpty()) {
                    // The reply did not carry the profile: what it sent wins, then what
                    // this call changed (the server accepted it), then what is stored.
                    const UserProfile& r = reply->profile;
                    const Json& source = reply->source;
                    // Asks the raw reply whether a country was sent, under either key and not
                    // null, so that a countryCode present only in the parsed profile does not beat
                    // the caller's. If the call passed "VN" and the reply names no country, the
                    // result is "VN".
                    const bool sentCountry =
                        source.is_object() && ((source.contains("countryCode") && !source["countryCode"].is_null()) ||
                                               (source.contains("country") && !source["country"].is_null()));
                    result = *stored;
                    if (!r.username.isEmpty()) result.username = r.username;
                    if (!r.email.isEmpty()) result.email = r.email;
                    if (sentCountry && !r.countryCode.isEmpty())
                        result.countryCode = r.countryCode;
                    else if (countryCode && !countryCode->isEmpty())
                        result.countryCode = *countryCode;
                    // An optional that is set wins even when its text is empty, unlike username
                    // and email above, where empty counts as not sent.
                    if (r.displayName)
                        result.displayName = r.displayName;
                    else if (displayName)
                        result.displayName = displayName;
                    if (r.shortId) result.shortId = r.shortId;
                    if (r.language) result.language = r.language;
                    if (r.ratings) result.ratings = r.ratings;
                    result.avatarUrl = r.avatarUrl ? r.avatarUrl : avatarUrl ? avatarUrl : stored->avatarUrl;
                }
                // Applies only when this call passed a picture and the result is a web address. An
                // address that already holds a '?' gets "&v=" and the current milliseconds, any
                // other gets "?v=". The stored picture of an update without avatarUrl stays
                // unchanged.
                if (avatarUrl && result.avatarUrl && result.avatarUrl->startsWith(QLatin1String("http"))) {
                    // A new picture under the same address: make every cache fetch it again.
                    const QChar joiner = result.avatarUrl->contains(u'?') ? u'&' : u'?';
                    result.avatarUrl = *result.avatarUrl + joiner + QStringLiteral("v=") +
                                       QString::number(QDateTime::currentMSecsSinceEpoch());
                }
                // Made from the finished result, the same object that is stored next, so the
                // caller's session and the stored profile agree.
                const UserSession session = UserSession::fromProfile(result);
                storage->saveUserProfile(result);
                log(event, QStringLiteral("Profile updated and merged successfully"),
                    Json{{"uid", session.id.toStdString()}, {"avatar", strictjson::textOrNull(session.avatarUrl)}});
                done(Result<UserSession>::ok(session));
            } catch (...) {
                fail(std::current_exception());
            }
        });
}

// Sends no request: it reads the stored profile and answers before it returns. An unreadable
// profile is treated like a missing one and gives a Server failure, whereas updateProfile reports
// the read error itself.
void CustomAuthRepo::syncProfile(Done<UserSession> done) {
    log(QStringLiteral("syncProfile"), QStringLiteral("Syncing profile from storage"));
    std::optional<UserProfile> stored;
    try {
        stored = storage_->loadUserProfile();
    } catch (...) {
    }
    if (!stored) {
        done(Result<UserSession>::err(Failure::worded(FailureKind::Server, [](bool vi) {
            return translatedText(/*% "No cached profile found" */ QT_TRID_NOOP("account_no_cached_profile_found"), vi);
        })));
        return;
    }
    done(Result<UserSession>::ok(UserSession::fromProfile(*stored)));
}

void CustomAuthRepo::deleteAccount(Done<Unit> done) {
    // Answers with a failure straight away; no request is sent and nothing stored is touched.
    done(Result<Unit>::err(Failure::worded(FailureKind::Auth, [](bool vi) {
        return translatedText(/*% "Deleting an account is not supported in this version yet" */ QT_TRID_NOOP("account_deleting_account_not_supported_version"), vi);
    })));
}

// ------------------------------------------------------------- silent sign-in

namespace {

// Statuses 400 to 499 count as refused; other statuses and all other exceptions, storage failures
// included, count as unreachable. So 401 gives refused and 503 gives unreachable. `error` must not
// be null, since rethrowing a null pointer is undefined behaviour.
RenewalOutcome outcomeOf(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const ApiRequestException& e) {
        return e.status() >= 400 && e.status() < 500 ? RenewalOutcome::refused : RenewalOutcome::unreachable;
    } catch (...) {
    }
    return RenewalOutcome::unreachable;
}

}  // namespace

// Chooses between email and guest sign-in. Email needs both an identifier and a password, and a
// guest flag that is not "true"; anything less falls back to guest. An identifier with an empty
// password therefore gives useGuest.
SavedSignIn SavedSignIn::from(const std::optional<Json>& credentials, const std::optional<UserProfile>& profile) {
    SavedSignIn s;
    // Taken only from a guest's profile, so the id of an email account's profile is not used as a
    // guest id.
    const std::optional<QString> legacyGuestId =
        profile && profile->isGuest && !profile->id.isEmpty() ? std::optional<QString>(profile->id) : std::nullopt;
    if (!credentials || !credentials->is_object()) {
        s.useGuest = true;
        s.guestId = legacyGuestId;
        // True when there are neither credentials nor a guest profile; signInAgain then stops
        // before any request. Saved credentials do not set it, even if they hold no id.
        s.nothingSaved = !legacyGuestId;
        return s;
    }
    const Json& saved = *credentials;
    const bool isGuest = strictjson::textOfAny(saved, {"isGuest"}) == QStringLiteral("true");
    s.identifier = strictjson::textOfAny(saved, {"loginIdentifier"}).value_or(QString());
    s.password = strictjson::textOfAny(saved, {"password"}).value_or(QString());
    s.useGuest = isGuest || s.identifier.isEmpty() || s.password.isEmpty();
    s.guestId = strictjson::textOfAny(saved, {"firebaseUid"});
    // An id saved with the credentials comes first; the guest profile's id only fills the gap.
    if (!s.guestId) s.guestId = legacyGuestId;
    s.country = strictjson::textOfAny(saved, {"country"});
    s.displayName = strictjson::textOfAny(saved, {"displayName"});
    return s;
}

// Loads the saved credentials and the profile, lets SavedSignIn::from choose the kind of sign-in,
// and then queues it with the others. The caller gets renewed with the result, or refused or
// unreachable without one.
void CustomAuthRepo::signInAgain(std::function<void(RenewalOutcome, std::optional<LoginResult>)> done) {
    const QString event = QStringLiteral("signInAgain");
    QPointer<CustomAuthRepo> self(this);
    storage_->loadSavedCredentials([self, event, done](std::optional<Json> credentials) {
        if (!self) return done(RenewalOutcome::unreachable, std::nullopt);
        std::optional<UserProfile> profile;
        // The profile only supplies a fallback guest id, so failing to read it does not stop the
        // sign-in.
        try {
            profile = self->storage_->loadUserProfile();
        } catch (...) {
        }
        const SavedSignIn saved = SavedSignIn::from(credentials, profile);
        if (saved.nothingSaved) {
            log(event, QStringLiteral("Nothing saved to sign in with"));
            return done(RenewalOutcome::refused, std::nullopt);
        }
        log(event, QStringLiteral("Signing in again"),
            Json{{"guest", saved.useGuest}, {"hasGuestId", saved.guestId.has_value()}});
        // The shared end of both kinds of sign-in: it answers the caller and then calls finish.
        // Each path through the queued operation has to reach it, or the queue would stay blocked.
        auto finishWith = [event, done](Finish finish, std::optional<LoginResult> result, std::exception_ptr error) {
            if (error) {
                const RenewalOutcome outcome = outcomeOf(error);
                log(event, QStringLiteral("Silent sign-in failed"),
                    Json{{"error", errorText(error).toStdString()}, {"outcome", enumName(outcome).toStdString()}});
                done(outcome, std::nullopt);
            } else {
                log(event, QStringLiteral("Silent sign-in successful"), Json{{"uid", result->session.id.toStdString()}});
                done(RenewalOutcome::renewed, result);
            }
            finish();
        };
        self->enqueueSignIn([self, saved, finishWith](Finish finish) {
            if (!self) {
                // A runtime_error is not an ApiRequestException, so outcomeOf turns this into
                // unreachable and the saved credentials do not count as refused.
                finishWith(finish, std::nullopt,
                           std::make_exception_ptr(std::runtime_error("the auth repository is gone")));
                return;
            }
            auto storage = self->storage_;
            auto remote = self->remote_;
            if (saved.useGuest) {
                self->signInWith(
                    [remote, saved](AuthRemoteDataSource::ReplyDone answer) {
                        remote->login({QString(), QString(), saved.country, saved.displayName, saved.guestId},
                                      std::move(answer));
                    },
                    [storage, saved](const LoginResult& result, StoreDone stored) {
                        UserStorage::Credentials c;
                        // As in guestLogin, the returned session decides what is saved, and a
                        // guest's id is replaced by the one the server sent back.
                        c.isGuest = result.session.isGuest;
                        c.country = saved.country;
                        c.displayName = saved.displayName;
                        if (result.session.isGuest) c.firebaseUid = result.session.id;
                        saveCredentials(*storage, c, std::move(stored));
                    },
                    [finish, finishWith](std::optional<LoginResult> result, std::exception_ptr error) {
                        finishWith(finish, std::move(result), error);
                    });
                return;
            }
            self->signInWith(
                [remote, saved](AuthRemoteDataSource::ReplyDone answer) {
                    remote->login({saved.identifier, saved.password, saved.country, std::nullopt, std::nullopt},
                                  std::move(answer));
                },
                [storage, saved](const LoginResult&, StoreDone stored) {
                    UserStorage::Credentials c = emailCredentials(saved.identifier, saved.password, saved.country);
                    // The request above sends no display name, so the name is carried over from
                    // the old credentials; otherwise this rewrite would lose it.
                    c.displayName = saved.displayName;
                    saveCredentials(*storage, c, std::move(stored));
                },
                [finish, finishWith](std::optional<LoginResult> result, std::exception_ptr error) {
                    finishWith(finish, std::move(result), error);
                });
        });
    });
}

// ------------------------------------------------------------- logout

void CustomAuthRepo::logout(const QString& refreshToken, Done<Unit> done) {
    const QString event = QStringLiteral("logout");
    log(event, QStringLiteral("Starting logout"));
    // The steps below hold the token store and the storage themselves, so a logout under way does
    // not depend on the repository staying alive.
    auto tokens = tokenStore_;
    auto storage = storage_;
    // The answer carries no error, so the tokens are cleared whatever became of the request.
    remote_->logout(refreshToken, [event, tokens, storage, done] {
        tokens->clear([event, storage, done](StorageError error) {
            // Tokens that could not be cleared make the logout fail here, before clearAll has
            // touched the user storage.
            if (error) {
                log(event, QStringLiteral("Logout failed"), Json{{"error", error->toStdString()}});
                done(Result<Unit>::err(Failure::auth(*error)));
                return;
            }
            // The flag is ignored: with the tokens gone, the logout counts as successful.
            storage->clearAll([event, done](bool) {
                log(event, QStringLiteral("Logout successful"));
                done(Result<Unit>::ok({}));
            });
        });
    });
}

// ------------------------------------------------------------- entries

namespace {

// The re-sync the server connection runs when the server comes back.
class AuthRepoProfileSync : public ProfileSync {
public:
    // Shares ownership, so the repository lives at least as long as this object.
    explicit AuthRepoProfileSync(std::shared_ptr<CustomAuthRepo> repo) : repo_(std::move(repo)) {}
    void syncProfile(std::function<void(Result<Unit>)> done) override {
        repo_->syncProfile([done](Result<UserSession> result) {
            // The interface asks only whether the sync worked, so the session is dropped and a
            // failure is passed on unchanged.
            done(result.isOk() ? Result<Unit>::ok({}) : Result<Unit>::err(result.failure()));
        });
    }

private:
    std::shared_ptr<CustomAuthRepo> repo_;
};

}  // namespace

const Provider<CustomAuthRepo> authRepositoryProvider{
    "authRepositoryProvider", [](Ref& ref) {
        // No parent is passed: the shared pointer owns the repository, and a QObject parent would
        // delete it as well.
        return std::make_shared<CustomAuthRepo>(ref.read(authRemoteDataSourceProvider),
                                                ref.read(authTokenStoreProvider), ref.read(userStorageProvider),
                                                ref.read(appConfigServiceProvider));
    }};

// Makes profileSyncProvider deliver the class above, built on the repository from
// authRepositoryProvider rather than on one of its own.
Override accountProfileSync() {
    return profileSyncProvider.overrideWith([](Ref& ref) -> std::shared_ptr<ProfileSync> {
        return std::make_shared<AuthRepoProfileSync>(ref.read(authRepositoryProvider));
    });
}

}  // namespace pelvaro

#include "moc_custom_auth_repo.cpp"
