/*
 * Turns the statistics replies into plain values and those values into the texts, shares and chart
 * geometry that get drawn. Two reading styles meet here: the overview's figures are forgiving and
 * fall back to 0, while rating points and the list of moves are strict and throw
 * StatisticsFormatError. The period functions turn a chosen range into a label, a span of days or
 * a query. The chart functions build on one another: ratingAxes sets limits and step, and the
 * label functions read them. Apart from constants nothing is shared between calls, so there is no
 * required order beyond passing one result to the next.
 */
#include "analysis/statistics/statistics_models.h"

#include "core/text_translator.h"

#include "core/json_reader.h"
#include "rules/board_state.h"
#include "shared/move_list/move_history_entry.h"

#include <QLocale>

#include <algorithm>
#include <cmath>
#include <limits>

namespace pelvaro {

using namespace strictjson;

namespace {

qint64 clampToInteger(double d) {
    if (!std::isfinite(d)) return 0;
    if (d >= 9.2e18) return std::numeric_limits<qint64>::max();
    if (d <= -9.2e18) return std::numeric_limits<qint64>::min();
    return qint64(std::trunc(d));
}

// Handed to the strict readers as their way to report an error. It never returns, so code after a
// failed check may rely on what was checked.
[[noreturn]] void bad(const std::string& what) { throw StatisticsFormatError(what); }

// The overview's figures are shown whatever the server wrote: a number, a
// fraction cut toward zero, a number written as a text; anything else is none.
constexpr IntegerRule kFigure{.fractions = true, .texts = IntegerRule::Texts::written, .forgiving = true,
                              .saturating = true};
constexpr RealRule kShare{.texts = true, .forgiving = true};
// The move list's ply, held to an int.
constexpr IntegerRule kPly{.lo = std::numeric_limits<int>::min(), .hi = std::numeric_limits<int>::max(),
                           .saturating = true};

std::optional<QDateTime> parseIsoDateTime(const QString& t) {
    // Tries the form with milliseconds first, then the one without; a text that fits neither gives
    // none and not an error.
    for (auto format : {Qt::ISODateWithMs, Qt::ISODate}) {
        const QDateTime d = QDateTime::fromString(t.trimmed(), format);
        if (d.isValid()) return d;
    }
    return std::nullopt;
}

// Halves go away from zero: 2.5 becomes 3 and -2.5 becomes -3. Non-finite values come out as 0
// through clampToInteger.
qint64 roundHalfAway(double v) { return clampToInteger(std::round(v)); }

}  // namespace

// A null pointer and a value that cannot be read as a figure both give 0.
qint64 statsInteger(const StatsJson* value) { return value ? integerOf(*value, "figure", kFigure).value_or(0) : 0; }

double statsReal(const StatsJson* value) { return value ? realOf(*value, "figure", kShare).value_or(0.0) : 0.0; }

QString ratingPointLabel(const QString& date) {
    // A date such as 2024-03-05T10:00:00 becomes 5/3, with no leading zeros and no year. The day
    // is the one written in the text, with no conversion to local time. A text that is not a date
    // serves as the label unchanged.
    const auto d = parseIsoDateTime(date);
    if (!d) return date;
    return QString::number(d->date().day()) + u'/' + QString::number(d->date().month());
}

RatingPoint ratingPointFromJson(const StatsJson& point) {
    if (!point.is_object()) bad("a rating point is not an object");
    const QString date = requiredText(point, {"date"}, bad);
    // Unlike the overview's figures, a point without a rating is refused: a made-up 0 would drag
    // the whole chart's scale down.
    const auto elo = real(point, {"elo"}, bad);
    if (!elo) missing({"elo"}, bad);
    return {ratingPointLabel(date), *elo};
}

UserAnalysis UserAnalysis::fromJson(const StatsJson& data) {
    if (!data.is_object()) bad("\"data\" is not an object");
    const StatsJson& basic = fields(object(data, {"basic_stats"}, bad));
    const StatsJson& elo = fields(object(data, {"elo_info"}, bad));
    const StatsJson& phases = fields(object(data, {"skills_by_phase"}, bad));
    const StatsJson& quality = fields(object(data, {"move_quality"}, bad));
    QList<RatingPoint> progress;
    // No list means an empty progress, but one malformed point in it rejects the whole reply.
    if (const StatsJson* list = strictjson::list(data, {"rating_progress"}, bad)) {
        progress.reserve(qsizetype(list->size()));
        for (const StatsJson& p : *list) progress.append(ratingPointFromJson(p));
    }

    UserAnalysis a;
    UserAnalysisStats& s = a.stats;
    // The move_quality section wins when it carries the field, and basic_stats is asked only when
    // it does not. The test is on the field, not its value, so an accuracy of 0 there is kept.
    s.accuracy = field(quality, {"accuracy"}) ? real(quality, {"accuracy"}, kShare).value_or(0.0) : real(basic, {"accuracy"}, kShare).value_or(0.0);
    s.moveAccuracy = s.accuracy;
    // Here the preference is the other way round: basic_stats first, then move_quality.
    s.totalMoves = field(basic, {"total_moves"}) ? integer(basic, {"total_moves"}, kFigure).value_or(0) : integer(quality, {"total_moves"}, kFigure).value_or(0);
    // Without a usable total, the moves are counted from the quality classes: 1 brilliant, 20 good
    // and 3 mistakes give 24. The total is the divisor in qualityPercent, which would otherwise
    // show 0% in every row.
    if (s.totalMoves == 0)
        for (const char* key : {"brilliant", "best_move", "excellent", "good", "accurate", "inaccuracy", "mistake",
                                "blunder", "missed_win"})
            s.totalMoves += integer(quality, {key}, kFigure).value_or(0);
    s.winRate = real(basic, {"win_rate"}, kShare).value_or(0.0);
    s.currentElo = integer(elo, {"current"}, kFigure).value_or(0);
    s.peakElo = integer(elo, {"peak"}, kFigure).value_or(0);
    s.globalRank = integer(elo, {"global_rank"}, kFigure).value_or(0);
    s.draws = integer(basic, {"draws"}, kFigure).value_or(0);
    s.losses = integer(basic, {"losses"}, kFigure).value_or(0);
    s.lastEloChange = integer(elo, {"last_diff"}, kFigure).value_or(0);
    s.ratingProgress = std::move(progress);
    s.totalGames = integer(basic, {"total_games"}, kFigure).value_or(0);
    s.wins = integer(basic, {"wins"}, kFigure).value_or(0);
    s.blunders = integer(quality, {"blunder"}, kFigure).value_or(0);
    s.mistakes = integer(quality, {"mistake"}, kFigure).value_or(0);
    s.brilliantMoves = integer(quality, {"brilliant"}, kFigure).value_or(0);
    a.phases.opening = real(phases, {"opening"}, kShare).value_or(0.0);
    a.phases.middlegame = real(phases, {"middlegame"}, kShare).value_or(0.0);
    a.phases.endgame = real(phases, {"endgame"}, kShare).value_or(0.0);
    return a;
}

MovesByQualityResult MovesByQualityResult::fromJson(const StatsJson& body) {
    if (!body.is_object()) bad("the reply is not an object");
    // The envelope is strict: data, its moves and its quality must be there, though an empty moves
    // list is fine. Fields read into a void cast are checked for their form and then dropped.
    const StatsJson* data = object(body, {"data"}, bad);
    if (!data) missing({"data"}, bad);
    const StatsJson* moves = list(*data, {"moves"}, bad);
    if (!moves) missing({"moves"}, bad);
    (void)requiredText(*data, {"quality"}, bad);
    MovesByQualityResult r;
    r.moves.reserve(qsizetype(moves->size()));
    for (const StatsJson& m : *moves) {
        if (!m.is_object()) bad("a move is not an object");
        QualityMoveEntry e;
        (void)requiredText(m, {"game_id"}, bad);
        // kPly already holds the value to the range of int, so the narrowing loses nothing.
        e.ply = int(requiredInteger(m, {"ply"}, kPly, bad));
        e.moveUci = requiredText(m, {"move_uci"}, bad);
        e.fenBefore = requiredText(m, {"fen_before"}, bad);
        (void)text(m, {"fen_after"}, bad);
        e.bestMove = text(m, {"best_move"}, bad);
        (void)requiredText(m, {"quality"}, bad);
        (void)integer(m, {"move_score"}, bad);
        e.scoreDiffCp = integer(m, {"score_diff_cp"}, bad);
        (void)requiredText(m, {"side_to_move"}, bad);
        e.phase = text(m, {"phase"}, bad);
        // A start time that does not parse leaves the field empty; the move itself is kept.
        if (const auto t = textOfAny(m, {"game_start_time"}, bad)) e.gameStartTime = parseIsoDateTime(*t);
        e.gameResult = text(m, {"game_result"}, bad);
        (void)integer(m, {"game_type_id"}, bad);
        (void)integer(m, {"game_move_count"}, bad);
        e.opponentName = text(m, {"opponent_name"}, bad);
        (void)text(m, {"opponent_id"}, bad);
        e.playerColor = text(m, {"player_color"}, bad);
        r.moves.append(std::move(e));
    }
    // Without a total, the number of moves in this reply stands in. It covers just these entries,
    // even when has_more says that others follow.
    r.total = integer(*data, {"total"}, bad).value_or(r.moves.size());
    if (const StatsJson* page = object(body, {"pagination"}, bad))
        r.hasMore = flag(*page, {"has_more"}, bad).value_or(r.hasMore);
    return r;
}

// ---- Period and time control ----

QString rangeLabel(AnalyticsRange range, const std::optional<DateRange>& custom) {
    // Read from the tables in the app's language, so the labels hold without a running application too.
    const bool vi = /*% "en" */ qtTrId("common_en") == QLatin1String("vi");
    // Each fixed period returns its own label; only custom goes on to the code below.
    switch (range) {
    case AnalyticsRange::today: return /*% "Today" */ translatedText(QT_TRID_NOOP("analysis_today"), vi);
    case AnalyticsRange::yesterday: return /*% "Yesterday" */ translatedText(QT_TRID_NOOP("analysis_yesterday"), vi);
    case AnalyticsRange::last7Days: return /*% "Last 7 days" */ translatedText(QT_TRID_NOOP("analysis_last_7_days"), vi);
    case AnalyticsRange::last30Days: return /*% "Last 30 days" */ translatedText(QT_TRID_NOOP("analysis_last_30_days"), vi);
    case AnalyticsRange::allTime: return /*% "All Time" */ translatedText(QT_TRID_NOOP("analysis_all_time"), vi);
    case AnalyticsRange::custom: break;
    }
    // Without two valid days this is the plain menu entry. The check also protects the month
    // lookup below, since an invalid QDate has month 0 and would index before the array.
    if (!custom || !custom->start.isValid() || !custom->end.isValid()) return /*% "Custom..." */ translatedText(QT_TRID_NOOP("analysis_custom"), vi);
    // Vietnamese writes a day as day/month.
    if (vi) {
        auto day = [](const QDate& d) { return QStringLiteral("%1/%2").arg(d.day()).arg(d.month()); };
        return day(custom->start) + QStringLiteral(" - ") + day(custom->end);
    }
    static const char* months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // Gives for example "Mar 5 - Apr 2". The year is left out in both languages, so ranges from
    // different years can read the same.
    auto day = [&](const QDate& d) {
        return QString::fromLatin1(months[d.month() - 1]) + u' ' + QString::number(d.day());
    };
    return day(custom->start) + QStringLiteral(" - ") + day(custom->end);
}

TimeControlType timeControlForIndex(int index) {
    switch (index) {
    case 1: return TimeControlType::blitz;
    case 2: return TimeControlType::bullet;
    // Index 0 and any unknown index mean rapid.
    default: return TimeControlType::rapid;
    }
}

// The one lower limit for the calendar, for taps and for the initial range of the picker.
QDate firstPickableDate() { return QDate(2020, 1, 1); }

std::optional<DateRange> periodDays(AnalyticsRange range, const std::optional<DateRange>& custom, const QDate& today) {
    // Both ends are included, so the offsets are one less than the number of days: on 10 March the
    // last 7 days run from the 4th to the 10th.
    switch (range) {
    case AnalyticsRange::today: return DateRange{today, today};
    case AnalyticsRange::yesterday: return DateRange{today.addDays(-1), today.addDays(-1)};
    case AnalyticsRange::last7Days: return DateRange{today.addDays(-6), today};
    case AnalyticsRange::last30Days: return DateRange{today.addDays(-29), today};
    case AnalyticsRange::allTime: return std::nullopt;
    case AnalyticsRange::custom: break;
    }
    // A custom period without two valid days answers none, just as all time does, so the caller
    // cannot tell the two apart from the result.
    if (!custom || !custom->start.isValid() || !custom->end.isValid()) return std::nullopt;
    // Days in reverse order are swapped, so start is never after end.
    return custom->start <= custom->end ? *custom : DateRange{custom->end, custom->start};
}

UserAnalysisQuery filteredAnalysisQuery(GameType gameType, TimeControlType timeControl, AnalyticsRange range,
                                        const std::optional<DateRange>& custom) {
    UserAnalysisQuery q{gameType, range, timeControl, true};
    // The days go into the query as Julian day numbers, and only for a complete custom range;
    // otherwise the two fields keep their defaults. They are passed in the order given, with no
    // swap as in periodDays.
    if (range == AnalyticsRange::custom && custom && custom->start.isValid() && custom->end.isValid()) {
        q.customStart = custom->start.toJulianDay();
        q.customEnd = custom->end.toJulianDay();
    }
    return q;
}

// ---- Rating chart ----

RatingAxes ratingAxes(const QList<RatingPoint>& points) {
    RatingAxes a;
    if (points.isEmpty()) {
        // With no points a flat line from 0 to 1 stands in, so that first() and last() below have
        // something to read and the x axis has a width.
        a.points = {QPointF(0, 0), QPointF(1, 0)};
    } else {
        a.points.reserve(points.size());
        // The x value is the point's index and not its date, so points are evenly spaced whatever
        // time lies between them.
        for (qsizetype k = 0; k < points.size(); ++k) a.points.append(QPointF(double(k), points[k].elo));
    }
    a.lo = a.hi = a.points.first().y();
    for (const QPointF& p : a.points) {
        a.lo = std::min(a.lo, p.y());
        a.hi = std::max(a.hi, p.y());
    }
    // A nearly flat rating is widened around its middle, so small changes do not look like big
    // swings. Ratings from 1500 to 1510 have the middle 1505 and get the limits 1485 and 1525.
    if (a.hi - a.lo < 20) {
        const double mid = (a.lo + a.hi) / 2;
        a.lo = std::floor(mid - 20);
        a.hi = std::ceil(mid + 20);
    }
    // About a quarter of the span, rounded up to a whole number: 40 gives 10 and 90 gives 23. It
    // must stay above 0, since leftAxisValues advances by it.
    a.step = std::max(1.0, std::ceil((a.hi - a.lo) / 4));
    // Five points of room on each side keep the curve's extremes off the edge of the plot.
    a.minY = a.lo - 5;
    a.maxY = a.hi + 5;
    a.minX = a.points.first().x();
    a.maxX = a.points.last().x();
    return a;
}

std::optional<QString> leftAxisLabel(const RatingAxes& axes, double value) {
    // Measures the value in steps from lo and labels it only within a tenth of a step of a whole
    // one. With lo 1485 and step 10, 1505 is labelled, while the edge 1480 lies half a step off
    // and is not. With a step of 100 the lower edge is only 0.05 of a step away and is labelled
    // too.
    const double d = (value - axes.lo) / axes.step;
    const double f = d - std::round(d);
    if (f != 0 && std::abs(f) > 0.1) return std::nullopt;
    return QString::number(roundHalfAway(value));
}

QList<double> leftAxisValues(const RatingAxes& axes) {
    // The two edges frame the regular ticks: for lo 1485, step 10 and limits 1480 and 1530 the
    // list is 1480, 1485, 1495, 1505, 1515, 1525, 1530. The edges are included whether or not
    // leftAxisLabel gives them a text.
    QList<double> values{axes.minY};
    for (double v = axes.lo; v < axes.maxY; v += axes.step)
        if (v > axes.minY) values.append(v);
    values.append(axes.maxY);
    return values;
}

std::optional<QString> bottomAxisLabel(const QList<RatingPoint>& points, double x) {
    if (!std::isfinite(x)) return std::nullopt;
    // A position between two points takes the label of the lower index, so 2.9 reads point 2. The
    // range is compared as doubles, before the cast, so a huge x is never converted.
    const double t = std::trunc(x);
    if (t < 0 || t >= double(points.size())) return std::nullopt;
    return points[qsizetype(t)].label;
}

QList<int> thinnedIndices(const QList<QPointF>& points, int maxPoints) {
    const int n = int(points.size());
    QList<int> kept;
    // Nothing is thinned when the points already fit, or when maxPoints is under 3 and leaves no
    // room between the two ends. The result is in ascending order in either case.
    if (n <= std::max(maxPoints, 2) || maxPoints < 3) {
        kept.reserve(n);
        for (int i = 0; i < n; ++i) kept.append(i);
        return kept;
    }
    kept.reserve(maxPoints);
    kept.append(0);
    // Buckets between the first and the last point; each keeps the point with
    // the largest triangle against the last kept one and the next bucket's mean.
    const double every = double(n - 2) / double(maxPoints - 2);
    int previous = 0;
    // With 10 points and a maximum of 6, each bucket spans 8 / 4 = 2 points: 1-2, 3-4, 5-6 and
    // 7-8, with 0 and 9 kept as the ends. As n exceeds maxPoints here, a bucket spans more than
    // one index and is never empty.
    for (int b = 0; b < maxPoints - 2; ++b) {
        const int from = int(std::floor(b * every)) + 1;
        const int to = std::min(int(std::floor((b + 1) * every)) + 1, n - 1);
        const int nextFrom = to;
        // The limit is n and not n - 1, so for the last bucket the mean is the final point itself.
        const int nextTo = std::min(int(std::floor((b + 2) * every)) + 1, n);
        QPointF mean(0, 0);
        for (int i = nextFrom; i < nextTo; ++i) mean += points[i];
        mean /= std::max(1, nextTo - nextFrom);
        const QPointF a = points[previous];
        // Starts below any possible area, so a bucket on a straight line, where each area is 0,
        // still picks a point: its first, as ties do not replace it.
        double best = -1;
        int chosen = from;
        for (int i = from; i < to; ++i) {
            // This is twice the triangle's area; the factor is the same for all candidates and
            // does not change which one is largest.
            const double area = std::abs((a.x() - mean.x()) * (points[i].y() - a.y()) -
                                         (a.x() - points[i].x()) * (mean.y() - a.y()));
            if (area > best) {
                best = area;
                chosen = i;
            }
        }
        kept.append(chosen);
        previous = chosen;
    }
    kept.append(n - 1);
    return kept;
}

// ---- Move quality panel ----

int qualityPercent(qint64 count, qint64 totalMoves) {
    // No moves means 0% and not a division by zero.
    if (totalMoves < 1) return 0;
    // 3 of 40 is 7.5 and shows as 8. Each class is rounded by itself, so the rows need not add up
    // to 100.
    return int(roundHalfAway(double(count) / double(totalMoves) * 100.0));
}

QString accuracyText(double accuracy, qint64 totalMoves, bool vietnamese) {
    //% "%n move(s)"
    const QString moves = translatedText(QT_TRID_N_NOOP("analysis_move_count"), vietnamese, int(totalMoves));
    // The count is passed as an int above for the translation lookup, but any %n left in the text
    // is filled from the full 64-bit value. An accuracy of 86.5 starts the text with 87%.
    return QString::number(roundHalfAway(accuracy)) + QStringLiteral("% (") +
           QString(moves).replace(QStringLiteral("%n"), QString::number(totalMoves)) + u')';
}

// 3 of 40 reads "3 (8%)".
QString qualityRowText(qint64 count, qint64 totalMoves) {
    return QString::number(count) + QStringLiteral(" (") + QString::number(qualityPercent(count, totalMoves)) +
           QStringLiteral("%)");
}

// ---- Moves by quality ----

QString moveDisplayText(const QString& fenBefore, const QString& move) {
    // A hidden-piece position carries face-down pieces or the real layout as a seventh field.
    const QStringList fields = fenBefore.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    // value() gives an empty string for a field that is not there, so a short or empty position
    // needs no check of its own.
    const bool hidden = fields.size() >= 7 || fields.value(0).contains(QLatin1Char('u'), Qt::CaseInsensitive);
    const std::optional<QString> notation = moveNotationIn(fenBefore, move, hidden);
    // A move that cannot be put into notation is shown as it was received.
    if (!notation || notation->isEmpty()) return move;
    // Named as a move list's row names it: the letter becomes the piece's character.
    MoveHistoryEntry entry;
    entry.notation = *notation;
    // The second field is the side to move; anything but "b", even a missing field, counts as red.
    entry.isRed = fields.value(1) != QLatin1String("b");
    // The position in this string is cast to PieceType, so its letters must stay in the order of
    // that enum. A first character that is not one of them leaves piece and side unset.
    const qsizetype type = QStringLiteral("kabnrcp").indexOf(notation->front().toLower());
    if (type >= 0) {
        entry.piece = PieceType(type);
        entry.side = entry.isRed ? Side::red : Side::black;
    }
    if (notation->size() > 1 && notation->at(1) == QLatin1Char('?')) entry.wasHidden = true;
    return moveLineText(entry);
}

QString scoreDiffText(qint64 cp) {
    // Only the plus has to be added, as a negative number brings its own sign: 35 gives "+35 cp",
    // -120 gives "-120 cp" and 0 gives "0 cp".
    return (cp >= 1 ? QStringLiteral("+") : QString()) + QString::number(cp) + QStringLiteral(" cp");
}

QualityTexts qualityTexts(const QString& quality, bool vi) {
    // The labels are matched exactly, case included. An unknown one falls to the end, where it
    // serves as its own title beside neutral texts.
    if (quality == QLatin1String("Mistake"))
        return {/*% "Mistake" */ translatedText(QT_TRID_NOOP("analysis_mistake"), vi),
                /*% "mistakes" */ translatedText(QT_TRID_NOOP("analysis_mistakes"), vi),
                /*% "No mistakes found! 🎉" */ translatedText(QT_TRID_NOOP("analysis_no_mistakes_found"), vi)};
    if (quality == QLatin1String("Blunder"))
        return {/*% "Blunder" */ translatedText(QT_TRID_NOOP("analysis_blunder"), vi),
                /*% "blunders" */ translatedText(QT_TRID_NOOP("analysis_blunders"), vi),
                /*% "No blunders found! 🎉" */ translatedText(QT_TRID_NOOP("analysis_no_blunders_found"), vi)};
    if (quality == QLatin1String("Brilliant"))
        return {/*% "Brilliant Move" */ translatedText(QT_TRID_NOOP("analysis_brilliant_move"), vi),
                /*% "brilliant moves" */ translatedText(QT_TRID_NOOP("analysis_brilliant_moves"), vi),
                /*% "No brilliant moves yet" */ translatedText(QT_TRID_NOOP("analysis_no_brilliant_moves_yet"), vi)};
    return {quality,
            /*% "moves" */ translatedText(QT_TRID_NOOP("analysis_moves"), vi),
            /*% "No moves found" */ translatedText(QT_TRID_NOOP("analysis_no_moves_found"), vi)};
}

bool emptyIsGoodNews(const QString& quality) {
    // Uses the same exact labels as qualityTexts; an unknown quality is not good news.
    return quality == QLatin1String("Mistake") || quality == QLatin1String("Blunder");
}

QString phaseLabel(const QString& phase, bool vi) {
    // Letter case is ignored for the lookup, but an unknown phase is returned as it came and not
    // upper-cased.
    const QString p = phase.toUpper();
    if (p == QLatin1String("OPENING")) return /*% "Opening" */ translatedText(QT_TRID_NOOP("analysis_phase_opening"), vi);
    if (p == QLatin1String("MIDDLEGAME")) return /*% "Middlegame" */ translatedText(QT_TRID_NOOP("analysis_phase_middlegame"), vi);
    if (p == QLatin1String("ENDGAME")) return /*% "Endgame" */ translatedText(QT_TRID_NOOP("analysis_phase_endgame"), vi);
    return phase;
}

double ringShare(double winRate) {
    // Has to come before the clamp, which would let a NaN through. The rate is a percentage, so 55
    // gives 0.55 and 120 is held at 1.
    if (!std::isfinite(winRate)) return 0;
    return std::clamp(winRate / 100.0, 0.0, 1.0);
}

double barShare(qint64 count, qint64 totalGames) {
    // Without games the bar is empty. Otherwise 3 of 12 gives 0.25, and a count above the total is
    // held at a full bar.
    if (totalGames < 1) return 0;
    return std::clamp(double(count) / double(totalGames), 0.0, 1.0);
}

QString percentOneDecimal(double value) {
    // 54.27 reads "54.3%"; a NaN or an infinity reads "0.0%".
    return QString::number(std::isfinite(value) ? value : 0.0, 'f', 1) + u'%';
}

}  // namespace pelvaro
