#include "engine/builtin_engine.h"

#include <algorithm>
#include <bit>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <new>

#include "book/opening_book.h"

namespace pelvaro {

namespace {

constexpr bool playable(int cell) {
    const int row = cell / 11;
    const int col = cell % 11;
    return row >= 2 && row <= 11 && col >= 1 && col <= 9;
}

constexpr std::array<char, 2 * kEngineCells> makeSquareChars() {
    std::array<char, 2 * kEngineCells> chars{};
    for (int cell = 0; cell < kEngineCells; ++cell) {
        if (playable(cell)) {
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

constexpr std::array<std::string_view, kEngineCells> makeSquareNames() {
    std::array<std::string_view, kEngineCells> names{};
    for (int cell = 0; cell < kEngineCells; ++cell) names[cell] = {&kSquareChars[2 * cell], 2};
    return names;
}

// 2 palace, 1 rest of the own half, 0 elsewhere.
constexpr std::array<std::array<std::int8_t, kEngineCells>, 2> makeZones() {
    std::array<std::array<std::int8_t, kEngineCells>, 2> zones{};
    for (int cell = 0; cell < kEngineCells; ++cell) {
        if (!playable(cell)) continue;
        const int rank = 11 - cell / 11;
        const int file = cell % 11 - 1;
        const bool palaceFile = file >= 3 && file <= 5;
        zones[0][cell] = rank <= 4 ? ((palaceFile && rank <= 2) ? 2 : 1) : 0;
        zones[1][cell] = rank >= 5 ? ((palaceFile && rank >= 7) ? 2 : 1) : 0;
    }
    return zones;
}
constexpr auto kZones = makeZones();

// Placement bonuses as Red sees them, rows from rank 9 down to rank 0.
using Placement = std::array<std::array<int, 9>, 10>;
constexpr Placement kSoldierPlacement{{
    {0, 3, 6, 9, 12, 9, 6, 3, 0},
    {18, 36, 56, 80, 120, 80, 56, 36, 18},
    {14, 26, 42, 60, 80, 60, 42, 26, 14},
    {10, 20, 30, 34, 40, 34, 30, 20, 10},
    {6, 12, 18, 18, 20, 18, 18, 12, 6},
    {2, 0, 8, 0, 8, 0, 8, 0, 2},
    {0, 0, -2, 0, 4, 0, -2, 0, 0},
    {0, 0, 0, 0, 0, 0, 0, 0, 0},
    {0, 0, 0, 0, 0, 0, 0, 0, 0},
    {0, 0, 0, 0, 0, 0, 0, 0, 0},
}};
constexpr Placement kHorsePlacement{{
    {4, 8, 16, 12, 4, 12, 16, 8, 4},
    {4, 10, 28, 16, 8, 16, 28, 10, 4},
    {12, 14, 16, 20, 18, 20, 16, 14, 12},
    {8, 24, 18, 24, 20, 24, 18, 24, 8},
    {6, 16, 14, 18, 16, 18, 14, 16, 6},
    {4, 12, 16, 14, 12, 14, 16, 12, 4},
    {2, 6, 8, 6, 10, 6, 8, 6, 2},
    {4, 2, 8, 8, 4, 8, 8, 2, 4},
    {0, 2, 4, 4, -2, 4, 4, 2, 0},
    {0, -4, 0, 0, 0, 0, 0, -4, 0},
}};
constexpr Placement kCannonPlacement{{
    {6, 4, 0, -10, -12, -10, 0, 4, 6},
    {2, 2, 0, -4, -14, -4, 0, 2, 2},
    {2, 2, 0, -10, -8, -10, 0, 2, 2},
    {0, 0, -2, 4, 10, 4, -2, 0, 0},
    {0, 0, 0, 2, 8, 2, 0, 0, 0},
    {-2, 0, 4, 2, 6, 2, 4, 0, -2},
    {0, 0, 0, 2, 4, 2, 0, 0, 0},
    {4, 0, 8, 6, 10, 6, 8, 0, 4},
    {0, 2, 4, 6, 6, 6, 4, 2, 0},
    {0, 0, 2, 6, 6, 6, 2, 0, 0},
}};
constexpr Placement kChariotPlacement{{
    {14, 14, 12, 18, 16, 18, 12, 14, 14},
    {16, 20, 18, 24, 26, 24, 18, 20, 16},
    {12, 12, 12, 18, 18, 18, 12, 12, 12},
    {12, 18, 16, 22, 22, 22, 16, 18, 12},
    {12, 14, 12, 18, 18, 18, 12, 14, 12},
    {12, 16, 14, 20, 20, 20, 14, 16, 12},
    {6, 10, 8, 14, 14, 14, 8, 10, 6},
    {4, 8, 6, 14, 12, 14, 6, 8, 4},
    {8, 4, 8, 16, 8, 16, 8, 4, 8},
    {-2, 10, 6, 14, 12, 14, 6, 10, -2},
}};

constexpr std::array<int, 8> kPieceValue{0, 30, 120, 120, 270, 285, 600, 6000};

// Value plus placement of every code on every cell, from Red's point of view.
constexpr std::array<std::array<int, kEngineCells>, 16> makePieceSquare() {
    std::array<std::array<int, kEngineCells>, 16> table{};
    for (int code = 1; code <= 14; ++code) {
        const int kind = code > 7 ? code - 7 : code;
        const Placement* placement = kind == 1   ? &kSoldierPlacement
                                     : kind == 4 ? &kHorsePlacement
                                     : kind == 5 ? &kCannonPlacement
                                     : kind == 6 ? &kChariotPlacement
                                                 : nullptr;
        for (int cell = 0; cell < kEngineCells; ++cell) {
            if (!playable(cell)) continue;
            const int row = cell / 11;
            const int file = cell % 11 - 1;
            if (code <= 7) {
                table[code][cell] = kPieceValue[kind] + (placement ? (*placement)[row - 2][file] : 0);
            } else {
                const int mirroredRow = 13 - row;
                table[code][cell] = -kPieceValue[kind] - (placement ? (*placement)[mirroredRow - 2][file] : 0);
            }
        }
    }
    return table;
}
constexpr auto kPieceSquare = makePieceSquare();

// 0 Red, 1 Black, 2 neither (empty, off board).
constexpr std::array<int, 16> kColour{2, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 2};

constexpr std::array<std::array<int, 16>, 16> makeCaptureOrder() {
    std::array<std::array<int, 16>, 16> table{};
    for (int attacker = 1; attacker <= 14; ++attacker)
        for (int victim = 1; victim <= 14; ++victim)
            if (kColour[attacker] != kColour[victim]) {
                const int attackerRank = (attacker > 7 ? attacker - 7 : attacker) - 1;
                const int victimRank = (victim > 7 ? victim - 7 : victim) - 1;
                table[attacker][victim] = 100 * (victimRank + 1) + (6 - attackerRank);
            }
    return table;
}
constexpr auto kCaptureOrder = makeCaptureOrder();

constexpr std::array<int, 4> kFutilityMargin{0, 30, 270, 285};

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

std::int64_t nowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

constexpr std::uint16_t squarePair(int move) { return static_cast<std::uint16_t>(move & 0xFFFF); }

}  // namespace

const std::array<std::string_view, kEngineCells> engineSquareNames = makeSquareNames();

QString engineMoveText(int move) {
    const int from = engineMoveFrom(move);
    const int to = engineMoveTo(move);
    if (from >= kEngineCells || to >= kEngineCells)
        throw std::out_of_range("move code names no board cell: " + std::to_string(move));
    const std::string_view a = engineSquareNames[from];
    const std::string_view b = engineSquareNames[to];
    return QString::fromLatin1(a.data(), 2) + QString::fromLatin1(b.data(), 2);
}

// ---- Zobrist keys --------------------------------------------------------

ZobristKeys::ZobristKeys() {
    for (auto& k : keys) k = next();
    sideKey = next();
}

std::int32_t ZobristKeys::next() {
    // xorshift32 whose right shift is arithmetic on the signed state.
    std::int32_t x = state;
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
    if (sideToMove == 0) h ^= sideKey;
    return h;
}

// ---- Board ---------------------------------------------------------------

void BuiltinEngine::FreeDeleter::operator()(TranspositionEntry* p) const { std::free(p); }

BuiltinEngine::BuiltinEngine() {
    // calloc hands back zero pages lazily, so a fresh 10 MB table costs
    // only what the search touches.
    auto* table = static_cast<TranspositionEntry*>(std::calloc(kTranspositionEntries, sizeof(TranspositionEntry)));
    if (!table) throw std::bad_alloc();
    transpositionTable_.reset(table);
    moveLists_ = std::make_unique<std::array<ScoredMove, kMaxMoves>[]>(kEngineMaxPly);
    undoStack_.reserve(256);
    cells_.fill(kEngineOffBoard);
    for (int cell = 0; cell < kEngineCells; ++cell) board_[cell] = 0;
}

BuiltinEngine::~BuiltinEngine() = default;

void BuiltinEngine::reset() {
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

void BuiltinEngine::setCell(int cell, int code) {
    board_[cell] = static_cast<std::int8_t>(code);
    occupancy_[kColour[code]][cell >> 6] |= std::uint64_t{1} << (cell & 63);
    material_ += kPieceSquare[code][cell];
}

void BuiltinEngine::clearCell(int cell) {
    const int code = board_[cell];
    occupancy_[kColour[code]][cell >> 6] &= ~(std::uint64_t{1} << (cell & 63));
    material_ -= kPieceSquare[code][cell];
    board_[cell] = 0;
}

void BuiltinEngine::loadFen(const QString& fen) {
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
            if (c == '/') {
                ++j;
                if (j >= length) break;
                c = placement[j];
            }
            ++j;
            const int cell = row * 11 + col;
            if (c >= '0' && c <= '9') {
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
    if (fields.size() >= 2) sideToMove_ = fields[1] == QLatin1String("b") ? 1 : 0;
    if (fields.size() >= 5) {
        bool ok = false;
        const qlonglong clock = fields[4].toLongLong(&ok);
        halfmoveClock_ = ok ? static_cast<int>(clock) : 0;
    }
    hash_ = zobrist_.hashPosition(board_, sideToMove_);
}

int BuiltinEngine::evaluateFromScratch() const {
    int sum = 0;
    for (int cell = 0; cell < kEngineCells; ++cell) {
        const int p = board_[cell];
        if (p != 0 && p != kEngineOffBoard) sum += kPieceSquare[p][cell];
    }
    return sideToMove_ == 0 ? sum : -sum;
}

// ---- Moves ---------------------------------------------------------------

int BuiltinEngine::generateInto(int* out, bool capturesOnly) const {
    const int side = sideToMove_;
    const std::int8_t* b = board_;
    int n = 0;
    auto add = [&](int from, int to, int piece) {
        const int target = b[to];
        if (target != 0) {
            if (kColour[target] != (side ^ 1)) return;
            out[n++] = makeEngineMove(from, to, piece, target);
        } else if (!capturesOnly) {
            out[n++] = makeEngineMove(from, to, piece, 0);
        }
    };
    const auto& zone = kZones[side];
    for (int word = 0; word < 3; ++word) {
        std::uint64_t bits = occupancy_[side][word];
        while (bits) {
            const int from = word * 64 + std::countr_zero(bits);
            bits &= bits - 1;
            const int piece = b[from];
            switch (side == 0 ? piece : piece - 7) {
                case kRedSoldier: {
                    const int forward = side == 0 ? -11 : 11;
                    if (b[from + forward] != kEngineOffBoard) add(from, from + forward, piece);
                    if (zone[from] == 0) {
                        if (b[from - 1] != kEngineOffBoard) add(from, from - 1, piece);
                        if (b[from + 1] != kEngineOffBoard) add(from, from + 1, piece);
                    }
                    break;
                }
                case kRedAdvisor:
                    for (int step : {-12, -10, 10, 12})
                        if (zone[from + step] == 2) add(from, from + step, piece);
                    break;
                case kRedElephant: {
                    static constexpr int targets[4] = {-24, -20, 20, 24};
                    static constexpr int eyes[4] = {-12, -10, 10, 12};
                    for (int k = 0; k < 4; ++k) {
                        const int to = from + targets[k];
                        if (to < 0 || to >= kEngineCells) continue;
                        if (zone[to] != 0 && b[from + eyes[k]] == 0) add(from, to, piece);
                    }
                    break;
                }
                case kRedHorse: {
                    static constexpr int legs[4] = {-1, 1, -11, 11};
                    static constexpr int jumps[4][2] = {{-13, 9}, {-9, 13}, {-23, -21}, {21, 23}};
                    for (int k = 0; k < 4; ++k) {
                        if (b[from + legs[k]] != 0) continue;
                        for (int t = 0; t < 2; ++t) {
                            const int to = from + jumps[k][t];
                            if (b[to] != kEngineOffBoard) add(from, to, piece);
                        }
                    }
                    break;
                }
                case kRedCannon:
                    for (int dir : {-1, 1, -11, 11}) {
                        int to = from + dir;
                        while (b[to] == 0) {
                            if (!capturesOnly) out[n++] = makeEngineMove(from, to, piece, 0);
                            to += dir;
                        }
                        if (b[to] == kEngineOffBoard) continue;
                        to += dir;
                        while (b[to] == 0) to += dir;
                        if (kColour[b[to]] == (side ^ 1)) out[n++] = makeEngineMove(from, to, piece, b[to]);
                    }
                    break;
                case kRedChariot:
                    for (int dir : {-1, 1, -11, 11}) {
                        int to = from + dir;
                        while (b[to] == 0) {
                            if (!capturesOnly) out[n++] = makeEngineMove(from, to, piece, 0);
                            to += dir;
                        }
                        if (kColour[b[to]] == (side ^ 1)) out[n++] = makeEngineMove(from, to, piece, b[to]);
                    }
                    break;
                case kRedGeneral:
                    for (int step : {-1, 1, -11, 11})
                        if (zone[from + step] == 2) add(from, from + step, piece);
                    break;
                default:
                    break;
            }
        }
    }
    return n;
}

std::vector<int> BuiltinEngine::generateMoves(bool capturesOnly) const {
    int buffer[kMaxMoves];
    const int n = generateInto(buffer, capturesOnly);
    return {buffer, buffer + n};
}

bool BuiltinEngine::makeMove(int move) {
    const int from = engineMoveFrom(move);
    const int to = engineMoveTo(move);
    const int piece = engineMovePiece(move);
    const int captured = engineMoveCaptured(move);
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
    if (piece == kRedGeneral || piece == kBlackGeneral) kingCells_[mover] = to;
    sideToMove_ ^= 1;
    hash_ ^= zobrist_.sideKey;
    ++ply_;
    if (isSquareAttacked(kingCells_[mover], sideToMove_)) {
        unmakeMove();
        return false;
    }
    return true;
}

void BuiltinEngine::unmakeMove() {
    if (undoStack_.empty()) return;
    const EngineUndo undo = undoStack_.back();
    undoStack_.pop_back();
    const int move = undo.move;
    const int from = engineMoveFrom(move);
    const int to = engineMoveTo(move);
    const int piece = engineMovePiece(move);
    clearCell(to);
    setCell(from, piece);
    if (engineMoveIsCapture(move)) setCell(to, engineMoveCaptured(move));
    sideToMove_ ^= 1;
    if (piece == kRedGeneral || piece == kBlackGeneral) kingCells_[sideToMove_] = from;
    halfmoveClock_ = undo.halfmoveClock;
    hash_ = undo.hash;
    --ply_;
}

void BuiltinEngine::makeNullMove() {
    undoStack_.push_back({0, hash_, halfmoveClock_});
    halfmoveClock_ = 0;
    sideToMove_ ^= 1;
    hash_ ^= zobrist_.sideKey;
}

void BuiltinEngine::unmakeNullMove() {
    if (undoStack_.empty()) return;
    const EngineUndo undo = undoStack_.back();
    undoStack_.pop_back();
    halfmoveClock_ = undo.halfmoveClock;
    hash_ = undo.hash;
    sideToMove_ ^= 1;
}

int BuiltinEngine::isSquareAttacked(int cell, int side) const {
    const std::int8_t* b = board_;
    const int offset = side == 0 ? 0 : 7;
    const int horse = kRedHorse + offset;
    const int chariot = kRedChariot + offset;
    const int cannon = kRedCannon + offset;
    const int general = kRedGeneral + offset;
    const int soldier = kRedSoldier + offset;

    if (b[cell - 12] == 0 && (b[cell - 23] == horse || b[cell - 13] == horse)) return 1;
    if (b[cell - 10] == 0 && (b[cell - 21] == horse || b[cell - 9] == horse)) return 1;
    if (b[cell + 10] == 0 && (b[cell + 21] == horse || b[cell + 9] == horse)) return 1;
    if (b[cell + 12] == 0 && (b[cell + 13] == horse || b[cell + 23] == horse)) return 1;

    for (int dir : {-1, 1, -11, 11}) {
        int c = cell + dir;
        while (b[c] == 0) c += dir;
        if (b[c] == kEngineOffBoard) continue;
        if (b[c] == chariot || b[c] == general) return 1;
        c += dir;
        while (b[c] == 0) c += dir;
        if (b[c] == cannon) return 1;
    }

    const int behind = side == 0 ? 11 : -11;
    if (b[cell + behind] == soldier || b[cell - 1] == soldier || b[cell + 1] == soldier) return 1;
    return 0;
}

// ---- Search --------------------------------------------------------------

void BuiltinEngine::setExcludedRootMoves(const QStringList& moves) {
    excludedRootSquares_.clear();
    for (const QString& text : moves) {
        if (text.size() != 4) continue;
        int from = -1;
        int to = -1;
        for (int cell = 0; cell < kEngineCells; ++cell) {
            if (!playable(cell)) continue;
            const std::string_view name = engineSquareNames[cell];
            if (text[0] == QLatin1Char(name[0]) && text[1] == QLatin1Char(name[1])) from = cell;
            if (text[2] == QLatin1Char(name[0]) && text[3] == QLatin1Char(name[1])) to = cell;
        }
        if (from >= 0 && to >= 0) excludedRootSquares_.push_back(static_cast<std::uint16_t>(from | (to << 8)));
    }
}

void BuiltinEngine::validateForSearch() const {
    // Without these the board's border cannot hold every lookup of the search.
    if (board_[kingCells_[0]] != kRedGeneral) throw EngineError("position has no Red general");
    if (board_[kingCells_[1]] != kBlackGeneral) throw EngineError("position has no Black general");
    for (int cell : {engineCell(0, 9), engineCell(8, 0)}) {
        const int p = board_[cell];
        if (p == kRedElephant || p == kBlackElephant)
            throw EngineError("an elephant stands on " + std::string(engineSquareNames[cell]) +
                              ", a square no elephant can reach");
    }
}

std::int64_t BuiltinEngine::elapsedMs() const { return nowMs() - startMs_; }

void BuiltinEngine::clearSearchTables() {
    nodes_ = 0;
    ply_ = 0;
    pvTable_.fill(0);
    pvLength_.fill(0);
    killers_.fill(0);
    history_.fill(0);
}

const TranspositionEntry& BuiltinEngine::transpositionSlot() const {
    return transpositionTable_[static_cast<std::uint32_t>(hash_ & 0x7FFFFFFF) % kTranspositionEntries];
}

void BuiltinEngine::storeTransposition(int score, int move, int depth, int bound) {
    if (score < -48000) score -= ply_;
    if (score > 48000) score += ply_;
    TranspositionEntry& e =
        transpositionTable_[static_cast<std::uint32_t>(hash_ & 0x7FFFFFFF) % kTranspositionEntries];
    e.key = hash_;
    e.score = score;
    e.bound = static_cast<std::uint8_t>(bound);
    e.depth = static_cast<std::uint8_t>(std::clamp(depth, 0, 255));
    e.move = squarePair(move);
}

bool BuiltinEngine::stopNow() {
    if (timeLimitMs_ > 0 && elapsedMs() >= timeLimitMs_) return true;
    return stopCheck_ && stopCheck_();
}

int BuiltinEngine::search(int maxDepth, std::int64_t timeLimitMs) {
    startMs_ = nowMs();
    maxDepth_ = maxDepth;
    timeLimitMs_ = timeLimitMs;
    stopped_ = false;
    completedDepth_ = 0;
    nodesVisited_ = 0;
    validateForSearch();

    if (bookEnabled_) {
        const int bookMove = probeOpeningBook(bookKey());
        if (bookMove != 0) {
            // A book move must be one of ours, legal here, and not refused by the caller.
            int moves[kMaxMoves];
            const int n = generateInto(moves, false);
            const bool generated = std::find(moves, moves + n, bookMove) != moves + n;
            const bool excluded = std::find(excludedRootSquares_.begin(), excludedRootSquares_.end(),
                                            squarePair(bookMove)) != excludedRootSquares_.end();
            if (generated && !excluded && makeMove(bookMove)) {
                unmakeMove();
                return bookMove;
            }
        }
    }

    clearSearchTables();
    int result = 0;
    for (int d = 1; d <= maxDepth_; ++d) {
        if (stopNow()) {
            stopped_ = true;
            break;
        }
        followPv_ = true;
        pvSearch(-50000, 50000, d, 0);
        if (stopped_) break;
        if (pvTable_[0] != 0) result = pvTable_[0];
        completedDepth_ = d;
    }
    return result;
}

int BuiltinEngine::scoreMoves(ScoredMove* out, bool capturesOnly) const {
    int codes[kMaxMoves];
    const int n = generateInto(codes, capturesOnly);
    const int killer1 = killers_[ply_];
    const int killer2 = killers_[ply_ + 64];
    for (int i = 0; i < n; ++i) {
        const int m = codes[i];
        int score;
        if (engineMoveIsCapture(m))
            score = 10000 + kCaptureOrder[engineMovePiece(m)][engineMoveCaptured(m)];
        else if (m == killer1)
            score = 9000;
        else if (m == killer2)
            score = 8000;
        else
            score = history_[engineMovePiece(m) * kEngineCells + engineMoveTo(m)];
        out[i] = {m, score};
    }
    return n;
}

void BuiltinEngine::markHashAndPvMoves(ScoredMove* moves, int count, int hashMove16) {
    if (hashMove16 != 0) {
        for (int i = 0; i < count; ++i)
            if (squarePair(moves[i].move) == hashMove16) {
                moves[i].score = 30000;
                return;
            }
    }
    if (ply_ > 0 && followPv_) {
        followPv_ = false;
        const int pvMove = pvTable_[ply_];
        for (int i = 0; i < count; ++i)
            if (moves[i].move == pvMove) {
                moves[i].score = 20000;
                followPv_ = true;
                break;
            }
    }
}

namespace {
inline void selectBest(ScoredMove* moves, int i, int count) {
    for (int j = i + 1; j < count; ++j)
        if (moves[j].score > moves[i].score) std::swap(moves[i], moves[j]);
}
}  // namespace

int BuiltinEngine::pvSearch(int alpha, int beta, int depth, int nullAllowed) {
    ++nodesVisited_;
    if (ply_ >= 63) return evaluate();
    pvLength_[ply_] = ply_;
    const bool pvNode = beta - alpha > 1;

    const TranspositionEntry& entry = transpositionSlot();
    int hashMove = 0;
    if (entry.key == hash_) {
        hashMove = entry.move;
        if (entry.depth >= depth) {
            int s = entry.score;
            if (s < -48000) s += ply_;
            if (s > 48000) s -= ply_;
            bool hit = false;
            int value = 0;
            if (entry.bound == 0) {
                hit = true;
                value = s;
            } else if (entry.bound == 1 && s <= alpha) {
                hit = true;
                value = alpha;
            } else if (entry.bound == 2 && s >= beta) {
                hit = true;
                value = beta;
            }
            if (hit && ply_ > 0 && !pvNode) return value;
        }
    }

    if (nodes_ % 256 == 0 && stopNow()) {
        stopped_ = true;
        return alpha;
    }
    if (stopped_) return alpha;
    if (halfmoveClock_ >= 120) return 0;
    if (depth <= 0) {
        ++nodes_;
        return quiescence(alpha, beta);
    }

    alpha = std::max(alpha, -49000);
    beta = std::min(beta, 48999);
    if (alpha >= beta) return alpha;

    const int other = sideToMove_ ^ 1;
    const bool inCheck = isSquareAttacked(kingCells_[sideToMove_], other);
    const int newDepth = inCheck ? depth + 1 : depth;

    bool futile = false;
    if (!inCheck && !pvNode) {
        const int e = evaluate();
        if (newDepth < 3 && e - 30 * newDepth >= beta) return e - 30 * newDepth;
        if (nullAllowed == 1 && ply_ > 0 && newDepth > 2 && e >= beta) {
            makeNullMove();
            const int s = -pvSearch(-beta, -beta + 1, newDepth - 3, 0);
            unmakeNullMove();
            if (s >= beta) return beta;
        }
        futile = newDepth < 4 && alpha > -48000 && alpha < 48000 && e + kFutilityMargin[newDepth] <= alpha;
    }

    ScoredMove* moves = moveLists_[ply_].data();
    int count = scoreMoves(moves, false);
    if (ply_ == 0 && !excludedRootSquares_.empty()) {
        int kept = 0;
        for (int i = 0; i < count; ++i)
            if (std::find(excludedRootSquares_.begin(), excludedRootSquares_.end(), squarePair(moves[i].move)) ==
                excludedRootSquares_.end())
                moves[kept++] = moves[i];
        count = kept;
    }
    markHashAndPvMoves(moves, count, hashMove);

    int bestMove = hashMove;
    int bound = 1;
    int legal = 0;
    int searched = 0;
    for (int i = 0; i < count; ++i) {
        selectBest(moves, i, count);
        const int m = moves[i].move;
        if (!makeMove(m)) continue;
        ++legal;
        const bool capture = engineMoveIsCapture(m);
        if (futile && searched > 0 && !capture && !isSquareAttacked(kingCells_[sideToMove_], sideToMove_ ^ 1)) {
            unmakeMove();
            continue;
        }
        int s;
        if (searched == 0) {
            s = -pvSearch(-beta, -alpha, newDepth - 1, 1);
        } else {
            if (!pvNode && searched >= 4 && newDepth >= 3 && !inCheck && !capture)
                s = -pvSearch(-alpha - 1, -alpha, newDepth - 2, 1);
            else
                s = alpha + 1;
            if (s > alpha) {
                s = -pvSearch(-alpha - 1, -alpha, newDepth - 1, 1);
                if (s > alpha && s < beta) s = -pvSearch(-beta, -alpha, newDepth - 1, 1);
            }
        }
        unmakeMove();
        ++searched;
        if (s > alpha) {
            if (ply_ < 63) {
                const int row = ply_ * 64;
                pvTable_[row + ply_] = m;
                for (int j = ply_ + 1; j < pvLength_[ply_ + 1] && j < 64; ++j)
                    pvTable_[row + j] = pvTable_[(ply_ + 1) * 64 + j];
                pvLength_[ply_] = pvLength_[ply_ + 1];
            }
            if (!capture) history_[engineMovePiece(m) * kEngineCells + engineMoveTo(m)] += newDepth;
            if (s >= beta) {
                storeTransposition(beta, m, newDepth, 2);
                if (!capture) {
                    killers_[ply_ + 64] = killers_[ply_];
                    killers_[ply_] = m;
                }
                return beta;
            }
            alpha = s;
            bestMove = m;
            bound = 0;
        }
    }
    if (legal == 0) return ply_ - 49000;
    storeTransposition(alpha, bestMove, newDepth, bound);
    return alpha;
}

int BuiltinEngine::quiescence(int alpha, int beta) {
    ++nodesVisited_;
    if (ply_ >= 63) return evaluate();
    pvLength_[ply_] = ply_;
    ++nodes_;
    const int e = evaluate();
    if (e >= beta) return beta;
    if (e > alpha) alpha = e;

    ScoredMove* moves = moveLists_[ply_].data();
    const int count = scoreMoves(moves, true);
    markHashAndPvMoves(moves, count, 0);
    for (int i = 0; i < count; ++i) {
        selectBest(moves, i, count);
        const int m = moves[i].move;
        if (!makeMove(m)) continue;
        const int s = -quiescence(-beta, -alpha);
        unmakeMove();
        if (s > alpha) {
            if (ply_ < 63) {
                const int row = ply_ * 64;
                pvTable_[row + ply_] = m;
                for (int j = ply_ + 1; j < pvLength_[ply_ + 1] && j < 64; ++j)
                    pvTable_[row + j] = pvTable_[(ply_ + 1) * 64 + j];
                pvLength_[ply_] = pvLength_[ply_ + 1];
            }
            if (s >= beta) return beta;
            alpha = s;
        }
    }
    return alpha;
}

}  // namespace pelvaro
