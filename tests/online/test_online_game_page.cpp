// The online game page end to end: two pages, each with its own controller
// and socket, on the development server; moves made with mouse clicks on the
// boards. A game to mate in both rule sets with both boards and lists equal
// to the server's after every move, the result dialog with the rating
// change, a rematch with fresh panels and colours swapped, a socket dropped
// while the opponent moves, a lone page against the bot; and the screen of
// each phase.
#include "online/online_game_page.h"
#include "board/art_cache.h"
#include "core/work_pool.h"
#include "held_work_pool.h"
#include "shared/player/player_dialogs.h"
#include "board/xiangqi_board_v2.h"
#include "online/chat_bubbles.h"
#include "online/game_action_bar.h"
#include "online/game_result_dialog.h"
#include "online/game_view_support.h"
#include "online/in_game_menu.h"
#include "online/matchmaking_search_panel.h"
#include "online/player_info_card.h"
#include "online/player_panel.h"
#include "online/v2_controller.h"
#include "shared/media/game_result_video_overlay.h"
#include "shared/move_list/move_history_panel.h"
#include "shared/widgets/player_name_text.h"
#include "shell/neighbour_dialogs.h"
// The account layer after the online one: it defines what online play reaches.
#include "account/current_user.h"
#include "core/theme_tokens.h"

#include "page_ui_fixture.h"
#include "screen_check.h"

#include <QThreadPool>

#include <map>

using namespace pelvaro;
using namespace page_test;

namespace {

// Board art and looks are kept apart; a part's art may be either.
void clearKeptArt() {
    artCache().clear();
    lookCache().clear();
}
qsizetype keptArtBytes() { return artCache().bytes() + lookCache().bytes(); }

struct Match {
    devserver::DevServer server;
    std::shared_ptr<devserver::ManualClock> roomClock = std::make_shared<devserver::ManualClock>();
    std::unique_ptr<Player> a, b;
    QString roomId;

    explicit Match(const Look& look = Look(), bool viewTime = false) {
        server.rooms().setClock(roomClock);
        server.rooms().setBotAfterMs(0);
        server.rooms().setBotMoveTimeMs(30);
        server.rooms().setAnalysisEngine(false);
        server.rooms().setSeed(7);
        if (!server.listen(0)) qFatal("no port for the development server");
        a = std::make_unique<Player>(server, look, viewTime);
        b = std::make_unique<Player>(server, look, viewTime);
        a->signIn("a@x");
        b->signIn("b@x");
    }
    ~Match() {
        a.reset();
        b.reset();
        setDefaultContainer(nullptr);
    }
    [[nodiscard]] bool seat(int gameType) {
        if (!a->connect() || !b->connect()) return false;
        if (gameType == 3) {
            server.rooms().setNextHiddenLayout(kDealt);
            roomId = server.rooms().seatWith(a->userId, b->userId,
                                             Json{{"gameType", 3}, {"timeMode", 2}, {"baseTimeMs", 300000},
                                                  {"bonusTimeMs", 5000}, {"moveTimeLimitMs", 60000}});
        } else {
            roomId = server.rooms().seat(a->userId, b->userId);
        }
        a->open(a->argsFor(roomId));
        b->open(b->argsFor(roomId));
        return QTest::qWaitFor(
            [&] {
                return a->state().phase == GamePhase::playing && b->state().phase == GamePhase::playing &&
                       a->model().boardInitialized() && b->model().boardInitialized();
            },
            5000);
    }
    Player& white() { return a->state().myColor == QStringLiteral("w") ? *a : *b; }
    Player& black() { return &white() == a.get() ? *b : *a; }
    QStringList history() { return serverHistory(server, roomId); }
    // Both boards show the server's position and both lists its moves.
    bool inStep(Player& s) {
        const QStringList moves = history();
        const auto entries = s.model().moveEntries();
        if (entries.size() != moves.size()) return false;
        for (int i = 0; i < moves.size(); ++i)
            if (entries[i].uci != moves[i].left(4)) return false;
        return onlinepage::placementOf(s.model().board().fen()) == onlinepage::placementOf(serverFen(server, roomId)) &&
               s.page->moveList()->params().moves.size() == moves.size();
    }
    [[nodiscard]] bool play(const QString& uci) {
        Player& mover = white().state().isMyTurn ? white() : black();
        const int before = int(history().size());
        mover.clickMove(uci);
        return QTest::qWaitFor([&] { return history().size() == before + 1 && inStep(*a) && inStep(*b); }, 5000);
    }
};

Look lookIn(const QString& language, QSize size = QSize(1280, 760)) {
    Look l;
    l.language = language;
    l.size = size;
    return l;
}

QRect inWindowOf(QWidget* w) { return QRect(w->mapTo(w->window(), QPoint(0, 0)), w->size()); }

// The bubble's drawn box in window coordinates, without the glow around it.
QRect bubbleBox(BubbleHolder* b) {
    const int glow = int(gameview::u(18));
    return b->card()->geometry().translated(b->overlay()->pos()).adjusted(glow, glow, -glow, -glow);
}

// What a player reads during a game: names, clocks, the list's buttons and its moves.
QList<QWidget*> textsInSight(OnlineGamePageV2& page) {
    QList<QWidget*> out;
    for (QWidget* panel : {static_cast<QWidget*>(page.ownPanel()), static_cast<QWidget*>(page.opponentPanel())})
        out << panel->findChild<QWidget*>("panelName") << panel->findChild<QWidget*>("panelClock");
    for (const char* part : {"moveListHeader", "moveListCanvas"})
        if (auto* w = page.moveList()->findChild<QWidget*>(part); w && w->isVisible()) out << w;
    return out;
}

// A page as user "me" in room "r1", fed states instead of a server's game.
void openFed(Player& s) {
    s.userId = "me";
    s.name = "me";
    s.open(s.argsFor("r1"));
}

RoomChatMessage said(const QString& user, const QString& text, qint64 ts) {
    RoomChatMessage m;
    m.userId = user;
    m.username = user;
    m.message = text;
    m.timestamp = ts;
    return m;
}

}  // namespace

