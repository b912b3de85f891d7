/*
 * Runs a local HTTP and WebSocket server whose answers a test can script. Listener peeks at the
 * first request head of each connection and passes the socket to the WebSocket module or to
 * HttpFront, which turns requests into RecordedRequest values for DevServer::handle(). There the
 * request is logged, the next fault queued for its path is taken, dispatch() finds the route, and
 * the reply is written, changed, delayed, held or left out as the fault says. The modules share
 * this one route table, which their constructors can fill through route().
 */
#include "devserver/dev_server.h"

#include "devserver/auth_module.h"
#include "devserver/image_host_module.h"
#include "devserver/bug_report_module.h"
#include "devserver/library_module.h"
#include "devserver/records_module.h"
#include "devserver/share_module.h"
#include "devserver/analysis_module.h"
#include "devserver/engine_module.h"
#include "devserver/history_module.h"
#include "devserver/group_module.h"
#include "devserver/room_module.h"
#include "devserver/social_module.h"
#include "devserver/ws_module.h"
#include "devserver/leaderboard_module.h"
#include "devserver/profile_module.h"

#ifndef PELVARO_DEVSERVER_OWN_HTTP
#include <QAbstractHttpServer>
#include <QHttpServerRequest>
#endif
#include <QDateTime>
#include <QHash>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace devserver {

namespace {

// Shared by all servers in the process. It goes up when a delayed reply is scheduled and down when
// its timer callable is destroyed.
int owedDelayedReplies = 0;

#ifndef PELVARO_DEVSERVER_OWN_HTTP
QString methodName(QHttpServerRequest::Method method) {
    using M = QHttpServerRequest::Method;
    switch (method) {
    case M::Get: return "GET";
    case M::Put: return "PUT";
    case M::Delete: return "DELETE";
    case M::Post: return "POST";
    case M::Head: return "HEAD";
    case M::Options: return "OPTIONS";
    case M::Patch: return "PATCH";
    case M::Connect: return "CONNECT";
    case M::Trace: return "TRACE";
    default: return "UNKNOWN";
    }
}
#endif

// A status not listed still gets a phrase: 413 goes out as "413 Status". Clients act on the
// number.
QByteArray reasonPhrase(int status) {
    switch (status) {
    case 200: return "OK";
    case 201: return "Created";
    case 204: return "No Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 500: return "Internal Server Error";
    case 503: return "Service Unavailable";
    default: return "Status";
    }
}

// The leading line break ties the match to the start of a header line, so the same words in the
// request path or inside another header's value do not count.
bool isUpgradeRequest(const QByteArray& head) {
    const QByteArray lower = head.toLower();
    return lower.contains("\r\nupgrade: websocket") || lower.contains("\r\nupgrade:websocket");
}

}  // namespace

// Looks at each new connection's request head before anyone reads it and sends
// WebSocket upgrades to the socket module, everything else to the HTTP server.
class Listener : public QTcpServer {
public:
    explicit Listener(DevServer& server) : server_(server) {}

protected:
    // Keeps the new socket back from the pending queue until inspect() has seen its head, since
    // what becomes pending is taken by the HTTP server.
    void incomingConnection(qintptr descriptor) override {
        auto* socket = new QTcpSocket(this);
        if (!socket->setSocketDescriptor(descriptor)) {
            delete socket;
            return;
        }
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { inspect(socket); });
        // The receiver is the socket itself, so this connection outlives the disconnect(this) in
        // inspect() and still frees the socket when the peer goes.
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    }

