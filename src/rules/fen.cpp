/*
 * Reads FEN text into a Position and writes it back. Loading splits the text into fields,
 * validates them unless forced, clears the board, places the pieces, may shuffle the hidden
 * identities, and sets side and counters last. Writing emits six fields, and in hidden mode a
 * seventh with the real layout. Loading depends on that seventh field matching the board field
 * character for character.
 */
#include <algorithm>
#include <cctype>
#include <climits>
#include <random>

#include "rules/fen_text.h"
#include "rules/position.h"

namespace pelvaro {

// A run of blanks separates once, but blanks at either end produce an empty field: " a b " gives
// "", "a", "b", "". Empty text gives one empty field, so the result is never empty.
std::vector<std::string> splitFenFields(const std::string& text) {
    std::vector<std::string> fields;
    std::string current;
    bool inSpace = false;
    for (char ch : text) {
        if (std::isspace(static_cast<unsigned char>(ch))) {
            if (!inSpace) {
                fields.push_back(std::move(current));
                // A moved-from string has an unspecified value, so it is emptied before reuse.
                current.clear();
                inSpace = true;
            }
        } else {
            current.push_back(ch);
            inSpace = false;
        }
    }
    fields.push_back(std::move(current));
    return fields;
}

// "+5" gives 5, while a sign alone or empty text gives none. The magnitude is limited to INT_MAX,
// so -2147483648 is refused too.
std::optional<int> parseFenInteger(const std::string& text) {
    std::size_t i = 0;
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) i = 1;
    if (i >= text.size()) return std::nullopt;
    long long value = 0;
    for (std::size_t j = i; j < text.size(); ++j) {
        if (text[j] < '0' || text[j] > '9') return std::nullopt;
        value = value * 10 + (text[j] - '0');
        // Checked after each digit, so a long run of digits stops here before it can overflow the
        // long long.
        if (value > INT_MAX) return std::nullopt;
    }
    return static_cast<int>(text[0] == '-' ? -value : value);
}

QString normalizeElephantLetters(const QString& fen) {
    QString text = fen.simplified();
    if (text.isEmpty()) return text;
    const qsizetype boardEnd = text.indexOf(QLatin1Char(' '));
    for (qsizetype i = 0; i < (boardEnd < 0 ? text.size() : boardEnd); ++i) {
        if (text[i] == QLatin1Char('E')) text[i] = QLatin1Char('B');
        else if (text[i] == QLatin1Char('e')) text[i] = QLatin1Char('b');
    }
    return text;
}

// A refused load changes only the stored error: the board is cleared after the last refusal.
// Forced text may lack the counters, which then become 0 and 1.
bool Position::loadFen(const std::string& text, bool force) {
    const std::vector<std::string> fields = splitFenFields(text);
    // Too few fields even to force: refused with the field-count message, so a
    // refusal never leaves an older message (or none) behind.
    if (fields.size() < 4) {
        fenError_ = validateFen(text);
        return false;
    }
    if (!force) {
        if (auto message = validateFen(text)) {
            fenError_ = std::move(message);
            return false;
        }
    }
    fenError_.reset();
    clear();

    const std::string& visible = fields[0];
    const bool layoutGiven = fields.size() >= 7;
    const std::string* real = layoutGiven ? &fields[6] : nullptr;
    // Without a seventh field, a hidden game reads each piece's hidden type from its own visible
    // letter.
    if (isHidden_ && !real) real = &visible;

    int square = 0;
    for (std::size_t j = 0; j < visible.size(); ++j) {
        const char c = visible[j];
        if (c == '/') {
            // Clears the column bits and moves one row down: 9, the square after a full first row,
            // becomes 16, and so does any shorter stop in that row.
            square = (square & 240) + 16;
            continue;
        }
        if (c >= '0' && c <= '9') {
            square += c - '0';
            continue;
        }
        const std::optional<PieceType> type = pieceTypeFromLetter(c);
        // A forced read of an over-long row must leave the off-board cells
        // empty: the move generator relies on them.
        if (!type || !onBoard(square)) {
            ++square;
            continue;
        }
        std::optional<PieceType> hidden;
        // The layout is read at the same character index as the visible board, so both fields must
        // line up. A forced layout that is too short leaves the remaining pieces without a hidden
        // type.
        if (isHidden_ && real && real->size() > j && (*real)[j] != '/') hidden = pieceTypeFromLetter((*real)[j]);
        Piece piece;
        piece.idNumber = ++pieceIdCounter_;
        piece.type = *type;
        // 97 is 'a': capitals are Red, small letters Black.
        piece.side = static_cast<unsigned char>(c) < 97 ? Side::red : Side::black;
        piece.hiddenType = hidden;
        placePiece(square, piece);
        ++square;
    }

    // Must be set before shuffleHidden(), which reads it to choose where the identities come from.
    lastLoadHadRealLayout_ = layoutGiven;
    if (shuffle_ && isHidden_) shuffleHidden();

    sideToMove_ = sideFromLetter(fields[1]);
    halfmoveClock_ = fields.size() >= 5 ? parseFenInteger(fields[4]).value_or(0) : 0;
    fullmoveNumber_ = fields.size() >= 6 ? parseFenInteger(fields[5]).value_or(1) : 1;
    reattachStatus();
    return true;
}

