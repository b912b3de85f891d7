/*
 * Checks how Position reads, writes and validates FEN text, in the standard and the hidden game,
 * together with the square, side and piece-letter helpers around it. Qt Test runs the private
 * slots in turn; a slot named with a _data suffix fills a table, and the slot without the suffix
 * runs once per row and fetches the columns by name. Squares appear as plain numbers, row times 16
 * plus column, with row 0 at Black's back rank, so 148 is row 9, column 4. Validator messages are
 * compared word for word, so a reworded message must be changed in these tables too.
 */
#include <QtTest>

#include "rules/fen_text.h"
#include "rules/position.h"

#include <algorithm>

using namespace pelvaro;

namespace {

// The same occupied squares as kStandardBoard, with u or U in place of every piece but the two
// generals. It is the visible half of a hidden start; the identities underneath are a separate
// field.
const char* kHiddenBoard = "uuuukuuuu/9/1u5u1/u1u1u1u1u/9/9/U1U1U1U1U/1U5U1/9/UUUUKUUUU";
const char* kStandardBoard = "rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR";

// No message becomes a null QString, which Qt compares equal to an empty one. That is why an empty
// message in the tables below stands for "accepted".
QString q(const std::optional<std::string>& s) { return s ? QString::fromStdString(*s) : QString(); }

// Identities (hiddenType else type) of one side's non-general pieces, sorted.
QString identities(const Position& pos, Side side, bool faceDownOnly) {
    // Letters are lower case for both sides, so one expected string serves Red and Black alike.
    QString letters;
    for (int sq = 0; sq < kBoardCells; ++sq) {
        const auto& c = pos.board()[sq];
        // The loop covers the whole 16-wide cell array, not just the playable squares, so empty
        // cells, including those beyond the ninth column, are dropped here before the piece is
        // read.
        if (!c || c->side != side || c->identity() == PieceType::general) continue;
        if (faceDownOnly && !c->isFaceDown()) continue;
        letters += QChar(pieceTypeLetter(c->identity()));
    }
    // Sorting removes the influence of the squares: two deals of the same pieces give the same
    // string, however they were shuffled.
    std::sort(letters.begin(), letters.end());
    return letters;
}

}  // namespace

// Each slot builds its own Position and the class has no fields, so slots can run alone or in any
// order.
class FenTest : public QObject {
    Q_OBJECT
private slots:
    void newPositions() {
        Position standard;
        QCOMPARE(standard.board().pieceCount(), 32);
        QCOMPARE(standard.sideToMove(), Side::red);
        QCOMPARE(standard.pieceIdCounter(), 32);
        QCOMPARE(standard.kingSquares()[Side::red], std::optional<int>(148));
        QCOMPARE(standard.kingSquares()[Side::black], std::optional<int>(4));
        // Ids are numbered in reading order from Black's back rank, so the fifth piece of row 0 is
        // the general on square 4.
        QCOMPARE(standard.board()[4]->toString(), std::string("Piece(piece_5, k, b)"));
        // Black holds numbers 1 to 16 and Red's soldiers 17 to 21, then come the cannons 22 and 23
        // and the back rank from 24. The general in column 4 is therefore 24 + 4 = 28, and the
        // cannon on 119 (row 7, column 7) is 23.
        QCOMPARE(standard.board()[148]->id(), std::string("piece_28"));
        QCOMPARE(standard.board()[119]->id(), std::string("piece_23"));

        Position hidden(true);
        int faceDown = 0;
        for (int sq = 0; sq < kBoardCells; ++sq)
            if (hidden.board()[sq] && hidden.board()[sq]->isFaceDown()) ++faceDown;
        // 32 pieces less the two generals, which start face up even in the hidden game.
        QCOMPARE(faceDown, 30);
        // A face-down piece shows the type unknown and carries its real one in hiddenType. Square
        // 144 is the left corner of Red's back rank, hence a chariot.
        QCOMPARE(hidden.board()[144]->type, PieceType::unknown);
        QCOMPARE(hidden.board()[144]->hiddenType, std::optional(PieceType::chariot));
        QCOMPARE(hidden.board()[148]->type, PieceType::general);
    }

