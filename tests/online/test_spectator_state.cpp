// The watched game's state against the development server over real
// sockets: joining, live moves, clocks, chat, the result, the replay of a
// finished game, the error texts, and catching up after missed events.
#include "online/live/spectator_api_service.h"
#include "online/spectator/spectator_game_state.h"
#include "online_fixture.h"

#include "services/http_client.h"

#include <nlohmann/json.hpp>

using namespace pelvaro;
using namespace online_test;
using devserver::RoomModule;

namespace {

// Runs the state behind the watch screen against the development server and checks what it holds
// after each event. WatchWorld starts a scripted room, builds the state for one player and joins.
// Each stepRoom then plays the next scripted move or, once the moves are used up, the result. Two
// kinds of time are involved: countdowns, replay ticks and timeouts move only when a test advances
// the shared clock, while socket and HTTP traffic needs real waiting. A test therefore waits for
// loading to end before it steps the room, and arms any server misbehaviour before the action it
// should hit.
const QStringList kOpening = {"h2e2", "h9g7", "b0c2", "b7e7"};

// The states made here point into this object: the API service holds the address of api, and the
// sound callback captures this. The world must outlive them, so tests declare it first and the
// state after it. The base class is built before the members, so server already exists when api
// asks for its URL.
struct WatchWorld : OnlineFixture {
    ApiClient api{ApiClientOptions{server.httpUrl()}};
    int sounds = 0;

    // Nothing is played until stepRoom is called. The default script needs five steps: four moves,
    // then the result.
    QString room(QStringList moves = kOpening, QString result = "1-0", int gameType = 2) {
        RoomModule::ScriptedGame g;
        g.gameType = gameType;
        g.moves = std::move(moves);
        g.result = std::move(result);
        return server.rooms().startScriptedRoom(g);
    }
    QString gameOf(const QString& roomId) {
        return QString::fromStdString(server.rooms().snapshotOf(roomId)["game"]["gameId"].get<std::string>());
    }
    // Builds the state and starts the join, but does not wait for it, so the caller has to wait
    // with loaded. Without a game id a missing room simply counts as ended; with one, the state
    // turns to the record of that game. The player must outlive the state, which uses its repo and
    // tokens by pointer.
    std::unique_ptr<SpectatorGameScreenState> watch(Player& p, const QString& roomId,
                                                    std::optional<QString> gameId = {}) {
        SpectatorGameScreenState::Deps d;
        d.repo = p.repo.get();
        d.tokens = &p.tokens;
        d.currentUserId = [id = p.userId] { return id; };
        d.api = std::make_shared<SpectatorApiService>(&api);
        d.clock = clock;
        d.playMoveSound = [this] { ++sounds; };
        auto s = std::make_unique<SpectatorGameScreenState>(roomId, std::move(gameId), d);
        s->_joinRoom();
        return s;
    }
    // Loading also ends when the join fails, so true here does not mean success. Callers check the
    // error separately.
    static bool loaded(SpectatorGameScreenState& s) {
        return QTest::qWaitFor([&] { return !s._isLoading(); }, 5000);
    }
    // Waits for exactly n rows and returns at once when they are there. It can't show that no
    // further row follows; a test that needs this settles and compares the size again.
    static bool rows(SpectatorGameScreenState& s, int n) {
        return QTest::qWaitFor([&] { return s._moves().size() == n; }, 5000);
    }
    // A player whose socket is not open.
    Player& offline(const QString& email, const QString& token) {
        Player& p = player(email);
        p.repo->disconnect();
        // Disconnecting may take a moment. A timeout only warns, because a helper that returns a
        // reference can't use the QVERIFY macros.
        if (!QTest::qWaitFor([&] { return !p.repo->isConnected(); }, 2000)) qWarning("still connected");
        p.tokens.token = token;
        return p;
    }
};

}  // namespace

