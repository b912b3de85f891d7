// Legal move lists, in order, over the perft position set (bench/perft_positions.txt)
// against a table recorded from the generator that tested every move with a full
// attack scan. Each entry holds the root list and a digest of every list of the
// tree three plies deep, so a changed order or a lost or extra move anywhere in
// it fails. Re-record (only when the rules change on purpose) with
//   PELVARO_RECORD_MOVE_ORDER=1 build/tests/test_move_order
#include <QFile>
#include <QTextStream>
#include <QtTest>

#include "rules/position.h"
#include "test_paths.h"

using namespace pelvaro;

namespace {

const QString kSetPath = QStringLiteral(PELVARO_TEST_SOURCE_DIR "/../bench/perft_positions.txt");
const QString kTablePath = QStringLiteral(PELVARO_TEST_SOURCE_DIR "/data/rules/legal_move_order.txt");
constexpr int kTreePlies = 3;

// Running totals for one tree. The digest depends on the order of the moves, lists counts the
// nodes visited, and failure holds the first disagreement between the generator's entry points.
struct Walk {
    std::uint64_t digest = 1469598103934665603ull;
    int lists = 0;
    QString failure;

    // Feeds the value in a byte at a time, lowest first, with an xor and then a multiplication
    // that wraps at 64 bits. The start value, the factor and the byte order are all built into the
    // recorded digests, so changing one of them means recording the table again.
    void mix(std::uint64_t value) {
        for (int i = 0; i < 8; ++i) {
            digest ^= (value >> (8 * i)) & 0xff;
            digest *= 1099511628211ull;
        }
    }
};

MoveGenOptions optionsFor(const Position& pos) {
    MoveGenOptions o;
    o.freeAdvisorsElephants = pos.isHidden();
    return o;
}

QString texts(const std::vector<Move>& moves) {
    QStringList out;
    for (const Move& m : moves) out << QString::fromStdString(m.coordinateText());
    return out.join(' ');
}

// Every entry point of the generator must agree with the full list at each node.
void walk(Position& pos, int plies, Walk& w) {
    const MoveGenerator gen = pos.generator();
    const MoveGenOptions options = optionsFor(pos);
    const Side side = pos.sideToMove();
    const std::vector<Move> moves = gen.generate(side, options);
    ++w.lists;
    // Shifts bind tighter than |, so from takes the low 16 bits, to the next 16, and flags begin
    // at bit 32. For a3a4, from 96 and to 80 give 96 + 80 * 65536 = 5242976 before the flags.
    for (const Move& m : moves) w.mix(std::uint64_t(m.from) | std::uint64_t(m.to) << 16 | std::uint64_t(m.flags) << 32);
    // An end mark keeps the list boundaries in the digest. Without it an empty list would add
    // nothing, and a move shifted from the end of one list to the start of the next would go
    // unnoticed.
    w.mix(~0ull);
    // After the first failure the cross-checks stop, while the digest and the list count carry on.
    if (w.failure.isEmpty()) {
        std::vector<Move> bySquare;
        for (int sq = 0; sq <= kLastSquare; ++sq) {
            // Square numbers have gaps between the rows. The remaining squares, taken in ascending
            // order, must reproduce the order of the whole list.
            if (!onBoard(sq)) continue;
            for (const Move& m : gen.generateFrom(sq, side, options)) bySquare.push_back(m);
        }
        const QString fen = QString::fromStdString(pos.toFen());
        if (gen.countLegal(side, options) != int(moves.size()))
            w.failure = QStringLiteral("countLegal differs from the list at ") + fen;
        else if (gen.hasLegalMove(side, options) != !moves.empty())
            w.failure = QStringLiteral("hasLegalMove differs from the list at ") + fen;
        else if (texts(bySquare) != texts(moves))
            w.failure = QStringLiteral("square by square: %1\nwhole list: %2\nat %3").arg(texts(bySquare), texts(moves), fen);
    }
    // The last ply's list is digested but its moves are not played. From the standard start, three
    // plies visit 1 + 44 + 1920 = 1965 lists.
    if (plies <= 1) return;
    for (const Move& m : moves) {
        pos.makeMove(m, std::nullopt, ChaseBookkeeping::off);
        walk(pos, plies - 1, w);
        pos.undo();
    }
}

struct Entry {
    QString fen;
    int lists = 0;
    QString digest;
    QString root;
};

// Sixteen hex digits padded with zeros: 255 becomes 00000000000000ff.
QString digestText(std::uint64_t d) { return QStringLiteral("%1").arg(d, 16, 16, QLatin1Char('0')); }

QStringList positionSet() {
    QFile file(kSetPath);
    // An unreadable file gives an empty set, which the size check in
    // listsMatchTheRecordedTable_data reports.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return {};
    QStringList fens;
    QTextStream in(&file);
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.isEmpty() || line.startsWith('#')) continue;
        // Drops the first word of the line; the rest is the FEN.
        fens << line.section(' ', 1);
    }
    return fens;
}

