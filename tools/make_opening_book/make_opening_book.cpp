// Builds the opening book data file (assets/data/opening_book.tsv), which the
// build turns into the book table.
//
// Explores the opening tree from the start position (Red to move, and Black
// to move) best-first by line probability: every position is analysed by
// fairy-stockfish with MultiPV, the moves within a score margin of the best
// are kept and weighted by rank, and each child inherits its parent's
// probability times its move's share. Keys and moves are the built-in
// engine's own (bookKey() and move codes), so the search can play them.
//
// Usage: make_opening_book [--entries N] [--movetime MS] [--workers N] [--out FILE]

#include <algorithm>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <map>
#include <mutex>
#include <queue>
#include <set>
#include <thread>
#include <vector>

#include <QCoreApplication>
#include <QFile>
#include <QTextStream>

#include "engine/builtin_engine.h"
#include "uci_referee.h"

using namespace pelvaro;

namespace {

// Both starts share one placement and differ only in the side field, "w" for Red and "b" for
// Black.
const QString kStartRed = QStringLiteral("rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w - - 0 1");
const QString kStartBlack = QStringLiteral("rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR b - - 0 1");

// Indexed by how many lines are already kept, so the best line gets 100. Its length also caps the
// moves stored for a position at six.
constexpr int kRankWeights[] = {100, 50, 25, 12, 6, 3};
// Positions with 0 to 17 moves played can be analysed; one reached after 17 is stored but gets no
// children.
constexpr int kMaxPly = 18;

// A position is held as its root FEN plus the moves from it, and is replayed when a worker takes
// it. The comparison puts the most probable node on top of the priority queue.
struct Node {
    double probability;
    QString root;
    QStringList moves;
    bool operator<(const Node& other) const { return probability < other.probability; }
};

struct BookEntry {
    quint32 key;
    quint32 move;
    quint32 weight;
};

// Early plies ask for more lines and accept a wider score margin, so the book is broad near the
// root and narrows with depth.
int multipvForPly(int ply) { return ply < 2 ? 6 : ply < 6 ? 4 : 3; }
int marginForPly(int ply) { return ply < 2 ? 60 : ply < 6 ? 45 : 30; }

// Workers share one queue: each takes the likeliest node, has expand() analyse and store it, then
// queues the children. Results are read once all workers have ended.
class Generator {
public:
    Generator(int entryBudget, int movetimeMs) : budget_(entryBudget), movetime_(movetimeMs) {
        queue_.push({1.0, kStartRed, {}});
        queue_.push({1.0, kStartBlack, {}});
    }

    // Body of one thread, with its own referee and engine, so only the members behind mutex_ are
    // shared. A worker whose referee fails to start leaves before touching busy_, so the others
    // never wait for it.
    void work(int id) {
        testsupport::UciReferee referee;
        QString error;
        if (!referee.start(&error)) {
            std::fprintf(stderr, "worker %d: %s\n", id, qPrintable(error));
            return;
        }
        referee.setOption("Hash", "32");
        BuiltinEngine engine;
        for (;;) {
            Node node;
            {
                // An empty queue does not mean the end while another worker is busy, since that
                // one may still add children. Work ends when the queue is empty with nobody busy,
                // or when the budget is reached.
                std::unique_lock lock(mutex_);
                while (queue_.empty() && busy_ > 0 && !full()) wake_.wait(lock);
                if (queue_.empty() || full()) {
                    // Wakes the sleeping workers so that they see the end condition too.
                    wake_.notify_all();
                    return;
                }
                node = queue_.top();
                queue_.pop();
                ++busy_;
            }
            // Runs unlocked: expand() takes mutex_ itself, and a std::mutex must not be locked
            // twice by one thread.
            std::vector<Node> children = expand(engine, referee, node);
            {
                std::lock_guard lock(mutex_);
                // Children go in under the same lock that lowers busy_; otherwise a worker could
                // see an empty queue with nobody busy and quit early.
                for (Node& child : children) queue_.push(std::move(child));
                --busy_;
            }
            wake_.notify_all();
        }
    }

    // Takes no lock, as does book(), so call either only after the workers are joined.
    std::vector<BookEntry> entries() const {
        std::vector<BookEntry> all;
        for (const auto& [key, moves] : book_)
            for (const auto& [move, weight] : moves) all.push_back({key, move, weight});
        return all;
    }

    const std::map<quint32, std::map<quint32, quint32>>& book() const { return book_; }

private:
    // The caller must hold mutex_ while workers run. The budget counts moves, not positions, and
    // is tested before adding, so the last position may overshoot it: 11999 plus six moves gives
    // 12005.
    bool full() const { return entryCount_ >= budget_; }

