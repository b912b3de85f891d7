// One game, four views of its moves: the result dialog, the history card,
// the analysis page opened from it and the game's replay record read the
// same move list and the same classes, as each other and as the server.
// Once for a game played through the game page, once for each seeded game
// of the development account.
#include "account/history/game_history.h"
#include "analysis/page/analysis_session.h"
#include "app/profile/history/history_game_card.h"
#include "app/profile/history/history_rules.h"
#include "online/game_result_dialog.h"
#include "online/live/spectator_api_service.h"
#include "rules/board_state.h"
#include "rules/position.h"
#include "rules/square.h"
#include "services/http_client.h"
#include "services/network_providers.h"
#include "shared/move_list/move_quality.h"
#include "shell/route_table.h"
#include "devserver/analysis_module.h"
#include "devserver/history_module.h"
#include "devserver/room_module.h"
#include "devserver/room_test_client.h"

#include "page_ui_fixture.h"
#include "test_env.h"

#include <QLabel>
#include <QRegularExpression>

using namespace pelvaro;
using namespace page_test;

namespace {

// Counts of one side in the history card's order of classes.
using Counts = QList<int>;

// Puts the counts in the fixed order of historyQualityKeys(), so that lists from different views
// can be compared by position. A class that is missing counts as 0, and a label outside the keys
// is dropped. With keys a, b, c, a hash holding only b = 2 gives 0, 2, 0.
Counts countsOf(const QHash<QString, int>& byLabel) {
    Counts out;
    for (const QString& key : historyQualityKeys()) out << byLabel.value(key);
    return out;
}

// -1 marks a view that gave no answer, which a comparison with a real move count then catches; 0
// would look like a game without moves. The class lists stay empty in the same case.
struct Views {
    int listed = -1, analysed = -1, replayed = -1;
    Counts chips, analysis;
};

// The history a user of the development program starts with; an error, or nothing.
QString seedAsTheProgramDoes(devserver::DevServer& server, const QString& userId) {
    // The user gets games from two sources, and only the fixture reports an error. The user id
    // must exist already, so callers sign in first.
    server.history().seedDemoGames(userId);
    QString error;
    server.analysis().loadStatisticsGames(userId, devserver::AnalysisModule::statisticsFixturePath(),
                                          QDateTime::currentDateTimeUtc(), &error);
    return error;
}

}  // namespace

// read() collects what each view says about one game, and historyGame() finds that game through
// the client's own history request. The tests make a player's container the default one and clear
// it at the end, because the Player that owns it is a local of the slot.
class MoveRecordSessionTest : public QObject {
    Q_OBJECT

    // The history card, the analysis page it opens and the replay of one game.
    Views read(ProviderContainer& c, const HistoryGame& game, const QString& ownName) {
        Views v;
        HistoryGameCard card(c, game, true);
        // The label begins with the number, so the first word is enough: "7 moves" gives 7 in any
        // language that keeps this order. If there is no such label, listed stays at -1.
        if (auto* count = card.findChild<QLabel*>(QStringLiteral("moveCount")))
            v.listed = count->text().section(QLatin1Char(' '), 0, 0).toInt();
        v.chips = card.chipCounts();

        AnalysisSession::Options options;
        options.client = c.read(apiClientProvider);
        // The arguments take the route that opening a history card takes, from the card's extra
        // data through the navigation state. The session therefore starts from what the page would
        // get, not from values made up for the test.
        AnalysisSession session(analyticArgs(*navigationStateFor(QStringLiteral("/analytic/xiangqi"),
                                                                  historyAnalysisExtra(game, ownName))),
                                options);
        session.start();
        // Readiness and failure both end the wait. After a failure or a timeout, analysed stays at
        // -1 and the class list stays empty, which the callers' comparisons reject.
        if (QTest::qWaitFor([&] { return session.historyReady() || session.loadFailed(); }, 10000) &&
            !session.loadFailed()) {
            v.analysed = int(session.currentFullMovesUci().size());
            QHash<QString, int> mine;
            // Only the owner's moves are counted, to match the card's chips. White plays plies 1,
            // 3, 5, which leave 1 when divided by 2; Black plays 2, 4, 6, which leave 0.
            const int side = game.playerIsWhite() ? 1 : 0;  // plies from 1
            for (auto it = session.moveQualities().cbegin(); it != session.moveQualities().cend(); ++it)
                if (it.key() % 2 == side) ++mine[normalizeQualityLabel(it.value())];
            v.analysis = countsOf(mine);
        }

        bool answered = false;
        SpectatorApiService(c.read(apiClientProvider).get()).fetchGameDetail(game.gameId, [&](auto detail) {
            answered = true;
            // A failed fetch passes an empty detail. It ends the wait but leaves replayed at -1.
            if (detail) v.replayed = int(detail->uciMoves.size());
        });
        if (!QTest::qWaitFor([&] { return answered; }, 5000)) return v;
        return v;
    }

