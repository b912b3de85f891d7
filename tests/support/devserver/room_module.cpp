/*
 * Runs the rooms of the dev server, from the search for an opponent through play, results and
 * analysis to rematches. WebSocket events reach handlers bound in the constructor, which look up a
 * Room, check its status and answer before they change it or tell the others. A game goes through
 * startGame, startClockIfReady, then applyMove and afterMove for each move, and endGame. Outgoing
 * events pass through sendRaw, with test faults applied there, in reply and in toUser. Waits and
 * engine answers keep a room id, not a pointer, and look the room up again because closeRoom
 * deletes it.
 */
#include "devserver/room_module.h"
#include "devserver/leaderboard_module.h"
#include "devserver/history_module.h"


#include "devserver/analysis_module.h"
#include "devserver/auth_module.h"
#include "devserver/engine_worker.h"
#include "devserver/ws_module.h"

#include "rules/position.h"
#include "rules/square.h"
#include "uci_referee.h"

#include <QDateTime>
#include <QPointer>
#include <QUrl>
#include <QWebSocket>

#include <algorithm>
#include <cmath>

namespace devserver {

namespace {

// Black's ranks come first and upper case is red. dealLayout permutes the letters in place, so the
// digits and slashes keep their positions.
constexpr const char* kStandardLayout = "rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR";
// These are the keys of the counts in the analysis breakdown; a class with no moves is sent as 0.
// startAnalysis reads "Best Move", "Excellent" and "Good" back by name, so renaming one of them
// here alone would make that read throw.
const QStringList kMoveClasses = {"Brilliant", "Best Move", "Excellent", "Good",
                                  "Book Move", "Inaccuracy", "Mistake", "Blunder"};

std::string s(const QString& text) { return text.toStdString(); }
// Anything but a JSON string becomes an empty QString instead of an exception.
QString q(const Json& value) { return value.is_string() ? QString::fromStdString(value.get<std::string>()) : QString(); }
// A missing key and a value of the wrong type both come back empty, so handlers need a single
// isEmpty() or failed lookup to cover both.
QString field(const Json& m, const char* key) { return m.contains(key) ? q(m[key]) : QString(); }

// Falls back when the message is not an object, the key is absent or the value is not a number. A
// fraction is cut, so 2.9 is read as 2.
qint64 number(const Json& m, const char* key, qint64 fallback) {
    if (!m.is_object() || !m.contains(key) || !m[key].is_number()) return fallback;
    return m[key].get<qint64>();
}

}  // namespace

// One player's place in a room. A player who leaves keeps the entry with `left` set, so seat
// indexes and the colour lookups behind results and records stay valid.
struct Seat {
    QString userId;
    QString username;
    QString country = "VN";
    bool isBot = false;
    // Read for bot seats; a human's rating comes from the auth module (see ratingOf). It also sets
    // the engine's skill level in maybeBotMoves.
    int botElo = 1200;
    bool left = false;
    // Set when the user's last socket closes during match_ready or play, and cleared by a
    // reconnect or by the end of the game.
    bool disconnected = false;
    // Clock time in milliseconds at which the countdown runs out. It has a meaning only while
    // `disconnected` is set and `forfeitTimer` is not 0.
    qint64 forfeitAt = 0;
    // Id given by the clock, with 0 for no timer; the clocks number theirs from 1.
    int forfeitTimer = 0;
    // Counts towards kExtensionsPerGame and starts again from 0 with each game.
    int extensionsUsed = 0;
};

// The whole state of one room, kept across rematches. Rooms live on the heap: createRoom puts them
// in rooms_, and closeRoom or the module's destructor deletes them.
struct Room {
    QString id;
    // 3 is the hidden game, 2 the standard one; onJoin refuses other values.
    int gameType = 2;
    int timeMode = 2;
    qint64 baseMs = 300000;
    qint64 bonusMs = 2000;
    // A value of 0 or less turns the per-move limit off in scheduleTimeout, leaving just the main
    // clock.
    qint64 moveLimitMs = 60000;
    // Goes from "finding" to "match_ready", "playing" and "ended", and from "ended" back to
    // "playing" on a rematch. Rooms seated directly by the server skip match_ready.
    QString status = "finding";
    QList<Seat> seats;
    QHash<QString, QString> colors;  // user id -> "w" / "b"
    QSet<QString> spectators;
    QStringList watchOrder;  // the spectators in the order they came
    // This id and the three other room timers use 0 for none. A callback sets its field to 0 when
    // it fires, so a spent id is not cancelled later.
    int botTimer = 0;
    int readyTimer = 0;
    int timeoutTimer = 0;

    // The game.
    QString gameId;
    // Raised by every startGame. Callbacks that belong to one game remember the value and give up
    // when it has changed, so a late timeout or engine move cannot touch the rematch.
    int generation = 0;
    // Null until the first game starts, then kept after a game ends. snapshot and toRoom use it to
    // tell whether the room has a game to name.
    std::unique_ptr<pelvaro::Position> pos;
    QString startFen;
    // The true pieces under the face-down ones, as a board field; empty in a standard game.
    // Snapshots leave it out.
    QString realLayout;
    QStringList history;     // the broadcast move texts
    QStringList engineFens;  // public position before each move, and the last one
    QStringList playedMoves; // four-letter texts, for the analysis
    // Times each position has come up in this game, keyed by the board and the side to move;
    // afterMove looks for a count of 3.
    QHash<QString, int> repetitions;
    // Time left as of turnStartMs, not as of now. While the clock runs, the side to move has used
    // the time since then as well; timeRemaining does that sum.
    qint64 whiteMs = 0;
    qint64 blackMs = 0;
    qint64 turnStartMs = 0;  // the main clock of the side to move runs from here
    qint64 moveStartMs = 0;  // the per-move limit runs from here
    // Stays false until every human player has a socket, and goes back to false when the server is
    // taken away or the game ends.
    bool clockRunning = false;
    // User id of the side whose draw offer is open, empty when there is none. A move or the end of
    // the game clears it.
    QString drawOfferFrom;
    QString rematchFrom;
    // One engine for the room, used by whichever bot is to move. When it is null, bot seats make
    // no moves of their own.
    std::unique_ptr<EngineWorker> bot;
    // Length of the history for which a search has already been posted, so the same position is
    // not searched twice.
    int botPendingPly = -1;

    // Watchable bot games.
    QStringList script;
    // Index of the next script entry. One past the last entry means the script's result is due.
    int scriptPos = 0;
    QString scriptResult, scriptReason;
    qint64 paceMs = 0;  // bot-vs-bot: a move at most this often
    int paceTimer = 0;
    bool live = false;  // restarts as a new room after its game ends
    qint64 startedAtMs = 0;
    // Time of the last move, or of the start before the first one; paced bot moves are spaced from
    // here.
    qint64 lastMoveAtMs = 0;

