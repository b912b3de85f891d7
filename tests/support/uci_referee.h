#pragma once

#include <QList>
#include <QMap>
#include <QProcess>
#include <QString>
#include <QStringList>

#include "test_env.h"

namespace testsupport {

// Drives the reference engine (fairy-stockfish, variant xiangqi) over UCI.
// Everything it takes and gives uses our square texts: files a-i and ranks
// 0-9 (the engine numbers ranks 1-10), so "h2e2" here is "h3e3" to it.
// FEN piece letters are the same on both sides. Calls block; no event loop
// is needed.
class UciReferee {
public:
    struct Info {
        int multipv = 1;
        int depth = 0;
        qint64 nodes = 0;
        qint64 nps = 0;
        int timeMs = 0;
        bool mate = false;
        int score = 0;  // centipawns, or moves to mate when `mate` (negative: being mated)
        QStringList pv;
    };
    struct SearchResult {
        QString bestMove;  // empty when the side to move has no move
        QList<Info> lines; // last info of each multipv line, by multipv
        Info last;         // last info line with a score
    };

    explicit UciReferee(const QString& program = {});
    ~UciReferee();
    UciReferee(const UciReferee&) = delete;
    UciReferee& operator=(const UciReferee&) = delete;

    // Runs the engine at a lower scheduling priority (Unix nice), so that a
    // busy engine leaves the processor to the program that asks it.
    void setNiceness(int niceness) { niceness_ = niceness; }
    bool start(QString* error = nullptr);
    bool isRunning() const;
    QString program() const { return program_; }
    // For benches that read the engine's processor time from /proc.
    qint64 processId() const { return process_.processId(); }

    void setOption(const QString& name, const QString& value);
    void newGame();

    // Legal moves of the position, in the engine's order.
    QStringList legalMoves(const QString& fen, const QStringList& moves = {});
    // Leaf count to `depth`; `divide` receives the per-move counts.
    quint64 perft(const QString& fen, int depth, QMap<QString, quint64>* divide = nullptr,
                  const QStringList& moves = {});
    // `goArgs` as UCI writes them: "movetime 500", "depth 8", "nodes 100000".
    SearchResult search(const QString& fen, const QString& goArgs, int multipv = 1,
                        const QStringList& moves = {}, int timeoutMs = 120000);

    static QString toEngineMove(const QString& ours);
    static QString fromEngineMove(const QString& theirs);

    // Raw access for anything not covered above.
    void send(const QString& line);
    // Reads lines until one starts with `prefix`; returns every line read,
    // the matching one last. Empty on time-out.
    QStringList readUntil(const QString& prefix, int timeoutMs = 30000);

private:
    void sendPosition(const QString& fen, const QStringList& moves);
    bool readLine(QString* line, int timeoutMs);
    void syncReady();

    QString program_;
    QProcess process_;
    QByteArray buffer_;
    int niceness_ = 0;
};

}  // namespace testsupport

// Starts a referee inside a test function: skips when fairy-stockfish is not
// installed, except under CI, where a missing referee is a failure.
#define START_REFEREE_OR_SKIP(referee)                                             \
    do {                                                                           \
        if (testenv::fairyStockfishPath().isEmpty() && !testenv::runningInCi())    \
            QSKIP("fairy-stockfish is not installed");                             \
        QString refereeError;                                                      \
        QVERIFY2((referee).start(&refereeError), qPrintable(refereeError));        \
    } while (false)