private:
    void inspect(QTcpSocket* socket) {
        // Peeking leaves the bytes in the buffer, so whoever gets the socket next reads the
        // request from its start. An incomplete head just waits for the next readyRead, up to 64
        // KiB.
        const QByteArray head = socket->peek(socket->bytesAvailable());
        if (!head.contains("\r\n\r\n")) {
            if (head.size() > 64 * 1024) socket->abort();
            return;
        }
        // Ends the inspection: later data, including further requests on a kept-alive connection,
        // goes straight to the new reader.
        socket->disconnect(this);
        if (isUpgradeRequest(head)) {
            server_.handleUpgrade(socket, head);
            return;
        }
        if (stallBody(socket, head)) return;
        addPendingConnection(socket);
        // Emitted by hand because the socket becomes pending long after incomingConnection()
        // returned. It must come before the queued readyRead below, or nobody would be connected
        // to hear it.
        emit newConnection();
        // The head is already buffered: let the HTTP server see it.
        QMetaObject::invokeMethod(socket, [socket] { emit socket->readyRead(); }, Qt::QueuedConnection);
    }

    // A scripted body stall: the socket is kept, never read again, with the
    // smallest buffers, so the sender's writes stop.
    bool stallBody(QTcpSocket* socket, const QByteArray& head) {
        // "POST /upload?x=1 HTTP/1.1" splits into three pieces; the second, cut at the question
        // mark, gives the path "/upload" used to look up the script.
        const QList<QByteArray> line = head.left(head.indexOf("\r\n")).split(' ');
        if (line.size() < 2) return false;
        const QString path = QString::fromUtf8(line[1]).section('?', 0, 0);
        const auto& scripts = server_.scripts_;
        const auto it = scripts.find(path);
        // Only the front of the queue counts. Any other kind of fault stays there for handle() to
        // take, so nothing may be used up before this test.
        if (it == scripts.end() || it->isEmpty() || !it->first().fault.stallBody) return false;
        server_.takeFault(path);
        // With a full one-byte buffer Qt stops taking data from the system, whose own receive
        // buffer then fills and blocks the sender.
        socket->setReadBufferSize(1);
        socket->setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, 4096);
        RecordedRequest recorded;
        recorded.method = QString::fromLatin1(line[0]);
        recorded.path = path;
        recorded.rawPath = QString::fromUtf8(line[1]);
        recorded.receivedAtMs = DevServer::nowMs();
        // This request never reaches handle(), so it is logged and announced here.
        server_.log_.append(recorded);
        emit server_.requestReceived(recorded);
        return true;
    }

    DevServer& server_;
};

#ifdef PELVARO_DEVSERVER_OWN_HTTP
// Without Qt HTTP Server (the Windows kit has none) requests are read here:
// one after another on a kept-alive connection, bodies by Content-Length
// (the client sends no chunked bodies).
class HttpFront : public QObject {
public:
    explicit HttpFront(DevServer& server) : server_(server) {}

    void bind(QTcpServer* listener) {
        connect(listener, &QTcpServer::newConnection, this, [this, listener] {
            // One signal may stand for several waiting sockets, so the queue is emptied.
            while (QTcpSocket* socket = listener->nextPendingConnection()) {
                // As a child of this object the socket is found by goDown(), which searches below
                // http_ for connections to abort.
                socket->setParent(this);
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { read(socket); });
                // The address serves only as a key here; the socket is already being destroyed and
                // must not be used.
                connect(socket, &QObject::destroyed, this, [this, socket] { buffers_.remove(socket); });
            }
        });
    }

