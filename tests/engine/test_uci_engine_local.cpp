// The UCI wrapper in local mode: the engine files are brought into the data
// directory, the program runs as a child process (here our shim over
// fairy-stockfish) and its output becomes lines, however the pipe cuts it.
#include "engine/uci_engine.h"
#include "test_paths.h"
#include "process_probe.h"
#include "rules/position.h"
#include "rules_log_capture.h"
#include "test_env.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>

using namespace pelvaro;

namespace {

// The build passes in the shim's path as a macro. The tests run copies of this program, and its
// hash is the reference for a fresh copy.
const QString kShim = QStringLiteral(PELVARO_UCI_SHIM_PROGRAM);

// A macro, because QSKIP returns from the function it stands in and must therefore expand inside
// the test itself. In CI it does not skip, so a missing engine shows up as a failure there.
#define NEED_FAIRY_STOCKFISH()                                                  \
    do {                                                                        \
        if (testenv::fairyStockfishPath().isEmpty() && !testenv::runningInCi()) \
            QSKIP("fairy-stockfish is not installed");                          \
    } while (false)

// An existing file is truncated. A short write or a write error (-1) gives false, as the returned
// count then differs from the content's size.
bool writeFile(const QString& path, const QByteArray& content) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

// A missing or unreadable file gives the same empty array as an empty file, so a caller expecting
// empty content must check existence some other way.
QByteArray readFile(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// QFile::copy does not overwrite, so this fails when the target already exists.
bool copyProgram(const QString& to) {
    return QFile::copy(kShim, to) &&
           QFile::setPermissions(to, QFile::permissions(to) | QFileDevice::ExeOwner);
}

QString sha256Hex(const QByteArray& content) {
    return QString::fromLatin1(QCryptographicHash::hash(content, QCryptographicHash::Sha256).toHex());
}

// Waits with the event loop running, which the child process's output and exit need to be noticed.
// True means only that the future ended, be it with a result or with an exception; a time-out
// gives false.
template <typename T>
bool settle(const QFuture<T>& future, int timeoutMs = 10000) {
    return QTest::qWaitFor([&] { return future.isFinished(); }, timeoutMs);
}

// waitForFinished rethrows an exception stored in the future, and its text is returned; an empty
// string means that there was none. It blocks without running the event loop, so pass only futures
// that need no further events to finish.
template <typename T>
QString failureOf(QFuture<T> future) {
    try {
        future.waitForFinished();
        return {};
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    }
}

// Assets with the shim as the program, an empty data directory, a local engine.
struct LocalEngine {
    // Members are destroyed in reverse order: the engine goes before the directories that hold its
    // files, and the log capture outlasts them both.
    testsupport::RulesLogCapture prints;
    QTemporaryDir assets, data;
    std::unique_ptr<WindowsChessEngine> engine;
    QStringList lines;

    // The engine is only constructed here, not started. With withAssets false both directories
    // stay empty, and the test puts in the files its case needs before it calls init() or start().
    explicit LocalEngine(bool withAssets = true) {
        if (withAssets) {
            // A constructor has no result for the test to check, so a failed copy aborts the whole
            // run.
            if (!copyProgram(assets.filePath(WindowsChessEngine::programFileName()))) qFatal("cannot copy the shim");
            writeFile(assets.filePath(WindowsChessEngine::networkFileName()), "network");
        }
        make();
    }
    // The signal is connected before init() is called, so lines from the program's start are
    // collected too. The lambda holds this, so a LocalEngine must stay where it was built.
    void make() {
        engine = std::make_unique<WindowsChessEngine>(assets.path(), data.path());
        engine->setTiming({5000, 5000, 20});
        QObject::connect(engine.get(), &ChessEngineService::outputLine, [this](const QString& l) { lines << l; });
    }
    QString target(const QString& name) const { return data.filePath(name); }
    // Started and answering.
    bool start() {
        // init() also finishes when the start failed, so a settled future proves nothing: the
        // process must be running and then answer isReady.
        if (!settle(engine->init())) return false;
        if (!engine->isRunning()) return false;
        auto ready = engine->isReady();
        return settle(ready) && ready.result();
    }
    // Compares whole lines and does not wait; for a print that may still be on its way use
    // waitForPrint.
    bool printed(const QString& line) const { return prints.lines.contains(line); }
    // Lines captured before the call count as well, so a test that wants a new print must clear
    // prints.lines first.
    bool waitForPrint(const QString& prefix, int timeoutMs = 3000) {
        return QTest::qWaitFor(
            [&] { return std::any_of(prints.lines.begin(), prints.lines.end(),
                                     [&](const QString& l) { return l.startsWith(prefix); }); },
            timeoutMs);
    }
    // The lines of one shim write, up to the line `last`.
    QStringList linesOf(const QString& command, const QString& last) {
        // Only lines that arrive after this point are searched and returned, so an equal line from
        // an earlier command cannot end the wait.
        const qsizetype before = lines.size();
        engine->sendCommand(command);
        // The marker makes a time-out show up in the caller's QCOMPARE as a list that differs from
        // the expected one.
        if (!QTest::qWaitFor([&] { return lines.mid(before).contains(last); }, 3000)) return {"<timeout>"};
        return lines.mid(before);
    }
};

}  // namespace

// Each test builds its own engine and directories, so no files, process or prints carry over to
// the next. Tests that need the program to run call NEED_FAIRY_STOCKFISH; those about failed
// starts and file copying do without it.
class UciEngineLocalTest : public QObject {
    Q_OBJECT
private slots:
    // Both copies present: nothing is written and the program runs from the
    // copies (here without any bundled files at all).
    void existingCopiesAreUsed() {
        NEED_FAIRY_STOCKFISH();
        LocalEngine t(false);
        const QString program = t.target(WindowsChessEngine::programFileName());
        const QString network = t.target(WindowsChessEngine::networkFileName());
        QVERIFY(copyProgram(program));
        QVERIFY(writeFile(network, "user network"));
        // Taken before the start and compared afterwards: a rewritten program would show a newer
        // time even if its content were the same.
        const QDateTime programTime = QFileInfo(program).lastModified();
        QVERIFY(t.start());
        QVERIFY(t.printed("WindowsChessEngine: File " + program + " already exists"));
        QVERIFY(t.printed("WindowsChessEngine: File " + network + " already exists"));
        QVERIFY(!std::any_of(t.prints.lines.begin(), t.prints.lines.end(),
                             [](const QString& l) { return l.contains("Copied") || l.contains("will copy"); }));
        QCOMPARE(QFileInfo(program).lastModified(), programTime);
        QCOMPARE(readFile(network), QByteArray("user network"));
        // Just the program and the network: no hash file is added beside copies that were already
        // there.
        QCOMPARE(QDir(t.data.path()).entryList(QDir::Files).size(), 2);
        // The /proc link names the file the process was really started from, which the prints
        // alone would not prove. It exists on Linux only.
        QCOMPARE(QFileInfo(QString("/proc/%1/exe").arg(t.engine->processId())).symLinkTarget(), program);
        QVERIFY(t.printed("WindowsChessEngine: Process started"));
        QVERIFY(t.printed("WindowsChessEngine: Sent command to local: setoption name EvalFile value " + network));
        QVERIFY(t.printed("WindowsChessEngine: UCI configured with NNUE: " + network));
        QVERIFY(t.printed("WindowsChessEngine: Local initialization complete"));
    }

