// The owner of the player's figures on the development server: another
// account clears the previous one's at once, a late answer for a player who
// has gone is dropped, a sign-out leaves nothing, a refresh takes a game the
// server has recorded since; the screens' requests it carries give it their
// figures; numbers out of range are refused.
#include "account/current_user.h"
#include "auth_fixture.h"
#include "devserver/analysis_module.h"
#include "devserver/history_module.h"
#include "services/http_client.h"
#include "services/player_figures.h"

using namespace authtest;

namespace {

// Counts the answers (or failures) the client has had for paths holding a text.
struct AnswerCounter : ApiInterceptor {
    QString part;
    int answers = 0;
    explicit AnswerCounter(QString p) : part(std::move(p)) {}
    void onResponse(const ApiResponse& r, ResponseContinuation k) override {
        if (r.request && r.request->path.contains(part)) ++answers;
        k.next(r);
    }
    void onError(const ApiError& e, ErrorContinuation k) override {
        if (e.request && e.request->path.contains(part)) ++answers;
        k.next(e);
    }
};

// A statistics request about the player, as the statistics screens send it.
ApiRequestPtr analysisRequest(const QString& id, const char* type, const char* timeControl = nullptr) {
    auto request = ApiClient::makeRequest("GET", QStringLiteral("/api/users/%1/analysis").arg(id));
    request->query = {{QStringLiteral("type"), QString::fromLatin1(type)}};
    if (timeControl) request->query.append({QStringLiteral("time_control"), QString::fromLatin1(timeControl)});
    return request;
}

// Sends through the owner and waits for the screen's answer.
bool sendThroughOwner(AuthWorld& w, const ApiRequestPtr& request) {
    bool done = false;
    w.c->notifier(playerFiguresProvider).send(w.c->read(apiClientProvider), request, [&](const ApiOutcome&) { done = true; });
    return QTest::qWaitFor([&] { return done; }, 5000);
}

QString signIn(AuthWorld& w, const QString& email) {
    const auto r = w.login(email, "secret1");
    if (!r || !r->isOk()) qFatal("sign-in failed");
    w.c->notifier(currentUserProvider).setUser(CurrentUser::fromSession(r->value().session));
    return r->value().session.id;
}

void addGames(AuthWorld& w, const QString& id, int n, const char* result) {
    for (int i = 0; i < n; ++i)
        w.server->history().addGame(id, devserver::historyGame(QStringLiteral("%1-%2-%3").arg(id).arg(result).arg(i), 2,
                                                               QDateTime::currentDateTimeUtc(), result, "red", 8,
                                                               devserver::Json::object(), devserver::Json::array()));
}

}  // namespace