    // "fen" is the text read and "written" the text that must come back. They differ only where
    // the reader accepts a looser spelling than the writer produces.
    void roundTrips_data() {
        QTest::addColumn<bool>("hidden");
        QTest::addColumn<QString>("fen");
        QTest::addColumn<QString>("written");
        const QString hiddenStart = kHiddenStartFen;
        QTest::newRow("standard start") << false << kStandardStartFen << kStandardStartFen;
        QTest::newRow("hidden start") << true << hiddenStart << hiddenStart;
        // Both r and w mean Red on input, but w is the spelling written out.
        QTest::newRow("side r reads as red") << false << QString(kStandardBoard) + " r - - 0 1"
                                             << QString(kStandardBoard) + " w - - 0 1";
        // Blanks and tabs between fields collapse to one blank, and the clocks 3 and 7 must
        // survive it.
        QTest::newRow("runs of white space") << false << QString(kStandardBoard) + "  w\t- - 3 7"
                                             << QString(kStandardBoard) + " w - - 3 7";
        // Mid-game hidden FEN: revealed pieces and face-down identities survive.
        const QString mid = "uuuukuuuu/9/1u5u1/u1u1u1u1u/9/9/U1U1U1U1U/4C2U1/9/UUUUKUUUU b - - 1 1 "
                            "rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/4C2C1/9/RNBAKABNR";
        QTest::newRow("hidden mid-game") << true << mid << mid;
    }
    void roundTrips() {
        QFETCH(bool, hidden);
        QFETCH(QString, fen);
        QFETCH(QString, written);
        Position pos(hidden);
        QVERIFY2(pos.loadFen(fen.toStdString()), qPrintable(q(pos.fenError())));
        QCOMPARE(QString::fromStdString(pos.toFen()), written);
        // section(' ', 0, 5) keeps fields one to six. That drops the real layout from a hidden FEN
        // and leaves a standard one whole.
        QCOMPARE(QString::fromStdString(pos.toPlainFen()), written.section(' ', 0, 5));
    }

    void forcedReads() {
        Position pos;
        // Forcing relaxes the checks but not the minimum of fields: board and side alone are still
        // refused.
        QVERIFY(!pos.loadFen(std::string(kStandardBoard) + " w", true));
        // Four fields are enough when forced, and the missing clocks fall back to 0 and 1. The two
        // generals also face each other here, which a strict read would refuse.
        QVERIFY(pos.loadFen("4k4/9/9/9/9/9/9/9/9/4K4 b - -", true));
        QCOMPARE(pos.halfmoveClock(), 0);
        QCOMPARE(pos.fullmoveNumber(), 1);
        // Numbering starts again at 1 for a loaded board; it does not go on from the 32 pieces of
        // the position it replaces.
        QCOMPARE(pos.board()[4]->id(), std::string("piece_1"));
        QCOMPARE(pos.board()[148]->id(), std::string("piece_2"));
        QCOMPARE(pos.kingSquares()[Side::red], std::optional<int>(148));
        // An unknown side letter reads as Black, the unreadable half-move field does not stop the
        // read, and a negative move number is kept as it stands.
        QVERIFY(pos.loadFen("4k4/9/9/9/9/9/9/9/9/4K4 x - - zz -3", true));
        QCOMPARE(pos.sideToMove(), Side::black);
        QCOMPARE(pos.fullmoveNumber(), -3);

        // U in a standard game: a face-down piece without identity.
        QVERIFY(pos.loadFen("4k4/9/9/9/9/9/9/9/1U7/3K5 w - - 0 1"));
        // Square 129 is row 8, column 1. A standard game has no layout to take an identity from,
        // so hiddenType is empty, not unknown; the hidden game below differs on this point.
        QCOMPARE(pos.board()[129]->type, PieceType::unknown);
        QCOMPARE(pos.board()[129]->hiddenType, std::nullopt);

        // A six-field FEN forced into a hidden game without shuffle.
        Position hidden(true);
        QVERIFY(hidden.loadFen("4k4/9/9/9/9/9/9/9/1U2R4/4K4 w - - 0 1", true));
        // With the seventh field absent, a U gets the identity unknown, while the face-up chariot
        // on 132 takes its own type as its identity.
        QCOMPARE(hidden.board()[129]->hiddenType, std::optional(PieceType::unknown));
        QCOMPARE(hidden.board()[132]->hiddenType, std::optional(PieceType::chariot));
        // The writer adds the seventh field although none was read. An unknown identity goes out
        // as U again, so here the layout repeats the board field.
        QVERIFY(QString::fromStdString(hidden.toFen()).endsWith(" 4k4/9/9/9/9/9/9/9/1U2R4/4K4"));
    }