class OnlineGamePageTest : public QObject {
    Q_OBJECT
private slots:
    void aGameToMateInEachRuleSet_data() {
        QTest::addColumn<int>("gameType");
        QTest::newRow("xiangqi") << 2;
        QTest::newRow("hidden") << 3;
    }
    void aGameToMateInEachRuleSet() {
        QFETCH(int, gameType);
        Match m;
        QVERIFY(m.seat(gameType));
        Player& w = m.white();
        Player& k = m.black();
        QVERIFY(k.page->board()->params().flipped);
        QVERIFY(!w.page->board()->params().flipped);
        QCOMPARE(k.page->ownPanel()->params().timeMs, k.state().timeRemaining->blackMs);
        for (const QString& move : kMateLine) QVERIFY2(m.play(move), qPrintable(move));
        if (gameType == 3) {
            // The revealed cannon stands face up on both boards.
            QCOMPARE(w.model().board().pieceAt(sq("c9")), std::optional<BoardPiece>(BoardPiece{PieceType::cannon, Side::red}));
            QCOMPARE(k.model().board().pieceAt(sq("c9")), std::optional<BoardPiece>(BoardPiece{PieceType::cannon, Side::red}));
            testsupport::saveScreenIfAsked(w.window, w.shot(), "online_page_hidden_mate.png");
        }
        QTRY_COMPARE(w.state().phase, GamePhase::ended);
        QTRY_COMPARE(k.state().phase, GamePhase::ended);
        QTRY_VERIFY(w.page->resultVideo());
        QVERIFY(w.page->resultVideo()->effect() == GameResultVideoEffect::win);
        QTRY_VERIFY(k.page->resultVideo());
        QVERIFY(k.page->resultVideo()->effect() == GameResultVideoEffect::lose);
        w.model().onResultVideoClosed();
        k.model().onResultVideoClosed();
        QTRY_VERIFY(w.page->resultDialog());
        QTRY_VERIFY(k.page->resultDialog());
        QCOMPARE(w.page->resultDialog()->bannerText(), QString("Thắng - Chiếu hết"));
        QTRY_COMPARE(w.page->resultDialog()->params().summary.myEloChange, std::optional<int>(16));
        QCOMPARE(k.page->resultDialog()->params().summary.myEloChange, std::optional<int>(-16));
        QVERIFY(w.page->resultDialog()->shownTexts().join(' ').contains(resultEloLook(16).text));
        QVERIFY(k.page->resultDialog()->shownTexts().join(' ').contains(resultEloLook(-16).text));
    }

    void aRematchStartsAFreshGameWithColoursSwapped() {
        Match m;
        QVERIFY(m.seat(2));
        Player* w = &m.white();
        Player* k = &m.black();
        const QString firstGame = *w->state().gameId;
        k->page->model().setConfirmer([](const PopupConfig&) {
            QPromise<PopupResult> p;
            p.start();
            p.addResult(PopupResult::yes);
            p.finish();
            return p.future();
        });
        QVERIFY(m.play("h2e2"));
        k->model().confirmResign();
        QTRY_COMPARE(w->state().phase, GamePhase::ended);
        w->model().onResultVideoClosed();
        QTRY_VERIFY(w->page->resultDialog());
        PlayerPanel* oldPanel = w->page->ownPanel();
        w->page->resultDialog()->params().onRequestRematch();
        QTRY_VERIFY(k->page->rematchCard());
        testsupport::saveScreenIfAsked(k->window, k->shot(), "online_page_rematch_card.png");
        k->page->rematchCard()->accept();
        QTRY_VERIFY(w->state().phase == GamePhase::playing && w->state().gameId != firstGame);
        QTRY_VERIFY(k->state().phase == GamePhase::playing && k->state().gameId == w->state().gameId);
        QTRY_COMPARE(w->state().myColor, std::optional<QString>("b"));
        QCOMPARE(k->state().myColor, std::optional<QString>("w"));
        QTRY_VERIFY(!w->page->resultDialog());
        QVERIFY(w->page->ownPanel() != oldPanel);
        QVERIFY(w->page->board()->params().flipped);
        QVERIFY(w->model().moveEntries().isEmpty());
        QCOMPARE(w->model().board().fen(), onlinepage::kStandardStartFen);
        QVERIFY(m.play("b2e2"));
        QVERIFY(m.inStep(*w) && m.inStep(*k));
    }