class PlayerFiguresTest : public QObject {
    Q_OBJECT
private slots:
    void followsThePlayerSignedIn() {
        AuthWorld w;
        const QString lan = w.auth().addUser("lan@x", "secret1", "Lan");
        const QString minh = w.auth().addUser("minh@x", "secret1", "Minh");
        w.auth().setRating(lan, 2, 2, 1500);
        addGames(w, lan, 3, "win");
        addGames(w, lan, 1, "loss");
        addGames(w, minh, 2, "draw");
        auto figures = [&] { return w.c->read(playerFiguresProvider); };

        signIn(w, "lan@x");
        QTRY_VERIFY(figures().loaded);
        QCOMPARE(figures().userId, lan);
        const PlayerRecord r = figures().record(GameKind::xiangqi);
        QCOMPARE((QList<int>{r.games, r.wins, r.draws, r.losses}), (QList<int>{4, 3, 0, 1}));
        QCOMPARE(r.winRate, 75.0);
        QCOMPARE(figures().rating(GameKind::xiangqi, TimeType::blitz), std::optional<int>(1500));

        // Another account while Lan's answer is late: at once nothing of Lan's,
        // and her answer, when it comes, is dropped.
        auto lanAnswers = std::make_shared<AnswerCounter>(lan);
        w.c->read(apiClientProvider)->addInterceptor(lanAnswers);
        w.server->script(QStringLiteral("/api/users/%1/profile").arg(lan), Fault::delayed(300), 1);
        w.c->notifier(playerFiguresProvider).refresh();
        signIn(w, "minh@x");
        QCOMPARE(figures().userId, minh);
        QVERIFY(!figures().loaded);
        QVERIFY(figures().records.isEmpty());
        QCOMPARE(figures().rating(GameKind::xiangqi, TimeType::blitz), std::optional<int>(1200));
        QTRY_VERIFY(figures().loaded);
        QTRY_COMPARE(lanAnswers->answers, 1);
        QCOMPARE(figures().userId, minh);
        QCOMPARE(figures().record(GameKind::xiangqi).draws, 2);
        QCOMPARE(figures().record(GameKind::xiangqi).wins, 0);

        // A game recorded since: the refresh after it takes it.
        addGames(w, minh, 1, "win");
        w.auth().setRating(minh, 2, 2, 1216);
        const quint64 before = figures().generation;
        w.c->notifier(playerFiguresProvider).refresh();
        QTRY_VERIFY(figures().generation > before);
        QCOMPARE(figures().record(GameKind::xiangqi).games, 3);
        QCOMPARE(figures().rating(GameKind::xiangqi, TimeType::blitz), std::optional<int>(1216));

        w.c->notifier(currentUserProvider).markSignedOut();
        QCOMPARE(figures().userId, QString());
        QVERIFY(figures().ratings.isEmpty() && figures().records.isEmpty());
    }

    // A load asks for the profile alone; accuracy and the figures of one time
    // class come with the statistics' requests, which the owner carries. A
    // server that answers every class for one does not give that class's.
    void timeClassesAndAccuracyFromTheStatistics_data() {
        QTest::addColumn<bool>("filtersApplied");
        QTest::newRow("filtered") << true;
        QTest::newRow("filters ignored") << false;
    }

    void timeClassesAndAccuracyFromTheStatistics() {
        QFETCH(bool, filtersApplied);
        AuthWorld w;
        w.auth().addUser("lan@x", "secret1", "Lan");
        w.server->analysis().setIgnoreStatisticsFilters(!filtersApplied);
        auto asked = std::make_shared<AnswerCounter>(QStringLiteral("/api/users/"));
        w.c->read(apiClientProvider)->addInterceptor(asked);
        const QString lan = signIn(w, "lan@x");
        QString error;
        QVERIFY2(w.server->analysis().loadStatisticsGames(lan, devserver::AnalysisModule::statisticsFixturePath(),
                                                         QDateTime::currentDateTimeUtc(), &error),
                 qPrintable(error));
        auto figures = [&] { return w.c->read(playerFiguresProvider); };
        QTRY_VERIFY(figures().loaded);
        QCOMPARE(asked->answers, 1);
        for (const char* type : {"xiangqi", "xiangqi_hidden", "chess"}) QVERIFY(sendThroughOwner(w, analysisRequest(lan, type)));
        QVERIFY(figures().record(GameKind::xiangqi).accuracy && figures().record(GameKind::xiangqi_hidden).accuracy &&
                figures().record(GameKind::chess).accuracy);
        const PlayerRecord all = figures().record(GameKind::xiangqi);
        QVERIFY(all.games > 0 && *all.accuracy > 0);
        QVERIFY(sendThroughOwner(w, analysisRequest(lan, "xiangqi", "blitz")));
        QVERIFY(sendThroughOwner(w, analysisRequest(lan, "xiangqi", "rapid")));
        if (!filtersApplied) {
            QCOMPARE(figures().record(GameKind::xiangqi, TimeType::blitz), std::nullopt);
            return;
        }
        // The fixture's games are all blitz.
        QVERIFY(figures().record(GameKind::xiangqi, TimeType::blitz) && figures().record(GameKind::xiangqi, TimeType::rapid));
        const PlayerRecord blitz = *figures().record(GameKind::xiangqi, TimeType::blitz);
        QCOMPARE((QList<int>{blitz.games, blitz.wins, blitz.draws, blitz.losses}),
                 (QList<int>{all.games, all.wins, all.draws, all.losses}));
        QCOMPARE(blitz.accuracy, all.accuracy);
        QCOMPARE(figures().record(GameKind::xiangqi, TimeType::rapid)->games, 0);
    }

