#include "services/player_figures.h"

namespace pelvaro {

std::optional<int> PlayerFigures::rating(GameKind kind) const {
    for (const PlayerRating& r : ratings)
        if (r.gameKind == kind) return r.elo;
    return std::nullopt;
}

std::optional<int> PlayerFigures::rating(GameKind kind, TimeType timeType) const {
    for (const PlayerRating& r : ratings)
        if (r.gameKind == kind && r.timeType == timeType) return r.elo;
    return std::nullopt;
}

PlayerRecord PlayerFigures::record(GameKind kind) const {
    for (const PlayerRecord& r : records)
        if (r.gameKind == kind && !r.timeType) return r;
    PlayerRecord none;
    none.gameKind = kind;
    return none;
}

std::optional<PlayerRecord> PlayerFigures::record(GameKind kind, TimeType timeType) const {
    for (const PlayerRecord& r : records)
        if (r.gameKind == kind && r.timeType == timeType) return r;
    return std::nullopt;
}

}  // namespace pelvaro
