// Writes the development server's library content (see docs/library_data.md):
// library.json (categories, Xiangqi collections, games with variations and
// comments, puzzles) and famous.json (famous chess players and their games),
// both into tests/support/devserver/data/.
//
// Xiangqi games are fairy-stockfish self-play from a fixed list of openings,
// ended by our rules (checkmate, stalemate, the move counter, material, a
// threefold repetition, a move the chase rule forbids) or at ply 160.
// Variations are the engine's second line at a few plies. Puzzles are
// positions of those games where the engine finds mate in at most four,
// kept only when the line mates on our rules. Chess games are fairy-stockfish
// self-play in the chess variant, written as SAN from the engine's own legal
// move lists and checkers. Every choice comes from one seeded sequence; the
// engine searches by time, so a rerun may still differ.
//
// Usage: make_library [--out DIR] [--seed N] [--movetime MS] [--chess-movetime MS] [--only library|famous]

#include <algorithm>
#include <cstdio>
#include <limits>
#include <map>
#include <optional>
#include <set>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QHash>
#include <QRegularExpression>

#include <nlohmann/json.hpp>

#include "rules/position.h"
#include "uci_referee.h"

using Json = nlohmann::ordered_json;
using pelvaro::Position;
using testsupport::UciReferee;

namespace {

// A linear congruential generator passed around by reference, so each draw shifts what later draws
// return. Adding, removing or reordering one call changes every name, opening and variation ply
// picked after it, even with the same seed.
struct Seq {
    quint64 state;
    explicit Seq(quint64 seed) : state(seed) {}
    // Gives 0 to bound - 1. The low bits of such a generator repeat with short periods, so the
    // result comes from the top 31 bits, which also fit an int. A bound of 0 or less gives 0 but
    // still advances the state.
    int next(int bound) {
        state = state * 6364136223846793005ULL + 1442695040888963407ULL;
        return bound <= 0 ? 0 : int((state >> 33) % quint64(bound));
    }
};

std::string s(const QString& t) { return t.toStdString(); }

// Each JSON file is written at the end of its own run, so stopping here during play leaves that
// run's earlier output file untouched.
[[noreturn]] void fail(const QString& what) {
    std::fprintf(stderr, "make_library: %s\n", qPrintable(what));
    std::exit(1);
}

// ---------------------------------------------------------------- Xiangqi

const char* kStartFen = "rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w - - 0 1";

struct Opening {
    const char* vi;
    const char* moves;
};
// Our square texts: files a-i, ranks 0-9 from Red's side.
const Opening kOpenings[] = {
    {"Pháo đầu đối bình phong mã", "h2e2 h9g7 h0g2 i9h9"},
    {"Thuận pháo", "h2e2 h7e7"},
    {"Nghịch pháo", "h2e2 b7e7"},
    {"Tiên nhân chỉ lộ", "c3c4"},
    {"Tiên nhân chỉ lộ đối tốt", "c3c4 g6g5"},
    {"Phi tượng cuộc", "c0e2"},
    {"Khởi mã cuộc", "b0c2"},
    {"Quá cung pháo", "h2f2"},
    {"Sĩ giác pháo", "h2d2"},
    {"Pháo đầu đối tam bộ hổ", "h2e2 b9c7 h0g2 b7a7"},
    {"Phản cung mã", "h2e2 h9g7 h0g2 b7d7"},
    {"Tượng cuộc đối pháo", "g0e2 h7e7"},
    {"Pháo đầu đối tốt 3", "h2e2 c6c5"},
    {"Khởi mã đối tốt", "h0g2 c6c5"},
    {"Pháo đầu xe tuần hà", "h2e2 h9g7 h0g2 i9h9 i0h0 b9c7"},
    {"Tiên nhân đối pháo", "g3g4 h7e7"},
};

// Both name tables hold 12 entries, and the name lambda in makeLibrary draws with a literal 12 for
// each. A table that changes length needs that number changed too.
const char* kSurnames[] = {"Lâm", "Hứa", "Triệu", "Vương", "Đặng", "Tạ", "Mạc", "Khổng", "Lữ", "Hạ", "Ông", "Quách"};
const char* kGiven[] = {"Minh Khải", "Quốc Trung", "Văn Phong", "Thành Đạt", "Hải Nam",  "Gia Huy",
                        "Tuấn Kiệt", "Bảo Long",   "Đức Anh",   "Nhật Tân",  "Khánh Vy", "Thu Trang"};

// Looks the text up in the rules' own move list instead of parsing it, so only a move from that
// list reaches makeMove. With chaseRule set the list may be shorter. False means pos has not
// moved, and it does not tell an illegal move from one the chase rule removed.
bool playText(Position& pos, const QString& text, bool chaseRule) {
    for (const auto& m : pos.legalMovesWith({std::nullopt, false, chaseRule}))
        if (QString::fromStdString(m.coordinateText()) == text) return pos.makeMove(m);
    return false;
}

// Replays `moves` from the start; false at the first one our rules refuse.
bool replay(Position& pos, const QString& fen, const QStringList& moves) {
    // An empty fen stands for the standard start. The moves are then played with the chase rule
    // off, unlike the game loop, which has it on.
    if (fen.isEmpty()) pos.reset();
    else if (!pos.loadFen(fen.toStdString())) return false;
    for (const QString& m : moves)
        if (!playText(pos, m, false)) return false;
    return true;
}

// Keeps the first two FEN fields, board and side to move. The move counters must stay out: they
// change from move to move, so no position would ever count as repeated.
QString repetitionKey(const Position& pos) {
    return QString::fromStdString(pos.toFen()).section(' ', 0, 1);
}

// The longest prefix of `pv` (at most `limit` moves) our rules accept after
// `before`, stopping once the game is over.
QStringList acceptedPrefix(const QStringList& before, const QStringList& pv, int limit) {
    // An empty result can mean that `before` was refused or that the first move of `pv` was.
    // Callers treat both alike, by requiring at least two moves.
    Position pos;
    if (!replay(pos, {}, before)) return {};
    QStringList out;
    for (const QString& m : pv) {
        if (int(out.size()) >= limit || pos.isGameOver()) break;
        if (!playText(pos, m, false)) break;
        out << m;
    }
    return out;
}

// A line branching off a game. parentId 0 marks a branch of the main line; otherwise it is the
// currentId of another variation, and those count from 1. moveIndex is the ply, counted from the
// game's start, of the move that moves[0] replaces.
struct Variation {
    QString tag;
    QStringList moves;
    int parentId = 0;
    int currentId = 0;
    int moveIndex = 0;
};

// Comments are keyed by the index of the move they belong to: 0 is the first move, moves.size() -
// 1 the last. Writing a key twice keeps the later text.
struct PlayedGame {
    QStringList moves;
    QList<Variation> variations;
    std::map<int, QString> comments;
    QString result;  // "1-0" (Red), "0-1", "1/2-1/2"
    QString ending;
    // ply is the number of moves already played, so the first ply moves of the game lead to the
    // position. mateIn counts the moves of the side to move, not plies.
    struct Mate {
        int ply;
        int mateIn;
    };
    QList<Mate> mates;
};

// Plays one game per call to play(). Between calls it keeps only references to the shared engine
// and sequence, which must outlive it, so a game depends on how many draws the earlier ones made.
class XiangqiPlayer {
public:
    XiangqiPlayer(UciReferee& referee, Seq& seq, int movetime) : referee_(referee), seq_(seq), movetime_(movetime) {}

