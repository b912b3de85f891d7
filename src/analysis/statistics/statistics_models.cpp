#include "analysis/statistics/statistics_models.h"

#include "core/json_reader.h"
#include "rules/board_state.h"

#include <QLocale>

#include <algorithm>
#include <cmath>
#include <limits>

namespace pelvaro {

namespace {

const StatsJson* member(const StatsJson& object, const char* key) {
    if (!object.is_object()) return nullptr;
    const auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

bool absent(const StatsJson* value) { return value == nullptr || value->is_null(); }

// Absent or null reads as an empty object; another type fails the reply.
StatsJson objectOrEmpty(const StatsJson& data, const char* key) {
    const StatsJson* v = member(data, key);
    if (absent(v)) return StatsJson::object();
    if (!v->is_object()) throw StatisticsFormatError(std::string("\"") + key + "\" is not an object");
    return *v;
}

qint64 clampToInteger(double d) {
    if (!std::isfinite(d)) return 0;
    if (d >= 9.2e18) return std::numeric_limits<qint64>::max();
    if (d <= -9.2e18) return std::numeric_limits<qint64>::min();
    return qint64(std::trunc(d));
}

QString text(const StatsJson& v) { return QString::fromStdString(v.get<std::string>()); }

[[noreturn]] void bad(const std::string& what) { throw StatisticsFormatError(what); }

const StatsJson& required(const StatsJson& object, const char* key) {
    const StatsJson* v = member(object, key);
    if (!v) bad(std::string("\"") + key + "\" is missing");
    return *v;
}

QString requiredText(const StatsJson& object, const char* key) {
    const StatsJson& v = required(object, key);
    if (!v.is_string()) bad(std::string("\"") + key + "\" is not a text");
    return text(v);
}

std::optional<QString> optionalText(const StatsJson& object, const char* key) {
    const StatsJson* v = member(object, key);
    if (absent(v)) return std::nullopt;
    if (!v->is_string()) bad(std::string("\"") + key + "\" is not a text");
    return text(*v);
}

std::optional<qint64> optionalInteger(const StatsJson& object, const char* key) {
    const StatsJson* v = member(object, key);
    if (absent(v)) return std::nullopt;
    if (!v->is_number_integer()) bad(std::string("\"") + key + "\" is not an integer");
    const auto n = jsonInteger(*v, key);
    if (!n) bad(std::string("\"") + key + "\" is out of range");
    return n;
}

std::optional<QDateTime> parseIsoDateTime(const QString& t) {
    for (auto format : {Qt::ISODateWithMs, Qt::ISODate}) {
        const QDateTime d = QDateTime::fromString(t.trimmed(), format);
        if (d.isValid()) return d;
    }
    return std::nullopt;
}

qint64 roundHalfAway(double v) { return clampToInteger(std::round(v)); }

}  // namespace

qint64 statsInteger(const StatsJson* value) {
    if (absent(value)) return 0;
    if (value->is_number_integer()) {
        if (value->is_number_unsigned() && value->get<quint64>() > quint64(std::numeric_limits<qint64>::max()))
            return std::numeric_limits<qint64>::max();
        return value->get<qint64>();
    }
    if (value->is_number()) return clampToInteger(value->get<double>());
    if (value->is_string()) {
        bool ok = false;
        const qint64 n = text(*value).trimmed().toLongLong(&ok);
        return ok ? n : 0;
    }
    return 0;
}

double statsReal(const StatsJson* value) {
    if (absent(value)) return 0;
    if (value->is_number()) {
        const double d = value->get<double>();
        return std::isfinite(d) ? d : 0;
    }
    if (value->is_string()) {
        bool ok = false;
        const double d = text(*value).trimmed().toDouble(&ok);
        return ok && std::isfinite(d) ? d : 0;
    }
    return 0;
}

QString ratingPointLabel(const QString& date) {
    const auto d = parseIsoDateTime(date);
    if (!d) return date;
    return QString::number(d->date().day()) + u'/' + QString::number(d->date().month());
}

RatingPoint ratingPointFromJson(const StatsJson& point) {
    if (!point.is_object()) bad("a rating point is not an object");
    const StatsJson* date = member(point, "date");
    const StatsJson* elo = member(point, "elo");
    if (!date || !date->is_string()) bad("a rating point has no text \"date\"");
    if (!elo || !elo->is_number()) bad("a rating point has no numeric \"elo\"");
    return {ratingPointLabel(text(*date)), elo->get<double>()};
}

UserAnalysis UserAnalysis::fromJson(const StatsJson& data) {
    if (!data.is_object()) bad("\"data\" is not an object");
    const StatsJson basic = objectOrEmpty(data, "basic_stats");
    const StatsJson elo = objectOrEmpty(data, "elo_info");
    const StatsJson phases = objectOrEmpty(data, "skills_by_phase");
    const StatsJson quality = objectOrEmpty(data, "move_quality");
    QList<RatingPoint> progress;
    if (const StatsJson* list = member(data, "rating_progress"); !absent(list)) {
        if (!list->is_array()) bad("\"rating_progress\" is not a list");
        progress.reserve(qsizetype(list->size()));
        for (const StatsJson& p : *list) progress.append(ratingPointFromJson(p));
    }

    UserAnalysis a;
    UserAnalysisStats& s = a.stats;
    const StatsJson* qualityAccuracy = member(quality, "accuracy");
    s.accuracy = statsReal(absent(qualityAccuracy) ? member(basic, "accuracy") : qualityAccuracy);
    s.moveAccuracy = s.accuracy;
    const StatsJson* basicMoves = member(basic, "total_moves");
    s.totalMoves = statsInteger(absent(basicMoves) ? member(quality, "total_moves") : basicMoves);
    if (s.totalMoves == 0)
        for (const char* key : {"brilliant", "best_move", "excellent", "good", "accurate", "inaccuracy", "mistake",
                                "blunder", "missed_win"})
            s.totalMoves += statsInteger(member(quality, key));
    s.winRate = statsReal(member(basic, "win_rate"));
    s.currentElo = statsInteger(member(elo, "current"));
    s.peakElo = statsInteger(member(elo, "peak"));
    s.globalRank = statsInteger(member(elo, "global_rank"));
    s.draws = statsInteger(member(basic, "draws"));
    s.losses = statsInteger(member(basic, "losses"));
    s.lastEloChange = statsInteger(member(elo, "last_diff"));
    s.ratingProgress = std::move(progress);
    s.totalGames = statsInteger(member(basic, "total_games"));
    s.wins = statsInteger(member(basic, "wins"));
    s.blunders = statsInteger(member(quality, "blunder"));
    s.mistakes = statsInteger(member(quality, "mistake"));
    s.brilliantMoves = statsInteger(member(quality, "brilliant"));
    a.phases.opening = statsReal(member(phases, "opening"));
    a.phases.middlegame = statsReal(member(phases, "middlegame"));
    a.phases.endgame = statsReal(member(phases, "endgame"));
    return a;
}

MovesByQualityResult MovesByQualityResult::fromJson(const StatsJson& body) {
    if (!body.is_object()) bad("the reply is not an object");
    const StatsJson& data = required(body, "data");
    if (!data.is_object()) bad("\"data\" is not an object");
    const StatsJson& moves = required(data, "moves");
    if (!moves.is_array()) bad("\"moves\" is not a list");
    (void)requiredText(data, "quality");
    MovesByQualityResult r;
    r.moves.reserve(qsizetype(moves.size()));
    for (const StatsJson& m : moves) {
        if (!m.is_object()) bad("a move is not an object");
        QualityMoveEntry e;
        (void)requiredText(m, "game_id");
        const StatsJson& ply = required(m, "ply");
        if (!ply.is_number_integer()) bad("\"ply\" is not an integer");
        const qint64 p = ply.get<qint64>();
        e.ply = int(std::clamp<qint64>(p, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
        e.moveUci = requiredText(m, "move_uci");
        e.fenBefore = requiredText(m, "fen_before");
        (void)optionalText(m, "fen_after");
        e.bestMove = optionalText(m, "best_move");
        (void)requiredText(m, "quality");
        (void)optionalInteger(m, "move_score");
        e.scoreDiffCp = optionalInteger(m, "score_diff_cp");
        (void)requiredText(m, "side_to_move");
        e.phase = optionalText(m, "phase");
        if (const StatsJson* t = member(m, "game_start_time"); !absent(t))
            e.gameStartTime = parseIsoDateTime(t->is_string() ? text(*t) : QString::fromStdString(t->dump()));
        e.gameResult = optionalText(m, "game_result");
        (void)optionalInteger(m, "game_type_id");
        (void)optionalInteger(m, "game_move_count");
        e.opponentName = optionalText(m, "opponent_name");
        (void)optionalText(m, "opponent_id");
        e.playerColor = optionalText(m, "player_color");
        r.moves.append(std::move(e));
    }
    const auto total = optionalInteger(data, "total");
    r.total = total ? *total : r.moves.size();
    if (const StatsJson* page = member(body, "pagination"); !absent(page)) {
        if (!page->is_object()) bad("\"pagination\" is not an object");
        const StatsJson* more = member(*page, "has_more");
        if (!absent(more)) {
            if (!more->is_boolean()) bad("\"has_more\" is not a boolean");
            r.hasMore = more->get<bool>();
        }
    }
    return r;
}

// ---- Period and time control ----

QString rangeLabel(AnalyticsRange range, const std::optional<DateRange>& custom) {
    switch (range) {
    case AnalyticsRange::today: return QStringLiteral("Today");
    case AnalyticsRange::yesterday: return QStringLiteral("Yesterday");
    case AnalyticsRange::last7Days: return QStringLiteral("Last 7 days");
    case AnalyticsRange::last30Days: return QStringLiteral("Last 30 days");
    case AnalyticsRange::allTime: return QStringLiteral("All Time");
    case AnalyticsRange::custom: break;
    }
    if (!custom || !custom->start.isValid() || !custom->end.isValid()) return QStringLiteral("Custom...");
    static const char* months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    auto day = [&](const QDate& d) {
        return QString::fromLatin1(months[d.month() - 1]) + u' ' + QString::number(d.day());
    };
    return day(custom->start) + QStringLiteral(" - ") + day(custom->end);
}

TimeControlType timeControlForIndex(int index) {
    switch (index) {
    case 1: return TimeControlType::blitz;
    case 2: return TimeControlType::bullet;
    default: return TimeControlType::rapid;
    }
}

QDate firstPickableDate() { return QDate(2020, 1, 1); }

std::optional<DateRange> periodDays(AnalyticsRange range, const std::optional<DateRange>& custom, const QDate& today) {
    switch (range) {
    case AnalyticsRange::today: return DateRange{today, today};
    case AnalyticsRange::yesterday: return DateRange{today.addDays(-1), today.addDays(-1)};
    case AnalyticsRange::last7Days: return DateRange{today.addDays(-6), today};
    case AnalyticsRange::last30Days: return DateRange{today.addDays(-29), today};
    case AnalyticsRange::allTime: return std::nullopt;
    case AnalyticsRange::custom: break;
    }
    if (!custom || !custom->start.isValid() || !custom->end.isValid()) return std::nullopt;
    return custom->start <= custom->end ? *custom : DateRange{custom->end, custom->start};
}

UserAnalysisQuery filteredAnalysisQuery(GameType gameType, TimeControlType timeControl, AnalyticsRange range,
                                        const std::optional<DateRange>& custom) {
    UserAnalysisQuery q{gameType, range, timeControl, true};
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
        a.points = {QPointF(0, 0), QPointF(1, 0)};
    } else {
        a.points.reserve(points.size());
        for (qsizetype k = 0; k < points.size(); ++k) a.points.append(QPointF(double(k), points[k].elo));
    }
    a.lo = a.hi = a.points.first().y();
    for (const QPointF& p : a.points) {
        a.lo = std::min(a.lo, p.y());
        a.hi = std::max(a.hi, p.y());
    }
    if (a.hi - a.lo < 20) {
        const double mid = (a.lo + a.hi) / 2;
        a.lo = std::floor(mid - 20);
        a.hi = std::ceil(mid + 20);
    }
    a.step = std::max(1.0, std::ceil((a.hi - a.lo) / 4));
    a.minY = a.lo - 5;
    a.maxY = a.hi + 5;
    a.minX = a.points.first().x();
    a.maxX = a.points.last().x();
    return a;
}

std::optional<QString> leftAxisLabel(const RatingAxes& axes, double value) {
    const double d = (value - axes.lo) / axes.step;
    const double f = d - std::round(d);
    if (f != 0 && std::abs(f) > 0.1) return std::nullopt;
    return QString::number(roundHalfAway(value));
}

QList<double> leftAxisValues(const RatingAxes& axes) {
    QList<double> values{axes.minY};
    for (double v = axes.lo; v < axes.maxY; v += axes.step)
        if (v > axes.minY) values.append(v);
    values.append(axes.maxY);
    return values;
}

std::optional<QString> bottomAxisLabel(const QList<RatingPoint>& points, double x) {
    if (!std::isfinite(x)) return std::nullopt;
    const double t = std::trunc(x);
    if (t < 0 || t >= double(points.size())) return std::nullopt;
    return points[qsizetype(t)].label;
}

QList<int> thinnedIndices(const QList<QPointF>& points, int maxPoints) {
    const int n = int(points.size());
    QList<int> kept;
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
    for (int b = 0; b < maxPoints - 2; ++b) {
        const int from = int(std::floor(b * every)) + 1;
        const int to = std::min(int(std::floor((b + 1) * every)) + 1, n - 1);
        const int nextFrom = to;
        const int nextTo = std::min(int(std::floor((b + 2) * every)) + 1, n);
        QPointF mean(0, 0);
        for (int i = nextFrom; i < nextTo; ++i) mean += points[i];
        mean /= std::max(1, nextTo - nextFrom);
        const QPointF a = points[previous];
        double best = -1;
        int chosen = from;
        for (int i = from; i < to; ++i) {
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
    if (totalMoves < 1) return 0;
    return int(roundHalfAway(double(count) / double(totalMoves) * 100.0));
}

QString accuracyText(double accuracy, qint64 totalMoves, bool vietnamese) {
    return QString::number(roundHalfAway(accuracy)) + QStringLiteral("% (") + QString::number(totalMoves) +
           (vietnamese ? QStringLiteral(" nước đi)") : QStringLiteral(" moves)"));
}

QString qualityRowText(qint64 count, qint64 totalMoves) {
    return QString::number(count) + QStringLiteral(" (") + QString::number(qualityPercent(count, totalMoves)) +
           QStringLiteral("%)");
}

// ---- Moves by quality ----

QString moveDisplayText(const QString& fenBefore, const QString& move) {
    // A hidden-piece position carries face-down pieces or the real layout as a seventh field.
    const QStringList fields = fenBefore.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    const bool hidden = fields.size() >= 7 || fields.value(0).contains(QLatin1Char('u'), Qt::CaseInsensitive);
    return moveNotationIn(fenBefore, move, hidden).value_or(move);
}

QString scoreDiffText(qint64 cp) {
    return (cp >= 1 ? QStringLiteral("+") : QString()) + QString::number(cp) + QStringLiteral(" cp");
}

QualityTexts qualityTexts(const QString& quality, bool vi) {
    if (quality == QLatin1String("Mistake"))
        return vi ? QualityTexts{QStringLiteral("Sai lầm"), QStringLiteral("nước sai lầm"),
                                 QStringLiteral("Không có nước đi sai lầm! 🎉")}
                  : QualityTexts{QStringLiteral("Mistake"), QStringLiteral("mistakes"),
                                 QStringLiteral("No mistakes found! 🎉")};
    if (quality == QLatin1String("Blunder"))
        return vi ? QualityTexts{QStringLiteral("Sai lầm nghiêm trọng"), QStringLiteral("nước sai lầm nghiêm trọng"),
                                 QStringLiteral("Không có nước sai lầm nghiêm trọng! 🎉")}
                  : QualityTexts{QStringLiteral("Blunder"), QStringLiteral("blunders"),
                                 QStringLiteral("No blunders found! 🎉")};
    if (quality == QLatin1String("Brilliant"))
        return vi ? QualityTexts{QStringLiteral("Nước đi thiên tài"), QStringLiteral("nước thiên tài"),
                                 QStringLiteral("Chưa có nước đi thiên tài")}
                  : QualityTexts{QStringLiteral("Brilliant Move"), QStringLiteral("brilliant moves"),
                                 QStringLiteral("No brilliant moves yet")};
    return vi ? QualityTexts{quality, QStringLiteral("nước đi"), QStringLiteral("Không tìm thấy nước đi nào")}
              : QualityTexts{quality, QStringLiteral("moves"), QStringLiteral("No moves found")};
}

QString phaseLabel(const QString& phase, bool vi) {
    const QString p = phase.toUpper();
    if (p == QLatin1String("OPENING")) return vi ? QStringLiteral("Khai cuộc") : QStringLiteral("Opening");
    if (p == QLatin1String("MIDDLEGAME")) return vi ? QStringLiteral("Trung cuộc") : QStringLiteral("Middlegame");
    if (p == QLatin1String("ENDGAME")) return vi ? QStringLiteral("Tàn cuộc") : QStringLiteral("Endgame");
    return phase;
}

double ringShare(double winRate) {
    if (!std::isfinite(winRate)) return 0;
    return std::clamp(winRate / 100.0, 0.0, 1.0);
}

double barShare(qint64 count, qint64 totalGames) {
    if (totalGames < 1) return 0;
    return std::clamp(double(count) / double(totalGames), 0.0, 1.0);
}

QString percentOneDecimal(double value) {
    return QString::number(std::isfinite(value) ? value : 0.0, 'f', 1) + u'%';
}

}  // namespace pelvaro
