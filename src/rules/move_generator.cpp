/*
 * Finds the legal moves of one side by generating each piece's steps and dropping those that leave
 * its own general attacked or facing the other. The work is done on one-byte piece codes in a grid
 * 16 wide, where a square is row * 16 + column and a direction is a plain offset. One walk over
 * the squares serves listing, counting and the any-move test; the caller passes a callback that
 * receives the accepted moves. SafeMoves is prepared once per walk and lets many moves skip the
 * attack scan.
 */
#include "rules/move_generator.h"

#include <cstring>

namespace pelvaro {
namespace {

// Row 0 is on Black's side, so -16 is one step towards Black and +1 is one column to the right.
constexpr int kOrthogonal[4] = {-16, 16, -1, 1};
constexpr int kAdvisorSteps[4] = {-17, 17, 15, -15};
constexpr int kElephantSteps[4] = {-34, 34, 30, -30};
constexpr int kElephantEyes[4] = {-17, 17, 15, -15};
// Entry i pairs with entry i of kHorseLegs: -33 is two rows up and one column left, and its leg is
// the square at -16. The order here also sets the order of the listed moves.
constexpr int kHorseSteps[8] = {-33, -31, 31, 33, -18, 14, -14, 18};
constexpr int kHorseLegs[8] = {-16, -16, 16, 16, -1, -1, 1, 1};

using Codes = std::uint8_t;

// Code 0 is an empty square; a piece is 1 + side * 8 + type. A black horse is 1 + 8 + 3 = 12, and
// (12 - 1) >> 3 gives back side 1, (12 - 1) & 7 type 3. Rule out 0 before decoding, as it would
// read as side -1 and type 7.
inline int codeSide(Codes c) { return (c - 1) >> 3; }
inline int codeType(Codes c) { return (c - 1) & 7; }
inline Codes makeCode(int side, PieceType type) { return static_cast<Codes>(1 + side * 8 + typeIndex(type)); }
// The unsigned cast turns a negative square into a huge number, so one comparison covers both
// ends. Columns 9 to 15 are spare, so a step over a side edge lands there and not on the next row:
// 8 + 1 = 9 and 16 - 1 = 15 both fail.
inline bool isOnBoard(int sq) { return static_cast<unsigned>(sq) < 160u && (sq & 15) <= 8; }

inline bool inPalace(int side, int sq) {
    if (static_cast<unsigned>(sq) >= 256u) return false;
    const int row = sq >> 4, col = sq & 15;
    if (col < 3 || col > 5) return false;
    return side == 0 ? (row >= 7 && row <= 9) : (row <= 2);
}

inline bool onAdvisorPoint(int side, int sq) {
    // Red's points are columns 3 and 5 on rows 7 and 9, plus the palace centre, 8 * 16 + 4 = 132.
    if (side == 0) return sq == 147 || sq == 149 || sq == 132 || sq == 115 || sq == 117;
    return sq == 3 || sq == 5 || sq == 20 || sq == 35 || sq == 37;
}

inline bool onOwnHalf(int side, int sq) { return side == 0 ? (sq >= 80 && sq < 160) : (sq >= 0 && sq < 80); }

// c is indexable from -Board::kPad; k is the king square or -1.
bool attacked(const Codes* c, int k, int side, bool hidden) {
    if (k < 0) return false;
    const int opp = side ^ 1;
    const Codes horse = makeCode(opp, PieceType::horse);
    for (int i = 0; i < 8; ++i) {
        const int h = k + kHorseSteps[i];
        // The leg lies beside the horse, not beside the general, so it is found by stepping back
        // from the horse. With the general on 148 and a horse on 148 - 33 = 115, the leg is 115 +
        // 16 = 131.
        if (c[h] == horse && c[h - kHorseLegs[i]] == 0) return true;
    }
    const Codes chariot = makeCode(opp, PieceType::chariot);
    const Codes general = makeCode(opp, PieceType::general);
    const Codes cannon = makeCode(opp, PieceType::cannon);
    for (int d : kOrthogonal) {
        int sq = k + d;
        bool screen = false;
        for (; isOnBoard(sq); sq += d) {
            const Codes v = c[sq];
            if (!v) continue;
            // The first piece met attacks if it is a chariot or general; otherwise it becomes the
            // screen, and only a cannon standing second can attack over it.
            if (!screen) {
                if (v == chariot || v == general) return true;
                screen = true;
            } else {
                if (v == cannon) return true;
                break;
            }
        }
    }
    const Codes soldier = makeCode(opp, PieceType::soldier);
    // No river test is needed for a sideways soldier, because a general in its palace is already
    // beyond the river for the enemy.
    if (c[k + 1] == soldier || c[k - 1] == soldier) return true;
    // Red soldiers advance by -16, so an attacking one stands a row below the general; a black one
    // stands a row above.
    if (c[opp == 0 ? k + 16 : k - 16] == soldier) return true;
    if (hidden) {
        const Codes elephant = makeCode(opp, PieceType::elephant);
        const Codes advisor = makeCode(opp, PieceType::advisor);
        for (int i = 0; i < 4; ++i) {
            if (c[k + kElephantSteps[i]] == elephant && c[k + kElephantSteps[i] / 2] == 0) return true;
            if (c[k + kAdvisorSteps[i]] == advisor) return true;
        }
    }
    return false;
}

bool facing(const Codes* c, int redKing, int blackKing) {
    if (redKing < 0 || blackKing < 0) return false;
    const int col = redKing & 15;
    if ((blackKing & 15) != col) return false;
    // The scan runs down from Black's general, which must therefore be on the lower row number.
    // With generals on 4 and 148 it looks at 20, 36 and so on to 132.
    for (int row = (blackKing >> 4) + 1; row < (redKing >> 4); ++row) {
        if (c[row * 16 + col]) return false;
    }
    return true;
}

// Which moves of a side not in check need no attack scan. Only vacating or
// filling a square can give a check: a line from the general (chariot,
// cannon screen, facing generals) or a diagonal neighbour (horse leg,
// elephant eye). A line holding no enemy chariot, cannon or general cannot
// give one, whatever moves on it. General moves are always scanned.
class SafeMoves {
public:
    SafeMoves(const Codes* c, int k, int side, bool hidden, int otherKing) : k_(k) {
        if (k < 0) {
            all_ = true;
            return;
        }
        // Returning with known_ still false makes quietFrom refuse, so each move gets the full
        // scan when the side has a check to answer.
        if (attacked(c, k, side, hidden) || facing(c, side == 0 ? k : otherKing, side == 0 ? otherKing : k)) return;
        const int opp = side ^ 1;
        const Codes chariot = makeCode(opp, PieceType::chariot), cannon = makeCode(opp, PieceType::cannon),
                    general = makeCode(opp, PieceType::general);
        for (int i = 0; i < 4; ++i) {
            bool hot = false;
            for (int sq = k + kOrthogonal[i]; isOnBoard(sq); sq += kOrthogonal[i]) {
                const Codes v = c[sq];
                // The search goes on past other pieces, since a move can take one away and expose
                // what stands behind it.
                if (v == chariot || v == cannon || v == general) {
                    hot = true;
                    break;
                }
            }
            hotLine_[i] = hot;
        }
        known_ = true;
    }

