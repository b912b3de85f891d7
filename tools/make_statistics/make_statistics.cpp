// Writes the development server's statistics fixture: forty finished games of
// one player over thirty days ({"games": [...]}, each game's start given as
// "days_ago" and "minute" so the server dates them from its own start).
//
// Thirty-two Xiangqi games are fairy-stockfish self-play in which the
// player's side and its opponents sometimes take a weaker line or a random legal
// move, so the player's moves cover every class; each position is searched once with three lines,
// which serves both the move choice and the classes. Classes: the loss of the
// move in centipawns (the mover's score before plus the opponent's after) by
// the server's thresholds, "Best Move" for the engine's first line, and
// "Brilliant" for a first line that was the only good one in an open
// position (the second line at least 250 centipawns worse, neither side 3 pawns up). Eight hidden-piece games carry their result
// and rating alone (the server classifies no hidden-piece game).
//
// Usage: make_statistics [--out FILE] [--seed N] [--movetime MS]

#include <algorithm>
#include <cstdio>

#include <QCoreApplication>
#include <QFile>
#include <QHash>

#include <nlohmann/json.hpp>

#include "rules/position.h"
#include "uci_referee.h"

using Json = nlohmann::ordered_json;
using pelvaro::Position;
using testsupport::UciReferee;

namespace {

struct Seq {
    quint64 state;
    explicit Seq(quint64 seed) : state(seed) {}
    int next(int bound) {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return bound <= 0 ? 0 : int((state >> 33) % quint64(bound));
    }
};

std::string s(const QString& t) { return t.toStdString(); }

[[noreturn]] void fail(const QString& what) {
    std::fprintf(stderr, "make_statistics: %s\n", qPrintable(what));
    std::exit(1);
}

const char* kOpponents[] = {"Minh Quân", "Lan Anh", "Hoàng Long", "Thu Trang", "Bảo Ngọc",
                            "Đức Anh",   "Quốc Trung", "Gia Huy",  "Khánh Vy",  "Văn Phong"};

int scoreOf(const UciReferee::Info& info) {
    if (!info.mate) return info.score;
    return info.score > 0 ? 10000 - info.score * 10 : -10000 - info.score * 10;
}

QString moveClass(int loss, bool best, bool only) {
    if (best && only) return "Brilliant";
    if (best || loss <= 0) return "Best Move";
    if (loss <= 20) return "Excellent";
    if (loss <= 50) return "Good";
    if (loss <= 100) return "Inaccuracy";
    if (loss <= 250) return "Mistake";
    return "Blunder";
}

QString phaseOf(int ply) { return ply <= 20 ? "OPENING" : ply <= 60 ? "MIDDLEGAME" : "ENDGAME"; }

bool playText(Position& pos, const QString& text) {
    for (const auto& m : pos.legalMovesWith({std::nullopt, false, true}))
        if (QString::fromStdString(m.coordinateText()) == text) return pos.makeMove(m);
    return false;
}

QStringList legalTexts(Position& pos) {
    QStringList out;
    for (const auto& m : pos.legalMovesWith({std::nullopt, false, true}))
        out << QString::fromStdString(m.coordinateText());
    return out;
}

struct Searched {
    QString best;
    int score = 0;        // mover's view
    int second = -100000; // second line, mover's view
    QStringList lines;    // first moves of the lines
};

Json playGame(UciReferee& referee, Seq& seq, int movetime, bool playerRed, int plies, QString* result) {
    referee.newGame();
    Position pos;
    pos.reset();
    QStringList moves;
    QList<QString> fens{QString::fromStdString(pos.toFen())};
    QList<Searched> searched;
    QHash<QString, int> seen;
    *result = "draw";
    auto search = [&]() {
        const auto r = referee.search(fens.last(), QString("movetime %1").arg(movetime), 3);
        Searched out;
        out.best = r.bestMove;
        if (!r.lines.isEmpty()) out.score = scoreOf(r.lines[0]);
        if (r.lines.size() > 1) out.second = scoreOf(r.lines[1]);
        for (const auto& l : r.lines)
            if (!l.pv.isEmpty()) out.lines << l.pv.front();
        return out;
    };
    searched << search();
    while (moves.size() < plies) {
        const bool redToMove = pos.sideToMove() == pelvaro::Side::red;
        if (pos.isGameOver()) {
            if (!pos.status().isDrawByRule()) *result = (redToMove == playerRed) ? "loss" : "win";
            break;
        }
        const Searched& here = searched.last();
        QString move = here.best;
        if (moves.size() >= 4) {
            // Both sides err now and then (the opponent more often): a weaker
            // line, or any legal move.
            const bool player = redToMove == playerRed;
            const int roll = seq.next(100);
            if (roll < (player ? 7 : 14) && here.lines.size() > 1)
                move = here.lines[1 + seq.next(int(here.lines.size()) - 1)];
            else if (roll < (player ? 9 : 18)) {
                const QStringList legal = legalTexts(pos);
                if (!legal.isEmpty()) move = legal[seq.next(int(legal.size()))];
            }
        } else if (here.lines.size() > 1) {
            move = here.lines[seq.next(int(here.lines.size()))];
        }
        if (move.isEmpty() || !playText(pos, move)) break;
        moves << move;
        fens << QString::fromStdString(pos.toFen());
        if (++seen[fens.last().section(' ', 0, 1)] >= 3) break;
        searched << search();
    }
    if (*result == "draw" && !pos.isGameOver()) {
        // Unfinished at the ply limit: judged by the engine's score.
        const int last = searched.last().score * ((pos.sideToMove() == pelvaro::Side::red) == playerRed ? 1 : -1);
        if (last > 150) *result = "win";
        else if (last < -150) *result = "loss";
    }
    Json rows = Json::array();
    for (int i = 0; i < moves.size(); ++i) {
        const int loss = std::max(0, searched[i].score + searched[i + 1].score);
        const bool best = searched[i].best == moves[i];
        const bool only = best && searched[i].second > -100000 && searched[i].score - searched[i].second >= 250 &&
                          std::abs(searched[i].score) < 300;
        const bool red = i % 2 == 0;
        const int after = red ? -searched[i + 1].score : searched[i + 1].score;  // Red's view
        rows.push_back(Json{{"ply", i + 1},
                            {"move_uci", s(moves[i])},
                            {"fen_before", s(fens[i])},
                            {"fen_after", s(fens[i + 1])},
                            {"best_move", searched[i].best.isEmpty() ? Json(nullptr) : Json(s(searched[i].best))},
                            {"quality", s(moveClass(loss, best, only))},
                            {"move_score", after},
                            {"score_diff_cp", loss},
                            {"side_to_move", red ? "w" : "b"},
                            {"phase", s(phaseOf(i + 1))}});
    }
    return rows;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QString out = "tests/support/devserver/data/statistics_games.json";
    quint64 seed = 40;
    int movetime = 30;
    const QStringList args = app.arguments();
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == "--out" && i + 1 < args.size()) out = args[++i];
        else if (args[i] == "--seed" && i + 1 < args.size()) seed = args[++i].toULongLong();
        else if (args[i] == "--movetime" && i + 1 < args.size()) movetime = args[++i].toInt();
        else fail("usage: make_statistics [--out FILE] [--seed N] [--movetime MS]");
    }
    UciReferee referee;
    QString error;
    if (!referee.start(&error)) fail(error);
    referee.setOption("Hash", "16");
    Seq seq(seed);
    Json games = Json::array();
    int elo[4] = {0, 0, 1180, 1150};
    // Oldest first, so each game's rating follows the one before.
    for (int n = 0; n < 40; ++n) {
        const bool hidden = n % 5 == 4;
        const int type = hidden ? 3 : 2;
        const bool playerRed = seq.next(2) == 0;
        QString result;
        Json rows = Json::array();
        if (hidden) {
            const int r = seq.next(10);
            result = r < 5 ? "win" : r < 8 ? "loss" : "draw";
        } else {
            rows = playGame(referee, seq, movetime, playerRed, 50 + seq.next(70), &result);
        }
        const int change = result == "win" ? 8 + seq.next(9) : result == "loss" ? -(6 + seq.next(9)) : seq.next(3) - 1;
        const int who = seq.next(10);
        Json game{{"game_id", s(QString("stats-%1").arg(n + 1, 2, 10, QChar('0')))},
                  {"game_type_id", type},
                  {"time_type_id", 2},
                  {"days_ago", 29 - (n * 29) / 39},
                  {"minute", (39 - n) % 7 * 53},
                  {"result", s(result)},
                  {"player_color", playerRed ? "white" : "black"},
                  {"player_elo", elo[type]},
                  {"player_elo_change", change},
                  {"opponent",
                   {{"user_id", s(QString("statsopp%1").arg(who))},
                    {"username", kOpponents[who]},
                    {"avatar", ""},
                    {"elo", elo[type] - 60 + seq.next(120)},
                    {"country", who % 3 ? "VN" : "CN"}}},
                  {"start_fen", nullptr},
                  {"rows", rows}};
        elo[type] += change;
        games.push_back(game);
        std::fprintf(stderr, "game %d: %s, %d moves\n", n + 1, qPrintable(result), int(rows.size()));
    }
    QFile file(out);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) fail("cannot write " + out);
    // One game a line: small, and a regenerated game shows as one changed line.
    std::string text = "{\"comment\": \"Written by tools/make_statistics; regenerate with "
                       "tools/make_statistics/regenerate.sh\",\n\"games\": [\n";
    for (size_t i = 0; i < games.size(); ++i) text += games[i].dump() + (i + 1 < games.size() ? ",\n" : "\n");
    text += "]}\n";
    file.write(QByteArray::fromStdString(text));
    return 0;
}
