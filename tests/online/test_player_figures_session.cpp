// One player's session on the development server, through the real screens:
// a guest plays a rated game, signs out and signs in as an e-mail account
// with forty games behind it, then plays once more. After each step every
// screen that shows the player's figures (the home card, the profile's
// overview and history, the leaderboard's own row, the result dialog, the
// player card) shows the same games, results and rating of standard Xiangqi
// blitz as each other and as the server, and the profile shows the rank of
// the leaderboard's own row (none for a guest, who is not listed). The
// overview's accuracy and the statistics of all time of blitz are the
// account's figures too, and the server's.
#include "account/account_providers.h"
#include "account/current_user.h"
#include "account/custom_auth_repo.h"
#include "analysis/statistics/analytics_overview.h"
#include "analysis/statistics/statistics_cards.h"
#include "analysis/statistics/statistics_services.h"
#include "app/home/home_main_tab.h"
#include "board/xiangqi_board_v2.h"
#include "app/profile/history/user_game_history_page.h"
#include "app/settings/sign_out_cleanup.h"
#include "devserver/analysis_module.h"
#include "devserver/history_module.h"
#include "devserver/room_module.h"
#include "leaderboard/leaderboard_page.h"
#include "leaderboard/leaderboard_views.h"
#include "online/game_result_dialog.h"
#include "online/v2_controller.h"
#include "services/http_client.h"
#include "services/network_providers.h"
#include "services/player_figures.h"
#include "services/session_state.h"
#include "social/player_card/player_profile_dialog.h"

#include "page_ui_fixture.h"

#include <QLabel>

using namespace pelvaro;
using namespace page_test;

namespace {

// What the server holds of a player's standard Xiangqi: the history decides
// the games and results, the rating is the blitz one the rooms rate.
struct Truth {
    int games = 0, wins = 0, draws = 0, losses = 0;
    int elo = 0;
    QString winRate() const { return QString::number(games ? std::round(1000.0 * wins / games) / 10 : 0.0, 'f', 1); }
};

Truth truthOf(devserver::DevServer& server, const QString& userId) {
    Truth t;
    for (const devserver::Json& g : server.history().games(userId)) {
        if (g.value("game_type_id", 0) != 2) continue;
        ++t.games;
        const std::string r = g.value("result", std::string());
        t.wins += r == "win";
        t.draws += r == "draw";
        t.losses += r == "loss";
    }
    t.elo = server.auth().rating(userId, 2, 2);
    return t;
}

struct Session {
    devserver::DevServer server;
    std::shared_ptr<devserver::ManualClock> roomClock = std::make_shared<devserver::ManualClock>();
    std::unique_ptr<Player> me, opponent;

    Session() {
        server.rooms().setClock(roomClock);
        server.rooms().setBotAfterMs(0);
        server.rooms().setAnalysisEngine(false);
        if (!server.listen(0)) qFatal("no port for the development server");
        me = std::make_unique<Player>(server, Look(), accountProviders());
        opponent = std::make_unique<Player>(server, Look(), accountProviders());
        opponent->signIn("rival@x");
        setDefaultContainer(me->c.get());
        // As the app root does: the statistics ask about the signed-in user.
        me->c->set(statisticsUserIdProvider, std::function<QString()>([c = me->c.get()] {
                       const auto user = c->read(currentUserProvider).user();
                       return user ? user->id : QString();
                   }));
    }
    ~Session() {
        me.reset();
        opponent.reset();
        setDefaultContainer(nullptr);
    }
    ProviderContainer& c() { return *me->c; }

    // Signs in through the app's own repository, as the sign-in screens do.
    void signedIn(const std::optional<Result<LoginResult>>& r) {
        if (!r || !r->isOk()) qFatal("sign-in failed");
        me->userId = r->value().session.id;
        me->name = r->value().session.username;
        c().notifier(currentUserProvider).setUser(CurrentUser::fromSession(r->value().session));
        c().set(loginConfirmedProvider, true);
    }
    template <class F>
    std::optional<Result<LoginResult>> await(F call) {
        return testsupport::awaitAnswer<Result<LoginResult>>(call, 10000);
    }
    void signInAsGuest() {
        auto repo = c().read(authRepositoryProvider);
        signedIn(await([&](auto done) { repo->guestLogin(QStringLiteral("VN"), std::nullopt, std::nullopt, done); }));
    }
    void signInWithMail(const QString& email, const QString& password) {
        auto repo = c().read(authRepositoryProvider);
        signedIn(await([&](auto done) { repo->login(email, password, std::nullopt, done); }));
    }
    [[nodiscard]] bool signOut() {
        bool done = false;
        runSignOutCleanup(c(), [&] { done = true; });
        if (!QTest::qWaitFor([&] { return done; }, 10000)) return false;
        if (c().read(currentUserProvider).user()) c().notifier(currentUserProvider).markSignedOut();
        me->repo().disconnect();
        return true;
    }

