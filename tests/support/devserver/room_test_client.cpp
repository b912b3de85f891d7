/*
 * Connects one user's socket, sends JSON and lets a test wait for the answers. The text handler
 * set up by open() appends to frames_, and the waits run the event loop and rescan that list from
 * its oldest entry. A frame received before a wait began therefore satisfies it at once, so clear
 * the list when only a fresh one will do. Call open() first: send() without a socket drops the
 * message silently.
 */
#include "devserver/room_test_client.h"

#include "devserver/auth_module.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>
#include <QUrl>
#include <QUrlQuery>
#include <QUuid>
#include <QWebSocket>

namespace devserver {

namespace {
// Counts from the first call in the process, not from a wall-clock epoch, so stamps of several
// clients can be subtracted from each other.
qint64 monotonicNs() {
    static QElapsedTimer timer = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return timer.nsecsElapsed();
}
}  // namespace

RoomTestClient::RoomTestClient(DevServer& server, const QString& userId, QObject* parent)
    : QObject(parent), server_(server), userId_(userId) {}

// Deleted here rather than left to the QObject parent, so the socket goes while the members its
// handler writes to still exist.
RoomTestClient::~RoomTestClient() {
    if (socket_) {
        socket_->abort();
        delete socket_;
    }
}

bool RoomTestClient::open(int timeoutMs) {
    if (socket_) {
        socket_->abort();
        socket_->deleteLater();
    }
    // Without this, the "welcome" of an earlier connection would satisfy the wait below. The
    // stamps in lastAtNs_ stay.
    frames_.clear();
    socket_ = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, this);
    connect(socket_, &QWebSocket::textMessageReceived, this, [this](const QString& text) {
        // Parsed without exceptions; bad text is kept as an "<unreadable>" frame so a test can
        // still see it.
        Json frame = Json::parse(text.toStdString(), nullptr, false);
        if (frame.is_discarded()) frame = Json{{"event", "<unreadable>"}, {"text", text.toStdString()}};
        frames_.append(frame);
        // Stamped before the signal, so time spent in connected slots is not counted.
        if (frame.is_object() && frame.contains("event") && frame["event"].is_string())
            lastAtNs_.insert(QString::fromStdString(frame["event"].get<std::string>()), monotonicNs());
        emit frameReceived(frame);
    });
    QUrl url(server_.wsUrl());
    QUrlQuery query;
    query.addQueryItem("token", server_.auth().issueToken(userId_));
    query.addQueryItem("client_id", QUuid::createUuid().toString(QUuid::WithoutBraces));
    if (!server_.serverKey().isEmpty()) query.addQueryItem("secret_key", server_.serverKey());
    url.setQuery(query);
    socket_->open(url);
    return waitFor("welcome", timeoutMs).has_value();
}

void RoomTestClient::close() {
    if (socket_) socket_->close();
}

bool RoomTestClient::isOpen() const { return socket_ && socket_->state() == QAbstractSocket::ConnectedState; }

void RoomTestClient::send(const Json& message) {
    if (socket_) socket_->sendTextMessage(QString::fromStdString(message.dump()));
}

QList<Json> RoomTestClient::named(const QString& event) const {
    QList<Json> out;
    const std::string name = event.toStdString();
    for (const auto& f : frames_)
        if (f.is_object() && f.value("event", Json()) == name) out.append(f);
    return out;
}

// Tests the condition before the time, so one that already holds returns true without running the
// loop.
bool RoomTestClient::waitUntil(const std::function<bool()>& done, int timeoutMs) {
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeoutMs) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        // processEvents() alone may leave deleteLater() objects alive in a hand-written loop like
        // this one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QThread::usleep(200);
    }
    return true;
}

std::optional<Json> RoomTestClient::waitFor(const QString& event, int timeoutMs,
                                            const std::function<bool(const Json&)>& match) {
    std::optional<Json> found;
    waitUntil(
        [&] {
            for (const auto& f : named(event))
                if (!match || match(f)) {
                    found = f;
                    return true;
                }
            return false;
        },
        timeoutMs);
    return found;
}

bool RoomTestClient::waitForCount(const QString& event, int n, int timeoutMs) {
    return waitUntil([&] { return count(event) >= n; }, timeoutMs);
}

qint64 RoomTestClient::lastFrameAtNs(const QString& event) const { return lastAtNs_.value(event, -1); }

// Earlier responses stay in frames_, so a reused moveId would return the old answer at once.
std::optional<Json> RoomTestClient::requestMove(const QString& roomId, const QString& gameId, const QString& uci,
                                                const std::string& moveId, int timeoutMs) {
    send(Json{{"event", "room:move:request"},
              {"roomId", roomId.toStdString()},
              {"gameId", gameId.toStdString()},
              {"move", uci.toStdString()},
              {"moveId", moveId}});
    return waitFor("room:move:response", timeoutMs,
                   [&](const Json& r) { return r.value("moveId", std::string()) == moveId; });
}

}  // namespace devserver

#include "moc_room_test_client.cpp"