    // Too few fields even for a forced read: refused with the field-count
    // message, never with an older message or none.
    void shortTextsSayWhy() {
        // All four pairs of game and force are tried, because the field count is checked on both
        // the strict and the forced path.
        for (const bool hidden : {false, true}) {
            for (const bool force : {false, true}) {
                // A new position for each round, so that no message or board from the round before
                // can make a check pass by accident.
                Position pos(hidden);
                QVERIFY(!pos.loadFen("4k4/9/9/9/9/9/9/9/9/4K4 w - - 0 1"));  // leaves the facing-generals message
                const std::string before = pos.toFen();
                // This board differs from the one in place, so a read that placed pieces before
                // counting fields would show up in the toFen comparison.
                QVERIFY(!pos.loadFen("3k5/9/9/9/9/9/9/9/4r4/3K5 w", force));
                QCOMPARE(q(pos.fenError()), hidden ? QString("FEN cờ úp phải có 7 trường")
                                                   : QString("FEN cờ tướng phải có 6 trường"));
                QCOMPARE(pos.toFen(), before);
                // For empty text only the presence of a message is required, not its wording.
                QVERIFY(!pos.loadFen("", force));
                QVERIFY(pos.fenError().has_value());
            }
        }
    }

    // Over-long rows in a forced read never put pieces off the 9 x 10 board.
    void forcedReadKeepsOffBoardCellsEmpty() {
        Position pos;
        // The first row runs past 16 columns. In a 16-wide array column 16 of row 0 has the same
        // number as column 0 of row 1, so unchecked letters would fill the gap between rows and
        // then the next row. The extra letters of the last row would land beyond square 152.
        QVERIFY(pos.loadFen("4k4RRRRRRRRRRRRRRRRRRR/9/9/9/9/9/9/9/9/4K4RRRRRRRR w - - 0 1", true));
        for (int sq = 0; sq < kBoardCells; ++sq)
            if (!onBoard(sq)) QVERIFY2(!pos.board()[sq], qPrintable(QString::number(sq)));
        // Square 152 is the last column of the bottom row, covered by the closing 4 of "4K4". It
        // must stay empty although letters follow it.
        QCOMPARE(pos.board()[152], std::nullopt);
        // Whatever it holds, generation stays on the board.
        for (const Move& m : pos.generator().generate(Side::red)) QVERIFY(onBoard(m.to));
    }