    // Looks the game up among the first 100 of the signed-in user's history. A timeout, a failed
    // request or an unknown id gives a default record, so a caller that needs the game must
    // compare its id. The result count is checked first because a future can finish without
    // holding a result.
    HistoryGame historyGame(ProviderContainer& c, const QString& gameId) {
        UserHistoryApi api(c.read(apiClientProvider));
        QFuture<HistoryPage> page = api.fetchHistory(100);
        if (!QTest::qWaitFor([&] { return page.isFinished(); }, 5000) || page.resultCount() == 0) return {};
        for (const HistoryGame& g : page.result().games)
            if (g.gameId == gameId) return g;
        return {};
    }

private slots:
    // Runs once before the first test, so the variable is set before any page could open an audio
    // output.
    void initTestCase() { qputenv("PELVARO_AUDIO_OUTPUT", "null"); }

    // Classes of the engine, and the deadline's when there is none.
    void aPlayedGameShowsOneRecordEverywhere_data() {
        QTest::addColumn<bool>("engine");
        QTest::newRow("deadline") << false;
        // The engine row exists only where an engine is found, while the deadline row runs on
        // every machine.
        if (!testenv::fairyStockfishPath().isEmpty()) QTest::newRow("engine") << true;
    }

    void aPlayedGameShowsOneRecordEverywhere() {
        QFETCH(bool, engine);
        devserver::DevServer server;
        auto clock = std::make_shared<devserver::ManualClock>();
        server.rooms().setClock(clock);
        server.rooms().setBotAfterMs(0);
        server.rooms().setAnalysisEngine(engine);
        QVERIFY(server.listen(0));
        Player me(server, Look()), rival(server, Look());
        me.signIn("me@x");
        rival.signIn("rival@x");
        setDefaultContainer(me.c.get());
        QVERIFY(me.connect());
        QVERIFY(rival.connect());
        const QString room = server.rooms().seatWith(
            me.userId, rival.userId,
            devserver::Json{{"gameType", 2}, {"timeMode", 2}, {"baseTimeMs", 300000}, {"bonusTimeMs", 5000},
                            {"moveTimeLimitMs", 60000}});
        rival.open(rival.argsFor(room));
        me.open(me.argsFor(room));
        QTRY_VERIFY_WITH_TIMEOUT(me.state().phase == GamePhase::playing && me.model().boardInitialized() &&
                                     rival.model().boardInitialized(),
                                 8000);
        const QStringList line{"h2e2", "h9g7", "h0g2", "i9h9", "i0h0", "b9c7", "b0c2"};
        // The seat colours are not fixed here, so the test reads which side it got and works with
        // either.
        const bool meFirst = me.state().myColor == QStringLiteral("w");
        for (int i = 0; i < line.size(); ++i) {
            // The first mover plays the even indexes. If me has the second seat, index 0 gives
            // true == false, so the rival moves first.
            Player& mover = (i % 2 == 0) == meFirst ? me : rival;
            setDefaultContainer(mover.c.get());
            mover.clickMove(line[i]);
            // Both clients must have the move before the next click, or the other player would
            // click on a board that is still one ply behind.
            QTRY_VERIFY_WITH_TIMEOUT(me.state().moveHistory.size() == i + 1 && rival.state().moveHistory.size() == i + 1,
                                     5000);
        }
        setDefaultContainer(me.c.get());
        me.model().confirmResign();
        QTRY_VERIFY_WITH_TIMEOUT(me.state().phase == GamePhase::ended, 5000);
        // The result dialog is expected only once the result video has been closed, so the test
        // reports that itself.
        me.model().onResultVideoClosed();
        QTRY_VERIFY_WITH_TIMEOUT(me.page->resultDialog() != nullptr, 5000);
        // Without the engine the server's classes come at its deadline.
        if (!engine) clock->advance(5000);
        // A named limit: QTRY_ pastes its timeout unbracketed into its polling step.
        const int analysisLimitMs = engine ? 60000 : 5000;
        // The dialog is looked up again on every poll and may be absent for a moment, so no
        // pointer to it is kept across the wait.
        QTRY_VERIFY_WITH_TIMEOUT(me.page->resultDialog() &&
                                     !me.page->resultDialog()->params().summary.isAnalysisPending,
                                 analysisLimitMs);
        QHash<QString, int> dialogByLabel;
        for (const MoveClassCount& row : me.page->resultDialog()->params().summary.moveClassCounts)
            dialogByLabel[normalizeQualityLabel(row.label)] = row.myCount;
        const Counts dialog = countsOf(dialogByLabel);
        // Each of my moves must fall into exactly one class. Of the 7 plies the first mover made
        // (7 + 1) / 2 = 4 and the second 7 / 2 = 3.
        QCOMPARE(std::accumulate(dialog.begin(), dialog.end(), 0), int((line.size() + (meFirst ? 1 : 0)) / 2));

        const QString gameId = me.state().gameId.value_or(QString());
        const HistoryGame game = historyGame(*me.c, gameId);
        // Catches the default record that historyGame() returns when the game is not in the list,
        // before its empty fields reach the views.
        QCOMPARE(game.gameId, gameId);
        const Views v = read(*me.c, game, me.name);
        QCOMPARE(v.listed, int(line.size()));
        QCOMPARE(v.analysed, int(line.size()));
        QCOMPARE(v.replayed, int(line.size()));
        QCOMPARE(v.chips, dialog);
        QCOMPARE(v.analysis, dialog);
        setDefaultContainer(nullptr);
    }

