/*
 * Keeps the chosen game type, tab and period, and fills two boards from a repository that answers
 * through callbacks. A load raises its loading flag, copies the current choices, asks for the
 * board and, once that succeeds, for the player's own place, then stores the two together. Serial
 * numbers and a comparison with the current choices sort out late replies, and a weak pointer to
 * alive_ stops replies that outlive the object. Listeners learn of new state through changed().
 */
#include "leaderboard/leaderboard_state.h"

#include "core/app_localizations.h"

namespace pelvaro {

// The text goes to the repository as a query argument and is matched by periodFromCode, so it
// stays untranslated.
QString periodQueryText(BestMovesPeriod period) {
    switch (period) {
    case BestMovesPeriod::day: return QStringLiteral("day");
    case BestMovesPeriod::week: return QStringLiteral("week");
    case BestMovesPeriod::month: return QStringLiteral("month");
    }
    return QStringLiteral("week");
}

// Qt's translation tools take the source text from the marked comment beside the id, so the two
// must stay together.
QString periodLabel(BestMovesPeriod period) {
    switch (period) {
    case BestMovesPeriod::day: return /*% "Day" */ qtTrId("leaderboard_day");
    case BestMovesPeriod::week: return /*% "Week" */ qtTrId("leaderboard_week");
    case BestMovesPeriod::month: return /*% "Month" */ qtTrId("leaderboard_month");
    }
    return {};
}

QString periodNoun(BestMovesPeriod period) {
    switch (period) {
    case BestMovesPeriod::day: return /*% "day" */ qtTrId("leaderboard_day_2");
    case BestMovesPeriod::week: return /*% "week" */ qtTrId("leaderboard_week_2");
    case BestMovesPeriod::month: return /*% "month" */ qtTrId("leaderboard_month_2");
    }
    return {};
}

BestMovesPeriod periodFromCode(const QString& code, BestMovesPeriod fallback) {
    // Exact, case-sensitive match: "month" gives month, "Month" gives the fallback. A period left
    // out of this list could not be found.
    for (BestMovesPeriod p : {BestMovesPeriod::day, BestMovesPeriod::week, BestMovesPeriod::month})
        if (periodQueryText(p) == code) return p;
    return fallback;
}

int leaderboardGameTypeId(GameKind kind) { return kind == GameKind::xiangqi_hidden ? 3 : 2; }

// Loads nothing itself; the loading flags begin true, so the state reads as loading until start()
// has run.
LeaderboardState::LeaderboardState(std::function<std::shared_ptr<LeaderboardRepository>()> repository,
                                   std::function<void()> click, QObject* parent)
    : QObject(parent), repository_(std::move(repository)), click_(std::move(click)) {}

// Expires the weak pointers held by pending callbacks, so a late reply returns before it touches
// this object.
LeaderboardState::~LeaderboardState() { alive_.reset(); }

void LeaderboardState::start() {
    loadEloLeaderboard();
    loadBestMoves();
}

void LeaderboardState::selectGameType(GameKind kind) {
    if (kind == gameType_) return;
    gameType_ = kind;
    emit changed();
    loadEloLeaderboard();
    loadBestMoves();
}

void LeaderboardState::selectTab(LeaderboardTab tab) {
    if (tab == tab_) return;
    if (click_) click_();
    tab_ = tab;
    emit changed();
}

void LeaderboardState::selectPeriod(BestMovesPeriod period) {
    if (period == period_) return;
    if (click_) click_();
    period_ = period;
    emit changed();
    loadBestMoves();
}

void LeaderboardState::loadEloLeaderboard() {
    eloLoading_ = true;
    eloError_.reset();
    emit changed();
    // Two quick loads take serials 1 and 2; when load 1 ends it finds 2 here and leaves the flag
    // raised for load 2.
    const int serial = ++eloSerial_;
    const GameKind kind = gameType_;
    const int id = leaderboardGameTypeId(kind);
    std::shared_ptr<LeaderboardRepository> repo = repository_ ? repository_() : nullptr;
    std::weak_ptr<bool> alive = alive_;
    auto finish = [this, alive, serial] {
        if (alive.expired()) return;
        // Only the newest load ends the spinner; an older one ending later changes nothing.
        if (serial == eloSerial_) eloLoading_ = false;
        emit changed();
    };
    if (!repo) {
        eloError_ = QStringLiteral("Leaderboard unavailable");
        finish();
        return;
    }
    repo->getEloLeaderboard(id, [this, alive, repo, id, kind, serial, finish](BoardReply<EloLeaderboard> board) {
        if (alive.expired()) return;
        if (!board.ok()) {
            if (serial == eloSerial_) eloError_ = board.error;
            finish();
            return;
        }
        // The board travels inside this callback and is stored only with the place, so a new board
        // never stands beside an older place.
        repo->getMyEloRank(id, [this, alive, board, kind, serial, finish](BoardReply<std::optional<EloRankEntry>> mine) {
            if (alive.expired()) return;
            // A board asked for another game type than the one now chosen is dropped.
            if (kind == gameType_ && serial == eloSerial_) {
                eloBoard_ = board.value;
                // A successful reply may itself hold no place. A failed one is stored as no place
                // too, and the board still appears without an error.
                myEloRank_ = mine.ok() ? *mine.value : std::nullopt;
            }
            finish();
        });
    });
}

void LeaderboardState::loadBestMoves() {
    bestLoading_ = true;
    bestError_.reset();
    emit changed();
    const int serial = ++bestSerial_;
    const GameKind kind = gameType_;
    const BestMovesPeriod period = period_;
    const int id = leaderboardGameTypeId(kind);
    const QString code = periodQueryText(period);
    std::shared_ptr<LeaderboardRepository> repo = repository_ ? repository_() : nullptr;
    std::weak_ptr<bool> alive = alive_;
    auto finish = [this, alive, serial] {
        if (alive.expired()) return;
        if (serial == bestSerial_) bestLoading_ = false;
        emit changed();
    };
    if (!repo) {
        bestError_ = QStringLiteral("Leaderboard unavailable");
        finish();
        return;
    }
    repo->getBestMoves(id, code, [this, alive, repo, id, code, kind, period, serial, finish](BoardReply<BestMovesLeaderboard> board) {
        if (alive.expired()) return;
        if (!board.ok()) {
            if (serial == bestSerial_) bestError_ = board.error;
            finish();
            return;
        }
        // Uses the copied id and code, so the place belongs to the same period as the board even
        // if the choice has changed meanwhile.
        repo->getMyBestMovesRank(id, code, [this, alive, board, kind, period, finish](BoardReply<std::optional<MyBestMovesRank>> mine) {
            if (alive.expired()) return;
            // Stored only while the game type and period it was asked for are still chosen.
            if (kind == gameType_ && period == period_) {
                bestBoard_ = board.value;
                myBest_ = mine.ok() ? *mine.value : std::nullopt;
            }
            finish();
        });
    });
}

}  // namespace pelvaro

#include "moc_leaderboard_state.cpp"