    // The second constructor argument turns on the shuffle. Three sources of identities are tried:
    // a fresh start, a FEN with a real layout, and a FEN without one.
    void shuffleDealsOnlyFaceDownPieces() {
        // Fresh start: each side's fifteen identities are dealt, generals stay.
        bool differs = false;
        // One shuffle may happen to reproduce the standard layout, so the test asks only that at
        // least one of eight deals differs.
        for (int i = 0; i < 8; ++i) {
            Position pos(true, true);
            // boardField(false) is the board as the players see it and boardField(true) the
            // identities beneath. The first must be the same for every deal.
            QCOMPARE(QString::fromStdString(pos.boardField(false)), QString(kHiddenBoard));
            // Fifteen letters: two each of advisor, elephant, cannon, horse and chariot, and five
            // soldiers. A shuffle may move them but not add, lose or swap any between the sides.
            QCOMPARE(identities(pos, Side::red, false), QString("aabbccnnppppprr"));
            QCOMPARE(identities(pos, Side::black, false), QString("aabbccnnppppprr"));
            QCOMPARE(pos.board()[148]->hiddenType, std::optional(PieceType::general));
            if (pos.boardField(true) != kStandardBoard) differs = true;
        }
        QVERIFY(differs);

        // Mid-game with a real layout: Red's revealed cannon on e2 keeps its
        // identity; the rest are permuted among the face-down pieces.
        const std::string mid = "uuuukuuuu/9/1u5u1/u1u1u1u1u/9/9/U1U1U1U1U/4C2U1/9/UUUUKUUUU b - - 1 1 "
                                "rnbakabnr/9/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/4C2C1/9/RNBAKABNR";
        for (int i = 0; i < 8; ++i) {
            Position pos(true, true);
            QVERIFY(pos.loadFen(mid));
            // Square 116 is row 7, column 4. The piece there is face up, so the shuffle must leave
            // it out.
            QCOMPARE(pos.board()[116]->type, PieceType::cannon);
            QCOMPARE(pos.board()[116]->hiddenType, std::optional(PieceType::cannon));
            // One c fewer than a full set: the other cannon is the revealed one, which leaves
            // fourteen identities for fourteen face-down pieces.
            QCOMPARE(identities(pos, Side::red, true), QString("aabbcnnppppprr"));
        }

        // Without a real layout: face-down pieces are dealt from the start
        // set minus what is face up (here one cannon and one chariot).
        for (int i = 0; i < 8; ++i) {
            Position pos(true, true);
            // Forced because a hidden game otherwise demands seven fields.
            QVERIFY(pos.loadFen("4k4/9/9/9/9/9/9/1C7/1R7/UUU1K4 w - - 0 1", true));
            QCOMPARE(pos.board()[113]->hiddenType, std::optional(PieceType::cannon));
            const QString dealt = identities(pos, Side::red, true);
            QCOMPARE(dealt.size(), 3);
            QVERIFY(!dealt.contains('u'));
            // The face-up cannon and chariot leave thirteen identities, with one c and one r among
            // them, for three face-down pieces. Two of either would mean that a visible piece had
            // been dealt again.
            QVERIFY(dealt.count('c') <= 1 && dealt.count('r') <= 1);
        }
    }