    // Runs in four stages: the fixed opening, the engine loop until an ending or 160 plies, a
    // fallback search when no variation was found, and nest(). The ids of the variations follow
    // the order in which these stages append them.
    PlayedGame play(const Opening& opening, int variationCount) {
        PlayedGame g;
        referee_.newGame();
        Position pos;
        pos.reset();
        QHash<QString, int> seen;
        // The start position counts as seen once, so coming back to it twice is already a
        // threefold repetition.
        seen[repetitionKey(pos)] = 1;
        for (const QString& m : QString(opening.moves).split(' ')) {
            // A refusal here means a mistake in the opening table, so the whole run stops instead
            // of writing a broken game.
            if (!playText(pos, m, true)) fail("opening move refused: " + m);
            g.moves << m;
            ++seen[repetitionKey(pos)];
        }
        const int openingPlies = int(g.moves.size());
        // The plies to branch at. The set drops duplicates, so the loop draws until there are
        // enough distinct ones out of 36. After a 4-ply opening they lie between 6 and 41, past
        // the two widened plies, so widening and branching never meet on one ply.
        std::set<int> branchPlies;
        while (int(branchPlies.size()) < variationCount) branchPlies.insert(openingPlies + 2 + seq_.next(36));
        g.comments[0] = QString::fromUtf8(opening.vi);

        while (g.moves.size() < 160) {
            const bool redToMove = pos.sideToMove() == pelvaro::Side::red;
            // Tested before the search, because a finished position has no move to ask for. The
            // side to move is the one that has been mated or has run out of moves.
            if (pos.isGameOver()) {
                if (pos.isCheckmate()) g.ending = "checkmate";
                else if (pos.isStalemate()) g.ending = "stalemate";
                else if (pos.status().isDrawByRule()) g.ending = "rule";
                else g.ending = "general";
                // Except for a draw by rule, the side to move has lost, and that includes
                // stalemate, which is a loss in Xiangqi. With Black to move and mated, redToMove
                // is false and the result is "1-0".
                g.result = g.ending == "rule" ? "1/2-1/2" : redToMove ? "0-1" : "1-0";
                break;
            }
            const int ply = int(g.moves.size());
            const bool widen = ply < openingPlies + 2;
            const bool branch = branchPlies.count(ply) > 0;
            // The engine gets the start position and the full move list, not the current board, so
            // it knows the earlier positions as well. It gives three lines on widened plies, two
            // on branch plies and one elsewhere.
            const auto result = referee_.search(kStartFen, QString("movetime %1").arg(movetime_),
                                                widen ? 3 : branch ? 2 : 1, g.moves);
            if (result.lines.isEmpty() || result.lines.front().pv.isEmpty()) fail("no engine line");
            int pick = 0;
            if (widen) {
                // Any of the lines within 60 centipawns of the best, for varied games.
                int close = 1;
                while (close < result.lines.size() && !result.lines[close].pv.isEmpty() && !result.lines[close].mate &&
                       !result.lines[0].mate && result.lines[0].score - result.lines[close].score <= 60)
                    ++close;
                pick = seq_.next(close);
            }
            const auto& line = result.lines[pick];
            // A positive mate score means the side to move gives mate. These are only candidates:
            // the search was short, so confirmPuzzle checks them again before one becomes a
            // puzzle.
            if (line.mate && line.score > 0 && line.score <= 4) g.mates.push_back({ply, line.score});
            if (branch && result.lines.size() > 1 && !result.lines[1].pv.isEmpty()) {
                Variation v;
                // The second line is tried from the position before the game's move, so it must be
                // cut out before that move is appended to g.moves.
                v.moves = acceptedPrefix(g.moves, result.lines[1].pv, 8);
                v.moveIndex = ply;
                // A single move is too short to show as a variation, so this branch ply then
                // yields none, and no comment either.
                if (v.moves.size() >= 2) {
                    v.currentId = int(g.variations.size()) + 1;
                    v.tag = QString::fromUtf8("Biến %1").arg(v.currentId);
                    g.variations << v;
                    g.comments[ply] = QString::fromUtf8("Có thể cân nhắc %1 (xem %2).").arg(v.moves.front(), v.tag);
                }
            }
            const QString move = line.pv.front();
            // The engine chooses without our chase rule, so it can propose a move the filtered
            // list lacks. The game then ends as a loss for the side that wanted it, and the
            // refused move stays out of g.moves.
            if (!playText(pos, move, true)) {
                g.ending = "chase";
                g.result = redToMove ? "0-1" : "1-0";
                break;
            }
            g.moves << move;
            // Counted after the move is stored, so the move that completes the third occurrence is
            // the last one of the game.
            if (++seen[repetitionKey(pos)] >= 3) {
                g.ending = "repetition";
                g.result = "1/2-1/2";
                break;
            }
        }
        // The breaks above all set a result, so an empty one means that the loop ran up to its 160
        // plies.
        if (g.result.isEmpty()) {
            g.ending = "ply-limit";
            g.result = "1/2-1/2";
        }
        // Every game shows at least one variation, even one that ended before its branch plies.
        for (int ply = openingPlies; g.variations.isEmpty() && ply + 2 < int(g.moves.size()); ++ply) {
            // Walks forward from the end of the opening, searching each position again with two
            // lines, until one variation is kept. This costs one search per ply tried, but only
            // for games that have no variation yet.
            const auto result = referee_.search(kStartFen, QString("movetime %1").arg(movetime_), 2, g.moves.mid(0, ply));
            // On a widened ply the game may itself have followed the engine's second line. Such a
            // line would repeat the main line, so the next ply is tried.
            if (result.lines.size() < 2 || result.lines[1].pv.isEmpty() || result.lines[1].pv.front() == g.moves[ply]) continue;
            Variation v;
            v.moves = acceptedPrefix(g.moves.mid(0, ply), result.lines[1].pv, 8);
            if (v.moves.size() < 2) continue;
            v.moveIndex = ply;
            v.currentId = 1;
            v.tag = QString::fromUtf8("Biến 1");
            g.variations << v;
            g.comments[ply] = QString::fromUtf8("Có thể cân nhắc %1 (xem %2).").arg(v.moves.front(), v.tag);
        }
        // Runs after the other variations are in, since it picks its parent among them and takes
        // the next free id.
        nest(g);
        return g;
    }

private:
    // The first variation long enough gets a line of its own from its second
    // move: the engine's other choice there.
    void nest(PlayedGame& g) {
        for (int i = 0; i < g.variations.size(); ++i) {
            // A copy, not a reference: appending to g.variations below may move its elements in
            // memory.
            const Variation parent = g.variations[i];
            // A parent needs three moves or more. The draw happens only for those, and one result
            // in three passes the variation over, so the next one gets its chance.
            if (parent.moves.size() < 3 || seq_.next(3) == 0) continue;
            // The position after the parent's first move. For a parent at moveIndex 20 this is 20
            // game moves plus one, so the nested line answers at ply 21 and competes with
            // parent.moves[1].
            const QStringList before = g.moves.mid(0, parent.moveIndex) + parent.moves.mid(0, 1);
            const auto result = referee_.search(kStartFen, QString("movetime %1").arg(movetime_), 2, before);
            for (const auto& line : result.lines) {
                // One of the two lines may begin with the parent's own second move. Skipping it
                // leaves the engine's other choice.
                if (line.pv.isEmpty() || line.pv.front() == parent.moves[1]) continue;
                Variation v;
                v.moves = acceptedPrefix(before, line.pv, 6);
                if (v.moves.size() < 2) break;
                v.parentId = parent.currentId;
                v.moveIndex = parent.moveIndex + 1;
                v.currentId = int(g.variations.size()) + 1;
                v.tag = QString::fromUtf8("Biến %1").arg(v.currentId);
                g.variations << v;
                break;
            }
            // At most one parent is searched per game, even when its search gave no usable line.
            return;
        }
    }

