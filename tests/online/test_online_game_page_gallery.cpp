// The online game page in each phase, as a player sees it: searching, the
// match-ready countdown, play in landscape and portrait with both panels,
// clocks, the move list and chat bubbles, a hidden-piece game with revealed
// pieces, the draw prompt, the reconnect overlay, the fatal screen, the
// result dialog, the rematch card and the room chat sheet. Every look (style,
// brightness, language) when screenshots are asked for, one look otherwise.
#include "online/online_game_page.h"
#include "board/xiangqi_board_v2.h"
#include "online/chat_bubbles.h"
#include "online/game_action_bar.h"
#include "online/game_result_dialog.h"
#include "online/in_game_chat_panel.h"
#include "online/matchmaking_search_panel.h"
#include "online/player_info_card.h"
#include "online/player_panel.h"
#include "shared/move_list/move_history_panel.h"
#include "shared/widgets/avatar.h"
#include "online/v2_controller.h"
// The account layer after the online one: it defines what online play reaches.
#include "account/current_user.h"

#include "page_ui_fixture.h"
#include "screen_check.h"

using namespace pelvaro;
using namespace page_test;

namespace {

// Fills a chat message by hand so that it can go straight into the controller's chat handler. The
// timestamps passed further down are small rising numbers (10, 11, 12), which give the messages an
// order but no real time of day.
RoomChatMessage chat(const QString& user, const QString& name, const QString& text, qint64 ts, bool spectator = false) {
    RoomChatMessage m;
    m.userId = user;
    m.username = name;
    m.message = text;
    m.timestamp = ts;
    m.isSpectator = spectator;
    return m;
}

// Dresses the fixture's snapshot with names, ratings, portraits, spectators and clocks, so that
// the panels have real content in each phase. It writes through s.game unconditionally, so
// snapshotOf has to supply a game for the matchReady status too, not just for playing.
RoomSnapshot gameOf(const QString& me, RoomStatus status, const QStringList& moves, const QString& gameId,
                    RoomConfig config = RoomConfig{}) {
    RoomSnapshot s = snapshotOf(me, status, moves, gameId, "w", config);
    s.players[0].username = QStringLiteral("Minh Anh");
    s.players[0].elo = 1532;
    s.players[0].country = QStringLiteral("VN");
    s.players[1].username = QStringLiteral("Hoàng Long");
    s.players[1].elo = 1496;
    s.players[1].country = QStringLiteral("VN");
    // Portraits from the bundled set, as players who chose one have.
    s.players[0].avatar = builtInAvatarPrefix() + QStringLiteral("3");
    s.players[1].avatar = builtInAvatarPrefix() + QStringLiteral("8");
    s.spectatorCount = 3;
    s.game->timeRemaining = TimeRemaining{241000, 187000};
    // The position is derived from the same move list, so board and list agree. With no moves it
    // stays as snapshotOf left it, which is why the hidden-piece game sets its positions itself
    // afterwards.
    if (!moves.isEmpty()) s.game->currentFen = fenAfter(moves);
    return s;
}

// Spends real time in the event loop, unlike the manual clocks, so that pending paints and
// animations get their turn before a shot.
void pump(int ms = 60) { QTest::qWait(ms); }

}  // namespace