    // Where a row breaks more than one rule, its message also fixes the order of the checks, so
    // reordering them in the validator can fail such rows even if each check still works.
    void validatorMessages_data() {
        QTest::addColumn<bool>("hidden");
        QTest::addColumn<QString>("fen");
        QTest::addColumn<QString>("message");
        const QString b = kStandardBoard;
        const QString hb = kHiddenBoard;
        QTest::newRow("standard start ok") << false << kStandardStartFen << "";
        QTest::newRow("hidden start ok") << true << kHiddenStartFen << "";
        QTest::newRow("six fields in hidden") << true << kStandardStartFen << "FEN cờ úp phải có 7 trường";
        QTest::newRow("seven fields in standard") << false << kHiddenStartFen << "FEN cờ tướng phải có 6 trường";
        // Blanks between fields may repeat, but a blank before the first field spoils the field
        // count.
        QTest::newRow("leading space") << false << " " + QString(kStandardStartFen) << "FEN cờ tướng phải có 6 trường";
        // Both numbers are bad here, and the move number is reported first. The next row repairs
        // it to 1 so that the half-move message can appear.
        QTest::newRow("fullmove first") << false << b + " w - - -1 0" << "Số lượt đi phải là số nguyên dương";
        QTest::newRow("halfmove") << false << b + " w - - -1 1" << "Số nước đi không ăn quân phải là số nguyên không âm";
        QTest::newRow("fourth field") << false << b + " w - x 0 1" << "Trường thứ 4 phải là '-'";
        QTest::newRow("third field") << false << b + " w x - 0 1" << "Trường thứ 3 phải là '-'";
        // Only the lower-case letter is accepted for the side, although r itself reads as Red.
        QTest::newRow("side R") << false << b + " R - - 0 1" << "Lượt đi không hợp lệ";
        QTest::newRow("side red") << false << b + " red - - 0 1" << "Lượt đi không hợp lệ";
        QTest::newRow("nine rows") << false << "rnbakabnr/9/1c5c1/p1p1p1p1p/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w - - 0 1"
                                   << "Bàn cờ phải có đúng 10 hàng";
        // 4 + 4 is also not 9, but digits side by side are reported ahead of the column count.
        QTest::newRow("row 44") << false << "rnbakabnr/44/1c5c1/p1p1p1p1p/9/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w - - 0 1"
                                << "Lỗi định dạng FEN (số liên tiếp)";
        // Rows are numbered from 1 at the top, so the 8 in the fifth place is row 5.
        QTest::newRow("row of 8") << false << "rnbakabnr/9/1c5c1/p1p1p1p1p/8/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w - - 0 1"
                                  << "Hàng 5 phải có 9 cột (hiện tại: 8)";
        QTest::newRow("row 2 before bad letter in row 5")
            << false << "rnbakabnr/8/1c5c1/p1p1p1p1p/x8/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w - - 0 1"
            << "Hàng 2 phải có 9 cột (hiện tại: 8)";
        QTest::newRow("bad letter") << false << "rnbakabnr/9/1c5c1/p1p1p1p1p/x8/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w - - 0 1"
                                    << "Ký tự quân cờ 'x' không hợp lệ";
        QTest::newRow("no red general") << false << "4k4/9/9/9/9/9/9/9/9/9 w - - 0 1" << "Mỗi bên phải có đúng 1 quân Tướng";
        QTest::newRow("two black generals") << false << "3kk4/9/9/9/9/9/9/9/9/4K4 w - - 0 1"
                                            << "Mỗi bên phải có đúng 1 quân Tướng";
        // Three advisors on valid palace points, so that only the count can be at fault. The same
        // board is accepted further down in a hidden game, where advisors may outnumber the start
        // set.
        QTest::newRow("three advisors") << false << "3aka3/4a4/9/9/9/9/9/9/9/3K5 w - - 0 1"
                                        << "Mỗi bên không được có quá 2 Sĩ (trừ cờ úp đặc biệt)";
        QTest::newRow("six soldiers") << false << "4k4/9/9/p1p1p1p1p/p8/9/9/9/9/3K5 w - - 0 1"
                                      << "Mỗi bên không được có quá 5 Tốt (trừ cờ úp)";
        // The square lies inside the palace but is not one of the five points an advisor can reach
        // along the diagonals. Red's general stands on e1 to make room.
        QTest::newRow("red advisor e0") << false << "4k4/9/9/9/9/9/9/9/3K5/4A4 w - - 0 1" << "Sĩ Đỏ ở vị trí không hợp lệ";
        // A soldier moves only forward until it crosses the river, so on its own side it must be
        // on one of the five starting files. The c-file row that follows is reachable by one step
        // from c3.
        QTest::newRow("red soldier b4") << false << "4k4/9/9/9/9/1P7/9/9/9/3K5 w - - 0 1" << "Tốt Đỏ ở vị trí không hợp lệ";
        QTest::newRow("red soldier c4 ok") << false << "4k4/9/9/9/9/2P6/9/9/9/3K5 w - - 0 1" << "";
        // Black's soldiers start on rank 6 and never step back, so rank 8 cannot be reached.
        QTest::newRow("black soldier a8") << false << "4k4/p8/9/9/9/9/9/9/9/3K5 w - - 0 1" << "Tốt Đen ở vị trí không hợp lệ";
        QTest::newRow("black elephant off point") << false << "4k4/9/9/9/4b4/9/9/9/9/3K5 w - - 0 1"
                                                  << "Tượng Đen ở vị trí không hợp lệ";
        QTest::newRow("general outside palace") << false << "9/9/9/4k4/9/9/9/9/9/3K5 w - - 0 1"
                                                << "Tướng Đen ở vị trí không hợp lệ";
        // Letter order of first occurrence decides, not square order.
        QTest::newRow("first letter decides") << false << "4k4/p8/9/9/9/9/9/9/3K5/4A4 w - - 0 1" << "Tốt Đen ở vị trí không hợp lệ";
        QTest::newRow("facing generals") << false << "4k4/9/9/9/9/9/9/9/9/4K4 w - - 0 1"
                                         << "Lỗi lộ mặt tướng: Hai tướng không được nhìn mặt nhau";
        // A face-down piece counts as a screen between the generals, even though its type is not
        // known.
        QTest::newRow("face-down between") << false << "4k4/9/9/9/4U4/9/9/9/9/4K4 w - - 0 1" << "";
        QTest::newRow("three advisors hidden ok")
            << true << "3aka3/4a4/9/9/9/9/9/9/9/3K5 w - - 0 1 3aka3/4a4/9/9/9/9/9/9/9/3K5" << "";
        // The hidden game lifts the advisor limit but still holds chariots to two a side.
        QTest::newRow("five chariots hidden") << true << "4k4/9/9/9/9/9/9/9/RRRRR4/3K5 w - - 0 1 4k4/9/9/9/9/9/9/9/RRRRR4/3K5"
                                              << "Mỗi bên không được có quá 2 Xe";
        // The layout is compared with the board field character by character, so the lengths must
        // agree first; this layout is one digit short.
        QTest::newRow("layout length") << true << "4k4/9/9/9/9/9/9/9/9/3K5 w - - 0 1 4k4/9/9/9/9/9/9/9/9/3K"
                                       << "Vị trí thực tế của cờ úp không khớp";
        QTest::newRow("layout 12 vs 3") << true << "4k4/9/9/9/9/9/9/9/9/1U2K4 w - - 0 1 4k4/9/9/9/9/9/9/9/9/3K4"
                                        << "Vị trí thực tế của cờ úp không khớp";
        // From here the lengths match and the first differing character decides: a digit against
        // another digit, then a digit against a piece, then a piece of the other colour.
        QTest::newRow("layout digits") << true << "4k4/9/9/9/9/9/9/9/9/1U2K4 w - - 0 1 4k4/9/9/9/9/9/9/9/9/2R1K4"
                                       << "Cờ úp: Số ô trống không khớp";
        QTest::newRow("layout empty vs piece") << true << "4k4/9/9/9/9/9/9/9/9/1U2K4 w - - 0 1 4k4/9/9/9/9/9/9/9/9/RU2K4"
                                               << "Cờ úp: Ô trống không khớp";
        QTest::newRow("layout colour") << true << "4k4/9/9/9/9/9/9/9/9/1U2K4 w - - 0 1 4k4/9/9/9/9/9/9/9/9/1r2K4"
                                       << "Cờ úp: Màu quân không khớp";
        // Index 9 is the slash after the nine letters of the first row. Putting a letter there
        // breaks the rule that a slash on the board needs one in the layout. The reverse, a slash
        // beneath a board letter, passes in the row below.
        QTest::newRow("layout row format") << true << hb + " w - - 0 1 " + QString(hb).replace(9, 1, "R")
                                           << "Lỗi định dạng hàng cờ úp";
        QTest::newRow("layout slash under letter ok")
            << true << "4k4/9/9/9/9/9/9/9/9/1U2K4 w - - 0 1 4k4/9/9/9/9/9/9/9/9/1/2K4" << "";
    }
    void validatorMessages() {
        QFETCH(bool, hidden);
        QFETCH(QString, fen);
        QFETCH(QString, message);
        Position pos(hidden);
        QCOMPARE(q(pos.validateFen(fen.toStdString())), message);
        // The same refusal in English, with no Vietnamese left in it.
        const QString english = q(pos.validateFen(fen.toStdString(), true));
        // Both languages must agree on whether the text is refused, whatever the wording. The rows
        // of validatorMessagesInEnglish_data check the wording itself.
        QCOMPARE(english.isEmpty(), message.isEmpty());
        // Every Vietnamese message in the table has letters with marks, all above code 127, so one
        // left untranslated fails this test.
        QVERIFY2(std::all_of(english.begin(), english.end(), [](QChar c) { return c.unicode() < 128; }), qPrintable(english));
        // A refused strict read leaves the position and keeps the message.
        const std::string before = pos.toFen();
        // A strict loadFen must accept exactly what validateFen accepts; the same row tests both
        // entry points.
        QCOMPARE(pos.loadFen(fen.toStdString()), message.isEmpty());
        if (!message.isEmpty()) {
            QCOMPARE(q(pos.fenError()), message);
            QCOMPARE(pos.toFen(), before);
        }
    }