    UciReferee& referee_;
    Seq& seq_;
    const int movetime_;
};

// Turns the ending codes set by play() into text. `red` matters only for decisive endings, since
// the draws have fixed texts. The last return serves "ply-limit", worded as an agreed draw, so a
// new ending code needs its own line above it.
QString endingComment(const PlayedGame& g) {
    const bool red = g.result == "1-0";
    if (g.ending == "checkmate") return QString::fromUtf8(red ? "Đỏ chiếu bí, Đỏ thắng." : "Đen chiếu bí, Đen thắng.");
    if (g.ending == "stalemate") return QString::fromUtf8(red ? "Đen hết nước đi, Đỏ thắng." : "Đỏ hết nước đi, Đen thắng.");
    if (g.ending == "chase") return QString::fromUtf8(red ? "Đen phạm luật đuổi, Đỏ thắng." : "Đỏ phạm luật đuổi, Đen thắng.");
    if (g.ending == "repetition") return QString::fromUtf8("Lặp lại ba lần, hòa.");
    if (g.ending == "rule") return QString::fromUtf8("Hòa theo luật.");
    if (g.ending == "general") return QString::fromUtf8(red ? "Đỏ thắng." : "Đen thắng.");
    return QString::fromUtf8("Hai bên thỏa thuận hòa.");
}

Json movesJson(const QStringList& moves) {
    Json a = Json::array();
    for (const QString& m : moves) a.push_back(s(m));
    return a;
}

QString readme(int id, const QString& titleVi, const QString& titleEn, const QString& opening, int games, bool englishOnly) {
    const QString en = QString(
        "## English Introduction\n"
        "* **Author:** The Lotus Pond Xiangqi Circle (invented)\n"
        "* **Theme:** %1.\n"
        "%2 engine games from the same start, each with its main line, the engine's other choices as variations "
        "and short notes.\n").arg(titleEn).arg(games);
    if (englishOnly) return en;
    // The last two arg calls bind to the Chinese text alone, because a member call is stronger
    // than +. Its %1 and %2 are therefore games and id, while the Vietnamese part has filled its
    // own markers before the texts are joined.
    return QString::fromUtf8(
        "## Vietnamese Introduction\n"
        "* **Tác giả:** Câu lạc bộ Ao Sen (tên hư cấu)\n"
        "* **Chủ đề:** %1.\n"
        "Tuyển tập gồm %2 ván, mở đầu bằng thế %3, có biến và lời bình ngắn.\n"
        "* Những ý chính\n"
        "    * Biến thứ hai của máy\n").arg(titleVi).arg(games).arg(opening)
        + en + QString::fromUtf8("## Chinese Introduction\n* **作者:** 莲池象棋社（虚构）\n本集共%1局，附变着与简评。编号%2。\n").arg(games).arg(id);
}

// A puzzle collection holds positions, not games: its introduction says so,
// with the shortest and longest mate it holds.
QString puzzleReadme(int id, const QString& titleVi, const QString& titleEn, int puzzles, int shortest, int longest) {
    // One template for all three languages. QString::arg fills every occurrence of the lowest
    // marker left, so the counts given once appear in each section, and the calls below must stay
    // in the order of the marker numbers.
    return QString::fromUtf8(
               "## Vietnamese Introduction\n"
               "* **Tác giả:** Câu lạc bộ Ao Sen (tên hư cấu)\n"
               "* **Chủ đề:** %1.\n"
               "Tuyển tập gồm %2 thế cờ lấy từ các ván máy tự đấu; ở mỗi thế, bên đi trước chiếu bí sau %3 đến %4 nước.\n"
               "## English Introduction\n"
               "* **Author:** The Lotus Pond Xiangqi Circle (invented)\n"
               "* **Theme:** %5.\n"
               "%2 positions taken from engine games; in each, the side to move mates in %3 to %4 moves.\n"
               "## Chinese Introduction\n"
               "* **作者:** 莲池象棋社（虚构）\n"
               "本集共%2个残局，取自引擎对局，先行方%3至%4步杀。编号%6。\n")
        .arg(titleVi)
        .arg(puzzles)
        .arg(shortest)
        .arg(longest)
        .arg(titleEn)
        .arg(id);
}

// Exactly 201 characters: the shortest readme that still shows an introduction.
const char* kShortReadme =
    "## Vietnamese Introduction\nHai mươi ba ván cờ pháo thuận, có lời bình.\n"
    "## English Introduction\nTwenty-three same-direction cannon games, with notes on both plans.\n"
    "## Chinese Introduction\n顺炮对局二十三局，附注释。\n";

// Collection ids are handed out in table order, so the counts decide them: openings get 1 to 3,
// middle games 4 to 7, and puzzles the last two, 18 and 19. The keys "tournaments" and "puzzles"
// are compared by text in makeLibrary.
struct Category {
    const char* key;
    const char* vi;
    const char* en;
    int collections;
    const char* descriptionEn;  // "Tuyển tập <vi> chọn lọc" in English
};
const Category kCategories[] = {{"opening", "Khai cuộc", "Opening", 3, "Selected openings"},
                                {"mid-games", "Trung cuộc", "Middle game", 4, "Selected middle games"},
                                {"end-games", "Tàn cuộc", "Endgame", 2, "Selected endgames"},
                                {"selected-games", "Danh thủ", "Masters", 2, "Selected masters' games"},
                                {"tournaments", "Giải", "Tournament", 6, "Selected tournament games"},
                                {"puzzles", "Cờ thế", "Puzzles", 2, "Selected puzzles"}};
// With the counts above, this is the fourth middle game collection. It gets 23 games, one fixed
// opening and the short readme, so a change to the table moves that role to another collection.
constexpr int kLongCollectionId = 7;
constexpr int kPuzzlesPerCollection = 6;

// The solution starts with the side to move in fen and ends with the mating move.
struct Puzzle {
    QString fen;
    QStringList solution;
    int mateIn;
};

// Confirms a mate the game search saw: a longer search from that position,
// whose line must end in checkmate on our rules.
std::optional<Puzzle> confirmPuzzle(UciReferee& referee, const QStringList& gameMoves, int ply) {
    // Only the moves before the candidate ply, so the engine and our rules both start from the
    // position where the mate was seen.
    const QStringList before = gameMoves.mid(0, ply);
    const auto result = referee.search(kStartFen, "movetime 400", 1, before);
    if (result.lines.isEmpty()) return std::nullopt;
    const auto& line = result.lines.front();
    // A mate in n takes n moves of the attacker and n - 1 replies, so a mate in 3 must come with
    // exactly 5 moves. A shorter or longer line would not match the stated length and is dropped.
    if (!line.mate || line.score <= 0 || line.score > 4 || line.pv.size() != line.score * 2 - 1) return std::nullopt;
    Position pos;
    if (!replay(pos, {}, before)) return std::nullopt;
    // Taken before the loop plays the solution: the puzzle stores the position to solve, not the
    // mated one.
    const QString fen = QString::fromStdString(pos.toFen());
    for (const QString& m : line.pv)
        if (!playText(pos, m, false)) return std::nullopt;
    if (!pos.isCheckmate()) return std::nullopt;
    return Puzzle{fen, line.pv, line.score};
}

// Expects an object as root. Arrays directly under it are spread over lines, other values stay on
// the line of their key. Json is the ordered variant, so keys come out in the order they were
// inserted. The text is complete before the file is opened and truncated.
void writeJson(const QString& path, const Json& root) {
    // One record a line: small diffs on regeneration, readable by hand.
    std::string out = "{\n";
    bool firstKey = true;
    for (const auto& [key, value] : root.items()) {
        if (!firstKey) out += ",\n";
        firstKey = false;
        out += "  " + Json(key).dump() + ": ";
        if (value.is_array()) {
            out += "[\n";
            for (std::size_t i = 0; i < value.size(); ++i)
                out += "    " + value[i].dump() + (i + 1 < value.size() ? ",\n" : "\n");
            out += "  ]";
        } else {
            out += value.dump();
        }
    }
    out += "\n}\n";
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) fail("cannot write " + path);
    file.write(QByteArray::fromStdString(out));
}

