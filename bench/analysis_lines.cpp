// The analysis session on a 1,000-ply route game: first rows and all rows,
// a branch at ply 900 shown, extended and left, and stepping through every
// row, while a 16 ms heartbeat on the UI thread notes its longest wait.
//   analysis_lines
#include "analysis/page/analysis_session.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <cstdio>
#include <random>

using namespace pelvaro;

namespace {

// Files run a to i from column 0, and ranks count up from the bottom while rows count down from
// the top, so row 9, column 4 gives "e0" and row 0, column 0 gives "a9".
QString squareText(BoardSquare s) { return QChar(u'a' + s.col) + QString::number(9 - s.row); }

// A long legal game: random moves that avoid captures of the generals.
QStringList longGame(int plies) {
    // The fixed seed makes each run draw the same numbers, so timings from different runs can be
    // compared. It sits outside the retry loop: seeded inside, a game that ended early would be
    // replayed the same way forever.
    std::mt19937 rng(7);
    QStringList out;
    while (out.size() < plies) {
        out.clear();
        BoardState b;
        for (int guard = 0; out.size() < plies && guard < plies * 3; ++guard) {
            QList<QPair<BoardSquare, BoardSquare>> moves;
            const Side side = b.isRedToMove() ? Side::red : Side::black;
            for (const auto& [sq, piece] : b.pieceEntries())
                if (piece && piece->side == side)
                    for (const BoardSquare& t : b.legalTargetsFor(sq)) moves.append({sq, t});
            // The side to move has no legal move, so the game is over too soon; the outer loop
            // drops it and starts again.
            if (moves.isEmpty()) break;
            const auto m = moves[int(rng() % moves.size())];
            const QString uci = squareText(m.first) + squareText(m.second);
            if (!applyUciMove(b, uci)) break;
            out << uci;
        }
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QStringList game = longGame(1000);
    std::printf("game: %lld plies\n", static_cast<long long>(game.size()));
    QElapsedTimer beat;
    qint64 worstGap = 0;
    QTimer heart;
    heart.setInterval(16);
    QObject::connect(&heart, &QTimer::timeout, [&] {
        // The gap includes the timer's own 16 ms, so a reading of 50 means a tick about 34 ms
        // late. The first tick has nothing to measure from and only starts the clock.
        if (beat.isValid()) worstGap = std::max(worstGap, beat.elapsed());
        beat.restart();
    });
    heart.start();

    AnalysisSession session(analyticArgs(*navigationStateFor("/analytic/xiangqi", QVariantMap{{"movesUci", QVariant(game)}})),
                            {});
    QElapsedTimer clock;
    clock.start();
    qint64 firstRows = -1;
    // Connected before start() so that a change signalled during that call is counted too. Only
    // the first change that brings rows sets the time.
    QObject::connect(&session, &AnalysisSession::changed, [&] {
        if (firstRows < 0 && !session.historyEntries().isEmpty()) firstRows = clock.elapsed();
    });
    session.start();
    while (!session.historyReady()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    const qint64 allRows = clock.elapsed();

    clock.restart();
    // Rows count from 0, so row 899 is the position after 900 plies and game[900] is the move the
    // branch must differ from.
    session.selectRow(899);
    const QString next = game[900];
    QString other;
    {
        BoardState b;
        // This replay runs on the same clock, so the branch time includes it.
        for (int i = 0; i < 900; ++i) applyUciMove(b, game[i]);
        const Side side = b.isRedToMove() ? Side::red : Side::black;
        for (const auto& [sq, piece] : b.pieceEntries())
            if (piece && piece->side == side && other.isEmpty())
                for (const BoardSquare& t : b.legalTargetsFor(sq))
                    if (squareText(sq) + squareText(t) != next) {
                        other = squareText(sq) + squareText(t);
                        break;
                    }
    }
    session.playUci(other);
    // The result is dropped; the call puts the cost of reading the rows inside the measured time.
    session.historyEntries();
    const qint64 branchShown = clock.elapsed();
    clock.restart();
    {
        BoardState b;
        // The branch has left the recorded game, so a reply is looked up on a separate board
        // loaded from the session's position.
        b.loadFromFen(session.board().fen());
        const Side side = b.isRedToMove() ? Side::red : Side::black;
        QString reply;
        for (const auto& [sq, piece] : b.pieceEntries())
            if (piece && piece->side == side && reply.isEmpty())
                for (const BoardSquare& t : b.legalTargetsFor(sq)) {
                    reply = squareText(sq) + squareText(t);
                    break;
                }
        session.playUci(reply);
        session.historyEntries();
    }
    const qint64 extended = clock.elapsed();
    clock.restart();
    session.selectVariation("main");
    session.historyEntries();
    const qint64 left = clock.elapsed();

    clock.restart();
    const int rows = int(session.historyEntries().size());
    for (int r = 0; r < rows; ++r) {
        session.selectRow(r);
        // Lets the heartbeat tick between rows. No events are processed here from the end of
        // loading to this point, so the first tick also shows the three branch steps as one wait.
        QCoreApplication::processEvents();
    }
    const double step = double(clock.elapsed()) / rows;
    std::printf("first rows %lld ms (limit 100)\nall rows %lld ms (limit 2000)\n", static_cast<long long>(firstRows),
                static_cast<long long>(allRows));
    std::printf("branch at 900: shown %lld ms, extended %lld ms, left %lld ms (limit 50 each)\n",
                static_cast<long long>(branchShown), static_cast<long long>(extended), static_cast<long long>(left));
    std::printf("stepping: %.2f ms a row (limit 4)\nworst heartbeat wait %lld ms (limit 50)\n", step,
                static_cast<long long>(worstGap));
    // A time equal to its limit fails, and so does a firstRows still at -1.
    const bool ok = firstRows >= 0 && firstRows < 100 && allRows < 2000 && branchShown < 50 && extended < 50 &&
                    left < 50 && step < 4 && worstGap < 50;
    std::printf("%s\n", ok ? "PASS" : "FAIL");
    return ok ? 0 : 1;
}
