#pragma once

#include "core/provider_container.h"
#include "services/http_client.h"

#include <QHash>
#include <QObject>

#include <functional>

namespace pelvaro {

// A player's display name and avatar as the chat views show them.
struct QuickProfile {
    QString name;
    std::optional<QString> avatarUrl;
    bool operator==(const QuickProfile&) const = default;
    // Throws on a value of the wrong type ("email" and "country" must be text or null too).
    static QuickProfile fromJson(const Json& json);
};

// "/api/users/" + the id as one encoded segment + "/quick-profile".
QString quickProfilePath(const QString& userId);

// The chat REST calls the community needs.
class ChatApiService {
public:
    explicit ChatApiService(std::shared_ptr<ApiClient> client) : client_(std::move(client)) {}
    // done(data, error): the reply's "data" object, else the failure's text.
    void getQuickProfile(const QString& userId, std::function<void(std::optional<Json>, QString)> done);

private:
    std::shared_ptr<ApiClient> client_;
};
extern const Provider<ChatApiService> chatApiServiceProvider;

// Every quick profile that arrived, kept for the run; one request per id at a time.
class UserQuickProfileCache : public QObject {
    Q_OBJECT
public:
    explicit UserQuickProfileCache(std::shared_ptr<ChatApiService> api, QObject* parent = nullptr);
    const QHash<QString, QuickProfile>& profiles() const { return profiles_; }
    // The profile, or none when it could not be fetched (nothing is stored then).
    void get(const QString& userId, std::function<void(std::optional<QuickProfile>)> done);

signals:
    void changed();

private:
    std::shared_ptr<ChatApiService> api_;
    QHash<QString, QuickProfile> profiles_;
    QHash<QString, QList<std::function<void(std::optional<QuickProfile>)>>> pending_;
};
extern const Provider<UserQuickProfileCache> userQuickProfileCacheProvider;

}  // namespace pelvaro