private:
    void read(QTcpSocket* socket) {
        // Joins what an earlier call left over with the new bytes; take() gives an empty array for
        // a socket with nothing stored.
        QByteArray buffer = buffers_.take(socket) + socket->readAll();
        for (;;) {
            const qsizetype end = buffer.indexOf("\r\n\r\n");
            if (end < 0) break;
            const QList<QByteArray> lines = buffer.left(end).split('\n');
            const QList<QByteArray> start = lines.first().trimmed().split(' ');
            if (start.size() != 3) {
                socket->abort();
                return;
            }
            RecordedRequest recorded;
            qint64 length = 0;
            for (qsizetype i = 1; i < lines.size(); ++i) {
                const QByteArray line = lines[i].trimmed();
                const qsizetype colon = line.indexOf(':');
                if (colon <= 0) continue;
                const QByteArray name = line.left(colon).trimmed();
                const QByteArray value = line.mid(colon + 1).trimmed();
                // A value that is no number becomes 0, so the request counts as having no body. If
                // the header is repeated, the last one wins.
                if (name.compare("Content-Length", Qt::CaseInsensitive) == 0) length = value.toLongLong();
                recorded.headers.append({name, value});
            }
            if (length < 0) {
                socket->abort();
                return;
            }
            // With the head ending at 50 and a length of 10, 64 bytes are needed. Until they are
            // in, the whole request goes back into buffers_ and its head is parsed again next
            // time.
            if (buffer.size() < end + 4 + length) break;
            const QUrl url(QString::fromUtf8(start[1]));
            recorded.method = QString::fromLatin1(start[0]);
            recorded.path = url.path();
            recorded.rawPath = url.path(QUrl::FullyEncoded);
            recorded.query = QUrlQuery(url);
            recorded.body = buffer.mid(end + 4, length);
            recorded.receivedAtMs = DevServer::nowMs();
            // Moves a following request to index 0, so the loop can serve several that arrived
            // together.
            buffer.remove(0, end + 4 + length);
            server_.handle(recorded, socket);
            // A drop fault may have aborted the connection inside handle(); the rest of its data
            // is then discarded instead of stored.
            if (socket->state() != QAbstractSocket::ConnectedState) return;
        }
        buffers_.insert(socket, buffer);
    }

    DevServer& server_;
    QHash<QTcpSocket*, QByteArray> buffers_;
};
#else
class HttpFront : public QAbstractHttpServer {
public:
    explicit HttpFront(DevServer& server) : server_(server) {}

protected:
    bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override {
        RecordedRequest recorded;
        recorded.method = methodName(request.method());
        recorded.path = request.url().path();
        recorded.rawPath = request.url().path(QUrl::FullyEncoded);
        recorded.query = request.query();
        recorded.headers = request.headers();
        recorded.body = request.body();
        recorded.receivedAtMs = DevServer::nowMs();
        server_.handle(recorded, socket);
        // True tells the base class that the request is taken care of, even when handle() answers
        // later or not at all.
        return true;
    }
    void missingHandler(const QHttpServerRequest&, QTcpSocket* socket) override {
        DevServer::writeReply(socket, HttpReply::json(404, Json{{"success", false}}));
    }

private:
    DevServer& server_;
};
#endif

// The first match wins. An absent header and an empty one look alike here; hasHeader() tells them
// apart.
QByteArray RecordedRequest::header(const QByteArray& name) const {
    for (const auto& [key, value] : headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0) return value;
    return {};
}

bool RecordedRequest::hasHeader(const QByteArray& name) const {
    for (const auto& [key, value] : headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0) return true;
    return false;
}

// Parses without exceptions. Bad input, an empty body included, yields the library's discarded
// value: test it with is_discarded(), as is_null() is false for it.
Json RecordedRequest::json() const {
    return Json::parse(body.constBegin(), body.constEnd(), nullptr, false);
}

HttpReply HttpReply::json(int status, const Json& body) {
    HttpReply reply;
    reply.status = status;
    reply.body = QByteArray::fromStdString(body.dump());
    return reply;
}

// Sets both status and body, so nothing of the route's reply shows except its extra headers. The
// route's handler still runs.
Fault Fault::withStatus(int status, const Json& body) {
    Fault fault;
    fault.status = status;
    fault.body = QByteArray::fromStdString(body.dump());
    return fault;
}

// Sets only the delay, so the route's own status and body arrive, just later.
Fault Fault::delayed(int ms) {
    Fault fault;
    fault.delayMs = ms;
    return fault;
}

Fault Fault::dropped() {
    Fault fault;
    fault.drop = true;
    return fault;
}

Fault Fault::stalled() {
    Fault fault;
    fault.stall = true;
    return fault;
}

Fault Fault::held() {
    Fault fault;
    fault.hold = true;
    return fault;
}

// Acted on by Listener::stallBody(), before the HTTP server gets the socket, and not by handle().
Fault Fault::bodyStalled() {
    Fault fault;
    fault.stallBody = true;
    return fault;
}

// The array and both objects stay open, so the status says success and the failure appears only
// when the client parses the body.
Fault Fault::malformedJson() {
    Fault fault;
    fault.status = 200;
    fault.body = QByteArray(R"({"success": true, "data": {"items": [1, 2)");
    return fault;
}