    void aSocketDroppedWhileTheOpponentMovesComesBackInStep() {
        Match m;
        QVERIFY(m.seat(2));
        QVERIFY(m.play("h2e2"));
        QVERIFY(m.play("h9g7"));
        Player& w = m.white();
        Player& k = m.black();
        m.server.ws().refuseHandshakes(1000);
        m.server.rooms().dropUser(k.userId);
        QTRY_VERIFY(k.state().isReconnecting);
        QTRY_VERIFY(k.page->reconnectLayer());
        testsupport::saveScreenIfAsked(k.window, k.shot(), "online_page_reconnect.png");
        w.clickMove("h0g2");
        QTRY_COMPARE(m.history().size(), 3);
        m.server.ws().refuseHandshakes(0);
        for (int s = 0; s < 30 && !(k.repo().isConnected() && !k.controller().isCountdownRunning()); ++s) {
            k.clock->advance(1000);
            QTest::qWait(30);
        }
        QTRY_VERIFY(m.inStep(k));
        QVERIFY(!k.page->reconnectLayer());
        QCOMPARE(k.model().appliedMoves(), m.history());
        // And goes on, no move twice.
        QVERIFY(m.play("i9h9"));
        QCOMPARE(k.model().moveEntries().size(), 4);
    }

    // The server restarts mid-game: after the reconnect the room is unknown,
    // "The game has ended" is shown, and neither clock runs under it. The
    // clock shown, counted by the panel on the same time as the game, stands
    // while the connection is restored, as the game's clock does, and never
    // goes back: under the fatal screen it shows the game's last value.
    void theClocksStopUnderTheGameHasEnded() {
        Match m(lookIn("en"), true);
        QVERIFY(m.seat(2));
        QVERIFY(m.play("h2e2"));
        Player& k = m.black();
        QVERIFY(k.controller().isClockRunning());
        // The panel's own count first, then the game's clock, whose figure replaces it.
        const auto tick = [&](int ms) {
            k.viewClock->advance(ms);
            k.clock->advance(ms);
            QTest::qWait(30);
        };
        const auto shownMs = [&] {
            const QStringList parts = k.page->ownPanel()->clockText().split(u':');
            return parts.size() == 2 ? (parts[0].toInt() * 60 + parts[1].toInt()) * 1000 : -1;
        };
        for (int i = 0; i < 5; ++i) tick(1000);
        QList<int> shown{shownMs()};
        // The server goes away (its handshakes refused) and comes back without the room.
        m.server.ws().refuseHandshakes(1000);
        m.server.rooms().forgetRoomNow(m.roomId);
        m.server.rooms().dropUser(k.userId);
        QTRY_VERIFY(k.state().isReconnecting);
        for (int s = 0; s < 10; ++s) {
            tick(1000);
            shown << shownMs();
        }
        m.server.ws().refuseHandshakes(0);
        for (int s = 0; s < 30 && !k.state().errorCode; ++s) {
            tick(1000);
            shown << shownMs();
        }
        QCOMPARE(k.state().errorCode, std::optional<QString>("room_not_found"));
        QTRY_VERIFY(k.page->fatalLayer());
        QVERIFY(k.page->fatalLayer()->texts().contains("The game has ended"));
        const TimeRemaining left = *k.state().timeRemaining;
        for (int i = 0; i < 20; ++i) {
            tick(500);
            shown << shownMs();
        }
        QVERIFY(!k.controller().isClockRunning());
        QCOMPARE(k.state().timeRemaining->whiteMs, left.whiteMs);
        QCOMPARE(k.state().timeRemaining->blackMs, left.blackMs);
        QVERIFY(!k.page->ownPanel()->params().isClockRunning);
        QVERIFY(!k.page->opponentPanel()->params().isClockRunning);
        for (int i = 1; i < shown.size(); ++i)
            QVERIFY2(shown[i] <= shown[i - 1], qPrintable(QStringLiteral("the clock went from %1 ms back to %2 ms")
                                                             .arg(shown[i - 1])
                                                             .arg(shown[i])));
        QCOMPARE(k.page->ownPanel()->clockText(), PlayerPanel::formatClock(left.blackMs));
    }

