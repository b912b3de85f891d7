// The owner of the player's figures on the development server: another
// account clears the previous one's at once, a late answer for a player who
// has gone is dropped, a sign-out leaves nothing, a refresh takes a game the
// server has recorded since.
#include "account/current_user.h"
#include "auth_fixture.h"
#include "devserver/analysis_module.h"
#include "devserver/history_module.h"
#include "services/player_figures.h"

using namespace authtest;

namespace {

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
        w.server->script(QStringLiteral("/api/users/%1/profile").arg(lan), Fault::delayed(300), 1);
        w.c->notifier(playerFiguresProvider).refresh();
        signIn(w, "minh@x");
        QCOMPARE(figures().userId, minh);
        QVERIFY(!figures().loaded);
        QVERIFY(figures().records.isEmpty());
        QCOMPARE(figures().rating(GameKind::xiangqi, TimeType::blitz), std::optional<int>(1200));
        QTRY_VERIFY(figures().loaded);
        QTest::qWait(400);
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

    // Accuracy and the figures of one time class come from the statistics;
    // a server that answers every class for one does not give that class's.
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
        const QString lan = signIn(w, "lan@x");
        QString error;
        QVERIFY2(w.server->analysis().loadStatisticsGames(lan, devserver::AnalysisModule::statisticsFixturePath(),
                                                         QDateTime::currentDateTimeUtc(), &error),
                 qPrintable(error));
        w.c->notifier(playerFiguresProvider).refresh();
        auto figures = [&] { return w.c->read(playerFiguresProvider); };
        QTRY_VERIFY(figures().loaded && figures().record(GameKind::xiangqi).accuracy &&
                    figures().record(GameKind::xiangqi_hidden).accuracy && figures().record(GameKind::chess).accuracy);
        const PlayerRecord all = figures().record(GameKind::xiangqi);
        QVERIFY(all.games > 0 && *all.accuracy > 0);
        if (!filtersApplied) {
            QTest::qWait(200);
            QCOMPARE(figures().record(GameKind::xiangqi, TimeType::blitz), std::nullopt);
            return;
        }
        // The fixture's games are all blitz.
        QTRY_VERIFY(figures().record(GameKind::xiangqi, TimeType::blitz) && figures().record(GameKind::xiangqi, TimeType::rapid));
        const PlayerRecord blitz = *figures().record(GameKind::xiangqi, TimeType::blitz);
        QCOMPARE((QList<int>{blitz.games, blitz.wins, blitz.draws, blitz.losses}),
                 (QList<int>{all.games, all.wins, all.draws, all.losses}));
        QCOMPARE(blitz.accuracy, all.accuracy);
        QCOMPARE(figures().record(GameKind::xiangqi, TimeType::rapid)->games, 0);
    }
};

QTEST_MAIN(PlayerFiguresTest)
#include "test_player_figures.moc"
