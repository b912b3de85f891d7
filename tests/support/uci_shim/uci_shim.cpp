// pelvaro-uci-shim: a local UCI Xiangqi engine for development and tests. It
// runs fairy-stockfish (variant xiangqi) and translates between our square
// texts (ranks 0-9) and fairy-stockfish's (ranks 1-10) in "position ... moves",
// "go searchmoves", "bestmove ... ponder", "info ... pv" and "info ... currmove".
// What fairy-stockfish lacks is dropped: "setoption name EvalFile" (the
// network file of a development build is empty) and "level <n>" in "go".
// Its engine ends on "quit", on the end of input and on SIGTERM, and dies with
// the shim in any other case.
//
// For tests: PELVARO_UCI_SHIM_TRACE=1 writes every forwarded command to
// standard error as "> <command>"; "shim-write <text>" writes <text> to
// standard output with \r, \n and \\ unescaped, each "|" ending one write and
// starting the next after 50 ms (lines split across pipe chunks).
#ifdef _WIN32
#include <cstdio>

// No fairy-stockfish runs on Windows here: the shim answers as it does where
// fairy-stockfish is not installed, so the suites that only copy or start the
// program still run.
int main() {
    std::fputs("info string fairy-stockfish not found\n", stdout);
    return 1;
}
#else
#include "test_env.h"
#include "uci_referee.h"

#include <QCoreApplication>
#include <QProcess>
#include <QSocketNotifier>
#include <QStringList>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using testsupport::UciReferee;

int signalPipe[2] = {-1, -1};

void onTerminate(int) {
    const char byte = 1;
    [[maybe_unused]] auto written = ::write(signalPipe[1], &byte, 1);
}

