// The statistics records and their pure rules: the user-analysis reader with
// its lenient numbers and fallbacks, rating-point labels, the moves-by-quality
// reader, the period labels, the rating chart's axes and the panel texts.
#include "analysis/statistics/statistics_models.h"

#include <QtTest>

#include <algorithm>

using namespace pelvaro;

namespace {

// Throws on broken JSON, so a typing error in a literal ends the test instead of reading as empty
// data.
StatsJson parse(const char* text) { return StatsJson::parse(text); }

// A reply of one move with every required key; `change` edits it.
StatsJson movesReply(const std::function<void(StatsJson&)>& change = {}) {
    // Built afresh on each call, so an edit made for one test never reaches another. The null
    // fields show that fen_after and move_score may be null without the reply being refused.
    StatsJson body = parse(R"({"data": {"quality": "Blunder", "total": 12, "moves": [
        {"game_id": "g1", "ply": 7, "move_uci": "h2e2", "fen_before": "x", "quality": "Blunder",
         "side_to_move": "w", "best_move": "b2e2", "score_diff_cp": 250, "phase": "OPENING",
         "game_start_time": "2024-03-05T08:09:00Z", "game_result": "win", "opponent_name": "Lan",
         "player_color": "black", "fen_after": null, "move_score": null, "game_type_id": 2,
         "game_move_count": 80, "opponent_id": "u2"}]},
        "pagination": {"has_more": true}})");
    // The default argument is an empty std::function, and calling that would throw, hence the
    // test.
    if (change) change(body);
    return body;
}

}  // namespace

// Everything here is a pure function of its arguments. No slot needs an event loop, a file or the
// order of the others.
class TestStatisticsModels : public QObject {
    Q_OBJECT
private slots:
    void lenientNumbers_data() {
        QTest::addColumn<QString>("json");
        QTest::addColumn<qint64>("integer");
        QTest::addColumn<double>("real");
        QTest::newRow("integer") << "1520" << qint64(1520) << 1520.0;
        // Cut towards zero, not rounded: 1520.9 gives 1520, and the next row's -8.7 gives -8 where
        // rounding down would give -9.
        QTest::newRow("real truncates") << "1520.9" << qint64(1520) << 1520.9;
        QTest::newRow("negative real") << "-8.7" << qint64(-8) << -8.7;
        QTest::newRow("text integer") << "\"1520\"" << qint64(1520) << 1520.0;
        // A text counts as an integer only when all of it is one. "1520.5" therefore gives 0, not
        // 1520, though it reads well as a real.
        QTest::newRow("text real") << "\"1520.5\"" << qint64(0) << 1520.5;
        QTest::newRow("text no number") << "\"x\"" << qint64(0) << 0.0;
        QTest::newRow("null") << "null" << qint64(0) << 0.0;
        // true is not taken for 1.
        QTest::newRow("bool") << "true" << qint64(0) << 0.0;
        QTest::newRow("object") << "{}" << qint64(0) << 0.0;
        // Held at the largest value; converting a double outside the range to an integer is
        // undefined in C++.
        QTest::newRow("huge") << "1e300" << std::numeric_limits<qint64>::max() << 1e300;
    }
    void lenientNumbers() {
        QFETCH(QString, json);
        QFETCH(qint64, integer);
        QFETCH(double, real);
        const StatsJson v = StatsJson::parse(json.toStdString());
        QCOMPARE(statsInteger(&v), integer);
        QCOMPARE(statsReal(&v), real);
        // A null pointer stands for a missing key and reads like a JSON null.
        QCOMPARE(statsInteger(nullptr), qint64(0));
    }

