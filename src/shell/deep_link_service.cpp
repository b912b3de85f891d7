/*
 * Brings links into the running app and navigates to them. LocalDeepLinkListener finds a link in
 * the program arguments, or receives links over a local socket from a second process that calls
 * forwardToRunningInstance, and reports them as signals. DeepLinkService listens to those signals,
 * resolves each link to a location and, after a delay, sends the router there. Its init does not
 * open the socket; that is the work of listen. The provider at the end wires the service to the
 * router, the listener and the logger.
 */
#include "shell/deep_link_service.h"

#include "shell/router.h"

#include <QDebug>
#include <QDir>
#include <QSettings>
#include <QLocalServer>
#include <QLocalSocket>
#include <QJsonDocument>
#include <QTimer>

#include <exception>

namespace pelvaro {

LocalDeepLinkListener::LocalDeepLinkListener(const QStringList& arguments, const QString& serverName, QObject* parent)
    : DeepLinkListener(parent), arguments_(arguments), serverName_(serverName) {}

LocalDeepLinkListener::~LocalDeepLinkListener() {
    if (server_) server_->close();
}

std::optional<QUrl> LocalDeepLinkListener::initialLink() { return linkInArguments(arguments_); }

// Starts at 1 because argument 0 is the program itself. Any http or https link is accepted here
// whatever its host; whether it belongs to the app is decided when it is resolved.
std::optional<QUrl> LocalDeepLinkListener::linkInArguments(const QStringList& arguments, const QString& scheme) {
    for (int i = 1; i < arguments.size(); ++i) {
        const QUrl url(arguments[i], QUrl::StrictMode);
        if (!url.isValid()) continue;
        const QString s = url.scheme().toLower();
        if (s == scheme || s == QLatin1String("https") || s == QLatin1String("http")) return url;
    }
    return std::nullopt;
}

QString LocalDeepLinkListener::defaultServerName() {
    QString user = qEnvironmentVariable("USER");
    if (user.isEmpty()) user = qEnvironmentVariable("USERNAME");
    return QStringLiteral("pelvaro-links-") + (user.isEmpty() ? QStringLiteral("default") : user);
}

// The server object is kept after a failure, so a later call only reports its state and does not
// try again. On the first call, false without a streamError means another process answered on the
// name; false with one means the name could not be taken.
bool LocalDeepLinkListener::listen() {
    if (server_) return server_->isListening();
    server_ = new QLocalServer(this);
    // Must be set before listen, since the access rights are applied when the socket is created.
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server_->listen(serverName_)) {
        // A name left behind by a crashed instance is freed when nobody answers on it.
        QLocalSocket probe;
        probe.connectToServer(serverName_);
        if (probe.waitForConnected(200)) return false;
        QLocalServer::removeServer(serverName_);
        if (!server_->listen(serverName_)) {
            emit streamError(server_->errorString());
            return false;
        }
    }
    connect(server_, &QLocalServer::newConnection, this, [this] {
        // One newConnection signal may stand for several waiting connections, so the queue is
        // emptied each time.
        while (QLocalSocket* socket = server_->nextPendingConnection()) {
            connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
                // One link per line; anything longer than a link can be is dropped.
                while (socket->canReadLine()) {
                    const QByteArray line = socket->readLine(8192).trimmed();
                    if (line.isEmpty()) continue;
                    const QUrl url(QString::fromUtf8(line), QUrl::StrictMode);
                    if (url.isValid()) emit linkReceived(url);
                    else emit streamError(QStringLiteral("invalid link: ") + url.errorString());
                }
                // What is left here is an unfinished line. It normally waits in the buffer for its
                // newline, but a sender that passes 8192 bytes without one is cut off, and the
                // disconnect then deletes the socket.
                if (socket->bytesAvailable() > 8192) socket->abort();
            });
        }
    });
    return true;
}

