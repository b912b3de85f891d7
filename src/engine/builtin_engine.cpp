/*
 * Puts one object in front of the board, move generator, evaluation and search; the board calls
 * act on the search's own board, so a position loaded or moved to here is the one the search
 * starts from.
 */
#include "engine/builtin_engine.h"

#include "engine/engine_eval.h"
#include "engine/engine_movegen.h"
#include "engine/engine_search.h"

namespace pelvaro {

// board_ refers into the object search_ owns, so search_ has to stay declared first: members are
// initialised in declaration order.
BuiltinEngine::BuiltinEngine() : search_(std::make_unique<EngineSearch>()), board_(search_->board) {}

// Defined here because unique_ptr needs the complete EngineSearch type to delete it.
BuiltinEngine::~BuiltinEngine() = default;

std::vector<int> BuiltinEngine::generateMoves(bool capturesOnly) const {
    int buffer[kEngineMaxMoves];
    const int n = generateEngineMoves(board_, buffer, capturesOnly);
    return {buffer, buffer + n};
}

int BuiltinEngine::isSquareAttacked(int cell, int side) const { return engineSquareAttacked(board_, cell, side); }

int BuiltinEngine::evaluateFromScratch() const { return engineEvaluateFromScratch(board_); }

void BuiltinEngine::setExcludedRootMoves(const QStringList& moves) { search_->setExcludedRootMoves(moves); }

void BuiltinEngine::setStopCheck(std::function<bool()> stopCheck) { search_->setStopCheck(std::move(stopCheck)); }

void BuiltinEngine::setBookEnabled(bool enabled) { search_->setBookEnabled(enabled); }

int BuiltinEngine::search(int maxDepth, std::int64_t timeLimitMs) { return search_->search(maxDepth, timeLimitMs); }

std::int64_t BuiltinEngine::nodes() const { return search_->nodes(); }

std::uint64_t BuiltinEngine::nodesVisited() const { return search_->nodesVisited(); }

int BuiltinEngine::completedDepth() const { return search_->completedDepth(); }

bool BuiltinEngine::stopped() const { return search_->stopped(); }

}  // namespace pelvaro
