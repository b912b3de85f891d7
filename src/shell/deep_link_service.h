#pragma once

#include "shell/deep_link_routes.h"

#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <optional>

class QLocalServer;

namespace pelvaro {

class AppRouter;

// The operating system's deep links: the one that started the app and the
// ones that arrive later.
class DeepLinkListener : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    virtual std::optional<QUrl> initialLink() = 0;
signals:
    void linkReceived(const QUrl& link);
    void streamError(const QString& error);
};

// Links on the command line, and links a second launch forwards over a local
// socket to the running instance.
class LocalDeepLinkListener : public DeepLinkListener {
    Q_OBJECT
public:
    explicit LocalDeepLinkListener(const QStringList& arguments, const QString& serverName = defaultServerName(),
                                   QObject* parent = nullptr);
    ~LocalDeepLinkListener() override;

    std::optional<QUrl> initialLink() override;
    // Starts listening for forwarded links; false when the name is taken.
    bool listen();
    QString serverName() const { return serverName_; }

    // The first argument that is a link of the app's scheme or an http(s) link.
    static std::optional<QUrl> linkInArguments(const QStringList& arguments, const QString& scheme = QStringLiteral("pelvaro"));
    // Per-user name of the local socket.
    static QString defaultServerName();
    // Hands a link to an instance already running; true when one took it.
    static bool forwardToRunningInstance(const QUrl& link, const QString& serverName = defaultServerName(),
                                         int timeoutMs = 1000);

private:
    QStringList arguments_;
    QString serverName_;
    QLocalServer* server_ = nullptr;
};

// Registers the program as the handler of the app's scheme. On Windows this
// writes the per-user registry keys; on Linux the desktop entry that
// tools/install-desktop-entry.sh installs does it, so this does nothing.
bool registerUrlScheme(const QString& programPath, const QString& scheme = QStringLiteral("pelvaro"));

// Turns links into locations of the route table and sends the router there.
class DeepLinkService : public QObject {
    Q_OBJECT
public:
    using LogSink = std::function<void(const QString& level, const QString& event, const QJsonObject& fields)>;

    DeepLinkService(DeepLinkListener* listener, std::function<AppRouter*()> router, DeepLinkConfig config = {},
                    QObject* parent = nullptr);
    ~DeepLinkService() override;

    // Records go here: level, event, and {meta, failure_type, route} fields.
    void setLogSink(LogSink sink) { log_ = std::move(sink); }
    // Replaces the mapping (tests make it fail).
    void setResolver(std::function<std::optional<QString>(const QUrl&)> resolver) { resolver_ = std::move(resolver); }
    void setNavigationDelayMs(int ms) { delayMs_ = ms; }

    // Once: handles the launching link, then every link that arrives.
    void init();
    void dispose();

    std::optional<QString> resolve(const QUrl& link);
    void handleLink(const QUrl& link);

signals:
    void navigated(const QString& location);

private:
    void record(const QString& level, const QString& event, const QJsonObject& fields = {});

    QPointer<DeepLinkListener> listener_;
    std::function<AppRouter*()> router_;
    DeepLinkConfig config_;
    LogSink log_;
    std::function<std::optional<QString>(const QUrl&)> resolver_;
    QMetaObject::Connection linkConnection_, errorConnection_;
    bool initialised_ = false;
    int delayMs_ = 100;
};

}  // namespace pelvaro

#include "core/provider_container.h"

namespace pelvaro {

// The deep-link listener the program hands in (command line and local socket);
// none in tests that do not need one.
inline const StateProvider<QPointer<DeepLinkListener>> deepLinkListenerProvider{
    "deepLinkListenerProvider", [](Ref&) { return QPointer<DeepLinkListener>(); }};

class StructuredLogger;

// The service's records as structured log lines of the logger.
DeepLinkService::LogSink deepLinkLogSink(std::shared_ptr<StructuredLogger> logger);

// The one deep-link service, logging on "DeepLink" and navigating the router.
extern const Provider<DeepLinkService> deepLinkServiceProvider;

}  // namespace pelvaro
