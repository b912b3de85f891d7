/*
 * Decides the route the app opens on and hands it to the provider as an InitResult. Creating the
 * provider's entry queues a run in InitializerRuns, which starts the next run when the current one
 * reports that it has finished. A run gathers five start-up answers side by side; the last to
 * arrive leads through the version check to the sign-in. The sign-in ends on "/" or "/login", and
 * a second version check can still replace that with "/force-update". Runs share the remembered
 * sign-in and the skip flag through InitializerRuns, and finish() resolves the future before it
 * frees the queue.
 */
#include "app/startup/initializer.h"

#include "account/current_user.h"
#include "account/custom_auth_repo.h"
#include "account/user_storage.h"
#include "app/startup/startup_timing.h"
#include "core/log_fields.h"
#include "core/structured_logger.h"
#include "services/app_config_service.h"
#include "services/app_version.h"
#include "services/network_providers.h"
#include "services/server_state.h"
#include "services/server_time_sync.h"
#include "services/session_state.h"
#include "services/ws_auto_connector.h"
#include "services/ws_providers.h"
#include "telemetry/startup_telemetry.h"

#include <QPointer>
#include <QPromise>
#include <QTimer>

#include <nlohmann/json.hpp>

namespace pelvaro {

QString firebaseStatusText(int status) {
    switch (FirebaseStartupStatus(status)) {
        case FirebaseStartupStatus::initializing: return QStringLiteral("initializing");
        case FirebaseStartupStatus::ready: return QStringLiteral("ready");
        case FirebaseStartupStatus::timedOut: return QStringLiteral("timed_out");
        case FirebaseStartupStatus::failed: return QStringLiteral("failed");
    }
    // Reached when the int matches none of the four enumerators, since the cast above does not
    // check its range.
    return QStringLiteral("initializing");
}

namespace {

const StructuredLogger& initLog(ProviderContainer& c) { return *c.read(loggerProvider(QStringLiteral("Initializer"))); }

LogFields initFields(Json meta = Json::object()) {
    LogFields fields;
    fields.feature = QStringLiteral("init");
    fields.meta = std::move(meta);
    return fields;
}

}  // namespace

// With nothing under way the run starts inside this call, so its code can execute before enqueue
// returns.
void InitializerRuns::enqueue(Run run) {
    queue_.push_back(std::move(run));
    if (!running_) runNext();
}

// Takes one run at a time and goes on when that run calls its finished callback. With A and B
// queued, B starts inside A's finished(); a run that does not call it keeps the later ones
// waiting.
void InitializerRuns::runNext() {
    if (queue_.empty()) {
        running_ = false;
        return;
    }
    running_ = true;
    // Moved out and popped before the call, because a run may finish at once and re-enter runNext,
    // which changes the queue.
    Run run = std::move(queue_.front());
    queue_.pop_front();
    // Makes finished() count once per run; a second call would otherwise start another run beside
    // the one already under way.
    auto settled = std::make_shared<bool>(false);
    run([this, settled] {
        if (*settled) return;
        *settled = true;
        runNext();
    });
}

// Each creation of the entry has its own promise and keeps the analytics state it was created
// with, so a run that waited in the queue still works with that state.
const FutureProvider<InitResult> initializerProvider{"initializerProvider", [](Ref& ref) {
    const FirebaseStartupState firebase = ref.watch(firebaseStartupProvider);
    QPointer<ProviderContainer> container(&ref.container());
    auto runs = ref.read(initializerRunsProvider);
    auto promise = std::make_shared<QPromise<InitResult>>();
    promise->start();
    QFuture<InitResult> future = promise->future();
    // Started from the event loop, not inside the entry's creation.
    QTimer::singleShot(0, container.data(), [container, runs, firebase, promise] {
        runs->enqueue([container, firebase, promise](std::function<void()> finished) {
            // The container can go away while the run waits. The promise is then finished without
            // a result, and finished() is still called so that the queue moves on.
            if (!container) {
                promise->finish();
                finished();
                return;
            }
            // Has to be owned by a shared_ptr, as run() calls shared_from_this(). The pending
            // callbacks keep the object alive after this local pointer is gone.
            auto run = std::make_shared<Initializer>(*container, firebase, [promise, finished](InitResult result) {
                promise->addResult(result);
                promise->finish();
                finished();
            });
            run->run();
        });
    });
    return future;
}};

struct Initializer::Loaded {
    // One for each answer awaited: health, local data flag, credentials, profile and config cache.
    int pending = 5;
    bool live = false;
    bool healthSettled = false;
    bool hasLocalData = false;
    std::optional<Json> credentials;
    std::optional<UserProfile> profile;
};

Initializer::Initializer(ProviderContainer& container, FirebaseStartupState firebase,
                         std::function<void(InitResult)> done)
    : container_(container), firebase_(std::move(firebase)), done_(std::move(done)) {}

// Starts the five loads and returns without waiting for the slow ones. Each load must count down
// exactly once, also when it fails, or afterPhase1 would not be reached.
void Initializer::run() {
    stopwatch_.start();
    initLog(container_).info(QStringLiteral("bootstrap_start"), initFields());
    container_.read(startupTelemetryProvider)->mark(QStringLiteral("app_init_begin"),
                                                    firebaseStatusText(int(firebase_.status)));
    auto self = shared_from_this();
    auto loaded = std::make_shared<Loaded>();
    auto oneDone = [self, loaded] {
        if (--loaded->pending == 0) self->afterPhase1(loaded);
    };
    const StartupTiming timing = container_.read(startupTimingProvider);
    QPointer<ProviderContainer> guard(&container_);

    // The health check, bounded by its own limit; a late answer is dropped.
    auto healthDone = [loaded, oneDone](bool live) {
        // The timer and the reply both end here, and the first one wins. If the limit passes
        // first, live stays false and a later true is dropped, so health takes only one off
        // pending.
        if (loaded->healthSettled) return;
        loaded->healthSettled = true;
        loaded->live = live;
        oneDone();
    };
    QTimer::singleShot(timing.healthLimitMs, &container_, [healthDone] { healthDone(false); });
    try {
        container_.read(serverTimeSyncProvider)->checkHealth(healthDone, true, timing.healthLimitMs);
    } catch (...) {
        // A throw counts as an offline server and settles the check at once instead of waiting for
        // the timer.
        healthDone(false);
    }

    auto storage = container_.read(userStorageProvider);
    storage->hasLocalData([loaded, oneDone](bool has) {
        loaded->hasLocalData = has;
        oneDone();
    });
    storage->loadSavedCredentials([loaded, oneDone](std::optional<Json> credentials) {
        loaded->credentials = std::move(credentials);
        oneDone();
    });
    try {
        loaded->profile = storage->loadUserProfile();
    } catch (...) {
        // An unreadable profile is treated like an absent one.
        loaded->profile.reset();
    }
    oneDone();
    try {
        container_.read(appConfigServiceProvider)->loadFromCache();
    } catch (...) {
    }
    // Counted only after the cache load, because afterPhase1 checks the version against that
    // config. A failed load is ignored and still counts.
    oneDone();
}

// Publishes the server state, then checks the version before any sign-in is tried. An offline
// server does not stop the sign-in; it only changes what is logged and published.
void Initializer::afterPhase1(const std::shared_ptr<Loaded>& loaded) {
    container_.set(serverLiveProvider, loaded->live);
    const bool legacyGuest = loaded->profile && loaded->profile->isGuest && !loaded->profile->id.isEmpty();
    // A missing "isGuest" key yields null, which is not equal to true, so it reads as not a guest.
    // This value and legacyGuest go only to the log.
    const bool savedIsGuest = loaded->credentials && loaded->credentials->value("isGuest", Json()) == Json(true);
    const qint64 ms = stopwatch_.elapsed();
    initLog(container_).info(QStringLiteral("phase1_done"),
                             initFields({{"ms", ms},
                                         {"serverLive", loaded->live},
                                         {"hasLocalData", loaded->hasLocalData},
                                         {"hasSavedCredentials", loaded->credentials.has_value()},
                                         {"savedCredentialIsGuest", savedIsGuest},
                                         {"hasLegacyGuestFirebaseUid", legacyGuest},
                                         {"firebaseStatus", firebaseStatusText(int(firebase_.status)).toStdString()}}));
    container_.read(startupTelemetryProvider)
        ->mark(QStringLiteral("app_init_phase1_done"),
               loaded->live ? QStringLiteral("server_live") : QStringLiteral("server_offline"), std::nullopt, ms);
    if (isUpdateRequired(container_)) return finish({QStringLiteral("/force-update"), false}, false);
    signIn(loaded);
}

// The skip flag is looked at first and used up here, so the run after this one may sign in again.
// Next comes a remembered sign-in, reused without a new request, and only then a real one.
void Initializer::signIn(const std::shared_ptr<Loaded>& loaded) {
    auto runs = container_.read(initializerRunsProvider);
    if (runs->skipNextSignIn) {
        runs->skipNextSignIn = false;
        consolePrint(QStringLiteral("[Initializer] The server ended the last session: no automatic sign-in"));
        return afterSignIn({QStringLiteral("/login"), false});
    }
    if (runs->signedIn) return afterSignIn(*runs->signedIn);

    // What a later silent sign-in (a session the server stopped accepting) reads too.
    const SavedSignIn saved = SavedSignIn::from(loaded->credentials, loaded->profile);
    autoLogin(saved.guestId, saved.useGuest, saved.identifier, saved.password, saved.country, saved.displayName);
}

// Signs in with the saved guest or account data. The reply and the time limit share one settled
// flag, so whichever comes second is ignored. The limit covers the wait for the reply, not the
// token saves after it.
void Initializer::autoLogin(const std::optional<QString>& guestId, bool useGuest, const QString& identifier,
                            const QString& password, const std::optional<QString>& country,
                            const std::optional<QString>& displayName) {
    auto self = shared_from_this();
    auto telemetry = container_.read(startupTelemetryProvider);
    auto stopwatch = std::make_shared<QElapsedTimer>();
    stopwatch->start();
    telemetry->mark(useGuest ? QStringLiteral("guest_login_begin") : QStringLiteral("login_begin"));
    auto settled = std::make_shared<bool>(false);
    QPointer<ProviderContainer> guard(&container_);

    auto notOk = [self, telemetry, stopwatch] {
        telemetry->mark(QStringLiteral("guest_login_failed"), QStringLiteral("result_not_ok"), std::nullopt,
                        stopwatch->elapsed());
        self->afterSignIn({QStringLiteral("/login"), false});
    };
    // Ends in notOk, so a timeout or an exception leaves two marks, "exception" with its text and
    // then "result_not_ok", before the route becomes "/login".
    auto failed = [telemetry, stopwatch, notOk](const QString& error) {
        telemetry->mark(QStringLiteral("guest_login_failed"), QStringLiteral("exception"), error, stopwatch->elapsed());
        consolePrint(QStringLiteral("[Initializer] Guest login failed: ") + error);
        notOk();
    };
    const int limitMs = container_.read(startupTimingProvider).signInLimitMs;
    QTimer::singleShot(limitMs, &container_, [settled, failed, limitMs] {
        if (*settled) return;
        *settled = true;
        failed(QStringLiteral("TimeoutException after %1 ms: the sign-in did not answer").arg(limitMs));
    });

    auto answered = [self, guard, settled, telemetry, stopwatch, useGuest, notOk, failed](Result<LoginResult> result) {
        if (*settled || !guard) return;
        *settled = true;
        if (!result.isOk()) return notOk();
        try {
            const LoginResult login = result.value();
            ProviderContainer& c = *guard;
            storeLoginExtras(c, login);
            auto storage = c.read(userStorageProvider);
            // Two token saves are started and each calls stored once: the first takes the count
            // from 2 to 1 and returns, the second reaches 0 and completes the sign-in.
            auto waiting = std::make_shared<int>(2);
            auto stored = [self, guard, waiting, telemetry, stopwatch, useGuest, notOk](StorageError) {
                if (--*waiting > 0 || !guard) return;
                ProviderContainer& c2 = *guard;
                // The user is built from the profile read back from storage; without one the
                // sign-in counts as failed, even though the server accepted it.
                const std::optional<UserProfile> profile = c2.read(userStorageProvider)->loadUserProfile();
                if (!profile) return notOk();
                c2.notifier(currentUserProvider).setUser(CurrentUser::fromStoredProfile(*profile));
                c2.set(loginConfirmedProvider, true);
                c2.read(wsAutoConnectorProvider)->ensureConnected();
                telemetry->mark(useGuest ? QStringLiteral("guest_login_success") : QStringLiteral("login_success"),
                                QStringLiteral("ok"), std::nullopt, stopwatch->elapsed());
                const InitResult signedIn{QStringLiteral("/"), true};
                // Remembered before afterSignIn, which can start the next queued run at once; that
                // run must find the result here or it would sign in again.
                c2.read(initializerRunsProvider)->signedIn = signedIn;
                self->afterSignIn(signedIn);
            };
            storage->saveAccessToken(login.tokens.accessToken, stored);
            storage->saveRefreshToken(login.tokens.refreshToken, stored);
        } catch (const std::exception& e) {
            failed(QString::fromUtf8(e.what()));
        } catch (...) {
            failed(QStringLiteral("unknown error"));
        }
    };
    auto repo = container_.read(authRepositoryProvider);
    if (useGuest)
        repo->guestLogin(country, displayName, guestId, answered);
    else
        repo->login(identifier, password, country, answered);
}

// Checks the version again, so a minimum that became known during the sign-in still blocks the
// app. The route is then replaced, while a remembered sign-in stays in InitializerRuns.
void Initializer::afterSignIn(InitResult result) {
    if (isUpdateRequired(container_)) return finish({QStringLiteral("/force-update"), false}, false);
    finish(result, true);
}

void Initializer::finish(InitResult result, bool logDone) {
    // Logged before done_ is called, as done_ can start the next run, whose own entries would
    // otherwise come first. The forced update skips this part.
    if (logDone) {
        const qint64 ms = stopwatch_.elapsed();
        initLog(container_).info(QStringLiteral("bootstrap_done"),
                                 initFields({{"target", result.route.toStdString()}, {"ok", result.ok}, {"totalMs", ms}}));
        container_.read(startupTelemetryProvider)
            ->mark(QStringLiteral("app_init_done"),
                   result.route == QLatin1String("/") ? QStringLiteral("home") : result.route, std::nullopt, ms);
    }
    if (done_) done_(result);
    // Drops the captured promise and queue callback, and turns a further finish() into one that
    // reports nothing.
    done_ = nullptr;
}

// An exception during the check counts as no update required, so a failing check does not lock the
// user out.
bool Initializer::isUpdateRequired(ProviderContainer& container) {
    try {
        auto config = container.read(appConfigServiceProvider);
        if (AppVersionCheck::isSupported(*config)) return false;
        initLog(container).warn(QStringLiteral("force_update_required"), initFields({{"min", config->minAppBuild()}}));
        return true;
    } catch (const std::exception& e) {
        consolePrint(QStringLiteral("[Initializer] Version check failed: ") + QString::fromUtf8(e.what()));
    } catch (...) {
        consolePrint(QStringLiteral("[Initializer] Version check failed: unknown error"));
    }
    return false;
}

}  // namespace pelvaro