    // The demo games and the statistics fixture's games of the e-mail account.
    void everySeededGameOpensWithTheMovesItIsListedWith() {
        devserver::DevServer server;
        QVERIFY(server.listen(0));
        Player me(server, Look());
        me.signIn("me@x");
        setDefaultContainer(me.c.get());
        const QString error = seedAsTheProgramDoes(server, me.userId);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        // The server's own records say which games must exist; each is then fetched again through
        // the client, as the history page would see it.
        for (const devserver::Json& listed : server.history().games(me.userId)) {
            const QString id = QString::fromStdString(listed.value("game_id", std::string()));
            const HistoryGame game = historyGame(*me.c, id);
            if (game.gameTypeId == 1) continue;  // chess games open on another page
            const Views v = read(*me.c, game, me.name);
            const QByteArray where = id.toUtf8();
            // Only fixture games may be empty. A demo game without moves goes on and fails at the
            // next check.
            if (!id.startsWith(QLatin1String("demo-")) && game.moveCount == 0) continue;  // the fixture's empty game
            // Comes before the equality check, since two views that both stayed at -1 would
            // otherwise agree.
            QVERIFY2(v.listed > 0, where.constData());
            QVERIFY2(v.analysed == v.listed, where.constData());
            QVERIFY2(v.chips == v.analysis, where.constData());
            // Two empty class lists are equal too, so the sum makes sure that some moves were
            // really classed.
            QVERIFY2(std::accumulate(v.chips.begin(), v.chips.end(), 0) > 0, where.constData());
            // The seeded games have a replay record too.
            if (id.startsWith(QLatin1String("demo-"))) QVERIFY2(v.replayed == v.listed, where.constData());
        }
        setDefaultContainer(nullptr);
    }
    // Every seeded game of both rule sets replays whole on the analysis page,
    // and each move it prints is the rules' notation of a legal move there.
    void everySeededMoveIsALegalMoveInTheRulesNotation() {
        devserver::DevServer server;
        QVERIFY(server.listen(0));
        Player me(server, Look());
        me.signIn("me@x");
        setDefaultContainer(me.c.get());
        const QString error = seedAsTheProgramDoes(server, me.userId);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        // Finds bare coordinates such as "h2e2" in a printed row, which would mean that a move was
        // shown as its squares and not in the rules' notation.
        static const QRegularExpression squares(QStringLiteral("[a-i][0-9][a-i]?[0-9]"));
        // Counts the games replayed, standard ones first and hidden ones second. The checks after
        // the loop keep the test from passing when one rule set had no game to walk through.
        int walked[2] = {0, 0};
        for (const devserver::Json& listed : server.history().games(me.userId)) {
            const QString id = QString::fromStdString(listed.value("game_id", std::string()));
            const HistoryGame game = historyGame(*me.c, id);
            if (game.gameTypeId != 2 && game.gameTypeId != 3) continue;
            if (game.moveCount == 0) continue;
            const bool hidden = game.gameTypeId == 3;
            AnalysisSession::Options options;
            options.client = me.c->read(apiClientProvider);
            AnalysisSession session(analyticArgs(*navigationStateFor(QStringLiteral("/analytic/xiangqi"),
                                                                      historyAnalysisExtra(game, me.name))),
                                    options);
            session.start();
            QVERIFY2(QTest::qWaitFor([&] { return session.historyReady() || session.loadFailed(); }, 10000), qPrintable(id));
            QVERIFY2(!session.loadFailed(), qPrintable(id));
            const AnalysisVariation& line = session.variations().front();
            const QList<MoveHistoryEntry> rows = session.historyEntries();
            QCOMPARE(line.movesUci.size(), qsizetype(game.moveCount));
            QCOMPARE(line.moves.size(), line.movesUci.size());
            // A second board, driven by the rules alone from the start position of the game's rule
            // set. It follows the line ply by ply and gives the legal targets and the notation to
            // compare with.
            BoardState oracle(hidden, false);
            oracle.loadFromFen(QString::fromLatin1(hidden ? kHiddenStartFen : kStandardStartFen), hidden);
            for (qsizetype i = 0; i < line.movesUci.size(); ++i) {
                const QString uci = line.movesUci[i].left(4);
                const QByteArray where = QStringLiteral("%1 ply %2 %3 \"%4\"").arg(id).arg(i + 1).arg(uci, line.moves[i]).toUtf8();
                // Ranks count from the bottom and board rows from the top, so the row is 9 minus
                // the digit, and the column is the letter counted from a. For h2 this gives row 7,
                // column 7; for e2 row 7, column 4.
                const BoardSquare from{9 - (uci[1].unicode() - '0'), uci[0].unicode() - 'a'};
                const BoardSquare to{9 - (uci[3].unicode() - '0'), uci[2].unicode() - 'a'};
                // Legality has to be asked before the move is applied, because applying it changes
                // both the position and the side to move.
                QVERIFY2(oracle.legalTargetsFor(from).contains(to), where.constData());
                QVERIFY2(applyUciMove(oracle, line.movesUci[i]), where.constData());
                QCOMPARE(line.moves[i], oracle.lastMove()->notation);
                // There may be fewer history rows than moves, so only the rows that exist are
                // searched for coordinates.
                QVERIFY2(i >= rows.size() || !squares.match(rows[i].notation).hasMatch(), where.constData());
            }
            ++walked[hidden ? 1 : 0];
        }
        QVERIFY(walked[0] > 0);
        QVERIFY(walked[1] > 0);
        setDefaultContainer(nullptr);
    }