class OnlineGamePageGalleryTest : public QObject {
    Q_OBJECT
private slots:
    // Three styles, two brightnesses and two languages make 12 rows when screenshots are asked
    // for. Otherwise the filter leaves one row: royal, dark, "vi".
    void everyPhase_data() {
        QTest::addColumn<int>("style");
        QTest::addColumn<int>("brightness");
        QTest::addColumn<QString>("language");
        const bool all = testsupport::screenshotsAsked();
        for (int s : {int(AppVisualStyle::royal), int(AppVisualStyle::jade), int(AppVisualStyle::classic)})
            for (int b : {int(Brightness::light), int(Brightness::dark)})
                for (const char* l : {"vi", "en"}) {
                    if (!all && !(s == int(AppVisualStyle::royal) && b == int(Brightness::dark) && QString(l) == "vi"))
                        continue;
                    QTest::newRow(qPrintable(QString("%1_%2_%3").arg(s).arg(b).arg(l))) << s << b << QString(l);
                }
    }
    // Walks one page through its phases in order. Each step starts from the state the previous one
    // left, so steps can't be moved or dropped without looking at what follows.
    void everyPhase() {
        QFETCH(int, style);
        QFETCH(int, brightness);
        QFETCH(QString, language);
        Look look;
        look.style = AppVisualStyle(style);
        look.brightness = Brightness(brightness);
        look.language = language;
        const QString tag = look.name();
        // The QVERIFY returns from the lambda only: a picture that can't be saved marks the test
        // as failed, but the remaining phases still run.
        auto shot = [&](Player& p, const QString& phase) {
            pump();
            QVERIFY(testsupport::saveScreenIfAsked(p.window, p.shot(), QString("online_page_%1_%2.png").arg(phase, tag)));
        };

        devserver::DevServer server;
        // The test keeps no handle to this clock and doesn't advance it, so the real waits below
        // don't use up time on the rooms' side.
        server.rooms().setClock(std::make_shared<devserver::ManualClock>());
        QVERIFY(server.listen(0));
        Player p(server, look);
        p.signIn("minh@x");
        QVERIFY(p.connect());
        OnlineGameArgs args = p.argsFor();
        args.autoMatch = true;
        args.gameType = 2;
        args.timeMode = 2;
        args.baseTimeMs = 300000;
        args.bonusTimeMs = 5000;
        p.open(args);
        QTRY_COMPARE(p.state().phase, GamePhase::matching);
        QVERIFY(p.page->searchPanel());
        shot(p, "searching");

        V2Controller& c = p.controller();
        // From here the server's part is played by hand: no second player joins, and snapshots go
        // directly into the controller. They carry p.userId so that the page finds itself among
        // the players.
        c._processSnapshot(gameOf(p.userId, RoomStatus::matchReady, {}, "g1"));
        QTRY_VERIFY(p.page->matchReadyLayer());
        QVERIFY(!p.page->searchPanel());
        shot(p, "match_ready");

        const QStringList opening{"h2e2", "h9g7", "h0g2", "i9h9", "i0h0", "b9c7", "b2c2", "c6c5"};
        // Keeps the id "g1" from the match-ready snapshot, so the countdown leads into the same
        // game rather than a new one.
        c._processSnapshot(gameOf(p.userId, RoomStatus::playing, opening, "g1"));
        QTRY_VERIFY(!p.page->matchReadyLayer());
        // One message each from the opponent, the player and a spectator, the three kinds of
        // sender for which the page picks a bubble separately.
        c._onChatMessage(chat("opp", "Hoàng Long", "tpl:t_hello", 10));
        c._onChatMessage(chat(p.userId, "Minh Anh", "Chúc bạn chơi vui!", 11));
        c._onChatMessage(chat("fan", "Khán giả", "Hay quá!", 12, true));
        QCOMPARE(p.page->moveList()->params().moves.size(), opening.size());
        QTest::qWait(1200);  // the bubbles type their texts out
        shot(p, "playing_landscape");

        RoomRequestEvent offer;
        // The offer has to come from the other player's id; it stands for an offer received, to
        // which the bar asks for an answer.
        offer.fromUserId = "opp";
        c._onDrawUpdate(offer);
        QTRY_VERIFY(p.page->actionBar());
        pump(300);  // the bar slides up in 240 ms
        shot(p, "offer_prompt");
        p.page->actionBar()->tapRefuse();
        QTRY_VERIFY(!p.page->actionBar());

        // Only the countdown is started; the socket stays up. Reporting the connected state by
        // hand is therefore enough to end it.
        c._startBotReconnectCountdown();
        QTRY_VERIFY(p.page->reconnectLayer());
        shot(p, "reconnect");
        c._onConnectionStateChanged(TransportConnectionState::connected);
        QTRY_VERIFY(!p.page->reconnectLayer());

        p.window->resize(720, 1280);
        // The scale is set by hand along with the window size. Both are put back after the shot,
        // because the later phases are shown in landscape.
        p.c->set(screenScaleProvider, ScreenScale::forWindow(QSize(720, 1280)));
        QTRY_VERIFY(!p.page->isLandscape());
        shot(p, "playing_portrait");
        p.window->resize(look.size);
        p.c->set(screenScaleProvider, ScreenScale::forWindow(look.size));
        QTRY_VERIFY(p.page->isLandscape());

        // A hidden-piece game with revealed pieces.
        RoomConfig hidden;
        hidden.gameType = GameVariant::xiangqiHide;
        RoomSnapshot h = gameOf(p.userId, RoomStatus::playing, {}, "g2", hidden);
        // Nothing has been played yet, so start and current position are the same; the moves then
        // arrive one by one as broadcasts.
        h.game->startFen = kHiddenStart;
        h.game->currentFen = kHiddenStart;
        c._processSnapshot(h);
        QTRY_VERIFY(p.model().isBlindChess());
        // Each pair is a move and the side to move after it. The fifth character names the
        // revealed piece: "b2b4c" turns up a cannon on b4, and "b4c4c" moves that same piece on
        // with its letter.
        for (const auto& [move, next] : QList<std::pair<QString, QString>>{
                 {"b2b4c", "b"}, {"a9a8r", "w"}, {"b4c4c", "b"}, {"h9g7n", "w"}, {"h2e2c", "b"}, {"g6g5p", "w"}})
            c._onMoveBroadcast(broadcast(move, next));
        QCOMPARE(p.page->moveList()->params().moves.size(), 6);
        shot(p, "hidden_playing");

        // The end: the video, then the dialog with the breakdown; the rematch card.
        RoomGameResult result;
        // The player sits on the "w" side in these snapshots, so "1-0" is a win.
        result.result = "1-0";
        result.reason = TerminationReason::checkmate;
        result.whiteEloChange = 16;
        result.blackEloChange = -16;
        c._onGameResult(result);
        QTRY_VERIFY(p.page->resultVideo());
        // Closing the video is what lets the dialog appear, so this can't be skipped.
        p.model().onResultVideoClosed();
        QTRY_VERIFY(p.page->resultDialog());
        Json white = {{"counts", {{"Best Move", 9}, {"Excellent", 4}, {"Good", 6}, {"Inaccuracy", 1}}},
                      {"accuracyPercent", 88.4}};
        Json black = {{"counts", {{"Best Move", 5}, {"Good", 7}, {"Mistake", 2}, {"Blunder", 1}}},
                      {"accuracyPercent", 71.2}};
        // Arrives with the dialog already open, so the open dialog has to take in the numbers and
        // leave its pending state.
        c._onGameAnalysis(Json{{"breakdown", {{"white", white}, {"black", black}}}});
        QTRY_VERIFY(!p.page->resultDialog()->params().summary.isAnalysisPending);
        QTest::qWait(1100);  // the dialog's entrance
        shot(p, "result_dialog");

        RoomRequestEvent rematch;
        rematch.fromUserId = "opp";
        c._onNewGameEvent(rematch);
        QTRY_VERIFY(p.page->rematchCard());
        QTest::qWait(400);
        shot(p, "rematch_card");
        p.page->rematchCard()->decline();
        QTRY_VERIFY(!p.page->rematchCard());
        QCOMPARE(p.page->messageBarText(), language == "vi" ? QString("Đã từ chối tái đấu") : QString("Rematch declined"));

        // Back in a game: the room chat sheet.
        c._processSnapshot(gameOf(p.userId, RoomStatus::playing, opening, "g3"));
        // The running game with a new id takes the result dialog down, so the chat sheet opens
        // over the board.
        QTRY_VERIFY(!p.page->resultDialog());
        p.page->openRoomChat();
        QTest::qWait(500);
        QVERIFY(p.window->findChild<InGameChatPanel*>());
        shot(p, "chat_sheet");

        // A resume that cannot connect: the fatal screen alone, not over the connection error's buttons.
        Player lost(server, look);
        // This player neither signs in nor connects before opening a room id that the test never
        // created.
        lost.userId = "lost";
        lost.name = "lost";
        lost.open(lost.argsFor("room_gone"));
        // 30 steps of 200 ms move this player's clock on by 6 seconds; the wait after it then lets
        // the event loop deliver the outcome.
        for (int i = 0; i < 30; ++i) lost.clock->advance(200);
        QTRY_VERIFY(lost.page->fatalLayer());
        QVERIFY(!lost.page->connectionErrorLayer());
        shot(lost, "fatal");
    }
};

QTEST_MAIN(OnlineGamePageGalleryTest)
#include "test_online_game_page_gallery.moc"
