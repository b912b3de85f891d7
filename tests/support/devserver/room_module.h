#pragma once

#include "devserver/dev_server.h"
#include "devserver/room_clock.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QStringList>

#include <memory>
#include <random>

class QWebSocket;

namespace devserver {

class EngineWorker;
struct Room;

// The server side of the room protocol: matchmaking, bot opponents played by
// fairy-stockfish, clocks, moves checked with the rules, offers, chat,
// rematches, reconnection, rated results, move analysis, and fault scripts.
// Membership is by user id, so every socket of a member gets the room's events.
class RoomModule : public QObject {
    Q_OBJECT
public:
    explicit RoomModule(DevServer& server);
    ~RoomModule() override;

    // Before any room exists. Tests pass a ManualClock.
    void setClock(std::shared_ptr<RoomClock> clock);
    RoomClock& clock() { return *clock_; }
    // Seeds colours and the dealing of face-down identities.
    void setSeed(quint32 seed) { rng_.seed(seed); }

    // A player alone in a search for this long gets a bot; 0 = never.
    void setBotAfterMs(qint64 ms) { botAfterMs_ = ms; }
    void setBotMoveTimeMs(int ms) { botMoveTimeMs_ = ms; }
    void setAnalysisDelayMs(qint64 ms) { analysisDelayMs_ = ms; }
    void setMatchReadyMs(qint64 ms) { matchReadyMs_ = ms; }
    void setForfeitMs(qint64 ms) { forfeitMs_ = ms; }
    // Off: no fairy-stockfish for the analysis; the breakdown of a finished
    // game comes at the analysis deadline with every move "Good". Suites that
    // do not check the analysis run faster so.
    void setAnalysisEngine(bool on) { analysisEngine_ = on; }
    static constexpr int kExtensionsPerGame = 3;

    // The next hidden-piece game deals these identities: the seventh FEN field
    // (a whole board of real letters) instead of a random deal.
    void setNextHiddenLayout(const QString& realBoardField) { nextHiddenLayout_ = realBoardField; }

    // Seats two users in a playing room (Xiangqi 5+5, 60 s per move); their
    // clock starts when both are connected. Returns the room id.
    QString seat(const QString& userA, const QString& userB);
    // The same with the room's settings (gameType, timeMode, baseTimeMs, bonusTimeMs, moveTimeLimitMs).
    QString seatWith(const QString& userA, const QString& userB, const Json& config);

    // A user watching the room, as a spectator's join makes them (tests that
    // need watchers without their sockets).
    void watch(const QString& roomId, const QString& userId);

    // Watchable games between two of the server's bots. A scripted room plays
    // its moves without the engine: every `paceMs` (0: only on stepRoom), and
    // when the script is played out it ends with `result` when one is given.
    struct ScriptedGame {
        int gameType = 2;
        int timeMode = 2;
        qint64 baseTimeMs = 300000;
        qint64 bonusTimeMs = 5000;
        QStringList moves;
        qint64 paceMs = 0;
        QString result;  // "1-0", "0-1", "1/2-1/2"; empty: the room keeps playing nothing
        QString reason = "checkmate";
        QString redName = "Bot Đỏ";
        QString blackName = "Bot Đen";
    };
    QString startScriptedRoom(const ScriptedGame& game);
    // Plays the room's next scripted move (or its end); false when nothing is left.
    bool stepRoom(const QString& roomId);
    // Keeps `count` rooms in which two engine bots play, a move every `moveMs`;
    // every third room is the hidden-piece variant. A finished game's room
    // closes after `restartMs` and a new one starts.
    void setLiveRooms(int count, qint64 moveMs = 2000, qint64 restartMs = 5000);
    // Closes a room at once (its finished games stay in the history).
    void closeRoomNow(const QString& roomId);
    // Loses a room without a word to anyone, as a restart of the server does.
    void forgetRoomNow(const QString& roomId);
    // Finished games by id, as GET /api/game/<id>/history hands them out.
    Json gameRecord(const QString& gameId) const { return records_.value(gameId, Json(nullptr)); }
    // A finished game's record as GET "/api/game/<id>/history" answers it.
    void addGameRecord(const QString& gameId, const Json& record) { records_.insert(gameId, record); }
    // While on, no room broadcast reaches the user (replies still do).
    void withholdBroadcasts(const QString& userId, bool on) {
        if (on) faults_.withheld.insert(userId);
        else faults_.withheld.remove(userId);
    }
    // The next history reply gets `field` of its record with a wrong type.
    void corruptNextHistoryField(const QString& field) { faults_.historyField = field; }

    // For the tests' assertions.
    // What happened to the rooms, one line each: "<user> seated in <room>",
    // "<user> watches <room>", "<user> left <room>", "<room> closed".
    QStringList roomLog() const { return log_; }
    QStringList roomIds() const;
    QString roomOf(const QString& userId) const;  // the user's current player room
    Json snapshotOf(const QString& roomId) const;
    QString realLayoutOf(const QString& roomId) const;  // the dealt identities, seventh field

