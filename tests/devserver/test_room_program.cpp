// The development server program seats two users in a game with --seat: both
// are brought into the same room by "welcome" after signing in.
#include <QEventLoop>
#include "devserver_program.h"
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QUrlQuery>
#include <QWebSocket>
#include <QtTest>

#include <csignal>

#include <nlohmann/json.hpp>

using Json = nlohmann::json;

// These tests run the built program as a child process. They see only its output, its HTTP and
// WebSocket replies and its exit code, and the waits are in real time.
class RoomProgramTest : public QObject {
    Q_OBJECT
private slots:
    void seatedUsersAreWelcomedIntoTheirRoom() {
        // QProcess kills a program that is still running when it is destroyed, so a check that
        // fails early leaves no server behind.
        QProcess server;
        server.start(PELVARO_DEVSERVER_PROGRAM,
                     {"--port", "0", "--user", "a@x:pw", "--seat", "a@x,b@x", "--bot-after-ms", "0"});
        QVERIFY(server.waitForStarted(5000));
        // Port 0 lets the system pick a free port, so the address is known only from the first
        // line the program prints. That line has to hold the address alone, because it is pasted
        // into the URLs below.
        QTRY_VERIFY_WITH_TIMEOUT(server.canReadLine(), 5000);
        const QString address = QString::fromUtf8(server.readLine()).trimmed();

        QNetworkAccessManager network;
        QStringList rooms;
        // b@x was not given with --user: --seat made it, with the password "dev".
        for (auto [email, password] : {std::pair{"a@x", "pw"}, std::pair{"b@x", "dev"}}) {
            QNetworkRequest request(QUrl("http://" + address + "/api/auth/login"));
            request.setHeader(QNetworkRequest::ContentTypeHeader, "application/json");
            QNetworkReply* reply =
                network.post(request, QByteArray::fromStdString(Json{{"email", email}, {"password", password}}.dump()));
            QTRY_VERIFY_WITH_TIMEOUT(reply->isFinished(), 5000);
            const Json body = Json::parse(reply->readAll().toStdString(), nullptr, false);
            reply->deleteLater();
            QVERIFY2(body.value("success", false), email);

            QWebSocket socket;
            QList<Json> frames;
            // Connected before open(), so that the first frame, which must be the welcome, cannot
            // be missed.
            connect(&socket, &QWebSocket::textMessageReceived, this,
                    [&](const QString& text) { frames.append(Json::parse(text.toStdString(), nullptr, false)); });
            QUrl url("ws://" + address + "/ws");
            url.setQuery(QUrlQuery{{"token", QString::fromStdString(body["accessToken"].get<std::string>())},
                                   {"client_id", "c-1"}});
            socket.open(url);
            QTRY_VERIFY_WITH_TIMEOUT(!frames.isEmpty(), 5000);
            // The reference into the list stays good because no events are processed while it is
            // used, so no further frame can be appended.
            const Json& welcome = frames.first();
            QCOMPARE(welcome["event"], "welcome");
            QVERIFY(welcome["activeRoom"].is_object());
            QCOMPARE(welcome["activeRoom"]["snapshot"]["status"], "playing");
            QCOMPARE(welcome["activeRoom"]["snapshot"]["room_config"]["bonusTimeMs"], 5000);
            QCOMPARE(welcome["activeRoom"]["snapshot"]["room_config"]["moveTimeLimitMs"], 60000);
            // Seats follow the order of the addresses in --seat. rooms is still empty for a@x,
            // which must be White, and holds one entry for b@x, which must be Black.
            QCOMPARE(welcome["activeRoom"]["snapshot"]["playerColors"][welcome["userId"].get<std::string>()],
                     rooms.isEmpty() ? "w" : "b");
            rooms << QString::fromStdString(welcome["activeRoom"]["roomId"].get<std::string>());
            // Closing at once matters: frames is destroyed before the socket, and the connected
            // lambda still refers to it.
            socket.abort();
        }
        QCOMPARE(rooms.size(), 2);
        QCOMPARE(rooms[0], rooms[1]);

        ::kill(server.processId(), SIGTERM);
        // After SIGTERM the program has 5 s to shut down and must report code 0.
        QVERIFY(server.waitForFinished(5000));
        QCOMPARE(server.exitCode(), 0);
    }

    // Each row holds one bad option: a single address where --seat needs two, a delay below zero,
    // and a delay that is not a number.
    void refusesBadRoomOptions_data() {
        QTest::addColumn<QStringList>("args");
        QTest::newRow("one seat") << QStringList{"--seat", "a@x"};
        QTest::newRow("negative delay") << QStringList{"--bot-after-ms", "-1"};
        QTest::newRow("no number") << QStringList{"--analysis-delay-ms", "soon"};
    }
    void refusesBadRoomOptions() {
        QFETCH(QStringList, args);
        QProcess server;
        server.start(PELVARO_DEVSERVER_PROGRAM, QStringList{"--port", "0"} + args);
        // This also fails when the program accepts the options and goes on serving, because the 5
        // s then run out.
        QVERIFY(server.waitForFinished(5000));
        QCOMPARE(server.exitCode(), 2);
    }
};

QTEST_GUILESS_MAIN(RoomProgramTest)
#include "test_room_program.moc"