    // A hidden-piece game played in a room, whose deal is not the standard
    // layout, replays whole on the analysis page, each piece turned up as the
    // room dealt it.
    void aDealtHiddenGameReplaysWithTheDealtPieces() {
        devserver::DevServer server;
        QVERIFY(server.listen(0));
        Player me(server, Look()), rival(server, Look());
        me.signIn("me@x");
        rival.signIn("rival@x");
        setDefaultContainer(me.c.get());
        const QString room = server.rooms().seatWith(me.userId, rival.userId, devserver::Json{{"gameType", 3}});
        const QString gameId = QString::fromStdString(server.rooms().snapshotOf(room)["game"].value("gameId", std::string()));
        const QString dealt = server.rooms().realLayoutOf(room);
        QVERIFY(!gameId.isEmpty());
        // The start FEN carries the standard layout from its seventh field on. The deal must
        // differ from it, or a replay that ignored the deal would pass as well.
        QVERIFY(dealt != QString::fromLatin1(kHiddenStartFen).section(QLatin1Char(' '), 6));
        devserver::RoomTestClient red(server, me.userId), black(server, rival.userId);
        QVERIFY(red.open());
        QVERIFY(black.open());

        // Mostly face-down movers, so that many pieces turn up.
        const QString start = QString::fromLatin1(kHiddenStartFen);
        BoardState oracle(true, false);
        // Fields 0 to 5 of the start FEN are kept and the room's deal takes the place of the rest,
        // so the local board turns up the same pieces as the server.
        oracle.loadFromFen(start.section(QLatin1Char(' '), 0, 5) + QLatin1Char(' ') + dealt, true);
        QStringList played;
        QList<PieceType> shown;
        int turnedUp = 0;
        for (int ply = 0; ply < 24; ++ply) {
            const Side side = oracle.isRedToMove() ? Side::red : Side::black;
            // Moves of face-down pieces are preferred. On plies 3, 7, 11 and so on every move goes
            // into the second list, so the first is empty and the choice is among all legal moves.
            // That brings moves of pieces already turned up into the game.
            QStringList faceDown, faceUp;
            for (const auto& [square, piece] : oracle.pieceEntries()) {
                if (!piece || piece->side != side) continue;
                for (const auto& to : oracle.legalTargetsFor(square))
                    (piece->type == PieceType::unknown && ply % 4 != 3 ? faceDown : faceUp)
                        << QString::fromStdString(squareToCoordinate(square) + squareToCoordinate(to));
            }
            const QStringList& pool = faceDown.isEmpty() ? faceUp : faceDown;
            QVERIFY(!pool.isEmpty());
            // The pick varies with the ply but is the same for the same pool. With 10 moves to
            // choose from, ply 0 takes index 3, ply 1 index 0 and ply 2 index 7.
            const QString move = pool[(ply * 7 + 3) % pool.size()];
            QVERIFY(applyUciMove(oracle, move));
            const MoveRecord& record = *oracle.lastMove();
            turnedUp += record.revealedType ? 1 : 0;
            // Keeps the piece each row should show: the type just turned up, or the mover's own
            // type if it was already face up.
            shown << record.revealedType.value_or(record.pieceType);
            const auto ack = (ply % 2 == 0 ? red : black)
                                 .requestMove(room, gameId, move, "m" + std::to_string(ply));
            QVERIFY2(ack && (*ack)["ok"] == true, qPrintable(move));
            played << move;
        }
        // Of the 24 plies at least 10 must turn a piece up, or the comparison of pieces at the end
        // would prove little about the deal.
        QVERIFY(turnedUp >= 10);
        // Resigning ends the game, and the test then waits for its record on the server before the
        // analysis session asks for it.
        red.send(devserver::Json{{"event", "room:resign:request"}, {"roomId", room.toStdString()},
                                 {"gameId", gameId.toStdString()}});
        QTRY_VERIFY_WITH_TIMEOUT(server.rooms().gameRecord(gameId).is_object(), 5000);

        // The session is given only the game's id and type, so the moves and the dealt pieces must
        // come from the stored record and not from the arguments.
        AnalysisSession::Options options;
        options.client = me.c->read(apiClientProvider);
        AnalysisSession session(analyticArgs(*navigationStateFor(QStringLiteral("/analytic/xiangqi"),
                                                                  QVariantMap{{QStringLiteral("gameId"), gameId},
                                                                              {QStringLiteral("gameTypeId"), 3}})),
                                options);
        session.start();
        QTRY_VERIFY_WITH_TIMEOUT(session.historyReady() || session.loadFailed(), 10000);
        QVERIFY(!session.loadFailed());
        QStringList replayed;
        // The local list holds just the two squares of each move, so anything after the fourth
        // character is cut off before comparing.
        for (const QString& m : session.currentFullMovesUci()) replayed << m.left(4);
        QCOMPARE(replayed, played);
        const QList<MoveHistoryEntry> rows = session.historyEntries();
        QCOMPARE(rows.size(), played.size());
        // The moves already match at this point; this checks that every row also names the piece
        // the room dealt.
        for (int i = 0; i < rows.size(); ++i) QVERIFY2(rows[i].piece == shown[i], qPrintable(played[i]));
        setDefaultContainer(nullptr);
    }
};

QTEST_MAIN(MoveRecordSessionTest)
#include "test_move_record_session.moc"
