#include <algorithm>
#include <iterator>
#include <set>
#include <utility>

#include <QRandomGenerator>
#include <QtTest>

#include "engine/builtin_engine.h"
#include "rules/position.h"

using namespace pelvaro;

namespace {

using SquarePairs = std::set<std::pair<int, int>>;

// The rules number squares row * 16 + col (row 0 is rank 9); the engine
// numbers cells of a 14 x 11 board with a two-row, one-column border.
int engineCellOf(int square) { return (rowOf(square) + 2) * 11 + colOf(square) + 1; }
int rulesSquareOf(int cell) { return squareOf(cell / 11 - 2, cell % 11 - 1); }

QString squareText(int square) { return QString::fromStdString(squareName(square)); }

QString pairsText(const SquarePairs& pairs) {
    QStringList texts;
    for (const auto& [from, to] : pairs) texts << squareText(from) + squareText(to);
    return texts.join(' ');
}

SquarePairs rulesMoves(const Position& pos, bool capturesOnly) {
    SquarePairs pairs;
    for (const Move& m : pos.generator().generate(pos.sideToMove()))
        if (!capturesOnly || m.isCapture()) pairs.emplace(m.from, m.to);
    return pairs;
}

// Legal as the search takes them: generated, and accepted by makeMove.
SquarePairs engineMoves(BuiltinEngine& engine, bool capturesOnly) {
    SquarePairs pairs;
    for (int m : engine.generateMoves(capturesOnly)) {
        if (!engine.makeMove(m)) continue;
        engine.unmakeMove();
        pairs.emplace(rulesSquareOf(engineMoveFrom(m)), rulesSquareOf(engineMoveTo(m)));
    }
    return pairs;
}

int engineMoveBySquares(const BuiltinEngine& engine, int from, int to) {
    for (int m : engine.generateMoves(false))
        if (engineMoveFrom(m) == engineCellOf(from) && engineMoveTo(m) == engineCellOf(to)) return m;
    return 0;
}

// Empty when both agree on the position; otherwise what differs.
QString difference(Position& pos, BuiltinEngine& engine) {
    for (bool capturesOnly : {false, true}) {
        const SquarePairs ours = rulesMoves(pos, capturesOnly);
        const SquarePairs theirs = engineMoves(engine, capturesOnly);
        if (ours == theirs) continue;
        SquarePairs onlyRules, onlyEngine;
        std::set_difference(ours.begin(), ours.end(), theirs.begin(), theirs.end(),
                            std::inserter(onlyRules, onlyRules.end()));
        std::set_difference(theirs.begin(), theirs.end(), ours.begin(), ours.end(),
                            std::inserter(onlyEngine, onlyEngine.end()));
        return QStringLiteral("%1: only the rules [%2], only the engine [%3]")
            .arg(capturesOnly ? "captures" : "all moves", pairsText(onlyRules), pairsText(onlyEngine));
    }
    const Side side = pos.sideToMove();
    const int engineSide = side == Side::red ? 0 : 1;
    const bool engineCheck = engine.isSquareAttacked(engine.kingCell(engineSide), engineSide ^ 1) != 0;
    if (pos.generator().isInCheck(side) != engineCheck)
        return QStringLiteral("check: rules %1, engine %2").arg(!engineCheck).arg(engineCheck);
    return {};
}

// Positions with the cases move generators get wrong: pins by facing
// generals, cannon screens, blocked horse legs and elephant eyes, soldiers
// across the river, palace edges.
const char* const kStartPositions[] = {
    kStandardStartFen,
    "rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR b - - 0 1",
    "3k5/9/9/9/4c4/9/9/4N4/9/4K4 w - - 0 1",
    "3ak4/9/9/p8/9/4N4/9/9/4A4/4K4 w - - 0 1",
    "3k5/9/9/9/9/9/9/9/3N5/2B1K4 w - - 0 1",
    "3k5/9/9/2P1P4/9/9/p7p/9/9/4K4 w - - 0 1",
    "4k4/9/4b4/9/9/4C4/9/4C4/9/4K4 b - - 0 1",
    "4k4/9/3N1N3/9/9/9/9/9/9/3K5 b - - 0 1",
    "3akab2/1r7/r1n1b1n2/3Np4/pcp3pcp/7C1/P3P3P/2C3N2/9/1RBAKAB1R w - - 0 14",
    "1rb1ka3/n3a4/c3b4/2R6/4n1p1p/PC2p1BrP/4P1c2/2N4CR/4A4/4KABN1 b - - 5 22",
};

}  // namespace

// The rules' move generator against the built-in engine's, with neither as
// the reference: random games from the start and from positions chosen for
// their traps, the two kept in step move by move. A difference names the
// seed (PELVARO_DIFFERENTIAL_SEED replays it), the game and the position.
class TestMovegenDifferential : public QObject {
    Q_OBJECT

private slots:
    void randomGames() {
        const quint32 baseSeed = qEnvironmentVariableIsSet("PELVARO_DIFFERENTIAL_SEED")
                                     ? quint32(qEnvironmentVariableIntValue("PELVARO_DIFFERENTIAL_SEED"))
                                     : 20240611u;
        constexpr int kGamesPerStart = 12;
        constexpr int kMaxPlies = 150;
        int positions = 0;
        for (int start = 0; start < int(std::size(kStartPositions)); ++start) {
            for (int game = 0; game < kGamesPerStart; ++game) {
                const quint32 seed = baseSeed + quint32(start * kGamesPerStart + game);
                QRandomGenerator rng(seed);
                Position pos;
                QVERIFY(pos.loadFen(kStartPositions[start]));
                BuiltinEngine engine;
                engine.loadFen(QString::fromLatin1(kStartPositions[start]));
                for (int ply = 0; ply < kMaxPlies; ++ply) {
                    ++positions;
                    const QString diff = difference(pos, engine);
                    QVERIFY2(diff.isEmpty(), qPrintable(QStringLiteral("seed %1 (base %2), ply %3, %4: %5")
                                                            .arg(seed)
                                                            .arg(baseSeed)
                                                            .arg(ply)
                                                            .arg(QString::fromStdString(pos.toFen()), diff)));
                    const std::vector<Move> moves = pos.generator().generate(pos.sideToMove());
                    if (moves.empty()) break;
                    // Captures are favoured so that the games open up.
                    std::vector<Move> captures;
                    for (const Move& m : moves)
                        if (m.isCapture()) captures.push_back(m);
                    const auto& pool = !captures.empty() && rng.bounded(3) == 0 ? captures : moves;
                    const Move& m = pool[rng.bounded(quint32(pool.size()))];
                    const int code = engineMoveBySquares(engine, m.from, m.to);
                    QVERIFY(code != 0);
                    QVERIFY(engine.makeMove(code));
                    QVERIFY(pos.makeMove(m, std::nullopt, ChaseBookkeeping::off));
                }
            }
        }
        QVERIFY2(positions >= 10000, qPrintable(QString::number(positions)));
    }
};

QTEST_GUILESS_MAIN(TestMovegenDifferential)
#include "test_movegen_differential.moc"