    void theFaultScriptsEndInStep_data() {
        QTest::addColumn<QString>("fault");
        QTest::newRow("repeated broadcast") << "duplicate";
        QTest::newRow("out of order") << "delay";
        QTest::newRow("late repeat") << "late";
    }
    void theFaultScriptsEndInStep() {
        QFETCH(QString, fault);
        Match m;
        QVERIFY(m.seat(2));
        Player& w = m.white();
        Player& k = m.black();
        if (fault == "duplicate") {
            // Black hears Red's move twice.
            m.server.rooms().duplicateNextBroadcast(k.userId);
            QVERIFY(m.play("h2e2"));
            QVERIFY(m.play("h9g7"));
        } else if (fault == "delay") {
            // Red hears its own move after Black's answer.
            m.server.rooms().delayNextBroadcast(w.userId);
            w.clickMove("h2e2");
            QTRY_COMPARE(m.history().size(), 1);
            QTRY_VERIFY(k.state().isMyTurn);
            k.clickMove("h9g7");
            QTRY_COMPARE(m.history().size(), 2);
            QTRY_VERIFY(m.inStep(w) && m.inStep(k));
            // Red's controller took the turn from the late echo; the room's snapshot gives it back.
            QTRY_VERIFY(w.state().isMyTurn && w.state().moveHistory == m.history());
        } else {
            // A broadcast of an old move arrives late: the rules refuse it.
            QVERIFY(m.play("h2e2"));
            QVERIFY(m.play("h9g7"));
            k.controller()._onMoveBroadcast(broadcast("h2e2", "b"));
            QTRY_VERIFY(!k.model().isResyncInFlight() && k.state().moveHistory == m.history());
            QTRY_VERIFY(m.inStep(k));
        }
        QVERIFY(m.play("h0g2"));
        QTRY_VERIFY(m.inStep(w) && m.inStep(k));
        QCOMPARE(w.state().moveHistory, m.history());
        QCOMPARE(k.state().moveHistory, m.history());
    }

    void aLonePagePlaysTheBotToAResult() {
        Match m;
        Player& me = *m.a;
        m.server.rooms().setBotAfterMs(2000);
        QVERIFY(me.connect());
        OnlineGameArgs args = me.argsFor();
        args.autoMatch = true;
        args.gameType = 2;
        args.timeMode = 2;
        args.baseTimeMs = 300000;
        args.bonusTimeMs = 5000;
        me.open(args);
        QVERIFY(me.page->searchPanel());  // before the controller has even answered
        bool sawReady = false;
        for (int i = 0; i < 200 && me.state().phase != GamePhase::playing; ++i) {
            if (me.state().phase == GamePhase::ready && me.page->matchReadyLayer()) sawReady = true;
            if (me.state().phase == GamePhase::matching && me.page->searchPanel() && i == 10)
                testsupport::saveScreenIfAsked(me.window, me.shot(), "online_page_searching.png");
            if (me.state().phase == GamePhase::ready && me.page->matchReadyLayer())
                testsupport::saveScreenIfAsked(me.window, me.shot(), "online_page_match_ready.png");
            me.clock->advance(200);
            m.roomClock->advance(200);
            QTest::qWait(20);
        }
        QVERIFY(sawReady);
        QVERIFY(me.state().opponent && me.state().opponent->isBot);
        for (int i = 0; i < 50 && me.state().phase != GamePhase::playing; ++i) {
            m.roomClock->advance(500);
            QTest::qWait(20);
        }
        QTRY_COMPARE(me.state().phase, GamePhase::playing);
        for (int i = 0; i < 2; ++i) {
            QTRY_VERIFY_WITH_TIMEOUT(me.state().isMyTurn && !me.model().pendingMoveUci(), 10000);
            const QString move = legalMoveAfter(me.state().moveHistory);
            me.clickMove(move);
            QTRY_VERIFY_WITH_TIMEOUT(me.state().moveHistory.size() > 2 * i, 5000);
        }
        QTRY_VERIFY_WITH_TIMEOUT(me.state().isMyTurn, 10000);
        me.model().confirmResign();
        QTRY_COMPARE(me.state().phase, GamePhase::ended);
        QCOMPARE(me.state().result->reason, TerminationReason::resignation);
        me.model().onResultVideoClosed();
        QTRY_VERIFY(me.page->resultDialog());
    }

    // ---- The entrance ----

