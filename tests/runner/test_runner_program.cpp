// The native program as a user starts it: a real process on a private Xvfb
// display, started from another working directory, loading data/app.so.
// ctest: run-serial

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QLibraryInfo>
#include <QtTest>

#include "source_assets_dir.h"

#include <csignal>

namespace {

// A function rather than a constant, because applicationDirPath needs the application object that
// the test's main creates. The test binary must sit one folder below the build folder.
QString buildDir() { return QDir(QCoreApplication::applicationDirPath() + "/..").absolutePath(); }
QString program() { return buildDir() + "/runner/pelvaro"; }

// A private X server for the whole suite.
struct XServer {
    QProcess xvfb;
    QString name;
    // With -displayfd 1 Xvfb picks a free display number itself and writes it to standard output
    // once it is ready, so no fixed number can clash with another server.
    bool start() {
        xvfb.setProcessChannelMode(QProcess::SeparateChannels);
        xvfb.start("Xvfb", {"-displayfd", "1", "-screen", "0", "1920x1080x24", "-nolisten", "tcp"});
        if (!xvfb.waitForStarted(5000)) return false;
        QByteArray out;
        // Waits up to 50 * 200 ms = 10 s. The number counts only once its newline has arrived,
        // since a partial read could cut it short; "99" and a newline become ":99".
        for (int i = 0; i < 50 && !out.contains('\n'); ++i)
            if (xvfb.waitForReadyRead(200)) out += xvfb.readAllStandardOutput();
        name = ":" + QString::fromLatin1(out.trimmed());
        return out.contains('\n');
    }
    ~XServer() {
        xvfb.terminate();
        xvfb.waitForFinished(3000);
    }
};

struct Run {
    QProcess process;
    QString log;
    QTemporaryDir home;
    // Gives the program a throwaway home, config and data folder, so it neither reads nor changes
    // the user's own. The server addresses point at the local machine, and an assets folder set in
    // the caller's environment is removed so that it does not reach the program.
    Run(const QString& display, const QString& workDir) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("DISPLAY", display);
        env.insert("QT_QPA_PLATFORM", "xcb");
        env.insert("HOME", home.path());
        env.insert("XDG_CONFIG_HOME", home.path() + "/config");
        env.insert("XDG_DATA_HOME", home.path() + "/data");
        env.insert("PELVARO_API_BASE_URL", "http://127.0.0.1:9");
        env.insert("PELVARO_WS_URL", "ws://127.0.0.1:9/ws");
        env.remove("PELVARO_ASSETS_DIR");
        process.setProcessEnvironment(env);
        process.setWorkingDirectory(workDir);
        // Both output streams land in the one log that the tests search.
        process.setProcessChannelMode(QProcess::MergedChannels);
    }
    void start(const QString& path, const QStringList& arguments = {}) { process.start(path, arguments); }
    // Searches all output gathered so far, so text that came before the call is found too. It
    // gives up at the timeout or as soon as the process has ended, and the read after the loop
    // picks up what was written just before that.
    bool waitForLine(const QString& text, int timeoutMs) {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < timeoutMs) {
            if (log.contains(text)) return true;
            if (process.state() == QProcess::NotRunning) break;
            process.waitForReadyRead(100);
            log += QString::fromUtf8(process.readAll());
        }
        log += QString::fromUtf8(process.readAll());
        return log.contains(text);
    }
    // Returns the exit code, -1 if the process did not finish in time or never started, and -2 if
    // it crashed or a signal ended it. An expected 0 after SIGTERM therefore means that the
    // program handled the signal and left by itself.
    int finish(int timeoutMs = 10000) {
        if (!process.waitForFinished(timeoutMs)) {
            process.kill();
            process.waitForFinished();
            return -1;
        }
        log += QString::fromUtf8(process.readAll());
        return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
    }
};

// A program folder of its own: the program, and data/ with what is given.
struct Install {
    QTemporaryDir dir;
    QString path() const { return dir.path() + "/pelvaro"; }
    // Builds the folder with one part left out or swapped. Without libraryFrom the built app.so is
    // used; any other library is copied under that same name, so the program finds it where it
    // looks for its own.
    explicit Install(bool library, const QString& libraryFrom = {}, bool fonts = true) {
        QFile::copy(program(), path());
        // QFile::copy does not create folders, so this has to come before the library and the
        // fonts.
        QDir(dir.path()).mkpath("data/assets/fonts");
        if (library) QFile::copy(libraryFrom.isEmpty() ? buildDir() + "/runner/data/app.so" : libraryFrom, dir.path() + "/data/app.so");
        if (fonts)
            for (const char* font : {"NotoSans-Regular.ttf", "NotoSans-Bold.ttf"})
                QFile::copy(QStringLiteral(PELVARO_SOURCE_ASSETS_DIR "/fonts/") + font, dir.path() + "/data/assets/fonts/" + font);
    }
};

}  // namespace

