/*
 * Supplies the default account access and profile sync, stand-alone objects that report failure or
 * no change, so the providers can be read before an account layer is installed.
 */
#include "services/account_access.h"
#include "services/session_state.h"

#include <stdexcept>

namespace pelvaro {

namespace {

// Until the app installs the account layer's: no account to change or sync.
class NoAccountAccess : public AccountAccess {
public:
    // This one throws, while the two below answer false.
    void updateCurrentUserElo(GameKind, TimeType, int) override { throw std::runtime_error("no account is installed"); }
    bool storeProfileRating(int, int, int) override { return false; }
    bool clearGamePlaying() override { return false; }
};

class NoProfileSync : public ProfileSync {
public:
    void syncProfile(std::function<void(Result<Unit>)> done) override {
        // Answers within the call, so a server coming back live logs a failed sync and the sign-in
        // stays unconfirmed.
        done(Result<Unit>::err(Failure::unexpected(QStringLiteral("no account is installed"))));
    }
};

}  // namespace

const Provider<AccountAccess> accountAccessProvider{
    "accountAccessProvider", [](Ref&) -> std::shared_ptr<AccountAccess> { return std::make_shared<NoAccountAccess>(); }};

const Provider<ProfileSync> profileSyncProvider{
    "profileSyncProvider", [](Ref&) -> std::shared_ptr<ProfileSync> { return std::make_shared<NoProfileSync>(); }};

}  // namespace pelvaro