// Works in two passes. The first plays the ordinary games and gathers puzzles from them while only
// reserving game ids for the puzzle collections; the second fills those collections. They cannot
// be filled earlier, since the number of puzzles is known only after all games are played.
void makeLibrary(const QString& dir, quint64 seed, int movetime) {
    UciReferee referee;
    QString error;
    if (!referee.start(&error)) fail(error);
    referee.setOption("Hash", "16");
    Seq seq(seed);
    auto name = [&] { return QString::fromUtf8(kSurnames[seq.next(12)]) + ' ' + QString::fromUtf8(kGiven[seq.next(12)]); };

    Json categories = Json::array();
    Json collections = Json::array();
    Json games = Json::array();
    QList<std::pair<int, QList<int>>> puzzleCollections;  // id, filled later
    std::vector<Puzzle> puzzles;
    int nextGame = 1, id = 1, openingIndex = 0;
    QElapsedTimer clock;
    clock.start();
    for (const Category& cat : kCategories) {
        categories.push_back(Json{{"key", cat.key}, {"title_vi", cat.vi}, {"title_en", cat.en}});
        for (int i = 0; i < cat.collections; ++i, ++id) {
            const bool puzzle = QString(cat.key) == "puzzles";
            QString titleVi = QString::fromUtf8(cat.vi) + QString::fromUtf8(" tập %1").arg(i + 1);
            QString titleEn = QString::fromUtf8(cat.en) + QString(" volume %1").arg(i + 1);
            int year = 0;
            if (QString(cat.key) == "tournaments") {
                static constexpr int kYears[] = {2019, 2021, 2023};
                // Six tournament collections cover three years in two rounds: i = 4 gives index 1,
                // so 2021, and round 4 / 3 + 1 = 2.
                year = kYears[i % 3];
                titleVi = QString::fromUtf8("Giải vô địch Ao Sen %1 lượt %2").arg(year).arg(i / 3 + 1);
                titleEn = QString("Lotus Pond Championship %1 round %2").arg(year).arg(i / 3 + 1);
            }
            const Opening& opening = kOpenings[(openingIndex++) % std::size(kOpenings)];
            // The test for 3 comes first: id 3 has an empty cover, id 5 gets missing-5.png, and id
            // 15 is empty as well, not missing-15.png.
            const QString cover = id % 3 == 0 ? QString() : id % 5 == 0 ? QString("missing-%1.png").arg(id)
                                                                         : QString("cover-%1.png").arg(id);
            Json c{{"id", id},
                   {"category", cat.key},
                   {"title_vi", s(titleVi)},
                   {"title_en", s(titleEn)},
                   {"description_vi", s(QString::fromUtf8("Tuyển tập %1 chọn lọc").arg(QString::fromUtf8(cat.vi).toLower()))},
                   {"description_en", cat.descriptionEn},
                   {"cover", s(cover)}};
            // The key is left out altogether for collections without a year, not written as 0.
            if (year) c["year"] = year;
            // Only ordinary collections reach the draw, which gives 2 or 3 games. The fixed counts
            // use nothing from the sequence.
            const int count = id == kLongCollectionId ? 23 : puzzle ? kPuzzlesPerCollection : 2 + seq.next(2);
            QString text;
            if (id == kLongCollectionId) {
                text = QString::fromUtf8(kShortReadme);
                // size() counts UTF-16 units, not the larger number of UTF-8 bytes. An edit that
                // changes the length of the text stops the run here.
                if (text.size() != 201) fail(QString("short readme has %1 characters").arg(text.size()));
            } else if (i % 3 != 2) {
                // Within a category the third and sixth collections skip this and keep an empty
                // readme. Collection 2 gets the English section alone.
                text = readme(id, titleVi, titleEn, QString::fromUtf8(opening.vi).toLower(), count, id == 2);
            }
            c["readme"] = s(text);
            Json ids = Json::array();
            if (puzzle) {
                // Reserves the ids now so that numbering continues across collections. Ids for
                // which no puzzle turns up are dropped from the list in the second pass and are
                // not given out again.
                for (int k = 0; k < count; ++k) ids.push_back(nextGame++);
                c["games"] = ids;
                puzzleCollections.push_back({id, {}});
                collections.push_back(c);
                continue;
            }
            for (int k = 0; k < count; ++k) {
                // The long collection plays the same-direction cannon in every game, as its readme
                // says. The others step through the table and wrap at its end.
                const Opening& o = id == kLongCollectionId ? kOpenings[1] : kOpenings[(openingIndex + k) % std::size(kOpenings)];
                XiangqiPlayer player(referee, seq, movetime);
                PlayedGame g = player.play(o, 1 + seq.next(2));
                // Replaces a variation comment that happens to sit on the last move.
                g.comments[int(g.moves.size()) - 1] = endingComment(g);
                // The two names are drawn in this order, red first, which keeps them tied to their
                // sides for a given sequence.
                const QString red = name(), black = name();
                // A null initial_fen means the standard start; the puzzle records further down
                // carry a position here instead.
                Json j{{"id", nextGame},
                       {"collection_id", id},
                       {"title_vi", s(QString::fromUtf8("Ván %1: %2 - %3").arg(k + 1).arg(red, black))},
                       {"title_en", s(QString("Game %1: %2 - %3").arg(k + 1).arg(red, black))},
                       {"red", s(red)},
                       {"black", s(black)},
                       {"initial_fen", nullptr},
                       {"result", s(g.result)},
                       {"ending", s(g.ending)},
                       {"moves", movesJson(g.moves)},
                       {"moves_in_full_data", nextGame % 7 == 0}};
                Json vars = Json::array();
                for (const auto& v : g.variations)
                    vars.push_back(Json{{"tag", s(v.tag)}, {"moves", movesJson(v.moves)}, {"parentId", v.parentId},
                                        {"currentId", v.currentId}, {"moveIndex", v.moveIndex}});
                j["variations"] = vars;
                Json comments = Json::object();
                // JSON object keys must be strings. The source map is ordered by number, so ply 2
                // is written before ply 10.
                for (const auto& [ply, t] : g.comments) comments[std::to_string(ply)] = s(t);
                j["comments"] = comments;
                games.push_back(j);
                ids.push_back(nextGame++);
                // One puzzle a game at most: a mate of the length this game's turn prefers
                // (so the puzzles run from one to four moves), else the longest our rules confirm.
                const int preferred = 1 + nextGame % 4;
                // With 3 preferred, mates of 4, 3 and 1 are tried as 3, 4, 1. Equal lengths go by
                // the earlier ply, which leaves no ties for the sort to settle in its own way.
                std::sort(g.mates.begin(), g.mates.end(), [preferred](auto a, auto b) {
                    const bool pa = a.mateIn == preferred, pb = b.mateIn == preferred;
                    if (pa != pb) return pa;
                    return a.mateIn > b.mateIn || (a.mateIn == b.mateIn && a.ply < b.ply);
                });
                // Each try costs a longer search, so it stops at the first confirmed mate.
                // Candidates that fail just give way to the next.
                for (const auto& mate : g.mates)
                    if (auto p = confirmPuzzle(referee, g.moves, mate.ply)) {
                        puzzles.push_back(*p);
                        break;
                    }
                std::fprintf(stderr, "[%4llds] collection %d game %d: %lld plies, %s (%s), %lld variations, %zu puzzles\n",
                             clock.elapsed() / 1000, id, k + 1, qlonglong(g.moves.size()), qPrintable(g.result),
                             qPrintable(g.ending), qlonglong(g.variations.size()), puzzles.size());
            }
            c["games"] = ids;
            collections.push_back(c);
        }
    }
    // Puzzles in the order found, shared out over the puzzle collections.
    std::size_t next = 0;
    // `next` runs on across the collections, so no puzzle is used twice. Puzzles beyond the
    // reserved places are left out.
    for (auto& c : collections) {
        if (c["category"] != "puzzles") continue;
        Json kept = Json::array();
        int index = 0;
        int shortest = std::numeric_limits<int>::max(), longest = 0;
        for (const auto& gid : c["games"]) {
            // When the puzzles run out, the remaining reserved ids never reach `kept`.
            if (next >= puzzles.size()) break;
            const Puzzle& p = puzzles[next++];
            const bool redToMove = p.fen.section(' ', 1, 1) == "w";
            // Some carry the board field alone, which reads as Red to move.
            const QString fen = index % 3 == 0 && redToMove ? p.fen.section(' ', 0, 0) : p.fen;
            const QString red = name(), black = name();
            // Puzzle records have no result or ending keys; they have mate_in instead.
            games.push_back(Json{{"id", gid},
                                 {"collection_id", c["id"]},
                                 {"title_vi", s(QString::fromUtf8("Thế cờ số %1: chiếu bí sau %2 nước").arg(index + 1).arg(p.mateIn))},
                                 {"title_en", s(QString("Puzzle %1: mate in %2").arg(index + 1).arg(p.mateIn))},
                                 {"red", s(red)},
                                 {"black", s(black)},
                                 {"initial_fen", s(fen)},
                                 {"mate_in", p.mateIn},
                                 {"moves", movesJson(p.solution)},
                                 {"moves_in_full_data", false},
                                 {"variations", Json::array()},
                                 {"comments", Json{{"0", s(QString::fromUtf8(redToMove ? "Đỏ đi trước, chiếu bí." : "Đen đi trước, chiếu bí."))}}}});
            kept.push_back(gid);
            ++index;
            shortest = std::min(shortest, p.mateIn);
            longest = std::max(longest, p.mateIn);
        }
        // Replaced only after the loop, which is still iterating over the old list.
        c["games"] = kept;
        // The first pass wrote a text about games, replaced here now that the mate lengths are
        // known. An empty readme stays empty, and a collection without puzzles is skipped because
        // shortest would still hold the largest int.
        if (!c.value("readme", std::string()).empty() && !kept.empty())
            c["readme"] = s(puzzleReadme(c["id"].get<int>(), QString::fromStdString(c["title_vi"].get<std::string>()),
                                         QString::fromStdString(c["title_en"].get<std::string>()), int(kept.size()),
                                         shortest, longest));
    }
    writeJson(dir + "/library.json", Json{{"seed", seed}, {"movetime_ms", movetime}, {"categories", categories},
                                          {"collections", collections}, {"games", games}});
    std::fprintf(stderr, "library: %zu games, %zu puzzles found, %llds\n", games.size(), puzzles.size(), clock.elapsed() / 1000);
}