class TestRunnerProgram : public QObject {
    Q_OBJECT
    XServer display_;
    // An empty working folder, so data looked up relative to the current directory would not be
    // found.
    QTemporaryDir elsewhere_;

private slots:
    void initTestCase() { QVERIFY2(display_.start(), "Xvfb did not start"); }

    void opensFromAnotherFolderAndClosesWithZero() {
        Run run(display_.name, elsewhere_.path());
        run.start(program());
        QVERIFY2(run.waitForLine("[HostWindow] first frame", 30000), qPrintable(run.log));
        QVERIFY2(run.log.contains("[HostWindow] first frame: \"Pelvaro\" at 10,10 1280x720"), qPrintable(run.log));
        // The nine plugins, in their order.
        const QStringList names{"deep_links", "audio_player", "window_size", "file_selector", "firebase_core",
                                "secure_storage", "video_player_libs", "video_player", "url_launcher"};
        // Each plugin must be logged after the one before it. A missing one gives -1, which is
        // never greater than at, so even the first plugin is caught.
        qsizetype at = -1;
        for (int i = 0; i < names.size(); ++i) {
            const qsizetype next = run.log.indexOf(QStringLiteral("[HostWindow] plugin %1 %2: ").arg(i + 1).arg(names[i]));
            QVERIFY2(next > at, qPrintable(names[i] + "\n" + run.log));
            at = next;
        }
        QVERIFY(run.log.contains("firebase_core: absent on this platform"));
        QVERIFY(QRegularExpression("video_player_libs: libmpv client API \\d+\\.\\d+").match(run.log).hasMatch());
        // Started before the signal is sent, so the time covers the whole shutdown. finish() alone
        // would allow 10 s.
        QElapsedTimer closing;
        closing.start();
        ::kill(pid_t(run.process.processId()), SIGTERM);  // a close request
        QCOMPARE(run.finish(), 0);
        // The app's ordered shutdown and the process's end, within the second.
        QVERIFY2(closing.elapsed() < 1000, qPrintable(QString::number(closing.elapsed()) + " ms\n" + run.log));
        QVERIFY2(run.log.contains("[AppLifecycle] Shutdown: views, timers, engine program and players released"),
                 qPrintable(run.log));
        // Named once: the window's close that the signal asks for adds no second cause.
        QVERIFY2(run.log.contains("[AppLifecycle] Exit cause: signal (SIGTERM)"), qPrintable(run.log));
        QCOMPARE(run.log.count("Exit cause:"), 1);
    }

    void windowSizeArgumentFixesTheSize() {
        Run run(display_.name, elsewhere_.path());
        run.start(program(), {"--window-size=800,600"});
        QVERIFY2(run.waitForLine("[HostWindow] first frame", 30000), qPrintable(run.log));
        // The plugin's report and the size of the first frame are checked apart, since the request
        // could be logged without reaching the window.
        QVERIFY2(run.log.contains("window_size: fixed at 800x600"), qPrintable(run.log));
        QVERIFY2(run.log.contains("at 10,10 800x600"), qPrintable(run.log));
        ::kill(pid_t(run.process.processId()), SIGTERM);
        QCOMPARE(run.finish(), 0);
    }

    void missingPartsExitWithOneAndNoWindow_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("message");
        // kind selects the broken part in the slot below: 0 leaves out the library, 1 puts a
        // foreign one in its place, 2 leaves out the fonts.
        QTest::newRow("no data/app.so") << 0 << "pelvaro: cannot load the app library";
        QTest::newRow("a library without the entries") << 1 << "pelvaro: the app library has no entry table";
        QTest::newRow("assets without fonts") << 2 << "pelvaro: the app made no view";
    }
    void missingPartsExitWithOneAndNoWindow() {
        QFETCH(int, kind);
        QFETCH(QString, message);
        // Any shared library that is not the app: Qt's own core library.
        const QString foreign = QFileInfo(QLibraryInfo::path(QLibraryInfo::LibrariesPath) + "/libQt6Concurrent.so.6").canonicalFilePath();
        Install install(kind != 0, kind == 1 ? foreign : QString(), kind != 2);
        Run run(display_.name, elsewhere_.path());
        run.start(install.path());
        // The program has to give up by itself with code 1; a hang comes back as -1 and a crash as
        // -2.
        QCOMPARE(run.finish(30000), 1);
        QVERIFY2(run.log.contains(message), qPrintable(run.log));
        // The window code logs with this prefix when it opens a window, so its absence shows that
        // the failure came first.
        QVERIFY2(!run.log.contains("[HostWindow]"), qPrintable(run.log));
        // One failure gives one message, with no follow-up errors after it.
        QCOMPARE(run.log.count("pelvaro: "), 1);
    }
};

// The test itself needs no display; only the programs it starts connect to the X server.
QTEST_GUILESS_MAIN(TestRunnerProgram)
#include "test_runner_program.moc"
