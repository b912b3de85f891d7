// The built-in engine's own position loader and the opening-book probe on
// whatever position it gives. The input is the FEN text the engine is handed.

#include <QString>

#include "book/opening_book.h"
#include "engine/builtin_engine.h"
#include "support/fuzz_support.h"

using namespace pelvaro;
using pelvaro::fuzz::show;

namespace {

void checkBoard(const BuiltinEngine& engine, const std::string& fen) {
    for (int cell = 0; cell < kEngineCells; ++cell) {
        const int piece = engine.pieceAt(cell);
        if (enginePlayable(cell))
            FUZZ_CHECK(piece >= kEmpty && piece <= kBlackGeneral, "cell " + std::to_string(cell) + " from " + show(fen));
        else
            FUZZ_CHECK(piece == kEngineOffBoard, "border cell " + std::to_string(cell) + " overwritten by " + show(fen));
    }
    FUZZ_CHECK(engine.evaluate() == engine.evaluateFromScratch(), "running score differs from " + show(fen));
    FUZZ_CHECK(engine.sideToMove() == 0 || engine.sideToMove() == 1, "side to move from " + show(fen));
}

void checkBookMove(int move, const std::string& fen) {
    if (move == 0) return;
    FUZZ_CHECK(enginePlayable(engineMoveFrom(move)) && enginePlayable(engineMoveTo(move)),
               "book move " + std::to_string(move) + " names no cell, position " + show(fen));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string fen(fuzz::text(data, size));
    // One engine for the process: loading resets every part of the position,
    // and a fresh engine's 10 MB table would dominate each run.
    static BuiltinEngine engine;
    engine.loadFen(QString::fromStdString(fen));
    checkBoard(engine, fen);

    // Book: the first triple of the key, then a weighted draw at both ends of
    // the range.
    const std::int64_t key = engine.bookKey();
    FUZZ_CHECK(key >= 0 && key <= 0x7FFFFFFF, "book key out of range");
    const int first = findBookEntry(key);
    const BookTableView table = openingBookTable();
    if (first >= 0) {
        FUZZ_CHECK(table[static_cast<std::size_t>(first) * 3] == key, "entry of another key");
        FUZZ_CHECK(first == 0 || table[static_cast<std::size_t>(first - 1) * 3] != key, "not the key's first entry");
    }
    for (const std::uint64_t pick : {std::uint64_t{0}, ~std::uint64_t{0}}) {
        const int move = probeOpeningBook(key, table, [pick](std::uint64_t bound) { return pick % bound; });
        FUZZ_CHECK(move == 0 || first >= 0, "book move for a key it lacks, position " + show(fen));
        checkBookMove(move, fen);
    }

    // Every pseudo-legal move made and taken back restores hash and score.
    const std::int32_t hash = engine.hash();
    const int score = engine.evaluate();
    int tried = 0;
    for (const int move : engine.generateMoves(false)) {
        if (++tried > 40) break;
        FUZZ_CHECK(enginePlayable(engineMoveFrom(move)) && enginePlayable(engineMoveTo(move)),
                   "generated move off the board from " + show(fen));
        if (engine.makeMove(move)) engine.unmakeMove();
        FUZZ_CHECK(engine.hash() == hash && engine.evaluate() == score, "make/unmake changed " + show(fen));
    }
    return 0;
}