    // Built as the router builds it, without a parent, the page takes the
    // window's size at once: its board, its cards and the move list's card
    // are made while it is built (finished there even when every worker is
    // busy), not in its first frame.
    void aPageBuiltForTheWindowMakesItsCardsBeforeItIsShown() {
        devserver::DevServer server;
        QVERIFY(server.listen(0));
        Player s(server, lookIn("en"));
        s.userId = "me";
        s.name = "me";
        clearKeptArt();
        const std::function<void()> release = holdWorkPool();
        auto* page = new OnlineGamePageV2(*s.c, s.argsFor("r1"));
        const bool boardMade = page->findChild<XiangqiBoardV2*>()->artMade();
        const qsizetype looks = lookCache().bytes();
        release();
        s.page = page;
        QCOMPARE(page->size(), s.window->size());
        QVERIFY2(boardMade, "the board's art was left to the workers");
        QVERIFY2(looks > 0, "the cards were left to the workers");
        workPool().waitForDone();
        const qsizetype ahead = keptArtBytes();
        QVERIFY2(ahead > 0, "nothing made before the page was shown");
        // Shown in the window, it keeps that size.
        s.window->layout()->addWidget(page);
        page->show();
        QCoreApplication::processEvents();
        QCOMPARE(page->size(), s.window->size());
    }

    // A painted box with a cache key makes its picture as it is shown, before
    // any frame: the first frame only copies it. The page's own buttons, and
    // bare boxes given their key before or after their size; each painter
    // runs once however often the box is then painted.
    void keptBoxPicturesAreMadeAsTheyAreShown() {
        std::map<QString, int> runs;  // outlives the page and its painters
        devserver::DevServer server;
        QVERIFY(server.listen(0));
        Player s(server, lookIn("en"));
        s.userId = "me";
        s.name = "me";
        auto* page = new OnlineGamePageV2(*s.c, s.argsFor("r1"));
        s.page = page;
        s.window->layout()->addWidget(page);
        const auto bare = [&](const QString& name, bool keyFirst) {
            auto* box = new gameview::PaintedBox(
                [&runs, name](QPainter& p, const QRectF& r) {
                    ++runs[name];
                    p.fillRect(r, Qt::red);
                },
                {}, page);
            box->setObjectName(name);
            if (keyFirst) box->setCacheKey([] { return QStringLiteral("bare"); });
            box->setFixedSize(40, 40);
            if (!keyFirst) box->setCacheKey([] { return QStringLiteral("bare"); });
        };
        bare("keyBeforeSize", true);
        bare("keyAfterSize", false);
        page->show();  // no event handled yet: nothing painted
        for (const char* name : {"onlineMenuButton", "quickChatButton", "chatButton", "keyBeforeSize", "keyAfterSize"}) {
            auto* box = dynamic_cast<gameview::PaintedBox*>(page->findChild<QWidget*>(name));
            QVERIFY2(box, name);
            QVERIFY2(box->hasPicture(), qPrintable(QStringLiteral("%1: left to the first frame").arg(name)));
        }
        for (int i = 0; i < 2; ++i) (void)s.shot();
        for (const auto& [name, count] : runs) QVERIFY2(count == 1, qPrintable(QStringLiteral("%1 drawn %2 times").arg(name).arg(count)));
    }

    // ---- The screen of each phase (fed states, no game on the server) ----