    // The mover leaves `from` without opening a line or a leg to the general.
    bool quietFrom(int from) const {
        if (all_) return true;
        if (!known_) return false;
        const int d = from - k_;
        // The diagonal neighbours are the horse legs and elephant eyes next to the general, so
        // leaving one can open an attack. Filling one can only block, which is why quietTo has no
        // such test.
        if (d == 15 || d == 17 || d == -15 || d == -17) return false;
        return !onHotLine(from);
    }
    // The mover lands on `to` without becoming a cannon's screen.
    bool quietTo(int to) const { return all_ || !onHotLine(to); }

private:
    // Lines in kOrthogonal's order: up, down, left, right.
    bool onHotLine(int sq) const {
        if ((sq & 15) == (k_ & 15)) return hotLine_[sq < k_ ? 0 : 1];
        if ((sq >> 4) == (k_ >> 4)) return hotLine_[sq < k_ ? 2 : 3];
        return false;
    }

    int k_;
    bool all_ = false;    // no general of this side: nothing is ever illegal
    bool known_ = false;  // not in check and not facing: the lines are read
    bool hotLine_[4] = {false, false, false, false};
};

}  // namespace

template <typename Sink>
void MoveGenerator::run(Side sideValue, const MoveGenOptions& options, Sink&& sink) const {
    const int side = sideIndex(sideValue);
    // Candidates are tried on a private copy of the mirror, so the board is never written.
    Codes scratch[kBoardCells + 2 * Board::kPad];
    // The padding is copied too, because attacked reads squares around the general without a
    // bounds test.
    std::memcpy(scratch, board_.codes() - Board::kPad, sizeof scratch);
    Codes* c = scratch + Board::kPad;

    int kings[2] = {kings_[Side::red] ? *kings_[Side::red] : -1, kings_[Side::black] ? *kings_[Side::black] : -1};
    const SafeMoves safe(c, kings[side], side, hiddenGame_, kings[side ^ 1]);

    int first = 0, last = kLastSquare;
    if (options.fromSquare) first = last = *options.fromSquare;

    for (int from = first; from <= last;) {
        // Skips the spare columns: from 9 this goes straight to 16.
        if ((from & 15) > 8) {
            from = (from & ~15) + 16;
            continue;
        }
        const Codes code = static_cast<unsigned>(from) < 256u ? c[from] : 0;
        if (!code || codeSide(code) != side) {
            ++from;
            continue;
        }
        const int moves = codeType(code);
        // The code tells how a piece moves; whether it is face down has to come from the board.
        const bool faceUp = board_[from]->type != PieceType::unknown;
        const bool freed = options.freeAdvisorsElephants && faceUp;
        const bool moverIsGeneral = moves == typeIndex(PieceType::general);
        const bool fromIsQuiet = !moverIsGeneral && safe.quietFrom(from);

        // Own pieces are refused at once. Other targets are played on c, tested and taken back, so
        // the loops below can keep reading c as the original position.
        auto tryTarget = [&](int to) {
            const Codes target = c[to];
            int flags;
            if (!target) flags = Move::kQuiet;
            else if (codeSide(target) != side) flags = Move::kCapture;
            else return;
            if (fromIsQuiet && safe.quietTo(to)) {
                sink(from, to, flags);
                return;
            }
            // A face-down mover is judged as its new square's start type.
            const Codes placed = faceUp ? code : makeCode(side, pieceTypeOfStartSquare(to));
            c[to] = placed;
            c[from] = 0;
            int k[2] = {kings[0], kings[1]};
            // The scan has to start from the general's new square, while kings keeps the old one
            // for the next candidate.
            if (moverIsGeneral) k[side] = to;
            const bool legal = !attacked(c, k[side], side, hiddenGame_) && !facing(c, k[0], k[1]);
            c[from] = code;
            c[to] = target;
            if (legal) sink(from, to, flags);
        };

        switch (moves) {
        case 0:  // general
            for (int d : kOrthogonal)
                if (inPalace(side, from + d)) tryTarget(from + d);
            break;
        case 1:  // advisor
            for (int d : kAdvisorSteps) {
                const int to = from + d;
                if (isOnBoard(to) && (freed || onAdvisorPoint(side, to))) tryTarget(to);
            }
            break;
        case 2:  // elephant
            for (int i = 0; i < 4; ++i) {
                const int to = from + kElephantSteps[i];
                if (!isOnBoard(to) || c[from + kElephantEyes[i]]) continue;
                if (freed || onOwnHalf(side, to)) tryTarget(to);
            }
            break;
        case 3:  // horse
            for (int i = 0; i < 8; ++i) {
                const int to = from + kHorseSteps[i];
                if (isOnBoard(to) && !c[from + kHorseLegs[i]]) tryTarget(to);
            }
            break;
        case 4:  // chariot
            for (int d : kOrthogonal) {
                for (int to = from + d; isOnBoard(to); to += d) {
                    tryTarget(to);
                    // tryTarget has restored c, so this sees the piece that stood there; its
                    // capture has been tried and the slide ends.
                    if (c[to]) break;
                }
            }
            break;
        case 5:  // cannon
            for (int d : kOrthogonal) {
                int to = from + d;
                for (; isOnBoard(to) && !c[to]; to += d) tryTarget(to);
                // Steps over the screen and looks for the first piece behind it. From 113 in the
                // standard start layout, going up, the screen is on 33, 17 is empty and the piece
                // on 1 can be captured.
                for (to += d; isOnBoard(to); to += d) {
                    if (c[to]) {
                        if (codeSide(c[to]) != side) tryTarget(to);
                        break;
                    }
                }
            }
            break;
        case 6: {  // soldier
            const int forward = side == 0 ? -16 : 16;
            if (isOnBoard(from + forward)) tryTarget(from + forward);
            const int row = from >> 4;
            // Row 4 is the first row past the river for Red and row 5 for Black: a red soldier on
            // 80 has only its forward step, and on 64 it gains the sideways ones.
            const bool crossed = side == 0 ? row <= 4 : row >= 5;
            if (crossed) {
                if (isOnBoard(from - 1)) tryTarget(from - 1);
                if (isOnBoard(from + 1)) tryTarget(from + 1);
            }
            break;
        }
        default:  // face-down piece off its start squares: no moves
            break;
        }
        ++from;
    }
}

void MoveGenerator::generateInto(Side side, const MoveGenOptions& options, std::vector<Move>& out) const {
    run(side, options, [&](int from, int to, int flags) {
        Move m;
        m.from = from;
        m.to = to;
        m.flags = flags;
        const Piece& mover = *board_[from];
        m.moverSide = mover.side;
        m.moverType = mover.type;
        m.moverIdNumber = mover.idNumber;
        // Only the scratch copy was changed, so the board still holds the captured piece.
        if (flags == Move::kCapture) {
            const Piece& victim = *board_[to];
            m.capturedType = victim.type;
            m.capturedHiddenType = victim.hiddenType;
            m.capturedIdNumber = victim.idNumber;
        }
        out.push_back(m);
    });
}

std::vector<Move> MoveGenerator::generate(Side side, const MoveGenOptions& options) const {
    std::vector<Move> out;
    // 17 is the most one piece can have: a chariot on an open board reaches 8 squares along its
    // row and 9 along its column.
    out.reserve(options.fromSquare ? 17 : 48);
    generateInto(side, options, out);
    return out;
}

std::vector<Move> MoveGenerator::generateFrom(int square, Side side, const MoveGenOptions& options) const {
    MoveGenOptions own;
    own.fromSquare = square;
    own.freeAdvisorsElephants = options.freeAdvisorsElephants;
    own.applyChaseRule = options.applyChaseRule;
    return generate(side, own);
}

int MoveGenerator::countLegal(Side side, const MoveGenOptions& options) const {
    int n = 0;
    run(side, options, [&](int, int, int) { ++n; });
    return n;
}

bool MoveGenerator::hasLegalMove(Side side, const MoveGenOptions& options) const {
    // The legality filter is cheap next to building moves; counting keeps one code path.
    return countLegal(side, options) > 0;
}

bool MoveGenerator::isInCheck(Side side) const {
    const auto& k = kings_[side];
    // No move is tried here, so the live codes are read without a copy. A missing general is
    // passed as -1 and counts as not in check.
    return attacked(board_.codes(), k ? *k : -1, sideIndex(side), hiddenGame_);
}

}  // namespace pelvaro