// ---------------------------------------------------------------- chess

struct ChessOpening {
    const char* name;
    const char* eco;
    const char* moves;  // UCI
};
const ChessOpening kChessOpenings[] = {
    {"Ruy Lopez", "C60", "e2e4 e7e5 g1f3 b8c6 f1b5"},
    {"Italian Game", "C50", "e2e4 e7e5 g1f3 b8c6 f1c4"},
    {"Sicilian Defence", "B20", "e2e4 c7c5"},
    {"French Defence", "C00", "e2e4 e7e6"},
    {"Caro-Kann Defence", "B10", "e2e4 c7c6"},
    {"Queen's Gambit Declined", "D30", "d2d4 d7d5 c2c4 e7e6"},
    {"Slav Defence", "D10", "d2d4 d7d5 c2c4 c7c6"},
    {"King's Indian Defence", "E60", "d2d4 g8f6 c2c4 g7g6"},
    {"Nimzo-Indian Defence", "E20", "d2d4 g8f6 c2c4 e7e6 b1c3 f8b4"},
    {"English Opening", "A20", "c2c4 e7e5"},
    {"Reti Opening", "A04", "g1f3 d7d5"},
    {"Scandinavian Defence", "B01", "e2e4 d7d5"},
};

// A position as the engine reports it. An empty legal list ends the game: checkmate when inCheck
// is set, stalemate otherwise.
struct ChessState {
    QString fen;
    bool inCheck = false;
    QStringList legal;
};