    void validatorMessagesInEnglish_data() {
        QTest::addColumn<bool>("hidden");
        QTest::addColumn<QString>("fen");
        QTest::addColumn<QString>("message");
        QTest::newRow("seven fields in standard") << false << kHiddenStartFen << "A Xiangqi FEN must have 6 fields";
        QTest::newRow("row of 8") << false << "rnbakabnr/9/1c5c1/p1p1p1p1p/8/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w - - 0 1"
                                  << "Row 5 must have 9 columns (now: 8)";
        QTest::newRow("bad letter") << false << "rnbakabnr/9/1c5c1/p1p1p1p1p/x8/9/P1P1P1P1P/1C5C1/9/RNBAKABNR w - - 0 1"
                                    << "Invalid piece letter 'x'";
        QTest::newRow("general outside palace") << false << "9/9/9/4k4/9/9/9/9/9/3K5 w - - 0 1"
                                                << "Black General on an invalid square";
        QTest::newRow("red advisor e0") << false << "4k4/9/9/9/9/9/9/9/3K5/4A4 w - - 0 1" << "Red Advisor on an invalid square";
        QTest::newRow("five chariots hidden") << true << "4k4/9/9/9/9/9/9/9/RRRRR4/3K5 w - - 0 1 4k4/9/9/9/9/9/9/9/RRRRR4/3K5"
                                              << "Each side may have at most 2 Chariots";
    }
    void validatorMessagesInEnglish() {
        QFETCH(bool, hidden);
        QFETCH(QString, fen);
        Position pos(hidden);
        // QTEST fetches the expected value from the named column itself, so "message" needs no
        // QFETCH.
        QTEST(q(pos.validateFen(fen.toStdString(), true)), "message");
    }