class SpectatorStateTest : public QObject {
    Q_OBJECT
private slots:
    // Follows one game from join to close, with each part building on the room left by the one
    // before. Every step is awaited through its visible effect before the next check.
    void watchesARoomLive() {
        WatchWorld w;
        const QString room = w.room();
        Player& me = w.player("me@x");
        auto s = w.watch(me, room);
        QVERIFY(WatchWorld::loaded(*s));
        QVERIFY(!s->_error());
        QCOMPARE(s->_redPlayer()->username, QStringLiteral("Bot Đỏ"));
        QCOMPARE(s->_blackPlayer()->username, QStringLiteral("Bot Đen"));
        QCOMPARE(s->_spectatorCount(), 1);
        QCOMPARE(s->_redTimeMs(), 300000);
        QVERIFY(s->clockRunning());

        // The clock of the side to move runs; the other stands.
        w.clock->advance(1500);
        // No move has been played, so red is to move: 300000 - 1500 = 298500, and black keeps its
        // full 300000.
        QCOMPARE(s->_redTimeMs(), 298500);
        QCOMPARE(s->_blackTimeMs(), 300000);

        w.server.rooms().stepRoom(room);
        QVERIFY(WatchWorld::rows(*s, 1));
        w.server.rooms().stepRoom(room);
        QVERIFY(WatchWorld::rows(*s, 2));
        // The move number counts pairs, so red's first move and black's reply both carry 1.
        QCOMPARE(s->_moves()[0].moveNumber, 1);
        QCOMPARE(s->_moves()[1].moveNumber, 1);
        QCOMPARE(s->_moves()[1].uci.value_or(QString()), QStringLiteral("h9g7"));
        // The selection follows the newest live move, here row 1 counted from zero. After two
        // moves the turn is back with red.
        QCOMPARE(s->_selectedIndex(), std::optional<int>(1));
        QCOMPARE(s->_sideToMove(), QStringLiteral("w"));
        QCOMPARE(w.sounds, 2);
        // Only the first FEN field, the piece placement, is compared. The two boards agree because
        // the newest move is the selected one.
        QCOMPARE(s->_fullBoard().fen().section(' ', 0, 0), s->_displayBoard().fen().section(' ', 0, 0));

        // Chat: another spectator's message has its name; our own comes back as ours.
        Player& other = w.player("ann@x");
        // The second spectator is a bare transport without a screen state, so every chat effect
        // below belongs to the state under test.
        auto t = w.transport(other);
        QVERIFY(finishes(t->spectate(room)));
        QVERIFY(QTest::qWaitFor([&] { return s->_spectatorCount() == 2; }, 5000));
        t->sendChatMessage("xin chào");
        QVERIFY(QTest::qWaitFor([&] { return s->_chatMessages().size() == 1; }, 5000));
        QCOMPARE(s->_chatMessages()[0].username, QStringLiteral("ann"));
        QVERIFY(s->_chatMessages()[0].userId != s->myUserId());
        QCOMPARE(s->_unreadCount(), 1);
        s->setCurrentTab(1);
        QCOMPARE(s->_unreadCount(), 0);
        // Blank text must not be sent. If it were, it would take index 1 in the list, where the
        // trimmed message is expected below.
        s->setMessageText("   ");
        s->_sendMessage();
        s->setMessageText("  hay quá ");
        s->_sendMessage();
        QVERIFY(QTest::qWaitFor([&] { return s->_chatMessages().size() == 2; }, 5000));
        QCOMPARE(s->_chatMessages()[1].userId, me.userId);
        QCOMPARE(s->_chatMessages()[1].message, QStringLiteral("hay quá"));
        QCOMPARE(s->messageText(), QString());
        QCOMPARE(s->_unreadCount(), 0);

        // The result stops the clocks.
        w.server.rooms().stepRoom(room);
        w.server.rooms().stepRoom(room);
        QVERIFY(WatchWorld::rows(*s, 4));
        // The four moves are out, so this fifth step delivers the result.
        w.server.rooms().stepRoom(room);
        QVERIFY(QTest::qWaitFor([&] { return s->_result().has_value(); }, 5000));
        QCOMPARE(s->_result()->result, QStringLiteral("1-0"));
        QCOMPARE(s->_result()->reason, TerminationReason::checkmate);
        QVERIFY(!s->clockRunning());

        // Closing leaves the room as a spectator; the game is not resigned.
        s.reset();
        QVERIFY(QTest::qWaitFor([&] { return !w.received("room:leave").isEmpty(); }, 5000));
        QVERIFY(w.server.rooms().roomLog().contains(me.userId + " left " + room));
    }