    void theScreenOfEachPhase() {
        devserver::DevServer server;
        QVERIFY(server.listen(0));
        Player s(server, lookIn("vi"));
        openFed(s);
        V2Controller& c = s.controller();
        RoomSnapshot snap = snapshotOf("me", RoomStatus::matchReady, {}, "g1", "b");
        c._processSnapshot(snap);
        QTRY_VERIFY(s.page->matchReadyLayer());
        QVERIFY(s.page->matchReadyLayer()->texts().contains("vs opp"));
        QVERIFY(s.page->matchReadyLayer()->ringNumber() <= 5);
        // The name and the ring take the app's primary (gold on the dark card), not the colour theme's.
        QCOMPARE(s.page->matchReadyLayer()->look().accentColor.name(),
                 themeToken(Brightness::dark, kAppVisualStyle, ThemeToken::woodAccent).name());

        snap.status = RoomStatus::playing;
        c._processSnapshot(snap);
        QTRY_VERIFY(!s.page->matchReadyLayer());
        QVERIFY(s.page->showsGameLayout());
        QVERIFY(s.page->isLandscape());
        QVERIFY(s.page->board()->params().flipped);
        QCOMPARE(s.page->ownPanel()->params().timeMs, s.state().timeRemaining->blackMs);
        QCOMPARE(s.page->opponentPanel()->params().timeMs, s.state().timeRemaining->whiteMs);

        // A spectator's message goes to the chip, never to the opponent's bubble.
        RoomChatMessage fan;
        fan.userId = "fan";
        fan.username = "fan";
        fan.message = "hi";
        fan.isSpectator = true;
        fan.timestamp = 5;
        c._onChatMessage(fan);
        QCOMPARE(s.page->opponentPanel()->params().lastMessage, std::nullopt);
        QCOMPARE(s.page->spectatorChip()->params().lastMessage->message, QString("hi"));
        // The bubbles keep off the names, ratings, clocks and the move list: they stand on the board.
        const auto inWindow = [&](QWidget* w) { return QRect(w->mapTo(s.window.get(), QPoint(0, 0)), w->size()); };
        const auto keepsClear = [&](BubbleHolder* b, const char* who) {
            QTRY_VERIFY(b->isShowing() && b->overlay()->isVisible());
            for (QWidget* w : textsInSight(*s.page))
                QVERIFY2(!bubbleBox(b).intersects(inWindow(w)), qPrintable(QString("%1 bubble over %2").arg(who, w->objectName())));
        };
        if (s.page->spectatorChip()->isDrawn()) keepsClear(s.page->spectatorChip()->bubble(), "spectator");
        RoomChatMessage theirs;
        theirs.userId = "opp";
        theirs.username = "opp";
        theirs.message = "xin chào, chơi vui nhé";
        theirs.timestamp = 4;
        c._onChatMessage(theirs);
        keepsClear(s.page->opponentPanel()->bubble(), "opponent");

        // A square window is portrait; its scale reaches the parts' fixed sizes.
        s.window->resize(800, 800);
        s.c->set(screenScaleProvider, ScreenScale::forWindow(QSize(800, 800)));
        QTRY_VERIFY(!s.page->isLandscape());
        QCOMPARE(s.page->ownPanel()->maximumHeight(), int(gameview::u(142)));
        QVERIFY(s.page->moveList()->params().compact);  // no room for rows: the strip
        QCOMPARE(s.page->menuButton()->width(), int(gameview::u(92)));

        // The prompt stands below the game: the own panel and its bubble stay in sight.
        RoomChatMessage mine;
        mine.userId = "me";
        mine.username = "me";
        mine.message = "gg";
        mine.timestamp = 6;
        c._onChatMessage(mine);
        BubbleHolder* ownBubble = s.page->ownPanel()->bubble();
        QTRY_VERIFY(ownBubble->isShowing() && ownBubble->overlay()->isVisible());
        RoomRequestEvent offer;
        offer.fromUserId = "opp";
        c._onDrawUpdate(offer);
        QTRY_VERIFY(s.page->actionBar());
        QVERIFY(s.page->actionBar()->showsDrawOffer());
        QVERIFY(ownBubble->isShowing() && ownBubble->overlay()->isVisible());
        QTRY_VERIFY(!inWindow(s.page->actionBar()).intersects(inWindow(s.page->ownPanel())));
        s.page->actionBar()->tapRefuse();
        QTRY_VERIFY(!s.page->actionBar());
        QVERIFY(ownBubble->overlay()->isVisible());
        QCOMPARE(s.page->messageBarText(), QString("Đã từ chối hòa"));
        keepsClear(ownBubble, "own");
        if (QWidget* bar = s.page->findChild<QWidget*>("onlineMessageBar"); bar && bar->isVisible())
            QVERIFY2(!inWindow(bar).intersects(inWindow(s.page->ownPanel())), "the message bar over the own panel");
        // A language switch, and the new layout of a new scale, keep the bar's type of the scale in force.
        auto* barLabel = s.page->findChild<QLabel*>("onlineMessageBar");
        const int barPx = barLabel->font().pixelSize();
        QVERIFY(barPx > 0);
        for (const char* language : {"en", "vi"}) {
            s.c->set(appLocalizationsProvider, &AppLocalizations::load(language));
            QTRY_VERIFY(barLabel->isVisible());
            QCOMPARE(barLabel->font().pixelSize(), barPx);
        }
        for (const QSize size : {QSize(1280, 720), QSize(800, 800)}) {
            s.window->resize(size);
            s.c->set(screenScaleProvider, ScreenScale::forWindow(size));
            QTRY_COMPARE(s.page->isLandscape(), size.width() > size.height());
            QCoreApplication::processEvents();
            QVERIFY2(barLabel->font().pixelSize() > 0, qPrintable(QString::number(barLabel->font().pixelSize())));
        }
        QCOMPARE(barLabel->font().pixelSize(), barPx);

        // A clock tick repaints the clocks, not the board or the list.
        const int boards = s.page->boardBuilds(), lists = s.page->listBuilds();
        for (int i = 0; i < 10; ++i) s.clock->advance(100);
        QCoreApplication::processEvents();
        QCOMPARE(s.page->boardBuilds(), boards);
        QCOMPARE(s.page->listBuilds(), lists);

        // Reconnecting: the overlay with its seconds, over any error.
        c._startBotReconnectCountdown();
        QTRY_VERIFY(s.page->reconnectLayer());
        QVERIFY(s.page->reconnectLayer()->texts().join('|').contains("Đang thử kết nối lại... (còn 120 giây)"));
        // The switches above may have built the panels again: the bubble of the panel in force.
        ownBubble = s.page->ownPanel()->bubble();
        QVERIFY(!ownBubble->overlay() || !ownBubble->overlay()->isVisible());  // nor over the veil
        QVERIFY(!s.page->fatalLayer() && !s.page->errorLayer());

        // Sharing a hidden-piece game names game type 3.
        ShareGameArgs shared;
        s.c->read(shareGameSheetProvider)->opener = [&](QWidget*, const ShareGameArgs& a) { shared = a; };
        c._processSnapshot(hiddenSnapshot("me", "b"));
        QTRY_VERIFY(s.model().isBlindChess());
        s.page->shareGame();
        QCOMPARE(shared.gameType, 3);
        QCOMPARE(shared.roomId, QString("r1"));
        // Playing Black: White is the opponent.
        QCOMPARE(shared.blackName, s.state().me->username);
        QCOMPARE(shared.whiteName, s.state().opponent->username);

        // The opponent's card opens on the hidden-piece rules.
        std::optional<GameKind> cardKind;
        s.c->read(playerProfileDialogProvider)->openOnGameKind = [&](QWidget*, const QString&, GameKind k) { cardKind = k; };
        s.page->showPlayerProfile(s.state().opponent->odId);
        QCOMPARE(cardKind, std::optional<GameKind>(GameKind::xiangqi_hidden));
    }