void writeAll(int fd, const QByteArray& bytes) {
    qsizetype done = 0;
    while (done < bytes.size()) {
        const auto n = ::write(fd, bytes.constData() + done, size_t(bytes.size() - done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        done += n;
    }
}

const QStringList kGoWords{"searchmoves", "ponder", "wtime", "btime", "winc", "binc", "movestogo",
                           "depth", "nodes", "mate", "movetime", "infinite", "perft", "level"};

// Our command as fairy-stockfish takes it; empty when it is dropped.
QString toEngine(const QString& line) {
    QStringList words = line.split(' ', Qt::SkipEmptyParts);
    if (words.isEmpty()) return line;
    if (words[0] == "setoption" && words.size() >= 3 && words[2].compare("EvalFile", Qt::CaseInsensitive) == 0)
        return {};
    if (words[0] == "position") {
        const auto moves = words.indexOf("moves");
        if (moves >= 0)
            for (qsizetype i = moves + 1; i < words.size(); ++i) words[i] = UciReferee::toEngineMove(words[i]);
        return words.join(' ');
    }
    if (words[0] == "go") {
        QStringList out{"go"};
        bool inSearchMoves = false;
        for (qsizetype i = 1; i < words.size(); ++i) {
            const QString& word = words[i];
            if (word == "level") {
                inSearchMoves = false;
                if (i + 1 < words.size() && !kGoWords.contains(words[i + 1])) ++i;
                continue;
            }
            if (kGoWords.contains(word)) inSearchMoves = word == "searchmoves";
            out << (inSearchMoves && word != "searchmoves" ? UciReferee::toEngineMove(word) : word);
        }
        return out.join(' ');
    }
    return line;
}

// fairy-stockfish's answer as we read it.
QString fromEngine(const QString& line) {
    QStringList words = line.split(' ', Qt::SkipEmptyParts);
    if (words.isEmpty()) return line;
    if (words[0] == "bestmove") {
        for (qsizetype i = 1; i < words.size(); ++i)
            if (words[i] != "ponder") words[i] = UciReferee::fromEngineMove(words[i]);
        return words.join(' ');
    }
    if (words[0] == "info") {
        bool inPv = false;
        for (qsizetype i = 1; i < words.size(); ++i) {
            if (words[i] == "string") break;
            if (words[i] == "currmove" && i + 1 < words.size()) {
                words[i + 1] = UciReferee::fromEngineMove(words[i + 1]);
                ++i;
                continue;
            }
            if (words[i] == "pv") {
                inPv = true;
                continue;
            }
            if (inPv) words[i] = UciReferee::fromEngineMove(words[i]);
        }
        return words.join(' ');
    }
    return line;
}

QByteArray unescape(const QString& text) {
    QByteArray out;
    const QByteArray in = text.toUtf8();
    for (qsizetype i = 0; i < in.size(); ++i) {
        if (in[i] == '\\' && i + 1 < in.size()) {
            const char next = in[++i];
            out += next == 'r' ? '\r' : next == 'n' ? '\n' : next;
        } else {
            out += in[i];
        }
    }
    return out;
}

const QString kVariant = QStringLiteral("setoption name UCI_Variant value xiangqi");

class Shim {
public:
    Shim(QCoreApplication& app, const QString& program) : app_(app), trace_(qEnvironmentVariableIsSet("PELVARO_UCI_SHIM_TRACE")) {
        const pid_t parent = ::getpid();
        // The engine dies with the shim, however the shim ends.
        engine_.setChildProcessModifier([parent] {
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            if (::getppid() != parent) ::_exit(1);
        });
        QObject::connect(&engine_, &QProcess::readyReadStandardOutput, [this] { fromEngineChunk(); });
        QObject::connect(&engine_, &QProcess::readyReadStandardError,
                         [this] { writeAll(2, engine_.readAllStandardError()); });
        QObject::connect(&engine_, &QProcess::finished, [this](int code, QProcess::ExitStatus status) {
            fromEngineChunk();
            app_.exit(stopping_ ? 0 : (status == QProcess::CrashExit ? 1 : code));
        });
        engine_.start(program, {});
        ok_ = engine_.waitForStarted(5000);
        if (ok_) forward(kVariant);
    }
    bool ok() const { return ok_; }

    void fromClient(const QByteArray& bytes) {
        in_ += bytes;
        qsizetype nl;
        while ((nl = in_.indexOf('\n')) >= 0) {
            const QString line = QString::fromUtf8(in_.left(nl)).trimmed();
            in_.remove(0, nl + 1);
            if (line.isEmpty()) continue;
            if (line == "quit") return shutdown();
            if (line.startsWith("shim-write ")) {
                const QStringList chunks = line.mid(11).split('|');
                for (qsizetype i = 0; i < chunks.size(); ++i) {
                    if (i > 0) ::usleep(50000);
                    writeAll(1, unescape(chunks[i]));
                }
                continue;
            }
            const QString translated = toEngine(line);
            if (!translated.isEmpty()) forward(translated);
            // fairy-stockfish's "uci" puts it back to chess.
            if (line == "uci") forward(kVariant);
        }
    }

    void shutdown() {
        if (stopping_) return;
        stopping_ = true;
        if (engine_.state() != QProcess::NotRunning) {
            engine_.write("quit\n");
            if (!engine_.waitForFinished(1000)) {
                engine_.kill();
                engine_.waitForFinished(1000);
            }
        }
        app_.exit(0);
    }

private:
    void forward(const QString& line) {
        if (trace_) writeAll(2, "> " + line.toUtf8() + '\n');
        engine_.write(line.toUtf8() + '\n');
    }

    void fromEngineChunk() {
        out_ += engine_.readAllStandardOutput();
        qsizetype nl;
        while ((nl = out_.indexOf('\n')) >= 0) {
            const QString line = QString::fromUtf8(out_.left(nl)).trimmed();
            out_.remove(0, nl + 1);
            writeAll(1, fromEngine(line).toUtf8() + '\n');
        }
    }

    QCoreApplication& app_;
    QProcess engine_;
    QByteArray in_, out_;
    bool trace_;
    bool ok_ = false;
    bool stopping_ = false;
};

}  // namespace

int main(int argc, char** argv) {
    // A shim killed by a signal in a test leaves no core file behind.
    const rlimit noCore{0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);
    QCoreApplication app(argc, argv);
    const QString program = testenv::findFairyStockfish(testenv::fairyStockfishSearchDirs());
    if (program.isEmpty()) {
        writeAll(1, "info string fairy-stockfish not found\n");
        return 1;
    }
    Shim shim(app, program);
    if (!shim.ok()) {
        writeAll(1, "info string cannot start " + program.toUtf8() + '\n');
        return 1;
    }
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) != 0) return 1;
    QSocketNotifier terminate(signalPipe[0], QSocketNotifier::Read);
    QObject::connect(&terminate, &QSocketNotifier::activated, [&] {
        char byte;
        [[maybe_unused]] auto got = ::read(signalPipe[0], &byte, 1);
        shim.shutdown();
    });
    std::signal(SIGTERM, onTerminate);
    std::signal(SIGINT, onTerminate);

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char buffer[4096];
        const auto n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) return;
        if (n <= 0) {  // end of input
            input.setEnabled(false);
            shim.shutdown();
            return;
        }
        shim.fromClient(QByteArray(buffer, n));
    });
    return app.exec();
}
#endif
