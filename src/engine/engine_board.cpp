/*
 * Keeps the built-in engine's position and changes it move by move. loadFen resets the board and
 * fills it from text; makeMove and unmakeMove then work as a pair around a stack of undo records.
 * All piece changes after a reset go through setCell and clearCell, which keep cells, occupancy
 * bits and the material sum in step, while the hash is updated separately by the callers. A move
 * code carries its own piece and captured piece, so it must have been built for the position it is
 * played on.
 */
#include "engine/engine_board.h"

#include <string>

#include <QStringList>

#include "engine/engine_eval.h"
#include "engine/engine_movegen.h"

namespace pelvaro {

namespace {

// Two characters per cell, counted from the padded grid: cell 23 is row 2, column 1 and gives
// "a9"; cell 130 is row 11, column 9 and gives "i0".
constexpr std::array<char, 2 * kEngineCells> makeSquareChars() {
    std::array<char, 2 * kEngineCells> chars{};
    for (int cell = 0; cell < kEngineCells; ++cell) {
        if (enginePlayable(cell)) {
            chars[2 * cell] = static_cast<char>('a' + cell % 11 - 1);
            chars[2 * cell + 1] = static_cast<char>('0' + 11 - cell / 11);
        } else {
            chars[2 * cell] = 'x';
            chars[2 * cell + 1] = 'x';
        }
    }
    return chars;
}
constexpr auto kSquareChars = makeSquareChars();

// The views point into kSquareChars, which has static storage, so they stay valid for the whole
// run.
constexpr std::array<std::string_view, kEngineCells> makeSquareNames() {
    std::array<std::string_view, kEngineCells> names{};
    for (int cell = 0; cell < kEngineCells; ++cell) names[cell] = {&kSquareChars[2 * cell], 2};
    return names;
}

// Elephants and horses have two accepted letters each. 0 means no piece, which loadFen treats as
// one empty column.
int pieceForLetter(char c) {
    switch (c) {
        case 'P': return kRedSoldier;
        case 'A': return kRedAdvisor;
        case 'B': case 'E': return kRedElephant;
        case 'N': case 'H': return kRedHorse;
        case 'C': return kRedCannon;
        case 'R': return kRedChariot;
        case 'K': return kRedGeneral;
        case 'p': return kBlackSoldier;
        case 'a': return kBlackAdvisor;
        case 'b': case 'e': return kBlackElephant;
        case 'n': case 'h': return kBlackHorse;
        case 'c': return kBlackCannon;
        case 'r': return kBlackChariot;
        case 'k': return kBlackGeneral;
        default: return 0;
    }
}

}  // namespace

const std::array<std::string_view, kEngineCells> engineSquareNames = makeSquareNames();

QString engineMoveText(int move) {
    const int from = engineMoveFrom(move);
    const int to = engineMoveTo(move);
    // A square byte can hold up to 255 but the board has 154 cells, so the check must come before
    // the table lookups. From 23 to 34 reads "a9a8".
    if (from >= kEngineCells || to >= kEngineCells)
        throw std::out_of_range("move code names no board cell: " + std::to_string(move));
    const std::string_view a = engineSquareNames[from];
    const std::string_view b = engineSquareNames[to];
    return QString::fromLatin1(a.data(), 2) + QString::fromLatin1(b.data(), 2);
}

// ---- Zobrist keys --------------------------------------------------------

ZobristKeys::ZobristKeys() {
    // The draw order fixes every key: the piece keys first, then the side key.
    for (auto& k : keys) k = next();
    sideKey = next();
}

std::int32_t ZobristKeys::next() {
    // xorshift32 whose right shift is arithmetic on the signed state.
    std::int32_t x = state;
    // The left shifts go through unsigned so that bits pushed out of the top are simply dropped.
    x = static_cast<std::int32_t>(static_cast<std::uint32_t>(x) ^ (static_cast<std::uint32_t>(x) << 13));
    x = x ^ (x >> 17);
    x = static_cast<std::int32_t>(static_cast<std::uint32_t>(x) ^ (static_cast<std::uint32_t>(x) << 5));
    state = x;
    return x;
}

std::int32_t ZobristKeys::hashPosition(const std::int8_t* board, int sideToMove) const {
    std::int32_t h = 0;
    for (int cell = 0; cell < kEngineCells; ++cell) {
        const int p = board[cell];
        if (p != 0 && p != kEngineOffBoard) h ^= key(p, cell);
    }
    // The side key is in the hash when Red is to move; makeMove toggles it, so both ways of
    // reaching a position agree.
    if (sideToMove == 0) h ^= sideKey;
    return h;
}

// ---- Board ---------------------------------------------------------------

EngineBoard::EngineBoard() {
    undoStack_.reserve(256);
    // The padding keeps the off-board code from here on, because reset rewrites only the 154 board
    // cells.
    cells_.fill(kEngineOffBoard);
    for (int cell = 0; cell < kEngineCells; ++cell) board_[cell] = 0;
}

void EngineBoard::reset() {
    for (int cell = 0; cell < kEngineCells; ++cell)
        board_[cell] = engineSquareNames[cell] == "xx" ? kEngineOffBoard : 0;
    sideToMove_ = 0;
    halfmoveClock_ = 0;
    hash_ = 0;
    kingCells_ = {0, 0};
    undoStack_.clear();
    ply_ = 0;
    material_ = 0;
    occupancy_[0] = {};
    occupancy_[1] = {};
    occupancy_[2] = {};
}

// The cell must be empty: an old piece's occupancy bit and material would otherwise stay counted.
// Cell 130 is bit 2 of word 2.
void EngineBoard::setCell(int cell, int code) {
    board_[cell] = static_cast<std::int8_t>(code);
    occupancy_[kEngineColour[code]][cell >> 6] |= std::uint64_t{1} << (cell & 63);
    material_ += kEnginePieceSquare[code][cell];
}

void EngineBoard::clearCell(int cell) {
    // The code is read before the cell is zeroed, since it selects the occupancy row and the
    // amount to subtract.
    const int code = board_[cell];
    occupancy_[kEngineColour[code]][cell >> 6] &= ~(std::uint64_t{1} << (cell & 63));
    material_ -= kEnginePieceSquare[code][cell];
    board_[cell] = 0;
}

void EngineBoard::loadFen(const QString& fen) {
    reset();
    const QStringList fields = fen.split(QLatin1Char(' '));
    const QByteArray placement = fields.value(0).toLatin1();
    const int length = placement.size();
    int j = 0;
    for (int row = 2; row <= 11; ++row) {
        int col = 1;
        while (col <= 9) {
            if (j >= length) break;
            char c = placement[j];
            // A full row ends the inner loop with its slash still unread, so the slash is skipped
            // at the start of the next row.
            if (c == '/') {
                ++j;
                if (j >= length) break;
                c = placement[j];
            }
            ++j;
            const int cell = row * 11 + col;
            if (c >= '0' && c <= '9') {
                // A digit skips that many columns: in "4k4" the first 4 moves col from 1 to 5, the
                // general lands on file e, and the last 4 ends the row at 10.
                col += c - '0';
                continue;
            }
            const int code = pieceForLetter(c);
            if (code != 0) {
                if (board_[cell] != 0) clearCell(cell);
                setCell(cell, code);
                if (code == kRedGeneral) kingCells_[0] = cell;
                if (code == kBlackGeneral) kingCells_[1] = cell;
            }
            ++col;
        }
    }
    // Anything but "b", or no field at all, means Red to move.
    if (fields.size() >= 2) sideToMove_ = fields[1] == QLatin1String("b") ? 1 : 0;
    if (fields.size() >= 5) {
        bool ok = false;
        const qlonglong clock = fields[4].toLongLong(&ok);
        halfmoveClock_ = ok ? static_cast<int>(clock) : 0;
    }
    // Hashed last, because setCell leaves the hash alone and the side to move must be known.
    hash_ = zobrist_.hashPosition(board_, sideToMove_);
}

bool EngineBoard::makeMove(int move) {
    const int from = engineMoveFrom(move);
    const int to = engineMoveTo(move);
    const int piece = engineMovePiece(move);
    const int captured = engineMoveCaptured(move);
    // Saved before anything changes, so that unmakeMove can restore hash and clock instead of
    // recomputing them.
    undoStack_.push_back({move, hash_, halfmoveClock_});
    if (engineMoveIsCapture(move)) {
        clearCell(to);
        halfmoveClock_ = 0;
        hash_ ^= zobrist_.key(captured, to);
    } else {
        if (board_[to] != 0) clearCell(to);
        ++halfmoveClock_;
    }
    clearCell(from);
    setCell(to, piece);
    hash_ ^= zobrist_.key(piece, from) ^ zobrist_.key(piece, to);
    const int mover = sideToMove_;
    // The general's cell must be current before the attack test below, which looks at the mover's
    // general with the opponent already to move.
    if (piece == kRedGeneral || piece == kBlackGeneral) kingCells_[mover] = to;
    sideToMove_ ^= 1;
    hash_ ^= zobrist_.sideKey;
    ++ply_;
    if (engineSquareAttacked(*this, kingCells_[mover], sideToMove_)) {
        // The illegal move is already taken back here, so a caller must not call unmakeMove after
        // false.
        unmakeMove();
        return false;
    }
    return true;
}

void EngineBoard::unmakeMove() {
    if (undoStack_.empty()) return;
    const EngineUndo undo = undoStack_.back();
    undoStack_.pop_back();
    const int move = undo.move;
    const int from = engineMoveFrom(move);
    const int to = engineMoveTo(move);
    const int piece = engineMovePiece(move);
    // The moved piece leaves the target cell before a captured one is put back there, as setCell
    // needs an empty cell.
    clearCell(to);
    setCell(from, piece);
    if (engineMoveIsCapture(move)) setCell(to, engineMoveCaptured(move));
    sideToMove_ ^= 1;
    // The side was flipped back just above, so it indexes the mover again.
    if (piece == kRedGeneral || piece == kBlackGeneral) kingCells_[sideToMove_] = from;
    halfmoveClock_ = undo.halfmoveClock;
    hash_ = undo.hash;
    --ply_;
}

void EngineBoard::makeNullMove() {
    // The record has no real move in it, so it must be taken back by unmakeNullMove, not
    // unmakeMove. The ply count stays as it is.
    undoStack_.push_back({0, hash_, halfmoveClock_});
    halfmoveClock_ = 0;
    sideToMove_ ^= 1;
    hash_ ^= zobrist_.sideKey;
}

void EngineBoard::unmakeNullMove() {
    if (undoStack_.empty()) return;
    const EngineUndo undo = undoStack_.back();
    undoStack_.pop_back();
    halfmoveClock_ = undo.halfmoveClock;
    hash_ = undo.hash;
    sideToMove_ ^= 1;
}

}  // namespace pelvaro