    void squareHelpers() {
        // Files run from a to i and ranks from 9 at the top down to 0, so index 0 is a9 and 152 is
        // i0. Index 9 lies past the ninth column and 160 is row 10; both give the placeholder
        // name.
        QCOMPARE(squareName(0), std::string("a9"));
        QCOMPARE(squareName(152), std::string("i0"));
        QCOMPARE(squareName(9), std::string("??"));
        QCOMPARE(squareName(160), std::string("??"));
        QCOMPARE(parseAlgebraicSquare("e0"), (BoardSquare{9, 4}));
        QCOMPARE(parseAlgebraicSquare("E0").toString(), std::string("R9C4"));
        // A text must be exactly two characters long, which is why e10 fails as a whole and not
        // for its rank. The complete text is repeated in each message.
        const std::pair<const char*, const char*> bad[] = {{"j0", "Invalid file in algebraic notation: j0"},
                                                           {"e", "Invalid algebraic notation: e"},
                                                           {"e10", "Invalid algebraic notation: e10"},
                                                           {"ex", "Invalid rank in algebraic notation: ex"}};
        for (const auto& [text, message] : bad) {
            try {
                parseAlgebraicSquare(text);
                // Reached only when nothing was thrown; the failure then names the text that was
                // wrongly accepted.
                QFAIL(text);
            } catch (const InvalidArgument& e) {
                QCOMPARE(std::string(e.what()), std::string(message));
            }
        }
        QCOMPARE(sideFromLetter("r"), Side::red);
        // Upper-case W is not recognised as Red and falls to Black, as the letter x does in a
        // forced read.
        QCOMPARE(sideFromLetter("W"), Side::black);
        // Letter, FEN reading, reading with the aliases, as a move text's reveal.
        using T = std::optional<PieceType>;
        // Three readers of one letter: h and E are aliases a FEN does not allow, and U can stand
        // in a FEN but cannot be what a piece is revealed as. The last row makes sure a letter
        // outside ASCII matches nothing.
        const struct {
            char16_t letter;
            T fen, aliases, revealed;
        } letters[] = {
            {u'U', PieceType::unknown, PieceType::unknown, std::nullopt},
            {u'u', PieceType::unknown, PieceType::unknown, std::nullopt},
            {u'h', std::nullopt, PieceType::horse, PieceType::horse},
            {u'N', PieceType::horse, PieceType::horse, PieceType::horse},
            {u'E', std::nullopt, PieceType::elephant, PieceType::elephant},
            {u'B', PieceType::elephant, PieceType::elephant, PieceType::elephant},
            {u'k', PieceType::general, PieceType::general, PieceType::general},
            {u'x', std::nullopt, std::nullopt, std::nullopt},
            {u'\u00e9', std::nullopt, std::nullopt, std::nullopt},
        };
        for (const auto& l : letters) {
            QCOMPARE(pieceTypeFromLetter(l.letter), l.fen);
            QCOMPARE(pieceTypeFromLetter(l.letter, PieceLetters::withAliases), l.aliases);
            QCOMPARE(revealedTypeFromLetter(l.letter), l.revealed);
        }

        Position pos;
        Piece general{99, PieceType::general, Side::red, std::nullopt};
        // 256 and -1 lie outside the cell array and must be ignored, so the recorded general stays
        // on 148.
        pos.placePiece(256, general);
        pos.placePiece(-1, general);
        QCOMPARE(pos.kingSquares()[Side::red], std::optional<int>(148));
        // placePiece guards the array, not the 9 x 10 board. Cell 9 exists in the array, so the
        // general is recorded there; keeping to real squares is up to the caller.
        pos.placePiece(9, general);
        QCOMPARE(pos.kingSquares()[Side::red], std::optional<int>(9));
        Move m;
        m.from = 119;
        m.to = 116;
        // The flags were never set, so the 1 is the default value of a Move.
        QCOMPARE(m.toString(), std::string("Move(h2e2, flags=1)"));
    }

    // Only the text before the first white space is a board field, and only there do E and e
    // become B and b. White space of any kind separates the fields, which are joined again with
    // single blanks.
    void elephantLetters_data() {
        QTest::addColumn<QString>("fen");
        QTest::addColumn<QString>("normalized");
        QTest::newRow("trimmed, single blanks, board field only")
            << "  rEakaEr/9 w  - - 0 1 " << "rBakaBr/9 w - - 0 1";
        QTest::newRow("empty") << "" << "";
        QTest::newRow("white space only") << " \t " << "";
        QTest::newRow("E and e outside the board field stay") << "Ee/9 b E e" << "Bb/9 b E e";
        QTest::newRow("tabs and line breaks split fields") << "e\tw\n-" << "b w -";
        QTest::newRow("nothing to change") << QString(kStandardStartFen) << QString(kStandardStartFen);
    }
    void elephantLetters() {
        QFETCH(QString, fen);
        QTEST(normalizeElephantLetters(fen), "normalized");
    }
};

// Supplies main with a QCoreApplication, so the tests need no display. The moc file is included
// after it because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_GUILESS_MAIN(FenTest)
#include "test_fen.moc"