    void replaysAFinishedGame_data() {
        QTest::addColumn<int>("gameType");
        QTest::newRow("xiangqi") << 2;
        QTest::newRow("hidden pieces") << 3;
    }
    // Plays a game to its end, closes the room and then watches it by game id, which leaves only
    // the stored record to load from. No selected index means the start position, before the first
    // move.
    void replaysAFinishedGame() {
        QFETCH(int, gameType);
        WatchWorld w;
        // Each hidden-pieces move starts from a different square with a piece that has not moved
        // yet, so every one of them reveals an identity.
        const QStringList moves = gameType == 3 ? QStringList{"h2h9", "i9h9", "b0c2", "a9a8"} : kOpening;
        const QString room = w.room(moves, "0-1", gameType);
        const QString game = w.gameOf(room);
        // The bound is inclusive on purpose: four moves need five steps, the last one for the
        // result.
        for (int i = 0; i <= moves.size(); ++i) w.server.rooms().stepRoom(room);
        w.server.rooms().closeRoomNow(room);

        auto s = w.watch(w.player("me@x"), room, game);
        QVERIFY(WatchWorld::loaded(*s));
        QVERIFY2(!s->_error(), qPrintable(s->_error().value_or("")));
        QVERIFY(s->_isReplay());
        QCOMPARE(s->_moves().size(), moves.size());
        QCOMPARE(s->_selectedIndex(), std::nullopt);
        QCOMPARE(s->_isHidden(), gameType == 3);
        QCOMPARE(s->_result()->result, QStringLiteral("0-1"));
        QCOMPARE(s->_displayBoard().fen().section(' ', 0, 0), s->_startFen()->section(' ', 0, 0));
        QVERIFY(!s->clockRunning());

        s->_next();
        QCOMPARE(s->_selectedIndex(), std::optional<int>(0));
        s->_previous();
        QCOMPARE(s->_selectedIndex(), std::nullopt);
        s->_previous();
        QCOMPARE(s->_selectedIndex(), std::nullopt);
        s->_togglePlay();
        QVERIFY(s->_isPlaying());
        // One replay tick is 700 ms: nothing has moved at 699, and one more millisecond shows row
        // 0.
        w.clock->advance(699);
        QCOMPARE(s->_selectedIndex(), std::nullopt);
        w.clock->advance(1);
        QCOMPARE(s->_selectedIndex(), std::optional<int>(0));
        // From row 0 the last row is three ticks away, or 2100 ms. The 2800 ms given here cover
        // one more, which must find playback stopped and not run past the end.
        w.clock->advance(700 * moves.size());
        QCOMPARE(s->_selectedIndex(), std::optional<int>(int(moves.size()) - 1));
        QVERIFY(!s->_isPlaying());
        QCOMPARE(s->_displayBoard().fen().section(' ', 0, 0), s->_fullBoard().fen().section(' ', 0, 0));
        if (gameType == 3) {
            // Each face-down mover shows the identity the record reveals.
            const Json record = w.server.rooms().gameRecord(game);
            for (int i = 0; i < moves.size(); ++i) {
                const QString uci = QString::fromStdString(record["uci_moves"][i].get<std::string>());
                QCOMPARE(s->_moves()[i].uci.value_or(QString()), uci);
                // The record writes these moves with a fifth character, the letter of the piece
                // that was turned up. The scripted moves have only four.
                QCOMPARE(s->_moves()[i].piece, revealedTypeFromLetter(uci[4].unicode()));
                QVERIFY(s->_moves()[i].hidden());
            }
        }
        // Play at the last row starts again from the start position.
        s->_togglePlay();
        QCOMPARE(s->_selectedIndex(), std::nullopt);
        // Stepping by hand ends automatic playback.
        s->_next();
        QVERIFY(!s->_isPlaying());
    }