// Only face-down pieces are dealt: a revealed piece keeps its identity. With a
// real layout the identities it names are permuted among each side's
// face-down pieces; without one each side's face-down pieces are dealt from
// its start set less what it already shows face up.
void Position::shuffleHidden() {
    static thread_local std::mt19937_64 rng{std::random_device{}()};
    for (Side side : {Side::red, Side::black}) {
        std::vector<int> squares;
        std::vector<PieceType> identities;
        // One side's fifteen pieces without the general, which is neither dealt nor counted.
        std::vector<PieceType> pool = {PieceType::advisor,  PieceType::advisor, PieceType::elephant,
                                       PieceType::elephant, PieceType::horse,   PieceType::horse,
                                       PieceType::chariot,  PieceType::chariot, PieceType::cannon,
                                       PieceType::cannon,   PieceType::soldier, PieceType::soldier,
                                       PieceType::soldier,  PieceType::soldier, PieceType::soldier};
        for (int sq = 0; sq <= kLastSquare; ++sq) {
            // Rows are 16 cells wide, and columns 9 to 15 lie off the board.
            if ((sq & 15) > 8) continue;
            const auto& cell = board_[sq];
            if (!cell || cell->side != side || cell->identity() == PieceType::general) continue;
            if (cell->isFaceDown()) {
                squares.push_back(sq);
                identities.push_back(cell->hiddenType.value_or(PieceType::unknown));
            } else {
                // Removes a single instance per revealed piece, so one face-up horse still leaves
                // a horse to deal.
                const auto it = std::find(pool.begin(), pool.end(), cell->identity());
                if (it != pool.end()) pool.erase(it);
            }
        }
        if (!lastLoadHadRealLayout_) identities = pool;
        // Fisher-Yates shuffle: each step swaps the last open slot with a random one at or before
        // it, which makes every order equally likely.
        for (std::size_t i = identities.size(); i > 1; --i) {
            std::uniform_int_distribution<std::size_t> pick(0, i - 1);
            std::swap(identities[i - 1], identities[pick(rng)]);
        }
        // The pool can be longer than the list of squares. With 15 identities and 10 face-down
        // pieces the first ten are dealt and five stay unused, which is why the whole pool is
        // shuffled first.
        for (std::size_t k = 0; k < squares.size() && k < identities.size(); ++k) {
            Piece p = *board_[squares[k]];
            p.hiddenType = identities[k];
            board_.set(squares[k], p);
        }
    }
}

// Empty cells are gathered into one digit, written before the next piece or at the row's end. A
// run is at most 9, so a single character is enough.
std::string Position::boardField(bool realLayout) const {
    std::string out;
    out.reserve(90);
    for (int row = 0; row < 10; ++row) {
        int run = 0;
        for (int col = 0; col < 9; ++col) {
            const auto& cell = board_[row * 16 + col];
            if (!cell) {
                ++run;
                continue;
            }
            if (run) {
                out += static_cast<char>('0' + run);
                run = 0;
            }
            const char letter = pieceTypeLetter(realLayout ? cell->identity() : cell->type);
            out += cell->side == Side::red ? static_cast<char>(std::toupper(static_cast<unsigned char>(letter))) : letter;
        }
        if (run) out += static_cast<char>('0' + run);
        if (row < 9) out += '/';
    }
    return out;
}

std::string Position::toPlainFen() const {
    return boardField(false) + " " + sideLetter(sideToMove_) + " - - " + std::to_string(halfmoveClock_) + " " +
           std::to_string(fullmoveNumber_);
}

std::string Position::toFen() const {
    std::string fen = toPlainFen();
    if (isHidden_) {
        fen += ' ';
        // Differs from the first field in letters only, as runs of empty cells are the same in
        // both. That gives the equal length and alignment loading relies on.
        fen += boardField(true);
    }
    return fen;
}

}  // namespace pelvaro
