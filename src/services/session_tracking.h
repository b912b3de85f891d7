#pragma once

// The analytics tracking session. Nothing opens one in this build, so a stop
// only clears what there is and writes its two lines; it is stopped when the
// socket connects, when the app goes to the background and at logout.

#include "core/provider_container.h"

#include <QHash>
#include <QString>

namespace pelvaro {

class SessionTracking {
public:
    static constexpr const char* kChannel = "FirebaseSessionTracking";

    // Never throws; a failure is logged at severe.
    void stop();

    // The identity values of the tracked session (empty after a stop).
    const QHash<QString, QString>& session() const { return session_; }
    void setSessionValue(const QString& key, const QString& value) { session_.insert(key, value); }

private:
    QHash<QString, QString> session_;
};

// Watches nothing: it holds no screen or popup, so nothing needs to rebuild it.
inline const Provider<SessionTracking> sessionTrackingProvider{
    "sessionTrackingProvider", [](Ref&) { return std::make_shared<SessionTracking>(); }};

}  // namespace pelvaro
