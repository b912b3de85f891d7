/*
 * Checks the log line that says why the application ended. Causes noted in this process are caught
 * through a log sink. Fatal ends would take the test down with them, so runChild() starts this
 * same binary again with an environment variable set, main() turns that run into a child that ends
 * in the named way, and the parent searches the child's output. The noted cause is shared by the
 * whole process and the first one stays, so tests that note one here start from a reset.
 */
#include <QProcess>
#include <QtTest>

#include "core/exit_cause.h"
#include "core/structured_logger.h"

#include <cstdlib>
#include <stdexcept>

using namespace pelvaro;

namespace {

// Collects log lines for as long as it lives. The sink holds a pointer to this object, so keep it
// as a plain local and do not copy or move it.
struct CapturedLines {
    QStringList lines;
    CapturedLines() {
        // The first cause noted is kept, so one left over from an earlier row would make
        // noteExitCause() return false.
        resetExitCause();
        setLogSink([this](const QString& line) { lines << line; });
    }
    ~CapturedLines() {
        // Takes the sink out before the list it writes to is destroyed.
        setLogSink({});
        resetExitCause();
    }
};

// This binary again, told to end the way the child's argument names.
QString runChild(const QString& how) {
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("PELVARO_EXIT_CAUSE_CHILD", how);
    child.setProcessEnvironment(env);
    // Puts both output streams into one, so the search does not depend on which of them the exit
    // line went to.
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), {});
    // A child that hangs is ended after 20 seconds. Its output so far is still returned, and the
    // caller's checks decide on it.
    if (!child.waitForFinished(20000)) child.kill();
    return QString::fromUtf8(child.readAll());
}

}  // namespace

class ExitCauseTest : public QObject {
    Q_OBJECT
private slots:
    void eachCauseHasItsLine_data() {
        QTest::addColumn<int>("cause");
        QTest::addColumn<QString>("detail");
        QTest::addColumn<QString>("line");
        QTest::newRow("window") << int(ExitCause::windowClosed) << "" << "[AppLifecycle] Exit cause: window closed";
        QTest::newRow("signal") << int(ExitCause::signal) << "SIGTERM" << "[AppLifecycle] Exit cause: signal (SIGTERM)";
        QTest::newRow("sign-out") << int(ExitCause::signOut) << "" << "[AppLifecycle] Exit cause: sign-out";
        QTest::newRow("fatal") << int(ExitCause::fatalError) << "disk full"
                               << "[AppLifecycle] Exit cause: fatal error (disk full)";
        QTest::newRow("session") << int(ExitCause::sessionEnd) << "shut down"
                                 << "[AppLifecycle] Exit cause: system session ending (shut down)";
        QTest::newRow("nothing named") << int(ExitCause::unnamed) << ""
                                       << "[AppLifecycle] Exit cause: the application quit without a named cause";
    }
    void eachCauseHasItsLine() {
        QFETCH(int, cause);
        QFETCH(QString, detail);
        QFETCH(QString, line);
        CapturedLines out;
        QVERIFY(noteExitCause(ExitCause(cause), detail));
        QCOMPARE(out.lines, QStringList{line});
        QCOMPARE(exitCause(), std::optional<ExitCause>(ExitCause(cause)));
    }

    // A signal closes the window and the close quits the app: one line, the signal's.
    void theFirstCauseIsTheOneKept() {
        CapturedLines out;
        QVERIFY(noteExitCause(ExitCause::signal, QStringLiteral("SIGINT")));
        // A later cause is turned down with false and logs nothing, so the single SIGINT line
        // below is the whole output.
        QVERIFY(!noteExitCause(ExitCause::windowClosed));
        QVERIFY(!noteExitCause(ExitCause::unnamed));
        QCOMPARE(out.lines, QStringList{QStringLiteral("[AppLifecycle] Exit cause: signal (SIGINT)")});
        QCOMPARE(exitCause(), std::optional<ExitCause>(ExitCause::signal));
    }

    void fatalEndsNameThemselves_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("line");
        QTest::newRow("qFatal") << "qfatal" << "[AppLifecycle] Exit cause: fatal error (store is corrupt)";
        QTest::newRow("uncaught exception") << "throw"
                                            << "[AppLifecycle] Exit cause: fatal error (uncaught exception: no engine)";
        QTest::newRow("exit inside the event loop")
            << "exit" << "[AppLifecycle] Exit cause: fatal error (the process ended inside the event loop after: "
                         "The X11 connection broke (error 1). Did the X11 server die?)";
        // An ordinary return from main is no fatal end, so no exit line is expected at all.
        QTest::newRow("main returns") << "return" << "";
    }
    void fatalEndsNameThemselves() {
        QFETCH(QString, how);
        QFETCH(QString, line);
        const QString out = runChild(how);
        QVERIFY2(out.contains(line), qPrintable(out));
        // Every text contains the empty string, so for the "main returns" row this count of 0 is
        // the real check. For the others it proves the line was written once, not twice.
        QCOMPARE(out.count("Exit cause:"), line.isEmpty() ? 0 : 1);
    }
};

// Written by hand instead of with a QTEST macro, because the child run has to branch off before
// any test starts.
int main(int argc, char** argv) {
    const QByteArray child = qgetenv("PELVARO_EXIT_CAUSE_CHILD");
    if (!child.isEmpty()) {
        // Has to come before the ways of ending below, since it is what makes them write their
        // line.
        installFatalExitCauses();
        if (child == "qfatal") qFatal("store is corrupt");
        if (child == "throw") throw std::runtime_error("no engine");
        // As Qt does when the display goes: a warning, then exit() from inside the loop.
        QCoreApplication app(argc, argv);
        // A zero timer fires only once exec() is running, so exit() is called from inside the
        // event loop, right after the warning the parent expects to find quoted.
        if (child == "exit")
            QTimer::singleShot(0, [] {
                qWarning("The X11 connection broke (error 1). Did the X11 server die?");
                std::exit(1);
            });
        else
            QTimer::singleShot(0, &app, &QCoreApplication::quit);
        app.exec();
        // Reached only by a child that quits normally. runChild() reads the output alone, so this
        // code is not checked.
        return 3;
    }
    QCoreApplication app(argc, argv);
    ExitCauseTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_exit_cause.moc"
