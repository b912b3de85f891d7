// The FEN readers: the strict reader, the forced reader (with the hidden
// layout's seventh field), the validator, and the bridge's loads with their
// fallbacks. The first byte picks the game (bit 0: hidden pieces); the rest
// is the FEN text.

#include <QString>

#include "rules/engine_bridge.h"
#include "rules/position.h"
#include "rules/rules_log.h"
#include "support/fuzz_support.h"

using namespace pelvaro;
using pelvaro::fuzz::show;

namespace {

// Every cell off the 9 x 10 board must stay empty: the move generator relies
// on it.
void checkOnBoard(const Position& p, const std::string& fen) {
    for (int sq = 0; sq < kBoardCells; ++sq)
        if (p.board()[sq]) FUZZ_CHECK(onBoard(sq), "piece on cell " + std::to_string(sq) + " from " + show(fen));
    for (Side side : {Side::red, Side::black})
        if (const auto king = p.kingSquares()[side]) FUZZ_CHECK(onBoard(*king), "general square from " + show(fen));
}

bool isStructural(const std::string& message) {
    // What the writer must never produce: wrong field counts, rows, columns,
    // digits or letters. (Counters are written as a forced read took them.)
    for (const char* prefix : {"FEN cờ", "Bàn cờ phải", "Hàng ", "Lỗi định dạng", "Ký tự", "Trường thứ", "Lượt đi",
                               "Vị trí thực tế", "Cờ úp"})
        if (message.rfind(prefix, 0) == 0) return true;
    return false;
}

// Plays the first legal moves and takes them back: the position after undo
// is the one read.
void exerciseMoves(Position& p, const std::string& fen) {
    const std::string before = p.toFen();
    std::vector<Move> moves = p.legalMovesWith({});
    int played = 0;
    for (const Move& move : moves) {
        if (played == 4) break;
        if (!p.makeMove(move)) continue;
        ++played;
        p.undo();
        FUZZ_CHECK(p.toFen() == before, "make/undo changed " + show(before) + " from " + show(fen));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool quiet = [] {
        setRulesLogSink([](const QString&) {});
        return true;
    }();
    (void)quiet;
    if (size < 1) return 0;
    const bool hidden = data[0] & 1;
    const std::string fen(fuzz::text(data + 1, size - 1));

    // Strict: accepted exactly when the validator finds nothing; a refusal
    // always says why.
    Position strict(hidden);
    const std::optional<std::string> problem = strict.validateFen(fen);
    const bool accepted = strict.loadFen(fen);
    FUZZ_CHECK(accepted == !problem, "strict reader and validator disagree on " + show(fen));
    FUZZ_CHECK(accepted != strict.fenError().has_value(), "value and error together, or neither, for " + show(fen));
    if (accepted) {
        checkOnBoard(strict, fen);
        const std::string written = strict.toFen();
        Position again(hidden);
        FUZZ_CHECK(again.loadFen(written), "written " + show(written) + " is refused: " +
                                               again.fenError().value_or("") + " (read from " + show(fen) + ")");
        FUZZ_CHECK(again.toFen() == written, "round trip changed " + show(written));
        exerciseMoves(strict, fen);
    }

    // Forced: a position on the board, which the writer gives back in a form
    // the readers take to the same position.
    Position forced(hidden);
    if (forced.loadFen(fen, true)) {
        FUZZ_CHECK(!forced.fenError(), "forced read gave a value and an error for " + show(fen));
        checkOnBoard(forced, fen);
        const std::string written = forced.toFen();
        if (const auto why = forced.validateFen(written))
            FUZZ_CHECK(!isStructural(*why), "writer gave malformed " + show(written) + ": " + *why);
        Position reread(hidden);
        FUZZ_CHECK(reread.loadFen(written, true), "forced reader refuses its own " + show(written));
        FUZZ_CHECK(reread.toFen() == written, "forced round trip changed " + show(written));
        Position strictReread(hidden);
        if (strictReread.loadFen(written))
            FUZZ_CHECK(strictReread.toFen() == written, "strict reread changed " + show(written));
        exerciseMoves(forced, fen);
    } else {
        FUZZ_CHECK(forced.fenError().has_value(), "forced reader refused " + show(fen) + " without a reason");
    }

    // The bridge: a position or a FenLoadError with a message, never another
    // exception.
    const QString text = QString::fromStdString(fen);
    for (const bool force : {false, true}) {
        EngineBridge bridge(std::make_unique<Position>(hidden));
        try {
            force ? bridge.loadFenForce(text) : bridge.loadFen(text);
            checkOnBoard(bridge.position(), fen);
            (void)bridge.legalMoves({});
        } catch (const FenLoadError& error) {
            FUZZ_CHECK(!error.message().isEmpty(), "empty load error for " + show(fen));
        }
    }
    return 0;
}
