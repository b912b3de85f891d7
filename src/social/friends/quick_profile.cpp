/*
 * Fetches players' names and avatars over REST, checks the replies and keeps them in memory.
 * UserQuickProfileCache::get() answers from its hash, joins the callbacks already waiting for the
 * same id, or starts a request through ChatApiService. A reply is checked in two steps: the
 * service looks at the envelope, then fromJson() at the fields. A success is stored and announced
 * with changed(), while a failure is logged and answered with no profile.
 */
#include "social/friends/quick_profile.h"

#include "core/structured_logger.h"
#include "services/network_providers.h"

#include <QUrl>

#include <nlohmann/json.hpp>

#include <stdexcept>

namespace pelvaro {

QuickProfile QuickProfile::fromJson(const Json& json) {
    if (!json.is_object()) throw std::runtime_error("quick profile is not an object");
    // A missing key and a null both give no value; any other non-text value throws with the key's
    // name in the message.
    auto text = [&](const char* key) -> std::optional<QString> {
        const auto it = json.find(key);
        if (it == json.end() || it->is_null()) return std::nullopt;
        if (!it->is_string()) throw std::runtime_error(std::string("\"") + key + "\" is not a text");
        return QString::fromStdString(it->get<std::string>());
    };
    QuickProfile p;
    p.name = text("name").value_or(QString());
    p.avatarUrl = text("avatar_url");
    // The results are dropped: these two calls are made only for the throw.
    text("email");
    text("country");
    return p;
}

QString quickProfilePath(const QString& userId) {
    // Encoding keeps the id inside one path segment: "a/b" becomes "a%2Fb".
    return QStringLiteral("/api/users/") + QString::fromLatin1(QUrl::toPercentEncoding(userId)) + QStringLiteral("/quick-profile");
}

void ChatApiService::getQuickProfile(const QString& userId, std::function<void(std::optional<Json>, QString)> done) {
    client_->get(quickProfilePath(userId), [done](const ApiOutcome& outcome) {
        if (!outcome.ok()) return done(std::nullopt, outcome.error().message);
        const Json& body = outcome.response().data;
        const bool ok = body.is_object() && body.contains("success") && body["success"].is_boolean() && body["success"].get<bool>() &&
                        body.contains("data") && !body["data"].is_null();
        if (!ok) return done(std::nullopt, QStringLiteral("Exception: Failed to get quick profile: ") + QString::fromStdString(body.dump()));
        if (!body["data"].is_object()) return done(std::nullopt, QStringLiteral("Exception: quick profile is not an object"));
        done(body["data"], QString());
    });
}

const Provider<ChatApiService> chatApiServiceProvider{
    "chatApiServiceProvider", [](Ref& ref) { return std::make_shared<ChatApiService>(ref.read(apiClientProvider)); }};

UserQuickProfileCache::UserQuickProfileCache(std::shared_ptr<ChatApiService> api, QObject* parent)
    : QObject(parent), api_(std::move(api)) {}

void UserQuickProfileCache::get(const QString& userId, std::function<void(std::optional<QuickProfile>)> done) {
    // On a hit the callback runs before get() returns, so callers must be ready for an immediate
    // answer.
    if (const auto it = profiles_.constFind(userId); it != profiles_.constEnd()) return done(*it);
    // This has to be read before the append, because operator[] creates the entry and every call
    // would then look like one already in flight.
    const bool inFlight = pending_.contains(userId);
    pending_[userId].append(std::move(done));
    if (inFlight) return;
    // If the cache is destroyed before the reply comes, the waiting callbacks are dropped without
    // being called.
    QPointer<UserQuickProfileCache> self(this);
    api_->getQuickProfile(userId, [self, userId](std::optional<Json> data, QString error) {
        if (!self) return;
        std::optional<QuickProfile> profile;
        if (data) {
            try {
                profile = QuickProfile::fromJson(*data);
            } catch (const std::exception& e) {
                error = QString::fromUtf8(e.what());
            }
        }
        // The pending entry goes before anyone is answered, so a failure is never kept.
        const auto waiting = self->pending_.take(userId);
        // The profile is stored and announced first, so a waiting callback that looks into
        // profiles() already finds it.
        if (profile) {
            self->profiles_.insert(userId, *profile);
            emit self->changed();
        } else {
            consolePrint(QStringLiteral("🔍 [UserQuickProfileCache] Failed to fetch profile for %1: %2").arg(userId, error));
        }
        // The list is a local copy, so a callback may call get() for the same id again; after a
        // failure that starts a new request.
        for (const auto& fn : waiting) fn(profile);
    });
}

const Provider<UserQuickProfileCache> userQuickProfileCacheProvider{
    "userQuickProfileCacheProvider",
    [](Ref& ref) { return std::make_shared<UserQuickProfileCache>(ref.read(chatApiServiceProvider)); }};

}  // namespace pelvaro

#include "moc_quick_profile.cpp"