    bool hidden() const { return gameType == 3; }
    // Skips players who have left, so a leaver no longer counts as a player of the room. Returns
    // -1 when the user has no seat.
    int seatOf(const QString& userId) const {
        for (int i = 0; i < seats.size(); ++i)
            if (seats[i].userId == userId && !seats[i].left) return i;
        return -1;
    }
    // Unlike seatOf this also finds a player who has left, because results and records still need
    // both sides. It is -1 while the colours are not dealt.
    int seatOfColor(const QString& color) const {
        for (int i = 0; i < seats.size(); ++i)
            if (colors.value(seats[i].userId) == color) return i;
        return -1;
    }
    // Gives "w" when there is no position yet.
    QString sideToMove() const { return pos && pos->sideToMove() == pelvaro::Side::black ? "b" : "w"; }
    int humans() const {
        int n = 0;
        for (const auto& seat : seats) n += !seat.isBot && !seat.left;
        return n;
    }
};

namespace {

// A board field whose cells are written by `letter` (lower case; the side sets the case).
template <typename Letter>
QString boardField(const pelvaro::Position& pos, Letter letter) {
    // The board is stored 16 cells to a row, of which the first 9 are used. Empty cells are
    // counted until a piece or the end of the row: pieces at columns 1 and 7 give 1, letter, 5,
    // letter, 1.
    QString out;
    for (int row = 0; row < 10; ++row) {
        int run = 0;
        for (int col = 0; col < 9; ++col) {
            const auto& cell = pos.board()[row * 16 + col];
            if (!cell) {
                ++run;
                continue;
            }
            // A run is at most 9 cells long, so one digit is enough.
            if (run) out += QChar('0' + run);
            run = 0;
            const char c = letter(*cell, row * 16 + col);
            out += cell->side == pelvaro::Side::red ? QChar(c).toUpper() : QChar(c);
        }
        if (run) out += QChar('0' + run);
        if (row < 9) out += '/';
    }
    return out;
}

// A face-down piece stands for its start square's piece: what anyone may know.
char publicLetter(const pelvaro::Piece& piece, int square) {
    // Takes the piece's present square for its start square, which holds as long as a face-down
    // piece has not moved. A cannon lying face down on a rook's start square is written as a rook.
    return pelvaro::pieceTypeLetter(piece.isFaceDown() ? pelvaro::pieceTypeOfStartSquare(square) : piece.type);
}

QString fenLetterOf(const pelvaro::Piece& piece) {
    const QChar c(pelvaro::pieceTypeLetter(piece.identity()));
    return piece.side == pelvaro::Side::red ? QString(c.toUpper()) : QString(c);
}

// The tail shared by the public and the engine FEN: side to move, two unused fields, halfmove
// clock and move number. The leading space lets callers append it directly to a board field.
QString counters(const pelvaro::Position& pos) {
    return QStringLiteral(" %1 - - %2 %3")
        .arg(pos.sideToMove() == pelvaro::Side::red ? "w" : "b")
        .arg(pos.halfmoveClock())
        .arg(pos.fullmoveNumber());
}

// Deals each side's non-general identities among its own start squares.
QString dealLayout(std::mt19937& rng) {
    // Takes the letters of one case out of the standard layout, shuffles them and writes them back
    // to the same string positions. Kings are left out of both lists and so keep their squares.
    QString layout = QString::fromLatin1(kStandardLayout);
    for (bool red : {true, false}) {
        QList<int> at;
        QString letters;
        for (int i = 0; i < layout.size(); ++i) {
            const QChar c = layout[i];
            if (!c.isLetter() || c.toLower() == 'k' || c.isUpper() != red) continue;
            at.append(i);
            letters += c;
        }
        // Fisher-Yates from the end: for the 15 letters of a side, i goes from 14 down to 1 and
        // swaps with a position from 0 to i. The same generator state gives the same deal.
        for (int i = int(letters.size()) - 1; i > 0; --i) {
            const int j = int(rng() % unsigned(i + 1));
            const QChar t = letters[i];
            letters[i] = letters[j];
            letters[j] = t;
        }
        for (int k = 0; k < at.size(); ++k) layout[at[k]] = letters[k];
    }
    return layout;
}

// Puts mates on the same scale as ordinary scores, with nearer mates further out. Mate in 3
// becomes 10000 - 30 = 9970, being mated in 3 (score -3) becomes -10000 + 30 = -9970, and a side
// already mated (score 0) gets -10000.
int scoreOf(const testsupport::UciReferee::Info& info) {
    if (!info.mate) return info.score;
    if (info.score > 0) return 10000 - info.score * 10;
    return -10000 - info.score * 10;
}

}  // namespace

// Starts on the wall clock; setClock replaces it for tests that steer time.
RoomModule::RoomModule(DevServer& server) : server_(server), clock_(std::make_shared<SystemClock>()) {
    auto& ws = server_.ws();
    auto on = [this, &ws](const char* event, void (RoomModule::*handler)(Client, const Json&)) {
        // The inner lambda outlives this constructor, so it copies the member pointer; only the
        // outer one, used right here, refers to ws.
        ws.onEvent(QString::fromLatin1(event), [this, handler](Client c, const Json& m) { (this->*handler)(c, m); });
    };
    on("room:join", &RoomModule::onJoin);
    on("room:leave", &RoomModule::onLeave);
    on("room:snapshot:request", &RoomModule::onSnapshot);
    on("room:move:request", &RoomModule::onMove);
    on("room:draw:offer", &RoomModule::onDrawOffer);
    on("room:draw:response", &RoomModule::onDrawResponse);
    on("room:resign:request", &RoomModule::onResign);
    on("room:move_time:extend:request", &RoomModule::onExtend);
    on("room:new_game:request", &RoomModule::onNewGameRequest);
    on("room:new_game:response", &RoomModule::onNewGameResponse);
    on("room:message:request", &RoomModule::onChat);
    on("network:quality", &RoomModule::onNetworkQuality);
    // The star also matches paths with other endings, so spectatorsReply and historyReply check
    // the rest of the path themselves.
    server_.route("GET", "/api/spectator/room/*", [this](const RecordedRequest& r) { return spectatorsReply(r); });
    server_.route("GET", "/api/spectator/active-games", [this](const RecordedRequest& r) { return activeGamesReply(r); });
    server_.route("GET", "/api/game/*", [this](const RecordedRequest& r) { return historyReply(r); });
    connect(&ws, &WsModule::clientConnected, this, &RoomModule::onConnected);
    connect(&ws, &WsModule::clientDisconnected, this,
            [this](QWebSocket*, const QString& userId) { onDisconnected(userId); });
    // Tells the socket module which room a user should be brought back to. A room still searching
    // or already ended is not offered. The return type is spelled out because the lambda returns
    // both an object and nullptr.
    ws.setActiveRoomProvider([this](const QString& userId) -> Json {
        for (Room* room : std::as_const(rooms_)) {
            if (room->seatOf(userId) < 0) continue;
            if (room->status == "match_ready" || room->status == "playing")
                return Json{{"roomId", s(room->id)}, {"snapshot", snapshot(*room)}};
        }
        return nullptr;
    });
}

RoomModule::~RoomModule() {
    for (Room* room : std::as_const(rooms_)) delete room;
    rooms_.clear();
}

// Timer ids held by rooms mean something only to the clock that issued them, so switch clocks
// before any wait is scheduled.
void RoomModule::setClock(std::shared_ptr<RoomClock> clock) { clock_ = std::move(clock); }

QStringList RoomModule::roomIds() const { return rooms_.keys(); }

// Looks in two passes because an ended room keeps its seats: a user may sit in an old ended room
// and in a current one, and the current one has to win. Empty when the user has no seat at all.
QString RoomModule::roomOf(const QString& userId) const {
    for (Room* room : rooms_)
        if (room->seatOf(userId) >= 0 && room->status != "ended") return room->id;
    for (Room* room : rooms_)
        if (room->seatOf(userId) >= 0) return room->id;
    return {};
}

Json RoomModule::snapshotOf(const QString& roomId) const {
    Room* room = findRoom(roomId);
    return room ? snapshot(*room) : Json(nullptr);
}

QString RoomModule::realLayoutOf(const QString& roomId) const {
    Room* room = findRoom(roomId);
    return room ? room->realLayout : QString();
}

// Accepts a room id or the id of any game played in the room, rematches included. A game whose
// room was closed still maps to the old room id, which is no longer in rooms_, so the result is
// null.
Room* RoomModule::findRoom(const QString& idOrGameId) const {
    if (Room* room = rooms_.value(idOrGameId)) return room;
    return rooms_.value(gameRooms_.value(idOrGameId));
}

// ---- Delivery ------------------------------------------------------------

void RoomModule::sendRaw(Client client, Json message) {
    // Last step of every message this module sends. An armed corrupt fault changes the type of one
    // field of the named event: a string becomes 12345, a number becomes its text, a boolean
    // becomes "true" or "false", anything else becomes "corrupt".
    const QString event = field(message, "event");
    if (auto it = faults_.corrupt.find(event); it != faults_.corrupt.end()) {
        // The key is copied before the erase, which invalidates the iterator. Erasing makes the
        // fault hit one message only, which is the first copy when an event goes to several
        // sockets.
        const std::string key = s(it.value());
        faults_.corrupt.erase(it);
        // The lookup adds the key when the message lacks it, so a missing field goes out as
        // "corrupt".
        Json& value = message[key];
        if (value.is_string()) value = 12345;
        else if (value.is_number()) value = value.dump();
        else if (value.is_boolean()) value = value.get<bool>() ? "true" : "false";
        else value = "corrupt";
    }
    server_.ws().sendTo(client, message);
}

// Answers one request, with the faults for that kind of reply applied. omitIds stays on until it
// is switched off, while stall and drop are used up by the first matching reply. With both armed,
// stall comes first and drop waits for the next one.
void RoomModule::reply(Client client, Reply kind, Json message) {
    if (faults_.omitIds) {
        message.erase("requestId");
        message.erase("moveId");
    }
    if (faults_.stall.remove(kind)) {
        // Held through a QPointer, so a socket destroyed in the meantime reads as null in
        // releaseStalled.
        faults_.stalled.append({QPointer<QWebSocket>(client), message});
        return;
    }
    if (faults_.drop.remove(kind)) {
        ++effects_.droppedReplies;
        // The request has been handled but its answer is lost with the connection, so the client
        // has to find out the outcome after it reconnects.
        client->abort();
        return;
    }
    sendRaw(client, std::move(message));
}

void RoomModule::releaseStalled() {
    // Takes the list out first and sends through sendRaw, not reply, so a held answer cannot be
    // stalled or dropped a second time.
    const auto held = std::exchange(faults_.stalled, {});
    for (const auto& [client, message] : held)
        if (client) sendRaw(client, message);
}

// Sends to every socket the user has open. The withhold, delay and duplicate faults act only when
// `broadcast` is true.
void RoomModule::toUser(const QString& userId, const Json& message, bool broadcast) {
    const auto sockets = server_.ws().socketsOf(userId);
    auto sendAll = [&](const Json& m) {
        for (auto* client : sockets) sendRaw(client, m);
    };
    // A withheld broadcast is lost, not queued; the user can recover it only through a snapshot.
    if (broadcast && faults_.withheld.contains(userId)) return;
    // The message is kept until the user's next broadcast, which is sent ahead of it. With A
    // delayed and B following, the client sees B, then A.
    if (broadcast && faults_.delay.remove(userId)) {
        faults_.delayed.insert(userId, message);
        return;
    }
    sendAll(message);
    // The socket test stands before remove(), so the fault stays armed while the user is offline
    // and is not spent on a message nobody gets.
    if (broadcast && !sockets.isEmpty() && faults_.duplicate.remove(userId)) {
        ++effects_.duplicatedBroadcasts;
        sendAll(message);
    }
    if (broadcast && faults_.delayed.contains(userId)) sendAll(faults_.delayed.take(userId));
}

// The users who receive the room's events: spectators and human players who have not left. The
// chat, network quality and leave handlers also use it as their membership test.
QSet<QString> RoomModule::membersOf(const Room& room) const {
    QSet<QString> out = room.spectators;
    for (const auto& seat : room.seats)
        if (!seat.isBot && !seat.left) out.insert(seat.userId);
    return out;
}

void RoomModule::toRoom(const Room& room, const Json& event, const QString& exceptUserId) {
    // Every room event names its room, and its game once there is one.
    Json message = event;
    if (!message.contains("roomId")) message["roomId"] = s(room.id);
    // An event that already names a game keeps that id. newGame relies on this to announce the
    // next game while the room still holds the old one.
    if (room.pos && !message.contains("gameId")) message["gameId"] = s(room.gameId);
    QSet<QString> to = membersOf(room);
    // The leak fault adds users who are not in the room, to test how a client treats events of a
    // foreign room.
    to.unite(faults_.leaks.value(room.id));
    to.remove(exceptUserId);
    // The iteration order of a QSet is not fixed, so the ids are sorted to deliver in the same
    // order on every run.
    QStringList ordered(to.begin(), to.end());
    ordered.sort();
    for (const auto& userId : std::as_const(ordered)) toUser(userId, message);
}

void RoomModule::dropUser(const QString& userId) { server_.ws().dropUser(userId); }

// Adds a spectator from the server's side, without a join request. The user is in the set before
// the count goes out and therefore receives it too; watching twice changes nothing.
void RoomModule::watch(const QString& roomId, const QString& userId) {
    Room* room = findRoom(roomId);
    if (!room || room->spectators.contains(userId)) return;
    room->spectators.insert(userId);
    room->watchOrder << userId;
    log_ << userId + " watches " + room->id;
    toRoom(*room, Json{{"event", "room:update:spectator_count"},
                       {"roomId", s(room->id)},
                       {"spectatorCount", room->spectators.size()}});
}

// GET /api/spectator/room/<id>/spectators: the id is one encoded segment.
HttpReply RoomModule::spectatorsReply(const RecordedRequest& request) const {
    // Works on the raw path so an encoded slash inside the id does not split the segment. The id
    // is decoded only after the slash test.
    const QString prefix = QStringLiteral("/api/spectator/room/");
    const QString suffix = QStringLiteral("/spectators");
    const QString raw = request.rawPath;
    // For a path that is too short this length is negative and the segment means nothing. The
    // slash test comes last in the condition below, so such a path is refused before the segment
    // is looked at.
    const QString segment = raw.mid(prefix.size(), raw.size() - prefix.size() - suffix.size());
    if (!raw.startsWith(prefix) || !raw.endsWith(suffix) || raw.size() <= prefix.size() + suffix.size() ||
        segment.contains(u'/'))
        return HttpReply::json(404, Json{{"success", false}, {"message", "Not found"}});
    const QString roomId = QUrl::fromPercentEncoding(segment.toUtf8());
    // Looks up by room id alone; a game id is not accepted here as it is in findRoom.
    const Room* room = rooms_.value(roomId, nullptr);
    if (!room) return HttpReply::json(404, Json{{"success", false}, {"message", "Room not found"}});
    Json data = Json::array();
    // watchOrder gives the order and the spectators set decides who is listed, so an id that is in
    // the list alone is skipped.
    for (const QString& userId : room->watchOrder) {
        if (!room->spectators.contains(userId)) continue;
        const auto user = server_.auth().user(userId);
        data.push_back(Json{{"userId", s(userId)},
                            {"username", s(user ? user->shownName() : userId)},
                            {"avatar", user && !user->avatarUrl.isEmpty() ? Json(s(user->avatarUrl)) : Json(nullptr)},
                            {"elo", server_.auth().rating(userId, room->gameType, room->timeMode)}});
    }
    return HttpReply::json(200, Json{{"success", true}, {"data", data}});
}

void RoomModule::sendError(const QString& userId, const QString& code, const QString& message) {
    for (auto* client : server_.ws().socketsOf(userId))
        sendRaw(client, Json{{"event", "error"}, {"code", s(code)}, {"message", s(message)}});
}

// ---- Snapshots -----------------------------------------------------------

int RoomModule::ratingOf(const Room& room, int seat) const {
    // A human's rating is read fresh from the auth module, so the value changes as soon as endGame
    // stores the new one. `seat` must be a valid index.
    const Seat& p = room.seats[seat];
    return p.isBot ? p.botElo : server_.auth().rating(p.userId, room.gameType, room.timeMode);
}

Json RoomModule::playerJson(const Room& room, int i) const {
    const Seat& p = room.seats[i];
    const QString color = room.colors.value(p.userId);
    // The colour is null until matchReady or a direct seating deals it. forfeitAt is sent only
    // while a countdown runs: a player lost in the server's own outage is marked disconnected
    // without a timer and gets null.
    return Json{{"odId", s(p.userId)},
                {"username", s(p.username)},
                {"avatar", nullptr},
                {"country", s(p.country)},
                {"elo", ratingOf(room, i)},
                {"rank", 0},
                {"color", color.isEmpty() ? Json(nullptr) : Json(s(color))},
                {"isDisconnected", p.disconnected},
                {"forfeitAt", p.disconnected && p.forfeitTimer ? Json(p.forfeitAt) : Json(nullptr)},
                {"isBot", p.isBot}};
}

Json RoomModule::timeRemaining(const Room& room) const {
    // Works on copies, so asking for the time does not charge it. With 300000 banked and the turn
    // begun 4000 ms ago, the side to move shows 296000 and the other side its banked value;
    // neither goes below 0.
    qint64 white = room.whiteMs, black = room.blackMs;
    if (room.clockRunning && room.status == "playing") {
        const qint64 elapsed = clock_->nowMs() - room.turnStartMs;
        (room.sideToMove() == "w" ? white : black) -= elapsed;
    }
    return Json{{"whiteMs", qMax<qint64>(0, white)}, {"blackMs", qMax<qint64>(0, black)}};
}

QString RoomModule::publicFen(const Room& room) const {
    const auto& pos = *room.pos;
    const QString visible = boardField(pos, [](const pelvaro::Piece& p, int) { return pelvaro::pieceTypeLetter(p.type); });
    QString fen = visible + counters(pos);
    // A hidden game gets one more field after the counters: the same board with each face-down
    // piece written as the piece of its start square. The dealt identities are not in it.
    if (room.hidden()) fen += ' ' + boardField(pos, publicLetter);
    return fen;
}

QString RoomModule::engineFen(const Room& room) const {
    // Face-down pieces are written by their start squares, so the engine behind a bot or an
    // analysis learns no more than a player could.
    return boardField(*room.pos, publicLetter) + counters(*room.pos);
}

// Everything a client needs to draw the room from nothing; join, start, reconnect and snapshot
// replies share it. A player who left drops out of `players` but keeps an entry in `playerColors`.
Json RoomModule::snapshot(const Room& room) const {
    Json players = Json::array();
    for (int i = 0; i < room.seats.size(); ++i)
        if (!room.seats[i].left) players.push_back(playerJson(room, i));
    Json colors = nullptr;
    if (!room.colors.isEmpty()) {
        colors = Json::object();
        for (auto it = room.colors.constBegin(); it != room.colors.constEnd(); ++it) colors[s(it.key())] = s(it.value());
    }
    Json game = nullptr;
    // The position outlives the game, so a snapshot of an ended room still carries its last game.
    if (room.pos) {
        Json history = Json::array();
        for (const auto& m : room.history) history.push_back(s(m));
        game = Json{{"gameId", s(room.gameId)},
                    {"startFen", s(room.startFen)},
                    {"currentFen", s(publicFen(room))},
                    {"timeRemaining", timeRemaining(room)},
                    {"moveHistoryUCI", history}};
    }
    return Json{{"roomId", s(room.id)},
                {"status", s(room.status)},
                {"room_config",
                 {{"gameType", room.gameType},
                  {"timeMode", room.timeMode},
                  {"baseTimeMs", room.baseMs},
                  {"bonusTimeMs", room.bonusMs},
                  {"moveTimeLimitMs", room.moveLimitMs}}},
                {"players", players},
                {"spectatorCount", room.spectators.size()},
                {"playerColors", colors},
                {"game", game}};
}

// ---- Rooms and matchmaking -----------------------------------------------

Room* RoomModule::createRoom(const Json& config) {
    auto* room = new Room;
    // Rooms, games and bots draw from one counter, so the numbers are unique across all three and
    // grow with time; activeGamesReply sorts by them.
    room->id = QStringLiteral("room_%1").arg(++serial_);
    room->gameType = int(number(config, "gameType", 2));
    room->timeMode = int(number(config, "timeMode", 2));
    room->baseMs = number(config, "baseTimeMs", 300000);
    room->bonusMs = number(config, "bonusTimeMs", 2000);
    room->moveLimitMs = number(config, "moveTimeLimitMs", 60000);
    // The room is visible to every loop over rooms_ from here on, although it has no seats yet.
    // onJoin has to skip it for that reason when it looks for an opponent.
    rooms_.insert(room->id, room);
    return room;
}

// Cancels the waits whose ids the room holds, then deletes it. The pointer is dead afterwards, so
// any event to the members has to be sent first and callers must not touch the room again.
void RoomModule::closeRoom(Room* room) {
    // A room without seats is the one onJoin makes just to compare settings; it goes unlogged.
    if (!room->seats.isEmpty()) log_ << room->id + " closed";
    for (int id : {room->botTimer, room->readyTimer, room->timeoutTimer, room->paceTimer})
        if (id) clock_->cancel(id);
    for (const auto& seat : room->seats)
        if (seat.forfeitTimer) clock_->cancel(seat.forfeitTimer);
    rooms_.remove(room->id);
    delete room;
}

void RoomModule::seatPlayer(Room* room, const QString& userId, bool isBot) {
    Seat seat;
    seat.userId = userId;
    seat.isBot = isBot;
    if (isBot) {
        seat.username = "Fairy Bot";
        // A bot that joins a waiting player takes that player's rating, which makes the game even.
        // As the first in a room it gets 1200.
        seat.botElo = room->seats.isEmpty() ? 1200 : ratingOf(*room, 0);
        // A second bot replaces the first one's worker, so a room of two bots still runs one
        // engine.
        room->bot = std::make_unique<EngineWorker>();
    } else if (const auto user = server_.auth().user(userId)) {
        seat.username = user->shownName();
        seat.country = user->country;
    } else {
        seat.username = userId;
    }
    room->seats.append(seat);
    log_ << userId + " seated in " + room->id;
}

void RoomModule::onJoin(Client client, const Json& m) {
    const QString userId = server_.ws().userOf(client);
    const Json requestId = m.value("requestId", Json(nullptr));
    // Builds each join answer the same way; the snapshot is taken when this is called, so the room
    // must already be in the state the client should see. When a room is not found, the role field
    // carries "room_not_found".
    auto answer = [&](bool ok, const Room* room, const QString& role, const QString& message = {}) {
        Json out{{"event", "room:join:response"}, {"ok", ok}, {"requestId", requestId}};
        if (room) out["roomId"] = s(room->id);
        out["role"] = s(role);
        if (room) out["snapshot"] = snapshot(*room);
        if (!message.isEmpty()) out["message"] = s(message);
        reply(client, Reply::join, out);
    };

    // A message with a room id and no configuration opens that room, as a player if the user has a
    // seat and as a spectator otherwise. If both are present, the message counts as a search.
    if (!m.contains("roomConfig") && m.contains("roomId")) {
        Room* room = findRoom(field(m, "roomId"));
        if (!room) return answer(false, nullptr, "room_not_found", "Room not found");
        if (room->seatOf(userId) >= 0) return answer(true, room, "player");
        room->spectators.insert(userId);
        // The set ignores a repeated join by itself, but the list needs the test to avoid a second
        // entry.
        if (!room->watchOrder.contains(userId)) room->watchOrder << userId;
        log_ << userId + " watches " + room->id;
        answer(true, room, "spectator");
        toRoom(*room, Json{{"event", "room:update:spectator_count"},
                           {"roomId", s(room->id)},
                           {"spectatorCount", room->spectators.size()}});
        return;
    }

    const Json config = m.value("roomConfig", Json::object());
    // A missing type counts as 2, the default createRoom uses as well.
    const qint64 gameType = number(config, "gameType", 2);
    if (gameType != 2 && gameType != 3) return answer(false, nullptr, "player", "Unsupported game type");
    // A search re-sent after a reconnect finds the room it already has.
    for (Room* room : std::as_const(rooms_))
        if (room->seatOf(userId) >= 0 && room->status != "ended") return answer(true, room, "player");

    // Creating the room first fills in the defaults, so a search that leaves fields out can be
    // compared with the waiting rooms field by field.
    Room* fresh = createRoom(config);
    for (Room* room : std::as_const(rooms_)) {
        if (room == fresh || room->status != "finding" || room->seats.size() != 1) continue;
        // All five settings have to be equal: a search with a bonus of 2000 does not meet one with
        // 5000.
        if (room->gameType != fresh->gameType || room->timeMode != fresh->timeMode || room->baseMs != fresh->baseMs ||
            room->bonusMs != fresh->bonusMs || room->moveLimitMs != fresh->moveLimitMs)
            continue;
        // This removes an entry from rooms_ in the middle of the loop over it, which works because
        // the function returns before the loop moves on.
        closeRoom(fresh);
        seatPlayer(room, userId, false);
        // Comes before the answer so that the snapshot in it already shows match_ready and both
        // colours. The first player learns the same from the broadcast that follows.
        matchReady(room);
        answer(true, room, "player");
        toRoom(*room, Json{{"event", "room:update:state"},
                           {"roomId", s(room->id)},
                           {"newStatus", "match_ready"},
                           {"players", snapshot(*room)["players"]},
                           {"timestamp", clock_->nowMs()}});
        return;
    }
    seatPlayer(fresh, userId, false);
    answer(true, fresh, "player");
    // With 0 or less no bot steps in, and the search waits until a second player comes or the room
    // is closed.
    if (botAfterMs_ > 0) {
        const QString roomId = fresh->id;
        fresh->botTimer = clock_->schedule(botAfterMs_, [this, roomId] {
            Room* room = rooms_.value(roomId);
            if (!room || room->status != "finding") return;
            // Cleared first, or matchReady would cancel the timer that is running right now.
            room->botTimer = 0;
            seatPlayer(room, QStringLiteral("bot_%1").arg(++serial_), true);
            matchReady(room);
            toRoom(*room, Json{{"event", "room:update:state"},
                               {"roomId", s(room->id)},
                               {"newStatus", "match_ready"},
                               {"players", snapshot(*room)["players"]},
                               {"timestamp", clock_->nowMs()}});
        });
    }
}

void RoomModule::matchReady(Room* room) {
    // An opponent was found, so the bot wait must not seat a third player.
    if (room->botTimer) clock_->cancel(std::exchange(room->botTimer, 0));
    room->status = "match_ready";
    // Deals the colours at random; the room must have exactly two seats here.
    const int white = int(rng_() % 2u);
    room->colors.insert(room->seats[white].userId, "w");
    room->colors.insert(room->seats[1 - white].userId, "b");
    const QString roomId = room->id;
    room->readyTimer = clock_->schedule(matchReadyMs_, [this, roomId] {
        // The game may have been started already by a forfeit during match_ready, or the room may
        // be closed; in both cases there is nothing to start.
        if (Room* r = rooms_.value(roomId); r && r->status == "match_ready") {
            r->readyTimer = 0;
            startGame(r);
        }
    });
}

// Seats two users directly with a fixed configuration; the first one plays white.
QString RoomModule::seat(const QString& userA, const QString& userB) {
    return seatWith(userA, userB, Json{{"gameType", 2}, {"timeMode", 2}, {"baseTimeMs", 300000},
                                       {"bonusTimeMs", 5000}, {"moveTimeLimitMs", 60000}});
}

// Skips the search and the match_ready wait, and the colours follow the argument order. The users
// need not be connected yet: the game is in play at once, but its clock waits for their sockets.
QString RoomModule::seatWith(const QString& userA, const QString& userB, const Json& config) {
    Room* room = createRoom(config);
    seatPlayer(room, userA, false);
    seatPlayer(room, userB, false);
    room->colors.insert(userA, "w");
    room->colors.insert(userB, "b");
    startGame(room);
    return room->id;
}

// Starts the first game and every rematch, so all state of the previous game has to be reset here.
// Seats and colours must be set before the call.
void RoomModule::startGame(Room* room) {
    if (!room->gameId.isEmpty()) gameRooms_.insert(room->gameId, room->id);
    room->gameId = QStringLiteral("game_%1").arg(++serial_);
    // Earlier game ids stay in the map, so a request that names a finished game still finds the
    // room.
    gameRooms_.insert(room->gameId, room->id);
    ++room->generation;
    room->status = "playing";
    room->startedAtMs = room->lastMoveAtMs = clock_->nowMs();
    room->scriptPos = 0;
    room->pos = std::make_unique<pelvaro::Position>(room->hidden(), false);
    if (room->hidden()) {
        // A layout set by a test is used for one game and then cleared; later games are dealt at
        // random again.
        room->realLayout = nextHiddenLayout_.isEmpty() ? dealLayout(rng_) : std::exchange(nextHiddenLayout_, {});
        const std::string start = pelvaro::kHiddenStartFen;
        // Cuts the last field off the hidden start FEN. The dealt layout takes its place in the
        // position, while startFen, which clients see, keeps the public text.
        const std::string visibleAndCounters = start.substr(0, start.rfind(' '));
        room->pos->loadFen(visibleAndCounters + " " + s(room->realLayout), true);
        room->startFen = QString::fromLatin1(pelvaro::kHiddenStartFen);
    } else {
        room->realLayout.clear();
        room->startFen = QString::fromLatin1(pelvaro::kStandardStartFen);
    }
    room->history.clear();
    room->playedMoves.clear();
    room->repetitions.clear();
    // Holds the start position now and one more after each move, so it is always one longer than
    // playedMoves. The analysis reads entries i and i + 1 as before and after move i.
    room->engineFens = {engineFen(*room)};
    room->whiteMs = room->blackMs = room->baseMs;
    room->clockRunning = false;
    room->drawOfferFrom.clear();
    room->rematchFrom.clear();
    room->botPendingPly = -1;
    for (auto& seat : room->seats) seat.extensionsUsed = 0;
    // Announced before the clock starts, because starting it may already set a bot to work on the
    // first move.
    toRoom(*room, Json{{"event", "room:update:state"},
                       {"roomId", s(room->id)},
                       {"gameId", s(room->gameId)},
                       {"newStatus", "playing"},
                       {"roomSnapshot", snapshot(*room)},
                       {"timestamp", clock_->nowMs()}});
    startClockIfReady(room);
}

// Called when a game starts and whenever a player connects; it does nothing until the last missing
// human has a socket. It also resumes a game frozen by setServerAway, from the banked times.
void RoomModule::startClockIfReady(Room* room) {
    if (room->status != "playing" || room->clockRunning) return;
    for (const auto& seat : room->seats)
        if (!seat.isBot && server_.ws().socketsOf(seat.userId).isEmpty()) return;
    room->clockRunning = true;
    // Both starting points are set to now, so time spent waiting for a player is charged to
    // nobody.
    room->turnStartMs = room->moveStartMs = clock_->nowMs();
    scheduleTimeout(room);
    maybeBotMoves(room);
}

// Keeps one timer for whichever limit runs out first. It has to be called again after anything
// that changes the side to move, the banked time or the move limit.
void RoomModule::scheduleTimeout(Room* room) {
    if (room->timeoutTimer) clock_->cancel(std::exchange(room->timeoutTimer, 0));
    if (!room->clockRunning || room->status != "playing") return;
    const qint64 now = clock_->nowMs();
    const qint64 main = (room->sideToMove() == "w" ? room->whiteMs : room->blackMs) - (now - room->turnStartMs);
    qint64 wait = main;
    // The two limits count from different moments, since an extension moves moveStartMs alone.
    // With 300000 ms on the clock and a limit of 60000 the wait is 60000; with 20000 on the clock
    // it is 20000.
    if (room->moveLimitMs > 0) wait = qMin(wait, room->moveLimitMs - (now - room->moveStartMs));
    const QString roomId = room->id;
    const int generation = room->generation;
    // A limit that has already passed gives a delay of 0 instead of a negative one.
    room->timeoutTimer = clock_->schedule(qMax<qint64>(0, wait), [this, roomId, generation] {
        Room* r = rooms_.value(roomId);
        if (!r || r->generation != generation || r->status != "playing") return;
        r->timeoutTimer = 0;
        // The side to move is the one whose time ran out, so the other side wins.
        endGame(r, r->sideToMove() == "w" ? "0-1" : "1-0", "time_out");
    });
}

// ---- Moves ---------------------------------------------------------------

bool RoomModule::applyMove(Room* room, const QString& moveText, QString* reason) {
    // Plays one move for a player, a bot or a script: checks it, settles the mover's clock,
    // records it in every list and broadcasts it. On false the position and clocks are as before
    // and `reason` is set. The caller follows a success with afterMove, which looks for the end of
    // the game.
    int from = 0, to = 0;
    try {
        if (moveText.size() < 4) throw pelvaro::InvalidArgument("short");
        from = pelvaro::parseAlgebraicSquare(s(moveText.mid(0, 2))).index();
        to = pelvaro::parseAlgebraicSquare(s(moveText.mid(2, 2))).index();
    } catch (const pelvaro::InvalidArgument&) {
        *reason = "Invalid move";
        return false;
    }
    auto& pos = *room->pos;
    std::optional<pelvaro::Move> chosen;
    for (const auto& m : pos.legalMovesFrom(from))
        if (m.to == to) chosen = m;
    // Copies the moving piece, and further down the captured one, because makeMove changes the
    // board and both are needed for the move text.
    const std::optional<pelvaro::Piece> mover = pos.board().at(from);
    if (!chosen || !mover) {
        *reason = "Illegal move";
        return false;
    }
    const std::optional<pelvaro::Piece> victim = pos.board().at(to);
    const qint64 now = clock_->nowMs();
    const bool white = room->sideToMove() == "w";
    // Binds to the mover's clock before the move is made; afterwards sideToMove() names the
    // opponent.
    qint64& clockMs = white ? room->whiteMs : room->blackMs;
    if (room->clockRunning) clockMs -= now - room->turnStartMs;
    if (!pos.makeMove(*chosen, mover->hiddenType)) {
        // Gives back the time charged just above, so a refused move costs nothing and turnStartMs
        // still holds.
        if (room->clockRunning) clockMs += now - room->turnStartMs;
        *reason = "Illegal move";
        return false;
    }
    // The bonus comes after the time used: 300000 with 4000 spent and a bonus of 2000 leaves
    // 298000.
    clockMs += room->bonusMs;
    // One reading of the clock ends this turn and begins the next, so no time falls between the
    // two.
    room->turnStartMs = room->moveStartMs = room->lastMoveAtMs = now;

    QString text = moveText.left(4);
    // Takes the plain four letters before the hidden game adds more, since the analysis needs bare
    // moves.
    room->playedMoves.append(text);
    if (room->hidden()) {
        // In a hidden game the move tells which piece was turned up: the mover's letter follows
        // the squares, then for a capture the victim's letter, or u if it was still face down. A
        // quiet move has 5 characters, a capture 6.
        text += QChar(pelvaro::pieceTypeLetter(mover->identity()));
        if (victim) text += victim->isFaceDown() ? QChar('u') : QChar(pelvaro::pieceTypeLetter(victim->identity()));
    }
    room->history.append(text);
    room->engineFens.append(engineFen(*room));
    // An offer counts only until the next move, whoever makes it.
    room->drawOfferFrom.clear();
    // The side to move is part of the key, so the same board with the other side to move is a
    // different position.
    ++room->repetitions[boardField(pos, [](const pelvaro::Piece& p, int) {
        return pelvaro::pieceTypeLetter(p.identity());
    }) + room->sideToMove()];

    // turnStartMs was just set to now, so the times sent here are the banked ones, bonus included.
    toRoom(*room, Json{{"event", "room:move:broadcast"},
                       {"roomId", s(room->id)},
                       {"gameId", s(room->gameId)},
                       {"uci", s(text)},
                       {"nextToMove", s(room->sideToMove())},
                       {"timeRemaining", timeRemaining(*room)},
                       {"timestamp", now},
                       {"capturedPieceInfo", victim ? Json(s(fenLetterOf(*victim))) : Json(nullptr)}});
    return true;
}

void RoomModule::afterMove(Room* room) {
    // Ends the game if the move decided it, and otherwise arms the timeout for the next side and
    // starts whatever plays next. The first rule that applies gives the reason.
    if (room->status != "playing") return;
    auto& pos = *room->pos;
    // The position has already passed the turn, so the mover is the side that is not to move.
    const QString mover = room->sideToMove() == "w" ? "b" : "w";
    const QString moverWins = mover == "w" ? "1-0" : "0-1";
    if (pos.isCheckmate()) return endGame(room, moverWins, "checkmate");
    // A side without a legal move loses in this game, so stalemate scores like checkmate and not
    // as a draw.
    if (pos.isStalemate()) return endGame(room, moverWins, "stalemate");
    if (pos.status().isInsufficientMaterial()) return endGame(room, "1/2-1/2", "insufficient_material");
    if (pos.halfmoveClock() >= 50) return endGame(room, "1/2-1/2", "fifty_move_rule");
    for (int n : std::as_const(room->repetitions))
        if (n >= 3) return endGame(room, "1/2-1/2", "three_fold_repetition");
    // Replaces the timer that was set for the previous side's limits.
    scheduleTimeout(room);
    maybeBotMoves(room);
    // For scripted rooms only. Rooms with an engine have no script and keep their pace inside
    // maybeBotMoves.
    if (!room->script.isEmpty() && room->paceMs > 0) schedulePacedStep(room);
}

void RoomModule::onMove(Client client, const Json& m) {
    const QString userId = server_.ws().userOf(client);
    Room* room = findRoom(field(m, "roomId"));
    Json out{{"event", "room:move:response"}, {"moveId", m.value("moveId", Json(nullptr))}};
    // Every refusal echoes the moveId, so the client can match it to its request; room and game
    // ids are added once the room is known.
    auto refuse = [&](const QString& reason) {
        out["ok"] = false;
        out["reason"] = s(reason);
        reply(client, Reply::move, out);
    };
    if (!room) return refuse("Room not found");
    out["roomId"] = s(room->id);
    out["gameId"] = s(room->gameId);
    const int seat = room->seatOf(userId);
    if (seat < 0) return refuse("Not a player of this room");
    const QString gameId = field(m, "gameId");
    // After a rematch the room goes by a new game id, so a late move for the old game is refused
    // here. A request without a game id is taken to mean the current game.
    if (!gameId.isEmpty() && gameId != room->gameId) return refuse("Game is over");
    if (room->status != "playing" || !room->pos) return refuse("Game is not in play");
    if (room->colors.value(userId) != room->sideToMove()) return refuse("Not your turn");
    QString reason;
    const QString text = field(m, "move");
    // Decide the legality first so the reply precedes the broadcast.
    {
        int from = -1, to = -1;
        try {
            from = pelvaro::parseAlgebraicSquare(s(text.mid(0, 2))).index();
            to = pelvaro::parseAlgebraicSquare(s(text.mid(2, 2))).index();
        } catch (const pelvaro::InvalidArgument&) {
            return refuse("Invalid move");
        }
        bool legal = false;
        for (const auto& lm : room->pos->legalMovesFrom(from)) legal |= lm.to == to;
        // Characters after the fourth do not matter: the parse above reads the first four and
        // applyMove cuts the rest off.
        if (text.size() < 4 || !legal) return refuse("Illegal move");
    }
    out["ok"] = true;
    reply(client, Reply::move, out);
    // The move is played even if a fault held or dropped the reply; the client then learns of it
    // from the broadcast or a later snapshot.
    if (!applyMove(room, text, &reason)) return;
    afterMove(room);
}

// ---- The bot ---------------------------------------------------------------

void RoomModule::maybeBotMoves(Room* room) {
    // Asks the engine for a move when a bot is to move. The search is posted to the worker, its
    // answer comes back as a queued call and is checked again there before it is played.
    if (room->status != "playing" || !room->clockRunning || !room->bot) return;
    const int seat = room->seatOfColor(room->sideToMove());
    if (seat < 0 || !room->seats[seat].isBot) return;
    const int ply = int(room->history.size());
    // More than one path can ask for the same position, for instance a connect after a move; the
    // first request is enough.
    if (room->botPendingPly == ply) return;
    room->botPendingPly = ply;

    QStringList legal;
    for (const auto& m : room->pos->legalMovesWith({std::nullopt, false, true}))
        legal << QString::fromStdString(m.coordinateText());
    QStringList engineMoves;
    for (const auto& m : std::as_const(legal)) engineMoves << testsupport::UciReferee::toEngineMove(m);
    const QString fen = engineFen(*room);
    // Maps the rating to the engine's levels 0 to 20: 1200 gives 400 / 60 = 6, 2000 and above give
    // 20, 800 and below give 0.
    const int skill = qBound(0, (room->seats[seat].botElo - 800) / 60, 20);
    // Copied into a local, as are the FEN and ids, so the posted job reads no member of the module
    // or the room while it runs.
    const int movetime = botMoveTimeMs_;
    const QString roomId = room->id;
    const int generation = room->generation;
    QPointer<RoomModule> self(this);
    room->bot->post([=](testsupport::UciReferee* referee) {
        QString best;
        // Without an engine `best` stays empty and the fallback below picks the move, so bots
        // still play.
        if (referee && !engineMoves.isEmpty()) {
            referee->setOption("Skill Level", QString::number(skill));
            const auto result = referee->search(
                fen, QStringLiteral("movetime %1 searchmoves %2").arg(movetime).arg(engineMoves.join(' ')), 1, {},
                movetime + 10000);
            best = result.bestMove;
        }
        // Rooms are touched only in this queued call on the module's own thread. The QPointer is
        // tested again inside, since the module may be gone by then.
        QMetaObject::invokeMethod(
            self.data(),
            [self, roomId, generation, ply, best] {
                if (!self) return;
                Room* r = self->rooms_.value(roomId);
                // The answer is dropped if the room closed, the game ended or was replaced, or a
                // move was made since the search was posted.
                if (!r || r->generation != generation || r->status != "playing" || r->history.size() != ply) return;
                QString move = best;
                const auto moves = r->pos->legalMovesWith({std::nullopt, false, true});
                const bool usable = std::any_of(moves.begin(), moves.end(), [&](const pelvaro::Move& m) {
                    return QString::fromStdString(m.coordinateText()) == move;
                });
                // If the engine gave nothing or a move that is not legal, the bot takes the first
                // capture in the list, or else the first legal move.
                if (!usable) {
                    move.clear();
                    for (const auto& m : moves)
                        if (m.isCapture()) {
                            move = QString::fromStdString(m.coordinateText());
                            break;
                        }
                    if (move.isEmpty() && !moves.empty()) move = QString::fromStdString(moves.front().coordinateText());
                }
                if (move.isEmpty()) return;
                // May run now or after the pace wait, so it repeats the checks: the game can end
                // or move on during the wait.
                auto play = [self, roomId, generation, ply, move] {
                    if (!self) return;
                    Room* rr = self->rooms_.value(roomId);
                    if (!rr || rr->generation != generation || rr->status != "playing" ||
                        rr->history.size() != ply)
                        return;
                    rr->paceTimer = 0;
                    QString reason;
                    if (self->applyMove(rr, move, &reason)) self->afterMove(rr);
                };
                // Counts from the last move, so the engine's own thinking time is part of the
                // pace. With a pace of 3000 and a last move 1000 ms ago the bot waits 2000 more;
                // with no pace it plays at once.
                const qint64 wait = r->paceMs > 0 ? r->lastMoveAtMs + r->paceMs - self->clock_->nowMs() : 0;
                if (wait > 0) r->paceTimer = self->clock_->schedule(wait, play);
                else play();
            },
            Qt::QueuedConnection);
    });
}

// ---- Offers, chat, leaving -------------------------------------------------

void RoomModule::onDrawOffer(Client client, const Json& m) {
    const QString userId = server_.ws().userOf(client);
    Room* room = findRoom(field(m, "roomId"));
    if (!room || room->status != "playing" || room->seatOf(userId) < 0) return;
    // The two seats are 0 and 1, so the opponent's index is 1 minus the player's own.
    const int other = 1 - room->seatOf(userId);
    if (other < 0 || other >= room->seats.size()) return;
    sendRaw(client, Json{{"event", "room:draw:offer:response"}, {"ok", true}, {"roomId", s(room->id)}, {"gameId", s(room->gameId)}});
    // A bot declines at once in the same form a human's refusal takes, and no offer is recorded.
    if (room->seats[other].isBot) {
        toUser(userId, Json{{"event", "room:draw:offer"},
                            {"roomId", s(room->id)},
                            {"gameId", s(room->gameId)},
                            {"fromUserId", s(room->seats[other].userId)},
                            {"type", "reject"}});
        return;
    }
    // Remembered so that onDrawResponse accepts an answer from the opponent alone.
    room->drawOfferFrom = userId;
    toUser(room->seats[other].userId, Json{{"event", "room:draw:offer"},
                                           {"roomId", s(room->id)},
                                           {"gameId", s(room->gameId)},
                                           {"fromUserId", s(userId)},
                                           {"type", "request"}});
}

void RoomModule::onDrawResponse(Client client, const Json& m) {
    const QString userId = server_.ws().userOf(client);
    Room* room = findRoom(field(m, "roomId"));
    if (!room || room->status != "playing" || room->seatOf(userId) < 0) return;
    // Ignores an answer when no offer is open, for instance because a move cleared it, and an
    // answer by the player who made the offer.
    if (room->drawOfferFrom.isEmpty() || room->drawOfferFrom == userId) return;
    // Takes the offer away before acting on the answer, so a second response finds nothing.
    const QString from = std::exchange(room->drawOfferFrom, {});
    if (m.value("accepted", false) == true) return endGame(room, "1/2-1/2", "draw_agreed");
    toUser(from, Json{{"event", "room:draw:offer"},
                      {"roomId", s(room->id)},
                      {"gameId", s(room->gameId)},
                      {"fromUserId", s(userId)},
                      {"type", "reject"}});
}

void RoomModule::onResign(Client client, const Json& m) {
    const QString userId = server_.ws().userOf(client);
    Room* room = findRoom(field(m, "roomId"));
    if (!room || room->status != "playing" || room->seatOf(userId) < 0) return;
    // Sent ahead of endGame so that the player sees the confirmation before the result.
    sendRaw(client, Json{{"event", "room:resign:response"}, {"ok", true}, {"roomId", s(room->id)}, {"gameId", s(room->gameId)}});
    endGame(room, room->colors.value(userId) == "w" ? "0-1" : "1-0", "resignation");
}

void RoomModule::onExtend(Client client, const Json& m) {
    const QString userId = server_.ws().userOf(client);
    Room* room = findRoom(field(m, "roomId"));
    auto refuse = [&](const QString& message) {
        // Room and game ids are null when the request does not lead to a room or the room has had
        // no game.
        sendRaw(client, Json{{"event", "room:move_time:extend:response"},
                             {"ok", false},
                             {"roomId", room ? Json(s(room->id)) : Json(nullptr)},
                             {"gameId", room && room->pos ? Json(s(room->gameId)) : Json(nullptr)},
                             {"message", s(message)}});
    };
    if (!room || room->status != "playing" || room->seatOf(userId) < 0) return refuse("Not in a game");
    if (room->colors.value(userId) != room->sideToMove()) return refuse("Not your turn");
    Seat& seat = room->seats[room->seatOf(userId)];
    // Checked after the turn, so a request made out of turn uses nothing up.
    if (seat.extensionsUsed >= kExtensionsPerGame) return refuse("No extensions left");
    ++seat.extensionsUsed;
    // Restarts the per-move limit and leaves turnStartMs alone, so the main clock keeps running.
    // An extension 50 s into a 60 s move gives a full 60 s again, but the 50 s stay charged.
    room->moveStartMs = clock_->nowMs();
    // The running timer was set for the old limit and would end the game too early.
    scheduleTimeout(room);
    toRoom(*room, Json{{"event", "room:move_time:extend:response"},
                       {"ok", true},
                       {"roomId", s(room->id)},
                       {"gameId", s(room->gameId)},
                       {"data",
                        {{"userId", s(userId)},
                         {"color", s(room->colors.value(userId))},
                         {"moveTimeRemainingMs", room->moveLimitMs},
                         {"extensionsRemaining", kExtensionsPerGame - seat.extensionsUsed}}}});
}

void RoomModule::onChat(Client client, const Json& m) {
    const QString userId = server_.ws().userOf(client);
    Room* room = findRoom(field(m, "roomId"));
    // Players and spectators may write; others are ignored without an answer.
    if (!room || !membersOf(*room).contains(userId)) return;
    const int seat = room->seatOf(userId);
    const auto user = server_.auth().user(userId);
    sendRaw(client, Json{{"event", "room:message:response"}, {"ok", true}, {"roomId", s(room->id)}});
    // The sender receives the message as well, after the acknowledgement. The name comes from the
    // seat, then from the account, and the id is the last resort.
    toRoom(*room, Json{{"event", "room:message:receive"},
                       {"roomId", s(room->id)},
                       {"messageType", "chat"},
                       {"messageData",
                        {{"userId", s(userId)},
                         {"username", s(seat >= 0 ? room->seats[seat].username : user ? user->shownName() : userId)},
                         {"avatar", nullptr},
                         {"message", s(field(m, "message"))},
                         {"timestamp", clock_->nowMs()},
                         {"isSpectator", seat < 0}}}});
}

void RoomModule::onNetworkQuality(Client client, const Json& m) {
    const QString userId = server_.ws().userOf(client);
    Room* room = findRoom(field(m, "roomId"));
    if (!room || !membersOf(*room).contains(userId)) return;
    // Passed on to the others as it came; the last argument keeps it from going back to the
    // sender.
    toRoom(*room,
           Json{{"event", "network:quality"}, {"roomId", s(room->id)}, {"userId", s(userId)}, {"status", m.value("status", Json(nullptr))}},
           userId);
}

void RoomModule::onSnapshot(Client client, const Json& m) {
    Room* room = findRoom(field(m, "roomId"));
    // An unknown room is answered with a null snapshot, not left without a reply, and the
    // requestId is echoed so the client can pair the two.
    reply(client, Reply::snapshot,
          Json{{"event", "room:snapshot:response"},
               {"roomId", room ? Json(s(room->id)) : Json(nullptr)},
               {"snapshot", room ? snapshot(*room) : Json(nullptr)},
               {"requestId", m.value("requestId", Json(nullptr))}});
}

void RoomModule::onLeave(Client client, const Json& m) {
    const QString userId = server_.ws().userOf(client);
    Room* room = findRoom(field(m, "roomId"));
    Json out{{"event", "room:leave:response"}, {"requestId", m.value("requestId", Json(nullptr))}};
    // The request fails for someone who is neither a spectator nor a seated player, which includes
    // a player who has already left.
    if (!room || !membersOf(*room).contains(userId)) {
        out["ok"] = false;
        return reply(client, Reply::leave, out);
    }
    out["ok"] = true;
    out["roomId"] = s(room->id);
    log_ << userId + " left " + room->id;
    room->watchOrder.removeAll(userId);
    // remove() tells whether the user was watching. The leaver is out of the set by the time the
    // new count is sent, so only those who stay receive it.
    if (room->spectators.remove(userId)) {
        reply(client, Reply::leave, out);
        toRoom(*room, Json{{"event", "room:update:spectator_count"},
                           {"roomId", s(room->id)},
                           {"spectatorCount", room->spectators.size()}});
        return;
    }
    reply(client, Reply::leave, out);
    if (room->status == "finding" || room->status == "match_ready") {
        // Marked first so that the closing event goes to the others and not to the one who left.
        room->seats[room->seatOf(userId)].left = true;
        toRoom(*room, Json{{"event", "room:closed"}, {"roomId", s(room->id)}});
        // Before the start a room cannot go on with one player, so it is closed for both.
        return closeRoom(room);
    }
    // Leaving during play counts as resigning. It has to happen while the seat is still active:
    // the leaver is then among the members who get the result, and the line below can still find
    // the seat.
    if (room->status == "playing") endGame(room, room->colors.value(userId) == "w" ? "0-1" : "1-0", "resignation");
    room->seats[room->seatOf(userId)].left = true;
    // Without a human there will be no rematch, so the engine can go.
    if (room->humans() == 0) room->bot.reset();
}

// ---- Rematch ---------------------------------------------------------------

void RoomModule::onNewGameRequest(Client client, const Json& m) {
    const QString userId = server_.ws().userOf(client);
    Room* room = findRoom(field(m, "roomId"));
    if (!room || room->status != "ended" || room->seatOf(userId) < 0 || room->seats.size() != 2) return;
    const int other = 1 - room->seatOf(userId);
    if (room->seats[other].left) return;
    // A bot accepts at once, so it is named as the one who agreed.
    if (room->seats[other].isBot) return newGame(room, room->seats[other].userId);
    // Kept until the opponent answers; onNewGameResponse ignores an answer from this same user.
    room->rematchFrom = userId;
    toUser(room->seats[other].userId, Json{{"event", "room:new_game:request"},
                                           {"roomId", s(room->id)},
                                           {"gameId", s(room->gameId)},
                                           {"fromUserId", s(userId)}});
}

void RoomModule::onNewGameResponse(Client client, const Json& m) {
    const QString userId = server_.ws().userOf(client);
    Room* room = findRoom(field(m, "roomId"));
    if (!room || room->status != "ended" || room->seatOf(userId) < 0) return;
    if (room->rematchFrom.isEmpty() || room->rematchFrom == userId) return;
    room->rematchFrom.clear();
    if (m.value("accepted", false) == true) return newGame(room, userId);
    // A refused rematch is told to the whole room, spectators included, whereas a refused draw
    // goes to the player who offered it.
    toRoom(*room, Json{{"event", "room:new_game:response"},
                       {"roomId", s(room->id)},
                       {"accepted", false},
                       {"fromUserId", s(userId)}});
}

void RoomModule::newGame(Room* room, const QString& fromUserId) {
    // Players swap colours for the rematch.
    for (auto it = room->colors.begin(); it != room->colors.end(); ++it) it.value() = it.value() == "w" ? "b" : "w";
    // Names the id startGame is about to create, so nothing may draw from serial_ in between: with
    // serial_ at 7 the next game is game_8.
    const QString nextGameId = QStringLiteral("game_%1").arg(serial_ + 1);
    toRoom(*room, Json{{"event", "room:new_game:response"},
                       {"roomId", s(room->id)},
                       {"accepted", true},
                       {"fromUserId", s(fromUserId)},
                       {"gameId", s(nextGameId)}});
    startGame(room);
}

// ---- Results and analysis --------------------------------------------------

void RoomModule::endGame(Room* room, const QString& result, const QString& reason) {
    // The first ending counts. Later ones, such as a resignation that crosses a timeout, fall
    // through here and change neither result nor ratings.
    if (room->status != "playing") return;
    if (room->clockRunning) {
        const qint64 now = clock_->nowMs();
        qint64& ms = room->sideToMove() == "w" ? room->whiteMs : room->blackMs;
        // Banks the time used by the side to move, so the final snapshot shows the clocks as they
        // stood at the end.
        ms = qMax<qint64>(0, ms - (now - room->turnStartMs));
        room->turnStartMs = now;
    }
    room->clockRunning = false;
    room->status = "ended";
    if (room->timeoutTimer) clock_->cancel(std::exchange(room->timeoutTimer, 0));
    for (auto& seat : room->seats) {
        if (seat.forfeitTimer) clock_->cancel(std::exchange(seat.forfeitTimer, 0));
        // Cleared along with the countdown, so a player who connects after the end is not greeted
        // with the reconnect and resume events.
        seat.disconnected = false;
    }
    room->drawOfferFrom.clear();

    const int w = room->seatOfColor("w"), b = room->seatOfColor("b");
    // Both ratings are read before either is stored, because ratingOf would return the new value
    // afterwards.
    const int ra = ratingOf(*room, w), rb = ratingOf(*room, b);
    const double scoreWhite = result == "1-0" ? 1.0 : result == "0-1" ? 0.0 : 0.5;
    // Elo with a factor of 32. At 1200 against 1200 a white win expects 0.5 and gives +16 and -16;
    // at 1400 against 1200 it expects about 0.76 and gives +8 and -8.
    const double expectedWhite = 1.0 / (1.0 + std::pow(10.0, (rb - ra) / 400.0));
    const int dw = int(std::lround(32.0 * (scoreWhite - expectedWhite)));
    const int db = int(std::lround(32.0 * ((1.0 - scoreWhite) - (1.0 - expectedWhite))));
    // Bots keep their rating. settledOffset shifts what is stored, while the broadcast below
    // reports the plain sum, so a test can make the two disagree.
    for (auto [seat, elo] : {std::pair{w, ra + dw}, std::pair{b, rb + db}})
        if (!room->seats[seat].isBot)
            server_.auth().setRating(room->seats[seat].userId, room->gameType, room->timeMode, elo + faults_.settledOffset);
    recordHistory(*room, result, w, b, ra, rb, dw, db);
    toRoom(*room, Json{{"event", "room:game:result"},
                       {"roomId", s(room->id)},
                       {"gameId", s(room->gameId)},
                       {"result", s(result)},
                       {"reason", s(reason)},
                       {"whiteEloChange", dw},
                       {"blackEloChange", db},
                       {"whiteEloAfter", std::to_string(ra + dw)},
                       {"blackEloAfter", std::to_string(rb + db)},
                       {"timestamp", clock_->nowMs()}});
    // Runs after the ratings are stored, so the players in this record carry their rating after
    // the game; recordHistory was given the ones before it.
    recordGame(*room, result, reason);
    // A paced bot move or script step still waiting has no game to play in any more.
    if (room->paceTimer) clock_->cancel(std::exchange(room->paceTimer, 0));
    if (room->live) {
        const QString roomId = room->id;
        const int gameType = room->gameType;
        // A finished live game stays on show for the restart delay, then its room is closed and a
        // new one of the same type takes its place. The replacement starts even if the old room is
        // already gone.
        clock_->schedule(liveRestartMs_, [this, roomId, gameType] {
            if (Room* r = rooms_.value(roomId)) {
                toRoom(*r, Json{{"event", "room:closed"}, {"roomId", s(r->id)}});
                closeRoom(r);
            }
            startLiveRoom(gameType);
        });
    }
    startAnalysis(room);
}

// Each human player's history gets the game; its move scores and classes
// come with the game's analysis (HistoryModule::setAnalysis).
void RoomModule::recordHistory(const Room& room, const QString& result, int w, int b, int ra, int rb, int dw, int db) {
    Json moves = Json::array();
    for (const QString& m : room.playedMoves) moves.push_back(Json::array({0, s(m)}));
    // Writes the same game once from each human player's side; bots have no history.
    for (int seat : {w, b}) {
        const Seat& me = room.seats[seat];
        if (me.isBot) continue;
        const bool white = seat == w;
        const Seat& other = room.seats[white ? b : w];
        const double score = result == "1-0" ? 1.0 : result == "0-1" ? 0.0 : 0.5;
        // The score is white's and is turned round for black: "0-1" is 0.0 for white and 1.0 for
        // black. The values 0, 0.5 and 1 are exact in a double, so comparing them directly works.
        const double mine = white ? score : 1.0 - score;
        const QString outcome = mine == 1.0 ? "win" : mine == 0.0 ? "loss" : "draw";
        const Json opponent{{"user_id", s(other.userId)},
                            {"username", s(other.username)},
                            {"avatar", ""},
                            {"elo", white ? rb : ra},
                            {"country", s(other.country)}};
        // The game's own time class and the player's rating before it: the
        // statistics' rating course is read from these.
        Json game = historyGame(room.gameId, room.gameType, QDateTime::currentDateTimeUtc(), outcome,
                                white ? "white" : "black", white ? dw : db, opponent, moves);
        game["time_type_id"] = room.timeMode;
        game["player_elo"] = white ? ra : rb;
        server_.history().addGame(me.userId, game);
    }
}

void RoomModule::startAnalysis(Room* room) {
    // Shared by the deadline callback and the engine's answer, which both call send; whichever
    // comes first sets the flag and the other does nothing.
    struct Shared {
        bool sent = false;
    };
    auto shared = std::make_shared<Shared>();
    const QString roomId = room->id, gameId = room->gameId;
    // Copied because a rematch clears the room's lists while the analysis of the old game is still
    // running.
    const QStringList fens = room->engineFens, moves = room->playedMoves;
    QPointer<RoomModule> self(this);
    // Sends the breakdown once: from the engine's scores, or, when the engine
    // is not done by the deadline, with every move counted as "Good". The
    // analysis module keeps the same classes as the game's record, and the
    // players' history takes its counts from there.
    auto send = [self, shared, roomId, gameId, moves](const QList<int>& evals, const QStringList& best) {
        if (!self || shared->sent) return;
        shared->sent = true;
        const Json rows = self->server_.analysis().settle(gameId, evals, best);
        // Stored before the room is looked up, so the players' history gets its classes even when
        // the room has been closed.
        self->server_.history().setAnalysis(gameId, rows);
        Room* r = self->rooms_.value(roomId);
        if (!r) return;
        Json sides = Json::object();
        for (int side = 0; side < 2; ++side) {
            const QHash<QString, int> classes = qualityCounts(rows, side == 0);
            Json counts = Json::object();
            for (const auto& c : kMoveClasses) counts[s(c)] = classes.value(c);
            double accuracy = 0;
            int n = 0;
            // White's moves are the even entries and black's the odd ones, so each side steps by
            // two from its own first move.
            for (int i = side; i < moves.size(); i += 2) {
                // Stands for a move without scores on both sides of it, as when the deadline comes
                // before the engine.
                double acc = 80;
                // Both scores are seen by the side to move, so their sum is what the move gave
                // away. From 50 before to -20 for the opponent after, the loss is 30 and the
                // accuracy 100 * exp(-0.1), about 90.5. A gain counts as no loss and gives 100.
                if (i + 1 < evals.size()) acc = 100.0 * std::exp(-qMax(0, evals[i] + evals[i + 1]) / 300.0);
                accuracy += acc;
                ++n;
            }
            // The average is rounded to one decimal; a side that made no move gets 0.
            sides[side == 0 ? "white" : "black"] =
                Json{{"counts", counts}, {"accuracyPercent", n ? std::round(accuracy / n * 10) / 10 : 0.0}};
            // The good-move boards count this side's best, excellent and good moves.
            const int seat = r->seatOfColor(side == 0 ? "w" : "b");
            // Bots and sides without a move are kept off the boards.
            if (seat >= 0 && seat < r->seats.size() && !r->seats[seat].isBot && n > 0)
                self->server_.leaderboard().addAnalysedGame(
                    r->seats[seat].userId, r->gameType,
                    counts["Best Move"].get<int>() + counts["Excellent"].get<int>() + counts["Good"].get<int>(), n,
                    DevServer::nowMs());
        }
        self->toRoom(*r, Json{{"event", "room:game:analytic"},
                              {"roomId", s(roomId)},
                              {"gameId", s(gameId)},
                              {"breakdown", sides}});
    };
    // Scheduled in every case. With the analysis engine off this is the only sender, and otherwise
    // it bounds how long the clients wait.
    clock_->schedule(analysisDelayMs_, [send] { send({}, {}); });
    if (!analysisEngine_) return;
    // One worker serves the analyses of all rooms and is created when the first one is needed.
    if (!analyst_) analyst_ = std::make_unique<EngineWorker>();
    analyst_->post([self, fens, send](testsupport::UciReferee* referee) {
        QList<int> evals;
        QStringList best;
        if (referee) {
            referee->newGame();
            // Scores every position including the last, so there is one more score than there are
            // moves.
            for (const auto& fen : fens) {
                const auto result = referee->search(fen, QStringLiteral("depth 6"), 1, {}, 10000);
                evals << scoreOf(result.last);
                best << result.bestMove;
            }
        }
        // Goes back to the module's thread before rooms are touched. Without an engine the list is
        // empty and nothing is sent here, which leaves the breakdown to the deadline.
        QMetaObject::invokeMethod(
            self.data(), [send, evals, best] { if (!evals.isEmpty()) send(evals, best); }, Qt::QueuedConnection);
    });
}

// ---- Connections -----------------------------------------------------------

void RoomModule::onDisconnected(const QString& userId) {
    // A user with another socket still open has not gone.
    if (!server_.ws().socketsOf(userId).isEmpty()) return;
    // Works on a copy of the list because closeRoom removes entries from rooms_ during the loop.
    const auto all = rooms_.values();
    for (Room* room : all) {
        room->watchOrder.removeAll(userId);
    if (room->spectators.remove(userId)) {
            toRoom(*room, Json{{"event", "room:update:spectator_count"},
                               {"roomId", s(room->id)},
                               {"spectatorCount", room->spectators.size()}});
        }
        const int i = room->seatOf(userId);
        if (i < 0) continue;
        // Nobody else is in a room that is still searching, so the search ends with the
        // connection.
        if (room->status == "finding") {
            closeRoom(room);
            continue;
        }
        if (room->status != "playing" && room->status != "match_ready") continue;
        Seat& seat = room->seats[i];
        if (seat.disconnected) continue;
        seat.disconnected = true;
        if (serverAway_) continue;  // the server's own outage: no countdown
        seat.forfeitAt = clock_->nowMs() + forfeitMs_;
        const QString roomId = room->id;
        const int generation = room->generation;
        seat.forfeitTimer = clock_->schedule(forfeitMs_, [this, roomId, generation, userId] {
            Room* r = rooms_.value(roomId);
            if (!r || r->generation != generation) return;
            const int k = r->seatOf(userId);
            if (k < 0 || !r->seats[k].disconnected) return;
            r->seats[k].forfeitTimer = 0;
            // endGame acts only on a game in play, so a forfeit during match_ready starts the game
            // first and settles it at once. That gives the result a game id like any other.
            if (r->status == "match_ready") startGame(r);
            endGame(r, r->colors.value(userId) == "w" ? "0-1" : "1-0", "disconnection");
        });
        // The user has no socket left, so in practice this reaches the opponent and the
        // spectators.
        toRoom(*room, Json{{"event", "room:player:disconnected"},
                           {"roomId", s(room->id)},
                           {"gameId", s(room->gameId)},
                           {"userId", s(userId)},
                           {"forfeitAt", seat.forfeitAt},
                           {"timestamp", clock_->nowMs()}});
        // The same news for the chat, as a system message with the countdown in whole seconds.
        toRoom(*room, Json{{"event", "room:message:receive"},
                           {"roomId", s(room->id)},
                           {"messageType", "system"},
                           {"messageData",
                            {{"userId", s(userId)},
                             {"username", s(seat.username)},
                             {"message", s(seat.username + " disconnected")},
                             {"timestamp", clock_->nowMs()},
                             {"dataType", "disconnect_countdown"},
                             {"remainingSeconds", forfeitMs_ / 1000}}}});
    }
}

// Freezes the running games while the server plays dead. Set it before the sockets close, since
// onDisconnected reads the flag to leave out the forfeit countdown. Setting it back to false only
// clears the flag; each clock starts again in startClockIfReady once the players are back.
void RoomModule::setServerAway(bool away) {
    serverAway_ = away;
    if (!away) return;
    const qint64 now = clock_->nowMs();
    for (Room* room : std::as_const(rooms_)) {
        if (room->status != "playing" || !room->clockRunning) continue;
        qint64& ms = room->sideToMove() == "w" ? room->whiteMs : room->blackMs;
        // Charges the time up to the outage and stops there, so the outage itself costs nobody
        // anything.
        ms = qMax<qint64>(0, ms - (now - room->turnStartMs));
        room->turnStartMs = now;
        room->clockRunning = false;
        if (room->timeoutTimer) clock_->cancel(std::exchange(room->timeoutTimer, 0));
    }
}

void RoomModule::onConnected(Client client) {
    const QString userId = server_.ws().userOf(client);
    if (userId.isEmpty()) return;
    const auto all = rooms_.values();
    for (Room* room : all) {
        const int i = room->seatOf(userId);
        if (i < 0) continue;
        // Called before the disconnected test, because a player seated ahead of the first
        // connection was never marked as disconnected, yet the clock may be waiting for that
        // socket. It also makes the snapshots below show a running clock.
        startClockIfReady(room);
        Seat& seat = room->seats[i];
        if (!seat.disconnected) continue;
        seat.disconnected = false;
        if (seat.forfeitTimer) clock_->cancel(std::exchange(seat.forfeitTimer, 0));
        // The notice with the snapshot goes to the new socket alone; the three events after it go
        // to the whole room, the returning player included.
        sendRaw(client, Json{{"event", "room:reconnect:notification"},
                             {"roomId", s(room->id)},
                             {"gameId", s(room->gameId)},
                             {"snapshot", snapshot(*room)},
                             {"timestamp", clock_->nowMs()}});
        toRoom(*room, Json{{"event", "room:player:reconnected"},
                           {"roomId", s(room->id)},
                           {"gameId", s(room->gameId)},
                           {"userId", s(userId)},
                           {"timestamp", clock_->nowMs()}});
        toRoom(*room, Json{{"event", "room:message:receive"},
                           {"roomId", s(room->id)},
                           {"messageType", "system"},
                           {"messageData",
                            {{"userId", s(userId)},
                             {"username", s(seat.username)},
                             {"message", s(seat.username + " reconnected")},
                             {"timestamp", clock_->nowMs()},
                             {"dataType", "reconnect_success"}}}});
        toRoom(*room, Json{{"event", "room:game:resumed"},
                           {"roomId", s(room->id)},
                           {"gameId", s(room->gameId)},
                           {"snapshot", snapshot(*room)},
                           {"timestamp", clock_->nowMs()}});
    }
}

// ---- Watchable games -------------------------------------------------------

Room* RoomModule::startBotRoom(int gameType, const QString& redName, const QString& blackName, bool engine) {
    // Builds a room of two bots without starting it, so that callers can set pace, script and time
    // limits before startGame reads them.
    Room* room = createRoom(Json{{"gameType", gameType}, {"timeMode", 2}, {"baseTimeMs", 300000},
                                 {"bonusTimeMs", 5000}, {"moveTimeLimitMs", 60000}});
    for (const QString& name : {redName, blackName}) {
        seatPlayer(room, QStringLiteral("bot_%1").arg(++serial_), true);
        room->seats.last().username = name;
        // The seat is already in the list, so its size is 1 and then 2: red gets 1300 and black
        // 1400.
        room->seats.last().botElo = 1200 + 100 * int(room->seats.size());
    }
    // seatPlayer gives each bot seat an engine; scripted rooms play without one.
    if (!engine) room->bot.reset();
    room->colors.insert(room->seats[0].userId, "w");
    room->colors.insert(room->seats[1].userId, "b");
    return room;
}

QString RoomModule::startScriptedRoom(const ScriptedGame& game) {
    Room* room = startBotRoom(game.gameType, game.redName, game.blackName, false);
    // Overrides the defaults of startBotRoom. This has to come before startGame, which copies
    // baseMs to both clocks.
    room->timeMode = game.timeMode;
    room->baseMs = game.baseTimeMs;
    room->bonusMs = game.bonusTimeMs;
    // No per-move limit, so a test may leave the room standing between steps; the main clock still
    // applies.
    room->moveLimitMs = 0;
    room->script = game.moves;
    room->scriptResult = game.result;
    room->scriptReason = game.reason;
    room->paceMs = game.paceMs;
    startGame(room);
    // Without a pace the game moves only when stepRoom is called.
    if (room->paceMs > 0) schedulePacedStep(room);
    return room->id;
}

// Plays one script entry per call and, once the entries are used up, the script's result. False
// means there was nothing to do: no such room, no game in play, or a script that ends without a
// result and leaves the last position open.
bool RoomModule::stepRoom(const QString& roomId) {
    Room* room = rooms_.value(roomId);
    if (!room || room->status != "playing") return false;
    if (room->scriptPos < room->script.size()) {
        // The index moves on even if the entry is empty or refused, so a bad entry cannot hold the
        // script up; the call still returns true.
        const QString move = room->script[room->scriptPos++];
        QString reason;
        if (!move.isEmpty() && applyMove(room, move, &reason)) afterMove(room);
        return true;
    }
    if (room->scriptResult.isEmpty()) return false;
    endGame(room, room->scriptResult, room->scriptReason);
    return true;
}

void RoomModule::schedulePacedStep(Room* room) {
    // Replaces a step that is still waiting, so a room has at most one.
    if (room->paceTimer) clock_->cancel(std::exchange(room->paceTimer, 0));
    const QString roomId = room->id;
    const int generation = room->generation;
    room->paceTimer = clock_->schedule(room->paceMs, [this, roomId, generation] {
        Room* r = rooms_.value(roomId);
        if (!r || r->generation != generation) return;
        r->paceTimer = 0;
        // A move that ends nothing schedules the next one itself (afterMove).
        const int before = int(r->history.size());
        // The history is compared because a played move has already scheduled the next step
        // through afterMove. An empty or refused entry has not, and without this call the script
        // would stop there.
        if (stepRoom(roomId) && r->status == "playing" && r->history.size() == before) schedulePacedStep(r);
    });
}

void RoomModule::setLiveRooms(int count, qint64 moveMs, qint64 restartMs) {
    // Set before any room starts, since startLiveRoom copies the pace from here.
    liveMoveMs_ = moveMs;
    liveRestartMs_ = restartMs;
    // Every third room plays the hidden game: five rooms get the types 2, 2, 3, 2, 2.
    for (int i = 0; i < count; ++i) startLiveRoom(i % 3 == 2 ? 3 : 2);
}

void RoomModule::startLiveRoom(int gameType) {
    static const QStringList names = {"Bot Hổ", "Bot Long", "Bot Phượng", "Bot Quy", "Bot Lân", "Bot Hạc"};
    // The counter picks the first name and black gets the next one in the list, wrapping at the
    // end, so the two always differ: index 5 is paired with index 0.
    const int k = serial_ % int(names.size());
    Room* room = startBotRoom(gameType, names[k], names[(k + 1) % names.size()], true);
    room->live = true;
    // Set before startGame, whose clock start may already ask the bot for its first move.
    room->paceMs = liveMoveMs_;
    startGame(room);
}

void RoomModule::closeRoomNow(const QString& roomId) {
    if (Room* room = rooms_.value(roomId)) {
        // Sent while the room still exists, because the members are read from it.
        toRoom(*room, Json{{"event", "room:closed"}, {"roomId", s(room->id)}});
        closeRoom(room);
    }
}

// Closes the room without the closing event, so its members get no notice and find out from their
// next request.
void RoomModule::forgetRoomNow(const QString& roomId) {
    if (Room* room = rooms_.value(roomId)) closeRoom(room);
}

void RoomModule::recordGame(const Room& room, const QString& result, const QString& reason) {
    // Uses seatOfColor, so a player who has left is still named in the record.
    auto player = [&](const QString& color) {
        const int i = room.seatOfColor(color);
        if (i < 0) return Json::object();
        const Seat& p = room.seats[i];
        return Json{{"user_id", s(p.userId)},
                    {"username", s(p.username)},
                    {"avatar", nullptr},
                    {"country", s(p.country)},
                    {"elo", ratingOf(room, i)}};
    };
    auto iso = [](qint64 ms) { return s(QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC).toString(Qt::ISODateWithMs)); };
    Json moves = Json::array();
    for (const auto& m : room.history) moves.push_back(s(m));
    // Keyed by the game id and separate from the room, so the record outlives both a rematch and
    // the closing of the room. The moves are the broadcast texts, with the extra letters of a
    // hidden game.
    records_.insert(room.gameId, Json{{"game_id", s(room.gameId)},
                                      {"game_type_id", room.gameType},
                                      {"result", s(result)},
                                      {"termination", s(reason)},
                                      {"move_count", room.history.size()},
                                      {"uci_moves", moves},
                                      {"start_fen", s(room.startFen)},
                                      {"start_time", iso(room.startedAtMs)},
                                      {"end_time", iso(clock_->nowMs())},
                                      {"white_player", player("w")},
                                      {"black_player", player("b")}});
}