    // Covers the ways a join can fail to give a game, and which of them count as errors.
    void errorTexts() {
        WatchWorld w;
        Player& me = w.player("me@x");
        // A room that is gone (its game ended a moment ago) is no failure.
        auto gone = w.watch(me, "room_404");
        QVERIFY(WatchWorld::loaded(*gone));
        QVERIFY(gone->_roomEnded());
        QVERIFY(!gone->_error());

        auto noRecord = w.watch(me, "room_404", QStringLiteral("nope"));
        QVERIFY(WatchWorld::loaded(*noRecord));
        QCOMPARE(noRecord->_error().value_or(QString()), SpectatorGameScreenState::noRecordText());

        // Another user's game id stays one path segment.
        auto hostile = w.watch(me, "room_404", QStringLiteral("../x"));
        QVERIFY(WatchWorld::loaded(*hostile));
        bool sawEncoded = false;
        // The slash in the id has to arrive as %2F. Unencoded, the dots would step up and the
        // request would reach another path.
        for (const auto& r : w.server.requests()) sawEncoded |= r.rawPath == QLatin1String("/api/game/..%2Fx/history");
        QVERIFY(sawEncoded);

        // A join nobody answers times out after 30 s.
        const QString room = w.room();
        // Has to be armed before watch, which sends the join at once.
        w.server.rooms().stallNextReply(RoomModule::Reply::join);
        auto stalled = w.watch(me, room);
        settle(50);
        QVERIFY(stalled->_isLoading());
        w.clock->advance(30000);
        QVERIFY(WatchWorld::loaded(*stalled));
        // The transport's own English words stay out of the error view.
        QCOMPARE(stalled->_error().value_or(QString()), QStringLiteral("The request timed out. Please try again."));
    }

    // The first attempt fails at once and the second comes 1000 ms later on the test clock. The
    // state is still loading at 999 ms and shows the error only after the second attempt.
    void noSocketAndNoTokenTriesTwice() {
        WatchWorld w;
        const QString room = w.room();
        Player& me = w.offline("me@x", QString());
        auto s = w.watch(me, room);
        settle(30);
        QVERIFY(s->_isLoading());
        w.clock->advance(999);
        QVERIFY(s->_isLoading());
        w.clock->advance(1);
        QVERIFY(!s->_isLoading());
        QCOMPARE(s->_error().value_or(QString()), SpectatorGameScreenState::noSocketText());

        // With a token the first attempt connects and the join follows; "Thử lại" starts over.
        me.tokens.token = w.server.auth().issueToken(me.userId);
        s->_joinRoom();
        QVERIFY(QTest::qWaitFor([&] { return me.repo->isConnected(); }, 5000));
        w.clock->advance(1500);
        QVERIFY(WatchWorld::loaded(*s));
        QVERIFY(!s->_error());
    }

    void repeatedAndBrokenBroadcasts() {
        WatchWorld w;
        const QString room = w.room();
        Player& me = w.player("me@x");
        auto s = w.watch(me, room);
        QVERIFY(WatchWorld::loaded(*s));
        w.server.rooms().duplicateNextBroadcast(me.userId);
        w.server.rooms().stepRoom(room);
        QVERIFY(WatchWorld::rows(*s, 1));
        // The wait above ends with the first copy, so this gives the duplicate time to arrive.
        // Applying it would add a row, play a second sound or change the side to move.
        settle(80);
        QCOMPARE(s->_moves().size(), 1);
        QCOMPARE(w.sounds, 1);
        QCOMPARE(s->_sideToMove(), QStringLiteral("b"));

        LogCapture log;
        const QString before = s->_fullBoard().fen();
        // The message names the other side as next to move. A rejected move must not let that
        // field through either, so the side stays "b".
        w.push(me, Json{{"event", "room:move:broadcast"}, {"roomId", room.toStdString()}, {"uci", "zz99"},
                        {"nextToMove", "w"}});
        settle(80);
        QVERIFY(log.has("[SpectatorGameScreen] Skip live move \"zz99\": "));
        QCOMPARE(s->_fullBoard().fen(), before);
        QCOMPARE(s->_sideToMove(), QStringLiteral("b"));
        QCOMPARE(w.sounds, 1);
        QCOMPARE(s->_moves().size(), 1);
    }

