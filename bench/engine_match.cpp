// Plays the built-in engine against fairy-stockfish at a fixed time per move
// and prints the score. Games come in pairs from the same book exit with the
// colours swapped; the rules layer judges every move and the result (mate or
// stalemate loses, the draw rules draw, a game still going at the ply limit
// is a draw). A move the rules refuse is excluded and the side searches
// again, up to three tries; a side left without an accepted move loses.
//
// Usage: engine_match [--games 20] [--movetime 200] [--plies 300]

#include <cstdio>
#include <optional>

#include <QCoreApplication>
#include <QStringList>

#include "book/opening_book.h"
#include "engine/builtin_engine.h"
#include "rules/position.h"
#include "uci_referee.h"

using namespace pelvaro;

namespace {

std::optional<std::pair<int, int>> squaresOf(const QString& text) {
    if (text.size() != 4) return std::nullopt;
    auto square = [](QChar file, QChar rank) { return (9 - (rank.unicode() - '0')) * 16 + (file.unicode() - 'a'); };
    return std::make_pair(square(text[0], text[1]), square(text[2], text[3]));
}

bool play(Position& position, const QString& text) {
    const auto squares = squaresOf(text);
    return squares && position.makeMoveBySquares(squares->first, squares->second);
}

QString fenOf(const Position& position) { return QString::fromStdString(position.toFen()); }

// Random book line from the start position, as the built-in engine would play it.
QStringList bookLine() {
    BuiltinEngine engine;
    engine.loadFen(QString::fromLatin1(kStandardStartFen));
    QStringList line;
    for (int move = probeOpeningBook(engine.bookKey()); move != 0 && line.size() < 40;
         move = probeOpeningBook(engine.bookKey())) {
        if (!engine.makeMove(move)) break;
        line << engineMoveText(move);
    }
    return line;
}

QString builtInMove(Position& position, int movetimeMs, const QStringList& refused) {
    BuiltinEngine engine;
    engine.loadFen(fenOf(position));
    engine.setExcludedRootMoves(refused);
    const int move = engine.search(kEngineMaxPly, movetimeMs);
    return move ? engineMoveText(move) : QString();
}

QString referenceMove(testsupport::UciReferee& referee, Position& position, int movetimeMs,
                      const QStringList& refused) {
    QString go = QString("movetime %1").arg(movetimeMs);
    if (!refused.isEmpty()) {
        go += " searchmoves";
        for (const Move& m : position.legalMovesWith({.applyChaseRule = true})) {
            const QString text = QString::fromStdString(m.coordinateText());
            if (!refused.contains(text)) go += ' ' + testsupport::UciReferee::toEngineMove(text);
        }
    }
    return referee.search(fenOf(position), go).bestMove;
}

// +1 the built-in engine won, -1 lost, 0 draw.
int playGame(testsupport::UciReferee& referee, const QStringList& opening, bool builtInIsRed, int movetimeMs,
             int plyLimit, QString* reason) {
    Position position;
    position.loadFen(kStandardStartFen);
    for (const QString& text : opening)
        if (!play(position, text)) break;
    referee.newGame();
    for (int ply = int(opening.size()); ply < plyLimit; ++ply) {
        const bool redToMove = position.sideToMove() == Side::red;
        const bool builtInToMove = redToMove == builtInIsRed;
        if (position.isCheckmate() || position.isStalemate()) {
            *reason = position.isCheckmate() ? "mate" : "stalemate";
            return builtInToMove ? -1 : 1;
        }
        if (position.status().isDrawByRule()) {
            *reason = "draw rule";
            return 0;
        }
        QStringList refused;
        bool moved = false;
        for (int attempt = 0; attempt < 3 && !moved; ++attempt) {
            const QString move = builtInToMove ? builtInMove(position, movetimeMs, refused)
                                               : referenceMove(referee, position, movetimeMs, refused);
            if (move.isEmpty()) break;
            moved = play(position, move);
            if (!moved) refused << move;
        }
        if (!moved) {
            *reason = "no accepted move";
            return builtInToMove ? -1 : 1;
        }
    }
    *reason = "ply limit";
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    int games = 20;
    int movetime = 200;
    int plies = 300;
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == "--games") games = args[i + 1].toInt();
        else if (args[i] == "--movetime") movetime = args[i + 1].toInt();
        else if (args[i] == "--plies") plies = args[i + 1].toInt();
    }

    testsupport::UciReferee referee;
    QString error;
    if (!referee.start(&error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 1;
    }

    int wins = 0, draws = 0, losses = 0;
    QStringList opening;
    for (int game = 0; game < games; ++game) {
        if (game % 2 == 0) opening = bookLine();
        const bool builtInIsRed = game % 2 == 0;
        QString reason;
        const int result = playGame(referee, opening, builtInIsRed, movetime, plies, &reason);
        (result > 0 ? wins : result < 0 ? losses : draws)++;
        std::printf("game %2d  built-in %s  %s (%s)  after %lld book plies\n", game + 1,
                    builtInIsRed ? "Red  " : "Black", result > 0 ? "win " : result < 0 ? "loss" : "draw",
                    qPrintable(reason), static_cast<long long>(opening.size()));
        std::fflush(stdout);
    }
    std::printf("built-in vs fairy-stockfish at %d ms/move: +%d =%d -%d, score %.1f/%d\n", movetime, wins, draws,
                losses, wins + 0.5 * draws, games);
    return 0;
}
