// The statistics requests against the development server over real sockets:
// the user analysis (its path, faults and figures, computed from the fixture
// and from a game the engine classifies), the provider's keys, and the moves
// of one quality class.
#include "analysis/statistics/statistics_services.h"

#include "devserver/analysis_module.h"
#include "devserver/history_module.h"
#include "../account/auth_fixture.h"
#include "account/account_providers.h"

#include <QFile>
#include <QtTest>

#include <algorithm>

using namespace pelvaro;
using namespace authtest;
using devserver::Json;

namespace {

// Waits for the future and hands back either its value or a text, so a test compares failures as
// plain strings. qWaitFor keeps the event loop running meanwhile, which the socket replies need in
// order to arrive.
template <class T>
std::variant<T, QString> wait(QFuture<T> f) {
    if (!QTest::qWaitFor([&] { return f.isFinished(); }, 20000)) return QStringLiteral("timeout");
    try {
        // result() rethrows an exception stored in the future. A service failure therefore
        // surfaces here, and its what() becomes the error text.
        return f.result();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    }
}

// An empty return reads as success in the tests below. This relies on failures carrying a message
// that is not empty.
template <class T>
QString errorOf(const std::variant<T, QString>& v) {
    return std::holds_alternative<QString>(v) ? std::get<QString>(v) : QString();
}

// When the file can't be opened this gives a null Json. Its "games" then has size 0, so the count
// check in figuresOfTheFixture fails there instead of comparing zeros with zeros.
Json fixture() {
    QFile f(devserver::AnalysisModule::statisticsFixturePath());
    if (!f.open(QIODevice::ReadOnly)) return Json();
    return Json::parse(f.readAll().toStdString());
}

// Adds one registered user to the base world and points the statistics services at that user. The
// provider's function captures this object, so it must stay at its address while the container is
// in use.
struct StatsWorld : AuthWorld {
    QString userId;
    // Read anew on every call of the provider's function, so a test may change it after
    // construction. It stays empty when signIn is false, which is how the signed-out case is made.
    QString idForService;
    explicit StatsWorld(bool signIn = true) {
        userId = auth().addUser("lan@example.com", "secret1", "Lan");
        if (signIn) {
            bool done = false;
            // The tokens are stored asynchronously. The callback writes to a local flag, so the
            // constructor waits for it before the scope ends, and later requests find the token in
            // place.
            c->read(authTokenStoreProvider)->setTokens(auth().issueToken(userId), QStringLiteral("rt"),
                                                       [&](StorageError) { done = true; });
            QTRY_VERIFY(done);
            idForService = userId;
        }
        c->set(statisticsUserIdProvider, std::function<QString()>([this] { return idForService; }));
    }
    AnalyticsService& service() { return *c->read(analyticsServiceProvider); }
    MovesByQualityService& moves() { return *c->read(movesByQualityServiceProvider); }
    QString analysisPath() const { return "/api/users/" + userId + "/analysis"; }
    // A failed load marks the test as failed but, by QtTest's default, returns from this helper
    // alone, so the calling test carries on.
    void seedFixture() {
        QString error;
        QVERIFY2(server->analysis().loadStatisticsGames(userId, devserver::AnalysisModule::statisticsFixturePath(),
                                                        QDateTime::currentDateTimeUtc(), &error),
                 qPrintable(error));
    }
};

}  // namespace

class TestStatisticsService : public QObject {
    Q_OBJECT
private slots:
    void noSignedInUserSendsNothing() {
        StatsWorld w(false);
        // Logged with its prefix (a missing message fails the test).
        QTest::ignoreMessage(QtDebugMsg, "❌ AnalyticsService Error: User not logged in");
        const auto r = wait(w.service().loadUserAnalytics(GameType::xiangqi));
        QCOMPARE(errorOf(r), QString("User not logged in"));
        // The error text alone would not show that the service stopped early. The server's request
        // log does.
        QVERIFY(w.server->requestsTo(w.analysisPath()).isEmpty());
    }