    // A standard game the player resigns (blitz 5+5 unless told); the result dialog stays up.
    [[nodiscard]] bool playAndResign(const devserver::Json& config = devserver::Json{{"gameType", 2},
                                                                                     {"timeMode", 2},
                                                                                     {"baseTimeMs", 300000},
                                                                                     {"bonusTimeMs", 5000},
                                                                                     {"moveTimeLimitMs", 60000}}) {
        for (Player* p : {me.get(), opponent.get()}) {
            if (p->page) {
                delete p->page;
                p->page = nullptr;
            }
            if (!p->connect()) return false;
        }
        const QString room = server.rooms().seatWith(me->userId, opponent->userId, config);
        opponent->open(opponent->argsFor(room));
        me->open(me->argsFor(room));
        if (!QTest::qWaitFor([&] { return me->state().phase == GamePhase::playing && me->model().boardInitialized(); },
                             8000))
            return false;
        me->model().confirmResign();
        if (!QTest::qWaitFor([&] { return me->state().phase == GamePhase::ended; }, 5000)) return false;
        me->model().onResultVideoClosed();
        if (!QTest::qWaitFor([&] { return me->page->resultDialog() != nullptr; }, 5000)) return false;
        // The server's analysis of the game is due: the statistics count it.
        roomClock->advance(10000);
        return QTest::qWaitFor([&] { return !me->page->resultDialog()->params().summary.isAnalysisPending; }, 5000);
    }

    // The server's own statistics of the signed-in player, as it answers them.
    devserver::Json analysisOf(const char* type, const char* timeControl = nullptr) {
        QList<QPair<QString, QString>> query{{QStringLiteral("type"), QString::fromLatin1(type)}};
        if (timeControl) query.append({QStringLiteral("time_control"), QString::fromLatin1(timeControl)});
        devserver::Json data;
        bool done = false;
        c().read(apiClientProvider)->get(QStringLiteral("/api/users/") + me->userId + QStringLiteral("/analysis"),
                                         [&](const ApiOutcome& o) {
                                             done = true;
                                             if (o.ok()) data = o.response().data.value("data", devserver::Json());
                                         },
                                         query);
        if (!QTest::qWaitFor([&] { return done; }, 5000)) return devserver::Json();
        return data;
    }
};

QString percent(double value) { return QString::number(value, 'f', 1) + QLatin1Char('%'); }

QString outlinedValue(QWidget* root, const char* name) {
    QWidget* w = root->findChild<QWidget*>(QLatin1String(name));
    return w ? w->property("text").toString() : QStringLiteral("(none)");
}

}  // namespace

class PlayerFiguresSessionTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { qputenv("PELVARO_AUDIO_OUTPUT", "null"); }

    void everyScreenShowsTheServersFiguresThroughASession() {
        Session s;
        const QString mail = s.server.auth().addUser("mai@dev.local", "secret1", "Mai");
        QString error;
        QVERIFY2(s.server.analysis().loadStatisticsGames(mail, devserver::AnalysisModule::statisticsFixturePath(),
                                                         QDateTime::currentDateTimeUtc(), &error),
                 qPrintable(error));

        // The profile's overview and history as a player leaves them open
        // through the whole session (an overview is also opened at each step).
        std::unique_ptr<AnalyticsOverview> keptOverview;
        std::unique_ptr<UserGameHistoryPage> keptHistory;

        // Reads every screen and compares it with the server; `dialog`: the
        // result dialog of the game just played is up.
        auto check = [&](const char* step, bool dialog, bool listed) {
            const QString id = s.me->userId;
            const Truth t = truthOf(s.server, id);
            const QString where = QString::fromLatin1(step);
            auto ctx = [&](const QString& screen) { return qPrintable(where + QStringLiteral(": ") + screen); };
            QVERIFY2(t.games > 0, ctx("the server has games"));

            // The owner itself.
            QTRY_VERIFY2_WITH_TIMEOUT(s.c().read(playerFiguresProvider).loaded &&
                                          s.c().read(playerFiguresProvider).userId == id &&
                                          s.c().read(playerFiguresProvider).record(GameKind::xiangqi).games == t.games,
                                      ctx("figures"), 5000);
            const PlayerFigures f = s.c().read(playerFiguresProvider);
            QCOMPARE(f.rating(GameKind::xiangqi, TimeType::blitz), std::optional<int>(t.elo));

            // Home: the first rating of the kind.
            HomeUserCard home(s.c());
            home.setUser(*s.c().read(currentUserProvider).user());
            QVERIFY2(home.xiangqiLine()->text().contains(QString::number(t.elo)),
                     ctx(QStringLiteral("home ") + home.xiangqiLine()->text()));

            // Profile overview.
            AnalyticsOverview overview(s.c(), 0);
            for (AnalyticsOverview* o : {&overview, keptOverview.get()}) {
                QTRY_VERIFY2_WITH_TIMEOUT(o->body() && o->body()->objectName() == "overviewData" &&
                                              outlinedValue(o->body(), "figureGames") == QString::number(t.games),
                                          ctx(QStringLiteral("overview games ") + outlinedValue(o, "figureGames")), 5000);
                QCOMPARE(outlinedValue(o->body(), "figureWinRate"), t.winRate() + QLatin1Char('%'));
            }

            // The overview's accuracy is the account's, which is the server's.
            devserver::Json all = s.analysisOf("xiangqi");
            const double accuracy = all["move_quality"]["accuracy"].get<double>();
            QTRY_VERIFY2_WITH_TIMEOUT(s.c().read(playerFiguresProvider).record(GameKind::xiangqi).accuracy == accuracy,
                                      ctx("owner's accuracy"), 5000);
            for (AnalyticsOverview* o : {&overview, keptOverview.get()})
                QTRY_COMPARE_WITH_TIMEOUT(outlinedValue(o->body(), "figureAccuracy"), percent(accuracy), 5000);

            // The statistics of all time of blitz: the account's figures of that
            // time class, read from the reply the screen asked for.
            StatisticsContentView statistics(
                s.c(), filteredAnalysisQuery(GameType::xiangqi, TimeControlType::blitz, AnalyticsRange::allTime, std::nullopt));
            devserver::Json blitz = s.analysisOf("xiangqi", "blitz");
            const int blitzGames = blitz["basic_stats"]["total_games"].get<int>();
            QCOMPARE(blitzGames, t.games);  // every game here is blitz, and analysed
            QTRY_VERIFY2_WITH_TIMEOUT(s.c().read(playerFiguresProvider).record(GameKind::xiangqi, TimeType::blitz) &&
                                          s.c().read(playerFiguresProvider).record(GameKind::xiangqi, TimeType::blitz)->games ==
                                              blitzGames,
                                      ctx("owner's blitz"), 5000);
            const PlayerRecord ownBlitz = *s.c().read(playerFiguresProvider).record(GameKind::xiangqi, TimeType::blitz);
            QCOMPARE(ownBlitz.wins, t.wins);
            QCOMPARE(ownBlitz.accuracy, std::optional<double>(blitz["move_quality"]["accuracy"].get<double>()));
            auto statValue = [&](const char* name) {
                auto* l = statistics.findChild<QLabel*>(QLatin1String(name));
                return l ? l->text() : QStringLiteral("(none)");
            };
            QTRY_COMPARE_WITH_TIMEOUT(statValue("statValue_Games"), QString::number(t.games), 5000);
            QCOMPARE(statValue("statValue_Win Rate"), t.winRate() + QLatin1Char('%'));
            QCOMPARE(statValue("statValue_Accuracy"), percent(*ownBlitz.accuracy));

            // Profile history (one list: lists of one key share their pages).
            auto total = [&] { return keptHistory->totalLabel() ? keptHistory->totalLabel()->text() : QString(); };
            QTRY_VERIFY2_WITH_TIMEOUT(total().contains(QString::number(t.games)), ctx(QStringLiteral("history ") + total()),
                                      5000);

            // The leaderboard's own row (guests are not listed).
            LeaderboardPage board(s.c());
            board.state()->start();
            QTRY_VERIFY2_WITH_TIMEOUT(!board.state()->eloLoading(), ctx("leaderboard"), 5000);
            if (listed) {
                // The row as it shows, and the server's own place.
                auto rowTexts = [&] {
                    QStringList texts;
                    if (auto* own = board.findChild<OwnPlaceCard*>())
                        for (auto* l : own->findChildren<QLabel*>()) texts << l->text();
                    return texts;
                };
                const QString stats = QStringLiteral("Ván: %1 · Thắng: %2%").arg(t.games).arg(t.winRate());
                QTRY_VERIFY2_WITH_TIMEOUT(rowTexts().contains(stats), ctx(rowTexts().join(" | ")), 5000);
                QVERIFY2(rowTexts().contains(QString::number(t.elo)), ctx(rowTexts().join(" | ")));
                QVERIFY2(board.state()->myEloRank(), ctx("own row"));
                QCOMPARE(board.state()->myEloRank()->totalGames, qint64(t.games));
                QCOMPARE(board.state()->myEloRank()->eloRating, qint64(t.elo));
            }

            // The profile's rank is the board's place; a player off the board has none.
            const auto& own = board.state()->myEloRank();
            const QString place = listed && own ? QStringLiteral("#") + QString::number(own->rank) : QStringLiteral("—");
            for (AnalyticsOverview* o : {&overview, keptOverview.get()}) {
                QTRY_VERIFY2_WITH_TIMEOUT(outlinedValue(o->body(), "eloRankValue") == place,
                                          ctx(QStringLiteral("overview rank ") + outlinedValue(o->body(), "eloRankValue") +
                                              QStringLiteral(" board ") + place),
                                          5000);
            }

            // The player card of the player.
            PlayerProfileDialog card(s.c(), id, s.c().read(apiClientProvider));
            QTRY_VERIFY2_WITH_TIMEOUT(card.state()->profile(), ctx("player card"), 5000);
            const auto stats = card.state()->profile()->gameStats.xiangqi;
            QVERIFY2(stats, ctx("card stats"));
            QCOMPARE(stats->totalGames, qint64(t.games));
            QCOMPARE(stats->wins, qint64(t.wins));
            QCOMPARE(stats->losses, qint64(t.losses));
            QCOMPARE(card.state()->profile()->eloRatings->xiangqi, std::optional<qint64>(t.elo));
            QCOMPARE(f.record(GameKind::xiangqi).wins, t.wins);
            QCOMPARE(f.record(GameKind::xiangqi).losses, t.losses);

            // The result dialog: the rating after the game.
            if (dialog) {
                const GameResultSummary& r = s.me->page->resultDialog()->params().summary;
                QCOMPARE(r.myElo, std::optional<int>(t.elo));
            }
        };

        s.signInAsGuest();
        keptOverview = std::make_unique<AnalyticsOverview>(s.c(), 0);
        keptHistory = std::make_unique<UserGameHistoryPage>(s.c(), UserGameHistoryPage::Options{false, false, 2});
        keptHistory->resize(600, 900);
        keptHistory->show();
        QVERIFY(s.playAndResign());
        check("a guest after a game", true, false);
        if (QTest::currentTestFailed()) return;

        const QString guest = s.me->userId;
        QVERIFY(s.signOut());
        QTRY_VERIFY(s.c().read(playerFiguresProvider).userId.isEmpty());
        QVERIFY(s.c().read(playerFiguresProvider).ratings.isEmpty());
        s.signInWithMail("mai@dev.local", "secret1");
        QVERIFY(s.me->userId != guest);
        check("the e-mail account", false, true);
        if (QTest::currentTestFailed()) return;

        QVERIFY(s.playAndResign());
        check("the e-mail account after one more game", true, true);
    }

    // A new guest plays three rated 10+0 games: after each, the game's class
    // (rapid) shows the rating the server settled wherever a screen shows
    // that class; the overview shows the server's reply as it is (its rating
    // and change), and Home the first rating of the kind, as before.
    void theClassPlayedShowsTheSettledRatingEverywhere() {
        Session s;
        s.signInAsGuest();
        const devserver::Json rapid{{"gameType", 2}, {"timeMode", 3}, {"baseTimeMs", 600000}, {"bonusTimeMs", 0},
                                    {"moveTimeLimitMs", 60000}};
        std::unique_ptr<AnalyticsOverview> keptOverview = std::make_unique<AnalyticsOverview>(s.c(), 0);
        auto eloOf = [](QWidget* root) {
            auto* l = root ? root->findChild<QLabel*>(QStringLiteral("eloCurrent")) : nullptr;
            return l ? l->text() : QStringLiteral("(none)");
        };
        auto changeOf = [](QWidget* root) {
            auto* l = root ? root->findChild<QLabel*>(QStringLiteral("eloChangePill")) : nullptr;
            return l ? l->property("changeText").toString() : QStringLiteral("(none)");
        };
        QList<int> settled;
        for (int game = 1; game <= 3; ++game) {
            QVERIFY(s.playAndResign(rapid));
            const int elo = s.server.auth().rating(s.me->userId, 2, 3);
            settled << elo;
            const QString where = QStringLiteral("after game %1").arg(game);
            QTRY_COMPARE_WITH_TIMEOUT(s.c().read(playerFiguresProvider).rating(GameKind::xiangqi, TimeType::rapid),
                                      std::optional<int>(elo), 5000);
            QTRY_COMPARE_WITH_TIMEOUT(s.me->page->resultDialog()->params().summary.myElo, std::optional<int>(elo), 5000);

            // The overview (every class, every game): its reply as it is, which
            // ends with the game just played.
            const devserver::Json all = s.analysisOf("xiangqi");
            QCOMPARE(all["elo_info"]["current"].get<int>(), elo);
            const QString change = eloChangeLook(all["elo_info"]["last_diff"].get<int>()).text;
            AnalyticsOverview overview(s.c(), 0);
            for (AnalyticsOverview* o : {&overview, keptOverview.get()}) {
                QTRY_COMPARE_WITH_TIMEOUT(eloOf(o->body()), QString::number(elo), 5000);
                QVERIFY2(changeOf(o->body()) == change, qPrintable(where + QStringLiteral(": ") + changeOf(o->body())));
            }

            // The statistics of all time of the class played.
            StatisticsContentView statistics(
                s.c(), filteredAnalysisQuery(GameType::xiangqi, TimeControlType::rapid, AnalyticsRange::allTime, std::nullopt));
            QTRY_COMPARE_WITH_TIMEOUT(eloOf(&statistics), QString::number(elo), 5000);

            // Home: the first rating of the kind, whatever the class played.
            HomeUserCard home(s.c());
            home.setUser(*s.c().read(currentUserProvider).user());
            const auto first = s.c().read(playerFiguresProvider).rating(GameKind::xiangqi);
            QVERIFY(first);
            QVERIFY2(home.xiangqiLine()->text().contains(QString::number(*first)), qPrintable(home.xiangqiLine()->text()));
        }
        QVERIFY2(settled[0] > settled[1] && settled[1] > settled[2], qPrintable(QString::number(settled.last())));
    }

    // The server settles the rating a few points off the one its result
    // announced: the dialog shows the change announced and, once the account
    // has the server's figures, the rating every other screen shows.
    void theResultDialogShowsTheAccountsRatingAfterTheGame() {
        Session s;
        s.server.rooms().setSettledRatingOffset(3);
        s.signInAsGuest();
        const int before = s.server.auth().rating(s.me->userId, 2, 2);
        QVERIFY(s.playAndResign());
        const int settled = s.server.auth().rating(s.me->userId, 2, 2);
        QTRY_COMPARE_WITH_TIMEOUT(s.c().read(playerFiguresProvider).rating(GameKind::xiangqi, TimeType::blitz),
                                  std::optional<int>(settled), 5000);
        GameResultDialog* dialog = s.me->page->resultDialog();
        QTRY_COMPARE_WITH_TIMEOUT(dialog->params().summary.myElo, std::optional<int>(settled), 5000);
        QCOMPARE(dialog->params().summary.myEloChange, std::optional<int>(settled - 3 - before));
        QStringList texts;
        for (auto* l : dialog->findChildren<QLabel*>()) texts << l->text();
        QVERIFY2(texts.contains(QStringLiteral("ELO: %1").arg(settled)), qPrintable(texts.join(" | ")));
    }
};

QTEST_MAIN(PlayerFiguresSessionTest)
#include "test_player_figures_session.moc"