    void selfTestPlaysALegalMove() {
        NEED_FAIRY_STOCKFISH();
        LocalEngine t;
        QVERIFY(t.start());
        // Copied with the executable bit, the hash beside the copy.
        const QString program = t.target(WindowsChessEngine::programFileName());
        QVERIFY(QFileInfo(program).isExecutable());
        // The recorded hash is that of the bundled file, here the shim. It is trimmed because the
        // hash file may end in a line break.
        QCOMPARE(readFile(program + ".sha256").trimmed(), sha256Hex(readFile(kShim)).toLatin1());
        auto move = t.engine->analyzeStartPosition();
        QVERIFY(settle(move, 20000));
        QVERIFY(move.result().has_value());
        const QString text = *move.result();
        // Two squares of one file letter and one rank digit, as in h2e2. Ranks run from 0 to 9, so
        // no square needs a third character.
        QCOMPARE(text.size(), 4);
        Position position;
        QVERIFY(position.loadFen(kStandardStartFen));
        QStringList legal;
        for (const Move& m : position.legalMovesWith({})) legal << QString::fromStdString(m.coordinateText());
        QVERIFY2(legal.contains(text), qPrintable(text));
    }

    // The doubled backslashes send \r and \n as text, so the command itself stays one line and the
    // shim makes the real breaks. A | in the command separates two writes.
    void outputIsCutIntoLinesAcrossChunks() {
        NEED_FAIRY_STOCKFISH();
        LocalEngine t;
        QVERIFY(t.start());
        // Two lines with carriage returns in one chunk.
        QCOMPARE(t.linesOf("shim-write one 1\\r\\ntwo 2\\r\\n", "two 2"), QStringList({"one 1", "two 2"}));
        // One line in two chunks 50 ms apart.
        QCOMPARE(t.linesOf("shim-write info string half a li|ne\\n", "info string half a line"),
                 QStringList({"info string half a line"}));
        // Breaks and spaces only: no line.
        QCOMPARE(t.linesOf("shim-write  \\r\\n  \\n\\n|after\\n", "after"), QStringList({"after"}));
        // An unfinished last line comes out when the program ends.
        t.engine->sendCommand("shim-write last words");
        t.engine->sendCommand("quit");
        QVERIFY(t.waitForPrint("WindowsChessEngine: Process exited with code "));
        // Read without a further wait, so the unfinished line must have been emitted by the time
        // the exit print is seen.
        QCOMPARE(t.lines.last(), QString("last words"));
    }

