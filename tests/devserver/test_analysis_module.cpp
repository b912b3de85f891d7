// The server's move classes of finished games: games from a file (both
// forms), the reply's shape over a real socket, one classification per game,
// unknown games and the scripted forms; the library's games by their id.
#include "devserver/analysis_module.h"
#include "devserver/dev_server.h"
#include "devserver/library_module.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QTemporaryDir>
#include <QtTest>

#include <nlohmann/json.hpp>

using devserver::AnalysisModule;
using devserver::DevServer;
using devserver::Json;

namespace {

// Fetches a URL and blocks, running the event loop that also serves the in-process server. No
// answer within 15 s gives status 0 and a null body, which fails the callers' status checks.
std::pair<int, Json> get(QNetworkAccessManager& net, const QString& url) {
    QNetworkReply* reply = net.get(QNetworkRequest(QUrl(url)));
    QSignalSpy done(reply, &QNetworkReply::finished);
    if (!done.wait(15000)) return {0, Json()};
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // With exceptions turned off, a body that is not JSON becomes a discarded value instead of
    // ending the test run.
    const Json body = Json::parse(reply->readAll().toStdString(), nullptr, false);
    reply->deleteLater();
    return {status, body};
}

}  // namespace

class TestAnalysisModule : public QObject {
    Q_OBJECT
private slots:
    void gamesFromFileAreClassifiedOnce() {
        QTemporaryDir dir;
        const QString path = dir.filePath("games.json");
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        // The two forms side by side: a numeric id with plain move texts, and a string id with
        // rows already classified. "zz" is no move, so three of the five texts are expected back,
        // and the valid-looking "i9h9" after it is dropped too.
        f.write(R"({"games": [{"game_id": 17, "moves": ["h2e2", "h9g7", "h0g2", "zz", "i9h9"]},
                             {"game_id": "given", "moves": [{"ply": 1, "move_uci": "h2e2", "quality": "Good", "move_score": 20}]}]})");
        // Closing flushes the text to disk; loadGames() opens the file again by its path.
        f.close();
        DevServer server;
        QVERIFY(server.listen(0));
        QVERIFY(server.analysis().loadGames(path));
        QVERIFY(!server.analysis().loadGames(dir.filePath("missing.json")));
        // Has to come before the first request for game 17, since its classification is not
        // repeated afterwards.
        server.analysis().setClassifyMoveTimeMs(30);
        QNetworkAccessManager net;
        auto [status, body] = get(net, server.httpUrl() + "/api/users/moves?gameId=17");
        QCOMPARE(status, 200);
        QCOMPARE(body["success"], Json(true));
        const Json rows = body["data"]["moves"];
        QCOMPARE(rows.size(), size_t(3));  // the game ends at the refused text
        // The file gives no start position, so this one comes from the server. Comparing nine
        // characters checks just the first rank.
        QCOMPARE(body["data"]["start_fen"].get<std::string>().substr(0, 9), std::string("rnbakabnr"));
        for (size_t i = 0; i < rows.size(); ++i) {
            // Plies count from 1, the row index from 0.
            QCOMPARE(rows[i]["ply"].get<int>(), int(i + 1));
            QVERIFY(rows[i]["quality"].is_string());
            QVERIFY(rows[i]["move_score"].is_number_integer());
            QVERIFY(std::abs(rows[i]["move_score"].get<int>()) <= 10000);
        }
        QCOMPARE(rows[0]["move_uci"], Json("h2e2"));
        get(net, server.httpUrl() + "/api/users/moves?gameId=17");
        // Game 17 has been asked for twice by now, and the count must still be one.
        QCOMPARE(server.analysis().classifiedGames(), 1);
        // Rows given with the game come back as they are.
        std::tie(status, body) = get(net, server.httpUrl() + "/api/users/moves?gameId=given");
        QCOMPARE(body["data"]["moves"][0]["quality"], Json("Good"));
        // The script changes the next reply: the same game that just came back as an object with
        // "moves" now has a plain list as its data.
        server.analysis().scriptNext(AnalysisModule::Script::dataAsList);
        std::tie(status, body) = get(net, server.httpUrl() + "/api/users/moves?gameId=given");
        QVERIFY(body["data"].is_array());
        std::tie(status, body) = get(net, server.httpUrl() + "/api/users/moves?gameId=nope");
        QCOMPARE(status, 404);
        QCOMPARE(body["success"], Json(false));
    }

    // What a personal record's library entry asks for: anyone, no classes,
    // the main line from the game's own start; ids that only look alike are unknown.
    void libraryGamesByTheirLibraryId() {
        DevServer server;
        QVERIFY(server.listen(0));
        const auto& games = server.library().games();
        QVERIFY(!games.isEmpty());
        // Whichever game comes first will do, because the expectations below are derived from the
        // game itself.
        const auto& game = games.value(games.keys().first());
        QVERIFY(!game.moves.isEmpty());
        QNetworkAccessManager net;
        auto [status, body] = get(net, server.httpUrl() + "/api/users/moves?gameId=" + QString::number(game.id));
        QCOMPARE(status, 200);
        const Json rows = body["data"]["moves"];
        // The server may stop before the end of the stored moves, so fewer rows are accepted, but
        // not none and not more than were stored.
        QVERIFY(rows.size() > 0 && rows.size() <= size_t(game.moves.size()));
        // Four characters are the from and to squares, as in "h2e2"; anything stored after them is
        // left out of the comparison.
        QCOMPARE(rows[0]["move_uci"], Json(game.moves.first().left(4).toStdString()));
        QVERIFY(rows[0]["quality"].is_null());
        if (!game.initialFen.isEmpty()) QCOMPARE(body["data"]["start_fen"], Json(game.initialFen.toStdString()));
        // The library game raises this counter to one although its row carries no quality.
        QCOMPARE(server.analysis().classifiedGames(), 1);
        // For a game with id 12 these are "012", "12 " and 999999. The first two would match if
        // the server turned the text into a number before looking it up.
        for (const QString& id : {QString("0%1").arg(game.id), QString("%1 ").arg(game.id), QString("999999")}) {
            // Encoding sends the trailing space as %20, so it reaches the server as part of the
            // id.
            std::tie(status, body) = get(net, server.httpUrl() + "/api/users/moves?gameId=" + QUrl::toPercentEncoding(id));
            QCOMPARE(status, 404);
        }
    }

    void hiddenGamesKeepTheRealLayout() {
        DevServer server;
        QVERIFY(server.listen(0));
        // Two boards in one string: the first shows face-down pieces as u or U with both kings
        // open, the second has the real piece on each square.
        const std::string start = "uuuukuuuu/9/1u5u1/u1u1u1u1u/9/9/U1U1U1U1U/1U5U1/9/UUUUKUUUU w - - 0 1 "
                                  "rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR";
        server.analysis().addGame(Json{{"game_id", "h"}, {"game_type_id", 3}, {"start_fen", start},
                                       {"moves", Json::array({"a3a4", "b7b0"})}});
        QNetworkAccessManager net;
        auto [status, body] = get(net, server.httpUrl() + "/api/users/moves?gameId=h");
        QCOMPARE(status, 200);
        QCOMPARE(body["data"]["start_fen"], Json(start));
        // The revealed piece's letter as fifth character, a face-down piece taken as sixth.
        QCOMPARE(body["data"]["moves"][0]["move_uci"], Json("a3a4P"));
        // In the real layout b7 holds a black cannon and b0 a red knight, so the capture b7b0 gets
        // "c" for the piece revealed and "N" for the one taken. The case of the letter tells the
        // side.
        QCOMPARE(body["data"]["moves"][1]["move_uci"], Json("b7b0cN"));
    }
};

// The sockets and waits need an application object with an event loop, but no display.
QTEST_GUILESS_MAIN(TestAnalysisModule)
#include "test_analysis_module.moc"