// The byte e9 would need continuation bytes after it, and ff and fe never occur in UTF-8, so
// strict decoding fails inside otherwise well-formed JSON.
Fault Fault::nonUtf8() {
    Fault fault;
    fault.status = 200;
    fault.body = QByteArray("{\"success\": true, \"data\": \"caf\xe9 \xff\xfe\"}");
    return fault;
}

// Members are built in the order the class declares them, not in the order of this list. routes_
// is declared before the modules, so it exists when their constructors call route().
DevServer::DevServer(QObject* parent)
    : QObject(parent),
      http_(new HttpFront(*this)),
      auth_(std::make_unique<AuthModule>(*this)),
      history_(std::make_unique<HistoryModule>(*this)),
      ws_(std::make_unique<WsModule>(*this)),
      rooms_(std::make_unique<RoomModule>(*this)),
      engine_(std::make_unique<EngineModule>(*this)),
      bugReports_(std::make_unique<BugReportModule>(*this)),
      groups_(std::make_unique<GroupModule>(*this)),
      library_(std::make_unique<LibraryModule>(*this)),
      imageHost_(std::make_unique<ImageHostModule>(*this)),
      social_(std::make_unique<SocialModule>(*this)),
      records_(std::make_unique<RecordsModule>(*this)),
      analysis_(std::make_unique<AnalysisModule>(*this)),
      leaderboard_(std::make_unique<LeaderboardModule>(*this)),
      profiles_(std::make_unique<ProfileModule>(*this)),
      share_(std::make_unique<ShareModule>(*this)) {
    http_->setParent(this);
    route("GET", "/health", [](const RecordedRequest&) {
        return HttpReply::json(200, Json{{"status", "ok"}, {"timestamp", nowMs()}});
    });
}

DevServer::~DevServer() { close(); }

// Port 0 lets the system choose a free one. A listener that fails is deleted before it enters
// listeners_, so a failed call changes nothing.
bool DevServer::listen(quint16 port) {
    auto* listener = new Listener(*this);
    listener->setParent(this);
    if (!listener->listen(QHostAddress::LocalHost, port)) {
        delete listener;
        return false;
    }
    http_->bind(listener);
    listeners_.append(listener);
    return true;
}

void DevServer::close() {
    for (auto* listener : std::as_const(listeners_)) listener->close();
}

// The early return matters: a second pass would record the ports of closed listeners. Without any
// listener no port is recorded, so isDown() stays false.
void DevServer::goDown() {
    if (isDown()) return;
    rooms_->setServerAway(true);
    for (auto* listener : std::as_const(listeners_)) {
        // Read before close(), after which serverPort() is 0.
        downPorts_.append(listener->serverPort());
        listener->close();
    }
    ws_->dropAll();
    // Kept-alive HTTP connections go too: nothing answers while down.
    QList<QTcpSocket*> sockets = http_->findChildren<QTcpSocket*>();
    // Sockets still waiting for a full head, and those with a stalled body, were never handed on
    // and remain children of their listener.
    for (auto* listener : std::as_const(listeners_)) sockets += listener->findChildren<QTcpSocket*>();
    for (const QPointer<QTcpSocket> socket : sockets)
        if (socket) socket->abort();
}

bool DevServer::comeBack() {
    rooms_->setServerAway(false);
    bool all = true;
    // goDown() saved the ports in the order of listeners_, so equal indexes belong together.
    // listen() stands left of the && so that one failure does not keep the remaining listeners
    // from being tried.
    for (int i = 0; i < listeners_.size() && i < downPorts_.size(); ++i)
        all = listeners_[i]->listen(QHostAddress::LocalHost, downPorts_[i]) && all;
    if (all) downPorts_.clear();
    return all;
}

// While the server is down the saved port is given, so httpUrl() and wsUrl() stay the same through
// an outage.
quint16 DevServer::port() const {
    if (!downPorts_.isEmpty()) return downPorts_.first();
    return listeners_.isEmpty() ? 0 : listeners_.first()->serverPort();
}

QList<quint16> DevServer::ports() const {
    QList<quint16> out;
    for (auto* listener : listeners_) out.append(listener->serverPort());
    return out;
}