// Speaks plain UCI through the referee's send and readUntil. Each query first sends the whole game
// through position(), so no call depends on what the engine was asked before.
class ChessEngine {
public:
    explicit ChessEngine(UciReferee& referee) : r_(referee) {}

    // Gets the rules from the engine: "d" prints the FEN and the checking pieces, and "go perft 1"
    // lists each legal move with a count of 1. Both are Stockfish commands outside the UCI
    // standard.
    ChessState state(const QStringList& moves) {
        position(moves);
        r_.send("d");
        ChessState st;
        for (const QString& line : r_.readUntil("Checkers:", 10000)) {
            if (line.startsWith("Fen: ")) st.fen = line.mid(5).trimmed();
            // The line names the squares of the checking pieces, so anything after the colon means
            // check.
            if (line.startsWith("Checkers:")) st.inCheck = !line.mid(9).trimmed().isEmpty();
        }
        r_.send("go perft 1");
        // Takes lines such as "e2e4: 1" or "e7e8q: 1" and lets the total and other output fall
        // through.
        static const QRegularExpression moveLine("^([a-h][1-8][a-h][1-8][qrbn]?): 1$");
        for (const QString& line : r_.readUntil("Nodes searched", 10000)) {
            const auto m = moveLine.match(line);
            if (m.hasMatch()) st.legal << m.captured(1);
        }
        if (st.fen.isEmpty()) fail("no board from the chess engine");
        return st;
    }