    std::vector<Node> expand(BuiltinEngine& engine, testsupport::UciReferee& referee, const Node& node) {
        engine.loadFen(node.root);
        for (const QString& text : node.moves) {
            const int code = findMove(engine, text);
            if (!code || !engine.makeMove(code)) return {};
        }
        const quint32 key = static_cast<quint32>(engine.bookKey());
        {
            // The key is claimed before the search so that two workers never analyse the same
            // position. The first route to arrive sets its probability; later ones add nothing.
            std::lock_guard lock(mutex_);
            if (!claimed_.insert(key).second) return {};  // a transposition already taken
        }
        const int ply = int(node.moves.size());
        const auto result = referee.search(node.root, QString("movetime %1").arg(movetime_), multipvForPly(ply),
                                           node.moves);
        std::vector<std::pair<QString, int>> kept;  // move text, weight
        int best = 0;
        for (const auto& line : result.lines) {
            if (line.pv.isEmpty()) continue;
            // Puts mates on the centipawn scale: mate in 3 becomes 29997, being mated in 2 becomes
            // -29998, so quicker wins and slower losses rank higher.
            const int score = line.mate ? (line.score > 0 ? 30000 - line.score : -30000 - line.score) : line.score;
            if (kept.empty()) best = score;
            // Stopping at the first line outside the margin relies on lines coming best first. At
            // ply 0, with a best of 30, a line at -30 is kept and one at -31 ends the loop.
            if (best - score > marginForPly(ply) || kept.size() >= std::size(kRankWeights)) break;
            kept.push_back({line.pv.front(), kRankWeights[kept.size()]});
        }
        std::vector<Node> children;
        std::map<quint32, quint32> moves;
        int sum = 0;
        for (const auto& [text, weight] : kept) {
            const int code = findMove(engine, text);
            if (!code) continue;
            moves[static_cast<quint32>(code)] = static_cast<quint32>(weight);
            sum += weight;
        }
        if (moves.empty()) return {};
        {
            std::lock_guard lock(mutex_);
            // Checked again because other workers may have filled the book during this search.
            if (full()) return {};
            book_[key] = moves;
            entryCount_ += int(moves.size());
        }
        if (ply + 1 >= kMaxPly) return {};
        for (const auto& [text, weight] : kept) {
            // Skips the same moves that were left out of sum, so the children's shares add up to
            // the parent's probability. With weights 100, 50 and 25 the first child gets 100/175,
            // about 0.57.
            if (!findMove(engine, text)) continue;
            QStringList line = node.moves;
            line << text;
            children.push_back({node.probability * weight / sum, node.root, line});
        }
        return children;
    }

    // Returns 0 when no generated move has this text, so callers treat 0 as no move.
    static int findMove(const BuiltinEngine& engine, const QString& text) {
        for (int code : engine.generateMoves(false))
            if (engineMoveText(code) == text) return code;
        return 0;
    }

    const int budget_;
    const int movetime_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::priority_queue<Node> queue_;
    std::set<quint32> claimed_;
    std::map<quint32, std::map<quint32, quint32>> book_;
    int entryCount_ = 0;
    int busy_ = 0;
};

// Plies of the line that always follows the heaviest book move.
int mainLineDepth(const std::map<quint32, std::map<quint32, quint32>>& book, const QString& root) {
    BuiltinEngine engine;
    engine.loadFen(root);
    int depth = 0;
    for (;;) {
        const auto it = book.find(static_cast<quint32>(engine.bookKey()));
        // The depth limit ends a main line that loops back into positions already in the book.
        if (it == book.end() || depth > 40) return depth;
        const auto best = std::max_element(it->second.begin(), it->second.end(),
                                           [](const auto& a, const auto& b) { return a.second < b.second; });
        if (!engine.makeMove(int(best->first))) return depth;
        ++depth;
    }
}

// The data file format (docs/opening_book.md): comment lines start with '#';
// then one line per key in ascending order, "<key>\t<move>:<weight> ...",
// key and weight decimal, move the engine's move code in lower-case hex, the
// moves of a key in ascending order. The build turns it into the table.
bool writeTable(const QString& path, const std::vector<BookEntry>& entries) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) return false;
    QTextStream out(&file);
    out << "# Opening book of the built-in engine; generated by tools/make_opening_book, see docs/opening_book.md.\n"
           "# One line per position: book key (decimal), a tab, then move:weight pairs (move code in hex), "
           "space-separated.\n";
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const BookEntry& e = entries[i];
        // Needs entries with equal keys side by side. Key 7 with moves 0x1a and 0x2b, weights 100
        // and 50, becomes "7", a tab, then "1a:100 2b:50".
        const bool first = i == 0 || entries[i - 1].key != e.key;
        if (first && i > 0) out << '\n';
        if (first) out << e.key << '\t';
        else out << ' ';
        out << QString::number(e.move, 16) << ':' << e.weight;
    }
    if (!entries.empty()) out << '\n';
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    int entryBudget = 12000;
    int movetime = 150;
    int workers = 3;
    QString out = QStringLiteral("assets/data/opening_book.tsv");
    const QStringList args = app.arguments();
    // Arguments are read as name and value pairs; an unknown name is skipped with its value, and a
    // last name without a value is ignored.
    for (int i = 1; i + 1 < args.size(); i += 2) {
        if (args[i] == "--entries") entryBudget = args[i + 1].toInt();
        else if (args[i] == "--movetime") movetime = args[i + 1].toInt();
        else if (args[i] == "--workers") workers = args[i + 1].toInt();
        else if (args[i] == "--out") out = args[i + 1];
    }

    Generator generator(entryBudget, movetime);
    std::vector<std::thread> threads;
    // At least one worker runs, even for --workers 0. The index is captured by value because the
    // loop changes it while threads start.
    for (int i = 0; i < std::max(1, workers); ++i) threads.emplace_back([&generator, i] { generator.work(i); });
    for (auto& t : threads) t.join();

    std::vector<BookEntry> entries = generator.entries();
    std::sort(entries.begin(), entries.end(), [](const BookEntry& a, const BookEntry& b) {
        return a.key != b.key ? a.key < b.key : a.move < b.move;
    });
    if (!writeTable(out, entries)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(out));
        return 1;
    }
    std::printf("%zu entries, %zu keys; main line %d plies (Red first), %d plies (Black first)\n", entries.size(),
                generator.book().size(), mainLineDepth(generator.book(), kStartRed),
                mainLineDepth(generator.book(), kStartBlack));
    return 0;
}