QString DevServer::httpUrl() const { return QStringLiteral("http://127.0.0.1:%1").arg(port()); }

QString DevServer::wsUrl() const { return QStringLiteral("ws://127.0.0.1:%1/ws").arg(port()); }

qint64 DevServer::nowMs() { return QDateTime::currentMSecsSinceEpoch(); }

void DevServer::route(const QString& method, const QString& path, Handler handler) {
    // Newest first: a test that registers a module's exact path again replaces the module's
    // handler. The method is uppercased because dispatch() compares it case-sensitively.
    routes_.prepend(Route{method.toUpper(), path, std::move(handler)});
}

// Faults for one path queue up, and a later one waits until those before it are spent. One with a
// negative count is never spent and blocks the rest until clearScripts().
void DevServer::script(const QString& path, const Fault& fault, int times) {
    scripts_[path].append(Scripted{fault, times});
}

void DevServer::clearScripts() { scripts_.clear(); }

QList<RecordedRequest> DevServer::requestsTo(const QString& path) const {
    QList<RecordedRequest> out;
    for (const auto& request : log_)
        if (request.path == path) out.append(request);
    return out;
}

// Checks the server key first, then tries exact paths, one-segment patterns and prefixes in turn.
// A known path asked with another method ends in the same 404 as an unknown one.
HttpReply DevServer::dispatch(const RecordedRequest& request) {
    // Static files (covers) are public, as on the image host.
    if (!serverKey_.isEmpty() && request.path != "/health" && !request.path.startsWith("/static/") &&
        // The image host is another service: it knows no server key.
        request.path != "/upload/avatar" && !request.path.startsWith("/files/") &&
        request.header("X-Server-Secret-Key") != serverKey_.toUtf8())
        return HttpReply::json(403, Json{{"success", false}, {"message", "Invalid server key"}});
    // An exact path wins over any prefix ("/api/users/history" over "/api/users/*"),
    // whichever module registered first; among prefixes, the longest.
    for (const auto& route : std::as_const(routes_))
        if (route.method == request.method && route.path == request.path) return route.handler(request);
    // Then a pattern with "*" for one whole segment ("/api/users/*/analysis"),
    // matched against the path as sent so an encoded "/" stays inside its segment.
    const QStringList rawSegments = request.rawPath.section('?', 0, 0).split('/');
    for (const auto& route : std::as_const(routes_)) {
        if (route.method != request.method || !route.path.contains("/*/")) continue;
        const QStringList pattern = route.path.split('/');
        if (pattern.size() != rawSegments.size()) continue;
        bool same = true;
        // "/api/users/a%2Fb/analysis" splits into five pieces like its pattern, and "*" takes
        // "a%2Fb". "/api/users//analysis" also has five, but its empty segment does not match.
        for (qsizetype i = 0; i < pattern.size() && same; ++i)
            same = pattern[i] == "*" ? !rawSegments[i].isEmpty() : pattern[i] == rawSegments[i];
        if (same) return route.handler(request);
    }
    const Route* best = nullptr;
    for (const auto& route : std::as_const(routes_))
        if (route.method == request.method && route.path.endsWith("/*") &&
            request.path.startsWith(route.path.chopped(1)) && (!best || route.path.size() > best->path.size()))
            best = &route;
    if (best) return best->handler(request);
    return HttpReply::json(404, Json{{"success", false}, {"message", "Not found"}});
}

std::optional<Fault> DevServer::takeFault(const QString& path) {
    auto it = scripts_.find(path);
    if (it == scripts_.end() || it->isEmpty()) return std::nullopt;
    auto& next = it->first();
    // Copied, because next points into the list and removeFirst() may destroy it. With a count of
    // 2 the first request leaves 1, and the second reaches 0 and removes the entry.
    const Fault fault = next.fault;
    if (next.remaining > 0 && --next.remaining == 0) it->removeFirst();
    return fault;
}