    void exitAndIllegalInstruction_data() {
        QTest::addColumn<bool>("sigill");
        QTest::newRow("quit: exit code 0") << false;
        QTest::newRow("killed by SIGILL") << true;
    }
    void exitAndIllegalInstruction() {
        QFETCH(bool, sigill);
        NEED_FAIRY_STOCKFISH();
        LocalEngine t;
        QVERIFY(t.start());
        const qint64 shim = t.engine->processId();
        // The child must be looked up while the shim lives: once its parent is gone it can no
        // longer be found through the shim's process id.
        const QList<qint64> children = testsupport::waitForChildren(shim, 2000);
        QCOMPARE(children.size(), 1);
        // Drops the prints of the start, so that the full comparison below sees only what the exit
        // produced.
        t.prints.lines.clear();
        if (sigill) {
#ifdef Q_OS_WIN
            QSKIP("no signals on Windows");
#else
            ::kill(pid_t(shim), SIGILL);
#endif
        } else {
            t.engine->sendCommand("quit");
        }
        QVERIFY(t.waitForPrint("WindowsChessEngine: Process exited with code "));
        QStringList exitLines = t.prints.lines;
        // The quit row also logs the command it sent, while the signal row sends none; without
        // this filter the two could not share one comparison.
        exitLines.removeIf([](const QString& l) { return l.contains("command"); });
        // For a process killed by a signal the exit code is the signal's number, and SIGILL is 4.
        // That code must bring the advice lines, with the path of the copy to replace; code 0 must
        // bring nothing more.
        const QStringList expected =
            sigill ? QStringList{"WindowsChessEngine: Process exited with code 4",
                                 "WindowsChessEngine: CRITICAL ERROR - Illegal Instruction (0xC000001D).",
                                 "Your CPU likely does not support AVX-512 instructions.",
                                 "Please manually replace the engine file with a compatible version (AVX2 or BMI2).",
                                 "Target path: " + t.target(WindowsChessEngine::programFileName())}
                   : QStringList{"WindowsChessEngine: Process exited with code 0"};
        QCOMPARE(exitLines, expected);
        QVERIFY(!t.engine->isRunning());
        // With no program left, waitFor must fail with this error instead of waiting for an answer
        // that cannot come.
        QCOMPARE(failureOf(t.engine->waitFor("isready", "readyok")), QString("Engine not running. Call init() first."));
        QVERIFY(testsupport::waitUntilGone(children, 3000));  // the shim's engine went with it
    }