// Blocks the caller, for up to timeoutMs at each of the three waits. True means the bytes were
// written to the socket, not that the other instance opened the link.
bool LocalDeepLinkListener::forwardToRunningInstance(const QUrl& link, const QString& serverName, int timeoutMs) {
    QLocalSocket socket;
    socket.connectToServer(serverName);
    if (!socket.waitForConnected(timeoutMs)) return false;
    // The newline ends the message: the listener reads only complete lines. The fully encoded form
    // holds no raw newline that could split the link in two.
    socket.write(link.toString(QUrl::FullyEncoded).toUtf8() + '\n');
    const bool written = socket.waitForBytesWritten(timeoutMs);
    socket.disconnectFromServer();
    // The socket may already be closed at this point, and waiting is only valid while it is not.
    if (socket.state() != QLocalSocket::UnconnectedState) socket.waitForDisconnected(timeoutMs);
    return written;
}

bool registerUrlScheme(const QString& programPath, const QString& scheme) {
#ifdef Q_OS_WIN
    QSettings classes(QStringLiteral("HKEY_CURRENT_USER\\Software\\Classes\\") + scheme, QSettings::NativeFormat);
    // In the native format QSettings maps the name "Default" to a key's unnamed default value.
    classes.setValue(QStringLiteral("Default"), QStringLiteral("URL:Pelvaro"));
    classes.setValue(QStringLiteral("URL Protocol"), QString());
    // Windows puts the link in place of %1, so it arrives as the first argument, where
    // linkInArguments looks. The quotes keep a program path with spaces in one piece.
    classes.setValue(QStringLiteral("shell/open/command/Default"),
                     QStringLiteral("\"") + QDir::toNativeSeparators(programPath) + QStringLiteral("\" \"%1\""));
    // Writes are held back until a sync, so the status is only meaningful after it.
    classes.sync();
    return classes.status() == QSettings::NoError;
#else
    Q_UNUSED(programPath);
    Q_UNUSED(scheme);
    return true;
#endif
}

DeepLinkService::DeepLinkService(DeepLinkListener* listener, std::function<AppRouter*()> router, DeepLinkConfig config,
                                 QObject* parent)
    : QObject(parent), listener_(listener), router_(std::move(router)), config_(std::move(config)) {}

DeepLinkService::~DeepLinkService() { dispose(); }

void DeepLinkService::record(const QString& level, const QString& event, const QJsonObject& fields) {
    if (log_) log_(level, event, fields);
}

// Repeated calls do nothing until dispose clears the flag; after that the whole sequence runs
// again, the initial link included. The initial link is handled before the signals are connected,
// so it comes ahead of links received later.
void DeepLinkService::init() {
    if (initialised_) return;
    initialised_ = true;
    record(QStringLiteral("info"), QStringLiteral("init"));
    if (!listener_) return;
    try {
        if (const auto link = listener_->initialLink(); link && !link->isEmpty()) {
            record(QStringLiteral("info"), QStringLiteral("initial_link"),
                   {{"meta", QJsonObject{{"uri", link->toString()}}}});
            handleLink(*link);
        }
    } catch (const std::exception& error) {
        record(QStringLiteral("error"), QStringLiteral("initial_link_error"),
               {{"failure_type", QString::fromUtf8(error.what())}});
    }
    linkConnection_ = connect(listener_, &DeepLinkListener::linkReceived, this, [this](const QUrl& link) {
        record(QStringLiteral("info"), QStringLiteral("incoming_link"), {{"meta", QJsonObject{{"uri", link.toString()}}}});
        handleLink(link);
    });
    errorConnection_ = connect(listener_, &DeepLinkListener::streamError, this, [this](const QString& error) {
        record(QStringLiteral("error"), QStringLiteral("link_stream_error"), {{"failure_type", error}});
    });
}

// Runs from the destructor and from the provider's dispose callback; a second call finds the
// connections already gone and changes nothing. A navigation already waiting on its timer is not
// cancelled here.
void DeepLinkService::dispose() {
    disconnect(linkConnection_);
    disconnect(errorConnection_);
    initialised_ = false;
}