    // score is in centipawns, or in moves to mate when `mate` is set, and is seen from the side to
    // move.
    struct Line {
        QStringList pv;
        int score = 0;
        bool mate = false;
    };
    QList<Line> search(const QStringList& moves, int movetime, int multipv) {
        r_.setOption("MultiPV", QString::number(multipv));
        position(moves);
        r_.send(QString("go movetime %1").arg(movetime));
        // The engine reports each line again at every depth, and a later report overwrites the
        // earlier one. The map is sorted by line number, so values() returns the best line first.
        QMap<int, Line> lines;
        for (const QString& line : r_.readUntil("bestmove", 60000)) {
            // Progress reports without moves would otherwise overwrite a good line with an empty
            // one.
            if (!line.startsWith("info ") || !line.contains(" pv ")) continue;
            const QStringList t = line.split(' ', Qt::SkipEmptyParts);
            Line l;
            int index = 1;
            for (int i = 1; i < t.size(); ++i) {
                if (t[i] == "multipv" && i + 1 < t.size()) index = t[i + 1].toInt();
                else if (t[i] == "score" && i + 2 < t.size()) {
                    l.mate = t[i + 1] == "mate";
                    l.score = t[i + 2].toInt();
                } else if (t[i] == "pv") {
                    // The moves run to the end of the report, so nothing after "pv" may be read as
                    // a field.
                    l.pv = t.mid(i + 1);
                    break;
                }
            }
            lines[index] = l;
        }
        return lines.values();
    }

private:
    void position(const QStringList& moves) {
        r_.send("position startpos" + (moves.isEmpty() ? QString() : " moves " + moves.join(' ')));
    }
    UciReferee& r_;
};

// file and rank count from 0 at a1, while a FEN lists rank 8 first, hence 7 - rank. In the row
// "3p4", file 3 passes the digit with f = 3 and returns 'p'; file 1 stops once f has gone past it
// and returns a space.
QChar boardAt(const QString& fen, int file, int rank) {
    const QStringList rows = fen.section(' ', 0, 0).split('/');
    const QString row = rows.value(7 - rank);
    int f = 0;
    for (QChar ch : row) {
        if (ch.isDigit()) f += ch.digitValue();
        else if (f++ == file) return ch;
        if (f > file) return ' ';
    }
    return ' ';
}

// SAN of `move` in the position `before`, without the check mark.
QString sanOf(const ChessState& before, const QString& move) {
    // Needs a move from before.legal, with `before` being the position it is played in. The check
    // or mate mark depends on the position afterwards, so playChess adds it.
    const int ff = move[0].toLatin1() - 'a', fr = move[1].toLatin1() - '1';
    const int tf = move[2].toLatin1() - 'a', tr = move[3].toLatin1() - '1';
    const QChar piece = boardAt(before.fen, ff, fr).toUpper();
    const bool occupied = boardAt(before.fen, tf, tr) != ' ';
    const QString target = move.mid(2, 2);
    // In UCI, castling is written as a king move of two files, such as e1g1, which no other king
    // move can be.
    if (piece == 'K' && qAbs(tf - ff) == 2) return tf > ff ? "O-O" : "O-O-O";
    if (piece == 'P') {
        // A pawn that changes file is capturing, even when the target square is empty, as in en
        // passant: e5d6 becomes exd6.
        QString out = ff != tf ? QString(move[0]) + "x" + target : target;
        if (move.size() > 4) out += "=" + move.mid(4, 1).toUpper();
        return out;
    }
    // Looks for other pieces of the same kind that could go to the same square. Since only legal
    // moves are compared, a pinned piece that cannot move adds nothing to the notation.
    bool other = false, sameFile = false, sameRank = false;
    for (const QString& m : before.legal) {
        if (m == move || m.mid(2, 2) != target || m.size() > 4) continue;
        if (boardAt(before.fen, m[0].toLatin1() - 'a', m[1].toLatin1() - '1').toUpper() != piece) continue;
        other = true;
        sameFile |= m[0] == move[0];
        sameRank |= m[1] == move[1];
    }
    QString out(piece);
    // The file is preferred, then the rank, then both. Knights on b1 and f3 that can both reach d2
    // give Nbd2; rooks on a1 and a5 that can reach a3 share the file, so the first one is R1a3.
    if (other) out += !sameFile ? QString(move[0]) : !sameRank ? QString(move[1]) : move.mid(0, 2);
    if (occupied) out += 'x';
    return out + target;
}

struct ChessGame {
    QString san;  // numbered, with the result
    QString result;
    QString fenAfterOpening;
};

// Each turn tests the position for an ending, picks a move, writes its SAN from the old state and
// then fetches the new one. That same new state supplies the check mark and serves the next turn.
ChessGame playChess(ChessEngine& engine, Seq& seq, const ChessOpening& opening, int movetime) {
    QStringList moves;
    QStringList sans;
    ChessState st = engine.state({});
    QHash<QString, int> seen;
    QString result, fenAfterOpening;
    const QStringList book = QString(opening.moves).split(' ');
    // From here on, 70 to 129 plies into the game, the next engine score decides the result.
    const int cap = 70 + seq.next(60);
    for (int ply = 0;; ++ply) {
        if (st.legal.isEmpty()) {
            // On an odd ply Black is to move, so Black is the one mated and White wins.
            result = !st.inCheck ? "1/2-1/2" : ply % 2 ? "1-0" : "0-1";
            break;
        }
        // The fifth FEN field counts plies since the last capture or pawn move, and 100 of them
        // make fifty full moves. The repetition key keeps castling rights and the en passant
        // square, which belong to a chess position. Mate is tested above, so it wins over both
        // draws.
        if (st.fen.section(' ', 4, 4).toInt() >= 100 || ++seen[st.fen.section(' ', 0, 3)] >= 3) {
            result = "1/2-1/2";
            break;
        }
        QString move;
        if (ply < book.size()) {
            move = book[ply];
        } else {
            const bool widen = ply < book.size() + 2;
            const auto lines = engine.search(moves, movetime, widen ? 3 : 1);
            if (lines.isEmpty() || lines.front().pv.isEmpty()) fail("no chess line");
            if (ply >= cap) {
                // Resigned when clearly lost, else agreed drawn.
                const auto& best = lines.front();
                // A mate score counts moves, so mate in 2 would pass for 2 centipawns and look
                // drawn. It becomes a large value with the same sign instead.
                const int score = best.mate ? (best.score > 0 ? 10000 : -10000) : best.score;
                const bool whiteToMove = ply % 2 == 0;
                // The score belongs to the side to move. At -450 with Black to move, both sides of
                // the comparison are false, hence equal, and White wins.
                result = qAbs(score) < 300 ? "1/2-1/2" : (score > 0) == whiteToMove ? "1-0" : "0-1";
                break;
            }
            int pick = 0;
            if (widen) {
                int close = 1;
                while (close < lines.size() && !lines[close].pv.isEmpty() && !lines[0].mate && !lines[close].mate &&
                       lines[0].score - lines[close].score <= 40)
                    ++close;
                pick = seq.next(close);
            }
            move = lines[pick].pv.front();
        }
        // Covers the opening table as well as the engine, and guards sanOf, which relies on the
        // move being in the list.
        if (!st.legal.contains(move)) fail("engine move not in its own list: " + move);
        QString san = sanOf(st, move);
        moves << move;
        st = engine.state(moves);
        if (st.inCheck) san += st.legal.isEmpty() ? "#" : "+";
        sans << san;
        // True once, after the last book move.
        if (ply + 1 == book.size()) fenAfterOpening = st.fen;
    }
    QString text;
    for (int k = 0; k < sans.size(); ++k) {
        // Even indexes are White's moves and carry the number: k = 4 starts move 3. The line
        // breaks after every tenth half-move, that is five full moves.
        if (k % 2 == 0) text += QString("%1. ").arg(k / 2 + 1);
        text += sans[k] + (k % 10 == 9 ? "\n" : " ");
    }
    return {text.trimmed() + " " + result, result, fenAfterOpening};
}