void DevServer::handle(const RecordedRequest& request, QTcpSocket* socket) {
    // Logged before anything is decided, so requests later refused, dropped or stalled are in the
    // log too.
    log_.append(request);
    emit requestReceived(request);

    const std::optional<Fault> fault = takeFault(request.path);

    // The handler runs even when a fault will hide its answer, so the server's state changes as it
    // does when a reply is lost on the way.
    HttpReply reply = dispatch(request);
    if (reply.deferred && !fault) {
        QPointer<QTcpSocket> guard(socket);
        // Shared by all copies of the completion, so a second call does nothing, whichever copy
        // makes it.
        auto done = std::make_shared<bool>(false);
        reply.deferred([guard, done](const HttpReply& later) {
            if (*done || !guard || guard->state() != QAbstractSocket::ConnectedState) return;
            *done = true;
            writeReply(guard, later);
        });
        return;
    }
    if (fault) {
        if (fault->stall) return;
        // A drop with a delay is left to the timer below, which closes the connection only when
        // the time is up.
        if (fault->drop && fault->delayMs == 0) {
            socket->abort();
            return;
        }
        // Status and body are replaced independently; what the fault leaves unset keeps the
        // route's value.
        if (fault->status) reply.status = *fault->status;
        if (fault->body) {
            reply.body = *fault->body;
            reply.contentType = "application/json; charset=utf-8";
        }
        if (fault->hold) {
            QPointer<QTcpSocket> guard(socket);
            // The reply is stored as computed now, so state that changes before releaseHeld() does
            // not show in it. The guard becomes null if the socket is deleted meanwhile.
            held_.append([guard, reply] {
                if (guard && guard->state() == QAbstractSocket::ConnectedState) writeReply(guard, reply);
            });
            return;
        }
        if (fault->delayMs > 0) {
            QPointer<QTcpSocket> guard(socket);
            const bool drop = fault->drop;
            // Owed until the timer's callable goes: fired, or dropped with the server.
            ++owedDelayedReplies;
            // A shared_ptr runs its deleter even for a null pointer. The callable keeps a copy, so
            // the count falls when the callable is destroyed, whether or not it ran.
            std::shared_ptr<void> owed(nullptr, [](void*) { --owedDelayedReplies; });
            QTimer::singleShot(fault->delayMs, this, [guard, reply, drop, owed] {
                (void)owed;
                if (!guard || guard->state() != QAbstractSocket::ConnectedState) return;
                if (drop)
                    guard->abort();
                else
                    writeReply(guard, reply);
            });
            return;
        }
    }
    writeReply(socket, reply);
}

int DevServer::delayedRepliesOwed() { return owedDelayedReplies; }

void DevServer::releaseHeld() {
    // Empties held_ before sending, so replies held while these go out wait for the next call.
    for (const auto& send : std::exchange(held_, {})) send();
}

void DevServer::writeReply(QTcpSocket* socket, const HttpReply& reply) {
    QByteArray out = "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + reasonPhrase(reply.status) + "\r\n";
    // Only a 204 without a body skips these headers. Other empty replies still carry a
    // Content-Length of 0, without which a client on a kept-alive connection could not tell where
    // the reply ends.
    if (!reply.body.isEmpty() || reply.status != 204) {
        out += "Content-Type: " + reply.contentType + "\r\n";
        out += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n";
    }
    for (const auto& [key, value] : reply.headers) out += key + ": " + value + "\r\n";
    out += "\r\n";
    out += reply.body;
    socket->write(out);
}

void DevServer::handleUpgrade(QTcpSocket* socket, const QByteArray& head) {
    // Takes the socket from its Listener, which would otherwise delete it as a child. The head was
    // only peeked at, so its bytes are still in the socket's buffer.
    socket->setParent(nullptr);
    ws_->handleUpgrade(socket, head);
}

bool DevServer::seedDemoUser(const QString& userId, QString* error) {
    history().seedDemoGames(userId);
    records().seedDemoRecords(userId);
    // A failed load is remembered but does not stop the leaderboard from being seeded.
    const bool statistics = analysis().loadStatisticsGames(userId, AnalysisModule::statisticsFixturePath(),
                                                           QDateTime::currentDateTimeUtc(), error);
    leaderboard().seedUser(userId);
    return statistics;
}

}  // namespace devserver

#include "moc_dev_server.cpp"
