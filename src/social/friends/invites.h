#pragma once

#include "core/countdown_text.h"
#include "core/provider_container.h"
#include "services/http_client.h"
#include "social/friends/friend_repository.h"

#include <QObject>
#include <QString>

#include <functional>

namespace pelvaro {

class SystemEventRouter;


// The REST calls of an invitation's life.
class InviteApiService {
public:
    explicit InviteApiService(std::shared_ptr<ApiClient> client) : client_(std::move(client)) {}
    // The reply's "data" object when "success" is true, else the whole body (an empty object for a non-object).
    void sendInvite(const QString& toUserId, int gameType, int timeMode, qint64 baseTimeMs, qint64 bonusTimeMs,
                    std::function<void(SocialReply<Json>)> done);
    // A reply whose "success" is not true fails: the invitation may still stand.
    void cancelInvite(const QString& inviteId, std::function<void(SocialReply<Done>)> done);
    void respondInvite(const QString& action, const QString& inviteId, std::function<void(SocialReply<Json>)> done);

private:
    void post(const QString& path, const Json& body, const QString& prefix, std::function<void(SocialReply<Json>)> done);
    std::shared_ptr<ApiClient> client_;
};
extern const Provider<InviteApiService> inviteApiServiceProvider;

// What the invite dialog sends, from its choices.
struct InviteChoice {
    bool hidden = false;                // the hidden-piece variant
    std::optional<QString> presetKey = QStringLiteral("10_min");
    bool custom = false;
    double customBaseMinutes = 10.0;
    double customBonusSeconds = 0.0;

    double baseMinutes() const;
    double bonusSeconds() const;
    int gameType() const { return hidden ? 3 : 2; }
    int timeMode() const;
    qint64 baseTimeMs() const { return qint64(60.0 * baseMinutes() * 1000.0); }
    qint64 bonusTimeMs() const { return qint64(1000.0 * bonusSeconds()); }
};
struct InvitePreset {
    QString key;
    QString label;
};
QList<InvitePreset> invitePresets();

// The accepted and declined answers, handed to the one registered handler.
class InviteNotificationService : public QObject {
    Q_OBJECT
public:
    explicit InviteNotificationService(SystemEventRouter* router, QObject* parent = nullptr);
    using Handler = std::function<void(const QString& inviteId, const QString& event, const Json& metadata)>;
    void setHandler(Handler handler) { handler_ = std::move(handler); }
    void onMessage(const Json& message);

private:
    Handler handler_;
};
extern const Provider<InviteNotificationService> inviteNotificationServiceProvider;

// The invitation values shared by the router's notices and the waiting panel.
struct InviteTracking {
    std::optional<QString> trackedWaitingInviteId;
    std::function<void()> closeWaiting;  // closes the waiting panel
    std::optional<QString> receivedInviteId;
    std::function<void()> closeReceived;
    std::optional<QString> closedByCancel;
};
inline const Provider<InviteTracking> inviteTrackingProvider{
    "inviteTrackingProvider", [](Ref&) { return std::make_shared<InviteTracking>(); }};

// Closes the inviter's waiting panel when it belongs to that invitation.
void closeCurrentInvitePopup(InviteTracking& tracking, const QString& inviteId);

}  // namespace pelvaro