// A resolver_ that is set replaces the built-in mapping entirely. An exception is logged and
// treated like a link that maps to nothing, so it does not reach the signal handler.
std::optional<QString> DeepLinkService::resolve(const QUrl& link) {
    try {
        if (resolver_) return resolver_(link);
        return resolveDeepLink(link, config_, [this](const QString& level, const QString& event, const QJsonObject& meta) {
            record(level, event, {{"meta", meta}});
        });
    } catch (const std::exception& error) {
        record(QStringLiteral("error"), QStringLiteral("handle_error"),
               {{"failure_type", QString::fromUtf8(error.what())}, {"meta", QJsonObject{{"stack", QString()}}}});
        return std::nullopt;
    }
}

void DeepLinkService::handleLink(const QUrl& link) {
    qDebug().noquote() << "[DeepLink] Handling link: " + link.toString();
    const std::optional<QString> location = resolve(link);
    if (!location) return;
    qDebug().noquote() << "[DeepLink] Navigating to: " + *location;
    record(QStringLiteral("info"), QStringLiteral("navigate"), {{"route", *location}});
    // The router is looked up now but used after the delay. QPointer turns null if it is destroyed
    // in between, and the timer callback then returns without emitting navigated.
    QPointer<AppRouter> router = router_ ? router_() : nullptr;
    // Having this as the context drops the callback if the service is destroyed first.
    QTimer::singleShot(delayMs_, this, [this, router, location = *location] {
        if (!router) return;
        router->go(location);
        emit navigated(location);
    });
}

}  // namespace pelvaro

#include "core/json_reader.h"
#include "core/log_fields.h"
#include "core/structured_logger.h"

namespace pelvaro {

// Translates the service's loose fields into LogFields. Only route, failure_type and meta are
// carried over, so a field under another key is lost unless it is added here. A level other than
// "error" or "warn" is logged as info.
DeepLinkService::LogSink deepLinkLogSink(std::shared_ptr<StructuredLogger> logger) {
    return [logger](const QString& level, const QString& event, const QJsonObject& fields) {
        LogFields f;
        f.feature = QStringLiteral("deeplink");
        if (fields.contains("route")) f.route = fields.value("route").toString();
        if (fields.contains("failure_type")) f.failureType = fields.value("failure_type").toString();
        // The two JSON types are bridged by writing text and parsing it again; if parsing fails, a
        // default Json is logged instead.
        if (fields.contains("meta")) f.meta = parseJson(QJsonDocument(fields.value("meta").toObject()).toJson()).value_or(Json());
        const LogLevel l = level == "error" ? LogLevel::error : level == "warn" ? LogLevel::warn : LogLevel::info;
        logger->log(event, l, f);
    };
}

const Provider<DeepLinkService> deepLinkServiceProvider{"deepLinkServiceProvider", [](Ref& ref) {
    auto router = ref.read(routerProvider);
    // The service must not keep the router alive, so it holds a weak pointer and locks it for each
    // link. Once the router is gone the lambda returns null, which handleLink accepts.
    std::weak_ptr<AppRouter> weakRouter = router;
    auto service = std::make_shared<DeepLinkService>(ref.read(deepLinkListenerProvider).data(),
                                                      [weakRouter]() -> AppRouter* {
                                                          auto r = weakRouter.lock();
                                                          return r.get();
                                                      },
                                                      DeepLinkConfig::fromEnvironment());
    // The sink is set before the service is handed out, so that init's own records are logged. The
    // provider does not call init; whoever reads the service has to.
    service->setLogSink(deepLinkLogSink(ref.read(loggerProvider(QStringLiteral("DeepLink")))));
    DeepLinkService* raw = service.get();
    ref.onDispose([raw] { raw->dispose(); });
    return service;
}};

}  // namespace pelvaro

#include "moc_deep_link_service.cpp"