    // Fault scripts.
    enum class Reply { join, leave, snapshot, move };
    // The next reply of a kind is held back (stall) or replaced by a cut of the
    // asker's socket without a closing handshake (drop).
    void stallNextReply(Reply kind) { faults_.stall.insert(kind); }
    void dropNextReply(Reply kind) { faults_.drop.insert(kind); }
    // What those scripts did, counted as they take effect.
    struct Effects {
        int droppedReplies = 0;        // sockets cut instead of a reply (dropNextReply)
        int duplicatedBroadcasts = 0;  // broadcasts sent a second time (duplicateNextBroadcast)
    };
    Effects effects() const { return effects_; }
    // The server itself away (its outage, not a player's): no clock runs and
    // nobody forfeits while it is; a game's clock starts again once both
    // players are back.
    void setServerAway(bool away);
    // Sends the replies held by stallNextReply.
    void releaseStalled();
    // Cuts every socket of a user without a closing handshake.
    void dropUser(const QString& userId);
    // The user's next room broadcast is sent twice / held until the one after it.
    void duplicateNextBroadcast(const QString& userId) { faults_.duplicate.insert(userId); }
    void delayNextBroadcast(const QString& userId) { faults_.delay.insert(userId); }
    // The next message of that event to anyone gets `field` with a value of the
    // wrong type (text for a number or object, a number for a text).
    void corruptNextField(const QString& event, const QString& field) { faults_.corrupt.insert(event, field); }
    // Every event of room `roomId` is also sent to the user, who is no member.
    void leakRoomTo(const QString& roomId, const QString& userId) { faults_.leaks[roomId].insert(userId); }
    // A finished game's stored rating is the announced one plus `points`: a
    // server that settles the rating after the result went out.
    void setSettledRatingOffset(int points) { faults_.settledOffset = points; }
    // Replies go out without "requestId" and "moveId" while on.
    void setOmitRequestIds(bool on) { faults_.omitIds = on; }
    // An "error" {code, message} to every socket of the user.
    void sendError(const QString& userId, const QString& code, const QString& message);

private:
    friend struct Room;
    using Client = QWebSocket*;

    void onJoin(Client client, const Json& m);
    void onLeave(Client client, const Json& m);
    void onSnapshot(Client client, const Json& m);
    void onMove(Client client, const Json& m);
    void onDrawOffer(Client client, const Json& m);
    void onDrawResponse(Client client, const Json& m);
    void onResign(Client client, const Json& m);
    void onExtend(Client client, const Json& m);
    void onNewGameRequest(Client client, const Json& m);
    void onNewGameResponse(Client client, const Json& m);
    void onChat(Client client, const Json& m);
    void onNetworkQuality(Client client, const Json& m);
    HttpReply spectatorsReply(const RecordedRequest& request) const;
    HttpReply activeGamesReply(const RecordedRequest& request) const;
    HttpReply historyReply(const RecordedRequest& request);
    void recordGame(const Room& room, const QString& result, const QString& reason);
    Room* startBotRoom(int gameType, const QString& redName, const QString& blackName, bool engine);
    void schedulePacedStep(Room* room);
    void startLiveRoom(int gameType);
    void onConnected(Client client);
    void onDisconnected(const QString& userId);

    Room* findRoom(const QString& idOrGameId) const;
    Room* createRoom(const Json& config);
    void closeRoom(Room* room);
    void seatPlayer(Room* room, const QString& userId, bool isBot);
    void pairOrWait(Room* room);
    void matchReady(Room* room);
    void startGame(Room* room);
    void startClockIfReady(Room* room);
    void scheduleTimeout(Room* room);
    bool applyMove(Room* room, const QString& moveText, QString* reason);
    void afterMove(Room* room);
    void endGame(Room* room, const QString& result, const QString& reason);
    void recordHistory(const Room& room, const QString& result, int w, int b, int ra, int rb, int dw, int db);
    void startAnalysis(Room* room);
    void maybeBotMoves(Room* room);
    void newGame(Room* room, const QString& fromUserId);

    Json snapshot(const Room& room) const;
    Json playerJson(const Room& room, int seat) const;
    Json timeRemaining(const Room& room) const;
    QString publicFen(const Room& room) const;
    QString engineFen(const Room& room) const;
    int ratingOf(const Room& room, int seat) const;

    // Delivery with the fault scripts applied.
    void reply(Client client, Reply kind, Json message);
    void toUser(const QString& userId, const Json& message, bool broadcast = true);
    void toRoom(const Room& room, const Json& message, const QString& exceptUserId = {});
    void sendRaw(Client client, Json message);
    QSet<QString> membersOf(const Room& room) const;

    DevServer& server_;
    std::shared_ptr<RoomClock> clock_;
    std::mt19937 rng_{20240601u};
    qint64 botAfterMs_ = 5000;
    int botMoveTimeMs_ = 300;
    qint64 analysisDelayMs_ = 2000;
    qint64 matchReadyMs_ = 5000;
    qint64 forfeitMs_ = 60000;
    bool analysisEngine_ = true;
    QStringList log_;
    QString nextHiddenLayout_;
    QHash<QString, Room*> rooms_;
    QHash<QString, QString> gameRooms_;  // game id -> room id, finished games too
    QHash<QString, Json> records_;       // finished games by game id
    qint64 liveMoveMs_ = 2000;
    qint64 liveRestartMs_ = 5000;
    int serial_ = 0;
    std::unique_ptr<EngineWorker> analyst_;

    struct Faults {
        QSet<Reply> stall;
        QSet<Reply> drop;
        QList<QPair<QPointer<QWebSocket>, Json>> stalled;
        QSet<QString> duplicate;
        QSet<QString> delay;
        QHash<QString, Json> delayed;  // user id -> held broadcast
        QHash<QString, QString> corrupt;
        QHash<QString, QSet<QString>> leaks;
        bool omitIds = false;
        int settledOffset = 0;
        QSet<QString> withheld;
        QString historyField;
    } faults_;
    Effects effects_;
    bool serverAway_ = false;
};

}  // namespace devserver
