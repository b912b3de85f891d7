#pragma once

// The leaderboard screen without pixels: the game type, tab and period chosen,
// and both boards with their own places, loaded side by side.

#include "core/enums.h"
#include "core/provider_container.h"
#include "leaderboard/leaderboard_data.h"

#include <QObject>

#include <functional>

namespace pelvaro {

enum class LeaderboardTab { elo, weeklyBestMoves };

// The periods of the good-move board, in their order.
enum class BestMovesPeriod { day, week, month };
QString periodQueryText(BestMovesPeriod period);
QString periodLabel(BestMovesPeriod period);  // "Ngày" / "Day"
QString periodNoun(BestMovesPeriod period);   // "ngày" / "day"
// The period whose query text is `code` exactly, else the fallback.
BestMovesPeriod periodFromCode(const QString& code, BestMovesPeriod fallback);

// 3 for the hidden-piece variant, 2 otherwise.
int leaderboardGameTypeId(GameKind kind);

class LeaderboardState : public QObject {
    Q_OBJECT
public:
    // `repository` is read at the start of each load; `click` plays the click sound.
    LeaderboardState(std::function<std::shared_ptr<LeaderboardRepository>()> repository, std::function<void()> click,
                     QObject* parent = nullptr);
    ~LeaderboardState() override;

    // Starts both loads, the rating board first.
    void start();

    GameKind selectedGameType() const { return gameType_; }
    LeaderboardTab selectedTab() const { return tab_; }
    BestMovesPeriod selectedPeriod() const { return period_; }

    bool eloLoading() const { return eloLoading_; }
    const std::optional<QString>& eloError() const { return eloError_; }
    const std::optional<EloLeaderboard>& eloBoard() const { return eloBoard_; }
    const std::optional<EloRankEntry>& myEloRank() const { return myEloRank_; }
    bool bestMovesLoading() const { return bestLoading_; }
    const std::optional<QString>& bestMovesError() const { return bestError_; }
    const std::optional<BestMovesLeaderboard>& bestMovesBoard() const { return bestBoard_; }
    const std::optional<MyBestMovesRank>& myBestMovesRank() const { return myBest_; }

    void selectGameType(GameKind kind);
    void selectTab(LeaderboardTab tab);
    void selectPeriod(BestMovesPeriod period);
    void loadEloLeaderboard();
    void loadBestMoves();

signals:
    void changed();

private:
    std::function<std::shared_ptr<LeaderboardRepository>()> repository_;
    std::function<void()> click_;
    GameKind gameType_ = GameKind::xiangqi;
    LeaderboardTab tab_ = LeaderboardTab::elo;
    BestMovesPeriod period_ = BestMovesPeriod::week;
    bool eloLoading_ = true;
    std::optional<QString> eloError_;
    std::optional<EloLeaderboard> eloBoard_;
    std::optional<EloRankEntry> myEloRank_;
    bool bestLoading_ = true;
    std::optional<QString> bestError_;
    std::optional<BestMovesLeaderboard> bestBoard_;
    std::optional<MyBestMovesRank> myBest_;
    int eloSerial_ = 0;
    int bestSerial_ = 0;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace pelvaro