    // ---- The game's parts in both window sizes (fed states) ----

    void thePartsKeepClearOfEachOther_data() {
        QTest::addColumn<QSize>("size");
        QTest::newRow("landscape") << QSize(1280, 720);
        QTest::newRow("portrait") << QSize(900, 1600);
    }
    void thePartsKeepClearOfEachOther() {
        QFETCH(QSize, size);
        devserver::DevServer server;
        QVERIFY(server.listen(0));
        Player s(server, lookIn("vi", size));
        openFed(s);
        V2Controller& c = s.controller();
        RoomSnapshot snap = snapshotOf("me", RoomStatus::playing,
                                       {"h2e2", "h9g7", "h0g2", "i9h9", "i0h0", "b9c7", "b2c2", "c6c5"});
        snap.players[0].username = "Minh Anh";
        snap.players[1].username = "Hoàng Long";
        snap.game->currentFen = fenAfter(snap.game->moveHistoryUCI);
        c._processSnapshot(snap);
        QTRY_COMPARE(s.page->moveList()->params().moves.size(), 8);
        QCOMPARE(s.page->isLandscape(), size.width() > size.height());
        const auto ownName = [&] { return s.page->ownPanel()->findChild<PlayerNameText*>("panelPlayerName"); };
        QTRY_VERIFY(ownName());
        QCOMPARE(ownName()->shownText(), QString("Minh Anh"));
        // The board stays where it is whatever the length of the player's name.
        const auto boardLeft = [&] {
            return s.page->board()->mapTo(s.window.get(), QPoint(0, 0)).x() + int(s.page->board()->boardRect().left());
        };
        const int left = boardLeft();
        for (const char* name : {"demo", "guest_0548a9c3e1f2b7d4"}) {
            snap.players[0].username = QString::fromLatin1(name);
            c._processSnapshot(snap);
            QTRY_COMPARE(ownName()->name(), QString::fromLatin1(name));
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            QCOMPARE(boardLeft(), left);
        }
        snap.players[0].username = "Minh Anh";
        c._processSnapshot(snap);
        QTRY_COMPARE(ownName()->name(), QString("Minh Anh"));

        // No empty band: the board's foot meets the part below it.
        QWidget* board = s.page->board();
        const int foot = board->mapTo(s.window.get(), QPoint(0, 0)).y() + int(s.page->board()->boardRect().bottom());
        const int below = s.page->isLandscape() ? s.window->height() : inWindowOf(s.page->moveList()).top();
        QVERIFY2(below - foot <= int(gameview::u(16)) + 2, qPrintable(QString("%1 px between the board and what is below").arg(below - foot)));
        // Upright, the height the board leaves goes to the list: twice its own
        // height or more shows rows under its header, not the two-column strip.
        if (!s.page->isLandscape()) {
            QVERIFY(s.page->moveList()->height() >= 2 * int(gameview::u(200)));
            QVERIFY(s.page->moveList()->params().vertical && !s.page->moveList()->params().compact);
        }

        c._onChatMessage(said("opp", "xin chào, chơi vui nhé", 4));
        c._onChatMessage(said("me", "Chúc bạn chơi vui!", 5));
        for (BubbleHolder* b : {s.page->opponentPanel()->bubble(), s.page->ownPanel()->bubble()}) {
            QTRY_VERIFY(b->isShowing() && b->overlay()->isVisible());
            for (QWidget* w : textsInSight(*s.page))
                QVERIFY2(!bubbleBox(b).intersects(inWindowOf(w)), qPrintable("a bubble over " + w->objectName()));
        }

        // The prompt leaves the own name and clock in sight, the name whole.
        RoomRequestEvent offer;
        offer.fromUserId = "opp";
        c._onDrawUpdate(offer);
        QTRY_VERIFY(s.page->actionBar());
        QTest::qWait(300);  // its slide
        for (const char* part : {"panelName", "panelClock"}) {
            QWidget* w = s.page->ownPanel()->findChild<QWidget*>(part);
            QVERIFY2(!inWindowOf(s.page->actionBar()).intersects(inWindowOf(w)), part);
        }
        QTRY_COMPARE(ownName()->shownText(), QString("Minh Anh"));
        QVERIFY(s.page->ownPanel()->bubble()->overlay()->isVisible());
        QVERIFY(!bubbleBox(s.page->ownPanel()->bubble()).intersects(inWindowOf(s.page->actionBar())));
    }