    void readerFieldsAndFallbacks() {
        // Empty data: every number 0, no points, phases 0.
        const UserAnalysis empty = UserAnalysis::fromJson(StatsJson::object());
        // A default-built record is the measure for "nothing sent", and the null case in the list
        // below compares with it too.
        QCOMPARE(empty, UserAnalysis{});
        QVERIFY(empty.stats.ratingProgress.isEmpty());

        // Holds a check function rather than expected values, because each case looks at other
        // fields. The name is what a failure prints.
        struct Case {
            const char* name;
            const char* data;
            std::function<bool(const UserAnalysis&)> check;
        };
        // For the total, basic_stats comes before move_quality, and a 0 is replaced by the sum of
        // the classes. With basic 0 and a stated 50 the result is 3 + 10 + 2 = 15: the 50 is
        // passed over, the text in best_move counts 0, and book_move is not among the classes
        // summed. For accuracy only null makes way for the basic figure; 0 and an unreadable text
        // count as present.
        const QList<Case> cases{
            {"total moves from move_quality when basic has none",
             R"({"move_quality": {"total_moves": 120}})", [](auto& a) { return a.stats.totalMoves == 120; }},
            {"total moves summed when 0",
             R"({"move_quality": {"total_moves": 0, "brilliant": 2, "good": 10, "mistake": 3, "blunder": 1}})",
             [](auto& a) { return a.stats.totalMoves == 16; }},
            {"basic 0 sums the nine classes",
             R"({"basic_stats": {"total_moves": 0}, "move_quality": {"total_moves": 50, "brilliant": 3, "good": 10,
                "blunder": 2, "best_move": "x", "book_move": 40}})",
             [](auto& a) { return a.stats.totalMoves == 15; }},
            {"basic wins over move_quality", R"({"basic_stats": {"total_moves": 7}, "move_quality": {"total_moves": 9}})",
             [](auto& a) { return a.stats.totalMoves == 7; }},
            {"accuracy 0 stays 0", R"({"move_quality": {"accuracy": 0}, "basic_stats": {"accuracy": 80}})",
             [](auto& a) { return a.stats.accuracy == 0 && a.stats.moveAccuracy == 0; }},
            {"accuracy null falls back", R"({"move_quality": {"accuracy": null}, "basic_stats": {"accuracy": 81.5}})",
             [](auto& a) { return a.stats.accuracy == 81.5 && a.stats.moveAccuracy == 81.5; }},
            {"no fallback for a present text", R"({"move_quality": {"accuracy": "x"}, "basic_stats": {"accuracy": 81.5}})",
             [](auto& a) { return a.stats.accuracy == 0; }},
            {"elo as texts", R"({"elo_info": {"current": "1534", "peak": "x", "global_rank": 12.7, "last_diff": -8}})",
             [](auto& a) {
                 // The lenient number rules at work: the text "1534" is read, "x" gives 0, and
                 // 12.7 is cut to 12.
                 return a.stats.currentElo == 1534 && a.stats.peakElo == 0 && a.stats.globalRank == 12 &&
                        a.stats.lastEloChange == -8;
             }},
            {"null objects read empty", R"({"basic_stats": null, "elo_info": null, "rating_progress": null})",
             [](auto& a) { return a == UserAnalysis{}; }},
            {"every figure",
             R"({"basic_stats": {"total_games": 40, "wins": 21, "draws": 5, "losses": 14, "win_rate": 52.5},
                 "move_quality": {"blunder": 4, "mistake": 9, "brilliant": 2},
                 "skills_by_phase": {"opening": 81.2, "middlegame": "64", "endgame": 70}})",
             [](auto& a) {
                 // The middlegame figure is sent as the text "64" and still read as a number.
                 return a.stats.totalGames == 40 && a.stats.wins == 21 && a.stats.draws == 5 && a.stats.losses == 14 &&
                        a.stats.winRate == 52.5 && a.stats.blunders == 4 && a.stats.mistakes == 9 &&
                        a.stats.brilliantMoves == 2 && a.phases.opening == 81.2 && a.phases.middlegame == 64 &&
                        a.phases.endgame == 70;
             }},
        };
        // All cases share one slot, so without the name a failure would not tell which of them
        // broke. The first failure ends the slot.
        for (const Case& c : cases) QVERIFY2(c.check(UserAnalysis::fromJson(StatsJson::parse(c.data))), c.name);
    }

    // The reader forgives odd numbers but not odd containers: a list or text where an object
    // belongs is refused, while null, as tested above, reads as empty.
    void readerRefusesWrongTypes_data() {
        QTest::addColumn<QString>("data");
        QTest::newRow("data is a list") << "[]";
        QTest::newRow("basic_stats a list") << R"({"basic_stats": []})";
        QTest::newRow("elo_info a text") << R"({"elo_info": "x"})";
        QTest::newRow("move_quality a number") << R"({"move_quality": 3})";
        QTest::newRow("skills a list") << R"({"skills_by_phase": [1]})";
        QTest::newRow("progress an object") << R"({"rating_progress": {}})";
        QTest::newRow("point not an object") << R"({"rating_progress": [3]})";
        QTest::newRow("point without elo") << R"({"rating_progress": [{"date": "2024-03-05"}]})";
        // Stricter than elo_info, where "1534" is accepted: the elo of a chart point must be a
        // real JSON number.
        QTest::newRow("elo a text") << R"({"rating_progress": [{"date": "2024-03-05", "elo": "1500"}]})";
        QTest::newRow("date a number") << R"({"rating_progress": [{"date": 5, "elo": 1500}]})";
    }
    void readerRefusesWrongTypes() {
        QFETCH(QString, data);
        // Only this exception type passes. A literal that is broken JSON would throw another one
        // and fail the row.
        QVERIFY_THROWS_EXCEPTION(StatisticsFormatError, UserAnalysis::fromJson(StatsJson::parse(data.toStdString())));
    }

    void ratingLabels() {
        // Day before month, both without leading zeros and without the year. A text that is no
        // date is shown as it came, an empty one stays empty.
        const QList<std::pair<QString, QString>> cases{{"2024-03-05T08:00:00Z", "5/3"},
                                                      {"2024-12-25T23:59:59.123+07:00", "25/12"},
                                                      {"2024-03-05", "5/3"},
                                                      {"abc", "abc"},
                                                      {"", ""}};
        for (const auto& [date, label] : cases) QCOMPARE(ratingPointLabel(date), label);
        const auto a = UserAnalysis::fromJson(parse(R"({"rating_progress": [{"date": "2024-03-05T08:00:00Z", "elo": 1500.5},
            {"date": "abc", "elo": 1490}]})"));
        // The points hold the finished label, not the date, and the fraction of the elo is kept.
        QCOMPARE(a.stats.ratingProgress, (QList<RatingPoint>{{"5/3", 1500.5}, {"abc", 1490}}));
    }

    void movesReplyReadsEveryKept() {
        const MovesByQualityResult r = MovesByQualityResult::fromJson(movesReply());
        // The count of entries and the total differ on purpose: one move is on this page, twelve
        // exist, and has_more says that others follow.
        QCOMPARE(r.moves.size(), 1);
        QCOMPARE(r.total, qint64(12));
        QVERIFY(r.hasMore);
        const QualityMoveEntry& e = r.moves[0];
        QCOMPARE(e.ply, 7);
        QCOMPARE(e.moveUci, QString("h2e2"));
        QCOMPARE(e.bestMove, std::optional<QString>("b2e2"));
        QCOMPARE(e.scoreDiffCp, std::optional<qint64>(250));
        QCOMPARE(e.phase, std::optional<QString>("OPENING"));
        // The hour stays the 08:09 that was sent in UTC; turned into local time, the text would
        // depend on the machine's time zone.
        QCOMPARE(e.gameStartTime->toString("dd/MM/yyyy HH:mm"), QString("05/03/2024 08:09"));
        QCOMPARE(e.gameResult, std::optional<QString>("win"));
        QCOMPARE(e.opponentName, std::optional<QString>("Lan"));
        QCOMPARE(e.playerColor, std::optional<QString>("black"));
        // Defaults: no total, no pagination, an unparsable start.
        const auto bare = MovesByQualityResult::fromJson(movesReply([](StatsJson& b) {
            b["data"].erase("total");
            b.erase("pagination");
            b["data"]["moves"][0]["game_start_time"] = "soon";
        }));
        // Without a total the number of moves received stands in for it, here 1.
        QCOMPARE(bare.total, qint64(1));
        QVERIFY(!bare.hasMore);
        // An unreadable start time costs only that field; the move itself is kept and nothing is
        // thrown.
        QVERIFY(!bare.moves[0].gameStartTime);
        // A null pagination counts as a missing one, while a list is refused in the table below.
        QVERIFY(!MovesByQualityResult::fromJson(movesReply([](StatsJson& b) { b["pagination"] = nullptr; })).hasMore);
    }

    void movesReplyRefusesWrongTypes_data() {
        // A JSON pointer into the reply: "/data/moves/0/ply" is the ply of the first move.
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("value");  // "-" removes the key
        QTest::newRow("data a text") << "/data" << "\"x\"";
        QTest::newRow("moves an object") << "/data/moves" << "{}";
        QTest::newRow("quality missing") << "/data/quality" << "-";
        QTest::newRow("total a text") << "/data/total" << "\"12\"";
        QTest::newRow("pagination a list") << "/pagination" << "[]";
        QTest::newRow("has_more a number") << "/pagination/has_more" << "1";
        QTest::newRow("game_id missing") << "/data/moves/0/game_id" << "-";
        // Not cut to 7 here. The lenient number rules belong to the user analysis, this reader
        // wants true integers.
        QTest::newRow("ply a real") << "/data/moves/0/ply" << "7.5";
        QTest::newRow("move_uci a number") << "/data/moves/0/move_uci" << "12";
        QTest::newRow("fen_before missing") << "/data/moves/0/fen_before" << "-";
        QTest::newRow("best_move a number") << "/data/moves/0/best_move" << "3";
        // Optional fields are strict as well: when they hold something, it must have the right
        // type.
        QTest::newRow("score_diff_cp a text") << "/data/moves/0/score_diff_cp" << "\"250\"";
        QTest::newRow("side_to_move missing") << "/data/moves/0/side_to_move" << "-";
        QTest::newRow("player_color a bool") << "/data/moves/0/player_color" << "true";
        // Replaces the whole entry, so the reader must check that a move is an object before it
        // looks for keys.
        QTest::newRow("a move a text") << "/data/moves/0" << "\"h2e2\"";
    }
    void movesReplyRefusesWrongTypes() {
        QFETCH(QString, path);
        QFETCH(QString, value);
        // Starts from a reply that is known to be accepted, so the single change is what causes
        // the refusal.
        StatsJson body = movesReply();
        const auto pointer = StatsJson::json_pointer(path.toStdString());
        // A key can only be removed through the object that holds it, hence the step to the parent
        // and the erase by the last part of the path.
        if (value == "-") body[pointer.parent_pointer()].erase(pointer.back());
        else body[pointer] = StatsJson::parse(value.toStdString());
        QVERIFY_THROWS_EXCEPTION(StatisticsFormatError, MovesByQualityResult::fromJson(body));
    }

    void periodLabelsAndTimeControls() {
        // The custom range has its own name only as long as no dates are chosen.
        const QList<std::pair<AnalyticsRange, QString>> fixed{{AnalyticsRange::today, "Today"},
                                                             {AnalyticsRange::yesterday, "Yesterday"},
                                                             {AnalyticsRange::last7Days, "Last 7 days"},
                                                             {AnalyticsRange::last30Days, "Last 30 days"},
                                                             {AnalyticsRange::allTime, "All Time"},
                                                             {AnalyticsRange::custom, "Custom..."}};
        for (const auto& [range, label] : fixed) QCOMPARE(rangeLabel(range, std::nullopt), label);
        QCOMPARE(rangeLabel(AnalyticsRange::custom, DateRange{QDate(2024, 1, 5), QDate(2024, 2, 3)}), QString("Jan 5 - Feb 3"));
        // The year is left out even when the range runs over New Year.
        QCOMPARE(rangeLabel(AnalyticsRange::custom, DateRange{QDate(2023, 12, 30), QDate(2024, 1, 2)}), QString("Dec 30 - Jan 2"));
        // A stored range does not change the other labels.
        QCOMPARE(rangeLabel(AnalyticsRange::today, DateRange{QDate(2024, 1, 5), QDate(2024, 2, 3)}), QString("Today"));
        // Index 1 is blitz and 2 is bullet. Everything else tried, including 3 and -1 outside the
        // range, falls back to rapid.
        const QList<std::pair<int, TimeControlType>> map{{0, TimeControlType::rapid}, {1, TimeControlType::blitz},
                                                         {2, TimeControlType::bullet}, {3, TimeControlType::rapid},
                                                         {-1, TimeControlType::rapid}};
        for (const auto& [i, t] : map) QCOMPARE(timeControlForIndex(i), t);
        QCOMPARE(firstPickableDate(), QDate(2020, 1, 1));
        QCOMPARE(enumName(GameType::xiangqi_hidden), QString("xiangqi_hidden"));
    }

    void ratingAxes_data() {
        QTest::addColumn<QList<double>>("elos");
        QTest::addColumn<double>("lo");
        QTest::addColumn<double>("hi");
        QTest::addColumn<double>("step");
        QTest::addColumn<QStringList>("labels");
        // Without points the axis is built round 0: 20 to each side in four steps of 10.
        QTest::newRow("no points") << QList<double>{} << -20.0 << 20.0 << 10.0
                                   << QStringList{"-20", "-10", "0", "10", "20"};
        // A single point has no span of its own, so it gets the same 20 on each side.
        QTest::newRow("one point") << QList<double>{1500} << 1480.0 << 1520.0 << 10.0
                                   << QStringList{"1480", "1490", "1500", "1510", "1520"};
        // The span is 1610 - 1480 = 130, and a quarter of it, 32.5, goes up to a step of 33. The
        // steps reach 1612, past the highest point. The last label, 1615, is the top of the axis,
        // five above hi.
        QTest::newRow("three points") << QList<double>{1480, 1530, 1610} << 1480.0 << 1610.0 << 33.0
                                      << QStringList{"1480", "1513", "1546", "1579", "1612", "1615"};
        // The points lie 2.5 apart, too little for an axis. Their middle is 1501.75, and 20 to
        // each side, taken outwards to whole numbers, gives 1481 and 1522. A quarter of 41 is
        // 10.25, so the step is 11. The top of the axis, 1527, gets no label here.
        QTest::newRow("narrow odd") << QList<double>{1500.5, 1503} << 1481.0 << 1522.0 << 11.0
                                    << QStringList{"1481", "1492", "1503", "1514", "1525"};
    }
    void ratingAxes() {
        QFETCH(QList<double>, elos);
        QFETCH(double, lo);
        QFETCH(double, hi);
        QFETCH(double, step);
        QFETCH(QStringList, labels);
        QList<RatingPoint> points;
        for (double e : elos) points << RatingPoint{"d", e};
        // Written with the namespace because inside the class the plain name means this slot, not
        // the function under test.
        const RatingAxes a = pelvaro::ratingAxes(points);
        QCOMPARE(a.lo, lo);
        QCOMPARE(a.hi, hi);
        QCOMPARE(a.step, step);
        // Five points of room below and above, so the curve doesn't touch the edge.
        QCOMPARE(a.minY, lo - 5);
        QCOMPARE(a.maxY, hi + 5);
        QCOMPARE(a.minX, 0.0);
        // The points sit at 0, 1, 2 and so on, so three of them end at 2. One point gives a width
        // of 0, and none gives 1.
        QCOMPARE(a.maxX, elos.size() > 1 ? double(elos.size() - 1) : elos.isEmpty() ? 1.0 : 0.0);
        // An axis value may have no label, so only those that have one are collected and compared.
        QStringList shown;
        for (double v : leftAxisValues(a))
            if (const auto l = leftAxisLabel(a, v)) shown << *l;
        QCOMPARE(shown, labels);
        QVERIFY(!leftAxisLabel(a, a.minY));  // five below lo: off the steps
    }

    void bottomLabels() {
        const QList<RatingPoint> points{{"5/3", 1}, {"6/3", 2}};
        QCOMPARE(bottomAxisLabel(points, 0), std::optional<QString>("5/3"));
        // The position is cut, not rounded: 1.9 still belongs to point 1, and 2 lies past the end
        // of two points.
        QCOMPARE(bottomAxisLabel(points, 1.9), std::optional<QString>("6/3"));
        QVERIFY(!bottomAxisLabel(points, 2));
        QVERIFY(!bottomAxisLabel(points, -0.5) || *bottomAxisLabel(points, -0.5) == "5/3");  // -0.5 truncates to 0
        QVERIFY(!bottomAxisLabel(points, -1));
        // An empty list has no label even for index 0.
        QVERIFY(!bottomAxisLabel({}, 0));
    }

    // The curve's points: all under the cap; else the ends, the cap's count in
    // order, and a lone spike in a flat line survives.
    void thinnedCurve() {
        QList<QPointF> flat;
        // A flat line of 500 points with a single peak at 237. Thinning by a plain stride or by
        // averages could lose just that point.
        for (int i = 0; i < 500; ++i) flat << QPointF(i, i == 237 ? 1900 : 1500);
        // 40 points are below the cap of 160, so every index comes back, in order.
        QCOMPARE(thinnedIndices(flat.mid(0, 40), 160), ([] { QList<int> all; for (int i = 0; i < 40; ++i) all << i; return all; }()));
        const QList<int> kept = thinnedIndices(flat, 160);
        QCOMPARE(kept.size(), 160);
        QCOMPARE(kept.first(), 0);
        QCOMPARE(kept.last(), 499);
        // Sorted and without equal neighbours means strictly rising, so no point is drawn twice or
        // out of turn.
        QVERIFY(std::is_sorted(kept.begin(), kept.end()) && std::adjacent_find(kept.begin(), kept.end()) == kept.end());
        QVERIFY(kept.contains(237));
        QVERIFY(thinnedIndices({}, 160).isEmpty());
    }

    // A move is named by the rules in the position it was played from, as the
    // move lists show it (the piece's character, then the notation's digits);
    // what the rules refuse stays as sent.
    void moveTexts_data() {
        QTest::addColumn<QString>("fen");
        QTest::addColumn<QString>("move");
        QTest::addColumn<QString>("text");
        // Ends before the side to move, so the rows can add "w" or "b" and use the same board for
        // both colours.
        const QString start = "rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR";
        // Files are counted from the mover's right: for Red h is 2 and e is 5, and "=" marks a
        // move along the rank.
        QTest::newRow("red cannon") << start + " w - - 0 1" << "h2e2" << "炮 2=5";
        // Black counts from the other side, so b is 2 and c is 3. "+" is a move forward, and for a
        // horse the last digit is the file it lands on.
        QTest::newRow("black horse") << start + " b - - 0 1" << "b9c7" << "馬 2+3";
        QTest::newRow("black elephant") << start + " b - - 0 1" << "c9e7" << "象 3+5";
        // From a, Red's file 9, to d, file 6. The black general stands on the open d file, so the
        // move gives check and gets the "#".
        QTest::newRow("check") << "3k5/9/9/9/9/9/9/9/R8/4K4 w - - 0 1" << "a1d1" << "車 9=6#";
        // The position carries a second board after its counters. The piece on b0 is face down:
        // the text shows the horse's character with "?" behind it.
        QTest::newRow("face-down piece")
            << "uuuukuuuu/9/1u5u1/u1u1u1u1u/9/9/U1U1U1U1U/1U5U1/9/UUUUKUUUU w - - 0 1 " + start << "b0c2" << "馬? 8+7";
        // Red's own soldier on a3 blocks the chariot, so the move is illegal and stays as sent.
        QTest::newRow("refused") << start + " w - - 0 1" << "a0a5" << "a0a5";
        QTest::newRow("not a position") << "not a position" << "h2e2" << "h2e2";
        QTest::newRow("too short") << start + " w - - 0 1" << "b2e" << "b2e";
    }
    void moveTexts() {
        QFETCH(QString, fen);
        QFETCH(QString, move);
        QFETCH(QString, text);
        // Nothing is thrown for a bad position or move; the caller always has a text to show.
        QCOMPARE(moveDisplayText(fen, move), text);
    }

    void panelAndPageTexts() {
        // Rounded to whole percent: 87.4 goes down, and the 87.5 of the next check goes up to 88.
        QCOMPARE(accuracyText(87.4, 412, false), QString("87% (412 moves)"));
        QCOMPARE(accuracyText(87.5, 412, true), QString("88% (412 nước đi)"));
        QCOMPARE(accuracyText(0, 0, false), QString("0% (0 moves)"));
        QCOMPARE(accuracyText(50, 1, false), QString("50% (1 move)"));  // one move, not "1 moves"
        // The Vietnamese noun has no plural form, so one move reads like many.
        QCOMPARE(accuracyText(50, 1, true), QString("50% (1 nước đi)"));
        QCOMPARE(qualityRowText(12, 412), QString("12 (3%)"));
        // A total of 0 gives 0%, not a division by zero.
        QCOMPARE(qualityRowText(0, 0), QString("0 (0%)"));
        QCOMPARE(qualityRowText(1, 3), QString("1 (33%)"));
        QCOMPARE(qualityRowText(2, 3), QString("2 (67%)"));
        QCOMPARE(qualityRowText(1, 8), QString("1 (13%)"));  // 12.5 rounds away from zero
        QCOMPARE(scoreDiffText(0), QString("0 cp"));
        QCOMPARE(scoreDiffText(-15), QString("-15 cp"));
        // The plus sign is written for gains only; 0 stands alone and a minus comes with the
        // number.
        QCOMPARE(scoreDiffText(250), QString("+250 cp"));
        QCOMPARE(qualityTexts("Blunder", true).title, QString("Sai lầm nghiêm trọng"));
        QCOMPARE(qualityTexts("Brilliant", false).noun, QString("brilliant moves"));
        QCOMPARE(qualityTexts("Mistake", false).emptyTitle, QString("No mistakes found! 🎉"));
        // Compared exactly: a lower-case label gets the generic texts.
        QCOMPARE(qualityTexts("blunder", true).title, QString("blunder"));
        QCOMPARE(qualityTexts("blunder", true).noun, QString("nước đi"));
        QCOMPARE(qualityTexts("blunder", false).emptyTitle, QString("No moves found"));
        QCOMPARE(phaseLabel("middlegame", true), QString("Trung cuộc"));
        // Upper and lower case both work for phases, unlike the quality labels above, and an
        // unknown phase is shown as it came.
        QCOMPARE(phaseLabel("ENDGAME", false), QString("Endgame"));
        QCOMPARE(phaseLabel("late", false), QString("late"));
        QCOMPARE(percentOneDecimal(57.26), QString("57.3%"));
        QCOMPARE(ringShare(57.26), 0.5726);
        // Shares are held between 0 and 1, so a figure over 100 or below 0 can't draw past the
        // ring.
        QCOMPARE(ringShare(140), 1.0);
        QCOMPARE(ringShare(-5), 0.0);
        // With a largest value of 0 the bar is empty instead of dividing by it.
        QCOMPARE(barShare(3, 0), 0.0);
        QCOMPARE(barShare(3, 4), 0.75);
        QCOMPARE(barShare(9, 4), 1.0);
    }
};

// No application object is created, which is enough as long as no slot needs an event loop.
QTEST_APPLESS_MAIN(TestStatisticsModels)
#include "test_statistics_models.moc"
