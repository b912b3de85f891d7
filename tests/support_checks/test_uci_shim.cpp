// The UCI shim over fairy-stockfish: rank translation both ways, the commands
// it drops, and that its engine never outlives it.
#include "process_probe.h"
#include "test_paths.h"
#include "test_env.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

namespace {

// QSKIP returns from the function it stands in, so this belongs directly in a test body, ahead of
// the Shim. When runningInCi() is true there is no skip: the test goes on and its own checks fail
// if the engine is absent.
#define NEED_FAIRY_STOCKFISH()                                                  \
    do {                                                                        \
        if (testenv::fairyStockfishPath().isEmpty() && !testenv::runningInCi()) \
            QSKIP("fairy-stockfish is not installed");                          \
    } while (false)

// Output reaches the lists only while an event loop or a QProcess wait runs. Lines pile up for the
// whole run and are not cleared between commands.
struct Shim {
    QProcess process;
    QStringList out, err;
    QByteArray outTail, errTail;

    explicit Shim(const QProcessEnvironment& env = QProcessEnvironment::systemEnvironment()) {
        QProcessEnvironment traced = env;
        // Set after the caller's environment is copied, so each Shim has it; forwarded() depends
        // on the trace lines this puts on stderr.
        traced.insert("PELVARO_UCI_SHIM_TRACE", "1");
        process.setProcessEnvironment(traced);
        QObject::connect(&process, &QProcess::readyReadStandardOutput, [this] { take(process.readAllStandardOutput(), outTail, out); });
        QObject::connect(&process, &QProcess::readyReadStandardError, [this] { take(process.readAllStandardError(), errTail, err); });
        process.start(PELVARO_UCI_SHIM_PROGRAM, {});
    }
    ~Shim() {
        // process is declared first and so destroyed last, after the lists its signals write to.
        // Ending it here lets late output arrive while those lists still exist.
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(2000);
        }
    }
    // A chunk may stop in the middle of a line, so the rest waits in tail: "uci" and then
    // "ok\nbest" add the line "uciok" and keep "best". Decoding whole lines also keeps a split
    // UTF-8 character intact. Text with no final newline never reaches lines.
    static void take(const QByteArray& chunk, QByteArray& tail, QStringList& lines) {
        tail += chunk;
        qsizetype nl;
        while ((nl = tail.indexOf('\n')) >= 0) {
            lines << QString::fromUtf8(tail.left(nl)).trimmed();
            tail.remove(0, nl + 1);
        }
    }
    void send(const QString& line) { process.write(line.toUtf8() + '\n'); }
    // Searches from the first line received, so a prefix already answered by an earlier command
    // succeeds at once.
    bool waitForLine(const QString& prefix, int timeoutMs = 5000) {
        return QTest::qWaitFor(
            [&] { return std::any_of(out.begin(), out.end(), [&](const QString& l) { return l.startsWith(prefix); }); },
            timeoutMs);
    }
    QString lineStarting(const QString& prefix) const {
        for (const QString& l : out)
            if (l.startsWith(prefix)) return l;
        return {};
    }
    QStringList forwarded() const {
        QStringList sent;
        for (const QString& l : err)
            if (l.startsWith("> ")) sent << l.mid(2);
        return sent;
    }
};

}  // namespace

class UciShimTest : public QObject {
    Q_OBJECT
private slots:
    void translatesRanksAndDropsWhatTheEngineLacks() {
        NEED_FAIRY_STOCKFISH();
        Shim shim;
        QVERIFY(shim.process.waitForStarted(3000));
        shim.send("uci");
        QVERIFY(shim.waitForLine("uciok"));
        shim.send("setoption name EvalFile value /nowhere/pikafish.nnue");
        shim.send("position startpos moves h2e2 h9g7");
        shim.send("go depth 3 searchmoves b0c2 a0a1 level 5");
        QVERIFY(shim.waitForLine("bestmove"));
        // The list pins order as well as content. Each rank goes up by one, h9g7 becoming h10g8,
        // while the EvalFile option and "level 5" do not appear. The variant is set before "uci"
        // and once more before the position.
        QCOMPARE(shim.forwarded(), QStringList({"setoption name UCI_Variant value xiangqi", "uci",
                                                "setoption name UCI_Variant value xiangqi",
                                                "position startpos moves h3e3 h10g8",
                                                "go depth 3 searchmoves b1c3 a1a2"}));
        // Only a searchmove can be best; answers come back in our ranks.
        const QStringList best = shim.lineStarting("bestmove").split(' ');
        QVERIFY2(best.value(1) == "b0c2" || best.value(1) == "a0a1", qPrintable(best.join(' ')));
        // The ponder move is optional: "bestmove b0c2 ponder h9g7" has four words, a bare answer
        // two.
        if (best.size() == 4) {
            QCOMPARE(best[2], QString("ponder"));
            QVERIFY(QRegularExpression("^[a-i][0-9][a-i][0-9]$").match(best[3]).hasMatch());
        }
        const QString info = shim.lineStarting("info depth 3");
        QVERIFY2(info.contains(" pv " + best.value(1)), qPrintable(info));
        // Our ranks run from 0 to 9, so a 10 after a file letter is an untranslated square. Option
        // lines are exempt.
        for (const QString& l : shim.out)
            QVERIFY2(!QRegularExpression("[a-i]10").match(l).hasMatch() || l.startsWith("option"), qPrintable(l));
    }

    void engineEndsWithTheShim_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("quit") << "quit";
        QTest::newRow("end of input") << "eof";
        QTest::newRow("SIGTERM") << "term";
        QTest::newRow("SIGKILL of the shim") << "kill";
    }
    void engineEndsWithTheShim() {
        QFETCH(QString, how);
        NEED_FAIRY_STOCKFISH();
        Shim shim;
        QVERIFY(shim.process.waitForStarted(3000));
        shim.send("isready");
        QVERIFY(shim.waitForLine("readyok"));
        // Taken while the shim lives, since orphans get a new parent and could not be found
        // through its id afterwards.
        const QList<qint64> engine = testsupport::waitForChildren(shim.process.processId(), 2000);
        QCOMPARE(engine.size(), 1);
        shim.send("go infinite");
        if (how == "quit") shim.send("quit");
        else if (how == "eof") shim.process.closeWriteChannel();
        else if (how == "term") shim.process.terminate();
        else ::kill(pid_t(shim.process.processId()), SIGKILL);
        QVERIFY(shim.process.waitForFinished(3000));
        // SIGKILL cannot be caught, so that row has no normal exit to check; SIGTERM must still
        // end in exit code 0.
        if (how != "kill") {
            QCOMPARE(shim.process.exitStatus(), QProcess::NormalExit);
            QCOMPARE(shim.process.exitCode(), 0);
        }
        QVERIFY(testsupport::waitUntilGone(engine, 3000));
    }

    void withoutFairyStockfish() {
        QTemporaryDir empty;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Pointing the search at an empty directory makes this run the same whether or not the
        // engine is installed, so no skip is needed.
        env.insert("PELVARO_FAIRY_STOCKFISH_DIRS", empty.path());
        Shim shim(env);
        QVERIFY(shim.process.waitForFinished(3000));
        QCOMPARE(shim.process.exitCode(), 1);
        QCOMPARE(shim.out, QStringList({"info string fairy-stockfish not found"}));
    }
};

QTEST_GUILESS_MAIN(UciShimTest)
#include "test_uci_shim.moc"