    void theMenuStaysOpenAcrossAResize_data() {
        QTest::addColumn<QSize>("size");
        QTest::newRow("narrower") << QSize(1100, 700);
        QTest::newRow("portrait") << QSize(900, 1600);
    }
    void theMenuStaysOpenAcrossAResize() {
        QFETCH(QSize, size);
        devserver::DevServer server;
        QVERIFY(server.listen(0));
        Player s(server, lookIn("en", QSize(1280, 720)));
        openFed(s);
        s.controller()._processSnapshot(snapshotOf("me", RoomStatus::playing));
        QTRY_VERIFY(s.page->ownPanel()->menu()->params().enabled);
        s.page->ownPanel()->menu()->openMenu();
        QVERIFY(s.page->ownPanel()->menu()->isOpen());

        // As the app does: the window's new size, then its scale.
        s.window->resize(size);
        s.c->set(screenScaleProvider, ScreenScale::forWindow(size));
        QTRY_COMPARE(s.window->size(), size);
        InGameMenu* menu = s.page->ownPanel()->menu();
        QVERIFY(menu->isOpen());
        // Over the button where it is now.
        const auto placed = [&] {
            const InGameMenuPlacement m =
                inGameMenuPlacement(menu->mapTo(s.window.get(), QPoint(0, 0)), menu->width(), QSizeF(s.window->size()), gameview::u(1));
            const QRect panel = menu->panel()->geometry();
            return std::abs(panel.left() - int(m.panelLeft)) <= 1 && std::abs(panel.bottom() + 1 - int(m.panelBottom)) <= 1 &&
                   menu->overlay()->geometry() == s.window->rect();
        };
        QTRY_VERIFY(placed());
    }

    // A prompt made at one scale stands on the window's foot at the next: all of
    // its height inside the page, its buttons clear of the foot.
    void thePromptStaysInTheWindowAcrossAResize_data() { theMenuStaysOpenAcrossAResize_data(); }
    void thePromptStaysInTheWindowAcrossAResize() {
        QFETCH(QSize, size);
        devserver::DevServer server;
        QVERIFY(server.listen(0));
        Player s(server, lookIn("en", QSize(1280, 720)));
        openFed(s);
        s.controller()._processSnapshot(snapshotOf("me", RoomStatus::playing));
        RoomRequestEvent offer;
        offer.fromUserId = "opp";
        s.controller()._onDrawUpdate(offer);
        QTRY_VERIFY(s.page->actionBar());
        QTest::qWait(300);  // its slide
        s.window->resize(size);
        s.c->set(screenScaleProvider, ScreenScale::forWindow(size));
        QTRY_COMPARE(s.window->size(), size);
        QTest::qWait(50);
        const QRect bar = s.page->actionBar()->geometry();
        QVERIFY2(bar.bottom() == s.page->height() - 1 && bar.top() >= 0,
                 qPrintable(QString("the bar %1..%2 in a page %3 high").arg(bar.top()).arg(bar.bottom()).arg(s.page->height())));
        for (const char* name : {"promptAgree", "promptRefuse"}) {
            const QRect b = s.page->actionBar()->findChild<QWidget*>(name)->geometry().translated(bar.topLeft());
            QVERIFY2(s.page->height() - 1 - b.bottom() >= int(gameview::u(16)),
                     qPrintable(QString("%1 ends %2 px above the foot").arg(name).arg(s.page->height() - 1 - b.bottom())));
        }
    }

    void theConnectionErrorAndTheFatalScreen() {
        devserver::DevServer server;
        QVERIFY(server.listen(0));
        Player s(server, lookIn("en"));
        s.userId = "me";
        s.name = "me";
        s.open(s.argsFor("r1"));  // a resume that cannot connect
        for (int i = 0; i < 30; ++i) s.clock->advance(200);
        QTRY_COMPARE(s.state().errorCode, std::optional<QString>("timeout"));
        QTRY_VERIFY(s.page->fatalLayer());
        QVERIFY(!s.page->showsGameLayout());
        QVERIFY(s.page->fatalLayer()->texts().contains("Connecting to the server failed"));
        // Both are due: the fatal screen alone, not over the connection error's buttons.
        QVERIFY(s.model().plan().connectionErrorScreen);
        QVERIFY(!s.page->connectionErrorLayer());
    }
};

QTEST_MAIN(OnlineGamePageTest)
#include "test_online_game_page.moc"
