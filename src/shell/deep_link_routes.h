#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <optional>

namespace pelvaro {

// Where deep links record what they could not map: level ("info", "warn",
// "error"), event name and meta.
using DeepLinkLogSink = std::function<void(const QString& level, const QString& event, const QJsonObject& meta)>;

struct DeepLinkConfig {
    QString scheme = QStringLiteral("pelvaro");
    // The service's web site; links to it and to "www." in front of it are ours.
    QString webHost = QStringLiteral("pelvaro.app");

    // The web host from $PELVARO_WEB_HOST when set.
    static DeepLinkConfig fromEnvironment();
};

// Maps a link of the app's scheme or of the web site to a location of the
// route table; none when the link is not ours or names nothing. Every value
// taken from the link is percent-encoded once as it is inserted.
std::optional<QString> resolveDeepLink(const QUrl& link, const DeepLinkConfig& config = {},
                                       const DeepLinkLogSink& log = {});

// Locations that links name but the route table lacks, mapped to the nearest
// screen that exists ("/live-tv" is the community hub's live games tab).
QString nearestExistingLocation(const QString& location);

}  // namespace pelvaro