    void catchesUpAfterMissedBroadcasts() {
        WatchWorld w;
        // The third move starts where the first one ended.
        const QString room = w.room({"h2e2", "h9g7", "e2e6"}, {});
        Player& me = w.player("me@x");
        auto s = w.watch(me, room);
        QVERIFY(WatchWorld::loaded(*s));
        w.server.rooms().withholdBroadcasts(me.userId, true);
        w.server.rooms().stepRoom(room);
        w.server.rooms().stepRoom(room);
        settle(50);
        // Two moves have been played on the server, yet no row is here, so the gap is real before
        // the third one arrives.
        QCOMPARE(s->_moves().size(), 0);
        w.server.rooms().withholdBroadcasts(me.userId, false);
        w.server.rooms().stepRoom(room);
        // The third move does not fit: the screen asks for the room and rebuilds.
        QVERIFY(WatchWorld::rows(*s, 3));
        QCOMPARE(w.received("room:snapshot:request").size(), 1);
        QCOMPARE(s->_fullBoard().fen().section(' ', 0, 0),
                 QString::fromStdString(w.server.rooms().snapshotOf(room)["game"]["currentFen"].get<std::string>())
                     .section(' ', 0, 0));
    }

    void catchesUpAfterASocketDrop() {
        WatchWorld w;
        const QString room = w.room({"h2e2", "h9g7", "b0c2"}, {});
        Player& me = w.player("me@x");
        auto s = w.watch(me, room);
        QVERIFY(WatchWorld::loaded(*s));
        w.server.rooms().stepRoom(room);
        QVERIFY(WatchWorld::rows(*s, 1));
        // Both moves that follow are played without waiting for the connection to return, so the
        // state has to fetch what it missed. The repo reconnects by itself.
        w.server.rooms().dropUser(me.userId);
        w.server.rooms().stepRoom(room);
        w.server.rooms().stepRoom(room);
        QVERIFY(QTest::qWaitFor([&] { return me.repo->isConnected(); }, 5000));
        QVERIFY(WatchWorld::rows(*s, 3));
        QCOMPARE(s->_moves()[2].uci.value_or(QString()), QStringLiteral("b0c2"));
        QCOMPARE(s->_spectatorCount(), 1);
        // Watching again: later moves arrive as before.
        QVERIFY(w.server.rooms().roomLog().count(me.userId + " watches " + room) == 2);
    }

    void emptyRebuildSelectsNothing() {
        WatchWorld w;
        auto s = w.watch(w.player("me@x"), "x");
        s->_rebuildMoves({"h2e2", "h9g7"}, std::nullopt);
        QCOMPARE(s->_selectedIndex(), std::optional<int>(1));
        // Both texts are unusable and get skipped, one too short and one off the board. Selecting
        // the last row of an empty list would give index -1, so the selection has to be cleared,
        // including the 1 left by the call before.
        s->_rebuildMoves({"h2", "zzzz"}, std::nullopt);
        QCOMPARE(s->_moves().size(), 0);
        QCOMPARE(s->_selectedIndex(), std::nullopt);
    }

    // Part seconds are cut off, not rounded: 59999 ms reads 0:59. Minutes do not roll over into
    // hours, so 4500000 ms reads 75:00.
    void helpers() {
        QCOMPARE(spectatorClockText(0), QStringLiteral("0:00"));
        QCOMPARE(spectatorClockText(59999), QStringLiteral("0:59"));
        QCOMPARE(spectatorClockText(300000), QStringLiteral("5:00"));
        QCOMPARE(spectatorClockText(4500000), QStringLiteral("75:00"));
    }
};

// Sockets and timers need an event loop but no widgets, so this main creates only a
// QCoreApplication.
QTEST_GUILESS_MAIN(SpectatorStateTest)
#include "test_spectator_state.moc"