// GET /api/game/<id>/history: the id is one encoded segment.
HttpReply RoomModule::historyReply(const RecordedRequest& request) {
    const QString prefix = QStringLiteral("/api/game/");
    // GET /api/game/<room>/status: whether the room is still open (shared game cards ask).
    if (request.rawPath.startsWith(prefix) && request.rawPath.endsWith(QStringLiteral("/status"))) {
        // 7 is the length of "/status": /api/game/room_5/status has 23 characters, and 23 - 10 - 7
        // leaves the 6 of room_5.
        const QString seg = request.rawPath.mid(prefix.size(), request.rawPath.size() - prefix.size() - 7);
        if (seg.isEmpty() || seg.contains(u'/')) return HttpReply::json(404, Json{{"success", false}, {"message", "Not found"}});
        // Takes a room id or a game id. Active means that the room still exists, even if its game
        // has ended.
        const bool active = findRoom(QUrl::fromPercentEncoding(seg.toUtf8())) != nullptr;
        return HttpReply::json(200, Json{{"success", true}, {"data", {{"isActive", active}}}});
    }
    const QString suffix = QStringLiteral("/history");
    const QString raw = request.rawPath;
    // As in spectatorsReply, this may be meaningless for a short path and is used only after the
    // tests on prefix, suffix and length.
    const QString segment = raw.mid(prefix.size(), raw.size() - prefix.size() - suffix.size());
    const Json missing{{"success", false}, {"message", "Game not found"}};
    if (!raw.startsWith(prefix) || !raw.endsWith(suffix) || raw.size() <= prefix.size() + suffix.size() ||
        segment.contains(u'/'))
        return HttpReply::json(404, missing);
    const QString gameId = QUrl::fromPercentEncoding(segment.toUtf8());
    if (!records_.contains(gameId)) return HttpReply::json(404, missing);
    // A copy, so the fault below changes this one reply and not the stored record.
    Json record = records_.value(gameId);
    if (!faults_.historyField.isEmpty()) {
        // Reading the field name also clears it, so one reply is affected. A string turns into a
        // number and anything else into a string, which breaks the type in either case.
        Json& value = record[s(std::exchange(faults_.historyField, {}))];
        value = value.is_string() ? Json(12345) : Json("corrupt");
    }
    return HttpReply::json(200, Json{{"success", true}, {"data", record}});
}