    void disposeEndsTheProgramAndItsEngine() {
        NEED_FAIRY_STOCKFISH();
        LocalEngine t;
        QVERIFY(t.start());
        const qint64 shim = t.engine->processId();
        QList<qint64> pids = testsupport::waitForChildren(shim, 2000);
        QCOMPARE(pids.size(), 1);
        // The list now holds the shim and its engine, so the check below fails if either one
        // outlives dispose().
        pids << shim;
        t.engine->sendCommand("go infinite");  // busy when told to go
        auto disposed = t.engine->dispose();
        QVERIFY(settle(disposed, 2000));
        QVERIFY(t.printed("WindowsChessEngine: Disposed"));
        QVERIFY(!t.engine->isRunning());
        QVERIFY(testsupport::waitUntilGone(pids, 3000));
        // The exit handler still reports the end; its output is no longer emitted.
        QVERIFY(t.waitForPrint("WindowsChessEngine: Process exited with code "));
        // Counted after the exit print, when late output can no longer raise the number. The
        // absence of a line cannot be polled for, hence the fixed wait of 50 ms after the command.
        const qsizetype seen = t.lines.size();
        t.engine->sendCommand("isready");
        QTest::qWait(50);
        QCOMPARE(t.lines.size(), seen);
    }

    void missingProgramFailsInit() {
        LocalEngine t(false);
        // A missing program does not keep the future from finishing; the failure shows in the
        // prints and in isRunning().
        QVERIFY(settle(t.engine->init()));
        const QString asset = QDir(t.assets.path()).filePath(WindowsChessEngine::programFileName());
        QVERIFY2(t.printed("WindowsChessEngine: Init local engine failed: engine program not found: " + asset),
                 qPrintable(t.prints.lines.join('\n')));
        QVERIFY(std::any_of(t.prints.lines.begin(), t.prints.lines.end(),
                            [](const QString& l) { return l.startsWith("StackTrace: "); }));
        QVERIFY(!t.printed("WindowsChessEngine: Process started"));
        QVERIFY(!t.engine->isRunning());
        QCOMPARE(failureOf(t.engine->analyzeStartPosition()), QString("Engine not running. Call init() first."));
    }

