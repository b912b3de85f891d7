// The development server as a program: starts on a free port, prints its
// address, answers /health and stops cleanly on SIGTERM.
#include <QNetworkAccessManager>
#include "devserver_program.h"
#include <QNetworkReply>
#include <QProcess>
#include <QRegularExpression>
#include <QtTest>

#include <csignal>

// Runs the development server as a separate process and checks it from outside. The first test
// reads the address from its output, asks /health over HTTP and ends it with a signal; the second
// checks that a bad port makes it exit by itself.
class DevServerProgramTest : public QObject {
    Q_OBJECT
private slots:
    void startsAnswersAndStops() {
        QProcess server;
        // Port 0 lets the system pick a free port, so the printed line is the only way to learn
        // it.
        server.start(PELVARO_DEVSERVER_PROGRAM, {"--port", "0"});
        QVERIFY(server.waitForStarted(5000));
        // Waits for a complete line, so half an address is not read.
        QTRY_VERIFY_WITH_TIMEOUT(server.canReadLine(), 5000);
        const QString line = QString::fromUtf8(server.readLine()).trimmed();
        const auto match = QRegularExpression("^127\\.0\\.0\\.1:(\\d+)$").match(line);
        QVERIFY2(match.hasMatch(), qPrintable(line));

        QNetworkAccessManager network;
        QNetworkReply* reply = network.get(QNetworkRequest(QUrl("http://" + line + "/health")));
        QTRY_VERIFY_WITH_TIMEOUT(reply->isFinished(), 5000);
        QCOMPARE(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200);
        QVERIFY(reply->readAll().contains("\"timestamp\""));
        reply->deleteLater();

        ::kill(server.processId(), SIGTERM);
        QVERIFY(server.waitForFinished(5000));
        // A process killed by the signal itself would count as a crash; a normal exit shows that
        // the server handled SIGTERM.
        QCOMPARE(server.exitStatus(), QProcess::NormalExit);
        QCOMPARE(server.exitCode(), 0);
    }

    void refusesBadArguments() {
        QProcess server;
        // Ports end at 65535, so 99999 is refused.
        server.start(PELVARO_DEVSERVER_PROGRAM, {"--port", "99999"});
        QVERIFY(server.waitForFinished(5000));
        QCOMPARE(server.exitCode(), 2);
    }
};

QTEST_GUILESS_MAIN(DevServerProgramTest)
#include "test_devserver_program.moc"