void makeFamous(const QString& dir, quint64 seed, int movetime) {
    UciReferee referee;
    QString error;
    if (!referee.start(&error)) fail(error);
    referee.setOption("UCI_Variant", "chess");
    referee.setOption("Hash", "16");
    ChessEngine engine(referee);
    // A sequence of its own, so the choices made here are the same whether or not the library was
    // generated first.
    Seq seq(seed ^ 0x5eedULL);
    const char* first[] = {"Arvid", "Belen", "Corin", "Dagny", "Emeric", "Farah", "Gideon", "Halvard", "Ines", "Jorun"};
    const char* last[] = {"Marlowe", "Quist", "Varga", "Olsen", "Tadeo", "Brenn", "Kestrel", "Lindqvist", "Sorel", "Abara"};
    const char* countries[] = {"NO", "ES", "HU", "DK", "FR", "IN", "US", "SE", "PT", "NG"};
    const char* sites[] = {"Valmora", "Kestrel Bay", "Oskarholm", "Port Iselin", "Dunmere"};
    QStringList names;
    // Players 0, 10 and 20 share a first name, and p / 10 shifts the surname: indexes 0, 31 % 10 =
    // 1 and 62 % 10 = 2. That keeps the 25 names distinct.
    for (int p = 0; p < 25; ++p) names << QString("%1 %2").arg(first[p % 10], last[(p * 3 + p / 10) % 10]);
    Json players = Json::array();
    Json games = Json::array();
    QElapsedTimer clock;
    clock.start();
    for (int p = 0; p < 25; ++p) {
        // Player 0 gets a long list and player 24 an empty one; the rest have 1 to 4 games.
        const int count = p == 0 ? 45 : p == 24 ? 0 : 1 + seq.next(4);
        Json ids = Json::array();
        for (int g = 0; g < count; ++g) {
            const ChessOpening& opening = kChessOpenings[seq.next(int(std::size(kChessOpenings)))];
            const bool white = seq.next(2) == 0;
            // The offset is 1 to 23, so a player never meets himself. Player 24 can turn up as an
            // opponent although no games are listed for him.
            const QString opponent = names[(p + 1 + seq.next(23)) % 25];
            const ChessGame cg = playChess(engine, seq, opening, movetime);
            const QString id = QString("fg-%1-%2").arg(p).arg(g);
            // Several fields vary on purpose with g: every fourth event is blank, only every fifth
            // game has opening_fen, and player_color is blank, a word or a letter. The year
            // matches the one in the event, and the day stops at 27, which exists in every month.
            // Both Elo draws happen left to right, as braces guarantee.
            Json j{{"id", s(id)},
                   {"event", g % 4 == 3 ? "" : s(QString("Valmora Invitational %1").arg(1990 + (g * 7 + p) % 34))},
                   {"site", sites[(g + p) % 5]},
                   {"round", s(QString::number(1 + g % 9))},
                   {"white", s(white ? names[p] : opponent)},
                   {"black", s(white ? opponent : names[p])},
                   {"white_elo", 2450 + seq.next(350)},
                   {"black_elo", 2450 + seq.next(350)},
                   {"result", s(cg.result)},
                   {"eco", opening.eco},
                   {"opening_name", opening.name},
                   {"opening_fen", g % 5 == 4 ? s(cg.fenAfterOpening) : ""},
                   {"player_color", g % 3 == 0 ? "" : white ? (g % 2 ? "white" : "W") : (g % 2 ? "black" : "b")},
                   {"date", s(QString("%1-%2-%3T12:00:00Z").arg(1990 + (g * 7 + p) % 34).arg(1 + g % 12, 2, 10, QChar('0')).arg(1 + g % 27, 2, 10, QChar('0')))},
                   {"moves", s(cg.san)}};
            games.push_back(j);
            ids.push_back(s(id));
            std::fprintf(stderr, "[%4llds] player %d game %d: %s\n", clock.elapsed() / 1000, p, g, qPrintable(cg.result));
        }
        players.push_back(Json{{"name", s(names[p])}, {"country", countries[p % 10]}, {"elo", 2500 + (p * 37) % 300},
                               {"games", ids}});
    }
    writeJson(dir + "/famous.json", Json{{"seed", seed}, {"movetime_ms", movetime}, {"players", players}, {"games", games}});
    std::fprintf(stderr, "famous: %zu games, %llds\n", games.size(), clock.elapsed() / 1000);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QString out = QStringLiteral("tests/support/devserver/data");
    quint64 seed = 20260417;
    int movetime = 40, chessMovetime = 20;
    QString only;
    const QStringList args = app.arguments();
    // Options come in pairs of name and value, so the loop steps by two.
    for (int i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == "--out") out = args[i + 1];
        else if (args[i] == "--seed") seed = args[i + 1].toULongLong();
        else if (args[i] == "--movetime") movetime = args[i + 1].toInt();
        else if (args[i] == "--chess-movetime") chessMovetime = args[i + 1].toInt();
        else if (args[i] == "--only") only = args[i + 1];
        else fail("unknown option " + args[i]);
    }
    QDir().mkpath(out);
    // Each part starts its own engine and sequence from the same seed, so either can be made alone
    // with --only.
    if (only.isEmpty() || only == "library") makeLibrary(out, seed, movetime);
    if (only.isEmpty() || only == "famous") makeFamous(out, seed, chessMovetime);
    return 0;
}
