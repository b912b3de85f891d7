#pragma once

#include <QByteArray>
#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>
#include <QUrlQuery>

#include <functional>
#include <memory>
#include <optional>

#include <nlohmann/json.hpp>

class QTcpSocket;

namespace devserver {

using Json = nlohmann::ordered_json;
using HeaderList = QList<QPair<QByteArray, QByteArray>>;

// One request as the server saw it, for the tests' assertions.
struct RecordedRequest {
    QString method;
    QString path;     // percent-decoded
    QString rawPath;  // as sent, percent-encoding kept
    QUrlQuery query;
    HeaderList headers;
    QByteArray body;
    qint64 receivedAtMs = 0;  // epoch milliseconds

    QByteArray header(const QByteArray& name) const;  // case-insensitive; empty when absent
    bool hasHeader(const QByteArray& name) const;
    Json json() const;  // the body decoded, null when it is no JSON
};

struct HttpReply {
    int status = 200;
    QByteArray body;
    QByteArray contentType = "application/json; charset=utf-8";
    HeaderList headers;
    // When set, the answer comes later: the server hands it a completion to call
    // once (a scripted fault of the path still answers at once).
    std::function<void(std::function<void(const HttpReply&)>)> deferred;

    static HttpReply json(int status, const Json& body);
};

// A scripted answer for one path. Unset fields fall back to the route's own reply.
struct Fault {
    std::optional<int> status;
    std::optional<QByteArray> body;
    int delayMs = 0;
    bool drop = false;   // close the connection instead of answering
    bool stall = false;  // keep the connection open and never answer
    // Stop reading once the request's head is in: an upload's body stalls at the
    // sender when the socket buffers are full (the request is logged without its body).
    bool stallBody = false;
    // Answer only once releaseHeld() is called: a state a test holds for as
    // long as it looks at it, whatever the machine's speed.
    bool hold = false;

    static Fault withStatus(int status, const Json& body = Json::object());
    static Fault delayed(int ms);
    static Fault dropped();
    static Fault stalled();
    static Fault held();
    static Fault bodyStalled();
    static Fault malformedJson();
    static Fault nonUtf8();
};

class AuthModule;
class WsModule;
class RoomModule;
class EngineModule;
class HistoryModule;
class BugReportModule;
class GroupModule;
class LibraryModule;
class ImageHostModule;
class SocialModule;
class RecordsModule;
class AnalysisModule;
class ProfileModule;
class LeaderboardModule;
class ShareModule;

// Stand-in for the game server on 127.0.0.1: REST and WebSocket on one port.
class DevServer : public QObject {
    Q_OBJECT
public:
    explicit DevServer(QObject* parent = nullptr);
    ~DevServer() override;

    // May be called more than once to listen on several ports; port() is the first.
    bool listen(quint16 port = 0);
    void close();
    // An outage, the server's state kept: it stops listening, every
    // connection goes and the rooms hold their games
    // (RoomModule::setServerAway) until comeBack() listens again on the same
    // ports (false when one of them is taken meanwhile).
    void goDown();
    bool comeBack();
    bool isDown() const { return !downPorts_.isEmpty(); }
    quint16 port() const;
    QList<quint16> ports() const;
    QString httpUrl() const;  // "http://127.0.0.1:<port>"
    QString wsUrl() const;    // "ws://127.0.0.1:<port>/ws"

    using Handler = std::function<HttpReply(const RecordedRequest&)>;
    // A path ending in "/*" matches every path below it; "*" between two
    // slashes matches one segment ("/api/users/*/analysis").
    void route(const QString& method, const QString& path, Handler handler);

    // Queues a fault for the next `times` requests to `path` (negative: all of them).
    void script(const QString& path, const Fault& fault, int times = 1);
    void clearScripts();
    // Sends the replies held by Fault::held, in the order they were asked.
    void releaseHeld();

    QList<RecordedRequest> requests() const { return log_; }
    QList<RecordedRequest> requestsTo(const QString& path) const;
    void clearRequestLog() { log_.clear(); }

    // When set, REST calls must carry it in X-Server-Secret-Key, and the socket as secret_key.
    void setServerKey(const QString& key) { serverKey_ = key; }
    QString serverKey() const { return serverKey_; }

    AuthModule& auth() { return *auth_; }
    WsModule& ws() { return *ws_; }
    RoomModule& rooms() { return *rooms_; }
    EngineModule& engine() { return *engine_; }
    HistoryModule& history() { return *history_; }
    BugReportModule& bugReports() { return *bugReports_; }
    GroupModule& groups() { return *groups_; }
    LibraryModule& library() { return *library_; }
    ImageHostModule& imageHost() { return *imageHost_; }
    SocialModule& social() { return *social_; }
    // What every user named on the program's command line starts with: a
    // history to page through, records, forty classified games of the last
    // thirty days for the statistics, and good moves from its own games.
    // False (with the reason) when the statistics fixture does not load.
    bool seedDemoUser(const QString& userId, QString* error = nullptr);
    RecordsModule& records() { return *records_; }
    AnalysisModule& analysis() { return *analysis_; }
    ProfileModule& profiles() { return *profiles_; }
    LeaderboardModule& leaderboard() { return *leaderboard_; }
    ShareModule& share() { return *share_; }

    static qint64 nowMs();
    // Delayed replies (Fault::delayed) of every server in the process not yet
    // written: a screen waiting on one is still loading.
    static int delayedRepliesOwed();

signals:
    void requestReceived(const devserver::RecordedRequest& request);

private:
    friend class HttpFront;
    friend class Listener;
    void handle(const RecordedRequest& request, QTcpSocket* socket);
    void handleUpgrade(QTcpSocket* socket, const QByteArray& head);
    HttpReply dispatch(const RecordedRequest& request);
    // The next scripted fault of the path, used up.
    std::optional<Fault> takeFault(const QString& path);
    static void writeReply(QTcpSocket* socket, const HttpReply& reply);

    struct Route {
        QString method;
        QString path;
        Handler handler;
    };
    struct Scripted {
        Fault fault;
        int remaining;
    };
    QList<class Listener*> listeners_;
    QList<quint16> downPorts_;
    class HttpFront* http_ = nullptr;
    QList<Route> routes_;
    QHash<QString, QList<Scripted>> scripts_;
    QList<std::function<void()>> held_;
    QList<RecordedRequest> log_;
    QString serverKey_;
    std::unique_ptr<AuthModule> auth_;
    std::unique_ptr<HistoryModule> history_;  // before rooms_: finished rooms record their games here
    std::unique_ptr<WsModule> ws_;
    std::unique_ptr<RoomModule> rooms_;  // after ws_: it unregisters nothing but uses it while it goes
    std::unique_ptr<EngineModule> engine_;
    std::unique_ptr<BugReportModule> bugReports_;
    std::unique_ptr<GroupModule> groups_;
    std::unique_ptr<LibraryModule> library_;
    std::unique_ptr<ImageHostModule> imageHost_;
    std::unique_ptr<SocialModule> social_;  // after rooms_: an accepted invitation seats a room
    std::unique_ptr<RecordsModule> records_;  // after library_: it shows library games' titles
    std::unique_ptr<AnalysisModule> analysis_;  // after rooms_ and history_: it reads their finished games
    std::unique_ptr<LeaderboardModule> leaderboard_;  // after history_: it counts the finished games
    std::unique_ptr<ProfileModule> profiles_;
    std::unique_ptr<ShareModule> share_;        // after ws_: it watches the socket's frames
};

}  // namespace devserver
