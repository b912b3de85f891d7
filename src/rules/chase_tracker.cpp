/*
 * Counts how long a side keeps threatening the same enemy piece. After a move, update() lists the
 * captures open to both sides and compares the mover's with the list kept from the previous call.
 * From the difference it extends, restarts or drops the mover's chase entries, then tests them
 * against the limits. The comparison needs one call per applied move, in playing order, or a
 * restore() of matching state.
 */
#include "rules/chase_tracker.h"

#include <algorithm>

#include "rules/move_generator.h"

namespace pelvaro {
namespace {

using Grouping = std::map<int, std::set<int>>;

Grouping groupByTarget(const AttackList& attacks) {
    Grouping g;
    for (const ChaseAttack& a : attacks) g[a.targetId].insert(a.attackerId);
    return g;
}

// A target absent from the earlier grouping counts as newly attacked. With earlier {3}, now {3, 5}
// gives true because of 5, while {3} gives false: a threat that merely stands is not a new one.
bool hasNewAttacker(const std::set<int>& now, const Grouping& earlier, int target) {
    const auto it = earlier.find(target);
    if (it == earlier.end()) return !now.empty();
    return std::any_of(now.begin(), now.end(), [&](int id) { return !it->second.count(id); });
}

}  // namespace

std::array<AttackList, 2> ChaseTracker::computeAttacks(const Board& board, const KingSquares& kings, bool isHidden) {
    std::array<AttackList, 2> result;
    const MoveGenerator gen(board, kings, isHidden);
    std::vector<Move> moves;
    for (Side side : {Side::red, Side::black}) {
        moves.clear();
        gen.generateInto(side, MoveGenOptions{}, moves);
        for (const Move& m : moves) {
            if (m.flags != Move::kCapture || !m.capturedIdNumber) continue;
            const auto& attacker = board[m.from];
            if (!attacker) continue;
            result[sideIndex(opposite(side))].push_back(ChaseAttack{*m.capturedIdNumber, attacker->idNumber});
        }
    }
    return result;
}

void ChaseTracker::clearChases() {
    redChases.clear();
    blackChases.clear();
}

void ChaseTracker::startChasesAfterCapture(ChaseMap& map, const AttackList& newAttacks) {
    map.clear();
    for (auto& [target, attackers] : groupByTarget(newAttacks)) map[target] = ChaseEntry{attackers, 1};
}

void ChaseTracker::advanceChases(ChaseMap& map, const AttackList& newAttacks, const AttackList& earlierAttacks) {
    Grouping fresh = groupByTarget(newAttacks);
    const Grouping earlier = groupByTarget(earlierAttacks);
    for (auto it = map.begin(); it != map.end();) {
        const auto now = fresh.find(it->first);
        if (now == fresh.end()) {
            it = map.erase(it);
            continue;
        }
        if (hasNewAttacker(now->second, earlier, it->first)) {
            ChaseEntry next = it->second;
            next.attackerIds.insert(now->second.begin(), now->second.end());
            next.count += 1;
            it->second = std::move(next);
        } else {
            // No new attacker: the threat only persisted, so the count falls back to 1 and past
            // attackers are forgotten.
            it->second = ChaseEntry{now->second, 1};
        }
        // Handled targets leave the grouping, so the loop below sees just those without an entry
        // yet.
        fresh.erase(now);
        ++it;
    }
    for (auto& [target, attackers] : fresh) {
        if (hasNewAttacker(attackers, earlier, target)) map[target] = ChaseEntry{attackers, 1};
    }
}

bool ChaseTracker::withinLimits(const ChaseMap& map) {
    for (const auto& [target, entry] : map) {
        const auto n = entry.attackerIds.size();
        // The allowance follows the attackers gathered over the whole chase. One piece at count 7
        // fails, but if a second attacker joined on that seventh move n is 2, and 7 stays below
        // 13.
        if ((n <= 1 && entry.count >= 7) || (n <= 2 && entry.count >= 13) || (n <= 3 && entry.count >= 19)) return false;
    }
    return true;
}

bool ChaseTracker::update(const Board& board, const KingSquares& kings, Side mover, bool isHidden, bool isCapture) {
    if (isCapture) clearChases();
    const AttackList earlierOnRed = attacksOnRed;
    const AttackList earlierOnBlack = attacksOnBlack;
    auto fresh = computeAttacks(board, kings, isHidden);
    const bool red = mover == Side::red;
    ChaseMap& map = red ? redChases : blackChases;
    const AttackList& onOpponent = red ? fresh[1] : fresh[0];
    const AttackList& earlier = red ? earlierOnBlack : earlierOnRed;
    if (isCapture) startChasesAfterCapture(map, onOpponent);
    else advanceChases(map, onOpponent, earlier);
    // Stored before the limits are tested, so a false result still leaves the new lists and chases
    // in place; going back takes restore().
    attacksOnRed = std::move(fresh[0]);
    attacksOnBlack = std::move(fresh[1]);
    return withinLimits(map);
}

void ChaseTracker::restore(const ChaseMap& black, const ChaseMap& red, const AttackList& onRed, const AttackList& onBlack) {
    blackChases = black;
    redChases = red;
    attacksOnRed = onRed;
    attacksOnBlack = onBlack;
}

void ChaseTracker::reset() {
    attacksOnRed.clear();
    attacksOnBlack.clear();
    blackChases.clear();
    redChases.clear();
}

}  // namespace pelvaro