    // Counts the server sends are whole numbers an int holds: 1e308 (whose
    // conversion is undefined), a negative count and a fraction, in each reply
    // the owner reads. A refused count reads as 0.
    void countsOutOfRangeAreRefused_data() {
        QTest::addColumn<bool>("profile");
        QTest::newRow("profile") << true;
        QTest::newRow("statistics of a time class") << false;
    }

    void countsOutOfRangeAreRefused() {
        QFETCH(bool, profile);
        AuthWorld w;
        w.auth().addUser("lan@x", "secret1", "Lan");
        const QString lan = signIn(w, "lan@x");
        auto figures = [&] { return w.c->read(playerFiguresProvider); };
        QTRY_VERIFY(figures().loaded);
        const devserver::Json counts{{"total_games", 1e308}, {"wins", 3}, {"draws", -5}, {"losses", 2.7}, {"win_rate", 50.0}};
        PlayerRecord r;
        if (profile) {
            w.server->script(QStringLiteral("/api/users/%1/profile").arg(lan),
                             Fault::withStatus(200, {{"success", true}, {"data", {{"game_stats", {{"xiangqi", counts}}}}}}), 1);
            const quint64 before = figures().generation;
            w.c->notifier(playerFiguresProvider).refresh();
            QTRY_VERIFY(figures().generation > before);
            r = figures().record(GameKind::xiangqi);
        } else {
            w.server->script(QStringLiteral("/api/users/%1/analysis").arg(lan),
                             Fault::withStatus(200, {{"success", true},
                                                     {"data", {{"filters", {{"time_control", "rapid"}}},
                                                               {"basic_stats", counts}}}}),
                             1);
            QVERIFY(sendThroughOwner(w, analysisRequest(lan, "xiangqi", "rapid")));
            QVERIFY(figures().record(GameKind::xiangqi, TimeType::rapid));
            r = *figures().record(GameKind::xiangqi, TimeType::rapid);
        }
        QCOMPARE((QList<int>{r.games, r.wins, r.draws, r.losses}), (QList<int>{0, 3, 0, 2}));
        QCOMPARE(r.winRate, 50.0);
    }

    // A reply whose filter names the time class as another type than a text
    // confirms no class: its counts are not that class's, and reading it
    // leaves the figures as they were.
    void aTimeClassOfAnotherTypeConfirmsNone() {
        AuthWorld w;
        w.auth().addUser("lan@x", "secret1", "Lan");
        const QString lan = signIn(w, "lan@x");
        auto figures = [&] { return w.c->read(playerFiguresProvider); };
        QTRY_VERIFY(figures().loaded);
        const int before = figures().record(GameKind::xiangqi, TimeType::rapid)
                               ? figures().record(GameKind::xiangqi, TimeType::rapid)->games
                               : 0;
        w.server->script(QStringLiteral("/api/users/%1/analysis").arg(lan),
                         Fault::withStatus(200, {{"success", true},
                                                 {"data", {{"filters", {{"time_control", 5}}},
                                                           {"basic_stats", {{"total_games", 40}}}}}}),
                         1);
        QVERIFY(sendThroughOwner(w, analysisRequest(lan, "xiangqi", "rapid")));
        const auto rapid = figures().record(GameKind::xiangqi, TimeType::rapid);
        QCOMPARE(rapid ? rapid->games : 0, before);
    }
};

QTEST_MAIN(PlayerFiguresTest)
#include "test_player_figures.moc"
