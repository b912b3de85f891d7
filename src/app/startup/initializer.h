#pragma once

// The start-up decision: server health, what the device remembers, the
// version checks and the automatic sign-in, ending in "/", "/login" or
// "/force-update".

#include "core/analytics_startup.h"
#include "core/provider_container.h"

#include <QElapsedTimer>
#include <QString>

#include <deque>
#include <functional>
#include <memory>
#include <optional>

namespace pelvaro {

struct InitResult {
    QString route;
    bool ok = false;  // true only after a successful automatic sign-in
    bool operator==(const InitResult&) const = default;
};

// What runs of the Initializer share: they run one at a time, a run after a
// successful sign-in reuses it instead of signing in again, and the first run
// after the server ended the session does not sign in at all (else it would
// take the session back from the device that just signed in).
class InitializerRuns {
public:
    using Run = std::function<void(std::function<void()> finished)>;
    void enqueue(Run run);
    bool running() const { return running_; }

    std::optional<InitResult> signedIn;
    bool skipNextSignIn = false;
    void noteSessionEndedByServer() {
        signedIn.reset();
        skipNextSignIn = true;
    }

private:
    void runNext();
    std::deque<Run> queue_;
    bool running_ = false;
};

inline const Provider<InitializerRuns> initializerRunsProvider{
    "initializerRunsProvider", [](Ref&) { return std::make_shared<InitializerRuns>(); }};

// The Initializer's result; loading while a run is under way. It follows the
// analytics start-up state: every change starts a new (serialised) run.
extern const FutureProvider<InitResult> initializerProvider;

// One run of the Initializer over a container.
class Initializer : public std::enable_shared_from_this<Initializer> {
public:
    Initializer(ProviderContainer& container, FirebaseStartupState firebase, std::function<void(InitResult)> done);
    void run();

    // True when this build is older than the configured minimum; never fails.
    static bool isUpdateRequired(ProviderContainer& container);

private:
    struct Loaded;
    void afterPhase1(const std::shared_ptr<Loaded>& loaded);
    void signIn(const std::shared_ptr<Loaded>& loaded);
    void autoLogin(const std::optional<QString>& guestId, bool useGuest, const QString& identifier,
                   const QString& password, const std::optional<QString>& country,
                   const std::optional<QString>& displayName);
    void afterSignIn(InitResult result);
    void finish(InitResult result, bool logDone);

    ProviderContainer& container_;
    FirebaseStartupState firebase_;
    std::function<void(InitResult)> done_;
    QElapsedTimer stopwatch_;
};

}  // namespace pelvaro
