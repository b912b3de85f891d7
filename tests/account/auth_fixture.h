/*
 * Lets a test call the account layer as the app does and look at both ends: the client's stores
 * and the requests the server received. AuthWorld listens first, then start() builds the container
 * from the server's URLs; calling start() again imitates a restart, since the stores and the
 * server live on. The helpers wait for callback answers and return them as values, where an empty
 * outer optional means the time ran out.
 */
#pragma once

// A client container wired to a development server over real sockets, with
// its key-value store in a temporary directory and a chosen key store.

#include "account/account_providers.h"
#include "account/custom_auth_repo.h"
#include "account/user_storage.h"
#include "devserver/auth_module.h"
#include "devserver/dev_server.h"
#include "await_answer.h"
#include "fake_key_stores.h"
#include "services/auth_token_store.h"
#include "services/network_providers.h"

#include <QTemporaryDir>
#include <QtTest>

namespace authtest {

using namespace pelvaro;
using devserver::DevServer;
using devserver::Fault;

// The value of a secure key; none (outer) when the store did not answer in time.
inline std::optional<std::optional<QString>> secureValue(SecureStoreBackend& keys, const QString& key) {
    // The StorageError is dropped, so a failed read shows only as whatever value came with it.
    return testsupport::awaitAnswer<std::optional<QString>>(
        [&](auto answer) { keys.read(key, [answer](std::optional<QString> v, StorageError) { answer(v); }); }, 10000);
}

// Members are destroyed in reverse order, so the container goes first, while the stores, the
// directory and the server still exist.
struct AuthWorld {
    std::unique_ptr<DevServer> server = std::make_unique<DevServer>();
    QTemporaryDir dir;
    std::shared_ptr<SecureStoreBackend> keys;
    std::shared_ptr<LocalStore> store;
    std::unique_ptr<ProviderContainer> c;

    explicit AuthWorld(std::shared_ptr<SecureStoreBackend> keyStore = std::make_shared<testfakes::WorkingKeyStore>())
        : keys(std::move(keyStore)), store(std::make_shared<LocalStore>(dir.path())) {
        if (!server->listen(0)) qFatal("no port for the development server");
        start();
    }

    // A fresh container over the same stores: what the next start of the app finds.
    void start(std::vector<Override> extra = {}) {
        // Destroys the old container before the new one is built, so two never work on the same
        // stores at once.
        c.reset();
        auto settings = std::make_shared<DeploymentSettings>();
        settings->apiBaseUrl = server->httpUrl();
        settings->wsUrl = server->wsUrl();
        // The account layer's implementations, as the app installs them.
        std::vector<Override> overrides = accountProviders();
        for (Override& o : std::vector<Override>{deploymentSettingsProvider.overrideWithValue(settings),
                                                 secureStoreBackendProvider.overrideWithValue(keys),
                                                 localStoreProvider.overrideWithValue(store)})
            overrides.push_back(std::move(o));
        // Added last, after the account layer's overrides and those of this world.
        for (auto& o : extra) overrides.push_back(std::move(o));
        c = std::make_unique<ProviderContainer>(std::move(overrides));
    }

    // Looked up on each call, so after start() it comes from the new container; don't keep the
    // reference across a restart.
    CustomAuthRepo& repo() { return *c->read(authRepositoryProvider); }
    UserStorage& storage() { return *c->read(userStorageProvider); }
    devserver::AuthModule& auth() { return server->auth(); }

    // None means no answer in time; a call that failed still answers, with a Result holding the
    // failure.
    template <class T>
    std::optional<Result<T>> await(const std::function<void(std::function<void(Result<T>)>)>& call,
                                   int timeoutMs = 10000) {
        return testsupport::awaitAnswer<Result<T>>(call, timeoutMs);
    }
    std::optional<Result<LoginResult>> login(const QString& email, const QString& password) {
        return await<LoginResult>([&](auto answer) { repo().login(email, password, std::nullopt, answer); });
    }
    std::optional<Result<LoginResult>> guestLogin(const std::optional<QString>& country = QStringLiteral("VN"),
                                                  const std::optional<QString>& name = std::nullopt,
                                                  const std::optional<QString>& uid = std::nullopt) {
        return await<LoginResult>([&](auto answer) { repo().guestLogin(country, name, uid, answer); });
    }
    std::optional<Json> savedCredentials() {
        auto answer = testsupport::awaitAnswer<std::optional<Json>>(
            [&](auto done) { storage().loadSavedCredentials(done); }, 10000);
        // None here means either nothing saved or no answer in time, whereas secure() aborts on a
        // timeout.
        return answer ? *answer : std::nullopt;
    }
    std::optional<QString> secure(const QString& key) {
        const auto value = secureValue(*keys, key);
        if (!value) qFatal("the key store did not answer");
        return *value;
    }
    Json lastBody(const QString& path) {
        const auto requests = server->requestsTo(path);
        // last() needs a non-empty list, so a path without requests gives a null value.
        return requests.isEmpty() ? Json() : requests.last().json();
    }
};

}  // namespace authtest
