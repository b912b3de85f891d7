/*
 * Sends, cancels and answers game invitations over REST, turns the invite dialog's choices into
 * request values, and passes accepted or declined events to one handler. The three API calls share
 * post(), which folds transport errors and bad statuses into a SocialReply, so their callbacks
 * test only ok(). Events travel from the system event router into onMessage(), which picks out the
 * invite id and calls the handler. The popup helper works on the shared InviteTracking record and
 * closes the waiting panel only for a matching id.
 */
#include "social/friends/invites.h"

#include "core/app_localizations.h"
#include "core/structured_logger.h"
#include "services/network_providers.h"
#include "services/system_event_router.h"
#include "services/ws_providers.h"
#include "social/friends/social_json.h"

#include <cmath>

namespace pelvaro {

void InviteApiService::post(const QString& path, const Json& body, const QString& prefix,
                            std::function<void(SocialReply<Json>)> done) {
    // The callback holds its own copies of the prefix and of done, so it does not depend on the
    // caller's arguments still being there when the outcome arrives.
    client_->post(path, body, [prefix, done](const ApiOutcome& outcome) {
        SocialReply<Json> reply;
        if (!outcome.ok()) {
            reply.error = clientFailureText(outcome.error());
        } else {
            const auto& r = outcome.response();
            // Statuses 200 to 399 count as success, so a 302 passes its body on. A 400 fails, and
            // the error text is the prefix followed by the dumped body.
            if (r.status < 200 || r.status > 399)
                reply.error = QStringLiteral("Exception: ") + prefix + QString::fromStdString(r.data.dump());
            else
                reply.value = r.data;
        }
        done(std::move(reply));
    });
}

namespace {
Json dataOrBody(const Json& body) {
    // Only a real boolean true opens the envelope: {"success":true,"data":{"a":1}} gives {"a":1},
    // while {"success":1,"data":{"a":1}} comes back whole. A reply with "success" false is also
    // returned whole and stays ok, so a caller that cares has to look inside the body.
    if (!body.is_object()) return Json::object();
    const auto s = body.find("success");
    const auto d = body.find("data");
    if (s != body.end() && s->is_boolean() && s->get<bool>() && d != body.end() && d->is_object()) return *d;
    return body;
}
}  // namespace

void InviteApiService::sendInvite(const QString& toUserId, int gameType, int timeMode, qint64 baseTimeMs,
                                  qint64 bonusTimeMs, std::function<void(SocialReply<Json>)> done) {
    const Json body{{"to_user_id", toUserId.toStdString()},
                    {"game_type", gameType},
                    {"time_mode", timeMode},
                    {"base_time_ms", baseTimeMs},
                    {"bonus_time_ms", bonusTimeMs}};
    post("/api/invites/send", body, "Send invite failed: ", [done](SocialReply<Json> r) {
        if (r.ok()) r.value = dataOrBody(*r.value);
        done(std::move(r));
    });
}

void InviteApiService::cancelInvite(const QString& inviteId, std::function<void(SocialReply<Done>)> done) {
    post("/api/invites/cancel", Json{{"invite_id", inviteId.toStdString()}}, "Cancel invite failed: ",
         [done](SocialReply<Json> r) {
             SocialReply<Done> out;
             out.error = r.error;
             if (r.ok()) {
                 const Json& b = *r.value;
                 const bool success = b.is_object() && b.contains("success") && b["success"].is_boolean() &&
                                      b["success"].get<bool>();
                 if (success) {
                     out.value = Done{};
                 } else {
                     // A text "error" is shown by itself. Any other shape falls back to the dumped
                     // body, so {"success":false,"error":5} appears in full after the prefix.
                     const Json err = b.is_object() && b.contains("error") ? b["error"] : Json(nullptr);
                     out.error = QStringLiteral("Exception: Cancel invite failed: ") +
                                 (err.is_string() ? QString::fromStdString(err.get<std::string>())
                                                  : QString::fromStdString(b.dump()));
                 }
             }
             done(std::move(out));
         });
}

void InviteApiService::respondInvite(const QString& action, const QString& inviteId,
                                     std::function<void(SocialReply<Json>)> done) {
    post("/api/invites/respond", Json{{"invite_id", inviteId.toStdString()}, {"action", action.toStdString()}},
         "Respond invite failed: ", [done](SocialReply<Json> r) {
             if (r.ok()) r.value = dataOrBody(*r.value);
             done(std::move(r));
         });
}

const Provider<InviteApiService> inviteApiServiceProvider{
    "inviteApiServiceProvider", [](Ref& ref) { return std::make_shared<InviteApiService>(ref.read(apiClientProvider)); }};

// Custom values win over the preset. A missing or unknown key falls through to 5 minutes. The
// default "10_min" gives 10, which baseTimeMs() turns into 600000.
double InviteChoice::baseMinutes() const {
    if (custom) return customBaseMinutes;
    const QString k = presetKey.value_or(QString());
    if (k == "1_min") return 1;
    if (k == "2_1") return 2;
    if (k == "3_min") return 3;
    if (k == "5_5") return 5;
    if (k == "10_min") return 10;
    if (k == "15_10") return 15;
    return 5;
}

// Keys without an increment, unknown ones included, give 0. "15_10" gives 10, which bonusTimeMs()
// turns into 10000.
double InviteChoice::bonusSeconds() const {
    if (custom) return customBonusSeconds;
    const QString k = presetKey.value_or(QString());
    if (k == "2_1") return 1;
    if (k == "5_5") return 5;
    if (k == "15_10") return 10;
    return 0;
}

// Only the base time decides, the increment is ignored: 2+1 gives 1, 3 minutes and 5+5 give 2, 10
// minutes and 15+10 give 3. No preset reaches 4, which needs a custom base of at least 30 minutes.
int InviteChoice::timeMode() const {
    const double b = baseMinutes();
    if (b < 3) return 1;
    if (b < 10) return 2;
    if (b < 30) return 3;
    return 4;
}

// Each key has to be known to baseMinutes(), and to bonusSeconds() if it has an increment. A key
// missing there would be sent as 5 minutes with no increment, whatever its label says.
QList<InvitePreset> invitePresets() {
    return {{"1_min", durationText(60'000)},  {"2_1", "2+1"},
            {"3_min", durationText(180'000)}, {"5_5", "5+5"},
            {"10_min", durationText(600'000)}, {"15_10", "15+10"}};
}

InviteNotificationService::InviteNotificationService(SystemEventRouter* router, QObject* parent) : QObject(parent) {
    consolePrint("InviteNotificationService: Initializing...");
    if (router)
        connect(router, &SystemEventRouter::systemEvent, this, [this](const Json& m) {
            // onMessage() throws on mistyped fields. The exception is stopped here because Qt does
            // not support exceptions leaving a slot.
            try {
                onMessage(m);
            } catch (const std::exception& e) {
                consolePrint(QStringLiteral("InviteNotificationService: handler error: ") + QString::fromUtf8(e.what()));
            }
        });
    consolePrint("InviteNotificationService: Initialization completed");
}

void InviteNotificationService::onMessage(const Json& message) {
    using strictjson::text;
    const auto event = text(message, {"event"});
    consolePrint("InviteNotificationService: Received message: " + event.value_or("null"));
    if (event != QStringLiteral("notification")) return;
    const Json data = message.contains("data") && message["data"].is_object() ? message["data"] : Json::object();
    const auto kind = text(data, {"event"});
    Json metadata = Json::object();
    // Missing or null metadata counts as empty, and the message is then ignored for lack of an id.
    // Metadata of another type throws.
    if (data.contains("metadata") && !data["metadata"].is_null()) {
        if (!data["metadata"].is_object()) throw JsonTypeError("\"metadata\" is not an object");
        metadata = data["metadata"];
    }
    const auto id = text(metadata, {"invite_id"});
    if (id && kind && (*kind == "game_invite_accepted" || *kind == "game_invite_declined")) {
        consolePrint("InviteNotificationService: Received " + *kind + " for invite " + *id);
        if (handler_) handler_(*id, *kind, metadata);
        return;
    }
    consolePrint("InviteNotificationService: Ignoring event - wsInviteId: " + id.value_or("null") +
                 ", event: " + kind.value_or("null"));
}

void closeCurrentInvitePopup(InviteTracking& tracking, const QString& inviteId) {
    if (tracking.trackedWaitingInviteId != inviteId) return;
    tracking.trackedWaitingInviteId.reset();
    // The id is cleared and the callback taken out before it runs, so a nested call for the same
    // invitation finds nothing left to close.
    if (auto close = std::exchange(tracking.closeWaiting, nullptr)) close();
}

}  // namespace pelvaro

namespace pelvaro {
const Provider<InviteNotificationService> inviteNotificationServiceProvider{
    "inviteNotificationServiceProvider", [](Ref& ref) {
        // The service gets a plain pointer and does not own the router. Qt drops the connection
        // when either of the two is destroyed.
        return std::make_shared<InviteNotificationService>(ref.read(systemEventRouterProvider).get());
    }};
}  // namespace pelvaro

#include "moc_invites.cpp"
