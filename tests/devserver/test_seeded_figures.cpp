// The development server's figures of a player agree with each other: a
// guest's card names it and dates it from its sign-up; a seeded player's
// History, statistics, profile and rating board count the same games per
// variant, and each variant's good-moves row comes from that variant's games.
#include "devserver/auth_module.h"
#include "devserver/dev_server.h"
#include "devserver/history_module.h"
#include "devserver/leaderboard_module.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QtTest>

#include <nlohmann/json.hpp>

using devserver::DevServer;
using devserver::Json;

namespace {

// A small HTTP client for one user. It keeps a reference to the server, which must outlive it. The
// token may be filled in later, and while it is empty no Authorization header is sent.
struct Client {
    DevServer& server;
    QString token;
    QNetworkAccessManager net;

    explicit Client(DevServer& s, QString t = {}) : server(s), token(std::move(t)) {}

    // A timeout and an unreadable body both come back as a null Json, so callers have one form of
    // failure. The HTTP status is not looked at, and an error shows only through its body.
    Json call(const QString& method, const QString& path, const Json& body = Json()) {
        QNetworkRequest request(QUrl(server.httpUrl() + path));
        request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
        if (!token.isEmpty()) request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
        // Any method other than POST is sent as a GET, and the body is then ignored.
        QNetworkReply* reply = method == "POST" ? net.post(request, QByteArray::fromStdString(body.dump()))
                                                : net.get(request);
        // The spy is in place before events are processed again, so the finished signal cannot
        // slip by. wait() runs the event loop meanwhile and gives false after 10 s.
        QSignalSpy done(reply, &QNetworkReply::finished);
        if (!done.wait(10000)) return Json();
        const Json json = Json::parse(reply->readAll().toStdString(), nullptr, false);
        reply->deleteLater();
        return json.is_discarded() ? Json() : json;
    }
    Json data(const QString& path) { return call("GET", path).value("data", Json()); }
};

}  // namespace

// Here the server runs on the real clock and is asked over HTTP, as a client would. The expected
// values come from its modules in the same process or from another of its endpoints.
class SeededFiguresTest : public QObject {
    Q_OBJECT
private slots:
    void aGuestsCardNamesItAndDatesItFromItsSignUp() {
        DevServer server;
        QVERIFY(server.listen(0));
        Client client(server);
        // Taken before the sign-up, this is the lower bound for the card's created_at.
        const qint64 before = QDateTime::currentMSecsSinceEpoch();
        // A login with a country but no email or password makes a guest. Its answer is not used:
        // the guest is found in the user list below.
        client.call("POST", "/api/auth/login", Json{{"country", "VN"}});
        QString guest;
        for (const auto& u : server.auth().users())
            if (u.isGuest) guest = u.id;
        QVERIFY(!guest.isEmpty());
        // The same client goes on as the guest, with a token issued directly by the auth module.
        client.token = server.auth().issueToken(guest);
        const Json card = client.data("/api/users/" + guest + "/profile");
        QCOMPARE(QString::fromStdString(card.value("username", std::string())), server.auth().user(guest)->shownName());
        QVERIFY(!card.value("username", std::string()).empty());
        const QDateTime joined =
            QDateTime::fromString(QString::fromStdString(card.value("created_at", std::string())), Qt::ISODateWithMs);
        // A text that is not an ISO date gives an invalid QDateTime and fails here, with the raw
        // text as the message. The lower bound has 1000 ms of slack, the upper one is the present
        // moment.
        QVERIFY2(joined.isValid() && joined.toMSecsSinceEpoch() >= before - 1000 &&
                     joined.toMSecsSinceEpoch() <= QDateTime::currentMSecsSinceEpoch(),
                 card.value("created_at", std::string()).c_str());
    }

    void aSeededPlayersScreensCountTheSameGamesAndOwnGoodMovesPerVariant() {
        DevServer server;
        QVERIFY(server.listen(0));
        const QString id = server.auth().addUser("demo@dev.local", "dev");
        QString error;
        QVERIFY2(server.seedDemoUser(id, &error), qPrintable(error));
        // Results seeded as counts are games in the history too.
        server.leaderboard().addResults(id, 3, 2, 1, 0);
        Client client(server, server.auth().issueToken(id));
        const Json profile = client.data("/api/users/" + id + "/profile");
        QList<int> goodMoves;
        // Some endpoints name a variant by number and others by name, so each pair carries both
        // for the same variant.
        for (const auto& [type, name] : {std::pair{2, "xiangqi"}, std::pair{3, "xiangqi_hidden"}}) {
            const QString where = QString::fromLatin1(name);
            const Json history = client.call("GET", QStringLiteral("/api/users/history?limit=200&game_type_id=%1").arg(type));
            // The total comes from the pagination and not from the rows returned, so the limit of
            // 200 cannot cut it short.
            const int games = history["pagination"]["total"].get<int>();
            // Without any games the comparison below would hold trivially, as three zeros.
            QVERIFY2(games > 0, qPrintable(where));
            const Json overview = client.data("/api/users/" + id + "/analysis?type=" + where);
            const Json own = client.data(QStringLiteral("/api/leaderboard/my-rank?game_type_id=%1").arg(type));
            // Statistics, profile and rating board must each give the history's total. Comparing
            // them as one list checks all three at once.
            QCOMPARE((QList<int>{overview["basic_stats"]["total_games"].get<int>(),
                                 profile["game_stats"][name]["total_games"].get<int>(), own["total_games"].get<int>()}),
                     (QList<int>{games, games, games}));
        }
        for (const auto& [type, name] : {std::pair{2, "xiangqi"}, std::pair{3, "xiangqi_hidden"}}) {
            const QString where = QString::fromLatin1(name);
            // The good moves of the three latest games of the variant, by their records.
            int good = 0, analysed = 0, counted = 0;
            // The first three matching games are taken as the latest, so this relies on games()
            // giving the newest first.
            for (const Json& g : server.history().games(id)) {
                if (g["game_type_id"] != type || counted == 3) continue;
                // quality holds one list of counts per side, White's at 0 and Black's at 1. Only
                // the player's own side is used.
                const Json& side = g["quality"][g["player_color"] == "black" ? 1 : 0];
                int n = 0;
                for (std::size_t i = 0; i < side.size(); ++i) n += side[i].get<int>();
                // A game whose counts add up to 0 has no analysed moves. It is passed over and
                // does not use up one of the three places.
                if (n == 0) continue;
                // Entries 1 to 3 count as good, while all entries count as analysed. A side of [1,
                // 2, 3, 4, 5] would add 9 good moves out of 15.
                good += side[1].get<int>() + side[2].get<int>() + side[3].get<int>();
                analysed += n;
                ++counted;
            }
            // With fewer than three analysed games the sums would not match a row that has to
            // report three valid games.
            QCOMPARE(counted, 3);
            const Json row = client.data(QStringLiteral("/api/leaderboard/best-moves/my-rank?period=day&game_type_id=%1").arg(type));
            QVERIFY2(row.is_object(), qPrintable(where));
            QCOMPARE((QList<int>{row["good_moves"].get<int>(), row["analyzed_moves"].get<int>(), row["valid_games"].get<int>()}),
                     (QList<int>{good, analysed, 3}));
            goodMoves << good;
        }
        // The two sums must differ. If they were equal, a row built from the other variant's games
        // could go unnoticed.
        QVERIFY(goodMoves[0] != goodMoves[1]);
    }
};

QTEST_MAIN(SeededFiguresTest)
#include "test_seeded_figures.moc"