    // Runs the cases in turn against one world. Each arrange() scripts the answer for the request
    // that follows it, and the unscripted "plain" case comes first, so sent.first() below is an
    // ordinary request.
    void requestFormAndFaults() {
        StatsWorld w;
        using devserver::Fault;
        struct Case {
            const char* name;
            std::function<void()> arrange;
            QString error;  // empty: any error; "-": success
        };
        const QList<Case> cases{
            {"plain", [] {}, "-"},
            {"204 without body", [&] { w.server->script(w.analysisPath(), Fault::withStatus(204, Json())); },
             "Failed to load analytics data"},
            {"status 500", [&] { w.server->script(w.analysisPath(), Fault::withStatus(500)); }, ""},
            {"data not an object",
             [&] { w.server->analysis().scriptStatistics(devserver::AnalysisModule::StatsScript::dataNotObject); }, ""},
            {"point without elo",
             [&] { w.server->analysis().scriptStatistics(devserver::AnalysisModule::StatsScript::pointWithoutElo); }, ""},
        };
        for (const Case& c : cases) {
            c.arrange();
            // The expected log line has to be registered before the call that prints it. It is
            // registered just for cases that name an exact text; those with an empty error leave
            // the log unchecked.
            if (!c.error.isEmpty() && c.error != "-")
                QTest::ignoreMessage(QtDebugMsg, qPrintable("❌ AnalyticsService Error: " + c.error));
            const auto r = wait(w.service().loadUserAnalytics(GameType::xiangqi_hidden));
            if (QString(c.error) == "-") QVERIFY2(errorOf(r).isEmpty(), qPrintable(QString(c.name) + ": " + errorOf(r)));
            else if (c.error.isEmpty()) QVERIFY2(!errorOf(r).isEmpty(), c.name);
            else QCOMPARE(errorOf(r), c.error);
        }
        const auto sent = w.server->requestsTo(w.analysisPath());
        // Five cases must give five requests, so a failed answer, status 500 included, is not
        // retried.
        QCOMPARE(sent.size(), cases.size());
        QCOMPARE(sent.first().query.toString(), QString("type=xiangqi_hidden"));
        QVERIFY(sent.first().header("Authorization").startsWith("Bearer "));
    }

    // The id holds a space, slashes and a question mark. Left raw, "/../" would change the path
    // and "?" would start the query; encoded, "a b/../c?d" travels as the single segment
    // "a%20b%2F..%2Fc%3Fd", its dots untouched.
    void userIdIsOneEncodedSegment() {
        StatsWorld w;
        w.idForService = "a b/../c?d";
        const auto r = wait(w.service().loadUserAnalytics(GameType::chess));
        QVERIFY(!errorOf(r).isEmpty());  // no such user: 404
        // The whole log is read because analysisPath() is built from userId, not from the id the
        // service was given here.
        const auto all = w.server->requests();
        QVERIFY(!all.isEmpty());
        QCOMPARE(all.last().rawPath, QString("/api/users/a%20b%2F..%2Fc%3Fd/analysis"));
        QCOMPARE(all.last().query.toString(), QString("type=chess"));
    }

