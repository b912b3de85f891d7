#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "rules/board.h"

namespace pelvaro {

// One capture a side could make now. Ids are the numbers of "piece_N".
struct ChaseAttack {
    int targetId = 0;
    int attackerId = 0;
    friend bool operator==(const ChaseAttack&, const ChaseAttack&) = default;
};

// One chase of one target: every attacker seen during the chase, and the
// number of consecutive chasing moves.
struct ChaseEntry {
    std::set<int> attackerIds;
    int count = 1;
    friend bool operator==(const ChaseEntry&, const ChaseEntry&) = default;
};

using ChaseMap = std::map<int, ChaseEntry>;  // keyed by the chased piece's id number
using AttackList = std::vector<ChaseAttack>;

// Forbids perpetual chasing and perpetual check: a side may make six
// consecutive chasing moves with one piece against one target (twelve with
// two pieces, eighteen with three, no limit with four or more).
class ChaseTracker {
public:
    AttackList attacksOnRed;    // Black's captures against Red's pieces
    AttackList attacksOnBlack;  // Red's captures against Black's pieces
    ChaseMap blackChases;       // keyed by the Red piece chased
    ChaseMap redChases;         // keyed by the Black piece chased

    // After a move has been applied and the turn has passed; true when all of
    // the mover's chases keep within the limits.
    bool update(const Board& board, const KingSquares& kings, Side mover, bool isHidden, bool isCapture);
    void restore(const ChaseMap& black, const ChaseMap& red, const AttackList& onRed, const AttackList& onBlack);
    void reset();


    // Index 0: attacks on Red's pieces, index 1: on Black's.
    static std::array<AttackList, 2> computeAttacks(const Board& board, const KingSquares& kings, bool isHidden);
    void clearChases();
    static void startChasesAfterCapture(ChaseMap& map, const AttackList& newAttacks);
    static void advanceChases(ChaseMap& map, const AttackList& newAttacks, const AttackList& earlierAttacks);
    static bool withinLimits(const ChaseMap& map);
};

}  // namespace pelvaro
