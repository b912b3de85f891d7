#pragma once

// The rows, own-place cards and good-move header of the leaderboards, and the
// texts they show.

#include "core/theme_tokens.h"
#include "leaderboard/leaderboard_state.h"
#include "shared/widgets/prepared_art.h"

#include <QDateTime>
#include <QWidget>

#include <functional>
#include <optional>

class QLabel;

namespace pelvaro {

// "2025-01-06" -> "06/01"; shorter texts and texts without two hyphens unchanged.
QString formatPeriodDate(const QString& date);
// The time from `now` to the ISO 8601 `resetAt`: "2 days 05 hours", "3 hours 07 minutes",
// "0 hours" once past, "--" when it is no date-time.
QString formatResetCountdown(const QString& resetAt, const QDateTime& now);
// One decimal and "%": 45 -> "45.0%".
QString leaderboardRate(double percent);

QString goodMoveRowStats(const BestMovesEntry& entry);      // "12 Games · 45.3%"
QString eloRowStats(const EloRankEntry& entry);             // "Games: 40 · Wins: 55.0%"
QString ownGoodMoveStats(const MyBestMovesRank& place);     // "Games: 3 · Good Rate: 40.0%"
std::optional<QString> ownGoodMoveHint(const MyBestMovesRank& place);
QString ownPlaceName(const QString& username);               // blank -> "Bạn" / "You"
QString bestMovesHeaderTitle(const BestMovesLeaderboard& board, BestMovesPeriod selected);
QString bestMovesResetLine(const BestMovesLeaderboard& board, BestMovesPeriod selected, const QDateTime& now);
QString bestMovesThresholdLine(const BestMovesLeaderboard& board);

// The colours the leaderboard draws in, from the style and the theme.
struct LeaderboardLook {
    QColor card, cardBorder, own, text, secondary, accent, score, chip, chipText, chipSelected, chipSelectedText;
    // The roles of the chips' texts.
    ThemeToken chipInk = ThemeToken::rankText, chipSelectedInk = ThemeToken::inkOnLight;
    bool dark = false;
    static LeaderboardLook of(const QWidget* widget);
};

// One row of either board, tappable over its whole area.
class LeaderboardRow : public QWidget {
    Q_OBJECT
public:
    LeaderboardRow(const BestMovesEntry& entry, std::function<void()> onTap, QWidget* parent = nullptr);
    LeaderboardRow(const EloRankEntry& entry, std::function<void()> onTap, QWidget* parent = nullptr);
    QString userId() const { return userId_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void build(qint64 rank, const std::optional<QString>& avatar, const QString& userId, const QString& name,
               const std::optional<QString>& country, const QString& stats, const std::optional<QString>& scoreLabel,
               const QString& score);
    QColor fill(const LeaderboardLook& look) const;
    QString userId_;
    std::function<void()> onTap_;
    bool pressed_ = false;
    bool hover_ = false;
    PreparedArt look_;  // the card's ground, kept for every row alike
};

// The signed-in player's place; not tappable.
class OwnPlaceCard : public QWidget {
    Q_OBJECT
public:
    explicit OwnPlaceCard(const MyBestMovesRank& place, QWidget* parent = nullptr);
    explicit OwnPlaceCard(const EloRankEntry& place, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void build(qint64 rank, const std::optional<QString>& avatar, const QString& userId, const QString& name,
               const std::optional<QString>& country, const QString& stats, const std::optional<QString>& hint,
               const QString& scoreLabel, const QString& score);
    PreparedArt look_;
};

// The good-move board's title, period with reset countdown, and entry threshold.
class BestMovesHeader : public QWidget {
    Q_OBJECT
public:
    BestMovesHeader(const BestMovesLeaderboard& board, BestMovesPeriod selected, const QDateTime& now,
                    QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    PreparedArt look_;
};

}  // namespace pelvaro