HttpReply RoomModule::activeGamesReply(const RecordedRequest& request) const {
    // Pages count from 0; a missing, negative or unreadable value gives the first page.
    const int page = qMax(0, request.query.queryItemValue("page").toInt());
    int pageSize = request.query.queryItemValue("pageSize").toInt();
    if (pageSize <= 0) pageSize = 20;
    std::optional<int> gameType;
    if (request.query.hasQueryItem("gameType")) {
        bool ok = false;
        // A type that is not a number is refused with 400, while bad paging values quietly fall
        // back to defaults.
        gameType = request.query.queryItemValue("gameType").toInt(&ok);
        if (!ok) return HttpReply::json(400, Json{{"success", false}, {"message", "Bad gameType"}});
    }
    QList<const Room*> playing;
    for (const Room* room : rooms_)
        if (room->status == "playing" && room->seats.size() == 2 && (!gameType || room->gameType == *gameType))
            playing << room;
    // Sorts by the number after "room_", oldest first, since by text room_10 would come before
    // room_2. A fixed order keeps the pages consistent.
    std::sort(playing.begin(), playing.end(), [](const Room* a, const Room* b) {
        return a->id.mid(5).toInt() < b->id.mid(5).toInt();
    });
    Json data = Json::array();
    qint64 spectators = 0;
    // Sums over every game that passed the filter, not just those on the requested page.
    for (const Room* room : playing) spectators += room->spectators.size();
    const qint64 now = clock_->nowMs();
    // Page 1 with a size of 20 covers indexes 20 to 39; a page past the end comes back empty.
    for (int i = page * pageSize; i < playing.size() && i < (page + 1) * pageSize; ++i) {
        const Room& room = *playing[i];
        Json players = Json::array();
        for (const QString& color : {QStringLiteral("w"), QStringLiteral("b")}) {
            // A room in play has had both colours dealt before startGame, so the seat is always
            // found.
            const int k = room.seatOfColor(color);
            const Seat& p = room.seats[k];
            players.push_back(Json{{"userId", s(p.userId)},
                                   {"name", s(p.username)},
                                   {"elo", ratingOf(room, k)},
                                   {"country", s(p.country)},
                                   {"avatar", nullptr}});
        }
        const int moves = int(room.history.size());
        // The phase is a guess from the number of single moves by either side: 19 is still the
        // opening, 20 the middlegame and 60 the endgame.
        data.push_back(Json{{"roomId", s(room.id)},
                            {"gameType", room.gameType},
                            {"roomConfig",
                             {{"gameType", room.gameType},
                              {"timeMode", room.timeMode},
                              {"baseTimeMs", room.baseMs},
                              {"bonusTimeMs", room.bonusMs}}},
                            {"players", players},
                            {"spectatorCount", room.spectators.size()},
                            {"gameInfo",
                             {{"durationMs", now - room.startedAtMs},
                              {"durationSeconds", (now - room.startedAtMs) / 1000},
                              {"moveCount", moves},
                              {"phase", moves < 20 ? "opening" : moves < 60 ? "middlegame" : "endgame"},
                              {"currentFen", s(publicFen(room))}}}});
    }
    const int total = int(playing.size());
    // Rounds up: 41 games at 20 to a page give (41 + 19) / 20 = 3 pages, and no games give 0.
    // hasMore is then true for pages 0 and 1 and false for page 2.
    const int totalPages = (total + pageSize - 1) / pageSize;
    return HttpReply::json(200, Json{{"success", true},
                                     {"data", data},
                                     {"meta",
                                      {{"total", total},
                                       {"page", page},
                                       {"pageSize", pageSize},
                                       {"totalPages", totalPages},
                                       {"hasMore", page + 1 < totalPages},
                                       {"totalSpectators", spectators}}}});
}

}  // namespace devserver

#include "moc_room_module.cpp"
