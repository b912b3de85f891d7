/*
 * Chooses a move by searching one depth further at a time until the depth limit, the clock or the
 * stop callback ends it. search() checks the position, tries the opening book, clears the tables
 * and calls pvSearch, which hands over to the capture search when depth runs out. Both recurse on
 * the one shared board, so each made move must be unmade before returning. Move lists, killers and
 * best lines are indexed by the board's ply, while the transposition table outlives a single
 * search.
 */
#include "engine/engine_search.h"

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <new>
#include <string>

#include "book/opening_book.h"
#include "engine/engine_eval.h"

namespace pelvaro {

namespace {

// Most valuable victim first, then the least valuable attacker.
constexpr std::array<std::array<int, 16>, 16> makeCaptureOrder() {
    // Piece codes run 1 to 7 for one side and 8 to 14 for the other. Code 1 taking 14 scores 100 *
    // 7 + 6 = 706, and 7 taking 8 scores 100, so the victim outweighs the attacker.
    std::array<std::array<int, 16>, 16> table{};
    for (int attacker = 1; attacker <= 14; ++attacker)
        for (int victim = 1; victim <= 14; ++victim)
            if (kEngineColour[attacker] != kEngineColour[victim]) {
                const int attackerRank = (attacker > 7 ? attacker - 7 : attacker) - 1;
                const int victimRank = (victim > 7 ? victim - 7 : victim) - 1;
                table[attacker][victim] = 100 * (victimRank + 1) + (6 - attackerRank);
            }
    return table;
}
constexpr auto kCaptureOrder = makeCaptureOrder();

// Indexed by remaining depth 1 to 3; entry 0 is not read, because depth 0 goes to the capture
// search.
constexpr std::array<int, 4> kFutilityMargin{0, 30, 270, 285};

std::int64_t nowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

constexpr std::uint16_t squarePair(int move) { return static_cast<std::uint16_t>(move & 0xFFFF); }

}  // namespace

void EngineSearch::FreeDeleter::operator()(TranspositionEntry* p) const { std::free(p); }

EngineSearch::EngineSearch() {
    // calloc hands back zero pages lazily, so a fresh 10 MB table costs
    // only what the search touches.
    auto* table = static_cast<TranspositionEntry*>(std::calloc(kTranspositionEntries, sizeof(TranspositionEntry)));
    if (!table) throw std::bad_alloc();
    transpositionTable_.reset(table);
    // One buffer per ply: a child fills the next one, so the parent's half-sorted list survives
    // the recursion.
    moveLists_ = std::make_unique<std::array<ScoredMove, kEngineMaxMoves>[]>(kEngineMaxPly);
}

EngineSearch::~EngineSearch() = default;

void EngineSearch::setExcludedRootMoves(const QStringList& moves) {
    excludedRootSquares_.clear();
    for (const QString& text : moves) {
        if (text.size() != 4) continue;
        int from = -1;
        int to = -1;
        for (int cell = 0; cell < kEngineCells; ++cell) {
            if (!enginePlayable(cell)) continue;
            const std::string_view name = engineSquareNames[cell];
            if (text[0] == QLatin1Char(name[0]) && text[1] == QLatin1Char(name[1])) from = cell;
            if (text[2] == QLatin1Char(name[0]) && text[3] == QLatin1Char(name[1])) to = cell;
        }
        // Same packing as squarePair: from in the low byte, to in the next. A text naming no
        // playable square left a -1 and is dropped.
        if (from >= 0 && to >= 0) excludedRootSquares_.push_back(static_cast<std::uint16_t>(from | (to << 8)));
    }
}

void EngineSearch::validateForSearch() const {
    // Without these the board's border cannot hold every lookup of the search.
    if (board.pieceAt(board.kingCell(0)) != kRedGeneral) throw EngineError("position has no Red general");
    if (board.pieceAt(board.kingCell(1)) != kBlackGeneral) throw EngineError("position has no Black general");
    // From a corner the two-step offset can leave the array: file 0, rank 9 is cell 23, and 23 -
    // 24 is -1.
    for (int cell : {engineCell(0, 9), engineCell(8, 0)}) {
        const int p = board.pieceAt(cell);
        if (p == kRedElephant || p == kBlackElephant)
            throw EngineError("an elephant stands on " + std::string(engineSquareNames[cell]) +
                              ", a square no elephant can reach");
    }
}

std::int64_t EngineSearch::elapsedMs() const { return nowMs() - startMs_; }

void EngineSearch::clearSearchTables() {
    // The transposition table is kept on purpose of reuse: its entries are matched by position
    // key, whereas the tables below belong to one search's plies.
    nodes_ = 0;
    board.restartPly();
    pvTable_.fill(0);
    pvLength_.fill(0);
    killers_.fill(0);
    history_.fill(0);
}

const TranspositionEntry& EngineSearch::transpositionSlot() const {
    return transpositionTable_[static_cast<std::uint32_t>(board.hash() & 0x7FFFFFFF) % kTranspositionEntries];
}

void EngineSearch::storeTransposition(int score, int move, int depth, int bound) {
    // Mate scores count plies from the root but are stored relative to this node. At ply 4, -48994
    // (mated at ply 6) is stored as -48998; read back at ply 10 it becomes -48988, mated at ply
    // 12.
    if (score < -48000) score -= board.ply();
    if (score > 48000) score += board.ply();
    TranspositionEntry& e =
        transpositionTable_[static_cast<std::uint32_t>(board.hash() & 0x7FFFFFFF) % kTranspositionEntries];
    e.key = board.hash();
    e.score = score;
    e.bound = static_cast<std::uint8_t>(bound);
    e.depth = static_cast<std::uint8_t>(std::clamp(depth, 0, 255));
    e.move = squarePair(move);
}

bool EngineSearch::stopNow() {
    if (timeLimitMs_ > 0 && elapsedMs() >= timeLimitMs_) return true;
    return stopCheck_ && stopCheck_();
}

int EngineSearch::search(int maxDepth, std::int64_t timeLimitMs) {
    startMs_ = nowMs();
    maxDepth_ = maxDepth;
    timeLimitMs_ = timeLimitMs;
    stopped_ = false;
    completedDepth_ = 0;
    nodesVisited_ = 0;
    validateForSearch();

    if (bookEnabled_) {
        const int bookMove = probeOpeningBook(board.bookKey());
        if (bookMove != 0) {
            // A book move must be one of ours, legal here, and not refused by the caller.
            int moves[kEngineMaxMoves];
            const int n = generateEngineMoves(board, moves, false);
            const bool generated = std::find(moves, moves + n, bookMove) != moves + n;
            const bool excluded = std::find(excludedRootSquares_.begin(), excludedRootSquares_.end(),
                                            squarePair(bookMove)) != excludedRootSquares_.end();
            // makeMove serves as the legality test here and is undone at once.
            if (generated && !excluded && board.makeMove(bookMove)) {
                board.unmakeMove();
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
        // A depth cut short has not compared every root move, so the result of the last finished
        // depth stands.
        if (stopped_) break;
        // Still 0 when no root move has raised alpha, as when there is no legal move; the caller
        // then gets 0.
        if (pvTable_[0] != 0) result = pvTable_[0];
        completedDepth_ = d;
    }
    return result;
}

int EngineSearch::scoreMoves(ScoredMove* out, bool capturesOnly) const {
    int codes[kEngineMaxMoves];
    const int n = generateEngineMoves(board, codes, capturesOnly);
    const int killer1 = killers_[board.ply()];
    const int killer2 = killers_[board.ply() + 64];
    for (int i = 0; i < n; ++i) {
        const int m = codes[i];
        int score;
        // Captures land between 10100 and 10706, above the killers at 9000 and 8000.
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

void EngineSearch::markHashAndPvMoves(ScoredMove* moves, int count, int hashMove16) {
    // A hash move found in the list goes first and leaves followPv_ as it was. Otherwise the
    // previous depth's best line is tried, and following it ends at the first ply where its move
    // is not in the list.
    if (hashMove16 != 0) {
        for (int i = 0; i < count; ++i)
            if (squarePair(moves[i].move) == hashMove16) {
                moves[i].score = 30000;
                return;
            }
    }
    if (board.ply() > 0 && followPv_) {
        followPv_ = false;
        const int pvMove = pvTable_[board.ply()];
        for (int i = 0; i < count; ++i)
            if (moves[i].move == pvMove) {
                moves[i].score = 20000;
                followPv_ = true;
                break;
            }
    }
}

namespace {
// One step of a selection sort: a cutoff after two moves saves ordering the rest.
inline void selectBest(ScoredMove* moves, int i, int count) {
    for (int j = i + 1; j < count; ++j)
        if (moves[j].score > moves[i].score) std::swap(moves[i], moves[j]);
}
}  // namespace

// nullAllowed is 0 at the root and right after a passed turn, so two passes cannot follow each
// other.
int EngineSearch::pvSearch(int alpha, int beta, int depth, int nullAllowed) {
    ++nodesVisited_;
    if (board.ply() >= 63) return engineEvaluate(board);
    pvLength_[board.ply()] = board.ply();
    const bool pvNode = beta - alpha > 1;

    const TranspositionEntry& entry = transpositionSlot();
    int hashMove = 0;
    if (entry.key == board.hash()) {
        // Copied now because entry refers into the table, which the recursive calls overwrite. The
        // move helps ordering even when the stored depth is too small for a cutoff.
        hashMove = entry.move;
        if (entry.depth >= depth) {
            int s = entry.score;
            if (s < -48000) s += board.ply();
            if (s > 48000) s -= board.ply();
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
            // Nodes with an open window are searched anyway, so that their best line is rebuilt.
            if (hit && board.ply() > 0 && !pvNode) return value;
        }
    }

    // Asking the clock and the callback at every node would be costly. After a stop the returned
    // alpha only unwinds the recursion; search() ignores this depth.
    if (nodes_ % 256 == 0 && stopNow()) {
        stopped_ = true;
        return alpha;
    }
    if (stopped_) return alpha;
    if (board.halfmoveClock() >= 120) return 0;
    if (depth <= 0) {
        ++nodes_;
        // This node is counted above: the quiescence search continues it.
        return quiescenceFrom(alpha, beta);
    }

    // No score lies outside these limits: mated at ply 0 is -49000, and giving mate at ply 1 is
    // 48999.
    alpha = std::max(alpha, -49000);
    beta = std::min(beta, 48999);
    if (alpha >= beta) return alpha;

    const int other = board.sideToMove() ^ 1;
    const bool inCheck = engineSquareAttacked(board, board.kingCell(board.sideToMove()), other);
    const int newDepth = inCheck ? depth + 1 : depth;

    bool futile = false;
    if (!inCheck && !pvNode) {
        const int e = engineEvaluate(board);
        // With beta 100 and two plies left, an evaluation of 160 returns 160 - 60 = 100 without
        // trying a move.
        if (newDepth < 3 && e - 30 * newDepth >= beta) return e - 30 * newDepth;
        // Passes the turn and searches less deeply; if that still reaches beta, a real move is
        // taken to do so too. Excluded in check, where passing would leave the general to be
        // captured.
        if (nullAllowed == 1 && board.ply() > 0 && newDepth > 2 && e >= beta) {
            board.makeNullMove();
            const int s = -pvSearch(-beta, -beta + 1, newDepth - 3, 0);
            board.unmakeNullMove();
            if (s >= beta) return beta;
        }
        futile = newDepth < 4 && alpha > -48000 && alpha < 48000 && e + kFutilityMargin[newDepth] <= alpha;
    }

    ScoredMove* moves = moveLists_[board.ply()].data();
    int count = scoreMoves(moves, false);
    if (board.ply() == 0 && !excludedRootSquares_.empty()) {
        int kept = 0;
        for (int i = 0; i < count; ++i)
            if (std::find(excludedRootSquares_.begin(), excludedRootSquares_.end(), squarePair(moves[i].move)) ==
                excludedRootSquares_.end())
                moves[kept++] = moves[i];
        count = kept;
    }
    markHashAndPvMoves(moves, count, hashMove);

    // If no move raises alpha, the old hash move is stored again with bound 1, an upper limit.
    int bestMove = hashMove;
    int bound = 1;
    int legal = 0;
    int searched = 0;
    for (int i = 0; i < count; ++i) {
        selectBest(moves, i, count);
        const int m = moves[i].move;
        if (!board.makeMove(m)) continue;
        ++legal;
        const bool capture = engineMoveIsCapture(m);
        // Skipped moves are already counted in legal, so the node is not taken for a mate. The
        // side to move is now the opponent, so this keeps moves that give check.
        if (futile && searched > 0 && !capture &&
            !engineSquareAttacked(board, board.kingCell(board.sideToMove()), board.sideToMove() ^ 1)) {
            board.unmakeMove();
            continue;
        }
        int s;
        if (searched == 0) {
            s = -pvSearch(-beta, -alpha, newDepth - 1, 1);
        } else {
            // With alpha 20 and beta 100, later moves are first asked only whether they beat 20,
            // using the window 20 to 21. A late quiet move at a closed-window node starts one ply
            // shallower and is repeated at full depth if it does; a score strictly inside the
            // window is searched again with the full one.
            if (!pvNode && searched >= 4 && newDepth >= 3 && !inCheck && !capture)
                s = -pvSearch(-alpha - 1, -alpha, newDepth - 2, 1);
            else
                s = alpha + 1;
            if (s > alpha) {
                s = -pvSearch(-alpha - 1, -alpha, newDepth - 1, 1);
                if (s > alpha && s < beta) s = -pvSearch(-beta, -alpha, newDepth - 1, 1);
            }
        }
        board.unmakeMove();
        ++searched;
        if (s > alpha) {
            if (board.ply() < 63) {
                const int row = board.ply() * 64;
                // Each ply owns a row of 64. At ply 2 the move goes to 130, and the child's line
                // from 195 on is copied to 131 on.
                pvTable_[row + board.ply()] = m;
                for (int j = board.ply() + 1; j < pvLength_[board.ply() + 1] && j < 64; ++j)
                    pvTable_[row + j] = pvTable_[(board.ply() + 1) * 64 + j];
                pvLength_[board.ply()] = pvLength_[board.ply() + 1];
            }
            if (!capture) history_[engineMovePiece(m) * kEngineCells + engineMoveTo(m)] += newDepth;
            if (s >= beta) {
                storeTransposition(beta, m, newDepth, 2);
                if (!capture) {
                    killers_[board.ply() + 64] = killers_[board.ply()];
                    killers_[board.ply()] = m;
                }
                return beta;
            }
            alpha = s;
            bestMove = m;
            bound = 0;
        }
    }
    // Having no legal move loses, in check or not. Adding the ply makes a later loss score better:
    // -48997 at ply 3 against -48999 at ply 1.
    if (legal == 0) return board.ply() - 49000;
    storeTransposition(alpha, bestMove, newDepth, bound);
    return alpha;
}

int EngineSearch::quiescence(int alpha, int beta) {
    ++nodesVisited_;
    return quiescenceFrom(alpha, beta);
}

int EngineSearch::quiescenceFrom(int alpha, int beta) {
    if (board.ply() >= 63) return engineEvaluate(board);
    pvLength_[board.ply()] = board.ply();
    ++nodes_;
    const int e = engineEvaluate(board);
    // The side to move may decline every capture, so the evaluation is a floor for the score. With
    // no legal capture the result rests on it, and a mate is not detected here.
    if (e >= beta) return beta;
    if (e > alpha) alpha = e;

    ScoredMove* moves = moveLists_[board.ply()].data();
    const int count = scoreMoves(moves, true);
    markHashAndPvMoves(moves, count, 0);
    for (int i = 0; i < count; ++i) {
        selectBest(moves, i, count);
        const int m = moves[i].move;
        if (!board.makeMove(m)) continue;
        const int s = -quiescence(-beta, -alpha);
        board.unmakeMove();
        if (s > alpha) {
            if (board.ply() < 63) {
                const int row = board.ply() * 64;
                pvTable_[row + board.ply()] = m;
                for (int j = board.ply() + 1; j < pvLength_[board.ply() + 1] && j < 64; ++j)
                    pvTable_[row + j] = pvTable_[(board.ply() + 1) * 64 + j];
                pvLength_[board.ply()] = pvLength_[board.ply() + 1];
            }
            if (s >= beta) return beta;
            alpha = s;
        }
    }
    return alpha;
}

}  // namespace pelvaro
