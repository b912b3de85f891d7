#pragma once

#include "services/access_token_source.h"
#include "services/secure_storage.h"

#include <QObject>

#include <memory>
#include <optional>

namespace pelvaro {

// The access and refresh tokens: kept in secure storage, cached in memory.
class AuthTokenStore : public QObject, public AccessTokenSource {
    Q_OBJECT
public:
    static constexpr const char* kAccessKey = "secure.auth_access_token";
    static constexpr const char* kRefreshKey = "secure.auth_refresh_token";

    explicit AuthTokenStore(std::shared_ptr<SecureStorageService> storage, QObject* parent = nullptr);

    using TokenDone = std::function<void(std::optional<QString> token, StorageError error)>;
    void getAccessToken(std::function<void(std::optional<QString>)> done) override;
    void readAccessToken(TokenDone done);
    void readRefreshToken(TokenDone done);
    // Access token first, then the refresh token; a missing or empty one is deleted.
    void setTokens(std::optional<QString> access, std::optional<QString> refresh,
                   std::function<void(StorageError)> done = {});
    void clear(std::function<void(StorageError)> done = {});

    bool hasCachedAccessToken() const { return cachedAccess_ && !cachedAccess_->isEmpty(); }

signals:
    // After every change of the tokens: whether an access token is now held.
    void hasTokenChanged(bool hasToken);

private:
    void readToken(const QString& key, std::optional<QString>* cache, TokenDone done);
    void storeToken(const QString& key, std::optional<QString> value, std::optional<QString>* cache,
                    std::function<void(StorageError)> done);

    std::shared_ptr<SecureStorageService> storage_;
    std::optional<QString> cachedAccess_;
    std::optional<QString> cachedRefresh_;
};

}  // namespace pelvaro
