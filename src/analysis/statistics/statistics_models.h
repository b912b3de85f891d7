#pragma once

// The records of the statistics screens and their pure rules: the user
// analysis reply, the moves of one quality class, the period labels, the
// rating chart's axes and the figures of the move-quality panel.

#include "core/enums.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QPointF>
#include <QString>

#include <compare>
#include <optional>

#include <nlohmann/json.hpp>

namespace pelvaro {

using StatsJson = nlohmann::ordered_json;

// Value names are the request's "type" texts.
PELVARO_ENUM(GameType, chess, xiangqi, xiangqi_hidden)
PELVARO_ENUM(TimeControlType, bullet, blitz, rapid)
// In the order of the period menu.
PELVARO_ENUM(AnalyticsRange, today, yesterday, last7Days, last30Days, allTime, custom)

// The key of one statistics view. Unless `filtered`, the period and the time
// control only key the cache and every game counts (the profile's overview);
// filtered, they go with the request (the metrics page). A custom period's
// days are kept as Julian day numbers, 0 when there is none.
struct UserAnalysisQuery {
    GameType gameType = GameType::xiangqi;
    AnalyticsRange range = AnalyticsRange::last30Days;
    TimeControlType timeControl = TimeControlType::rapid;
    bool filtered = false;
    qint64 customStart = 0;
    qint64 customEnd = 0;
    auto operator<=>(const UserAnalysisQuery&) const = default;
};

struct RatingPoint {
    QString label;  // "5/3" for 5 March, else the date text itself
    double elo = 0;
    bool operator==(const RatingPoint&) const = default;
};

struct UserAnalysisStats {
    double winRate = 0;
    double accuracy = 0;
    qint64 currentElo = 0;
    qint64 peakElo = 0;
    qint64 globalRank = 0;
    qint64 draws = 0;
    qint64 losses = 0;
    double moveAccuracy = 0;
    qint64 lastEloChange = 0;
    QList<RatingPoint> ratingProgress;
    qint64 totalGames = 0;
    qint64 wins = 0;
    qint64 totalMoves = 0;
    qint64 blunders = 0;
    qint64 mistakes = 0;
    qint64 brilliantMoves = 0;
    bool operator==(const UserAnalysisStats&) const = default;
};

struct PhaseSkills {
    double opening = 0;
    double middlegame = 0;
    double endgame = 0;
    bool operator==(const PhaseSkills&) const = default;
};

// Thrown by the readers on a reply of the wrong form.
struct StatisticsFormatError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct UserAnalysis {
    UserAnalysisStats stats;
    PhaseSkills phases;
    // A filtered request whose reply did not confirm the filter: the figures
    // cover every game (only the rating line, whose points carry dates, was
    // cut to the period here).
    bool unfiltered = false;
    bool operator==(const UserAnalysis&) const = default;
    // The reply's "data" object; throws StatisticsFormatError.
    static UserAnalysis fromJson(const StatsJson& data);
};

// Lenient numbers: absent, null, other types and texts that do not parse give 0.
qint64 statsInteger(const StatsJson* value);
double statsReal(const StatsJson* value);
// "2024-03-05T08:00:00Z" gives "5/3"; a text that is no date-time stays as it is.
QString ratingPointLabel(const QString& date);
RatingPoint ratingPointFromJson(const StatsJson& point);

// One move of the signed-in player of one quality class.
struct QualityMoveEntry {
    int ply = 0;
    QString moveUci;
    QString fenBefore;
    std::optional<QString> bestMove;
    std::optional<qint64> scoreDiffCp;
    std::optional<QString> phase;
    std::optional<QDateTime> gameStartTime;
    std::optional<QString> gameResult;
    std::optional<QString> opponentName;
    std::optional<QString> playerColor;
};

struct MovesByQualityResult {
    QList<QualityMoveEntry> moves;
    qint64 total = 0;
    bool hasMore = false;
    // The whole reply body; throws StatisticsFormatError.
    static MovesByQualityResult fromJson(const StatsJson& body);
};

// ---- Period and time control ----

struct DateRange {
    QDate start;
    QDate end;
    bool operator==(const DateRange&) const = default;
};

// "Today" … "All Time"; custom: "Custom..." without a stored range, else "Jan 5 - Feb 3".
QString rangeLabel(AnalyticsRange range, const std::optional<DateRange>& custom);
// Chip index to time control: 0 rapid, 1 blitz, 2 bullet, any other rapid.
TimeControlType timeControlForIndex(int index);
// The date-range picker's bounds: 1 January 2020 to today.
QDate firstPickableDate();
// The days a period covers, counted back from `today` (both ends included);
// none for all time and for a custom period without its range.
std::optional<DateRange> periodDays(AnalyticsRange range, const std::optional<DateRange>& custom, const QDate& today);
// The metrics page's key: the choice goes with the request.
UserAnalysisQuery filteredAnalysisQuery(GameType gameType, TimeControlType timeControl, AnalyticsRange range,
                                        const std::optional<DateRange>& custom);

// ---- Rating chart ----

struct RatingAxes {
    QList<QPointF> points;  // (k, elo); (0, 0) and (1, 0) without rating points
    double lo = 0, hi = 0;
    double step = 1;
    double minY = 0, maxY = 0;  // lo - 5 and hi + 5
    double minX = 0, maxX = 1;
};
RatingAxes ratingAxes(const QList<RatingPoint>& points);
// The left label of an axis value, none when it gets no label.
std::optional<QString> leftAxisLabel(const RatingAxes& axes, double value);
// The values the left axis is asked about: minY, the multiples of step from lo, maxY.
QList<double> leftAxisValues(const RatingAxes& axes);
// The bottom label of an axis value, none outside the points.
std::optional<QString> bottomAxisLabel(const QList<RatingPoint>& points, double x);
// The indices of the points a curve of at most `maxPoints` keeps: the first,
// the last, and from each bucket between them the point making the largest
// triangle with its neighbours (the shape survives, the cost of a long stroke
// does not). All of them when there are no more than `maxPoints`.
QList<int> thinnedIndices(const QList<QPointF>& points, int maxPoints);

// ---- Move quality panel ----

// Rounded to the nearest integer, halves away from zero; 0 when total < 1.
int qualityPercent(qint64 count, qint64 totalMoves);
// "87% (412 moves)" / "87% (412 nước đi)".
QString accuracyText(double accuracy, qint64 totalMoves, bool vietnamese);
// "12 (3%)".
QString qualityRowText(qint64 count, qint64 totalMoves);

// ---- Moves by quality ----

// The rules' notation of a move played in the position before it ("C2=5"); a
// move the rules refuse there is shown as sent.
QString moveDisplayText(const QString& fenBefore, const QString& move);
// "+250 cp", "0 cp", "-15 cp".
QString scoreDiffText(qint64 cp);
struct QualityTexts {
    QString title, noun, emptyTitle;
};
// By the exact label ("Mistake", "Blunder", "Brilliant"); others get the generic texts.
QualityTexts qualityTexts(const QString& quality, bool vietnamese);
// Whether an empty list of this quality is good news (no mistakes, no blunders)
// and earns the success check; an empty list of brilliant moves is only "not yet".
bool emptyIsGoodNews(const QString& quality);
// "OPENING" → "Khai cuộc" / "Opening" …; others as they came.
QString phaseLabel(const QString& phase, bool vietnamese);
// Win rate share of the ring, held to 0 … 1.
double ringShare(double winRate);
// A count's share of the bars: 0 when totalGames < 1, held to 0 … 1.
double barShare(qint64 count, qint64 totalGames);
// One decimal, then "%": 57.26 → "57.3%".
QString percentOneDecimal(double value);

}  // namespace pelvaro
