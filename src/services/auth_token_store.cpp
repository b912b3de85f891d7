/*
 * Reads and writes the two tokens through asynchronous secure storage and keeps a memory copy of
 * each. Reads answer from that copy when there is one; otherwise they ask storage and fill it.
 * Writes change the copy only after storage reports success, so memory does not run ahead of what
 * is stored. Each token is registered as a secret for log masking as it passes through.
 */
#include "services/auth_token_store.h"

#include "core/log_masking.h"

#include <QPointer>

namespace pelvaro {

AuthTokenStore::AuthTokenStore(std::shared_ptr<SecureStorageService> storage, QObject* parent)
    : QObject(parent), storage_(std::move(storage)) {}

// With a cached token, done runs before this call returns; otherwise it runs when storage answers.
// Callers must cope with both.
void AuthTokenStore::readToken(const QString& key, std::optional<QString>* cache, TokenDone done) {
    if (*cache) {
        done(*cache, std::nullopt);
        return;
    }
    // cache points at a member of this object, so the storage callback may write through it only
    // while self is still set. The caller's done is run either way.
    QPointer<AuthTokenStore> self(this);
    storage_->read(key, [self, cache, done](std::optional<QString> value, StorageError error) {
        // Absent is not cached: the next call asks the store again.
        if (value) registerSecretValue(*value);  // no log line may show a token
        if (self && !error && value) *cache = value;
        done(value, error);
    });
}

void AuthTokenStore::readAccessToken(TokenDone done) { readToken(kAccessKey, &cachedAccess_, std::move(done)); }

void AuthTokenStore::readRefreshToken(TokenDone done) { readToken(kRefreshKey, &cachedRefresh_, std::move(done)); }

void AuthTokenStore::getAccessToken(std::function<void(std::optional<QString>)> done) {
    // The storage error is dropped here; callers who must tell a failed read from a missing token
    // use readAccessToken().
    readAccessToken([done](std::optional<QString> token, StorageError) { done(token); });
}

void AuthTokenStore::storeToken(const QString& key, std::optional<QString> value, std::optional<QString>* cache,
                                std::function<void(StorageError)> done) {
    QPointer<AuthTokenStore> self(this);
    if (value && !value->isEmpty()) {
        // Registered before the write starts, so the token is already masked if the write leads to
        // a log line.
        registerSecretValue(*value);
        storage_->write(key, *value, [self, value, cache, done](StorageError error) {
            if (self && !error) *cache = value;
            done(error);
        });
    } else {
        storage_->remove(key, [self, cache, done](StorageError error) {
            // The cached copy goes only once removal has succeeded; after a failure it still
            // serves reads.
            if (self && !error) cache->reset();
            done(error);
        });
    }
}

void AuthTokenStore::setTokens(std::optional<QString> access, std::optional<QString> refresh,
                               std::function<void(StorageError)> done) {
    QPointer<AuthTokenStore> self(this);
    // The refresh token waits for the access token's result, and a failure here ends the chain
    // with the refresh token untouched. If this object is destroyed in between, done is not
    // called.
    storeToken(kAccessKey, access, &cachedAccess_, [self, refresh, done](StorageError error) {
        if (!self) return;
        if (error) {
            if (done) done(error);
            return;
        }
        self->storeToken(kRefreshKey, refresh, &self->cachedRefresh_, [self, done](StorageError refreshError) {
            if (!self) return;
            // Sent once both steps have succeeded and before done, so listeners hear of the change
            // ahead of the caller. By now the cache holds the new state.
            if (!refreshError) emit self->hasTokenChanged(self->hasCachedAccessToken());
            if (done) done(refreshError);
        });
    });
}

void AuthTokenStore::clear(std::function<void(StorageError)> done) {
    setTokens(std::nullopt, std::nullopt, std::move(done));
}

}  // namespace pelvaro

#include "moc_auth_token_store.cpp"