    // Recomputes every expected figure from the same JSON the server was seeded with, once per
    // game type, then compares it with what the service returns. A changed fixture needs no new
    // numbers here, apart from the 40 games and the lower bound on moves.
    void figuresOfTheFixture() {
        StatsWorld w;
        w.seedFixture();
        w.auth().addUser("other@example.com", "secret1");  // no games: not on the board
        const Json games = fixture()["games"];
        QCOMPARE(int(games.size()), 40);
        for (auto [type, gameType] : {std::pair{2, GameType::xiangqi}, std::pair{3, GameType::xiangqi_hidden}}) {
            int total = 0, wins = 0, draws = 0, losses = 0, moves = 0, blunders = 0, brilliants = 0;
            int elo = 0, peak = 0, last = 0;
            for (const Json& g : games) {
                if (g["game_type_id"] != type) continue;
                ++total;
                wins += g["result"] == "win";
                draws += g["result"] == "draw";
                losses += g["result"] == "loss";
                // player_elo is the rating before the game, so the change is added to get the
                // rating after it. Both elo and last are overwritten by each game, which makes the
                // last one in file order the current one; the fixture must therefore run from
                // oldest to newest.
                elo = g["player_elo"].get<int>() + g["player_elo_change"].get<int>();
                // The rating before the game counts too: 1200 with a change of -16 gives 1184, yet
                // the peak is 1200.
                peak = std::max({peak, g["player_elo"].get<int>(), elo});
                last = g["player_elo_change"];
                const std::string side = g["player_color"] == "black" ? "b" : "w";
                for (const Json& r : g["rows"]) {
                    // Rows of the opponent are skipped, so the class counts cover the player's own
                    // moves. A colour other than "black" is taken as the side "w".
                    if (r["side_to_move"] != side) continue;
                    ++moves;
                    blunders += r["quality"] == "Blunder";
                    brilliants += r["quality"] == "Brilliant";
                }
            }
            const auto r = wait(w.service().loadUserAnalytics(gameType));
            QVERIFY2(errorOf(r).isEmpty(), qPrintable(errorOf(r)));
            const UserAnalysis a = std::get<UserAnalysis>(r);
            QCOMPARE(a.stats.totalGames, qint64(total));
            QCOMPARE(a.stats.wins, qint64(wins));
            QCOMPARE(a.stats.draws, qint64(draws));
            QCOMPARE(a.stats.losses, qint64(losses));
            QCOMPARE(a.stats.currentElo, qint64(elo));
            QCOMPARE(a.stats.peakElo, qint64(peak));
            QCOMPARE(a.stats.lastEloChange, qint64(last));
            QCOMPARE(a.stats.globalRank, qint64(total > 0 ? 1 : 0));  // the only player on the board
            // One rating point per game, the last of them equal to the current rating.
            QCOMPARE(a.stats.ratingProgress.size(), total);
            QCOMPARE(a.stats.ratingProgress.last().elo, double(elo));
            QCOMPARE(a.stats.totalMoves, qint64(moves));
            QCOMPARE(a.stats.blunders, qint64(blunders));
            QCOMPARE(a.stats.brilliantMoves, qint64(brilliants));
            if (type == 2) {
                // Guards the comparisons above: with no rows in the fixture, moves, blunders and
                // brilliants would all be 0 and match without proving anything.
                QVERIFY(moves > 500);
                QVERIFY(a.stats.accuracy > 0 && a.stats.accuracy <= 100);
                QVERIFY(a.phases.opening > 0 && a.phases.middlegame > 0);
            } else {
                QCOMPARE(moves, 0);  // hidden-piece games carry no classes
            }
        }
        // A type the user never played gives an analysis with zero games, not an error. std::get
        // would throw if the service had failed.
        const auto chess = wait(w.service().loadUserAnalytics(GameType::chess));
        QCOMPARE(std::get<UserAnalysis>(chess).stats.totalGames, qint64(0));
    }

    void aFinishedGameIsClassifiedOnRequest_data() {
        QTest::addColumn<QString>("result");
        QTest::addColumn<int>("change");
        QTest::addColumn<int>("peak");
        // The game starts from 1200: a win of 9 gives 1209, which is also the new peak.
        QTest::newRow("won") << "win" << 9 << 1209;
        // The rating the player started from stays the peak.
        QTest::newRow("lost") << "loss" << -16 << 1200;
    }

    // Stores one game twice under the id "room-1": its moves with the analysis module, its result
    // and rating change with the history module. The request for figures then has the server
    // classify the moves, which carry no quality of their own.
    void aFinishedGameIsClassifiedOnRequest() {
        QFETCH(QString, result);
        QFETCH(int, change);
        QFETCH(int, peak);
        StatsWorld w;
        // A short search per move keeps the classification of ten moves inside the 20 seconds
        // wait() allows.
        w.server->analysis().setClassifyMoveTimeMs(15);
        const QStringList played{"h2e2", "h9g7", "h0g2", "i9h9", "i0h0", "b9c7", "b0c2", "a9b9", "a0b0", "b7b3"};
        Json moves = Json::array();
        for (const auto& m : played) moves.push_back(m.toStdString());
        w.server->analysis().addGame(Json{{"game_id", "room-1"}, {"game_type_id", 2}, {"moves", moves}});
        Json pairs = Json::array();
        for (const auto& m : played) pairs.push_back(Json::array({0, m.toStdString()}));
        w.server->history().addGame(w.userId, devserver::historyGame("room-1", 2, QDateTime::currentDateTimeUtc(), result,
                                                                     "black", change, Json::object(), pairs));
        const auto r = wait(w.service().loadUserAnalytics(GameType::xiangqi));
        QVERIFY2(errorOf(r).isEmpty(), qPrintable(errorOf(r)));
        const auto& s = std::get<UserAnalysis>(r).stats;
        QCOMPARE(s.totalGames, qint64(1));
        QCOMPARE(s.wins, qint64(result == "win"));
        QCOMPARE(s.currentElo, qint64(1200 + change));
        QCOMPARE(s.peakElo, qint64(peak));
        QCOMPARE(s.totalMoves, qint64(5));  // Black's five moves
        // Its moves are then listed by class.
        qint64 listed = 0;
        // The counts over these six classes must add up to Black's five moves. A move left out of
        // them, or one listed under two, would shift the sum.
        for (const char* q : {"Best Move", "Excellent", "Good", "Inaccuracy", "Mistake", "Blunder"}) {
            const auto page = wait(w.moves().fetchMoves(q, 0));
            QVERIFY2(errorOf(page).isEmpty(), qPrintable(errorOf(page)));
            for (const auto& m : std::get<MovesByQualityResult>(page).moves) {
                QCOMPARE(m.playerColor, std::optional<QString>("black"));
                // Plies count from 1 with Red first, so Black's are 2, 4, 6, 8 and 10.
                QCOMPARE(m.ply % 2, 0);
                QVERIFY(m.bestMove && m.bestMove->size() == 4);
                QVERIFY(!m.fenBefore.isEmpty());
                ++listed;
            }
        }
        QCOMPARE(listed, qint64(5));
    }

