/*
 * Drives a UCI engine as a child process and turns its text replies into move lists, node counts
 * and scores. The calls block: each query sends a position and a go command, then reads lines
 * until the one that closes the answer. Queries share one output buffer, so an answer has to be
 * read to its end before the next one is asked for. start() comes first, as it launches the engine
 * and selects xiangqi. Moves are renumbered on the way in and out, because the engine counts ranks
 * one higher than the callers do.
 */
#include "uci_referee.h"

#include <QElapsedTimer>
#include <QRegularExpression>

#include "test_env.h"

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace testsupport {

namespace {

// Adds delta to both ranks and keeps files and any suffix: "h2e2" with +1 gives "h3e3", "a10a9"
// with -1 gives "a9a8". The ranks match as \d+ because the engine's top rank has two digits. Text
// that is not a move comes back unchanged.
QString shiftRanks(const QString& move, int delta) {
    static const QRegularExpression re(QStringLiteral("^([a-i])(\\d+)([a-i])(\\d+)(.*)$"));
    const auto m = re.match(move);
    if (!m.hasMatch()) return move;
    return m.captured(1) + QString::number(m.captured(2).toInt() + delta) + m.captured(3) +
           QString::number(m.captured(4).toInt() + delta) + m.captured(5);
}

}  // namespace

UciReferee::UciReferee(const QString& program)
    : program_(program.isEmpty() ? testenv::fairyStockfishPath() : program) {
    process_.setProcessChannelMode(QProcess::SeparateChannels);
}

UciReferee::~UciReferee() {
    if (process_.state() != QProcess::NotRunning) {
        send(QStringLiteral("quit"));
        // An engine that ignores quit for two seconds is killed, and the second wait lets it end
        // before the QProcess member is destroyed.
        if (!process_.waitForFinished(2000)) {
            process_.kill();
            process_.waitForFinished(2000);
        }
    }
}

bool UciReferee::start(QString* error) {
    if (program_.isEmpty()) {
        if (error) *error = QStringLiteral("fairy-stockfish is not installed");
        return false;
    }
#ifdef Q_OS_UNIX
    if (niceness_ > 0) {
        // The modifier runs in the child before the engine's program is loaded, so only the
        // engine's priority drops, not the test's. It captures a copy of the number instead of
        // this object.
        const int niceness = niceness_;
        process_.setChildProcessModifier([niceness] { [[maybe_unused]] int r = ::nice(niceness); });
    }
#endif
    process_.start(program_, {});
    if (!process_.waitForStarted(5000)) {
        if (error) *error = QStringLiteral("cannot start ") + program_ + ": " + process_.errorString();
        return false;
    }
    send(QStringLiteral("uci"));
    // A successful readUntil holds at least the matching line, so an empty list can only mean a
    // timeout or an engine that ended.
    if (readUntil(QStringLiteral("uciok"), 10000).isEmpty()) {
        if (error) *error = QStringLiteral("no uciok from ") + program_;
        return false;
    }
    setOption(QStringLiteral("UCI_Variant"), QStringLiteral("xiangqi"));
    setOption(QStringLiteral("Threads"), QStringLiteral("1"));
    syncReady();
    return true;
}

bool UciReferee::isRunning() const { return process_.state() == QProcess::Running; }

void UciReferee::setOption(const QString& name, const QString& value) {
    send(QStringLiteral("setoption name %1 value %2").arg(name, value));
}

void UciReferee::newGame() {
    // ucinewgame has no reply of its own; the isready exchange is what shows the engine is done
    // with it.
    send(QStringLiteral("ucinewgame"));
    syncReady();
}

void UciReferee::send(const QString& line) {
    process_.write(line.toUtf8() + '\n');
    // write only queues the bytes; waiting here pushes them out without a running event loop.
    process_.waitForBytesWritten(1000);
}

bool UciReferee::readLine(QString* line, int timeoutMs) {
    QElapsedTimer clock;
    clock.start();
    for (;;) {
        // One read may bring several lines or half of one. Complete lines are served from the
        // buffer first, before time or process state is looked at, and a partial line stays until
        // its rest arrives.
        const int nl = buffer_.indexOf('\n');
        if (nl >= 0) {
            *line = QString::fromUtf8(buffer_.left(nl)).trimmed();
            buffer_.remove(0, nl + 1);
            return true;
        }
        const int left = timeoutMs - int(clock.elapsed());
        if (left <= 0 || process_.state() != QProcess::Running) return false;
        if (process_.waitForReadyRead(left)) buffer_ += process_.readAllStandardOutput();
    }
}

QStringList UciReferee::readUntil(const QString& prefix, int timeoutMs) {
    QStringList lines;
    QElapsedTimer clock;
    clock.start();
    QString line;
    // The timeout covers the whole answer: with 10000 ms given and 4000 gone, the next line gets
    // 6000. The floor of 1 still lets buffered lines through once time is up.
    while (readLine(&line, qMax(1, timeoutMs - int(clock.elapsed())))) {
        lines << line;
        if (line.startsWith(prefix)) return lines;
    }
    // Without the closing line the partial answer is dropped, so callers see an empty list.
    return {};
}

void UciReferee::syncReady() {
    send(QStringLiteral("isready"));
    // Reading up to readyok also discards whatever an earlier answer left behind, so the next
    // query starts on its own output.
    readUntil(QStringLiteral("readyok"), 10000);
}

void UciReferee::sendPosition(const QString& fen, const QStringList& moves) {
    QString cmd = QStringLiteral("position fen ") + fen;
    if (!moves.isEmpty()) {
        QStringList theirs;
        for (const QString& m : moves) theirs << toEngineMove(m);
        cmd += QStringLiteral(" moves ") + theirs.join(' ');
    }
    send(cmd);
}

quint64 UciReferee::perft(const QString& fen, int depth, QMap<QString, quint64>* divide,
                          const QStringList& moves) {
    sendPosition(fen, moves);
    send(QStringLiteral("go perft %1").arg(depth));
    const QStringList lines = readUntil(QStringLiteral("Nodes searched"), 600000);
    static const QRegularExpression moveLine(QStringLiteral("^([a-i]\\d+[a-i]\\d+\\S*): (\\d+)$"));
    quint64 total = 0;
    for (const QString& line : lines) {
        const auto m = moveLine.match(line);
        if (m.hasMatch() && divide) divide->insert(fromEngineMove(m.captured(1)), m.captured(2).toULongLong());
        // "Nodes searched: 44" gives 44. After a timeout there are no lines, so the total is 0 and
        // divide is left as it was.
        if (line.startsWith(QLatin1String("Nodes searched"))) total = line.section(':', 1).trimmed().toULongLong();
    }
    syncReady();
    return total;
}

QStringList UciReferee::legalMoves(const QString& fen, const QStringList& moves) {
    QMap<QString, quint64> divide;
    sendPosition(fen, moves);
    // At depth 1 perft prints one line per legal move, so "h3e3: 1" yields "h2e2". The list is
    // empty both when no move exists and when no answer came in time.
    send(QStringLiteral("go perft 1"));
    const QStringList lines = readUntil(QStringLiteral("Nodes searched"), 30000);
    static const QRegularExpression moveLine(QStringLiteral("^([a-i]\\d+[a-i]\\d+\\S*): (\\d+)$"));
    QStringList result;
    for (const QString& line : lines) {
        const auto m = moveLine.match(line);
        if (m.hasMatch()) result << fromEngineMove(m.captured(1));
    }
    syncReady();
    return result;
}

UciReferee::SearchResult UciReferee::search(const QString& fen, const QString& goArgs, int multipv,
                                            const QStringList& moves, int timeoutMs) {
    setOption(QStringLiteral("MultiPV"), QString::number(multipv));
    sendPosition(fen, moves);
    send(QStringLiteral("go ") + goArgs);
    const QStringList lines = readUntil(QStringLiteral("bestmove"), timeoutMs);
    SearchResult result;
    QMap<int, Info> byLine;
    for (const QString& line : lines) {
        if (line.startsWith(QLatin1String("bestmove"))) {
            const QString move = line.section(' ', 1, 1);
            result.bestMove = (move == QLatin1String("(none)") || move.isEmpty()) ? QString() : fromEngineMove(move);
            continue;
        }
        // Info lines without a score, such as plain messages, would otherwise replace a real
        // result.
        if (!line.startsWith(QLatin1String("info ")) || !line.contains(QLatin1String(" score "))) continue;
        const QStringList t = line.split(' ', Qt::SkipEmptyParts);
        Info info;
        for (int i = 1; i < t.size(); ++i) {
            const QString& k = t[i];
            // Steps i onto the value, so the loop does not read it as a keyword; a keyword at the
            // end of the line gives the fallback.
            auto next = [&](qint64 fallback = 0) { return i + 1 < t.size() ? t[++i].toLongLong() : fallback; };
            if (k == QLatin1String("depth")) info.depth = int(next());
            else if (k == QLatin1String("multipv")) info.multipv = int(next(1));
            else if (k == QLatin1String("nodes")) info.nodes = next();
            else if (k == QLatin1String("nps")) info.nps = next();
            else if (k == QLatin1String("time")) info.timeMs = int(next());
            else if (k == QLatin1String("score") && i + 2 < t.size()) {
                // "score cp 35" stores 35 with mate false; "score mate -3" stores -3 with mate
                // true, a distance in moves and not a value to compare with centipawns.
                info.mate = t[i + 1] == QLatin1String("mate");
                info.score = t[i + 2].toInt();
                i += 2;
            } else if (k == QLatin1String("pv")) {
                // The moves run to the end of the line, so this uses up all remaining tokens.
                for (++i; i < t.size(); ++i) info.pv << fromEngineMove(t[i]);
            }
        }
        // Later lines overwrite earlier ones of the same rank, leaving the newest for each; the
        // map's key order then puts result.lines best first.
        byLine[info.multipv] = info;
        result.last = info;
    }
    result.lines = byLine.values();
    // The option stays set in the engine, so it goes back to 1 for whatever is asked next.
    setOption(QStringLiteral("MultiPV"), QStringLiteral("1"));
    return result;
}

QString UciReferee::toEngineMove(const QString& ours) { return shiftRanks(ours, +1); }
QString UciReferee::fromEngineMove(const QString& theirs) { return shiftRanks(theirs, -1); }

}  // namespace testsupport