    void programThatCannotStart() {
        LocalEngine t(false);
        // The bundle is complete, so copying has nothing to complain about and it is the start
        // that fails: the content is no program, and the bundled file has no execute bit either.
        QVERIFY(writeFile(t.assets.filePath(WindowsChessEngine::programFileName()), "not a program"));
        QVERIFY(writeFile(t.assets.filePath(WindowsChessEngine::networkFileName()), "n"));
        QFile::setPermissions(t.assets.filePath(WindowsChessEngine::programFileName()),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        QVERIFY(settle(t.engine->init()));
        QVERIFY(t.waitForPrint("WindowsChessEngine: Init local engine failed: cannot start "));
        QVERIFY(!t.engine->isRunning());
    }

    // When a bundled file is copied again: only when the copy is missing,
    // empty, or the bundled file changed since it was made.
    void copyRules_data() {
        // The "-" is needed because an empty array already means an existing file of no bytes,
        // which is a case of its own.
        QTest::addColumn<QByteArray>("asset");      // "-" for none
        QTest::addColumn<QByteArray>("target");     // "-" for none
        QTest::addColumn<QByteArray>("recorded");   // the hash file's source content, "-" for no hash file
        QTest::addColumn<QString>("verdict");       // the first print's ending, or the error
        QTest::addColumn<QByteArray>("after");      // the target afterwards
        QTest::newRow("missing copy") << QByteArray("v2") << QByteArray("-") << QByteArray("-")
                                      << " does not exist, will copy" << QByteArray("v2");
        QTest::newRow("empty copy") << QByteArray("v2") << QByteArray("") << QByteArray("-")
                                    << " is empty, will copy" << QByteArray("v2");
        // The hash recorded for v1 differs from that of the bundled v2, so the bundle has changed
        // since the copy was made.
        QTest::newRow("bundled file changed") << QByteArray("v2") << QByteArray("v1") << QByteArray("v1")
                                              << " is older than the bundled file, will copy" << QByteArray("v2");
        // The bundle is compared with the recorded hash, not with the copy. Both are v2 here, so
        // "mine" stays although it differs from the bundle.
        QTest::newRow("replaced by hand, bundle unchanged") << QByteArray("v2") << QByteArray("mine")
                                                            << QByteArray("v2") << " already exists" << QByteArray("mine");
        QTest::newRow("no recorded hash counts as unchanged") << QByteArray("v2") << QByteArray("old")
                                                              << QByteArray("-") << " already exists" << QByteArray("old");
        // An empty copy is replaced only if the bundle has something to offer; otherwise it would
        // be copied again at each start.
        QTest::newRow("both empty") << QByteArray("") << QByteArray("") << QByteArray("-") << " already exists"
                                    << QByteArray("");
        QTest::newRow("copy kept when the bundle is gone") << QByteArray("-") << QByteArray("old") << QByteArray("v1")
                                                           << " already exists" << QByteArray("old");
        // This verdict is the beginning of the error, not the ending of a print, and the test body
        // branches on it.
        QTest::newRow("nothing to copy") << QByteArray("-") << QByteArray("-") << QByteArray("-")
                                         << "engine program not found: " << QByteArray("-");
    }
    void copyRules() {
        QFETCH(QByteArray, asset);
        QFETCH(QByteArray, target);
        QFETCH(QByteArray, recorded);
        QFETCH(QString, verdict);
        QFETCH(QByteArray, after);
        QTemporaryDir dir;
        // Windows takes a file for a program by its name.
        const QString program = WindowsChessEngine::programFileName();
        const QString assetPath = dir.filePath("bundle/" + program);
        const QString targetPath = dir.filePath("data/" + program);
        QDir().mkpath(dir.filePath("bundle"));
        QDir().mkpath(dir.filePath("data"));
        if (asset != "-") QVERIFY(writeFile(assetPath, asset));
        if (target != "-") QVERIFY(writeFile(targetPath, target));
        if (recorded != "-") QVERIFY(writeFile(targetPath + ".sha256", sha256Hex(recorded).toLatin1() + "\n"));

        // Called directly, without an engine or a process, so the file contents can be short
        // texts.
        const EngineFileResult result = installEngineFile(assetPath, targetPath, true, "engine program not found: ");
        if (verdict.startsWith("engine program")) {
            QCOMPARE(result.error, verdict + assetPath);
            QVERIFY(!QFileInfo::exists(targetPath));
            return;
        }
        QVERIFY2(result.error.isEmpty(), qPrintable(result.error));
        // The verdict is the first line reported, before any line about the copying itself.
        QCOMPARE(result.lines.first(), "WindowsChessEngine: File " + targetPath + verdict);
        QCOMPARE(readFile(targetPath), after);
        // Holds for kept copies too. writeFile sets no execute bit, so on Unix the install has to
        // add it even when it copies nothing.
        QVERIFY(QFileInfo(targetPath).isExecutable());
        QCOMPARE(result.written, verdict.endsWith("will copy"));
        if (result.written) {
            QCOMPARE(result.lines.last(), "WindowsChessEngine: Copied " + assetPath + " to " + targetPath);
            // After a copy the record must match the new bundle. In the "bundled file changed" row
            // it moves from the hash of v1 to that of v2, or the next start would copy again.
            QCOMPARE(readFile(targetPath + ".sha256").trimmed(), sha256Hex(asset).toLatin1());
        }
        // Written through a temporary file and a rename: nothing else is left.
        QStringList left = QDir(dir.filePath("data")).entryList(QDir::Files);
        left.removeAll(program);
        // The hash file is allowed but not demanded here, as rows that keep the copy may have
        // none.
        left.removeAll(program + ".sha256");
        QVERIFY2(left.isEmpty(), qPrintable(left.join(' ')));
    }
};

// A core application is enough: the tests need an event loop for the child process and the waits,
// but no display.
QTEST_GUILESS_MAIN(UciEngineLocalTest)
#include "test_uci_engine_local.moc"