Entry measure(const QString& fen, QString* error) {
    // Six fields, as in "... w - - 0 1", make a standard position; a seventh makes it hidden.
    const bool hidden = splitFenFields(fen.toStdString()).size() >= 7;
    Position pos(hidden, false);
    Entry e;
    e.fen = fen;
    if (!pos.loadFen(fen.toStdString())) {
        *error = QStringLiteral("FEN refused: ") + fen;
        return e;
    }
    e.root = texts(pos.generator().generate(pos.sideToMove(), optionsFor(pos)));
    Walk w;
    walk(pos, kTreePlies, w);
    *error = w.failure;
    e.lists = w.lists;
    e.digest = digestText(w.digest);
    return e;
}

}  // namespace

class MoveOrderTest : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs slots in declaration order, so a fresh table is written before the comparison
    // below reads it.
    void recordIfAsked() {
        if (qEnvironmentVariableIsEmpty("PELVARO_RECORD_MOVE_ORDER")) QSKIP("recording not asked");
        QFile out(kTablePath);
        QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Text | QIODevice::Truncate));
        // Declared after the file and therefore destroyed first, which flushes the text while the
        // file is still open.
        QTextStream s(&out);
        for (const QString& fen : positionSet()) {
            QString error;
            const Entry e = measure(fen, &error);
            QVERIFY2(error.isEmpty(), qPrintable(error));
            // The reader takes lines in threes, so the root line is written even when it is blank
            // for a position without legal moves.
            s << fen << '\n' << e.lists << ' ' << e.digest << '\n' << e.root << '\n';
        }
    }

    void listsMatchTheRecordedTable_data() {
        QTest::addColumn<QString>("fen");
        QTest::addColumn<int>("lists");
        QTest::addColumn<QString>("digest");
        QTest::addColumn<QString>("root");
        QFile file(kTablePath);
        QVERIFY2(file.open(QIODevice::ReadOnly | QIODevice::Text), qPrintable(kTablePath));
        QTextStream in(&file);
        const QStringList set = positionSet();
        QVERIFY2(set.size() >= 40, qPrintable(kSetPath));
        int row = 0;
        while (!in.atEnd()) {
            const QString fen = in.readLine();
            const QStringList counts = in.readLine().split(' ');
            const QString root = in.readLine();
            QVERIFY(counts.size() == 2);
            // row is still the zero-based index at this point; the ++row below then names the rows
            // from 1.
            QVERIFY2(row < set.size() && set[row] == fen, qPrintable("table and set differ at " + fen));
            QTest::newRow(qPrintable(QString::number(++row))) << fen << counts[0].toInt() << counts[1] << root;
        }
        // The table covers the set as it stands.
        QCOMPARE(row, int(set.size()));
    }
    void listsMatchTheRecordedTable() {
        QFETCH(QString, fen);
        QFETCH(int, lists);
        QFETCH(QString, digest);
        QFETCH(QString, root);
        QString error;
        const Entry e = measure(fen, &error);
        QVERIFY2(error.isEmpty(), qPrintable(error));
        // QCOMPARE leaves the slot on a mismatch, so the readable root list goes before the count
        // and the digest, which say only that something differs.
        QCOMPARE(e.root, root);
        QCOMPARE(e.lists, lists);
        QCOMPARE(e.digest, digest);
    }
};

QTEST_GUILESS_MAIN(MoveOrderTest)
#include "test_move_order.moc"