    // The two queries differ in their range alone. Each key fetches its own result, and reading
    // the first key again sends nothing, so the log holds two requests.
    void providerKeysHoldSeparateResults() {
        StatsWorld w;
        const UserAnalysisQuery a{GameType::xiangqi, AnalyticsRange::last7Days, TimeControlType::rapid};
        const UserAnalysisQuery b{GameType::xiangqi, AnalyticsRange::allTime, TimeControlType::rapid};
        QTRY_VERIFY(w.c->read(userAnalysisProvider(a)).hasValue());
        QTRY_VERIFY(w.c->read(userAnalysisProvider(b)).hasValue());
        QTRY_VERIFY(w.c->read(userAnalysisProvider(a)).hasValue());  // kept
        const auto sent = w.server->requestsTo(w.analysisPath());
        QCOMPARE(sent.size(), 2);
        // The range belongs to the provider's key but not to the request, so both queries are the
        // same text.
        QCOMPARE(sent[0].query.toString(), sent[1].query.toString());
    }

    void movesByQualityPages() {
        StatsWorld w;
        w.seedFixture();
        // The fixture's mistakes of the player, newest game first.
        const auto first = wait(w.moves().fetchMoves("mistake", 0));  // compared without case
        QVERIFY2(errorOf(first).isEmpty(), qPrintable(errorOf(first)));
        const auto& r = std::get<MovesByQualityResult>(first);
        QVERIFY(r.total > 0);
        // A page holds at most 100 moves. A total of 130 would give 100 moves and hasMore; a total
        // of exactly 100 would give 100 moves and no more.
        QCOMPARE(r.moves.size(), std::min<qint64>(r.total, 100));
        QCOMPARE(r.hasMore, r.total > 100);
        for (const auto& m : r.moves) QVERIFY(m.bestMove && m.scoreDiffCp && *m.scoreDiffCp > 100);
        // Equal times are allowed, since moves of one game share its start.
        for (int i = 1; i < r.moves.size(); ++i) QVERIFY(*r.moves[i - 1].gameStartTime >= *r.moves[i].gameStartTime);
        const auto sent = w.server->requestsTo("/api/users/moves-by-quality");
        // The class name is sent as the caller wrote it, in lower case; the matching without case
        // is left to the server.
        QCOMPARE(sent.last().query.toString(), QString("quality=mistake&limit=100&offset=0"));
        // Past the end: no moves, no more.
        const auto past = std::get<MovesByQualityResult>(wait(w.moves().fetchMoves("Mistake", 1000)));
        // The total stays that of the whole list even when the offset of 1000 lies beyond it.
        QVERIFY(past.moves.isEmpty());
        QVERIFY(!past.hasMore);
        QCOMPARE(past.total, r.total);
        // Faults: no pagination reads "no more"; "data" not an object fails.
        w.server->analysis().scriptStatistics(devserver::AnalysisModule::StatsScript::noPagination);
        QVERIFY(!std::get<MovesByQualityResult>(wait(w.moves().fetchMoves("Mistake", 0))).hasMore);
        w.server->analysis().scriptStatistics(devserver::AnalysisModule::StatsScript::dataNotObject);
        QVERIFY(!errorOf(wait(w.moves().fetchMoves("Mistake", 0))).isEmpty());
        w.server->script("/api/users/moves-by-quality", devserver::Fault::withStatus(500));
        QVERIFY(!errorOf(wait(w.moves().fetchMoves("Mistake", 0))).isEmpty());
    }
};

// The moc include has to follow the class, because Q_OBJECT is used in a source file and not in a
// header.
QTEST_MAIN(TestStatisticsService)
#include "test_statistics_service.moc"
